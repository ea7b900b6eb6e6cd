// Tests of the serialised form, JPEG streams and blocks, the profile insertion, PNG pixmaps and the JPEG 2000 procedures.
#include "formats/pixels/PixelStreams.h"

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/files/CContainer.h"
#include "framework/pixmaps/CPixmap.h"
#include "framework/support/CBlock.h"
#include "framework/runtime/CError.h"

using namespace Velmira;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the block's bytes out, so the result stays valid after the block changes or is destroyed.
Bytes BytesOf(const Tarvo::CBlock& b) {
  const auto* p = static_cast<const uint8_t*>(b.Data());
  return Bytes(p, p + b.Size());
}

Bytes BytesOf(Tarvo::CMemoryContainer& c) { return BytesOf(c.Block()); }

// Replaces the whole content, so one container can serve several decodes in a row. The read
// position goes back to 0 because the readers start at the current position, not at the first
// byte.
void Fill(Tarvo::CMemoryContainer& c, const Bytes& bytes) {
  c.SetLength(0);
  // An empty vector may have a null data pointer, so nothing is put for it.
  if (!bytes.empty())
    c.Put(bytes.data(), bytes.size());
  c.SetReadPosition(0);
}

// Makes a buffer with samples whose bytes run 3, 10, 17 and so on modulo 256. The loop covers
// ByteCount(), so row padding and all planes are filled as well and whole buffers can be compared.
PixelsPtr Ramp(uint32_t w, uint32_t h, int32_t space, Pixels::Format format, int32_t channels, bool managed) {
  PixelsPtr p = Pixels::Make(w, h, false, space, format, managed, channels, true);
  for (uint64_t i = 0; i < p->ByteCount(); ++i)
    p->Base()[i] = uint8_t(i * 7 + 3);
  return p;
}

// Encodes p through the stream form. A failed encode is recorded by EXPECT_TRUE, but the bytes
// written so far are still returned, so callers that index into them check the size or marker
// first.
Bytes Jpeg(const PixelsPtr& p, int quality, bool embedProfile) {
  Tarvo::CMemoryContainer c(4096);
  EXPECT_TRUE(p->ToJPEGStream(&c, quality, embedProfile));
  return BytesOf(c);
}

/// A JPEG from libjpeg: SOI, a JFIF APP0 and no marker of ours.
Bytes LibJpeg(int width, int height) {
  jpeg_compress_struct c;
  jpeg_error_mgr e;
  // The error manager has to be in place before jpeg_create_compress, which already reports
  // through it.
  c.err = jpeg_std_error(&e);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // With a null buffer and size 0 libjpeg allocates the output itself, and the caller has to
  // release it with free.
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = JDIMENSION(width);
  c.image_height = JDIMENSION(height);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so this call comes after the colour space is set.
  jpeg_set_defaults(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<JSAMPLE> row(size_t(width) * 3, 90);
  for (int y = 0; y < height; ++y) {
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&c, &p, 1);
  }
  // Finishing flushes the last data and sets out and size to their final values, so the copy below
  // must come after it.
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  Bytes bytes(out, out + size);
  std::free(out);
  return bytes;
}

/// Offset of the first APPn segment holding the colour-managed marker.
size_t MarkerAt(const Bytes& b, size_t from = 2) {
  // The segment takes 14 bytes: two for the marker, two for the length 12, nine for the name with
  // its closing NUL, and one flag at i + 13. The loop bound keeps that flag inside the vector. The
  // mask accepts APP0 to APP15.
  for (size_t i = from; i + 13 < b.size(); ++i)
    if (b[i] == 0xFF && (b[i + 1] & 0xF0) == 0xE0 && b[i + 2] == 0 && b[i + 3] == 12 &&
        std::memcmp(&b[i + 4], "Tovik_CM", 9) == 0)
      return i;
  // 0 can stand for "not found" because the default search starts at 2, behind the start of image.
  return 0;
}

// Runs the block procedure over a fresh container. The length is separate from the data so that a
// test can announce a size other than the real one.
Bytes WithProfile(const Bytes& jpeg, uint32_t length) {
  Tarvo::CMemoryContainer in(4096);
  Fill(in, jpeg);
  Tarvo::CMemoryBlock block;
  ToJPEGBlockWithProfile(&in, length, block);
  return BytesOf(block);
}

std::string TempFile(const char* name) {
  // The lambda runs once, at the first call, so all files of this process share one folder.
  // mkdtemp needs a writable buffer because it replaces the six X characters in place.
  static const std::string folder = [] {
    std::string t = (fs::temp_directory_path() / "kelvra-streams-XXXXXX").string();
    return std::string(mkdtemp(t.data()));
  }();
  return folder + "/" + name;
}

} // namespace

TEST(PixelStreams, SerialisedFormIsLittleEndianHeaderAndSamples) {
  PixelsPtr p = Ramp(2, 1, kRGB, Pixels::kChunky, -1, true);
  // The profile is set only to show below that it does not survive: the serialised form has no
  // place for it.
  p->profile = ColorProfile::GetDefaultRGBProfile();
  Tarvo::CMemoryContainer c(64);
  c.fByteSwap = true; // set to big-endian
  p->Serialize(&c);
  // The samples and header come out little-endian whatever the container's setting, and that
  // setting must be the same afterwards. Reading back is held to the same rule.
  EXPECT_TRUE(c.fByteSwap);
  const Bytes b = BytesOf(c);
  ASSERT_EQ(b.size(), 40u);
  // Eight 32-bit words: format 2, channels 3, height 1, width 2, row bytes 8, colour space 3,
  // managed 1, and N, the sample byte count, 8. Two RGB pixels need 6 bytes, and the row is padded
  // to 8.
  const Bytes header = {2, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 8, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 8, 0, 0, 0};
  EXPECT_EQ(Bytes(b.begin(), b.begin() + 32), header);
  // The two padding bytes of the row are written too, hence 8 and not 6.
  EXPECT_EQ(Bytes(b.begin() + 32, b.end()), Bytes(p->Base(), p->Base() + 8));

  c.SetReadPosition(0);
  PixelsPtr back = Pixels::FromUncompressedStream(&c, 0);
  ASSERT_TRUE(back);
  EXPECT_TRUE(c.fByteSwap);
  EXPECT_EQ(back->format, Pixels::kChunky);
  EXPECT_EQ(back->channels, 3);
  EXPECT_EQ(back->width, 2u);
  EXPECT_EQ(back->height, 1u);
  EXPECT_EQ(back->rowBytes, 8u);
  EXPECT_EQ(back->colorSpace, kRGB);
  EXPECT_TRUE(back->colorManaged);
  EXPECT_TRUE(back->profile.IsNullProfile());
  EXPECT_TRUE(back->path.IsEmpty());
  EXPECT_EQ(std::memcmp(back->Base(), p->Base(), 8), 0);

  // Planar: N counts every plane.
  PixelsPtr planar = Ramp(10, 10, kRGB, Pixels::kPlanar, 3, false);
  Tarvo::CMemoryContainer pc(64);
  planar->Serialize(&pc);
  const Bytes pb = BytesOf(pc);
  ASSERT_EQ(pb.size(), 32u + 360u);
  // Rows of 10 samples are padded to 12 bytes, so N is 12 * 10 * 3 = 360, or 0x168. That takes two
  // bytes, 0x68 and 0x01, which is why both are read.
  EXPECT_EQ(pb[28] | pb[29] << 8, 360);

  // Nothing for a null container or a buffer without samples.
  p->Serialize(nullptr);
  Tarvo::CMemoryContainer none(64);
  Pixels::Make(2, 1, false, kRGB, Pixels::kChunky, false, -1, false)->Serialize(&none);
  EXPECT_EQ(none.GetLength(), 0u);
}

TEST(PixelStreams, UntrustedSerialisedFormsGiveNoBuffer) {
  PixelsPtr p = Ramp(2, 1, kRGB, Pixels::kChunky, -1, false);
  Tarvo::CMemoryContainer c(64);
  p->Serialize(&c);
  const Bytes good = BytesOf(c);
  // Takes the bytes by value, so good stays intact and calls can be nested to change several
  // fields. The value is stored little-endian, like the header.
  const auto set32 = [](Bytes b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
      b[at + size_t(i)] = uint8_t(v >> (8 * i));
    return b;
  };
  // Offsets into the header: 0 format, 4 channels, 8 height, 12 width, 16 row bytes, 28 N. Where a
  // case changes the geometry, N is often adjusted to agree, so that the intended check is the one
  // that fails. In the last case 0x10000 rows of 0x10000 bytes make 2^32, which wraps to 0 in 32
  // bits and would then match N = 0.
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"ends inside the samples", Bytes(good.begin(), good.end() - 1)},
      {"ends inside the header", Bytes(good.begin(), good.begin() + 20)},
      {"N above the geometry", set32(good, 28, 9)},
      {"N below the geometry", set32(good, 28, 4)},
      {"N past the bytes left", set32(set32(good, 8, 1000000), 28, 8000000)},
      {"format none", set32(good, 0, 0)},
      {"format 3", set32(good, 0, 3)},
      {"no channels", set32(good, 4, 0)},
      {"65 channels", set32(good, 4, 65)},
      {"rows shorter than their pixels", set32(set32(good, 12, 100), 28, 8)},
      {"four gigabytes", set32(set32(set32(good, 8, 0x10000), 16, 0x10000), 28, 0)},
  };
  for (const Case& k : cases) {
    Tarvo::CMemoryContainer in(64);
    Fill(in, k.bytes);
    EXPECT_FALSE(Pixels::FromUncompressedStream(&in, 0)) << k.what;
  }
  EXPECT_FALSE(Pixels::FromUncompressedStream(nullptr, 0));
}

TEST(PixelStreams, JPEGRoundTripWithTheColourManagedMarker) {
  PixelsPtr p = Ramp(24, 16, kRGB, Pixels::kChunky, 3, true);
  const Bytes jpeg = Jpeg(p, 12, false);
  ASSERT_GT(jpeg.size(), 100u);
  const size_t marker = MarkerAt(jpeg);
  ASSERT_EQ(marker, 2u); // right after the start of image without a profile
  EXPECT_EQ(jpeg[marker + 13], 1); // the flag

  Tarvo::CMemoryContainer in(4096);
  Fill(in, jpeg);
  PixelsPtr decoded = Pixels::FromJPEGStream(&in, 0, true);
  ASSERT_TRUE(decoded);
  // Three channels go in and four come out. The decoded pixel starts with an opaque alpha of 255,
  // so its byte 1 corresponds to byte 0 of the source. The tolerance allows for JPEG loss on a
  // ramp that changes at each sample.
  EXPECT_EQ(decoded->channels, 4);
  EXPECT_EQ(decoded->format, Pixels::kChunky);
  EXPECT_TRUE(decoded->colorManaged);
  EXPECT_EQ(decoded->Base()[0], 255);
  EXPECT_NEAR(decoded->Base()[1], p->Base()[0], 24);
  // The first decode has consumed the stream, so it must be rewound before the second.
  in.SetReadPosition(0);
  EXPECT_FALSE(Pixels::FromJPEGStream(&in, 0, false)->colorManaged); // marker not read

  // The block form picks the quality by size.
  struct Case {
    uint32_t w, h;
    int quality;
  } cases[] = {{256, 256, 12}, {257, 10, 7}};
  // The 257 x 10 image has far fewer pixels than the 256 x 256 one and still gets the lower
  // quality, so the side length decides and not the area. Byte equality also shows that the block
  // form embeds the profile.
  for (const Case& c : cases) {
    PixelsPtr q = Ramp(c.w, c.h, kRGB, Pixels::kChunky, 3, false);
    Tarvo::CMemoryBlock block;
    ASSERT_TRUE(q->ToJPEGBlock(block));
    EXPECT_EQ(BytesOf(block), Jpeg(q, c.quality, true)) << c.w << "x" << c.h;
  }

  // CMYK is stored inverted and comes back so; Lab is not written.
  PixelsPtr cmyk = Pixels::Make(16, 16, false, kCMYK, Pixels::kChunky, false, -1, true);
  std::memset(cmyk->Base(), 200, cmyk->ByteCount());
  Fill(in, Jpeg(cmyk, 12, true));
  EXPECT_EQ(cmyk->Base()[0], 200); // the source is left as it was
  PixelsPtr cmykBack = Pixels::FromJPEGStream(&in, 0, true);
  ASSERT_TRUE(cmykBack);
  EXPECT_EQ(cmykBack->colorSpace, kCMYK);
  // A sample of 200 is stored as 55. If the decoder did not invert it again, the result would be
  // far outside the tolerance of 2.
  EXPECT_NEAR(cmykBack->Base()[5], 200, 2);
  Tarvo::CMemoryContainer labOut(64);
  EXPECT_FALSE(Ramp(8, 8, kLab, Pixels::kChunky, 3, false)->ToJPEGStream(&labOut, 10, false));

  // A start of image followed directly by an end of image: the signature is right but there is
  // nothing to decode, and the answer is a null pointer.
  Fill(in, Bytes{0xFF, 0xD8, 0xFF, 0xD9});
  EXPECT_FALSE(Pixels::FromJPEGStream(&in, 0, true));
}

TEST(PixelStreams, SmallRequestsDecodeAtAReducedScale) {
  const Bytes jpeg = Jpeg(Ramp(1024, 600, kRGB, Pixels::kChunky, 3, false), 8, false);
  struct Case {
    uint32_t size, width, height;
  } cases[] = {{0, 1024, 600}, {300, 512, 300}, {256, 128, 75}};
  // Size 0 means full scale, 300 gives one half and 256 gives one eighth. At 256 the result is 128
  // x 75, so the requested size is no lower bound for the decoded one.
  Tarvo::CMemoryContainer in(4096);
  for (const Case& c : cases) {
    Fill(in, jpeg);
    PixelsPtr p = Pixels::FromJPEGStream(&in, c.size, false);
    ASSERT_TRUE(p) << c.size;
    EXPECT_EQ(p->width, c.width) << c.size;
    EXPECT_EQ(p->height, c.height) << c.size;
    EXPECT_EQ(p->channels, 4) << c.size;
    ASSERT_TRUE(p->Base());
    EXPECT_EQ(p->ByteCount(), uint64_t(c.width) * c.height * 4) << c.size;
  }

  // Without the format layer's stream nothing is decoded or written.
  const JPEGStreamProcs real = SetJPEGStreamProcs(JPEGStreamProcs{});
  Fill(in, jpeg);
  EXPECT_FALSE(Pixels::FromJPEGStream(&in, 0, false));
  Tarvo::CMemoryContainer out(64);
  EXPECT_FALSE(Ramp(8, 8, kRGB, Pixels::kChunky, 3, false)->ToJPEGStream(&out, 10, false));
  SetJPEGStreamProcs(real);
}

TEST(PixelStreams, ProfileGoesBeforeTheFirstFlaggedMarker) {
  void* icc;
  unsigned long iccSize;
  MakeSRGBProfileData(icc, iccSize);
  ASSERT_GT(iccSize, 14u);
  // The data starts with the 12-byte identifier, including its NUL, then chunk number 1 of 1.
  // memcmp is needed because a string comparison would stop at the NUL.
  EXPECT_EQ(std::memcmp(icc, "ICC_PROFILE\0\1\1", 14), 0);

  // Not a JPEG, and libjpeg's output without a marker: unchanged.
  const Bytes text = {'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'};
  EXPECT_EQ(WithProfile(text, 10), text);
  const Bytes plain = LibJpeg(16, 8);
  EXPECT_EQ(WithProfile(plain, uint32_t(plain.size())), plain);

  // A flagged marker gets the profile right before it; a second marker,
  // flagged or not, is dropped and the block's tail is cleared.
  const Bytes flagged = Jpeg(Ramp(16, 8, kRGB, Pixels::kChunky, 3, true), 10, false);
  const size_t at = MarkerAt(flagged);
  // Builds the image with two adjacent markers: everything up to the end of the first, a copy of
  // it with its flag cleared, then the rest. It is 14 bytes longer than flagged.
  Bytes twice(flagged.begin(), flagged.begin() + long(at) + 14);
  twice.insert(twice.end(), flagged.begin() + long(at), flagged.begin() + long(at) + 14);
  twice[twice.size() - 1] = 0; // an unflagged second marker
  twice.insert(twice.end(), flagged.begin() + long(at) + 14, flagged.end());
  const Bytes out = WithProfile(twice, uint32_t(twice.size()));
  // The block has room for the whole input plus the profile and 4 bytes of marker and length.
  // Dropping the second marker does not shrink it, which leaves 14 bytes at the end.
  ASSERT_EQ(out.size(), twice.size() + iccSize + 4);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + long(at)), Bytes(flagged.begin(), flagged.begin() + long(at)));
  EXPECT_EQ(out[at], 0xFF);
  EXPECT_EQ(out[at + 1], 0xE2);
  // The segment length is big-endian and counts its own two bytes but not the marker before it.
  EXPECT_EQ(size_t(out[at + 2] << 8 | out[at + 3]), iccSize + 2);
  EXPECT_EQ(std::memcmp(&out[at + 4], icc, iccSize), 0);
  const size_t after = at + 4 + iccSize;
  EXPECT_EQ(MarkerAt(out), after);
  // The search resumes one byte behind the surviving marker, and 0 says that there is no other.
  EXPECT_EQ(MarkerAt(out, after + 1), 0u);
  const Bytes rest(flagged.begin() + long(at), flagged.end());
  EXPECT_EQ(Bytes(out.begin() + long(after), out.begin() + long(after + rest.size())), rest);
  EXPECT_EQ(Bytes(out.begin() + long(after + rest.size()), out.end()), Bytes(14, 0));

  // An unflagged marker first inserts nothing; an ICC profile leaves the image.
  const Bytes unflagged = Jpeg(Ramp(16, 8, kGrayscale, Pixels::kChunky, 1, false), 10, false);
  EXPECT_EQ(WithProfile(unflagged, uint32_t(unflagged.size())), unflagged);
  const Bytes withICC = Jpeg(Ramp(16, 8, kRGB, Pixels::kChunky, 3, true), 10, true);
  EXPECT_EQ(WithProfile(withICC, uint32_t(withICC.size())), withICC);

  // An image shorter than the length given: the container's end-of-data error.
  Tarvo::CMemoryContainer in(64);
  Fill(in, flagged);
  Tarvo::CMemoryBlock block;
  EXPECT_THROW(ToJPEGBlockWithProfile(&in, uint32_t(flagged.size() + 1), block), Tarvo::CError);
}

TEST(PixelStreams, JPEGFilesBecomeFileBackedBuffers) {
  EXPECT_FALSE(Pixels::FromJPEGFile(Tarvo::CString(TempFile("missing.jpg").c_str()), 0));
  const std::string path = TempFile("thumb.jpg");
  const Bytes jpeg = Jpeg(Ramp(30, 20, kRGB, Pixels::kChunky, 3, true), 10, false);
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(jpeg.data(), 1, jpeg.size(), f);
  // The file has to be closed before it is read back, since buffered bytes may not have reached it
  // yet.
  std::fclose(f);
  PixelsPtr backed = Pixels::FromJPEGFile(Tarvo::CString(path.c_str()), 0);
  ASSERT_TRUE(backed);
  // Only the path and the geometry are held. The samples stay in the file.
  EXPECT_FALSE(backed->data);
  EXPECT_EQ(backed->path.UTF8String(), path);
  EXPECT_EQ(backed->width, 30u);
  EXPECT_EQ(backed->height, 20u);
  EXPECT_EQ(backed->channels, 4);
  EXPECT_TRUE(backed->colorManaged);
  // Serialising it writes its decoded samples.
  Tarvo::CMemoryContainer c(64);
  backed->Serialize(&c);
  // The decoded rows have 30 * 4 = 120 bytes, so the form is 32 + 2400 bytes long.
  EXPECT_EQ(c.GetLength(), 32u + 30u * 4u * 20u);
}

TEST(PixelStreams, PNGPixmapsBecomeChunkyWithAlphaFirst) {
  // The framework's planar pixmaps of 8-bit samples, as its PNG decoder
  // delivers them: planes one after another, alpha last.
  Tarvo::CMemoryPixmap rgba(8, 3, 2, 4, 4);
  rgba.Clear();
  ASSERT_EQ(rgba.GetRowBytes(), 4);
  // Three samples per row are padded to 4 bytes and there are two rows, so plane k starts at 8 *
  // k. The alpha of the pixel set below is at 24 + 5 = 29.
  const uint64_t plane = 4 * 2;
  const uint8_t values[4] = {10, 20, 30, 128};
  for (int k = 0; k < 4; ++k)
    rgba.Base()[k * plane + 4 + 1] = values[k]; // column 1, row 1
  PixelsPtr p = Pixels::FromPNGPixmap(&rgba);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->format, Pixels::kChunky);
  EXPECT_EQ(p->colorSpace, kRGB);
  EXPECT_EQ(p->channels, 4);
  EXPECT_FALSE(p->colorManaged);
  // Skips one row and one pixel of four bytes, which is column 1 of row 1 again.
  const uint8_t* px = p->Base() + p->rowBytes + 4;
  EXPECT_EQ(Bytes(px, px + 4), (Bytes{128, 10, 20, 30}));

  Tarvo::CMemoryPixmap grayAlpha(8, 1, 1, 2, 4);
  grayAlpha.Clear();
  grayAlpha.Base()[0] = 50;
  // The row of a single sample is padded to 4 bytes, so the alpha plane starts at index 4.
  grayAlpha.Base()[4] = 200;
  PixelsPtr g = Pixels::FromPNGPixmap(&grayAlpha);
  EXPECT_EQ(g->colorSpace, kGrayscale);
  EXPECT_EQ(Bytes(g->Base(), g->Base() + 2), (Bytes{200, 50}));
  EXPECT_FALSE(Pixels::FromPNGPixmap(nullptr));
}

TEST(PixelStreams, JPEG2000MemoryProcedures) {
  uint8_t memory[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  JP2KMemoryRecord record{nullptr, sizeof memory, nullptr, memory};
  EXPECT_EQ(JP2KLockMemory(&record), memory);
  EXPECT_EQ(JP2KLockMemory(nullptr), nullptr);
  EXPECT_EQ(JP2KUnlockMemory(&record), 0);
  // The target starts inside the source. A plain forward copy would read bytes it had already
  // overwritten and repeat 1, 2 all the way.
  EXPECT_EQ(JP2KCopyMemory(memory + 2, memory, 8), memory + 2); // overlapping
  EXPECT_EQ(Bytes(memory, memory + 10), (Bytes{1, 2, 1, 2, 3, 4, 5, 6, 7, 8}));
  // As with memset, just the low byte of the value counts: 0x1AB stores 0xAB. The fourth byte
  // keeps its 2, which shows that the count is respected.
  EXPECT_EQ(JP2KSetMemory(memory, 0x1AB, 3), memory);
  EXPECT_EQ(Bytes(memory, memory + 4), (Bytes{0xAB, 0xAB, 0xAB, 2}));
}

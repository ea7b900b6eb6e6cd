// Tests of the image buffer: layouts, copies, file-backed buffers, the size cap.
#include "formats/pixels/Pixels.h"
#include "formats/pixels/Resize.h"

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "formats/pluginruntime/RuntimeInternal.h"
#include "framework/support/CBlock.h"
#include "framework/support/CException.h"

using namespace Velmira;
namespace fs = std::filesystem;

namespace {

// The folder is made once, by the initializer of the static, so every test in the process shares
// it and file names must differ between tests unless reuse is meant. mkdtemp overwrites the
// trailing XXXXXX in place, which is why it gets the string's own writable buffer.
std::string TempPath(const char* name) {
  static const std::string folder = [] {
    std::string t = (fs::temp_directory_path() / "kelvra-pixels-XXXXXX").string();
    return std::string(mkdtemp(t.data()));
  }();
  return folder + "/" + name;
}

/// A JPEG with libjpeg of COMPONENTS (3, RGB, or 1, grey) at QUALITY (0:
/// the library's default), each sample from SAMPLE(x, y, component).
template <typename Sample>
void WriteJpegOf(const std::string& path, int width, int height, int components, int quality, Sample sample) {
  FILE* f = std::fopen(path.c_str(), "wb");
  jpeg_compress_struct c;
  jpeg_error_mgr e;
  // libjpeg reports errors through c.err, so the handler has to be in place before
  // jpeg_create_compress, which can already fail.
  c.err = jpeg_std_error(&e);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, f);
  c.image_width = JDIMENSION(width);
  c.image_height = JDIMENSION(height);
  c.input_components = components;
  c.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  // Order matters: the defaults are chosen from in_color_space, so that must be set first, and
  // they reset the quality tables, so jpeg_set_quality has to come after.
  jpeg_set_defaults(&c);
  if (quality > 0)
    jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  // One row of interleaved samples, reused for each scanline: with 3 components, x = 2 and k = 1
  // land at index 7.
  std::vector<JSAMPLE> row(size_t(width) * size_t(components));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      for (int k = 0; k < components; ++k)
        row[size_t(x * components + k)] = JSAMPLE(sample(x, y, k));
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&c, &p, 1);
  }
  // Needs all image_height scanlines written. It flushes the rest of the data to the file, so it
  // must run before fclose.
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::fclose(f);
}

/// A small RGB JPEG with libjpeg.
void WriteJpeg(const std::string& path, int width, int height) {
  // Values above 255 wrap in the cast to JSAMPLE: x = 39, y = 29, k = 2 gives 592, stored as 80.
  WriteJpegOf(path, width, height, 3, 0, [](int x, int y, int k) { return (x * 3 + k + y) * 4; });
}

/// A photo-like JPEG with libjpeg: smooth waves of light in each channel
/// (components 3, RGB, or 1, grey), quality 90.
void WritePhoto(const std::string& path, int width, int height, int components) {
  WriteJpegOf(path, width, height, components, 90, [](int x, int y, int k) {
    // The waves stay within 128 ± 110, that is 18 to 238, so the cast to JSAMPLE cannot wrap and
    // put hard edges into the picture.
    return 128 + 60 * std::sin(x / (7.0 + 3 * k)) + 50 * std::cos(y / (5.0 + 2 * k) + x / 40.0);
  });
}

} // namespace

TEST(Pixels, MakeGivesChannelsRowBytesAndSizes) {
  // A channels value of -1 derives the count from the colour space plus alpha; a value of 0 or
  // more asks for a count, and 0 gives 1 here. Rows are padded to 4 bytes: 3 RGB pixels take 9
  // bytes, so 12. Planar rows hold one channel, and the byte count multiplies by the channels: 5 ×
  // 3 with 2 channels is 8 × 3 × 2 = 48.
  struct Case {
    uint32_t w, h;
    bool alpha;
    int32_t space;
    Pixels::Format format;
    int32_t channels;
    int32_t wantChannels;
    uint32_t wantRowBytes;
    uint64_t wantBytes;
  } cases[] = {
      {100, 50, true, kRGB, Pixels::kChunky, -1, 4, 400, 20000},
      {100, 50, true, kRGB, Pixels::kPlanar, -1, 4, 100, 20000},
      {3, 2, false, kRGB, Pixels::kChunky, -1, 3, 12, 24},
      {10, 10, false, kDuotone, Pixels::kChunky, -1, 2, 20, 200},
      {10, 10, true, 11, Pixels::kChunky, -1, 0, 0, 0},
      {10, 10, true, kColorSpaceNone, Pixels::kChunky, -1, 0, 0, 0},
      {10, 10, true, kMultichannel, Pixels::kPlanar, 0, 1, 12, 120},
      {0, 10, false, kRGB, Pixels::kChunky, -1, 3, 0, 0},
      {5, 3, false, kCMYK, Pixels::kPlanar, 2, 2, 8, 48},
  };
  for (const Case& c : cases) {
    PixelsPtr p = Pixels::Make(c.w, c.h, c.alpha, c.space, c.format, false, c.channels, true);
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " space " << c.space);
    EXPECT_EQ(p->channels, c.wantChannels);
    EXPECT_EQ(p->rowBytes, c.wantRowBytes);
    EXPECT_EQ(p->ByteCount(), c.wantBytes);
    EXPECT_EQ(p->data != nullptr, c.wantBytes != 0); // no memory for an empty geometry
    if (p->data) {
      ASSERT_TRUE(p->data->block);
      EXPECT_EQ(p->data->block->Size(), c.wantBytes);
    }
    // Throws std::bad_weak_ptr unless Make returned an object already owned by a shared_ptr.
    EXPECT_EQ(p->shared_from_this(), p);
  }
  PixelsPtr empty = Pixels::Make(0, 0, false, 3, Pixels::kChunky, false, -1, true);
  EXPECT_FALSE(empty->data);
}

TEST(Pixels, SizesAreComputedIn64BitsAndCapped) {
  // 70000 × 70000 × 4 wraps in 32 bits to a small block: refused.
  EXPECT_THROW(Pixels::Make(70000, 70000, true, kRGB, Pixels::kChunky, false, -1, true), Tarvo::CSystemError);
  // With the last argument false no samples are allocated, yet the size is refused all the same:
  // the cap guards the geometry, not just the allocation.
  EXPECT_THROW(Pixels::Make(70000, 70000, true, kRGB, Pixels::kChunky, false, -1, false), Tarvo::CSystemError);
  // A single row is already too long here: 2,000,000,000 × 3 bytes is more than 32 bits hold.
  EXPECT_THROW(Pixels::Make(2000000000, 1, false, kRGB, Pixels::kChunky, false, -1, false), Tarvo::CSystemError);
  try {
    // The planar row is padded to 30004 bytes, so the total is 30004 × 30000 × 4 = 3,600,480,000.
    // That still fits in 32 unsigned bits, so it is the cap that refuses it and not an overflow.
    Pixels::Make(30001, 30000, true, kRGB, Pixels::kPlanar, false, -1, true);
    FAIL();
  } catch (const Tarvo::CSystemError& e) {
    EXPECT_EQ(e.Code(), -108);
  }
  // Exactly at the cap, 30000 × 30000 × 4 = 3,600,000,000 bytes, is accepted. Passing false for
  // the allocation keeps the test from asking for that much memory.
  PixelsPtr atCap = Pixels::Make(30000, 30000, true, kRGB, Pixels::kChunky, false, -1, false);
  EXPECT_EQ(atCap->ByteCount(), kMaxPixelsBytes);
}

TEST(Pixels, CopiesOwnTheirSamplesAndFileBackedBuffersHaveNone) {
  // Two rows of 12 bytes, 9 of samples and 3 of padding. The vector keeps owning the memory and is
  // declared before the buffers that point into it, so it outlives them.
  std::vector<uint8_t> lent(24, 7);
  PixelsPtr borrowed = Pixels::Make(3, 2, false, kRGB, Pixels::kChunky, true, -1, false);
  auto record = boost::shared_ptr<PixelData>(new PixelData);
  record->kind = PixelData::kLent;
  record->buffer = lent.data();
  borrowed->data = record;
  borrowed->error = 5;
  PixelsPtr copy = Pixels::Make(borrowed);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->data->kind, PixelData::kBlock);
  EXPECT_NE(copy->Base(), lent.data());
  // Writing through the copy and reading the lent bytes back shows that the two share no storage.
  copy->Base()[0] = 99;
  EXPECT_EQ(lent[0], 7);
  EXPECT_EQ(copy->Base()[1], 7);
  EXPECT_TRUE(copy->colorManaged);
  EXPECT_EQ(copy->error, 5);

  // Built from a model and a path, a buffer takes over the geometry but neither the samples nor
  // the error: the model's error is 5, this one's is 0.
  PixelsPtr backed = Pixels::Make(borrowed, Tarvo::CString("/nowhere/x.jpg"));
  EXPECT_FALSE(backed->data);
  EXPECT_TRUE(backed->path.NotEmpty());
  EXPECT_EQ(backed->error, 0);
  EXPECT_EQ(backed->rowBytes, 12u);
  EXPECT_FALSE(Pixels::Make(backed)); // nothing in memory to copy

  // Samples and a path exclude each other: installing the block clears the path. Its 24 bytes
  // match the geometry, 12 bytes a row × 2 rows. Releasing the samples afterwards leaves the
  // geometry as it was.
  backed->SetPixelsAsMemoryBlock(new Tarvo::CMemoryBlock(24));
  EXPECT_TRUE(backed->path.IsEmpty());
  EXPECT_TRUE(backed->data);
  backed->ReleasePixels();
  EXPECT_FALSE(backed->data);
  EXPECT_EQ(backed->width, 3u);

  PixelsPtr error = Pixels::MakeErrorPixels(2);
  EXPECT_EQ(error->error, 2);
  EXPECT_EQ(error->colorSpace, -1);
  EXPECT_EQ(error->format, Pixels::kNone);
  EXPECT_EQ(error->shared_from_this(), error);
}

TEST(Pixels, APlugInsBlockGoesBackToThePlugInRuntimeFromAnyThread) {
  // With block debugging the runtime's blocks carry a header of its own, so
  // only its free can release them.
  ASSERT_EQ(qz::SetBlockDebugging(1), 0);
  void* block = nullptr;
  ASSERT_EQ(qz::AllocateBlockOnAnyThread(24, &block), 0);
  void* newest = nullptr;
  ASSERT_EQ(qz::kBlockDebugSuite.GetFirstBlock(&newest), 0);
  EXPECT_EQ(newest, block);
  {
    // Four channels are asked for explicitly, so the geometry needs 8 × 3 = 24 bytes, the size of
    // the block allocated above.
    PixelsPtr image = Pixels::Make(2, 3, false, kRGB, Pixels::kChunky, false, 4, false);
    auto record = boost::shared_ptr<PixelData>(new PixelData);
    record->kind = PixelData::kPlugin;
    record->buffer = static_cast<uint8_t*>(block);
    image->data = record;
    std::thread releaser([held = std::move(image)]() mutable { held.reset(); });
    releaser.join();
  }
  // Checked after the scope has closed, when both the image and the record are gone. The list must
  // be empty, so a block left behind by an earlier test in the same process would fail this too.
  EXPECT_EQ(qz::kBlockDebugSuite.GetFirstBlock(&newest), 0);
  EXPECT_EQ(newest, nullptr);
  EXPECT_EQ(qz::g.outstandingBlocks, 0);
  // The setting belongs to the whole runtime, so it is switched off again for the tests that
  // follow.
  EXPECT_EQ(qz::SetBlockDebugging(0), 0);
}

TEST(Pixels, CreateInMemoryPixelsDecodesTheFileOrReportsWhy) {
  PixelsPtr model = Pixels::Make(40, 30, false, kRGB, Pixels::kChunky, true, -1, false);
  // An arbitrary start value that shows whether a call writes the error: without a path it stays
  // untouched, while success must overwrite it with 0.
  int32_t error = 12345;
  EXPECT_FALSE(model->CreateInMemoryPixels(true, &error)); // no path
  EXPECT_EQ(error, 12345);

  PixelsPtr missing = Pixels::Make(model, Tarvo::CString(TempPath("missing.jpg").c_str()));
  EXPECT_FALSE(missing->CreateInMemoryPixels(true, &error));
  EXPECT_EQ(error, -43);

  const std::string text = TempPath("text.jpg");
  FILE* f = std::fopen(text.c_str(), "wb");
  std::fputs("no image in here", f);
  // Closing flushes the text to disk. Without it the decoder could find an empty file.
  std::fclose(f);
  PixelsPtr noImage = Pixels::Make(model, Tarvo::CString(text.c_str()));
  EXPECT_FALSE(noImage->CreateInMemoryPixels(false, &error));
  EXPECT_EQ(error, -108);

  const std::string jpeg = TempPath("image.jpg");
  WriteJpeg(jpeg, 40, 30);
  PixelsPtr backed = Pixels::Make(model, Tarvo::CString(jpeg.c_str()));
  PixelsPtr decoded = backed->CreateInMemoryPixels(true, &error);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(decoded->width, 40u);
  EXPECT_EQ(decoded->height, 30u);
  EXPECT_EQ(decoded->channels, 4); // RGB with a filler byte first
  EXPECT_EQ(decoded->format, Pixels::kChunky);
  EXPECT_TRUE(decoded->colorManaged); // from the file-backed buffer
  EXPECT_TRUE(decoded->path.IsEmpty());
  EXPECT_FALSE(backed->data); // the buffer itself stays file-backed
  // The error pointer may be null. Each call decodes afresh, giving a distinct buffer with the
  // same bytes.
  PixelsPtr again = backed->CreateInMemoryPixels(true, nullptr);
  ASSERT_TRUE(again);
  EXPECT_NE(again, decoded);
  EXPECT_EQ(0, std::memcmp(again->Base(), decoded->Base(), decoded->ByteCount()));
}

// Pixels of even sides to be drawn at a quarter to a half of their size
// come from the file at half its size, the others at full size. Resampled
// to the drawn size, they are the full decode's pixels resampled so, within
// a level or two.
TEST(Pixels, PixelsDrawnAtAQuarterToAHalfAreDecodedAtAHalf) {
  struct Case {
    uint32_t imageWidth, imageHeight;
    int components;
    // The drawn size is given as long and short side whatever the orientation, but the wanted size
    // as width and height.
    uint32_t drawnLong, drawnShort;
    uint32_t wantWidth, wantHeight;
  } cases[] = {
      {256, 170, 3, 73, 48, 128, 85},
      {256, 170, 3, 128, 85, 128, 85},  // a half, just
      {256, 170, 3, 64, 43, 128, 85},   // a quarter, rounded up
      {256, 170, 3, 60, 40, 256, 170},  // below a quarter: full size
      {256, 170, 3, 129, 85, 256, 170}, // the long side above a half: full size
      {256, 170, 3, 120, 86, 256, 170}, // the short side above a half: full size
      {256, 170, 3, 300, 200, 256, 170},
      {256, 171, 3, 73, 48, 256, 171},  // an odd side: full size
      {170, 256, 3, 73, 48, 85, 128},   // upright: the long side is the height
      {160, 120, 3, 73, 54, 80, 60},
      {256, 170, 1, 73, 48, 128, 85},   // grey stays grey
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.imageWidth) + " x " + std::to_string(c.imageHeight) + " drawn at " +
                 std::to_string(c.drawnLong) + " x " + std::to_string(c.drawnShort));
    // Size and component count are part of the name, so cases that share a file name also write
    // the same picture.
    const std::string jpeg = TempPath(("photo-" + std::to_string(c.imageWidth) + "x" + std::to_string(c.imageHeight) +
                                       "-" + std::to_string(c.components) + ".jpg")
                                          .c_str());
    WritePhoto(jpeg, int(c.imageWidth), int(c.imageHeight), c.components);
    PixelsPtr model = Pixels::Make(c.imageWidth, c.imageHeight, false, kRGB, Pixels::kChunky, true, -1, false);
    PixelsPtr backed = Pixels::Make(model, Tarvo::CString(jpeg.c_str()));
    int32_t error = 12345;
    PixelsPtr full = backed->CreateInMemoryPixels(false, &error);
    ASSERT_TRUE(full);
    PixelsPtr drawn = backed->CreateInMemoryPixelsToDraw(c.drawnLong, c.drawnShort, &error);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(drawn->width, c.wantWidth);
    EXPECT_EQ(drawn->height, c.wantHeight);
    EXPECT_EQ(drawn->channels, full->channels);
    EXPECT_EQ(drawn->colorSpace, full->colorSpace);
    EXPECT_EQ(drawn->format, full->format);
    EXPECT_TRUE(drawn->colorManaged); // from the file-backed buffer
    EXPECT_FALSE(backed->data);
    // An unchanged width marks the cases decoded at full size. These must equal the full decode
    // byte for byte, so nothing is left to resample.
    if (c.wantWidth == c.imageWidth) {
      EXPECT_EQ(0, std::memcmp(drawn->Base(), full->Base(), full->ByteCount())) << "the full decode itself";
      continue;
    }
    // Both resampled to the drawing, as a cell's layer is.
    const bool wide = c.imageWidth >= c.imageHeight;
    // Turns long and short back into width and height: the upright 170 x 256 picture drawn at 73 x
    // 48 is 48 wide and 73 high.
    const uint32_t w = wide ? c.drawnLong : c.drawnShort, h = wide ? c.drawnShort : c.drawnLong;
    // A decode that already has the drawn size is used as it is, like the 128 x 85 one. If the
    // resize fails, p is returned instead of null, so the size checks below end the test rather
    // than a null dereference.
    auto fit = [&](const PixelsPtr& p) {
      PixelsPtr resized = p->width == w && p->height == h ? p : p->ResizeAndAllowUpSampling(c.drawnLong, c.drawnShort, kBicubic);
      EXPECT_TRUE(resized);
      return resized ? resized : p;
    };
    const PixelsPtr a = fit(drawn), b = fit(full);
    ASSERT_EQ(a->width, w);
    ASSERT_EQ(a->height, h);
    ASSERT_EQ(b->width, w);
    ASSERT_EQ(b->height, h);
    int worst = 0;
    double sum = 0;
    size_t samples = 0;
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) {
        PixelValue va = 0, vb = 0;
        ASSERT_TRUE(a->GetPixelValue(int32_t(x), int32_t(y), va));
        ASSERT_TRUE(b->GetPixelValue(int32_t(x), int32_t(y), vb));
        // Compares the three low bytes of the packed value one by one; the top byte is left out.
        // 0x00102030 gives 0x30, 0x20 and 0x10.
        for (int shift : {0, 8, 16}) {
          const int d = std::abs(int((va >> shift) & 0xFF) - int((vb >> shift) & 0xFF));
          worst = std::max(worst, d);
          sum += d;
          ++samples;
        }
      }
    // The mean catches a shift of the whole picture that stays below the limit for a single
    // sample.
    EXPECT_LE(sum / double(samples), 0.5);
    EXPECT_LE(worst, 4);
  }
}

// A file that cannot be read or holds no image reports why, as a full decode does.
TEST(Pixels, PixelsToDrawReportWhyAFileGivesNone) {
  PixelsPtr model = Pixels::Make(40, 30, false, kRGB, Pixels::kChunky, false, -1, false);
  int32_t error = 12345;
  // 20 x 15 is exactly half of 40 x 30 and both sides are even, so these requests qualify for the
  // half-size decode and test its error reports.
  EXPECT_FALSE(model->CreateInMemoryPixelsToDraw(20, 15, &error)); // no path
  EXPECT_EQ(error, 12345);
  PixelsPtr missing = Pixels::Make(model, Tarvo::CString(TempPath("missing-drawn.jpg").c_str()));
  EXPECT_FALSE(missing->CreateInMemoryPixelsToDraw(20, 15, &error));
  EXPECT_EQ(error, -43);
  const std::string text = TempPath("text-drawn.jpg");
  FILE* f = std::fopen(text.c_str(), "wb");
  std::fputs("no image in here", f);
  std::fclose(f);
  PixelsPtr noImage = Pixels::Make(model, Tarvo::CString(text.c_str()));
  EXPECT_FALSE(noImage->CreateInMemoryPixelsToDraw(20, 15, &error));
  EXPECT_EQ(error, -108);
}

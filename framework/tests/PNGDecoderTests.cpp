// The PNG decoder: real files from ImageMagick, pnmtopng and pngcrush
// decoded as libpng decodes them, hand-made files for transparency,
// interlacing and chunk layout, and every refusal with its error.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "framework/drawing/CPNGDecoder.h"
#include "framework/files/CContainer.h"
#include "framework/pixmaps/CPixmap.h"
#include "framework/runtime/CError.h"

using namespace Tarvo;

namespace {

using Bytes = std::vector<uint8_t>;

// PNG stores integers with the most significant byte first, so 0x01020304 is appended as 1, 2, 3,
// 4. The shift is signed so that the loop can end below zero.
void PNGDecoderPut32(Bytes& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<uint8_t>(v >> shift));
}

// Writes length, type, data and checksum. The length counts the data alone, while the CRC covers
// type and data, which is why those two are joined in body first. type must have at least four
// characters.
void AddChunk(Bytes& png, const char* type, const Bytes& data) {
  PNGDecoderPut32(png, static_cast<uint32_t>(data.size()));
  Bytes body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  PNGDecoderPut32(png, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// Builds the 13 data bytes of an IHDR. The two fixed zeros are the compression and filter methods;
// values are not checked, so tests can build invalid headers with it.
Bytes Header(uint32_t w, uint32_t h, uint8_t depth, uint8_t colorType, uint8_t interlace = 0) {
  Bytes d;
  PNGDecoderPut32(d, w);
  PNGDecoderPut32(d, h);
  d.insert(d.end(), {depth, colorType, 0, 0, interlace});
  return d;
}

// size goes in as the buffer's capacity and comes back as the length written, so the final resize
// trims the unused tail.
Bytes Compress(const Bytes& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes out(size);
  compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 6);
  out.resize(size);
  return out;
}

/// A PNG of the given chunks between IHDR and IEND; idat is split into
/// pieces of at most split bytes.
struct PngBuilder {
  // Kept accessible so that tests can take an unfinished file, without IEND, and append damaged
  // chunks by hand.
  Bytes png{137, 80, 78, 71, 13, 10, 26, 10};
  // Writing IHDR in the constructor guarantees that it directly follows the signature.
  explicit PngBuilder(const Bytes& ihdr) { AddChunk(png, "IHDR", ihdr); }
  PngBuilder& Chunk(const char* type, const Bytes& data) {
    AddChunk(png, type, data);
    return *this;
  }
  // raw is the uncompressed scanline data and must already contain the filter byte in front of
  // each row. A stream of 10 bytes with split 3 becomes chunks of 3, 3, 3 and 1.
  PngBuilder& Image(const Bytes& raw, size_t split = SIZE_MAX) {
    Bytes z = Compress(raw);
    for (size_t at = 0; at < z.size(); at += split)
      AddChunk(png, "IDAT", Bytes(z.begin() + at, z.begin() + std::min(z.size(), at + split)));
    return *this;
  }
  // Returns a copy, so the builder keeps its own bytes.
  Bytes End() {
    AddChunk(png, "IEND", {});
    return png;
  }
};

// Uses a new decoder for each call, so no state passes from one test image to the next. Source
// block and decoder are gone on return, and the caller owns the pixmap, which is null for an image
// the decoder declines without an error.
std::unique_ptr<CMemoryPixmap> Decode(Bytes bytes) {
  CMemoryBlock block(bytes.size());
  // An empty vector may have a null data pointer, which memcpy does not accept even for zero
  // bytes.
  if (!bytes.empty())
    std::memcpy(block.Data(), bytes.data(), bytes.size());
  CBlockContainer container(block);
  CPNGDecoder decoder;
  return std::unique_ptr<CMemoryPixmap>(decoder.ContainerToPixmap(container));
}

/// The error key a decode throws, or "" when it throws nothing.
std::string DecodeError(const Bytes& bytes) {
  // Only CError is turned into text; any other exception passes through and fails the test. The
  // decoded pixmap is dropped, so a null result looks the same as success here.
  try {
    Decode(bytes);
  } catch (const CError& e) {
    CString text;
    e.GetError(text);
    return text.UTF8String();
  }
  return "";
}

// The pixmap is planar: whole planes follow one another, each GetRowBytes() * GetHeight() bytes
// long. With 4 bytes per row and height 1, plane 1 at x = 2 is byte 6. The row length comes from
// the pixmap because it need not equal the width.
uint8_t PNGDecoderAt(const CMemoryPixmap& p, int plane, int x, int y) {
  return p.Base()[static_cast<size_t>(plane) * p.GetRowBytes() * p.GetHeight() +
                  static_cast<size_t>(y) * p.GetRowBytes() + x];
}

// Stream buffer iterators deliver every byte unchanged, whitespace included. A file that cannot be
// opened gives an empty vector.
Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/// libpng's decoding with palettes and keys expanded to alpha, interleaved.
struct Reference {
  uint32_t width = 0, height = 0;
  // Stays 0 when the file cannot be opened or libpng reports an error, and callers test for that.
  int channels = 0;
  Bytes pixels;
};

Reference LibpngDecode(const std::string& path) {
  Reference ref;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr)
    return ref;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here, so this must be set before the first read call. A
  // fresh Reference is returned so that no half-filled result escapes.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return Reference();
  }
  png_init_io(png, f);
  png_read_info(png, info);
  // Must come before png_read_update_info, which applies the requested conversions to the reported
  // format. A palette image with transparency then reports 4 channels instead of 1.
  png_set_expand(png);
  // Makes png_read_image run all passes of an interlaced file and deliver the finished image.
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  ref.width = png_get_image_width(png, info);
  ref.height = png_get_image_height(png, info);
  ref.channels = png_get_channels(png, info);
  const size_t row = png_get_rowbytes(png, info);
  ref.pixels.resize(row * ref.height);
  // The row pointers point into ref.pixels, so it has to be at its final size before they are
  // taken.
  std::vector<png_bytep> rows(ref.height);
  for (uint32_t y = 0; y < ref.height; ++y)
    rows[y] = ref.pixels.data() + y * row;
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return ref;
}

} // namespace

TEST(PNGDecoder, RealFilesDecodeAsLibpngDecodesThem) {
  const char* const files[] = {
      "im-rgb.png",        "im-rgba.png",        "im-grey.png",         "im-greyalpha.png",
      "im-palette-trns.png", "im-rgb-adam7.png", "pnm-rgb.png",         "pnm-grey.png",
      "pnm-rgb-adam7.png", "pnm-grey-adam7.png", "pnm-grey-key.png",    "pnm-palette.png",
      "pnm-palette-key.png", "crush-rgb-f0.png", "crush-rgb-f1.png",    "crush-rgb-f2.png",
      "crush-rgb-f3.png",  "crush-rgb-f4.png",   "crush-rgb-f5.png",    "crush-rgba-f0.png",
      "crush-rgba-f1.png", "crush-rgba-f2.png",  "crush-rgba-f3.png",   "crush-rgba-f4.png",
      "crush-rgba-f5.png"};
  for (const char* name : files) {
    SCOPED_TRACE(name);
    // A relative path: the test must run from the folder that contains tests.
    const std::string path = std::string("tests/data/png/") + name;
    Reference ref = LibpngDecode(path);
    // Stops here if the reference could not be read, before anything is compared with an empty
    // result.
    ASSERT_GT(ref.channels, 0);
    auto pixmap = Decode(ReadFile(path));
    ASSERT_TRUE(pixmap);
    ASSERT_EQ(pixmap->GetWidth(), static_cast<int32_t>(ref.width));
    ASSERT_EQ(pixmap->GetHeight(), static_cast<int32_t>(ref.height));
    ASSERT_EQ(pixmap->GetPlanes(), ref.channels);
    // Differences are counted and checked once, so a wrong image gives one failure instead of one
    // per sample. The pixmap is read plane by plane, the reference with its channels interleaved.
    int mismatches = 0;
    for (uint32_t y = 0; y < ref.height; ++y)
      for (uint32_t x = 0; x < ref.width; ++x)
        for (int c = 0; c < ref.channels; ++c)
          mismatches += PNGDecoderAt(*pixmap, c, static_cast<int>(x), static_cast<int>(y)) !=
                        ref.pixels[(y * ref.width + x) * ref.channels + c];
    EXPECT_EQ(mismatches, 0);
  }
}

TEST(PNGDecoder, PaletteTransparencyAndMissingEntries) {
  // Three palette entries, alpha for the first two only; index 5 lies
  // beyond the palette.
  Bytes raw = {0, 0, 1, 2, 5};
  auto p = Decode(PngBuilder(Header(4, 1, 8, 3))
                      .Chunk("PLTE", {10, 20, 30, 40, 50, 60, 70, 80, 90})
                      .Chunk("tRNS", {0, 128})
                      .Image(raw)
                      .End());
  ASSERT_TRUE(p);
  ASSERT_EQ(p->GetPlanes(), 4);
  // One row per plane, one column per pixel. Index 2 has a colour but no tRNS entry, so its alpha
  // is 255; index 5 has neither and becomes opaque black.
  const uint8_t expect[4][4] = {{10, 40, 70, 0}, {20, 50, 80, 0}, {30, 60, 90, 0}, {0, 128, 255, 255}};
  for (int plane = 0; plane < 4; ++plane)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(PNGDecoderAt(*p, plane, x, 0), expect[plane][x]) << plane << "," << x;

  // Without tRNS: three planes.
  auto opaque = Decode(
      PngBuilder(Header(4, 1, 8, 3)).Chunk("PLTE", {1, 2, 3}).Image(raw).End());
  ASSERT_TRUE(opaque);
  // The palette has a single entry here, so indices 1, 2 and 5 all lie beyond it, and the image is
  // still decoded.
  EXPECT_EQ(opaque->GetPlanes(), 3);
}

TEST(PNGDecoder, ColourKeysGiveAlphaExactlyAtTheKey) {
  // The grey key is a 16-bit number even for 8-bit images, hence {0, 77}. Its neighbours 76 and 78
  // show that the match is exact.
  auto grey = Decode(PngBuilder(Header(3, 1, 8, 0))
                         .Chunk("tRNS", {0, 77})
                         .Image({0, 76, 77, 78})
                         .End());
  ASSERT_TRUE(grey);
  ASSERT_EQ(grey->GetPlanes(), 2);
  EXPECT_EQ(PNGDecoderAt(*grey, 1, 0, 0), 255);
  EXPECT_EQ(PNGDecoderAt(*grey, 1, 1, 0), 0);
  EXPECT_EQ(PNGDecoderAt(*grey, 1, 2, 0), 255);
  // The keyed pixel becomes transparent but keeps its grey value.
  EXPECT_EQ(PNGDecoderAt(*grey, 0, 1, 0), 77);

  // An RGB key has three 16-bit values. The second pixel differs from it in blue alone, which is
  // enough to keep it opaque.
  auto rgb = Decode(PngBuilder(Header(2, 1, 8, 2))
                        .Chunk("tRNS", {0, 1, 0, 2, 0, 3})
                        .Image({0, 1, 2, 3, 1, 2, 4})
                        .End());
  ASSERT_TRUE(rgb);
  ASSERT_EQ(rgb->GetPlanes(), 4);
  EXPECT_EQ(PNGDecoderAt(*rgb, 3, 0, 0), 0);
  EXPECT_EQ(PNGDecoderAt(*rgb, 3, 1, 0), 255);
}

TEST(PNGDecoder, NarrowInterlacedImagesAndSplitImageData) {
  // 3 x 5 grey, Adam7: passes 2, 4 and 6 have no columns. Pass data in
  // pass order, each row with filter type 0.
  const uint32_t w = 3, h = 5;
  // Gives every pixel of the 3 x 5 image a different value, from 0 to 42, so a pixel put in the
  // wrong place is noticed.
  auto value = [](uint32_t x, uint32_t y) { return static_cast<uint8_t>(10 * y + x); };
  // Each entry is first column, first row, column step, row step. The fourth, {2, 0, 4, 4}, covers
  // column 2 of rows 0 and 4 here.
  static const int geometry[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                     {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  Bytes raw;
  for (const auto& g : geometry)
    for (uint32_t y = g[1]; y < h; y += g[3]) {
      Bytes row;
      for (uint32_t x = g[0]; x < w; x += g[2])
        row.push_back(value(x, y));
      // A pass without columns contributes nothing, not even a filter byte. With width 3 this
      // happens for the pass that starts at column 4.
      if (!row.empty()) {
        raw.push_back(0);
        raw.insert(raw.end(), row.begin(), row.end());
      }
    }
  // The compressed data goes into IDAT chunks of 3 bytes each.
  auto p = Decode(PngBuilder(Header(w, h, 8, 0, 1)).Image(raw, 3).End());
  ASSERT_TRUE(p);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      EXPECT_EQ(PNGDecoderAt(*p, 0, static_cast<int>(x), static_cast<int>(y)), value(x, y)) << x << "," << y;
}

TEST(PNGDecoder, FiltersOnTheFirstRowSeeZerosAbove) {
  // Two rows of RGB, two pixels: Paeth and Average on row 0, then Up.
  Bytes raw = {4, 10, 20, 30, 1, 1, 1, 2, 5, 5, 5, 1, 1, 1};
  auto p = Decode(PngBuilder(Header(2, 2, 8, 2)).Image(raw).End());
  ASSERT_TRUE(p);
  EXPECT_EQ(PNGDecoderAt(*p, 0, 1, 0), 11); // Paeth of row 0 is Sub: 1 + 10
  EXPECT_EQ(PNGDecoderAt(*p, 0, 0, 1), 15); // Up: 5 + 10
  EXPECT_EQ(PNGDecoderAt(*p, 0, 1, 1), 12); // Up: 1 + 11
  Bytes avg = {3, 10, 20, 30, 4, 4, 4};
  auto a = Decode(PngBuilder(Header(2, 1, 8, 2)).Image(avg).End());
  ASSERT_TRUE(a);
  EXPECT_EQ(PNGDecoderAt(*a, 0, 1, 0), 9); // 4 + 10 / 2
  // Blue: 4 + 30 / 2 = 19, with the missing row above counted as zero in the average.
  EXPECT_EQ(PNGDecoderAt(*a, 2, 1, 0), 19);
}

TEST(PNGDecoder, RefusalsAndTheirErrors) {
  // One filter byte and one grey sample, the complete data of a 1 x 1 image.
  const Bytes grey1x1 = {0, 7};
  struct Case {
    const char* what;
    Bytes png;
    const char* key; // "" for no error
  } cases[] = {
      {"bad signature", Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
       "$$$/Tarvo/PNGDecoder/Error/InvalidSig="},
      {"first chunk not IHDR",
       [] {
         Bytes png{137, 80, 78, 71, 13, 10, 26, 10};
         AddChunk(png, "gAMA", {0, 0, 0, 1});
         return png;
       }(),
       "$$$/Tarvo/PNGDecoder/Error/InvalidHeader="},
      {"short IHDR",
       [] {
         Bytes png{137, 80, 78, 71, 13, 10, 26, 10};
         // Twelve data bytes, one fewer than an IHDR has; the interlace byte is left out.
         AddChunk(png, "IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 0, 0, 0});
         return png;
       }(),
       "$$$/Tarvo/PNGDecoder/Error/InvalidHeader="},
      {"zero width", PngBuilder(Header(0, 1, 8, 0)).Image(grey1x1).End(),
       "$$$/Tarvo/PNGDecoder/Error/InvalidHeader="},
      {"height 2^31", PngBuilder(Header(1, 0x80000000u, 8, 0)).Image(grey1x1).End(),
       "$$$/Tarvo/PNGDecoder/Error/InvalidHeader="},
      {"over the size cap", PngBuilder(Header(0x7FFFFFFF, 0x7FFFFFFF, 8, 6)).End(),
       "$$$/Tarvo/PNGDecoder/Error/InvalidHeader="},
      {"16 bits", PngBuilder(Header(1, 1, 16, 0)).Image({0, 0, 7}).End(),
       "$$$/Tarvo/PNGDecoder/Error/InvalidDepth="},
      {"1 bit", PngBuilder(Header(8, 1, 1, 0)).Image({0, 0xAA}).End(),
       "$$$/Tarvo/PNGDecoder/Error/InvalidDepth="},
      {"damaged data",
       PngBuilder(Header(1, 1, 8, 0)).Chunk("IDAT", {0x78, 0x9C, 0xFF, 0xFF, 0xFF}).End(),
       "$$$/Tarvo/PNGDecoder/Error/InvalidData="},
      {"short data", PngBuilder(Header(4, 4, 8, 0)).Image({0, 1, 2, 3, 4}).End(),
       "$$$/Tarvo/PNGDecoder/Error/InvalidData="},
      {"no image data", PngBuilder(Header(1, 1, 8, 0)).End(),
       "$$$/Tarvo/PNGDecoder/Error/InvalidData="},
      {"far more pixels than data",
       PngBuilder(Header(20000, 20000, 8, 0)).Chunk("IDAT", {0x78, 0x9C, 3, 0}).End(),
       "$$$/Tarvo/PNGDecoder/Error/InvalidData="},
      {"chunk length over 2^31 - 1",
       [] {
         Bytes png = PngBuilder(Header(1, 1, 8, 0)).png;
         // One more than the largest chunk length PNG allows. The refusal must come from the
         // length itself, as InvalidData, and not from running out of bytes.
         PNGDecoderPut32(png, 0x80000000u);
         png.insert(png.end(), {'I', 'D', 'A', 'T'});
         return png;
       }(),
       "$$$/Tarvo/PNGDecoder/Error/InvalidData="},
      {"chunk longer than the data", PngBuilder(Header(1, 1, 8, 0)).png,
       "$$$/Tarvo/Container/Error/EndOfData="},
      {"no IEND",
       [] {
         // The image data is complete, but the decoder goes on to look for the next chunk and
         // reaches the end of the container.
         Bytes png = PngBuilder(Header(1, 1, 8, 0)).Image({0, 7}).png;
         return png;
       }(),
       "$$$/Tarvo/Container/Error/EndOfData="},
      {"colour type 1", PngBuilder(Header(1, 1, 8, 1)).Image({0, 7}).End(), ""},
  };
  // "chunk longer than the data": an IDAT that claims 100 bytes.
  PNGDecoderPut32(cases[13].png, 100);
  // Index 13 is the position of that case in the table, so a case inserted before it means
  // changing the index too. Only 2 of the 100 claimed data bytes follow the chunk type.
  cases[13].png.insert(cases[13].png.end(), {'I', 'D', 'A', 'T', 1, 2});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string error = DecodeError(c.png);
    // Compares only as many characters as the key has, so text after the key does not matter.
    EXPECT_EQ(error.substr(0, std::strlen(c.key)), c.key);
    EXPECT_EQ(error.empty(), *c.key == '\0');
  }
  // Checked separately because DecodeError cannot tell a null pixmap from a decoded one: PNG
  // defines no colour type 1, and the decoder answers it with null instead of an error.
  EXPECT_FALSE(Decode(PngBuilder(Header(1, 1, 8, 1)).Image({0, 7}).End()));
}

// Shares one decoder between two images, unlike Decode, so anything it keeps from the first would
// show in the second.
TEST(PNGDecoder, OneDecoderDecodesImagesInTurn) {
  CPNGDecoder decoder;
  // The transparent image goes first, since only then could a leftover tRNS add a fourth plane to
  // the second.
  Bytes first = PngBuilder(Header(1, 1, 8, 3))
                    .Chunk("PLTE", {9, 9, 9})
                    .Chunk("tRNS", {0})
                    .Image({0, 0})
                    .End();
  Bytes second = PngBuilder(Header(2, 1, 8, 3)).Chunk("PLTE", {1, 1, 1}).Image({0, 0, 1}).End();
  for (const Bytes* bytes : {&first, &second}) {
    CMemoryBlock block(bytes->size());
    std::memcpy(block.Data(), bytes->data(), bytes->size());
    CBlockContainer container(block);
    std::unique_ptr<CMemoryPixmap> p(decoder.ContainerToPixmap(container));
    ASSERT_TRUE(p);
    if (bytes == &second) {
      // Nothing of the first image's transparency or palette remains.
      EXPECT_EQ(p->GetPlanes(), 3);
      // Pixel 1 uses index 1, which lies past the one-entry palette, so it must read as 0.
      EXPECT_EQ(PNGDecoderAt(*p, 0, 1, 0), 0);
    }
  }
}

//===- formats/handlers/tests/ReadBudgetTests.cpp - Files under the budget ==//
//
// Small files that claim huge images, read as a thumbnail and a preview:
// what the read adds to the process's peak stays far below what the file
// claims, and ordinary files of the same kinds still show their pictures.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <tiffio.h>

#include <array>
#include <cstdio>
#include <cstring>

#include "formats/handlers/FBFormatReader.h"
#include "formats/handlers/TessalineLibFormat.h"
#include "formats/handlers/tests/HandlerTestSupport.h"
#include "formats/handlers/tests/RawTestSupport.h"
#include "platform/budget/ReadBudget.h"
#include "platform/budget/ReadBudgetTesting.h"

using namespace Velmira;
using namespace handlers_test;
namespace budget = plat::budget;

namespace {

/// A little-endian TIFF of one image and one strip: the entries (tag,
/// type, value) and the strip's bytes after the directory.
std::string OneStripTIFF(uint32_t width, uint32_t height, uint16_t bits, uint16_t compression,
                         uint16_t photometric, const std::string& strip) {
  struct Entry {
    uint16_t tag, type;
    uint32_t value;
  };
  const uint32_t entries = 10;
  const uint32_t dataAt = 8 + 2 + entries * 12 + 4;
  const Entry e[entries] = {
      {256, 4, width},       {257, 4, height},      {258, 3, bits},
      {259, 3, compression}, {262, 3, photometric}, {273, 4, dataAt},
      {277, 3, 1},           {278, 4, height},      {279, 4, uint32_t(strip.size())},
      {293, 4, 0}, // no T6 options
  };
  std::string out("II*\0\x08\0\0\0", 8);
  auto put16 = [&](uint16_t v) { out += char(v & 0xFF), out += char(v >> 8); };
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i)
      out += char((v >> (8 * i)) & 0xFF);
  };
  put16(uint16_t(entries));
  for (const Entry& x : e) {
    put16(x.tag);
    put16(x.type);
    put32(1);
    if (x.type == 3) {
      put16(uint16_t(x.value));
      put16(0);
    } else {
      put32(x.value);
    }
  }
  put32(0);
  return out + strip;
}

/// 30000 × 30000 grey in one PackBits strip of 60 KB: runs of 128 zeros,
/// far too few for the rows the strip claims.
std::string PackBitsBomb() {
  std::string strip;
  for (int i = 0; i < 30000; ++i)
    strip += std::string("\x81\x00", 2);
  return OneStripTIFF(30000, 30000, 8, COMPRESSION_PACKBITS, PHOTOMETRIC_MINISBLACK, strip);
}

/// 60000 × 60000 bilevel in one Group 4 strip of 7.5 KB: every row white,
/// one bit each (vertical mode 0 on a white reference row).
std::string Group4Bomb() {
  return OneStripTIFF(60000, 60000, 1, COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE,
                      std::string(7500, '\xFF'));
}

PixelsPtr ReadProofAt(const std::string& path, unsigned long size) {
  ThumbnailMetaInfo info;
  return FBFormatReader::ReadProof(TessalineLibFormat::Instance().get(), SpecFor(path), size, info);
}

/// Colour channel c (0 red or grey) of the pixel at (x, y), planar or
/// chunky (four bytes, the first one not a colour).
int Channel(const PixelsPtr& p, uint32_t x, uint32_t y, int c) {
  if (p->format == Pixels::kChunky)
    return p->Base()[size_t(y) * p->rowBytes + x * 4 + 1 + size_t(c)];
  const int plane = p->channels == 1 ? 0 : c;
  return p->Base()[size_t(plane) * p->rowBytes * p->height + size_t(y) * p->rowBytes + x];
}
int Sample(const PixelsPtr& p, uint32_t x, uint32_t y) { return Channel(p, x, y, 0); }

TEST(ReadBudget, TIFFBombsStayWithinTheBudget) {
  TessalineLibFormat::Startup();
  struct Case {
    const char* name;
    std::string bytes;
    bool picture; // whether the file still gives one (white)
  } cases[] = {
      {"packbits-strip.tif", PackBitsBomb(), false},
      {"group4-strip.tif", Group4Bomb(), true},
  };
  for (const Case& c : cases) {
    const std::string path = WriteFile(c.name, c.bytes);
    for (unsigned long size : {160ul, 256ul, 1024ul}) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(size));
      PixelsPtr p;
      const budget::testing::Cost cost =
          budget::testing::Measure([&] { p = ReadProofAt(path, size); });
      std::printf("%s (%zu bytes) at %lu: peak +%llu MB, %.2f s CPU\n", c.name, c.bytes.size(),
                  size, (unsigned long long)(cost.peakBytes >> 20), cost.cpuSeconds);
      EXPECT_LT(cost.peakBytes, budget::testing::kMostPeakBytes);
      EXPECT_EQ(bool(p), c.picture);
      if (p && c.picture) {
        EXPECT_LE(std::max(p->width, p->height), size);
        EXPECT_EQ(Sample(p, p->width / 2, p->height / 2), 255);
      }
    }
  }
}

/// A bilevel scan of w × h, Group 4 in strips of `rowsPerStrip` rows (0:
/// one strip), black in the rectangle from (w/4, h/4) to (w/2, h/2).
std::string WriteScan(const std::string& name, uint32_t w, uint32_t h, uint32_t rowsPerStrip) {
  const std::string path = SandboxRoot() + "/" + name;
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip ? rowsPerStrip : h);
  std::vector<uint8_t> row((w + 7) / 8);
  for (uint32_t y = 0; y < h; ++y) {
    std::fill(row.begin(), row.end(), 0);
    if (y >= h / 4 && y < h / 2)
      for (uint32_t x = w / 4; x < w / 2; ++x)
        row[x / 8] |= uint8_t(0x80 >> (x % 8)); // 1 is black
    TIFFWriteScanline(tif, row.data(), y, 0);
  }
  TIFFClose(tif);
  return path;
}

/// An RGB image of w × h in tiles of 64 × 64, red in its top half and blue
/// in its bottom half as shown, stored top to bottom or bottom to top.
std::string WriteTiled(const std::string& name, uint32_t w, uint32_t h, uint16_t orientation) {
  const std::string path = SandboxRoot() + "/" + name;
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
  TIFFSetField(tif, TIFFTAG_ORIENTATION, orientation);
  TIFFSetField(tif, TIFFTAG_TILEWIDTH, 64);
  TIFFSetField(tif, TIFFTAG_TILELENGTH, 64);
  const bool upward = orientation == ORIENTATION_BOTLEFT;
  std::vector<uint8_t> tile(64 * 64 * 3);
  for (uint32_t ty = 0; ty < h; ty += 64)
    for (uint32_t tx = 0; tx < w; tx += 64) {
      for (uint32_t y = 0; y < 64; ++y) {
        const uint32_t stored = ty + y;
        const uint32_t shown = upward ? h - 1 - stored : stored;
        const bool top = shown < h / 2;
        for (uint32_t x = 0; x < 64; ++x) {
          uint8_t* px = &tile[(y * 64 + x) * 3];
          px[0] = top ? 255 : 0;
          px[1] = 0;
          px[2] = top ? 0 : 255;
        }
      }
      TIFFWriteTile(tif, tile.data(), tx, ty, 0, 0);
    }
  TIFFClose(tif);
  return path;
}

TEST(ReadBudget, OrdinaryTIFFsStillShowTheirPictures) {
  TessalineLibFormat::Startup();
  // Scans in one strip and in many: the black rectangle is where it is.
  for (uint32_t rows : {0u, 16u}) {
    SCOPED_TRACE(rows);
    const std::string path = WriteScan("scan-" + std::to_string(rows) + ".tif", 2400, 1800, rows);
    for (unsigned long size : {160ul, 600ul, 0ul}) {
      PixelsPtr p = ReadProofAt(path, size);
      ASSERT_TRUE(p);
      const uint32_t w = p->width, h = p->height;
      EXPECT_EQ(w, size ? size : 2400);
      EXPECT_LT(Sample(p, w * 3 / 8, h * 3 / 8), 40);  // inside the rectangle: black
      EXPECT_GT(Sample(p, w * 3 / 4, h * 3 / 4), 215); // outside: white
      EXPECT_GT(Sample(p, w / 8, h * 3 / 8), 215);
    }
  }
  // Tiles, stored either way up: red above, blue below.
  for (uint16_t orientation : {uint16_t(ORIENTATION_TOPLEFT), uint16_t(ORIENTATION_BOTLEFT)}) {
    SCOPED_TRACE(orientation);
    const std::string path =
        WriteTiled("tiled-" + std::to_string(orientation) + ".tif", 300, 200, orientation);
    PixelsPtr p = ReadProofAt(path, 150);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->width, 150u);
    ASSERT_EQ(p->height, 100u);
    auto at = [&](uint32_t x, uint32_t y, int c) { return Channel(p, x, y, c); };
    EXPECT_GT(at(75, 20, 0), 200);
    EXPECT_LT(at(75, 20, 2), 50);
    EXPECT_LT(at(75, 80, 0), 50);
    EXPECT_GT(at(75, 80, 2), 200);
  }
}

TEST(ReadBudget, AnEmbeddedThumbnailIsDecodedAtTheDraftsSize) {
  // A 62 KB TIFF whose thumbnail directory names a JPEG of 5400 × 5400 (its
  // first bytes: enough for its claim, far too few for its pixels).
  TessalineLibFormat::Startup();
  const std::string jpeg = raw_test::SolidJPEG(5400, 5400, 200, 40, 40).substr(0, 58000);
  std::string tiff = OneStripTIFF(64, 64, 8, COMPRESSION_NONE, PHOTOMETRIC_MINISBLACK,
                                  std::string(64 * 64, '\x80'));
  // The first directory's next-directory offset leads to one of a JPEG thumbnail.
  const uint32_t next = uint32_t(tiff.size());
  std::memcpy(&tiff[8 + 2 + 10 * 12], &next, 4);
  auto put16 = [&](uint16_t v) { tiff += char(v & 0xFF), tiff += char(v >> 8); };
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i)
      tiff += char((v >> (8 * i)) & 0xFF);
  };
  const uint32_t jpegAt = next + 2 + 3 * 12 + 4;
  put16(3);
  for (const auto& e :
       {std::array<uint32_t, 3>{259, 3, 6}, {513, 4, jpegAt}, {514, 4, uint32_t(jpeg.size())}}) {
    put16(uint16_t(e[0]));
    put16(uint16_t(e[1]));
    put32(1);
    put32(e[2]);
  }
  put32(0);
  tiff += jpeg;
  const std::string path = WriteFile("thumb-claims.tif", tiff);
  PixelsPtr p;
  ThumbnailMetaInfo info;
  const budget::testing::Cost cost = budget::testing::Measure([&] {
    p = FBFormatReader::ReadDraft(TessalineLibFormat::Instance().get(), SpecFor(path), info);
  });
  std::printf("thumbnail claims (%zu bytes) as a draft: peak +%llu MB, %.2f s CPU\n", tiff.size(),
              (unsigned long long)(cost.peakBytes >> 20), cost.cpuSeconds);
  ASSERT_TRUE(p);
  EXPECT_LE(std::max(p->width, p->height), 1024u);
  EXPECT_LT(cost.peakBytes, uint64_t(32) << 20);
}

TEST(ReadBudget, TheRegistryReadsUnderTheRequest) {
  EXPECT_FALSE(budget::InRead());
  struct Probe : FBUnknownFileFormat {
    budget::Request seen;
    bool inRead = false;
    bool CanGenerateDraftThumbnail() override { return true; }
    PixelsPtr ReadDraftThumbnail(const ZFileSpec&, ThumbnailMetaInfo&) override {
      seen = budget::Current();
      inRead = budget::InRead();
      return PixelsPtr();
    }
    PixelsPtr ReadFile(const ZFileSpec&, long, ThumbnailMetaInfo&) override {
      seen = budget::Current();
      inRead = budget::InRead();
      return PixelsPtr();
    }
  } probe;
  ThumbnailMetaInfo info;
  const ZFileSpec spec = SpecFor(WriteFile("probe.bin", "x"));
  FBFormatReader::ReadProof(&probe, spec, 640, info);
  EXPECT_TRUE(probe.inRead);
  EXPECT_EQ(probe.seen.size, 640u);
  FBFormatReader::ReadProofPreserveProfile(&probe, spec, 0);
  EXPECT_EQ(probe.seen.size, 0u);
  FBFormatReader::ReadProof(&probe, spec, 0xFFFFFFFFul, info);
  EXPECT_EQ(probe.seen.size, 0u); // past any picture: the full image
  FBFormatReader::ReadDraft(&probe, spec, info);
  EXPECT_EQ(probe.seen.size, 256u);
  EXPECT_FALSE(budget::InRead());
  EXPECT_EQ(budget::Current().size, 0u);
}

TEST(ReadBudget, TheBudgetsArithmetic) {
  // Fitting: never enlarged, sides of at least 1, full requests held to the pixel limit.
  EXPECT_EQ(budget::FitToRequest(4000, 3000, 256).width, 256u);
  EXPECT_EQ(budget::FitToRequest(4000, 3000, 256).height, 192u);
  EXPECT_EQ(budget::FitToRequest(100, 50, 256).width, 100u);
  EXPECT_EQ(budget::FitToRequest(60000, 1, 256).height, 1u);
  EXPECT_EQ(budget::FitToRequest(4000, 3000, 0).width, 4000u);
  const budget::Extent huge = budget::FitToRequest(300000, 300000, 0);
  EXPECT_LE(huge.width * huge.height, budget::kMaxFullSizePixels);
  EXPECT_GT(huge.width * huge.height, budget::kMaxFullSizePixels * 9 / 10);
  // Stated lengths: within the largest allocation and what is left.
  EXPECT_TRUE(budget::MayAllocate(1000, 1000));
  EXPECT_FALSE(budget::MayAllocate(1001, 1000));
  EXPECT_FALSE(budget::MayAllocate(budget::kMaxAllocationBytes + 1));
  EXPECT_EQ(budget::FirstStep(151u << 20, 6), 6u);
  // Inflation: a ratio of the input with a floor, never past the caller's cap.
  EXPECT_EQ(budget::InflateLimit(10, 64u << 20), budget::kMinInflateBytes);
  EXPECT_EQ(budget::InflateLimit(1u << 20, 64u << 20), 64u << 20);
  EXPECT_EQ(budget::PacketInflateLimit(60 << 10), 6000u << 10);
  EXPECT_EQ(budget::PacketInflateLimit(1), budget::kMinPacketInflateBytes);
  EXPECT_EQ(budget::PacketInflateLimit(10u << 20), budget::kMaxPacketBytes);
  // A raw's stated sensor: half a bit a pixel at the least. A 24 MP lossy
  // raw of 6 MB fits; 193 MP stated by 6,877 bytes does not.
  EXPECT_TRUE(budget::RawSensorFitsBytes(6000, 4000, 6u << 20));
  EXPECT_TRUE(budget::RawSensorFitsBytes(16, 16, 16));
  EXPECT_FALSE(budget::RawSensorFitsBytes(16, 17, 16));
  EXPECT_FALSE(budget::RawSensorFitsBytes(15000, 12900, 6877));
  EXPECT_FALSE(budget::RawSensorFitsBytes(0, 4000, 6u << 20));
  EXPECT_FALSE(budget::RawSensorFitsBytes(uint64_t(1) << 33, 1, UINT64_MAX));
}

} // namespace

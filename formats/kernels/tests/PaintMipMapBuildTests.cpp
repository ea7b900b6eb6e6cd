// PaintMipMapBuildTests.cpp - brush map layout, half-band decimation and building.
#include "formats/kernels/core/BNCore.h"
#include "formats/kernels/paint/BNPaint.h"

#include <gtest/gtest.h>

#include <stddef.h>
#include <string.h>

#include <vector>

namespace {

// The function type comes from the matching Ref kernel, so arguments are checked against that
// kernel's signature. The slot is a plain int, so the compiler cannot tell whether slot and type
// belong together; the caller has to pair them.
template <typename Fn> Fn PaintMipMapBuildPaint(int slot) { return BNSlot<Fn>(BNPaint, slot); }

/// A block of the size the map asks for, 8-aligned, filled with 0xAA.
struct MapBlock {
  MapBlock(int32_t rows, int32_t columns, int32_t depth, int32_t planes) {
    // One call yields both sizes: the block size is returned and the scratch size is written
    // through the pointer. The member's default of 0 is already in place when this body runs.
    const int32_t bytes = PaintMipMapBuildPaint<decltype(&RefBNMipMapSize)>(kBNMipMapSize)(&scratchBytes, rows,
                                                                           columns, depth, planes);
    // Whole 64-bit words give the header's pointers their alignment; 476 bytes become (476 + 7) /
    // 8 = 60 words. The 0xAA fill means that a zero found in a border later was written by the
    // builder.
    block.assign(size_t(bytes + 7) / 8, 0xAAAAAAAAAAAAAAAAull);
    scratch.assign(size_t(scratchBytes), 0xAA);
    size = bytes;
  }
  // The view is valid at once, but its fields hold 0xAA bytes until RefBNDefineMipMap has run on
  // the block.
  BNMipMap* map() { return reinterpret_cast<BNMipMap*>(block.data()); }
  std::vector<uint64_t> block;
  std::vector<uint8_t> scratch;
  int32_t scratchBytes = 0, size = 0;
};

// levelData points at interior sample (0, 0), so r or c of -1, or equal to the level's size,
// reaches the one-sample border. Further planes lie planeBytes apart, with the same offsets inside
// each.
template <typename T> T Sample(const BNMipMap* m, int level, int plane, int r, int c) {
  T v;
  memcpy(&v,
         m->levelData[level] + int64_t(plane) * m->planeBytes + r * m->levelRowBytes[level] +
             c * int(sizeof(T)),
         sizeof v);
  return v;
}

TEST(KernelsPaintMipMapBuild, HeaderLayout) {
  EXPECT_EQ(offsetof(BNMipMap, levels), 20u);
  EXPECT_EQ(offsetof(BNMipMap, reserved), 24u);
  EXPECT_EQ(offsetof(BNMipMap, levelData), 32u);
  // The arrays hold 15 levels: 15 eight-byte pointers take 32 to 152, 15 row sizes run to 212, and
  // 15 pairs of sizes end at 332.
  EXPECT_EQ(offsetof(BNMipMap, levelRowBytes), 152u);
  EXPECT_EQ(offsetof(BNMipMap, levelSize), 212u);
  // The end of the last array is measured rather than sizeof(BNMipMap), which may include tail
  // padding; the samples start at byte 332 exactly.
  EXPECT_EQ(offsetof(BNMipMap, levelSize) + sizeof(BNMipMap::levelSize), 332u);
}

TEST(KernelsPaintMipMapBuild, SizesAndLevels) {
  MapBlock m(4, 4, 8, 1);
  EXPECT_EQ(m.size, 136 + 340);
  EXPECT_EQ(m.scratchBytes, 32);
  const uint8_t source[16] = {};
  const void* sources[] = {source};
  PaintMipMapBuildPaint<decltype(&RefBNDefineMipMap)>(kBNDefineMipMap)(m.block.data(), m.scratch.data(), 4, 0, 4, 4,
                                                       8, 1, sources);
  const BNMipMap* h = m.map();
  EXPECT_EQ(h->kind, 3);
  EXPECT_EQ(h->depth, 8);
  EXPECT_EQ(h->planes, 1);
  EXPECT_EQ(h->reserved, 0);
  EXPECT_EQ(h->planeBytes, 136);
  EXPECT_EQ(h->dataBytes, 136);
  ASSERT_EQ(h->levels, 5);
  // An area is rowBytes * (size + 2), the 2 being the border rows: level 1 takes 8 * (3 + 2) = 40
  // bytes. The five areas add up to the 136 plane bytes.
  const int sizes[5] = {4, 3, 2, 2, 2}, rowBytes[5] = {8, 8, 4, 4, 4},
            areas[5] = {48, 40, 16, 16, 16};
  const uint8_t* data = reinterpret_cast<const uint8_t*>(h) + 332;
  int offset = 0;
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(h->levelSize[k][0], sizes[k]) << k;
    EXPECT_EQ(h->levelSize[k][1], sizes[k]) << k;
    EXPECT_EQ(h->levelRowBytes[k], rowBytes[k]) << k;
    // Skipping one border row and one border column leads to sample (0, 0); the column is a single
    // byte at this depth.
    EXPECT_EQ(h->levelData[k], data + offset + rowBytes[k] + 1) << k;
    offset += areas[k];
  }

  struct Case {
    int32_t rows, columns, depth, levels;
  };
  // The larger side sets the level count: 1000 gives 13, and 4096 gives 15, which fills the
  // header's arrays. Sides of 0 and 32768 get a single level.
  const Case cases[] = {{1, 1, 8, 3}, {1000, 600, 8, 13}, {4096, 4096, 16, 15},
                        {0, 0, 8, 1}, {32768, 1, 8, 1},   {2, 3, 32, 5}};
  for (const Case& c : cases) {
    int32_t scratch = 0;
    const int32_t bytes = RefBNMipMapSize(&scratch, c.rows, c.columns, c.depth, 1);
    // Recompute the plane bytes from the rule and compare.
    int32_t r = c.rows, col = c.columns, plane = 0, rowBytes1 = 0;
    for (int k = 0; k < c.levels; ++k) {
      // Two border columns are added before rounding up to a multiple of 4, so 600 eight-bit
      // columns take 604 bytes.
      const int32_t rb = ((c.depth >> 3) * (col + 2) + 3) & ~3;
      plane += (r + 2) * rb;
      // Halving adds one, so a side never reaches 0: 4 goes to 3, then 2, and stays at 2, while 1
      // stays at 1.
      r = (r >> 1) + 1;
      col = (col >> 1) + 1;
      // The width has already been halved here, so this is level 1's row size. It sets the scratch
      // size even for a map with a single level.
      if (k == 0)
        rowBytes1 = ((c.depth >> 3) * (col + 2) + 3) & ~3;
    }
    EXPECT_EQ(bytes, plane + 340) << c.rows << "x" << c.columns;
    EXPECT_EQ(scratch, c.rows * rowBytes1) << c.rows << "x" << c.columns;
  }
}

TEST(KernelsPaintMipMapBuild, HalfBandLines) {
  const uint8_t line[6] = {0, 0, 255, 255, 255, 255};
  uint8_t out[5] = {9, 9, 9, 9, 9};
  PaintMipMapBuildPaint<decltype(&RefBNDecimateU8Stream)>(kBNDecimateU8Stream)(1, 1, 6, line, out);
  // These values fit weights -1, 0, 9, 16, 9, 0, -1 over 32, centred on samples 0, 2, 4 and 6,
  // with samples off the line counted as 0. The second output is (24 * 255 + 16) >> 5 = 191, and
  // the first would be negative and is held at 0. Six samples give 6 / 2 + 1 = 4 outputs, so the
  // last 9 survives.
  const uint8_t expect[5] = {0, 191, 255, 64, 9};
  EXPECT_EQ(memcmp(out, expect, 5), 0);

  const float ones[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  float f[6] = {9, 9, 9, 9, 9, 9};
  PaintMipMapBuildPaint<decltype(&RefBNDecimate32Stream)>(kBNDecimate32Stream)(1, 1, 8, ones, f);
  // At the second output one -1 weight falls off the line, leaving 33/32, which is limited to 1.
  // The last output is centred past the end and keeps 9 - 1 = 8 of 32.
  const float fe[6] = {0.75f, 1.0f, 1.0f, 1.0f, 0.25f, 9.0f};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(f[i], fe[i]) << i;

  // Steps: every other source sample, every third destination sample; 16-bit limited to 32768.
  const uint16_t deep[8] = {32768, 0, 32768, 0, 32768, 0, 32768, 0};
  uint16_t d[9] = {};
  PaintMipMapBuildPaint<decltype(&RefBNDecimateU16Stream)>(kBNDecimateU16Stream)(2, 3, 4, deep, d);
  EXPECT_EQ(d[0], 24576);
  EXPECT_EQ(d[3], 32768);
  EXPECT_EQ(d[6], 8192);
  // n = 0 and 1 write one sample.
  uint8_t one[2] = {7, 7};
  const uint8_t single[1] = {255};
  RefBNDecimateU8Stream(1, 1, 1, single, one);
  EXPECT_EQ(one[0], 128);
  EXPECT_EQ(one[1], 7);
  RefBNDecimateU8Stream(1, 1, 0, single, one);
  EXPECT_EQ(one[0], 0);
}

TEST(KernelsPaintMipMapBuild, BuildsEveryPlaneWithZeroBorders) {
  // Two planes: plane 1's level 0 is filled in the block by the caller.
  MapBlock m(4, 4, 8, 2);
  BNMipMap* h = m.map();
  const uint8_t source[4][4] = {
      {0, 0, 255, 255}, {0, 0, 255, 255}, {0, 0, 255, 255}, {0, 0, 255, 255}};
  // A null source makes the builder keep the level 0 already present in the block for that plane.
  const void* sources[] = {source, nullptr};
  // Lay out the header first so that plane 1's level 0 can be filled, then build again.
  RefBNDefineMipMap(m.block.data(), m.scratch.data(), 4, 0, 4, 4, 8, 2, sources);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      h->levelData[0][h->planeBytes + r * 8 + c] = 255;
  RefBNDefineMipMap(m.block.data(), m.scratch.data(), 4, 0, 4, 4, 8, 2, sources);
  // Rows 0 0 255 255 halve to 0 199 72; a column of four 199s then gives
  // (24 * 199 + 16) >> 5 at the top and (34 * 199 + 16) >> 5 below it.
  EXPECT_EQ(Sample<uint8_t>(h, 1, 0, 0, 1), 149);
  EXPECT_EQ(Sample<uint8_t>(h, 1, 0, 1, 1), 211);
  // The column loop runs from -1 to cols so that the corners are covered as well.
  for (int k = 0; k < h->levels; ++k)
    for (int p = 0; p < 2; ++p) {
      const int rows = h->levelSize[k][0], cols = h->levelSize[k][1];
      for (int c = -1; c <= cols; ++c) {
        EXPECT_EQ(Sample<uint8_t>(h, k, p, -1, c), 0) << k << " " << p;
        EXPECT_EQ(Sample<uint8_t>(h, k, p, rows, c), 0) << k << " " << p;
      }
      for (int r = 0; r < rows; ++r) {
        EXPECT_EQ(Sample<uint8_t>(h, k, p, r, -1), 0) << k << " " << p;
        EXPECT_EQ(Sample<uint8_t>(h, k, p, r, cols), 0) << k << " " << p;
      }
    }
  // Plane 1 (all 255) is built from its own level 0, not from the source.
  EXPECT_EQ(Sample<uint8_t>(h, 1, 1, 1, 1), 255);
  EXPECT_EQ(Sample<uint8_t>(h, 1, 0, 1, 0), 0);
}

TEST(KernelsPaintMipMapBuild, OnePixelAndDeepMaps) {
  MapBlock m(1, 1, 8, 1);
  const uint8_t px[1] = {255};
  const void* sources[] = {px};
  RefBNDefineMipMap(m.block.data(), m.scratch.data(), 1, 0, 1, 1, 8, 1, sources);
  ASSERT_EQ(m.map()->levels, 3);
  EXPECT_EQ(Sample<uint8_t>(m.map(), 0, 0, 0, 0), 255);
  // Each pass keeps 16/32 of a lone sample: 255 becomes 128 along the row, then 64 down the
  // column. The next level goes through 32 to 16.
  EXPECT_EQ(Sample<uint8_t>(m.map(), 1, 0, 0, 0), 64);
  EXPECT_EQ(Sample<uint8_t>(m.map(), 2, 0, 0, 0), 16);

  MapBlock d(2, 2, 16, 1);
  const uint16_t deep[2][2] = {{32768, 32768}, {32768, 32768}};
  const void* deepSources[] = {deep};
  RefBNDefineMipMap(d.block.data(), d.scratch.data(), 4, 0, 2, 2, 16, 1, deepSources);
  // 2 samples of 32768 halve to (16 + 9) / 32 and 9 / 32 of full, twice.
  const uint32_t a = (25u * 32768 + 16) >> 5, b = (9u * 32768 + 16) >> 5;
  // With a = 25600 and b = 9216, the two corners come to 20000 and 2592.
  EXPECT_EQ(Sample<uint16_t>(d.map(), 1, 0, 0, 0), (25 * a + 16) >> 5);
  EXPECT_EQ(Sample<uint16_t>(d.map(), 1, 0, 1, 1), (9 * b + 16) >> 5);
  EXPECT_EQ(Sample<uint16_t>(d.map(), 0, 0, -1, -1), 0);

  BNMipMap* maps[3] = {};
  PaintMipMapBuildPaint<decltype(&RefBNInstallMipMap)>(kBNInstallMipMap)(d.map(), 2, maps);
  EXPECT_EQ(maps[2], d.map());
  EXPECT_EQ(maps[0], nullptr);
}

int gStreamCalls = 0;
// Forwarding to the real kernel keeps the built map correct while the calls are counted.
void CountingStream(int32_t srcStep, int32_t dstStep, int32_t n, const void* src, void* dst) {
  ++gStreamCalls;
  RefBNDecimate32Stream(srcStep, dstStep, n, src, dst);
}

TEST(KernelsPaintMipMapBuild, BuilderGoesThroughTheTable) {
  const BNProc saved = BNPaint[kBNDecimate32Stream];
  BNSetSlot(BNPaint, kBNDecimate32Stream, &CountingStream);
  gStreamCalls = 0;
  MapBlock m(2, 2, 32, 1);
  const float px[4] = {1, 1, 1, 1};
  const void* sources[] = {px};
  RefBNDefineMipMap(m.block.data(), m.scratch.data(), 8, 0, 2, 2, 32, 1, sources);
  // The slot is restored before the checks, so a failing ASSERT that leaves the test early cannot
  // leave the counter installed.
  BNPaint[kBNDecimate32Stream] = saved;
  // Levels 2x2 -> 2x2 -> 2x2 -> 2x2 (4 levels): 3 builds of 2 rows + 2 columns.
  EXPECT_EQ(m.map()->levels, 4);
  EXPECT_EQ(gStreamCalls, 12);
}

} // namespace

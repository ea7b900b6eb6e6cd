// MipMapBuildKernels.cpp - sizing, building and registering MIP-mapped brush maps.
#include "formats/kernels/paint/PaintForms.h"

#include <stddef.h>

using namespace bnpaint;

// Builds a brush map's chain of half-size levels inside one caller-supplied block: a header, then
// the planes, each holding its levels in order with a one-sample zero border. RefBNMipMapSize
// gives the block and scratch sizes, RefBNDefineMipMap fills the block from the same dimensions,
// and RefBNInstallMipMap enters it in a table. Sizing and building share LayoutOf, so their
// numbers agree. The build calls its pad and halving routines through BNPaint slots. Samples begin
// kBNMipMapHeaderBytes into the block, so the header must fill exactly that space.
static_assert(offsetof(BNMipMap, levelData) == 32 && offsetof(BNMipMap, levelRowBytes) == 152 &&
                  offsetof(BNMipMap, levelSize) + sizeof(BNMipMap::levelSize) ==
                      kBNMipMapHeaderBytes,
              "the map header's layout is fixed");

namespace {

/// The sizes of a map's levels, as the header records them.
struct Layout {
  int32_t levels;
  // Sizes exclude the border. The extra entry is needed because LayoutOf also fills in the size
  // after the last level.
  int32_t rows[kBNMipMapMaxLevels + 1], columns[kBNMipMapMaxLevels + 1],
      rowBytes[kBNMipMapMaxLevels + 1];
  int32_t
      offset[kBNMipMapMaxLevels]; ///< bytes from the plane's start to the level's top border row
  int32_t planeBytes;
};

// An 8-bit 4 by 4 map gets levels of 4, 3, 2, 2 and 2 samples a side, if the cap allows five, with
// row bytes 8, 8, 4, 4, 4 and offsets 0, 48, 88, 104, 120, so planeBytes is 136.
Layout LayoutOf(int32_t rows, int32_t columns, int32_t depth) {
  Layout l{};
  const int32_t b = depth >> 3;
  // The larger side in 16.16, halved per level until it is a quarter or less: 4 starts at 262144
  // and takes four halvings to reach 16384.
  int32_t e = int32_t(uint32_t(rows > columns ? rows : columns) * 65536u);
  l.levels = 1;
  while (e > 16384 && l.levels < kBNMipMapMaxLevels) {
    ++l.levels;
    e >>= 1;
  }
  l.rows[0] = rows;
  l.columns[0] = columns;
  // One size past the last level: the scratch is sized by level 1 even for a single level.
  for (int32_t k = 0; k <= l.levels; ++k) {
    if (k > 0) {
      // Must equal the count the decimators write. A side of 2 stays 2 and a side of 1 stays 1, so
      // the last levels can repeat a size.
      l.rows[k] = (l.rows[k - 1] >> 1) + 1;
      l.columns[k] = (l.columns[k - 1] >> 1) + 1;
    }
    // Two border columns, then rounding up to 4 bytes: 100 columns take 104 bytes at 8 bits and
    // 204 at 16. The sample size therefore divides each row evenly.
    l.rowBytes[k] = (b * (l.columns[k] + 2) + 3) & ~3;
  }
  for (int32_t k = 0; k < l.levels; ++k) {
    l.offset[k] = l.planeBytes;
    l.planeBytes += (l.rows[k] + 2) * l.rowBytes[k];
  }
  return l;
}

// Indexes into the BNPaint table for one depth. SlotsFor fills it by position, so the member order
// must match its return lists.
struct DepthSlots {
  int pad, level, rows, columns, stream;
};

DepthSlots SlotsFor(int32_t depth) {
  if (depth == 32)
    return {kBNPad32MapMapLevel, kBNDecimate32MapMapLevel, kBNDecimateMapMap32Rows,
            kBNDecimateMapMap32Cols, kBNDecimate32Stream};
  if (depth == 16)
    return {kBNPadU16MapMapLevel, kBNDecimateU16MapMapLevel, kBNDecimateMapMapU16Rows,
            kBNDecimateMapMapU16Cols, kBNDecimateU16Stream};
  return {kBNPadU8MapMapLevel, kBNDecimateU8MapMapLevel, kBNDecimateMapMapU8Rows,
          kBNDecimateMapMapU8Cols, kBNDecimateU8Stream};
}

// Zeroes the frame round a level in each plane and leaves the samples inside alone. planeStep
// counts samples but rowBytes counts bytes, and firstBorder is the frame's top left corner.
template <typename T>
void Pad(int32_t columns, int32_t rows, int32_t planes, int32_t planeStep, int32_t rowBytes,
         void* firstBorder) {
  T* plane = static_cast<T*>(firstBorder);
  for (int32_t k = 0; k < planes; ++k, plane += planeStep) {
    for (int32_t c = 0; c < columns + 2; ++c)
      plane[c] = T(0);
    for (int32_t r = 1; r <= rows; ++r) {
      T* line = Offset(plane, int64_t(r) * rowBytes);
      line[0] = T(0);
      line[columns + 1] = T(0);
    }
    T* bottom = Offset(plane, int64_t(rows + 1) * rowBytes);
    for (int32_t c = 0; c < columns + 2; ++c)
      bottom[c] = T(0);
  }
}

// Samples outside 0 to n - 1 count as zero without being read, so decimation does not depend on
// the border.
template <typename T> int64_t Tap(const T* src, int32_t srcStep, int32_t n, int32_t k) {
  return k < 0 || k >= n ? 0 : int64_t(src[int64_t(k) * srcStep]);
}

// Halves a line with weights -1, 0, 9, 16, 9, 0, -1 over 32, centred on each even sample. A flat
// 255 stays 255 inside, but at i = 0 the missing taps leave (24 * 255 + 16) >> 5 = 191.
template <typename T, int32_t kFull>
void DecimateInt(int32_t srcStep, int32_t dstStep, int32_t n, const void* source,
                 void* destination) {
  const T* x = static_cast<const T*>(source);
  T* y = static_cast<T*>(destination);
  // For even n the last centre lies just past the end: n = 4 writes three samples, centred on 0, 2
  // and 4.
  const int32_t count = n <= 1 ? 1 : (n >> 1) + 1;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t c = 2 * i;
    int64_t v =
        (16 * Tap(x, srcStep, n, c) + 9 * (Tap(x, srcStep, n, c - 1) + Tap(x, srcStep, n, c + 1)) -
         (Tap(x, srcStep, n, c - 3) + Tap(x, srcStep, n, c + 3)) + 16) >>
        5;
    // The negative outer weights can overshoot either way: five samples of 255 between zeros give
    // 271 in the middle, and a lone 255 three samples off gives -8.
    y[int64_t(i) * dstStep] = T(v < 0 ? 0 : v > kFull ? kFull : v);
  }
}

void DecimateFloat(int32_t srcStep, int32_t dstStep, int32_t n, const void* source,
                   void* destination) {
  const float* x = static_cast<const float*>(source);
  float* y = static_cast<float*>(destination);
  const int32_t count = n <= 1 ? 1 : (n >> 1) + 1;
  auto tap = [&](int32_t k) { return k < 0 || k >= n ? 0.0f : x[int64_t(k) * srcStep]; };
  for (int32_t i = 0; i < count; ++i) {
    const int32_t c = 2 * i;
    const float v =
        (16.0f * tap(c) + 9.0f * (tap(c - 1) + tap(c + 1)) - (tap(c - 3) + tap(c + 3))) * 0.03125f;
    y[int64_t(i) * dstStep] = v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
  }
}

typedef void (*StreamProc)(int32_t, int32_t, int32_t, const void*, void*);
typedef void (*LinesProc)(int32_t, int32_t, int32_t, int32_t, const void*, void*);
typedef void (*LevelProc)(int32_t, int32_t, int32_t, int32_t, const void*, void*, void*);
typedef void (*PadProc)(int32_t, int32_t, int32_t, int32_t, int32_t, void*);

template <typename T>
void Rows(int stream, int32_t n, int32_t rows, int32_t srcStride, int32_t dstStride,
          const void* src, void* dst) {
  for (int32_t r = 0; r < rows; ++r)
    BNSlot<StreamProc>(BNPaint, stream)(1, 1, n,
                                        static_cast<const T*>(src) + int64_t(r) * srcStride,
                                        static_cast<T*>(dst) + int64_t(r) * dstStride);
}

// Uses the same stream routine as Rows, turned downwards by passing the strides, counted in
// samples, as its steps.
template <typename T>
void Columns(int stream, int32_t columns, int32_t n, int32_t srcStride, int32_t dstStride,
             const void* src, void* dst) {
  for (int32_t i = 0; i < columns; ++i)
    BNSlot<StreamProc>(BNPaint, stream)(srcStride, dstStride, n, static_cast<const T*>(src) + i,
                                        static_cast<T*>(dst) + i);
}

// Halves rows into scratch, then columns from scratch into dst. The first pass keeps the full
// height, so scratch holds rows lines at the destination's stride, and the second handles only the
// (columns >> 1) + 1 columns just written.
void Level(const DepthSlots& slots, int32_t columns, int32_t rows, int32_t srcStride,
           int32_t dstStride, const void* src, void* scratch, void* dst) {
  BNSlot<LinesProc>(BNPaint, slots.rows)(columns, rows, srcStride, dstStride, src, scratch);
  BNSlot<LinesProc>(BNPaint, slots.columns)((columns >> 1) + 1, rows, dstStride, dstStride, scratch,
                                            dst);
}

} // namespace

extern "C" {

int32_t RefBNMipMapSize(int32_t* scratchBytes, int32_t rows, int32_t columns, int32_t depth,
                        int32_t planes) {
  // Level 0 needs the most scratch, its full height at level 1's row size, so one buffer serves
  // the later levels too.
  const Layout l = LayoutOf(rows, columns, depth);
  *scratchBytes = rows * l.rowBytes[1];
  return planes * l.planeBytes + kBNMipMapHeaderBytes + kBNMipMapSlackBytes;
}

void RefBNDefineMipMap(void* block, void* scratch, int32_t srcRowBytes, int32_t, int32_t rows,
                       int32_t columns, int32_t depth, int32_t planes, const void* const* sources) {
  const Layout l = LayoutOf(rows, columns, depth);
  const int32_t b = depth >> 3;
  BNMipMap* map = static_cast<BNMipMap*>(block);
  uint8_t* data = static_cast<uint8_t*>(block) + kBNMipMapHeaderBytes;
  map->kind = 3;
  map->depth = depth;
  map->dataBytes = planes * l.planeBytes;
  map->planeBytes = l.planeBytes;
  map->planes = planes;
  map->levels = l.levels;
  map->reserved = 0;
  for (int32_t k = 0; k < kBNMipMapMaxLevels; ++k) {
    const bool used = k < l.levels;
    // Skips the top border row and left border sample: level 1 of the 8-bit 4 by 4 map starts 48 +
    // 8 + 1 = 57 bytes into data. These are addresses within the block, so a byte copy of the
    // block would still point into the old one.
    map->levelData[k] = used ? data + l.offset[k] + l.rowBytes[k] + b : nullptr;
    map->levelRowBytes[k] = used ? l.rowBytes[k] : 0;
    map->levelSize[k][0] = used ? l.rows[k] : 0;
    map->levelSize[k][1] = used ? l.columns[k] : 0;
  }

  const DepthSlots slots = SlotsFor(depth);
  // Pad advances between planes in samples, not bytes.
  const int32_t planeStep = depth == 8 ? l.planeBytes : l.planeBytes / b;
  auto pad = [&](int32_t k) {
    BNSlot<PadProc>(BNPaint, slots.pad)(l.columns[k], l.rows[k], planes, planeStep, l.rowBytes[k],
                                        map->levelData[k] - l.rowBytes[k] - b);
  };
  pad(0);
  MoveRect(sources[0], map->levelData[0], rows, columns * b, srcRowBytes, l.rowBytes[0]);
  // Each level is made from the one before it, so the loop must run from large to small.
  for (int32_t k = 0; k + 1 < l.levels; ++k) {
    for (int32_t p = 0; p < planes; ++p)
      BNSlot<LevelProc>(BNPaint, slots.level)(
          l.columns[k], l.rows[k], l.rowBytes[k] / b, l.rowBytes[k + 1] / b,
          map->levelData[k] + int64_t(p) * l.planeBytes, scratch,
          map->levelData[k + 1] + int64_t(p) * l.planeBytes);
    pad(k + 1);
  }
}

// Stores only the pointer, so the block must outlive the entry, and a replaced map is not freed.
void RefBNInstallMipMap(BNMipMap* block, int32_t index, BNMipMap** maps) { maps[index] = block; }

void RefBNPadU8MapMapLevel(int32_t columns, int32_t rows, int32_t planes, int32_t planeStep,
                           int32_t rowBytes, void* firstBorder) {
  Pad<uint8_t>(columns, rows, planes, planeStep, rowBytes, firstBorder);
}

void RefBNPadU16MapMapLevel(int32_t columns, int32_t rows, int32_t planes, int32_t planeStep,
                            int32_t rowBytes, void* firstBorder) {
  Pad<uint16_t>(columns, rows, planes, planeStep, rowBytes, firstBorder);
}

void RefBNPad32MapMapLevel(int32_t columns, int32_t rows, int32_t planes, int32_t planeStep,
                           int32_t rowBytes, void* firstBorder) {
  Pad<float>(columns, rows, planes, planeStep, rowBytes, firstBorder);
}

void RefBNDecimateU8Stream(int32_t srcStep, int32_t dstStep, int32_t n, const void* src,
                           void* dst) {
  DecimateInt<uint8_t, 255>(srcStep, dstStep, n, src, dst);
}

// Full scale at this depth is 32768, so results are clamped there and not at 65535.
void RefBNDecimateU16Stream(int32_t srcStep, int32_t dstStep, int32_t n, const void* src,
                            void* dst) {
  DecimateInt<uint16_t, 32768>(srcStep, dstStep, n, src, dst);
}

void RefBNDecimate32Stream(int32_t srcStep, int32_t dstStep, int32_t n, const void* src,
                           void* dst) {
  DecimateFloat(srcStep, dstStep, n, src, dst);
}

// Goes through the stream slot, so whatever routine BNPaint holds there does the filtering.
void RefBNDecimateMapMapU8Rows(int32_t n, int32_t rows, int32_t srcStride, int32_t dstStride,
                               const void* src, void* dst) {
  Rows<uint8_t>(kBNDecimateU8Stream, n, rows, srcStride, dstStride, src, dst);
}

void RefBNDecimateMapMapU16Rows(int32_t n, int32_t rows, int32_t srcStride, int32_t dstStride,
                                const void* src, void* dst) {
  Rows<uint16_t>(kBNDecimateU16Stream, n, rows, srcStride, dstStride, src, dst);
}

void RefBNDecimateMapMap32Rows(int32_t n, int32_t rows, int32_t srcStride, int32_t dstStride,
                               const void* src, void* dst) {
  Rows<float>(kBNDecimate32Stream, n, rows, srcStride, dstStride, src, dst);
}

void RefBNDecimateMapMapU8Cols(int32_t columns, int32_t n, int32_t srcStride, int32_t dstStride,
                               const void* src, void* dst) {
  Columns<uint8_t>(kBNDecimateU8Stream, columns, n, srcStride, dstStride, src, dst);
}

void RefBNDecimateMapMapU16Cols(int32_t columns, int32_t n, int32_t srcStride, int32_t dstStride,
                                const void* src, void* dst) {
  Columns<uint16_t>(kBNDecimateU16Stream, columns, n, srcStride, dstStride, src, dst);
}

void RefBNDecimateMapMap32Cols(int32_t columns, int32_t n, int32_t srcStride, int32_t dstStride,
                               const void* src, void* dst) {
  Columns<float>(kBNDecimate32Stream, columns, n, srcStride, dstStride, src, dst);
}

void RefBNDecimateU8MapMapLevel(int32_t columns, int32_t rows, int32_t srcStride, int32_t dstStride,
                                const void* src, void* scratch, void* dst) {
  Level(SlotsFor(8), columns, rows, srcStride, dstStride, src, scratch, dst);
}

void RefBNDecimateU16MapMapLevel(int32_t columns, int32_t rows, int32_t srcStride,
                                 int32_t dstStride, const void* src, void* scratch, void* dst) {
  Level(SlotsFor(16), columns, rows, srcStride, dstStride, src, scratch, dst);
}

void RefBNDecimate32MapMapLevel(int32_t columns, int32_t rows, int32_t srcStride, int32_t dstStride,
                                const void* src, void* scratch, void* dst) {
  Level(SlotsFor(32), columns, rows, srcStride, dstStride, src, scratch, dst);
}

} // extern "C"

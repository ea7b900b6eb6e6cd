// MapKernels.cpp - lookup-table maps of bytes, 16-bit values and clamped floats.
#include "formats/kernels/memory/BNMemory.h"

#include <cstring>

namespace {

// Copying through memcpy lets the 16-bit kernels accept odd addresses, where a plain uint16_t
// access would need alignment.
inline uint16_t Load16(const uint8_t* p) {
  uint16_t v;
  memcpy(&v, p, 2);
  return v;
}
inline void Store16(uint8_t* p, uint16_t v) { memcpy(p, &v, 2); }

// Each output byte depends on the source byte at the same index alone, so mapping a buffer onto
// itself works.
void MapRun8(const uint8_t* s, uint8_t* d, int64_t n, const uint8_t* table) {
  for (int64_t i = 0; i < n; ++i)
    d[i] = table[s[i]];
}

void MapRect8(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
              int32_t dstRowBytes, const uint8_t* table) {
  if (rows < 1 || columns < 1)
    return;
  auto* s = static_cast<const uint8_t*>(src);
  auto* d = static_cast<uint8_t*>(dst);
  // When both distances equal the width there is no padding, and the rectangle is one run. The
  // product is taken in 64 bits: 70000 rows of 70000 bytes exceed the 32-bit range.
  if (columns == srcRowBytes && columns == dstRowBytes) {
    MapRun8(s, d, int64_t(rows) * columns, table);
    return;
  }
  for (int32_t r = 0; r < rows; ++r, s += srcRowBytes, d += dstRowBytes)
    MapRun8(s, d, columns, table);
}

inline uint16_t Map16(uint16_t v, const uint16_t* table) {
  // The top 13 bits choose an entry and the low 3 give eighths of the way to the next. The largest
  // input, 65535, gives i 8191 and f 7, so the table needs 8193 entries.
  const int32_t i = v >> 3, f = v & 7;
  const int32_t t0 = table[i];
  if (f == 0)
    return uint16_t(t0);
  // Adding 4 rounds to the nearest eighth-step. From 100 to 110 with f 3, 34 >> 3 is 4, giving
  // 104; from 110 down to 100, -26 >> 3 is -4, giving 106.
  const int32_t num = f * (int32_t(table[i + 1]) - t0) + 4;
  // Floor on the signed value: an arithmetic shift.
  return uint16_t(t0 + (num >> 3));
}

inline uint16_t Map16Thru8x16(uint16_t v, const uint16_t* table) {
  // Since 255 * 257 is 65535, an 8-bit value k widened to k * 257 lands exactly on entry k. The
  // input 65535 gives i 255 and r 0 and still reads entry 256, so 257 entries are needed.
  const int32_t i = v / 257, r = v - 257 * i;
  const int32_t t0 = table[i];
  // Unlike the shift in Map16, this division truncates toward zero: r 128 gives 1407 / 255 = 5
  // over a rise of 10, and -1153 / 255 = -4 over a fall of 10.
  return uint16_t(t0 + (r * (int32_t(table[i + 1]) - t0) + 127) / 255);
}

inline float MapLimited(float x, const uint16_t* table) {
  float c;
  // Limiting comes before the conversion to an index, so 1.5 uses entry 4096 and -0.2 uses entry
  // 0.
  if (x > 1.0f)
    c = 4096.0f;
  else if (x < 0.0f)
    c = 0.0f;
  else
    c = 4096.0f * x;
  const int32_t g = int32_t(c);
  const float scale = 1.0f / 32768.0f;
  // Table entries are scaled so that 32768 means 1.0, which lets 65535 reach just under 2.0.
  float h = float(table[g]) * scale;
  // Entry 4096 is the last of the 4097 needed, so it is returned without interpolation and entry
  // 4097 is not read.
  if (g <= 4095)
    h = h + (c - float(g)) * (float(table[g + 1]) * scale - h);
  return h;
}

} // namespace

extern "C" {

void RefBNMapBytes(const void* src, void* dst, int32_t count, const uint8_t* table) {
  if (count < 1)
    return;
  MapRun8(static_cast<const uint8_t*>(src), static_cast<uint8_t*>(dst), count, table);
}

void RefBNMapRect(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                  int32_t dstRowBytes, const uint8_t* table) {
  MapRect8(src, dst, rows, columns, srcRowBytes, dstRowBytes, table);
}

void RefBNMapRect8bit(const void* src, void* dst, int32_t rows, int32_t columns,
                      int32_t srcRowBytes, int32_t dstRowBytes, const uint8_t* table) {
  MapRect8(src, dst, rows, columns, srcRowBytes, dstRowBytes, table);
}

void RefBNMapRect16bit(const void* src, void* dst, int32_t rows, int32_t columns,
                       int32_t srcRowBytes, int32_t dstRowBytes, const uint16_t* table) {
  if (rows < 1 || columns < 1)
    return;
  // Shifting down and multiplying back clears the low bit, so 101 steps 100 bytes.
  const int64_t sStep = int64_t(srcRowBytes >> 1) * 2, dStep = int64_t(dstRowBytes >> 1) * 2;
  int64_t perRow = columns;
  // Unpadded rows are joined into one long row: 3 rows of 100 values at 200 bytes become a single
  // row of 300.
  if (columns == (srcRowBytes >> 1) && columns == (dstRowBytes >> 1)) {
    perRow = int64_t(rows) * columns;
    rows = 1;
  }
  auto* s = static_cast<const uint8_t*>(src);
  auto* d = static_cast<uint8_t*>(dst);
  for (int32_t r = 0; r < rows; ++r, s += sStep, d += dStep)
    for (int64_t c = 0; c < perRow; ++c)
      Store16(d + 2 * c, Map16(Load16(s + 2 * c), table));
}

void RefBNMapRect16Thru8x16(const void* src, void* dst, int32_t rows, int32_t columns,
                            int32_t srcRowBytes, int32_t dstRowBytes, const uint16_t* table) {
  auto* s = static_cast<const uint8_t*>(src);
  auto* d = static_cast<uint8_t*>(dst);
  // Distances are used here exactly as given, odd ones included. An empty rectangle needs no test
  // because the loops do not run.
  for (int32_t r = 0; r < rows; ++r, s += srcRowBytes, d += dstRowBytes)
    for (int32_t c = 0; c < columns; ++c)
      Store16(d + 2 * c, Map16Thru8x16(Load16(s + 2 * c), table));
}

void RefBNMapRectLimited32bit(const void* src, void* dst, int32_t rows, int32_t columns,
                              int32_t srcRowBytes, int32_t dstRowBytes, const uint16_t* table) {
  if (rows < 1 || columns < 1)
    return;
  const int64_t sStep = int64_t(srcRowBytes >> 2) * 4, dStep = int64_t(dstRowBytes >> 2) * 4;
  int64_t perRow = columns;
  // Same joining as in the 16-bit map, with distances compared in 32-bit values.
  if (columns == (srcRowBytes >> 2) && columns == (dstRowBytes >> 2)) {
    perRow = int64_t(rows) * columns;
    rows = 1;
  }
  auto* s = static_cast<const uint8_t*>(src);
  auto* d = static_cast<uint8_t*>(dst);
  for (int32_t r = 0; r < rows; ++r, s += sStep, d += dStep)
    for (int64_t c = 0; c < perRow; ++c) {
      float x;
      // x is a local copy, so the result may be written over its own source.
      memcpy(&x, s + 4 * c, 4);
      const float h = MapLimited(x, table);
      memcpy(d + 4 * c, &h, 4);
    }
}

} // extern "C"

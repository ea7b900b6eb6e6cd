// SkewKernels.cpp - rows mapped by their own scale and offset, nearest or weighted by table.
#include "formats/kernels/memory/BNMemory.h"
#include "formats/kernels/resample/BNResample.h"

#include <math.h>
#include <string.h>

namespace {

// Copying through memcpy lets a value be read at any byte address without alignment or aliasing
// trouble.
template <typename T>
inline T SkewKernelsLoad(const uint8_t* p) {
  T v;
  memcpy(&v, p, sizeof(T));
  return v;
}
template <typename T>
inline void SkewKernelsStore(uint8_t* p, T v) {
  memcpy(p, &v, sizeof(T));
}

// The bounds are tested in 64 bits, so an oversized sum saturates instead of wrapping when
// narrowed.
inline int32_t Clamp(int64_t v, int32_t hi) { return int32_t(v < 0 ? 0 : v > hi ? hi : v); }
// Weights are in 1/16384 units, so adding 8192 before the shift rounds to nearest: a sum of
// 1646592 (100.5) gives 101. The unused pointer only picks the overload for the pixel type.
inline uint8_t Finish(int64_t sum, uint8_t*) { return uint8_t(Clamp((8192 + sum) >> 14, 255)); }
inline uint16_t Finish(int64_t sum, uint16_t*) { return uint16_t(Clamp((8192 + sum) >> 14, 32768)); }

template <typename T, typename FillRow>
void Skew(const void* src, void* dst, int32_t rows, int32_t width, int32_t columns, const int32_t* offsets,
          const int32_t* scales, int64_t srcRowBytes, int64_t dstRowBytes, bool nearest, int32_t taps,
          const int16_t* weights, FillRow fillRow) {
  if (rows <= 0 || columns <= 0) return;
  const int64_t W = width;
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* s = static_cast<const uint8_t*>(src) + r * srcRowBytes;
    uint8_t* d = static_cast<uint8_t*>(dst) + r * dstRowBytes;
    auto sample = [s](int64_t i) { return SkewKernelsLoad<T>(s + i * int64_t(sizeof(T))); };
    // The backgrounds come from the source row itself, so pixels -3 and W + 2 must be readable in
    // every row, even one whose scale is 0.
    const T leftBg = sample(-3), rightBg = sample(W + 2);
    const int32_t D = scales[r];
    // A zero scale would divide by zero below, so the whole row becomes left background.
    if (D == 0) {
      fillRow(d, columns, leftBg);
      continue;
    }
    // Scale and offset are in 1/256 destination pixels; pos and step are source pixels in 32.32
    // fixed point. With W = 100, scale 51200 (200 pixels) and offset 2560 (10 pixels), step is 0.5
    // and pos starts at -5.0, reaching source pixel 0 at x = 10.
    const double unit = double(W) * 4294967296.0 / double(D);
    const int64_t step = llround(unit * 256.0);
    int64_t pos = llround(-unit * double(offsets[r]));
    for (int32_t x = 0; x < columns; ++x, pos += step) {
      T out;
      const int64_t ip = pos >> 32;
      if (nearest) {
        // Adding the top fraction bit rounds halves up: 1.5 gives 2 and -0.5 gives 0.
        const int64_t index = ip + ((pos >> 31) & 1);
        out = index < -2 ? leftBg : index > W + 2 ? rightBg : sample(index);
      } else if (pos < -2 * 4294967296LL) {
        out = leftBg;
      } else if (ip > W + 2) {
        out = rightBg;
      } else if (taps <= 0) {
        out = sample(ip + 1);
      } else {
        // The top 7 fraction bits choose one of 128 weight rows of taps entries each; a fraction
        // of 0.5 uses row 64.
        const int16_t* w = weights + int64_t((uint32_t(pos) >> 25)) * taps;
        // Four taps at ip read ip - 1 to ip + 2. Since ip runs from -2 to W + 2 here, the source
        // needs readable margins that grow with taps.
        const int64_t start = ip - taps / 2 + 1;
        if constexpr (sizeof(T) == 4) {
          double sum = 0;
          for (int32_t k = 0; k < taps; ++k) sum += double(w[k]) * double(sample(start + k));
          // Float results are scaled but not clamped, so values outside 0..1 survive.
          out = T(sum * (1.0 / 16384.0));
        } else {
          int64_t sum = 0;
          for (int32_t k = 0; k < taps; ++k) sum += int64_t(w[k]) * sample(start + k);
          out = Finish(sum, static_cast<T*>(nullptr));
        }
      }
      SkewKernelsStore<T>(d + int64_t(x) * int64_t(sizeof(T)), out);
    }
  }
}

}  // namespace

extern "C" {

void RefBNSkewRect(const void* src, void* dst, int32_t rows, int32_t width, int32_t columns, const int32_t* offsets,
                   const int32_t* scales, int32_t srcRowBytes, int32_t dstRowBytes, uint8_t nearest, int16_t taps,
                   const int16_t* weights) {
  auto set = BNSlot<decltype(&RefBNSetBytes)>(BNMemory, kBNSetBytes);
  Skew<uint8_t>(src, dst, rows, width, columns, offsets, scales, srcRowBytes, dstRowBytes, nearest != 0, taps, weights,
                [&](uint8_t* d, int32_t n, uint8_t v) { set(d, n, v); });
}

void RefBNSkewRectDeep(const void* src, void* dst, int32_t rows, int32_t width, int32_t columns,
                       const int32_t* offsets, const int32_t* scales, int32_t srcRowBytes, int32_t dstRowBytes,
                       uint8_t nearest, int16_t taps, const int16_t* weights) {
  auto set = BNSlot<decltype(&RefBNSetShorts)>(BNMemory, kBNSetShorts);
  // Clearing the low bit keeps each row start a whole number of 16-bit values from the first, for
  // negative row bytes too.
  Skew<uint16_t>(src, dst, rows, width, columns, offsets, scales, srcRowBytes & ~1, dstRowBytes & ~1, nearest != 0,
                 taps, weights, [&](uint8_t* d, int32_t n, uint16_t v) { set(d, n, v); });
}

void RefBNSkewRectFloat(const void* src, void* dst, int32_t rows, int32_t width, int32_t columns,
                        const int32_t* offsets, const int32_t* scales, int32_t srcRowBytes, int32_t dstRowBytes,
                        uint8_t nearest, int16_t taps, const int16_t* weights) {
  auto set = BNSlot<decltype(&RefBNSetFloats)>(BNMemory, kBNSetFloats);
  Skew<float>(src, dst, rows, width, columns, offsets, scales, srcRowBytes & ~3, dstRowBytes & ~3, nearest != 0, taps,
              weights, [&](uint8_t* d, int32_t n, float v) { set(d, n, v); });
}

}  // extern "C"

// HeightBrushKernels.cpp - the hard-mix, height and linear-height brushes and the dissolve of a soft mask into a
// hard one, at 8-bit, 16-bit and float depth.
#include "formats/kernels/blend/BlendWalk.h"
#include "formats/kernels/blend/LayerBlend.h"

using namespace BNKernels;

namespace {

// Limits v to 0..full, both ends included. The integer brushes compute in 32 bits, and a value
// left outside the range would wrap when the walk casts it to the sample type.
inline int32_t HeightBrushKernelsClamp(int32_t v, int32_t full) { return v < 0 ? 0 : v > full ? full : v; }

/// gain * d / 1024 rounded, in 32-bit arithmetic as the plug-in interface defines it.
inline int32_t Scaled(int32_t gain, int32_t d) {
  // The product is unsigned so that overflow wraps in a defined way, then becomes signed before
  // the shift so that a negative product stays negative. Adding 511, not 512, sends exact halves
  // down: gain 512 with d = 1 gives 1023 >> 10 = 0.
  return int32_t(uint32_t(gain) * uint32_t(d) + 511u) >> 10;
}

/// The dissolve threshold of image position (row, column), from the noise table.
inline int32_t NoiseAt(uint32_t rowHash, uint32_t column) {
  // The shift drops the low bits, which repeat quickly in a power-of-two generator like this one.
  // The mask limits the index to 0..16383, so pNoiseData needs at least 16384 entries.
  const uint32_t i = (((column ^ rowHash) * 1103515245u + 12345u) >> 3) & 16383u;
  return pNoiseData[i];
}

// Rewrites the mask in place. decide gets the sample and a callable, so the table is read just for
// samples that need a threshold. Positions count from the origins, so a mask done in tiles gets
// the same pattern as one done whole.
template <typename T, typename Op>
void Dissolve(void* mask, int32_t rowOrigin, int32_t columnOrigin, int32_t rows, int32_t columns,
              int32_t maskRowBytes, Op decide) {
  if (rows < 1 || columns < 1) return;
  // z equals (rowOrigin + r) * 1103515245 + 12345 modulo 2^32, so stepping by the multiplier
  // replaces a product per row. Negative origins wrap consistently.
  uint32_t z = uint32_t(rowOrigin) * 1103515245u + 12345u;
  for (int32_t r = 0; r < rows; ++r, z += 1103515245u) {
    auto* m = PlaneRow<T>(mask, r, maskRowBytes);
    const uint32_t k = z >> 3;
    for (int32_t c = 0; c < columns; ++c) m[c] = decide(T(m[c]), [&] {
      return NoiseAt(k, uint32_t(columnOrigin) + uint32_t(c));
    });
  }
}

}  // namespace

extern "C" {

// ---- Hard-mix brush ------------------------------------------------------------------

void RefBNHardMixBrushRect(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                           int32_t dstRowBytes) {
  // With s = 255 the sum is 4d, so d = 50 gives 200. With s = 0 it is 4d - 765, which is black up
  // to d = 191 and 3 at d = 192.
  WalkRect<uint8_t>(src, dst, rows, columns, srcRowBytes, dstRowBytes,
                    [](int32_t d, int32_t s) { return HeightBrushKernelsClamp(3 * s + 4 * d - 765, 255); });
}
void RefBNHardMixBrushRectDeep(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                               int32_t dstRowBytes) {
  // 98304 is 3 * 32768, the counterpart of 765 = 3 * 255 at 8 bits.
  WalkRect<uint16_t>(src, dst, rows, columns, srcRowBytes, dstRowBytes,
                     [](int32_t d, int32_t s) { return HeightBrushKernelsClamp(3 * s + 4 * d - 98304, 32768); });
}
void RefBNHardMixBrushRectFloat(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                                int32_t dstRowBytes) {
  WalkRect<float>(src, dst, rows, columns, srcRowBytes, dstRowBytes, [](float d, float s) {
    const float x = 4.0f * d + 3.0f * s - 3.0f;
    return x > 1.0f ? 1.0f : x < 0.0f ? 0.0f : x;
  });
}

// ---- Height brushes ------------------------------------------------------------------

void RefBNHeightBrushRect(int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes, int32_t gain,
                          const void* src, void* dst) {
  // Gain 1024 is unity: gain 2048 with d = 100 and s = 50 gives 200 - 50 = 150.
  WalkRect<uint8_t>(src, dst, rows, columns, srcRowBytes, dstRowBytes,
                    [gain](int32_t d, int32_t s) { return HeightBrushKernelsClamp(Scaled(gain, d) - s, 255); });
}
void RefBNHeightBrushRectDeep(int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes,
                              int32_t gain, const void* src, void* dst) {
  WalkRect<uint16_t>(src, dst, rows, columns, srcRowBytes, dstRowBytes,
                     [gain](int32_t d, int32_t s) { return HeightBrushKernelsClamp(Scaled(gain, d) - s, 32768); });
}
void RefBNHeightBrushRectFloat(int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes,
                               int32_t gain, const void* src, void* dst) {
  // Unity gain is 4096 here, against 1024 in Scaled.
  const float g = float(gain) * (1.0f / 4096.0f);
  WalkRect<float>(src, dst, rows, columns, srcRowBytes, dstRowBytes, [g](float d, float s) {
    const float x = g * d - s;
    return x < 0.0f ? 0.0f : x > 1.0f ? 1.0f : x;
  });
}

// Mixes between the height h at s = 0 and h - 255 at s = 255, with the lower end held at 0 before
// mixing and the result capped afterwards.
void RefBNLinearHeightBrushRect(int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes,
                                int32_t gain, const void* src, void* dst) {
  WalkRect<uint8_t>(src, dst, rows, columns, srcRowBytes, dstRowBytes, [gain](int32_t d, int32_t s) {
    const int32_t h = Scaled(gain, d);
    if (s == 0) return HeightBrushKernelsClamp(h, 255);
    if (s == 255) return HeightBrushKernelsClamp(h - 255, 255);
    // For h = 300 the lower end is 45, and a weight of 16384 gives 173. The mix works on the low
    // 16 bits of h; the two end cases above use all of it.
    const uint32_t w = uint32_t(widen8to16(s)), h16 = uint16_t(h), lo16 = uint16_t(h > 255 ? h - 255 : 0);
    const uint32_t t = uint16_t((lo16 * w + (32768u - w) * h16 + 16384u) >> 15);
    return int32_t(t > 255 ? 255 : t);
  });
}
void RefBNLinearHeightBrushRectDeep(int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes,
                                    int32_t gain, const void* src, void* dst) {
  WalkRect<uint16_t>(src, dst, rows, columns, srcRowBytes, dstRowBytes, [gain](int32_t d, int32_t s) {
    const int32_t h = Scaled(gain, d);
    if (s == 0) return HeightBrushKernelsClamp(h, 32768);
    if (s == 32768) return HeightBrushKernelsClamp(h - 32768, 32768);
    // For h = 40000 and s = 16384, lo is 7232 and t is 23616. The conversion to integer truncates.
    // While h is not negative both ends are at least 0, so an upper cap is enough.
    const int32_t lo = h > 32768 ? h - 32768 : 0;
    const int32_t t = int32_t(float(h) + (float(s) * (1.0f / 32768.0f)) * float(lo - h));
    return t > 32768 ? 32768 : t;
  });
}
void RefBNLinearHeightBrushRectFloat(int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes,
                                     int32_t gain, const void* src, void* dst) {
  const float g = float(gain) * (1.0f / 4096.0f);
  WalkRect<float>(src, dst, rows, columns, srcRowBytes, dstRowBytes, [g](float d, float s) {
    const float h = g * d;
    if (s == 0.0f) return h < 1.0f ? h : 1.0f;
    if (s == 1.0f) return h > 1.0f ? (h - 1.0f < 1.0f ? h - 1.0f : 1.0f) : 0.0f;
    // h = 1.5 with s = 0.5 mixes 1.5 and 0.5 to 1.0. A NaN fails the next test and becomes 1.
    const float t = ((h > 1.0f ? h - 1.0f : 0.0f) - h) * s + h;
    return t < 1.0f ? t : 1.0f;
  });
}

// ---- Dissolve ----------------------------------------------------------------------------

void RefBNDissolveMask(void* mask, int32_t rowOrigin, int32_t columnOrigin, int32_t rows, int32_t columns,
                       int32_t maskRowBytes) {
  // Zero is settled first, since a threshold of 0 would otherwise turn an empty pixel on.
  Dissolve<uint8_t>(mask, rowOrigin, columnOrigin, rows, columns, maskRowBytes, [](uint8_t m, auto noise) {
    return m == 0 ? m : uint8_t(m >= noise() ? 255 : 0);
  });
}
void RefBNDissolveMaskDeep(void* mask, int32_t rowOrigin, int32_t columnOrigin, int32_t rows, int32_t columns,
                           int32_t maskRowBytes) {
  Dissolve<uint16_t>(mask, rowOrigin, columnOrigin, rows, columns, maskRowBytes, [](uint16_t m, auto noise) {
    // The sample is brought to the 0..255 scale before the comparison: 32768 becomes 255 and 16384
    // becomes 128.
    return m == 0 ? m : uint16_t(((255 * int32_t(m) + 16384) >> 15) >= noise() ? 32768 : 0);
  });
}
void RefBNDissolveMask32(void* mask, int32_t rowOrigin, int32_t columnOrigin, int32_t rows, int32_t columns,
                         int32_t maskRowBytes) {
  Dissolve<float>(mask, rowOrigin, columnOrigin, rows, columns, maskRowBytes, [](float m, auto noise) {
    // Written as a negated test so that NaN, like zero and negative values, is returned unchanged
    // and is not converted to an integer.
    if (!(m > 0.0f)) return m;
    return int32_t(255.0f * m + 0.5f) >= noise() ? 1.0f : 0.0f;
  });
}

}  // extern "C"

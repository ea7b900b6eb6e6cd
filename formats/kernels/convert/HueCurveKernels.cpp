// HueCurveKernels.cpp - per-channel curves mixed by how much a pixel belongs to its primary and
// secondary hue groups, whites, neutrals and blacks.
#include "formats/kernels/convert/BNColourModels.h"

#include "formats/kernels/core/BNCore.h"

#include <string.h>

#include <algorithm>

namespace {

// Looked up through the BNCore slot at call time; both exported functions run it before they read
// a plane.
void HueCurveKernelsWait() { BNSlot<void (*)(void)>(BNCore, kBNWaitFinished)(); }

// The order is part of the curve layout: the curve for group g and channel c is found at curves[4
// * g + c], so the nine groups take 36 pointers and moving a name here picks other curves.
enum Group { kRed, kYellow, kGreen, kCyan, kBlue, kMagenta, kWhites, kNeutrals, kBlacks };

// The offset is in bytes, and memcpy lets a sample be read at an address that is not aligned for
// T.
template <typename T>
inline int32_t HueCurveKernelsGet(const void* plane, ptrdiff_t offset) {
  T v;
  memcpy(&v, static_cast<const uint8_t*>(plane) + offset, sizeof v);
  return v;
}
template <typename T>
inline void HueCurveKernelsPut(void* plane, ptrdiff_t offset, T v) {
  memcpy(static_cast<uint8_t*>(plane) + offset, &v, sizeof v);
}

struct HueCurveKernelsEight {
  using T = uint8_t;
  static constexpr int32_t kFull = 255, kHalf = 128;
  static int32_t Scale(int32_t v, int32_t k) {
    // Rounded division by 255 without a divide: v = 200, k = 128 gives t = 25728, then (25728 +
    // 100) >> 8 = 100, where the quotient is 100.39.
    const int32_t t = v * k + 128;
    return (t + (t >> 8)) >> 8;
  }
  static int32_t Curve(const void* curve, int32_t v) { return static_cast<const uint8_t*>(curve)[v]; }
  // The weights add up to 255, so dividing the sum by 255 yields a weighted mean, and a curve set
  // that agrees on a value returns that value.
  static T Out(int64_t sum) { return T((sum + 127) / 255); }
};

struct HueCurveKernelsDeep {
  using T = uint16_t;
  static constexpr int32_t kFull = 32768, kHalf = 16384;
  static int32_t Scale(int32_t v, int32_t k) { return int32_t((int64_t(v) * k + 16384) >> 15); }
  // 4097 entries read at v (kept at 32768 or below) with interpolation.
  static int32_t Curve(const void* curve, int32_t v) {
    const uint16_t* t = static_cast<const uint16_t*>(curve);
    v = std::min(v, 32768);
    const int32_t i = v >> 3, f = v & 7;
    // At v = 32768 the index is already 4096, the last entry, so returning here avoids reading
    // t[4097].
    if (f == 0) return t[i];
    // Entries 100 and 108 with f = 3 give 100 + ((24 + 4) >> 3) = 103.
    return t[i] + (((int32_t(t[i + 1]) - int32_t(t[i])) * f + 4) >> 3);
  }
  static T Out(int64_t sum) { return T((sum + 16384) >> 15); }
};

template <typename D>
void HueCurveKernelsInterpolate(const void* const in[4], void* const out[4], const BNHueCurves* curves, int32_t rows,
                 int32_t columns, int32_t inRowBytes, int32_t outRowBytes) {
  using T = typename D::T;
  constexpr ptrdiff_t step = sizeof(T);
  // Strides are rounded down to a whole number of samples, so 101 bytes count as 100 for Deep
  // planes and stay 101 for bytes.
  const ptrdiff_t inRow = ptrdiff_t(inRowBytes) & ~(step - 1), outRow = ptrdiff_t(outRowBytes) & ~(step - 1);
  // A null fourth input plane means three channels, and out[3] is then never written.
  const int channels = in[3] ? 4 : 3;
  const int32_t F = D::kFull, H = D::kHalf;
  for (int32_t y = 0; y < rows; ++y)
    for (int32_t x = 0; x < columns; ++x) {
      const ptrdiff_t io = y * inRow + x * step, oo = y * outRow + x * step;
      // The whole pixel is loaded before a channel is written, because each output depends on the
      // weights of the three colours together.
      int32_t v[4] = {0, 0, 0, 0};
      for (int c = 0; c < channels; ++c) v[c] = HueCurveKernelsGet<T>(in[c], io);
      int32_t largest, middle, smallest, primary, secondary;
      // Ties may fall in either neighbouring branch without changing the result: equal values make
      // largest - middle or middle - smallest zero, and the group in doubt gets no weight.
      if (v[1] < v[2]) {
        if (v[0] < v[1]) largest = v[2], middle = v[1], smallest = v[0], primary = kBlue, secondary = kCyan;
        else if (v[0] < v[2]) largest = v[2], middle = v[0], smallest = v[1], primary = kBlue, secondary = kMagenta;
        else largest = v[0], middle = v[2], smallest = v[1], primary = kRed, secondary = kMagenta;
      } else if (v[0] < v[2]) {
        largest = v[1], middle = v[2], smallest = v[0], primary = kGreen, secondary = kCyan;
      } else if (v[0] < v[1]) {
        largest = v[1], middle = v[0], smallest = v[2], primary = kGreen, secondary = kYellow;
      } else {
        largest = v[0], middle = v[1], smallest = v[2], primary = kRed, secondary = kYellow;
      }
      // The fourth channel scales only the ranking values, so a low one moves weight towards
      // blacks and zero leaves blacks alone with the full weight. The curves are still read at the
      // unscaled samples.
      if (channels == 4) {
        largest = D::Scale(largest, v[3]);
        middle = D::Scale(middle, v[3]);
        smallest = D::Scale(smallest, v[3]);
      }
      // The three cases keep the five weights adding up to F while the samples stay within it. For
      // 8-bit (200, 100, 50) the weights are red 100, yellow 50, whites 0, neutrals 255 + 50 - 200
      // = 105 and blacks 0, which makes 255.
      const int32_t neutrals = largest < H ? largest + smallest : smallest < H ? F + smallest - largest
                                                                               : 2 * F - largest - smallest;
      const int32_t weights[5] = {largest - middle, middle - smallest, std::max(2 * smallest - F, 0), neutrals,
                                  std::max(F - 2 * largest, 0)};
      const int groups[5] = {primary, secondary, kWhites, kNeutrals, kBlacks};
      for (int c = 0; c < channels; ++c) {
        int64_t sum = 0;
        // Curves of groups without weight are not read at all.
        for (int k = 0; k < 5; ++k)
          if (weights[k] != 0) sum += int64_t(weights[k]) * D::Curve(curves->curves[4 * groups[k] + c], v[c]);
        HueCurveKernelsPut<T>(out[c], oo, D::Out(sum));
      }
    }
}

}  // namespace

extern "C" {

void CHueBasedInterpolation(const void* in0, const void* in1, const void* in2, const void* in3, void* out0,
                            void* out1, void* out2, void* out3, const BNHueCurves* curves, int32_t rows,
                            int32_t columns, int32_t inRowBytes, int32_t outRowBytes) {
  HueCurveKernelsWait();
  const void* const in[4] = {in0, in1, in2, in3};
  void* const out[4] = {out0, out1, out2, out3};
  HueCurveKernelsInterpolate<HueCurveKernelsEight>(in, out, curves, rows, columns, inRowBytes, outRowBytes);
}

void CHueBasedInterpolationDeep(const void* in0, const void* in1, const void* in2, const void* in3, void* out0,
                                void* out1, void* out2, void* out3, const BNHueCurves* curves, int32_t rows,
                                int32_t columns, int32_t inRowBytes, int32_t outRowBytes) {
  HueCurveKernelsWait();
  const void* const in[4] = {in0, in1, in2, in3};
  void* const out[4] = {out0, out1, out2, out3};
  HueCurveKernelsInterpolate<HueCurveKernelsDeep>(in, out, curves, rows, columns, inRowBytes, outRowBytes);
}

}  // extern "C"

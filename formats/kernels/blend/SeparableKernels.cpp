// SeparableKernels.cpp - the per-channel blend modes on planes: darken and lighten, minimum and maximum,
// multiply, screen, overlay, hard and soft light, difference and overlap (the plain forms).
#include "formats/kernels/blend/BNBlendModes.h"
#include "formats/kernels/blend/BlendWalk.h"

using namespace BNKernels;

namespace {

// Soft light: darken by the burn deltas below a source of 128, lighten by the dodge deltas above.
inline int32_t SoftLightStep(int32_t s, int32_t d) {
  // The source's distance from mid grey scales a delta looked up by the destination. The factor is
  // 255 at s = 0 and 1 at s = 127, then 0 at s = 128 and 254 at s = 255, so 128 changes nothing.
  // The sign stays outside mul8, whose arguments come from the positive side of each branch. d
  // indexes the delta tables directly and so must be an 8-bit sample value.
  return s < 128 ? -mul8(255 - 2 * s, BurnMidtonesDeltas[d]) : mul8(2 * s - 256, DodgeMidtonesDeltas[d]);
}
// Same curve as SoftLightStep, but the scaled delta passes through a second mul8 with the weight
// before it is added to d or taken from it. It returns the finished sample, whereas SoftLightStep
// returns only the signed change. A weight of 0 gives back d.
inline int32_t SoftLightWeighted(int32_t s, int32_t d, int32_t weight) {
  return s < 128 ? d - mul8(weight, mul8(255 - 2 * s, BurnMidtonesDeltas[d]))
                 : d + mul8(weight, mul8(2 * s - 256, DodgeMidtonesDeltas[d]));
}

// Reads two planes and writes a third, so dst is an input here, unlike in the other kernels of
// this file. The caller names the sample type T and passes the matching multiply: mul8 for bytes,
// mul16 for Deep. The two must agree, because the multiply carries the full-scale value.
template <typename T, typename Mul>
void Overlap(const void* src, const void* dst, void* out, int32_t rows, int32_t columns, int32_t srcRowBytes,
             int32_t dstRowBytes, int32_t outRowBytes, Mul mul) {
  // The wait comes before the size test, so an empty rectangle waits too.
  WaitForCore();
  if (rows < 1 || columns < 1) return;
  for (int32_t r = 0; r < rows; ++r) {
    // Each plane steps by its own row bytes, so the three may be padded differently.
    const auto* s = PlaneRow<T>(src, r, srcRowBytes);
    const auto* d = PlaneRow<T>(dst, r, dstRowBytes);
    auto* o = PlaneRow<T>(out, r, outRowBytes);
    for (int32_t c = 0; c < columns; ++c) {
      // Both branches below use the same product h, so it is computed once per sample.
      const int32_t sv = s[c], dv = d[c], h = mul(sv, dv);
      // Takes the smaller sample and lowers it towards the product by the difference of the two,
      // which makes the result symmetric in source and destination. Equal samples come back
      // unchanged. With mul8 as a rounded product over 255, sv = 200 and dv = 100 give h = 78,
      // then 100 - mul8(100, 22) = 100 - 9 = 91.
      o[c] = static_cast<T>(dv < sv ? dv - mul(sv - dv, dv - h) : sv - mul(dv - sv, sv - h));
    }
  }
}

}  // namespace

extern "C" {

// The walk hands its function the destination first, then the source, then the mask, the reverse
// of the plane order in the parameter list. Swapping d and s here would compile without complaint.
void RefBNDarkenOnly(const void* src, void* dst, const void* mask, int32_t rows, int32_t columns,
                     int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes) {
  // Only a darker source moves the sample, and then by the masked part of the gap, so d - s is
  // positive whenever it is multiplied. For d = 200, s = 100, m = 128 the step is mul8(100, 128) =
  // 50 and the result 150.
  WalkMasked<uint8_t, uint8_t>(src, dst, mask, rows, columns, srcRowBytes, dstRowBytes, maskRowBytes,
                               [](int32_t d, int32_t s, int32_t m) { return s < d ? d - mul8(d - s, m) : d; });
}

// One value stands in for the source plane. It is compared as given, without clamping, so 255 or
// more leaves every sample as it was, since no 8-bit d exceeds it.
void RefBNDarkenOnly2(int16_t value, void* dst, const void* mask, int32_t rows, int32_t columns, int32_t dstRowBytes,
                      int32_t maskRowBytes) {
  const int32_t s = value;
  WalkConst<uint8_t, uint8_t>(dst, mask, rows, columns, dstRowBytes, maskRowBytes,
                              [=](int32_t d, int32_t m) { return s < d ? d - mul8(d - s, m) : d; });
}

void RefBNLightenOnly(const void* src, void* dst, const void* mask, int32_t rows, int32_t columns,
                      int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes) {
  // The mirror of darken: the gap is taken as s - d and added, so it is again positive when
  // multiplied. For d = 100, s = 200, m = 128 the result is 150.
  WalkMasked<uint8_t, uint8_t>(src, dst, mask, rows, columns, srcRowBytes, dstRowBytes, maskRowBytes,
                               [](int32_t d, int32_t s, int32_t m) { return s > d ? d + mul8(s - d, m) : d; });
}

// A value of 0 or less leaves the plane unchanged, since no 8-bit sample lies below it.
void RefBNLightenOnly2(int16_t value, void* dst, const void* mask, int32_t rows, int32_t columns,
                       int32_t dstRowBytes, int32_t maskRowBytes) {
  const int32_t s = value;
  WalkConst<uint8_t, uint8_t>(dst, mask, rows, columns, dstRowBytes, maskRowBytes,
                              [=](int32_t d, int32_t m) { return s > d ? d + mul8(s - d, m) : d; });
}

void RefBNMinimumRect(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                      int32_t dstRowBytes) {
  // There is no mask or opacity: the smaller sample simply replaces the destination.
  WalkRect<uint8_t>(src, dst, rows, columns, srcRowBytes, dstRowBytes,
                    [](int32_t d, int32_t s) { return s < d ? s : d; });
}

void RefBNMinimumRectDeep(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                          int32_t dstRowBytes) {
  // A plain comparison needs no scale, so this holds over the whole 16-bit range, not just up to
  // Deep full scale.
  WalkRect<uint16_t>(src, dst, rows, columns, srcRowBytes, dstRowBytes,
                     [](int32_t d, int32_t s) { return s < d ? s : d; });
}

void RefBNMinimumRect32(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                        int32_t dstRowBytes) {
  // The function takes floats, as int32_t parameters would cut fractions off. The comparison is
  // false when either side is NaN, so the destination is then kept, even if it is itself the NaN.
  WalkRect<float>(src, dst, rows, columns, srcRowBytes, dstRowBytes, [](float d, float s) { return d > s ? s : d; });
}

void RefBNMaximumRect(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                      int32_t dstRowBytes) {
  WalkRect<uint8_t>(src, dst, rows, columns, srcRowBytes, dstRowBytes,
                    [](int32_t d, int32_t s) { return s > d ? s : d; });
}

void RefBNMaximumRectDeep(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                          int32_t dstRowBytes) {
  WalkRect<uint16_t>(src, dst, rows, columns, srcRowBytes, dstRowBytes,
                     [](int32_t d, int32_t s) { return s > d ? s : d; });
}

void RefBNMaximumRect32(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                        int32_t dstRowBytes) {
  // As in the float minimum, a NaN on either side keeps the destination. Values outside 0..1 are
  // compared as they are.
  WalkRect<float>(src, dst, rows, columns, srcRowBytes, dstRowBytes, [](float d, float s) { return d < s ? s : d; });
}

void RefBNMultiplyRect(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                       int32_t dstRowBytes) {
  // A source of 255 keeps the destination and a source of 0 clears it.
  WalkRect<uint8_t>(src, dst, rows, columns, srcRowBytes, dstRowBytes, [](int32_t d, int32_t s) { return mul8(s, d); });
}

void RefBNMultiplyRectDeep(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                           int32_t dstRowBytes) {
  // Deep samples need mul16, because their full scale is not that of mul8.
  WalkRect<uint16_t>(src, dst, rows, columns, srcRowBytes, dstRowBytes,
                     [](int32_t d, int32_t s) { return mul16(s, d); });
}

void RefBNMultiplyRect32(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                         int32_t dstRowBytes) {
  // Full scale is 1.0, so the bare product needs no rescaling. Nothing is clamped: 2.0 times 1.5
  // stores 3.0.
  WalkRect<float>(src, dst, rows, columns, srcRowBytes, dstRowBytes, [](float d, float s) { return s * d; });
}

void RefBNMultiplyBlend(const void* src, void* dst, const void* mask, int32_t rows, int32_t columns,
                        int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes) {
  // Weights the amount that multiplying takes away, rather than mixing two finished samples. The
  // product does not exceed d, so the inner difference is not negative. For s = 128, d = 200, m =
  // 128: the product is 100, the loss 100, the masked loss 50 and the result 150.
  WalkMasked<uint8_t, uint8_t>(src, dst, mask, rows, columns, srcRowBytes, dstRowBytes, maskRowBytes,
                               [](int32_t d, int32_t s, int32_t m) { return d - mul8(d - mul8(s, d), m); });
}

// The constant is int32_t here but int16_t in the darken, lighten and soft light forms. C linkage
// does not encode parameter types in the symbol, so a caller's declaration has to match each one
// exactly.
void RefBNMultiplyBlend2(int32_t value, void* dst, const void* mask, int32_t rows, int32_t columns,
                         int32_t dstRowBytes, int32_t maskRowBytes) {
  WalkConst<uint8_t, uint8_t>(dst, mask, rows, columns, dstRowBytes, maskRowBytes,
                              [=](int32_t d, int32_t m) { return d - mul8(d - mul8(value, d), m); });
}

void RefBNMultiplyBlendDeep(const void* src, void* dst, const void* mask, int32_t rows, int32_t columns,
                            int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes) {
  // The Deep form mixes d with the finished product through blend16, and its mask samples are
  // 16-bit like the planes, so maskRowBytes must cover two bytes per column.
  WalkMasked<uint16_t, uint16_t>(src, dst, mask, rows, columns, srcRowBytes, dstRowBytes, maskRowBytes,
                                 [](int32_t d, int32_t s, int32_t m) { return blend16(d, mul16(d, s), m); });
}

void RefBNMergeMultiply(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                        int32_t dstRowBytes, int32_t opacity) {
  // The formula of RefBNMultiplyBlend with one opacity in place of the mask, on the same 0..255
  // scale.
  WalkRect<uint8_t>(src, dst, rows, columns, srcRowBytes, dstRowBytes,
                    [=](int32_t d, int32_t s) { return d - mul8(d - mul8(s, d), opacity); });
}

void RefBNMergeMultiplyDeep(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                            int32_t dstRowBytes, int32_t opacity) {
  // Opacity arrives on the 8-bit scale even for Deep planes. It is widened once, ahead of the
  // walk, because blend16 expects a Deep weight; an unwidened 255 would count as a very faint one.
  const int32_t w = widen8to16(opacity);
  WalkRect<uint16_t>(src, dst, rows, columns, srcRowBytes, dstRowBytes,
                     [=](int32_t d, int32_t s) { return blend16(d, mul16(d, s), w); });
}

void RefBNScreenRect(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                     int32_t dstRowBytes) {
  WalkRect<uint8_t>(src, dst, rows, columns, srcRowBytes, dstRowBytes,
                    [](int32_t d, int32_t s) { return Screen8(s, d); });
}

void RefBNScreenRectDeep(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                         int32_t dstRowBytes) {
  WalkRect<uint16_t>(src, dst, rows, columns, srcRowBytes, dstRowBytes,
                     [](int32_t d, int32_t s) { return Screen16(s, d); });
}

void RefBNScreenBlend(const void* src, void* dst, const void* mask, int32_t rows, int32_t columns,
                      int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes) {
  // Screen is s + d - s * d, so its rise above d is s - s * d, and only that rise is masked. For s
  // = 128, d = 100, m = 128: the product is 50, the rise 78, the masked rise 39 and the result
  // 139. At full mask it is 178.
  WalkMasked<uint8_t, uint8_t>(src, dst, mask, rows, columns, srcRowBytes, dstRowBytes, maskRowBytes,
                               [](int32_t d, int32_t s, int32_t m) { return d + mul8(s - mul8(s, d), m); });
}

void RefBNScreenBlend2(int32_t value, void* dst, const void* mask, int32_t rows, int32_t columns,
                       int32_t dstRowBytes, int32_t maskRowBytes) {
  // The product depends on d, so it is worked out for each sample even though the source is
  // constant.
  WalkConst<uint8_t, uint8_t>(dst, mask, rows, columns, dstRowBytes, maskRowBytes,
                              [=](int32_t d, int32_t m) { return d + mul8(value - mul8(value, d), m); });
}

void RefBNScreenBlendDeep(const void* src, void* dst, const void* mask, int32_t rows, int32_t columns,
                          int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes) {
  // Computes the full screen result first and lets blend16 weight it, where the 8-bit form weights
  // only the rise.
  WalkMasked<uint16_t, uint16_t>(src, dst, mask, rows, columns, srcRowBytes, dstRowBytes, maskRowBytes,
                                 [](int32_t d, int32_t s, int32_t m) { return blend16(d, Screen16(s, d), m); });
}

void RefBNMergeScreen(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                      int32_t dstRowBytes, int32_t opacity) {
  WalkRect<uint8_t>(src, dst, rows, columns, srcRowBytes, dstRowBytes,
                    [=](int32_t d, int32_t s) { return d + mul8(s - mul8(s, d), opacity); });
}

void RefBNMergeScreenDeep(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                          int32_t dstRowBytes, int32_t opacity) {
  // Widened for blend16, as in RefBNMergeMultiplyDeep.
  const int32_t w = widen8to16(opacity);
  WalkRect<uint16_t>(src, dst, rows, columns, srcRowBytes, dstRowBytes,
                     [=](int32_t d, int32_t s) { return blend16(d, Screen16(s, d), w); });
}

void RefBNOverlayBlend(const void* src, void* dst, const void* mask, int32_t rows, int32_t columns,
                       int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes) {
  // A mask of 0 returns d directly, so unmasked samples keep their exact value without going
  // through Overlay8 or blend8.
  WalkMasked<uint8_t, uint8_t>(src, dst, mask, rows, columns, srcRowBytes, dstRowBytes, maskRowBytes,
                               [](int32_t d, int32_t s, int32_t m) { return m ? blend8(d, Overlay8(s, d), m) : d; });
}

void RefBNOverlayBlend2(int32_t value, void* dst, const void* mask, int32_t rows, int32_t columns,
                        int32_t dstRowBytes, int32_t maskRowBytes) {
  WalkConst<uint8_t, uint8_t>(dst, mask, rows, columns, dstRowBytes, maskRowBytes,
                              [=](int32_t d, int32_t m) { return m ? blend8(d, Overlay8(value, d), m) : d; });
}

void RefBNOverlayBlend3(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                        int32_t dstRowBytes) {
  // Goes through blend8 at 255 instead of storing Overlay8 directly, so each sample equals what
  // RefBNOverlayBlend gives at a mask of 255.
  WalkRect<uint8_t>(src, dst, rows, columns, srcRowBytes, dstRowBytes,
                    [](int32_t d, int32_t s) { return blend8(d, Overlay8(s, d), 255); });
}

void RefBNMergeOverlay(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                       int32_t dstRowBytes, int32_t opacity) {
  // Zero opacity leaves before the planes are touched, the whole-plane counterpart of the
  // zero-mask test in the masked form.
  if (opacity == 0) return;
  WalkRect<uint8_t>(src, dst, rows, columns, srcRowBytes, dstRowBytes,
                    [=](int32_t d, int32_t s) { return blend8(d, Overlay8(s, d), opacity); });
}

void RefBNHardLightBlend(const void* src, void* dst, const void* mask, int32_t rows, int32_t columns,
                         int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes) {
  // Same frame as overlay, including the zero-mask shortcut; only the blend function differs.
  WalkMasked<uint8_t, uint8_t>(src, dst, mask, rows, columns, srcRowBytes, dstRowBytes, maskRowBytes,
                               [](int32_t d, int32_t s, int32_t m) { return m ? blend8(d, HardLight8(s, d), m) : d; });
}

void RefBNHardLightBlend2(int32_t value, void* dst, const void* mask, int32_t rows, int32_t columns,
                          int32_t dstRowBytes, int32_t maskRowBytes) {
  WalkConst<uint8_t, uint8_t>(dst, mask, rows, columns, dstRowBytes, maskRowBytes,
                              [=](int32_t d, int32_t m) { return m ? blend8(d, HardLight8(value, d), m) : d; });
}

void RefBNHardLightBlend3(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                          int32_t dstRowBytes) {
  // Matches RefBNHardLightBlend at a mask of 255, since both evaluate the same blend8 expression.
  WalkRect<uint8_t>(src, dst, rows, columns, srcRowBytes, dstRowBytes,
                    [](int32_t d, int32_t s) { return blend8(d, HardLight8(s, d), 255); });
}

void RefBNMergeHardLight(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                         int32_t dstRowBytes, int32_t opacity) {
  if (opacity == 0) return;
  WalkRect<uint8_t>(src, dst, rows, columns, srcRowBytes, dstRowBytes,
                    [=](int32_t d, int32_t s) { return blend8(d, HardLight8(s, d), opacity); });
}

void CSoftLightBlend(const void* src, void* dst, const void* mask, int32_t rows, int32_t columns,
                     int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes) {
  // The wait must stay ahead of the walk, which reads the burn and dodge delta tables for its
  // samples.
  WaitForCore();
  WalkMasked<uint8_t, uint8_t>(src, dst, mask, rows, columns, srcRowBytes, dstRowBytes, maskRowBytes,
                               [](int32_t d, int32_t s, int32_t m) { return SoftLightWeighted(s, d, m); });
}

void CSoftLightBlend2(int16_t value, void* dst, const void* mask, int32_t rows, int32_t columns, int32_t dstRowBytes,
                      int32_t maskRowBytes) {
  WaitForCore();
  const int32_t s = value;
  // At 128 the lighten factor 2 * 128 - 256 is 0, so every sample would be written back unchanged.
  // Returning here skips that walk, though the wait has already happened.
  if (s == 128) return;
  WalkConst<uint8_t, uint8_t>(dst, mask, rows, columns, dstRowBytes, maskRowBytes,
                              [=](int32_t d, int32_t m) { return SoftLightWeighted(s, d, m); });
}

void CSoftLightBlend3(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                      int32_t dstRowBytes) {
  WaitForCore();
  // With no weight to apply, the signed step is added straight to d, with one mul8 fewer than the
  // weighted forms.
  WalkRect<uint8_t>(src, dst, rows, columns, srcRowBytes, dstRowBytes,
                    [](int32_t d, int32_t s) { return d + SoftLightStep(s, d); });
}

void CMergeSoftLight(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                     int32_t dstRowBytes, int32_t opacity) {
  WaitForCore();
  // Opacity takes the place of the mask weight. Unlike overlay and hard light, zero opacity still
  // walks the plane and adds nothing.
  WalkRect<uint8_t>(src, dst, rows, columns, srcRowBytes, dstRowBytes,
                    [=](int32_t d, int32_t s) { return SoftLightWeighted(s, d, opacity); });
}

void RefBNDifferenceRect(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                         int32_t dstRowBytes) {
  // Subtracting the smaller from the larger keeps the result in 0..255 and makes the order of the
  // two irrelevant: 40 and 200 give 160 either way.
  WalkRect<uint8_t>(src, dst, rows, columns, srcRowBytes, dstRowBytes,
                    [](int32_t d, int32_t s) { return s > d ? s - d : d - s; });
}

void COverlapRect(const void* src, const void* dst, void* out, int32_t rows, int32_t columns, int32_t srcRowBytes,
                  int32_t dstRowBytes, int32_t outRowBytes) {
  // The sample type is stated while the multiply's type is deduced from the lambda, so both have
  // to be changed together.
  Overlap<uint8_t>(src, dst, out, rows, columns, srcRowBytes, dstRowBytes, outRowBytes,
                   [](int32_t a, int32_t b) { return mul8(a, b); });
}

void COverlapRectDeep(const void* src, const void* dst, void* out, int32_t rows, int32_t columns,
                      int32_t srcRowBytes, int32_t dstRowBytes, int32_t outRowBytes) {
  // The same formula on 16-bit samples, with mul16 supplying the Deep scale.
  Overlap<uint16_t>(src, dst, out, rows, columns, srcRowBytes, dstRowBytes, outRowBytes,
                    [](int32_t a, int32_t b) { return mul16(a, b); });
}

}  // extern "C"

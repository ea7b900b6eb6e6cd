// BlendSeparableTests.cpp - darken, lighten, minimum, maximum, multiply, screen, overlay, hard and soft
// light, difference and overlap on planes.
#include "formats/kernels/blend/BNBlendModes.h"

#include "BlendPlanes.h"

#include <gtest/gtest.h>

namespace {

using namespace BNKernels;
using namespace BlendTesting;
using blendSeparableU8 = uint8_t;
using blendSeparableU16 = uint16_t;

// Checks the separable blend modes, those that work on one plane at a time, by calling their slots
// of the BNBlend table. Overlay, HardLight and SoftLight restate three modes in integer
// arithmetic, and the other formulas stand inline at their checks. EdgeCases pins single samples,
// CheckMode8 runs the masked, constant, rect and merge members of a mode against one shared
// formula, and the deep and float members are checked one by one. Overlap has its own test because
// it writes to a third plane.
template <typename Fn>
Fn BlendSeparableSlot(int slot) {
  Fn fn = BNSlot<Fn>(BNBlend, slot);
  EXPECT_NE(fn, nullptr) << slot;
  return fn;
}

// Sends one 8-bit pair through an unmasked kernel as a 1 by 1 rectangle. The result replaces the
// destination sample, which is returned.
int Rect8(int slot, int s, int d) {
  blendSeparableU8 sv = blendSeparableU8(s), dv = blendSeparableU8(d);
  BlendSeparableSlot<BNRectProc>(slot)(&sv, &dv, 1, 1, 1, 1);
  return dv;
}

// Overlap reads two planes and writes a third, so both samples can be const and the result comes
// back in out.
int Overlap8(int s, int d) {
  const blendSeparableU8 sv = blendSeparableU8(s), dv = blendSeparableU8(d);
  blendSeparableU8 out = 0;
  BlendSeparableSlot<decltype(&COverlapRect)>(kBNOverlapRect)(&sv, &dv, &out, 1, 1, 1, 1, 1);
  return out;
}

// The transcriptions of the modes.
int Overlay(int s, int d) { return d < 128 ? mul8(2 * d, s) : (2 * d - 255) + s - mul8(2 * d - 255, s); }
// This is Overlay with the roles of s and d exchanged, except that the upper half subtracts 256
// rather than 255. That makes s = 128 exactly neutral, as 2 * 128 - 256 = 0 leaves d, but s = 255
// over d = 0 reaches only 254.
int HardLight(int s, int d) { return s < 128 ? mul8(2 * s, d) : (2 * s - 256) + d - mul8(2 * s - 256, d); }
// The weight w scales the change made to d rather than mixing in a finished result. A source below
// 128 subtracts a share of the burn delta for d, and one from 128 up adds a share of the dodge
// delta.
int SoftLight(int s, int d, int w) {
  return s < 128 ? d - mul8(w, mul8(255 - 2 * s, BurnMidtonesDeltas[d]))
                 : d + mul8(w, mul8(2 * s - 256, DodgeMidtonesDeltas[d]));
}

TEST(KernelsBlendSeparableTest, EdgeCases) {
  // The upper half gives 2 * 255 - 256 = 254, plus 0, minus 0.
  EXPECT_EQ(Rect8(kBNHardLightBlend3, 255, 0), 254);
  EXPECT_EQ(Rect8(kBNHardLightBlend3, 255, 255), 255);
  EXPECT_EQ(Rect8(kBNHardLightBlend3, 128, 100), 100);
  EXPECT_EQ(Rect8(kBNHardLightBlend3, 0, 200), 0);
  EXPECT_EQ(Rect8(kBNOverlayBlend3, 200, 0), 0);
  EXPECT_EQ(Rect8(kBNOverlayBlend3, 17, 255), 255);
  // At d = 128 the doubled value is 2 * 128 - 255 = 1, and 1 + 200 - mul8(1, 200) = 200 because
  // 200 / 255 rounds up to 1.
  EXPECT_EQ(Rect8(kBNOverlayBlend3, 200, 128), 200);
  // BurnMidtonesDeltas[128] is 64, and a source of 0 takes all of it: 128 - 64 = 64.
  EXPECT_EQ(Rect8(kBNSoftLightBlend3, 0, 128), 64);
  // DodgeMidtonesDeltas[128] is 53, and mul8(254, 53) rounds back to 53, giving 128 + 53 = 181.
  EXPECT_EQ(Rect8(kBNSoftLightBlend3, 255, 128), 181);
  // A source of 128 is neutral for all 256 destinations, because its share of the dodge delta is
  // 0.
  for (int d = 0; d < 256; ++d) EXPECT_EQ(Rect8(kBNSoftLightBlend3, 128, d), d);
  for (int s : {0, 90, 200, 255}) {
    // Black and white stay fixed for any of these sources, which needs both delta tables to be 0
    // at their ends.
    EXPECT_EQ(Rect8(kBNSoftLightBlend3, s, 0), 0);
    EXPECT_EQ(Rect8(kBNSoftLightBlend3, s, 255), 255);
  }
  // Screen is s + d less their product: 128 + 128 - 64 = 192.
  EXPECT_EQ(Rect8(kBNScreenRect, 128, 128), 192);
  EXPECT_EQ(Rect8(kBNMultiplyRect, 128, 128), 64);
  EXPECT_EQ(Overlap8(0, 200), 0);
  EXPECT_EQ(Overlap8(255, 200), 200);
  EXPECT_EQ(Overlap8(200, 200), 200);
  // The product is mul8(128, 64) = 32. The smaller sample then loses mul8(128 - 64, 64 - 32) = 8,
  // so 64 becomes 56.
  EXPECT_EQ(Overlap8(128, 64), 56);

  // Darken at a full mask writes the source exactly, and nothing where the source is not darker.
  blendSeparableU8 s[2] = {10, 90}, d[2] = {50, 40}, m[2] = {255, 255};
  BlendSeparableSlot<BNMaskedProc>(kBNDarkenOnly)(s, d, m, 1, 2, 2, 2, 2);
  EXPECT_EQ(d[0], 10);
  EXPECT_EQ(d[1], 40);
  // Merges at opacity 0 leave the destination.
  blendSeparableU8 e[2] = {50, 40};
  BlendSeparableSlot<BNMergeProc>(kBNMergeOverlay)(s, e, 1, 2, 2, 2, 0);
  BlendSeparableSlot<BNMergeProc>(kBNMergeHardLight)(s, e, 1, 2, 2, 2, 0);
  EXPECT_EQ(e[0], 50);
  EXPECT_EQ(e[1], 40);
  // Constant soft light of exactly 128 returns at once.
  blendSeparableU8 f[1] = {77}, full[1] = {255};
  BlendSeparableSlot<decltype(&CSoftLightBlend2)>(kBNSoftLightBlend2)(128, f, full, 1, 1, 1, 1);
  EXPECT_EQ(f[0], 77);
}

// Masked, constant, rect and merge members of one 8-bit mode against op(s, d, weight).
template <typename Op>
void CheckMode8(int masked, int constant, int rect, int merge, Op op, uint32_t seed, const char* what) {
  // A slot of -1 means that the caller has no member of that kind to check. The op takes the
  // source first, while the checkers pass the destination first, so each lambda swaps them.
  if (masked >= 0)
    CheckMasked<blendSeparableU8, blendSeparableU8>(BlendSeparableSlot<BNMaskedProc>(masked), [&](int d, int s, int m) { return op(s, d, m); }, Draw8, Draw8,
                        seed, what);
  // Rect members have no mask or opacity, so they must equal the op at full weight, 255.
  if (rect >= 0)
    CheckRect<blendSeparableU8>(BlendSeparableSlot<BNRectProc>(rect), [&](int d, int s) { return op(s, d, 255); }, Draw8, seed + 1, what);
  // Each v plays two parts: the source colour of the constant member and the opacity of the merge
  // member. The set holds both ends and 128, where HardLight and SoftLight change branch.
  for (int v : {0, 100, 128, 255}) {
    if (constant >= 0)
      CheckConst<blendSeparableU8, blendSeparableU8>([&](void* d, const void* m, int32_t r, int32_t c, int32_t drb, int32_t mrb) {
        BNSlot<void (*)(int32_t, void*, const void*, int32_t, int32_t, int32_t, int32_t)>(BNBlend, constant)(
            v, d, m, r, c, drb, mrb);
      }, [&](int d, int m) { return op(v, d, m); }, Draw8, Draw8, seed + 2, what);
    if (merge >= 0)
      CheckRect<blendSeparableU8>([&](const void* s, void* d, int32_t r, int32_t c, int32_t srb, int32_t drb) {
        BlendSeparableSlot<BNMergeProc>(merge)(s, d, r, c, srb, drb, v);
      }, [&](int d, int s) { return op(s, d, v); }, Draw8, seed + 3, what);
  }
}

TEST(KernelsBlendSeparableTest, EightBitMembersMatchTheirFormulas) {
  // Testing s < d first keeps the difference handed to mul8 non-negative. With s = 10, d = 50 and
  // m = 128, mul8(40, 128) = 20 and the result is 30. The seeds of these calls lie ten apart
  // because CheckMode8 uses up to seed + 3.
  CheckMode8(kBNDarkenOnly, kBNDarkenOnly2, -1, -1, [](int s, int d, int m) { return s < d ? d - mul8(d - s, m) : d; },
             10, "Darken");
  CheckMode8(kBNLightenOnly, kBNLightenOnly2, -1, -1,
             [](int s, int d, int m) { return s > d ? d + mul8(s - d, m) : d; }, 20, "Lighten");
  // The weight scales the drop from d to the product, which is never negative as the product
  // cannot exceed d. For s = 128, d = 200, m = 128 the product is 100 and the result 200 - 50 =
  // 150.
  CheckMode8(kBNMultiplyBlend, kBNMultiplyBlend2, -1, kBNMergeMultiply,
             [](int s, int d, int m) { return d - mul8(d - mul8(s, d), m); }, 30, "Multiply");
  // Screen as a weighted rise above d: at s = d = 128 and full weight it is 128 + (128 - 64) =
  // 192, as in the rect form.
  CheckMode8(kBNScreenBlend, kBNScreenBlend2, -1, kBNMergeScreen,
             [](int s, int d, int m) { return d + mul8(s - mul8(s, d), m); }, 40, "Screen");
  CheckMode8(kBNOverlayBlend, kBNOverlayBlend2, kBNOverlayBlend3, kBNMergeOverlay,
             [](int s, int d, int m) { return blend8(d, Overlay(s, d), m); }, 50, "Overlay");
  CheckMode8(kBNHardLightBlend, kBNHardLightBlend2, kBNHardLightBlend3, kBNMergeHardLight,
             [](int s, int d, int m) { return blend8(d, HardLight(s, d), m); }, 60, "HardLight");
  // SoftLight receives the weight itself instead of passing through blend8, since rounding a
  // scaled delta and rounding a blend can differ by one.
  CheckMode8(kBNSoftLightBlend, kBNSoftLightBlend2, -1, kBNMergeSoftLight,
             [](int s, int d, int m) { return s == 128 ? d : SoftLight(s, d, m); }, 70, "SoftLight");
  CheckRect<blendSeparableU8>(BlendSeparableSlot<BNRectProc>(kBNSoftLightBlend3), [](int d, int s) { return SoftLight(s, d, 255); }, Draw8, 71,
                "SoftLight3");
  CheckRect<blendSeparableU8>(BlendSeparableSlot<BNRectProc>(kBNMultiplyRect), [](int d, int s) { return mul8(s, d); }, Draw8, 80, "MultiplyRect");
  CheckRect<blendSeparableU8>(BlendSeparableSlot<BNRectProc>(kBNScreenRect), [](int d, int s) { return s + d - mul8(s, d); }, Draw8, 81, "Screen");
  CheckRect<blendSeparableU8>(BlendSeparableSlot<BNRectProc>(kBNMinimumRect), [](int d, int s) { return s < d ? s : d; }, Draw8, 82, "Min");
  CheckRect<blendSeparableU8>(BlendSeparableSlot<BNRectProc>(kBNMaximumRect), [](int d, int s) { return s > d ? s : d; }, Draw8, 83, "Max");
  CheckRect<blendSeparableU8>(BlendSeparableSlot<BNRectProc>(kBNDifferenceRect), [](int d, int s) { return s > d ? s - d : d - s; }, Draw8, 84,
                "Difference");
}

TEST(KernelsBlendSeparableTest, DeepAndFloatMembersMatchTheirFormulas) {
  // The weights m and 32768 - m add up to full scale, so with samples up to 32768 the sum stays
  // within 2^30 plus the rounding term and fits an int. For d = 0, x = 32768, m = 16384 it yields
  // 16384.
  auto blend = [](int d, int x, int m) { return (m * x + (32768 - m) * d + 16384) >> 15; };
  CheckRect<blendSeparableU16>(BlendSeparableSlot<BNRectProc>(kBNMultiplyRectDeep), [](int d, int s) { return (s * d + 16384) >> 15; }, Draw16, 90,
                 "MultiplyDeep");
  CheckRect<blendSeparableU16>(BlendSeparableSlot<BNRectProc>(kBNScreenRectDeep), [](int d, int s) { return s + d - ((s * d + 16384) >> 15); },
                 Draw16, 91, "ScreenDeep");
  CheckRect<blendSeparableU16>(BlendSeparableSlot<BNRectProc>(kBNMinimumRectDeep), [](int d, int s) { return s < d ? s : d; }, Draw16, 92, "Min");
  CheckRect<blendSeparableU16>(BlendSeparableSlot<BNRectProc>(kBNMaximumRectDeep), [](int d, int s) { return s > d ? s : d; }, Draw16, 93, "Max");
  CheckMasked<blendSeparableU16, blendSeparableU16>(BlendSeparableSlot<BNMaskedProc>(kBNMultiplyBlendDeep),
                        [&](int d, int s, int m) { return blend(d, mul16(d, s), m); }, Draw16, Draw16, 94, "MulDeep");
  CheckMasked<blendSeparableU16, blendSeparableU16>(BlendSeparableSlot<BNMaskedProc>(kBNScreenBlendDeep),
                        [&](int d, int s, int m) { return blend(d, s + d - mul16(s, d), m); }, Draw16, Draw16, 95,
                        "ScreenDeep");
  for (int o : {0, 1, 128, 255}) {
    // Deep merges take an 8-bit opacity, while the formula needs a weight on the 32768 scale.
    // Widening maps 255 to 32768, so full opacity gives the complete result.
    const int w = widen8to16(o);
    CheckRect<blendSeparableU16>([&](const void* s, void* d, int32_t r, int32_t c, int32_t srb, int32_t drb) {
      BlendSeparableSlot<BNMergeProc>(kBNMergeMultiplyDeep)(s, d, r, c, srb, drb, o);
    }, [&](int d, int s) { return blend(d, mul16(d, s), w); }, Draw16, 96, "MergeMultiplyDeep");
    CheckRect<blendSeparableU16>([&](const void* s, void* d, int32_t r, int32_t c, int32_t srb, int32_t drb) {
      BlendSeparableSlot<BNMergeProc>(kBNMergeScreenDeep)(s, d, r, c, srb, drb, o);
    }, [&](int d, int s) { return blend(d, s + d - mul16(s, d), w); }, Draw16, 97, "MergeScreenDeep");
  }
  CheckRect<float>(BlendSeparableSlot<BNRectProc>(kBNMultiplyRect32), [](float d, float s) { return s * d; }, DrawF, 98, "Mul32");
  CheckRect<float>(BlendSeparableSlot<BNRectProc>(kBNMinimumRect32), [](float d, float s) { return d > s ? s : d; }, DrawF, 99,
                   "Min32");
  CheckRect<float>(BlendSeparableSlot<BNRectProc>(kBNMaximumRect32), [](float d, float s) { return d < s ? s : d; }, DrawF, 100,
                   "Max32");
}

TEST(KernelsBlendSeparableTest, OverlapWritesAThirdPlane) {
  for (const bool deep : {false, true}) {
    std::mt19937 rng(deep ? 111 : 110);
    const int rows = 4, columns = 9;
    if (!deep) {
      Plane<blendSeparableU8> s(rows, columns, 1), d(rows, columns, 2), out(rows, columns, 3);
      s.Fill(rng, Draw8);
      d.Fill(rng, Draw8);
      // Copies made before the call let the test show that neither input plane changes, padding
      // bytes included.
      const Plane<blendSeparableU8> s0 = s, d0 = d;
      BlendSeparableSlot<decltype(&COverlapRect)>(kBNOverlapRect)(s.Data(), d.Data(), out.Data(), rows, columns, s.rowBytes,
                                                    d.rowBytes, out.rowBytes);
      EXPECT_EQ(s.bytes, s0.bytes);
      EXPECT_EQ(d.bytes, d0.bytes);
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
          // Neither sample is below the product h, so the differences handed to mul8 are not
          // negative in either branch. The smaller sample is reduced further the more the two
          // differ.
          const int sv = s.Get(r, c), dv = d.Get(r, c), h = mul8(sv, dv);
          EXPECT_EQ(out.Get(r, c), dv < sv ? dv - mul8(sv - dv, dv - h) : sv - mul8(dv - sv, sv - h));
        }
    } else {
      // The pads give the three planes different strides. Rows take 19, 20 and 21 bytes, which
      // Plane rounds down to 9, 10 and 10 samples, so using one plane's stride for another is
      // caught.
      Plane<blendSeparableU16> s(rows, columns, 1), d(rows, columns, 2), out(rows, columns, 3);
      s.Fill(rng, Draw16);
      d.Fill(rng, Draw16);
      BlendSeparableSlot<decltype(&COverlapRectDeep)>(kBNOverlapRectDeep)(s.Data(), d.Data(), out.Data(), rows, columns,
                                                            s.rowBytes, d.rowBytes, out.rowBytes);
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
          const int sv = s.Get(r, c), dv = d.Get(r, c), h = mul16(sv, dv);
          EXPECT_EQ(out.Get(r, c), dv < sv ? dv - mul16(sv - dv, dv - h) : sv - mul16(dv - sv, sv - h));
        }
    }
  }
}

}  // namespace

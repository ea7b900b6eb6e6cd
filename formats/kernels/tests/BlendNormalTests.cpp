// BlendNormalTests.cpp - normal blends, opacity, reverse blends, threshold and 1-bit copies.
#include "formats/kernels/blend/BNBlendModes.h"

#include "BlendPlanes.h"

#include <gtest/gtest.h>

namespace {

using namespace BNKernels;
using namespace BlendTesting;

// Checks the normal-blend kernels by fetching each one from the BNBlend table by slot number and
// calling it on raw sample planes. Single samples and short bit rows pin the edge cases with
// hand-worked results. Random planes then go through CheckMasked, CheckConst and CheckRect, which
// compare the written bytes with a per-sample formula given beside the call. Full scale is 255 for
// 8-bit samples, 32768 for 16-bit samples and 1.0 for float.
const float kInv255 = 0.003921569f;

// Fn has to match the signature of the kernel in that slot. Callers take it with decltype from a
// declared kernel, but the function that runs is the one the table holds, so a kernel placed in
// the wrong slot shows up as a wrong result.
template <typename Fn>
Fn BlendNormalSlot(int slot) {
  Fn fn = BNSlot<Fn>(BNBlend, slot);
  EXPECT_NE(fn, nullptr) << slot;
  return fn;
}

TEST(KernelsBlendNormalTest, SlotsAndOverhead) {
  for (int slot : {0, 1, 2, 3, 4, 5, 6, 9, 12, 30, 31, 40, 55, 73, 114, 193, 235, 239, 255, 271, 273, 316, 332, 333,
                   334})
    EXPECT_NE(BNBlend[slot], nullptr) << slot;
  EXPECT_EQ(BlendNormalSlot<int32_t (*)(void)>(kBNBlendOverhead)(), 1024);
}

TEST(KernelsBlendNormalTest, EdgeCases) {
  // Runs one 8-bit sample through a masked kernel as a 1 by 1 rectangle with row bytes of 1, and
  // returns what was left in the destination.
  auto one8 = [](auto fn, int s, int d, int m) {
    uint8_t sv = uint8_t(s), dv = uint8_t(d), mv = uint8_t(m);
    fn(&sv, &dv, &mv, 1, 1, 1, 1, 1);
    return int(dv);
  };
  auto blendRect = BlendNormalSlot<decltype(&RefBNBlendRect)>(kBNBlendRect);
  // The two directions round to complementary values: a mask of 128 gives 128 going up from 0, and
  // 255 - 128 = 127 coming down from 255.
  EXPECT_EQ(one8(blendRect, 255, 0, 128), 128);
  EXPECT_EQ(one8(blendRect, 0, 255, 128), 127);
  auto threshold = BlendNormalSlot<decltype(&RefBNThresholdBlend)>(kBNThresholdBlend);
  // The threshold sits between 127 and 128: a mask of 128 copies the source whole, 127 leaves the
  // destination, and nothing is mixed.
  EXPECT_EQ(one8(threshold, 200, 10, 128), 200);
  EXPECT_EQ(one8(threshold, 200, 10, 127), 10);
  auto reverse = BlendNormalSlot<decltype(&CReverseBlend)>(kBNReverseBlend);
  // The mask weighs the destination here, so 0 yields the source and 255 keeps the destination,
  // the opposite of the plain blend.
  EXPECT_EQ(one8(reverse, 200, 10, 0), 200);
  EXPECT_EQ(one8(reverse, 200, 10, 255), 10);

  // With 32768 as full scale, a mask of 16384 is exactly one half: (16384 * 32768 + 16384) >> 15 =
  // 16384.
  uint16_t s16 = 32768, d16 = 0, m16 = 16384;
  BlendNormalSlot<decltype(&RefBNBlendRectDeep)>(kBNBlendRectDeep)(&s16, &d16, &m16, 1, 1, 2, 2, 2);
  EXPECT_EQ(d16, 16384);
  // The destination still holds 16384 from the call above. A full mask of 32768 has to replace it
  // with the source exactly, with no rounding loss.
  s16 = 12345, m16 = 32768;
  BlendNormalSlot<decltype(&RefBNBlendRectDeep)>(kBNBlendRectDeep)(&s16, &d16, &m16, 1, 1, 2, 2, 2);
  EXPECT_EQ(d16, 12345);

  auto merge = BlendNormalSlot<decltype(&RefBNMergeNormal)>(kBNMergeNormal);
  auto merged = [&](int s, int d, int m, int o) {
    uint8_t sv = uint8_t(s), dv = uint8_t(d), mv = uint8_t(m);
    merge(&sv, &dv, &mv, 1, 1, 1, 1, 1, o);
    return int(dv);
  };
  // Mask and opacity are multiplied into one weight. Only 255 with 255 gives the full weight that
  // copies the source; a zero in either one keeps the destination.
  EXPECT_EQ(merged(77, 200, 255, 255), 77);
  EXPECT_EQ(merged(77, 200, 255, 0), 200);
  EXPECT_EQ(merged(77, 200, 0, 255), 200);
  EXPECT_EQ(merged(77, 200, 0, 128), 200);
  // The deep merge takes its opacity as an 8-bit number although its samples and mask are 16-bit.
  // 255 widens to 32768, so the full mask copies 321 unchanged.
  s16 = 321, d16 = 30000, m16 = 32768;
  BlendNormalSlot<decltype(&RefBNMergeNormalDeep)>(kBNMergeNormalDeep)(&s16, &d16, &m16, 1, 1, 2, 2, 2, 255);
  EXPECT_EQ(d16, 321);

  uint8_t p = 200, q = 90;
  BlendNormalSlot<decltype(&RefBNAdjustOpacity)>(kBNAdjustOpacity)(&p, 1, 1, 1, 128);
  BlendNormalSlot<decltype(&RefBNAdjustOpacity)>(kBNAdjustOpacity)(&q, 1, 1, 1, 255);
  // 200 * 128 / 255 is 100.4, stored as 100, while an opacity of 255 leaves 90 as it was.
  EXPECT_EQ(p, 100);
  EXPECT_EQ(q, 90);

  // Each plane takes its own value, as a signed 16-bit number.
  uint8_t planes[4] = {0, 0, 0, 0}, full = 255;
  BlendNormalSlot<decltype(&CBlendConst4)>(kBNBlendConst4)(10, 20, 0x10000 + 30, 40, planes, planes + 1, planes + 2, planes + 3,
                                                &full, 1, 1, 1, 1);
  // Packing two bytes into one number checks both planes at once. The third plane was passed
  // 0x10000 + 30 and must end as 30, which shows that the bits above the low 16 are dropped.
  EXPECT_EQ(planes[0] + 1000 * planes[1], 10 + 20000);
  EXPECT_EQ(planes[2] + 1000 * planes[3], 30 + 40000);
  BlendNormalSlot<decltype(&CBlendConst3)>(kBNBlendConst3)(1, 2, 3, planes, planes + 1, planes + 2, &full, 1, 1, 1, 1);
  EXPECT_EQ(planes[0] + 10 * planes[1] + 100 * planes[2], 321);

  uint8_t fs = 30, fd = 220;
  // The factor is the share of the destination, not of the source: 255 keeps 220 and 0 copies 30.
  BlendNormalSlot<decltype(&RefBNBlendFactor)>(kBNBlendFactor)(&fs, &fd, 1, 1, 1, 1, 255);
  EXPECT_EQ(fd, 220);
  BlendNormalSlot<decltype(&RefBNBlendFactor)>(kBNBlendFactor)(&fs, &fd, 1, 1, 1, 1, 0);
  EXPECT_EQ(fd, 30);
}

TEST(KernelsBlendNormalTest, BitRects) {
  // Source offset 3: column 0 reads the bit of value 16; destination offset 0 writes the bit of value 128.
  const uint8_t src[2] = {0x10, 0x00}, mask[3] = {255, 128, 127};
  uint8_t dst[2] = {0x00, 0x00};
  // The two numbers after rows and columns are the source and destination bit offsets, followed by
  // the three row bytes. Bits count from the high end of a byte, so bit 3 is 0x10 and bit 0 is
  // 0x80.
  BlendNormalSlot<decltype(&RefBNBlendBitRect)>(kBNBlendBitRect)(src, dst, mask, 1, 1, 3, 0, 2, 2, 3);
  EXPECT_EQ(dst[0], 0x80);
  // Three columns across a byte boundary: source bits 6, 7, 8 (1, 0, 1) onto destination bits 6, 7, 8.
  const uint8_t src2[2] = {0x02, 0x80}, all[3] = {255, 255, 255};
  uint8_t dst2[2] = {0x01, 0x00};
  BlendNormalSlot<decltype(&RefBNBlendBitRect)>(kBNBlendBitRect)(src2, dst2, all, 1, 3, 6, 6, 2, 2, 3);
  // Bit 7 was set in the destination and is clear in the source, so 0x01 has to vanish: the copy
  // clears bits as well as setting them.
  EXPECT_EQ(dst2[0], 0x02);
  EXPECT_EQ(dst2[1], 0x80);
  // Darken sets where the source is set, lighten clears where it is clear; the mask of 127 stops both.
  const uint8_t src3[1] = {0xA0};
  uint8_t dark[1] = {0x40}, light[1] = {0xE0};
  // A set bit is the dark one. The source 0xA0 has bits 0 and 2 set, and the mask bytes 255, 128
  // and 127 belong to bits 0, 1 and 2, with 128 the lowest value that lets a change through.
  BlendNormalSlot<decltype(&RefBNDarkenBitRect)>(kBNDarkenBitRect)(src3, dark, mask, 1, 3, 0, 0, 1, 1, 3);
  BlendNormalSlot<decltype(&RefBNLightenBitRect)>(kBNLightenBitRect)(src3, light, mask, 1, 3, 0, 0, 1, 1, 3);
  EXPECT_EQ(dark[0], 0xC0);   // bit 128 set, bit 64 kept, bit 32 unmasked
  EXPECT_EQ(light[0], 0xA0);  // bit 64 cleared
}

// Compares kernels with formulas over random planes. The fixed seed passed to each check makes a
// failure repeatable, and the loops reuse it so that each value of v or f meets the same planes.
// Formulas take the destination first, then the source, then the mask.
TEST(KernelsBlendNormalTest, MembersMatchTheirFormulas) {
  using u8 = uint8_t;
  using u16 = uint16_t;
  CheckMasked<u8, u8>(BlendNormalSlot<decltype(&RefBNBlendRect)>(kBNBlendRect),
                      [](int d, int s, int m) { return blend8(d, s, m); }, Draw8, Draw8, 1, "BlendRect");
  CheckMasked<u16, u16>(BlendNormalSlot<decltype(&RefBNBlendRectDeep)>(kBNBlendRectDeep),
                        [](int d, int s, int m) { return d + ((m * (s - d) + 16384) >> 15); }, Draw16, Draw16, 2,
                        "BlendRectDeep");
  // Float results are compared exactly, so the formula must do its operations in the kernel's
  // order. An algebraically equal form such as s * m + d * (1 - m) can differ in the last bit.
  CheckMasked<float, float>(BlendNormalSlot<decltype(&RefBNBlendRect32)>(kBNBlendRect32),
                            [](float d, float s, float m) { return d + (s - d) * m; }, DrawF, DrawF, 3, "BlendRect32");
  for (int v : {0, 77, 255}) {
    CheckConst<u8, u8>([&](void* d, const void* m, int32_t r, int32_t c, int32_t drb, int32_t mrb) {
      BlendNormalSlot<decltype(&RefBNBlendConst)>(kBNBlendConst)(int16_t(v), d, m, r, c, drb, mrb);
    }, [&](int d, int m) { return blend8(d, v, m); }, Draw8, Draw8, 4, "BlendConst");
    // The three- and four-plane members go through slot 3 with each plane's value.
    CheckConst<u8, u8>([&](void* d, const void* m, int32_t r, int32_t c, int32_t drb, int32_t mrb) {
      // The same plane is passed three times, so each sample is blended towards v three times
      // over, and the formula nests blend8 to match. EdgeCases covers distinct values per plane.
      BlendNormalSlot<decltype(&CBlendConst3)>(kBNBlendConst3)(v, v, v, d, d, d, m, r, c, drb, mrb);
    }, [&](int d, int m) { return blend8(blend8(blend8(d, v, m), v, m), v, m); }, Draw8, Draw8, 5, "BlendConst3");
    CheckConst<u8, u8>([&](void* d, const void* m, int32_t r, int32_t c, int32_t drb, int32_t mrb) {
      // The extra 0x10000 on the second value must have no effect: for v = 77 the low 16 bits of
      // 0x1004D are 77 again.
      BlendNormalSlot<decltype(&CBlendConst4)>(kBNBlendConst4)(v, 0x10000 + v, v, v, d, d, d, d, m, r, c, drb, mrb);
    }, [&](int d, int m) { return blend8(blend8(blend8(blend8(d, v, m), v, m), v, m), v, m); }, Draw8, Draw8, 6,
       "BlendConst4");
  }
  for (int v : {0, 20000, 32768}) {
    CheckConst<u16, u16>([&](void* d, const void* m, int32_t r, int32_t c, int32_t drb, int32_t mrb) {
      BlendNormalSlot<decltype(&RefBNBlendConstDeep)>(kBNBlendConstDeep)(v, d, m, r, c, drb, mrb);
    }, [&](int d, int m) { return blend16(d, v, m); }, Draw16, Draw16, 7, "BlendConstDeep");
    CheckConst<u16, u8>([&](void* d, const void* m, int32_t r, int32_t c, int32_t drb, int32_t mrb) {
      // An 8-bit mask is widened to the 32768 scale before blending by (m * 257 + 1) >> 1, which
      // maps 255 to 32768, 128 to 16448 and 0 to 0.
      BlendNormalSlot<decltype(&RefBNBlendConstDeepMask8)>(kBNBlendConstDeepMask8)(v, d, m, r, c, drb, mrb);
    }, [&](int d, int m) { return blend16(d, v, (m * 257 + 1) >> 1); }, Draw16, Draw8, 8, "BlendConstDeepMask8");
  }
  for (float v : {0.0f, 0.3f, 1.0f}) {
    CheckConst<float, float>([&](void* d, const void* m, int32_t r, int32_t c, int32_t drb, int32_t mrb) {
      BlendNormalSlot<decltype(&RefBNBlendConstFloat)>(kBNBlendConstFloat)(v, d, m, r, c, drb, mrb);
    }, [&](float d, float m) { return d + (v - d) * m; }, DrawF, DrawF, 9, "BlendConstFloat");
    CheckConst<float, u8>([&](void* d, const void* m, int32_t r, int32_t c, int32_t drb, int32_t mrb) {
      // The mask is scaled by kInv255 before it meets the difference. Dividing by 255, or scaling
      // the product instead, could round differently and fail the exact comparison.
      BlendNormalSlot<decltype(&RefBNBlendConstFloatMask8)>(kBNBlendConstFloatMask8)(v, d, m, r, c, drb, mrb);
    }, [&](float d, u8 m) { return d + (float(m) * kInv255) * (v - d); }, DrawF, Draw8, 10, "BlendConstFloatMask8");
  }
  for (int f : {0, 100, 255}) {
    CheckRect<u8>([&](const void* s, void* d, int32_t r, int32_t c, int32_t srb, int32_t drb) {
      BlendNormalSlot<decltype(&RefBNBlendFactor)>(kBNBlendFactor)(s, d, r, c, srb, drb, f);
    }, [&](int d, int s) { return blend8(s, d, f); }, Draw8, 11, "BlendFactor");
    CheckMasked<u8, u8>([&](const void* s, void* d, const void* m, int32_t r, int32_t c, int32_t srb, int32_t drb,
                            int32_t mrb) { BlendNormalSlot<decltype(&RefBNMergeNormal)>(kBNMergeNormal)(s, d, m, r, c, srb, drb, mrb, f); },
                        [&](int d, int s, int m) {
                          // For example a mask of 128 at f = 100 gives g = 50. The ends are
                          // handled apart so that a zero mask keeps d and a full weight returns s
                          // exactly.
                          const int g = mul8(m, f);
                          return m == 0 ? d : g == 255 ? s : blend8(d, s, g);
                        }, Draw8, Draw8, 12, "MergeNormal");
    CheckMasked<u16, u16>([&](const void* s, void* d, const void* m, int32_t r, int32_t c, int32_t srb, int32_t drb,
                              int32_t mrb) {
      BlendNormalSlot<decltype(&RefBNMergeNormalDeep)>(kBNMergeNormalDeep)(s, d, m, r, c, srb, drb, mrb, f);
    }, [&](int d, int s, int m) {
      // The 8-bit opacity is widened first, so f = 255 becomes 32768 and a full mask still reaches
      // the full weight. The two weights add up to 32768, which keeps the sum within 2^30 plus the
      // rounding term and so inside an int.
      const int g = mul16(m, widen8to16(f));
      return m == 0 ? d : g == 32768 ? s : (g * s + (32768 - g) * d + 16384) >> 15;
    }, Draw16, Draw16, 13, "MergeNormalDeep");
    // Opacity kernels have no mask. The wrapper ignores the mask arguments, and the mask plane is
    // drawn only because CheckConst needs one.
    CheckConst<u8, u8>([&](void* d, const void*, int32_t r, int32_t c, int32_t drb, int32_t) {
      BlendNormalSlot<decltype(&RefBNAdjustOpacity)>(kBNAdjustOpacity)(d, r, c, drb, f);
    }, [&](int d, int) { return mul8(d, f); }, Draw8, Draw8, 14, "AdjustOpacity");
    CheckConst<u16, u8>([&](void* d, const void*, int32_t r, int32_t c, int32_t drb, int32_t) {
      // This member takes opacity on the 16-bit scale, so f * 128 supplies 0, 12800 and 32640.
      BlendNormalSlot<decltype(&RefBNAdjustOpacityDeep)>(kBNAdjustOpacityDeep)(d, r, c, drb, f * 128);
    }, [&](int d, int) { return mul16(d, f * 128); }, Draw16, Draw8, 15, "AdjustOpacityDeep");
    CheckConst<float, u8>([&](void* d, const void*, int32_t r, int32_t c, int32_t drb, int32_t) {
      BlendNormalSlot<decltype(&RefBNAdjustOpacity32)>(kBNAdjustOpacity32)(d, r, c, drb, float(f) / 255.0f);
    }, [&](float d, int) { return float(f) / 255.0f * d; }, DrawF, Draw8, 16, "AdjustOpacity32");
    CheckConst<u8, u8>([&](void* d, const void* m, int32_t r, int32_t c, int32_t drb, int32_t mrb) {
      // Here f is the value written wherever the mask reaches 128, not a weight.
      BlendNormalSlot<decltype(&RefBNThresholdBlend2)>(kBNThresholdBlend2)(f, d, m, r, c, drb, mrb);
    }, [&](int d, int m) { return m >= 128 ? f : d; }, Draw8, Draw8, 17, "ThresholdBlend2");
  }
  CheckMasked<u8, u8>(BlendNormalSlot<decltype(&RefBNThresholdBlend)>(kBNThresholdBlend),
                      [](int d, int s, int m) { return m >= 128 ? s : d; }, Draw8, Draw8, 18, "ThresholdBlend");
  CheckMasked<u8, u8>(BlendNormalSlot<decltype(&CReverseBlend)>(kBNReverseBlend),
                      [](int d, int s, int m) { return blend8(s, d, m); }, Draw8, Draw8, 19, "ReverseBlend");
  CheckMasked<u16, u8>(BlendNormalSlot<decltype(&CReverseBlend16Mask8)>(kBNReverseBlend16Mask8),
                       [](unsigned d, unsigned s, unsigned m) {
                         // The arithmetic is unsigned, so the branch on d < s keeps each
                         // difference non-negative. Adding 127 before dividing by 255 rounds to
                         // nearest: d = 0, s = 1000, m = 100 gives (155000 + 127) / 255 = 608.
                         return m == 0 ? s : m == 255 ? d : d < s ? d + ((s - d) * (255 - m) + 127) / 255
                                                                  : s + ((d - s) * m + 127) / 255;
                       }, Draw16, Draw8, 20, "ReverseBlend16Mask8");
  CheckMasked<float, u8>(BlendNormalSlot<decltype(&CReverseBlendFloatMask8)>(kBNReverseBlendFloatMask8),
                         [](float d, float s, u8 m) {
                           // The difference is multiplied by the mask first and by kInv255 last,
                           // unlike BlendConstFloatMask8. Masks of 0 and 255 return s and d
                           // themselves, so no rounding enters at the ends.
                           return m == 0 ? s : m == 255 ? d : s + ((d - s) * float(m)) * kInv255;
                         }, DrawF, Draw8, 21, "ReverseBlendFloatMask8");
}

}  // namespace

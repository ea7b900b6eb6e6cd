// BlendLighterDarkerTests.cpp - lighter colour and darker colour in RGB, CMYK and Lab.
#include "formats/kernels/blend/BNBlendModes.h"

#include "BlendPlanes.h"

#include <gtest/gtest.h>

namespace {

using namespace BNKernels;
using namespace BlendTesting;

// Three source planes, three destination planes, rows, columns and two row strides, with no mask.
// The signature comes from one reference kernel, yet it is used to call slots of 8-bit, 16-bit and
// float members alike, which works because the plane parameters are untyped pointers.
typedef decltype(&RefBNLighterColor3) Full3Proc;
typedef decltype(&RefBNLighterColor) Masked3Proc;
typedef decltype(&RefBNLighterColorCMYK) Masked4Proc;

// Holds int rather than uint8_t so that plain literals fit in braces without narrowing. EXPECT_EQ
// needs the equality operator.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// Runs one pixel through an unmasked slot. The kernel writes its answer over the destination
// bytes, so the locals dr, dg and db hold the result after the call.
Rgb BlendLighterDarkerFull8(int slot, Rgb s, Rgb d) {
  const uint8_t sr = uint8_t(s.r), sg = uint8_t(s.g), sb = uint8_t(s.b);
  uint8_t dr = uint8_t(d.r), dg = uint8_t(d.g), db = uint8_t(d.b);
  BNSlot<Full3Proc>(BNBlend, slot)(&sr, &sg, &sb, &dr, &dg, &db, 1, 1, 1, 1);
  return {dr, dg, db};
}

TEST(KernelsBlendLighterDarkerTest, EdgeCases) {
  // Walks the slot numbers as one unbroken range, so the lighter and darker enumerators have to
  // stay contiguous and in this order.
  for (int slot = kBNLighterColor; slot <= kBNDarkerColorLABDeep; ++slot) EXPECT_NE(BNBlend[slot], nullptr) << slot;
  // Pure blue has a luminance of about 0.11 * 255 = 28, below the grey's 40, so lighter keeps the
  // grey although one blue channel is far brighter. The expected Rgb sits in parentheses because
  // the macro would otherwise split it at its commas.
  EXPECT_EQ(BlendLighterDarkerFull8(kBNLighterColor3, {0, 0, 255}, {40, 40, 40}), (Rgb{40, 40, 40}));
  EXPECT_EQ(BlendLighterDarkerFull8(kBNLighterColor3, {0, 255, 0}, {40, 40, 40}), (Rgb{0, 255, 0}));
  EXPECT_EQ(BlendLighterDarkerFull8(kBNDarkerColor3, {0, 0, 255}, {40, 40, 40}), (Rgb{0, 0, 255}));
  // Red weighs 0.3 * 255 = 76.5 and (0, 128, 4) weighs 0.59 * 128 + 0.11 * 4 = 75.96, which count
  // as equal in 8 bits. A tie leaves the destination alone, so both modes must keep it whichever
  // colour is on top.
  for (int slot : {kBNLighterColor3, kBNDarkerColor3}) {
    EXPECT_EQ(BlendLighterDarkerFull8(slot, {255, 0, 0}, {0, 128, 4}), (Rgb{0, 128, 4})) << slot;
    EXPECT_EQ(BlendLighterDarkerFull8(slot, {0, 128, 4}, {255, 0, 0}), (Rgb{255, 0, 0})) << slot;
  }
  // Lab compares L alone; a mask of 128 moves each channel half-way.
  uint8_t s[3] = {200, 0, 255}, d[3] = {100, 255, 0}, half = 128, none = 0;
  auto lab = BNSlot<Masked3Proc>(BNBlend, kBNLighterColorLAB);
  lab(s, s + 1, s + 2, d, d + 1, d + 2, &none, 1, 1, 1, 1, 1);
  // Packs two channels into one comparison: 100 + 1000 * 255 holds only if a zero mask left both
  // of them alone, even though the source L of 200 would win.
  EXPECT_EQ(d[0] + 1000 * d[1], 100 + 255000);
  lab(s, s + 1, s + 2, d, d + 1, d + 2, &half, 1, 1, 1, 1, 1);
  // L goes from 100 towards 200 by 128/255, giving 150. The other two channels follow the decision
  // made on L: 255 falls to 127 and 0 rises to 128.
  EXPECT_EQ(d[0], 150);
  EXPECT_EQ(d[1], 127);
  EXPECT_EQ(d[2], 128);
  // CMYK with K = 0 on both sides: both metrics are 0.
  uint8_t c[4] = {0, 0, 0, 0}, e[4] = {200, 200, 200, 0}, full = 255;
  // K multiplies the luminance, so K = 0 makes 0 and 200 compare equal. Even under a full mask the
  // tie keeps the destination, hence 200 + 0 below.
  BNSlot<Masked4Proc>(BNBlend, kBNDarkerColorCMYK)(c, c + 1, c + 2, c + 3, e, e + 1, e + 2, e + 3, &full, 1, 1, 1, 1,
                                                   1);
  EXPECT_EQ(e[0] + e[3], 200);
}

// Expected colour for the members: act on all channels when the metric says so.
template <typename V, int kChannels, typename Metric, typename Mix>
auto Formula(bool lighter, Metric metric, Mix mix, bool masked) {
  // Captures by value, so the returned closure stays valid after Formula has returned. V is the
  // working type: int for both integer depths, float otherwise.
  return [=](const V* s, V* d, V m) {
    if (masked && m == V(0)) return;
    // Both metrics are taken before the loop below overwrites d; a metric read during the loop
    // would see a half-mixed colour.
    const auto ms = metric(s), md = metric(d);
    // The comparison is strict in both directions, so equal metrics never change the destination.
    if (!(lighter ? md < ms : ms < md)) return;
    // The unmasked float case is d + (s - d) rather than s, because rounding can make them differ:
    // with d = 1 and s = 1e-9 the sum is 0. Integers have no such loss and copy the source.
    for (int k = 0; k < kChannels; ++k) d[k] = masked ? mix(d[k], s[k], m) : (std::is_same<V, float>::value ? d[k] + (s[k] - d[k]) : s[k]);
  };
}

TEST(KernelsBlendLighterDarkerTest, MembersMatchTheirFormulas) {
  auto lum8 = [](const int* c) { return Lum8(c[0], c[1], c[2]); };
  auto lum16 = [](const int* c) { return Lum16(c[0], c[1], c[2]); };
  auto lumF = [](const float* c) { return 0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2]; };
  auto mix8 = [](int d, int s, int m) { return blend8(d, s, m); };
  auto mix16 = [](int d, int s, int m) { return blend16(d, s, m); };
  auto mixF = [](float d, float s, float m) { return d + (s - d) * m; };
  // Incremented once per check, so each one gets its own seed: 201 to 213 for lighter, 214 to 226
  // for darker. Inserting a check shifts the seeds of those after it.
  uint32_t seed = 200;
  for (const bool lighter : {true, false}) {
    // Slots are addressed as offsets from here: +0 to +2 are 8-bit, +3 to +5 16-bit and +6 to +8
    // float, each trio being masked, constant colour and unmasked. Reordering the enumerators
    // breaks these offsets.
    const int base = lighter ? kBNLighterColor : kBNDarkerColor;
    // Adapts a slot to the one plane-array signature handed to CheckColour. The inner lambda
    // copies slot, which is gone by the time the closure is called.
    auto masked3 = [&](int slot) {
      return [=](const void** s, void** d, const void* m, int32_t r, int32_t c, int32_t srb, int32_t drb, int32_t mrb) {
        BNSlot<Masked3Proc>(BNBlend, slot)(s[0], s[1], s[2], d[0], d[1], d[2], m, r, c, srb, drb, mrb);
      };
    };
    // Same adapter without a mask: the mask pointer and its stride are accepted and dropped,
    // matching the formulas built with masked = false.
    auto full3 = [&](int slot) {
      return [=](const void** s, void** d, const void*, int32_t r, int32_t c, int32_t srb, int32_t drb, int32_t) {
        BNSlot<Full3Proc>(BNBlend, slot)(s[0], s[1], s[2], d[0], d[1], d[2], r, c, srb, drb);
      };
    };
    CheckColour<uint8_t, uint8_t, 3>(masked3(base), Formula<int, 3>(lighter, lum8, mix8, true), Draw8, Draw8, ++seed,
                                     "rgb8");
    CheckColour<uint8_t, uint8_t, 3>(full3(base + 2), Formula<int, 3>(lighter, lum8, mix8, false), Draw8, Draw8,
                                     ++seed, "rgb8 full");
    CheckColour<uint16_t, uint16_t, 3>(masked3(base + 3), Formula<int, 3>(lighter, lum16, mix16, true), Draw16,
                                       Draw16, ++seed, "rgb16");
    CheckColour<uint16_t, uint16_t, 3>(full3(base + 5), Formula<int, 3>(lighter, lum16, mix16, false), Draw16, Draw16,
                                       ++seed, "rgb16 full");
    CheckColour<float, float, 3>(masked3(base + 6), Formula<float, 3>(lighter, lumF, mixF, true), DrawF, DrawF, ++seed,
                                 "float");
    CheckColour<float, float, 3>(full3(base + 8), Formula<float, 3>(lighter, lumF, mixF, false), DrawF, DrawF, ++seed,
                                 "float full");
    // Constant colours.
    const int v8[3] = {30, 200, 90}, v16[3] = {30000, 100, 16384};
    // Its luminance is 0.06 + 0.531 + 0.055 = 0.646, and v8 comes to about 137, so destinations
    // can lie on either side. A white or black constant would make one of the two modes never act.
    const float vF[3] = {0.2f, 0.9f, 0.5f};
    // Kernel and formula both ignore the source planes they are given and use v8 instead, so the
    // two sides must name the same constant. The source stride is dropped as well.
    CheckColour<uint8_t, uint8_t, 3>(
        [&](const void**, void** d, const void* m, int32_t r, int32_t c, int32_t, int32_t drb, int32_t mrb) {
          BNSlot<decltype(&RefBNLighterColor2)>(BNBlend, base + 1)(v8[0], v8[1], v8[2], d[0], d[1], d[2], m, r, c, drb,
                                                                  mrb);
        },
        [&](const int*, int* d, int m) { Formula<int, 3>(lighter, lum8, mix8, true)(v8, d, m); }, Draw8, Draw8, ++seed,
        "rgb8 constant", false);
    CheckColour<uint16_t, uint16_t, 3>(
        [&](const void**, void** d, const void* m, int32_t r, int32_t c, int32_t, int32_t drb, int32_t mrb) {
          BNSlot<decltype(&RefBNLighterColor2Deep)>(BNBlend, base + 4)(v16[0], v16[1], v16[2], d[0], d[1], d[2], m, r,
                                                                      c, drb, mrb);
        },
        [&](const int*, int* d, int m) { Formula<int, 3>(lighter, lum16, mix16, true)(v16, d, m); }, Draw16, Draw16,
        ++seed, "rgb16 constant", false);
    CheckColour<float, float, 3>(
        [&](const void**, void** d, const void* m, int32_t r, int32_t c, int32_t, int32_t drb, int32_t mrb) {
          BNSlot<decltype(&RefBNLighterColor2Float)>(BNBlend, base + 7)(vF[0], vF[1], vF[2], d[0], d[1], d[2], m, r, c,
                                                                       drb, mrb);
        },
        [&](const float*, float* d, float m) { Formula<float, 3>(lighter, lumF, mixF, true)(vF, d, m); }, DrawF, DrawF,
        ++seed, "float constant", false);

    auto masked4 = [&](int slot) {
      return [=](const void** s, void** d, const void* m, int32_t r, int32_t c, int32_t srb, int32_t drb, int32_t mrb) {
        BNSlot<Masked4Proc>(BNBlend, slot)(s[0], s[1], s[2], s[3], d[0], d[1], d[2], d[3], m, r, c, srb, drb, mrb);
      };
    };
    // The metric is luminance scaled by K, so a grey of 200 with K = 128 counts as about 100 and
    // loses to a grey of 120 with K = 255. K is also one of the four channels mixed.
    CheckColour<uint8_t, uint8_t, 4>(masked4(lighter ? kBNLighterColorCMYK : kBNDarkerColorCMYK),
                                     Formula<int, 4>(lighter, [](const int* c) { return mul8(Lum8(c[0], c[1], c[2]), c[3]); },
                                                     mix8, true),
                                     Draw8, Draw8, ++seed, "cmyk8");
    // The product is narrowed to uint16_t, which still holds the full scale of 32768, and then
    // widened to int to match V.
    CheckColour<uint16_t, uint16_t, 4>(
        masked4(lighter ? kBNLighterColorCMYKDeep : kBNDarkerColorCMYKDeep),
        Formula<int, 4>(lighter, [](const int* c) { return int(uint16_t(mul16(Lum16(c[0], c[1], c[2]), c[3]))); }, mix16,
                        true),
        Draw16, Draw16, ++seed, "cmyk16");
    // Three planes again, so the RGB adapter serves; only the metric differs. The first channel
    // decides and all three are mixed.
    CheckColour<uint8_t, uint8_t, 3>(masked3(lighter ? kBNLighterColorLAB : kBNDarkerColorLAB),
                                     Formula<int, 3>(lighter, [](const int* c) { return c[0]; }, mix8, true), Draw8,
                                     Draw8, ++seed, "lab8");
    CheckColour<uint16_t, uint16_t, 3>(masked3(lighter ? kBNLighterColorLABDeep : kBNDarkerColorLABDeep),
                                       Formula<int, 3>(lighter, [](const int* c) { return c[0]; }, mix16, true),
                                       Draw16, Draw16, ++seed, "lab16");
  }
}

}  // namespace

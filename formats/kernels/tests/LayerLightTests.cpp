// Tests of the layer blend-mode kernels of the dodge, burn, light and mix modes against plain
// transcriptions of their per-pixel formulas, their neutral constants and their edge values.
#include "formats/kernels/blend/LayerBlend.h"
#include "formats/kernels/core/BNCore.h"
#include "formats/kernels/tests/LayerBlendHarness.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace LayerTesting;

namespace {

// Compares kernels with formulas of destination d, source s and coverage a, built from the integer
// and float helpers below. Many modes scale the source's effect by the coverage first and then
// apply it, so coverage is not simply a final mix of old and new pixel. The fixture calls
// InitBottlenecks once before the tests. These then run CheckLoop over tables of kernels, watch
// CWaitFinished through a spy to see whether a kernel returned early, and feed short rows whose
// results can be worked out by hand.
int32_t Round255(int32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }
int32_t LayerLightMul16(int32_t a, int32_t b) { return (a * b + 16384) >> 15; }
// Rounds to nearest for x >= 0 only; the formulas pass magnitudes and choose between adding and
// subtracting outside.
int32_t LayerLightBy255(int32_t x, int32_t a) { return (x * a + 127) / 255; }
// Needs q > 0. The callers also make sure that n < q, which keeps the quotient within 32768: n =
// 8192 and q = 16384 give 16384.
int32_t Div16(int32_t n, int32_t q) { return int32_t((uint32_t(n) * 32768u + uint32_t(q) / 2) / uint32_t(q)); }
/// min(255, 255 n / q) rounded, 0 for n = 0.
int32_t Div8(int32_t n, int32_t q) { return n == 0 ? 0 : q <= n ? 255 : (255 * n + q / 2) / q; }
// Divides d by the complement of the already weighted source e. For d = 64 and e = 128 this is
// (255 * 64 + 63) / 127 = 129. With e = 0 the divisor is 255 and d comes back unchanged.
int32_t Dodge8(int32_t d, int32_t e) { return Div8(d, 255 - e); }
// A dodge on complements: 255 - d is divided by e. White stays white even for e = 0, since Div8
// returns 0 for n = 0; anything darker then falls to 0.
int32_t Burn8(int32_t d, int32_t e) { return 255 - Div8(255 - d, e); }
int32_t Dodge16(int32_t d, int32_t e) {
  const int32_t q = 32768 - e;
  // Black is tested first, so d = 0 stays 0 even when e = 32768 makes q zero. The comparison with
  // q then saturates before a division could exceed 32768.
  return d == 0 ? 0 : d < q ? Div16(d, q) : 32768;
}
int32_t Burn16(int32_t d, int32_t e) {
  const int32_t u = 32768 - d;
  // Mirrors Dodge16: white is tested first and survives e = 0, and u < e guards the division
  // against a zero divisor.
  return d == 32768 ? 32768 : u < e ? 32768 - Div16(u, e) : 0;
}
float DodgeF(float d, float e) {
  const float q = 1 - e;
  // Testing d >= q also covers q <= 0, so the division sees 0 < d < q.
  return d <= 0 ? 0.0f : d >= q ? 1.0f : std::clamp(d / q, 0.0f, 1.0f);
}
float BurnF(float d, float e) {
  const float u = 1 - d;
  // u >= e takes in e <= 0 as well, which leaves a positive divisor for the last arm.
  return u <= 0 ? 1.0f : u >= e ? 0.0f : std::clamp(1 - u / e, 0.0f, 1.0f);
}
// Compares with the room left before adding, so the sum is capped at 32768; Down16 does the same
// against 0.
int32_t Up16(int32_t d, int32_t k) { return k < 32768 - d ? d + k : 32768; }
int32_t Down16(int32_t d, int32_t k) { return k < d ? d - k : 0; }
int32_t Step8(int32_t k, int32_t a) {
  // A negative k gets an extra -1 so that the arithmetic shifts round it like a positive one: a =
  // 128 gives 1 for k = 1 and -1 for k = -1.
  const int32_t t = a * k + 128 - (k < 0);
  return (t + (t >> 8)) >> 8;
}
// Stretches the lower half of the source: 0 gives 0, 64 gives 128 and 127 gives 253. The factor
// 255 / 128 would reach 255 at s = 128, which the callers treat separately.
int32_t Low8(int32_t s) { return (255 * s + 64) >> 7; }
// Stretches the upper half from 0 at s = 128 to 255 at s = 255. The shifted term adds 1 from s =
// 192 up; without it the top would be 254.
int32_t High8(int32_t s) { return 2 * (s - 128) + ((s - 128) >> 6); }
// The shift rounds down after the bias, so half steps go upward in both directions: at m = 16384 a
// difference of 1 moves d by 1, a difference of -1 by 0.
int32_t Blend16(int32_t d, int32_t s, int32_t m) { return d + ((m * (s - d) + 16384) >> 15); }
int32_t LayerLightToward16M8(int32_t d, int32_t r, int32_t a) { return r > d ? d + LayerLightBy255(r - d, a) : d - LayerLightBy255(d - r, a); }
// The source slides the result between lo = min(2d, 1) and hi = max(2d - 1, 0), in units of 32768.
// For d = 24576 these are 32768 and 16384, so s = 16384 lands on 24576 and leaves d as it was. The
// end values of s return lo and hi directly.
int32_t Target16(int32_t d, int32_t s) {
  const int32_t lo = d < 16384 ? 2 * d : 32768, hi = d <= 16384 ? 0 : 2 * d - 32768;
  return s == 0 ? lo : s == 32768 ? hi : (s * hi + (32768 - s) * lo + 16384) >> 15;
}

// Arguments come in the order d, s, a. The table lambdas capture nothing, which is what lets them
// convert to this pointer type.
typedef int32_t (*Formula)(int32_t, int32_t, int32_t);
struct LayerLightMode {
  BNLayerProc kernel;
  Formula formula;
  const char* name;
};

class LayerLightTest : public ::testing::Test {
 protected:
  // Runs once for the whole suite, before its first test, so tests in this file need TEST_F to get
  // it.
  static void SetUpTestSuite() { InitBottlenecks(); }
};

TEST_F(LayerLightTest, EightBitMembersFollowTheirFormulas) {
  // Dodge and burn weight the source before the division. At a = 0 the dodge divisor is 255 and
  // the burn divisor is 255 too, so both return d without a separate mix. LinearLight subtracts 1
  // after its rounded step, which shows at partial coverage.
  const LayerLightMode modes[] = {
      {&CBlend8ColorDodge, [](int32_t d, int32_t s, int32_t a) { return Dodge8(d, Mul8(a, s)); }, "ColorDodge"},
      {&CBlend8ColorBurn, [](int32_t d, int32_t s, int32_t a) { return Burn8(d, 255 - Mul8(a, 255 - s)); },
       "ColorBurn"},
      {&CBlend8LinearDodge, [](int32_t d, int32_t s, int32_t a) { return std::min(255, d + Mul8(a, s)); },
       "LinearDodge"},
      {&CBlend8LinearBurn, [](int32_t d, int32_t s, int32_t a) { return d - std::min(d, Mul8(a, 255 - s)); },
       "LinearBurn"},
      {&CBlend8LinearLight,
       [](int32_t d, int32_t s, int32_t a) { return std::clamp(d + Step8(2 * s - 255, a) - 1, 0, 255); },
       "LinearLight"},
      {&CBlend8LinearAB, [](int32_t d, int32_t s, int32_t a) { return std::clamp(d + Step8(s - 128, a), 0, 255); },
       "LinearAB"},
      {&CBlend8VividLight,
       [](int32_t d, int32_t s, int32_t a) {
         if (s == 128) return d;
         // At full coverage the extreme sources overrule the destination. Without this line Burn8
         // would keep a white d at 255 for s = 0, and Dodge8 a black d at 0 for s = 255.
         if (a == 255 && (s == 0 || s == 255)) return s;
         return s < 128 ? Burn8(d, 255 - Mul8(a, 255 - Low8(s))) : Dodge8(d, Mul8(a, High8(s)));
       },
       "VividLight"},
      {&CBlend8PinLight,
       [](int32_t d, int32_t s, int32_t a) {
         // The lower half can just darken, down to Low8(s); the upper half can just lighten, up to
         // High8(s). s = 128 does neither.
         if (s <= 127) return d > Low8(s) ? d - Mul8(a, d - Low8(s)) : d;
         if (s >= 129) return d < High8(s) ? d + Mul8(a, High8(s) - d) : d;
         return d;
       },
       "PinLight"},
      {&CBlend8HardMix,
       [](int32_t d, int32_t s, int32_t a) {
         // Capping k at 254 keeps the divisor 255 - k at 1 or more. At full coverage it is exactly
         // 1, so any d above o jumps to 255; at a = 0, o is 0 and the divisor 255, which returns
         // d.
         const int32_t k = Mul8(a, 254), o = Mul8(k, 255 - s);
         return d > o ? Div8(d - o, 255 - k) : 0;
       },
       "HardMix"},
      {&CLinearHeightBlend,
       [](int32_t d, int32_t s, int32_t a) {
         // The two limits switch together at d = 128: d = 127 gives 254 and 0, d = 128 gives 255
         // and 1.
         const int32_t lo = d >= 128 ? 255 : 2 * d, hi = d >= 128 ? 2 * d - 255 : 0;
         const int32_t t = s == 0 ? lo : s == 255 ? hi : Round255(hi * s + lo * (255 - s));
         // Both products share one rounding, and as the weights add up to 255 the result stays
         // within a byte.
         return Round255(t * a + d * (255 - a));
       },
       "LinearHeight"},
  };
  uint32_t seed = 400;
  for (const LayerLightMode& m : modes) CheckLoop<uint8_t, uint8_t>(m.kernel, m.formula, ++seed, m.name);
}

TEST_F(LayerLightTest, SixteenBitMembersFollowTheirFormulas) {
  // The 16M8 group: samples up to 32768 with coverage up to 255, so weighting divides by 255
  // instead of shifting.
  const LayerLightMode m8[] = {
      {&CBlend16M8ColorDodge, [](int32_t d, int32_t s, int32_t a) { return Dodge16(d, LayerLightBy255(s, a)); }, "ColorDodge"},
      {&CBlend16M8ColorBurn, [](int32_t d, int32_t s, int32_t a) { return Burn16(d, 32768 - LayerLightBy255(32768 - s, a)); },
       "ColorBurn"},
      {&CBlend16M8LinearDodge, [](int32_t d, int32_t s, int32_t a) { return Up16(d, LayerLightBy255(s, a)); }, "LinearDodge"},
      {&CBlend16M8LinearBurn, [](int32_t d, int32_t s, int32_t a) { return Down16(d, LayerLightBy255(32768 - s, a)); },
       "LinearBurn"},
      {&CBlend16M8LinearLight,
       [](int32_t d, int32_t s, int32_t a) {
         // Each arm passes a non-negative amount to a saturating helper. The doubling happens
         // before the division, so just one rounding takes place.
         return s <= 16384 ? Down16(d, (2 * a * (16384 - s) + 127) / 255) : Up16(d, LayerLightBy255(2 * s - 32768, a));
       },
       "LinearLight"},
      {&CBlend16M8LinearAB,
       [](int32_t d, int32_t s, int32_t a) {
         // The same split at 16384 as LinearLight, but with the distance undoubled, so the source
         // moves d half as far.
         return s <= 16384 ? Down16(d, LayerLightBy255(16384 - s, a)) : Up16(d, LayerLightBy255(s - 16384, a));
       },
       "LinearAB"},
      {&CBlend16M8VividLight,
       [](int32_t d, int32_t s, int32_t a) {
         if (s == 16384) return d;
         // Full coverage is 255 here although the samples end at 32768; as in the 8-bit form, the
         // extreme sources replace d.
         if (a == 255 && (s == 0 || s == 32768)) return s;
         return s < 16384 ? Burn16(d, 32768 - LayerLightBy255(32768 - 2 * s, a)) : Dodge16(d, LayerLightBy255(2 * s - 32768, a));
       },
       "VividLight"},
      {&CBlend16M8PinLight,
       [](int32_t d, int32_t s, int32_t a) {
         const int32_t t = s <= 16384 ? 2 * s : 2 * s - 32768;
         // The comparison depends on the half: a lower source acts where d is above t, an upper
         // one where d is below it. Elsewhere d is kept.
         return (s <= 16384 ? d > t : d < t) ? LayerLightToward16M8(d, t, a) : d;
       },
       "PinLight"},
      {&CBlend16M8HardMix,
       [](int32_t d, int32_t s, int32_t a) {
         // At a = 255, k is 254 and t = (32768 + 127) / 255 = 129. Unlike the 8-bit form this
         // leaves a short ramp: d up to o gives 0, the next 128 values rise, and from o + 129 the
         // result is 32768.
         const int32_t k = Mul8(a, 254), o = LayerLightBy255(32768 - s, k), t = (32768 * (255 - k) + 127) / 255;
         return d <= o ? 0 : d - o < t ? Div16(d - o, t) : 32768;
       },
       "HardMix"},
      {&CBlend16M8LinearHeight,
       [](int32_t d, int32_t s, int32_t a) {
         // Converts coverage to the 32768 scale with an exact top: 255 * 257 + 1 = 65536, halved
         // to 32768, while 128 becomes 16448.
         const int32_t w = (a * 257 + 1) >> 1;
         return (Target16(d, s) * w + (32768 - w) * d + 16384) >> 15;
       },
       "LinearHeight"},
  };
  // The same modes with coverage up to 32768; products are rounded by LayerLightMul16 or Blend16
  // instead of LayerLightBy255.
  const LayerLightMode m16[] = {
      {&CBlend16M16ColorDodge, [](int32_t d, int32_t s, int32_t a) { return Dodge16(d, LayerLightMul16(a, s)); }, "ColorDodge"},
      {&CBlend16M16ColorBurn, [](int32_t d, int32_t s, int32_t a) { return Burn16(d, 32768 - LayerLightMul16(a, 32768 - s)); },
       "ColorBurn"},
      {&CBlend16M16LinearDodge, [](int32_t d, int32_t s, int32_t a) { return Up16(d, LayerLightMul16(a, s)); }, "LinearDodge"},
      {&CBlend16M16LinearBurn, [](int32_t d, int32_t s, int32_t a) { return Down16(d, LayerLightMul16(a, 32768 - s)); },
       "LinearBurn"},
      {&CBlend16M16LinearLight,
       [](int32_t d, int32_t s, int32_t a) {
         return s <= 16384 ? Down16(d, LayerLightMul16(a, 32768 - 2 * s)) : Up16(d, LayerLightMul16(a, 2 * s - 32768));
       },
       "LinearLight"},
      {&CBlend16M16LinearAB,
       [](int32_t d, int32_t s, int32_t a) {
         return s <= 16384 ? Down16(d, LayerLightMul16(a, 16384 - s)) : Up16(d, LayerLightMul16(a, s - 16384));
       },
       "LinearAB"},
      {&CBlend16M16VividLight,
       [](int32_t d, int32_t s, int32_t a) {
         if (s == 16384) return d;
         // The full-coverage test has to use 32768 in this group.
         if (a == 32768 && (s == 0 || s == 32768)) return s;
         return s < 16384 ? Burn16(d, 32768 - LayerLightMul16(a, 32768 - 2 * s)) : Dodge16(d, LayerLightMul16(2 * s - 32768, a));
       },
       "VividLight"},
      {&CBlend16M16PinLight,
       [](int32_t d, int32_t s, int32_t a) {
         const int32_t t = s <= 16384 ? 2 * s : 2 * s - 32768;
         return (s <= 16384 ? t < d : d < t) ? Blend16(d, t, a) : d;
       },
       "PinLight"},
      {&CBlend16M16HardMix,
       [](int32_t d, int32_t s, int32_t a) {
         // The factor 32639 is 32768 - 129, so t is at least 129 and the ramp at full coverage is
         // as wide as in the 16M8 form.
         const int32_t k = (a * 32639 + 16384) >> 15, o = LayerLightMul16(k, 32768 - s), t = 32768 - k;
         return d <= o ? 0 : d - o < t ? Div16(d - o, t) : 32768;
       },
       "HardMix"},
      {&CBlend16M16LinearHeight, [](int32_t d, int32_t s, int32_t a) { return Blend16(d, Target16(d, s), a); },
       "LinearHeight"},
  };
  uint32_t seed = 500;
  for (const LayerLightMode& m : m8) CheckLoop<uint16_t, uint8_t>(m.kernel, m.formula, ++seed, m.name);
  for (const LayerLightMode& m : m16) CheckLoop<uint16_t, uint16_t>(m.kernel, m.formula, ++seed, m.name);
}

TEST_F(LayerLightTest, FloatMembersFollowTheirFormulas) {
  CheckLoop<float, float>(
      &CBlend32M32ColorDodge, [](float d, float s, float a) { return DodgeF(d, a * s); }, 601, "32ColorDodge");
  CheckLoop<float, float>(
      &CBlend32M32ColorBurn, [](float d, float s, float a) { return BurnF(d, 1 - (1 - s) * a); }, 602,
      "32ColorBurn");
  // No upper limit is applied, so float results may pass 1; linear burn below does stop at 0.
  CheckLoop<float, float>(
      &CBlend32M32LinearDodge, [](float d, float s, float a) { return d + a * s; }, 603, "32LinearDodge");
  CheckLoop<float, float>(
      &CBlend32M32LinearBurn,
      [](float d, float s, float a) {
        const float k = (1 - s) * a;
        return d <= k ? 0.0f : d - k;
      },
      604, "32LinearBurn");
  CheckLoop<float, float>(
      &CBlend32M32LinearHeight,
      [](float d, float s, float a) {
        const float lo = std::min(2 * d, 1.0f), hi = 2 * d > 1 ? 2 * d - 1 : 0.0f;
        // The end values of s return lo or hi without interpolating, so a rounding error in lo +
        // (hi - lo) * s cannot show there.
        const float t = s <= 0 ? lo : s == 1.0f ? hi : lo + (hi - lo) * s;
        return d + (t - d) * a;
      },
      605, "32LinearHeight");
}

// A null source with the mode's neutral constant returns before CWaitFinished;
// a source whose samples are all neutral still runs.
TEST_F(LayerLightTest, NeutralConstantsReturnAtOnce) {
  // Records the calls of CWaitFinished, so an empty log means that the kernel returned before its
  // loop.
  Spies<kWaitId> wait;
  uint8_t d8[4] = {1, 2, 3, 4}, s8[4] = {0, 0, 0, 0};
  const struct {
    BNLayerProc kernel;
    uint32_t constant;
  } neutral8[] = {{&CBlend8ColorDodge, 0},   {&CBlend8LinearDodge, 0}, {&CBlend8ColorBurn, 255},
                  {&CBlend8LinearBurn, 255}, {&CBlend8LinearLight, 128}, {&CBlend8LinearAB, 128},
                  {&CBlend8VividLight, 128}, {&CBlend8PinLight, 128}};
  for (const auto& k : neutral8) {
    // The bits of 0x300 lie above the low byte, turning 128 into 896. The kernels must still see
    // the neutral value, so they have to look at the low byte alone.
    LayerBlendParams p = Block(nullptr, d8, nullptr, 1, 4, 1, 1, 255, k.constant | 0x300);
    Calls().clear();
    k.kernel(&p);
    EXPECT_TRUE(Calls().empty()) << (&k - neutral8);
  }
  uint16_t d16[4] = {1, 2, 3, 4};
  const struct {
    BNLayerProc kernel;
    uint32_t constant;
  } neutral16[] = {{&CBlend16M8ColorDodge, 0},      {&CBlend16M16LinearDodge, 0},  {&CBlend16M8ColorBurn, 32768},
                   {&CBlend16M16LinearBurn, 32768}, {&CBlend16M8LinearLight, 16384}, {&CBlend16M16LinearAB, 16384},
                   {&CBlend16M16VividLight, 16384}, {&CBlend16M8PinLight, 16384}};
  for (const auto& k : neutral16) {
    LayerBlendParams p = Block(nullptr, d16, nullptr, 1, 4, 2, 1, 255, k.constant);
    Calls().clear();
    k.kernel(&p);
    EXPECT_TRUE(Calls().empty()) << (&k - neutral16);
  }
  float df[2] = {0.5f, 0.5f};
  for (auto k : {std::make_pair(&CBlend32M32ColorDodge, 0.0f), std::make_pair(&CBlend32M32LinearBurn, 1.0f)}) {
    // One row of two pixels without source or mask; the second member of the pair is the neutral
    // constant, 0 for dodge and 1 for burn.
    const LayerBlendParamsFloat p{3, 1, 2, nullptr, 8, 4, k.second, df, 8, 4, nullptr, nullptr, 8, 4, 255};
    Calls().clear();
    k.first(&p);
    EXPECT_TRUE(Calls().empty());
  }
  // Hard mix and linear height have no neutral test; a neutral source plane runs.
  for (BNLayerProc kernel : {&CBlend8HardMix, &CLinearHeightBlend}) {
    LayerBlendParams p = Block(nullptr, d8, nullptr, 1, 4, 1, 1, 255, 0);
    Calls().clear();
    kernel(&p);
    EXPECT_EQ(1u, Calls().size());
  }
  LayerBlendParams p = Block(s8, d8, nullptr, 1, 4, 1, 1, 255);
  Calls().clear();
  CBlend8ColorDodge(&p);
  EXPECT_EQ(1u, Calls().size());
}

// Applies one source value to a whole row of destinations and returns the row. Values travel as
// int32_t so that expected lists can be written and compared directly.
std::vector<int32_t> LayerLightRun8(BNLayerProc kernel, int32_t s, int32_t opacity, std::vector<int32_t> d) {
  std::vector<uint8_t> dst(d.begin(), d.end());
  const uint8_t src[1] = {uint8_t(s)};
  LayerBlendParams p = Block(src, dst.data(), nullptr, 1, int(d.size()), 1, 1, opacity);
  // A zero step keeps the kernel on the single source sample for each pixel.
  p.srcStep = 0;
  kernel(&p);
  return std::vector<int32_t>(dst.begin(), dst.end());
}
// Runs without a mask at opacity 255, so the same helper serves the 16M8 and the 16M16 kernels.
std::vector<int32_t> Run16(BNLayerProc kernel, int32_t s, std::vector<int32_t> d) {
  std::vector<uint16_t> dst(d.begin(), d.end());
  const uint16_t src[1] = {uint16_t(s)};
  LayerBlendParams p = Block(src, dst.data(), nullptr, 1, int(d.size()), 2, 1, 255);
  p.srcStep = 0;
  kernel(&p);
  return std::vector<int32_t>(dst.begin(), dst.end());
}

TEST_F(LayerLightTest, EdgeValues) {
  typedef std::vector<int32_t> V;
  // Black divided by a zero complement stays 0, while every positive value saturates. The burn
  // line below is the mirror image with white surviving.
  EXPECT_EQ(V({0, 255, 255, 255}), LayerLightRun8(&CBlend8ColorDodge, 255, 255, {0, 1, 128, 255}));
  EXPECT_EQ(V({0, 0, 0, 255}), LayerLightRun8(&CBlend8ColorBurn, 0, 255, {0, 1, 254, 255}));
  EXPECT_EQ(V({0, 32768, 32768}), Run16(&CBlend16M16ColorDodge, 32768, {0, 1, 30000}));
  EXPECT_EQ(V({0, 32768, 32768}), Run16(&CBlend16M8ColorDodge, 32768, {0, 1, 30000}));
  EXPECT_EQ(V({50, 0, 255}), LayerLightRun8(&CBlend8LinearLight, 128, 255, {50, 0, 255}));
  // At opacity 100 the step for s = 128 is (100 + 128) >> 8 = 0, and the subtracted 1 turns 50
  // into 49. At opacity 255 the step is 1 and cancels it.
  EXPECT_EQ(V({49}), LayerLightRun8(&CBlend8LinearLight, 128, 100, {50}));
  for (int32_t o : {1, 100, 255}) EXPECT_EQ(V({0, 50, 255}), LayerLightRun8(&CBlend8LinearAB, 128, o, {0, 50, 255}));
  EXPECT_EQ(V({0, 0}), LayerLightRun8(&CBlend8VividLight, 0, 255, {255, 17}));
  EXPECT_EQ(V({255, 255}), LayerLightRun8(&CBlend8VividLight, 255, 255, {0, 17}));
  // One opacity level below full the replacement rule no longer applies, so plain burn keeps white
  // and, on the next line, plain dodge keeps black.
  EXPECT_EQ(V({255}), LayerLightRun8(&CBlend8VividLight, 0, 254, {255}));
  EXPECT_EQ(V({0}), LayerLightRun8(&CBlend8VividLight, 255, 254, {0}));
  EXPECT_EQ(V({0}), Run16(&CBlend16M8VividLight, 0, {32768}));
  EXPECT_EQ(V({32768}), Run16(&CBlend16M16VividLight, 32768, {0}));
  // Hard mix at full coverage is a threshold at mul8(254, 255 - s).
  for (int32_t s : {0, 100, 200, 255}) {
    V d, expected;
    // All 256 destinations are tried. For s = 100 the limit is Mul8(254, 155) = 154, so values
    // from 155 up become 255.
    for (int32_t v = 0; v < 256; ++v) d.push_back(v), expected.push_back(v > Mul8(254, 255 - s) ? 255 : 0);
    EXPECT_EQ(expected, LayerLightRun8(&CBlend8HardMix, s, 255, d)) << s;
  }
  // 128 is close enough to the middle that rounding returns these values: d = 100 gives
  // Round255(200 * 127) = 100.
  EXPECT_EQ(V({100, 200, 0, 255}), LayerLightRun8(&CLinearHeightBlend, 128, 255, {100, 200, 0, 255}));

  float d[3] = {0.9f, 0.1f, 0.0f}, s[3] = {0.5f, 0.5f, 0.25f};
  LayerBlendParamsFloat p{3, 1, 3, s, 12, 4, 0.0f, d, 12, 4, nullptr, nullptr, 12, 4, 255};
  CBlend32M32LinearDodge(&p);
  // 0.9 + 0.5 is about 1.4, which confirms that linear dodge does not clamp.
  EXPECT_GT(d[0], 1.0f);
  // Three burns are needed to bring the first pixel from about 1.4 to the floor, as each takes off
  // 0.5. The others reach 0 earlier and must stay there.
  CBlend32M32LinearBurn(&p);
  CBlend32M32LinearBurn(&p);
  CBlend32M32LinearBurn(&p);
  for (float v : d) EXPECT_GE(v, 0.0f);
}

}  // namespace

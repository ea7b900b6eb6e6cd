// Tests of the layer blend-mode kernels of the classic separable modes: per-pixel results against plain
// transcriptions, constant shortcuts and which kernel each dispatcher hands a case to.
#include "formats/kernels/blend/BNBlendModes.h"
#include "formats/kernels/blend/LayerBlend.h"
#include "formats/kernels/memory/BNMemory.h"
#include "formats/kernels/tests/LayerBlendHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace LayerTesting;

namespace {

// Compares blend kernels with per-pixel formulas by handing CheckLoop a kernel and a function of
// destination d, source s and coverage a. The formulas work in 0 to 255 for 8-bit, 0 to 32768 for
// 16-bit and 0 to 1 for float samples, and the helpers below carry the rounding of the integer
// scales. A filter given to CheckLoop leaves out layouts that a dispatcher sends elsewhere; the
// routing test covers those cases by recording calls and reading Calls(). The remaining tests pin
// constants that return early and samples that sit on a branch limit.
int32_t LayerClassicMul16(int32_t a, int32_t b) { return (a * b + 16384) >> 15; }
// Adding 127 before the division rounds to nearest for x >= 0. A negative x would be truncated
// toward zero after the bias and round differently, so callers pass magnitudes and add or subtract
// the result themselves.
int32_t By255(int32_t x, int32_t a) { return (x * a + 127) / 255; }
// Both products are summed before the single rounding, so v and d share one error. The weights add
// up to 32768, which keeps the sum at or below 2^30 plus the bias and inside int32_t.
int32_t Mix16(int32_t d, int32_t v, int32_t a) { return (v * a + (32768 - a) * d + 16384) >> 15; }
// The distance is scaled as a magnitude and the direction chosen outside. With d = 100, r = 0, a =
// 128, By255 gives 12927 / 255 = 50 and the result is 50.
int32_t Toward16M8(int32_t d, int32_t r, int32_t a) { return r > d ? d + By255(r - d, a) : d - By255(d - r, a); }
int32_t Blend8(int32_t d, int32_t s, int32_t m) {
  // The extra -1 makes negative steps round like positive ones under the arithmetic shift. For m =
  // 128 a difference of +1 gives step 1; a difference of -1 gives t = -1 and step -1, where
  // without the correction t would be 0 and the pixel would not move.
  const int32_t t = m * (s - d) + 128 - (s < d ? 1 : 0);
  return d + ((t + (t >> 8)) >> 8);
}
// The branch is taken on the destination: below 16384 the source is multiplied by 2d, from 16384
// up the complements are multiplied. For d = 24576 and s = 16384 this is 32768 -
// LayerClassicMul16(16384, 16384) = 24576, so a half source leaves d alone.
int32_t Overlay16(int32_t d, int32_t s) {
  return d < 16384 ? LayerClassicMul16(s, 2 * d) : 32768 - LayerClassicMul16(32768 - s, 2 * (32768 - d));
}
// Here the source picks the branch. Above 16384 it screens d with 2s - 32768, so the result is at
// or above d, while the multiply branch stays at or below d. The 16M8 hard-light formula relies on
// this to pass non-negative distances to By255.
int32_t HardLight16(int32_t d, int32_t s) {
  return s <= 16384 ? LayerClassicMul16(2 * s, d) : d + (2 * s - 32768) - LayerClassicMul16(d, 2 * s - 32768);
}
// Returns the signed change to d at full coverage, not the blended value, so callers test its sign
// before scaling it. At s = 16384 the factor 32768 - 2s is 0 and so is the change.
int32_t SoftMove16(int32_t d, int32_t s) {
  if (s <= 16384) return -LayerClassicMul16(LayerClassicMul16(d, 32768 - d), 32768 - 2 * s);
  // The cubic and the square root meet at d = 8192: h = 0.25 gives 0.5 from both. Since c is not
  // below h over the whole range, adding 0.5 before the cast on the next line rounds to nearest.
  const double h = d / 32768.0, c = d > 8192 ? std::sqrt(h) : ((16 * h - 12) * h + 4) * h;
  return LayerClassicMul16(2 * s - 32768, int32_t((c - h) * 32768.0 + 0.5));
}

// For kernels whose own loop handles every layout, including the plain ones.
const auto kAll = [](const Layout&) { return true; };
/// Layouts that the dispatchers hand to their general loop.
const auto kNotPlain = [](const Layout& l) { return !l.Plain(); };

TEST(LayerClassicTest, EightBitLoopsFollowTheirFormulas) {
  // The loop entry is checked on all layouts, the dispatcher on the non-plain ones. A null
  // dispatcher skips that second check: hard light gets its own call after the table, and
  // exclusion already has its CBlend8Exclusion entry in the loop column.
  struct Mode {
    BNLayerProc loop, dispatcher;
    int32_t (*formula)(int32_t, int32_t, int32_t);
    const char* name;
  };
  // The order matters for one entry: the separate hard-light check below fetches its formula as
  // modes[3].
  const Mode modes[] = {
      {&CStandardBlend8Multiply, &CBlend8Multiply,
       [](int32_t d, int32_t s, int32_t a) { return d - Mul8(Mul8(255 - s, d), a); }, "Multiply"},
      {&CStandardBlend8Screen, &CBlend8Screen,
       [](int32_t d, int32_t s, int32_t a) { return d + Mul8(Mul8(s, 255 - d), a); }, "Screen"},
      {&CStandardBlend8Overlay, &CBlend8Overlay,
       [](int32_t d, int32_t s, int32_t a) {
         // 510 - 2 * d is twice the complement of d, so the upper branch is a screen. The split
         // lies between d = 127 and d = 128, which keeps both doubled factors at or below 254.
         const int32_t r = d < 128 ? Mul8(s, 2 * d) : 255 - Mul8(255 - s, 510 - 2 * d);
         // The distance to r is scaled as a magnitude in either direction, so the multiplication
         // gets no negative operand.
         return r < d ? d - Mul8(a, d - r) : d + Mul8(a, r - d);
       },
       "Overlay"},
      {&CStandardBlend8HardLight, nullptr,
       [](int32_t d, int32_t s, int32_t a) {
         // The two weights are not symmetric. s = 0 gives the full 255, s = 128 gives 0, but s =
         // 255 reaches just 254, which is why a white source over black ends at 254 in the edge
         // test.
         return s < 128 ? d - Mul8(a, Mul8(255 - 2 * s, d)) : d + Mul8(a, Mul8(2 * s - 256, 255 - d));
       },
       "HardLight"},
      {&CStandardBlend8SoftLight, &CBlend8SoftLight,
       [](int32_t d, int32_t s, int32_t a) {
         // The destination indexes a table of changes, and the distance of s from the middle
         // scales the entry. At s = 128 the weight is 0, so d stays as it is whatever the table
         // holds.
         return s < 128 ? d - Mul8(a, Mul8(255 - 2 * s, BurnMidtonesDeltas[d]))
                        : d + Mul8(a, Mul8(2 * s - 256, DodgeMidtonesDeltas[d]));
       },
       "SoftLight"},
      {&CStandardBlend8Difference, &CBlend8Difference,
       [](int32_t d, int32_t s, int32_t a) { return std::abs(d - Mul8(a, s)); }, "Difference"},
      {&CStandardBlend8Darken, &CBlend8Darken,
       [](int32_t d, int32_t s, int32_t a) { return s < d ? d - Mul8(a, d - s) : d; }, "Darken"},
      {&CStandardBlend8Lighten, &CBlend8Lighten,
       [](int32_t d, int32_t s, int32_t a) { return s > d ? d + Mul8(a, s - d) : d; }, "Lighten"},
      {&CStandardBlend8Threshold, &CBlend8Threshold, [](int32_t d, int32_t s, int32_t a) { return a >= 128 ? s : d; },
       "Threshold"},
      {&CBlend8Exclusion, nullptr,
       [](int32_t d, int32_t s, int32_t a) {
         // The product is rounded once and then subtracted twice, which is not the same as
         // rounding the doubled product. For s = 255, p equals d and the target becomes 255 - d.
         const int32_t p = Mul8(s, d);
         return Blend8(d, d + (s - p) - p, a);
       },
       "Exclusion"},
  };
  // Each CheckLoop call gets its own seed. The table uses 101 to 118, below the 120 of the
  // hard-light call that follows.
  uint32_t seed = 100;
  for (const Mode& m : modes) {
    CheckLoop<uint8_t, uint8_t>(m.loop, m.formula, kAll, ++seed, m.name);
    // Plain layouts are left out because the dispatchers pass several of them to other kernels,
    // which the routing test checks by slot.
    if (m.dispatcher) CheckLoop<uint8_t, uint8_t>(m.dispatcher, m.formula, kNotPlain, ++seed, m.name);
  }
  // The hard-light dispatcher with a source loops like its general loop.
  CheckLoop<uint8_t, uint8_t>(
      &CBlend8HardLight, modes[3].formula, [](const Layout& l) { return !l.Plain() && !l.constant; }, 120,
      "CBlend8HardLight");
}

TEST(LayerClassicTest, SixteenBitLoopsFollowTheirFormulas) {
  struct Mode {
    BNLayerProc kernel;
    int32_t (*formula)(int32_t, int32_t, int32_t);
    // True for kernels that pass some plain cases on to other kernels; it selects the kNotPlain
    // filter in the final loop. The m8 entries are all false, and their loop uses kAll without
    // reading the flag.
    bool dispatcher;
    const char* name;
  };
  // Coverage here runs from 0 to 255 while the samples run from 0 to 32768. Exclusion differs from
  // its neighbours: it divides a signed product without a rounding term, so small steps vanish
  // toward zero.
  const Mode m8[] = {
      {&CBlend16M8Multiply, [](int32_t d, int32_t s, int32_t a) { return d - By255(d - LayerClassicMul16(d, s), a); }, false,
       "16M8Multiply"},
      {&CBlend16M8Screen, [](int32_t d, int32_t s, int32_t a) { return d + By255(s - LayerClassicMul16(d, s), a); }, false,
       "16M8Screen"},
      {&CBlend16M8Overlay, [](int32_t d, int32_t s, int32_t a) { return Toward16M8(d, Overlay16(d, s), a); }, false,
       "16M8Overlay"},
      {&CBlend16M8HardLight,
       [](int32_t d, int32_t s, int32_t a) {
         const int32_t m = HardLight16(d, s);
         // The direction follows from the source, not from comparing m with d. This is valid
         // because the multiply branch cannot raise d and the screen branch cannot lower it.
         return s <= 16384 ? d - By255(d - m, a) : d + By255(m - d, a);
       },
       false, "16M8HardLight"},
      {&CBlend16M8SoftLight,
       [](int32_t d, int32_t s, int32_t a) {
         const int32_t t = SoftMove16(d, s);
         return t >= 0 ? d + By255(t, a) : d - By255(-t, a);
       },
       false, "16M8SoftLight"},
      {&CBlend16M8Difference, [](int32_t d, int32_t s, int32_t a) { return Toward16M8(d, std::abs(s - d), a); },
       false, "16M8Difference"},
      {&CBlend16M8Exclusion,
       [](int32_t d, int32_t s, int32_t a) { return d + (a * ((s - LayerClassicMul16(s, d)) - LayerClassicMul16(s, d))) / 255; }, false,
       "16M8Exclusion"},
      {&CBlend16M8Darken, [](int32_t d, int32_t s, int32_t a) { return s < d ? d - By255(d - s, a) : d; }, false,
       "16M8Darken"},
      {&CBlend16M8Lighten, [](int32_t d, int32_t s, int32_t a) { return s > d ? d + By255(s - d, a) : d; }, false,
       "16M8Lighten"},
      {&CBlend16M8Threshold, [](int32_t d, int32_t s, int32_t a) { return a >= 128 ? s : d; }, false,
       "16M8Threshold"},
  };
  // Coverage now has the 0 to 32768 range of the samples, so weighting is a shift by 15 and the
  // threshold moves from 128 to 16384.
  const Mode m16[] = {
      {&CBlend16M16Multiply, [](int32_t d, int32_t s, int32_t a) { return Mix16(d, LayerClassicMul16(d, s), a); }, true,
       "16M16Multiply"},
      {&CBlend16M16Screen, [](int32_t d, int32_t s, int32_t a) { return Mix16(d, d + s - LayerClassicMul16(d, s), a); }, true,
       "16M16Screen"},
      {&CBlend16M16Overlay, [](int32_t d, int32_t s, int32_t a) { return Mix16(d, Overlay16(d, s), a); }, false,
       "16M16Overlay"},
      {&CBlend16M16SoftLight,
       [](int32_t d, int32_t s, int32_t a) {
         const int32_t t = SoftMove16(d, s);
         // Negating t first makes darkening and lightening round alike, as a right shift of a
         // negative product would round downward.
         return t >= 0 ? d + ((a * t + 16384) >> 15) : d - ((a * -t + 16384) >> 15);
       },
       false, "16M16SoftLight"},
      {&CBlend16M16Difference, [](int32_t d, int32_t s, int32_t a) { return Mix16(d, std::abs(s - d), a); }, false,
       "16M16Difference"},
      {&CBlend16M16Exclusion,
       [](int32_t d, int32_t s, int32_t a) {
         const int32_t step = (s - LayerClassicMul16(s, d)) - LayerClassicMul16(s, d);
         // Subtracting 1 for a negative step sends exact halves away from zero. With a = 16384 a
         // step of 1 gives 1, and a step of -1 gives -1 >> 15 = -1; without the correction it
         // would give 0.
         return d + ((a * step + (step < 0 ? -1 : 0) + 16384) >> 15);
       },
       false, "16M16Exclusion"},
      {&CBlend16M16Darken, [](int32_t d, int32_t s, int32_t a) { return s < d ? Mix16(d, s, a) : d; }, true,
       "16M16Darken"},
      {&CBlend16M16Lighten, [](int32_t d, int32_t s, int32_t a) { return s > d ? Mix16(d, s, a) : d; }, true,
       "16M16Lighten"},
      {&CBlend16M16Threshold, [](int32_t d, int32_t s, int32_t a) { return a >= 16384 ? s : d; }, false,
       "16M16Threshold"},
  };
  uint32_t seed = 200;
  for (const Mode& m : m8) CheckLoop<uint16_t, uint8_t>(m.kernel, m.formula, kAll, ++seed, m.name);
  for (const Mode& m : m16)
    CheckLoop<uint16_t, uint16_t>(m.kernel, m.formula, m.dispatcher ? kNotPlain : kAll, ++seed, m.name);
  // Only constant layouts are excluded: with a source this kernel loops itself, even for plain
  // ones, while a constant is turned into a multiply or screen call.
  CheckLoop<uint16_t, uint16_t>(
      &CBlend16M16HardLight, [](int32_t d, int32_t s, int32_t a) { return Mix16(d, HardLight16(d, s), a); },
      [](const Layout& l) { return !l.constant; }, 230, "16M16HardLight");
}

TEST(LayerClassicTest, FloatLoopsFollowTheirFormulas) {
  CheckLoop<float, float>(
      &CBlend32M32Multiply, [](float d, float s, float a) { return d + ((d * s) - d) * a; }, kNotPlain, 301,
      "32Multiply");
  CheckLoop<float, float>(
      &CBlend32M32Overlay,
      [](float d, float s, float a) {
        // The second arm is 1 - 2(1 - s)(1 - d) with the factors grouped differently. d = 0.5
        // belongs to this arm.
        const float r = d < 0.5f ? (d * s) * 2.0f : (1.0f - s) * ((1.0f - d) * -2.0f) + 1.0f;
        return d + (r - d) * a;
      },
      kAll, 302, "32Overlay");
  CheckLoop<float, float>(
      &CBlend32M32Difference, [](float d, float s, float a) { return d + (std::fabs(s - d) - d) * a; }, kAll, 303,
      "32Difference");
  CheckLoop<float, float>(
      &CBlend32M32Darken, [](float d, float s, float a) { return s < d ? d + (s - d) * a : d; }, kNotPlain, 304,
      "32Darken");
  CheckLoop<float, float>(
      &CBlend32M32Lighten, [](float d, float s, float a) { return s > d ? d + (s - d) * a : d; }, kNotPlain, 305,
      "32Lighten");
  // The weight selects rather than mixes: from 0.5 up the source replaces the pixel, below that d
  // is kept.
  CheckLoop<float, float>(
      &CBlend32M32Threshold, [](float d, float s, float a) { return a >= 0.5f ? s : d; }, kAll, 306, "32Threshold");
}

// Which kernel each dispatcher calls for the cases 0 to 7 (4 with a source, 2
// with a mask, 1 below full opacity), with a constant that no shortcut takes.
TEST(LayerClassicTest, DispatchersHandEachCaseToTheirKernel) {
  // A slot must be listed here for its call to show up in Calls(), so a new expected number in the
  // tables below needs an entry too. Rectangle steps are offset by 1000 to keep them apart from
  // blend slots.
  Spies<1, 7, 8, 10, 11, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 41, 47, 48, 49, 50, 52, 56, 57, 58, 59, 68, 69, 70, 71,
        78, 141, 142, 143, 144, 145, 146, 147, 148, 149, 167, 193, 194, 196, 245, 256, 257, 259, 260, 273, 285, 289,
        290, 1000 + kBNStepSetRect, 1000 + kBNStepMoveRect, kWaitId>
      spies;
  // L means that the kernel reached CWaitFinished in its own loop instead of handing the case to
  // another slot.
  const int L = kWaitId, Fill = 1000 + kBNStepSetRect, Move = 1000 + kBNStepMoveRect;
  struct Route {
    BNLayerProc kernel;
    int depth;
    int expected[8];
  };
  // The column is the case number, so case 5, a source without mask at opacity 200, expects slot
  // 56 for multiply. Threshold has the same fill in cases 0 and 1 and the same move in cases 4 and
  // 5, because 200 and 255 both pass its limit of 128.
  const Route routes[] = {
      {&CBlend8Multiply, 1, {1, 1, 23, 23, 24, 56, 22, 141}},
      {&CBlend8Screen, 1, {142, 142, 26, 26, 27, 57, 25, 142}},
      {&CBlend8Overlay, 1, {143, 143, 48, 143, 49, 58, 47, 143}},
      {&CBlend8HardLight, 1, {78, 78, 78, 78, 52, 59, 50, 144}},
      {&CBlend8SoftLight, 1, {145, 145, 69, 145, 70, 71, 68, 145}},
      {&CBlend8Difference, 1, {146, 146, 146, 146, 41, 146, 146, 146}},
      {&CBlend8Darken, 1, {147, 147, 8, 147, 29, 147, 7, 147}},
      {&CBlend8Lighten, 1, {148, 148, 11, 148, 28, 148, 10, 148}},
      {&CBlend8Threshold, 1, {Fill, Fill, 31, 149, Move, Move, 30, 149}},
      {&CBlend16M16Multiply, 2, {193, 193, L, L, 194, 256, 259, L}},
      {&CBlend16M16Screen, 2, {L, L, L, L, L, 257, 260, L}},
      {&CBlend16M16Darken, 2, {L, L, L, L, 196, L, L, L}},
      {&CBlend16M16Lighten, 2, {L, L, L, L, 245, L, L, L}},
      {&CBlend16M16HardLight, 2, {167, 167, 167, 167, L, L, L, L}},
  };
  uint8_t buffer[64] = {}, mask[64] = {};
  for (const Route& r : routes)
    for (int c = 0; c < 8; ++c) {
      // The case bits choose source, mask and opacity in turn. The mask depth follows the sample
      // depth, so the 16-bit rows run with 16-bit masks.
      LayerBlendParams p = Block(c & 4 ? buffer : nullptr, buffer, c & 2 ? mask : nullptr, 2, 3, r.depth, r.depth,
                                 c & 1 ? 200 : 255, r.depth == 1 ? 100 : 10000);
      // The log grows across calls, so it has to be emptied before each kernel runs.
      Calls().clear();
      r.kernel(&p);
      // ASSERT stops the test here when nothing was recorded; the next line would otherwise index
      // an empty list.
      ASSERT_EQ(1u, Calls().size()) << "route " << (&r - routes) << " case " << c;
      EXPECT_EQ(r.expected[c], Calls()[0].slot) << "route " << (&r - routes) << " case " << c;
    }

  const struct {
    BNLayerProcFloat kernel;
    int expected[8];
  } floats[] = {{&CBlend32M32Multiply, {273, 273, L, L, 285, L, L, L}},
                {&CBlend32M32Darken, {L, L, L, L, 289, L, L, L}},
                {&CBlend32M32Lighten, {L, L, L, L, 290, L, L, L}}};
  float fbuffer[16] = {}, fmask[16] = {};
  for (const auto& r : floats)
    for (int c = 0; c < 8; ++c) {
      // Two rows of three floats with 16 row bytes and 4-byte steps fit the 16-element arrays. The
      // constant 0.3f is neutral for none of the three modes.
      const LayerBlendParamsFloat p{3,      2,   3, c & 4 ? fbuffer : nullptr, 16, 4, 0.3f, fbuffer, 16, 4, nullptr,
                                    c & 2 ? fmask : nullptr, 16,  4, uint32_t(c & 1 ? 200 : 255)};
      Calls().clear();
      r.kernel(&p);
      ASSERT_EQ(1u, Calls().size());
      EXPECT_EQ(r.expected[c], Calls()[0].slot) << "float case " << c;
    }
}

// A global, because a slot holds a plain function pointer and SeeConstant therefore cannot capture
// a local variable.
uint32_t gSeenConstant;
void SeeConstant(const LayerBlendParams* p) { gSeenConstant = p->srcConstant; }

TEST(LayerClassicTest, HardLightWithAConstantRunsScreenOrMultiplyOnACopy) {
  SlotSwap screen(BNBlend, kBNBlend8Screen, &SeeConstant);
  uint8_t dst[16] = {};
  LayerBlendParams p = Block(nullptr, dst, nullptr, 1, 4, 1, 1, 255, 200);
  gSeenConstant = 0;
  CBlend8HardLight(&p);
  // 2 * 200 - 256 = 144: a constant in the upper half is stretched to the weight of a screen.
  EXPECT_EQ(144u, gSeenConstant);
  // The caller's block still holds 200, so the rescaled constant must not be written back into it.
  EXPECT_EQ(200u, p.srcConstant);
  {
    SlotSwap multiply(BNBlend, kBNBlend8Multiply, &SeeConstant);
    p.srcConstant = 100;
    CBlend8HardLight(&p);
    // 2 * 100 = 200: a constant in the lower half is doubled and goes to the multiply slot.
    EXPECT_EQ(200u, gSeenConstant);
  }
  SlotSwap screen16(BNBlend, kBNBlend16M16Screen, &SeeConstant);
  p.srcConstant = 20000;
  CBlend16M16HardLight(&p);
  // 2 * 20000 - 32768 = 7232, the 16-bit form of the screen rescaling.
  EXPECT_EQ(7232u, gSeenConstant);
}

TEST(LayerClassicTest, ConstantShortcuts) {
  uint8_t dst[8];
  // Refills the row before each run with 1, 31, up to 211. No start value is 0 or 255, so an
  // untouched row cannot be confused with a cleared or a filled one.
  const auto run = [&](BNLayerProc kernel, uint32_t constant, int32_t opacity, const uint8_t* mask = nullptr) {
    for (int i = 0; i < 8; ++i) dst[i] = uint8_t(30 * i + 1);
    LayerBlendParams p = Block(nullptr, dst, mask, 1, 8, 1, 1, opacity, constant);
    kernel(&p);
    return std::vector<uint8_t>(dst, dst + 8);
  };
  const std::vector<uint8_t> unchanged = {1, 31, 61, 91, 121, 151, 181, 211};
  const uint8_t half[8] = {128, 128, 128, 128, 128, 128, 128, 128};
  EXPECT_EQ(unchanged, run(&CBlend8Multiply, 255, 255));
  EXPECT_EQ(std::vector<uint8_t>(8, 0), run(&CBlend8Multiply, 0, 255));
  EXPECT_EQ(unchanged, run(&CBlend8Screen, 0, 255));
  EXPECT_EQ(std::vector<uint8_t>(8, 255), run(&CBlend8Screen, 255, 255));
  // 128 is the neutral constant of overlay and soft light; the half mask shows that the row also
  // stays put under partial coverage.
  EXPECT_EQ(unchanged, run(&CBlend8Overlay, 128, 255, half));
  EXPECT_EQ(unchanged, run(&CBlend8SoftLight, 128, 255, half));
  EXPECT_EQ(unchanged, run(&CBlend8Darken, 255, 255));
  EXPECT_EQ(std::vector<uint8_t>(8, 0), run(&CBlend8Darken, 0, 255));
  EXPECT_EQ(unchanged, run(&CBlend8Lighten, 0, 255));
  EXPECT_EQ(std::vector<uint8_t>(8, 255), run(&CBlend8Lighten, 255, 255));
  EXPECT_EQ(unchanged, run(&CBlend8Exclusion, 0, 255));
  EXPECT_EQ(unchanged, run(&CBlend8Difference, 100, 1));  // mul8(100, 1) = 0
  // Opacity 127 lies just under the threshold limit of 128, so the constant 7 is not written.
  EXPECT_EQ(unchanged, run(&CBlend8Threshold, 7, 127));

  // Shortcuts return before the general loop's CWaitFinished.
  Spies<kWaitId> wait;
  uint16_t d16[4] = {1, 2, 3, 4};
  const struct {
    BNLayerProc kernel;
    uint32_t constant;
    // Whether the kernel is expected to enter its loop. Overlay with 16384 separates the two
    // families: the 16M16 kernel returns early, the 16M8 kernel still loops.
    bool loops;
  } deep[] = {{&CBlend16M16Overlay, 16384, false}, {&CBlend16M8Overlay, 16384, true},
              {&CBlend16M8Exclusion, 0, false},    {&CBlend16M16Exclusion, 0, false},
              {&CBlend16M16Difference, 0, false},  {&CBlend16M16Multiply, 32768, false},
              {&CBlend16M16Screen, 0, false},      {&CBlend16M16Darken, 32768, false},
              {&CBlend16M16Lighten, 0, false}};
  for (const auto& k : deep) {
    // Opacity 200 shows that these constants return early below full opacity as well.
    LayerBlendParams p = Block(nullptr, d16, nullptr, 1, 4, 2, 1, 200, k.constant);
    Calls().clear();
    k.kernel(&p);
    EXPECT_EQ(k.loops ? 1u : 0u, Calls().size()) << (&k - deep);
  }
  float f[2] = {0.25f, 0.75f};
  LayerBlendParamsFloat fp{3, 1, 2, nullptr, 8, 4, 1.0f, f, 8, 4, nullptr, nullptr, 8, 4, 255};
  Calls().clear();
  CBlend32M32Multiply(&fp);
  // The neutral constant differs by mode: 1 for the multiply just run, 0 for difference.
  fp.srcConstant = 0.0f;
  CBlend32M32Difference(&fp);
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(0.25f, f[0]);
}

TEST(LayerClassicTest, EdgeValues) {
  uint8_t s[3] = {255, 128, 0}, d[3] = {0, 77, 0};
  LayerBlendParams p = Block(s, d, nullptr, 1, 3, 1, 1, 255);
  CStandardBlend8HardLight(&p);
  // White over black gives 254 because the weight is 2 * 255 - 256; s = 128 has weight 0 and keeps
  // 77.
  EXPECT_EQ((std::vector<uint8_t>{254, 77, 0}), std::vector<uint8_t>(d, d + 3));

  uint8_t ds[2] = {50, 200}, hundred[2] = {100, 100}, m128[2] = {128, 128};
  p = Block(hundred, ds, m128, 1, 2, 1, 1, 255);
  CStandardBlend8Difference(&p);
  // Coverage scales the source before the subtraction: 100 at 128 becomes 50, so |50 - 50| = 0 and
  // |200 - 50| = 150. Mixing toward |s - d| would have left the first pixel at 50.
  EXPECT_EQ((std::vector<uint8_t>{0, 150}), std::vector<uint8_t>(ds, ds + 2));

  uint8_t white[3] = {255, 255, 255}, dx[3] = {0, 100, 255};
  p = Block(white, dx, nullptr, 1, 3, 1, 1, 255);
  CBlend8Exclusion(&p);
  EXPECT_EQ((std::vector<uint8_t>{255, 155, 0}), std::vector<uint8_t>(dx, dx + 3));

  uint16_t one[1] = {1}, full[1] = {32768};
  // The mask is needed for this case: coverage 128 gives -128 / 255 = 0, whereas full coverage
  // would give -1 and change the pixel.
  p = Block(one, full, m128, 1, 1, 2, 1, 255);
  CBlend16M8Exclusion(&p);
  EXPECT_EQ(32768, full[0]);  // the step -1 truncates to 0

  // Adjacent mask values on both sides of the limit: 128 copies the source, 127 keeps the
  // destination.
  uint8_t m[2] = {128, 127}, src[2] = {9, 9}, dt[2] = {1, 1};
  p = Block(src, dt, m, 1, 2, 1, 1, 255);
  CStandardBlend8Threshold(&p);
  EXPECT_EQ((std::vector<uint8_t>{9, 1}), std::vector<uint8_t>(dt, dt + 2));
  uint16_t m16[2] = {16384, 16383}, s16[2] = {9, 9}, d16[2] = {1, 1};
  p = Block(s16, d16, m16, 1, 2, 2, 2, 255);
  CBlend16M16Threshold(&p);
  EXPECT_EQ((std::vector<uint16_t>{9, 1}), std::vector<uint16_t>(d16, d16 + 2));

  // Without a mask the 16-bit threshold copies at opacity 128 even with interleaved steps.
  uint16_t is[8] = {5, 0, 6, 0, 7, 0, 8, 0}, id[8] = {};
  p = Block(is, id, nullptr, 1, 4, 2, 1, 127);
  // Steps count bytes, so 4 skips one 16-bit sample between pixels, and four pixels span the eight
  // elements.
  p.srcStep = p.dstStep = 4;
  CBlend16M8Threshold(&p);
  EXPECT_EQ(0, id[0]);
  p.opacity = 128;
  CBlend16M8Threshold(&p);
  EXPECT_EQ((std::vector<uint16_t>{5, 0, 6, 0, 7, 0, 8, 0}), std::vector<uint16_t>(id, id + 8));

  uint16_t half[1] = {16384}, dd[3] = {100, 8192, 30000};
  p = Block(half, dd, nullptr, 1, 3, 2, 1, 255);
  // A step of 0 reuses the single source sample for every pixel of the row.
  p.srcStep = 0;
  CBlend16M8SoftLight(&p);
  EXPECT_EQ((std::vector<uint16_t>{100, 8192, 30000}), std::vector<uint16_t>(dd, dd + 3));

  float fs[1] = {0.25f}, fd[1] = {0.5f};
  LayerBlendParamsFloat fp{3, 1, 1, fs, 4, 4, 0.0f, fd, 4, 4, nullptr, nullptr, 4, 4, 255};
  CBlend32M32Overlay(&fp);  // the screen half at d = 0.5: 0.75 * -1 + 1
  EXPECT_EQ(0.25f, fd[0]);
}

}  // namespace

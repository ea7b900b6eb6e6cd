// Tests of the dodge, burn, saturate and desaturate tool kernels: tones against their formulas at 8 and
// 16 bits, the 8-bit entries' choice between reference kernel and general loop, and the wrappers.
#include "formats/kernels/blend/BNBlendModes.h"
#include "formats/kernels/blend/LayerBlend.h"
#include "formats/kernels/core/BNCore.h"
#include "formats/kernels/tests/LayerBlendHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace LayerTesting;

namespace {

// Product of two values where 32768 stands for one, rounded to nearest; even 32768 * 32768 plus
// the rounding term fits int32_t.
int32_t LayerToolMul16(int32_t a, int32_t b) { return (a * b + 16384) >> 15; }

// Tones of an 8-bit destination d at coverage a.
int32_t DodgeHighlights(int32_t d, int32_t, int32_t a) { return std::min(255, (DBSlope[a] * d) >> 15); }
// Applies the highlight gain to the distance from white, so white itself stays put. At full
// coverage 200 lies 55 below white, the distance grows to 109, and 146 remains.
int32_t BurnInShadows(int32_t d, int32_t, int32_t a) {
  const int32_t k = (DBSlope[a] * (255 - d)) >> 15;
  return k > 254 ? 0 : 255 - k;
}
int32_t DodgeMidtones(int32_t d, int32_t, int32_t a) { return d + Mul8(a, DodgeMidtonesDeltas[d]); }
int32_t BurnInMidtones(int32_t d, int32_t, int32_t a) { return d - Mul8(a, BurnMidtonesDeltas[d]); }
// Pulls the value halfway towards 128 at full coverage. The halved distance is rounded down, so
// 129 stays where it is.
int32_t Desaturate(int32_t d, int32_t, int32_t a) {
  return d >= 128 ? d - Mul8(a, (d - 128) >> 1) : d + Mul8(a, (128 - d) >> 1);
}

// Spreads coverage 0..32768 over the 8-bit slope table and interpolates. Coverage 16384 falls
// midway between entries 127 and 128; at 32768 the index is 255 with no fraction, so entry 256 is
// not read.
uint32_t Gain(int32_t a) {
  const int32_t x = 255 * a, i = x >> 15, f = x & 32767;
  return f ? DBSlope[i] + ((f * (DBSlope[i + 1] - DBSlope[i]) + 16384) >> 15) : DBSlope[i];
}

/// The source fields are ignored: a block whose source points nowhere still works.
template <BNLayerProc Kernel>
void WithWildSource(const LayerBlendParams* p) {
  // The source pointer is replaced in a copy because the incoming block is const. As a template,
  // this gives each kernel its own plain function pointer that fits BNLayerProc.
  LayerBlendParams q = *p;
  q.src = reinterpret_cast<const void*>(uintptr_t(16));
  Kernel(&q);
}

TEST(LayerToolTest, TonesFollowTheirFormulas) {
  struct Tone {
    BNLayerProc entry, loop;
    int32_t (*formula)(int32_t, int32_t, int32_t);
    const char* name;
  };
  // Desaturate has no entry here, so just its loop is compared over the layouts; EdgeValues runs
  // its entry on a few values.
  const Tone tones[] = {
      {&WithWildSource<&CBlend8DodgeHighlights>, &WithWildSource<&CStandardBlend8DodgeHilights>, &DodgeHighlights,
       "DodgeHighlights"},
      {&WithWildSource<&CBlend8DodgeMidtones>, &WithWildSource<&CStandardBlend8DodgeMidtones>, &DodgeMidtones,
       "DodgeMidtones"},
      {&WithWildSource<&CBlend8BurnInMidtones>, &WithWildSource<&CStandardBlend8BurnInMidtones>, &BurnInMidtones,
       "BurnInMidtones"},
      {&WithWildSource<&CBlend8BurnInShadows>, &WithWildSource<&CStandardBlend8BurnInShadows>, &BurnInShadows,
       "BurnInShadows"},
      {nullptr, &WithWildSource<&CStandardBlend8Desaturate>, &Desaturate, "Desaturate"},
  };
  uint32_t seed = 700;
  for (const Tone& t : tones) {
    // Layouts with a constant source are left out, since the wrapper overwrites the source pointer
    // anyway. Raising the seed gives each run different data.
    CheckLoop<uint8_t, uint8_t>(t.loop, t.formula, [](const Layout& l) { return !l.constant; }, ++seed, t.name);
    // The entries: the reference kernel (mask value as coverage) or the loop, with the same results.
    if (t.entry)
      CheckLoop<uint8_t, uint8_t>(t.entry, t.formula, [](const Layout& l) { return !l.constant; }, ++seed, t.name);
  }

  const struct {
    BNLayerProc kernel;
    int32_t (*formula)(int32_t, int32_t, int32_t);
    const char* name;
  } deep[] = {
      {&WithWildSource<&CBlend16M16DodgeHighlights>,
       [](int32_t d, int32_t, int32_t a) {
         // The product is taken as unsigned because a gain near 65536 times 32768 comes close to
         // 2^31. Anything from 2^30 up would shift to at least 32768, so it saturates there.
         const uint32_t v = Gain(a) * uint32_t(d);
         return v < (1u << 30) ? int32_t(v >> 15) : 32768;
       },
       "16DodgeHighlights"},
      {&WithWildSource<&CBlend16M16BurnInShadows>,
       [](int32_t d, int32_t, int32_t a) {
         const uint32_t v = Gain(a) * uint32_t(32768 - d);
         return v < (1u << 30) ? 32768 - int32_t(v >> 15) : 0;
       },
       "16BurnInShadows"},
      {&WithWildSource<&CBlend16M16DodgeMidtones>,
       [](int32_t d, int32_t, int32_t a) {
         // A cubic replaces the square root in the darkest quarter, where the root is too steep.
         // Both give 0.5 at x = 0.25, so the curve has no jump at d = 8192.
         const double x = d / 32768.0, lifted = d > 8192 ? std::sqrt(x) : ((16 * x - 12) * x + 4) * x;
         // The lifted curve does not fall below x on 0..1, so adding 0.5 before the truncating
         // conversion rounds to nearest.
         return d + ((a * int32_t((lifted - x) * 32768.0 + 0.5) + 16384) >> 15);
       },
       "16DodgeMidtones"},
      {&WithWildSource<&CBlend16M16BurnInMidtones>,
       [](int32_t d, int32_t, int32_t a) { return d - LayerToolMul16(a, LayerToolMul16(d, 32768 - d)); }, "16BurnInMidtones"},
      {&WithWildSource<&CBlend16M16Desaturate>,
       [](int32_t d, int32_t, int32_t a) {
         return d >= 16384 ? d - LayerToolMul16(a, (d - 16384) >> 1) : d + LayerToolMul16(a, (16384 - d) >> 1);
       },
       "16Desaturate"},
  };
  for (const auto& t : deep)
    CheckLoop<uint16_t, uint16_t>(t.kernel, t.formula, [](const Layout& l) { return !l.constant; }, ++seed, t.name);
}

TEST(LayerToolTest, EntriesPickTheReferenceKernelOnlyForMaskedOpaquePackedRows) {
  // Slots 150 to 154 hold the general loops. The wait function is watched as well, so a call to it
  // would raise the count checked below.
  Spies<kBNDodgeHighlights, kBNDodgeMidtones, kBNBurnInMidtones, kBNBurnInShadows, kBNGrayDesaturate, 150, 151, 152,
        153, 154, kWaitId>
      spies;
  const struct {
    BNLayerProc entry;
    int reference, loop;
  } entries[] = {{&CBlend8DodgeHighlights, kBNDodgeHighlights, 150},
                 {&CBlend8DodgeMidtones, kBNDodgeMidtones, 151},
                 {&CBlend8BurnInMidtones, kBNBurnInMidtones, 152},
                 {&CBlend8BurnInShadows, kBNBurnInShadows, 153},
                 {&CBlend8Desaturate, kBNGrayDesaturate, 154}};
  uint8_t dst[64] = {}, mask[64] = {};
  for (const auto& e : entries)
    for (int variant = 0; variant < 5; ++variant) {
      // Variant 0 keeps the block as built and must reach the reference kernel. Each other variant
      // breaks one condition: opacity, row direction, presence of a mask, or packed mask samples.
      LayerBlendParams p = Block(nullptr, dst, mask, 2, 3, 1, 1, 255);
      if (variant == 1) p.opacity = 254;
      if (variant == 2) p.dstRowBytes = -16;
      if (variant == 3) p.mask = nullptr;
      if (variant == 4) p.maskStep = 2;
      Calls().clear();
      e.entry(&p);
      ASSERT_EQ(1u, Calls().size());  // the entries never call CWaitFinished themselves
      EXPECT_EQ(variant == 0 ? e.reference : e.loop, Calls()[0].slot) << variant;
    }
}

TEST(LayerToolTest, EdgeValues) {
  // Takes the pixels by value and returns them, so each expectation starts from fresh data. The
  // uniform mask acts as the coverage, and the packed layout sends the entries to their reference
  // kernels.
  const auto run = [](BNLayerProc kernel, std::vector<uint8_t> d, uint8_t mask = 255) {
    std::vector<uint8_t> m(d.size(), mask);
    LayerBlendParams p = Block(nullptr, d.data(), m.data(), 1, int(d.size()), 1, 1, 255);
    kernel(&p);
    return d;
  };
  typedef std::vector<uint8_t> V;
  EXPECT_EQ(V({199, 253, 255, 255, 0}), run(&CBlend8DodgeHighlights, {100, 127, 128, 200, 0}));
  // At coverage 1 the gain adds less than one step to 100, and truncation drops it.
  EXPECT_EQ(V({100, 255}), run(&CBlend8DodgeHighlights, {100, 255}, 1));
  EXPECT_EQ(V({146, 255}), run(&CBlend8BurnInShadows, {200, 255}));
  EXPECT_EQ(V({0, 255}), run(&CBlend8DodgeMidtones, {0, 255}));
  EXPECT_EQ(V({0, 255, 64}), run(&CBlend8BurnInMidtones, {0, 255, 128}));
  // From 255 the halved distance is 127 >> 1 = 63, and from 0 it is 128 >> 1 = 64. The loop on the
  // next line must agree with the entry.
  EXPECT_EQ(V({192, 64, 128}), run(&CBlend8Desaturate, {255, 0, 128}));
  EXPECT_EQ(V({192, 64, 128}), run(&CStandardBlend8Desaturate, {255, 0, 128}));

  const auto run16 = [](BNLayerProc kernel, std::vector<uint16_t> d) {
    LayerBlendParams p = Block(nullptr, d.data(), nullptr, 1, int(d.size()), 2, 2, 255);
    kernel(&p);
    return d;
  };
  typedef std::vector<uint16_t> W;
  // The gain at full coverage is slightly below 2, so 16384 ends one short of full scale while
  // 16385 already saturates.
  EXPECT_EQ(W({32767, 32768, 0}), run16(&CBlend16M16DodgeHighlights, {16384, 16385, 0}));
  EXPECT_EQ(W({0, 32768, 16384}), run16(&CBlend16M16DodgeMidtones, {0, 32768, 8192}));
}

TEST(LayerToolTest, WrappersRunAClassicModeOnACopy) {
  std::mt19937 rng(77);
  uint8_t mask[64];
  for (auto& m : mask) m = uint8_t(rng());
  for (int32_t opacity : {255, 100}) {
    uint8_t a[64], b[64];
    for (int i = 0; i < 64; ++i) a[i] = b[i] = uint8_t(rng());
    // The source pointer and the constant 9 are decoys: the wrapper has to replace both with its
    // own constant.
    LayerBlendParams p = Block(a + 5, a, mask, 4, 16, 1, 1, opacity, 9);
    const LayerBlendParams saved = p;
    CBlend8DodgeShadows(&p);
    // The caller's block must come back byte for byte, which is why the wrapper makes its changes
    // on a copy.
    EXPECT_EQ(0, memcmp(&saved, &p, sizeof p));
    LayerBlendParams q = Block(nullptr, b, mask, 4, 16, 1, 1, opacity, 128);
    CBlend8Screen(&q);
    EXPECT_EQ(0, memcmp(a, b, 64));
  }

  uint32_t seen = 0;
  // The probes are plain static functions and cannot capture, so they report through a static
  // pointer to the local result.
  static uint32_t* sSeen;
  sSeen = &seen;
  struct Probe {
    // Packs two facts into one number: the constant in the low bits and, in bit 31, whether a
    // source pointer was still set. The second probe uses bit 30 for a source equal to the
    // destination.
    static void Fn(const LayerBlendParams* p) { *sSeen = p->srcConstant | (p->src ? 0x80000000u : 0u); }
    static void Source(const LayerBlendParams* p) { *sSeen = uint32_t(p->srcStep) | (p->src == p->dst ? 0x40000000u : 0); }
  };
  uint16_t d[16] = {};
  LayerBlendParams p = Block(d, d + 8, nullptr, 1, 2, 2, 2, 255, 5);
  // A destination step of 6 against a source step of 2 shows which one the saturate wrappers pass
  // on as the source step.
  p.dstStep = 6;
  {
    SlotSwap s(BNBlend, kBNBlend8Multiply, &Probe::Fn);
    CBlend8BurnInHighlights(&p);
    // The exact value also proves that the source pointer was cleared, as bit 31 would otherwise
    // be set.
    EXPECT_EQ(127u, seen);
  }
  {
    SlotSwap s(BNBlend, kBNBlend16M16Screen, &Probe::Fn);
    CBlend16M16DodgeShadows(&p);
    EXPECT_EQ(16384u, seen);
  }
  {
    SlotSwap s(BNBlend, kBNBlend16M16Multiply, &Probe::Fn);
    CBlend16M16BurnInHighlights(&p);
    // The constant here is one below the 16384 used for dodging, just as the 8-bit pair is 127 and
    // 128.
    EXPECT_EQ(16383u, seen);
  }
  {
    SlotSwap s(BNBlend, kBNBlend8HardLight, &Probe::Source);
    CBlend8Saturate(&p);
    // Bit 30 plus 6: the destination serves as its own source, with the destination's step.
    EXPECT_EQ(0x40000006u, seen);
  }
  {
    SlotSwap s(BNBlend, kBNBlend16M16HardLight, &Probe::Source);
    CBlend16M16Saturate(&p);
    EXPECT_EQ(0x40000006u, seen);
  }
}

}  // namespace

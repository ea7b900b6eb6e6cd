// Tests of the layer blend parameter block, its entry checks and dispatch, and the normal, gamma,
// custom-table and test modes.
#include "formats/kernels/blend/BNBlendModes.h"
#include "formats/kernels/blend/LayerBlend.h"
#include "formats/kernels/core/BNCore.h"
#include "formats/kernels/memory/BNMemory.h"
#include "formats/kernels/tests/LayerBlendHarness.h"

#include <stddef.h>

#include <gtest/gtest.h>

#include <algorithm>

using namespace LayerTesting;

namespace {

// Divides by 255 with rounding but without a divide: folding t >> 8 back in corrects for the shift
// by 8, which divides by 256. For d = 10, s = 20, m = 255, t is 2550 + 128 = 2678 and (2678 + 10)
// >> 8 is 10, so the result is exactly s. When s < d, t can be negative and the shifts have to
// round down.
int32_t LayerNormalBlend8(int32_t d, int32_t s, int32_t m) {
  const int32_t t = m * (s - d) + 128 - (s < d ? 1 : 0);
  return d + ((t + (t >> 8)) >> 8);
}
// The two directions are split because integer division truncates towards zero. With the dividend
// kept non-negative, adding 127 rounds to nearest both upwards and downwards. Coverage a runs to
// 255 here, while d and r may reach 32768.
int32_t Blend16M8(int32_t d, int32_t r, int32_t a) {
  return r > d ? d + ((r - d) * a + 127) / 255 : d - ((d - r) * a + 127) / 255;
}
// The weights a and 32768 - a add up to 32768, so for samples in 0..32768 the sum stays within
// 2^30 plus the rounding term and fits int32_t.
int32_t LayerNormalMix16(int32_t d, int32_t v, int32_t a) { return (v * a + (32768 - a) * d + 16384) >> 15; }

// The numbers assume 8-byte pointers: columns ends at byte 12, yet src starts at 16 because a
// pointer needs 8-byte alignment. Adding, removing or reordering a field shifts everything after
// it and fails here.
TEST(LayerBlockTest, KeepsTheInterfaceFieldOrderWithWidePointers) {
  EXPECT_EQ(0u, offsetof(LayerBlendParams, version));
  EXPECT_EQ(4u, offsetof(LayerBlendParams, rows));
  EXPECT_EQ(8u, offsetof(LayerBlendParams, columns));
  EXPECT_EQ(16u, offsetof(LayerBlendParams, src));
  EXPECT_EQ(24u, offsetof(LayerBlendParams, srcRowBytes));
  EXPECT_EQ(28u, offsetof(LayerBlendParams, srcStep));
  EXPECT_EQ(32u, offsetof(LayerBlendParams, srcConstant));
  EXPECT_EQ(40u, offsetof(LayerBlendParams, dst));
  EXPECT_EQ(48u, offsetof(LayerBlendParams, dstRowBytes));
  EXPECT_EQ(52u, offsetof(LayerBlendParams, dstStep));
  EXPECT_EQ(56u, offsetof(LayerBlendParams, mask));
  EXPECT_EQ(64u, offsetof(LayerBlendParams, maskRowBytes));
  EXPECT_EQ(68u, offsetof(LayerBlendParams, maskStep));
  EXPECT_EQ(72u, offsetof(LayerBlendParams, opacity));
  EXPECT_EQ(80u, offsetof(LayerBlendParams, modeData));
  EXPECT_EQ(88u, offsetof(LayerBlendParams, gammaTableA));
  EXPECT_EQ(96u, offsetof(LayerBlendParams, gammaTableB));
  EXPECT_EQ(104u, offsetof(LayerBlendParams, gammaTableC));
  EXPECT_EQ(112u, offsetof(LayerBlendParams, reserved));
  EXPECT_EQ(120u, sizeof(LayerBlendParams));

  // The float block places modeData before mask, the reverse of the integer block, so one block
  // type cannot be read as the other. EdgeValues fills the float block by position and depends on
  // this order.
  EXPECT_EQ(16u, offsetof(LayerBlendParamsFloat, src));
  EXPECT_EQ(32u, offsetof(LayerBlendParamsFloat, srcConstant));
  EXPECT_EQ(40u, offsetof(LayerBlendParamsFloat, dst));
  EXPECT_EQ(56u, offsetof(LayerBlendParamsFloat, modeData));
  EXPECT_EQ(64u, offsetof(LayerBlendParamsFloat, mask));
  EXPECT_EQ(72u, offsetof(LayerBlendParamsFloat, maskRowBytes));
  EXPECT_EQ(76u, offsetof(LayerBlendParamsFloat, maskStep));
  EXPECT_EQ(80u, offsetof(LayerBlendParamsFloat, opacity));

  // Three 4-byte fields with no padding; the tests below initialise them by position as scale,
  // offset, operation.
  EXPECT_EQ(12u, sizeof(CustomCalcParams));
  EXPECT_EQ(4u, offsetof(CustomCalcParams, offset));
  EXPECT_EQ(8u, offsetof(CustomCalcParams, operation));
}

// The slots are written as plain numbers, so moving a kernel fails here even if its named constant
// moves with it. The casts are needed because the table stores a single generic function pointer
// type.
TEST(LayerBlockTest, TheTableHoldsTheKernelsInTheirSlots) {
  EXPECT_EQ(reinterpret_cast<BNProc>(&CBlend8Normal), BNBlend[77]);
  EXPECT_EQ(reinterpret_cast<BNProc>(&CBlend8CustomTable), BNBlend[101]);
  EXPECT_EQ(reinterpret_cast<BNProc>(&CBlend8TestHook), BNBlend[113]);
  EXPECT_EQ(reinterpret_cast<BNProc>(&CBlend16M8Normal), BNBlend[116]);
  EXPECT_EQ(reinterpret_cast<BNProc>(&CBlend8NormalGamma), BNBlend[125]);
  EXPECT_EQ(reinterpret_cast<BNProc>(&CBlend16M8NormalGamma), BNBlend[126]);
  EXPECT_EQ(reinterpret_cast<BNProc>(&CStandardBlend8Normal), BNBlend[140]);
  EXPECT_EQ(reinterpret_cast<BNProc>(&CBlend16M8CustomTable), BNBlend[162]);
  EXPECT_EQ(reinterpret_cast<BNProc>(&CBlend16M16Normal), BNBlend[163]);
  EXPECT_EQ(reinterpret_cast<BNProc>(&CBlend16M16NormalGamma), BNBlend[172]);
  EXPECT_EQ(reinterpret_cast<BNProc>(&CBlend16M16CustomTable), BNBlend[184]);
  EXPECT_EQ(reinterpret_cast<BNProc>(&CBlend32M32Normal), BNBlend[272]);
  EXPECT_EQ(reinterpret_cast<BNProc>(&CBlend32M32CustomTable), BNBlend[321]);
}

// Every kernel of a depth with blocks that rule out work: nothing changes,
// and CWaitFinished is not reached.
TEST(LayerBlockTest, RejectedBlocksChangeNothing) {
  // A valid scale is used on purpose: a zero scale is refused by itself and would hide whether the
  // spoiled field was what stopped the custom kernels.
  static const CustomCalcParams calc = {1000, 0, 0};
  static const uint8_t table[65536] = {};
  const BNLayerProc kernels[] = {&CBlend8Normal,          &CBlend16M8Normal,      &CBlend16M16Normal,
                                 &CBlend8NormalGamma,     &CBlend16M8NormalGamma, &CBlend16M16NormalGamma,
                                 &CBlend8CustomTable,     &CBlend16M8CustomTable, &CBlend16M16CustomTable,
                                 &CBlend8TestHook};
  uint8_t src[64], dst[64], mask[64];
  memset(src, 200, sizeof src);
  memset(mask, 255, sizeof mask);
  // The spy takes the place of the wait function in the core table, so a kernel that reaches it
  // leaves an entry in Calls().
  SlotSpy<0, void (*)(void)> wait(BNCore, kBNWaitFinished);
  Calls().clear();
  for (BNLayerProc kernel : kernels) {
    for (int variant = 0; variant < 6; ++variant) {
      memset(dst, 7, sizeof dst);
      // Block and destination are rebuilt for each variant, so exactly one field is spoiled at a
      // time and damage from an earlier kernel cannot carry over.
      LayerBlendParams p = Block(src, dst, mask, 2, 4, 1, 1, 255, 200);
      // modeData has two meanings: the 8-bit custom kernel reads a 65536-byte lookup table, while
      // the deeper ones read a CustomCalcParams.
      p.modeData = kernel == &CBlend8CustomTable ? static_cast<const void*>(table) : &calc;
      switch (variant) {
        // Version 3 is what the float blocks in these tests carry, so an integer kernel has to
        // turn it away.
        case 0: p.version = 3; break;
        case 1: p.opacity = 0; break;
        // The check of dst below cannot fail in this variant; what counts is that the kernel
        // returns without writing through the null pointer.
        case 2: p.dst = nullptr; break;
        case 3: p.rows = 0; break;
        case 4: p.columns = 0; break;
        case 5: p.opacity = 0x100; break;  // only the low byte counts
      }
      kernel(&p);
      for (uint8_t v : dst) ASSERT_EQ(7, v) << "variant " << variant;
    }
  }
  EXPECT_TRUE(Calls().empty());

  float fsrc[4] = {1, 1, 1, 1}, fdst[4] = {0, 0, 0, 0};
  for (BNLayerProcFloat kernel : {&CBlend32M32Normal, &CBlend32M32CustomTable}) {
    LayerBlendParamsFloat p{};
    // The remaining fields are valid, so the version alone must stop the float kernels. Had they
    // run, source 1 over destination 0 would have left 1 in each sample.
    p.version = 2;
    p.rows = 1;
    p.columns = 4;
    p.src = fsrc;
    p.srcStep = 4;
    p.dst = fdst;
    p.dstStep = 4;
    p.opacity = 255;
    p.modeData = &calc;
    kernel(&p);
    for (float v : fdst) EXPECT_EQ(0.0f, v);
  }
}

// A negative count has to behave like an empty loop. Converted to unsigned, -2 rows would become
// 4294967294 and the kernel would run far past the 64-byte buffers.
TEST(LayerBlockTest, NegativeCountsPassTheChecksButWriteNothing) {
  uint8_t src[64], dst[64];
  memset(src, 200, sizeof src);
  memset(dst, 7, sizeof dst);
  for (BNLayerProc kernel : {&CBlend8Normal, &CStandardBlend8Normal, &CBlend8TestHook}) {
    LayerBlendParams p = Block(src, dst, nullptr, -2, 4, 1, 1, 128);
    kernel(&p);
    // The second block moves the negative count to the columns and also raises the opacity to 255,
    // so CBlend8Normal meets it under a different routing condition.
    p = Block(src, dst, nullptr, 2, -4, 1, 1, 255);
    kernel(&p);
  }
  for (uint8_t v : dst) EXPECT_EQ(7, v);
}

TEST(LayerNormalTest, CopiesAndFillsWithoutMaskAtFullOpacityWhateverTheSteps) {
  uint8_t src[48], dst[48];
  // Source values are multiples of 5, so none equals the filler 1 and an untouched destination
  // byte can be told from a copied one.
  for (int i = 0; i < 48; ++i) src[i] = uint8_t(i * 5), dst[i] = 1;
  LayerBlendParams p = Block(src, dst, nullptr, 2, 4, 1, 1, 255);
  p.srcStep = 3;  // interleaved source
  p.srcRowBytes = 24;
  p.dstRowBytes = 16;
  CBlend8Normal(&p);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(src[r * 24 + c * 3], dst[r * 16 + c]);
  // Byte 4 lies just past the four columns of the first row and must keep its filler.
  EXPECT_EQ(1, dst[4]);

  memset(dst, 1, sizeof dst);
  p.src = nullptr;
  p.srcConstant = 0x1277;  // the low byte
  // Four columns two bytes apart land on bytes 0, 2, 4 and 6 of each row. The odd bytes between
  // them belong to other channels and must survive.
  p.dstStep = 2;
  CBlend8Normal(&p);
  for (int c = 0; c < 8; ++c) EXPECT_EQ(c % 2 ? 1 : 0x77, dst[c]);
  EXPECT_EQ(0x77, dst[16]);
  // A fifth column would have landed here, at 4 * 2.
  EXPECT_EQ(1, dst[8]);
}

TEST(LayerNormalTest, ConstantAtPartialOpacityRunsTheGeneralLoop) {
  uint8_t dst[16] = {};
  // Traced through LayerNormalBlend8 with d = 0, s = 255, m = 128: t = 32640 + 128 = 32768, and
  // (32768 + 128) >> 8 = 128.
  LayerBlendParams p = Block(nullptr, dst, nullptr, 1, 4, 1, 1, 128, 255);
  CBlend8Normal(&p);
  EXPECT_EQ(128, dst[0]);
  EXPECT_EQ(128, dst[3]);
}

// The 8-bit dispatcher's routing, seen through spies in its slots.
TEST(LayerNormalTest, Blend8NormalHandsPlainLayoutsToTheReferenceKernels) {
  uint8_t src[32] = {}, dst[32] = {}, mask[32] = {};
  // Each spy replaces a table slot and records the call under its first template argument instead
  // of doing the work. The dispatcher looks its targets up in these tables, which is why swapping
  // the slots is enough to observe its choice.
  SlotSpy<kBNBlendConst, decltype(&RefBNBlendConst)> blendConst(BNBlend, kBNBlendConst);
  SlotSpy<kBNBlendFactor, decltype(&RefBNBlendFactor)> factor(BNBlend, kBNBlendFactor);
  SlotSpy<kBNBlendRect, decltype(&RefBNBlendRect)> rect(BNBlend, kBNBlendRect);
  SlotSpy<kBNMergeNormal, decltype(&RefBNMergeNormal)> merge(BNBlend, kBNMergeNormal);
  SlotSpy<kBNStandardBlend8Normal, BNLayerProc> loop(BNBlend, kBNStandardBlend8Normal);
  // Adding 1000 keeps slots of the BNMemory table apart from BNBlend slots in the one shared call
  // list.
  SlotSpy<1000 + kBNStepMoveRect, decltype(&RefBNStepMoveRect)> move(BNMemory, kBNStepMoveRect);
  SlotSpy<1000 + kBNStepSetRect, decltype(&RefBNStepSetRect)> set(BNMemory, kBNStepSetRect);
  // Recorded arguments are 64-bit integers, so the expected addresses are converted to the same
  // form.
  const int64_t S = AsInt(&src[0]), D = AsInt(&dst[0]), M = AsInt(&mask[0]);
  struct Case {
    const void* src;
    const void* mask;
    int32_t opacity;
    int32_t dstStep;
    Recorded expected;
  };
  // The arguments show the conversions made on the way: the constant 0x1234 arrives as its low
  // byte 0x34, and opacity 100 reaches the factor kernel as its complement, 255 - 100 = 155,
  // whereas the merge kernel gets opacity 9 unchanged. A constant at partial opacity, or a masked
  // blend with spread-out destination samples, goes to the general loop.
  const Case cases[] = {
      {nullptr, nullptr, 255, 1, {1000 + kBNStepSetRect, {D, 2, 3, 16, 1, 0x34}}},
      {src, nullptr, 255, 2, {1000 + kBNStepMoveRect, {S, D, 2, 3, 16, 16, 1, 2}}},
      {nullptr, mask, 255, 1, {kBNBlendConst, {0x34, D, M, 2, 3, 16, 16}}},
      {src, nullptr, 100, 1, {kBNBlendFactor, {S, D, 2, 3, 16, 16, 155}}},
      {src, mask, 255, 1, {kBNBlendRect, {S, D, M, 2, 3, 16, 16, 16}}},
      {src, mask, 9, 1, {kBNMergeNormal, {S, D, M, 2, 3, 16, 16, 16, 9}}},
      {nullptr, nullptr, 9, 1, {kBNStandardBlend8Normal, {}}},
      {nullptr, mask, 9, 1, {kBNStandardBlend8Normal, {}}},
      {src, mask, 255, 2, {kBNStandardBlend8Normal, {}}},
  };
  for (const Case& c : cases) {
    LayerBlendParams p = Block(c.src, dst, c.mask, 2, 3, 1, 1, c.opacity, 0x1234);
    p.dstStep = c.dstStep;
    Calls().clear();
    CBlend8Normal(&p);
    ASSERT_EQ(1u, Calls().size());
    EXPECT_EQ(c.expected.slot, Calls()[0].slot);
    // The loop receives the parameter block itself, so its address is the one argument worth
    // comparing.
    if (c.expected.slot == kBNStandardBlend8Normal)
      EXPECT_EQ(AsInt(&p), Calls()[0].args[0]);
    else
      EXPECT_EQ(c.expected.args, Calls()[0].args) << "slot " << c.expected.slot;
  }
  // A negative row distance of any plane fails the layout test.
  LayerBlendParams p = Block(src, dst, mask, 2, 3, 1, 1, 255);
  // A negative distance would make a real kernel walk backwards out of the mask array. Here the
  // spies take the call, so nothing is read.
  p.maskRowBytes = -16;
  Calls().clear();
  CBlend8Normal(&p);
  ASSERT_EQ(1u, Calls().size());
  EXPECT_EQ(kBNStandardBlend8Normal, Calls()[0].slot);
}

TEST(LayerNormalTest, DeepAndFloatDispatchersRouteTheirCases) {
  uint16_t src[32] = {}, dst[32] = {}, mask[32] = {};
  SlotSpy<kBNBlendConstDeep, decltype(&RefBNBlendConstDeep)> blendConst(BNBlend, kBNBlendConstDeep);
  SlotSpy<kBNBlendRectDeep, decltype(&RefBNBlendRectDeep)> rect(BNBlend, kBNBlendRectDeep);
  SlotSpy<kBNMergeNormalDeep, decltype(&RefBNMergeNormalDeep)> merge(BNBlend, kBNMergeNormalDeep);
  SlotSpy<1000 + kBNStepMoveRectDeep, decltype(&RefBNStepMoveRectDeep)> move(BNMemory, kBNStepMoveRectDeep);
  SlotSpy<1000 + kBNStepSetRectDeep, decltype(&RefBNStepSetRectDeep)> set(BNMemory, kBNStepSetRectDeep);
  const int64_t S = AsInt(&src[0]), D = AsInt(&dst[0]), M = AsInt(&mask[0]);
  struct Case {
    const void* src;
    const void* mask;
    int32_t opacity;
    Recorded expected;
  };
  // Units differ between targets. The copy takes row distances and steps in samples, so 32 bytes
  // become 16 and a 4-byte step becomes 2. The fill takes its row distance in bytes but its step
  // in samples, and the blend kernels take bytes. Of the constant 0x51234 the low 16 bits remain.
  const Case cases[] = {
      {nullptr, nullptr, 255, {1000 + kBNStepSetRectDeep, {D, 2, 3, 32, 2, 0x1234}}},
      {src, nullptr, 255, {1000 + kBNStepMoveRectDeep, {S, D, 2, 3, 16, 16, 1, 2}}},
      {nullptr, mask, 255, {kBNBlendConstDeep, {0x1234, D, M, 2, 3, 32, 32}}},
      {src, mask, 255, {kBNBlendRectDeep, {S, D, M, 2, 3, 32, 32, 32}}},
      {src, mask, 9, {kBNMergeNormalDeep, {S, D, M, 2, 3, 32, 32, 32, 9}}},
  };
  for (const Case& c : cases) {
    LayerBlendParams p = Block(c.src, dst, c.mask, 2, 3, 2, 2, c.opacity, 0x51234);
    // Copy and fill accept a spread-out destination, and the wider step makes the conversion from
    // bytes to samples visible. The blend cases keep packed samples, which their reference kernels
    // need.
    if (c.expected.slot == 1000 + kBNStepMoveRectDeep || c.expected.slot == 1000 + kBNStepSetRectDeep)
      p.dstStep = 4;
    Calls().clear();
    CBlend16M16Normal(&p);
    ASSERT_EQ(1u, Calls().size());
    EXPECT_EQ(c.expected.args, Calls()[0].args) << "slot " << c.expected.slot;
  }

  float fsrc[32] = {}, fdst[32] = {}, fmask[32] = {};
  SlotSpy<kBNBlendConstFloat, decltype(&RefBNBlendConstFloat)> constF(BNBlend, kBNBlendConstFloat);
  SlotSpy<kBNBlendRect32, decltype(&RefBNBlendRect32)> rectF(BNBlend, kBNBlendRect32);
  SlotSpy<1000 + kBNStepMoveRectFloat, decltype(&RefBNStepMoveRectFloat)> moveF(BNMemory, kBNStepMoveRectFloat);
  SlotSpy<1000 + kBNStepSetRectFloat, decltype(&RefBNStepSetRectFloat)> setF(BNMemory, kBNStepSetRectFloat);
  LayerBlendParamsFloat f{};
  f.version = 3;
  f.rows = 2;
  f.columns = 3;
  f.srcRowBytes = f.dstRowBytes = f.maskRowBytes = 64;
  f.srcStep = f.dstStep = f.maskStep = 4;
  f.srcConstant = 0.25f;
  f.dst = fdst;
  f.opacity = 255;
  // One block is altered step by step through four calls, and the list is not cleared in between,
  // so the order of the calls fixes the indices checked below.
  Calls().clear();
  CBlend32M32Normal(&f);  // fill
  f.src = fsrc;
  f.srcStep = 8;
  CBlend32M32Normal(&f);  // copy
  // The source goes back to packed samples before the mask is added; the 8-byte step was there for
  // the copy.
  f.srcStep = 4;
  f.mask = fmask;
  CBlend32M32Normal(&f);  // case 6
  f.src = nullptr;
  CBlend32M32Normal(&f);  // case 2
  ASSERT_EQ(4u, Calls().size());
  // The float constant is recorded as an integer: 0.25 appears as 262144, which is 0.25 * 1048576.
  EXPECT_EQ((Recorded{1000 + kBNStepSetRectFloat, {AsInt(&fdst[0]), 2, 3, 64, 1, 262144}}.args), Calls()[0].args);
  // In samples, the 64-byte rows become 16, the 8-byte source step 2 and the 4-byte destination
  // step 1.
  EXPECT_EQ((std::vector<int64_t>{AsInt(&fsrc[0]), AsInt(&fdst[0]), 2, 3, 16, 16, 2, 1}), Calls()[1].args);
  EXPECT_EQ(kBNBlendRect32, Calls()[2].slot);
  EXPECT_EQ((std::vector<int64_t>{262144, AsInt(&fdst[0]), AsInt(&fmask[0]), 2, 3, 64, 64}), Calls()[3].args);
}

TEST(LayerNormalTest, GeneralLoopsFollowTheirFormulas) {
  const auto all = [](const Layout&) { return true; };
  // Leaves out the layouts a dispatcher hands on: plain ones go to the reference kernels, and
  // unmasked ones at opacity 255 become a copy or fill. The formulas here describe the general
  // loops, so the dispatchers that route this way are checked on the remaining layouts.
  const auto notPlain = [](const Layout& l) { return !l.Plain() && (l.masked || l.opacity != 255); };
  CheckLoop<uint8_t, uint8_t>(&CStandardBlend8Normal, &LayerNormalBlend8, all, 1, "CStandardBlend8Normal");
  CheckLoop<uint8_t, uint8_t>(&CBlend8Normal, &LayerNormalBlend8, notPlain, 2, "CBlend8Normal");
  CheckLoop<uint16_t, uint8_t>(&CBlend16M8Normal, &Blend16M8, all, 3, "CBlend16M8Normal");
  CheckLoop<uint16_t, uint16_t>(&CBlend16M16Normal, &LayerNormalMix16, notPlain, 4, "CBlend16M16Normal");
  CheckLoop<float, float>(
      &CBlend32M32Normal, [](float d, float s, float a) { return d + (s - d) * a; }, notPlain, 5,
      "CBlend32M32Normal");
}

TEST(LayerNormalTest, EdgeValues) {
  uint16_t s16[1] = {32768}, d16[1] = {0};
  uint8_t m8[1] = {128};
  LayerBlendParams p = Block(s16, d16, m8, 1, 1, 2, 1, 255);
  CBlend16M8Normal(&p);
  // (32768 * 128 + 127) / 255 = 4194431 / 255, which truncates to 16448.
  EXPECT_EQ(16448, d16[0]);

  uint16_t m16[1] = {16384};
  d16[0] = 0;
  p = Block(s16, d16, m16, 1, 1, 2, 2, 255);
  p.dstStep = 4;  // through the loop
  CBlend16M16Normal(&p);
  // Half of full scale through a half mask: (32768 * 16384 + 16384) >> 15 = 16384. This holds if
  // opacity 255 counts as the full 32768 and leaves the mask unscaled.
  EXPECT_EQ(16384, d16[0]);

  float fs[1] = {0.75f}, fd[1] = {0.25f}, fm[1] = {0.5f};
  // The 8-byte destination step makes the layout unpacked and so selects the loop; with one column
  // the second sample is not touched. The values are exact in binary, so 0.25 + 0.5 * 0.5 can be
  // compared for equality.
  LayerBlendParamsFloat f{3, 1, 1, fs, 4, 4, 0.0f, fd, 4, 8, nullptr, fm, 4, 4, 255};
  CBlend32M32Normal(&f);
  EXPECT_EQ(0.5f, fd[0]);
}

// Gamma tables: to-linear squares (8-bit code k -> k^2 scaled), from-linear takes the root.
struct GammaTables {
  // fromLinear has one entry for every eighth linear value from 0 to 32768, hence 4096 + 1
  // entries.
  uint16_t toLinear[256], fromLinear[4097];
  GammaTables() {
    // Adding 32512, half of 65025, rounds to nearest. At k = 255 the product is 2130739200, just
    // inside the int32_t limit of 2147483647, so a larger scale would overflow.
    for (int k = 0; k < 256; ++k) toLinear[k] = uint16_t((k * k * 32768 + 32512) / 65025);
    for (int k = 0; k <= 4096; ++k) fromLinear[k] = uint16_t(std::lround(std::sqrt((8.0 * k) / 32768.0) * 32768.0));
  }
  // Looks up a 15-bit value between two 8-bit codes. For x = 16384, x * 255 gives i = 127 and f =
  // 16384, halfway between entries 8128 and 8256, so the result is 8192. At x = 32768, i is 255
  // and f is 0; the test on f then prevents a read of entry 256.
  int32_t Lin16(int32_t x) const {
    const int32_t i = (x * 255) >> 15, f = (x * 255) & 32767;
    int32_t v = toLinear[i];
    if (f) v += (f * (toLinear[i + 1] - v) + 16384) >> 15;
    return v;
  }
  // The inverse lookup: the upper bits pick an entry and the low three bits interpolate towards
  // the next one. Linear 8192 hits entry 1024 and returns 16384. As in Lin16, the top value 32768
  // has no remainder, so nothing past entry 4096 is read.
  int32_t Enc(int32_t l) const {
    int32_t v = fromLinear[l >> 3];
    if (l & 7) v += ((l & 7) * (fromLinear[(l >> 3) + 1] - v) + 4) >> 3;
    return v;
  }
};

TEST(LayerNormalTest, GammaModesBlendInLinearLight) {
  // Static storage lets the captureless lambdas and the static functions of the local struct use
  // the tables; both have to convert to plain function pointers.
  static const GammaTables g;
  struct Fixture {
    static void Run8(const LayerBlendParams* p) {
      LayerBlendParams q = *p;
      // The 8-bit kernel finds its two tables in B and C, while the 16-bit kernels find the same
      // pair in A and B.
      q.gammaTableB = g.toLinear;
      q.gammaTableC = g.fromLinear;
      CBlend8NormalGamma(&q);
    }
    static void Run16M8(const LayerBlendParams* p) {
      LayerBlendParams q = *p;
      q.gammaTableA = g.toLinear;
      q.gammaTableB = g.fromLinear;
      CBlend16M8NormalGamma(&q);
    }
    static void Run16M16(const LayerBlendParams* p) {
      LayerBlendParams q = *p;
      q.gammaTableA = g.toLinear;
      q.gammaTableB = g.fromLinear;
      CBlend16M16NormalGamma(&q);
    }
  };
  CheckLoop<uint8_t, uint8_t>(
      &Fixture::Run8,
      [](int32_t d, int32_t s, int32_t a) {
        // Full coverage has to bypass the tables because the round trip loses low codes: code 1
        // becomes linear 1, encodes to 64, and (64 * 255 + 16384) >> 15 is 0.
        return a == 255 ? s : (g.Enc(Blend16M8(g.toLinear[d], g.toLinear[s], a)) * 255 + 16384) >> 15;
      },
      11, "CBlend8NormalGamma");
  CheckLoop<uint16_t, uint8_t>(
      &Fixture::Run16M8,
      [](int32_t d, int32_t s, int32_t a) { return a == 255 ? s : g.Enc(Blend16M8(g.Lin16(d), g.Lin16(s), a)); },
      12, "CBlend16M8NormalGamma");
  CheckLoop<uint16_t, uint16_t>(
      &Fixture::Run16M16,
      [](int32_t d, int32_t s, int32_t a) { return a == 32768 ? s : g.Enc(LayerNormalMix16(g.Lin16(d), g.Lin16(s), a)); },
      13, "CBlend16M16NormalGamma");
}

TEST(LayerNormalTest, GammaModesWithoutTablesCallTheirNormalMember) {
  static const GammaTables g;
  uint8_t dst[32] = {}, src[32] = {};
  SlotSpy<kBNBlend8Normal, BNLayerProc> n8(BNBlend, kBNBlend8Normal);
  SlotSpy<kBNBlend16M8Normal, BNLayerProc> n16m8(BNBlend, kBNBlend16M8Normal);
  SlotSpy<kBNBlend16M16Normal, BNLayerProc> n16(BNBlend, kBNBlend16M16Normal);
  LayerBlendParams p = Block(src, dst, nullptr, 1, 2, 1, 1, 128);
  Calls().clear();
  p.gammaTableB = g.toLinear;  // the 8-bit member needs B and C
  CBlend8NormalGamma(&p);
  p.gammaTableA = g.toLinear;  // the 16-bit members need A and B
  CBlend16M8NormalGamma(&p);
  CBlend16M16NormalGamma(&p);
  // The single entry comes from the 8-bit kernel, which had B but no C. Both 16-bit kernels had
  // their pair and made no recorded call.
  ASSERT_EQ(1u, Calls().size());
  EXPECT_EQ(kBNBlend8Normal, Calls()[0].slot);
  EXPECT_EQ(AsInt(&p), Calls()[0].args[0]);
  // Without B the 16-bit kernels must fall back too. The list keeps its first entry, so their
  // calls appear at indices 1 and 2.
  p.gammaTableB = nullptr;
  CBlend16M8NormalGamma(&p);
  CBlend16M16NormalGamma(&p);
  ASSERT_EQ(3u, Calls().size());
  EXPECT_EQ(kBNBlend16M8Normal, Calls()[1].slot);
  EXPECT_EQ(kBNBlend16M16Normal, Calls()[2].slot);
}

TEST(LayerNormalTest, GammaAtFullCoverageCopiesTheSource) {
  static const GammaTables g;
  uint8_t src[4] = {10, 100, 200, 255}, dst[4] = {250, 3, 90, 0};
  LayerBlendParams p = Block(src, dst, nullptr, 1, 4, 1, 1, 255);
  p.gammaTableB = g.toLinear;
  p.gammaTableC = g.fromLinear;
  CBlend8NormalGamma(&p);
  EXPECT_EQ(0, memcmp(src, dst, 4));
}

// Scale is in thousandths, and the offset maps 0..255 onto 0..32768. With {1700, 40, 2}, d = 30000
// and s = 13000, the quotient is 17000000 / 1700 = 10000 and the offset (10280 + 1) >> 1 = 5140,
// giving 15140. An operation other than 2 adds. The scale must not be zero.
int32_t Custom16(int32_t d, int32_t s, const CustomCalcParams& k) {
  const int32_t v = ((k.operation == 2 ? d - s : d + s) * 1000) / k.scale + ((k.offset * 257 + 1) >> 1);
  return v > 32767 ? 32768 : v <= 0 ? 0 : v;
}

TEST(LayerCustomTableTest, FollowsTheTableOrTheArithmetic) {
  static uint8_t table[65536];
  std::mt19937 rng(21);
  for (auto& v : table) v = uint8_t(rng());
  static CustomCalcParams calc;
  struct Fixture {
    static void Run8(const LayerBlendParams* p) {
      LayerBlendParams q = *p;
      q.modeData = table;
      CBlend8CustomTable(&q);
    }
    static void Run16M8(const LayerBlendParams* p) {
      LayerBlendParams q = *p;
      q.modeData = &calc;
      CBlend16M8CustomTable(&q);
    }
    static void Run16M16(const LayerBlendParams* p) {
      LayerBlendParams q = *p;
      q.modeData = &calc;
      CBlend16M16CustomTable(&q);
    }
    static void RunF(const LayerBlendParamsFloat* p) {
      LayerBlendParamsFloat q = *p;
      q.modeData = &calc;
      CBlend32M32CustomTable(&q);
    }
  };
  CheckLoop<uint8_t, uint8_t>(
      &Fixture::Run8, [](int32_t d, int32_t s, int32_t a) { return LayerNormalBlend8(d, table[s * 256 + d], a); }, 22,
      "CBlend8CustomTable");
  // The sets cover plain addition, subtraction with a larger scale, a negative scale that flips
  // the sign of the difference, and operation 1, which adds just as 0 does.
  for (const CustomCalcParams& k : {CustomCalcParams{1000, 0, 0}, CustomCalcParams{1700, 40, 2},
                                    CustomCalcParams{-900, 255, 2}, CustomCalcParams{333, 128, 1}}) {
    // Kernel and formula both read this shared object, so it has to be set before the checks run.
    calc = k;
    // This mix truncates, unlike Blend16M8: from 0 towards 3 at coverage 128 it yields 384 / 255 =
    // 1, where the rounded form would yield 2.
    CheckLoop<uint16_t, uint8_t>(
        &Fixture::Run16M8, [](int32_t d, int32_t s, int32_t a) { return d + ((Custom16(d, s, calc) - d) * a) / 255; },
        23, "CBlend16M8CustomTable");
    CheckLoop<uint16_t, uint16_t>(
        &Fixture::Run16M16, [](int32_t d, int32_t s, int32_t a) { return LayerNormalMix16(d, Custom16(d, s, calc), a); }, 24,
        "CBlend16M16CustomTable");
    CheckLoop<float, float>(
        &Fixture::RunF,
        [](float d, float s, float a) {
          const float k = 1000.0f / float(calc.scale), c = float(calc.offset & 0xFF) * 0.003921569f;
          // Clamping comes before the coverage mix, so an out-of-range sum cannot pull the
          // destination further than full black or white would.
          const float v = std::clamp((calc.operation == 2 ? d - s : d + s) * k + c, 0.0f, 1.0f);
          return d + (v - d) * a;
        },
        25, "CBlend32M32CustomTable");
  }
}

TEST(LayerCustomTableTest, EdgeValues) {
  uint16_t src[2] = {20000, 30000}, dst[2] = {20000, 20000};
  CustomCalcParams calc = {1000, 0, 0};
  LayerBlendParams p = Block(src, dst, nullptr, 1, 2, 2, 1, 255);
  p.modeData = &calc;
  CBlend16M8CustomTable(&p);
  EXPECT_EQ(32768, dst[0]);  // 40000 clamps
  dst[0] = 20000, dst[1] = 20000;
  calc.operation = 2;  // subtract: source above destination gives 0
  CBlend16M8CustomTable(&p);
  EXPECT_EQ(0, dst[0]);
  EXPECT_EQ(0, dst[1]);
  uint16_t zero[1] = {0}, one[1] = {1};
  calc = {1000, 255, 2};  // offset 255 adds 32768 before the clamp
  p = Block(zero, one, nullptr, 1, 1, 2, 1, 255);
  p.modeData = &calc;
  CBlend16M8CustomTable(&p);
  // The sum is 1 + 32768 = 32769, one step above full scale, so the clamp has to follow the
  // offset.
  EXPECT_EQ(32768, one[0]);
}

// A zero scale would divide by zero at every pixel; such a block is refused.
TEST(LayerCustomTableTest, ZeroScaleChangesNothing) {
  uint16_t src[4] = {100, 200, 300, 400}, dst[4] = {5, 6, 7, 8};
  // The offset of 10 would by itself contribute 1285, so a kernel that merely skipped the division
  // would still be caught.
  const CustomCalcParams calc = {0, 10, 0};
  LayerBlendParams p = Block(src, dst, nullptr, 1, 4, 2, 1, 255);
  p.modeData = &calc;
  CBlend16M8CustomTable(&p);
  CBlend16M16CustomTable(&p);
  EXPECT_EQ((std::vector<uint16_t>{5, 6, 7, 8}), std::vector<uint16_t>(dst, dst + 4));
}

// The destination moves away from the inverted source by their distance, scaled by coverage and
// clamped to 0..255. Splitting on the sign passes non-negative differences to Mul8.
TEST(LayerTestHookTest, DoublesTheDistanceFromTheInvertedSource) {
  CheckLoop<uint8_t, uint8_t>(
      &CBlend8TestHook,
      [](int32_t d, int32_t s, int32_t a) {
        const int32_t inv = 255 - s;
        return inv < d ? std::min(255, d + Mul8(d - inv, a)) : std::max(0, d - Mul8(inv - d, a));
      },
      [](const Layout&) { return true; }, 31, "CBlend8TestHook");
  uint8_t dst[3] = {0, 100, 200};
  LayerBlendParams p = Block(nullptr, dst, nullptr, 1, 3, 1, 1, 255, 255);
  CBlend8TestHook(&p);  // the formula would double the destination
  // With a constant of 255 the inverted source is 0 and the formula would give {0, 200, 255}; the
  // kernel instead leaves the pixels alone.
  EXPECT_EQ((std::vector<uint8_t>{0, 100, 200}), std::vector<uint8_t>(dst, dst + 3));
  p.srcConstant = 0;
  CBlend8TestHook(&p);
  // The inverted source is now 255: 200 lies 55 below it and drops to 145, while 100 lies 155
  // below it and clamps to 0.
  EXPECT_EQ((std::vector<uint8_t>{0, 0, 145}), std::vector<uint8_t>(dst, dst + 3));
}

}  // namespace

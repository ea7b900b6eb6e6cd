// BlendFormsTests.cpp - the vector forms of the normal and separable blend kernels write what the plain
// forms write, on every row width from 1 to 67, with masks, constants, opacities and odd row bytes.
#include "formats/kernels/blend/BlendForms.h"

#include "formats/kernels/memory/MemoryForms.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string.h>
#include <vector>

namespace {

using namespace BNKernels;
using Bytes = std::vector<uint8_t>;

// Each value stands for one argument list, and RunKernel casts by it. kConst swaps the source for
// a constant, kMerge adds an opacity, kMergeNormal adds both mask and opacity, and kPlane works on
// the destination alone.
enum Pattern { kMasked, kConst, kRect, kMerge, kMergeNormal, kPlane };

// Holds the reference kernel with its type erased. The pattern is the only record of the real
// signature, so a wrong pattern here would make RunKernel call through a mismatched type.
struct Plain {
  Pattern pattern;
  int depth;      // 8 or 16
  int maskDepth;  // 8 or 16
  BNProc fn;
};

// A mask depth of 0 means the mask has the depth of the samples. Only kBNBlendConstDeepMask8
// passes its own, 8-bit masks over 16-bit samples.
template <typename Fn>
Plain P(Pattern pattern, int depth, Fn fn, int maskDepth = 0) {
  return {pattern, depth, maskDepth ? maskDepth : depth, reinterpret_cast<BNProc>(fn)};
}

// Keyed by slot and built on the first call. It must list exactly the slots that have a vector
// form: a missing one fails the lookup in the width test, and a surplus one fails the count check.
const std::map<int, Plain>& PlainForms() {
  static const std::map<int, Plain> forms = {
      {kBNAdjustOpacity, P(kPlane, 8, &RefBNAdjustOpacity)},
      {kBNBlendRect, P(kMasked, 8, &RefBNBlendRect)},
      {kBNBlendConst, P(kConst, 8, &RefBNBlendConst)},
      {kBNDarkenOnly, P(kMasked, 8, &RefBNDarkenOnly)},
      {kBNDarkenOnly2, P(kConst, 8, &RefBNDarkenOnly2)},
      {kBNLightenOnly, P(kMasked, 8, &RefBNLightenOnly)},
      {kBNLightenOnly2, P(kConst, 8, &RefBNLightenOnly2)},
      {kBNMultiplyBlend, P(kMasked, 8, &RefBNMultiplyBlend)},
      {kBNMultiplyBlend2, P(kConst, 8, &RefBNMultiplyBlend2)},
      {kBNMultiplyRect, P(kRect, 8, &RefBNMultiplyRect)},
      {kBNScreenBlend, P(kMasked, 8, &RefBNScreenBlend)},
      {kBNScreenBlend2, P(kConst, 8, &RefBNScreenBlend2)},
      {kBNScreenRect, P(kRect, 8, &RefBNScreenRect)},
      {kBNMaximumRect, P(kRect, 8, &RefBNMaximumRect)},
      {kBNMinimumRect, P(kRect, 8, &RefBNMinimumRect)},
      {kBNThresholdBlend, P(kMasked, 8, &RefBNThresholdBlend)},
      {kBNThresholdBlend2, P(kConst, 8, &RefBNThresholdBlend2)},
      {kBNBlendFactor, P(kMerge, 8, &RefBNBlendFactor)},
      {kBNDifferenceRect, P(kRect, 8, &RefBNDifferenceRect)},
      {kBNOverlayBlend, P(kMasked, 8, &RefBNOverlayBlend)},
      {kBNOverlayBlend2, P(kConst, 8, &RefBNOverlayBlend2)},
      {kBNOverlayBlend3, P(kRect, 8, &RefBNOverlayBlend3)},
      {kBNHardLightBlend, P(kMasked, 8, &RefBNHardLightBlend)},
      {kBNHardLightBlend2, P(kConst, 8, &RefBNHardLightBlend2)},
      {kBNHardLightBlend3, P(kRect, 8, &RefBNHardLightBlend3)},
      {kBNMergeNormal, P(kMergeNormal, 8, &RefBNMergeNormal)},
      {kBNMergeMultiply, P(kMerge, 8, &RefBNMergeMultiply)},
      {kBNMergeScreen, P(kMerge, 8, &RefBNMergeScreen)},
      {kBNMergeOverlay, P(kMerge, 8, &RefBNMergeOverlay)},
      {kBNMergeHardLight, P(kMerge, 8, &RefBNMergeHardLight)},
      {kBNReverseBlend, P(kMasked, 8, &CReverseBlend)},
      {kBNAdjustOpacityDeep, P(kPlane, 16, &RefBNAdjustOpacityDeep)},
      {kBNMultiplyRectDeep, P(kRect, 16, &RefBNMultiplyRectDeep)},
      {kBNMinimumRectDeep, P(kRect, 16, &RefBNMinimumRectDeep)},
      {kBNBlendRectDeep, P(kMasked, 16, &RefBNBlendRectDeep)},
      {kBNBlendConstDeep, P(kConst, 16, &RefBNBlendConstDeep)},
      {kBNMaximumRectDeep, P(kRect, 16, &RefBNMaximumRectDeep)},
      {kBNMergeNormalDeep, P(kMergeNormal, 16, &RefBNMergeNormalDeep)},
      {kBNMergeMultiplyDeep, P(kMerge, 16, &RefBNMergeMultiplyDeep)},
      {kBNMergeScreenDeep, P(kMerge, 16, &RefBNMergeScreenDeep)},
      {kBNScreenRectDeep, P(kRect, 16, &RefBNScreenRectDeep)},
      {kBNMultiplyBlendDeep, P(kMasked, 16, &RefBNMultiplyBlendDeep)},
      {kBNScreenBlendDeep, P(kMasked, 16, &RefBNScreenBlendDeep)},
      {kBNBlendConstDeepMask8, P(kConst, 16, &RefBNBlendConstDeepMask8, 8)},
  };
  return forms;
}

std::vector<const BlendForms*> Forms() {
  std::vector<const BlendForms*> forms = {&kBlendSse2};
  // The AVX2 list is added only when the processor reports support, since running its code
  // elsewhere would stop on an illegal instruction.
  if (CpuHasAvx2()) forms.push_back(&kBlendAvx2);
  return forms;
}

// A plane of rows x columns samples of the given depth with rowBytes per row, values in range.
Bytes RandomPlane(std::mt19937& rng, int rows, int32_t rowBytes, int depth) {
  // The spare 8 bytes are random like the rest and are compared as well, so a store that runs a
  // little past the last row is caught.
  Bytes b(size_t(rows) * size_t(rowBytes) + 8);
  if (depth == 8) {
    for (auto& v : b) {
      // Three draws in eight are forced to 0, full or half, the values where blend formulas tend
      // to branch; purely random samples would seldom hit them.
      const uint32_t k = rng() % 8;
      v = uint8_t(k == 0 ? 0 : k == 1 ? 255 : k == 2 ? 128 : rng());
    }
  } else {
    for (size_t i = 0; i + 1 < b.size(); i += 2) {
      // The 16-bit range ends at 32768 inclusive, hence the remainder by 32769. Samples sit at
      // even offsets throughout the buffer, whatever the row bytes are.
      const uint32_t k = rng() % 8;
      const uint16_t v = uint16_t(k == 0 ? 0 : k == 1 ? 32768 : k == 2 ? 16384 : rng() % 32769);
      memcpy(&b[i], &v, 2);
    }
  }
  return b;
}

// Runs one kernel of the given pattern; in place reads the source from the destination.
void RunKernel(const Plain& p, BNProc fn, const Bytes& src, Bytes& dst, const Bytes& mask, bool inPlace, int rows,
         int columns, int32_t srb, int32_t drb, int32_t mrb, int32_t value) {
  const void* s = inPlace ? dst.data() : src.data();
  // The source is now the destination buffer, so it has to be walked with that buffer's stride.
  if (inPlace) srb = drb;
  switch (p.pattern) {
    case kMasked:
      reinterpret_cast<BNMaskedProc>(fn)(s, dst.data(), mask.data(), rows, columns, srb, drb, mrb);
      break;
    case kConst:
      // These three take their constant as int16_t and the others as int32_t, and the cast must
      // match the real parameter type. The test looks at p.fn, the reference pointer, because fn
      // may be the vector form.
      if (p.fn == reinterpret_cast<BNProc>(&RefBNBlendConst) || p.fn == reinterpret_cast<BNProc>(&RefBNDarkenOnly2) ||
          p.fn == reinterpret_cast<BNProc>(&RefBNLightenOnly2))
        reinterpret_cast<void (*)(int16_t, void*, const void*, int32_t, int32_t, int32_t, int32_t)>(fn)(
            int16_t(value), dst.data(), mask.data(), rows, columns, drb, mrb);
      else
        reinterpret_cast<void (*)(int32_t, void*, const void*, int32_t, int32_t, int32_t, int32_t)>(fn)(
            value, dst.data(), mask.data(), rows, columns, drb, mrb);
      break;
    case kRect:
      reinterpret_cast<BNRectProc>(fn)(s, dst.data(), rows, columns, srb, drb);
      break;
    case kMerge:
      reinterpret_cast<BNMergeProc>(fn)(s, dst.data(), rows, columns, srb, drb, value);
      break;
    case kMergeNormal:
      // Both depths go through this type. The mask follows the destination and its row bytes come
      // before the opacity.
      reinterpret_cast<decltype(&RefBNMergeNormal)>(fn)(s, dst.data(), mask.data(), rows, columns, srb, drb, mrb,
                                                        value);
      break;
    case kPlane:
      reinterpret_cast<decltype(&RefBNAdjustOpacity)>(fn)(dst.data(), rows, columns, drb, value);
      break;
  }
}

TEST(KernelsBlendFormsTest, TableHoldsTheFastestForm) {
  const BlendForms& chosen = CpuHasAvx2() ? kBlendAvx2 : kBlendSse2;
  // Both lists must be of equal length, so a new vector kernel needs an entry in PlainForms too.
  EXPECT_EQ(chosen.count, int(PlainForms().size()));
  for (int i = 0; i < chosen.count; ++i) {
    EXPECT_NE(chosen.entries[i].fn, nullptr);
    EXPECT_EQ(BNBlend[chosen.entries[i].slot], chosen.entries[i].fn) << chosen.entries[i].slot;
  }
}

TEST(KernelsBlendFormsTest, EveryMemberMatchesThePlainFormOnEveryWidth) {
  std::mt19937 rng(80102);
  for (const BlendForms* form : Forms()) {
    for (int i = 0; i < form->count; ++i) {
      const int slot = form->entries[i].slot;
      const auto it = PlainForms().find(slot);
      ASSERT_NE(it, PlainForms().end()) << slot;
      const Plain& p = it->second;
      const int size = p.depth / 8, maskSize = p.maskDepth / 8;
      // At 8 bits a 256-bit register holds 32 samples, so widths up to 67 cover rows shorter than
      // one register, exact multiples, and two full registers with a tail of 3.
      for (int columns = 1; columns <= 67; ++columns) {
        const int rows = 1 + int(rng() % 3);
        // Odd spare bytes: the 16-bit members round their row bytes down.
        const int32_t srb = columns * size + int32_t(rng() % 5), drb = columns * size + int32_t(rng() % 5);
        const int32_t mrb = columns * maskSize + int32_t(rng() % 5);
        const Bytes src = RandomPlane(rng, rows, srb, p.depth), mask = RandomPlane(rng, rows, mrb, p.maskDepth);
        const Bytes dst0 = RandomPlane(rng, rows, drb, p.depth);
        const int32_t full = p.depth == 8 ? 255 : 32768;
        int32_t value = int32_t(rng() % uint32_t(full + 1));
        // A merge opacity runs from 0 to 255 at both depths, while constants and plane opacities
        // use the sample range.
        if (p.pattern == kMerge || p.pattern == kMergeNormal) value = int32_t(rng() % 256);
        // Multiples of 7 use full strength and multiples of 11 use zero, so both ends are tried
        // for each kernel. No width falls under both rules, as 77 lies past the last one.
        if (columns % 7 == 0) value = p.pattern == kMerge || p.pattern == kMergeNormal ? 255 : full;
        if (columns % 11 == 0) value = 0;
        for (const bool inPlace : {false, true}) {
          // These patterns take no source, so the second pass would only repeat the first.
          if (inPlace && (p.pattern == kConst || p.pattern == kPlane)) continue;
          // Both buffers start out identical and are compared whole, so bytes between and after
          // the rows must stay the same as well.
          Bytes expected = dst0, actual = dst0;
          RunKernel(p, p.fn, src, expected, mask, inPlace, rows, columns, srb, drb, mrb, value);
          RunKernel(p, form->entries[i].fn, src, actual, mask, inPlace, rows, columns, srb, drb, mrb, value);
          ASSERT_EQ(actual, expected) << form->name << " slot " << slot << " width " << columns << " value " << value
                                      << (inPlace ? " in place" : "");
        }
      }
    }
  }
}

}  // namespace

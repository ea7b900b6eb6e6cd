// BlendMaskTests.cpp - the mask combination kernels of the blend suite.
#include "formats/kernels/blend/BNBlend.h"

#include "formats/kernels/core/BNCore.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using namespace BNKernels;
using PairProc = decltype(&RefBNCrossMasks);
using RevertProc = decltype(&CRevertMasks);
using CombineProc = decltype(&CCombineMasks);

// Kernels are reached through the BNBlend table, and InitBottlenecks runs once before the first
// test of the suite. The helpers take samples by value and let the kernel overwrite those copies,
// so each call is an independent 1 x 1 image with strides of sizeof(T).
class KernelsBlendMaskTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitBottlenecks(); }

  // One pixel through a two-plane mask slot: the new (a, b).
  template <typename T>
  static std::pair<T, T> Pair(int slot, T a, T b) {
    // One signature serves every depth because the planes are untyped pointers; T therefore has to
    // match the depth of the slot, which nothing checks here.
    PairProc fn = BNSlot<PairProc>(BNBlend, slot);
    EXPECT_NE(fn, nullptr) << slot;
    fn(&a, &b, 1, 1, sizeof(T), sizeof(T));
    return {a, b};
  }
  // Revert masks: the new (destination, weight).
  template <typename T>
  static std::pair<T, T> Revert(int slot, T src, T dst, T weight) {
    BNSlot<RevertProc>(BNBlend, slot)(&src, &dst, &weight, 1, 1, sizeof(T), sizeof(T), sizeof(T));
    return {dst, weight};
  }
  // The bits of flags stand for three inversions: 4 for a, 2 for b and 1 for the result.
  template <typename T>
  static T Combine(int slot, T a, T b, int flags) {
    T out{};
    // The first flag is passed as 0x101 or 0x100, so a kernel testing the whole int instead of its
    // low byte would invert a in every call.
    BNSlot<CombineProc>(BNBlend, slot)(&a, &b, &out, 1, 1, sizeof(T), sizeof(T), sizeof(T), flags & 4 ? 0x100 | 1 : 0x100,
                                       flags & 2 ? 1 : 0, flags & 1 ? 1 : 0);
    return out;
  }
};

using P8 = std::pair<uint8_t, uint8_t>;
using P16 = std::pair<uint16_t, uint16_t>;

TEST_F(KernelsBlendMaskTest, CrossAndBehind8) {
  // The second mask becomes the union, 128 + 128 - 64 = 192, and the first becomes its own share
  // of that union, 255 * 128 / 192 = 170.
  EXPECT_EQ(Pair<uint8_t>(kBNCrossMasks, 128, 128), P8(170, 192));
  EXPECT_EQ(Pair<uint8_t>(kBNCrossMasks, 0, 77), P8(0, 77));
  EXPECT_EQ(Pair<uint8_t>(kBNCrossMasks, 255, 40), P8(255, 255));
  // Behind counts only the part of the first mask that the second leaves uncovered: 128 * 127 /
  // 255 = 64, and 255 * 64 / 192 = 85. With an empty second mask the share is full, as the next
  // case shows.
  EXPECT_EQ(Pair<uint8_t>(kBNCrossMasksBehind, 128, 128), P8(85, 192));
  EXPECT_EQ(Pair<uint8_t>(kBNCrossMasksBehind, 90, 0), P8(255, 90));
  EXPECT_EQ(Pair<uint8_t>(kBNCrossMasksBehind, 0, 90), P8(0, 90));
}

TEST_F(KernelsBlendMaskTest, CrossAndBehindDeepAndFloat) {
  // Full scale is 32768 here, not 65535: the union is 24576 and the share 32768 * 16384 / 24576 =
  // 21845.
  EXPECT_EQ(Pair<uint16_t>(kBNCrossMasksDeep, 16384, 16384), P16(21845, 24576));
  EXPECT_EQ(Pair<uint16_t>(kBNCrossMasksDeep, 0, 1000), P16(0, 1000));
  EXPECT_EQ(Pair<uint16_t>(kBNCrossMasksDeep, 32768, 5), P16(32768, 32768));
  EXPECT_EQ(Pair<uint16_t>(kBNCrossMasksBehindDeep, 16384, 16384), P16(10923, 24576));
  EXPECT_EQ(Pair<uint16_t>(kBNCrossMasksBehindDeep, 300, 0), P16(32768, 300));
  EXPECT_EQ(Pair<uint16_t>(kBNCrossMasksBehindDeep, 0, 300), P16(0, 300));

  auto f = Pair<float>(kBNCrossMasks32, 0.5f, 0.5f);
  EXPECT_FLOAT_EQ(f.second, 0.75f);
  EXPECT_FLOAT_EQ(f.first, 2.0f / 3.0f);
  f = Pair<float>(kBNCrossMasksBehind32, 0.5f, 0.5f);
  EXPECT_FLOAT_EQ(f.second, 0.75f);
  EXPECT_FLOAT_EQ(f.first, 1.0f / 3.0f);
  // A negative first mask must give a share of exactly 0, not a negative quotient.
  f = Pair<float>(kBNCrossMasks32, -0.25f, 0.5f);
  EXPECT_EQ(f.first, 0.0f);
}

TEST_F(KernelsBlendMaskTest, ClearMasks) {
  // The first mask erases the second. Afterwards it reads full if the erasure left nothing, and 0
  // if something remains or there was nothing to erase.
  EXPECT_EQ(Pair<uint8_t>(kBNClearMasks, 255, 200), P8(255, 0));
  EXPECT_EQ(Pair<uint8_t>(kBNClearMasks, 0, 200), P8(0, 200));
  EXPECT_EQ(Pair<uint8_t>(kBNClearMasks, 100, 0), P8(0, 0));
  EXPECT_EQ(Pair<uint8_t>(kBNClearMasks, 128, 200), P8(0, 100));  // mul8(127, 200)
  EXPECT_EQ(Pair<uint8_t>(kBNClearMasks, 254, 1), P8(255, 0));    // erased completely
  EXPECT_EQ(Pair<uint16_t>(kBNClearMasksDeep, 32768, 9), P16(32768, 0));
  EXPECT_EQ(Pair<uint16_t>(kBNClearMasksDeep, 16384, 20000), P16(0, 10000));
  EXPECT_EQ(Pair<uint16_t>(kBNClearMasksDeep, 16384, 0), P16(0, 0));
  auto f = Pair<float>(kBNClearMasks32, 0.75f, 0.5f);
  // All values are exact binary fractions, 0.25 * 0.5 = 0.125, so exact equality is fair.
  EXPECT_EQ(f, std::make_pair(0.0f, 0.125f));
  // Out-of-range floats take the full or empty path and come back unclamped: 1.5 clears the second
  // mask, -1 leaves it alone.
  f = Pair<float>(kBNClearMasks32, 1.5f, 0.5f);
  EXPECT_EQ(f, std::make_pair(1.5f, 0.0f));
  f = Pair<float>(kBNClearMasks32, -1.0f, 0.5f);
  EXPECT_EQ(f, std::make_pair(-1.0f, 0.5f));
}

TEST_F(KernelsBlendMaskTest, RevertMasks) {
  // The destination moves to 100 + 100 * 128 / 255 = 150. The weight becomes the source's part of
  // it: 200 * 128 / 255 = 100, then 255 * 100 / 150 = 170.
  EXPECT_EQ(Revert<uint8_t>(kBNRevertMasks, 200, 100, 128), P8(150, 170));
  EXPECT_EQ(Revert<uint8_t>(kBNRevertMasks, 200, 100, 0), P8(100, 0));
  EXPECT_EQ(Revert<uint8_t>(kBNRevertMasks, 200, 100, 255), P8(200, 255));
  EXPECT_EQ(Revert<uint8_t>(kBNRevertMasks, 0, 100, 128), P8(50, 0));
  // With an empty destination the whole result comes from the source, so a half weight turns into
  // a full one.
  EXPECT_EQ(Revert<uint16_t>(kBNRevertMasksDeep, 32768, 0, 16384), P16(16384, 32768));
  EXPECT_EQ(Revert<uint16_t>(kBNRevertMasksDeep, 20000, 7, 32768), P16(20000, 32768));
  EXPECT_EQ(Revert<uint16_t>(kBNRevertMasksDeep, 16384, 16384, 16384), P16(16384, 16384));
  auto f = Revert<float>(kBNRevertMasks32, 1.0f, 0.5f, 0.5f);
  EXPECT_FLOAT_EQ(f.first, 0.75f);
  EXPECT_FLOAT_EQ(f.second, 2.0f / 3.0f);
  f = Revert<float>(kBNRevertMasks32, 1.0f, 0.5f, 0.0f);
  EXPECT_EQ(f, std::make_pair(0.5f, 0.0f));
}

TEST_F(KernelsBlendMaskTest, CombineMasks) {
  // Only the low byte of a flag counts: 0x100 alone is clear.
  for (int a : {0, 1, 100, 128, 200, 255})
    for (int b : {0, 3, 128, 254, 255}) {
      // Inverting both inputs and the product gives the union of the masks, while no inversion
      // gives their intersection.
      EXPECT_EQ(Combine<uint8_t>(kBNCombineMasks, uint8_t(a), uint8_t(b), 7), 255 - mul8(255 - a, 255 - b));
      EXPECT_EQ(Combine<uint8_t>(kBNCombineMasks, uint8_t(a), uint8_t(b), 0), mul8(a, b));
      EXPECT_EQ(Combine<uint8_t>(kBNCombineMasks, uint8_t(a), uint8_t(b), 4), mul8(255 - a, b));
      EXPECT_EQ(Combine<uint8_t>(kBNCombineMasks, uint8_t(a), uint8_t(b), 1), 255 - mul8(a, b));
    }
  EXPECT_EQ(Combine<uint16_t>(kBNCombineMasksDeep, 16384, 16384, 0), 8192);
  EXPECT_EQ(Combine<uint16_t>(kBNCombineMasksDeep, 16384, 16384, 7), 24576);
  // Inverting a full b leaves 0, so the product is 0 whatever a holds.
  EXPECT_EQ(Combine<uint16_t>(kBNCombineMasksDeep, 8192, 32768, 2), 0);
  EXPECT_FLOAT_EQ(Combine<float>(kBNCombineMasksFloat, 0.5f, 0.5f, 7), 0.75f);
  // Float samples are clamped to 0..1 before inversion.
  EXPECT_FLOAT_EQ(Combine<float>(kBNCombineMasksFloat, 1.5f, 0.5f, 0), 0.5f);
  // -0.5 clamps to 0 and inverts to 1, giving 0.5; without the clamp it would be 1.5 * 0.5 = 0.75.
  EXPECT_FLOAT_EQ(Combine<float>(kBNCombineMasksFloat, -0.5f, 0.5f, 4), 0.5f);
}

TEST_F(KernelsBlendMaskTest, StepBlendMaskAndEmptyCounts) {
  // Interleaved: every second source byte, every third destination byte.
  uint8_t src[] = {255, 9, 128, 9, 0, 9};
  uint8_t dst[] = {200, 1, 1, 200, 1, 1, 200, 1, 1};
  // One row of three samples, strides 6 and 9, steps 2 and 3. Each destination sample is
  // multiplied by its source: 200 * 128 / 255 = 100. The 1s in between must survive.
  BNSlot<decltype(&CStepBlendMask)>(BNBlend, kBNStepBlendMask)(src, dst, 1, 3, 6, 9, 2, 3, 0);
  EXPECT_EQ(dst[0], 200);
  EXPECT_EQ(dst[3], 100);
  EXPECT_EQ(dst[6], 0);
  EXPECT_EQ(dst[1], 1);
  uint8_t dst2[] = {200, 200, 200};
  // The low byte of 0x7701 is set, so the source is inverted. The middle sample gives 100 either
  // way; the two ends show the inversion.
  CStepBlendMask(src, dst2, 1, 3, 6, 3, 2, 1, 0x7701);
  EXPECT_EQ(dst2[0], 0);
  EXPECT_EQ(dst2[1], 100);
  EXPECT_EQ(dst2[2], 200);

  uint8_t a = 128, b = 128;
  // The counts sit in the row position for two of the calls and in the column position for
  // CCrossMasksBehind. Zero and negative must both do nothing; one processed sample would already
  // change 128, 128.
  for (int rows : {0, -1}) {
    RefBNCrossMasks(&a, &b, rows, 1, 1, 1);
    CCrossMasksBehind(&a, &b, 1, rows, 1, 1);
    CRevertMasks(&a, &a, &b, rows, 1, 1, 1, 1);
  }
  EXPECT_EQ(a, 128);
  EXPECT_EQ(b, 128);
}

TEST_F(KernelsBlendMaskTest, RowBytesWalkRows) {
  // Two rows of two samples with a padded stride; the padding is untouched.
  uint8_t a[] = {128, 0, 7, 255, 128, 7};
  uint8_t b[] = {128, 50, 7, 7, 0, 0, 7};
  // Strides differ, 3 for a and 4 for b, so row two starts at a[3] and b[4]. Mixing them up would
  // pair the wrong samples.
  RefBNCrossMasks(a, b, 2, 2, 3, 4);
  EXPECT_EQ(a[0], 170);
  EXPECT_EQ(b[0], 192);
  EXPECT_EQ(a[1], 0);
  EXPECT_EQ(b[1], 50);
  EXPECT_EQ(a[2], 7);
  EXPECT_EQ(a[3], 255);
  EXPECT_EQ(b[4], 255);
  // a[4] = 128 meets b[5] = 0, so the union is 128 and a owns all of it, 255.
  EXPECT_EQ(a[4], 255);
  EXPECT_EQ(b[5], 128);
  EXPECT_EQ(b[2], 7);
  EXPECT_EQ(b[6], 7);
}

}  // namespace

// ConvertSuiteTests.cpp - the conversion suite is complete: seventy filled slots, then eight null ones.
#include "formats/kernels/core/BNSuites.h"

#include <gtest/gtest.h>

namespace {

TEST(KernelsConvertSuiteTest, SlotsZeroToSixtyNineAreFilledAndTheRestNull) {
  const BNSuiteRecord* record = BNSuiteRecordForCode(BNFourCC("conv"));
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->slotCount, 78);
  ASSERT_EQ(BNSuiteTableForCode(BNFourCC("conv"), 12), BNConvert);
  for (int slot = 0; slot < 78; ++slot) EXPECT_EQ(BNConvert[slot] != nullptr, slot < 70) << slot;
}

}  // namespace

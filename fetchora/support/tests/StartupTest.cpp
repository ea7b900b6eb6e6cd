/*
 * Checks that the support layer starts, stops and starts again, and that configuration cells are
 * replaced by id. The start and death tests drive the layer themselves and so use plain TEST; the
 * configuration test gets a started layer from its fixture.
 */
#include <gtest/gtest.h>

#include "SupportFixture.h"
#include "fetchora/support/ZQAtom.h"
#include "fetchora/support/ZQFile.h"
#include "fetchora/support/ZQList.h"
#include "fetchora/support/ZQStartup.h"

namespace {

TEST(ZQStartup, PtZQInitStartsTheWholeLayerAndPtZQTermStopsIt) {
  ASSERT_TRUE(PtZQInit());
  EXPECT_TRUE(ZQ_already_initialized);
  EXPECT_EQ(gFileSys, ZQGetDefaultFileSys());
  EXPECT_EQ(sysZQZone, PtZQHeapZone());
  EXPECT_NE(ZQGetDefaultExceptionHandler(), nullptr);
  EXPECT_EQ(ZQAtomFromString("startxref"), 1);
  EXPECT_NE(gFileDescs, nullptr);
  EXPECT_EQ(PtZQTerm(), 0);
  EXPECT_FALSE(ZQ_already_initialized);
  EXPECT_EQ(gFileDescs, nullptr);
  EXPECT_EQ(sysZQZone, PtZQHeapZone());  // the zone stays
  PtZQTerm();                              // a second stop does nothing
  EXPECT_FALSE(ZQ_already_initialized);
  // And the layer starts again.
  ASSERT_TRUE(PtZQInit());
  PtZQTerm();
}

TEST_F(SupportLayerTest, SetConfigurationReplacesAnExistingCell) {
  int a = 0, b = 0;
  ZQSetConfiguration(7, &a);
  ZQSetConfiguration(9, &a);
  // Id 7 already has a cell, so its value changes in place: the count stays 2 and index 0 keeps id
  // 7.
  ZQSetConfiguration(7, &b);
  ASSERT_EQ(ZQListCount(gZQConfigCells), 2);
  auto* first = static_cast<ZQConfigCell*>(ZQListGetNth(gZQConfigCells, 0));
  EXPECT_EQ(first->id, 7);
  EXPECT_EQ(first->value, &b);
}

TEST(ZQStartupDeathTest, SecondInitialiseWithoutShutdownIsRefused) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        ZQZoneInitialize(PtZQHeapZone());
        ZQInitialize();
        ZQInitialize();
      },
      "atomTable == NULL");
}

}  // namespace

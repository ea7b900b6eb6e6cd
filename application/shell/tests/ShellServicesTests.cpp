//===- application/shell/tests/ShellServicesTests.cpp ---------------------===//

#include <gtest/gtest.h>

#include "application/shell/ShellServices.h"
#include "common/ZFileSpec.h"
#include "platform/win/PlatWin.h"

namespace KelvraUI {
namespace {

TEST(FileManagerHandOff, AnItemThatCannotBeReachedIsAFailure) {
  EXPECT_EQ(SendFinderEvent(Tarvo::FSRef(), 1), -43);
  EXPECT_EQ(SendFinderEvent(Tarvo::FSRef(), 2), -43);
  EXPECT_TRUE(ShowInFinder(ZFileSpec(Tarvo::CString("/nonexistent-kelvra-folder/a/b.jpg"))));
  EXPECT_TRUE(ShowInFinder(Tarvo::CVolEntry()));
}

TEST(Displays, TheLargestSideCountsFromOneThousandAndTwentyFour) {
  const auto monitor = [](int16_t right, int16_t bottom) {
    plat::MonitorInfo m;
    m.bounds = plat::Rect{0, 0, bottom, right};
    m.work = m.bounds;
    m.main = true;
    return m;
  };
  plat::SetMonitorsForTesting(std::vector<plat::MonitorInfo>{monitor(800, 600), monitor(640, 1000)});
  EXPECT_EQ(GetLargestDisplayDimension(), 1024u);
  plat::SetMonitorsForTesting(std::vector<plat::MonitorInfo>{monitor(800, 600), monitor(2560, 1440)});
  EXPECT_EQ(GetLargestDisplayDimension(), 2560u);
  plat::SetMonitorsForTesting(std::nullopt);
}

TEST(PlayerLibrary, StartsOnceAndOneStopEndsIt) {
  EXPECT_EQ(InitializeZPELibrary(), kPlayerLibraryNotStarted);
  EXPECT_EQ(InitializeZPELibrary(), 0);
  EXPECT_EQ(TerminateZPELibrary(), kPlayerLibraryNotStarted);
  EXPECT_EQ(TerminateZPELibrary(), 0);
  EXPECT_EQ(InitializeZPELibrary(), kPlayerLibraryNotStarted);
  TerminateZPELibrary();
}

} // namespace
} // namespace KelvraUI

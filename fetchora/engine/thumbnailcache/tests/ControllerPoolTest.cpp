// ControllerPoolTest.cpp - the shell's controller starts and stops the real pool once it is installed.
//
// Names only the shell's pool link and the plain link, as the program's entry
// does; the pool's state is read through a request that must run.
#include "fetchora/engine/thumbnailcache/PtThumbnailCacheLink.h"
#include "fetchora/shell/CController.h"
#include "fetchora/shell/PtBackgroundLink.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

bool PoolRunningForTest(); // BackgroundPoolTest.cpp

namespace {

TEST(ControllerPool, TheBackgroundFlagStartsTheInstalledPool) {
  int argc = 1;
  char name[] = "pool";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  PtBackgroundLink::installPool(&PtThumbnailCacheLink::startPool, &PtThumbnailCacheLink::stopPool);
  {
    CController controller;
    controller.setBackgroundFlag(true);
    ASSERT_EQ(controller.init(), 0);
    EXPECT_TRUE(PoolRunningForTest());
  }
  EXPECT_FALSE(PoolRunningForTest());
  {
    CController controller; // no flag: no pool
    ASSERT_EQ(controller.init(), 0);
    EXPECT_FALSE(PoolRunningForTest());
  }
  PtBackgroundLink::installPool(nullptr, nullptr);
}

} // namespace

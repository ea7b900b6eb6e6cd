// KelvraRoadTests.cpp - Kelvra's browser window used as a person uses it.
#include <gtest/gtest.h>

#include <filesystem>

#include "tools/road/RoadTest.h"

namespace fs = std::filesystem;
using namespace road;

namespace {

class KelvraRoad : public RoadTestWithManagers {};

// A first start on a folder: the start-at-login question is answered, the
// window shows the folder, every photo's thumbnail is drawn, and the program
// quits cleanly and says nothing alarming.
TEST_P(KelvraRoad, FirstStartDrawsEveryThumbnail) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 8, true);
  auto kelvra = StartKelvra(folder.path);
  kelvra->Resize(1400, 900);
  EXPECT_NE(kelvra->Browser().name.find("Pictures"), std::string::npos) << kelvra->Browser().name;
  std::string missing;
  EXPECT_TRUE(kelvra->WaitThumbnails(folder.photos, kLongWait, &missing)) << "no thumbnail for " << missing;
  Picture("thumbnails");
  const Ending end = kelvra->Quit();
  EXPECT_TRUE(end.Clean()) << end.Describe();
  ExpectQuiet(kelvra->Prog(), "kelvra");
}

INSTANTIATE_TEST_SUITE_P(Managers, KelvraRoad, ::testing::Values(WindowManager::None, WindowManager::Openbox),
                         ManagerName);

}  // namespace

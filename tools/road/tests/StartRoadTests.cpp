// StartRoadTests.cpp - A start on a folder the cache already holds.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/road/RoadTest.h"

namespace fs = std::filesystem;
using namespace road;

namespace {

class StartRoad : public RoadTest {
protected:
  void TearDown() override {
    if (HasFailure()) Picture("before-quitting");
    if (kelvra_) {
      EXPECT_TRUE(kelvra_->Prog().Running())
          << "kelvra ended: " << kelvra_->Prog().Proc().Ended().value_or(road::Ending{}).Describe();
      if (kelvra_->Prog().Running()) {
        EXPECT_TRUE(kelvra_->Quit().Clean());
      }
      ExpectQuiet(kelvra_->Prog(), "kelvra");
    }
    RoadTest::TearDown();
  }

  std::unique_ptr<Kelvra> kelvra_;
};

// A folder of 2,000 photos, started on again once the cache holds it: the
// first screen comes up with the first photos by name at the top, in name
// order, though the folder lists them among the others in any order.
TEST_F(StartRoad, ACachedFolderOpensOnItsFirstPhotosByName) {
  const std::string folder = root_ + "/Pictures";
  fs::create_directories(folder);
  // The others first, so that the folder's own order does not put the
  // first photos by name at its start.
  const std::string seed = root_ + "/seed.jpg";
  MakePhoto(seed, Rgb{128, 128, 128}, 96, 64);
  for (int i = 0; i < 2000; ++i) fs::copy_file(seed, folder + "/view-" + std::to_string(10000 + i) + ".jpg");
  std::vector<Photo> first;
  const std::vector<Rgb>& colours = SignatureColours();
  for (int i = 0; i < 4; ++i) {
    const std::string name = "beach-" + std::to_string(i + 1) + ".jpg";
    MakePhoto(folder + "/" + name, colours[i], 320, 240, i + 1);
    first.push_back(Photo{name, folder + "/" + name, colours[i], ""});
  }

  kelvra_ = StartKelvra(folder, "kelvra-first");
  kelvra_->Resize(1200, 760);
  std::string missing;
  ASSERT_TRUE(kelvra_->WaitThumbnails(first, kLongWait, &missing)) << missing;
  // The first screen is drawn before the rest of the folder is listed and
  // cached: the start below is on the folder the cache holds whole.
  ASSERT_TRUE(kelvra_->WaitRested(kLongWait)) << "Kelvra is still busy with the folder's 2,004 photos";
  EXPECT_TRUE(kelvra_->Quit().Clean());
  ExpectQuiet(kelvra_->Prog(), "kelvra");
  kelvra_.reset();

  kelvra_ = StartKelvra(folder, "kelvra-again");
  // A hang check, not a measure of speed.
  EXPECT_TRUE(WaitUntil([&] { return kelvra_->InReadingOrder(first); }, kLongWait))
      << "the first photos by name are not at the top in name order";
}

} // namespace

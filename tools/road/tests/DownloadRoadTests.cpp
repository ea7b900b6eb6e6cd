// DownloadRoadTests.cpp - Fetchora on a card whose files a person finds as a camera left them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "tools/road/RoadTest.h"

namespace fs = std::filesystem;
using namespace road;

namespace {

class DownloadRoad : public RoadTest {};

// A photo whose name is not valid UTF-8 (as some cameras and card readers
// write them) shows its own thumbnail in the grid beside the others, and
// Get Photos copies it, equal to its original, under its name as shown.
TEST_F(DownloadRoad, APhotoNamedInOtherBytesShowsItsThumbnailAndIsCopied) {
  if (!CanMountPrivately()) GTEST_SKIP() << "this machine gives no private mount namespace (unshare -Urm)";
  const std::string card = root_ + "/card";
  std::vector<std::string> originals = MakeCard(card, 3);
  // The second photo takes a Latin-1 name: "IMG_\xE9t\xE9.JPG".
  const std::string odd = fs::path(originals[1]).parent_path().string() + "/IMG_\xE9t\xE9.JPG";
  ASSERT_EQ(std::rename(originals[1].c_str(), odd.c_str()), 0);
  originals[1] = odd;
  std::vector<std::string> sums;
  for (const auto& f : originals) sums.push_back(Sha256(f));

  Program fetchora(*display_, *home_, {"fetchora"}, LogFile("fetchora"), OnCard(card));
  auto dialog = desk_->WaitWindowNamed("Fetchora$", kLongWait);
  ASSERT_TRUE(dialog) << "the download program showed no window";
  EXPECT_TRUE(WaitUntil([&] { return ShowsCardThumbnails(desk_->Grab().Crop(dialog->frame), originals.size()); },
                        kLongWait))
      << "not every photo of the card shows its thumbnail";
  Picture("odd-name-thumbnails");

  std::string why;
  ASSERT_TRUE(ClickWindowText(*desk_, *dialog, "Get Photos", &why)) << why;
  const std::string target = home_->home + "/Pictures";
  const std::vector<std::string> landed = {fs::path(originals[0]).filename().string(), "IMG_\xEF\xBF\xBDt\xEF\xBF\xBD.JPG",
                                           fs::path(originals[2]).filename().string()};
  for (size_t i = 0; i < originals.size(); ++i) {
    const std::string copy = target + "/" + landed[i];
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(copy) && Sha256(copy) == sums[i]; }, kLongWait))
        << copy << " is missing or differs from its original";
  }
  for (size_t i = 0; i < originals.size(); ++i) EXPECT_EQ(Sha256(originals[i]), sums[i]) << "the card changed";
  // Nothing made for the thumbnails stays behind beside the copies.
  for (const auto& entry : fs::directory_iterator(target))
    EXPECT_EQ(entry.path().filename().string().rfind("thumbnail-source-", 0), std::string::npos)
        << entry.path().string();
}

}  // namespace

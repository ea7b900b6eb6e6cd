// FetchoraRoadTests.cpp - Fetchora, started from Kelvra, downloading a card.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "tools/road/RoadTest.h"
#include "tools/road/tests/KelvraWindows.h"

namespace fs = std::filesystem;
using namespace road;
using namespace std::chrono_literals;

namespace {

class FetchoraRoad : public RoadTest {};

// File > Get Photos from Camera... starts the download program on the card;
// Get Photos copies every photo into the user's Pictures folder, each equal
// to its original, and leaves the card as it was.
TEST_F(FetchoraRoad, DownloadsACardFromKelvra) {
  if (!CanMountPrivately()) GTEST_SKIP() << "this machine gives no private mount namespace (unshare -Urm)";
  const std::string card = root_ + "/card";
  const std::vector<std::string> originals = MakeCard(card, 3);
  std::vector<std::string> sums;
  for (const auto& f : originals) sums.push_back(Sha256(f));
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Browse", 1, false);
  SkipFirstStartQuestion(*home_);
  auto kelvra = StartKelvra(folder.path, "kelvra", OnCard(card));
  std::string why;
  ASSERT_TRUE(kelvra->Choose({"File", "Get Photos from Camera..."}, &why)) << why;
  // The first time, Kelvra asks whether the download program should start
  // by itself when a card is put in.
  if (auto ask = kelvra->WaitWindow(Alert("question"), nullptr, 10s)) {
    Picture("launch-question");
    EXPECT_TRUE(kelvra->ClickText(*ask, "No", &why)) << why;
  }
  auto dialog = desk_->WaitWindowNamed("Fetchora$", kLongWait);
  ASSERT_TRUE(dialog) << "the download program showed no window";
  // Its thumbnails of the card come in.
  EXPECT_TRUE(WaitUntil([&] { return ShowsCardThumbnails(desk_->Grab().Crop(dialog->frame), originals.size()); },
                        kLongWait))
      << "the card's thumbnails are not shown";
  Picture("download-dialog");
  ASSERT_TRUE(kelvra->ClickText(*dialog, "Get Photos", &why)) << why;
  const std::string target = home_->home + "/Pictures";
  for (size_t i = 0; i < originals.size(); ++i) {
    const std::string copy = target + "/" + fs::path(originals[i]).filename().string();
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(copy) && Sha256(copy) == sums[i]; }, kLongWait))
        << copy << " is missing or differs from its original";
    // Made under the user's umask (022).
    struct stat st {};
    if (stat(copy.c_str(), &st) == 0) {
      EXPECT_EQ(st.st_mode & 0777, 0644u) << copy;
    }
  }
  for (size_t i = 0; i < originals.size(); ++i) EXPECT_EQ(Sha256(originals[i]), sums[i]) << "the card changed";
  EXPECT_TRUE(WaitUntil([&] { return desk_->WindowsNamed("Fetchora$").empty(); }, kLongWait))
      << "the download window stays";
  // Back in Kelvra's window, Ctrl+Q quits.
  const Rect b = kelvra->Browser().frame;
  desk_->Click(b.x + b.width / 2, b.y + b.height - 60);
  const Ending end = kelvra->Quit();
  EXPECT_TRUE(end.Clean()) << end.Describe();
  ExpectQuiet(kelvra->Prog(), "kelvra");
}

}  // namespace

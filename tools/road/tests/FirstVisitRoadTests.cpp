// FirstVisitRoadTests.cpp - a folder the cache has never seen, opened as a
// person opens it: its thumbnails come on screen, and previews are made for
// what the person looks at, not for every photo listed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tools/road/RoadTest.h"

namespace fs = std::filesystem;
using namespace road;
using namespace std::chrono_literals;

namespace {

// The names of the pictures in one of the cache's picture folders ("256"
// thumbnails, "1024" previews): the photo's name with ".jpg" added.
std::set<std::string> CachedPictures(const Home& home, const std::string& kind) {
  std::set<std::string> names;
  const fs::path folder = fs::path(home.cache) / "kelvra" / "Cache" / kind;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string leaf = it->path().filename().string();
    if (it->is_regular_file(ec) && leaf.size() > 4 && leaf.compare(leaf.size() - 4, 4, ".jpg") == 0 &&
        leaf[0] != '.')
      names.insert(leaf.substr(0, leaf.size() - 4));
  }
  return names;
}

std::string Join(const std::set<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += (text.empty() ? "" : ", ") + n;
  return text.empty() ? "none" : text;
}

class FirstVisitRoad : public RoadTest {
protected:
  void TearDown() override {
    if (HasFailure()) Picture("before-quitting");
    if (kelvra_ && kelvra_->Prog().Running()) {
      const Ending end = kelvra_->Quit();
      EXPECT_TRUE(end.Clean()) << "kelvra " << end.Describe();
    }
    if (kelvra_) ExpectQuiet(kelvra_->Prog(), "kelvra");
    RoadTest::TearDown();
  }
  std::unique_ptr<Kelvra> kelvra_;
};

// With quick (draft) thumbnails, under which nothing builds previews ahead:
// the photos of a folder never seen show their thumbnails (their pictures,
// not the grey placeholders), and the cache holds a thumbnail of each and a
// preview of none. Selecting one photo while the Preview panel is shown
// has the previews of the photos beside it made, which a person steps to
// next, and of no other photo.
TEST_F(FirstVisitRoad, ThumbnailsShowAndPreviewsAreMadeOnlyForWhatIsLookedAt) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures", 8, false);
  SkipFirstStartQuestion(*home_);
  fs::create_directories(home_->config);
  std::ofstream(home_->config + "/com.tovik.Kelvra.plist")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
         "\t<key>ThumbnailQuality</key>\n\t<string>draft</string>\n"
         "\t<key>ThumbnailViewThumbSize</key>\n\t<integer>128</integer>\n"
         "</dict>\n</plist>\n";
  kelvra_ = StartKelvra(folder.path);
  kelvra_->Resize(1400, 900);
  std::string missing;
  ASSERT_TRUE(kelvra_->WaitThumbnails(folder.photos, kLongWait, &missing)) << "no thumbnail for " << missing;
  Picture("thumbnails");

  std::set<std::string> all;
  for (const Photo& p : folder.photos) all.insert(p.name);
  EXPECT_TRUE(WaitUntil([&] { return CachedPictures(*home_, "256") == all; }, kLongWait, 250ms))
      << "thumbnails in the cache: " << Join(CachedPictures(*home_, "256"));
  // What a pass over the folder would ask has been asked and made once the
  // program rests.
  ASSERT_TRUE(kelvra_->WaitRested(kLongWait)) << "kelvra kept working";
  EXPECT_EQ(CachedPictures(*home_, "1024"), std::set<std::string>{})
      << "previews made for photos nobody selected";

  const Photo& chosen = folder.photos[3];
  const auto at = kelvra_->CellOf(chosen);
  ASSERT_TRUE(at) << chosen.name << " is not shown";
  desk_->Click(at->x, at->y);
  const std::set<std::string> beside{folder.photos[2].name, folder.photos[4].name};
  EXPECT_TRUE(WaitUntil(
      [&] {
        const std::set<std::string> made = CachedPictures(*home_, "1024");
        return std::includes(made.begin(), made.end(), beside.begin(), beside.end());
      },
      kLongWait, 250ms))
      << "no previews of the photos beside the selection; previews: " << Join(CachedPictures(*home_, "1024"));
  kelvra_->Settle(3s);
  for (const std::string& name : CachedPictures(*home_, "1024"))
    EXPECT_TRUE(name == chosen.name || beside.count(name))
        << "a preview of " << name << ", neither selected nor beside the selection";
}

}  // namespace

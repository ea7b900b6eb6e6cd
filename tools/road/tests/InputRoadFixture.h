//===- tools/road/tests/InputRoadFixture.h - Kelvra's fields, typed into -===//
//
// The frame of the road tests that type into Kelvra's browser window: a
// folder of photos, the window at 1400 x 900 with every thumbnail drawn,
// and the moves that reach the Metadata panel's fields.
//
//===----------------------------------------------------------------------===//
#ifndef TOOLS_ROAD_TESTS_INPUTROADFIXTURE_H
#define TOOLS_ROAD_TESTS_INPUTROADFIXTURE_H

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/road/RoadTest.h"

namespace road {

// Places in the browser window of 1400 x 900, from its top-left corner.
// Where a person drags the divider between the content pane and the
// panels on the right so that the Metadata panel shows its values (the
// divider's left edge four pixels left of it).
constexpr Point kWideDivider{860, 650};
constexpr int kWideDividerLeft = kWideDivider.x - 4;
// With the divider there: the Metadata panel's list, the column right of
// its values (where its group heads show their shading), where a value is
// clicked and a head's disclosure triangle, the Metadata panel's Apply
// button (at the panel's right edge), the Keywords tab, the Keywords
// panel's list, its New Keyword button (the third from the right edge) and
// the column of its check boxes.
constexpr Rect kMetadataList{862, 500, 500, 340};
constexpr int kShadeX = 1300, kValueX = 1120, kDisclosureX = 872, kKeywordBoxX = 891;
constexpr Point kApply{1385, 862}, kKeywordsTab{968, 425}, kNewKeyword{1325, 862};
constexpr Rect kKeywordList{898, 440, 300, 400};
// The selected row's colour in the panels' lists.
constexpr Rgb kSelectionBlue{0, 100, 167};

class InputRoadFixture : public RoadTestWithManagers {
protected:
  void Open(int photos = 3) {
    folder_ = MakePhotoFolder(root_ + "/Pictures", photos, false);
    SkipFirstStartQuestion(*home_);
    kelvra_ = StartKelvra(folder_.path);
    kelvra_->Resize(1400, 900);
    std::string missing;
    ASSERT_TRUE(kelvra_->WaitThumbnails(folder_.photos, kLongWait, &missing)) << "no thumbnail for " << missing;
    kelvra_->Settle();
  }
  void TearDown() override {
    if (HasFailure()) Picture("before-quitting");
    if (kelvra_ && kelvra_->Prog().Running()) {
      const Ending end = kelvra_->Quit();
      EXPECT_TRUE(end.Clean()) << "kelvra " << end.Describe();
    } else if (kelvra_) {
      ADD_FAILURE() << "kelvra ended before the test did: "
                    << kelvra_->Prog().Proc().Ended().value_or(Ending{}).Describe();
    }
    if (kelvra_) ExpectQuiet(kelvra_->Prog(), "kelvra");
    RoadTest::TearDown();
  }
  Point At(Point p) { return {kelvra_->Browser().frame.x + p.x, kelvra_->Browser().frame.y + p.y}; }
  void ClickAt(Point p) {
    const Point s = At(p);
    desk_->Click(s.x, s.y);
  }
  void ClickPhoto(const Photo& p) {
    auto at = kelvra_->CellOf(p);
    ASSERT_TRUE(at) << p.name << " is not shown";
    desk_->Click(at->x, at->y);
    kelvra_->Settle(std::chrono::milliseconds(250));
  }
  // Drags the divider left of the panels on the right, so that the
  // Metadata panel is wide enough to show its values.
  // The divider is the rightmost one drawn.
  void WidenPanels() {
    const std::vector<int> dividers = kelvra_->Dividers();
    ASSERT_FALSE(dividers.empty()) << "the window shows no divider";
    ASSERT_TRUE(kelvra_->DragDivider(dividers.back(), kWideDividerLeft)) << "the divider did not move";
  }
  // Where the text of AREA (in the window) that reads as TEXT lies, in the
  // window; nothing when none reads so.
  std::optional<Rect> Find(const Rect& area, const std::string& text) {
    const Image part = kelvra_->Shot().Crop(area);
    const std::vector<Rect> boxes = TextBoxes(part);
    const int best = BestReading(part, boxes, text);
    if (best < 0) return std::nullopt;
    const Rect& r = boxes[size_t(best)];
    return Rect{area.x + r.x, area.y + r.y, r.width, r.height};
  }
  // The middles of the Metadata panel's group heads, top down, in the
  // window: a head is shaded from light to dark, a field row is flat.
  std::vector<int> Heads() {
    const Image shot = kelvra_->Shot();
    std::vector<int> heads;
    int run = 0;
    for (int y = kMetadataList.y + 1; y < kMetadataList.Bottom(); ++y) {
      const bool darker = shot.At(kShadeX, y).r + 1 < shot.At(kShadeX, y - 1).r;
      run = darker ? run + 1 : 0;
      if (run == 6) heads.push_back(y + 3);  // six rows into the shading: nine below its top
    }
    return heads;
  }
  // Clicks the disclosure triangle of the INDEX-th group head shown.
  void Disclose(size_t index) {
    const std::vector<int> heads = Heads();
    ASSERT_GT(heads.size(), index) << "the Metadata panel shows " << heads.size() << " groups";
    ClickAt({kDisclosureX, heads[index]});
    kelvra_->Settle();
  }
  // Closes File Properties, opens IPTC Core and clicks the value of its
  // first field, Creator, which takes the keys.
  void EditCreator() {
    Disclose(0);
    Disclose(1);
    // The IPTC Core head is the one with its fields under it.
    const std::vector<int> heads = Heads();
    ASSERT_FALSE(heads.empty());
    size_t core = 0;
    while (core + 1 < heads.size() && heads[core + 1] - heads[core] < 100) ++core;
    Picture("iptc-core");
    // Its first field is the row under the head.
    ClickAt({kValueX, heads[core] + 18});
    kelvra_->Settle(std::chrono::milliseconds(250));
  }

  PhotoFolder folder_;
  std::unique_ptr<Kelvra> kelvra_;
};

}  // namespace road

#endif

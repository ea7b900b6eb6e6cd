// FocusRingRoadTests.cpp - The ring around the control that holds the
// keyboard focus in Kelvra's dialogs, as a person sees it move with Tab.
#include <gtest/gtest.h>

#include "tools/road/RoadTest.h"
#include "tools/road/tests/KelvraWindows.h"

using namespace road;
using namespace std::chrono_literals;

namespace {

class FocusRingRoad : public RoadTest {
protected:
  void TearDown() override {
    if (HasFailure()) Picture("at-the-end");
    if (kelvra_ && kelvra_->Prog().Running()) {
      const Ending end = kelvra_->Quit();
      EXPECT_TRUE(end.Clean()) << "kelvra " << end.Describe();
    }
    RoadTest::TearDown();
  }
  void Start(const std::string& folder) {
    SkipFirstStartQuestion(*home_);
    kelvra_ = StartKelvra(folder);
    kelvra_->Resize(1400, 900);
    kelvra_->Settle();
  }
  std::unique_ptr<Kelvra> kelvra_;
};

// The focus ring's colour, drawn 1 to 3 pixels outside the focused field.
constexpr Rgb kRing{0x7D, 0xA3, 0xD0};

// The ring in DIALOG's picture: the box of its pixels, which must be one
// field's ring (a text field is 20 to 24 pixels high).
Rect RingIn(const Image& dialog) {
  const Rect box = BoxOfColour(dialog, kRing, 4);
  return box.height >= 20 && box.height <= 34 && box.width >= 40 ? box : Rect{};
}

// Each dialog built from a layout shows the ring around the text field
// that holds the keyboard focus; in Batch Rename, Tab takes it from field
// to field and the field it leaves loses it.
TEST_F(FocusRingRoad, TheFocusedFieldOfEachDialogWearsTheRing) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures/Camera", 2, false);
  Start(folder.path);
  ASSERT_TRUE(kelvra_->WaitThumbnails(folder.photos, kLongWait));
  desk_->Key("ctrl+a");
  kelvra_->Settle();
  struct Case {
    std::vector<std::string> menu;  // empty: KEY
    std::string key;
    Awaited dialog;
    int tabs;  // how many times Tab moves the ring to a field further down
  };
  const Case cases[] = {
      {{}, "ctrl+shift+r", kBatchRename, 2},
      {{}, "ctrl+f", kFind, 0},
      {{"Window", "Workspace", "New Workspace..."}, "", kNewWorkspace, 0},
  };
  std::string why;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog.what);
    if (c.menu.empty())
      desk_->Key(c.key);
    else
      ASSERT_TRUE(kelvra_->Choose(c.menu, &why)) << why;
    const auto dialog = kelvra_->WaitWindow(WithKeys(c.dialog), &why);
    ASSERT_TRUE(dialog) << why;
    Image shot = WaitAreaStill(c.dialog.what, dialog->frame, 500ms);
    Keep("opened", shot);
    Rect ring = RingIn(shot);
    ASSERT_FALSE(ring.Empty()) << "no ring around the focused field (" << CountNear(shot, kRing, 4)
                               << " pixels of its colour)";
    for (int i = 0; i < c.tabs; ++i) {
      desk_->Key("Tab");
      shot = WaitAreaStill(c.dialog.what, dialog->frame, 500ms);
      Keep("tab-" + std::to_string(i + 1), shot);
      const Rect next = RingIn(shot);
      ASSERT_FALSE(next.Empty()) << "Tab " << i + 1 << " leaves no ring";
      EXPECT_GE(next.y, ring.Bottom()) << "Tab " << i + 1 << " moves the ring from " << ring.Describe()
                                       << " to " << next.Describe();
      EXPECT_EQ(CountNear(shot.Crop(ring), kRing, 4), 0) << "the field left behind keeps its ring";
      ring = next;
    }
    desk_->Key("Escape");
    ASSERT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, kShortWait))
        << "Escape leaves the " << c.dialog.what << " up";
    kelvra_->Settle();
  }
}

// In the metadata template dialog, Tab takes the focus from the name field
// to the list of fields, and the ring goes with it: around the list's
// scroller, below the name field, whose own ring goes. Pressing
// Tab again, the order wraps round to the field, which takes the ring back.
TEST_F(FocusRingRoad, TabIntoTheTemplateDialogsListRingsTheList) {
  const PhotoFolder folder = MakePhotoFolder(root_ + "/Pictures/Camera", 1, false);
  Start(folder.path);
  ASSERT_TRUE(kelvra_->WaitThumbnails(folder.photos, kLongWait));
  std::string why;
  ASSERT_TRUE(kelvra_->Choose({"Tools", "Create Metadata Template..."}, &why)) << why;
  const auto dialog = kelvra_->WaitWindow(WithKeys(kNewTemplate), &why);
  ASSERT_TRUE(dialog) << why;
  Image shot = WaitAreaStill(kNewTemplate.what, dialog->frame, 500ms);
  Keep("opened", shot);
  const Rect field = RingIn(shot);
  ASSERT_FALSE(field.Empty()) << "no ring around the name field (" << CountNear(shot, kRing, 4)
                              << " pixels of its colour)";

  desk_->Key("Tab");
  shot = WaitAreaStill(kNewTemplate.what, dialog->frame, 500ms);
  Keep("tab-into-the-list", shot);
  const Rect list = BoxOfColour(shot, kRing, 4);
  ASSERT_FALSE(list.Empty()) << "Tab into the list leaves no ring";
  EXPECT_GE(list.y, field.Bottom()) << "the ring " << list.Describe() << " is not below the name field";
  EXPECT_GE(list.height, 200) << "the ring " << list.Describe() << " is not around the list";
  EXPECT_GE(list.width, 400) << "the ring " << list.Describe() << " is not around the list";
  EXPECT_EQ(CountNear(shot.Crop(field), kRing, 4), 0) << "the name field keeps its ring";
  // The ring is drawn whole: its four sides, not a box of stray pixels.
  const int y = list.y + list.height / 2, x = list.x + list.width / 2;
  EXPECT_GT(CountNear(shot.Crop(Rect{list.x, y, 3, 1}), kRing, 4), 0) << "no left side";
  EXPECT_GT(CountNear(shot.Crop(Rect{list.Right() - 3, y, 3, 1}), kRing, 4), 0) << "no right side";
  EXPECT_GT(CountNear(shot.Crop(Rect{x, list.y, 1, 3}), kRing, 4), 0) << "no top side";
  EXPECT_GT(CountNear(shot.Crop(Rect{x, list.Bottom() - 3, 1, 3}), kRing, 4), 0) << "no bottom side";

  desk_->Key("Tab");
  shot = WaitAreaStill(kNewTemplate.what, dialog->frame, 500ms);
  Keep("tab-round-to-the-field", shot);
  EXPECT_EQ(RingIn(shot).y, field.y) << "Tab does not bring the ring back round to the name field";
  EXPECT_EQ(CountNear(shot.Crop(Rect{x, list.y, 1, 3}), kRing, 4), 0) << "the list keeps its ring";

  desk_->Key("Escape");
  ASSERT_TRUE(WaitUntil([&] { return kelvra_->OtherWindows().empty(); }, kShortWait))
      << "Escape leaves the " << kNewTemplate.what << " up";
}

}  // namespace

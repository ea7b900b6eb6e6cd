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

}  // namespace

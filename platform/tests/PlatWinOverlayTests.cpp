// Overlay windows inside another window: they move, layer, activate and
// hide with their parent, and a top-level overlay stays what it was.
#include <gtest/gtest.h>

#include <vector>

#include "platform/loop/PlatLoop.h"
#include "platform/win/PlatOverlay.h"
#include "platform/win/PlatWin.h"
#include "platform/win/PlatWinInternal.h"

using namespace plat;

namespace {

class WinOverlayTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!HaveWindows())
      GTEST_SKIP() << "no GUI application";
  }
  void TearDown() override {
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
      DisposeWindow(*it);
    for (WindowGroupRef g : groups)
      ReleaseWindowGroup(g);
    FlushEventQueue(GetMainEventQueue());
  }
  WindowRef Make(uint32_t cls, int16_t left, int16_t top, int16_t width, int16_t height) {
    WindowRef w = nullptr;
    EXPECT_EQ(CreateNewWindow(cls, 0, Rect{top, left, int16_t(top + height), int16_t(left + width)}, &w), noErr);
    windows.push_back(w);
    return w;
  }
  /// A shown document window with a shown overlay child over (20, 30) of
  /// its content, 50 by 10.
  void MakePair() {
    parent = Make(kDocumentWindowClass, 100, 100, 300, 200);
    child = Make(kOverlayWindowClass, 120, 130, 50, 10);
    ASSERT_EQ(SetOverlayParent(child, parent), noErr);
    ShowWindow(parent);
    ShowWindow(child);
  }
  static Rect Content(WindowRef w) {
    Rect r{};
    GetWindowBounds(w, kWindowContentRgn, &r);
    return r;
  }
  static int Place(WindowRef w) {
    int i = 0;
    for (WindowRef o = GetWindowList(); o != nullptr; o = GetNextWindow(o), ++i)
      if (o == w)
        return i;
    return -1;
  }
  std::vector<WindowRef> windows;
  std::vector<WindowGroupRef> groups;
  WindowRef parent = nullptr;
  WindowRef child = nullptr;
};

TEST_F(WinOverlayTest, AChildMovesWithItsParentAndNeverDragsIt) {
  MakePair();
  // The Qt window sits in its parent's coordinates.
  EXPECT_EQ(LiveWindow(child)->qt->parent(), LiveWindow(parent)->qt);
  EXPECT_EQ(LiveWindow(child)->qt->geometry(), QRect(20, 30, 50, 10));

  MoveWindow(parent, 150, 110, false);
  EXPECT_EQ(Content(child).left, 170);
  EXPECT_EQ(Content(child).top, 140);
  SimulateUserBounds(parent, Rect{200, 300, 400, 600});
  EXPECT_EQ(Content(child).left, 320);
  EXPECT_EQ(Content(child).top, 230);
  EXPECT_EQ(Content(child).right, 370);

  // Both in one move-together group: the parent's move moves the child
  // once, and the child's own move leaves the parent.
  WindowGroupRef g = nullptr;
  ASSERT_EQ(CreateWindowGroup(kWindowGroupAttrMoveTogether | kWindowGroupAttrLayerTogether, &g), noErr);
  groups.push_back(g);
  SetWindowGroup(parent, g);
  SetWindowGroup(child, g);
  MoveWindow(parent, 310, 200, false);
  EXPECT_EQ(Content(child).left, 330);
  EXPECT_EQ(Content(child).top, 230);
  MoveWindow(child, 400, 250, false);
  EXPECT_EQ(Content(parent).left, 310);
  EXPECT_EQ(Content(parent).top, 200);
  EXPECT_EQ(LiveWindow(child)->qt->geometry().topLeft(), QPoint(90, 50));
}

TEST_F(WinOverlayTest, AChildLayersAndActivatesWithItsParent) {
  MakePair();
  WindowRef other = Make(kDocumentWindowClass, 500, 100, 200, 100);
  ShowWindow(other);
  SelectWindow(other);
  ASSERT_EQ(ActiveWindow(), other);
  EXPECT_LT(Place(other), Place(parent));
  EXPECT_EQ(Place(child) + 1, Place(parent));

  // Selecting the child selects its parent; the child is never active.
  SelectWindow(child);
  EXPECT_EQ(ActiveWindow(), parent);
  EXPECT_EQ(Place(child), 0);
  EXPECT_EQ(Place(parent), 1);
  BringToFront(other);
  BringToFront(child);
  EXPECT_EQ(Place(child) + 1, Place(parent));
  EXPECT_LT(Place(parent), Place(other));

  // Showing a child changes no activation.
  SelectWindow(other);
  HideWindow(child);
  ShowWindow(child);
  EXPECT_EQ(ActiveWindow(), other);
}

TEST_F(WinOverlayTest, AChildIsOffScreenWhileItsParentIsHidden) {
  MakePair();
  WindowRef hit = nullptr;
  EXPECT_EQ(FindWindow(Point{135, 125}, &hit), inContent);
  EXPECT_EQ(hit, child);
  HideWindow(parent);
  EXPECT_TRUE(IsWindowVisible(child)); // its own state
  EXPECT_EQ(FindWindow(Point{135, 125}, &hit), inDesk);
  // Selecting a child of a hidden parent shows neither; selecting a
  // hidden child leaves it hidden.
  SelectWindow(child);
  EXPECT_FALSE(IsWindowVisible(parent));
  HideWindow(child);
  ShowWindow(parent);
  SelectWindow(child);
  EXPECT_FALSE(IsWindowVisible(child));
  EXPECT_EQ(ActiveWindow(), parent);
  ShowWindow(child);
  EXPECT_EQ(FindWindow(Point{135, 125}, &hit), inContent);
  EXPECT_EQ(hit, child);
}

TEST_F(WinOverlayTest, DisposingOfTheParentLeavesAHiddenTopLevelOverlay) {
  MakePair();
  DisposeWindow(parent);
  windows.erase(windows.begin());
  ASSERT_TRUE(IsValidWindowPtr(child));
  EXPECT_EQ(GetOverlayParent(child), nullptr);
  EXPECT_FALSE(IsWindowVisible(child));
  EXPECT_EQ(LiveWindow(child)->qt->parent(), nullptr);
  EXPECT_EQ(Content(child).left, 120);
}

TEST_F(WinOverlayTest, OnlyAnOverlayBecomesAChildOfAWindowThatIsNoChild) {
  MakePair();
  WindowRef document = Make(kDocumentWindowClass, 0, 0, 50, 50);
  WindowRef second = Make(kOverlayWindowClass, 0, 0, 10, 10);
  EXPECT_EQ(SetOverlayParent(document, parent), paramErr);
  EXPECT_EQ(SetOverlayParent(second, child), paramErr);
  EXPECT_EQ(SetOverlayParent(second, second), paramErr);
  EXPECT_EQ(SetOverlayParent(nullptr, parent), errInvalidWindowRef);

  // Top-level again: the overlay's front layer, its global bounds kept.
  ASSERT_EQ(SetOverlayParent(child, nullptr), noErr);
  EXPECT_EQ(Place(child), 0);
  MoveWindow(parent, 0, 0, false);
  EXPECT_EQ(Content(child).left, 120);
  EXPECT_EQ(LiveWindow(child)->qt->geometry().topLeft(), QPoint(120, 130));
}

} // namespace

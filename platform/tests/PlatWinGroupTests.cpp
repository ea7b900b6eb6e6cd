// Window groups: members that move, come to the front and hide together,
// class groups, parents and the release of a group.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <QCoreApplication>

#include "platform/loop/PlatLoop.h"
#include "platform/win/PlatWin.h"
#include "platform/win/PlatWinInternal.h"

using namespace plat;

namespace {

class WinGroupTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!HaveWindows())
      GTEST_SKIP() << "no GUI application";
  }
  void TearDown() override {
    for (WindowRef w : windows)
      DisposeWindow(w);
    for (WindowGroupRef g : groups)
      ReleaseWindowGroup(g);
    FlushEventQueue(GetMainEventQueue());
  }
  WindowRef Make(int16_t left, int16_t top, uint32_t cls = kDocumentWindowClass) {
    WindowRef w = nullptr;
    EXPECT_EQ(CreateNewWindow(cls, 0, Rect{top, left, int16_t(top + 100), int16_t(left + 200)}, &w), noErr);
    windows.push_back(w);
    return w;
  }
  WindowGroupRef Group(uint32_t attributes) {
    WindowGroupRef g = nullptr;
    EXPECT_EQ(CreateWindowGroup(attributes, &g), noErr);
    groups.push_back(g);
    return g;
  }
  static Rect Content(WindowRef w) {
    Rect r{};
    GetWindowBounds(w, kWindowContentRgn, &r);
    return r;
  }
  /// Position of w in the front-to-back list.
  static int Place(WindowRef w) {
    int i = 0;
    for (WindowRef o = GetWindowList(); o != nullptr; o = GetNextWindow(o), ++i)
      if (o == w)
        return i;
    return -1;
  }
  std::vector<WindowRef> windows;
  std::vector<WindowGroupRef> groups;
};

TEST_F(WinGroupTest, MembersOfAMoveTogetherGroupFollowAMoveAndOthersStay) {
  WindowRef a = Make(100, 100), b = Make(400, 100), outside = Make(100, 400);
  WindowGroupRef g = Group(kWindowGroupAttrMoveTogether);
  ASSERT_EQ(SetWindowGroup(a, g), noErr);
  ASSERT_EQ(SetWindowGroup(b, g), noErr);
  MoveWindow(a, 130, 120, false);
  EXPECT_EQ(Content(a).left, 130);
  EXPECT_EQ(Content(b).left, 430);
  EXPECT_EQ(Content(b).top, 120);
  EXPECT_EQ(Content(outside).left, 100);
  // Resizing in place moves nobody; a window that left the group stays.
  SizeWindow(a, 300, 50, true);
  EXPECT_EQ(Content(b).left, 430);
  SetWindowGroup(b, nullptr);
  MoveWindow(a, 0, 0, false);
  EXPECT_EQ(Content(b).left, 430);

  // Without the attribute the group moves nobody.
  WindowGroupRef still = Group(kWindowGroupAttrLayerTogether);
  SetWindowGroup(a, still);
  SetWindowGroup(b, still);
  MoveWindow(a, 50, 50, false);
  EXPECT_EQ(Content(b).left, 430);
}

// A move the window manager reports for the active member drags its group
// when the member has a frame the user drags; a frameless member's report
// is the manager placing it (a reparenting manager reports the corner of
// its frame first) and moves only that window.
TEST_F(WinGroupTest, AReportedMoveDragsTheGroupOnlyForAFramedActiveMember) {
  for (const uint32_t cls : {kDocumentWindowClass, kPlainWindowClass}) {
    SCOPED_TRACE(cls);
    WindowRef a = Make(100, 100, cls), b = Make(400, 100, cls);
    WindowGroupRef g = Group(kWindowGroupAttrMoveTogether);
    ASSERT_EQ(SetWindowGroup(a, g), noErr);
    ASSERT_EQ(SetWindowGroup(b, g), noErr);
    ShowWindow(b);
    ShowWindow(a);
    ASSERT_EQ(ActiveWindow(), a);
    QCoreApplication::processEvents();
    QWindow* qt = LiveWindow(a)->qt;
    qt->setPosition(qt->position() + QPoint(30, 20));
    QCoreApplication::processEvents();
    EXPECT_EQ(Content(a).left, 130);
    EXPECT_EQ(Content(b).left, cls == kDocumentWindowClass ? 430 : 400);
    EXPECT_EQ(Content(b).top, cls == kDocumentWindowClass ? 120 : 100);
    HideWindow(a);
    HideWindow(b);
  }
}

TEST_F(WinGroupTest, AChildGroupsWindowsMoveWithTheirParentsMoveTogetherGroup) {
  // Two windows that move together; one then joins a group of its own under
  // that group (as a window does whose pane gains an overlay).
  WindowRef a = Make(100, 100), b = Make(400, 100), outside = Make(100, 400);
  WindowGroupRef pair = Group(kWindowGroupAttrMoveTogether | kWindowGroupAttrLayerTogether);
  ASSERT_EQ(SetWindowGroup(a, pair), noErr);
  ASSERT_EQ(SetWindowGroup(b, pair), noErr);
  WindowGroupRef own = Group(0x3e);
  ASSERT_EQ(SetWindowGroupParent(own, pair), noErr);
  ASSERT_EQ(SetWindowGroup(b, own), noErr);

  MoveWindow(a, 130, 120, false);
  EXPECT_EQ(Content(b).left, 430) << "the child group's window follows its old companion";
  EXPECT_EQ(Content(b).top, 120);
  MoveWindow(b, 400, 100, false);
  EXPECT_EQ(Content(a).left, 100) << "and leads it";
  EXPECT_EQ(Content(a).top, 100);
  EXPECT_EQ(Content(outside).left, 100);

  // A parent that does not move together binds nobody below it, and a child
  // group that does still moves only its own.
  WindowGroupRef loose = Group(kWindowGroupAttrLayerTogether);
  ASSERT_EQ(SetWindowGroup(a, loose), noErr);
  ASSERT_EQ(SetWindowGroupParent(own, loose), noErr);
  MoveWindow(b, 420, 100, false);
  EXPECT_EQ(Content(a).left, 100);
}

TEST_F(WinGroupTest, ALayerTogetherGroupComesToTheFrontWholeInItsOwnOrder) {
  WindowRef back = Make(0, 0), front = Make(10, 10), other = Make(20, 20);
  BringToFront(back);
  BringToFront(front); // front ahead of back before they join
  WindowGroupRef g = Group(kWindowGroupAttrLayerTogether);
  SetWindowGroup(back, g);
  SetWindowGroup(front, g);
  BringToFront(other);
  ASSERT_LT(Place(other), Place(front));
  BringToFront(back); // the group's rear member is selected
  EXPECT_LT(Place(front), Place(back));
  EXPECT_LT(Place(back), Place(other));
  EXPECT_EQ(Place(front), 0);
}

TEST_F(WinGroupTest, CollapsingAMemberHidesTheOthersAndExpandingShowsThoseItHid) {
  WindowRef a = Make(0, 0), b = Make(10, 10), hidden = Make(20, 20);
  WindowGroupRef g = Group(kWindowGroupAttrHideOnCollapse);
  for (WindowRef w : {a, b, hidden})
    SetWindowGroup(w, g);
  ShowWindow(a);
  ShowWindow(b);
  ASSERT_EQ(CollapseWindow(a, true), noErr);
  EXPECT_FALSE(IsWindowVisible(b));
  ASSERT_EQ(CollapseWindow(a, false), noErr);
  EXPECT_TRUE(IsWindowVisible(b));
  EXPECT_FALSE(IsWindowVisible(hidden)); // it was never shown

  // One the program hides while collapsed stays hidden.
  CollapseWindow(a, true);
  HideWindow(b);
  CollapseWindow(a, false);
  EXPECT_FALSE(IsWindowVisible(b));
}

TEST_F(WinGroupTest, ClassGroupsParentsNamesAndReleaseKeepTheirRules) {
  WindowRef doc = Make(0, 0), floating = Make(0, 0, kFloatingWindowClass);
  WindowGroupRef docClass = GetWindowGroupOfClass(kDocumentWindowClass);
  EXPECT_EQ(GetWindowGroup(doc), docClass);
  EXPECT_EQ(GetWindowGroup(floating), GetWindowGroupOfClass(kFloatingWindowClass));
  EXPECT_NE(docClass, GetWindowGroupOfClass(kFloatingWindowClass));

  WindowGroupRef g = Group(31);
  EXPECT_EQ(GetWindowGroupAttributes(g), 31u);
  ASSERT_EQ(SetWindowGroupName(g, "com.example.group"), noErr);
  EXPECT_EQ(CopyWindowGroupName(g), "com.example.group");
  ASSERT_EQ(SetWindowGroupParent(g, docClass), noErr);
  EXPECT_EQ(GetWindowGroupParent(g), docClass);
  WindowGroupRef child = Group(0);
  ASSERT_EQ(SetWindowGroupParent(child, g), noErr);
  EXPECT_EQ(SetWindowGroupParent(g, child), paramErr); // a cycle
  EXPECT_EQ(SetWindowGroupParent(g, g), paramErr);

  SetWindowGroup(doc, g);
  SetWindowGroup(floating, g);
  EXPECT_EQ(GetWindowGroup(doc), g);
  EXPECT_EQ(GetWindowGroupContents(g), (std::vector<WindowRef>{doc, floating}));
  SetWindowGroup(floating, docClass); // a class group: back to its own
  EXPECT_EQ(GetWindowGroup(floating), GetWindowGroupOfClass(kFloatingWindowClass));
  EXPECT_EQ(GetWindowGroupContents(g).size(), 1u);

  // A disposed member leaves; a released group sends its members home and
  // its children lose their parent; stale references are refused.
  WindowRef gone = Make(0, 0);
  SetWindowGroup(gone, g);
  DisposeWindow(gone);
  windows.erase(std::find(windows.begin(), windows.end(), gone));
  EXPECT_EQ(GetWindowGroupContents(g).size(), 1u);
  ReleaseWindowGroup(g);
  groups.erase(std::find(groups.begin(), groups.end(), g));
  EXPECT_FALSE(IsValidWindowGroup(g));
  EXPECT_EQ(GetWindowGroup(doc), docClass);
  EXPECT_EQ(GetWindowGroupParent(child), nullptr);
  EXPECT_EQ(SetWindowGroup(doc, g), errInvalidWindowGroupRef);
  EXPECT_EQ(SetWindowGroupName(g, "x"), errInvalidWindowGroupRef);
  ReleaseWindowGroup(docClass); // class groups stay
  EXPECT_TRUE(IsValidWindowGroup(docClass));
}

} // namespace

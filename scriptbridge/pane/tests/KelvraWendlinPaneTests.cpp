//===- scriptbridge/pane/tests/KelvraWendlinPaneTests.cpp - Script-UI panes -===//
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "framework/tests/WindowTestSupport.h"
#include "platform/win/PlatOverlay.h"
#include "scriptbridge/pane/KelvraWendlinPane.h"
#include "wendlin/views/HIViewWidget.h"

namespace KelvraUI {
namespace {

using Tarvo::CFlags;
using Tarvo::CObjID;
using Tarvo::CRectL;

// A bare framework window to put panes in. Its bounds are left, top, right, bottom, so the default
// is 400 wide and 300 high.
class HostWindow : public Tarvo::CWindow {
public:
  explicit HostWindow(const CRectL& bounds = CRectL(100, 100, 500, 400))
      : Tarvo::CWindow(nullptr, Tarvo::kWin_Document, CFlags<unsigned long>(Tarvo::kWin_CanMove | Tarvo::kWin_CanTarget),
                       Tarvo::CWindowState(Tarvo::kWinState_Normal, bounds), CObjID(), false) {
    BuildWindow();
  }
  ~HostWindow() override { DestructWindow(); }
};

/// A widget that records what the pane asks of it.
class RecordingWidget : public WendlinHostedWidget {
public:
  // Keeps a reference to the pane, so its bounds may be asked for only while that pane lives.
  explicit RecordingWidget(KelvraWendlinPane& pane) : fPane(pane) {}
  bool IsVisible() const override { return visible; }
  // Counts every request, also one that changes nothing, so a test can tell a repeated request
  // from a single one.
  void MakeVisible(bool v) override {
    visible = v;
    ++shows;
  }
  // The pane's own bounds do for port coordinates here because the test using this widget puts its
  // pane directly in the window.
  CRectL GetBounds() const override { return fPane.Bounds(); }
  // Does the placing that the pane leaves to an attached widget. The container exists by then, so
  // GetContainerView only hands it back.
  void SetBounds(const CRectL& bounds) override {
    placed = bounds;
    KelvraWendlinPane::SyncOverlayBounds(bounds, fPane.GetContainerView(), fPane);
  }
  bool visible = false;
  int shows = 0;
  CRectL placed;

private:
  KelvraWendlinPane& fPane;
};

KelvraWendlinPane* MakePane(Tarvo::CView& parent, const CRectL& frame) {
  return new KelvraWendlinPane(parent, frame, Tarvo::kView_NoOptions, Tarvo::kBind_Fixed, CObjID());
}

/// Global content bounds as left, top, right, bottom.
std::array<int, 4> Screen(plat::WindowRef w) {
  plat::Rect r{};
  plat::GetWindowBounds(w, plat::kWindowContentRgn, &r);
  // Reordered from the platform's top, left, bottom, right, to compare easily with CRectL values.
  return {r.left, r.top, r.right, r.bottom};
}

using WendlinPaneTest = Tarvo::testing::WindowTest;

TEST_F(WendlinPaneTest, TwoPanesOfAWindowShareOneGroupAndTheWindowJoinsItOnce) {
  HostWindow window;
  plat::WindowRef os = window.GetOSWindow();
  // Read before any pane makes its overlay, since that moves the window into another group.
  const plat::WindowGroupRef before = plat::GetWindowGroup(os);
  KelvraWendlinPane* a = MakePane(window, CRectL(10, 10, 110, 40));
  KelvraWendlinPane* b = MakePane(window, CRectL(10, 50, 110, 80));
  ASSERT_NE(a->GetOSView(), nullptr);
  const plat::ControlRef container = a->GetContainerView();
  ASSERT_NE(container, nullptr);
  const plat::WindowRef overlay = a->GetOverlayWindow();
  // The second pane finds the window's group by name and attributes and joins its overlay to it
  // instead of making another.
  ASSERT_NE(b->GetContainerView(), nullptr);
  // Asked again, the pane answers the view and overlay it made first.
  EXPECT_EQ(a->GetContainerView(), container) << "made once";
  EXPECT_EQ(a->GetOverlayWindow(), overlay);

  plat::WindowGroupRef group = plat::GetWindowGroup(os);
  EXPECT_EQ(a->GetWindowGroup(), group);
  EXPECT_EQ(b->GetWindowGroup(), group);
  EXPECT_EQ(plat::CopyWindowGroupName(group), "com.tovik.kelvra.wendlinpane.windowgroups");
  // Checked after both overlays were placed, so it also shows that "move together" was put back
  // each time.
  EXPECT_EQ(plat::GetWindowGroupAttributes(group), 0x3eu);
  EXPECT_EQ(plat::GetWindowGroupParent(group), before);
  const std::vector<plat::WindowRef> members = plat::GetWindowGroupContents(group);
  // One entry for the window and three in all rule out both a second joining and a missing
  // overlay.
  EXPECT_EQ(std::count(members.begin(), members.end(), os), 1);
  EXPECT_EQ(members.size(), 3u) << "the window and the two overlays";

  // The overlays are class-14 children of the window, over their panes.
  for (KelvraWendlinPane* p : {a, b}) {
    EXPECT_EQ(plat::GetWindowClass(p->GetOverlayWindow()), plat::kOverlayWindowClass);
    EXPECT_EQ(plat::GetOverlayParent(p->GetOverlayWindow()), os);
  }
  const std::array<int, 4> content = Screen(os);
  EXPECT_EQ(Screen(b->GetOverlayWindow()),
            (std::array<int, 4>{content[0] + 10, content[1] + 50, content[0] + 110, content[1] + 80}));
  // CtlRect is top, left, bottom, right: the pane from (10, 50) to (110, 80) gives a container 30
  // high and 100 wide.
  EXPECT_EQ(plat::GetControlBounds(b->GetContainerView()), (plat::CtlRect{0, 0, 30, 100}));
  // The pane does not release the group, so each test that made one does so at its end.
  plat::ReleaseWindowGroup(group);
}

TEST_F(WendlinPaneTest, AnEmptyPaneParksItsOverlayAndMovingThePaneMovesIt) {
  HostWindow window;
  // Left and right are both 20, so the pane has no width although it is 40 high; that alone parks
  // the overlay.
  KelvraWendlinPane* pane = MakePane(window, CRectL(20, 20, 20, 60));
  ASSERT_NE(pane->GetContainerView(), nullptr);
  plat::WindowRef overlay = pane->GetOverlayWindow();
  EXPECT_EQ(Screen(overlay), (std::array<int, 4>{-10000, -10000, -9999, -9999}));

  // Laid out again at a size, the overlay follows; the window stays.
  const std::array<int, 4> content = Screen(window.GetOSWindow());
  // No widget is attached, so this goes through the branch of AdjustView in which the pane places
  // the overlay itself.
  pane->SetEnclosureView(CRectL(30, 40, 130, 70));
  EXPECT_EQ(Screen(overlay), (std::array<int, 4>{content[0] + 30, content[1] + 40, content[0] + 130, content[1] + 70}));
  // Had the group still moved together while the overlay was placed, the window would have been
  // dragged along from its place.
  EXPECT_EQ(Screen(window.GetOSWindow()), content);
  // Moving the window carries the overlay along.
  plat::MoveWindow(window.GetOSWindow(), static_cast<int16_t>(content[0] + 5), static_cast<int16_t>(content[1] + 7),
                   false);
  // The pane sits at (30, 40) and the window moved by (5, 7), which makes 35 and 47 from the old
  // content corner.
  EXPECT_EQ(Screen(overlay)[0], content[0] + 35);
  EXPECT_EQ(Screen(overlay)[1], content[1] + 47);
  EXPECT_EQ(plat::GetWindowGroupAttributes(pane->GetWindowGroup()), 0x3eu) << "moving together again";
  plat::ReleaseWindowGroup(pane->GetWindowGroup());
}

TEST_F(WendlinPaneTest, AHostedWidgetIsShownWhenDrawnAndPlacedWhenLaidOut) {
  HostWindow window;
  KelvraWendlinPane* pane = MakePane(window, CRectL(10, 10, 110, 40));
  ASSERT_NE(pane->GetContainerView(), nullptr);
  RecordingWidget widget(*pane);
  // Attached after the container was made, so the overlay now counts as taken.
  pane->SetHostedWidget(&widget);
  // The widget starts hidden, so the first drawing asks it to show and the second finds it
  // visible.
  pane->Draw(Tarvo::CRegion(pane->Bounds()));
  EXPECT_TRUE(widget.visible);
  pane->Draw(Tarvo::CRegion(pane->Bounds()));
  EXPECT_EQ(widget.shows, 1) << "a visible widget is not asked again";
  pane->SetEnclosureView(CRectL(10, 10, 210, 40));
  // AdjustView passes the widget's own GetBounds back to SetBounds, so the recorded rectangle is
  // the pane's new one.
  EXPECT_EQ(widget.placed, CRectL(10, 10, 210, 40));

  // The widget owns the overlay it took: the pane leaves it alive.
  plat::WindowRef overlay = pane->GetOverlayWindow();
  // Overlay and group are fetched before the pane is deleted, because they are still needed
  // afterwards.
  plat::WindowGroupRef group = pane->GetWindowGroup();
  delete pane;
  EXPECT_TRUE(plat::IsValidWindowPtr(overlay));
  // Stands for what the owning widget would do when it goes.
  plat::DisposeWindow(overlay);
  plat::ReleaseWindowGroup(group);
}

TEST_F(WendlinPaneTest, AnOverlayNoWidgetTookGoesWithItsPane) {
  HostWindow window;
  KelvraWendlinPane* pane = MakePane(window, CRectL(10, 10, 110, 40));
  ASSERT_NE(pane->GetContainerView(), nullptr);
  plat::WindowRef overlay = pane->GetOverlayWindow();
  plat::WindowGroupRef group = pane->GetWindowGroup();
  delete pane;
  // The same steps as in the test before, but with no SetHostedWidget: fOverlayTaken stays false
  // and DestructPane disposes of the window.
  EXPECT_FALSE(plat::IsValidWindowPtr(overlay));
  plat::ReleaseWindowGroup(group);
}

TEST_F(WendlinPaneTest, TheContainerIsAShownViewOfTheToolkitsContainerClass) {
  HostWindow window;
  KelvraWendlinPane* pane = MakePane(window, CRectL(10, 10, 110, 40));
  plat::ControlRef container = pane->GetContainerView();
  ASSERT_NE(container, nullptr);
  // Making the container registered the class, so a second registration under the same identifier
  // is expected to be refused.
  EXPECT_EQ(plat::RegisterControlClass(Wendlin::ContainerControl::kClassID, nullptr, 0, nullptr), plat::paramErr)
      << "the class is registered";
  EXPECT_TRUE(plat::IsControlVisible(container));
  EXPECT_EQ(plat::GetControlOwner(container), pane->GetOverlayWindow());
  // The first frame of 10 by 10 has already given way to the pane's size, 100 wide and 30 high.
  EXPECT_EQ(plat::HIViewGetFrame(container), (plat::CtlRect{0, 0, 30, 100}));
  plat::ReleaseWindowGroup(pane->GetWindowGroup());
}

TEST_F(WendlinPaneTest, AWindowThatMovedWithAnotherStillDoesOnceItsPaneHasAnOverlay) {
  HostWindow window(CRectL(100, 100, 500, 400));
  HostWindow other(CRectL(600, 100, 900, 400));
  plat::WindowGroupRef pair = nullptr;
  ASSERT_EQ(plat::CreateWindowGroup(plat::kWindowGroupAttrMoveTogether | plat::kWindowGroupAttrLayerTogether, &pair),
            plat::noErr);
  // Both windows join before the pane makes its overlay, so this is the group that becomes the
  // parent of the pane's group.
  plat::SetWindowGroup(window.GetOSWindow(), pair);
  plat::SetWindowGroup(other.GetOSWindow(), pair);
  KelvraWendlinPane* pane = MakePane(window, CRectL(10, 10, 110, 40));
  ASSERT_NE(pane->GetContainerView(), nullptr);
  EXPECT_EQ(plat::GetWindowGroupParent(pane->GetWindowGroup()), pair);

  const std::array<int, 4> first = Screen(window.GetOSWindow());
  const std::array<int, 4> second = Screen(other.GetOSWindow());
  const std::array<int, 4> overlay = Screen(pane->GetOverlayWindow());
  // The move has to pass from the pair down to the pane's group: the window and its overlay both
  // shift by 20 across.
  plat::MoveWindow(other.GetOSWindow(), static_cast<int16_t>(second[0] + 20), static_cast<int16_t>(second[1] + 10),
                   false);
  EXPECT_EQ(Screen(window.GetOSWindow())[0], first[0] + 20);
  EXPECT_EQ(Screen(window.GetOSWindow())[1], first[1] + 10);
  EXPECT_EQ(Screen(pane->GetOverlayWindow())[0], overlay[0] + 20) << "the overlay follows its window";
  // The opposite direction: putting the window back where it started brings the other one back
  // from 20 further right.
  plat::MoveWindow(window.GetOSWindow(), static_cast<int16_t>(first[0]), static_cast<int16_t>(first[1]), false);
  EXPECT_EQ(Screen(other.GetOSWindow())[0], second[0]);

  // Synchronised with a third window afterwards (the window joins their
  // group), the pane's showing takes the window back into the pane's group
  // under that one: it moves with the third.
  HostWindow third(CRectL(100, 500, 400, 700));
  plat::WindowGroupRef synced = nullptr;
  ASSERT_EQ(plat::CreateWindowGroup(plat::kWindowGroupAttrMoveTogether, &synced), plat::noErr);
  // This takes the window out of the pane's group while the overlay stays behind in it.
  plat::SetWindowGroup(window.GetOSWindow(), synced);
  plat::SetWindowGroup(third.GetOSWindow(), synced);
  // The window is shown first so that hiding and showing the pane runs DoShow, which mends the
  // groups.
  window.Show();
  pane->Hide();
  pane->Show();
  window.Hide();
  EXPECT_EQ(plat::GetWindowGroup(window.GetOSWindow()), pane->GetWindowGroup());
  // DoShow found the window in this group and made it the new parent, in place of the pair.
  EXPECT_EQ(plat::GetWindowGroupParent(pane->GetWindowGroup()), synced);
  const std::array<int, 4> before = Screen(window.GetOSWindow());
  const std::array<int, 4> thirdAt = Screen(third.GetOSWindow());
  plat::MoveWindow(third.GetOSWindow(), static_cast<int16_t>(thirdAt[0] + 15), static_cast<int16_t>(thirdAt[1]),
                   false);
  EXPECT_EQ(Screen(window.GetOSWindow())[0], before[0] + 15);
  plat::ReleaseWindowGroup(pane->GetWindowGroup());
  plat::ReleaseWindowGroup(synced);
  plat::ReleaseWindowGroup(pair);
}

TEST_F(WendlinPaneTest, ANestedPanesOverlayCoversWhatItsEnclosuresShowOfIt) {
  HostWindow window;
  // A column 60 wide at (20, 30) whose pane is laid out 100 wide.
  auto* column = new Tarvo::CPane(window, CRectL(20, 30, 80, 130), Tarvo::kView_NoOptions, Tarvo::kBind_Fixed,
                                  CObjID());
  KelvraWendlinPane* pane = MakePane(*column, CRectL(0, 10, 100, 50));
  // The column's corner puts the pane at (20, 40) to (120, 80), and the column's right edge at 80
  // cuts it to 60 wide.
  EXPECT_EQ(pane->GetPortBounds(), CRectL(20, 40, 80, 80));
  ASSERT_NE(pane->GetContainerView(), nullptr);
  const std::array<int, 4> content = Screen(window.GetOSWindow());
  EXPECT_EQ(Screen(pane->GetOverlayWindow()),
            (std::array<int, 4>{content[0] + 20, content[1] + 40, content[0] + 80, content[1] + 80}));
  // Out of the column's sight altogether it is parked.
  pane->SetEnclosureView(CRectL(70, 200, 170, 240));
  // In port coordinates the pane now starts at (90, 230), past the column's right edge at 80 and
  // its bottom at 130, so nothing remains to cover.
  EXPECT_EQ(Screen(pane->GetOverlayWindow()), (std::array<int, 4>{-10000, -10000, -9999, -9999}));
  plat::ReleaseWindowGroup(pane->GetWindowGroup());
}

TEST(WendlinColours, FollowTheInterfaceBrightness) {
  const NbCore::Array mid = GetWendlinBackgroundColor(0.5f);
  ASSERT_EQ(mid.length(), 4u);
  for (uint32_t i = 0; i < 3; ++i)
    EXPECT_DOUBLE_EQ(mid[i].doGetDouble(), 127.0 / 255.0);
  EXPECT_DOUBLE_EQ(mid[3].doGetDouble(), 1.0);
  struct Case {
    float level;
    // The cases stand on both sides of the limit: 0.47 itself still gives black text, 0.46 gives
    // white.
    double text;
  } const cases[] = {{0.5f, 0.0}, {0.47f, 0.0}, {0.46f, 1.0}, {0.0f, 1.0}};
  for (const Case& c : cases) {
    const NbCore::Array text = GetWendlinTextColor(c.level);
    for (uint32_t i = 0; i < 3; ++i)
      EXPECT_EQ(text[i].doGetDouble(), c.text) << c.level;
    // The fourth component stays 1 whichever text colour is chosen.
    EXPECT_EQ(text[3].doGetDouble(), 1.0);
  }
}

} // namespace
} // namespace KelvraUI

//===- framework/tests/SystemPaneTests.cpp - Panes hosting system views ----===//
#include <gtest/gtest.h>

#include <vector>

#include "framework/controls/CSystemPane.h"
#include "framework/controls/CSystemControl.h"
#include "framework/views/CBuilders.h"
#include "WindowTestSupport.h"

namespace Tarvo {
namespace {

using testing::WindowTest;

// Host window for most of these tests. It is built in the constructor body, so a test can add
// panes as soon as the object exists; opening it stays a separate step that a test takes itself.
class SystemPaneDialog : public CWindow {
public:
  explicit SystemPaneDialog(const CRectL& bounds = CRectL(100, 100, 500, 400))
      : CWindow(nullptr, kWin_Dialog, CFlags<unsigned long>(kWin_CanMove | kWin_CanTarget),
                CWindowState(kWinState_Normal, bounds), CObjID(), false) {
    BuildWindow();
  }
  // Closing can still reach the panes' callbacks, so whatever those write to has to be declared
  // before the dialog.
  ~SystemPaneDialog() override { DestructWindow(); }
};

// A pane that counts its reselections.
class Hosting : public CSystemPane {
public:
  using CSystemPane::CSystemPane;
  // Does not call the inherited version, so counting is all a reselection does here.
  void BullseyeSelect() override { ++selects; }
  int selects = 0;
};

// Passed to the callbacks as their untyped data pointer. It works both ways: the callbacks append
// what happened, and the test sets wantsTarget and takes to script their answers.
struct SystemPaneLog {
  std::vector<int> activations; // 1 on, 0 off
  int removed = 0;
  std::vector<bool> entered;    // backward flags
  bool wantsTarget = false;
  bool takes = true;
};

// The flag is stored as an int, so true becomes 1 and false 0.
void OnActivate(bool active, void* data) { static_cast<SystemPaneLog*>(data)->activations.push_back(active); }
bool OnHasTarget(void* data) { return static_cast<SystemPaneLog*>(data)->wantsTarget; }
// Logs the direction before answering, so a refused entry is recorded as well.
bool OnBecomeTarget(bool backward, void* data) {
  auto* log = static_cast<SystemPaneLog*>(data);
  log->entered.push_back(backward);
  return log->takes;
}
void OnRemoveTarget(void* data) { ++static_cast<SystemPaneLog*>(data)->removed; }

using SystemPaneTest = WindowTest;

TEST_F(SystemPaneTest, CodeAndLayoutConstructorsDifferOnlyInFocusOnClick) {
  SystemPaneDialog w;
  auto* coded = new CSystemPane(w, CRectL(10, 10, 110, 60), kView_NoOptions, kBind_Fixed, CObjID());
  CExpressView layout;
  // Position and size are given separately here: left 10 plus width 100 and top 70 plus height 50
  // must come out as the rectangle (10, 70, 110, 120).
  layout.Metrics().left = 10;
  layout.Metrics().top = 70;
  layout.MeasuredWidth() = 100;
  layout.MeasuredHeight() = 50;
  auto* described = new CSystemPane(w, layout);
  for (CSystemPane* p : {coded, described}) {
    EXPECT_TRUE(p->IsTargetView());
    EXPECT_TRUE(p->IsBullseyeView());
    EXPECT_FALSE(p->IsTabStopView()) << "no tab-stop option and no callback";
    EXPECT_EQ(p->GetOSView(), nullptr) << "neither constructor makes the view";
  }
  EXPECT_TRUE(coded->NoFocusOnClick());
  EXPECT_FALSE(described->NoFocusOnClick());
  EXPECT_EQ(described->EnclosureView(), CRectL(10, 70, 110, 120));

  // The builder is registered under the class name and builds the pane.
  auto* builder = dynamic_cast<CPaneBuilderBase*>(CViewBuilderBase::GetBuilder("CSystemPane"));
  // The cast gives null both for an unknown name and for a builder of another kind; the test must
  // stop then, as the pointer is used next.
  ASSERT_NE(builder, nullptr);
  CPane* built = builder->Build(w, layout);
  EXPECT_NE(dynamic_cast<CSystemPane*>(built), nullptr);
}

TEST_F(SystemPaneTest, DefaultViewFollowsThePane) {
  SystemPaneLog log; // outlives the window, whose closing deactivates the pane
  SystemPaneDialog w;
  auto* pane = new CSystemPane(w, CRectL(20, 30, 220, 130), kView_NoOptions, kBind_Fixed, CObjID());
  pane->RegisterActivateCallback(OnActivate, &log);
  w.Open();
  pane->ConstructDefault();
  plat::ControlRef view = pane->GetOSView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(plat::GetControlProcID(view), plat::kControlUserPaneProc);
  uint32_t features = 0;
  EXPECT_EQ(plat::GetControlFeatures(view, &features), plat::noErr);
  EXPECT_TRUE(features & plat::kControlSupportsEmbedding);
  EXPECT_EQ(CSystemPane::OSToPane(view), pane);
  const CRectL b = pane->Bounds();
  // The two rectangle types order their edges differently: CRectL starts with left, CtlRect with
  // top.
  EXPECT_EQ(plat::GetControlBounds(view), (plat::CtlRect{b.top, b.left, b.bottom, b.right}));
  EXPECT_TRUE(plat::IsControlVisible(view));

  pane->Hide();
  EXPECT_FALSE(plat::IsControlVisible(view));
  pane->Show();
  EXPECT_TRUE(plat::IsControlVisible(view));
  pane->Disable();
  EXPECT_FALSE(plat::IsControlActive(view));
  pane->Enable();
  EXPECT_TRUE(plat::IsControlActive(view));

  w.Deactivate();
  w.Activate();
  // Opening the window may have logged entries already, so only the last two are compared. The
  // size check keeps the unsigned size() - 2 from wrapping around.
  ASSERT_GE(log.activations.size(), 2u);
  EXPECT_EQ(log.activations[log.activations.size() - 2], 0);
  EXPECT_EQ(log.activations.back(), 1);

  // Bounds that turn inside out give the view an empty rectangle.
  pane->ChangeEnclosureView(CRectL(0, 0, -300, -200));
  // Only opposite edges are compared, so the test does not fix where the empty rectangle lies.
  const plat::CtlRect r = plat::GetControlBounds(view);
  EXPECT_EQ(r.right, r.left);
  EXPECT_EQ(r.bottom, r.top);
}

TEST_F(SystemPaneTest, WithoutAWindowNoViewIsMade) {
  testing::RecordingWindow w(kWin_Dialog, 0, CRectL(100, 100, 300, 300));
  // Precondition of the whole test: BuildWindow was not called, so there is no system window to
  // make a view in.
  ASSERT_EQ(w.GetOSWindow(), nullptr);
  auto* pane = new CSystemPane(w, CRectL(0, 0, 50, 50), kView_NoOptions, kBind_Fixed, CObjID());
  pane->ConstructDefault();
  EXPECT_EQ(pane->GetOSView(), nullptr);
  // With no view to pass the change on to, these calls only have to return normally.
  pane->Hide();
  pane->Show();
  pane->ChangeEnclosureView(CRectL(1, 1, 1, 1));
}

TEST_F(SystemPaneTest, EmbeddedViewsAreDrawnOverTheErasedPane) {
  SystemPaneDialog w;
  auto* pane = new CSystemPane(w, CRectL(10, 10, 210, 110), kView_NoOptions, kBind_Fixed, CObjID());
  w.Open();
  pane->ConstructDefault();
  ASSERT_NE(pane->GetOSView(), nullptr);
  const CRectL b = pane->Bounds();
  // The box covers 10 to 120 across and 10 to 28 down within the pane, which leaves the right and
  // lower parts bare for comparison.
  plat::ControlRef box = plat::NewControl(w.GetOSWindow(), {b.top + 10, b.left + 10, b.top + 28, b.left + 120},
                                          "Embedded", true, 1, 0, 1, plat::kControlCheckBoxProc, 0);
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(plat::EmbedControl(box, pane->GetOSView()), plat::noErr);
  w.InvalidateAll();
  w.UpdateAll();
  plat::CGrafPtr port = w.GetPort()->GetOSPort();
  const auto at = [&](int32_t x, int32_t y) {
    return plat::GetPixelColor(port, static_cast<int16_t>(x), static_cast<int16_t>(y));
  };
  // The check box's square is drawn over the pane; away from it the pane
  // is erased to one colour.
  const uint32_t far = at(b.left + 150, b.top + 80);
  int differing = 0;
  // Scans the 18 leftmost columns of the box along its middle row (10 + 18 / 2 = 19). One pixel
  // unlike the bare pane is enough, so the test does not depend on the exact look of the square.
  for (int32_t x = b.left + 10; x < b.left + 28; ++x)
    differing += at(x, b.top + 19) != far;
  EXPECT_GT(differing, 0);
  EXPECT_EQ(at(b.left + 190, b.top + 90), far);
}

TEST_F(SystemPaneTest, FocusHandOverThroughTheCallbacks) {
  SystemPaneLog log;
  SystemPaneDialog w;
  auto* pane = new Hosting(w, CRectL(10, 10, 110, 60), kView_NoOptions, kBind_Fixed, CObjID());
  pane->RegisterHasTargetCallback(OnHasTarget, &log);
  pane->RegisterBecomeTargetCallback(OnBecomeTarget, &log);
  pane->RegisterRemoveTargetCallback(OnRemoveTarget, &log);
  w.Open();
  pane->ConstructDefault();
  EXPECT_FALSE(pane->IsTabStopView());
  // Changing the answer without registering again shows that the callback is consulted on each
  // query, not just once.
  log.wantsTarget = true;
  EXPECT_TRUE(pane->IsTabStopView());

  // Entering the pane backward: it becomes the bullseye and the callback
  // answers.
  EXPECT_TRUE(pane->PassFocusIn(false));
  EXPECT_TRUE(pane->IsBullseye());
  ASSERT_EQ(log.entered.size(), 1u);
  // PassFocusIn takes a forward flag and the callback a backward one, so false arrives as true.
  EXPECT_TRUE(log.entered[0]);
  log.takes = false;
  EXPECT_FALSE(pane->PassFocusIn(true));

  // While it holds the focus the edit commands are the hosted view's.
  for (const CNamedItemID* id : {&kCmnd_Copy, &kCmnd_Paste, &kCmnd_Undo, &kCmnd_SelectNone}) {
    EXPECT_TRUE(pane->HandleMenu(CMenuMessage(id->ID(), nullptr, false)));
    EXPECT_TRUE(pane->HandleCommand(CCommandMessage(id->ID())));
  }
  // Close is not an edit command, so the pane leaves it unhandled even while it has the focus.
  EXPECT_FALSE(pane->HandleCommand(CCommandMessage(kCmnd_Close.ID())));

  // The window's only tab stop: passing the focus out keeps it in the pane,
  // reselects, and does not tell the owner the focus left.
  const int removedBefore = log.removed;
  EXPECT_TRUE(pane->PassFocusOut(true));
  EXPECT_TRUE(pane->IsBullseye());
  EXPECT_EQ(pane->selects, 1);
  EXPECT_EQ(log.removed, removedBefore);

  // A second stop takes the focus the hosted view hands out (the owner
  // knows); taken away by anything else, the owner is told.
  auto* other = new CPane(w, CRectL(10, 80, 110, 100), kView_TabStop, kBind_Fixed, CObjID());
  EXPECT_TRUE(pane->PassFocusOut(true));
  EXPECT_TRUE(other->IsBullseye());
  EXPECT_EQ(log.removed, removedBefore);
  // The edit commands are claimed only while the pane is the bullseye, which it has just lost.
  EXPECT_FALSE(pane->HandleCommand(CCommandMessage(kCmnd_Copy.ID())));
  // The pane must hold the focus again before the other pane takes it directly; unlike
  // PassFocusOut, that route adds exactly one removal.
  ASSERT_TRUE(pane->BecomeBullseye(false));
  ASSERT_TRUE(other->BecomeBullseye(false));
  EXPECT_EQ(log.removed, removedBefore + 1);
}

} // namespace
} // namespace Tarvo

// Delayed progress windows.
#include <gtest/gtest.h>

#include <memory>

#include "WindowTestSupport.h"
#include "framework/controls/CProgressDialog.h"
#include "framework/controls/CStaticText.h"
#include "framework/controls/CSystemButton.h"
#include "framework/controls/CSystemProgress.h"
#include "framework/views/CCursor.h"
#include "platform/win/PlatCursor.h"

namespace Tarvo {
namespace {

using testing::WindowTest;

// Counts openings through the DoOpen override, so a test can tell a window that stayed closed from
// one that opened and was closed again by End.
class Progress : public CProgressDialog {
public:
  Progress(double delay, bool canCancel, CExecutable* owner = nullptr)
      : CProgressDialog(owner, kWin_Dialog, CString("Copying"), CString("Copying files"), delay,
                        true, canCancel) {}
  void DoOpen() override {
    ++opened;
    CProgressDialog::DoOpen();
  }
  int opened = 0;
};

CRectL Frame(const CView* view) { return view->EnclosureView(); }

// Both parts must hold: a cursor that isn't a theme cursor counts as no arrow, whatever
// themeCursor contains.
bool ShowsArrow() {
  const plat::ShownCursor shown = plat::GetShownCursor();
  return shown.theme && shown.themeCursor == plat::kThemeArrowCursor;
}

TEST_F(WindowTest, ProgressLaysOutMessageBarAndCancel) {
  struct Case {
    bool canCancel;
    CRectL bar;
  };
  // With a cancel button the bar stops at 324, 13 short of the button's left edge at 337. Without
  // one it runs to 437, the right edge of the message.
  for (const Case c : {Case{true, {13, 70, 324, 84}}, Case{false, {13, 70, 437, 84}}}) {
    Progress progress(0, c.canCancel);
    progress.Begin();
    ASSERT_TRUE(progress.IsOpen());
    ASSERT_NE(progress.GetProgressBar(), nullptr);
    EXPECT_EQ(Frame(progress.MessageText()), CRectL(13, 13, 437, 54));
    EXPECT_EQ(Frame(progress.GetProgressBar()), c.bar);
    // The button exists in both cases and is merely hidden when cancelling is off, so its frame
    // can be checked either way.
    ASSERT_NE(progress.GetCancelButton(), nullptr);
    EXPECT_EQ(Frame(progress.GetCancelButton()), CRectL(337, 67, 437, 87));
    EXPECT_EQ(progress.GetCancelButton()->IsShown(), c.canCancel);
    CString title;
    progress.GetTitle(title);
    EXPECT_EQ(title.UTF8String(), "Copying");
    progress.End();
    EXPECT_FALSE(progress.IsOpen());
    // End drops the controls as well as the window, so a bar pointer fetched earlier must not be
    // used after it.
    EXPECT_EQ(progress.GetProgressBar(), nullptr);
  }
}

TEST_F(WindowTest, ShortWorkNeverOpensTheProgressWindow) {
  Progress progress(2.0, true);
  progress.Begin();
  // The ten steps run without waiting and so fall well inside the two-second delay.
  for (int i = 0; i < 10; ++i)
    progress.SetComplete(i, 10);
  EXPECT_FALSE(progress.IsOpen());
  AnimatedWaitCursor().Set(); // as a later step would
  EXPECT_FALSE(ShowsArrow());
  progress.End();
  // IsOpen alone would miss a window that opened and closed within the run; the count would not.
  EXPECT_EQ(progress.opened, 0);
  EXPECT_TRUE(ShowsArrow());

  // Past the delay the next step opens it and the arrow comes back.
  Progress slow(0.01, true);
  slow.Begin();
  EXPECT_FALSE(slow.IsOpen());
  // Spins for 0.02 s, twice the delay of 0.01 s, so the delay has surely run out before the next
  // step is reported.
  const CSystemTime until = CSystemTime::Now() + CSystemTime(0.02);
  while (CSystemTime::Now() < until) {
  }
  slow.SetComplete(1, 4);
  EXPECT_TRUE(slow.IsOpen());
  EXPECT_DOUBLE_EQ(slow.GetProgressBar()->Progress(), 0.25);
  EXPECT_TRUE(ShowsArrow());
}

TEST_F(WindowTest, WaitCursorStepsAtMostEveryTenthOfASecond) {
  // A delay of a minute keeps the window closed throughout, so the steps have the wait cursor to
  // animate.
  Progress progress(60.0, false);
  progress.Begin();
  const unsigned long first = AnimatedWaitCursor().Frame();
  const CSystemTime start = CSystemTime::Now();
  int steps = 0;
  unsigned long last = first;
  // Fifteen rounds of at least 0.02 s take 0.3 s or more, which leaves room for at least one
  // cursor step.
  for (int i = 0; i < 15; ++i) {
    const CSystemTime until = CSystemTime::Now() + CSystemTime(0.02);
    while (CSystemTime::Now() < until) {
    }
    progress.SetComplete(i, 15);
    if (AnimatedWaitCursor().Frame() != last) {
      ++steps;
      last = AnimatedWaitCursor().Frame();
    }
  }
  const double elapsed = (CSystemTime::Now() - start).Seconds();
  EXPECT_GE(steps, 1);
  // The bound comes from the measured time, not the planned 0.3 s, so a slow machine doesn't fail.
  // For example, 0.35 s allows int(3.5) + 1 = 4 steps.
  EXPECT_LE(steps, int(elapsed / 0.1) + 1);
  EXPECT_FALSE(progress.IsOpen());
  progress.End();
}

TEST_F(WindowTest, AProgressWindowGoesWithItsOwner) {
  auto owner =
      std::make_unique<testing::RecordingWindow>(kWin_Document, 0, CRectL(100, 100, 400, 300));
  owner->BuildWindow();
  owner->Open();
  Progress progress(0, true, owner.get());
  progress.Begin();
  ASSERT_TRUE(progress.IsOpen());
  // The progress object is a local and outlives its owner here. It has to forget both the window
  // and the bar, or the calls below would reach destroyed views.
  owner.reset();
  EXPECT_FALSE(progress.IsOpen());
  EXPECT_EQ(progress.GetProgressBar(), nullptr);
  progress.SetComplete(1, 2); // reopens on its own, now without an owner
  progress.End();
}

TEST_F(WindowTest, CancelSetsTheFlagUntilTheNextRun) {
  Progress progress(0, true);
  progress.Begin();
  ASSERT_NE(progress.GetCancelButton(), nullptr);
  // The command is handed over directly with the button as its sender, so no mouse click or event
  // loop is needed.
  progress.HandleCommand(CCommandMessage(progress.GetCancelButton(), kID_DefaultCancel));
  EXPECT_TRUE(progress.Cancelled());
  // Begin is called again without an End between the runs; it is what clears the flag.
  progress.Begin();
  EXPECT_FALSE(progress.Cancelled());

  progress.SetText(CString("Copying files"), true); // unchanged
  progress.SetText(CString("Almost done"), false);
  EXPECT_EQ(progress.Message().UTF8String(), "Almost done");
}

} // namespace
} // namespace Tarvo

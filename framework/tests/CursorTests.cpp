//===- framework/tests/CursorTests.cpp - Cursors and alert sounds ----------===//
#include <gtest/gtest.h>

#include <cstring>

#include "framework/runtime/CAlertPresenter.h"
#include "framework/support/CException.h"
#include "framework/views/CCursor.h"
#include "platform/win/PlatCursor.h"

namespace Tarvo {
namespace {

/// Whether the cursor shown now is the image of c.
bool ShowsImageOf(const CSystemCursor& c) {
  // A theme cursor fails at the first test, so the image fields count only when an image is shown.
  // The 32 bytes are the whole 16 x 16 bitmap, sixteen rows of two bytes.
  const plat::ShownCursor shown = plat::GetShownCursor();
  return !shown.theme && std::memcmp(shown.image.data, c.Record().data, 32) == 0 &&
         std::memcmp(shown.image.mask, c.Record().mask, 32) == 0 &&
         shown.image.hotSpot.h == c.Record().hotSpot.h &&
         shown.image.hotSpot.v == c.Record().hotSpot.v;
}

TEST(Cursors, TheWaitCursorStepsThroughEightFrames) {
  CWaitCursor wait;
  wait.Set(); // frame 7 + 1 wraps to 0
  EXPECT_TRUE(ShowsImageOf(Watches1Cursor()));
  // Seven more steps lead from frame 0 to frame 7, the image of Watches8Cursor.
  for (int i = 0; i < 7; ++i)
    wait.Set();
  EXPECT_TRUE(ShowsImageOf(Watches8Cursor()));
  wait.Set(); // the ninth
  EXPECT_TRUE(ShowsImageOf(Watches1Cursor()));
  // Reset goes to frame 0, not to the place before it: the next Set shows Watches2Cursor, whereas
  // the first Set of a new object shows Watches1Cursor.
  wait.Reset();
  EXPECT_TRUE(ShowsImageOf(Watches1Cursor()));
  wait.Set();
  EXPECT_TRUE(ShowsImageOf(Watches2Cursor()));
  // 12 lies outside the frames 0 to 7 and gives the first frame. It does not wrap, as 12 modulo 8
  // would be the fifth.
  CWaitCursor::SetCursor(12);
  EXPECT_TRUE(ShowsImageOf(Watches1Cursor()));
  // The frames differ from each other.
  EXPECT_NE(std::memcmp(Watches1Cursor().Record().data, Watches2Cursor().Record().data, 32), 0);
  EXPECT_EQ(&AnimatedWaitCursor(), &AnimatedWaitCursor());
}

TEST(Cursors, ThemeNumbersShowTheThemeOthersTheirImage) {
  // The table holds references, so the cursors the accessors return must outlive the loop. A theme
  // of -1 marks a cursor that has to show its own image.
  const struct {
    const CSystemCursor& cursor;
    int32_t theme;
  } cases[] = {{ArrowCursor(), plat::kThemeArrowCursor},
               {HandCursor(), plat::kThemeOpenHandCursor},
               {ClosedHandCursor(), plat::kThemeClosedHandCursor},
               {PointHandCursor(), plat::kThemePointingHandCursor},
               {ContextualCursor(), plat::kThemeContextualMenuArrowCursor},
               {IBeamCursor(), -1},
               {CrossCursor(), -1},
               {InvisibleCursor(), -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cursor.Number());
    c.cursor.Set();
    if (c.theme >= 0) {
      EXPECT_TRUE(plat::GetShownCursor().theme);
      EXPECT_EQ(plat::GetShownCursor().themeCursor, c.theme);
    } else {
      EXPECT_TRUE(ShowsImageOf(c.cursor));
    }
  }
  // 25003 is the theme's I-beam; IBeamCursor shows image 25002.
  CSystemCursor(25003).Set();
  EXPECT_EQ(plat::GetShownCursor().themeCursor, plat::kThemeIBeamCursor);
  EXPECT_EQ(IBeamCursor().Number(), 25002);
  EXPECT_EQ(&ArrowCursor(), &ArrowCursor());
  // Every resource is 16 x 16 with a hot spot inside; the invisible one
  // shows nothing.
  for (long n : {25000, 25002, 25004, 25008, 25012, 25021, 25038, 25066}) {
    CSystemCursor c(n);
    EXPECT_LT(c.Record().hotSpot.h, 16);
    EXPECT_LT(c.Record().hotSpot.v, 16);
  }
  for (uint16_t row : InvisibleCursor().Record().mask)
    EXPECT_EQ(row, 0);
}

TEST(Cursors, AMissingResourceThrowsTheResourceError) {
  try {
    // FAIL is reached only if the constructor returns. An exception of another type would pass the
    // handler and fail the test as well.
    CSystemCursor missing(24999);
    FAIL() << "made a cursor without a resource";
  } catch (const CSystemError& e) {
    EXPECT_EQ(e.Code(), kResNotFound);
  }
}

TEST(Sounds, BeepsGoToThePresenterOrTheSystem) {
  // The count runs on through the process, so the test compares differences instead of starting
  // from zero.
  const uint32_t before = plat::BeepCount();
  Beep();
  BadDesktopClickSound();
  EXPECT_EQ(plat::BeepCount(), before + 2);
  CRecordingPresenter presenter;
  // While the scope lives, beeps go to the presenter and the system count stands still. It is
  // declared after the presenter, so it is destroyed first and never refers to a dead one.
  CScopedPresenter scope(presenter);
  Beep();
  EXPECT_EQ(plat::BeepCount(), before + 2);
  // This has to stop the test on failure, because the next line indexes the first entry.
  ASSERT_EQ(presenter.Entries().size(), 1u);
  EXPECT_TRUE(presenter.Entries()[0].beep);
}

} // namespace
} // namespace Tarvo

//===- framework/tests/ProgressBarTests.cpp - Determinate and striped bars ===//
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "framework/controls/CSystemProgress.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CImagePort.h"
#include "framework/runtime/SystemProbes.h"
#include "framework/views/CBuilders.h"
#include "framework/views/CContext.h"

namespace Tarvo {
namespace {

// Pixels are compared with this value to tell where the parent shows through, so it must differ
// from both the fill and the content colour of the bars.
constexpr uint32_t kBackdrop = 0xFF0000;

// The parent the bars sit in: a colour the bars never draw.
class Backdrop : public CPane {
public:
  explicit Backdrop(CView& parent)
      : CPane(parent, CRectL(0, 0, 200, 100), kView_NoOptions, kBind_Fixed, CObjID()) {}
  // Fills the whole 200 by 100 image, so a pixel that a bar leaves undrawn reads as kBackdrop and
  // not as leftover image data.
  void Draw(const CRegion&) override { GetPort()->FillRect(Bounds(), CBrush(CColor(kBackdrop))); }
};

// A bar that counts its change notices.
template <class Base> class ProgressBarCounted : public Base {
public:
  using Base::Base;
  int changes = 0;
  // Counts first, then passes the call on to Base, so the bar under test still reacts to the
  // change as an uncounted one does.
  void DoChangeProgress(double o, double n, bool now) override {
    ++changes;
    Base::DoChangeProgress(o, n, now);
  }
};

// The test's time in seconds. TestClock takes no arguments, so tests move time by writing this
// global; nothing advances it by itself.
double gNow = 0;
CSystemTime TestClock() { return CSystemTime(gNow); }

class ProgressTest : public ::testing::Test {
protected:
  void SetUp() override {
    gNow = 100;
    CProgressBar::SetClock(&TestClock);
  }
  // The clock is set for the class, not for one bar, so it would outlast the fixture and leave
  // later tests on a frozen time.
  void TearDown() override { CProgressBar::SetClock(nullptr); }

  // The order of these three members matters: context is constructed over image and backdrop
  // inside context. Destruction runs in reverse, so context goes before the image it draws into.
  CImage image{kRGBImage, 32, 200, 100};
  CContext context{nullptr, image, CRectL(0, 0, 200, 100), kView_NoOptions, CObjID()};
  Backdrop* backdrop = new Backdrop(context);

  // Invalidates everything first, so the pixels show the current state whatever the bar itself
  // invalidated. Tests of the bar's own invalidation must call UpdateAll alone.
  void Paint() {
    context.InvalidateAll();
    context.UpdateAll();
  }
  // Takes x and y in the view's local coordinates and adds the view's offset, because the pixels
  // are read in the port's coordinates.
  uint32_t At(const CView& view, int32_t x, int32_t y) const {
    const CPointL o = view.LocalToPortOffset();
    return plat::GetPixelColor(image.GetOSPort(), static_cast<int16_t>(x + o.x),
                               static_cast<int16_t>(y + o.y));
  }
  // The first column of the bar's middle row that is not the fill colour.
  int32_t FilledWidth(const CProgressBar& bar) const {
    const CRectL b = bar.Bounds();
    const uint32_t fill = CDrawTools::Get(true)->Color(Color_3DSelect)->Value();
    int32_t x = b.left;
    // Stops at the right edge too, so a full bar gives its whole width, and a bar whose first
    // pixel is not filled gives 0.
    while (x < b.right && At(bar, x, (b.top + b.bottom) / 2) == fill)
      ++x;
    return x - b.left;
  }
  // Row y of the bar's stripes as 8 bits, leftmost pixel in the top bit.
  uint8_t StripeRow(const CProgressBar& bar, int32_t y) const {
    const uint32_t fill = CDrawTools::Get(true)->Color(Color_3DSelect)->Value();
    uint8_t bits = 0;
    // Each pixel enters at the low bit and pushes the earlier ones up, so the first ends in bit 7:
    // a row with only its leftmost pixel filled gives 0x80.
    for (int32_t i = 0; i < 8; ++i)
      bits = static_cast<uint8_t>((bits << 1) | (At(bar, bar.Bounds().left + i, y) == fill));
    return bits;
  }
};

TEST_F(ProgressTest, FractionsAreStoredPinnedAndFillTheirShareOfTheBar) {
  // The bar is 100 pixels wide, so a width in pixels reads as a percentage. Auto-hide is off, so
  // the full bar can still be measured at 1.0.
  auto* bar = new CProgressBar(*backdrop, CRectL(10, 10, 110, 20), kView_NoOptions, kBind_Fixed,
                               CObjID(), false);
  EXPECT_EQ(bar->Progress(), 0.0);
  struct Case {
    double done, total, stored;
    int32_t filled;
  } cases[] = {
      {5, 0, 1.0, 100}, // nothing to do: complete
      {3, 4, 0.75, 75}, // three quarters
      {1, 3, 1.0 / 3, 33},
      {0.5, 100, 0.005, 1}, // half a pixel rounds up
      {17, 10, 1.0, 100},   // more than done
      {0, 0, 1.0, 100},
      {0, 7, 0.0, 0},
      {std::numeric_limits<double>::quiet_NaN(), 1, 1.0, 100},
  };
  // Widths are the stored fraction times 100, rounded to the nearest pixel: 1/3 gives 33.3 and so
  // 33, 0.005 gives 0.5 and so 1. A zero total or a NaN counts as complete, and 17/10 is pinned to
  // 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.done << "/" << c.total);
    bar->SetComplete(c.done, c.total, false);
    EXPECT_DOUBLE_EQ(bar->Progress(), c.stored);
    Paint();
    EXPECT_EQ(FilledWidth(*bar), c.filled);
  }
  // The rest of the bar is the window's content colour.
  bar->SetComplete(1, 2, false);
  Paint();
  EXPECT_EQ(At(*bar, bar->Bounds().right - 1, bar->Bounds().top + 5),
            CDrawTools::Get(true)->Color(Color_3DContent)->Value());
  // Values above 1 are pinned here as well, but a negative one is not pinned to 0: the later tests
  // pass -1 to make the bar indeterminate.
  bar->DoSetProgress(1.7, false);
  EXPECT_EQ(bar->Progress(), 1.0);
}

TEST_F(ProgressTest, TheStripesMoveOneRowPerStep) {
  uint32_t first, second;
  CProgressBar::StripeRows(0, first, second);
  EXPECT_EQ(first, 0x87C3E1F0u);
  EXPECT_EQ(second, 0x783C1E0Fu);
  // Read as eight bytes, first and then second, one step rotates them by one: 87 leaves the front
  // of first and returns at the end of second.
  CProgressBar::StripeRows(1, first, second);
  EXPECT_EQ(first, 0xC3E1F078u);
  EXPECT_EQ(second, 0x3C1E0F87u);
  uint32_t again, again2;
  // The pattern has a period of eight steps, so step 9 must equal step 1.
  CProgressBar::StripeRows(9, again, again2);
  EXPECT_EQ(again, first);
  EXPECT_EQ(again2, second);

  // Drawn: after one step, each row shows what the row below it showed.
  auto* bar = new CProgressBar(*backdrop, CRectL(8, 8, 108, 24), kView_NoOptions, kBind_Fixed,
                               CObjID(), false);
  bar->DoSetProgress(-1, false);
  Paint();
  // Nine rows, one more than the period, because row 7 after the step is compared with row 8
  // before it.
  uint8_t before[9];
  for (int32_t y = 0; y < 9; ++y)
    before[y] = StripeRow(*bar, bar->Bounds().top + y);
  EXPECT_EQ(before[8], before[0]) << "the pattern repeats every 8 rows";
  // Guards the comparison below: if neighbouring rows were alike, it would pass without any
  // movement.
  EXPECT_NE(before[0], before[1]);
  // Just over the 50 ms that must pass between steps, so the next call advances exactly once.
  gNow += 0.06;
  bar->DoSetProgress(-1, false);
  ASSERT_EQ(bar->AnimationStep(), 1);
  Paint();
  for (int32_t y = 0; y < 8; ++y)
    EXPECT_EQ(StripeRow(*bar, bar->Bounds().top + y), before[y + 1]) << y;
}

TEST_F(ProgressTest, IndeterminateCallsAdvanceAtMostTwentyTimesASecond) {
  auto* bar = new ProgressBarCounted<CProgressBar>(*backdrop, CRectL(10, 10, 110, 20), kView_NoOptions,
                                        kBind_Fixed, CObjID(), false);
  bar->DoSetProgress(-1, false); // becoming indeterminate is a change, not a step
  EXPECT_EQ(bar->changes, 1);
  EXPECT_EQ(bar->AnimationStep(), 0);

  // Every 10 ms for a second.
  for (int i = 1; i <= 100; ++i) {
    // Computed from i rather than added up, so rounding errors do not build up over the hundred
    // calls.
    gNow = 100 + i * 0.01;
    bar->DoSetProgress(-1, false);
  }
  // The lower bound leaves room for steps that fall on a later 10 ms call: one every 60 ms instead
  // of 50 still gives 16 in the second.
  EXPECT_GE(bar->AnimationStep(), 15);
  EXPECT_LE(bar->AnimationStep(), 20);
  EXPECT_EQ(bar->changes, 1 + bar->AnimationStep()) << "only steps redraw";

  // Two calls within 50 ms after the last step: one advance.
  const long step = bar->AnimationStep();
  // 51 ms is enough wherever in the loop the last step fell; the 40 ms that follow are too few for
  // another.
  gNow += 0.051;
  bar->DoSetProgress(-1, false);
  gNow += 0.04;
  bar->DoSetProgress(-1, false);
  EXPECT_EQ(bar->AnimationStep(), step + 1);

  // An unchanged determinate value redraws nothing.
  bar->DoSetProgress(0.2, false);
  // Read after the first 0.2, since leaving the indeterminate state may itself count as a change.
  const int changes = bar->changes;
  bar->DoSetProgress(0.2, false);
  EXPECT_EQ(bar->changes, changes);
}

TEST_F(ProgressTest, AutoHideLetsTheParentShowWhenComplete) {
  auto* bar = new ProgressBarCounted<CProgressBar>(*backdrop, CRectL(10, 10, 110, 20), kView_NoOptions,
                                        kBind_Fixed, CObjID(), true);
  bar->DoSetProgress(0.9, false);
  Paint();
  EXPECT_EQ(FilledWidth(*bar), 90);
  bar->DoSetProgress(1, false);
  Paint();
  EXPECT_EQ(At(*bar, bar->Bounds().left + 5, bar->Bounds().top + 5), kBackdrop);
  EXPECT_EQ(At(*bar, bar->Bounds().right - 5, bar->Bounds().top + 5), kBackdrop);
  // Hiding is not final: a value below 1 brings the bar back.
  bar->DoSetProgress(0.5, false);
  Paint();
  EXPECT_EQ(FilledWidth(*bar), 50);
}

TEST_F(ProgressTest, TheSystemBarRedrawsItsTrackOrAllOfItWhenItHides) {
  const int32_t h = CSystemProgress::DefaultHeight();
  ASSERT_GT(h, 0);
  EXPECT_EQ(h, ThemeItemSize(58) + ThemeItemSize(60));
  context.Activate();
  auto* bar = new CSystemProgress(*backdrop, CRectL(10, 10, 110, 10 + h + 6), kView_NoOptions,
                                  kBind_Fixed, CObjID(), true);
  EXPECT_EQ(bar->GetDefaultSize(), CPointL(100, h));
  EXPECT_EQ(bar->GetMinSize(), CPointL(16, h));
  CRegion track;
  bar->GetProgressRgn(track);
  const CRectL t = track.GetBounds();
  EXPECT_EQ(t, CSystemProgress::ThemeTrackBounds(bar->Bounds()));
  // If the track were as tall as the bar, the checks below could not tell a redraw of the track
  // from a redraw of everything.
  EXPECT_LT(t.Height(), bar->Bounds().Height());

  // Invalid areas are in the context's coordinates.
  const auto invalid = [&] {
    CRectL r = context.InvalidRegion().GetBounds();
    const CPointL o = bar->LocalToPortOffset();
    return CRectL(r.left - o.x, r.top - o.y, r.right - o.x, r.bottom - o.y);
  };
  // Clears the area still invalid from creating the bar, so that invalid() then shows only what
  // the next change adds.
  Paint();
  bar->DoSetProgress(0.5, false);
  EXPECT_EQ(invalid(), t) << "a value change redraws the track";
  context.UpdateAll();
  bar->DoSetProgress(1, false);
  EXPECT_EQ(invalid(), bar->Bounds()) << "hiding redraws everything";
  // No InvalidateAll here: the backdrop pixel checked next appears only if the area invalidated by
  // hiding was repainted.
  context.UpdateAll();
  EXPECT_EQ(At(*bar, t.left + 5, t.top + 3), kBackdrop);

  // The track description follows the state.
  bar->DoSetProgress(0.25, false);
  CThemeTrack d = bar->TrackDescription();
  EXPECT_EQ(d.kind, 3);
  // 0.25 of the maximum 10000. An indeterminate bar's -1 is not scaled this way; its value is 0,
  // as checked below.
  EXPECT_EQ(d.value, 2500);
  EXPECT_EQ(d.maximum, 10000);
  EXPECT_EQ(d.enableState, 0);
  bar->DoSetProgress(-1, false);
  bar->Disable();
  d = bar->TrackDescription();
  EXPECT_EQ(d.kind, 4);
  EXPECT_EQ(d.value, 0);
  EXPECT_EQ(d.enableState, 3);
}

TEST_F(ProgressTest, BuildersMeasureAndReadAutoHide) {
  auto* system = dynamic_cast<CPaneBuilderBase*>(CViewBuilderBase::GetBuilder("CSystemProgress"));
  auto* plain = dynamic_cast<CPaneBuilderBase*>(CViewBuilderBase::GetBuilder("CProgressBar"));
  // The cast gives null for a builder of another type as well as for a null result, so this must
  // hold before the pointers are used.
  ASSERT_NE(system, nullptr);
  ASSERT_NE(plain, nullptr);
  CExpressView unset;
  system->Measure(context, unset);
  EXPECT_EQ(unset.MeasuredWidth(), 100);
  EXPECT_EQ(unset.MeasuredHeight(), CSystemProgress::DefaultHeight());
  CExpressView given;
  given.MeasuredWidth() = 40;
  given.Metrics().cushion = 2;
  system->Measure(context, given);
  // The cushion is added on both sides: 40 + 2 * 2 = 44.
  EXPECT_EQ(given.MeasuredWidth(), 44);
  CExpressView bare;
  plain->Measure(context, bare);
  // Unlike the system bar's builder, this one supplies no default width.
  EXPECT_EQ(bare.MeasuredWidth(), kUndefinedLong);

  CExpressView hiding;
  hiding.SetLong("progress_auto_hide", 1);
  hiding.MeasuredWidth() = 50;
  hiding.MeasuredHeight() = 10;
  auto* bar = dynamic_cast<CSystemProgress*>(system->Build(*backdrop, hiding));
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->AutoHide());
  auto* other = dynamic_cast<CProgressBar*>(plain->Build(*backdrop, bare));
  ASSERT_NE(other, nullptr);
  // bare never set progress_auto_hide, so this checks that the default is off.
  EXPECT_FALSE(other->AutoHide());
}

} // namespace
} // namespace Tarvo

//===- application/browser/StatusBarFrame.cpp -----------------------------===//
#include "application/browser/StatusBarFrame.h"
#include "application/browser/FramePaneBuilder.h"

#include <cstdio>

#include "framework/controls/CStaticImage.h"
#include "framework/drawing/CIcon.h"
#include "framework/runtime/CTimer.h"
#include "framework/views/CBuilders.h"

namespace KelvraUI {

using Tarvo::CObjID;
using Tarvo::CRectL;

namespace {

// Lays out a status bar's children and steps its busy animation from a timer. AdjustView fixes the
// busy icon at the left, then works inwards from the right: limit moves left as panes take their
// share, and room is what remains. SetCompact and SetContentMode store a flag and lay out again.
// StartBusy and StopBusy set the state, and Tick moves it on until it is idle and the timer can
// stop. InitializeView must come first, since AdjustView places nothing until the children are
// bound.
constexpr int32_t kRightInset = 15;
constexpr int32_t kBusyLeft = 5;
constexpr int32_t kTextGap = 8;
constexpr int32_t kNoRoom = 100;
constexpr int32_t kViewGroupRoom = 105;
constexpr int32_t kViewGroupGap = 5;
constexpr int32_t kWideSlider = 300;
constexpr int32_t kSortRoom = 265;
constexpr int32_t kSortWidth = 200;
constexpr int32_t kSortToSlider = 16;
constexpr int32_t kSortToText = 8;

int32_t gFrame = 0;
int32_t gWindDown = 0;


// Keeps the top and bottom edges, and sets nothing when both side edges already match.
void PlaceX(Tarvo::CPane* pane, int32_t left, int32_t right) {
  CRectL frame = pane->EnclosureView();
  if (frame.left == left && frame.right == right)
    return;
  frame.left = left;
  frame.right = right;
  pane->SetEnclosureView(frame);
}

} // namespace

StatusBarFrame::StatusBarFrame(Tarvo::CView& parent, Tarvo::CExpressView& view)
    : Tarvo::CFramePane(parent, view) {}

StatusBarFrame::~StatusBarFrame() {
  // The timer was given this as its callback data, so the callback is cleared before the members
  // go.
  if (fBusyTimer)
    fBusyTimer->ClearCallback();
}

Tarvo::CViewBuilderBase* StatusBarFrame::GetBuilder() {
  static FramePaneBuilder<StatusBarFrame> builder("StatusBarFrame");
  return &builder;
}

void StatusBarFrame::InitializeView() {
  Tarvo::CFramePane::InitializeView();
  fSliderGroup = FindChildPane(CObjID("Kelvra/BrowserWindow/SliderGroup"), false);
  fBusyIcon = FindChildPane(CObjID("Kelvra/BrowserWindow/StatusBar/BusyIcon"), false);
  fStatusText = FindChildPane(CObjID("Kelvra/BrowserWindow/StatusText"), false);
  fViewGroup = FindChildPane(CObjID("Kelvra/BrowserWindow/ViewGroup"), false);
  fSortFrame = FindChildPane(CObjID("Browser/Sort/Frame"), false);
  fInitialized = true;
}

void StatusBarFrame::AdjustView(const CRectL& delta) {
  Tarvo::CFramePane::AdjustView(delta);
  // A layout without the three required children is left as it is.
  if (!fInitialized || fBusyIcon == nullptr || fStatusText == nullptr || fSliderGroup == nullptr)
    return;
  const CRectL bounds = Bounds();
  int32_t limit = bounds.right - kRightInset;
  const int32_t busyLeft = bounds.left + kBusyLeft;
  const int32_t busyRight = busyLeft + fBusyIcon->GetDefaultSize().x;
  PlaceX(fBusyIcon, busyLeft, busyRight);
  // The icon follows the state only here, so a change of state shows at the next layout.
  fBusyIcon->SetVisible(fBusyState != kIdle);

  const int32_t x = busyRight + kTextGap;
  int32_t room = limit - x;
  if (fReduced || room <= kNoRoom) {
    fStatusText->Hide();
    if (fSortFrame != nullptr)
      fSortFrame->Hide();
    fSliderGroup->Hide();
    return;
  }
  if (!fCompact && fViewGroup != nullptr) {
    const CRectL group = fViewGroup->EnclosureView();
    // The group is never moved, only shown or hidden. If it ends at limit, the strict test leaves
    // more than 100 for the rest: with room 756 and a group 100 wide, 651 remain.
    if (group.Width() < room - kViewGroupRoom) {
      fViewGroup->Show();
      limit = group.left - kViewGroupGap;
      room = limit - x;
    } else {
      fViewGroup->Hide();
    }
  }
  // From 358 up the slider takes 300 and the text gets at least 50. From 158 to 357 the text keeps
  // exactly 50 and the slider shrinks to between 100 and 299. Below 158 the slider takes all the
  // room, text comes out as -8 and the status text is hidden.
  const int32_t slider = room >= 358 ? kWideSlider : room >= 158 ? room - 58 : room;
  PlaceX(fSliderGroup, limit - slider, limit);
  if (fSliderShown)
    fSliderGroup->Show();
  const int32_t sliderLeft = limit - slider;
  const int32_t text = sliderLeft - kTextGap - x;
  if (text <= 49) {
    fStatusText->Hide();
    return;
  }
  int32_t textRight = sliderLeft - kTextGap;
  if (fSortFrame != nullptr) {
    // The sort control and its gaps cost the text 216, so the smallest passing value, 266, still
    // leaves the text 50 wide.
    if (text > kSortRoom) {
      PlaceX(fSortFrame, sliderLeft - kSortToSlider - kSortWidth, sliderLeft - kSortToSlider);
      fSortFrame->Show();
      textRight = sliderLeft - kSortToSlider - kSortWidth - kSortToText;
    } else {
      fSortFrame->Hide();
    }
  }
  PlaceX(fStatusText, x, textRight);
  fStatusText->Show();
}

// The busy animation ------------------------------------------------------------------------

void StatusBarFrame::TimerProc(Tarvo::CTimer&, const Tarvo::CSystemTime&, const Tarvo::CSystemTime&,
                               void* data) {
  static_cast<StatusBarFrame*>(data)->Tick();
}

void StatusBarFrame::StartBusy() {
  if (fBusyState == kStarted || fBusyState == kSpinning)
    return;
  // The timer still runs while winding down, so the state alone changes and the animation goes on
  // without the blank first tick.
  if (fBusyState == kWindingDown) {
    fBusyState = kSpinning;
    return;
  }
  fBusyState = kStarted;
  if (!fBusyTimer)
    fBusyTimer = std::make_unique<Tarvo::CTimer>(Tarvo::CSystemTime(0.1), &TimerProc, this, nullptr);
  // The state turns idle one tick before the timer stops, so a start in between finds it still
  // ticking.
  if (!fBusyTimer->IsTicking()) {
    fBusyTimer->ResetTime();
    fBusyTimer->StartTicking();
  }
}

void StatusBarFrame::StopBusy() {
  if (fBusyState == kStarted || fBusyState == kSpinning)
    fBusyState = kWindingDown;
}

void StatusBarFrame::Tick() {
  auto* icon = dynamic_cast<Tarvo::CStaticImage*>(
      FindChildPane(CObjID("Kelvra/BrowserWindow/StatusBar/BusyIcon"), true));
  if (fBusyFrames.empty()) {
    // The list is filled aside and moved in whole, so a failure halfway leaves fBusyFrames empty
    // and the next tick loads again.
    std::vector<Tarvo::CIconSet> frames;
    for (int32_t i = 1; i <= kFrames; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "Busy_%02d", static_cast<int>(i));
      frames.emplace_back(name);
    }
    fBusyFrames = std::move(frames);
  }
  auto showFrame = [&] {
    if (icon != nullptr)
      icon->SetIcon(fBusyFrames[static_cast<size_t>(gFrame)], true);
    // The index moves on even without an icon and wraps from 7 to 0, which keeps it inside the
    // eight loaded frames.
    gFrame = (gFrame + 1) % kFrames;
  };
  switch (fBusyState) {
  case kStarted:
    fBusyState = kSpinning;
    break;
  case kSpinning:
    showFrame();
    break;
  case kWindingDown:
    showFrame();
    // With the count at 0, the eighth tick after StopBusy shows the last frame and sets kIdle; the
    // ninth stops the timer.
    if (++gWindDown >= kFrames) {
      gWindDown = 0;
      fBusyState = kIdle;
    }
    break;
  case kIdle:
    if (fBusyTimer)
      fBusyTimer->StopTicking();
    // Lays out again because AdjustView is what hides the icon once the state is idle.
    AdjustView(CRectL());
    break;
  }
}

// Modes -------------------------------------------------------------------------------------

void StatusBarFrame::SetSliderShown(bool shown) {
  if (shown == fSliderShown)
    return;
  // AdjustView hides the group when room runs out and shows it again only while this flag is set.
  fSliderShown = shown;
  if (fSliderGroup != nullptr)
    fSliderGroup->SetVisible(shown);
}

void StatusBarFrame::SetCompact(bool compact) {
  if (compact == fCompact)
    return;
  fCompact = compact;
  if (compact) {
    // AdjustView passes over the view group in compact mode, so it has to be hidden here.
    if (fViewGroup != nullptr)
      fViewGroup->Hide();
    if (fSortFrame != nullptr)
      fSortFrame->Hide();
  }
  AdjustView(CRectL());
}

void StatusBarFrame::SetContentMode(int32_t mode) {
  const bool reduced = mode != 1;
  if (reduced == fReduced)
    return;
  fReduced = reduced;
  if (reduced) {
    for (Tarvo::CPane* pane : {fBusyIcon, fStatusText, fSortFrame, fSliderGroup})
      if (pane != nullptr)
        pane->Hide();
  }
  AdjustView(CRectL());
}

} // namespace KelvraUI

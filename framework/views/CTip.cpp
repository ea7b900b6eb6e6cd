//===- framework/views/CTip.cpp - Help tips of views ----------------------===//
#include "framework/views/CTip.h"

#include "framework/runtime/CProcess.h"
#include "framework/runtime/CTimer.h"
#include "framework/views/CView.h"
#include "platform/loop/PlatLoop.h"

namespace Tarvo {

namespace {

constexpr uint32_t kTipMous = plat::FourCharCode("mous");
constexpr uint32_t kTipText = plat::FourCharCode("text");
constexpr uint32_t kTipKeyb = plat::FourCharCode("keyb");

void TimerFired(CTimer&, const CSystemTime&, const CSystemTime&, void*) { CTip::HandleTimer(); }

// Lives as long as the process and is never destroyed at exit, when the
// window system it stands on may be gone already (as the tag window).
CTimer& Timer() {
  static CTimer* timer = new CTimer(CSystemTime(CTip::kShowDelay), TimerFired, nullptr);
  return *timer;
}

} // namespace

// The current pointers are plain static pointers, so a dying tip has to leave both. The Hide
// reached from here is CTip's own, as any derived part is already destroyed.
CTip::~CTip() {
  if (gCurrentTip == this)
    SetCurrentTip(nullptr);
  if (gCurrentHelpText == this)
    SetCurrentHelpText(nullptr);
}

// One timer serves both the show and the hide delay; stopping it first makes the new period count
// from now.
void CTip::Arm(double seconds) {
  CTimer& timer = Timer();
  timer.StopTicking();
  timer.SetPeriod(CSystemTime(seconds));
  timer.StartTicking();
}

void CTip::StopTimer() { Timer().StopTicking(); }

void CTip::SetCurrentTip(CTip* tip) {
  if (tip == gCurrentTip)
    return;
  if (CTip* old = gCurrentTip) {
    // Read before Hide, which clears gShown. It clears gRecentlyHidden too, so that flag is set
    // only afterwards.
    const bool wasShown = gShown;
    old->Hide();
    if (wasShown) {
      gHideTime = CSystemTime::Now();
      gRecentlyHidden = true;
    }
  }
  gCurrentTip = tip;
  if (tip == nullptr)
    return;
  // A tag taken away at 10.0 s lets a tip entered at 10.6 s show at once, while one entered at
  // 11.5 s waits.
  const bool soon = gRecentlyHidden && (CSystemTime::Now() - gHideTime).Seconds() <= kShowDelay;
  tip->Show(soon);
}

void CTip::Hide() {
  gPending = gShown = gRecentlyHidden = false;
  StopTimer();
  DisposeTip();
}

void CTip::Cancel() {
  if (gCurrentTip != this)
    return;
  // Hide leaves gCurrentTip alone, so setting the same tip again returns early and the tag stays
  // away.
  if (gShown)
    Hide();
  else if (gPending)
    SetCurrentTip(nullptr);
}

void CTip::HandleTimer() {
  // Stopping first makes each delay fire once.
  StopTimer();
  CTip* tip = gCurrentTip;
  if (tip == nullptr)
    return;
  if (gPending)
    tip->Show(true);
  else if (gShown)
    tip->Hide();
}

void CTip::TipEvent(const void*, uint32_t eventClass, uint32_t kind) {
  CTip* tip = gCurrentTip;
  if (tip == nullptr)
    return;
  if ((eventClass == kTipMous && (kind == 1 || kind == 2)) || eventClass == kTipText ||
      (eventClass == kTipKeyb && kind != 4))
    tip->Cancel();
}

void CTip::SetCurrentHelpText(CTip* tip) {
  if (tip == gCurrentHelpText)
    return;
  gCurrentHelpText = tip;
  CProcess* process = CProcess::Get();
  if (process == nullptr)
    return;
  CString text;
  CView* view = nullptr;
  if (tip != nullptr) {
    text = tip->fText;
    text.ConvertZString();
    view = tip->fView;
    // The view is asked only when the tip's own localised text is empty.
    if (text.IsEmpty() && view != nullptr)
      view->CalcHelpText(*tip, text);
  }
  process->ChangeHelpText(text, view);
}

} // namespace Tarvo

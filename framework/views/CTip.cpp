//===- framework/views/CTip.cpp - Help tips of views ----------------------===//
#include "framework/views/CTip.h"

#include <memory>
#include <utility>

#include "framework/drawing/CBrush.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/runtime/CMouseState.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CTimer.h"
#include "framework/views/CView.h"
#include "framework/windows/CWindow.h"
#include "platform/loop/PlatLoop.h"

namespace Tarvo {

namespace {

constexpr uint32_t kTipMous = plat::FourCharCode("mous");
constexpr uint32_t kTipText = plat::FourCharCode("text");
constexpr uint32_t kTipKeyb = plat::FourCharCode("keyb");
constexpr int32_t kTextMaxWidth = 320;
constexpr CColor kTagFill = 0xFFFFFFE1;
constexpr CColor kTagEdge = 0xFF7F7F7F;

/// The tag: a frameless help-class window that shows without taking the
/// focus or changing the active window.
class CTipTag : public CWindow {
public:
  explicit CTipTag(const CString& text)
      : CWindow(nullptr, kWin_Popup, CFlags<unsigned long>(kWin_NoFeatures),
                CWindowState(kWinState_Normal, CRectL(0, 0, 1, 1)), CObjID(), false),
        fText(text) {}
  ~CTipTag() override { DestructWindow(); }

  /// The content size for the text.
  CPointL Measure() {
    BuildWindow();
    CSystemPort* port = GetPort();
    const CPointL text = port != nullptr
                             ? port->TextDimensions(fText, LabelFont(), kTextMaxWidth, CTextFlags())
                             : CPointL(0, 0);
    return {text.x + 8, text.y + 4};
  }
  void OpenDisplay() override {
    Show();
    UpdateAll();
  }
  void Draw(const CRegion&) override {
    CSystemPort* port = GetPort();
    if (port == nullptr)
      return;
    const CRectL b = Bounds();
    port->DrawRect(b, CBrush(kTagFill), CPen(kTagEdge, 1, 1));
    port->DrawTextBox(fText, CRectL(b.left + 4, b.top + 2, b.right - 4, b.bottom - 2), LabelFont(),
                      CBrush(kTagFill), kAlign_Left, CTextFlags());
  }

private:
  CString fText;
};

// Both live as long as the process and are never destroyed at exit, when
// the window system they stand on may be gone already.
CTipTag*& Tag() {
  static CTipTag* tag = nullptr;
  return tag;
}

void TimerFired(CTimer&, const CSystemTime&, const CSystemTime&, void*) { CTip::HandleTimer(); }

CTimer& Timer() {
  static CTimer* timer = new CTimer(CSystemTime(CTip::kShowDelay), TimerFired, nullptr);
  return *timer;
}

} // namespace

CTip::~CTip() {
  if (gCurrentTip == this)
    SetCurrentTip(nullptr);
  if (gCurrentHelpText == this)
    SetCurrentHelpText(nullptr);
}

CWindow* CTip::TagWindow() { return Tag(); }

void CTip::Arm(double seconds) {
  CTimer& timer = Timer();
  timer.StopTicking();
  timer.SetPeriod(CSystemTime(seconds));
  timer.StartTicking();
}

void CTip::StopTimer() { Timer().StopTicking(); }

void CTip::DisposeTip() {
  delete std::exchange(Tag(), nullptr);
  gTagFrame = CRectL();
  gTagText = CString();
}

void CTip::SetCurrentTip(CTip* tip) {
  if (tip == gCurrentTip)
    return;
  if (CTip* old = gCurrentTip) {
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
  const bool soon = gRecentlyHidden && (CSystemTime::Now() - gHideTime).Seconds() <= kShowDelay;
  tip->Show(soon);
}

void CTip::Show(bool now) {
  gPending = gShown = gRecentlyHidden = false;
  StopTimer();
  CString text = fText;
  text.ConvertZString();
  CRectL rect = fRect;
  if (fView != nullptr) {
    if (rect.IsEmpty())
      fView->CalcTipRect(*this, rect);
    fView->LocalToGlobal(rect);
    if (text.IsEmpty())
      fView->CalcTipText(*this, text);
  }
  if (rect.IsEmpty() || text.IsEmpty())
    return;
  if (!now) {
    gPending = true;
    Arm(kShowDelay);
    return;
  }
  DisposeTip();
  auto tag = std::make_unique<CTipTag>(text);
  const CPointL size = tag->Measure();
  CPointL at;
  if (fPlacement == 1) {
    at = CPointL(rect.right + 2, (rect.top + rect.bottom - size.y) / 2);
  } else {
    const CPointL mouse = CMouse::Location();
    at = CPointL(mouse.x, mouse.y + 20);
  }
  gTagFrame = CRectL(at.x, at.y, at.x + size.x, at.y + size.y);
  gTagText = text;
  tag->SetWindowState(CWindowState(kWinState_Normal, gTagFrame));
  tag->ApplyWindowState();
  tag->Open();
  Tag() = tag.release();
  gShown = true;
  Arm(kHideDelay);
}

void CTip::Hide() {
  gPending = gShown = gRecentlyHidden = false;
  StopTimer();
  DisposeTip();
}

void CTip::Cancel() {
  if (gCurrentTip != this)
    return;
  if (gShown)
    Hide();
  else if (gPending)
    SetCurrentTip(nullptr);
}

void CTip::HandleTimer() {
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
    if (text.IsEmpty() && view != nullptr)
      view->CalcHelpText(*tip, text);
  }
  process->ChangeHelpText(text, view);
}

} // namespace Tarvo

//===- framework/windows/CViewWindows.cpp - The views' ways to windows ----===//
//
// What the views ask of the window they lie in, defined with the windows
// that answer it: a view's window, the view under a point of the screen,
// a pane's entry in its window's hot keys, and the help tip's tag, which is
// a window of its own.
//
//===----------------------------------------------------------------------===//
#include "framework/views/PaneHotKeys.h"

#include <memory>
#include <utility>

#include "framework/drawing/CBrush.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/runtime/CMouseState.h"
#include "framework/views/CPane.h"
#include "framework/views/CTip.h"
#include "framework/views/CView.h"
#include "framework/windows/CWindow.h"
#include "platform/win/PlatWin.h"

namespace Tarvo {

// The window and the point -------------------------------------------------------------

CWindow* CView::GetWindow() const { return dynamic_cast<CWindow*>(static_cast<CView*>(fContext)); }

CView* CView::ViewFromPoint(const CPointL& global) {
  WindowRef os = nullptr;
  if (plat::FindWindow(global.ToOS(), &os) != plat::inContent)
    return nullptr;
  CWindow* window = CWindow::OSWinToWindow(os);
  if (window == nullptr)
    return nullptr;
  CPointL p = global;
  window->GlobalToLocal(p);
  return window->FindViewByLocation(p);
}

// Hot keys -----------------------------------------------------------------------------

void AddWindowHotKey(CWindow& window, CPane& pane) { window.AddHotKey(&pane); }
void RemoveWindowHotKey(CWindow& window, CPane& pane) { window.RemoveHotKey(&pane); }

// The tip's tag ------------------------------------------------------------------------

namespace {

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

} // namespace

CWindow* CTip::TagWindow() { return Tag(); }

void CTip::DisposeTip() {
  delete std::exchange(Tag(), nullptr);
  gTagFrame = CRectL();
  gTagText = CString();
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

} // namespace Tarvo

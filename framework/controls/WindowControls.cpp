//===- framework/controls/WindowControls.cpp - The controls windows hold --===//
//
// The window's size box and its default and cancel buttons, defined with
// the controls they are (see framework/windows/WindowControls.h).
//
//===----------------------------------------------------------------------===//
#include "framework/windows/WindowControls.h"

#include <vector>

#include "framework/controls/CScrollBar.h"
#include "framework/controls/CSystemButton.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/windows/CWindow.h"

namespace Tarvo {

// Places a window's size box and manages its OK, cancel and default push buttons. The roles are
// flags on the buttons in fPushButtons, and lookups return the first match in list order.
// FindDefaultButton turns those flags into one choice, which HighlightDefaultButton shows by
// setting the default state on that button and clearing it on the others.
void AddWindowSizeBox(CWindow& window, bool live) {
  const CRectL b = window.Bounds();
  auto* box = new CSizeBox(window,
                           CRectL(b.right - CSizeBox::DefaultWidth(),
                                  b.bottom - CSizeBox::DefaultHeight(), b.right, b.bottom),
                           kView_NoOptions, kBind_FixedBottomRight, kID_SizeBox, live);
  box->SetCapable(true);
}

bool PressWindowButton(CPushButton& button) { return button.SimulatePress(); }

// Default and cancel buttons ------------------------------------------------------------------

namespace {

bool Usable(const CPushButton* b) { return b->IsVisible() && b->IsAble() && b->IsActive(); }

} // namespace

CPushButton* CWindow::GetOKButton() const {
  for (CPushButton* b : fPushButtons)
    if (Usable(b) && b->IsOKButton())
      return b;
  return nullptr;
}

CPushButton* CWindow::GetCancelButton() const {
  for (CPushButton* b : fPushButtons)
    if (Usable(b) && b->IsCancelButton())
      return b;
  return nullptr;
}

// A bullseye button wins, then a usable OK button. The last loop matters when onlyUsable is false:
// it can then return an OK button that is hidden or disabled.
CPushButton* CWindow::FindDefaultButton(bool onlyUsable) const {
  for (CPushButton* b : fPushButtons)
    if ((!onlyUsable || Usable(b)) && b->IsBullseye())
      return b;
  if (CPushButton* ok = GetOKButton())
    return ok;
  for (CPushButton* b : fPushButtons)
    if ((!onlyUsable || Usable(b)) && b->IsOKButton())
      return b;
  return nullptr;
}

void CWindow::HighlightDefaultButton(const CPushButton* button) {
  if (button == nullptr)
    button = FindDefaultButton(false);
  // Loops over a copy, so the loop stays valid even if a call changes fPushButtons. If no default
  // was found, button is still null and each one is cleared.
  for (CPushButton* b : std::vector<CPushButton*>(fPushButtons))
    b->SetDefaultState(b == button);
}

void CWindow::SetDefaultOKButton(const CPushButton* button) {
  // Null clears the flag on all buttons. The flags must be set before UpdateDefaultButton is
  // called.
  for (CPushButton* b : fPushButtons)
    b->SetOKButton(b == button);
  UpdateDefaultButton();
}

void CWindow::SetDefaultCancelButton(const CPushButton* button) {
  for (CPushButton* b : fPushButtons)
    b->SetCancelButton(b == button);
}

void CWindow::SwapOKCancelButtons() {
  CPushButton *ok = nullptr, *cancel = nullptr;
  for (CPushButton* b : fPushButtons) {
    if (ok == nullptr && b->IsOKButton())
      ok = b;
    if (cancel == nullptr && b->IsCancelButton())
      cancel = b;
  }
  // One button may carry both flags, and then there is nothing to swap.
  if (ok == nullptr || cancel == nullptr || ok == cancel)
    return;
  // Both frames are read before either is set. Only positions change places; the OK and cancel
  // flags stay put.
  const CRectL a = ok->EnclosureView(), b = cancel->EnclosureView();
  ok->SetEnclosureView(b);
  cancel->SetEnclosureView(a);
}

} // namespace Tarvo

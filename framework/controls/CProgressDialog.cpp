//===- framework/controls/CProgressDialog.cpp - Delayed progress windows --===//
#include "framework/controls/CProgressDialog.h"

#include "framework/controls/CStaticText.h"
#include "framework/controls/CSystemButton.h"
#include "framework/controls/CSystemProgress.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/views/CCursor.h"
#include "framework/windows/CWindowState.h"

namespace Tarvo {

namespace {

// ConvertZString changes the string in place, so it runs on a copy and the caller's text stays as
// it was.
CString Localised(const CString& text) {
  CString copy = text;
  copy.ConvertZString();
  return copy;
}

} // namespace

CProgressDialog::CProgressDialog(CExecutable* owner, long kind, const CString& title,
                                 const CString& message, double delay, bool waitCursor,
                                 bool canCancel)
    : CProgressDialog(owner, kind, CFlags<unsigned long>(kWin_CanMove | kWin_CanBullseye),
                      CWindowState(kMonitor_Main, CPointL(450, 100), CPointL(-50, -33)), title,
                      message, delay, waitCursor, canCancel) {}

// The title and message are kept as members because the controls that show them do not exist until
// DoBuild. fLastCursorStep may copy fCreated since fCreated is declared, and so initialised,
// before it.
CProgressDialog::CProgressDialog(CExecutable* owner, long kind, CFlags<unsigned long> features,
                                 const CWindowState& state, const CString& title,
                                 const CString& message, double delay, bool waitCursor,
                                 bool canCancel)
    : CWindow(owner, kind, features, state, CObjID(), false), fTitle(Localised(title)),
      fMessage(Localised(message)), fStart(CSystemTime::Now()), fDelay(delay),
      fWaitCursor(waitCursor), fCanCancel(canCancel), fCreated(CSystemTime::Now()),
      fLastCursorStep(fCreated) {}

// Both calls are made while the object is still a CProgressDialog, so virtual calls they lead to
// still reach this class's overrides.
CProgressDialog::~CProgressDialog() {
  Close();
  DestructWindow();
}

void CProgressDialog::DoBuild() {
  const CRectL b = Bounds();
  // With bounds of 450 x 100 the text spans 13 to 437 across and 13 to 54 down, the bar 13 to 324
  // and the button 337 to 437, which leaves 13 between bar and button.
  fText =
      new CStaticText(*this, CRectL(b.left + 13, b.top + 13, b.right - 13, b.bottom - 46),
                      CFlags<unsigned long>(kView_NoOptions), CFlags<unsigned long>(3), CObjID(),
                      fMessage, LabelFont(), kAlign_Default, kAlign_Default, true, false);
  fBar = new CSystemProgress(
      *this, CRectL(b.left + 13, b.bottom - 30, b.right - 126, b.bottom - 16),
      CFlags<unsigned long>(kView_NoOptions), CFlags<unsigned long>(129), CObjID(), false);
  fCancel =
      new CPushButton(*this, CRectL(b.right - 113, b.bottom - 33, b.right - 13, b.bottom - 13),
                      kView_NoOptions, kBind_FixedBottomRight, kID_DefaultCancel, PushButtonFont(),
                      CString("$$$/Tarvo/ProgressDialog/Cancel=Cancel"), false, false);
  fCancel->SetVisible(fCanCancel);
  // Without a Cancel button the bar takes over its space: 113 more on the right moves its edge
  // from 324 to 437 in the example above.
  if (!fCanCancel)
    fBar->ChangeEnclosureView(CRectL(0, 0, 113, 0));
  if (!fTitle.IsEmpty())
    SetTitle(fTitle);
}

// The pointers are cleared because CheckOpen and SetText test them to learn whether the controls
// exist.
void CProgressDialog::DoDispose() {
  delete fCancel;
  fCancel = nullptr;
  delete fBar;
  fBar = nullptr;
  delete fText;
  fText = nullptr;
}

void CProgressDialog::Begin() {
  fStart = CSystemTime::Now();
  fCancelled = false;
  // With a positive delay nothing opens here; a later CheckOpen does it.
  if (fDelay <= 0) {
    Open();
    UpdateAll();
  }
  if (fWaitCursor)
    AnimatedWaitCursor().Reset();
}

// No timer is involved: the delay is tested only when the owner calls. With a delay of 2 s and
// calls at 1.5 s and 2.4 s, the window opens at 2.4 s.
bool CProgressDialog::CheckOpen() {
  if (!IsOpen() && (CSystemTime::Now() - fStart).Seconds() >= fDelay) {
    Open();
    UpdateAll();
  }
  if (fBar == nullptr || !IsOpen())
    return false;
  // Clearing the flag makes this a single switch to the arrow and stops SetComplete and End from
  // touching the pointer afterwards.
  if (fWaitCursor) {
    fWaitCursor = false;
    ArrowCursor().Set();
  }
  return true;
}

void CProgressDialog::SetComplete(double done, double total) {
  // CheckOpen comes first because it may clear fWaitCursor; the test below then leaves the arrow
  // alone in the call that opens the window.
  if (CheckOpen())
    fBar->SetComplete(done, total, true);
  if (fWaitCursor) {
    const CSystemTime now = CSystemTime::Now();
    if ((now - fLastCursorStep).Seconds() > 0.1) {
      AnimatedWaitCursor().Set();
      fLastCursorStep = now;
    }
  }
}

void CProgressDialog::SetText(const CString& message, bool redraw) {
  const CString text = Localised(message);
  // fMessage holds localised text, so the comparison needs the localised form too. An equal
  // message costs no redraw.
  if (text == fMessage)
    return;
  fMessage = text;
  // Before DoBuild there is no text control; the stored message is picked up when it is built.
  if (fText != nullptr)
    fText->SetText(fMessage, redraw);
}

// The cancelled flag is cleared here, so the owner must read Cancelled before calling End.
void CProgressDialog::End() {
  fCancelled = false;
  Close();
  if (fWaitCursor)
    ArrowCursor().Set();
}

bool CProgressDialog::HandleCommand(const CCommandMessage& msg) {
  if (msg.ID() == kID_DefaultCancel.ID()) {
    // Only the flag changes; the window stays open and the work goes on until the owner reads
    // Cancelled.
    fCancelled = true;
    return true;
  }
  return CWindow::HandleCommand(msg);
}

bool CProgressDialog::HandleMenu(const CMenuMessage& msg) {
  if (msg.ID() == kMenu_Apple.ID()) {
    msg.SetEnabled(true);
    return true;
  }
  // CMessenger's version is named explicitly, so CWindow's own menu handling is bypassed.
  return CMessenger::HandleMenu(msg);
}

} // namespace Tarvo

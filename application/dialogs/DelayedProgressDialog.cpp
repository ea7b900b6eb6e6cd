//===- application/dialogs/DelayedProgressDialog.cpp ----------------------===//
#include "application/dialogs/DelayedProgressDialog.h"

#include "core/services/Operator.h"
#include "framework/controls/CProgressBar.h"
#include "framework/controls/CStaticText.h"
#include "framework/controls/CSystemButton.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/FrameworkIDs.h"

namespace KelvraUI {

using Tarvo::CString;

// Runs a progress window that opens itself once its own delay has passed, and turns Stop or the
// close box into a stop of the running operator. CheckOpen compares the time since fShowStart with
// fShowDelay; BeginShowing and RestartShowClock move the start, SetShowDelay the length.
// StopOnCommand is meant for the command handlers of derived windows and goes through PressStop,
// which sets both this class's flag and the framework's.
DelayedProgressDialog::DelayedProgressDialog(Tarvo::CExecutable* owner, long kind,
                                             Tarvo::CFlags<unsigned long> features,
                                             const Tarvo::CWindowState& state,
                                             const CString& message, double delay, bool canCancel)
    : Tarvo::CProgressDialog(owner, kind, features, state, CString(), message, delay, false,
                             canCancel),
      fShowStart(Tarvo::CSystemTime::Now()), fShowDelay(delay) {}

bool DelayedProgressDialog::CheckOpen() {
  // With a delay of 2 seconds and a clock restarted 1.5 seconds in, the window opens at the first
  // check from 3.5 seconds on. A delay of 0 passes at the next check.
  if (!IsOpen() && (Tarvo::CSystemTime::Now() - fShowStart).Seconds() >= fShowDelay) {
    Open();
    UpdateAll();
  }
  return GetProgressBar() != nullptr && IsOpen();
}

void DelayedProgressDialog::BeginShowing() {
  fShowStart = Tarvo::CSystemTime::Now();
  Begin();
}

void DelayedProgressDialog::RestartShowClock() { fShowStart = Tarvo::CSystemTime::Now(); }

void DelayedProgressDialog::PlaceControls(const Tarvo::CRectL& text, const Tarvo::CRectL& bar,
                                          const Tarvo::CRectL& button) {
  if (Tarvo::CStaticText* message = MessageText())
    message->SetEnclosureView(text);
  if (Tarvo::CProgressBar* progress = GetProgressBar())
    progress->SetEnclosureView(bar);
  if (Tarvo::CPushButton* stop = GetCancelButton()) {
    stop->SetEnclosureView(button);
    CString label("$$$/Kelvra/CacheProgressDialog/Stop=Stop");
    stop->SetTitle(label.ConvertZString());
  }
}

void DelayedProgressDialog::PressStop() {
  fStopPressed = true;
  // The framework's own flag, which its Cancel command sets.
  Tarvo::CProgressDialog::HandleCommand(Tarvo::CCommandMessage(this, Tarvo::kID_DefaultCancel.ID()));
}

} // namespace KelvraUI

namespace KelvraUI {

bool DelayedProgressDialog::StopOnCommand(const Tarvo::CCommandMessage& msg, KelvraCore::Operator* op) {
  if (msg.ID() != Tarvo::kID_DefaultCancel.ID() && msg.ID() != Tarvo::kID_CloseBox.ID())
    return false;
  // The flags are set before the operator is told to stop, so whatever the stop sets off already
  // finds StopPressed true.
  PressStop();
  if (op != nullptr)
    op->Stop();
  return true;
}

} // namespace KelvraUI

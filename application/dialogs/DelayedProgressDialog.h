//===- application/dialogs/DelayedProgressDialog.h - Progress windows that wait ===//
//
// The common ground of the operation progress windows: the framework's
// progress dialog whose opening delay the window itself keeps, so that a
// progress window can be told to open at the next report (a delay of 0) or
// to count its delay again from an answer. The delay runs from
// BeginShowing, or from construction when that was never called; the
// window opens at the first report (SetComplete) once it has passed.
//
// The framework's message, bar and button are placed where the window
// asks and the button reads "Stop". Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_DIALOGS_DELAYEDPROGRESSDIALOG_H
#define APPLICATION_DIALOGS_DELAYEDPROGRESSDIALOG_H

#include "framework/runtime/CSystemTime.h"
#include "framework/controls/CProgressDialog.h"

namespace KelvraCore {
class Operator;
} // namespace KelvraCore

namespace KelvraUI {

class DelayedProgressDialog : public Tarvo::CProgressDialog {
public:
  /// Window kind, features and state as the framework's dialog takes them;
  /// an empty title; no wait cursor.
  DelayedProgressDialog(Tarvo::CExecutable* owner, long kind, Tarvo::CFlags<unsigned long> features,
                        const Tarvo::CWindowState& state, const Tarvo::CString& message,
                        double delay, bool canCancel);

  /// Opens the window once the delay has passed since the clock started;
  /// true while it is open with its bar.
  bool CheckOpen() override;

  /// The framework's Begin, and the delay counts from now.
  void BeginShowing();
  void SetShowDelay(double seconds) { fShowDelay = seconds; }
  double ShowDelay() const { return fShowDelay; }
  /// The delay counts again from now.
  void RestartShowClock();
  /// Stop or the close box was pressed.
  bool StopPressed() const { return fStopPressed; }

protected:
  /// Places the framework's views: the message text, the bar and the
  /// button (relabelled "Stop"), relative to the content bounds.
  void PlaceControls(const Tarvo::CRectL& text, const Tarvo::CRectL& bar,
                     const Tarvo::CRectL& button);
  /// Sets the cancel-pressed flags.
  void PressStop();
  /// Stop and the close box: the cancel-pressed flags, and op (when there
  /// is one) is stopped; true for those commands.
  bool StopOnCommand(const Tarvo::CCommandMessage& msg, KelvraCore::Operator* op);

private:
  Tarvo::CSystemTime fShowStart;
  double fShowDelay;
  bool fStopPressed = false;
};

} // namespace KelvraUI

#endif

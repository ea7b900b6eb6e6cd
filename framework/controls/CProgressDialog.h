//===- framework/controls/CProgressDialog.h - Delayed progress windows ----===//
//
// A modeless progress window for long work: a message line, a progress bar
// and, when the work can be cancelled, a Cancel button. The window opens
// only once the work has run longer than its delay; until then the pointer
// shows the animated wait cursor. The working code calls Begin, SetComplete
// between its steps (reading Cancelled), optionally SetText, and End.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_CONTROLS_CPROGRESSDIALOG_H
#define FRAMEWORK_CONTROLS_CPROGRESSDIALOG_H

#include "framework/runtime/CSystemTime.h"
#include "framework/text/CString.h"
#include "framework/windows/CWindow.h"

namespace Tarvo {

class CProgressBar;
class CStaticText;

class CProgressDialog : public CWindow {
public:
  /// 450 x 100, centred across and a third of the way down the main
  /// monitor, movable; delay in seconds.
  CProgressDialog(CExecutable* owner, long kind, const CString& title, const CString& message,
                  double delay, bool waitCursor, bool canCancel);
  CProgressDialog(CExecutable* owner, long kind, CFlags<unsigned long> features,
                  const CWindowState& state, const CString& title, const CString& message,
                  double delay, bool waitCursor, bool canCancel);
  ~CProgressDialog() override;

  CPushButton* GetCancelButton() const override { return fCancel; }
  /// The Cancel button's command sets the cancelled flag.
  bool HandleCommand(const CCommandMessage& msg) override;
  void DoBuild() override;
  void DoDispose() override;

  virtual CProgressBar* GetProgressBar() const { return fBar; }
  /// Keeps the application menu enabled; other menus follow the owner chain.
  bool HandleMenu(const CMenuMessage& msg) override;
  /// Opens the window once the delay has passed; true while it is open
  /// with its bar.
  virtual bool CheckOpen();

  /// A new run: the clock and the cancelled flag start again.
  void Begin();
  void End();
  void SetText(const CString& message, bool redraw);
  /// Shows done of total once the window is open; steps the wait cursor
  /// (at most every 0.1 s) while it is not.
  void SetComplete(double done, double total);

  bool Cancelled() const { return fCancelled; }
  bool CanCancel() const { return fCanCancel; }
  const CString& Message() const { return fMessage; }
  CStaticText* MessageText() const { return fText; }

private:
  CStaticText* fText = nullptr;
  CProgressBar* fBar = nullptr;
  CPushButton* fCancel = nullptr;
  CString fTitle;
  CString fMessage;
  CSystemTime fStart;
  double fDelay;
  bool fWaitCursor;
  bool fCanCancel;
  bool fCancelled = false;
  CSystemTime fCreated;
  CSystemTime fLastCursorStep;
};

} // namespace Tarvo

#endif

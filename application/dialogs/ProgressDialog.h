//===- application/dialogs/ProgressDialog.h - The operator progress dialog ===//
//
// ProgressDialog watches one running core operator for StartOperator's
// operators of type 2 and 4: it shows the operator's progress message, an
// optional detail line, a bar and a Stop button; it asks how to resolve
// the operator's conflicts, confirms deletions, reports the operator's
// errors and, once the operator has completed, asks the application to
// delete it (OperationDialogs.h). The window opens only when progress is
// reported 3 s or more after SetOperator.
//
// The dialog never polls: the operator reports through the dialog's core
// callback, which posts a KelvraNodeMessage (kind 2, an
// OperatorMessageData) to the dialog's messenger, or delivers it at once
// when raised on the main thread; reports that arrive after the dialog is
// gone are dropped. A conflict blocks only the operator's thread while the
// main thread asks.
//
// The document is the browser document current when the dialog was made
// (not owned; looked up again before each use, as it may close first).
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_DIALOGS_PROGRESSDIALOG_H
#define APPLICATION_DIALOGS_PROGRESSDIALOG_H

#include <memory>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "application/dialogs/DelayedProgressDialog.h"
#include "core/nodes/Callback.h"
#include "framework/text/CString.h"

namespace KelvraCore {
class Operator;
} // namespace KelvraCore

namespace Tarvo {
class CStaticText;
} // namespace Tarvo

namespace KelvraUI {

class BrowserDocument;
class NodeNoticeLink;

class ProgressDialog : public DelayedProgressDialog {
public:
  /// StartOperator's dialog: 450 x 100, a delay of 3 s; modal while it
  /// exists when asked.
  ProgressDialog(Tarvo::CExecutable* owner, const Tarvo::CString& message,
                 BrowserDocument* document, bool modal, const KelvraCore::CallbackRef& requester,
                 bool withDetail);
  /// For subclasses: kind, features, delay and Cancel as given.
  ProgressDialog(Tarvo::CExecutable* owner, long kind, BrowserDocument* document,
                 Tarvo::CFlags<unsigned long> features, const Tarvo::CString& message,
                 double delay, bool canCancel);
  ~ProgressDialog() override;

  void InitializeView() override;
  /// Stop and the close box set the cancel-pressed flag and stop the
  /// operator.
  bool HandleCommand(const Tarvo::CCommandMessage& msg) override;
  void DoBuild() override;
  void DoDispose() override;

  /// The callback to give the operator.
  virtual KelvraCore::CallbackRef GetCallback() const;
  /// Watches op: begins (dialog mode "all"), or asks for deletion when op
  /// is null, completed or in error.
  virtual void SetOperator(const boost::shared_ptr<KelvraCore::Operator>& op);
  /// Operator reports; true when handled.
  bool HandleOther(const Tarvo::CMessage& msg) override;
  /// Conflict type 19; nothing here.
  virtual void HandleCustomConflict(const boost::shared_ptr<KelvraCore::Operator>& op);
  virtual void HandleOperatorMessage(const Tarvo::CMessage& msg);

  void SetDetailText(const Tarvo::CString& text, bool redraw);

  // State
  const boost::shared_ptr<KelvraCore::Operator>& GetOperator() const { return fOperator; }
  bool IsCancelled() const { return fCancelled; }
  bool ShowsUI() const { return fShowUI; }
  bool DeletionPosted() const { return fDeletionPosted; }
  const Tarvo::CString& GetDetail() const { return fDetail; }

protected:
  /// The deletion request, once.
  void PostDeletion();
  /// The dialog while its window is open, else its owner.
  Tarvo::CExecutable* PromptParent();
  /// The document when it is still open.
  BrowserDocument* Document() const;
  /// kBrowser_TaskFailure to the document's window (priority -50).
  void PostTaskFailure();
  /// The lay-out of the message, bar and Stop button (both dialogs share
  /// everything but the button's height).
  void BuildLayout(long buttonTop);

  boost::shared_ptr<KelvraCore::Operator> fOperator;
  BrowserDocument* fDocument;
  bool fShowUI = true;
  bool fDeletionPosted = false;

private:
  void HandleConflict(const boost::shared_ptr<KelvraCore::Operator>& op,
                      const KelvraCore::NoticeRef& notice);

  std::unique_ptr<NodeNoticeLink> fLink;
  /// The kinds of a metadata write's conflicts already told, each once.
  std::vector<int32_t> fToldConflicts;
  KelvraCore::CallbackRef fRequester;
  bool fCancelled = false;
  bool fWithDetail = false;
  bool fModal = false;
  Tarvo::CStaticText* fDetailView = nullptr;
  Tarvo::CString fDetail;
};

/// Makes a ProgressDialog (modal exactly when a requester is given) and
/// adds it to the application's operation dialogs.
ProgressDialog* MakeProgressDialog(const Tarvo::CString& message, BrowserDocument* document,
                                   const KelvraCore::CallbackRef& requester, bool withDetail);

/// The percentage an operator reports as a fraction of 1: a value of 1 or
/// more is a percentage (1.0 is 1 %).
double ProgressFraction(double percentage);

/// The last segment of a path.
Tarvo::CString LastSegment(const Tarvo::CString& path);

} // namespace KelvraUI

#endif

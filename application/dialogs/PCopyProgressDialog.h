//===- application/dialogs/PCopyProgressDialog.h - Copy and move progress ===//
//
// PCopyProgressDialog follows one running copy, move, duplicate or other
// file operator: a fixed text, a bar and Stop. It asks how to resolve each
// conflict the operator raises (an item of that name exists, a locked
// item, a folder exists), reports the fatal errors that end an operation,
// and, once the operation is over, asks the application to delete it
// (OperationDialogs.h); its destructor then refreshes the browser windows
// a move touched and, where the operation cannot be undone reliably
// (anything replaced, answered without asking, or cancelled), has the
// window clear the undo stack. The window opens at the first progress
// report after 1 s.
//
// DeleteItemProgressDialog and the metadata write dialog replace only the
// operator-message handler.
//
// The operator reaches the dialog only through the dialog's callback: a
// report from its thread is posted to the dialog's messenger, one raised
// on the main thread is delivered at once; reports after the dialog is
// gone are dropped. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_DIALOGS_PCOPYPROGRESSDIALOG_H
#define APPLICATION_DIALOGS_PCOPYPROGRESSDIALOG_H

#include <memory>

#include <boost/shared_ptr.hpp>

#include "application/dialogs/DelayedProgressDialog.h"
#include "core/extensions/ExtensionTypes.h"
#include "core/nodes/Callback.h"

namespace KelvraCore {
class Operator;
class OperatorMessageData;
struct OperatorConflictInfo;
} // namespace KelvraCore

namespace KelvraUI {

class BrowserDocument;
class NodeNoticeLink;

class PCopyProgressDialog : public DelayedProgressDialog {
public:
  /// A delay of 1 s, the cancel button enabled; the application deletes it.
  PCopyProgressDialog(Tarvo::CExecutable* owner, const Tarvo::CString& text,
                      BrowserDocument* document);
  ~PCopyProgressDialog() override;

  bool HandleCommand(const Tarvo::CCommandMessage& msg) override;
  void DoBuild() override;

  virtual boost::shared_ptr<void> GetOperatorHandle() const { return fOperatorHandle; }
  virtual KelvraCore::CallbackRef GetCallback() const;
  virtual void SetOperator(const boost::shared_ptr<KelvraCore::Operator>& op);
  bool HandleOther(const Tarvo::CMessage& msg) override;
  virtual void HandleOperatorMessage(const KelvraCore::OperatorMessageData& data);

  void SetNavigationNode(const KelvraCore::KelvraNodeRef& node);
  void SetAutoResolveAll(bool on) { fAutoResolveAll = fAutoResolveAll || on; }
  void ForgetDocument(BrowserDocument* document);

  // State
  const boost::shared_ptr<KelvraCore::Operator>& GetOperator() const { return fOperator; }
  bool InvalidatesUndo() const { return fInvalidateUndo; }
  bool ShowsUI() const { return fShowUI; }
  bool ClosePosted() const { return fClosePosted; }

protected:
  /// The close request, once.
  void PostClose();
  /// The dialog while its window is open, else its owner.
  Tarvo::CExecutable* PromptParent();
  /// The document when it is still open.
  BrowserDocument* Document() const;

  boost::shared_ptr<void> fOperatorHandle;
  boost::shared_ptr<KelvraCore::Operator> fOperator;
  std::unique_ptr<NodeNoticeLink> fCallback;
  BrowserDocument* fDocument;
  bool fAutoResolveAll = false;
  bool fInvalidateUndo = false;
  bool fShowUI = true;
  bool fClosePosted = false;
  bool fMetadataChanged = false;
  KelvraCore::KelvraNodeRef fNavigationNode;

private:
  void HandleConflict(const KelvraCore::Operator& op, const KelvraCore::OperatorConflictInfo& info);
  void ShowError(const KelvraCore::Operator& op, const KelvraCore::OperatorConflictInfo& info);
};

/// Makes the dialog and adds it to the application's operation dialogs.
PCopyProgressDialog* MakeCopyProgressDialog(const Tarvo::CString& text, BrowserDocument* document);

} // namespace KelvraUI

#endif

//===- application/dialogs/RenameFolderTask.h - Renaming a folder, undoably ===//
//
// RenameFolderTask renames a folder in a browser window and, undone,
// renames it back: each run puts the window in its folder-rename state
// (refused, doing nothing, while the window is busy), runs the rename
// operator forwards (Start) or backwards (Restart) under a
// PRenameFolderProgressDialog and gives the operator a finish call that
// returns the window to idle.
//
// The dialog opens at the first progress report (after the operator's own
// 1.5 s), shows the rename errors (name taken, illegal name, no
// permission) and, when the application deletes it after the operation,
// selects the folder under the name it has now and puts that in the
// recent folders in place of the name it no longer has; a failed rename
// posts kBrowser_TaskFailure to the window instead.
//
// Main thread only; the finish call may come from the operator's thread
// (the window's operation state is guarded by its mutex).
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_DIALOGS_RENAMEFOLDERTASK_H
#define APPLICATION_DIALOGS_RENAMEFOLDERTASK_H

#include <boost/shared_ptr.hpp>

#include "application/dialogs/ProgressDialog.h"
#include "framework/runtime/CTask.h"

namespace KelvraCore {
class RenameFolderOperator;
} // namespace KelvraCore

namespace KelvraUI {

class BrowserWindow;
class FolderRenameServices;

class RenameFolderTask : public Tarvo::CTask {
public:
  RenameFolderTask(BrowserWindow* window, const boost::shared_ptr<KelvraCore::RenameFolderOperator>& op);

  /// "Rename".
  bool TaskString(Tarvo::CString& name) const override;
  void DoUndo() override { Run(false); }
  void DoRedo() override { Run(true); }

private:
  void Run(bool forwards);

  BrowserWindow* fWindow;
  boost::shared_ptr<KelvraCore::RenameFolderOperator> fOperator;
};

class PRenameFolderProgressDialog : public ProgressDialog {
public:
  /// A delay of 1.5 s, Cancel enabled.
  PRenameFolderProgressDialog(Tarvo::CExecutable* owner, const Tarvo::CString& message,
                              BrowserDocument* document);
  ~PRenameFolderProgressDialog() override;

  void DoBuild() override;
  void SetOperator(const boost::shared_ptr<KelvraCore::Operator>& op) override;
  bool HandleOther(const Tarvo::CMessage& msg) override;
  virtual void HandleRenameMessage(const Tarvo::CMessage& msg);

  bool Failed() const { return fFailed; }

private:
  bool fFailed = false;
};

/// Makes the dialog and adds it to the application's operation dialogs.
PRenameFolderProgressDialog* MakeRenameFolderProgressDialog(const Tarvo::CString& message,
                                                            BrowserDocument* document);

/// The Folders panel's folder rename through this task; one for the
/// program, which its entry hands to the application object.
FolderRenameServices& GetFolderRenameServices();

} // namespace KelvraUI

#endif

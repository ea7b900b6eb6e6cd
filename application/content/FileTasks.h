//===- application/content/FileTasks.h - Undoable file operations ---------===//
//
// The browser's undoable file operations, each a task for the
// application's task stack (KelvraTaskStack):
//
//   DuplicateTask, MoveTask, CopyTask, DeleteTask
//       wrap an operator the caller prepared; doing the task starts it,
//       undoing it runs the completed operation backwards (Restart: the
//       copies go, the moved items go back, the trashed items come back
//       from the Trash). The stack offers their undo only once the
//       operator has succeeded, and never their redo.
//   RenameTask
//       renames an item through the node model, with the sidecar files of
//       the same base name, and back.
//   NewFolderTask
//       makes "untitled folder" in a parent and, on undo, moves it to the
//       Trash; an undo that cannot start leaves the task undoable.
//   CollectionAddTask
//   CollectionRemoveTask
//       add items to a hand-made collection, or remove them, through the
//       collection's operator, which does its whole change when started
//       and takes back exactly what it changed when restarted; redo starts
//       it again.
//
// A rename's new name is checked before anything is touched: a name
// holding ":", "/" or NUL, and the names "", "." and "..", are reserved
// (-1402), so an item and its sidecars stay in their folder. A failed
// rename or new folder shows its alert on the pane's window and posts
// "kBrowser_TaskFailure" to the window; the task still counts as done.
//
// The tasks reach their window through its node adapter (the pane's
// adapter, or the default one that does nothing harmful); none owns it.
//
// Main thread only; the operators run on their own threads.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_FILETASKS_H
#define APPLICATION_CONTENT_FILETASKS_H

#include <cstdint>
#include <vector>

#include "application/content/BrowserNodeAdapter.h"
#include "core/extensions/ExtensionTypes.h"
#include "framework/runtime/CTask.h"
#include "framework/text/CString.h"

namespace Tarvo {
class CWindow;
} // namespace Tarvo

namespace KelvraUI {

class ApplicationServices;

/// What a duplicate, move, copy or delete task hands to the runner of its
/// operator.
struct FileTaskRun {
  enum : int32_t { kDuplicate = 0, kMove = 1, kCopy = 2, kDelete = 3 };
  KelvraCore::OperatorRef op;
  BrowserWindow* window = nullptr;
  int32_t kind = kCopy;
  /// Undo: the completed operation runs backwards (Restart).
  bool backwards = false;
  /// The progress dialog resolves conflicts itself (a copy's choice).
  bool autoResolve = false;
  /// Shown once the operation is over (move and delete); may be null.
  KelvraCore::KelvraNodeRef folderToShow;
};
/// What the file tasks ask of the dialogs, which lie above them: running a
/// task's operator with its progress dialog, and showing the alert of a
/// rename or new folder that failed. The dialogs implement it and
/// the program hands it to the application object with its other services
/// (ApplicationServices::Parts); a task asks the services it is made with.
/// Without one, or when it does not take the run, the operator runs to its
/// end in a nested loop and reports for itself (programs without the
/// dialogs, and tests), and the alerts are the shell's (ShowAlert).
class FileTaskServices {
public:
  virtual ~FileTaskServices() = default;
  /// Starts the operator with its progress dialog, which then follows it
  /// and reports its failures and conflicts; true when it took the run.
  virtual bool RunFileTask(const FileTaskRun& run) = 0;
  /// Shows why a rename or a new folder failed, on window (may be null).
  virtual void ShowTaskAlert(Tarvo::CWindow* window, const Tarvo::CString& message) = 0;
};

/// The operator of a duplicate, move, copy or delete task; null for any
/// other task.
const KelvraCore::OperatorRef* GetFileTaskOperator(const Tarvo::CTask* task);

class DuplicateTask : public Tarvo::CTask {
public:
  /// services (not owned) must outlive the task.
  DuplicateTask(const ApplicationServices& services, BrowserWindow* window,
                const KelvraCore::OperatorRef& op);
  bool TaskString(Tarvo::CString& name) const override;
  void DoRedo() override;
  void DoUndo() override;
  const KelvraCore::OperatorRef& GetOperator() const { return fOperator; }

private:
  const ApplicationServices& fServices;
  BrowserWindow* fWindow;
  KelvraCore::OperatorRef fOperator;
};

class MoveTask : public Tarvo::CTask {
public:
  /// The Preview panels of services let go of the items first.
  MoveTask(const ApplicationServices& services, BrowserWindow* window,
           const KelvraCore::OperatorRef& op, bool clearClipboard);
  bool TaskString(Tarvo::CString& name) const override;
  /// Then empties the node clipboard when the move was a paste after a cut.
  void DoRedo() override;
  void DoUndo() override;
  const KelvraCore::OperatorRef& GetOperator() const { return fOperator; }
  /// The folder the window shows once the move is over.
  void SetFolderToShow(const KelvraCore::KelvraNodeRef& folder) { fFolderToShow = folder; }

private:
  const ApplicationServices& fServices;
  BrowserWindow* fWindow;
  KelvraCore::OperatorRef fOperator;
  bool fClearClipboard;
  KelvraCore::KelvraNodeRef fFolderToShow;
};

class CopyTask : public Tarvo::CTask {
public:
  CopyTask(const ApplicationServices& services, BrowserWindow* window,
           const KelvraCore::OperatorRef& op, bool autoResolve);
  bool TaskString(Tarvo::CString& name) const override;
  void DoRedo() override;
  void DoUndo() override;
  const KelvraCore::OperatorRef& GetOperator() const { return fOperator; }

private:
  const ApplicationServices& fServices;
  BrowserWindow* fWindow;
  KelvraCore::OperatorRef fOperator;
  bool fAutoResolve;
};

class DeleteTask : public Tarvo::CTask {
public:
  DeleteTask(const ApplicationServices& services, BrowserWindow* window,
             const KelvraCore::OperatorRef& op);
  bool TaskString(Tarvo::CString& name) const override;
  /// Titled "Deleting files..."; the undo "Restoring files...".
  void DoRedo() override;
  void DoUndo() override;
  const KelvraCore::OperatorRef& GetOperator() const { return fOperator; }
  void SetFolderToShow(const KelvraCore::KelvraNodeRef& folder) { fFolderToShow = folder; }

private:
  const ApplicationServices& fServices;
  BrowserWindow* fWindow;
  KelvraCore::OperatorRef fOperator;
  KelvraCore::KelvraNodeRef fFolderToShow;
};

class RenameTask : public Tarvo::CTask {
public:
  /// Records the node's physical file name and URI.
  RenameTask(BrowserNodeAdapter* adapter, const KelvraCore::KelvraNodeRef& node,
             const Tarvo::CString& newName);
  bool TaskString(Tarvo::CString& name) const override;
  /// Clears done unless the rename back failed with an error (the name
  /// was taken meanwhile, say), so the undo can be tried again.
  void Undo() override;
  void DoRedo() override;
  void DoUndo() override;

  /// The sidecar extensions renamed with the item, for the undo.
  const std::vector<Tarvo::CString>& GetSidecarExtensions() const { return fSidecarExtensions; }
  const Tarvo::CString& GetNewUri() const { return fNewUri; }

  /// False for a name that is not one leaf of its folder: "", ".", "..",
  /// or one holding ":", "/" or NUL.
  static bool IsAllowedName(const Tarvo::CString& name);

private:
  /// Renames node to name with its sidecars (recorded when sidecars is
  /// set); the new node, or empty. Errors throw.
  KelvraCore::KelvraNodeRef RenameWithSidecars(const KelvraCore::KelvraNodeRef& node,
                                               const Tarvo::CString& name, bool record);
  void Fail(int32_t code, const Tarvo::CString& systemText, const Tarvo::CString& name,
            bool container);

  KelvraCore::KelvraNodeRef fNode;
  Tarvo::CString fNewName, fOldName, fNewUri, fOldUri;
  BrowserNodeAdapter* fAdapter;
  std::vector<Tarvo::CString> fSidecarExtensions;
  bool fUndoFailed = false;
};

class NewFolderTask : public Tarvo::CTask {
public:
  /// adapter is the window's node adapter, through which the task reaches
  /// the window.
  NewFolderTask(BrowserNodeAdapter* adapter, const KelvraCore::KelvraNodeRef& parent);
  bool TaskString(Tarvo::CString& name) const override;
  /// Clears done only when the folder went to the Trash.
  void Undo() override;
  void DoRedo() override;
  void DoUndo() override;
  const KelvraCore::KelvraNodeRef& GetNewFolder() const { return fNewFolder; }

private:
  KelvraCore::KelvraNodeRef fParent;
  KelvraCore::KelvraNodeRef fNewFolder;
  bool fUndoFailed = false;
  BrowserNodeAdapter* fAdapter;
};

/// A change of a hand-made collection: the operator's Start does and
/// redoes, its Restart undoes.
class CollectionOperatorTask : public Tarvo::CTask {
public:
  explicit CollectionOperatorTask(const KelvraCore::OperatorRef& op);
  void DoRedo() override;
  void DoUndo() override;
  const KelvraCore::OperatorRef& GetOperator() const { return fOperator; }

private:
  KelvraCore::OperatorRef fOperator;
};

/// Adds items to a hand-made collection.
class CollectionAddTask : public CollectionOperatorTask {
public:
  using CollectionOperatorTask::CollectionOperatorTask;
  /// "Add To Collection".
  bool TaskString(Tarvo::CString& name) const override;
};

/// Removes items from a hand-made collection.
class CollectionRemoveTask : public CollectionOperatorTask {
public:
  using CollectionOperatorTask::CollectionOperatorTask;
  /// "Remove From Collection".
  bool TaskString(Tarvo::CString& name) const override;
};

} // namespace KelvraUI

#endif

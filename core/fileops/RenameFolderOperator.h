//===- core/fileops/RenameFolderOperator.h - Renaming one folder ---===//
//
// RenameFolderOperator renames one folder node in place on a worker thread
// of its own (512 KB stack) and renames it back when restarted (its undo);
// a later Start renames it again (the redo), finding the folder by its old
// URI. The rename is the node's own (KelvraNode::Rename): the model renames
// the folder on disk, never over an existing item, and its cache entry,
// collection paths and side-file entry follow.
//
// Failures become conflict types: a name already taken (-48) 3; a name
// with ":" or that is no leaf name ("", ".", "..", "/" or NUL in it) 22; a
// folder that cannot be found, may not be renamed or is not ours to
// rename 12; anything else 13 with the error's text. Every run ends
// completed with one final message, the parent folder's watcher resumed
// and the finish callback called, also when something unexpected is
// thrown.
//
// While a rename started on the main thread runs, a main-loop timer sends
// a progress message after 1.5 s and then every 0.1 s.
//
// Threads: Start, Restart and Stop on the main thread; the rename on the
// worker.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_OPERATORS_FILES_RENAMEFOLDEROPERATOR_H
#define CORE_OPERATORS_FILES_RENAMEFOLDEROPERATOR_H

#include <atomic>
#include <cstdint>
#include <memory>

#include <boost/shared_ptr.hpp>

#include "core/extensions/ExtensionTypes.h"
#include "core/services/Operator.h"
#include "framework/text/CString.h"

namespace KelvraCore {

class FolderWatcher;

class RenameFolderOperator : public WorkerOperator {
public:
  static boost::shared_ptr<RenameFolderOperator>
  Create(const KelvraNodeRef& node, const CallbackRef& callback, int32_t option, bool noDialog,
         const Tarvo::CString& progressMessage, const Tarvo::CString& newName);
  ~RenameFolderOperator() override;

  /// In cancellation: the run then ends cancelled.
  void Stop() override;

  /// Invoked once (kind 2, value 0, no data) at the very end of every run.
  void SetFinishCallback(const CallbackRef& callback) { fFinish = callback; }
  Tarvo::CString GetNewURI() const;
  Tarvo::CString GetOldURI() const { return fOldUri; }

  /// The conflict type of a failed rename's result code.
  static int32_t ConflictTypeForRename(int32_t result);

protected:
  RenameFolderOperator(const KelvraNodeRef& node, const CallbackRef& callback, int32_t option,
                       bool noDialog, const Tarvo::CString& progressMessage,
                       const Tarvo::CString& newName);

  void Prepare() override;
  void Work() override;
  bool CanRestart() const override { return true; }
  void AfterRun() override;

private:
  class ProgressTicker;

  void RenameFolder();
  void Report(int32_t type, const Tarvo::CString& message, const Tarvo::CString& name);

  KelvraNodeRef fNode;
  Tarvo::CString fOldName;
  Tarvo::CString fOldUri;
  Tarvo::CString fNewName;
  Tarvo::CString fNewUri; // guarded by fUriLock
  mutable std::mutex fUriLock;
  boost::shared_ptr<FolderWatcher> fParentWatcher;
  bool fPausedParent = false;
  /// While set, the progress timer sends its messages; shared with it.
  std::shared_ptr<std::atomic<bool>> fRenaming;
  CallbackRef fFinish;
};

} // namespace KelvraCore

#endif

//===- core/fileops/DeleteOperator.h - Moving nodes to the Trash ---===//
//
// DeleteOperator moves file-system items to the Trash on a worker thread of
// its own (512 KB stack). It asks the user to confirm (one question for one
// item, one for several), asks again for each locked item and for each
// item another program holds busy, sends its companion files (sidecars) to
// the Trash with it, clears the items' labels and ratings in their folders'
// side files, sets them aside in hand-made collections and refreshes the
// recent-items and linked-files views. Restarted once it has completed, it
// puts everything back where it was, never replacing what stands there now
// (the undo of a delete); each Restart puts back what is still in the
// Trash.
//
// Nothing is deleted for good: items go to the freedesktop Trash
// (platform/fs/PlatTrash.h) and come back from it by name.
//
// Answer bits (current answer / answers for all): 0x02 proceed (override of
// deleteFile, deleteMultipleFiles or fileIsBusy), 0x04 do not delete
// (noOverride of the confirmation; for all the same), 0x08 keep the locked
// item (noOverride of deleteReadOnlyFile; for all the same), 0x10 delete
// the locked item, 0x20 proceed with everything (no callback to ask, or an
// override for all).
//
// Without a callback nothing is asked and nothing is sent (a failure still
// ends the run in error); a busy file is then tried kBusyAttempts times
// before it is given up as access denied.
//
// Threads: Start, Restart, Stop and ResolveConflict on the client's thread;
// the run and the put-back on the worker.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_OPERATORS_FILES_DELETEOPERATOR_H
#define CORE_OPERATORS_FILES_DELETEOPERATOR_H

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "common/ZFileSpec.h"
#include "core/extensions/ExtensionTypes.h"
#include "core/services/Operator.h"
#include "framework/text/CString.h"

namespace KelvraCore {

class FileSystemModel;
class FolderWatcher;

/// One file-system item of a delete.
struct DeleteItem {
  KelvraNodeRef node;
  boost::shared_ptr<FileSystemModel> model;
  ZFileSpec spec;
  /// Where the item lies in the Trash; empty before it goes and once it is
  /// back.
  Tarvo::CString trashPath;
  /// The extension of each companion file that went to the Trash with it.
  std::vector<Tarvo::CString> companionExtensions;
  /// Where each of those companions lies in the Trash, in the same order.
  std::vector<Tarvo::CString> companionTrashPaths;
  /// The item's full path before it went.
  std::string formerPath;
  /// The label and rating its folder's side file held for it, which come
  /// back with it.
  bool hadLabel = false;
  Tarvo::CString label;
  int32_t rating = 0;
};

class DeleteOperator : public WorkerOperator {
public:
  enum : uint32_t {
    kAnswerProceed = 0x02,
    kAnswerKeep = 0x04,
    kAnswerKeepLocked = 0x08,
    kAnswerTrashLocked = 0x10,
    kAnswerProceedAll = 0x20,
  };
  /// Tries of a busy file when there is no one to ask.
  static constexpr int kBusyAttempts = 20;

  /// Made inside a shared pointer, not started. noDialog leaves out the
  /// confirmation (locked and busy items are still asked about).
  static boost::shared_ptr<DeleteOperator> Create(const NodeList& nodes,
                                                  const CallbackRef& callback, int32_t option,
                                                  bool noDialog,
                                                  const Tarvo::CString& progressMessage);
  ~DeleteOperator() override;

  /// Processed items over total items, 0 to 1.
  double GetPercentageComplete() const override;
  void ResolveConflict(int32_t type, int32_t resolution, int32_t scope) override;

  /// Invoked once (kind 2, value 0) at the very end of every run.
  void SetCompletionCallback(const CallbackRef& callback) { fCompletion = callback; }

  // Read once the run has completed.
  const std::vector<DeleteItem>& GetItems() const { return fItems; }
  uint32_t GetAnswersForAll() const { return fAll.load(); }

protected:
  DeleteOperator(const NodeList& nodes, const CallbackRef& callback, int32_t option, bool noDialog,
                 const Tarvo::CString& progressMessage);

  void Prepare() override;
  void Work() override;
  bool CanRestart() const override { return true; }
  void AfterRun() override;

  virtual void CollectItems();
  virtual void TrashItems();
  virtual void FinishItems() {}
  virtual void NotifyProgress();

private:
  /// Asks and waits; without a callback proceeds with everything.
  uint32_t Ask(int32_t type, const DeleteItem* item);
  /// Reports and goes on.
  void Report(int32_t type, const DeleteItem* item);
  /// Trashes one item; false when the loop is to end.
  bool TrashItem(DeleteItem& item, bool& first);
  void TrashCompanions(DeleteItem& item);
  /// Collections and views after the loop.
  void AfterTrashing();
  void PutBack();

  bool fNoDialog;
  double fLastProgress = 0;
  std::atomic<uint32_t> fAll{0};
  std::atomic<uint32_t> fCurrent{0};
  std::vector<DeleteItem> fItems;
  bool fCollected = false;
  SidecarMapRef fSidecars;
  boost::shared_ptr<FolderWatcher> fParentWatcher;
  bool fPausedParent = false;
  CallbackRef fCompletion;
};

} // namespace KelvraCore

#endif

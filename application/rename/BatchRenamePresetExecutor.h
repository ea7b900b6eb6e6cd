//===- application/rename/BatchRenamePresetExecutor.h - A preset, no dialog ===//
//
// Applies a saved preset to a list of files without the dialog, as the
// publish panel does: it reads the preset into a tool of its own, computes
// the names (waiting, on the main thread, for data the elements lack) and
// renames the files in place through the rename operator on a background
// thread, holding the browser window's operation slot meanwhile.
//
// A preset that could not be read renames nothing: Run refuses it rather
// than hand empty names to the rename.
//
// While the rename runs the window holds back the rebuild of its cells; it
// refreshes once after the rename, before the window's slot is freed.
//
// Files whose folder a script's model serves are renamed by that model's
// own operator (ModelRenameServices), which takes no prepared metadata; the
// window's slot is freed as soon as that operator starts.
//
// One run per executor; the executor outlives its run. The completion
// callback is invoked once, with kind 0, on the main thread; by then
// GetRenameResults holds which node became which.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_RENAME_BATCHRENAMEPRESETEXECUTOR_H
#define APPLICATION_RENAME_BATCHRENAMEPRESETEXECUTOR_H

#include <atomic>
#include <memory>

#include <boost/shared_ptr.hpp>

#include "application/rename/BatchRenamePresets.h"
#include "application/rename/BatchRenameTool.h"
#include "core/nodes/Callback.h"
#include "core/fileops/RenameOperator.h"

namespace KelvraUI {

class BrowserWindow;

class BatchRenamePresetExecutor {
public:
  explicit BatchRenamePresetExecutor(const BatchRenamePresetInfo& preset);
  virtual ~BatchRenamePresetExecutor();
  BatchRenamePresetExecutor(const BatchRenamePresetExecutor&) = delete;
  BatchRenamePresetExecutor& operator=(const BatchRenamePresetExecutor&) = delete;

  bool IsLoaded() const { return fLoaded; }
  bool IsRunning() const { return fRunning.load(); }
  /// False, doing nothing, without window or files, while running, or when
  /// the preset was not read.
  bool Run(BrowserWindow* window, const BatchRenameNodeList& nodes,
           const KelvraCore::CallbackRef& completion);
  /// Each renamed node and the node it became, complete once the
  /// completion callback was called (empty when nothing was renamed).
  /// Main thread.
  const KelvraCore::RenameResultMap& GetRenameResults() const;
  /// The operator of the run, once started (tests).
  boost::shared_ptr<KelvraCore::RenameOperator> GetOperator() const { return fOperator; }

private:
  static void OnOperatorFinished(int32_t, int32_t, const KelvraCore::NoticeRef&,
                                 const KelvraCore::UserDataRef& executor);
  void Rename(const BatchRenameNodeList& nodes, const BatchRenameNames& names);
  /// A scripted model renames its own nodes: true when the files' model
  /// made the operator (or answered none, which ends the run).
  bool RenameWithModel(const BatchRenameNodeList& nodes, const BatchRenameNames& names,
                       const Tarvo::CString& progress);
  void StartRename(const boost::shared_ptr<KelvraCore::RenameOperator>& rename);
  void WatchModelOperator(const KelvraCore::OperatorRef& op);
  void Finish();

  bool fLoaded = false;
  std::atomic<bool> fRunning{false};
  BatchRenamePresetInfo fPreset;
  KelvraCore::CallbackRef fCompletion;
  BrowserWindow* fWindow = nullptr;
  bool fClaimed = false;
  bool fRenaming = false;
  BatchRenameTool fTool;
  struct Results;
  std::shared_ptr<Results> fResults;
  boost::shared_ptr<KelvraCore::RenameOperator> fOperator;
  /// fOperator was started by this run: its failures are told at its end.
  bool fOperatorStarted = false;
  /// Cleared by the destructor, for a watch that outlives the executor.
  std::shared_ptr<std::atomic<bool>> fAlive = std::make_shared<std::atomic<bool>>(true);
};

} // namespace KelvraUI

#endif

//===- core/cacheexport/CacheExportThread.h - The export worker --===//
//
// ExportFolderCache exports one folder's cache element: it gathers the
// folder's children (waiting at most 30 seconds for a folder whose
// children were never listed), describes each file child from its
// infosets and hands them to ExportItemsToFolder, with the folder's
// watcher paused meanwhile. Afterwards the nodes of rewritten hidden files
// and of a folder that gained the pair verify their external changes.
//
// CacheExportThread runs one export at a time on its own task (512 KB of
// stack). Start hands it the folder; RequestCancel stops the running
// export at its next check; the busy flag is set by Start and cleared
// when the export has finished and cleaned up.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SERVICES_CACHEEXPORT_CACHEEXPORTTHREAD_H
#define CORE_SERVICES_CACHEEXPORT_CACHEEXPORTTHREAD_H

#include <atomic>
#include <functional>

#include <boost/shared_ptr.hpp>

#include "core/nodes/InfosetValue.h"
#include "framework/support/CMutex.h"
#include "framework/runtime/CThread.h"

namespace KelvraCore {

class CacheElement;

/// How long the export waits for a folder's children, in milliseconds.
constexpr int64_t kExportChildrenWaitMs = 30000;

/// Exports the folder of element (its nodes, or all its children when
/// nodes is empty). Gone, non-file-system and low-space folders are left
/// silently.
void ExportFolderCache(const boost::shared_ptr<CacheElement>& element, const NodeList& nodes,
                       bool reportFailures, const std::atomic<bool>& cancel);

class CacheExportThread : public Tarvo::CThread {
public:
  CacheExportThread();
  ~CacheExportThread() override;

  /// Hands over one export and starts the task (clearing the cancel flag).
  /// Throws when no task can be made; the busy flag is then cleared.
  void StartExport(const boost::shared_ptr<CacheElement>& element, const NodeList& nodes,
                   bool reportFailures);
  void RequestCancel() { fCancel.store(true); }
  bool IsBusy() const { return fBusy.load(); }
  /// The element being exported (empty when idle).
  boost::shared_ptr<CacheElement> GetElement() const;
  /// Called when an export has finished (the manager wakes the controller
  /// when jobs wait). May be empty.
  void SetFinishedHandler(std::function<void()> handler) { fFinished = std::move(handler); }

  long Run() override;

private:
  std::atomic<bool> fCancel{false};
  mutable Tarvo::CMutex fLock; // guards the three below
  boost::shared_ptr<CacheElement> fElement;
  NodeList fNodes;
  bool fReportFailures = false;
  std::atomic<bool> fBusy{false};
  std::function<void()> fFinished;
};

} // namespace KelvraCore

#endif

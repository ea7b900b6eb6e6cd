//===- core/search/ResultValidation.h - Re-checking a search's results ----===//
//
// A search node's result list ages as files are deleted or moved. When
// its Children infoset went bad with "verify-external-changes" or
// "ObsoleteChildren", the next request re-checks the list it has on a
// ValidateResultsThread (priority 2, 512 KB stack) instead of searching
// again: a result whose file is still there is added again and re-reads
// its file information; a result whose file is gone is dropped, and its
// parent folder's watcher, when the folder is watched, reports a change
// (else the item's cache element is purged). When the whole list was
// checked the list is good again and holds only what was added again.
//
// Stop is polled between results; the search model's cancel sets it and
// waits while the thread runs.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SEARCH_RESULTVALIDATION_H
#define CORE_SEARCH_RESULTVALIDATION_H

#include <atomic>
#include <mutex>
#include <thread>

#include <boost/shared_ptr.hpp>

#include "core/extensions/ExtensionTypes.h"
#include "framework/runtime/CThread.h"

namespace KelvraCore {

class FSSearchModel;

class ValidateResultsThread : public Tarvo::CThread {
public:
  ValidateResultsThread();
  /// Keeps the model only when it is a search model.
  void SetModel(const ExtensionModelRef& model);
  /// Clears stop, then runs the pass on a task of its own.
  void Start(unsigned long stackSize) override;
  virtual void Stop() { fStop.store(true); }
  bool StopWanted() const { return fStop.load(); }
  /// Whether the caller runs on this thread's pass.
  bool IsCurrentThread() const { return fRunningOn.load() == std::this_thread::get_id(); }

  /// The pass, on the calling thread: true when every result was checked.
  bool Validate();

protected:
  long Run() override;

private:
  std::atomic<bool> fStop{false};
  std::atomic<std::thread::id> fRunningOn{};
  std::mutex fLock; // guards fModel
  boost::shared_ptr<FSSearchModel> fModel;
};

} // namespace KelvraCore

#endif

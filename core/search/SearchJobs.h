//===- core/search/SearchJobs.h - The jobs that run a search --------------===//
//
// A search runs on the controller threads as one job of the search
// manager per engine: SimpleSearch searches the cache database folder by
// folder; SyncSearch brings folders the cache does not know up to date
// first; ExternalSearch asks the operating system's index. A job's Run
// calls its engine, swallows whatever it throws and clears its running
// flag; Cancel takes a queued job out of the manager.
//
// The cache search works in slices: a slice that has run 3 s, or meets
// the halt signal, ends with Tarvo::CAbort and its job goes back to the
// front of its queue; the next run continues from the model's pending
// rows, folder queue and subfolder list.
//
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SEARCH_SEARCHJOBS_H
#define CORE_SEARCH_SEARCHJOBS_H

#include <atomic>
#include <deque>

#include <boost/shared_ptr.hpp>

#include "core/extensions/ExtensionTypes.h"
#include "core/services/FSSearchManager.h"

namespace KelvraCore {

class FSSearchModel;
class QueryResultSet;
struct PendingResult;

class FSSearchModelJob : public FSSearchJob {
public:
  explicit FSSearchModelJob(const boost::shared_ptr<FSSearchModel>& model);
  void Run() override;
  /// Takes the job out of the search manager while it still has its model.
  void Cancel() override;
  bool IsRunning() const { return fRunning.load(); }
  const boost::shared_ptr<FSSearchModel>& GetModel() const { return fModel; }

protected:
  virtual void RunEngine() = 0;

private:
  boost::shared_ptr<FSSearchModel> fModel;
  std::atomic<bool> fRunning{false};
};

class SimpleSearch : public FSSearchModelJob {
public:
  using FSSearchModelJob::FSSearchModelJob;
  SearchQueue GetSearchQueue() const override { return kSimpleQueue; }

protected:
  void RunEngine() override;
};

class SyncSearch : public FSSearchModelJob {
public:
  using FSSearchModelJob::FSSearchModelJob;
  SearchQueue GetSearchQueue() const override { return kSyncQueue; }

protected:
  void RunEngine() override;
};

class ExternalSearch : public FSSearchModelJob {
public:
  using FSSearchModelJob::FSSearchModelJob;
  SearchQueue GetSearchQueue() const override { return kExternalQueue; }

protected:
  void RunEngine() override;
};

/// The cache search of one slice for the job's model.
void RunCacheSearch(FSSearchModel& model, SimpleSearch& job);
/// Adds the rows whose file is unchanged since it was cached as children:
/// the pending rows when there are any, else the cursor's. A halt while
/// reading the cursor keeps the rest pending and throws Tarvo::CAbort.
void PublishCacheResults(FSSearchModel& model, std::deque<PendingResult>& pending,
                         QueryResultSet* cursor, const CacheElementRef& element);
/// Seconds a slice may run before it yields.
constexpr double kSearchSliceSeconds = 3.0;
/// The halt signal, or the controller's threads halted: a slice yields.
bool SearchHalted();
/// The active browser window's status text (empty clears it), when the
/// application listens.
void PostSearchStatusText(const Tarvo::CString& text);

} // namespace KelvraCore

#endif

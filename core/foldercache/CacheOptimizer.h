//===- core/foldercache/CacheOptimizer.h - Keeping caches small ---===//
//
// Two pieces keep the caches from growing without bound:
//
// OptimizeCacheOperator works on the cache database and the image store.
// In compact mode (2), started by the preferences' compact-cache button,
// it removes the records and cached images of folders and files that no
// longer exist, then has the database optimise its tables; in optimise
// mode (1) it deletes the least recently touched folder records until 80
// percent of the maximum cache size is left. It runs on its own thread
// and halts the controller's worker threads meanwhile.
//
// CacheOptimizer is the job that optimises one legacy folder cache and
// reports its folder to the cache database. The cache update manager
// queues at most one per cache; the first controller thread takes them
// after cache building, and the cache export queues one for each cache
// it wrote.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SERVICES_FOLDERCACHE_CACHEOPTIMIZER_H
#define CORE_SERVICES_FOLDERCACHE_CACHEOPTIMIZER_H

#include <atomic>
#include <cstdint>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include "core/services/JobManagers.h"
#include "core/foldercache/FolderCache.h"
#include "core/services/Operator.h"
#include "framework/runtime/CThread.h"

namespace KelvraCore {

class OptimizeCacheOperator;

/// The number of node records the cache may hold ("CacheSize", default
/// and until the preferences are read 100000).
void SetMaximumCacheItems(uint32_t count);
uint32_t GetMaximumCacheItems();

class OptimizeCacheThread : public Tarvo::CThread {
public:
  OptimizeCacheThread() = default;
  ~OptimizeCacheThread() override;
  long Run() override;
  void StartFor(const boost::shared_ptr<OptimizeCacheOperator>& op, unsigned long stackSize);

private:
  boost::shared_ptr<OptimizeCacheOperator> fOperator;
};

class OptimizeCacheOperator : public Operator,
                              public boost::enable_shared_from_this<OptimizeCacheOperator> {
public:
  enum Mode : int32_t { kOptimize = 1, kCompact = 2 };

  /// Empty without a cache database, and in optimise mode when the store
  /// holds no more records than the maximum.
  static boost::shared_ptr<OptimizeCacheOperator> Create(int32_t mode, const CallbackRef& callback,
                                                         int32_t baseValue, bool uiSuppressed,
                                                         const Tarvo::CString& message);
  ~OptimizeCacheOperator() override;

  double GetPercentageComplete() const override;
  void Start() override;
  void Stop() override { fStop.store(true); }
  bool Resume() override { return false; }
  bool Restart() override { return false; }
  /// The whole run, on the operator's thread.
  virtual void Run();
  /// The record count at which deleting stops: compact mode 10000 below
  /// 10000 records, else the larger of 10000 and half the maximum;
  /// optimise mode 80 percent of the maximum.
  static int32_t TargetFor(int32_t mode, int32_t records, uint32_t maximum);

  bool IsStopped() const { return fStop.load(); }
  int32_t GetMode() const { return fMode; }
  int32_t GetTarget() const { return fTarget; }
  int32_t GetRecordCount() const { return fRecords; }
  /// Sets the processed count (and, when finished, succeeded and
  /// completed), then tells the callback.
  void ReportProgress(uint32_t count, bool finished);
  /// Waits until the thread has ended (tests and shutdown).
  void WaitForThread();

private:
  friend class OptimizeCacheThread;
  OptimizeCacheOperator(int32_t mode, int32_t baseValue);
  void RemoveFolder(uint32_t id, const Tarvo::CString& path);

  int32_t fMode;
  int32_t fEmptyFolderRecords = 0;
  int32_t fRecords = 0;
  int32_t fTarget = 0;
  OptimizeCacheThread fThread;
  std::atomic<bool> fStop{false};
};

/// The preferences dialog's compact-cache button.
OperatorRef MakeCompactCacheOperator(int32_t mode, const CallbackRef& callback, int32_t baseValue,
                                     int32_t uiSuppressed, const Tarvo::CString& message);

/// The job that optimises one legacy folder cache.
class CacheOptimizer : public CacheOptimizerJob {
public:
  CacheOptimizer(const TFolderCacheRef& cache, CacheUpdateManager* manager);

  void Run() override;
  /// While running: raises the cache's abort-pending flag and waits until
  /// the optimisation has let go of the cache.
  void Cancel() override;
  TFolderCache* GetCache() const override { return fCache.get(); }
  void ReportCacheFolder() override;

private:
  TFolderCacheRef fCache;
  std::atomic<bool> fRunning{false};
};

/// The folder report of CacheUpdateManager::ReportFolder.
bool ReportCacheFolder(TFolderCache& cache);

} // namespace KelvraCore

#endif

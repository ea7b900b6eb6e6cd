//===- core/foldercache/CacheOptimizer.cpp - Keeping caches small -===//

#include "core/foldercache/CacheOptimizer.h"

#include "core/cachedb/SqlDb.h"
#include "core/cachedb/SqlStore.h"
#include "core/cachedb/StoreServices.h"
#include "core/extensions/ExtensionHandler.h"
#include "core/extensions/ExtensionRegistry.h"
#include "core/services/CoreLifecycle.h"
#include "core/services/ImageStore.h"
#include "core/services/KelvraController.h"
#include "core/foldercache/ThumbnailCacheIndex.h"
#include "framework/support/CException.h"
#include "framework/runtime/CSystemTime.h"

namespace KelvraCore {

namespace {

// Two kinds of cache are kept small here. OptimizeCacheOperator works on the database: on its own
// thread it removes old or orphaned records with their images until a target count is reached, and
// in compact mode it also optimizes the tables. CacheOptimizer works on a single folder cache,
// reporting its state to the database and optimizing its data file when too much of it is free.
// The operator's thread turns stops and exceptions into a final status, so Run may simply return
// or throw.
const char* const kFileSystemExtension = "fileSystem";
constexpr unsigned long kOperatorStackSize = 0x80000;
// The target of a compaction is never below this count, however small the configured maximum is.
constexpr int32_t kCompactFloor = 10000;

// Atomic because it may be set while an operator reads it on its own thread.
std::atomic<uint32_t> gMaximumCacheItems{100000};

Tarvo::CString Localized(const char* text) {
  Tarvo::CString s(text);
  s.ConvertZString();
  return s;
}

/// Whether the item at the node URI still exists: the file-system
/// extension makes a model only for an item that does. Without that
/// extension nothing counts as gone, so nothing is removed.
bool ItemExists(const Tarvo::CString& uri) {
  ExtensionHandlerRef handler = FindExtensionHandlerByName(Tarvo::CString(kFileSystemExtension));
  if (!handler)
    return true;
  return bool(handler->MakeModel(uri));
}

} // namespace

// Maximum size ----------------------------------------------------------------------------

void SetMaximumCacheItems(uint32_t count) { gMaximumCacheItems.store(count); }
uint32_t GetMaximumCacheItems() { return gMaximumCacheItems.load(); }

// OptimizeCacheThread ------------------------------------------------------------------------

OptimizeCacheThread::~OptimizeCacheThread() = default;

void OptimizeCacheThread::StartFor(const boost::shared_ptr<OptimizeCacheOperator>& op,
                                   unsigned long stackSize) {
  // The operator is stored before the thread starts, since Run reads it at once. This reference
  // also keeps the operator alive while it works, even if its creator lets go of it.
  fOperator = op;
  Start(stackSize);
}

long OptimizeCacheThread::Run() {
  // The thread object is a member of the operator, so this local reference keeps both alive past
  // the reset of fOperator below.
  boost::shared_ptr<OptimizeCacheOperator> op = fOperator;
  if (!op)
    return 0;
  try {
    op->Run();
  } catch (...) {
    // An exception during a stopped run is not a failure; the block further down reports it as
    // cancelled.
    if (!op->IsStopped()) {
      // The run broke off: it failed, whatever it did before.
      op->SetOperationStatus(kOperationFailed);
      op->SetProcessingStatus(kProcessingCompleted);
      // A callback that throws must not carry its exception out of the thread function.
      try {
        op->ReportProgress(op->GetProcessedNodeCount(), false);
      } catch (...) {
      }
    }
  }
  // OptimizeCacheOperator::Run returns early on a stop without setting a result, so the cancelled
  // status is given and announced here.
  if (op->IsStopped()) {
    op->SetOperationStatus(kOperationCancelled);
    op->SetProcessingStatus(kProcessingCompleted);
    try {
      op->ReportProgress(op->GetProcessedNodeCount(), false);
    } catch (...) {
    }
  }
  CleanupThreadResources();
  fOperator.reset();
  return 0;
}

// OptimizeCacheOperator -----------------------------------------------------------------------

OptimizeCacheOperator::OptimizeCacheOperator(int32_t mode, int32_t baseValue)
    : Operator(baseValue), fMode(mode) {}

OptimizeCacheOperator::~OptimizeCacheOperator() = default;

// Returns an empty pointer when there is no store or, in optimize mode, nothing to trim, so
// callers must test the result. With the default maximum, 100000 records give no operator and
// 100001 give one. Compact mode does not look at the count.
boost::shared_ptr<OptimizeCacheOperator>
OptimizeCacheOperator::Create(int32_t mode, const CallbackRef& callback, int32_t baseValue,
                              bool uiSuppressed, const Tarvo::CString& message) {
  SqlStore* store = StoreServices::GetSqlStore(true);
  if (store == nullptr)
    return boost::shared_ptr<OptimizeCacheOperator>();
  if (mode == kOptimize &&
      store->CountRecords(Tarvo::CString(kFileSystemExtension), false) <= GetMaximumCacheItems())
    return boost::shared_ptr<OptimizeCacheOperator>();
  boost::shared_ptr<OptimizeCacheOperator> op(new OptimizeCacheOperator(mode, baseValue));
  op->SetCallback(callback);
  op->SetUISuppressed(uiSuppressed);
  op->SetProgressMessage(message);
  op->SetProcessedNodeCount(0);
  op->SetTotalNodeCount(0);
  op->SetType(2);
  return op;
}

// Before a total is known the answer is 0, which avoids dividing zero by zero.
double OptimizeCacheOperator::GetPercentageComplete() const {
  const uint32_t total = GetTotalNodeCount();
  return total == 0 ? 0.0 : double(GetProcessedNodeCount()) / double(total);
}

// The operator must already be held by a shared pointer, as Create returns it, because the thread
// takes its reference from the weak one.
void OptimizeCacheOperator::Start() {
  SetProcessingStatus(kProcessingNotStarted);
  SetOperationStatus(kOperationInvalid);
  boost::shared_ptr<OptimizeCacheOperator> self(weak_from_this());
  fThread.StartFor(self, kOperatorStackSize);
}

// Blocks by polling in short waits, with no time limit.
void OptimizeCacheOperator::WaitForThread() {
  while (fThread.HasTask())
    Tarvo::Wait(Tarvo::CSystemTime(0.005));
}

// Success is set only when finished is true; otherwise the message carries whatever status is
// already set, which is how the thread sends failed and cancelled. Set a status before calling
// this, as the message takes it at that moment.
void OptimizeCacheOperator::ReportProgress(uint32_t count, bool finished) {
  SetProcessedNodeCount(count);
  if (finished) {
    SetOperationStatus(kOperationSucceeded);
    SetProcessingStatus(kProcessingCompleted);
  }
  if (const CallbackRef& callback = GetCallback()) {
    boost::shared_ptr<OptimizeCacheOperator> self(weak_from_this());
    callback->Invoke(
        2, 0,
        NoticeRef(new OperatorMessageData(self, GetOperationStatus(), GetProcessingStatus())));
  }
}

// Compacting aims at half the maximum but at least the floor: a maximum of 100000 gives 50000, one
// of 12000 gives 10000. With fewer records than the floor the target lies above the count, so
// nothing is removed. Optimizing aims at 80 percent, 80000 of 100000, which leaves room before the
// next trimming is due.
int32_t OptimizeCacheOperator::TargetFor(int32_t mode, int32_t records, uint32_t maximum) {
  if (mode == kCompact)
    return records < kCompactFloor ? kCompactFloor
                                   : int32_t(std::max<int64_t>(kCompactFloor, maximum / 2));
  return int32_t(double(maximum) * 0.8);
}

void OptimizeCacheOperator::RemoveFolder(uint32_t id, const Tarvo::CString& path) {
  SqlStore* store = StoreServices::GetSqlStore(true);
  const Tarvo::CString extension(kFileSystemExtension);
  const int32_t childFolders = store->CountChildFolders(extension, path);
  // The last chance to stop with the folder untouched; the deletions below are not interrupted.
  if (IsStopped())
    return;
  store->DeleteFileChildren(extension, path);
  if (ImageStore* images = GetImageStore())
    images->DeleteContainerFolders(path);
  // A folder that still has child folders keeps its own record, and only its files and images go.
  if (childFolders == 0)
    store->DeleteRecord(extension, id);
}

// Optimize mode does phase 1 only; compact mode goes on to phases 2 and 3. A missing store throws,
// which the thread reports as a failed run.
void OptimizeCacheOperator::Run() {
  SqlStore* store = StoreServices::GetSqlStore(true);
  if (store == nullptr)
    throw Tarvo::CSystemError(-1);
  const Tarvo::CString extension(kFileSystemExtension);
  const int64_t maximum = GetMaximumCacheItems();

  ReportProgress(0, false);
  fEmptyFolderRecords = int32_t(store->CountRecords(extension, true));
  fRecords = int32_t(store->CountRecords(extension, false));
  if (IsStopped())
    return;

  fTarget = TargetFor(fMode, fRecords, uint32_t(maximum));
  if (fMode == kCompact) {
    SetProgressMessage(
        Localized("$$$/Kelvra/Core/OptimizeCacheOperator/compactingCache=Compacting Cache..."));
    SetTotalNodeCount(uint32_t(fEmptyFolderRecords));
  } else {
    SetProgressMessage(
        Localized("$$$/Kelvra/Core/OptimizeCacheOperator/optimizingCache=Optimizing Cache..."));
    SetProgressDetail(
        Localized("$$$/Kelvra/Core/OptimizeCacheOperator/adjustAndStop=You can adjust the maximum "
                  "size of the cache in the Cache panel of the Preferences dialog. Click Stop to "
                  "quit right away."));
    // In optimize mode progress counts records to delete: 100500 records and a target of 80000
    // give a total of 20500.
    SetTotalNodeCount(uint32_t(std::max(0, fRecords - fTarget)));
  }
  bool phase1Announced = false;
  // Below the target there is nothing to remove, so the total is the three table steps of phase 3,
  // and no phase number is announced.
  if (fRecords < fTarget) {
    SetTotalNodeCount(3);
  } else {
    SetProgressDetail(Localized("$$$/Kelvra/Core/OptimizeCacheOperator/phase1=Phase 1 of 3."));
    phase1Announced = true;
  }
  SetProcessingStatus(kProcessingInProgress);
  ReportProgress(0, false);

  // Scoped to the rest of Run, so it ends on every return and exception below.
  CHaltWorkerThreads halt(true);
  if (IsStopped())
    return;

  // Phase 1: folders, least recently touched first.
  if (fRecords > fTarget) {
    QueryResultSetRef rows = store->GetRecordsByAge(extension, false);
    if (rows) {
      uint32_t count = 0, deleted = 0;
      while (!IsStopped() && fRecords > fTarget && rows->Next()) {
        Tarvo::CString path;
        uint32_t id = 0;
        rows->GetPath(path);
        rows->GetId(id);
        // Optimizing drops the oldest folders whether or not they still exist on disk; compacting
        // drops only those whose item is gone.
        if (fMode == kOptimize) {
          RemoveFolder(id, path);
          if (IsStopped())
            break;
          // One folder can take many records with it, so they are counted again. A fall from
          // 100500 to 100380 adds 120 to the progress, and a count that grew meanwhile adds
          // nothing.
          const int32_t old = fRecords;
          fRecords = int32_t(store->CountRecords(extension, false));
          deleted += uint32_t(std::max(0, old - fRecords));
          ReportProgress(deleted, false);
        } else {
          if (!ItemExists(path)) {
            RemoveFolder(id, path);
            if (IsStopped())
              break;
            fRecords = int32_t(store->CountRecords(extension, false));
          }
          // Here progress counts the folders looked at, removed or not.
          ReportProgress(++count, false);
        }
      }
      rows->FreeResult();
    }
  }
  if (IsStopped())
    return;

  if (fMode == kCompact) {
    // Phase 2: files whose item is gone.
    if (fRecords > fTarget) {
      SetProgressDetail(Localized("$$$/Kelvra/Core/OptimizeCacheOperator/phase2=Phase 2 of 3."));
      // Phase 2 has its own scale, the records left after phase 1, so the counter starts again
      // from zero.
      SetProcessedNodeCount(0);
      const int32_t total = fRecords;
      SetTotalNodeCount(uint32_t(total));
      QueryResultSetRef rows = store->GetRecordsByAge(extension, true);
      if (rows) {
        int32_t count = 0;
        while (!IsStopped() && count < total && fRecords > fTarget && rows->Next()) {
          Tarvo::CString path;
          uint32_t id = 0;
          rows->GetPath(path);
          rows->GetId(id);
          if (!ItemExists(path)) {
            Tarvo::CString name;
            rows->GetName(name);
            // The record goes first, then its image files of both kinds, found by path and name
            // without the record.
            store->DeleteRecord(extension, id);
            if (ImageStore* images = GetImageStore())
              for (int32_t kind : {0, 1}) {
                Tarvo::CString imagePath;
                if (images->GetImagePathForUri(path, name, kind, imagePath, false))
                  images->DeleteImageFile(imagePath);
              }
            if (IsStopped())
              break;
            // Exactly one record was deleted, so no new count is needed.
            --fRecords;
          }
          ReportProgress(uint32_t(++count), false);
        }
        rows->FreeResult();
      }
    }
    // Phase 3: the database's tables.
    SetProgressDetail(
        phase1Announced
            ? Localized("$$$/Kelvra/Core/OptimizeCacheOperator/phase3Wait=Phase 3 of 3. This "
                        "operation may take several minutes.")
            : Localized("$$$/Kelvra/Core/OptimizeCacheOperator/severalMinutes=This operation may "
                        "take several minutes."));
    SetProcessedNodeCount(0);
    SetTotalNodeCount(3);
    for (int32_t phase = 1; phase <= 3; ++phase) {
      // Reported before the step, so the count shows the step now running. A stop takes effect
      // only between steps.
      ReportProgress(uint32_t(phase), false);
      store->OptimizeTable(extension, phase);
      if (IsStopped())
        return;
    }
  }
  SetOperationStatus(kOperationSucceeded);
  SetProcessingStatus(kProcessingCompleted);
  // Sending the full total brings any nonzero total to 100 percent, even if fewer records were
  // removed than planned.
  ReportProgress(GetTotalNodeCount(), true);
}

OperatorRef MakeCompactCacheOperator(int32_t mode, const CallbackRef& callback, int32_t baseValue,
                                     int32_t uiSuppressed, const Tarvo::CString& message) {
  return OptimizeCacheOperator::Create(mode, callback, baseValue, uiSuppressed != 0, message);
}

// CacheOptimizer --------------------------------------------------------------------------------

CacheOptimizer::CacheOptimizer(const TFolderCacheRef& cache, CacheUpdateManager* manager)
    : CacheOptimizerJob(2, manager, 0), fCache(cache) {}

void CacheOptimizer::ReportCacheFolder() { KelvraCore::ReportCacheFolder(*fCache); }

void CacheOptimizer::Run() {
  // The earlier value is put back on every way out, by return or by exception, because Cancel
  // relies on this flag.
  const bool wasRunning = fRunning.exchange(true);
  struct Restore {
    std::atomic<bool>& flag;
    bool value;
    ~Restore() { flag.store(value); }
  } restore{fRunning, wasRunning};

  // Failing to save the index must not keep the folder from being reported and optimized.
  try {
    if (TThumbnailCacheIndex* index = TThumbnailCacheIndex::Get())
      index->Save();
  } catch (...) {
  }
  KelvraCore::ReportCacheFolder(*fCache);
  if (fCache->AreFilesOpen()) {
    const float free = float(fCache->GetFreeDataBytes());
    const float length = float(fCache->GetDataFileLength());
    // Optimizing pays only when more than a quarter of the data file is free: at a length of 400,
    // 101 free bytes are enough and 100 are not. An empty file never qualifies.
    if (free > length / 4.0f) {
      fCache->Activate();
      // A true result queues the same cache for another pass instead of looping here.
      if (fCache->Optimize())
        if (CacheUpdateManager* manager = CacheUpdateManager::Get())
          manager->QueueOptimizer(fCache);
    }
  }
}

// Does nothing unless Run is under way.
void CacheOptimizer::Cancel() {
  if (fRunning.load())
    CAbortPending hold(fCache);
}

bool ReportCacheFolder(TFolderCache& cache) {
  SqlDb* db = StoreServices::GetSqlDb(true);
  if (db == nullptr)
    return false;
  int32_t inSync = 1;
  // State 2 is reported as out of sync and lowered to 1; any other state is reported as in sync
  // and becomes 0. A folder in state 2 is thus reported out of sync once, and in sync the next
  // time unless it was set to 2 again. Without a database the state is left alone.
  if (cache.GetFolderReportState() == 2) {
    cache.SetFolderReportState(1);
    inSync = 0;
  } else {
    cache.SetFolderReportState(0);
  }
  try {
    db->SetFolderInSync(cache.GetFolderPath(), inSync);
    return true;
  } catch (...) {
    return false;
  }
}

// CacheUpdateManager: the folder-cache operations -------------------------------------------------

void CacheUpdateManager::QueueOptimizer(const TFolderCacheRef& cache) {
  if (!cache)
    return;
  // The lock covers both the search and the insertion, so two threads cannot queue the same cache
  // twice.
  Tarvo::CMutexLocker lock(fMutex);
  // The unchecked cast requires that fJobs hold nothing but CacheOptimizerJob objects. Caches are
  // compared by address.
  for (const ManagedJobRef& job : fJobs)
    if (static_cast<CacheOptimizerJob*>(job.get())->GetCache() == cache.get())
      return;
  fJobs.push_back(ManagedJobRef(new CacheOptimizer(cache, this)));
}

bool CacheUpdateManager::ReportFolder(TFolderCache& cache) { return ReportCacheFolder(cache); }

} // namespace KelvraCore

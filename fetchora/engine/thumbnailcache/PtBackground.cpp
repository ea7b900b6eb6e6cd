// PtBackground.cpp - the background pool: its queues, workers, start and shut-down.
#include "fetchora/engine/thumbnailcache/PtBackground.h"

#include "fetchora/ptplatform/public/includes/PtException.h"
#include "fetchora/ptplatform/public/includes/PtMutex.h"
#include "fetchora/ptplatform/public/includes/PtPlatform.h"
#include "fetchora/shell/PtEngineStatics.h"

#include <algorithm>
#include <atomic>
#include <bitset>
#include <condition_variable>
#include <list>
#include <map>
#include <utility>
#include <vector>

namespace {

// A queued request with the id it was posted under.
struct Queued {
  int id;
  PtSmartPointer<PtBackgroundRequest> request;
};
typedef std::list<Queued> RequestList;

// The queue and its bookkeeping. Made on first use and never destroyed, so
// requests still queued at exit (the pool never ran) are not torn down after
// the locks they use in their destructors.
struct PoolState {
  RequestList Requests_[PtBackground::kPriorities];
  std::bitset<PtBackground::kPriorities> BucketInUse_;
  std::map<int, std::pair<RequestList::iterator, int>> RequestLookup_;
  bool Running_ = false;
  PtBackground* Workers[PtBackground::kMaxWorkers] = {};
  // Idle workers wait here; Post and Shutdown wake them.
  std::condition_variable_any Wake_;
};

PoolState& BackgroundState() {
  static PoolState* state = new PoolState;
  return *state;
}

PtMutex& Mutex_() { return PtBackgroundPool::Mutex_; }

std::atomic<int> g_RequestIdCounter_{0};

int Bucket(PtBackgroundPriority priority) { return std::clamp(priority, 0, PtBackground::kPriorities - 1); }

// Mutex_ held.
void Post_L(const PtSmartPointer<PtBackgroundRequest>& request, int id, PtBackgroundPriority priority) {
  PoolState& s = BackgroundState();
  const int p = Bucket(priority);
  s.Requests_[p].push_back(Queued{id, request});
  s.BucketInUse_.set(p);
  s.RequestLookup_[id] = {std::prev(s.Requests_[p].end()), p};
}

// Mutex_ held: takes the request of the id out of its list and the map.
PtSmartPointer<PtBackgroundRequest> Remove_L(std::map<int, std::pair<RequestList::iterator, int>>::iterator found) {
  PoolState& s = BackgroundState();
  const int p = found->second.second;
  PtSmartPointer<PtBackgroundRequest> request = std::move(found->second.first->request);
  s.Requests_[p].erase(found->second.first);
  s.RequestLookup_.erase(found);
  if (s.Requests_[p].empty())
    s.BucketInUse_.reset(p);
  return request;
}

int gStartedCount = 0; // workers made by the running Startup; guarded by Mutex_

} // namespace

int PtBackground::ThreadCount = PtDefaultPoolThreadCount();

PtBackground::PtBackground(int priorityClass) : PtThread(false), priorityClass_(priorityClass) {}

PtBackground::~PtBackground() = default;

void PtBackground::Startup(const PtBackgroundConfig& config) {
  const int requested = config.threadCount != 0 ? config.threadCount : ThreadCount;
  const int priorityClass = config.priorityClass == 0 || config.priorityClass == 2 ? config.priorityClass : 1;
  {
    PtMutexLocker lock(Mutex_());
    if (BackgroundState().Running_ || gStartedCount != 0)
      return;
  }

  PtConfig platform;
  platform.useAsyncFileIo = true;
  PtPlatformInit(platform);

  const int count = std::clamp(requested, 1, static_cast<int>(kMaxWorkers));
  PoolState& s = BackgroundState();
  Mutex_().lock();
  ThreadCount = count;
  try {
    for (int i = 0; i < count; ++i) {
      auto* worker = new PtBackground(priorityClass);
      s.Workers[i] = worker;
      gStartedCount = i + 1;
      worker->begin();
    }
  } catch (...) {
    // The workers begun so far see the pool not running and end.
    s.Running_ = false;
    Mutex_().unlock();
    s.Wake_.notify_all();
    for (int i = 0; i < kMaxWorkers; ++i) {
      delete s.Workers[i]; // joins a begun worker
      s.Workers[i] = nullptr;
    }
    Mutex_().lock();
    gStartedCount = 0;
    Mutex_().unlock();
    PtPlatformUninit();
    throw;
  }
  s.Running_ = true;
  Mutex_().unlock();
  s.Wake_.notify_all();
}

int PtBackground::Post(PtBackgroundRequest* request, PtBackgroundPriority priority) {
  if (!request)
    return 0;
  PtSmartPointer<PtBackgroundRequest> held(request);
  const int id = ++g_RequestIdCounter_;
  request->requestId_ = id;
  {
    PtMutexLocker lock(Mutex_());
    Post_L(held, id, priority);
  }
  BackgroundState().Wake_.notify_one();
  return id;
}

PtSmartPointer<PtBackgroundRequest> PtBackground::Cancel(int id) {
  PtMutexLocker lock(Mutex_());
  PoolState& s = BackgroundState();
  auto found = s.RequestLookup_.find(id);
  if (found == s.RequestLookup_.end())
    return PtSmartPointer<PtBackgroundRequest>();
  return Remove_L(found);
}

void PtBackground::Shutdown() {
  PoolState& s = BackgroundState();
  // Dropped after the lock is released: a request's destructor takes locks
  // that Post's callers hold while they wait for this one.
  std::vector<PtSmartPointer<PtBackgroundRequest>> discarded;
  int workers;
  {
    PtMutexLocker lock(Mutex_());
    if (gStartedCount == 0)
      return;
    for (int p = 0; p < kPriorities; ++p) {
      if (!s.BucketInUse_.test(p))
        continue;
      for (Queued& queued : s.Requests_[p]) {
        s.RequestLookup_.erase(queued.id);
        discarded.push_back(std::move(queued.request));
      }
      s.Requests_[p].clear();
      s.BucketInUse_.reset(p);
    }
    s.Running_ = false;
    workers = gStartedCount;
  }
  s.Wake_.notify_all();
  discarded.clear();

  for (int i = 0; i < workers; ++i) {
    if (PtBackground* worker = s.Workers[i]) {
      worker->join();
      delete worker;
      s.Workers[i] = nullptr;
    }
  }
  {
    PtMutexLocker lock(Mutex_());
    gStartedCount = 0;
  }
  PtPlatformUninit();
}

bool PtBackground::IsRunning() {
  PtMutexLocker lock(Mutex_());
  return BackgroundState().Running_;
}

int PtBackground::QueuedCount() {
  PtMutexLocker lock(Mutex_());
  return static_cast<int>(BackgroundState().RequestLookup_.size());
}

int PtBackground::WorkerPriorityClass(int i) {
  PtMutexLocker lock(Mutex_());
  PoolState& s = BackgroundState();
  if (!s.Running_ || i < 0 || i >= gStartedCount || !s.Workers[i])
    return -1;
  return s.Workers[i]->priorityClass();
}

int PtBackground::start() {
  PoolState& s = BackgroundState();
  for (;;) {
    PtSmartPointer<PtBackgroundRequest> request;
    {
      std::unique_lock<PtMutex> lock(Mutex_());
      s.Wake_.wait(lock, [&s] { return !s.Running_ || s.BucketInUse_.any(); });
      if (!s.Running_)
        return 0;
      const int p = s.BucketInUse_.test(2) ? 2 : s.BucketInUse_.test(1) ? 1 : 0;
      request = Remove_L(s.RequestLookup_.find(s.Requests_[p].front().id));
    }
    try {
      request->process();
    } catch (PtException& error) {
      try {
        request->handleException(error);
      } catch (...) {
      }
    } catch (...) {
      try {
        request->handleException();
      } catch (...) {
      }
    }
    request = 0;
  }
}

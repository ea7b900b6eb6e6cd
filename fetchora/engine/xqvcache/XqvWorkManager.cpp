// XqvWorkManager.cpp - the cache's work queue, its workers and the generation request.
#include "fetchora/engine/xqvcache/XqvWorkManager.h"

#include "fetchora/engine/xqvcache/XqvCacheable.h"
#include "fetchora/engine/xqvcache/XqvErrors.h"
#include "fetchora/engine/xqvcache/XqvManager.h"
#include "fetchora/ptplatform/public/includes/PtException.h"
#include "fetchora/ptplatform/public/includes/PtThread.h"
#include "fetchora/shell/PtEngineStatics.h"

#include <algorithm>
#include <bitset>
#include <condition_variable>
#include <list>
#include <map>
#include <mutex>
#include <vector>

namespace {

// Runs queued requests on up to eight threads, higher priorities first and first in, first out
// within a priority. Requests_ holds the waiting requests, RequestLookup_ finds them by id and
// BucketInUse_ tells which lists have some; Post_L and Remove_L change the three together under
// Mutex_. A worker takes a request out, runs it without the lock and hands what it throws to the
// request's own handler. A generation request ends by inserting its object into the cache manager
// or reporting a failure there.
enum { kPriorities = 3, kMaxWorkers = 8 };

// A list, because RequestLookup_ keeps iterators that must stay valid while other requests come
// and go.
typedef std::list<PtSmartPointer<XqvWorkRequest>> RequestList;

class XqvWorker : public PtThread {
public:
  XqvWorker() : PtThread(false) {}
  int start() override;
};

// Made on first use and never destroyed (see PtBackground).
struct QueueState {
  RequestList Requests_[kPriorities];
  std::bitset<kPriorities> BucketInUse_;
  // Holds the list position and bucket by request id. An id must be unique among queued requests,
  // since a second one would take over the first one's position.
  std::map<int, std::pair<RequestList::iterator, int>> RequestLookup_;
  bool Running_ = false;
  int started = 0;
  XqvWorker* workers[kMaxWorkers] = {};
  std::condition_variable_any wake;
};

QueueState& State() {
  static QueueState* state = new QueueState;
  return *state;
}

PtMutex& Mutex_() { return XqvWorkPool::Mutex_; }

// Brings a priority into range: -5 counts as 0 and 7 as 2.
int Bucket(XqvPriority priority) { return std::clamp(priority, 0, kPriorities - 1); }

void Post_L(const PtSmartPointer<XqvWorkRequest>& request, XqvPriority priority) {
  QueueState& s = State();
  const int p = Bucket(priority);
  request->priority = p;
  s.Requests_[p].push_back(request);
  s.BucketInUse_.set(p);
  s.RequestLookup_[request->id] = {std::prev(s.Requests_[p].end()), p};
}

PtSmartPointer<XqvWorkRequest> Remove_L(std::map<int, std::pair<RequestList::iterator, int>>::iterator found) {
  QueueState& s = State();
  const int p = found->second.second;
  // Moved out before its node is erased. The caller gets the reference, so the request is not
  // destroyed in here.
  PtSmartPointer<XqvWorkRequest> request = std::move(*found->second.first);
  s.Requests_[p].erase(found->second.first);
  s.RequestLookup_.erase(found);
  if (s.Requests_[p].empty())
    s.BucketInUse_.reset(p);
  return request;
}

int XqvWorker::start() {
  QueueState& s = State();
  for (;;) {
    PtSmartPointer<XqvWorkRequest> request;
    {
      std::unique_lock<PtMutex> lock(Mutex_());
      // Running_ is part of the condition so that Shutdown can wake workers whose queue is empty.
      s.wake.wait(lock, [&s] { return !s.Running_ || s.BucketInUse_.any(); });
      if (!s.Running_)
        return 0;
      // The wait ensures that a bit is set, so bucket 0 has a request if 2 and 1 have none.
      // Priority 0 is served only while the others are empty.
      const int p = s.BucketInUse_.test(2) ? 2 : s.BucketInUse_.test(1) ? 1 : 0;
      request = Remove_L(s.RequestLookup_.find(s.Requests_[p].front()->id));
    }
    try {
      request->process();
    } catch (PtException& error) {
      // A handler may throw as well; that is swallowed so that the worker goes on to the next
      // request.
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
    // Released with Mutex_ free, because the destructor of a generation request calls into the
    // manager.
    request = 0;
  }
}

} // namespace

int XqvWorkManager::ThreadCount = PtDefaultPoolThreadCount();

void XqvWorkManager::Startup(int threadCount) {
  QueueState& s = State();
  std::unique_lock<PtMutex> lock(Mutex_());
  if (s.started != 0)
    return;
  // 20 gives 8 workers and -3 gives 1. The result is stored in ThreadCount, so Startup(2),
  // Shutdown and Startup(0) start 2 again.
  const int count = std::clamp(threadCount != 0 ? threadCount : ThreadCount, 1, int(kMaxWorkers));
  ThreadCount = count;
  try {
    for (int i = 0; i < count; ++i) {
      s.workers[i] = new XqvWorker;
      s.started = i + 1;
      s.workers[i]->begin();
    }
  } catch (...) {
    s.Running_ = false;
    // Workers already begun need the mutex to see that Running_ is false and return; joining them
    // with it held would never end.
    lock.unlock();
    s.wake.notify_all();
    for (XqvWorker*& worker : s.workers) {
      delete worker; // joins a begun worker
      worker = nullptr;
    }
    lock.lock();
    s.started = 0;
    throw;
  }
  // Set before the mutex is released. New workers block on the mutex until then, and would return
  // at once if they found Running_ false.
  s.Running_ = true;
  lock.unlock();
  s.wake.notify_all();
}

void XqvWorkManager::Shutdown() {
  QueueState& s = State();
  std::vector<PtSmartPointer<XqvWorkRequest>> discarded;
  int workers;
  {
    std::lock_guard<PtMutex> lock(Mutex_());
    if (s.started == 0)
      return;
    for (RequestList& list : s.Requests_) {
      // Moved aside so that the requests are destroyed below, after the mutex is released.
      for (auto& request : list)
        discarded.push_back(std::move(request));
      list.clear();
    }
    s.RequestLookup_.clear();
    s.BucketInUse_.reset();
    s.Running_ = false;
    workers = s.started;
  }
  s.wake.notify_all();
  discarded.clear();
  for (int i = 0; i < workers; ++i) {
    // Waits for the request the worker is running, so Shutdown must not be called from a worker or
    // with a lock held that a request needs.
    s.workers[i]->join();
    delete s.workers[i];
    s.workers[i] = nullptr;
  }
  std::lock_guard<PtMutex> lock(Mutex_());
  // Reset only after the joins, so a Startup in the meantime does nothing.
  s.started = 0;
}

void XqvWorkManager::Post(const PtSmartPointer<XqvWorkRequest>& request, XqvPriority priority) {
  if (!request)
    return;
  {
    std::lock_guard<PtMutex> lock(Mutex_());
    Post_L(request, priority);
  }
  State().wake.notify_one();
}

void XqvWorkManager::Adjust(int id, XqvPriority priority) {
  std::lock_guard<PtMutex> lock(Mutex_());
  QueueState& s = State();
  auto found = s.RequestLookup_.find(id);
  // A request already in that bucket keeps its place in line.
  if (found == s.RequestLookup_.end() || found->second.second == Bucket(priority))
    return;
  // No wake-up is needed: Post gave one for this request, and the number queued stays the same.
  Post_L(Remove_L(found), priority);
}

PtSmartPointer<XqvWorkRequest> XqvWorkManager::KillRequest(int id) {
  std::lock_guard<PtMutex> lock(Mutex_());
  QueueState& s = State();
  // A worker removes the lookup entry before it runs the request, so a running request is not
  // found here.
  auto found = s.RequestLookup_.find(id);
  if (found == s.RequestLookup_.end())
    return PtSmartPointer<XqvWorkRequest>();
  return Remove_L(found);
}

int XqvWorkManager::QueuedPriority(int id) {
  std::lock_guard<PtMutex> lock(Mutex_());
  auto found = State().RequestLookup_.find(id);
  return found == State().RequestLookup_.end() ? -1 : found->second.second;
}

int XqvWorkManager::QueuedCount() {
  std::lock_guard<PtMutex> lock(Mutex_());
  return int(State().RequestLookup_.size());
}

//===-- Generation ------------------------------------------------------------===//

XqvWorkRequestGenerate::XqvWorkRequestGenerate(XqvManager* manager, const PtSmartPointer<XqvCacheableFactory>& factory,
                                               const XqvCacheKey<32>& key, const XqvCacheKey<16>& secondary, int id,
                                               int context)
    : XqvWorkRequest(id, context), manager_(manager), factory_(factory), key_(key), secondary_(secondary) {
  // Counted from construction, so the manager's destructor waits for queued requests as well as
  // running ones, and manager_ stays valid for the life of the request.
  manager_->workStarted();
}

XqvWorkRequestGenerate::~XqvWorkRequestGenerate() { manager_->workEnded(); }

PtSmartPointer<XqvWorkRequest> XqvWorkRequestGenerate::Create(XqvManager* manager,
                                                              const PtSmartPointer<XqvCacheableFactory>& factory,
                                                              const XqvCacheKey<32>& key,
                                                              const XqvCacheKey<16>& secondary, int id, int context) {
  return PtSmartPointer<XqvWorkRequest>(new XqvWorkRequestGenerate(manager, factory, key, secondary, id, context));
}

void XqvWorkRequestGenerate::process() {
  // Runs without the queue's lock, so a slow factory holds up just this worker.
  PtSmartPointer<XqvCacheable> object = factory_->generate(key_);
  if (object)
    manager_->insert(key_, secondary_, object, id);
  else // nothing to wait for: the entry's receivers hear of it
    manager_->failedGeneration(key_, XqvExCachableNotVerified(PT_WHERE, nullptr));
}

void XqvWorkRequestGenerate::handleException() {
  manager_->failedGeneration(key_, XqvExCachableNotVerified(PT_WHERE, nullptr));
}

void XqvWorkRequestGenerate::handleException(PtException& error) { manager_->failedGeneration(key_, error); }

// PtBackground.h - the process-wide pool of worker threads that run picture requests by priority.
//
// The image front end posts one request per picture that has to be loaded
// from its file; the controller starts the pool at start-up (only when the
// program was launched with the background flag) and shuts it down at exit.
// Without Startup, posted requests wait in the queue and nothing runs them.
//
// Requests wait in three first-in first-out lists, one per priority; a free
// worker takes the front of the highest non-empty list. A worker is never
// killed: Shutdown discards what is still queued, lets the running requests
// finish and joins every worker.
//
// Locks: the pool's queue lock (PtBackgroundPool::Mutex_) guards the lists,
// the id map and the running flag; it is never held while a request runs or
// is destroyed, so a request may take its own locks in process() and in its
// destructor. Callers of Post may hold their own locks (the image front end
// posts under g_ImageLock).
#ifndef FETCHORA_ENGINE_THUMBNAILCACHE_PTBACKGROUND_H
#define FETCHORA_ENGINE_THUMBNAILCACHE_PTBACKGROUND_H

#include "fetchora/ptplatform/public/includes/PtSmartPointer.h"
#include "fetchora/ptplatform/public/includes/PtThread.h"

class PtException;

// 0, 1 or 2; a larger value is served first. Values outside count as the
// nearest of the three.
typedef int PtBackgroundPriority;

struct PtBackgroundConfig {
  int threadCount = 0;   // 0: the pool's default (ThreadCount)
  int priorityClass = 0; // 0, 1 or 2; any other value counts as 1
};

// The base of every request. The pool holds one reference while the request
// is queued and while a worker runs it; the request is destroyed on the
// thread that drops its last reference.
class PtBackgroundRequest : public PtSmartPointerBase {
public:
  explicit PtBackgroundRequest(PtBackgroundPriority priority) : priority_(priority) {}
  ~PtBackgroundRequest() override = default;

  // The work, on a worker.
  virtual void process() = 0;
  // On the worker, when process() threw something that is not a PtException.
  virtual void handleException() = 0;
  // On the worker, when process() threw a PtException.
  virtual void handleException(PtException& error) = 0;

  // 0 until posted.
  int getRequestId() const { return requestId_; }
  // The priority given to the constructor; the queue uses the one passed to Post.
  PtBackgroundPriority getPriority() const { return priority_; }

private:
  friend class PtBackground;
  int requestId_ = 0;
  PtBackgroundPriority priority_;
};

// One worker thread of the pool; the pool itself is the static part.
class PtBackground : public PtThread {
public:
  ~PtBackground() override;

  // Starts min(count, 8) workers, count being the configured one or
  // ThreadCount for 0, each keeping the priority class; starts the platform
  // layer with asynchronous file I/O. A second call while running does
  // nothing. Throws PtExSystem when a thread cannot be made (the workers
  // already made are then stopped).
  static void Startup(const PtBackgroundConfig& config);
  // Queues the request and returns its id (ids start at 1); 0 for a null
  // request. Takes a reference for the queue. Any thread, any state.
  static int Post(PtBackgroundRequest* request, PtBackgroundPriority priority);
  // Takes a queued request out and hands back the queue's reference; null
  // when no request with this id is queued (never posted, taken by a worker
  // or cancelled already).
  static PtSmartPointer<PtBackgroundRequest> Cancel(int id);
  // Discards the queue, stops and joins the workers and releases the
  // platform layer. Does nothing when the pool is not running.
  static void Shutdown();

  //===-- State, for the controller and tests --------------------------------===//

  // Workers to start; the default is 1.5 per processor, rounded up; Startup
  // sets it to the number it started.
  static int ThreadCount;
  static bool IsRunning();
  // Requests waiting, over all priorities.
  static int QueuedCount();
  // The priority class of worker i while running, else -1.
  static int WorkerPriorityClass(int i);

  enum { kMaxWorkers = 8, kPriorities = 3 };

  int start() override;
  int priorityClass() const { return priorityClass_; }

private:
  explicit PtBackground(int priorityClass);

  const int priorityClass_;
};

#endif

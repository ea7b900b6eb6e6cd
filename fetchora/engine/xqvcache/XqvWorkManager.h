// XqvWorkManager.h - the object cache's prioritised work queue and its worker threads.
//
// Generation requests wait in three first-in first-out lists, one per
// priority (2 served first), and are found by their id, the id of the cache
// entry they fill. A second lookup of an entry being generated raises its
// request to priority 2 (Adjust); cancelling its receivers lowers it to 0;
// erasing the entry withdraws it (KillRequest). Workers are started by
// Startup and never killed: Shutdown discards the queue and joins them.
//
// Locks: XqvWorkPool::Mutex_ guards the queue; it may be taken while a
// cache manager's lock is held, and is never held while a request runs or
// is destroyed.
#ifndef FETCHORA_ENGINE_XQVCACHE_XQVWORKMANAGER_H
#define FETCHORA_ENGINE_XQVCACHE_XQVWORKMANAGER_H

#include "fetchora/engine/xqvcache/XqvCacheKey.h"
#include "fetchora/ptplatform/public/includes/PtSmartPointer.h"

#include <atomic>

class PtException;
class XqvCacheableFactory;
class XqvManager;

typedef int XqvPriority; // 0, 1 or 2; values outside count as the nearest

class XqvWorkRequest : public PtSmartPointerBase {
public:
  XqvWorkRequest(int id, int context) : priority(1), context(context), id(id) {}
  ~XqvWorkRequest() override = default;

  virtual void process() = 0;
  virtual void handleException() = 0;
  virtual void handleException(PtException& error) = 0;

  int priority;
  int context; // copied from the manager; not used here
  const int id;
};

// Fills one cache entry with the object its factory generates.
class XqvWorkRequestGenerate : public XqvWorkRequest {
public:
  static PtSmartPointer<XqvWorkRequest> Create(XqvManager* manager, const PtSmartPointer<XqvCacheableFactory>& factory,
                                               const XqvCacheKey<32>& key, const XqvCacheKey<16>& secondary, int id,
                                               int context);
  ~XqvWorkRequestGenerate() override;

  // Inserts the generated object under the entry's id; a factory that
  // makes none fails the entry's receivers.
  void process() override;
  void handleException() override;
  void handleException(PtException& error) override;

private:
  XqvWorkRequestGenerate(XqvManager* manager, const PtSmartPointer<XqvCacheableFactory>& factory,
                         const XqvCacheKey<32>& key, const XqvCacheKey<16>& secondary, int id, int context);

  XqvManager* manager_;
  PtSmartPointer<XqvCacheableFactory> factory_;
  XqvCacheKey<32> key_;
  XqvCacheKey<16> secondary_;
};

class XqvWorkManager {
public:
  // Starts min(count, 8) workers (ThreadCount for 0); a second call while
  // running does nothing.
  static void Startup(int threadCount);
  static void Shutdown();

  static void Post(const PtSmartPointer<XqvWorkRequest>& request, XqvPriority priority);
  // Moves a queued request to the back of another priority's list.
  static void Adjust(int id, XqvPriority priority);
  // Takes a queued request out; null when it is not queued.
  static PtSmartPointer<XqvWorkRequest> KillRequest(int id);

  // For tests: the queued request's priority, or -1.
  static int QueuedPriority(int id);
  static int QueuedCount();

  // 1.5 per processor, rounded up; Startup sets the number it started.
  static int ThreadCount;
};

#endif

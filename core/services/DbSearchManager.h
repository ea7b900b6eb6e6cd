//===- core/services/DbSearchManager.h - Searches of the cache database ---===//
//
// The job manager for searches of the cache database. The controller owns
// the one instance as a member; while it lives it is also reachable through
// a process-wide pointer. The controller's scheduling does not take jobs
// from it: code that queues database searches here also decides which
// thread runs them. AddJob wakes the controller threads, AddJobAtFront
// does not.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SERVICES_DBSEARCHMANAGER_H
#define CORE_SERVICES_DBSEARCHMANAGER_H

#include "core/services/JobManagers.h"

namespace KelvraCore {

class DbSearchManager : public QueuedJobManager {
public:
  DbSearchManager();
  /// Withdraws the process-wide pointer and drops every queued job.
  ~DbSearchManager() override;

  /// The live instance, or null.
  static DbSearchManager* Get();

  void AddJobAtFront(const ManagedJobRef& job) override { fQueue.PushFront(job); }
};

} // namespace KelvraCore

#endif

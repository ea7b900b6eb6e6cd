//===- core/services/ManagedJobQueue.h - A priority queue of jobs ---------===//
//
// ManagedJobQueue is the list of jobs a JobManager owns; its front is the
// next job to run. Every operation holds the queue's re-entrant mutex for
// its whole run, so a manager may call several of them under its own lock.
// Jobs are compared by identity, never by content, and one job may be
// queued more than once unless the caller asks for replacement.
//
// Enqueue places a job by its priority p (read before the lock is taken):
//   p = 4  at the front; an older job of priority 4 there drops to 3 and
//          stays directly behind the newer one.
//   p = 3  before the first job of priority 3 or lower: jobs of priority 3
//          are served newest first.
//   p = 2  directly behind the last job above priority 1, but never before
//          the front job: jobs of priority 2 are served oldest first.
//   other  at the end, in order of arrival.
//
// Each entry is also indexed by its job, so that removing a job (and so a
// replacing insertion) costs what the job's own entries cost, however long
// the list: a folder of 100,000 new items queues as many store updates,
// each enqueued with replacement. An insertion of priority 2 or 3 walks the
// list to its place.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SERVICES_MANAGEDJOBQUEUE_H
#define CORE_SERVICES_MANAGEDJOBQUEUE_H

#include <cstdint>
#include <functional>
#include <list>
#include <unordered_map>
#include <vector>

#include "core/services/ManagedJob.h"
#include "framework/support/CMutex.h"

namespace KelvraCore {

class ManagedJobQueue {
public:
  ManagedJobQueue() = default;
  ManagedJobQueue(const ManagedJobQueue&) = delete;
  ManagedJobQueue& operator=(const ManagedJobQueue&) = delete;
  /// Drops every reference in the list.
  virtual ~ManagedJobQueue() = default;

  /// Priority insert; with replace every entry of the job goes first.
  virtual void Enqueue(const ManagedJobRef& job, bool replace);
  virtual void PushFront(const ManagedJobRef& job);
  virtual void PushBack(const ManagedJobRef& job);
  /// The front job, or an empty reference.
  virtual ManagedJobRef PeekFront();
  /// Removes and returns the front job, or an empty reference.
  virtual ManagedJobRef PopFront();
  /// Removes every entry of the job; nothing when it is not queued.
  virtual void Remove(const ManagedJobRef& job);
  virtual int32_t GetCount();
  /// How many jobs pass test, counting up to most.
  int32_t CountPassing(const std::function<bool(const ManagedJobRef&)>& test, int32_t most);
  /// Removes and returns the first job that passes test, or an empty
  /// reference; the others keep their places.
  ManagedJobRef PopFirstPassing(const std::function<bool(const ManagedJobRef&)>& test);
  virtual void Clear();
  /// Removes every entry, anywhere in the list, whose priority is below n;
  /// the others keep their order. The cache-export queue uses it the same
  /// way: low jobs go even when they sit between urgent ones.
  virtual void RemoveJobsBelowPriority(int32_t n);
  /// Only a hint: the list may change right after.
  virtual bool IsEmpty();

private:
  using Entry = std::list<ManagedJobRef>::iterator;
  /// Takes every entry of the job out of the list and the index; the
  /// references go into dropped, to be let go once both agree.
  void RemoveLocked(const ManagedJob* job, std::vector<ManagedJobRef>& dropped);
  /// Takes one entry out of the list and the index, and returns its reference.
  ManagedJobRef EraseLocked(Entry entry);
  void InsertLocked(Entry before, const ManagedJobRef& job);

  Tarvo::CMutex fMutex; // re-entrant
  std::list<ManagedJobRef> fList;
  /// Every entry of fList by its job.
  std::unordered_multimap<const ManagedJob*, Entry> fEntries;
};

} // namespace KelvraCore

#endif

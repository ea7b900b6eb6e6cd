//===- core/services/ManagedJobQueue.cpp - A priority queue of jobs -------===//

#include "core/services/ManagedJobQueue.h"

#include <iterator>

namespace KelvraCore {

using Lock = Tarvo::CMutexLocker;

// The queue keeps two structures in step under one mutex: the ordered list of references and an
// index from each job's address to its list positions. The index can store list iterators because
// they stay valid while other entries come and go. Each removal holds the references it takes out
// until both structures agree, since letting the last one go destroys the job, whose destructor
// could call back into the queue.
void ManagedJobQueue::InsertLocked(Entry before, const ManagedJobRef& job) {
  const Entry entry = fList.insert(before, job);
  try {
    fEntries.emplace(job.get(), entry);
  } catch (...) {
    // If indexing fails, the list entry goes as well; an unindexed entry could not be found by
    // Remove.
    fList.erase(entry);
    throw;
  }
}

ManagedJobRef ManagedJobQueue::EraseLocked(Entry entry) {
  ManagedJobRef job = std::move(*entry);
  // A job queued twice has two index entries under the same key, so the list position tells which
  // one to erase.
  auto [first, last] = fEntries.equal_range(job.get());
  for (; first != last; ++first)
    if (first->second == entry) {
      fEntries.erase(first);
      break;
    }
  fList.erase(entry);
  return job;
}

void ManagedJobQueue::RemoveLocked(const ManagedJob* job, std::vector<ManagedJobRef>& dropped) {
  auto [first, last] = fEntries.equal_range(job);
  for (auto at = first; at != last; ++at) {
    dropped.push_back(std::move(*at->second));
    fList.erase(at->second);
  }
  fEntries.erase(first, last);
}

void ManagedJobQueue::Enqueue(const ManagedJobRef& job, bool replace) {
  const int32_t priority = job->GetPriority();
  Lock lock(fMutex);
  std::vector<ManagedJobRef> dropped;
  if (replace)
    RemoveLocked(job.get(), dropped);
  // Replacement may just have emptied the list, and the cases below read its front or last entry.
  if (fList.empty()) {
    InsertLocked(fList.end(), job);
    return;
  }
  switch (priority) {
  case 4: {
    ManagedJob* front = fList.front().get();
    // A new job of priority 4 turns a list of priorities 4, 3, 1 into 4, 3, 3, 1.
    if (front->GetPriority() == 4)
      front->SetPriority(3);
    InsertLocked(fList.begin(), job);
    break;
  }
  case 3: {
    auto at = fList.begin();
    while (at != fList.end() && (*at)->GetPriority() > 3)
      ++at;
    InsertLocked(at, job);
    break;
  }
  case 2: {
    auto at = fList.end();
    // In a list of priorities 3, 2, 1, 0 the walk stops before the 1, giving 3, 2, 2, 1, 0. In a
    // list of 1, 0 it stops behind the front job, giving 1, 2, 0.
    while (std::prev(at) != fList.begin() && (*std::prev(at))->GetPriority() <= 1)
      --at;
    InsertLocked(at, job);
    break;
  }
  default: InsertLocked(fList.end(), job); break;
  }
}

void ManagedJobQueue::PushFront(const ManagedJobRef& job) {
  Lock lock(fMutex);
  InsertLocked(fList.begin(), job);
}

void ManagedJobQueue::PushBack(const ManagedJobRef& job) {
  Lock lock(fMutex);
  InsertLocked(fList.end(), job);
}

int32_t ManagedJobQueue::CountPassing(const std::function<bool(const ManagedJobRef&)>& test, int32_t most) {
  Lock lock(fMutex);
  int32_t count = 0;
  for (auto it = fList.begin(); it != fList.end() && count < most; ++it)
    if (test(*it))
      ++count;
  return count;
}

ManagedJobRef ManagedJobQueue::PopFirstPassing(const std::function<bool(const ManagedJobRef&)>& test) {
  Lock lock(fMutex);
  // test runs under the lock; it must not remove entries, or the iterator could dangle.
  for (auto it = fList.begin(); it != fList.end(); ++it)
    if (test(*it))
      return EraseLocked(it);
  return ManagedJobRef();
}

ManagedJobRef ManagedJobQueue::PeekFront() {
  Lock lock(fMutex);
  return fList.empty() ? ManagedJobRef() : fList.front();
}

ManagedJobRef ManagedJobQueue::PopFront() {
  Lock lock(fMutex);
  if (fList.empty())
    return ManagedJobRef();
  return EraseLocked(fList.begin());
}

void ManagedJobQueue::Remove(const ManagedJobRef& job) {
  Lock lock(fMutex);
  std::vector<ManagedJobRef> dropped;
  RemoveLocked(job.get(), dropped);
}

int32_t ManagedJobQueue::GetCount() {
  Lock lock(fMutex);
  return static_cast<int32_t>(fList.size());
}

void ManagedJobQueue::Clear() {
  Lock lock(fMutex);
  std::list<ManagedJobRef> dropped;
  dropped.swap(fList);
  fEntries.clear();
}

void ManagedJobQueue::RemoveJobsBelowPriority(int32_t n) {
  Lock lock(fMutex);
  std::vector<ManagedJobRef> dropped;
  for (auto it = fList.begin(); it != fList.end();) {
    // EraseLocked invalidates the iterator, so its successor is taken first.
    const auto next = std::next(it);
    if ((*it)->GetPriority() < n)
      dropped.push_back(EraseLocked(it));
    it = next;
  }
}

bool ManagedJobQueue::IsEmpty() {
  Lock lock(fMutex);
  return fList.empty();
}

} // namespace KelvraCore

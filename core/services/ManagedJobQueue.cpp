//===- core/services/ManagedJobQueue.cpp - A priority queue of jobs -------===//

#include "core/services/ManagedJobQueue.h"

#include <iterator>

namespace KelvraCore {

using Lock = Tarvo::CMutexLocker;

void ManagedJobQueue::RemoveLocked(const ManagedJob* job) {
  fList.remove_if([job](const ManagedJobRef& entry) { return entry.get() == job; });
}

void ManagedJobQueue::Enqueue(const ManagedJobRef& job, bool replace) {
  const int32_t priority = job->GetPriority();
  Lock lock(fMutex);
  if (replace)
    RemoveLocked(job.get());
  if (fList.empty()) {
    fList.push_back(job);
    return;
  }
  switch (priority) {
  case 4: {
    ManagedJob* front = fList.front().get();
    if (front->GetPriority() == 4)
      front->SetPriority(3);
    fList.push_front(job);
    break;
  }
  case 3: {
    auto at = fList.begin();
    while (at != fList.end() && (*at)->GetPriority() > 3)
      ++at;
    fList.insert(at, job);
    break;
  }
  case 2: {
    auto at = fList.end();
    while (std::prev(at) != fList.begin() && (*std::prev(at))->GetPriority() <= 1)
      --at;
    fList.insert(at, job);
    break;
  }
  default: fList.push_back(job); break;
  }
}

void ManagedJobQueue::PushFront(const ManagedJobRef& job) {
  Lock lock(fMutex);
  fList.push_front(job);
}

void ManagedJobQueue::PushBack(const ManagedJobRef& job) {
  Lock lock(fMutex);
  fList.push_back(job);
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
  for (auto it = fList.begin(); it != fList.end(); ++it) {
    if (test(*it)) {
      ManagedJobRef job = *it;
      fList.erase(it);
      return job;
    }
  }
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
  ManagedJobRef job = fList.front();
  fList.pop_front();
  return job;
}

void ManagedJobQueue::Remove(const ManagedJobRef& job) {
  Lock lock(fMutex);
  RemoveLocked(job.get());
}

int32_t ManagedJobQueue::GetCount() {
  Lock lock(fMutex);
  return static_cast<int32_t>(fList.size());
}

void ManagedJobQueue::Clear() {
  Lock lock(fMutex);
  fList.clear();
}

void ManagedJobQueue::RemoveJobsBelowPriority(int32_t n) {
  Lock lock(fMutex);
  fList.remove_if([n](const ManagedJobRef& entry) { return entry->GetPriority() < n; });
}

bool ManagedJobQueue::IsEmpty() {
  Lock lock(fMutex);
  return fList.empty();
}

} // namespace KelvraCore

//===- core/extensions/ModelLock.cpp - A model's hold on its own mutex ----===//
#include "core/extensions/ModelLock.h"

#include <utility>
#include <vector>

namespace KelvraCore {

namespace {

struct Waiting {
  void (*end)(void*);
  void* what;
};

// The count has no destructor, so it is there as long as the thread; the
// list is ended with the thread's other objects, and work handed over
// after that (by a static's destructor at exit) is done at once.
thread_local int tDepth = 0;
thread_local bool tListEnded = false;

struct WaitingList {
  std::vector<Waiting> items;
  ~WaitingList() { tListEnded = true; }
};
thread_local WaitingList tWaiting;

} // namespace

void EnterModelLock(Tarvo::CMutex& mutex) {
  mutex.Enter();
  ++tDepth;
}

void LeaveModelLock(Tarvo::CMutex& mutex) {
  mutex.Leave();
  if (--tDepth > 0 || tListEnded)
    return;
  // The work may hold and let go of a model mutex again, handing more over:
  // that runs in this loop too.
  while (tDepth == 0 && !tWaiting.items.empty()) {
    std::vector<Waiting> now;
    now.swap(tWaiting.items);
    for (const Waiting& work : now)
      work.end(work.what);
  }
}

bool HoldsModelLock() { return tDepth > 0; }

bool EndAfterModelLocks(void (*end)(void*), void* what) {
  if (tDepth <= 0 || tListEnded)
    return false;
  tWaiting.items.push_back({end, what});
  return true;
}

} // namespace KelvraCore

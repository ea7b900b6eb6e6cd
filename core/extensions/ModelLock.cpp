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

struct ThreadHolds {
  int depth = 0;
  std::vector<Waiting> waiting;
};

ThreadHolds& Holds() {
  thread_local ThreadHolds holds;
  return holds;
}

} // namespace

void EnterModelLock(Tarvo::CMutex& mutex) {
  mutex.Enter();
  ++Holds().depth;
}

void LeaveModelLock(Tarvo::CMutex& mutex) {
  mutex.Leave();
  ThreadHolds& holds = Holds();
  if (--holds.depth > 0)
    return;
  // The work may hold and let go of a model mutex again, handing more over:
  // that runs in this loop too.
  while (holds.depth == 0 && !holds.waiting.empty()) {
    std::vector<Waiting> now;
    now.swap(holds.waiting);
    for (const Waiting& work : now)
      work.end(work.what);
  }
}

bool HoldsModelLock() { return Holds().depth > 0; }

bool EndAfterModelLocks(void (*end)(void*), void* what) {
  ThreadHolds& holds = Holds();
  if (holds.depth <= 0)
    return false;
  holds.waiting.push_back({end, what});
  return true;
}

} // namespace KelvraCore

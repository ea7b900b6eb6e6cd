//===- fetchora/ptplatform/public/includes/PtSemaphore.h ------------------===//
//
// The download program's counting semaphore.
//
//===----------------------------------------------------------------------===//
#ifndef FETCHORA_PTPLATFORM_PTSEMAPHORE_H
#define FETCHORA_PTPLATFORM_PTSEMAPHORE_H

#include <climits>
#include <semaphore>

// A counting semaphore: posts accumulate up to the range of a 32-bit count,
// each post releases exactly one wait, and a wait has no time limit. It may
// be posted from any thread and waited on by several.
class PtSemaphore {
public:
  explicit PtSemaphore(int count) : count(count), id(count < 0 ? 0 : count) {}
  PtSemaphore(const PtSemaphore&) = delete;
  PtSemaphore& operator=(const PtSemaphore&) = delete;

  void wait() { id.acquire(); }
  void post() { id.release(); }

  const int count; // the initial count
private:
  std::counting_semaphore<INT_MAX> id;
};

#endif

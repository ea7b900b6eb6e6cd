//===- platform/thread/PlatThread.h - Tasks, regions, semaphores, delays --===//
//
// The multiprocessing services the framework's threads and locks are built
// on, over POSIX threads:
//
//   Task             one worker thread running an entry function with a
//                    stack size, a weight, and an end notice posted to an
//                    EndQueue when the entry returns
//   EndQueue         the queue that receives end notices (the entry's result)
//   CriticalRegion   a re-entrant lock; the holder may enter again, and each
//                    Enter needs its Leave
//   BinarySemaphore  at most one signal is kept; waits take the time-out
//                    rules of the system: 0 waits without limit, a positive
//                    value is milliseconds, a negative one microseconds
//   Yield, DelayUntil, UpTime
//
// Substitutes for what Linux does differently:
//
// - Weights. The system's task weight (100 normal, 200 twice the share, 20
//   a fifth) is mapped onto the thread's nice value so that the kernel's
//   share ratio matches the weight ratio: each nice step is a factor of
//   1.25, so 200 gives -3, 100 gives 0, 50 gives 3, 20 gives 7 (clamped to
//   -20 .. 19). An unprivileged process may not lower a nice value (beyond
//   RLIMIT_NICE): such a request leaves the thread at the lowest value it
//   is allowed, so a weight above 100 usually runs as 100 and a weight that
//   was lowered cannot be raised again. Weight() answers the weight asked.
//   Every task runs kTaskNiceOffset steps above the value its weight gives,
//   so below the program's main thread, which stays at 0 and draws the
//   windows: a worker that decodes photos on the core the main thread
//   needs leaves it the time to follow the user's input, and takes that
//   time back as soon as the main thread waits. The ratio between tasks
//   stays that of their weights.
//
// - No task is ever killed. Terminating a task sets its stop request
//   (StopRequested, and CurrentTaskStopRequested inside the task), which
//   the entry is expected to poll; the caller then waits for the end
//   notice within its own bound. Threads run detached: a thread that does
//   not stop in time is given up with Abandon, which writes a line to
//   standard error, and runs on unattended until its entry returns. Its
//   end notice (the stop result when a stop was requested, else the
//   entry's result) still reaches its queue, which it keeps alive.
//
// All classes are safe to use from any thread.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_THREAD_PLATTHREAD_H
#define PLATFORM_THREAD_PLATTHREAD_H

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

// Whether this is a build for the thread sanitizer (either compiler).
#if defined(__SANITIZE_THREAD__)
#define PLAT_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PLAT_THREAD_SANITIZER 1
#endif
#endif
#ifndef PLAT_THREAD_SANITIZER
#define PLAT_THREAD_SANITIZER 0
#endif

// The thread sanitizer follows the standard library's locks, not the
// region's own: built for it, the region is the standard re-entrant mutex.
#define PLAT_THREAD_PLAIN_REGION PLAT_THREAD_SANITIZER

namespace plat::thread {

// Result codes of the multiprocessing services.
constexpr int32_t kMPTimeoutErr = -29296;
constexpr int32_t kMPInsufficientResourcesErr = -29298;

/// Normal task weight.
constexpr uint32_t kNormalWeight = 100;

/// The nice value that gives a task of this weight its share (see banner).
int NiceForWeight(uint32_t weight);
/// How many nice steps every task runs below the main thread (see banner).
constexpr int kTaskNiceOffset = 5;

/// The task's entry; its answer is the task's result.
using TaskProc = long (*)(void* param);

/// Receives the end notices of tasks, in the order they were posted.
class EndQueue {
public:
  EndQueue() = default;
  EndQueue(const EndQueue&) = delete;
  EndQueue& operator=(const EndQueue&) = delete;

  void Post(long result);
  /// Takes the oldest notice into *result (when not null) and answers true;
  /// answers false when none came within timeoutMs (negative: no limit).
  bool Wait(long timeoutMs, long* result);

private:
  std::mutex fLock;
  std::condition_variable fPosted;
  std::deque<long> fNotices;
};

/// The stack a thread that asks for stackSize bytes gets: that size, or
/// four times it in a build with a sanitizer, whose frames are larger and
/// whose per-thread state takes room beside the thread's stack. 0 stays 0
/// (the system's default).
std::size_t StackSizeFor(std::size_t stackSize);

class Task : public std::enable_shared_from_this<Task> {
public:
  /// A task that has not started yet; its address identifies it from now on.
  static std::shared_ptr<Task> Make();
  ~Task();
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;

  /// Runs entry(param) on a new thread with StackSizeFor(stackSize) bytes
  /// of stack (0: the system's default; smaller sizes are raised to the
  /// minimum). The
  /// end notice goes to queue, which may be null. Answers 0, or
  /// kMPInsufficientResourcesErr when no thread could be made. Once only.
  int32_t Start(TaskProc entry, void* param, std::size_t stackSize,
                std::shared_ptr<EndQueue> queue);

  // Weight
  void SetWeight(uint32_t weight);
  uint32_t Weight() const { return fWeight.load(); }
  /// The thread's nice value now; 0 before the thread runs or after it ended.
  int Nice() const;

  // Stopping
  /// Asks the entry to stop; result replaces the entry's own in the end
  /// notice. The first request wins.
  void RequestStop(long result);
  bool StopRequested() const { return fStopRequested.load(); }
  /// True once the entry returned.
  bool Ended() const { return fEnded.load(); }
  /// True on the task's own thread while its entry runs.
  bool IsCurrent() const;
  /// Gives up waiting for a task that did not stop: reports it on standard
  /// error; the thread runs on until its entry returns.
  void Abandon(const char* who);

private:
  Task() = default;
  static void* Trampoline(void* start);
  void ApplyWeight();

  std::atomic<uint32_t> fWeight{kNormalWeight};
  std::atomic<int> fTid{0}; // kernel thread id while the thread runs
  std::atomic<bool> fStarted{false};
  std::atomic<bool> fStopRequested{false};
  std::atomic<long> fStopResult{0};
  std::atomic<bool> fEnded{false};
  std::mutex fWeightLock; // orders weight changes with the thread's own
};

/// Inside a task: whether its stop was requested. False on other threads.
bool CurrentTaskStopRequested();

/// Gives up the processor to other threads.
void Yield();

/// Nanoseconds since the system started (monotonic).
uint64_t UpTime();
/// Blocks the calling thread until UpTime() reaches deadline.
void DelayUntil(uint64_t deadline);

/// A re-entrant lock. It cannot fail to exist: it needs no allocation.
class CriticalRegion {
public:
  CriticalRegion() = default;
  CriticalRegion(const CriticalRegion&) = delete;
  CriticalRegion& operator=(const CriticalRegion&) = delete;

#if PLAT_THREAD_PLAIN_REGION
  void Enter() { fMutex.lock(); }
  bool TryEnter() { return fMutex.try_lock(); }
  void Leave() { fMutex.unlock(); }

private:
  std::recursive_mutex fMutex;
#else
  // The holder enters again without an atomic operation; a free region is
  // taken with one, and a waiter sleeps in the kernel until it is left.
  void Enter() {
    const void* self = Self();
    if (fOwner.load(std::memory_order_relaxed) == self) {
      ++fDepth;
      return;
    }
    int expected = 0;
    if (!fState.compare_exchange_strong(expected, 1, std::memory_order_acquire,
                                        std::memory_order_relaxed))
      WaitToEnter();
    fOwner.store(self, std::memory_order_relaxed);
    fDepth = 1;
  }
  bool TryEnter() {
    const void* self = Self();
    if (fOwner.load(std::memory_order_relaxed) == self) {
      ++fDepth;
      return true;
    }
    int expected = 0;
    if (!fState.compare_exchange_strong(expected, 1, std::memory_order_acquire,
                                        std::memory_order_relaxed))
      return false;
    fOwner.store(self, std::memory_order_relaxed);
    fDepth = 1;
    return true;
  }
  void Leave() {
    if (--fDepth != 0)
      return;
    fOwner.store(nullptr, std::memory_order_relaxed);
    if (fState.exchange(0, std::memory_order_release) == 2)
      WakeOne();
  }

private:
  /// An address only the calling thread has.
  static const void* Self() {
    static thread_local const char token = 0;
    return &token;
  }
  void WaitToEnter();
  void WakeOne();

  // Only the holder writes its own address here, and clears it before it
  // leaves: a thread reads its own address only while it holds the region.
  std::atomic<const void*> fOwner{nullptr};
  uint32_t fDepth = 0; // the holder's entries
  // 0 free, 1 held, 2 held with a thread (perhaps) waiting
  std::atomic<int> fState{0};
#endif
};

/// A semaphore with a maximum of one, starting unsignalled.
class BinarySemaphore {
public:
  BinarySemaphore() = default;
  BinarySemaphore(const BinarySemaphore&) = delete;
  BinarySemaphore& operator=(const BinarySemaphore&) = delete;

  /// Waits for the signal and takes it; 0 or kMPTimeoutErr. A timeout of
  /// 0 waits without limit, positive milliseconds, negative microseconds.
  int32_t Wait(int32_t timeout);
  /// 0, or kMPInsufficientResourcesErr when already signalled (the signal
  /// does not count twice).
  int32_t Signal();

private:
  std::mutex fLock;
  std::condition_variable fSignalled;
  bool fValue = false;
};

} // namespace plat::thread

#endif

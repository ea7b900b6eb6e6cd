//===- platform/thread/PlatThread.cpp - Tasks, regions, semaphores --------===//
#include "platform/thread/PlatThread.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace plat::thread {

namespace {

// Trampoline sets this while the entry runs. On threads it did not start it stays null, so
// CurrentTaskStopRequested answers false there.
thread_local Task* tCurrentTask = nullptr;

// Carries Start's arguments through the single pointer pthread_create passes on. Start deletes it
// when creation fails; otherwise Trampoline owns it.
struct StartRecord {
  std::shared_ptr<Task> task;
  TaskProc entry;
  void* param;
  std::shared_ptr<EndQueue> queue;
};

int CurrentTid() { return static_cast<int>(::gettid()); }

} // namespace

int NiceForWeight(uint32_t weight) {
  // The logarithm of 0 is infinite and has no rounded integer, so zero takes the weakest share
  // directly.
  if (weight == 0)
    return 19;
  // Solves weight / 100 = 1.25^-steps. For 50 that is 0.693 / 0.223 = 3.1, rounded to 3.
  double steps = -std::log(static_cast<double>(weight) / kNormalWeight) / std::log(1.25);
  return std::clamp(static_cast<int>(std::lround(steps)), -20, 19);
}

// EndQueue ------------------------------------------------------------------

void EndQueue::Post(long result) {
  {
    std::lock_guard<std::mutex> guard(fLock);
    fNotices.push_back(result);
  }
  fPosted.notify_all();
}

bool EndQueue::Wait(long timeoutMs, long* result) {
  std::unique_lock<std::mutex> guard(fLock);
  // Testing the queue itself covers both spurious wake-ups and notices posted before the wait
  // began.
  auto ready = [this] { return !fNotices.empty(); };
  if (timeoutMs < 0)
    fPosted.wait(guard, ready);
  else if (!fPosted.wait_for(guard, std::chrono::milliseconds(timeoutMs), ready))
    return false;
  // A null result still uses up the notice.
  if (result)
    *result = fNotices.front();
  fNotices.pop_front();
  return true;
}

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kSanitizerStackFactor = 4;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
constexpr std::size_t kSanitizerStackFactor = 4;
#else
constexpr std::size_t kSanitizerStackFactor = 1;
#endif
#else
constexpr std::size_t kSanitizerStackFactor = 1;
#endif

std::size_t StackSizeFor(std::size_t stackSize) { return stackSize * kSanitizerStackFactor; }

// Task ------------------------------------------------------------------------

std::shared_ptr<Task> Task::Make() { return std::shared_ptr<Task>(new Task()); }

Task::~Task() = default;

int32_t Task::Start(TaskProc entry, void* param, std::size_t stackSize,
                    std::shared_ptr<EndQueue> queue) {
  // The exchange lets just one of several simultaneous callers through.
  if (fStarted.exchange(true))
    return kMPInsufficientResourcesErr;
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0)
    return kMPInsufficientResourcesErr;
  // Nobody joins the thread; its end is learnt from the queue or from Ended().
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  if (stackSize != 0) {
    std::size_t minimum = static_cast<std::size_t>(PTHREAD_STACK_MIN);
    std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::size_t size = std::max(StackSizeFor(stackSize), minimum);
    // Rounds up to whole pages: with 4096-byte pages, 100000 becomes 25 pages, 102400 bytes.
    size = (size + page - 1) / page * page;
    pthread_attr_setstacksize(&attr, size);
  }
  auto* record = new StartRecord{nullptr, entry, param, std::move(queue)};
  // The thread keeps the task alive until its end notice is posted.
  record->task = shared_from_this();
  pthread_t thread;
  int err = pthread_create(&thread, &attr, &Task::Trampoline, record);
  pthread_attr_destroy(&attr);
  if (err != 0) {
    // No thread took the record, so it is freed here, which also drops its reference to the task.
    // Clearing fStarted allows another try.
    delete record;
    fStarted = false;
    return kMPInsufficientResourcesErr;
  }
  return 0;
}

void* Task::Trampoline(void* start) {
  std::unique_ptr<StartRecord> record(static_cast<StartRecord*>(start));
  Task* task = record->task.get();
  tCurrentTask = task;
  {
    // A SetWeight that came before this found no thread id and just stored the weight, which is
    // applied now; a later one applies its own. The lock leaves no gap between the two.
    std::lock_guard<std::mutex> guard(task->fWeightLock);
    task->fTid = CurrentTid();
    task->ApplyWeight();
  }
  long result;
  // An exception leaving a thread's start function would end the whole program, so it becomes the
  // result -1.
  try {
    result = record->entry(record->param);
  } catch (...) {
    result = -1;
  }
  if (task->fStopRequested)
    result = task->fStopResult;
  {
    // Cleared under the lock, so no weight change is still using the id when the thread exits. The
    // kernel may give the id to another thread afterwards.
    std::lock_guard<std::mutex> guard(task->fWeightLock);
    task->fTid = 0;
  }
  tCurrentTask = nullptr;
  // Set before the notice is posted, so whoever receives the notice finds Ended() true.
  task->fEnded = true;
  // Moved out first, because the reset below drops the record's references to both queue and task.
  std::shared_ptr<EndQueue> queue = std::move(record->queue);
  record.reset();
  // After this the task object may be gone; only the queue is touched.
  if (queue)
    queue->Post(result);
  return nullptr;
}

void Task::SetWeight(uint32_t weight) {
  std::lock_guard<std::mutex> guard(fWeightLock);
  fWeight = weight;
  ApplyWeight();
}

// Called with fWeightLock held.
void Task::ApplyWeight() {
  int tid = fTid;
  if (tid == 0)
    return;
  // Weight 20 gives 7 + 5 = 12. Weights whose sum would pass 19 all run at 19.
  int wanted = std::min(NiceForWeight(fWeight) + kTaskNiceOffset, 19);
  // On Linux PRIO_PROCESS with a thread id changes that one thread, not the whole process.
  if (setpriority(PRIO_PROCESS, static_cast<id_t>(tid), wanted) == 0)
    return;
  if (errno != EACCES && errno != EPERM)
    return;
  // Not allowed to go that low: go as low as RLIMIT_NICE allows.
  struct rlimit limit;
  if (getrlimit(RLIMIT_NICE, &limit) != 0)
    return;
  // A limit of 17 gives floor 3, and a limit of 0 gives 20, which permits no raise. The cap at 40
  // keeps an unlimited value at -20.
  int floor = 20 - static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 40));
  // getpriority may rightly return -1, so only errno tells a failure apart.
  errno = 0;
  int now = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
  if (errno == 0 && floor < now)
    setpriority(PRIO_PROCESS, static_cast<id_t>(tid), std::max(floor, wanted));
}

int Task::Nice() const {
  int tid = fTid;
  if (tid == 0)
    return 0;
  errno = 0;
  int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
  return errno == 0 ? nice : 0;
}

void Task::RequestStop(long result) {
  if (fStopRequested.load())
    return;
  // Stored before the flag, so Trampoline finds the result in place once it sees the flag.
  fStopResult = result;
  fStopRequested = true;
}

void Task::Abandon(const char* who) {
  if (fEnded)
    return;
  std::fprintf(stderr,
               "%s: a worker thread did not stop when asked; it is left running on its own\n",
               who ? who : "thread");
  std::fflush(stderr);
}

bool Task::IsCurrent() const { return tCurrentTask == this; }

bool CurrentTaskStopRequested() { return tCurrentTask && tCurrentTask->StopRequested(); }

// Scheduling ------------------------------------------------------------------

#if !PLAT_THREAD_PLAIN_REGION
// Taken once marked as waited for (2): a leaving holder then wakes one
// waiter, which marks it so again when it takes it, since others may wait.
static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free,
              "the region's state is waited on as a plain int");

void CriticalRegion::WaitToEnter() {
  // An old value of 0 means the region is now taken; anything else leaves it marked so that Leave
  // wakes a waiter.
  int state = fState.exchange(2, std::memory_order_acquire);
  // The kernel sleeps only while the state is still 2, so a Leave just before the call is not
  // missed. Every return tries the exchange again.
  while (state != 0) {
    ::syscall(SYS_futex, reinterpret_cast<int*>(&fState), FUTEX_WAIT_PRIVATE, 2, nullptr, nullptr, 0);
    state = fState.exchange(2, std::memory_order_acquire);
  }
}

void CriticalRegion::WakeOne() {
  ::syscall(SYS_futex, reinterpret_cast<int*>(&fState), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}
#endif

void Yield() { sched_yield(); }

uint64_t UpTime() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

void DelayUntil(uint64_t deadline) {
  timespec ts;
  ts.tv_sec = static_cast<time_t>(deadline / 1000000000ull);
  ts.tv_nsec = static_cast<long>(deadline % 1000000000ull);
  // The deadline is absolute, so a sleep resumed after a signal does not grow longer, and a past
  // deadline returns at once.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

// BinarySemaphore -----------------------------------------------------------------

int32_t BinarySemaphore::Wait(int32_t timeout) {
  std::unique_lock<std::mutex> guard(fLock);
  auto ready = [this] { return fValue; };
  if (timeout == 0) {
    fSignalled.wait(guard, ready);
  } else {
    // 5 gives 5000 microseconds and -250 gives 250. Widening before the negation keeps the lowest
    // int32_t from overflowing.
    auto span = timeout > 0 ? std::chrono::microseconds(int64_t(timeout) * 1000)
                            : std::chrono::microseconds(-int64_t(timeout));
    if (!fSignalled.wait_for(guard, span, ready))
      return kMPTimeoutErr;
  }
  // Taken under the same lock, so one signal releases one waiter.
  fValue = false;
  return 0;
}

int32_t BinarySemaphore::Signal() {
  {
    std::lock_guard<std::mutex> guard(fLock);
    if (fValue)
      return kMPInsufficientResourcesErr;
    fValue = true;
  }
  fSignalled.notify_one();
  return 0;
}

} // namespace plat::thread

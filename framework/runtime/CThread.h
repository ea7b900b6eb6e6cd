//===- framework/runtime/CThread.h - Worker threads -----------------------===//
//
// CThread is the base of every worker of the program: a subclass puts its
// body in Run, and Start runs it on a task of its own (platform thread
// module). Priorities 1, 2 and 3 give the task the weights 200, 50 and 20,
// any other value the normal 100. An exception that escapes Run ends the
// thread with result -1; none ever leaves the task.
//
// Start, Terminate and deletion belong to the owning (usually the main)
// thread. The task identifier and the running flag are written by both the
// owner and the task, so they are atomics.
//
// Stopping. No thread is killed. Terminate (and deleting a thread whose
// task still runs) sets the task's stop request, which a body that may run
// long polls with StopRequested; the running flag and the task identifier
// are cleared at once. Terminate with wait set then waits without limit
// for the end notice. Deletion waits at most 100 ms; a body that has not
// ended by then is reported on standard error, by the class of its
// object, and left running detached,
// and its end bookkeeping no longer touches the deleted object. Because
// the base destructor runs after the subclass's, a subclass whose body
// uses its own members stops the body in its own destructor
// (Terminate(0, true)).
//
// Exit, from inside the body, ends the task with a result by unwinding
// the body's stack. However the body ends, its result is stored before the
// task identifier and the running flag are cleared. A body that catches everything with catch (...)
// must rethrow what it does not know.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_CTHREAD_H
#define FRAMEWORK_RUNTIME_CTHREAD_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace plat::thread {
class Task;
class EndQueue;
} // namespace plat::thread

namespace Tarvo {

class CSystemTime;

class CThread {
public:
  enum ThreadPriority : int32_t {
    kPriority_Normal = 0,
    kPriority_High = 1,   ///< weight 200
    kPriority_Low = 2,    ///< weight 50
    kPriority_Lowest = 3, ///< weight 20
  };

  CThread();
  virtual ~CThread();
  CThread(const CThread&) = delete;
  CThread& operator=(const CThread&) = delete;

  // Running, in slot order
  /// Runs the body on a new task with stackSize bytes of stack (0: the
  /// system's default), then applies the priority. While a task runs it
  /// only applies the priority again. After an earlier run, first waits
  /// without limit for that run's end notice. Throws CSystemError when no
  /// task can be made.
  virtual void Start(unsigned long stackSize);
  /// Stops the task with result (a stop request, see the banner); with
  /// wait, also waits without limit for its end and drops its queue.
  virtual void Terminate(long result, bool wait);
  /// The body; its answer is the task's result.
  virtual long Run() = 0;
  /// Gives up the processor when a task runs.
  virtual void Yield();
  /// From inside the body only: ends the task with result.
  [[noreturn]] virtual void Exit(long result);

  // Priority
  void SetCThreadPriority(ThreadPriority priority);
  ThreadPriority GetCThreadPriority() const { return fPriority; }
  /// The task weight a priority maps to.
  static uint32_t WeightForPriority(ThreadPriority priority);
  /// The weight the running task was given; 0 when no task runs.
  uint32_t TaskWeight() const;

  // State
  bool IsRunning() const { return fRunning.load(); }
  /// The result the last finished run ended with (0 before any).
  long Result() const { return fResult.load(); }
  /// True while a task exists for this thread.
  bool HasTask() const { return fTask.load() != nullptr; }
  /// True once Terminate or deletion asked the body to stop. For the body
  /// to poll.
  bool StopRequested() const;

private:
  struct Link;
  static long TaskEntry(void* link);

  std::atomic<plat::thread::Task*> fTask{nullptr};
  std::shared_ptr<plat::thread::EndQueue> fQueue;
  std::atomic<bool> fRunning{false};
  std::atomic<long> fResult{0};
  ThreadPriority fPriority = kPriority_Normal;

  std::shared_ptr<plat::thread::Task> fTaskRef; // keeps fTask's object for the owner
  std::shared_ptr<Link> fLink;                  // shared with the running task
  std::string fName;                            // the object's class, once started
};

/// Blocks the calling thread for the duration, in whole milliseconds
/// (rounded half away from zero).
void Wait(const CSystemTime& duration);

} // namespace Tarvo

#endif

//===- framework/runtime/CThread.cpp - Worker threads ---------------------===//
#include "framework/runtime/CThread.h"

#include <cxxabi.h>

#include <cstdlib>
#include <mutex>
#include <new>
#include <string>
#include <typeinfo>

#include "framework/runtime/CSystemTime.h"
#include "framework/support/CException.h"
#include "platform/thread/PlatThread.h"

namespace Tarvo {

namespace {

// Thrown by Exit and caught by the task entry: ends the body with a result.
struct ExitRequest {
  long result;
};

} // namespace

// The object's side of a running task. The task clears the object's flags
// through it only while the object still exists.
struct CThread::Link {
  std::mutex lock;
  CThread* owner = nullptr;
};

namespace {

// The class of a thread object, demangled, for the report of one whose
// body did not stop.
std::string ClassName(const std::type_info& type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string out = status == 0 && name ? name : type.name();
  std::free(name);
  return out;
}

} // namespace

CThread::CThread() : fLink(std::make_shared<Link>()) { fLink->owner = this; }

CThread::~CThread() {
  if (fTask.exchange(nullptr) != nullptr && fTaskRef)
    fTaskRef->RequestStop(0);
  fRunning = false;
  bool ended = true;
  // A body that lets go of the last owner of its thread object deletes it
  // on its own thread: it ends as soon as it returns, and its end notice
  // cannot come while it waits for it here.
  if (fQueue && !(fTaskRef && fTaskRef->IsCurrent()))
    ended = fQueue->Wait(100, nullptr);
  {
    std::lock_guard<std::mutex> guard(fLink->lock);
    fLink->owner = nullptr;
  }
  if (!ended && fTaskRef)
    fTaskRef->Abandon(fName.empty() ? "Tarvo::CThread" : fName.c_str());
}

long CThread::TaskEntry(void* param) {
  std::shared_ptr<Link> link;
  {
    std::unique_ptr<std::shared_ptr<Link>> holder(static_cast<std::shared_ptr<Link>*>(param));
    link = *holder;
  }
  CThread* self;
  {
    std::lock_guard<std::mutex> guard(link->lock);
    self = link->owner;
  }
  if (self == nullptr)
    return 0;
  long result;
  try {
    result = self->Run();
  } catch (const ExitRequest& exit) {
    result = exit.result;
  } catch (...) {
    result = -1;
  }
  // The result is stored before the task identifier and the running flag
  // are cleared: whoever sees the thread ended (IsRunning, HasTask, Start's
  // check for a body that ended at once) also sees its result.
  std::lock_guard<std::mutex> guard(link->lock);
  if (link->owner != nullptr) {
    link->owner->fResult = result;
    link->owner->fTask = nullptr;
    link->owner->fRunning = false;
  }
  return result;
}

void CThread::Start(unsigned long stackSize) {
  if (fTask.load() == nullptr) {
    if (fQueue) {
      fQueue->Wait(-1, nullptr);
      fQueue.reset();
    }
    fTaskRef.reset();
    // The object is whole here (it is not while it is deleted): its class
    // names it in a report.
    if (fName.empty())
      fName = ClassName(typeid(*this));
    std::shared_ptr<plat::thread::Task> task;
    try {
      fQueue = std::make_shared<plat::thread::EndQueue>();
      task = plat::thread::Task::Make();
    } catch (const std::bad_alloc&) {
      fQueue.reset();
      throw CSystemError(kMemFullErr);
    }
    fTaskRef = task;
    fTask = task.get();
    fRunning = true;
    auto* param = new std::shared_ptr<Link>(fLink);
    int32_t status = task->Start(&TaskEntry, param, stackSize, fQueue);
    if (status != 0)
      delete param;
    if (status != 0 || fTask.load() == nullptr || !fRunning.load()) {
      // Creation failed, or the body ended at once.
      fTask = nullptr;
      fRunning = false;
      fQueue.reset();
      RSThrow(status);
    }
  }
  SetCThreadPriority(fPriority);
}

void CThread::Terminate(long result, bool wait) {
  if (fTask.exchange(nullptr) != nullptr && fTaskRef)
    fTaskRef->RequestStop(result);
  fRunning = false;
  if (wait && fQueue) {
    fQueue->Wait(-1, nullptr);
    fQueue.reset();
  }
}

void CThread::Yield() {
  if (fTask.load() != nullptr)
    plat::thread::Yield();
}

void CThread::Exit(long result) {
  // The task identifier is cleared by the task entry once the result is
  // stored, not here: clearing it first would let the owner see the thread
  // ended while its result is still the earlier one.
  throw ExitRequest{result};
}

uint32_t CThread::WeightForPriority(ThreadPriority priority) {
  switch (priority) {
  case kPriority_High: return 200;
  case kPriority_Low: return 50;
  case kPriority_Lowest: return 20;
  default: return 100;
  }
}

void CThread::SetCThreadPriority(ThreadPriority priority) {
  fPriority = priority;
  if (fTask.load() != nullptr && fTaskRef)
    fTaskRef->SetWeight(WeightForPriority(priority));
}

uint32_t CThread::TaskWeight() const {
  return fTask.load() != nullptr && fTaskRef ? fTaskRef->Weight() : 0;
}

bool CThread::StopRequested() const {
  return plat::thread::CurrentTaskStopRequested() || (fTaskRef && fTaskRef->StopRequested());
}

void Wait(const CSystemTime& duration) {
  long ms = duration.Get1000ths();
  if (ms <= 0)
    return;
  plat::thread::DelayUntil(plat::thread::UpTime() + static_cast<uint64_t>(ms) * 1000000ull);
}

} // namespace Tarvo

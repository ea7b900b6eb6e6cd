//===- core/services/tests/ControllerTestSupport.h - Jobs for the tests ---===//
#ifndef CORE_SERVICES_TESTS_CONTROLLERTESTSUPPORT_H
#define CORE_SERVICES_TESTS_CONTROLLERTESTSUPPORT_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "core/services/ExtractionManager.h"
#include "core/services/ManagedJob.h"

namespace KelvraTest {

/// A job that runs a function and counts its runs.
class FunctionJob : public KelvraCore::ManagedJob {
public:
  explicit FunctionJob(int32_t priority, std::function<void()> body = {}, int32_t kind = 0)
      : ManagedJob(priority, nullptr, kind), fBody(std::move(body)) {}
  void Run() override {
    ++fRuns;
    if (fBody)
      fBody();
  }
  void Cancel() override {}
  int Runs() const { return fRuns.load(); }

private:
  std::function<void()> fBody;
  std::atomic<int> fRuns{0};
};

inline KelvraCore::ManagedJobRef MakeJob(int32_t priority, std::function<void()> body = {},
                                         int32_t kind = 0) {
  return KelvraCore::ManagedJobRef(new FunctionJob(priority, std::move(body), kind));
}

inline FunctionJob* AsFunctionJob(const KelvraCore::ManagedJobRef& job) {
  return static_cast<FunctionJob*>(job.get());
}

/// An extraction job that runs a function, with every task at one
/// priority.
class FunctionExtractionJob : public KelvraCore::ExtractionTaskJob {
public:
  explicit FunctionExtractionJob(int32_t priority, std::function<void()> body = {})
      : ExtractionTaskJob(nullptr), fBody(std::move(body)) {
    for (int32_t task = 0; task < KelvraCore::kExtractionTaskCount; ++task)
      SetTaskPriority(task, priority);
  }
  void Run() override {
    if (fBody)
      fBody();
  }
  void Cancel() override {}

private:
  std::function<void()> fBody;
};

inline KelvraCore::ManagedJobRef MakeExtractionJob(int32_t priority,
                                                   std::function<void()> body = {}) {
  return KelvraCore::ManagedJobRef(new FunctionExtractionJob(priority, std::move(body)));
}

inline void EnqueueExtraction(KelvraCore::NewExtractionManager* manager, int32_t queue,
                              const KelvraCore::ManagedJobRef& job, bool reposition) {
  manager->EnqueueTask(
      queue,
      KelvraCore::ExtractionTaskJobRef(static_cast<KelvraCore::ExtractionTaskJob*>(job.get())),
      reposition);
}

/// Waits (without an upper bound that could fail on a loaded machine, but
/// with a generous guard against hanging forever) until pred holds.
template <typename Pred> bool WaitUntil(Pred pred) {
  for (int i = 0; i < 60000; ++i) {
    if (pred())
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return pred();
}

} // namespace KelvraTest

#endif

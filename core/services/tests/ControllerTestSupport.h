//===- core/services/tests/ControllerTestSupport.h - Jobs for the tests ---===//
#ifndef CORE_SERVICES_TESTS_CONTROLLERTESTSUPPORT_H
#define CORE_SERVICES_TESTS_CONTROLLERTESTSUPPORT_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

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

inline KelvraCore::ManagedJobRef MakeJob(int32_t priority, std::function<void()> body = {}, int32_t kind = 0) {
  return KelvraCore::ManagedJobRef(new FunctionJob(priority, std::move(body), kind));
}

inline FunctionJob* AsFunctionJob(const KelvraCore::ManagedJobRef& job) {
  return static_cast<FunctionJob*>(job.get());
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

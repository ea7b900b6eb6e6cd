//===- platform/budget/ReadBudgetTesting.h - Measuring a read's peak -------===//
//
// For the tests of the readers that keep the read budget: the growth of
// the process's peak resident size over one call, from /proc. The peak is
// reset before the call (clear_refs 5), so what earlier tests touched does
// not count; 0 when the system does not tell.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_BUDGET_READBUDGETTESTING_H
#define PLATFORM_BUDGET_READBUDGETTESTING_H

#include <sys/resource.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace plat::budget::testing {

/// A field of /proc/self/status in kB, or 0.
inline uint64_t StatusKB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.compare(0, key.size(), key) == 0)
      return std::stoull(line.substr(key.size()));
  return 0;
}

/// What one call cost: the growth of the resident peak in bytes and the
/// CPU seconds of the process.
struct Cost {
  uint64_t peakBytes = 0;
  double cpuSeconds = 0;
};

inline double CPUSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

template <typename F> Cost Measure(F&& call) {
  { std::ofstream("/proc/self/clear_refs") << "5"; }
  const uint64_t before = StatusKB("VmRSS");
  const double cpu = CPUSeconds();
  call();
  Cost cost;
  const uint64_t peak = StatusKB("VmHWM");
  cost.peakBytes = peak > before ? (peak - before) * 1024 : 0;
  cost.cpuSeconds = CPUSeconds() - cpu;
  return cost;
}

/// The most a read of a file of a few kilobytes may add to the peak.
constexpr uint64_t kMostPeakBytes = uint64_t(200) << 20;

} // namespace plat::budget::testing

#endif

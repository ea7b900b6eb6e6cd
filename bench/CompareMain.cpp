// CompareMain.cpp - the shared main of the benchmarks: runs them and prints
// the ratio of each "ours" to its "reference". Run with
// --benchmark_repetitions=N (and --benchmark_enable_random_interleaving=true
// to take the two sides' runs in turn), the ratio is of the medians of each
// side's N runs.
#include "CompareMain.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      std::string name = r.benchmark_name();
      // Timing suffixes (MeasureProcessCPUTime, UseRealTime) are not sides.
      for (const char* suffix : {"/process_time", "/real_time"}) {
        const std::string s(suffix);
        if (name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0)
          name.resize(name.size() - s.size());
      }
      auto slash = name.rfind('/');
      if (slash == std::string::npos) continue;
      std::string side = name.substr(slash + 1);
      std::string key = name.substr(0, slash);
      double t = r.GetAdjustedCPUTime();
      if (side == "ours") ours_[key].push_back(t);
      else if (side == "reference") ref_[key].push_back(t);
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-50s %10s\n", "case", "ours/ref");
    for (auto& [key, times] : ours_) {
      auto it = ref_.find(key);
      if (it == ref_.end()) continue;
      const double reference = Median(it->second);
      if (reference <= 0) continue;
      std::printf("%-50s %10.3f\n", key.c_str(), Median(times) / reference);
    }
  }

 private:
  static double Median(std::vector<double>& v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }

  std::map<std::string, std::vector<double>> ours_;
  std::map<std::string, std::vector<double>> ref_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

// StartCompare.cpp - the real program started again on a folder of 10,000
// photos that its cache holds, timed to its first screen sorted by name.
//
// The folder holds COUNT small JPEGs (96 x 64, made once and copied) named
// after the four photos that come first by name; those four are half one
// plain colour each. On its own virtual display and with a private HOME,
// Kelvra first opens the folder and is left until its CPU time stays under
// 100 ms over 2 s (at most 10 minutes), so that the cache holds the folder;
// then it is quit and started RUNS times, each run timed from the start to
// its window and to the screen where the four photos show at the top in name
// order (the screen looked at again 4 ms after each look, near the 4 ms the
// peers' starts were timed with: looking as often as the screen can be
// grabbed took over half of one of the two cores the program is pinned
// to). Prints the medians and the load; everything written is removed at
// the end.
//
// With START_COMPARE_PROFILE set to a file name, perf records the last
// start whole, from before the program is started to its sorted first
// screen, on the cores this benchmark may run on (pin it with taskset), into
// that file; `perf report --comm kelvra` then shows the start alone.
// START_COMPARE_CALL_GRAPH chooses perf's call graph (default fp; dwarf
// for the callers in a build without frame pointers).
// Each run's times are printed beside the medians. With
// START_COMPARE_BASELINE set to another build's folder of programs (as
// KELVRA_ROAD_BIN names one), its starts take turns with this build's, RUNS
// each, and both medians and their ratio are printed.
//
// Usage: start-compare [COUNT [RUNS]]  (defaults 10,000 and 3)
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/road/RoadDisplay.h"
#include "tools/road/RoadFixtures.h"
#include "tools/road/RoadKelvra.h"
#include "tools/road/RoadProcess.h"
#include "tools/road/RoadProgram.h"

namespace fs = std::filesystem;
using namespace road;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

long CpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(text.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::atol(field.c_str());
    if (i == 15) stime = std::atol(field.c_str());
  }
  return utime + stime;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

std::string List(const std::vector<double>& v) {
  std::string text;
  char one[32];
  for (double x : v) {
    std::snprintf(one, sizeof one, "%s%.3f", text.empty() ? "" : " ", x);
    text += one;
  }
  return text;
}

/// With START_COMPARE_PROFILE set, perf recording every thread on the cores
/// this process may run on, begun a moment before the start it records;
/// else -1.
pid_t StartProfile() {
  const char* profile = std::getenv("START_COMPARE_PROFILE");
  if (profile == nullptr || *profile == '\0') return -1;
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  if (sched_getaffinity(0, sizeof cpus, &cpus) != 0) return -1;
  std::string list;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &cpus)) list += (list.empty() ? "" : ",") + std::to_string(cpu);
  const pid_t perf = fork();
  if (perf == 0) {
    const char* graph = std::getenv("START_COMPARE_CALL_GRAPH");
    const std::string callGraph = std::string("--call-graph=") + (graph && *graph ? graph : "fp");
    execlp("perf", "perf", "record", callGraph.c_str(), "-q", "-a", "-C", list.c_str(), "-o", profile, "--",
           "sleep", "60", static_cast<char*>(nullptr));
    _exit(127);
  }
  // perf has opened its events once it has had a moment.
  if (perf > 0) std::this_thread::sleep_for(std::chrono::milliseconds(500));
  return perf;
}

/// Stops the recording StartProfile began and waits until its file is written.
void EndProfile(pid_t perf) {
  if (perf <= 0) return;
  kill(perf, SIGINT);
  waitpid(perf, nullptr, 0);
}

} // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  if (count < 5 || runs < 1) {
    std::fprintf(stderr, "usage: start-compare [COUNT (at least 5) [RUNS]]\n");
    return 2;
  }
  std::string patternPath = std::string(KELVRA_BENCH_DIR) + "/start-compare.XXXXXX";
  char* pattern = patternPath.data();
  if (mkdtemp(pattern) == nullptr) return 1;
  const std::string root = pattern;
  int status = 0;
  try {
    Display display(root + "/x", 1600, 1000, WindowManager::None);
    Desk desk(display);
    Home home(root + "/user");
    SkipFirstStartQuestion(home);
    const std::string folder = root + "/Pictures";
    fs::create_directories(folder);
    MakePhoto(root + "/seed.jpg", Rgb{128, 128, 128}, 96, 64);
    for (int i = 0; i < count - 4; ++i)
      fs::copy_file(root + "/seed.jpg", folder + "/view-" + std::to_string(100000 + i) + ".jpg");
    std::vector<Photo> first;
    for (int i = 0; i < 4; ++i) {
      const std::string name = "beach-" + std::to_string(i + 1) + ".jpg";
      MakePhoto(folder + "/" + name, SignatureColours()[i], 96, 64, i + 1);
      first.push_back(Photo{name, folder + "/" + name, SignatureColours()[i], ""});
    }

    {
      Kelvra kelvra(desk, home, folder, root + "/first.log");
      kelvra.Resize(1200, 760);
      const long tick = sysconf(_SC_CLK_TCK);
      for (int i = 0; i < 300; ++i) {
        const long before = CpuTicks(kelvra.Prog().Pid());
        std::this_thread::sleep_for(std::chrono::seconds(2));
        if ((CpuTicks(kelvra.Prog().Pid()) - before) * 1000 / tick < 100) break;
      }
      kelvra.Quit();
    }

    // With a baseline, its starts and this build's take turns.
    const char* baselineFolder = std::getenv("START_COMPARE_BASELINE");
    const bool baseline = baselineFolder && *baselineFolder;
    const char* ownFolder = std::getenv("KELVRA_ROAD_BIN");
    const std::string own = ownFolder ? ownFolder : "";
    std::vector<double> window, sorted, baseWindow, baseSorted;
    for (int turn = 0; turn < (baseline ? 2 * runs : runs); ++turn) {
      const bool base = baseline && turn % 2 == 0;
      const int run = baseline ? turn / 2 : turn;
      if (base)
        setenv("KELVRA_ROAD_BIN", baselineFolder, 1);
      else if (own.empty())
        unsetenv("KELVRA_ROAD_BIN");
      else
        setenv("KELVRA_ROAD_BIN", own.c_str(), 1);
      const pid_t perf = !base && run == runs - 1 ? StartProfile() : -1;
      const Clock::time_point start = Clock::now();
      Kelvra kelvra(desk, home, folder, root + "/run.log");
      (base ? baseWindow : window).push_back(Seconds(Clock::now() - start));
      const bool shown = WaitUntil([&] { return kelvra.InReadingOrder(first); }, std::chrono::seconds(120),
                                   std::chrono::milliseconds(4));
      if (shown) (base ? baseSorted : sorted).push_back(Seconds(Clock::now() - start));
      EndProfile(perf);
      if (!shown) {
        std::fprintf(stderr, "start-compare: no sorted first screen within 120 s\n");
        status = 1;
        break;
      }
      kelvra.Quit();
    }
    if (!sorted.empty()) {
      std::ifstream load("/proc/loadavg");
      std::string l1, l5, l15;
      load >> l1 >> l5 >> l15;
      std::printf("start-compare: %d cached photos, %zu starts, load %s %s %s\n", count, sorted.size(),
                  l1.c_str(), l5.c_str(), l15.c_str());
      std::printf("  window shown        median %.3f s (%s)\n", Median(window), List(window).c_str());
      std::printf("  sorted first screen median %.3f s (%s; goal: at most 0.5 s)\n", Median(sorted),
                  List(sorted).c_str());
      if (!baseSorted.empty()) {
        std::printf("  baseline window     median %.3f s (%s)\n", Median(baseWindow), List(baseWindow).c_str());
        std::printf("  baseline sorted     median %.3f s (%s); this build / baseline %.3f\n", Median(baseSorted),
                    List(baseSorted).c_str(), Median(sorted) / Median(baseSorted));
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "start-compare: %s\n", e.what());
    status = 1;
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  return status;
}

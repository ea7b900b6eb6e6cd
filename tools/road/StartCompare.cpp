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
// order (the screen looked at as often as it can be grabbed). Prints the
// medians and the load; everything written is removed at the end.
//
// With START_COMPARE_PROFILE set to a file name, perf records the last
// start's threads from its window on, for 8 s, into that file.
//
// Usage: start-compare [COUNT [RUNS]]  (defaults 10,000 and 3)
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

} // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  if (count < 5 || runs < 1) {
    std::fprintf(stderr, "usage: start-compare [COUNT (at least 5) [RUNS]]\n");
    return 2;
  }
  char pattern[] = "/tmp/start-compare.XXXXXX";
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

    std::vector<double> window, sorted;
    for (int run = 0; run < runs; ++run) {
      const Clock::time_point start = Clock::now();
      Kelvra kelvra(desk, home, folder, root + "/run.log");
      window.push_back(Seconds(Clock::now() - start));
      pid_t perf = -1;
      if (const char* profile = std::getenv("START_COMPARE_PROFILE"); profile && run == runs - 1) {
        perf = fork();
        if (perf == 0) {
          const std::string pid = std::to_string(kelvra.Prog().Pid());
          execlp("perf", "perf", "record", "-g", "-q", "-o", profile, "-p", pid.c_str(), "--", "sleep", "8",
                 static_cast<char*>(nullptr));
          _exit(127);
        }
      }
      if (!WaitUntil([&] { return kelvra.InReadingOrder(first); }, std::chrono::seconds(120),
                     std::chrono::milliseconds(1))) {
        std::fprintf(stderr, "start-compare: no sorted first screen within 120 s\n");
        status = 1;
        break;
      }
      sorted.push_back(Seconds(Clock::now() - start));
      if (perf > 0) waitpid(perf, nullptr, 0);
      kelvra.Quit();
    }
    if (!sorted.empty()) {
      std::ifstream load("/proc/loadavg");
      std::string l1, l5, l15;
      load >> l1 >> l5 >> l15;
      std::printf("start-compare: %d cached photos, %zu starts, load %s %s %s\n", count, sorted.size(),
                  l1.c_str(), l5.c_str(), l15.c_str());
      std::printf("  window shown        median %.3f s\n", Median(window));
      std::printf("  sorted first screen median %.3f s (goal: at most 0.5 s)\n", Median(sorted));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "start-compare: %s\n", e.what());
    status = 1;
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  return status;
}

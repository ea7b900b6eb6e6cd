// MainRoadCompare.cpp - a folder of photos opened through a started core,
// beside vipsthumbnail.
//
// The photos are the 24-megapixel JPEGs of cachebuild-compare
// (bench/cachebuild-files); those missing are made here the same way
// (ImageMagick and cjpeg), and the first COUNT are linked into
// bench/mainroad-files.
//
// Usage: mainroad-compare [COUNT [N [ROUNDS]]]; COUNT defaults to 1,000, N to
// the controller's threads, two: its first thread extracts the thumbnails
// (one job at a time, each picture decoded on that thread), its second
// loads cached images and writes the store updates (encoding the cached
// renditions), so more cores than two leave the core's side no faster.
//
// The N cores are the first N of those the benchmark itself may run on
// (so "taskset -c 2-7 mainroad-compare" runs both sides on core 2).
// ROUNDS (default 1, at most 9) repeats vips and run 1 in turn and compares
// their medians.
//
// Run 1, empty cache, in a child process pinned by taskset to N cores:
// start the core, list the
// folder, request every thumbnail and wait until each is good and every
// store update is written. Reference, pinned to the same N cores:
// "vipsthumbnail -s 256" of each file under xargs -P N with
// VIPS_CONCURRENCY=1. Run 2: a second process on that cache lists with
// every thumbnail good.
//
// Printed: both times, run 1 / vips (goal at most 0.5), run 1 / run 2
// (goal at least 20) and run 2's decode count.
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchPhotos.h"
#include "core/fs/FileSystemExtension.h"
#include "core/nodes/Infoset.h"
#include "core/cache/CacheElement.h"
#include "core/cache/KelvraNode.h"
#include "core/startup/CoreStartup.h"
#include "formats/jpeg/DexJPEG.h"
#include "framework/runtime/CProcess.h"
#include "platform/loop/PlatLoop.h"

namespace {

using namespace KelvraCore;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr unsigned kControllerThreads = 2; // extraction; loads and store updates

std::string BenchDir() { return KELVRA_BENCH_DIR; }
std::string Source() { return BenchDir() + "/cachebuild-files"; }
std::string Folder() { return BenchDir() + "/mainroad-files"; }
using benchphotos::FileName;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
int Run(const std::string& command) { return std::system(command.c_str()); }

/// The program's process object, made as the program makes it: after a
/// turn of the main loop. The core's messages for the main thread (a
/// movie's frame, a library's start) are served through it.
std::unique_ptr<Tarvo::CProcess> gProcess;

/// One turn of the main loop instead of a sleep: the process's queued
/// events (the core's messages among them), then the loop's timers for at
/// most seconds. A posted event ends the wait early.
void Pump(double seconds = 0.001) {
  const unsigned long noWait = Tarvo::CProcess::kExecuteNoWait | Tarvo::CProcess::kExecuteNoMouse;
  for (int n = 0; n < 100 && gProcess->Pending(); ++n)
    gProcess->Execute(noWait);
  plat::RunCurrentEventLoop(seconds);
}

/// The main loop's turn while the core extracts: an idle main thread
/// waking every millisecond would take a single core's time from the
/// controller's threads. A photo takes tens of milliseconds.
constexpr double kExtractionTurn = 0.01;

/// Lists the folder and waits for every child's good thumbnail and the
/// store's writes; prints seconds, thumbnails and decodes.
int RunOurs(const std::string& folder, const std::string& cache) {
  ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  plat::RunCurrentEventLoop(plat::kEventDurationNoWait);
  gProcess = std::make_unique<Tarvo::CProcess>();
  const auto start = Clock::now();
  if (!StartCore()) {
    std::fprintf(stderr, "the core did not start\n");
    return 1;
  }
  const double started = Seconds(Clock::now() - start);
  const Tarvo::CString uri = MakeFileSystemUri(Tarvo::CString::FromUTF8(folder));
  KelvraNodeRef node;
  while (!(node = KelvraNode::GetNode(uri)))
    Pump();
  node->RequestInfoset(kChildrenInfoset, kPriorityHigh, kLevelUnlimited);
  NodeList children;
  for (bool complete = false; !complete;) {
    node->GetChildren(&children, &complete, CallbackRef(), kPriorityHigh, kLevelUnlimited);
    if (!complete)
      Pump();
  }
  const double listed = Seconds(Clock::now() - start);
  for (const auto& child : children)
    child->RequestInfoset(kThumbnailInfoset, kPriorityNormal, kLevelUnlimited);
  int good = 0;
  for (const auto& child : children) {
    while (child->GetInfosetStatus(kThumbnailInfoset) != kStatusGood)
      Pump(kExtractionTurn);
    ++good;
  }
  const double thumbnailed = Seconds(Clock::now() - start);
  while (PendingStoreUpdates() > 0)
    Pump(kExtractionTurn);
  FlushStoreUpdates();
  const double seconds = Seconds(Clock::now() - start);
  std::printf("seconds %.3f thumbnails %d decodes %llu\n", seconds, good,
              static_cast<unsigned long long>(DexJPEGDecodeCount()));
  std::fflush(stdout);
  std::fprintf(stderr, "started %.3f s, listed %.3f s, thumbnails good %.3f s, stored %.3f s\n", started,
               listed, thumbnailed, seconds);
  StopCore();
  std::exit(0); // the embedded server ends at exit and closes its tables
}

/// The first n processors this process may run on, as a taskset list, so
/// that a run pinned by its caller keeps its children on the same cores.
std::string CoreList(unsigned n) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  std::string list;
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0)
    for (unsigned cpu = 0; cpu < CPU_SETSIZE && n > 0; ++cpu)
      if (CPU_ISSET(cpu, &allowed)) {
        if (!list.empty())
          list += ',';
        list += std::to_string(cpu);
        --n;
      }
  return list.empty() ? "0" : list;
}

struct OursResult {
  double seconds = -1;
  int thumbnails = 0;
  unsigned long long decodes = 0;
};

OursResult TimeOurs(const std::string& self, const std::string& cache, unsigned cores) {
  const std::string out = BenchDir() + "/mainroad-ours.txt";
  OursResult result;
  if (Run("taskset -c " + CoreList(cores) + " '" + self + "' --ours '" + Folder() + "' '" +
          cache + "' > '" + out + "'") != 0)
    return result;
  std::ifstream in(out);
  std::string word;
  in >> word >> result.seconds >> word >> result.thumbnails >> word >> result.decodes;
  return result;
}

double TimeVips(unsigned cores) {
  const std::string out = BenchDir() + "/mainroad-vips";
  fs::remove_all(out);
  fs::create_directories(out);
  const auto start = Clock::now();
  const int rc = Run("ls '" + Folder() + "'/IMG_*.jpg | VIPS_CONCURRENCY=1 taskset -c " +
                     CoreList(cores) + " xargs -P " + std::to_string(cores) +
                     " -n 1 vipsthumbnail -s 256 -o '" + out + "/%s.jpg[Q=90]'");
  const double seconds = Seconds(Clock::now() - start);
  return rc == 0 ? seconds : -1;
}

/// The median of times (the mean of the middle two for an even count); -1
/// when a run failed.
double Median(std::vector<double> times) {
  if (times.empty() || *std::min_element(times.begin(), times.end()) < 0)
    return -1;
  std::sort(times.begin(), times.end());
  const size_t half = times.size() / 2;
  return times.size() % 2 ? times[half] : (times[half - 1] + times[half]) / 2;
}

} // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::string(argv[1]) == "--ours")
    return RunOurs(argv[2], argv[3]);
  const int count = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 1000;
  const unsigned all = std::max(1u, std::thread::hardware_concurrency());
  const unsigned cores = argc >= 3 ? std::clamp(unsigned(std::max(1, std::atoi(argv[2]))), 1u, all) : kControllerThreads;
  const int rounds = argc >= 4 ? std::clamp(std::atoi(argv[3]), 1, 9) : 1;
  if (!benchphotos::MakeMissingPhotos(Source(), count))
    return 1;
  fs::remove_all(Folder());
  fs::create_directories(Folder());
  for (int n = 0; n < count; ++n)
    fs::create_hard_link(Source() + "/" + FileName(n), Folder() + "/" + FileName(n));
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string cache = BenchDir() + "/mainroad-cache";
  // Rounds of vips and run 1 in turn, so that a change in the machine's
  // load falls on both sides; the medians are compared.
  std::vector<double> vipsTimes, oursTimes;
  OursResult first;
  for (int round = 1; round <= rounds; ++round) {
    fs::remove_all(cache);
    vipsTimes.push_back(TimeVips(cores));
    first = TimeOurs(self, cache, cores);
    oursTimes.push_back(first.seconds);
    if (rounds > 1)
      std::printf("MainRoad/%d photos/%u cores: round %d: run 1 %.2f s, vips %.2f s, ratio %.3f\n", count,
                  cores, round, first.seconds, vipsTimes.back(),
                  vipsTimes.back() > 0 && first.seconds > 0 ? first.seconds / vipsTimes.back() : -1.0);
    std::fflush(stdout);
  }
  const double vips = Median(vipsTimes);
  first.seconds = Median(oursTimes);
  const OursResult second = TimeOurs(self, cache, cores);
  std::printf("MainRoad/%d photos/%u cores: run 1 %.2f s (%d thumbnails), vips %.2f s, "
              "run 1 / vips %.3f (goal <= 0.5)%s\n",
              count, cores, first.seconds, first.thumbnails, vips,
              vips > 0 && first.seconds > 0 ? first.seconds / vips : -1.0,
              rounds > 1 ? ", medians" : "");
  std::printf("MainRoad/%d photos: run 2 %.3f s (%d thumbnails, %llu decodes), "
              "run 1 / run 2 %.1f (goal >= 20)\n",
              count, second.seconds, second.thumbnails, second.decodes,
              first.seconds > 0 && second.seconds > 0 ? first.seconds / second.seconds : -1.0);
  return 0;
}

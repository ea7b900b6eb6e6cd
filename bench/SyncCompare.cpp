// SyncCompare.cpp - a search through folders the cache does not know,
// beside find(1).
//
// The photos are the 24-megapixel JPEGs of cachebuild-compare
// (bench/cachebuild-files); those missing are made here the same way
// (ImageMagick and cjpeg). A tree of COUNT of them, bench/sync-tree, ten
// folders per year folder and 100 photos per folder, links its n-th file
// to photo n % PHOTOS, so a disk without room for COUNT photos (5,000 are
// about 30 GB) still holds a tree of COUNT photo files.
//
// Usage: sync-compare [COUNT [ROUNDS [PHOTOS]]]; COUNT defaults to 5,000,
// ROUNDS to 2 and PHOTOS to COUNT.
//
// Ours, each round in a child process with an empty cache of its own: start
// the core, make the tree's recursive search "file name contains .jpg"
// that includes folders not in the cache, and request its children: the
// cache search finds nothing, then the synchronisation walks the tree
// depth first, writes each item's record and publishes the folder's
// matches. Timed from the first request to the first child published and
// to the search's end with every photo found. Reference, on the same
// tree in the same run: "find TREE -name '*.jpg'", warmed once, then
// timed, best of five.
//
// Printed: the best round of each, whole walk / find (goal at most 5) and
// the first batch (goal within 0.5 s), with the load average before and
// after.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchPhotos.h"
#include "core/extensions/fs/FileSystemExtension.h"
#include "core/nodes/Infoset.h"
#include "core/nodes/MessageData.h"
#include "core/nodes/cache/CacheElement.h"
#include "core/nodes/cache/ChildrenInfoset.h"
#include "core/nodes/cache/InfosetStatus.h"
#include "core/nodes/cache/KelvraNode.h"
#include "core/search/query/SearchSpecification.h"
#include "core/services/KelvraController.h"
#include "core/startup/CoreStartup.h"
#include "framework/runtime/CProcess.h"
#include "platform/loop/PlatLoop.h"

namespace {

using namespace KelvraCore;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Tarvo::CString;

constexpr int kPerFolder = 100;
constexpr int kFoldersPerYear = 10;

std::string BenchDir() { return KELVRA_BENCH_DIR; }
std::string Source() { return BenchDir() + "/cachebuild-files"; }
std::string Tree() { return BenchDir() + "/sync-tree"; }
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::atomic<bool> gMainThreadRequest{false};

void Receive(int32_t kind, const boost::shared_ptr<MessageData>&) {
  if (kind == kAppMessageMainThreadRequest)
    gMainThreadRequest = true;
}

/// One turn of the main loop, as the program serves the core between turns.
void Pump(Tarvo::CProcess& process) {
  if (gMainThreadRequest.exchange(false))
    ServeMainThreadRequest();
  for (int n = 0; n < 100 && process.Pending(); ++n)
    process.Execute(Tarvo::CProcess::kExecuteNoWait | Tarvo::CProcess::kExecuteNoMouse);
  plat::RunCurrentEventLoop(0.001);
}

/// One round in this process: prints "first F whole W found N" and exits.
int RunOurs(const std::string& tree, const std::string& cache) {
  ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  plat::RunCurrentEventLoop(plat::kEventDurationNoWait);
  Tarvo::CProcess process;
  SetApplicationMessageCallback(Receive);
  if (!StartCore()) {
    std::fprintf(stderr, "the core did not start\n");
    return 1;
  }
  const CString uri = MakeFileSystemUri(CString::FromUTF8(tree));
  KelvraNodeRef target;
  while (!(target = KelvraNode::GetNode(uri)))
    Pump(process);
  SearchSpecification search;
  search.conditionList.push_back({CString("filename"), 8, CString(".jpg"), CString()});
  search.scopeSpecifiers.push_back(CString("recursive"));
  search.scopeSpecifiers.push_back(CString("includeNonIndexed"));
  const KelvraNodeRef node = target->GetSearchNode(search);
  if (!node) {
    std::fprintf(stderr, "no search node\n");
    return 1;
  }
  CacheElementRef element = node->GetCacheElement();
  const auto state = [&](int32_t& count) {
    Tarvo::CMutexLocker hold(element->GetLock());
    const auto children = element->GetChildrenInfoset();
    count = children ? children->GetChildCount() : 0;
    return element->GetChildrenCookie().UTF8String();
  };
  const auto start = Clock::now();
  node->RequestInfoset(kChildrenInfoset, kPriorityHigh, kLevelUnlimited);
  bool syncing = false;
  double first = -1;
  int32_t found = 0;
  for (;;) {
    Pump(process);
    const std::string cookie = state(found);
    if (found > 0 && first < 0)
      first = Seconds(Clock::now() - start);
    if (!syncing && cookie == "sync-cache-and-search") {
      // The cache search is over; the synchronisation comes next.
      syncing = true;
      node->RequestInfoset(kChildrenInfoset, kPriorityHigh, kLevelUnlimited);
    } else if (syncing && cookie != "sync-cache-and-search" &&
               node->GetInfosetStatus(kChildrenInfoset) == kStatusGood) {
      break;
    }
  }
  const double whole = Seconds(Clock::now() - start);
  std::printf("first %.4f whole %.4f found %d\n", first, whole, static_cast<int>(found));
  std::fflush(stdout);
  element.reset();
  StopCore();
  std::exit(0); // the embedded server ends at exit and closes its tables
}

struct Ours {
  double first = -1, whole = -1;
  int found = 0;
};

Ours TimeOurs(const std::string& self, int round) {
  const std::string cache = BenchDir() + "/sync-cache";
  const std::string out = BenchDir() + "/sync-ours.txt";
  fs::remove_all(cache);
  fs::create_directories(cache);
  Ours result;
  if (std::system(("'" + self + "' --ours '" + Tree() + "' '" + cache + "' > '" + out + "'").c_str()) != 0) {
    std::fprintf(stderr, "round %d failed\n", round);
    return result;
  }
  std::ifstream in(out);
  std::string word;
  in >> word >> result.first >> word >> result.whole >> word >> result.found;
  fs::remove_all(cache);
  return result;
}

double TimeFind() {
  const auto start = Clock::now();
  const int rc = std::system(("find '" + Tree() + "' -name '*.jpg' > /dev/null").c_str());
  return rc == 0 ? Seconds(Clock::now() - start) : -1;
}

void PrintLoad(const char* when) {
  double load[3] = {0, 0, 0};
  if (::getloadavg(load, 3) == 3)
    std::printf("load average %s: %.2f %.2f %.2f\n", when, load[0], load[1], load[2]);
}

} // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::string(argv[1]) == "--ours")
    return RunOurs(argv[2], argv[3]);
  const int count = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 5000;
  const int rounds = argc >= 3 ? std::max(1, std::atoi(argv[2])) : 2;
  const int photos = argc >= 4 ? std::clamp(std::atoi(argv[3]), 1, count) : count;
  if (!benchphotos::MakeMissingPhotos(Source(), photos))
    return 1;
  fs::remove_all(Tree());
  for (int n = 0; n < count; ++n) {
    const int folder = n / kPerFolder;
    const fs::path dir = fs::path(Tree()) / ("Year-" + std::to_string(2000 + folder / kFoldersPerYear)) /
                         ("Roll-" + std::to_string(folder));
    fs::create_directories(dir);
    fs::create_hard_link(Source() + "/" + benchphotos::FileName(n % photos), dir / benchphotos::FileName(n));
  }
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  PrintLoad("before");
  TimeFind(); // warms the directory entries for both sides
  double find = -1;
  for (int i = 0; i < 5; ++i) {
    const double t = TimeFind();
    if (t > 0 && (find < 0 || t < find))
      find = t;
  }
  Ours best;
  for (int round = 0; round < rounds; ++round) {
    const Ours ours = TimeOurs(self, round);
    std::printf("round %d: first batch %.3f s, whole %.3f s, %d found\n", round + 1, ours.first, ours.whole,
                ours.found);
    if (ours.whole > 0 && (best.whole < 0 || ours.whole < best.whole))
      best = ours;
  }
  PrintLoad("after");
  std::printf("SyncCompare/%d photo files (%d photos): whole walk %.3f s (%d found), find %.4f s, ratio %.1f (goal <= 5); "
              "first batch %.3f s (goal <= 0.5)\n",
              count, photos, best.whole, best.found, find, best.whole > 0 && find > 0 ? best.whole / find : -1.0,
              best.first);
  return best.found == count ? 0 : 1;
}

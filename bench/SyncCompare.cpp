// SyncCompare.cpp - a search through folders the cache does not know,
// beside the same rows written by the embedded server's bare client and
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
// Both sides do the same work: walk the tree depth first, list each folder
// and read each item's status (statx), write each item's new record
// (folders' and photos' alike, the same 28 values of the same rows) into
// an empty store of the same tables, indexes and server settings, a
// folder's rows in statements of up to 64 rows, and publish a folder's
// matches once its rows are written.
//
// Ours, each round in a child process with an empty cache of its own: start
// the core, make the tree's recursive search "file name contains .jpg"
// that includes folders not in the cache, and request its children: the
// cache search finds nothing, then the synchronisation walks the tree
// depth first, writes each item's record and publishes the folder's
// matches. Timed from the first request to the first child published and
// to the search's end with every photo found. The search node's children
// notices end the main loop's wait at once, as a window's posted notice
// would (one wake-up for the notices that came before the loop looked
// again, not one for each child), so that the search is asked again as
// soon as the cache search is over and its end is stamped when the notice
// that the list is complete came, not at the next turn of a 1 ms poll:
// ours is timed by its own events as the bare client is by its own return.
//
// The bare client (SyncBareClient.cpp), each round in a child process with
// an empty data folder of its own: the embedded server started with the
// store's own options (EmbeddedServer::StartOptions), the store's database
// and tables made from its schema text and its session set as the store
// sets it; then, timed from the walk's start, the walk through readdir and
// statx, each folder's rows bound to the store's own insert of several
// records (SqlStatements::MultiInsertText) for 64 rows (the rest in one
// more statement), and the names matched in
// memory. No class of ours writes a row. The rows both sides wrote in the
// last round are compared (all but their ids and times): the run fails
// when they differ.
//
// Reference, on the same tree in the same run: "find TREE -name '*.jpg'",
// warmed once, then timed, best of five.
//
// Rounds alternate which side goes first. Printed: each round, then the
// median and best round of each side, ours over the bare client's (goal
// at most 1.5) and over find's, and our first batch (goal within 0.5 s),
// with the load average before and after.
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
#include "bench/SyncBareClient.h"
#include "core/fs/FileSystemExtension.h"
#include "core/nodes/Infoset.h"
#include "core/nodes/MessageData.h"
#include "core/cache/CacheElement.h"
#include "core/cache/ChildrenInfoset.h"
#include "core/cache/InfosetStatus.h"
#include "core/cache/KelvraNode.h"
#include "core/query/SearchSpecification.h"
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
/// A children notice of the search node came since the main loop last looked.
std::atomic<bool> gNotice{false};
/// When the last "complete" notice since the synchronisation was asked for
/// came (steady clock ticks; 0 before).
std::atomic<Clock::rep> gCompleteAt{0};

void Receive(int32_t kind, const boost::shared_ptr<MessageData>&) {
  if (kind == kAppMessageMainThreadRequest) {
    gMainThreadRequest = true;
    plat::QuitEventLoop(plat::GetMainEventLoop());
  }
}

/// The search node's children notices, on the thread that made them.
void OnChildrenNotice(int32_t, int32_t, const NoticeRef& notice, const UserDataRef&) {
  const Clock::rep now = Clock::now().time_since_epoch().count();
  if (const auto* change = dynamic_cast<const CacheMessageData*>(notice.get()))
    if (change->GetChangeKind() == kChangeChildrenComplete)
      gCompleteAt.store(now);
  // One wake-up for the notices that came since the main loop last looked,
  // as the program's posts wait for a wake-up already due.
  if (!gNotice.exchange(true))
    plat::QuitEventLoop(plat::GetMainEventLoop());
}

/// One turn of the main loop, as the program serves the core between turns;
/// it waits up to 1 ms unless a notice came meanwhile (a notice during the
/// wait ends it).
void Pump(Tarvo::CProcess& process) {
  if (gMainThreadRequest.exchange(false))
    ServeMainThreadRequest();
  for (int n = 0; n < 100 && process.Pending(); ++n)
    process.Execute(Tarvo::CProcess::kExecuteNoWait | Tarvo::CProcess::kExecuteNoMouse);
  if (!gNotice.exchange(false) && !gMainThreadRequest.load())
    plat::RunCurrentEventLoop(0.001);
}

double SecondsAt(Clock::rep ticks, Clock::time_point start) {
  return Seconds(Clock::time_point(Clock::duration(ticks)) - start);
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
  node->AddChildrenCallback(MakeCallback(&OnChildrenNotice, UserDataRef()));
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
      gCompleteAt.store(0);
      node->RequestInfoset(kChildrenInfoset, kPriorityHigh, kLevelUnlimited);
    } else if (syncing && cookie != "sync-cache-and-search" &&
               node->GetInfosetStatus(kChildrenInfoset) == kStatusGood) {
      break;
    }
  }
  const Clock::rep completeAt = gCompleteAt.load();
  const double whole = completeAt ? SecondsAt(completeAt, start) : Seconds(Clock::now() - start);
  std::printf("first %.4f whole %.4f found %d\n", first, whole, static_cast<int>(found));
  std::fflush(stdout);
  element.reset();
  StopCore();
  std::exit(0); // the embedded server ends at exit and closes its tables
}

struct Round {
  double first = -1, whole = -1;
  int found = 0;
};

std::string CacheOf(const std::string& mode) { return BenchDir() + "/sync-cache" + mode; }

/// One round of a side ("ours" or "bare") in a child process; its cache
/// folder stays until the side's next round.
Round TimeRound(const std::string& self, const std::string& mode, int round) {
  const std::string cache = CacheOf(mode);
  const std::string out = BenchDir() + "/sync-" + mode + ".txt";
  fs::remove_all(cache);
  fs::create_directories(cache);
  Round result;
  if (std::system(("'" + self + "' --" + mode + " '" + Tree() + "' '" + cache + "' > '" + out + "'").c_str()) != 0) {
    std::fprintf(stderr, "round %d (%s) failed\n", round, mode.c_str());
    return result;
  }
  std::ifstream in(out);
  std::string word;
  in >> word >> result.first >> word >> result.whole >> word >> result.found;
  return result;
}

/// The rows of the tree's items in the data folder, without their ids, sorted.
std::vector<std::string> TreeRows(const std::string& self, const std::string& data) {
  const std::string out = BenchDir() + "/sync-rows.txt";
  std::vector<std::string> rows;
  if (std::system(("'" + self + "' --rows '" + data + "' > '" + out + "'").c_str()) != 0)
    return rows;
  const std::string inTree = "kelvra:fs:file://" + Tree() + "/";
  std::ifstream in(out);
  for (std::string line; std::getline(in, line);) {
    const size_t tab = line.find('\t');
    if (tab != std::string::npos && line.compare(tab + 1, inTree.size(), inTree) == 0)
      rows.push_back(line.substr(tab + 1));
  }
  fs::remove(out);
  std::sort(rows.begin(), rows.end());
  return rows;
}

double Median(std::vector<double> values) {
  if (values.empty())
    return -1;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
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
  if (argc >= 4 && std::string(argv[1]) == "--bare")
    return syncbare::RunReference(argv[2], argv[3]);
  if (argc >= 3 && std::string(argv[1]) == "--rows")
    return syncbare::PrintRows(argv[2]);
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
  Round bestOurs, bestBare;
  std::vector<double> ours, bare;
  bool allFound = true;
  for (int round = 0; round < rounds; ++round) {
    for (int turn = 0; turn < 2; ++turn) {
      const bool oursNow = (turn == 0) == (round % 2 == 0);
      const Round r = TimeRound(self, oursNow ? "ours" : "bare", round + 1);
      std::printf("round %d, %s: first batch %.4f s, whole %.4f s, %d found\n", round + 1,
                  oursNow ? "ours" : "bare client", r.first, r.whole, r.found);
      allFound = allFound && r.found == count;
      Round& best = oursNow ? bestOurs : bestBare;
      (oursNow ? ours : bare).push_back(r.whole);
      if (r.whole > 0 && (best.whole < 0 || r.whole < best.whole))
        best = r;
    }
  }
  PrintLoad("after");
  const std::vector<std::string> oursRows = TreeRows(self, CacheOf("ours") + "/kelvra/Cache/data");
  const std::vector<std::string> bareRows = TreeRows(self, CacheOf("bare") + "/data");
  const bool alike = !oursRows.empty() && oursRows == bareRows;
  std::printf("rows of the tree's items: ours %zu, bare client %zu, %s\n", oursRows.size(), bareRows.size(),
              alike ? "alike" : "NOT ALIKE");
  fs::remove_all(CacheOf("ours"));
  fs::remove_all(CacheOf("bare"));
  const double medianOurs = Median(ours), medianBare = Median(bare);
  std::printf("SyncCompare/%d photo files (%d photos): whole walk median %.4f s (best %.4f), bare client "
              "median %.4f s (best %.4f), ratio %.2f (best %.2f, goal <= 1.5); find %.4f s, ratio %.1f; "
              "first batch %.3f s (goal <= 0.5)\n",
              count, photos, medianOurs, bestOurs.whole, medianBare, bestBare.whole,
              medianOurs > 0 && medianBare > 0 ? medianOurs / medianBare : -1.0,
              bestOurs.whole > 0 && bestBare.whole > 0 ? bestOurs.whole / bestBare.whole : -1.0, find,
              bestOurs.whole > 0 && find > 0 ? bestOurs.whole / find : -1.0, bestOurs.first);
  return allFound && alike ? 0 : 1;
}

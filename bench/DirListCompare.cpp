// DirListCompare.cpp - folder listings beside find(1).
//
// One folder of 10,000 empty files, made once in a private temporary
// folder and listed once before timing so the kernel's caches are warm.
// Ours lists it synchronously (GetNext until -1417) and asynchronously on
// the enumeration thread (from construction to the class-2 notice); the
// reference is `find DIR -maxdepth 1 -printf '%y %T@ %f\n'` with its output
// read through a pipe, which reads the same type and date of every entry.
// Both sides read the folder with getdents64 and each entry's status with
// one stat call from the open folder (statx for ours, newfstatat for
// find), from a warm cache; ours reads the statuses of the next batch on a
// reader thread while the current one is handed out.
//
// find runs in a child process and the asynchronous listing on another
// thread, so the shared main's CPU-time ratio does not compare them; this
// file prints its own ratios of wall-clock time per listing at exit.
#include "CompareMain.h"

#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <map>
#include <mutex>
#include <string>

#include <boost/make_shared.hpp>

#include "common/ZFileSpec.h"
#include "core/nodes/Callback.h"
#include "core/services/DirEnumerate.h"

namespace {

constexpr int kFiles = 10000;

/// Mean wall-clock seconds per listing, by side, printed as ratios at exit.
struct WallTimes {
  std::map<std::string, std::pair<double, long>> seconds; // total, count
  void Add(const std::string& side, double s) {
    auto& [total, count] = seconds[side];
    total += s;
    ++count;
  }
  double Mean(const std::string& side) {
    auto it = seconds.find(side);
    return it == seconds.end() || it->second.second == 0 ? 0 : it->second.first / double(it->second.second);
  }
  ~WallTimes() {
    const double find = Mean("find");
    if (find <= 0)
      return;
    std::printf("\n%-50s %10s\n", "case (wall clock per listing)", "ours/find");
    for (const char* side : {"sync", "async"})
      if (Mean(side) > 0)
        std::printf("list-10000-%-39s %10.3f   (%.2f ms against %.2f ms)\n", side, Mean(side) / find,
                    Mean(side) * 1e3, find * 1e3);
  }
};
WallTimes gWall;

template <typename F> void Timed(const char* side, benchmark::State& state, F&& body) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    body();
    gWall.Add(side, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

struct Folder {
  std::string path;
  Folder() {
    std::string namePath = std::string(KELVRA_BENCH_DIR) + "/kelvra-dirlist-XXXXXX";
    char* name = namePath.data();
    path = mkdtemp(name);
    for (int i = 0; i < kFiles; ++i) {
      const std::string file = path + "/IMG_" + std::to_string(10000 + i) + ".JPG";
      if (FILE* f = std::fopen(file.c_str(), "w"))
        std::fclose(f);
    }
  }
  ~Folder() { std::system(("rm -rf '" + path + "'").c_str()); }
};

const Folder& TheFolder() {
  static const Folder folder;
  return folder;
}

ZFileSpec FolderSpec() { return ZFileSpec(Tarvo::CString(TheFolder().path.c_str())); }

int ListSync() {
  KelvraCore::CDirEnumerateRef e(new KelvraCore::CDirEnumerate(FolderSpec(), false, false, false));
  ZFileSpec entry;
  int n = 0;
  while (e->GetNext(entry) == 0)
    ++n;
  return n;
}

struct Finished {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
};

void OnNotice(int32_t noticeClass, int32_t, const KelvraCore::NoticeRef&, const KelvraCore::UserDataRef& data) {
  if (noticeClass != KelvraCore::kDirEnumFinished)
    return;
  auto* f = static_cast<Finished*>(data.get());
  {
    std::lock_guard<std::mutex> lock(f->mutex);
    f->finished = true;
  }
  f->done.notify_one();
}

void ListAsync() {
  auto finished = boost::make_shared<Finished>();
  KelvraCore::CDirEnumerateRef e(new KelvraCore::CDirEnumerate(FolderSpec(), false, false, true));
  e->SetListener(KelvraCore::MakeCallback(OnNotice, finished));
  e->StartAsync();
  std::unique_lock<std::mutex> lock(finished->mutex);
  finished->done.wait(lock, [&] { return finished->finished; });
}

size_t RunFind() {
  const std::string command = "find '" + TheFolder().path + "' -maxdepth 1 -printf '%y %T@ %f\\n'";
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[65536];
  size_t total = 0, n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    total += n;
  pclose(pipe);
  return total;
}

void Warm() {
  static const bool warm = [] {
    if (ListSync() != kFiles)
      std::fprintf(stderr, "dirlist: the folder does not hold %d files\n", kFiles);
    RunFind();
    return true;
  }();
  (void)warm;
}

void BM_SyncOurs(benchmark::State& state) {
  Warm();
  Timed("sync", state, [] { benchmark::DoNotOptimize(ListSync()); });
}

void BM_AsyncOurs(benchmark::State& state) {
  Warm();
  Timed("async", state, [] { ListAsync(); });
}

void BM_Find(benchmark::State& state) {
  Warm();
  Timed("find", state, [] { benchmark::DoNotOptimize(RunFind()); });
}

} // namespace

BENCHMARK(BM_SyncOurs)->Name("list-10000-sync/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Find)->Name("list-10000-sync/reference")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AsyncOurs)->Name("list-10000-async/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Find)->Name("list-10000-async/reference")->Unit(benchmark::kMillisecond)->UseRealTime();

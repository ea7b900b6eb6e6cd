// FsListingCompare.cpp - a folder's Children infoset beside `ls -lU`.
//
// One folder of 10,000 empty files, made once in a private temporary
// folder and listed once before timing so the kernel's caches are warm.
// Ours lists it from the request to the good Children infoset: a model
// and an element for every child with its Immediate and Item infosets
// (name, dates, size, descriptors, hidden state, write access) and its
// provisional kind, on the enumeration thread. The reference is
// `ls -lU DIR` (long listing, unsorted) with its output read through a
// pipe, which reads the same attributes of every entry. Both sides read
// each entry's status and its extended attributes (ls asks two by name,
// ours lists their names) from a warm cache; ours also makes the model,
// the element and the node of every child with its infosets.
//
// The folder's element and its children are let go after each listing,
// on the enumeration thread; the next listing starts once that thread is
// idle, so that its time holds no part of the one before.
//
// ls runs in a child process and our listing on another thread, so this
// file prints its own ratio of wall-clock time per listing at exit.
#include "CompareMain.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>

#include <boost/make_shared.hpp>

#include "core/fs/FileSystemExtension.h"
#include "core/fs/FileSystemModel.h"
#include "core/nodes/InfosetDescriptions.h"
#include "core/cache/CacheElement.h"
#include "core/cache/ChildrenInfoset.h"
#include "core/cache/InfosetKinds.h"
#include "core/services/DirEnumerate.h"

namespace {

using KelvraCore::CacheElement;
using KelvraCore::CacheElementRef;
using KelvraCore::FileSystemModel;

/// 10,000 files; KELVRA_FSLIST_FILES sets another count (a small folder
/// for a system-call trace with stacks).
int FileCount() {
  static const int count = [] {
    const char* given = std::getenv("KELVRA_FSLIST_FILES");
    const int n = given ? std::atoi(given) : 0;
    return n > 0 ? n : 10000;
  }();
  return count;
}

struct WallTimes {
  std::map<std::string, std::pair<double, long>> seconds;
  void Add(const std::string& side, double s) {
    auto& [total, count] = seconds[side];
    total += s;
    ++count;
  }
  double Mean(const std::string& side) {
    auto it = seconds.find(side);
    return it == seconds.end() || it->second.second == 0
               ? 0
               : it->second.first / double(it->second.second);
  }
  ~WallTimes() {
    const double ls = Mean("ls");
    if (ls <= 0 || Mean("ours") <= 0)
      return;
    std::printf("\n%-50s %10s\n", "case (wall clock per listing)", "ours/ls");
    std::printf("%-50s %10.3f   (%.2f ms against %.2f ms)\n", "children-10000", Mean("ours") / ls,
                Mean("ours") * 1e3, ls * 1e3);
  }
};
WallTimes gWall;

struct Folder {
  std::string path;
  Folder() {
    std::string namePath = std::string(KELVRA_BENCH_DIR) + "/kelvra-fslist-XXXXXX";
    char* name = namePath.data();
    path = mkdtemp(name);
    for (int i = 0; i < FileCount(); ++i) {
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

void Setup() {
  static const bool done = [] {
    KelvraCore::MakeInfosetDescriptions();
    KelvraCore::RegisterFileSystemExtension();
    return true;
  }();
  (void)done;
}

/// Lists the folder to a good Children infoset; the time of that alone.
double ListOurs(size_t* children = nullptr) {
  const Tarvo::CString path = Tarvo::CString::FromUTF8(TheFolder().path);
  auto model = boost::make_shared<FileSystemModel>(ZFileSpec(path), KelvraCore::URL(), 0);
  CacheElementRef element = CacheElement::Create(KelvraCore::FileSystemExtension::Instance(),
                                                 KelvraCore::MakeFileSystemUri(path), model);
  element->SetInterest(true);
  const auto start = std::chrono::steady_clock::now();
  model->RegisterInterest(element);
  model->ComputeChildrenInfoset(element, 2);
  while (element->GetChildrenInfoset()->GetStatus() != 4)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (children)
    *children = size_t(element->GetChildrenInfoset()->GetChildCount());
  model->Terminate();
  element.reset();
  model.reset();
  while (KelvraCore::IsDirEnumerationThreadBusy())
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  return seconds;
}

size_t RunLs() {
  const std::string command = "ls -lU '" + TheFolder().path + "'";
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
    Setup();
    size_t children = 0;
    ListOurs(&children);
    if (children != size_t(FileCount()))
      std::fprintf(stderr, "fslist: %zu children, not %d\n", children, FileCount());
    RunLs();
    return true;
  }();
  (void)warm;
}

void BM_Ours(benchmark::State& state) {
  Warm();
  for (auto _ : state) {
    const double seconds = ListOurs();
    gWall.Add("ours", seconds);
    state.SetIterationTime(seconds);
  }
}

void BM_Ls(benchmark::State& state) {
  Warm();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(RunLs());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    gWall.Add("ls", seconds);
    state.SetIterationTime(seconds);
  }
}

} // namespace

BENCHMARK(BM_Ours)->Name("children-10000/ours")->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Ls)->Name("children-10000/reference")->Unit(benchmark::kMillisecond)->UseManualTime();

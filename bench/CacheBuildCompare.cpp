// CacheBuildCompare.cpp - building the cache of a folder of photos beside
// vipsthumbnail.
//
// Once per build tree, bench/cachebuild-files receives distinct photo-like
// 24-megapixel JPEGs (6000 x 4000): ImageMagick makes four grainy
// plasma-fractal scenes; each photo is one of them shifted and lightened
// by its own amounts, encoded by cjpeg -quality 90. The count is the first
// argument (default 1,000).
//
// Ours, in a child process pinned by taskset to N cores: the build-cache
// operator on the folder (thumbnails and previews, high quality, no
// export), timed from Start until the last store update is written (the
// node rows in the embedded store, the renditions as JPEG files of the
// image store's quality). The folder's children come from a listing that
// puts them into the node layer at once.
//
// The reference, pinned to the same N cores: for each file
// "vipsthumbnail -s 1024" and then "-s 256" of that output, both at
// Q=90, under xargs -P N.
//
// Usage: cachebuild-compare [COUNT [N ...]]: the runs are on N cores each,
// by default N = 2 and all cores.
//
// Printed: both times and ours / vips for each N; below 1 means we are
// faster.
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>

#include "bench/BenchPhotos.h"
#include "core/cachedb/SqlStore.h"
#include "core/cachedb/StoreServices.h"
#include "core/fs/FileSystemExtension.h"
#include "core/fs/FileSystemModel.h"
#include "core/nodes/Infoset.h"
#include "core/cache/CacheElement.h"
#include "core/cache/CachedImageFiles.h"
#include "core/cache/InfosetStatus.h"
#include "core/cache/KelvraNode.h"
#include "formats/pixels/Pixels.h"
#include "framework/files/CContainer.h"

namespace cachebuildbench {
struct BuildResult {
  unsigned processed = 0;
  int operationStatus = 0;
};
void StartController();
/// Runs the store updates still queued on the calling thread.
void RunQueuedStoreUpdates();
void StopController();
/// Starts the build-cache operator on root and waits until it completes.
BuildResult BuildCacheAndWait(const boost::shared_ptr<KelvraCore::KelvraNode>& root,
                              bool exportCache, bool fullsize, int32_t quality);
} // namespace cachebuildbench

namespace {

using namespace KelvraCore;
namespace fs = std::filesystem;

std::string BenchDir() { return KELVRA_BENCH_DIR; }
std::string Folder() { return BenchDir() + "/cachebuild-files"; }
std::string FilePath(int n) { return Folder() + "/" + benchphotos::FileName(n); }

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

int Run(const std::string& command) { return std::system(command.c_str()); }

/// The photos that are not there yet.
void MakeFiles(int count) {
  if (!benchphotos::MakeMissingPhotos(Folder(), count))
    std::exit(1);
}

// Ours, in the child process -------------------------------------------------------------

/// A file-system model whose folders list at once into the node layer.
class ListingModel : public FileSystemModel {
public:
  explicit ListingModel(const std::string& path)
      : FileSystemModel(ZFileSpec(Tarvo::CString::FromUTF8(path)), URL(), 0), fPath(path) {}

  void ComputeChildrenInfoset(const CacheElementRef& element, int32_t) override {
    element->SetChildrenStatus(InfosetStatus(Tarvo::CString("inProgress"), kStatusInProgress, 2));
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(fPath))
      if (entry.path().extension() == ".jpg")
        entries.push_back(entry.path());
    std::sort(entries.begin(), entries.end());
    for (const auto& entry : entries) {
      auto model = boost::make_shared<ListingModel>(entry.string());
      const Tarvo::CString uri = model->GetURI();
      element->AddChild(uri, model, 2, 0);
      if (auto node = KelvraNode::FindNode(uri))
        Describe(node);
    }
    element->SetChildrenStatus(InfosetStatus(Tarvo::CString("listed"), kStatusGood, 2));
  }

  static void Describe(const boost::shared_ptr<KelvraNode>& node) {
    CacheElementRef element = node->GetCacheElement();
    if (auto* model =
            dynamic_cast<FileSystemModel*>(element ? element->GetModel().get() : nullptr)) {
      model->ComputeImmediateInfoset(element);
      model->ComputeItemInfoset(element);
    }
  }

private:
  std::string fPath;
};

/// The image store's files: one JPEG per element and rendition, written at
/// the store's quality.
class BenchImagePaths : public CachedImagePaths {
public:
  explicit BenchImagePaths(const std::string& base) : fBase(base) {
    for (const char* kind : {"/0", "/1", "/3"})
      fs::create_directories(base + kind);
  }
  std::string File(const CacheElement& element, int32_t code) const {
    return fBase + "/" + std::to_string(code) + "/" +
           std::to_string(std::hash<std::string>()(element.GetPath().UTF8String())) + ".jpg";
  }
  bool GetCachedImagePath(const CacheElement& element, int32_t code, Tarvo::CString& path,
                          bool) override {
    path = Tarvo::CString::FromUTF8(File(element, code));
    return fs::exists(File(element, code));
  }
  bool GetCachedMoviePath(const CacheElement&, Tarvo::CString&, bool) override { return false; }
  bool WriteCachedImage(const CacheElement& element, int32_t code,
                        const boost::shared_ptr<Velmira::Pixels>& pixels,
                        Tarvo::CString& path) override {
    if (!pixels || !pixels->Base())
      return false;
    Tarvo::CMemoryContainer encoded(64 * 1024);
    if (!pixels->ToJPEGStream(&encoded, 10, true))
      return false;
    const std::string file = File(element, code);
    std::ofstream(file, std::ios::binary)
        .write(static_cast<const char*>(encoded.Block().Data()),
               static_cast<std::streamsize>(encoded.Block().Size()));
    written.fetch_add(1);
    path = Tarvo::CString::FromUTF8(file);
    return true;
  }
  std::atomic<int> written{0};

private:
  std::string fBase;
};

int RunOurs(const std::string& folder, const std::string& work) {
  fs::remove_all(work);
  fs::create_directories(work + "/cache");
  ::setenv("XDG_CACHE_HOME", (work + "/cache").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (work + "/share").c_str(), 1);
  ::setenv("HOME", work.c_str(), 1);

  SqlStore* store = GetSqlStore(true);
  if (!store) {
    std::fprintf(stderr, "no node store\n");
    return 1;
  }
  if (!store->IsConnected())
    store->Open();
  BenchImagePaths images(work + "/images");
  SetCachedImagePaths(&images);
  RegisterFileSystemExtension();
  cachebuildbench::StartController();

  auto model = boost::make_shared<ListingModel>(folder);
  boost::shared_ptr<KelvraNode> root = KelvraNode::MakeNodeForElement(
      model->GetURI(), FileSystemExtension::Instance(), 1, CacheElementRef(), model);
  ListingModel::Describe(root);

  const auto start = std::chrono::steady_clock::now();
  const cachebuildbench::BuildResult result =
      cachebuildbench::BuildCacheAndWait(root, false, false, 2);
  // The last store updates the build left queued.
  cachebuildbench::RunQueuedStoreUpdates();
  const double seconds = Seconds(std::chrono::steady_clock::now() - start);

  cachebuildbench::StopController();
  std::printf("seconds %.3f processed %u status %d renditions %d\n", seconds, result.processed,
              result.operationStatus, images.written.load());
  std::fflush(stdout);
  SetCachedImagePaths(nullptr);
  std::_Exit(0); // the embedded server's threads need no orderly end here
}

// The parent ---------------------------------------------------------------------------------

std::string CoreList(unsigned n) { return n == 1 ? "0" : "0-" + std::to_string(n - 1); }

double TimeOurs(const std::string& self, unsigned cores, int count) {
  const std::string out = BenchDir() + "/cachebuild-ours.txt";
  const std::string work = BenchDir() + "/cachebuild-work";
  if (Run("taskset -c " + CoreList(cores) + " '" + self + "' --ours '" + Folder() + "' '" + work +
          "' > '" + out + "'") != 0)
    return -1;
  std::ifstream in(out);
  std::string word;
  double seconds = -1;
  unsigned processed = 0;
  int status = 0, renditions = 0;
  in >> word >> seconds >> word >> processed >> word >> status >> word >> renditions;
  std::fprintf(stderr, "ours on %u cores: %u items, status %d, %d renditions written\n", cores,
               processed, status, renditions);
  if (static_cast<int>(processed) != count)
    std::fprintf(stderr, "warning: %d photos, %u built\n", count, processed);
  return seconds;
}

double TimeVips(unsigned cores) {
  const std::string out = BenchDir() + "/cachebuild-vips";
  fs::remove_all(out);
  fs::create_directories(out);
  const std::string script = BenchDir() + "/cachebuild-vips.sh";
  {
    std::ofstream s(script);
    s << "#!/bin/sh\nb=$(basename \"$1\" .jpg)\n"
      << "vipsthumbnail -s 1024 -o \"" << out << "/${b}_1024.jpg[Q=90]\" \"$1\" && "
      << "vipsthumbnail -s 256 -o \"" << out << "/${b}_256.jpg[Q=90]\" \"" << out
      << "/${b}_1024.jpg\"\n";
  }
  fs::permissions(script, fs::perms::owner_all);
  const auto start = std::chrono::steady_clock::now();
  const int rc = Run("ls '" + Folder() + "'/IMG_*.jpg | taskset -c " + CoreList(cores) +
                     " xargs -P " + std::to_string(cores) + " -n 1 '" + script + "'");
  const double seconds = Seconds(std::chrono::steady_clock::now() - start);
  return rc == 0 ? seconds : -1;
}

} // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::string(argv[1]) == "--ours")
    return RunOurs(argv[2], argv[3]);
  const int count = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 1000;
  MakeFiles(count);
  for (int n = count;; ++n) { // a smaller run after a larger one uses the first files only
    if (!fs::exists(FilePath(n)))
      break;
    fs::rename(FilePath(n), Folder() + "/spare_" + std::to_string(n) + ".jpeg");
  }
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const unsigned all = std::max(1u, std::thread::hardware_concurrency());
  std::vector<unsigned> runs;
  for (int i = 2; i < argc; ++i)
    runs.push_back(unsigned(std::max(1, std::atoi(argv[i]))));
  if (runs.empty()) {
    runs.push_back(2);
    if (all != 2)
      runs.push_back(all);
  }
  for (unsigned cores : runs) {
    if (cores > all)
      continue;
    const double vips = TimeVips(cores);
    const double ours = TimeOurs(self, cores, count);
    std::printf("CacheBuild/%d photos/%u cores: ours %.2f s, vips %.2f s, ratio %.3f\n", count,
                cores, ours, vips, vips > 0 && ours > 0 ? ours / vips : -1.0);
  }
  return 0;
}

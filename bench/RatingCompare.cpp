// RatingCompare.cpp - star ratings written into photos beside exiftool.
//
// Camera-like 6-megapixel JPEGs (BenchPhotos.h, 3000 x 2000; 1,000 unless
// a count is given), each about 1.6 MB, so 1,000 take about 1.6 GB of
// disk: each carries a phone camera's EXIF segment (its thumbnail and GPS
// included) in place of the encoder's JFIF. They get a rating, in turns on
// the same files:
//   ours      one rating operator over every file, its write jobs run on
//             this thread as the controller's first thread runs them (each
//             file rewritten under a temporary name, flushed and renamed;
//             its EXIF kept in step with the XMP);
//   exiftool  `-overwrite_original -XMP:Rating=N` over the same files in
//             one command to an exiftool that stays open (`-stay_open`),
//             started before the timing.
// The files are set to 5 stars first, outside the timing; each turn then
// asks for a rating the files do not have yet, so every file is written
// each time. Our writes reach the disk before each file is
// replaced; exiftool's stay in the page cache, so a second figure adds a
// flush of the folder's file system (syncfs) to exiftool's time. The
// nodes' item infosets (what the browser knows of a file before a rating
// is asked for) are read before each of our turns, outside the timing.
// Both sides run on the cores this process may use; pin it (taskset) for
// one or two cores. Each side runs three times, alternating; prints the
// median times and ours over exiftool's.
//
// Usage: rating-compare [COUNT]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "BenchPhotos.h"
#include "core/fs/FileSystemExtension.h"
#include "core/fs/FileSystemModel.h"
#include "core/nodes/InfosetDescriptions.h"
#include "core/cache/KelvraNode.h"
#include "core/fileops/SetRatingsOperator.h"
#include "core/services/JobManagers.h"
#include "core/services/URL.h"
#include "formats/handlers/BuiltInFormats.h"
#include "formats/handlers/FileFormatManager.h"

namespace {

using namespace KelvraCore;
namespace fs = std::filesystem;

std::string Folder() { return std::string(KELVRA_BENCH_DIR) + "/rating-camera-files"; }

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// An exiftool that reads its arguments from a pipe until told to stop.
class StayOpenExiftool {
public:
  bool Start() {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0)
      return false;
    fPid = ::fork();
    if (fPid < 0)
      return false;
    if (fPid == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::close(in[1]);
      ::close(out[0]);
      ::execlp("exiftool", "exiftool", "-stay_open", "True", "-@", "-", static_cast<char*>(nullptr));
      std::_Exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    fTo = ::fdopen(in[1], "w");
    fFrom = ::fdopen(out[0], "r");
    return fTo && fFrom && Run({"-ver"});
  }
  /// Sends one command and waits for its "{ready}"; false when exiftool
  /// said it failed on a file or went away.
  bool Run(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments)
      std::fprintf(fTo, "%s\n", argument.c_str());
    std::fprintf(fTo, "-execute\n");
    std::fflush(fTo);
    char line[4096];
    bool ok = true;
    while (std::fgets(line, sizeof line, fFrom)) {
      if (std::strncmp(line, "{ready", 6) == 0)
        return ok;
      if (std::strstr(line, "files weren't updated") || std::strstr(line, "Error"))
        ok = false;
    }
    return false;
  }
  ~StayOpenExiftool() {
    if (fTo) {
      std::fprintf(fTo, "-stay_open\nFalse\n");
      std::fclose(fTo);
    }
    if (fFrom)
      std::fclose(fFrom);
    if (fPid > 0)
      ::waitpid(fPid, nullptr, 0);
  }

private:
  pid_t fPid = -1;
  FILE* fTo = nullptr;
  FILE* fFrom = nullptr;
};

/// The node of a file with its Item and ItemContent infosets computed.
KelvraNodeRef Ready(const std::string& path) {
  KelvraNodeRef node = KelvraNode::GetNode(MakeFileSystemUri(Tarvo::CString::FromUTF8(path)));
  auto model = node ? boost::dynamic_pointer_cast<FileSystemModel>(node->GetModel())
                    : boost::shared_ptr<FileSystemModel>();
  if (!model)
    return KelvraNodeRef();
  model->RefreshInfoset(node->GetCacheElement(), kItemInfoset, Tarvo::CString(), Tarvo::CString(), 2,
                        4, 0, 0);
  model->RefreshInfoset(node->GetCacheElement(), kItemContentInfoset, Tarvo::CString(),
                        Tarvo::CString(), 2, 4, 0, 0);
  return node;
}

} // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
  const benchphotos::PhotoShape shape{3000, 2000, KELVRA_CAMERA_JPEG};
  if (count <= 0 || !benchphotos::MakeMissingPhotos(Folder(), count, shape))
    return 1;
  std::vector<std::string> paths;
  uint64_t bytes = 0;
  for (int n = 0; n < count; ++n) {
    paths.push_back(Folder() + "/" + benchphotos::FileName(n));
    bytes += fs::file_size(paths.back());
  }
  const std::string home = Folder() + "-home";
  fs::create_directories(home + "/.local/share");
  ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
  RegisterFileSystemExtension();
  MakeInfosetDescriptions();
  Velmira::FileFormatManager::Instance()->AddFormat(Velmira::FBJPEGFormat::Instance());
  SetPluginCheckValue(77);

  StayOpenExiftool exiftool;
  if (!exiftool.Start()) {
    std::fprintf(stderr, "exiftool cannot be started\n");
    return 1;
  }
  // Every file starts at 5 stars, whatever an earlier run left: the turns
  // then ask for 1 to 5 and 1 again, each a rating the files do not have.
  std::vector<std::string> start{"-overwrite_original", "-XMP:Rating=5"};
  start.insert(start.end(), paths.begin(), paths.end());
  if (!exiftool.Run(start)) {
    std::fprintf(stderr, "exiftool failed\n");
    return 1;
  }
  std::vector<double> ours, reference, synced;
  int rating = 1;
  for (int round = 0; round < 3; ++round) {
    std::vector<RatingEntry> entries;
    for (const std::string& path : paths) {
      KelvraNodeRef node = Ready(path);
      if (!node) {
        std::fprintf(stderr, "no node for %s\n", path.c_str());
        return 1;
      }
      entries.push_back({node, rating});
    }
    auto start = std::chrono::steady_clock::now();
    auto op = SetRatingsOperator::Create(entries, SetRatingsOperator::kRatingAbsolute, CallbackRef(),
                                         0, true, Tarvo::CString());
    op->Start();
    while (ManagedJobRef job = MetadataWriteJobManager::GetInstance()->GetNextJob())
      job->Run();
    ours.push_back(Seconds(start));
    if (op->GetOperationStatus() != kOperationSucceeded || op->GetProcessedNodeCount() != paths.size()) {
      std::fprintf(stderr, "the rating run ended with status %d after %zu files\n",
                   int(op->GetOperationStatus()), size_t(op->GetProcessedNodeCount()));
      return 1;
    }
    rating = rating % 5 + 1;

    std::vector<std::string> arguments{"-overwrite_original", "-XMP:Rating=" + std::to_string(rating)};
    arguments.insert(arguments.end(), paths.begin(), paths.end());
    start = std::chrono::steady_clock::now();
    if (!exiftool.Run(arguments)) {
      std::fprintf(stderr, "exiftool failed\n");
      return 1;
    }
    reference.push_back(Seconds(start));
    if (const int folder = ::open(Folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); folder >= 0) {
      ::syncfs(folder);
      ::close(folder);
    }
    synced.push_back(Seconds(start));
    rating = rating % 5 + 1;
  }
  const auto median = [](std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
  };
  const double oursTime = median(ours), referenceTime = median(reference), syncedTime = median(synced);
  std::printf("Rating/%d photos/%.0f MB: ours %.2f s, exiftool -stay_open %.2f s, ratio %.3f\n", count,
              double(bytes) / 1e6, oursTime, referenceTime, oursTime / referenceTime);
  std::printf("Rating/%d photos/%.0f MB: ours %.2f s, exiftool -stay_open then syncfs %.2f s, ratio %.3f\n",
              count, double(bytes) / 1e6, oursTime, syncedTime, oursTime / syncedTime);
  return 0;
}

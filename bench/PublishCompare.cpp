// PublishCompare.cpp - renditions for publishing beside ImageMagick.
//
// 50 photo-like 24-megapixel JPEGs (BenchPhotos.h) without cached
// previews become JPEGs of at most 1024 pixels on the longer edge at
// quality 85 (10 of the encoder's 0 to 12): once through the publish
// operator (decoding, resizing, encoding, metadata), once through
// `convert in.jpg -resize 1024x1024 -quality 85 out.jpg` per file. Both on
// one core, in the same run; prints both times and ours over ImageMagick's.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sched.h>
#include <string>
#include <thread>

#include "BenchPhotos.h"
#include "core/fs/FileSystemExtension.h"
#include "core/cache/KelvraNode.h"
#include "core/fileops/PublishOperator.h"
#include "core/fileops/PublishOperatorTesting.h"
#include "core/services/URL.h"
#include "formats/pixels/Pixels.h"

namespace {

using namespace KelvraCore;
namespace fs = std::filesystem;
constexpr int kPhotos = 50;

std::string Folder() { return std::string(KELVRA_BENCH_DIR) + "/publish-files"; }
std::string Out(const char* what) { return std::string(KELVRA_BENCH_DIR) + "/publish-" + what; }

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

/// The file decoded afresh: there is no cached preview or full-size image.
Velmira::PixelsPtr Decode(const KelvraNodeRef& node, bool& unknown) {
  unknown = false;
  Tarvo::CString path;
  node->GetFileSpec().GetFullPath(path, true, true, false);
  Velmira::PixelsPtr backed = Velmira::Pixels::FromJPEGFile(path, 0);
  int32_t error = 0;
  return backed ? backed->CreateInMemoryPixels(false, &error) : backed;
}

} // namespace

int main() {
  // One core for both sides.
  const int core = sched_getcpu();
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(core, &set);
  sched_setaffinity(0, sizeof set, &set);
  if (!benchphotos::MakeMissingPhotos(Folder(), kPhotos))
    return 1;
  for (const char* what : {"ours", "magick"}) {
    fs::remove_all(Out(what));
    fs::create_directories(Out(what));
  }

  RegisterFileSystemExtension();
  PublishOperator::Sources sources;
  sources.previewSize = [] { return 0ul; };
  sources.preview = [](const KelvraNodeRef&) { return Velmira::PixelsPtr(); };
  sources.fullsize = [](const KelvraNodeRef&) { return Velmira::PixelsPtr(); };
  sources.render = &Decode;
  sources.orientation = [](const KelvraNodeRef&) { return 1; };
  sources.metadata = [](const KelvraNodeRef&, SXMPMeta&) { return false; };
  SetPublishSourcesForTesting(sources);
  NodeList nodes;
  for (int n = 0; n < kPhotos; ++n)
    nodes.push_back(KelvraNode::GetNode(
        MakeFileSystemUri(Tarvo::CString::FromUTF8(Folder() + "/" + benchphotos::FileName(n)))));
  PublishOptions options;
  options.tempPath = Out("ours");
  options.constrainImage = true;
  options.constrainLongestEdgePixels = 1024;
  options.imageQuality = 10;
  options.resampleMethod = "bicubic";

  const auto oursStart = std::chrono::steady_clock::now();
  auto op = PublishOperator::Create(nodes, options, CallbackRef(), 0, true);
  op->Start();
  while (op->GetProcessingStatus() != kProcessingCompleted)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  const double ours = Seconds(std::chrono::steady_clock::now() - oursStart);
  if (op->GetOperationStatus() != kOperationSucceeded) {
    std::fprintf(stderr, "the publish run failed\n");
    return 1;
  }

  const auto refStart = std::chrono::steady_clock::now();
  for (int n = 0; n < kPhotos; ++n) {
    const std::string name = benchphotos::FileName(n);
    const std::string command = "taskset -c " + std::to_string(core) + " convert '" + Folder() +
                                "/" + name + "' -resize 1024x1024 -quality 85 '" + Out("magick") +
                                "/" + name + "'";
    if (std::system(command.c_str()) != 0) {
      std::fprintf(stderr, "convert failed: %s\n", command.c_str());
      return 1;
    }
  }
  const double magick = Seconds(std::chrono::steady_clock::now() - refStart);
  std::printf("Publish/%d photos/1 core: ours %.2f s, ImageMagick %.2f s, ratio %.3f\n", kPhotos,
              ours, magick, ours / magick);
  return 0;
}

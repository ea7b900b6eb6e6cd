// ScriptWalkCompare.cpp - a folder walked by a script through Thumbnail
// objects, beside the same reads made in C++ through the node getters.
//
// The folder holds COUNT JPEGs (default 10,000): hard links to the photos
// of bench/cachebuild-files (bench/BenchPhotos.h, made once; the first
// DISTINCT of them, default 16, cycled), so that the folder costs no
// more disk than those few photos. A started core lists it, and every
// child's Item, ItemContent, QuickMetadata and Metadata infosets are
// loaded before anything is timed (the walk reads no thumbnail, so none
// is built).
//
// Timed, best of five rounds each ((a) and (c) in turn):
//   (a) one script run that reads, for the folder, children, and for each
//       Thumbnail name, rating, label, mimeType and metadata (namespace
//       "http://ns.adobe.com/exif/1.0/", DateTimeOriginal);
//   (b) the same reads in C++: GetChildren, then GetName, GetRating,
//       GetLabel, GetMimeType, GetMetadata and the property of each node;
//   (c) (a) with the application's synchronous mode on (every read waits,
//       and every infoset is good already).
//
// Usage: script-walk-compare [COUNT [DISTINCT]].
// Printed: the three times, (a) / (b) (goal at most 3), (a) per item
// (goal under 20 us) and (c) / (a) (goal at most 1.2).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "bench/BenchPhotos.h"
#include "core/fs/FileSystemExtension.h"
#include "core/metadata/Metadata.h"
#include "core/nodes/Infoset.h"
#include "core/cache/KelvraNode.h"
#include "core/services/KelvraController.h"
#include "core/startup/CoreStartup.h"
#include "scripting/host/ScriptConversions.h"
#include "scripting/host/ScriptHostServices.h"
#include "scripting/model/Thumbnail.h"
#include "scripting/model/XMP.h"
#include "scriptruntime/engine/Engine.h"
#include "scriptruntime/nbcore/LiveObject.h"

namespace {

using namespace KelvraCore;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kExif = "http://ns.adobe.com/exif/1.0/";

std::string BenchDir() { return KELVRA_BENCH_DIR; }
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

/// Waits until the infoset is good or bad (a file without metadata).
void Load(const KelvraNodeRef& node, KelvraCore::InfosetKind kind) {
  node->RequestInfoset(kind, kPriorityNormal, kLevelUnlimited);
  for (;;) {
    const int32_t status = node->GetInfosetStatus(kind);
    if (status == kStatusGood || status == kStatusBad)
      return;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

/// The reads of the walk in C++; answers how many items were read.
int WalkInCpp(const KelvraNodeRef& folder, int& dated) {
  NodeList children;
  folder->GetChildren(&children, nullptr, CallbackRef(), kPriorityNormal, kLevelUnlimited);
  int items = 0;
  dated = 0;
  for (const KelvraNodeRef& child : children) {
    Tarvo::CString name = child->GetName();
    int32_t rating = 0;
    child->GetRating(&rating, CallbackRef());
    Tarvo::CString label;
    child->GetLabel(&label, CallbackRef());
    Tarvo::CString mime;
    child->GetMimeType(&mime, CallbackRef());
    boost::shared_ptr<Metadata> metadata;
    if (child->GetMetadata(&metadata, false, CallbackRef(), kPriorityNormal, kLevelUnlimited) && metadata) {
      if (!metadata->GetProperty(kExif, "DateTimeOriginal").IsEmpty())
        ++dated;
    }
    items += name.IsEmpty() ? 0 : 1;
  }
  return items;
}

const char* kScript =
    "(function (path) {"
    "  var folder = new Thumbnail(path), children = folder.children, items = 0, dated = 0;"
    "  for (var i = 0; i < children.length; i++) {"
    "    var t = children[i];"
    "    var name = t.name, rating = t.rating, label = t.label, mime = t.mimeType;"
    "    var m = t.metadata;"
    "    if (m) { m.namespace = 'http://ns.adobe.com/exif/1.0/'; if (m.DateTimeOriginal) dated++; }"
    "    if (name) items++;"
    "  }"
    "  return items + ' ' + dated;"
    "})";

template <typename F>
double Best(int rounds, F&& run) {
  double best = 1e9;
  for (int r = 0; r < rounds; ++r) {
    const auto start = Clock::now();
    run();
    best = std::min(best, Seconds(Clock::now() - start));
  }
  return best;
}

} // namespace

int main(int argc, char** argv) {
  const int count = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 10000;
  const int distinct = argc >= 3 ? std::clamp(std::atoi(argv[2]), 1, count) : std::min(count, 16);
  const std::string source = BenchDir() + "/cachebuild-files";
  const std::string folder = BenchDir() + "/script-walk-files";
  if (!benchphotos::MakeMissingPhotos(source, distinct))
    return 1;
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (int n = 0; n < count; ++n)
    fs::create_hard_link(source + "/" + benchphotos::FileName(n % distinct), folder + "/" + benchphotos::FileName(n));
  const std::string cache = BenchDir() + "/script-walk-cache";
  fs::remove_all(cache);
  ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  if (!StartCore()) {
    std::fprintf(stderr, "the core did not start\n");
    return 1;
  }
  const Tarvo::CString uri = MakeFileSystemUri(Tarvo::CString::FromUTF8(folder));
  KelvraNodeRef root;
  while (!(root = KelvraNode::GetNode(uri)))
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  root->RequestInfoset(kChildrenInfoset, kPriorityHigh, kLevelUnlimited);
  NodeList children;
  for (bool complete = false; !complete;) {
    root->GetChildren(&children, &complete, CallbackRef(), kPriorityHigh, kLevelUnlimited);
    if (!complete)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const auto loadStart = Clock::now();
  for (KelvraCore::InfosetKind kind : {kItemInfoset, kItemContentInfoset, kQuickMetadataInfoset, kMetadataInfoset})
    for (const KelvraNodeRef& child : children)
      child->RequestInfoset(kind, kPriorityNormal, kLevelUnlimited);
  for (KelvraCore::InfosetKind kind : {kImmediateInfoset, kItemInfoset, kItemContentInfoset, kQuickMetadataInfoset, kMetadataInfoset})
    for (const KelvraNodeRef& child : children)
      Load(child, kind);
  Load(root, kItemInfoset);
  Load(root, kItemContentInfoset);
  std::fprintf(stderr, "%zu children, infosets loaded in %.2f s\n", children.size(), Seconds(Clock::now() - loadStart));
  // The store writes the loaded records behind the loads: both walks are
  // timed once it has had nothing to do for half a second (a minute at
  // most), not beside those writes.
  {
    const auto limit = Clock::now() + std::chrono::seconds(60);
    auto idleSince = Clock::now();
    while (Clock::now() - idleSince < std::chrono::milliseconds(500) && Clock::now() < limit) {
      if (IsControllerBusy())
        idleSince = Clock::now();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  using namespace KelvraScripting;
  InstallThumbnailClass();
  ScriptClass::Register<Thumbnail>();
  ScriptClass::Register<XMP>();
  RiReravi::Engine* engine = RiReravi::Engine::createEngine(0x10000);
  SetScriptEngine(engine);
  NbCore::Variant walk;
  if (!engine->evaluate(ToNbString(std::string(kScript)), &walk, 0, 0, 0, nullptr, 0)) {
    std::fprintf(stderr, "the script does not compile\n");
    return 1;
  }
  NbCore::Array arguments;
  AppendString(arguments, ToNbString(folder));
  std::string scriptAnswer;
  const auto runScript = [&] {
    NbCore::Variant result;
    if (!engine->callFunction(walk, arguments, &result, nullptr, 0)) {
      std::fprintf(stderr, "the walk failed: %s\n", engine->getError().getMessage().encode().c_str());
      std::exit(1);
    }
    scriptAnswer = result.toString().encode();
    engine->collectGarbage(); // the round's Thumbnails go before the next
  };
  int items = 0, dated = 0;
  const double cpp = Best(5, [&] { items = WalkInCpp(root, dated); });
  // (a) and (c) take turns, the first of the two changing every round, so
  // that both meet the machine's load alike.
  std::string asyncAnswer, syncAnswer;
  double script = 1e9, sync = 1e9;
  for (int round = 0; round < 10; ++round) {
    const bool synchronous = (round % 2 == 0) == (round % 4 < 2);
    SetSynchronousMode(synchronous);
    double& best = synchronous ? sync : script;
    best = std::min(best, Best(1, runScript));
    (synchronous ? syncAnswer : asyncAnswer) = scriptAnswer;
  }
  SetSynchronousMode(false);
  runScript();
  scriptAnswer = asyncAnswer;

  std::printf("ScriptWalk/%d items (%d dated): script %.4f s (%s), C++ %.4f s, script / C++ %.2f (goal <= 3), "
              "%.2f us per item (goal < 20)\n",
              items, dated, script, scriptAnswer.c_str(), cpp, cpp > 0 ? script / cpp : -1.0,
              items > 0 ? script * 1e6 / items : -1.0);
  std::printf("ScriptWalk/%d items synchronous: %.4f s (%s), synchronous / script %.2f (goal <= 1.2)\n", items,
              sync, syncAnswer.c_str(), script > 0 ? sync / script : -1.0);
  std::fflush(stdout);
  SetScriptEngine(nullptr);
  engine->release();
  ScriptClass::UnregisterAll();
  StopCore();
  std::exit(0); // the embedded server ends at exit and closes its tables
}

//===- core/startup/tests/MainRoadTests.cpp - The main road, end to end ---===//
//
// A folder of 200 JPEGs made by cjpeg (some with EXIF and XMP written by
// exiftool, some turned by orientation 6 or 8), a PNG, a text file, an XMP
// sidecar and a subfolder is opened through the node layer of a started
// core whose cache lies in a private folder. Its children list with names,
// sizes, dates and kinds, and every JPEG gets its thumbnail through the
// cache. A second process (this binary again, on the same cache) lists
// the same children and thumbnails from the store without decoding a
// picture; while it runs, a shell's mv, a new cjpeg file and rm show in
// the children, re-requested by a listener when they turn bad, as a view
// does. Each process has its program's process object and runs the main
// loop while it waits, as a program does: the system's folder notices and
// the work the core hands to the main thread (a worker's movie rendition)
// arrive through it.
//
//===----------------------------------------------------------------------===//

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
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/ZFileSpec.h"
#include "core/fs/FileSystemExtension.h"
#include "core/nodes/Callback.h"
#include "core/nodes/Infoset.h"
#include "core/cache/CacheElement.h"
#include "core/cache/FileSystemCalls.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/KelvraNode.h"
#include "core/services/CoreLifecycle.h"
#include "core/services/FoldersMonitor.h"
#include "core/services/CoreSettings.h"
#include "core/services/KelvraController.h"
#include "core/services/LoadToMemory.h"
#include "core/services/RenditionHelpers.h"
#include "core/startup/CoreStartup.h"
#include "core/startup/tests/RoadSupport.h"
#include "formats/handlers/FBFileFormat.h"
#include "formats/handlers/FBScitexFormat.h"
#include "formats/handlers/FileFormatManager.h"
#include "formats/handlers/threed/FB3DFormat.h"
#include "formats/handlers/QuickTimeMedia.h"
#include "formats/handlers/pdf/FBPDFFormat.h"
#include "formats/handlers/pdf/KobrelBinding.h"
#include "formats/jpeg/DexJPEG.h"
#include "formats/pixels/Pixels.h"
#include "formats/pixels/PixelsCache.h"
#include "formats/startup/VLMInit.h"
#include "framework/support/CException.h"
#include "framework/runtime/CProcess.h"
#include "platform/loop/PlatLoop.h"

namespace KelvraCore {
namespace {

namespace fs = std::filesystem;
using MainRoadClock = std::chrono::steady_clock;
using namespace road;
using Tarvo::CString;

constexpr int kJpegs = 200;
constexpr int kWidth = 1728, kHeight = 1152; // about 2 MP
std::string JpegName(int n) {
  char name[32];
  std::snprintf(name, sizeof name, "IMG_%04d.jpg", n);
  return name;
}

/// A smooth picture with its own pattern, as PPM bytes.
std::string Picture(int n) {
  std::string ppm = "P6\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n";
  const size_t header = ppm.size();
  ppm.resize(header + size_t(kWidth) * kHeight * 3);
  unsigned char* p = reinterpret_cast<unsigned char*>(&ppm[header]);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      *p++ = static_cast<unsigned char>((x + n * 7) >> 3);
      *p++ = static_cast<unsigned char>((y + n * 13) >> 2);
      *p++ = static_cast<unsigned char>(((x ^ y) + n) & 0xff);
    }
  return ppm;
}

bool MainRoadWriteJpeg(const std::string& path, int n) {
  FILE* pipe = ::popen(("cjpeg -quality 85 > '" + path + "'").c_str(), "w");
  if (!pipe)
    return false;
  const std::string ppm = Picture(n);
  std::fwrite(ppm.data(), 1, ppm.size(), pipe);
  return ::pclose(pipe) == 0;
}

/// The folder of the road: JPEGs (EXIF and XMP on 20 to 39, orientation 6
/// on 0 to 9 and 8 on 10 to 19), a PNG, a text file, a sidecar, a
/// subfolder.
void MainRoadMakeFolder(const std::string& folder) {
  fs::create_directories(folder + "/Sub Folder");
  std::atomic<int> next{0};
  std::atomic<bool> failed{false};
  std::vector<std::thread> makers;
  for (int t = 0; t < 4; ++t)
    makers.emplace_back([&] {
      for (int n; (n = next.fetch_add(1)) < kJpegs;)
        if (!MainRoadWriteJpeg(folder + "/" + JpegName(n), n))
          failed = true;
    });
  for (auto& maker : makers)
    maker.join();
  ASSERT_FALSE(failed) << "cjpeg is needed";
  auto list = [&](int from, int to) {
    std::string files;
    for (int n = from; n < to; ++n)
      files += " '" + folder + "/" + JpegName(n) + "'";
    return files;
  };
  ASSERT_EQ(Shell("exiftool -q -overwrite_original -n -Orientation=6" + list(0, 10)), 0);
  ASSERT_EQ(Shell("exiftool -q -overwrite_original -n -Orientation=8" + list(10, 20)), 0);
  ASSERT_EQ(Shell("exiftool -q -overwrite_original -Make=Road -Model='Road One' "
                "-DateTimeOriginal='2009:03:07 14:05:09' -XMP-dc:Title='Road picture' -Rating=3" +
                list(20, 40)),
            0);
  ASSERT_EQ(Shell("convert -size 64x48 gradient:red-blue '" + folder + "/chart.png'"), 0);
  std::ofstream(folder + "/notes.txt") << "notes of the road\n";
  std::ofstream(folder + "/IMG_0020.xmp")
      << "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
         "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
         "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Rating=\"4\"/></rdf:RDF></x:xmpmeta>\n";
}

/// A view's hold on a folder: its listener notes when the children turn
/// bad, and its loop (Relist) asks for them again.
struct FolderView {
  explicit FolderView(const KelvraNodeRef& folder) : node(folder) {
    listener = MakeCallback(&FolderView::OnChildren, boost::shared_ptr<void>(this, [](void*) {}));
    node->AddChildrenCallback(listener);
    Relist();
  }
  ~FolderView() { node->RemoveChildrenCallback(listener); }
  static void OnChildren(int32_t, int32_t, const NoticeRef&, const UserDataRef& data) {
    auto* view = static_cast<FolderView*>(data.get());
    if (view->node->GetInfosetStatus(kChildrenInfoset) == kStatusBad)
      view->stale = true;
  }
  void Relist() {
    stale = false;
    node->RequestInfoset(kChildrenInfoset, kPriorityHigh, kLevelUnlimited);
  }
  /// The children by name once the listing is good (empty until then).
  std::map<std::string, KelvraNodeRef> Children() {
    if (stale)
      Relist();
    NodeList list;
    bool complete = false;
    node->GetChildren(&list, &complete, CallbackRef(), kPriorityHigh, kLevelUnlimited);
    std::map<std::string, KelvraNodeRef> byName;
    if (!complete) {
      lastStatus = node->GetInfosetStatus(kChildrenInfoset);
      lastCount = list.size();
      // The cookie through the element, under its lock: the listing's thread sets it.
      if (auto infoset = node->GetInfoset(kChildrenInfoset))
        lastCookie = node->GetCacheElement()->GetChildrenCookie().UTF8String() + " element " +
                     std::to_string(reinterpret_cast<uintptr_t>(node->GetCacheElement().get())) +
                     " infoset " + std::to_string(reinterpret_cast<uintptr_t>(infoset.get()));
      return byName;
    }
    for (const auto& child : list)
      byName[child->GetName().UTF8String()] = child;
    lastStatus = kStatusGood;
    lastCount = list.size();
    lastCookie.clear();
    for (const auto& [name, child] : byName)
      if (name.size() < 4 || name.compare(name.size() - 4, 4, ".jpg") != 0)
        lastCookie += name + "; ";
    return byName;
  }
  KelvraNodeRef node;
  CallbackRef listener;
  std::atomic<bool> stale{false};
  int32_t lastStatus = 0;
  size_t lastCount = 0;
  std::string lastCookie;
};

/// The child's thumbnail once it is good; empty until then.
boost::shared_ptr<Velmira::Pixels> MainRoadThumbnail(const KelvraNodeRef& child) {
  if (child->GetInfosetStatus(kThumbnailInfoset) != kStatusGood)
    return {};
  auto infoset = boost::dynamic_pointer_cast<PixelsInfoset>(child->GetInfoset(kThumbnailInfoset));
  return infoset ? infoset->GetPixels() : boost::shared_ptr<Velmira::Pixels>();
}

/// Every JPEG child's thumbnail requested and waited for; the size of
/// each, checked where its pixels are held (withPixels), else its status.
void MainRoadExpectThumbnails(const std::map<std::string, KelvraNodeRef>& children, bool withPixels) {
  std::vector<KelvraNodeRef> jpegs;
  for (const auto& [name, child] : children)
    if (name.size() > 4 && name.substr(name.size() - 4) == ".jpg") {
      child->RequestInfoset(kThumbnailInfoset, kPriorityNormal, kLevelUnlimited);
      jpegs.push_back(child);
    }
  ASSERT_EQ(jpegs.size(), size_t(kJpegs));
  for (const auto& child : jpegs) {
    if (!withPixels) {
      EXPECT_TRUE(WaitFor([&] { return child->GetInfosetStatus(kThumbnailInfoset) == kStatusGood; }))
          << child->GetName().UTF8String();
      continue;
    }
    boost::shared_ptr<Velmira::Pixels> pixels;
    ASSERT_TRUE(WaitFor([&] { return bool(pixels = MainRoadThumbnail(child)); }))
        << child->GetName().UTF8String() << " status " << child->GetInfosetStatus(kThumbnailInfoset);
    EXPECT_GT(std::max(pixels->width, pixels->height), 0u);
    EXPECT_LE(std::max(pixels->width, pixels->height), 256u) << child->GetName().UTF8String();
  }
}

/// Names, sizes, dates and kinds as the file system has them.
void MainRoadExpectListing(const std::string& folder, const std::map<std::string, KelvraNodeRef>& children) {
  std::set<std::string> names;
  for (const auto& [name, child] : children)
    names.insert(name);
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 4 && name.substr(name.size() - 4) == ".xmp")
      continue; // a sidecar goes with its picture
    auto found = children.find(name);
    ASSERT_NE(found, children.end()) << name;
    const KelvraNodeRef& child = found->second;
    struct stat st {};
    ASSERT_EQ(::stat(entry.path().c_str(), &st), 0);
    EXPECT_EQ(child->IsContainer(), entry.is_directory()) << name;
    if (!entry.is_directory()) {
      EXPECT_EQ(child->GetSize(CallbackRef()), uint64_t(st.st_size)) << name;
    }
    XMP_DateTime date;
    EXPECT_TRUE(child->GetModificationDate(&date, CallbackRef())) << name;
    struct tm local {};
    ::localtime_r(&st.st_mtime, &local);
    const struct tm utc = [&] {
      struct tm t {};
      ::gmtime_r(&st.st_mtime, &t);
      return t;
    }();
    EXPECT_TRUE((date.year == local.tm_year + 1900 && date.minute == local.tm_min) ||
                (date.year == utc.tm_year + 1900 && date.minute == utc.tm_min))
        << name << " " << date.year << " " << date.minute;
  }
  EXPECT_EQ(children.count("Sub Folder"), 1u);
  EXPECT_EQ(children.count("chart.png"), 1u);
  EXPECT_EQ(children.count("notes.txt"), 1u);
}

/// A shell's mv, a new cjpeg file and rm in the listed folder, each waited
/// for in the view's children (the wait is a hang guard; the time each
/// took is printed).
void ExpectShellChangesListed(const std::string& folder, FolderView& view) {
  struct Change {
    const char* what;
    std::function<bool()> make;
    std::vector<std::string> present, absent;
    size_t count; // children after the change
  };
  size_t listed = 0;
  ASSERT_TRUE(WaitFor([&] { return (listed = view.Children().size()) > 0; }));
  // Only the system's change notices remain: the folders are not polled.
  if (FoldersMonitor* monitor = FoldersMonitor::Get())
    monitor->StopPollTimer();
  const std::string dir = "'" + folder + "/";
  const std::vector<Change> changes = {
      {"mv", [&] { return Shell("mv " + dir + "IMG_0005.jpg' " + dir + "Moved 0005.jpg'") == 0; },
       {"Moved 0005.jpg"}, {"IMG_0005.jpg"}, listed},
      {"cjpeg", [&] { return MainRoadWriteJpeg(folder + "/IMG_0900.jpg", 900); }, {"IMG_0900.jpg"}, {}, listed + 1},
      {"rm", [&] { return Shell("rm " + dir + "IMG_0007.jpg'") == 0; }, {}, {"IMG_0007.jpg"}, listed},
  };
  for (const Change& change : changes) {
    ASSERT_TRUE(change.make()) << change.what;
    const auto made = MainRoadClock::now();
    std::map<std::string, KelvraNodeRef> children;
    const bool seen = WaitFor([&] {
      children = view.Children();
      if (children.empty())
        return false;
      for (const std::string& name : change.present)
        if (!children.count(name))
          return false;
      for (const std::string& name : change.absent)
        if (children.count(name))
          return false;
      return true;
    });
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(MainRoadClock::now() - made);
    ASSERT_TRUE(seen) << change.what << " not listed; children status " << view.lastStatus << ", "
                      << view.lastCount << " listed";
    std::printf("%s listed after %lld ms\n", change.what, static_cast<long long>(took.count()));
    EXPECT_EQ(children.size(), change.count) << change.what;
  }
}

/// The core's controller runs the node layer's work: a store update of
/// the child queued while its threads are halted waits in the controller's
/// store-update manager, and its threads write it once they resume.
void ExpectStoreUpdatesOnTheController(const KelvraNodeRef& child) {
  KelvraController* controller = GetKelvraController();
  ASSERT_TRUE(controller);
  EXPECT_TRUE(controller->AreThreadsRunning());
  boost::shared_ptr<CacheElement> element = child->GetCacheElement();
  {
    CHaltWorkerThreads halt(true);
    EXPECT_TRUE(controller->AreThreadsHalted());
    element->MarkDirty(kDirtyRecord);
    ManagedJobRef job = element->GetStoreUpdateJob();
    ASSERT_TRUE(job.get());
    EXPECT_EQ(job->GetManager(), controller->GetStoreUpdateManager());
    EXPECT_GE(PendingStoreUpdates(), 1);
  }
  EXPECT_TRUE(WaitFor([&] { return !element->GetStoreUpdateJob().get(); }));
  EXPECT_EQ(element->GetDirtyFlags(), 0u);
}

/// The core's controller loads the cached renditions into memory: with the
/// thumbnail cache cleared, the child's thumbnail asked for while the
/// threads are halted waits as a load job in the controller's load manager,
/// which looks at its cached file (the asking thread reads none), and is in
/// the cache once they resume, a buffer naming that file.
void ExpectPixelLoadsOnTheController(const KelvraNodeRef& child) {
  KelvraController* controller = GetKelvraController();
  ASSERT_TRUE(controller);
  boost::shared_ptr<CacheElement> element = child->GetCacheElement();
  ClearPixelsCaches(1);
  {
    CHaltWorkerThreads halt(true);
    element->LoadPixelsToMemory(kThumbnailInfoset, kPriorityNormal);
    ManagedJobRef job = controller->GetLoadPixelsToMemoryManager()->PeekNextJob();
    EXPECT_TRUE(dynamic_cast<LoadToMemoryJob*>(job.get()));
    const boost::shared_ptr<Velmira::Pixels> asked = MainRoadThumbnail(child);
    EXPECT_FALSE(asked && Velmira::gThumbnailCache.Exists(asked, nullptr));
  }
  boost::shared_ptr<Velmira::Pixels> pixels;
  EXPECT_TRUE(WaitFor([&] {
    pixels = MainRoadThumbnail(child);
    return pixels && Velmira::gThumbnailCache.Exists(pixels, nullptr);
  }));
  ASSERT_TRUE(pixels) << "no thumbnail from the cache";
  EXPECT_FALSE(pixels->Base()) << "the thumbnail was decoded, not read from its cached file";
}

/// A worker's movie rendition reaches the main thread through the core's
/// application messages while the main loop runs: the media library is
/// started there, the worker's poster frame is made there and handed back,
/// and the support library a worker gave up for is started there.
void ExpectMainThreadWorkForWorkers(const std::string& root) {
  const std::string movie = root + "/worker.mov";
  fs::copy_file(KELVRA_MOVIE_FIXTURE, movie, fs::copy_options::overwrite_existing);
  ASSERT_FALSE(Velmira::HasQuickTimeInitBeenAttempted());
  ASSERT_FALSE(Velmira::IsTovikKSQStarted());
  std::atomic<bool> done{false};
  bool supportGaveUp = false;
  Velmira::PixelsPtr poster;
  std::thread worker([&] {
    try {
      EnsureSupportLibraryStarted();
    } catch (const Tarvo::CAbort&) {
      supportGaveUp = true;
    }
    try {
      EnsureQuickTimeInitialised();
      Velmira::ThumbnailMetaInfo info;
      poster = MakeProofPixels(nullptr, ZFileSpec(CString::FromUTF8(movie)), 256, info);
    } catch (...) {
    }
    done = true;
  });
  const bool served = WaitFor([&] { return done.load(); });
  if (!served) {
    // The worker's waits end on a halt.
    CHaltWorkerThreads halt(true);
    worker.join();
  } else {
    worker.join();
  }
  ASSERT_TRUE(served) << "the main thread never served the worker";
  EXPECT_TRUE(supportGaveUp);
  EXPECT_TRUE(WaitFor([] { return Velmira::IsTovikKSQStarted(); }));
  EXPECT_TRUE(Velmira::HasQuickTimeInitBeenAttempted());
  ASSERT_TRUE(poster) << "no movie rendition on the worker";
  EXPECT_GT(std::min(poster->width, poster->height), 0u);
  EXPECT_LE(std::max(poster->width, poster->height), 256u);
}

/// The core services reach the format layer through the calls start-up
/// installs: a movie's proof is its poster frame from the media library,
/// a cleared pixel cache is empty, and a colour-settings update reloads
/// the colour engine's settings.
void ExpectFormatLayerCalls(const std::string& root) {
  const std::string movie = root + "/poster.mov";
  fs::copy_file(KELVRA_MOVIE_FIXTURE, movie, fs::copy_options::overwrite_existing);
  Velmira::ThumbnailMetaInfo info;
  Velmira::PixelsPtr poster = MakeProofPixels(nullptr, ZFileSpec(CString::FromUTF8(movie)), 256, info);
  ASSERT_TRUE(poster) << "no movie rendition";
  EXPECT_GT(std::min(poster->width, poster->height), 0u);
  EXPECT_LE(std::max(poster->width, poster->height), 256u);

  const struct {
    uint32_t flag;
    Velmira::PixelsCache& cache;
  } caches[] = {{1, Velmira::gThumbnailCache}, {2, Velmira::gPreviewCache}, {4, Velmira::gFullsizeCache}};
  for (const auto& c : caches) {
    c.cache.RemoveAndAdd(Velmira::PixelsPtr(), poster, poster);
    ASSERT_TRUE(c.cache.Exists(poster, nullptr)) << c.flag;
    ClearPixelsCaches(c.flag);
    EXPECT_FALSE(c.cache.Exists(poster, nullptr)) << c.flag;
  }

  EXPECT_TRUE(UpdateColorSettings(1)) << "a forced update reads the settings file again";
  EXPECT_FALSE(UpdateColorSettings(0)) << "nothing changed since";

  // The late start registered the built-in handlers that only the
  // registry finds, by their files' extensions.
  const struct {
    const char* name;
    Velmira::FBFileFormat* handler;
  } registered[] = {{"model.obj", Velmira::FB3DFormat::Instance().get()},
                    {"part.stl", Velmira::FB3DFormat::Instance().get()},
                    {"scan.sct", Velmira::FBScitexFormat::Instance().get()}};
  for (const auto& r : registered) {
    const std::string path = root + "/" + r.name;
    std::ofstream(path) << "x\n";
    EXPECT_EQ(Velmira::FileFormatManager::GetBestFormatForFile(ZFileSpec(CString::FromUTF8(path)), false, false,
                                                               nullptr),
              r.handler)
        << r.name;
  }
}

class MainRoad : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    char base[] = "/tmp/kelvra-road-XXXXXX";
    ASSERT_TRUE(::mkdtemp(base));
    root = base;
  }
  static void TearDownTestSuite() {
    if (!root.empty() && !std::getenv("KELVRA_ROAD_KEEP"))
      fs::remove_all(root);
  }
  static std::string root;
};
std::string MainRoad::root;

/// Runs one of the tests below in a process of its own (the embedded
/// store server holds its files until its process ends).
int RunProcess(const std::string& test, const std::string& folder, const std::string& cache) {
  return Shell("KELVRA_ROAD_FOLDER='" + folder + "' KELVRA_ROAD_CACHE='" + cache + "' '" + Self() +
               "' --gtest_filter=MainRoad." + test);
}

TEST_F(MainRoad, ListsThumbnailsAndReopensFromTheStore) {
  const std::string folder = root + "/Pictures";
  MainRoadMakeFolder(folder);
  if (HasFatalFailure())
    return;
  ASSERT_EQ(RunProcess("FirstProcess", folder, root + "/cache"), 0);
  EXPECT_EQ(RunProcess("SecondProcess", folder, root + "/cache"), 0);
}

/// The folder and cache of the process's run; false when this test was
/// not started by ListsThumbnailsAndReopensFromTheStore.
bool MainRoadRoadEnvironment(std::string& folder) {
  const char* folderVar = std::getenv("KELVRA_ROAD_FOLDER");
  const char* cacheVar = std::getenv("KELVRA_ROAD_CACHE");
  if (!folderVar || !cacheVar)
    return false;
  folder = folderVar;
  ::setenv("XDG_CACHE_HOME", cacheVar, 1);
  MakeProcess();
  return true;
}

// Run by the test above in a process of its own: the empty cache filled.
TEST_F(MainRoad, FirstProcess) {
  std::string folder;
  if (!MainRoadRoadEnvironment(folder))
    GTEST_SKIP() << "started by ListsThumbnailsAndReopensFromTheStore";
  ASSERT_TRUE(StartCore());
  // A core worker that started the PDF engine stops it as it ends.
  Velmira::SetKobrelLibraryPath(KOBREL_TEST_LIBRARY);
  std::thread([] {
    ASSERT_TRUE(Velmira::FBPDFFormat::InitializePDF());
    CleanupThreadResources();
    EXPECT_EQ(Velmira::FBPDFFormat::ThreadStatus(), -1);
  }).join();
  ExpectMainThreadWorkForWorkers(fs::path(folder).parent_path().string());
  ExpectFormatLayerCalls(fs::path(folder).parent_path().string());
  {
    KelvraNodeRef node = OpenFolder(folder);
    ASSERT_TRUE(node);
    FolderView view(node);
    std::map<std::string, KelvraNodeRef> children;
    ASSERT_TRUE(WaitFor([&] { return (children = view.Children()).size() >= size_t(kJpegs) + 3; }))
        << "children status " << view.lastStatus << ", " << view.lastCount << " listed; "
        << view.lastCookie;
    MainRoadExpectListing(folder, children);
    MainRoadExpectThumbnails(children, true);
    EXPECT_GE(DexJPEGDecodeCount(), uint64_t(kJpegs));
    // The node layer's file-system answers come from the extension.
    KelvraNodeRef home = KelvraNode::GetHomeNode();
    ASSERT_TRUE(home);
    EXPECT_EQ(home->GetURI().UTF8String(),
              MakeFileSystemUri(GetWellKnownLocationUri(5)).UTF8String());
    EXPECT_EQ(DynamicMediaTypeOfFile(ZFileSpec(CString::FromUTF8(folder + "/clip.mov")),
                                     Velmira::FBUnknownFileFormat::Instance().get(), nullptr),
              2u);
    ASSERT_TRUE(WaitFor([] { return PendingStoreUpdates() == 0; }));
    ExpectStoreUpdatesOnTheController(children.at(JpegName(3)));
    FlushStoreUpdates();
  }
  StopCore();
  EndProcess();
}

// Run by the test above in a process of its own: the same cache again.
TEST_F(MainRoad, SecondProcess) {
  std::string folder;
  if (!MainRoadRoadEnvironment(folder))
    GTEST_SKIP() << "started by ListsThumbnailsAndReopensFromTheStore";
  ASSERT_TRUE(StartCore());
  {
    KelvraNodeRef node = OpenFolder(folder);
    ASSERT_TRUE(node);
    FolderView view(node);
    std::map<std::string, KelvraNodeRef> children;
    ASSERT_TRUE(WaitFor([&] { return (children = view.Children()).size() >= size_t(kJpegs) + 3; }))
        << "children status " << view.lastStatus << ", " << view.lastCount << " listed; "
        << view.lastCookie;
    MainRoadExpectListing(folder, children);
    MainRoadExpectThumbnails(children, false);
    EXPECT_EQ(DexJPEGDecodeCount(), 0u) << "thumbnails decoded again";
    ExpectPixelLoadsOnTheController(children.at(JpegName(3)));
    ExpectShellChangesListed(folder, view);
  }
  StopCore();
  EndProcess();
}

} // namespace
} // namespace KelvraCore

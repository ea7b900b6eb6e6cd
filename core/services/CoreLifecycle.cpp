//===- core/services/CoreLifecycle.cpp - Core start-up, shutdown, services ===//

#include "core/services/CoreLifecycle.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/FileSystemUtilities.h"
#include "common/GlobalHaltSignal.h"
#include "core/services/CoreServiceHooks.h"
#include "core/services/DirEnumerate.h"
#include "core/services/FoldersMonitor.h"
#include "core/services/ImageStore.h"
#include "core/services/KelvraController.h"
#include "core/services/RenditionHelpers.h"
#include "framework/support/CException.h"
#include "framework/runtime/KelvraLog.h"
#include "platform/fs/PlatCopy.h"
#include "platform/fs/PlatFS.h"

namespace KelvraCore {

namespace {

CoreLifecycleCalls gCoreLifecycleCalls;

std::atomic<bool> gInitialized{false};
std::mutex gLateStartMutex;
bool gLateStarted = false;
std::atomic<bool> gTracking{false};

constexpr const char kPluginCacheLeaf[] = "Tovik Kelvra Plug-in Cache";

/// Runs one timed step; its time is logged and recorded even when it
/// throws.
template <typename F> void TimedStep(const char* name, F&& step) {
  KelvraCommon::StLogEvent timing(name);
  step();
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

/// Makes one folder level; 0, or the File Manager code of the failure.
int16_t MakeLevel(const std::string& path, bool& created) {
  if (IsFolder(path))
    return 0;
  if (::mkdir(path.c_str(), 0700) == 0) {
    created = true;
    return 0;
  }
  return errno == EEXIST && IsFolder(path) ? 0 : plat::fs::ErrnoToResult(errno);
}

std::string CacheHomeBase() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && xdg[0] == '/')
    return xdg;
  const char* home = std::getenv("HOME");
  return std::string(home && home[0] == '/' ? home : "") + "/.cache";
}

/// The plug-in cache file's path, made when missing; empty when its folder
/// is not there.
std::string PluginCacheFile() {
  bool created = false;
  const std::string base = CacheHomeBase();
  const std::string folder = GetCacheHomeFolder();
  for (const std::string& level : {base, folder}) {
    const int16_t err = MakeLevel(level, created);
    if (err != 0 && !KelvraCommon::IsFnfError(err))
      Tarvo::RSThrow(err);
  }
  if (!IsFolder(folder))
    return std::string();
  const std::string file = folder + "/" + kPluginCacheLeaf;
  const int fd = ::open(file.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0)
    Tarvo::RSThrow(plat::fs::ErrnoToResult(errno));
  ::close(fd);
  return file;
}

} // namespace

const CoreLifecycleCalls& GetCoreLifecycleCalls() { return gCoreLifecycleCalls; }
void SetCoreLifecycleCalls(const CoreLifecycleCalls& calls) { gCoreLifecycleCalls = calls; }

bool IsCoreInitialized() { return gInitialized.load(); }

void FBCoreInitalize(void* imageBlockClient, const CoreInitParams& params, bool trackPerformance) {
  if (gInitialized.load())
    return;
  if (!GetKelvraController())
    SetKelvraController(new KelvraController());
  SetCoreInitParams(params);
  // The core's worker threads end with the clean-up below.
  CoreServiceHooks hooks = GetCoreServiceHooks();
  if (!hooks.cleanupThreadResources) {
    hooks.prepareThreadResources = PrepareThreadResources;
    hooks.cleanupThreadResources = CleanupThreadResources;
    SetCoreServiceHooks(hooks);
  }
  KelvraCommon::LogEvent(Tarvo::CString("FBCoreInitalize - CheckPoint 3"));
  const std::string pluginCache = PluginCacheFile();
  TimedStep("Velmira", [&] {
    if (gCoreLifecycleCalls.initFormatLibrary)
      gCoreLifecycleCalls.initFormatLibrary(imageBlockClient, pluginCache);
  });
  KelvraCommon::LogEvent(Tarvo::CString("FBCoreInitalize - CheckPoint 4"));
  const struct {
    const char* name;
    void (*step)();
  } steps[] = {
      {"KelvraNode", gCoreLifecycleCalls.initNodeLayer},
      {"FileSystemExtension", gCoreLifecycleCalls.registerFileSystemExtension},
      {"RecentFileExtension", gCoreLifecycleCalls.registerRecentFileExtension},
      {"CollectionExtension", gCoreLifecycleCalls.registerCollectionExtension},
      {"LinkedFilesExtension", gCoreLifecycleCalls.registerLinkedFilesExtension},
  };
  for (const auto& s : steps)
    TimedStep(s.name, [&] {
      if (s.step)
        s.step();
    });
  SetTrackingPerformance(trackPerformance);
  gTracking.store(trackPerformance);
  gInitialized.store(true);
}

void CoreLateStart() {
  std::lock_guard<std::mutex> lock(gLateStartMutex);
  if (gLateStarted)
    return;
  gLateStarted = true;
  if (gCoreLifecycleCalls.lateInitializePlugIns)
    gCoreLifecycleCalls.lateInitializePlugIns();
  if (KelvraController* controller = GetKelvraController())
    controller->StartThreads();
  StartDirEnumerationThread();
}

void CoreShutdown() {
  if (!gInitialized.load())
    return;
  KelvraController* controller = GetKelvraController();
  if (controller)
    controller->GetNewExtractionManager()->RemoveAllJobs();
  ShutdownDirEnumeration();
  KelvraCommon::GlobalHaltSignal::fHalted.store(true);
  if (controller) {
    controller->HaltThreads();
    controller->GetCacheExportManager()->Shutdown();
  }
  FoldersMonitor::Shutdown();
  if (controller) {
    controller->Shutdown();
    SetKelvraController(nullptr);
    delete controller;
  }
  for (void (*step)() : {gCoreLifecycleCalls.shutdownFolderCaches, gCoreLifecycleCalls.shutdownFormatLibrary, gCoreLifecycleCalls.shutdownCentralIndex,
                         gCoreLifecycleCalls.shutdownRecentFileExtension, gCoreLifecycleCalls.shutdownFileSystemExtension,
                         gCoreLifecycleCalls.shutdownCacheRelay, gCoreLifecycleCalls.shutdownNodeLayer})
    if (step)
      step();
  if (gCoreLifecycleCalls.closeSqlStore)
    gCoreLifecycleCalls.closeSqlStore();
  if (gCoreLifecycleCalls.terminatePdfLibrary)
    gCoreLifecycleCalls.terminatePdfLibrary();
  if (gTracking.load())
    LogPerformanceStatistics();
  if (gCoreLifecycleCalls.searchCleanup)
    gCoreLifecycleCalls.searchCleanup();
  gInitialized.store(false);
}

// Worker threads ---------------------------------------------------------------------

void PrepareThreadResources() {
  try {
    if (gCoreLifecycleCalls.beginStoreThreadUse)
      gCoreLifecycleCalls.beginStoreThreadUse();
  } catch (...) {
    // The first job connects instead.
  }
}

void CleanupThreadResources() {
  if (gCoreLifecycleCalls.endStoreThreadUse)
    gCoreLifecycleCalls.endStoreThreadUse();
  if (gCoreLifecycleCalls.shutdownPdfForThread)
    gCoreLifecycleCalls.shutdownPdfForThread();
}

// Cache folders -----------------------------------------------------------------------

std::string GetCacheHomeFolder() { return CacheHomeBase() + "/kelvra"; }

Tarvo::CString GetDefaultCacheFolder(bool& created) {
  const std::string base = CacheHomeBase();
  const struct {
    std::string path;
    const char* message;
  } levels[] = {
      {base, "Cannot create/find the \\Application Data\\Tovik"},
      {base + "/kelvra", "Cannot create/find the \\Application Data\\Tovik\\Kelvra ZS5"},
      {base + "/kelvra/Cache", "Cannot create/find the \\Application Data\\Tovik\\Kelvra ZS5\\Cache directory"},
  };
  for (const auto& level : levels) {
    const int16_t err = base.size() < 2 ? int16_t(-43) : MakeLevel(level.path, created);
    if (err != 0) {
      KelvraCommon::LogString("%s", level.message);
      Tarvo::RSThrow(err);
    }
  }
  return Tarvo::CString::FromUTF8(levels[2].path);
}

void DeleteCacheFolders(const Tarvo::CString& path) {
  std::string folder = path.UTF8String();
  if (folder.empty()) {
    bool created = false;
    folder = GetDefaultCacheFolder(created).UTF8String();
  }
  for (const char* leaf : {"256", "1024", "full", "data"}) {
    const std::string child = folder + "/" + leaf;
    plat::fs::Ref ref;
    if (IsTaggedCacheFolder(child) && plat::fs::MakeRef(child.c_str(), ref, nullptr) == 0)
      plat::fs::DeleteTree(ref);
  }
}

} // namespace KelvraCore

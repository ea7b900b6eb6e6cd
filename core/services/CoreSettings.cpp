//===- core/services/CoreSettings.cpp - The core's host interface and settings ===//

#include "core/services/CoreSettings.h"

#include <atomic>

#include "core/services/CoreServiceHooks.h"
#include "core/services/FormatLibraryCalls.h"
#include "formats/handlers/BuiltInFormats.h"
#include "formats/pixels/ColorTransform.h"
#include "framework/support/CMutex.h"

namespace KelvraCore {

namespace {

// Holds the core's process-wide settings and passes requests on to the host callback, the format
// library's table and the service hooks, testing each function pointer for null before the call.
// The flags are separate atomics and the folder path sits behind a mutex, while gInitParams has no
// guard of its own.
CoreInitParams gInitParams;
std::atomic<int32_t> gFirstNonRaw{0};
std::atomic<int32_t> gSecondNonRaw{0};
std::atomic<bool> gUseMonitorProfile{true};
std::atomic<bool> gAlertPending{true};

// Built on first use, so the lock exists even for a caller that runs during static initialisation.
Tarvo::CMutex& CacheFolderLock() {
  static Tarvo::CMutex lock;
  return lock;
}
Tarvo::CString& CacheFolderPath() {
  static Tarvo::CString path;
  return path;
}

} // namespace

void SetCoreInitParams(const CoreInitParams& params) { gInitParams = params; }
const CoreInitParams& GetCoreInitParams() { return gInitParams; }

// GetAppMessageCallback lives in AppMessageCallback.cpp; the core's own
// callers reach the field here.
AppMessageCallback* AppMessageCallbackField() { return &gInitParams.appMessage; }

bool PostAppMessage(int32_t kind) {
  AppMessageCallback callback = gInitParams.appMessage;
  if (callback == nullptr)
    return false;
  callback(kind, boost::shared_ptr<MessageData>());
  return true;
}

int32_t GetFirstNonRawHandling() { return gFirstNonRaw.load(); }
int32_t GetSecondNonRawHandling() { return gSecondNonRaw.load(); }

void RefreshNonRawHandling() {
  // Both start at 0, so without the library's function a refresh resets the options instead of
  // keeping earlier values.
  int32_t first = 0, second = 0;
  if (auto get = GetFormatLibraryCalls().getNonRawHandling)
    get(first, second);
  gFirstNonRaw.store(first);
  gSecondNonRaw.store(second);
}

Velmira::FBFileFormat* GetGloamFormat() { return Velmira::GloamFormat::Instance(); }

bool DisplayGloamPreferences(Velmira::FBFileFormat* handler) {
  if (handler == nullptr)
    return false;
  auto display = GetFormatLibraryCalls().displayGloamPreferences;
  return display != nullptr && display(handler);
}

void SetUseMonitorProfile(bool use) {
  if (use == gUseMonitorProfile.load())
    return;
  auto manager = Velmira::MonitorTransformMgr::Instance();
  manager->ForceDefaultRGBProfile(!use);
  manager->UpdateMonitorProfiles();
  // Stored last: if an update above throws, the old value stays and a repeated call is not skipped
  // as unchanged.
  gUseMonitorProfile.store(use);
}

bool GetUseMonitorProfile() { return gUseMonitorProfile.load(); }

bool UpdateColorSettings(int32_t mode) {
  auto update = GetFormatLibraryCalls().updateColorSettings;
  return update != nullptr && update(mode == 1);
}

void ClearPixelsCaches(uint32_t flags) {
  auto clear = GetFormatLibraryCalls().clearPixelsCache;
  if (clear == nullptr)
    return;
  // The bits are independent and higher ones are ignored: flags 5 runs clear(0) and clear(2).
  if (flags & 1)
    clear(0);
  if (flags & 2)
    clear(1);
  if (flags & 4)
    clear(2);
}

void SetCacheFolderPath(const Tarvo::CString& path) {
  Tarvo::CMutexLocker lock(CacheFolderLock());
  CacheFolderPath().MakeCopy(path);
}

Tarvo::CString GetCacheFolderPath() {
  Tarvo::CMutexLocker lock(CacheFolderLock());
  Tarvo::CString copy;
  // Copied while the lock is held, so the caller gets its own string and not a reference to one
  // that SetCacheFolderPath may be rewriting.
  copy.MakeCopy(CacheFolderPath());
  return copy;
}

bool IsAlertPending() { return gAlertPending.load(); }
void SetAlertPending(bool pending) { gAlertPending.store(pending); }

void RefreshRecentFiles() {
  if (auto refresh = GetCoreServiceHooks().refreshRecentFiles)
    refresh();
}

} // namespace KelvraCore

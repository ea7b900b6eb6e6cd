//===- core/services/CoreSettings.h - The core's host interface and settings ===//
//
// The application hands the core one CoreInitParams at start-up: getters
// and setters of the two cache-date preferences, the plug-in folder base
// name and the application-message callback through which the core posts
// its messages back (alerts, main-thread requests, out-of-memory notes).
// The core keeps one copy of it, written once during start-up before any
// worker thread exists and only read afterwards.
//
// Application-message kinds the core sends:
//   7   memory ran out while making pixels
//   9   a main-thread pixel request waits (ServeMainThreadRequest)
//   12  start the media library on the main thread
//   13  start the support library on the main thread
// The application posts them to itself at priority 127 for 11 to 13 and
// -50 for the others.
//
// The settings below are set on the main thread and read on any thread;
// each is a lock-free atomic, except the cache folder path, which a small
// lock guards.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SERVICES_CORESETTINGS_H
#define CORE_SERVICES_CORESETTINGS_H

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "framework/text/CString.h"

namespace Tarvo {
class CApplication;
} // namespace Tarvo

namespace Velmira {
class FBFileFormat;
} // namespace Velmira

namespace KelvraCore {

class MessageData;

/// Application-message kinds the core sends.
enum AppMessageKind : int32_t {
  kAppMessageOutOfMemory = 7,
  /// The active browser window's status text: the notice's text, empty
  /// to clear it.
  kAppMessageStatusText = 8,
  kAppMessageMainThreadRequest = 9,
  kAppMessageStartMediaLibrary = 12,
  kAppMessageStartSupportLibrary = 13,
};

using AppMessageCallback = void (*)(int32_t kind, const boost::shared_ptr<MessageData>& notice);

struct CoreInitParams {
  /// Stores the application object; answers 0.
  int32_t (*getApplication)(Tarvo::CApplication*& application) = nullptr;
  /// The preferences "cacheCreateDate" and "cacheModDate".
  uint32_t (*getCacheCreateDate)() = nullptr;
  uint32_t (*getCacheModDate)() = nullptr;
  /// Write them; 1, or 0 when the preferences are not available.
  int32_t (*setCacheCreateDate)(uint32_t value) = nullptr;
  int32_t (*setCacheModDate)(uint32_t value) = nullptr;
  /// "$$$/private/Kelvra/PluginDirectoryBase=kelvra", localised.
  Tarvo::CString pluginDirectoryBase;
  /// May be null: then the core asks nothing of the main thread.
  AppMessageCallback appMessage = nullptr;
};

// Host interface ---------------------------------------------------------------
void SetCoreInitParams(const CoreInitParams& params);
const CoreInitParams& GetCoreInitParams();
/// The address of the copy's callback field; test the function for null
/// before calling it.
AppMessageCallback* GetAppMessageCallback();
/// Calls the callback with kind and an empty notice; false without one.
bool PostAppMessage(int32_t kind);

// Raw converter ------------------------------------------------------------------
int32_t GetFirstNonRawHandling();
int32_t GetSecondNonRawHandling();
/// Reads the two options again from the raw converter.
void RefreshNonRawHandling();
/// The raw converter's handler, or null when no raw converter is present.
Velmira::FBFileFormat* GetGloamFormat();
/// The handler's preferences dialog; false for a null handler.
bool DisplayGloamPreferences(Velmira::FBFileFormat* handler);

// Colour and pixel caches -----------------------------------------------------------
/// When the value changes, forces the default RGB profile (use false) or
/// the monitors' profiles (true) and reads the monitor profiles again.
void SetUseMonitorProfile(bool use);
bool GetUseMonitorProfile();
/// The format library's colour-settings update, with true for mode 1.
bool UpdateColorSettings(int32_t mode);
/// 1 the thumbnail cache, 2 the preview cache, 4 the full-size cache.
void ClearPixelsCaches(uint32_t flags);

// Cache folder, alerts, recent files ------------------------------------------------
void SetCacheFolderPath(const Tarvo::CString& path);
Tarvo::CString GetCacheFolderPath();
/// True at start; the application's handler of core message 4 clears it
/// so that its alert shows once per run.
bool IsAlertPending();
void SetAlertPending(bool pending);
void RefreshRecentFiles();

} // namespace KelvraCore

#endif

//===- application/shell/ApplicationStandIns.h - What the application reaches ===//
//
// The application object's calls into services outside the shell, each
// behind one hook that tests (and the owners, when they land) replace.
//
// STAND-IN entries, each naming its owner; they go when the owner lands:
//
//   browser window    the browser documents: opening one on a folder, a
//                     file path or a node URL, and closing one. Until the
//                     browser window exists nothing opens (the hook
//                     answers null).
//   single instance   whether another copy of the program runs for this
//                     user, which is then asked to come forward. The
//                     platform's single-instance service (the socket and
//                     lock file of the user's runtime folder) takes this
//                     over; until then every copy runs.
//   preference        preference migration from earlier versions (none
//   migration         here) and restoring the defaults, which here removes
//                     every key of the program's domain.
//
// Not stand-ins: the core's start and stop (the core's own StartCore and
// StopCore), and the system's memory and free-disk queries; tests replace
// them with fixed answers.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_APPLICATIONSTANDINS_H
#define APPLICATION_SHELL_APPLICATIONSTANDINS_H

#include <cstdint>

#include "framework/text/CString.h"

namespace KelvraUI {

class PPreferences;

/// What a browser document is asked to show.
enum class BrowserTarget {
  kStartup, ///< the start-up window on the saved target folders
  kPath,    ///< a file or folder path
  kNodeURL, ///< a node URL ("tovikkelvra:..." or "kelvra:...")
};

struct ApplicationCalls {
  /// Opens a browser document; its handle, or null when none opened.
  void* (*openBrowserDocument)(BrowserTarget kind, const Tarvo::CString& target) = nullptr;
  /// Closes and deletes a document openBrowserDocument made.
  void (*closeBrowserDocument)(void* document) = nullptr;
  /// True when another copy runs for this user (it was asked to come
  /// forward).
  bool (*otherCopyRuns)() = nullptr;
  void (*migratePreferences)(PPreferences& prefs) = nullptr;
  void (*restoreDefaults)(PPreferences& prefs) = nullptr;
  /// The core's start (false: it could not start) and stop.
  bool (*startCore)() = nullptr;
  void (*stopCore)() = nullptr;
  /// Bytes of physical memory, and free on the user's disk; 0 when the
  /// system cannot tell.
  uint64_t (*physicalMemory)() = nullptr;
  uint64_t (*freeDiskBytes)() = nullptr;
  /// The system version, packed 0xMMmp.
  uint32_t (*systemVersion)() = nullptr;
};

/// The calls in use; every entry is set.
const ApplicationCalls& GetApplicationCalls();
/// Installs calls; entries left null take the program's own. Answers the
/// calls it replaces.
ApplicationCalls SetApplicationCalls(const ApplicationCalls& calls);

} // namespace KelvraUI

#endif

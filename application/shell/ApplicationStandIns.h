//===- application/shell/ApplicationStandIns.h - What the application reaches ===//
//
// The application object's calls into services outside the shell, each
// behind one hook that tests (and the owners, when they land) replace.
//
// Who installs the calls: the program's browser (application/browser/
// BrowserDocuments.h): opening one on the start-up folders, a file path or
// a node URL, closing one, the current one, the folder node it shows,
// whether its window runs an operation, its job-status text, the size of
// its window's group, the menu enabling's part of BrowserMenuState (the
// current document, the Open Recent menu's items and the raw converter's
// handler; no extension manager exists on Linux), repainting every
// browser window, the raw converter's preset menus of every window and a
// change of the recent folders (each window's Move To and Copy To menus,
// and the recent-folders node keeping "MRUCount" items); without them
// nothing opens (the hook answers null). The presentations
// (application/preview/PresentationDocuments.h) answer the browser
// document a review or slideshow started from while one is current. The
// scripts, the export and the file-type associations are the application's
// services (ApplicationServices.h).
//
// The shell's own: whether another copy runs for this user
// (application/shell/SingleCopy.h); the core's start and stop (the core's
// own StartCore and StopCore), its pending-job counts and a folder node's
// cache export, and the system's memory and free-disk queries; tests
// replace them with fixed answers.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_APPLICATIONSTANDINS_H
#define APPLICATION_SHELL_APPLICATIONSTANDINS_H

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "application/shell/ShellDocument.h"
#include "framework/text/CString.h"

namespace KelvraCore {
class KelvraNode;
} // namespace KelvraCore

namespace Tarvo {
class CMenuBar;
class CTaskStack;
}

namespace KelvraUI {

/// What a browser document is asked to show.
enum class BrowserTarget {
  kStartup, ///< the start-up window on the saved target folders
  kPath,    ///< a file or folder path
  kNodeURL, ///< a node URL ("tovikkelvra:..." or "kelvra:...")
};

/// What the application's menu enabling reads of the current document and
/// the main menu bar.
struct BrowserMenuState {
  /// The current document is a browser document.
  bool browser = false;
  /// Its window is there and does not rename a folder.
  bool usableWindow = false;
  /// The items its window's node adapter shows.
  int32_t shownItems = 0;
  /// The items of the main menu bar's Open Recent menu; 0 without one.
  int32_t openRecentItems = 0;
  /// The raw converter's format handler exists.
  bool rawHandler = false;
  /// The extension manager is installed.
  bool extensionManager = false;
};

struct ApplicationCalls {
  /// Opens a browser document; its handle, or null when none opened.
  ShellDocument* (*openBrowserDocument)(BrowserTarget kind, const Tarvo::CString& target) = nullptr;
  /// Closes and deletes a document openBrowserDocument made.
  void (*closeBrowserDocument)(ShellDocument* document) = nullptr;
  /// True when another copy runs for this user (it was asked to come
  /// forward).
  bool (*otherCopyRuns)() = nullptr;
  /// The core's start (false: it could not start) and stop.
  bool (*startCore)() = nullptr;
  void (*stopCore)() = nullptr;
  /// Bytes of physical memory, and free on the user's disk; 0 when the
  /// system cannot tell.
  uint64_t (*physicalMemory)() = nullptr;
  uint64_t (*freeDiskBytes)() = nullptr;
  /// The system version, packed 0xMMmp.
  uint32_t (*systemVersion)() = nullptr;

  /// The core's pending jobs of a kind.
  int32_t (*pendingJobCount)(int32_t kind) = nullptr;
  /// Sets the job-status text of the document's window's node adapter
  /// (nothing when it has none).
  void (*setJobStatusText)(ShellDocument* document, const Tarvo::CString& text) = nullptr;
  /// The browser document behind the application's current document; null
  /// when there is none.
  ShellDocument* (*currentBrowserDocument)() = nullptr;
  /// The node of the folder the document's window shows; empty when none.
  boost::shared_ptr<KelvraCore::KelvraNode> (*folderNodeOf)(ShellDocument* document) = nullptr;
  /// Exports the folder node's cache (the node's ExportCache, level 2).
  void (*exportFolderCache)(const boost::shared_ptr<KelvraCore::KelvraNode>& folder) = nullptr;
  /// Whether the document's window runs an operation (its operation
  /// state is not idle).
  bool (*runsOperation)(ShellDocument* document) = nullptr;
  BrowserMenuState (*browserMenuState)() = nullptr;
  /// The number of windows in the document's window group; 0 without one.
  int32_t (*windowGroupSize)(ShellDocument* document) = nullptr;
  /// Invalidates and updates every browser window (the theme changed).
  void (*repaintBrowserWindows)() = nullptr;
  /// The recent folders changed; count is "MRUCount".
  void (*recentFoldersChanged)(int32_t count) = nullptr;
  /// The application's undo stack; the framework's plain stack without one.
  Tarvo::CTaskStack* (*makeTaskStack)() = nullptr;
  /// Refreshes the raw converter's preset menus of every browser window.
  void (*refreshRawPresetMenus)() = nullptr;
  /// The program's main menu bar (the process owns it); null: none.
  Tarvo::CMenuBar* (*makeMainMenuBar)() = nullptr;
};

/// The calls in use; every entry is set.
const ApplicationCalls& GetApplicationCalls();
/// Installs calls; entries left null take the program's own. Answers the
/// calls it replaces.
ApplicationCalls SetApplicationCalls(const ApplicationCalls& calls);

} // namespace KelvraUI

#endif

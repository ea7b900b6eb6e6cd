//===- application/shell/BrowserServices.h - Browser documents ------------===//
//
// The browser's documents as the application object asks for them
// (application/browser/BrowserDocuments.h implements it): opening a browser
// document on the start-up folders, a path or a node URL, closing one, the
// current one (a presentation answers the document it started from,
// PresentationHost::SourceOf), its folder node, whether its window runs an
// operation, its job-status text, the size of its window group, what the
// menu enabling reads, repainting every browser window, the raw converter's
// preset menus, a change of the recent folders, the undo stack, the main
// menu bar and the current window's status text.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_BROWSERSERVICES_H
#define APPLICATION_SHELL_BROWSERSERVICES_H

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "application/shell/ShellDocument.h"
#include "framework/text/CString.h"

namespace Tarvo {
class CMenuBar;
class CTaskStack;
} // namespace Tarvo

namespace KelvraCore {
class KelvraNode;
} // namespace KelvraCore

namespace KelvraUI {

class ApplicationServices;
class DocumentHost;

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
  /// The extension manager is installed (none exists on Linux).
  bool extensionManager = false;
};

class BrowserServices {
public:
  virtual ~BrowserServices() = default;

  /// Opens a browser document made with the services; its handle, or null
  /// when none opened.
  virtual ShellDocument* OpenBrowserDocument(const ApplicationServices& services,
                                             BrowserTarget kind, const Tarvo::CString& target) = 0;
  /// Closes and deletes a document OpenBrowserDocument made.
  virtual void CloseBrowserDocument(ShellDocument* document) = 0;
  /// The browser document behind the application's current document, a
  /// show's by the presentations of documents; null when there is none.
  virtual ShellDocument* CurrentBrowserDocument(const DocumentHost& documents) = 0;
  /// The node of the folder the document's window shows; empty when none.
  virtual boost::shared_ptr<KelvraCore::KelvraNode> FolderNodeOf(ShellDocument* document) = 0;
  /// Whether the document's window runs an operation (its operation state
  /// is not idle).
  virtual bool RunsOperation(ShellDocument* document) = 0;
  /// Sets the job-status text of the document's window's node adapter
  /// (nothing when it has none).
  virtual void SetJobStatusText(ShellDocument* document, const Tarvo::CString& text) = 0;
  virtual BrowserMenuState MenuState() = 0;
  /// The number of windows in the document's window group; 0 without one.
  virtual int32_t WindowGroupSize(ShellDocument* document) = 0;
  /// Invalidates and updates every browser window (the theme changed).
  virtual void RepaintBrowserWindows() = 0;
  /// Refreshes the raw converter's preset menus of every browser window.
  virtual void RefreshGloamPresetMenus() = 0;
  /// The recent folders changed; count is "MRUCount".
  virtual void RecentFoldersChanged(int32_t count) = 0;
  /// The application's undo stack, asking documents' presentations which
  /// browser document a show in front stands for.
  virtual Tarvo::CTaskStack* MakeTaskStack(const DocumentHost& documents) = 0;
  /// The program's main menu bar (the process owns it), listing what the
  /// services' application holds; null: none.
  virtual Tarvo::CMenuBar* MakeMainMenuBar(const ApplicationServices& services) = 0;
  /// The current browser window's status text (a window with a node
  /// adapter only): the core's status notices.
  virtual void SetStatusText(const Tarvo::CString& text) = 0;
};

} // namespace KelvraUI

#endif

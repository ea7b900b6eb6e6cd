//===- application/shell/DocumentStandIns.h - Documents the shell drives ---===//
//
// What the application's requests, commands and documents reach of the
// browser documents and the full-screen documents, each behind one hook.
// Documents are handles (the browser window's BrowserDocument, the
// preview's CinemaShowDocument and CinemaPreviewDocument); a null hook
// does nothing and answers false, null or empty.
//
// The browser installs making and opening a document on a path, taking
// over another's window settings, window groups and their layout, the
// current document, whether its window is there, the folder path it shows,
// its request tag and title, navigating, hidden files, the filter,
// revealing, bringing its pane up to date and re-applying its selection,
// arming the pane's actions that run once revealed nodes are selected,
// workspaces, the Export panel and the service its armed export runs,
// bringing it to the front, collapsing, minimising and the floating group,
// preparing for the quit, menu commands by name, script menu commands, the
// state written to the preferences, and opening nodes without a window
// with its open messages. The scripting host installs running a script
// file and the last sender, the program the script document and thumbnail
// events; the presentations their documents and the slideshow's backdrop.
//
// STAND-IN entries, each naming its owner; they go when the owner lands
// and installs its own:
//
//   search            the Find dialog; a smart collection file's search.
//
// The slideshow options dialog is the dialogs' (application/dialogs
// builds "SlideShowOptionsDialog.yvo", which the shell runs without a
// hook). A link's target asked of the core for a requester is the shell's
// own (the link-target infoset reloaded and requested with the
// requester's callback), installed by default.
//
// Deleting a finished progress or operation window and a background
// runner is the dialogs' (application/dialogs/OperationDialogs.h), which
// install it. The about box and the usage log of the commands the application handled
// are the shell's own (ShowAboutBox, LogCommandEvent), installed by
// default; tests replace them.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_DOCUMENTSTANDINS_H
#define APPLICATION_SHELL_DOCUMENTSTANDINS_H

#include <array>
#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "application/shell/ShellDocument.h"
#include "core/nodes/InfosetValue.h"
#include "framework/text/CString.h"

namespace Tarvo {
class CMessage;
class CMessenger;
class CProgressDialog;
class CThread;
class CWindow;
} // namespace Tarvo

namespace KelvraCore {
class KelvraNode;
using KelvraNodeRef = boost::shared_ptr<KelvraNode>;
} // namespace KelvraCore

namespace KelvraUI {

class BrowserWorkspace;
class SynchronizedWindowGroup;


/// The content pane's actions that run once its nodes are loaded and
/// selected.
enum class PaneAction : int32_t {
  kFullscreenPreview,
  kSlideshow,
  kSlideshowOptions,
  kReview,
  kFindDialog,
  kFileInfo,
  kPublish,
};
using PaneParameters = std::array<uint8_t, 5>;
/// The slideshow's and review's four option bytes.
using ShowOptions = std::array<uint8_t, 4>;

struct DocumentCalls {
  // Browser documents
  /// Makes and opens a document on the path: with like, taking over its
  /// window's settings, else in the mode; in group when one is given.
  /// Null when it could not be made.
  ShellDocument* (*newDocument)(const Tarvo::CString& path, ShellDocument* like, int32_t mode,
                                SynchronizedWindowGroup* group) = nullptr;
  /// The browser document when the current document is one, else null.
  ShellDocument* (*currentDocument)() = nullptr;
  /// A window group for the document's window.
  SynchronizedWindowGroup* (*makeWindowGroup)(ShellDocument* document) = nullptr;
  /// Lays the group out with the stored workspace of that name, or with
  /// the given one (flags 1 and 0).
  void (*applyGroupWorkspace)(SynchronizedWindowGroup* group, const Tarvo::CString& storedName,
                              BrowserWorkspace* workspace) = nullptr;
  /// The document's window and its node adapter are there.
  bool (*hasAdapter)(ShellDocument* document) = nullptr;
  /// The path of the folder the document shows.
  Tarvo::CString (*pathOf)(ShellDocument* document) = nullptr;
  Tarvo::CString (*requestTag)(ShellDocument* document) = nullptr;
  void (*setRequestTag)(ShellDocument* document, const Tarvo::CString& tag) = nullptr;
  void (*updateWindowTitle)(ShellDocument* document) = nullptr;
  void (*setShowHidden)(ShellDocument* document, bool show) = nullptr;
  void (*clearFilter)(ShellDocument* document) = nullptr;
  void (*updatePane)(ShellDocument* document) = nullptr;
  void (*reapplySelection)(ShellDocument* document) = nullptr;
  /// Navigates to the node; the pane then re-applies its selection.
  void (*navigateTo)(ShellDocument* document, const KelvraCore::KelvraNodeRef& node) = nullptr;
  void (*navigateToPath)(ShellDocument* document, const Tarvo::CString& path) = nullptr;
  void (*reveal)(ShellDocument* document, const KelvraCore::NodeList& nodes, bool select) = nullptr;
  void (*armPaneAction)(ShellDocument* document, PaneAction action, const PaneParameters& parameters) = nullptr;
  void (*applyWorkspace)(ShellDocument* document, const Tarvo::CString& workspace) = nullptr;
  void (*openFindDialog)(ShellDocument* document) = nullptr;
  void (*showPublishPanel)(ShellDocument* document) = nullptr;
  void (*setPublishService)(ShellDocument* document, const Tarvo::CString& service) = nullptr;
  /// Makes it current, brings the process to the front and selects it.
  void (*bringToFront)(ShellDocument* document, bool activate) = nullptr;
  bool (*isCollapsed)(ShellDocument* document) = nullptr;
  void (*expand)(ShellDocument* document) = nullptr;
  void (*minimize)(ShellDocument* document) = nullptr;
  /// Takes the window out of the floating group (remembering its state).
  void (*leaveFloatingGroup)(ShellDocument* document) = nullptr;
  void (*restoreFloatingGroup)(ShellDocument* document) = nullptr;
  void (*prepareForClosing)(ShellDocument* document) = nullptr;
  /// A main-menu item or script menu element of that name run on the
  /// document's window; false when there is none.
  bool (*executeMenuCommand)(ShellDocument* document, const Tarvo::CString& command) = nullptr;
  /// Opens the nodes without a window, as a browser window would open
  /// them, owner receiving the open messages; activate: the applications
  /// that open them come to the front.
  void (*openNodes)(Tarvo::CMessenger* owner, const KelvraCore::NodeList& nodes, bool activate) = nullptr;
  /// A browser window's open message that reached the application: the
  /// opening goes on without a window. False when it is no such message.
  bool (*continueOpen)(const Tarvo::CMessage& msg) = nullptr;
  /// Re-targets a document that shows the folder to reveal the file; false
  /// when none shows it.
  bool (*revealInOpenDocument)(const Tarvo::CString& folder, const Tarvo::CString& file) = nullptr;
  /// Writes the document's window state to the preferences (target,
  /// mode, layout, bounds, sort); false without a window.
  bool (*saveState)(ShellDocument* document) = nullptr;

  // Full-screen documents
  ShellDocument* (*newSlideshow)(ShellDocument* origin, const ShowOptions& options, bool start) = nullptr;
  ShellDocument* (*newReview)(ShellDocument* origin, const ShowOptions& options) = nullptr;
  bool (*slideshowRunning)(ShellDocument* show) = nullptr;
  void (*stopSlideshow)(ShellDocument* show, bool flag) = nullptr;
  /// Stores the flag in the review's window and asks the window to close.
  void (*closeReview)(ShellDocument* review, bool flag) = nullptr;
  void (*deleteFullscreen)(ShellDocument* document) = nullptr;
  void (*showBackdrop)(ShellDocument* show, bool shown) = nullptr;
  void (*runSlideshowOptions)() = nullptr;
  /// Whether the application's current document is a slideshow; alerts
  /// then show their texts inside it.
  bool (*slideshowIsCurrent)() = nullptr;
  void (*showInSlideshow)(const Tarvo::CString& text, const Tarvo::CString& explanation) = nullptr;
  /// Whether the target belongs to a full-screen presentation's window,
  /// which takes its keys itself.
  bool (*isPresentationTarget)(Tarvo::CMessenger* target) = nullptr;

  // Elsewhere
  void (*resolveLink)(const KelvraCore::KelvraNodeRef& node, const boost::shared_ptr<void>& argument) = nullptr;
  void (*recordSender)(const Tarvo::CString& sender) = nullptr;
  /// Runs a script file (the scripting host's checks apply).
  void (*runScriptFile)(const Tarvo::CString& path) = nullptr;
  /// The script document event of that name ("open") at location
  /// "document" for the browser document; true when a handler handled it.
  bool (*documentEvent)(ShellDocument* document, const char* event) = nullptr;
  /// The script thumbnail event ("open", "openWith") for the node at
  /// location "document"; appPath is the data of "openWith" (empty for
  /// none). True when a handler handled it.
  bool (*thumbnailEvent)(const KelvraCore::KelvraNodeRef& node, ShellDocument* document, const char* event,
                         const Tarvo::CString& appPath) = nullptr;
  /// Opens a smart collection file's search; false when it cannot be read.
  bool (*openCollection)(const Tarvo::CString& path) = nullptr;
  void (*deleteDialog)(Tarvo::CProgressDialog* dialog, Tarvo::CWindow* window) = nullptr;
  void (*deleteBackgroundThread)(Tarvo::CThread* thread) = nullptr;
  /// Deletes every progress and build-cache status window still open (the
  /// application object's end).
  void (*deleteAllDialogs)() = nullptr;
  /// A script-defined menu command of that identifier ran; false when none
  /// takes it.
  bool (*scriptMenuCommand)(uint32_t command) = nullptr;
  /// The about box, run modally.
  void (*runAboutBox)() = nullptr;
  /// Records a command the application handled in the usage log.
  void (*logCommandEvent)(uint32_t command, const char* caller) = nullptr;
};

/// The calls in use.
const DocumentCalls& GetDocumentCalls();
/// Installs calls; answers the previous.
DocumentCalls SetDocumentCalls(const DocumentCalls& calls);

} // namespace KelvraUI

#endif

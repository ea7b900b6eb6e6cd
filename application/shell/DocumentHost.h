//===- application/shell/DocumentHost.h - Documents the shell drives -------===//
//
// What the application's requests, commands and alerts reach of the
// documents, as five interfaces owned by the shell and implemented above
// it, each by one owner:
//
//   BrowserDocumentHost   the browser (application/browser/BrowserDocuments.h):
//                         making and opening a document on a path, window
//                         groups and their layout, the current document,
//                         its folder, request tag and title, navigating,
//                         hidden files, the filter, revealing, the pane's
//                         armed actions, workspaces, the Export panel,
//                         bringing it to the front, collapsing and the
//                         floating group, menu commands by name, the state
//                         written to the preferences, opening nodes without
//                         a window; the Find dialog and a smart collection
//                         file's search wait for their owner;
//   PresentationHost      the full-screen presentations
//                         (application/preview/PresentationDocuments.h):
//                         the slideshow and review mode;
//   ScriptEventHost       the scripts (the program's entry gives the
//                         document and thumbnail events, the scripting host
//                         decorates them with running a script file and the
//                         last sender);
//   OperationWindowHost   the dialogs (application/dialogs/OperationDialogs.h):
//                         deleting a finished progress window or background
//                         runner;
//   ShellCommandHost      the shell's own: a link's target asked of the
//                         core, the about box and the usage log of the
//                         commands the application handled.
//
// An owner gives every operation of its interface, each declared pure,
// but for the ones grouped at the end of an interface as optional, whose
// bodies are the shell's: the slideshow options dialog, which the shell
// runs itself, and the scripts' sender and script files, which only a
// scripting host records and runs. The shell's own commands are a class
// with bodies, which a test may override. DocumentHost gathers one of
// each; every part is optional, and a part left unset does nothing and
// answers false, null or empty: the shell runs without an owner. The
// program's entry composes it and hands it to the application object at
// its construction, and Documents() answers the running application's;
// what holds the application's services asks them instead
// (ApplicationServices::Documents()).
// Documents are ShellDocument handles; a host asks their kind before it
// treats one as its own.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_DOCUMENTHOST_H
#define APPLICATION_SHELL_DOCUMENTHOST_H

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

class ApplicationServices;
class BrowserWorkspace;
class SynchronizedWindowGroup;
class UsageLog;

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

/// The browser's documents. Every call given a document that is not a
/// browser document does nothing.
class BrowserDocumentHost {
public:
  virtual ~BrowserDocumentHost() = default;

  // Making and finding documents
  /// Makes and opens a document on the path, handed the services: with
  /// like, taking over its window's settings, else in the mode; in group
  /// when one is given. Null when it could not be made.
  virtual ShellDocument* NewDocument(const ApplicationServices& services,
                                     const Tarvo::CString& path, ShellDocument* like, int32_t mode,
                                     SynchronizedWindowGroup* group) = 0;
  /// The browser document when the current document is one, else null.
  virtual ShellDocument* CurrentDocument() = 0;
  /// A window group for the document's window.
  virtual SynchronizedWindowGroup* MakeWindowGroup(ShellDocument* document) = 0;
  /// Lays the group out with the stored workspace of that name, or with
  /// the given one.
  virtual void ApplyGroupWorkspace(SynchronizedWindowGroup* group, const Tarvo::CString& storedName,
                                   BrowserWorkspace* workspace) = 0;
  /// Re-targets a document that shows the folder to reveal the file; false
  /// when none shows it.
  virtual bool RevealInOpenDocument(const Tarvo::CString& folder, const Tarvo::CString& file) = 0;

  // What a document shows
  /// The document's window and its node adapter are there.
  virtual bool HasAdapter(ShellDocument* document) = 0;
  /// The path of the folder the document shows.
  virtual Tarvo::CString PathOf(ShellDocument* document) = 0;
  virtual Tarvo::CString RequestTag(ShellDocument* document) = 0;
  virtual void SetRequestTag(ShellDocument* document, const Tarvo::CString& tag) = 0;
  virtual void UpdateWindowTitle(ShellDocument* document) = 0;
  virtual void SetShowHidden(ShellDocument* document, bool show) = 0;
  virtual void ClearFilter(ShellDocument* document) = 0;
  virtual void UpdatePane(ShellDocument* document) = 0;
  virtual void ReapplySelection(ShellDocument* document) = 0;
  /// Navigates to the node; the pane then re-applies its selection.
  virtual void NavigateTo(ShellDocument* document, const KelvraCore::KelvraNodeRef& node) = 0;
  virtual void NavigateToPath(ShellDocument* document, const Tarvo::CString& path) = 0;
  virtual void Reveal(ShellDocument* document, const KelvraCore::NodeList& nodes, bool select) = 0;
  virtual void ArmPaneAction(ShellDocument* document, PaneAction action, const PaneParameters& parameters) = 0;
  virtual void ApplyWorkspace(ShellDocument* document, const Tarvo::CString& workspace) = 0;
  virtual void ShowPublishPanel(ShellDocument* document) = 0;
  virtual void SetPublishService(ShellDocument* document, const Tarvo::CString& service) = 0;

  // Search
  /// The Find dialog on the document's window.
  virtual void OpenFindDialog(ShellDocument* document) = 0;
  /// Opens a smart collection file's search in a new window of the
  /// services' application; false when it cannot be read.
  virtual bool OpenCollection(const ApplicationServices& services, const Tarvo::CString& path) = 0;

  // The window
  /// Makes it current, brings the process to the front and selects it.
  virtual void BringToFront(ShellDocument* document, bool activate) = 0;
  virtual bool IsCollapsed(ShellDocument* document) = 0;
  virtual void Expand(ShellDocument* document) = 0;
  virtual void Minimize(ShellDocument* document) = 0;
  /// Takes the window out of the floating group (remembering its state).
  virtual void LeaveFloatingGroup(ShellDocument* document) = 0;
  virtual void RestoreFloatingGroup(ShellDocument* document) = 0;
  virtual void PrepareForClosing(ShellDocument* document) = 0;
  /// Writes the document's window state to the preferences (target,
  /// mode, layout, bounds, sort); false without a window.
  virtual bool SaveState(ShellDocument* document) = 0;

  // Commands and opening
  /// A main-menu item or script menu element of that name run on the
  /// document's window; false when there is none.
  virtual bool ExecuteMenuCommand(ShellDocument* document, const Tarvo::CString& command) = 0;
  /// A script-defined menu command of that identifier ran; false when none
  /// takes it.
  virtual bool ScriptMenuCommand(uint32_t command) = 0;
  /// Opens the nodes without a window, as a browser window would open
  /// them, owner receiving the open messages; activate: the applications
  /// that open them come to the front.
  virtual void OpenNodes(const ApplicationServices& services, Tarvo::CMessenger* owner,
                         const KelvraCore::NodeList& nodes, bool activate) = 0;
  /// A browser window's open message that reached the application: the
  /// opening goes on without a window. False when it is no such message.
  virtual bool ContinueOpen(const Tarvo::CMessage& msg) = 0;
};

/// The full-screen presentations: the slideshow and review mode. Every
/// call given a document that is not one of them does nothing.
class PresentationHost {
public:
  virtual ~PresentationHost() = default;

  virtual ShellDocument* NewSlideshow(ShellDocument* origin, const ShowOptions& options, bool start) = 0;
  virtual ShellDocument* NewReview(ShellDocument* origin, const ShowOptions& options) = 0;
  virtual bool SlideshowRunning(ShellDocument* show) = 0;
  virtual void StopSlideshow(ShellDocument* show, bool flag) = 0;
  /// Stores the flag in the review's window and asks the window to close.
  virtual void CloseReview(ShellDocument* review, bool flag) = 0;
  virtual void DeleteFullscreen(ShellDocument* document) = 0;
  virtual void ShowBackdrop(ShellDocument* show, bool shown) = 0;
  /// The browser document the presentation started from, while it is still
  /// one of the application's documents; else null.
  virtual ShellDocument* SourceOf(ShellDocument* presentation) = 0;
  /// Whether the application's current document is a slideshow; alerts
  /// then show their texts inside it.
  virtual bool SlideshowIsCurrent() = 0;
  virtual void ShowInSlideshow(const Tarvo::CString& text, const Tarvo::CString& explanation) = 0;
  /// Whether the target belongs to a full-screen presentation's window,
  /// which takes its keys itself.
  virtual bool IsPresentationTarget(Tarvo::CMessenger* target) = 0;

  // Optional: the shell's own body
  /// The slideshow options dialog ("SlideShowOptionsDialog.yvo"), run
  /// application-modal.
  virtual void RunSlideshowOptions();
};

/// What the scripts hear of the documents and run for them.
class ScriptEventHost {
public:
  virtual ~ScriptEventHost() = default;

  /// The script document event of that name ("open") at location
  /// "document" for the browser document; true when a handler handled it.
  virtual bool DocumentEvent(ShellDocument* document, const char* event) = 0;
  /// The script thumbnail event ("open", "openWith") for the node at
  /// location "document"; appPath is the data of "openWith" (empty for
  /// none). True when a handler handled it.
  virtual bool ThumbnailEvent(const KelvraCore::KelvraNodeRef& node, ShellDocument* document,
                              const char* event, const Tarvo::CString& appPath) = 0;

  // Optional: only a scripting host gives them; these bodies do nothing
  /// The application was asked by that sender (the script's "sender").
  virtual void RecordSender(const Tarvo::CString& sender);
  /// Runs a script file (the scripting host's checks apply).
  virtual void RunScriptFile(const Tarvo::CString& path);
};

/// The progress and operation windows and background runners the dialogs
/// keep until the application deletes them.
class OperationWindowHost {
public:
  virtual ~OperationWindowHost() = default;

  /// Deletes a finished progress dialog, else a build-cache status window.
  virtual void DeleteDialog(Tarvo::CProgressDialog* dialog, Tarvo::CWindow* window) = 0;
  virtual void DeleteBackgroundThread(Tarvo::CThread* thread) = 0;
  /// Deletes every progress and build-cache status window still open (the
  /// application object's end).
  virtual void DeleteAllDialogs() = 0;
};

/// The shell's own answers; these bodies are the program's, and each is
/// optional to override.
class ShellCommandHost {
public:
  /// log null: the program's usage log.
  explicit ShellCommandHost(UsageLog* log = nullptr) : fLog(log) {}
  virtual ~ShellCommandHost() = default;

  /// A link's target read afresh by the core; the requester's callback
  /// (the argument) hears when it is known.
  virtual void ResolveLink(const KelvraCore::KelvraNodeRef& node, const boost::shared_ptr<void>& argument);
  /// The about box, run modally.
  virtual void RunAboutBox();
  /// Records a command the application handled in the usage log.
  virtual void LogCommandEvent(uint32_t command, const char* caller);

private:
  UsageLog* fLog;
};

/// One host of each kind, every part optional: a part left unset does
/// nothing and answers false, null or empty. Does not own the hosts.
class DocumentHost {
public:
  DocumentHost() = default;
  DocumentHost(BrowserDocumentHost* browser, PresentationHost* presentations, ScriptEventHost* scripts,
               OperationWindowHost* operationWindows, ShellCommandHost* commands = nullptr)
      : fBrowser(browser), fPresentations(presentations), fScripts(scripts),
        fOperationWindows(operationWindows), fCommands(commands) {}

  BrowserDocumentHost& Browser() const;
  PresentationHost& Presentations() const;
  ScriptEventHost& Scripts() const;
  OperationWindowHost& OperationWindows() const;
  ShellCommandHost& Commands() const;
  /// Whether a browser part was given.
  bool HasBrowser() const { return fBrowser != nullptr; }

  /// Each answers the part it replaces.
  BrowserDocumentHost* SetBrowser(BrowserDocumentHost* host);
  PresentationHost* SetPresentations(PresentationHost* host);
  ScriptEventHost* SetScripts(ScriptEventHost* host);
  OperationWindowHost* SetOperationWindows(OperationWindowHost* host);
  ShellCommandHost* SetCommands(ShellCommandHost* host);

private:
  BrowserDocumentHost* fBrowser = nullptr;
  PresentationHost* fPresentations = nullptr;
  ScriptEventHost* fScripts = nullptr;
  OperationWindowHost* fOperationWindows = nullptr;
  ShellCommandHost* fCommands = nullptr;
};

/// The hosts of the application object that lives; without one, every
/// part unset and the shell's own commands.
const DocumentHost& Documents();

} // namespace KelvraUI

#endif

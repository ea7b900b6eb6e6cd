//===- application/shell/ApplicationServices.h - What the application asks ===//
//
// The application object's calls into services above the shell, as
// interfaces owned by the shell, each implemented by one owner:
//
//   ScriptServices   the scripting host (scripting/host/ScriptingHost.h):
//                    its start in stages and its stop, the application's
//                    script events, script texts run, the scripts' link
//                    URLs, and the commands and values offered to the
//                    menus and controls that scripts made;
//   ExportServices   the web panels (application/webpanels/PublishViews.h):
//                    the Export panel's first load, whether export jobs
//                    run, that the program quits and its progress window's
//                    end;
//   RemotePanelServices  the remote-panel server
//                    (application/webpanels/RequestManager.h): its
//                    favourites node, start, notices and stop;
//   FavoritesServices  the side panels (application/panels/SidePanels.h):
//                    the favourites model's load and deletion, and its
//                    listeners (every browser window);
//   OperatorRunners  the dialogs (application/dialogs/OperatorRunners.h):
//                    the runners and progress dialogs of the operators
//                    StartOperator starts (SynchronizedWindows.h);
//   PreviewPanelServices  the Preview panels
//                    (application/preview/CinemaPreviewTab.h): a core
//                    notice about a node shows its item anew in each, and a
//                    file about to change lets its media go; a presentation
//                    finds the bounds of the window it started from, and
//                    suspends and resumes the panels;
//   PreviewItemActions  the dialogs (application/dialogs/OperationDialogs.h):
//                    rating, labelling, rotating and opening the items of a
//                    preview browser;
//   PreviewViewChoice  the dialogs (application/dialogs/VideoMemoryCheck.h):
//                    the graphics check and the accelerated view of the
//                    presentation surfaces;
//   MetadataFieldServices  the Metadata panel
//                    (application/metadatapanel/PMetadataPane.h): its field
//                    groups as the preferences dialog edits them;
//   DevelopSettingsServices  the program (kelvra/ThumbnailMenus.h): the
//                    raw converter's settings operation that the content
//                    pane's paste of develop settings runs
//                    (application/content/DevelopSettingsPaste.h);
//   FileInfoServices  the program (kelvra/ThumbnailMenus.h): the File Info
//                    dialog, the queue of metadata edits it writes through
//                    and the pending-writes test of the content pane's File
//                    Info command (application/content/FileInfoCommand.h);
//   ThumbnailMenuServices  the program (kelvra/ThumbnailMenus.h): what the
//                    content pane's context menus ask of the browser
//                    window, its menu bar, the favourites, the batch rename
//                    and the raw converter
//                    (application/content/ThumbnailContextMenu.h);
//   KeywordEditServices  the program (kelvra/main.cpp): the process's
//                    queue of metadata edits (application/dialogs) and the
//                    Metadata panel's write check, which the Keywords
//                    panel uses (application/panels/KeywordEdits.h);
//   WorkspaceServices  the browser (application/browser/BrowserWorkspace.h):
//                    the workspaces the application's lists hold
//                    (WorkspaceServices.h);
//   DialogServices   the dialogs (application/dialogs/OperationDialogs.h):
//                    loading the file-type associations, and the wait
//                    callback that goes with the core's start and stop;
//   BrowserServices  the browser (application/browser/BrowserDocuments.h):
//                    opening a browser document on the start-up folders, a
//                    path or a node URL, closing one, the current one (a
//                    presentation answers the document it started from,
//                    PresentationHost::SourceOf), its folder node, whether
//                    its window runs an operation, its job-status text, the
//                    size of its window group, what the menu enabling reads,
//                    repainting every browser window, the raw converter's
//                    preset menus, a change of the recent folders, the undo
//                    stack, the main menu bar and the current window's
//                    status text;
//   WindowCommandServices  the program (kelvra/main.cpp): what the browser
//                    windows' commands hand to the dialogs, panels,
//                    previews, Find, the Export panel and the scripting
//                    host (application/browser/WindowCommandServices.h);
//   SystemServices   the shell's own: whether another copy runs for this
//                    user (SingleCopy.h), the core's start and stop, its
//                    pending-job counts, a folder's cache export and its
//                    set-ratings and set-labels operators, the system's
//                    memory, free-disk and version queries.
//
// Each interface's own bodies do nothing and answer false, null or zero,
// but for SystemServices, whose bodies are the program's. The content
// pane's parts are declared by the content pane's headers: their getters
// answer null when unset, and the pane asks OrOwn(...) for them. The program's
// entry composes one of each into ApplicationServices and hands it to the
// application object at its construction; Services() answers the running
// application's.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_APPLICATIONSERVICES_H
#define APPLICATION_SHELL_APPLICATIONSERVICES_H

#include <cstdint>
#include <map>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "application/shell/PreferenceFieldGroups.h"
#include "application/shell/ShellDocument.h"
#include "core/nodes/Callback.h"
#include "core/nodes/InfosetValue.h"

namespace Tarvo {
class CCommandMessage;
class CMenuBar;
class CMessage;
class CMessenger;
class CObjID;
class CRectL;
class CString;
class CTaskStack;
class CValueMessage;
class CView;
} // namespace Tarvo

namespace KelvraCore {
class KelvraNode;
class Operator;
struct LabelEntry;
struct RatingEntry;
} // namespace KelvraCore

namespace KelvraUI {

class BrowserWindow;
class CinemaView;
class DevelopSettingsServices;
class FileInfoServices;
class OperatorRunners;
class ThumbnailMenuServices;
class WindowCommandServices;
class WorkspaceServices;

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

class ScriptServices {
public:
  virtual ~ScriptServices() = default;

  /// The scripting host's start in stages (0 in Initialize, 1 in RunStart
  /// before the first window, 2 after it), and its stop at exit.
  virtual void StartScripting(unsigned long stage);
  virtual void StopScripting();
  /// A "tovikkelvra:" or "kelvra:" URL given to the program, through the
  /// scripts' link handlers: the node URI to open (empty: open nothing).
  /// This body answers the URL itself.
  virtual Tarvo::CString ResolveLinkUrl(const Tarvo::CString& url);

  /// Sends the application's script event; true when a handler asks to
  /// stop (the close).
  virtual bool SendScriptAppEvent(const char* name);
  /// Runs a script text; true when it ran, with its value as text in
  /// result (when given).
  virtual bool ExecuteScript(const Tarvo::CString& script, Tarvo::CString* result);
  /// The content pane's events at the location "document" of the
  /// window's document: the document event with one parameter (none when
  /// key is null), and the thumbnail event for the node with none, the
  /// properties of its answer in result. True when a handler handled it.
  virtual bool SendPaneDocumentEvent(BrowserWindow* window, const char* event, const char* key,
                                     const char* value);
  virtual bool SendPaneThumbnailEvent(BrowserWindow* window,
                                      const boost::shared_ptr<KelvraCore::KelvraNode>& node,
                                      const char* event,
                                      std::map<Tarvo::CString, Tarvo::CString>& result);
  /// Offers a command or a value message to the menus and controls that
  /// scripts made; true when one took it. The application offers what it
  /// does not serve itself, and the windows their dispose-pane command
  /// when they go.
  virtual bool ScriptUICommand(const Tarvo::CCommandMessage& msg);
  virtual bool ScriptUIValue(const Tarvo::CValueMessage& msg);
};

class ExportServices {
public:
  virtual ~ExportServices() = default;

  /// Loads the export services of the browser document's window (its
  /// Export pane made and its movie loaded), once per user.
  virtual void LoadExportServices(ShellDocument* browserDocument);
  /// Closes and deletes the export progress window (the application
  /// closes).
  virtual void DeleteExportProgressWindow();

  /// Whether export jobs are queued or running.
  virtual bool ExportJobsRunning();
  /// Tells the export progress window that the program quits.
  virtual void ExportQuitting();
};

class DialogServices {
public:
  virtual ~DialogServices() = default;

  /// Loads and applies the file-type associations.
  virtual void LoadFileAssociations();
  /// The core started: the dialogs' wait callback runs while it waits.
  virtual void CoreStarted();
  /// The core stopped: the wait callback goes.
  virtual void CoreStopped();
};

/// The remote-panel server. Without one there is no server.
class RemotePanelServices {
public:
  virtual ~RemotePanelServices() = default;

  /// The favourites node, after the core has started.
  virtual void RegisterFavorites();
  /// Starts the server's link (RunStart); false: there is no server.
  virtual bool StartServer();
  /// The colour label names may have changed.
  virtual void BroadcastPreferences();
  /// Around a purge of the whole thumbnail cache: PauseAll before it,
  /// NotifyPurgeAll after it, ResumeAll instead when it failed.
  virtual void PauseAll();
  virtual void NotifyPurgeAll();
  virtual void ResumeAll();
  /// The steps of the exit, in this order.
  virtual void Terminate();
  virtual void NotifyQuit();
  virtual void StopLink();
  /// A browser window hands its folder and selection back to the program
  /// whose messaging id is hostId.
  virtual void SelectItems(const boost::shared_ptr<KelvraCore::KelvraNode>& folder,
                           const KelvraCore::NodeList& selection, const Tarvo::CString& hostId);
};

/// The favourites model: loaded at start, deleted at exit. Every browser
/// window listens to it from its set-up to its end and takes its notices,
/// which change nothing of the window. Without a model nothing listens and
/// no message is one of its notices.
class FavoritesServices {
public:
  virtual ~FavoritesServices() = default;

  virtual void LoadFavorites();
  virtual void DeleteFavorites();
  /// The listener hears the model's notices until it is removed.
  virtual void AddListener(Tarvo::CMessenger* listener);
  virtual void RemoveListener(Tarvo::CMessenger* listener);
  /// Whether the message is one of the model's notices.
  virtual bool IsNotice(const Tarvo::CMessage& message);
};

class BrowserServices {
public:
  virtual ~BrowserServices() = default;

  /// Opens a browser document; its handle, or null when none opened.
  virtual ShellDocument* OpenBrowserDocument(BrowserTarget kind, const Tarvo::CString& target);
  /// Closes and deletes a document OpenBrowserDocument made.
  virtual void CloseBrowserDocument(ShellDocument* document);
  /// The browser document behind the application's current document; null
  /// when there is none.
  virtual ShellDocument* CurrentBrowserDocument();
  /// The node of the folder the document's window shows; empty when none.
  virtual boost::shared_ptr<KelvraCore::KelvraNode> FolderNodeOf(ShellDocument* document);
  /// Whether the document's window runs an operation (its operation state
  /// is not idle).
  virtual bool RunsOperation(ShellDocument* document);
  /// Sets the job-status text of the document's window's node adapter
  /// (nothing when it has none).
  virtual void SetJobStatusText(ShellDocument* document, const Tarvo::CString& text);
  virtual BrowserMenuState MenuState();
  /// The number of windows in the document's window group; 0 without one.
  virtual int32_t WindowGroupSize(ShellDocument* document);
  /// Invalidates and updates every browser window (the theme changed).
  virtual void RepaintBrowserWindows();
  /// Refreshes the raw converter's preset menus of every browser window.
  virtual void RefreshGloamPresetMenus();
  /// The recent folders changed; count is "MRUCount".
  virtual void RecentFoldersChanged(int32_t count);
  /// The application's undo stack; this body makes the framework's plain
  /// stack.
  virtual Tarvo::CTaskStack* MakeTaskStack();
  /// The program's main menu bar (the process owns it); null: none.
  virtual Tarvo::CMenuBar* MakeMainMenuBar();
  /// The current browser window's status text (a window with a node
  /// adapter only): the core's status notices.
  virtual void SetStatusText(const Tarvo::CString& text);
};

/// The browser windows' Preview panels.
class PreviewPanelServices {
public:
  virtual ~PreviewPanelServices() = default;

  /// Every open browser window's Preview panel shows the item of the
  /// notice's node anew.
  virtual void RefreshPreviewPanels(const KelvraCore::NoticeRef& notice);
  /// Every browser window's Preview panel lets go of the node's media (its
  /// file is about to change).
  virtual void ReleaseNodeMedia(const boost::shared_ptr<KelvraCore::KelvraNode>& node);
  /// The global bounds of the browser document's window (the one a
  /// presentation starts from); false without one.
  virtual bool SourceWindowBounds(ShellDocument* browserDocument, Tarvo::CRectL& bounds);
  /// Every browser window's Preview panel stops presenting (while a
  /// full-screen window exists), and the front window's presents again.
  virtual void SuspendPreviewPanels();
  virtual void ResumePreviewPanels();
};

/// What rating, labelling, rotating and opening the items of a preview
/// browser (the Preview panel, review mode) does.
class PreviewItemActions {
public:
  virtual ~PreviewItemActions() = default;

  using Node = boost::shared_ptr<KelvraCore::KelvraNode>;

  /// Turns the item by degrees (a multiple of 90).
  virtual void Rotate(const Node& node, int32_t degrees);
  /// label 1..4; rating 0..5, 255 the reject; the rating a step up or
  /// down; the rating toggled.
  virtual void Label(const Node& node, int32_t label);
  virtual void Rate(const Node& node, int32_t rating);
  virtual void AdjustRating(const Node& node, int32_t step);
  virtual void ToggleRating(const Node& node);
  /// Opens the items in the raw converter, or in their applications.
  virtual void OpenInRawConverter(const KelvraCore::NodeList& nodes);
  virtual void Open(const KelvraCore::NodeList& nodes);
};

/// Which view the presentation surfaces draw with
/// (application/preview/CinemaViewEnvelope.h). The interface's own check
/// fails (no renderer reports video memory) and it has no accelerated
/// view, so the surfaces draw in software.
class PreviewViewChoice {
public:
  virtual ~PreviewViewChoice() = default;

  /// The graphics check, asked once per process.
  virtual bool PassesGraphicsCheck();
  /// Whether MakeAcceleratedView builds views at all. Without them the
  /// surfaces draw in software whatever the check answers, and they ask it
  /// only when the decision is read (IsSoftwareRendering).
  virtual bool HasAcceleratedView();
  /// Makes the accelerated view in the parent; null: none is built.
  virtual CinemaView* MakeAcceleratedView(Tarvo::CView& parent, const Tarvo::CRectL& frame, uint32_t options,
                                          uint32_t binding, int32_t boundsWidth, int32_t boundsHeight,
                                          Tarvo::CObjID id);
};

/// The Metadata panel's field groups, as the preferences dialog edits
/// them. The interface's own bodies have no groups and do nothing.
class MetadataFieldServices {
public:
  virtual ~MetadataFieldServices() = default;

  /// The panel's field groups (the global list, built when empty), and
  /// their assignment back on OK, by position.
  virtual PreferenceFieldGroupList MetadataGroups();
  virtual void SetMetadataGroups(const PreferenceFieldGroupList& groups);
  /// Rebuilds the field list of every browser window's Metadata panel.
  virtual void RebuildMetadataPanels();
};

/// The queue of metadata edits the Keywords panel writes through, and the
/// write check it asks before changing the window's selection. The
/// interface's own bodies drop the edits, count none as pending and have
/// no write check (WriteCheck answers kNoWriteCheck).
class KeywordEditServices {
public:
  virtual ~KeywordEditServices() = default;

  using Node = boost::shared_ptr<KelvraCore::KelvraNode>;
  static constexpr int kNoWriteCheck = -1;

  /// With reading hierarchically and a path, the path joins the
  /// hierarchical subjects; the keyword list gets the path written with the
  /// output delimiter (writing hierarchically; "" or "|" keep the path) or
  /// the plain name.
  virtual void AddKeyword(const Node& node, const Tarvo::CString& name, const Tarvo::CString& path,
                          bool writeHierarchical, const Tarvo::CString& outputDelimiter,
                          bool readHierarchical);
  /// The path from the hierarchical subjects (reading hierarchically), the
  /// name from the keyword list and, writing hierarchically, the path with
  /// "|" and written with each input delimiter.
  virtual void RemoveKeyword(const Node& node, const Tarvo::CString& name, const Tarvo::CString& path,
                             bool writeHierarchical, const std::vector<Tarvo::CString>& inputDelimiters,
                             bool readHierarchical);
  /// Sets one property from its text (items separated by ";" for an array).
  virtual void SetProperty(const Node& node, const Tarvo::CString& ns, const Tarvo::CString& property,
                           const Tarvo::CString& value);
  /// Writes the queued edits after the queue's delay.
  virtual void ScheduleCommit(BrowserWindow* window);
  /// Whether edits wait to be written.
  virtual bool HasPendingEdits();
  /// 1 allows changing the window's selection, 0 refuses (after alerts).
  virtual int WriteCheck(BrowserWindow* window);
};

class SystemServices {
public:
  virtual ~SystemServices() = default;

  /// True when another copy runs for this user (it was asked to come
  /// forward).
  virtual bool OtherCopyRuns();
  /// The core's start (false: it could not start) and stop.
  virtual bool StartCore();
  virtual void StopCore();
  /// The core's pending jobs of a kind.
  virtual int32_t PendingJobCount(int32_t kind);
  /// Exports the folder node's cache (the node's ExportCache, level 2).
  virtual void ExportFolderCache(const boost::shared_ptr<KelvraCore::KelvraNode>& folder);
  /// The core's operators that write the requested ratings (in the mode:
  /// absolute or relative) and labels; the rating and label tasks run them.
  virtual boost::shared_ptr<KelvraCore::Operator>
  MakeRatingsOperator(const std::vector<KelvraCore::RatingEntry>& requests, int32_t mode);
  virtual boost::shared_ptr<KelvraCore::Operator>
  MakeLabelsOperator(const std::vector<KelvraCore::LabelEntry>& requests);
  /// Bytes of physical memory, and free on the user's disk; 0 when the
  /// system cannot tell.
  virtual uint64_t PhysicalMemory();
  virtual uint64_t FreeDiskBytes();
  /// The system version, packed 0xMMmp; 0 when the system cannot tell.
  virtual uint32_t SystemVersion();
};

/// One service of each kind; a part left unset answers as its
/// interface's own bodies do. Does not own the services.
class ApplicationServices {
public:
  ApplicationServices() = default;
  ApplicationServices(ScriptServices* scripts, ExportServices* exports, DialogServices* dialogs,
                      BrowserServices* browser = nullptr, SystemServices* system = nullptr)
      : fScripts(scripts), fExports(exports), fDialogs(dialogs), fBrowser(browser), fSystem(system) {}

  ScriptServices& Scripts() const;
  ExportServices& Exports() const;
  DialogServices& Dialogs() const;
  BrowserServices& Browser() const;
  SystemServices& System() const;
  RemotePanelServices& RemotePanels() const;
  FavoritesServices& Favorites() const;
  WorkspaceServices& Workspaces() const;
  PreviewPanelServices& PreviewPanels() const;
  PreviewItemActions& PreviewItems() const;
  PreviewViewChoice& PreviewViews() const;
  OperatorRunners& Operators() const;
  KeywordEditServices& KeywordEdits() const;
  MetadataFieldServices& MetadataFields() const;
  DevelopSettingsServices* DevelopSettings() const { return fDevelopSettings; }
  FileInfoServices* FileInfo() const { return fFileInfo; }
  ThumbnailMenuServices* ThumbnailMenus() const { return fThumbnailMenus; }
  /// Null when none was set: the browser answers with that interface's
  /// own bodies (WindowCommands() in WindowCommandServices.h).
  WindowCommandServices* WindowCommands() const { return fWindowCommands; }

  /// Each answers the part it replaces.
  ScriptServices* SetScripts(ScriptServices* services);
  ExportServices* SetExports(ExportServices* services);
  DialogServices* SetDialogs(DialogServices* services);
  BrowserServices* SetBrowser(BrowserServices* services);
  SystemServices* SetSystem(SystemServices* services);
  RemotePanelServices* SetRemotePanels(RemotePanelServices* services);
  FavoritesServices* SetFavorites(FavoritesServices* services);
  WorkspaceServices* SetWorkspaces(WorkspaceServices* services);
  PreviewPanelServices* SetPreviewPanels(PreviewPanelServices* services);
  PreviewItemActions* SetPreviewItems(PreviewItemActions* actions);
  PreviewViewChoice* SetPreviewViews(PreviewViewChoice* choice);
  OperatorRunners* SetOperators(OperatorRunners* runners);
  KeywordEditServices* SetKeywordEdits(KeywordEditServices* services);
  MetadataFieldServices* SetMetadataFields(MetadataFieldServices* services);
  DevelopSettingsServices* SetDevelopSettings(DevelopSettingsServices* services);
  FileInfoServices* SetFileInfo(FileInfoServices* services);
  ThumbnailMenuServices* SetThumbnailMenus(ThumbnailMenuServices* services);
  WindowCommandServices* SetWindowCommands(WindowCommandServices* commands);

private:
  ScriptServices* fScripts = nullptr;
  ExportServices* fExports = nullptr;
  DialogServices* fDialogs = nullptr;
  BrowserServices* fBrowser = nullptr;
  SystemServices* fSystem = nullptr;
  RemotePanelServices* fRemotePanels = nullptr;
  FavoritesServices* fFavorites = nullptr;
  WorkspaceServices* fWorkspaces = nullptr;
  PreviewPanelServices* fPreviewPanels = nullptr;
  PreviewItemActions* fPreviewItems = nullptr;
  PreviewViewChoice* fPreviewViews = nullptr;
  OperatorRunners* fOperators = nullptr;
  KeywordEditServices* fKeywordEdits = nullptr;
  MetadataFieldServices* fMetadataFields = nullptr;
  DevelopSettingsServices* fDevelopSettings = nullptr;
  FileInfoServices* fFileInfo = nullptr;
  ThumbnailMenuServices* fThumbnailMenus = nullptr;
  WindowCommandServices* fWindowCommands = nullptr;
};

/// The part, or one of its interface's own when it is null.
template <typename Part> Part& OrOwn(Part* part) {
  static Part own;
  return part != nullptr ? *part : own;
}

/// The services of the application object that lives; without one, the
/// interfaces' own bodies.
const ApplicationServices& Services();

} // namespace KelvraUI

#endif

//===- application/browser/BrowserWindow.h - The window of one document ---===//
//
// BrowserWindow is the window of one browser document, built from the
// layout "PBrowserWindow.yvo". Its child views (tool bar buttons, the three
// tab enclosures with their side sizers, the thumbnails frame and its
// hangers, the quick-search field, the status bar) are found by a deep
// search for their "Kelvra/BrowserWindow/..." identifiers; an operation
// whose view is missing does nothing.
//
// The window owns the node adapter set through which everything drives
// the content pane (slot 0 a do-nothing adapter, so GetNodeAdapter never
// answers null while the window lives), the window operation state (0
// idle, 1 an operation runs, 2 a folder rename runs) and the view flags.
// Its concerns are parts it owns, each with its own state and header: the
// bars over the content (Hangers), the workspace last applied
// (WorkspaceState), the compact window (CompactMode), the quick search
// (QuickSearch), the panels' layout (SidePanels) and what follows a
// selection change with the window's one framework timer
// (SelectionRelay).
//
// Threads: everything on the main thread except BeginOperation,
// EndOperation and BeginFolderRename, which the core may call from its
// threads; they take the window mutex (re-entrant).
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_BROWSERWINDOW_H
#define APPLICATION_BROWSER_BROWSERWINDOW_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "application/browser/BrowserWindowModes.h"
#include "application/content/ContentSource.h"
#include "core/extensions/ExtensionTypes.h"
#include "core/nodes/InfosetValue.h"
#include "framework/runtime/CBroadcaster.h"
#include "framework/support/CMutex.h"
#include "framework/runtime/CObjID.h"
#include "framework/windows/CWindow.h"

namespace NbCore {
class LiveObject;
} // namespace NbCore

namespace Tarvo {
class CExpressView;
class CMouseClick;
class CSwipeGesture;
class CFramePane;
class CIconButton;
class CStaticText;
class CTabPane;
class CTabStack;
class CTimer;
class CTovikSlider;
class CVerticalSizeBar;
class CViewBuilderBase;
} // namespace Tarvo

namespace KelvraCore {
class CacheMessageData;
class Opener;
} // namespace KelvraCore

namespace KelvraUI {

class ApplicationServices;
class BrowserDocument;
class CompactFlyoutMenu;
class QuickSearchFlyoutPopup;
class QuickSearchMenu;
struct BrowserWindowCommandRow;
struct DevelopSettingsRequest;
class BrowserNodeAdapter;
class BrowserToolbar;
class StatusBarFrame;
class BrowserWorkspace;
struct WorkspaceSettings;
class BrowserPaneHost;
class FavoritesServices;
class FilterListLink;
class FilterSet;
class SynchronizedWindowGroup;
class WindowCommandServices;
class HandleOpenRequest;
class PBrowserTabHub;
class PBrowserTabPanel;
class PBrowserTabs;
class WindowCompactMode;
class WindowHangers;
class WindowQuickSearch;
class WindowSelectionRelay;
class WindowSidePanels;
class WindowWorkspaceState;

/// The window's adapters: slot 0 its own do-nothing adapter, slots 1 to 3
/// filled by others (the content pane registers at 1).
class NodeAdapterSet {
public:
  NodeAdapterSet();
  ~NodeAdapterSet();
  NodeAdapterSet(const NodeAdapterSet&) = delete;
  NodeAdapterSet& operator=(const NodeAdapterSet&) = delete;

  /// False outside 1 to 3 or for a filled slot; the first one registered
  /// while 0 is current becomes current.
  bool Register(int32_t index, BrowserNodeAdapter* adapter);
  void Unregister(int32_t index);
  /// The current slot's adapter, or slot 0's when that slot is empty.
  BrowserNodeAdapter* Get() const;
  int32_t CurrentIndex() const { return fCurrent; }

private:
  int32_t fCurrent = 0;
  std::unique_ptr<BrowserNodeAdapter> fBase;
  BrowserNodeAdapter* fSlots[4] = {};
};

class BrowserWindow : public Tarvo::CWindow,
                      public Tarvo::CListener,
                      private CoreContentSource::Watcher {
public:
  /// Window operation states.
  enum : int32_t { kIdle = 0, kOperation = 1, kFolderRename = 2 };

  // Construction ------------------------------------------------------------------------
  /// Every document window: kind 12, features 1519, "Kelvra/Window/BrowserDocument".
  BrowserWindow(BrowserDocument* document, SynchronizedWindowGroup* group, int32_t displayMode);
  /// The layout builder's: state, features, identifier and opening from the
  /// layout; display mode 0.
  BrowserWindow(BrowserDocument* document, SynchronizedWindowGroup* group, Tarvo::CExpressView& view);
  ~BrowserWindow() override;

  /// The script-UI window element that stands for this window, made on
  /// first request and held until the window goes; null while no script UI
  /// runs, and then asked for again at the next request (no reference for
  /// the caller).
  NbCore::LiveObject* GetScriptPeer();

  /// The builder registered under "BrowserWindow".
  static Tarvo::CViewBuilderBase* GetBuilder();
  /// "Kelvra/Window/BrowserDocument".
  static Tarvo::CObjID WindowID();
  /// The default window state of a new window on a main monitor of the
  /// given width.
  static Tarvo::CWindowState DefaultWindowState(int32_t displayMode, long monitorWidth);

  // Framework operations ------------------------------------------------------------------
  /// Content mode 1, the slider's range, the hangers, the inactive alpha
  /// ("CompactAlpha") and the display mode's look.
  void InitializeView() override;
  /// The base open, then the script peer is made and the Develop Settings
  /// menu takes the raw converter's presets.
  void DoOpen() override;
  /// Refreshes a window that another browser window was active before,
  /// makes the document current and gives a compact window its full
  /// opacity back.
  void DoActivate() override;
  /// Clears the embedded player's hold on the keyboard, remembers the
  /// window as the last active one and fades a compact window that is not
  /// ultra-compact.
  void DoDeactivate() override;
  void DoNormalize() override;
  /// The zoom button: a compact window becomes the full window it was.
  void DoMaximize() override;
  /// 200 by 200; an ultra-compact window is exactly as high as its tool bar.
  Tarvo::CPointL GetMinSize() const override;
  Tarvo::CPointL GetMaxSize() const override;
  const Tarvo::CBrush& GetEraser(Tarvo::CPointL* alignment) const override;
  void AutoPosition(long) override {}
  bool ConfirmClose() override;
  OSStatus HandleWindowShown(Tarvo::THandlerInfo& info) override;
  void HandleBroadcast(const Tarvo::CBroadcast& b, Tarvo::CBroadcaster* sender) override;

  // Document and group ------------------------------------------------------------------
  BrowserDocument* GetDocument() const { return fDocument; }
  /// The services its document was made with; every part unset for a
  /// window without a document.
  const ApplicationServices& GetServices() const;
  /// The window commands of those services (WindowCommandServices.h).
  WindowCommandServices& WindowCommands() const;
  SynchronizedWindowGroup* GetWindowGroup() const { return fWindowGroup; }
  /// Joins the group (null leaves it) without re-titling.
  void SetWindowGroup(SynchronizedWindowGroup* group) { fWindowGroup = group; }
  WindowDisplayMode GetDisplayMode() const { return fDisplayMode; }
  /// Switches between full and compact, keeping the layout of the
  /// mode left and restoring the other's.
  void ToggleDisplayMode();

  // Child views -------------------------------------------------------------------------
  Tarvo::CTovikSlider* GetThumbnailSlider() const;
  PBrowserTabs* GetCenterTabs() const;
  PBrowserTabs* GetLeftTabs() const;
  PBrowserTabs* GetRightTabs() const;
  Tarvo::CVerticalSizeBar* GetLeftSizer() const;
  /// The Filter panel is its dock's front tab on a shown side.
  bool IsFilterListVisible() const;
  /// The Filter panel's list; null while its pane is not built.
  FilterListLink* GetFilterTabList() const { return fFilterList; }
  /// The list registers itself when built and leaves (null) before it dies.
  void SetFilterTabList(FilterListLink* list) { fFilterList = list; }
  /// Gives the set to the Filter panel's list when there is one.
  void InstallFilterSetInList(FilterSet* set);
  /// The sides give way before the centre falls below 150 pixels.
  void AdjustView(const Tarvo::CRectL& delta) override;

  bool IsLeftSideOpen() const;
  Tarvo::CVerticalSizeBar* GetRightSizer() const;
  bool IsRightSideOpen() const;
  Tarvo::CFramePane* GetThumbnailsContents() const;
  Tarvo::CFramePane* GetThumbnailsGroup() const;
  /// The navbar panes in the top and bottom hangers.
  Tarvo::CPane* GetTopNavbar() const;
  Tarvo::CPane* GetBottomNavbar() const;
  QuickSearchFlyoutPopup* GetQuickSearchPopup() const;
  Tarvo::CStaticText* GetStatusTextView() const;
  Tarvo::CFramePane* GetStatusBar() const;
  /// The status bar and the tool bar as their own classes; null when the
  /// layout made them as plain frames.
  StatusBarFrame* GetStatusBarFrame() const;
  BrowserToolbar* GetToolbar() const;
  void DisableButton(Tarvo::CObjID id);
  void EnableButton(Tarvo::CObjID id);
  /// Able or not; a missing button is skipped.
  void SetButtonAble(Tarvo::CObjID id, bool able);
  /// An empty text deletes the status text's tips, another replaces the
  /// first tip's text (or adds one).
  void SetStatusTip(const Tarvo::CString& text);

  // Panels ---------------------------------------------------------------------------------
  /// The document's hub, made with the standard panels on first use.
  PBrowserTabHub* GetTabHub() const;

  // Node adapter and selection ---------------------------------------------------------
  BrowserNodeAdapter* GetNodeAdapter() const { return fAdapters.Get(); }
  bool RegisterNodeAdapter(int32_t index, BrowserNodeAdapter* adapter) {
    return fAdapters.Register(index, adapter);
  }
  void UnregisterNodeAdapter(int32_t index) { fAdapters.Unregister(index); }
  void GetSelectedNodes(KelvraCore::NodeList& out, bool refresh) const;
  KelvraCore::KelvraNodeRef GetFocusNode() const;
  int32_t GetViewMode() const;
  int32_t GetScrollMode() const;
  void SetScrollMode(int32_t mode);
  /// Selects the node in the content pane (even while it loads).
  bool SelectInPane(const KelvraCore::KelvraNodeRef& node, bool bringToFront);

  /// What the window's content pane reads of it.
  BrowserPaneHost* GetPaneHost() const { return fPaneHost.get(); }
  /// Where the content pane's items come from: the watched node's.
  CoreContentSource* GetContentSource() const { return fContentSource.get(); }
  double GetLoadStartTime() const { return fLoadStart; }
  /// The window's commands (BrowserWindowCommands.cpp); what it does not
  /// take goes on to the framework.
  bool HandleCommand(const Tarvo::CCommandMessage& msg) override;
  /// The window's own keys (BrowserWindowKeys.cpp): the menu bar's key
  /// equivalents first, then the key table.
  bool HandleKeyboard(const Tarvo::CKeyboardMessage& msg) override;
  /// Its controls' values: view flags, the pane's options, panels, quick
  /// search, window moves.
  bool HandleValue(const Tarvo::CValueMessage& msg) override;
  /// Before the menus are asked: the pane's and the menu bar's own refresh
  /// while the window is active (or its override set, which it consumes).
  void PrepareMenu(Tarvo::CMenu* menu, bool forKey) override;
  /// The content pane when there is one.
  Tarvo::CView* InitTabStop() override;
  /// The full-screen preview on the selection; the five options go to the
  /// show unchanged. True when it opened (or there was nothing to show).
  bool ShowFullScreenPreview(bool detach, bool option1, bool option2, bool option3, bool option4,
                             bool option5);
  /// Navigates to the linked files of the focus node; false without one.
  bool ShowLinkedFiles();
  /// The selection's Cmd+D choice (asked once): duplicate, deselect all or
  /// go to the desktop.
  bool RunCommandDOperation();
  /// The publishable part of the selection to the Export panel; true.
  bool PublishSelection(const Tarvo::CString& preset, const Tarvo::CString& service,
                        const Tarvo::CString& type);
  // Pasting, copying and moving into a folder ------------------------------------------
  /// Copies, moves or links the node clipboard into the target as an
  /// undoable task; a read-only target shows the permission alert. True.
  bool PasteInto(const KelvraCore::KelvraNodeRef& target);
  /// PasteInto the folder at the path (or node URI); false when it cannot
  /// take items. A folder gone shows the destination alert and leaves the
  /// recent folders.
  bool CopyOrMoveToPath(const Tarvo::CString& path);
  /// The name with the copy suffix before its extension, unless its base
  /// name already ends with it.
  static void MakeCopyName(Tarvo::CString& name);

  /// Publishes the selection to the export service, or else the saved
  /// preset, of that name; false when disabled or nothing has the name.
  bool PublishByName(const Tarvo::CString& name, bool enabled);

  // The raw converter's commands (none is handled without a converter) ------------------
  bool HandleGloamCommand(const Tarvo::CCommandMessage& msg);
  /// Enables the converter's items; false for any other item.
  bool HandleGloamMenu(const Tarvo::CMenuMessage& msg);
  /// The content pane applies the request to its selection.
  bool ApplyGloamSettings(const DevelopSettingsRequest& request);
  bool CopyGloamSettings();

  // Menu upkeep and prompts ----------------------------------------------------------------
  /// The Develop Settings submenu's preset items, one per name; the whole
  /// submenu is disabled while the program is in the background or modal.
  void RebuildDevelopSettingsMenu(const std::vector<Tarvo::CString>& presets);
  /// The raw converter's preset names, in its order (none without it).
  static std::vector<Tarvo::CString> RawConverterPresetNames();
  void RebuildOpenRecentMenu();
  void RebuildMoveCopyMenus();
  /// Rebuilds the Workspace submenu when the ordered names changed.
  void UpdateWorkspaceMenu();
  /// Runs the layout resource as a modal dialog, the rotate items off;
  /// true.
  bool RunDialog(const char* resource, bool applicationModal);
  bool ShowSearchDialog();
  /// "Return to" and the calling application's name; false (and "Return
  /// to...") when no calling application is known.
  bool GetReturnToTitle(Tarvo::CString& title);
  /// The Return To button's tip follows the calling application.
  void UpdateReturnToButton();
  /// Asks what Cmd+D should mean: 1 Duplicate, 2 Deselect All, 3 Go to
  /// Desktop, 0 none; the answer is kept.
  int32_t AskCommandDOperation();
  /// What some node of the list allows, from what the nodes have loaded;
  /// nodes not reached within 5 ms count as allowing nothing.
  enum : uint32_t {
    kCapCanDuplicate = 2,
    kCapCanDelete = 4,
    kCapWritable = 8,
    kCapCanGetXmp = 0x10,
    kCapCanPublish = 0x20,
  };
  static uint32_t GetSelectionCapabilities(const KelvraCore::NodeList& nodes);
  /// The walk of GetSelectionCapabilities with its node test: test answers
  /// 1 when the node grants the capability (0 for the write-protection
  /// descriptor, which grants when clear).
  using CapabilityTest = uint8_t (*)(const KelvraCore::KelvraNodeRef& node, int32_t capability);
  static uint32_t GetSelectionCapabilities(const KelvraCore::NodeList& nodes, CapabilityTest test);
  CompactFlyoutMenu* GetCompactFlyoutMenu() const { return fFlyoutMenu.get(); }

  /// Leaves a search or collection view for the folder it came from.
  void CloseSearch();
  /// Enables, checks and titles the menu bar's and context menus' items
  /// for this window, its selection and document; an item the window does
  /// not know goes on to the framework. A test that throws disables the
  /// item. An inactive, hidden or unable window answers nothing unless the
  /// menu-update override is set, which the first answered item consumes.
  bool HandleMenu(const Tarvo::CMenuMessage& msg) override;
  void SetMenuUpdateOverride(bool on) { fMenuUpdateOverride = on; }
  bool GetMenuUpdateOverride() const { return fMenuUpdateOverride; }

  // Navigation by keys, gestures and the mouse's side buttons -----------------------------
  /// The history one step (or all the way) back or forward, the inline name
  /// edit closed first; the content pane takes the keys unless the content
  /// mode is 2. Answer true.
  bool GoBack(bool toOldest);
  bool GoForward(bool toNewest);
  /// The parent folder; the content pane takes the keys in every mode.
  bool GoUp();
  /// Every press marks the window user-clicked; the mouse's back and
  /// forward buttons step through the history wherever they are pressed,
  /// other presses go to the views under them, once the Metadata and
  /// Keywords panels holding the keyboard have finished their edits.
  void ClickView(const Tarvo::CMouseClick& click) override;
  /// The Metadata panel with the keyboard, clicked outside, applies or
  /// drops its pending edits, and its answer says whether the click goes
  /// on; the Keywords panel with the keyboard ends a rename in progress.
  bool FinishPanelEdits(const Tarvo::CMouseClick& click);
  /// The mouse's back and forward buttons: one step, the edit left open.
  void ClickBackward(const Tarvo::CMouseClick& click) override;
  void ClickForward(const Tarvo::CMouseClick& click) override;
  /// Left forward, right back, up to the parent; down opens the selection
  /// as a double-click does.
  void GestureSwipe(const Tarvo::CSwipeGesture& gesture) override;

  // Opening (BrowserWindowOpening.cpp) --------------------------------------------------
  /// What OpenNode hands its completion while the item's file is made
  /// available: 1 reveal it in the file manager, 2 open it there.
  struct HandleRevealInfo {
    KelvraCore::KelvraNodeRef node;
    int32_t mode = 0;
    /// Set once the file manager was asked.
    bool done = false;
  };
  /// One folder is navigated into; anything else becomes an open request
  /// (asking first before ten files or more). Answers true.
  bool OpenNodes(Tarvo::CMessenger* owner, const KelvraCore::NodeList& nodes, bool hideApplication,
                 bool allowRawConverter, const KelvraCore::KelvraNodeRef& source, bool activate);
  /// The same for a window or none: without one a single folder goes
  /// nowhere, nobody is asked and the owner (the application) receives the
  /// request's open messages, which it hands to HandleOpen without a window.
  static bool OpenNodes(const ApplicationServices& services, BrowserWindow* window,
                        Tarvo::CMessenger* owner, const KelvraCore::NodeList& nodes,
                        bool hideApplication, bool allowRawConverter,
                        const KelvraCore::KelvraNodeRef& source, bool activate);
  void OpenInRawConverter(const KelvraCore::NodeList& nodes);
  /// "Open With": the nodes the application can open, by that application.
  void OpenWithApplication(const KelvraCore::NodeList& nodes, KelvraCore::Opener* application);
  /// "Thumbnail/NewWindow": the folders among the nodes in new windows,
  /// asking first before ten.
  void OpenInNewWindows(const KelvraCore::NodeList& nodes);
  /// Asks the file manager to reveal (mode 1) or open (other modes) the
  /// node's file once it is there.
  void OpenNode(const KelvraCore::KelvraNodeRef& node, int32_t mode);
  /// The next step of the node's entry in the request (nothing without
  /// one); the request ends when its last entry finishes.
  void ProcessOpenEntry(const KelvraCore::KelvraNodeRef& node,
                        const boost::shared_ptr<HandleOpenRequest>& request,
                        const KelvraCore::CallbackRef& callback);
  /// The step for a window or none: without one nothing is navigated and
  /// the collected paths open with no document's script event.
  static void HandleOpen(BrowserWindow* window, const KelvraCore::KelvraNodeRef& node,
                         const boost::shared_ptr<HandleOpenRequest>& request,
                         const KelvraCore::CallbackRef& callback);

  // Refresh, reveal and return (BrowserWindowReveal.cpp) ---------------------------------
  /// Re-reads the shown folder and goes to the nearest folder of the path
  /// that still exists (the desktop when none does).
  void Refresh(bool force);
  void ReloadContent(bool reloadChildren);
  void DoResume(bool flag) override;
  /// Brings back the application that called (by default the image
  /// editor), handing it the folder and selection when send.
  void ReturnToCallingApplication(bool send);
  /// Shows the node (none: the focus node) selected in its parent folder;
  /// a link is followed first when asked, which may end later (false).
  bool RevealNode(const KelvraCore::KelvraNodeRef& node, bool bringToFront, bool resolveLink);
  bool RevealNodes(const KelvraCore::NodeList& nodes, bool bringToFront, bool resolveLinks);
  bool RevealInParent(const KelvraCore::KelvraNodeRef& node, bool bringToFront);
  bool RevealListInParent(const KelvraCore::NodeList& nodes, bool bringToFront);
  bool SelectListInPane(const KelvraCore::NodeList& nodes, bool bringToFront);
  void ReselectAfterFullScreen();
  /// Before the program quits: the status text goes and the shown folder's
  /// pending children request with it.
  void PrepareForClose() { StopSearch(); }
  void ScrollToTopIfUnfocused();
  void SetReselect(bool on) { fReselect = on; }
  /// The browser window activated, deactivated or resumed last; null at
  /// start.
  static BrowserWindow* GetLastActive();
  /// How many refreshes ran since the program started.
  static uint32_t CountRefreshes();

  // Operation state (any thread) --------------------------------------------------------
  bool BeginOperation();
  void EndOperation();
  void BeginFolderRename(bool& started);
  int32_t GetOperationState();

  // Renaming files of the folder (BrowserWindowScan.cpp) ---------------------------------
  /// While set, a reset of the folder's children does not rebuild the
  /// cells: the rebuild waits for RefreshAfterRename.
  void SetRenameInProgress(bool on) { fRenameInProgress = on; }
  bool IsRenameInProgress() const { return fRenameInProgress; }
  /// The rename is over: the cells are rebuilt (keeping their state) when
  /// a rebuild was held back, else the items are refreshed; the folder's
  /// infoset callback is renewed and the status text brought up to date.
  void RefreshAfterRename();

  // State -------------------------------------------------------------------------------------
  void SetContentMode(WindowContentMode mode);
  WindowContentMode GetContentMode() const { return fContentMode; }
  void SetViewMode(int32_t mode, bool update);
  /// Shows the list-view hanger in list view and hides it in the others.
  void FollowListViewMode();
  bool IsCurrentNodeBrowsable() const;
  bool GetUserClicked() const { return fUserClicked; }
  void SetUserClicked(bool on) { fUserClicked = on; }
  void SetUpdatePending() { fUpdatePending = true; }
  void ClearUpdatePending() { fUpdatePending = false; }
  bool IsUpdatePending() const { return fUpdatePending; }
  void SetForcedRefreshPending(bool on) { fForcedRefreshPending = on; }
  bool IsForcedRefreshPending() const { return fForcedRefreshPending; }
  /// The node a full-screen show ended on, or the folder just renamed in
  /// this window (set by the rename's progress dialog).
  void SetSpareNode(const KelvraCore::KelvraNodeRef& node) { fSpareNode = node; }
  const KelvraCore::KelvraNodeRef& GetSpareNode() const { return fSpareNode; }
  /// The node whose children the window's Collections panel list shows,
  /// set by that panel; empty while the window shows no such list.
  void SetCollectionListNode(const KelvraCore::KelvraNodeRef& node) { fCollectionListNode = node; }
  const KelvraCore::KelvraNodeRef& GetCollectionListNode() const { return fCollectionListNode; }
  const KelvraCore::KelvraNodeRef& GetWatchedNode() const { return fWatchedNode; }
  /// The document's path changed: the old node's children scan stops and
  /// the new one is shown (null shows nothing).
  void SetWatchedNode(const KelvraCore::KelvraNodeRef& node);
  bool IsScanning() const { return fScanning; }
  void SetScanning(bool on) { fScanning = on; }
  bool IsChildrenRequestPending() const { return fChildrenRequestPending; }
  void SetChildrenRequestPending(bool on) { fChildrenRequestPending = on; }

  // Content scan (BrowserWindowScan.cpp) -------------------------------------------------
  /// Ends watching the watched node's children.
  void StopSearch();
  /// Ends the scanning state (unless a forced refresh is pending).
  void FinishContentScan();
  /// The watched node is a search or smart collection with its details.
  bool WatchedNodeHasSearchDetails() const;
  /// Files were renamed behind the window: the controller sets the target
  /// again, forced.
  void ForceRetarget();
  /// Work is left for idle time: the pane's, a scan or a pending update.
  bool IsBusy();
  /// Preference notices, browser messages, node notices about the watched
  /// node; after them the list header sees every message too.
  bool HandleOther(const Tarvo::CMessage& msg) override;
  const Tarvo::CString& GetPublishRequestName() const { return fPublishRequestName; }
  void SetPublishRequestName(const Tarvo::CString& name) { fPublishRequestName = name; }

  // Frame, path bar, columns and thumbnail size ----------------------------------------------------
  using Tarvo::CWindow::MoveFrame;
  /// Places the frame, animated over 0.18 s when the window is visible and
  /// "AnimateWindowUI" is on.
  void MoveFrame(const Tarvo::CRectL& target);
  /// The frame of the window's normal state.
  Tarvo::CRectL GetSavedBounds();
  bool IsMaximized() const { return fMaximized; }
  void SetMaximizedFlag(bool on) { fMaximized = on; }
  bool IsPathBarVisible() const;
  /// Shows or hides the path bar, moving the frames below it.
  void ShowPathBar(bool show);
  virtual float GetThumbnailSizeFraction() const;
  virtual void SetThumbnailSizeFraction(float fraction);
  virtual uint32_t GetThumbnailSize() const;
  virtual void SetThumbnailSize(uint32_t size);
  void NotifyThumbnailSize();

  // Parts ---------------------------------------------------------------------------------------
  /// The bars over the content.
  WindowHangers& Hangers() const { return *fHangers; }
  /// The workspace last applied and applying workspaces by name.
  WindowWorkspaceState& WorkspaceState() const { return *fWorkspaceState; }
  /// The display mode's look and the compact window's state.
  WindowCompactMode& CompactMode() const { return *fCompactMode; }
  /// The tool bar's quick search.
  WindowQuickSearch& QuickSearch() const { return *fQuickSearch; }
  /// The panels' and side columns' layout.
  WindowSidePanels& SidePanels() const { return *fSidePanels; }
  /// What follows a change of the selection, and its one-shot timer.
  WindowSelectionRelay& SelectionRelay() const { return *fSelectionRelay; }

  // Status text, selection and view flags -------------------------------------------------
  void UpdateStatusText(bool redrawNow);
  /// After cells were added to the content pane: their sizes and drawing,
  /// then the status text.
  void UpdateContentView(bool redrawNow);
  /// The text UpdateStatusText shows, and whether the busy indicator runs.
  Tarvo::CString ComposeStatusText(bool& busy) const;
  void SetShowHiddenFiles(bool on);
  void SetShowRejectFiles(bool on);
  void SetShowFolders(bool on);
  bool GetShowHiddenFiles() const { return fShowHiddenFiles; }
  bool GetShowRejectFiles() const { return fShowRejectFiles; }
  bool GetShowFolders() const { return fShowFolders; }
  void ApplyViewFlags();
  /// Applies changed view flags with every item's filter result recorded
  /// again, and refreshes the items and the status text.
  void RefilterItems();
  /// Whether the busy indicator was last asked to run.
  bool IsBusyShown() const { return fBusyShown; }

  // Title and proxy ----------------------------------------------------------------------
  /// The leaf's local path as the represented file; empty removes it.
  void SetProxyPath(const Tarvo::CString& path);
  void SetModified(bool modified);

private:
  // The scan's state follows the listing of the watched node (BrowserWindowScan.cpp).
  void ListingStarting() override;
  void ListingStarted(BrowserNodeAdapter& adapter, bool complete) override;
  void InitFields(SynchronizedWindowGroup* group);
  void ForgetLastActive();
  template <class T> T* FindView(const char* id) const;
  /// A cache notice about the watched node; the answer is HandleOther's.
  bool HandleWatchedNodeNotice(const KelvraCore::CacheMessageData& notice);
  bool DispatchCommand(const Tarvo::CCommandMessage& msg);
  /// The window's commands in the order they are tried; count set to their
  /// number.
  static const BrowserWindowCommandRow* CommandTable(size_t& count);
  /// MoveTo, CopyTo, PublishTo, Workspace, QuickSearch, QuickSearchRecent
  /// and SortMenu identifiers.
  bool HandleDataCommand(const Tarvo::CCommandMessage& msg);
  /// Move to (mode 2) or Copy to (mode 1) a folder chosen in the
  /// choose-folder dialog, which opens where the last choice was.
  void CopyOrMoveToChosenFolder(uint8_t mode);
  void RotateSelection(int32_t angle);
  void EjectNodes(bool currentFolderFirst);
  void OpenNewWindow();
  void MakeThumbnails(bool quick);
  /// The filter keys; whether the key was one.
  bool HandleFilterKey(const Tarvo::CKeyboardMessage& msg);
  /// The rating and label keys; whether one was posted.
  bool HandleRatingKey(const Tarvo::CKeyboardMessage& msg, bool editing);

  BrowserDocument* fDocument = nullptr;
  SynchronizedWindowGroup* fWindowGroup = nullptr;
  bool fShowHiddenFiles = false;
  bool fShowRejectFiles = true;
  bool fShowFolders = true;
  bool fUserClicked = false;
  bool fContainerChange = true;
  WindowContentMode fContentMode = kContentThumbnails;
  std::unique_ptr<WindowHangers> fHangers;
  std::unique_ptr<WindowWorkspaceState> fWorkspaceState;
  std::unique_ptr<WindowCompactMode> fCompactMode;
  std::unique_ptr<WindowQuickSearch> fQuickSearch;
  std::unique_ptr<WindowSidePanels> fSidePanels;
  std::unique_ptr<WindowSelectionRelay> fSelectionRelay;
  WindowDisplayMode fDisplayMode = kDisplayFull;
  bool fMaximized = false;
  bool fAnimating = false;
  NbCore::LiveObject* fWendlinWindow = nullptr;
  bool fForcedRefreshPending = false;
  bool fRenameInProgress = false;
  bool fRebuildHeldForRename = false;
  KelvraCore::KelvraNodeRef fWatchedNode;
  bool fReselect = true;
  KelvraCore::KelvraNodeRef fSpareNode;
  KelvraCore::KelvraNodeRef fCollectionListNode;
  KelvraCore::CallbackRef fCoreCallback;
  bool fScanning = false;
  bool fUpdatePending = true;
  NodeAdapterSet fAdapters;
  Tarvo::CMutex fWindowMutex;
  int32_t fOperationState = kIdle;
  Tarvo::CString fPublishRequestName;
  bool fBusyShown = false;
  /// The pending link reveal's callback, removed when it ends.
  KelvraCore::CallbackRef fRevealCallback;
  std::unique_ptr<BrowserPaneHost> fPaneHost;
  /// Lists the watched node for the content pane; its notices come here.
  std::unique_ptr<CoreContentSource> fContentSource;
  /// The favourites model's services the window listens through, from its
  /// set-up to its end.
  FavoritesServices* fFavorites = nullptr;
  FilterListLink* fFilterList = nullptr;
  /// The compact flyout's menu, when the layout holds the flyout; its
  /// pop-up only points at it.
  std::unique_ptr<CompactFlyoutMenu> fFlyoutMenu;
  bool fChildrenRequestPending = false;
  double fLoadStart = 0;
  bool fMenuUpdateOverride = false;
  /// Set while MoveFrame places the frame.
  bool fMovingOwnFrame = false;
};

/// "Kelvra/BrowserWindow/HandleRevealInKelvra": a link's target arrived;
/// the window reveals it in its folder.
Tarvo::CObjID RevealInKelvraID();

/// The raw converter's preset menus are rebuilt at the content pane's next
/// menu preparation (set on every resume).
bool GetRebuildRawPresets();
void SetRebuildRawPresets(bool on);

/// The program's browser windows, front to back.
std::vector<BrowserWindow*> AllBrowserWindows();
/// Every window showing the folder drops its children subscription and
/// empties its pane; the folder's children are read again from the cache
/// and the panes rebuilt.
void ReloadChildrenInWindows(const KelvraCore::KelvraNodeRef& folder);

/// The window's core callback: the notices it receives on any thread
/// reach the window as messages on the main thread while it lives.
KelvraCore::CallbackRef MakeWatchedNodeCallback(Tarvo::CMessenger* window);

/// Builds the document's window from "PBrowserWindow.yvo": constructed for
/// the document, stored as its window, filled and opened with the group
/// cleared meanwhile, then given the group back.
/// The recent quick searches with text at the front: moved there when
/// already listed, else added, the oldest dropped beyond five.
std::vector<Tarvo::CString> AddRecentQuickSearch(std::vector<Tarvo::CString> recent,
                                                 const Tarvo::CString& text);

BrowserWindow* MakeBrowserWindow(BrowserDocument* document, int32_t displayMode,
                                 SynchronizedWindowGroup* group);

} // namespace KelvraUI

#endif

//===- application/browser/BrowserWindow.cpp ------------------------------===//
#include "application/browser/BrowserWindow.h"
#include "application/browser/DynamicMenus.h"

#include <initializer_list>
#include <string>
#include <string_view>

#include "application/browser/BrowserController.h"
#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserMessage.h"
#include "application/shell/FavoritesServices.h"
#include "application/shell/ScriptServices.h"
#include "application/shell/SortCriteria.h"
#include "application/shell/SynchronizedWindows.h"
#include "core/extensions/ExtensionTypes.h"
#include "core/nodes/InfosetValue.h"
#include "application/browser/BrowserStaticText.h"
#include "application/browser/BrowserToolbar.h"
#include "application/browser/BrowserWindowBroadcasts.h"
#include "application/browser/BrowserWorkspace.h"
#include "application/browser/CompactFlyout.h"
#include "application/browser/PBrowserHanger.h"
#include "application/browser/PBrowserTabHub.h"
#include "application/browser/QuickSearchFlyout.h"
#include "application/browser/ScriptPanels.h"
#include "application/browser/StatusBarFrame.h"
#include "application/browser/TextButton.h"
#include "application/browser/WindowCompactMode.h"
#include "application/browser/WindowHangers.h"
#include "application/browser/WindowQuickSearch.h"
#include "application/browser/WindowSelectionRelay.h"
#include "application/browser/WindowSidePanels.h"
#include "application/browser/WindowWorkspaceState.h"
#include "application/browser/WindowCommandServices.h"
#include "application/content/BrowserDynabar.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/content/BrowserPaneHost.h"
#include "application/browser/FilterListLink.h"
#include "application/browser/PathBar.h"
#include "application/browser/WorkspaceSwitcher.h"
#include "application/filter/FilterSet.h"
#include "application/content/ClassicBrowserNodeAdapter.h"
#include "application/content/ListViewHeader.h"
#include "application/shell/ApplicationRequests.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/CommandIDs.h"
#include "application/shell/DocumentHost.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "application/shell/UsageLogging.h"
#include "core/nodes/Callback.h"
#include "core/nodes/Infoset.h"
#include "core/cache/KelvraNode.h"
#include "framework/controls/CButton.h"
#include "framework/controls/CCustomSlider.h"
#include "framework/controls/CStaticText.h"
#include "framework/docking/CSizeBar.h"
#include "framework/drawing/CBrush.h"
#include "framework/layout/CExpressView.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CProcessEvent.h"
#include "framework/runtime/CTimer.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/views/CFramePane.h"
#include "framework/views/CTip.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindowBuilder.h"
#include "platform/win/PlatWin.h"
#include "scriptbridge/pane/KelvraWendlinPane.h"
#include "scriptruntime/nbcore/LiveObject.h"

namespace KelvraUI {
namespace {

using KelvraCore::KelvraNodeRef;
using Tarvo::CObjID;
using Tarvo::CString;

// Builds the browser window, ties it to its document and helpers, and takes it down again.
// MakeBrowserWindow readies the view builders, makes the window and opens its layout; InitFields
// gives both constructors the same helpers, each working on the window it was handed. The content
// pane reaches the window through WindowPaneHost, which answers from the document, the node
// adapter and the helpers, often with a default where one of them is absent. Selection, view mode
// and scrolling are passed on to the current node adapter. Child views are looked up by identifier
// at each use.
constexpr unsigned long kBrowserWindowFeatures =
    Tarvo::kWin_CanClose | Tarvo::kWin_CanMove | Tarvo::kWin_CanSize | Tarvo::kWin_HasSizeBox |
    Tarvo::kWin_CanZoom | Tarvo::kWin_CanCollapse | Tarvo::kWin_CanTarget |
    Tarvo::kWin_CanBullseye | Tarvo::kWin_OpenHidden;
// Pins the combined value, so that a changed flag in the list or in the framework stops the build
// instead of quietly altering the window.
static_assert(kBrowserWindowFeatures == 1519);

// Gives 0 without a desktop or main monitor, which DefaultWindowState treats like a narrow screen.
long MainMonitorWidth() {
  Tarvo::CDesktop* desktop = Tarvo::CDesktop::Get(true);
  Tarvo::CMonitor* monitor = desktop != nullptr ? desktop->GetMainMonitor() : nullptr;
  return monitor != nullptr ? monitor->Bounds().Width() : 0;
}

/// The builder of "BrowserWindow": its document is the executable the
/// layout is built for.
class BrowserWindowBuilder : public Tarvo::CWindowBuilderBase {
public:
  BrowserWindowBuilder() : Tarvo::CWindowBuilderBase("BrowserWindow") {}
  void SetGlobals(Tarvo::CExpressView& view) override {
    view.SetGlobal_num32("kBrowserWindow_MinThumbnailSize", 64);
    view.SetGlobal_num32("kBrowserWindow_MaxThumbnailSize", 640);
  }
  Tarvo::CWindow* Build(Tarvo::CExecutable* owner, Tarvo::CExpressView& view) override {
    // An owner that is not a BrowserDocument gives the window a null document. The window starts
    // without a group here.
    return new BrowserWindow(dynamic_cast<BrowserDocument*>(owner), nullptr, view);
  }
};

/// The window as its content pane sees it.
class WindowPaneHost : public BrowserPaneHost {
public:
  explicit WindowPaneHost(BrowserWindow& window) : fWindow(window) {}
  BrowserWindow* GetWindow() override { return &fWindow; }
  bool RegisterNodeAdapter(int32_t place, BrowserNodeAdapter* adapter) override {
    return fWindow.RegisterNodeAdapter(place, adapter);
  }
  void UnregisterNodeAdapter(int32_t place) override { fWindow.UnregisterNodeAdapter(place); }
  BrowserNodeRef GetCurrentNode() override {
    BrowserDocument* document = fWindow.GetDocument();
    return document != nullptr ? document->GetLeaf() : BrowserNodeRef();
  }
  bool IsLoading() override { return fWindow.IsScanning(); }
  // A pending forced refresh of the window is what counts as batch renaming for the pane.
  bool IsBatchRenaming() override { return fWindow.IsForcedRefreshPending(); }
  ContentSource& GetContentSource() override { return *fWindow.GetContentSource(); }
  const ApplicationServices& GetServices() override {
    // Without a hosting application the base class's services stand in, since a reference has to
    // be returned.
    PApplication* app = PApplication::Hosting();
    return app != nullptr ? app->Services() : BrowserPaneHost::GetServices();
  }
  double GetLoadStartTime() override { return fWindow.GetLoadStartTime(); }
  void UpdateStatusText() override { fWindow.UpdateStatusText(false); }
  void SelectionChanged(bool rapid) override {
    fWindow.SelectionRelay().NotifySelectionChanged(true, rapid);
  }
  int32_t GetContentAreaType() override { return fWindow.GetContentMode(); }
  CString GetDocumentMessageText() override {
    BrowserDocument* document = fWindow.GetDocument();
    return document != nullptr ? document->GetNoItemsMessage() : CString();
  }
  // False both without a filter set and with a set in which nothing is active.
  bool HasActiveFilter() override {
    FilterSet* set = fWindow.GetNodeAdapter() != nullptr ? fWindow.GetNodeAdapter()->GetFilter() : nullptr;
    return set != nullptr && !set->HasNoActiveFilter();
  }
  // A filter list is enough by itself, even when none of its filters is active.
  bool IsFiltering() override { return fWindow.GetFilterTabList() != nullptr || HasActiveFilter(); }
  // False tells the caller that there is no filter list and the set was not installed.
  bool InstallFilterSet(FilterSet* set) override {
    if (fWindow.GetFilterTabList() == nullptr)
      return false;
    fWindow.InstallFilterSetInList(set);
    return true;
  }
  void PostPreloaderCompletedToFilterList() override {
    if (FilterListLink* list = fWindow.GetFilterTabList())
      list->PreloaderCompleted();
  }
  bool IsFilterListVisible() override { return fWindow.IsFilterListVisible(); }
  bool GetShowHiddenFiles() override { return fWindow.GetShowHiddenFiles(); }
  bool GetShowFolders() override { return fWindow.GetShowFolders(); }
  bool GetShowRejectFiles() override { return fWindow.GetShowRejectFiles(); }
  bool GetUserSortOrderText(CString& text) override {
    BrowserDocument* document = fWindow.GetDocument();
    return document != nullptr && document->GetUserSortOrder(text);
  }
  void SetUserSortOrderText(const CString& text) override {
    if (BrowserDocument* document = fWindow.GetDocument())
      document->SetUserSortOrder(text, false);
  }
  const std::vector<SortCriterion>& GetSortCriteria() override {
    BrowserDocument* document = fWindow.GetDocument();
    // The base class supplies the criteria when there is no document, because the result is a
    // reference and cannot be null.
    return document != nullptr ? document->GetSortCriteria() : BrowserPaneHost::GetSortCriteria();
  }
  void SortChanged() override {
    if (BrowserDocument* document = fWindow.GetDocument())
      document->SendBroadcast(Tarvo::CBroadcast(DocumentNotes::Sort()));
  }
  // On false the caller's rectangle is left unchanged.
  bool GetThumbnailsGroupBounds(Tarvo::CRectL& bounds) override {
    Tarvo::CFramePane* group = fWindow.GetThumbnailsGroup();
    if (group == nullptr)
      return false;
    group->GetEnclosureView(bounds);
    return true;
  }
  void PostWindowMessage(const char* id, const BrowserNodeRef& node) override {
    // Two names are mapped to the identifiers of BrowserIDs, any other is turned into an
    // identifier as it is. The id must not be null, since string_view reads it as a C string.
    const CObjID which = std::string_view(id) == "kBrowser_RenameNode" ? BrowserIDs::RenameNode()
                         : std::string_view(id) == "kBrowser_TaskFailure" ? BrowserIDs::TaskFailure()
                                                                          : CObjID(id);
    // A null node makes a message with an empty path, not one holding a null entry.
    Tarvo::CMessageEvent::Post(BrowserMessage(&fWindow, which, node), &fWindow, 0, -50);
  }
  void NavigateTo(const BrowserNodeRef& node) override {
    if (BrowserDocument* document = fWindow.GetDocument())
      document->NavigateTo(node, false);
  }
  void SetViewMode(int32_t mode) override { fWindow.SetViewMode(mode, false); }
  bool IsLastRecentFolder(const BrowserNodeRef& node) override {
    BrowserDocument* document = fWindow.GetDocument();
    // Compared by URI, so two node objects for the same place count as one folder. A null node or
    // no recorded folder gives false.
    return node && document != nullptr && document->GetLastRecentFolder() &&
           document->GetLastRecentFolder()->GetURI() == node->GetURI();
  }
  void SetLastRecentFolder(const BrowserNodeRef& node) override {
    if (BrowserDocument* document = fWindow.GetDocument())
      document->SetLastRecentFolder(node);
  }
  // Folder names show in two places, the folder rows and the Folders panel, and each is told
  // separately. The panel is passed over if the hub or the panel does not exist.
  void MarkFoldersListForRefresh() override {
    fWindow.WindowCommands().RefreshFolderRows(fWindow, false);
    if (PBrowserTabHub* hub = fWindow.GetTabHub())
      if (PBrowserTabPanel* folders = hub->GetFoldersPanel())
        folders->ContentsRenamed(fWindow);
  }
  bool TogglePreviewPlayer() override {
    return fWindow.WindowCommands().TogglePreviewPlayer(fWindow);
  }
  // The arguments change order on the way: the host takes the limits first, the slider the value
  // first.
  void SetSizeSlider(int32_t minimum, int32_t maximum, int32_t value) override {
    if (Tarvo::CTovikSlider* slider = fWindow.GetThumbnailSlider())
      slider->SetValueAndLimits(Tarvo::CNumber(value), Tarvo::CNumber(minimum),
                                Tarvo::CNumber(maximum));
  }
  // NavigateTo calls the document directly; this posts SetTarget to the document's controller
  // instead and does nothing if there is no controller.
  void ShowNode(const BrowserNodeRef& node) override {
    BrowserDocument* document = fWindow.GetDocument();
    if (BrowserController* controller = document != nullptr ? document->GetController() : nullptr)
      Tarvo::CMessageEvent::Post(BrowserMessage(&fWindow, BrowserIDs::SetTarget(), node), controller,
                                 0, 1);
  }
  void OpenInNewWindow(const BrowserNodeRef& node) override {
    if (PApplication* app = fWindow.GetServices().Application())
      app->NewBrowserDocument(node->GetURI(), false);
  }
  // Dragging is allowed unless a document forbids it.
  bool AllowsDrags() override {
    BrowserDocument* document = fWindow.GetDocument();
    return document == nullptr || document->GetAllowDrag();
  }
  // True mostly means that the action is known, not that it took place: a slideshow without an
  // application still returns true. The export case is different and returns whether publishing by
  // name succeeded; an unknown action gives false.
  bool RunLaunchAction(const LaunchRequest& request) override {
    // Numbers the options from 1 while the array starts at 0, so option(1) reads options[0]. The
    // result is 1 or 0 as a byte.
    const auto option = [&](int i) { return static_cast<uint8_t>(request.options[i - 1] ? 1 : 0); };
    PApplication* app = fWindow.GetServices().Application();
    BrowserDocument* document = fWindow.GetDocument();
    switch (request.action) {
    case ClassicBrowserNodeAdapter::kLaunchFullScreenPreview:
      fWindow.ShowFullScreenPreview(request.activate, request.options[0], request.options[1],
                                    request.options[2], request.options[3], request.options[4]);
      // The document current after the show comes back to the front.
      if (ShellDocument* current = fWindow.GetServices().Documents().Browser().CurrentDocument())
          fWindow.GetServices().Documents().Browser().BringToFront(current, true);
      return true;
    case ClassicBrowserNodeAdapter::kLaunchSlideshow:
      if (app != nullptr && document != nullptr)
        app->Requests().StartSlideshow(document, option(1), option(2), option(3), option(4), true);
      return true;
    case ClassicBrowserNodeAdapter::kLaunchSlideshowOptions:
      if (app != nullptr)
        app->Requests().ShowSlideshowOptions(option(1), option(2), option(3), option(4));
      return true;
    case ClassicBrowserNodeAdapter::kLaunchReviewMode:
      if (app != nullptr && document != nullptr)
        app->Requests().StartReviewMode(document, option(1), option(2), option(3), option(4));
      return true;
    case ClassicBrowserNodeAdapter::kLaunchFind:
      if (document != nullptr)
        fWindow.GetServices().Documents().Browser().OpenFindDialog(document);
      return true;
    case ClassicBrowserNodeAdapter::kLaunchReturnToCaller:
      fWindow.ReturnToCallingApplication(request.returnWithSelection);
      return true;
    case ClassicBrowserNodeAdapter::kLaunchExport:
      // The export service or preset the request named; with none, nothing.
      return fWindow.GetPublishRequestName().NotEmpty() &&
             fWindow.PublishByName(fWindow.GetPublishRequestName(), true);
    default:
      return false;
    }
  }
  void RedrawCollectionsAndFavorites() override {
    fWindow.WindowCommands().RedrawCollectionLists(fWindow);
  }
  void RevalidateWindows() override { RevalidateBrowserWindows(false); }
  void StepHistory(int32_t direction) override {
    BrowserDocument* document = fWindow.GetDocument();
    BrowserController* controller = document != nullptr ? document->GetController() : nullptr;
    if (controller == nullptr)
      return;
    // Only the sign counts: -3 steps back once, 2 steps forward once, and 0 goes up.
    if (direction < 0)
      controller->StepBack(false);
    else if (direction > 0)
      controller->StepForward(false);
    else
      controller->StepUp();
  }

private:
  // Not owned. The window holds this host in fPaneHost, so the host lives inside the window's
  // lifetime.
  BrowserWindow& fWindow;
};

} // namespace

// Node adapter set -----------------------------------------------------------------------

NodeAdapterSet::NodeAdapterSet() : fBase(new NullNodeAdapter()) { fSlots[0] = fBase.get(); }
NodeAdapterSet::~NodeAdapterSet() = default;

// Slot 0 is kept for the null adapter, so places run from 1 to 3. A taken slot is refused, not
// replaced; the adapter in it has to be unregistered first. The slots hold plain pointers and do
// not own what is registered.
bool NodeAdapterSet::Register(int32_t index, BrowserNodeAdapter* adapter) {
  if (index < 1 || index > 3 || fSlots[index] != nullptr || adapter == nullptr)
    return false;
  fSlots[index] = adapter;
  // The first adapter to register becomes the current one; later ones do not displace it.
  if (fCurrent == 0)
    fCurrent = index;
  return true;
}

// The current index stays as it is. While its slot is empty Get falls back to the null adapter,
// and an adapter registered there again is current at once.
void NodeAdapterSet::Unregister(int32_t index) {
  if (index >= 1 && index <= 3)
    fSlots[index] = nullptr;
}

// The constructor fills slot 0 and Unregister does not touch it, so there is an adapter to return
// even when none is registered.
BrowserNodeAdapter* NodeAdapterSet::Get() const {
  BrowserNodeAdapter* current = fSlots[fCurrent];
  return current != nullptr ? current : fSlots[0];
}

// Construction -----------------------------------------------------------------------------

CObjID BrowserWindow::WindowID() {
  static const CObjID id("Kelvra/Window/BrowserDocument");
  return id;
}

// Compact windows start at 500 by 500 whatever the monitor. Otherwise the width decides: 1920
// takes the -80 pair, while 1024, or the 0 of an unknown monitor, takes the -100 pair.
Tarvo::CWindowState BrowserWindow::DefaultWindowState(int32_t displayMode, long monitorWidth) {
  Tarvo::CPointL size;
  if (displayMode == kDisplayCompact)
    size = Tarvo::CPointL(500, 500);
  else if (monitorWidth > 1024)
    size = Tarvo::CPointL(-80, -80);
  else
    size = Tarvo::CPointL(-100, -100);
  return Tarvo::CWindowState(Tarvo::kMonitor_Main, size, Tarvo::CPointL(-50, -33));
}

Tarvo::CViewBuilderBase* BrowserWindow::GetBuilder() {
  static BrowserWindowBuilder builder;
  return &builder;
}

// Any display mode other than kDisplayCompact is stored as kDisplayFull, so an unexpected number
// cannot get into fDisplayMode.
BrowserWindow::BrowserWindow(BrowserDocument* document, SynchronizedWindowGroup* group,
                             int32_t displayMode)
    : Tarvo::CWindow(document, Tarvo::kWin_DocumentSeamless,
                     Tarvo::CFlags<unsigned long>(kBrowserWindowFeatures),
                     DefaultWindowState(displayMode, MainMonitorWidth()), WindowID(), false),
      fDocument(document), fDisplayMode(displayMode == kDisplayCompact ? kDisplayCompact : kDisplayFull) {
  InitFields(group);
}

BrowserWindow::BrowserWindow(BrowserDocument* document, SynchronizedWindowGroup* group,
                             Tarvo::CExpressView& view)
    : Tarvo::CWindow(document, Tarvo::kWin_DocumentSeamless, view), fDocument(document) {
  InitFields(group);
}

// Shared by both constructors. The helpers receive the window while it is still under
// construction, and each finds only the fields set above it.
void BrowserWindow::InitFields(SynchronizedWindowGroup* group) {
  if (group != nullptr) {
    // Window and group refer to each other from here on; the destructor undoes both sides.
    fWindowGroup = group;
    group->Add(this);
  }
  // Made before the content source, which takes it. The destructor needs the same callback to
  // detach from the watched node.
  fCoreCallback = MakeWatchedNodeCallback(this);
  CoreContentSource::Watcher* const watcher = this;
  fContentSource = std::make_unique<CoreContentSource>(fCoreCallback, watcher);
  fSelectionRelay = std::make_unique<WindowSelectionRelay>(*this);
  fPaneHost = std::make_unique<WindowPaneHost>(*this);
  fHangers = std::make_unique<WindowHangers>(*this);
  fWorkspaceState = std::make_unique<WindowWorkspaceState>(*this);
  fCompactMode = std::make_unique<WindowCompactMode>(*this);
  fQuickSearch = std::make_unique<WindowQuickSearch>(*this);
  fSidePanels = std::make_unique<WindowSidePanels>(*this);
}

// The order matters: first the window leaves those who could still call it, then the script UI and
// the relay's timer let go, and only then is the window itself destructed. Turned round, a notice
// could arrive at a window that is half gone.
BrowserWindow::~BrowserWindow() {
  if (fFavorites != nullptr)
    fFavorites->RemoveListener(this);
  PPreferences::RemoveListener(this);
  if (fWindowGroup != nullptr) {
    // The member is cleared before Remove runs, so the window no longer names a group that may be
    // deleted next. A true result from Remove makes this window the one to delete it.
    SynchronizedWindowGroup* group = fWindowGroup;
    fWindowGroup = nullptr;
    if (group->Remove(this))
      delete group;
  }
  if (fWatchedNode) {
    // Both registrations use the same callback and are taken back one by one.
    fWatchedNode->RemoveChildrenCallback(fCoreCallback);
    fWatchedNode->RemoveInfosetCallback(fCoreCallback);
  }
  // The script UI bound to the window lets go of it.
  GetServices().Scripts().ScriptUICommand(Tarvo::CCommandMessage(this, Tarvo::kMsg_DisposePane));
  fSelectionRelay->ReleaseTimer();
  // Closing deactivates the window, which makes it the last active one.
  DestructWindow();
  ForgetLastActive();
  // Takes the member as it stands: it is null if GetScriptPeer was not called before.
  DisposeWendlinWindow(fWendlinWindow);
}

void BrowserWindow::DoOpen() {
  Tarvo::CWindow::DoOpen();
  // Called for its effect: from opening on the script peer exists, before anyone asks for it.
  GetScriptPeer();
  RebuildDevelopSettingsMenu(RawConverterPresetNames());
}

// Made at the first call and kept; later calls return the same object, which the destructor
// disposes of.
NbCore::LiveObject* BrowserWindow::GetScriptPeer() {
  if (fWendlinWindow == nullptr)
    fWendlinWindow = MakeWendlinWindow(*this);
  return fWendlinWindow;
}

BrowserWindow* MakeBrowserWindow(BrowserDocument* document, int32_t displayMode,
                                 SynchronizedWindowGroup* group) {
  // These calls are made for their effect and their results are dropped: the first call of each
  // constructs the static builder through which the layout makes that class of view. They have to
  // come before the layout is opened below.
  BrowserWindow::GetBuilder();
  PNavbarPane::GetBuilder();
  PalettePane::GetBuilder();
  PBrowserTabs::GetBuilder();
  PBrowserTabPane::GetBuilder();
  BrowserToolbar::GetBuilder();
  StatusBarFrame::GetBuilder();
  BrowserStaticText::GetBuilder();
  TextButton::GetBuilder();
  CompactFlyoutPopup::GetBuilder();
  QuickSearchFlyoutPopup::GetBuilder();
  PathBar::GetBuilder();
  InstallWorkspaceSwitcher();
  BrowserDynabar::GetBuilder();
  ListViewHeader::GetBuilder();
  PBrowserHanger::GetBuilder();
  // The constructor gets a null group on purpose of order: the given one is set at the end, when
  // the layout is open and the views exist.
  auto* window = new BrowserWindow(document, nullptr, displayMode);
  // Set before the layout opens, so that code run while the views are built can already get from
  // the document to its window.
  if (document != nullptr)
    document->fWindow = window;
  window->OpenFromResourceName("PBrowserWindow.yvo");
  window->SetWindowGroup(group);
  return window;
}

// Framework operations ---------------------------------------------------------------------

const Tarvo::CBrush& BrowserWindow::GetEraser(Tarvo::CPointL* alignment) const {
  Tarvo::CProcess* process = Tarvo::CProcess::Get();
  // Without a process full brightness is assumed, which leads to the framework's own eraser.
  const double brightness = process != nullptr ? process->GetBrightness() : 1.0;
  if (brightness >= 1.0)
    return Tarvo::CWindow::GetEraser(alignment);
  if (alignment != nullptr)
    *alignment = Tarvo::CPointL(0, 0);
  // One brush serves all browser windows and is assigned again at each call, so a reference kept
  // from an earlier call shows the newest grey.
  static Tarvo::CBrush eraser;
  // Brightness 0.5 gives 127.5, cut to 127, and the same value goes into red, green and blue:
  // 0x7F7F7F.
  const auto grey = static_cast<uint32_t>(brightness * 255.0) & 0xFF;
  eraser = Tarvo::CBrush(Tarvo::CColor(grey << 16 | grey << 8 | grey));
  return eraser;
}

bool BrowserWindow::ConfirmClose() { return RetireTarget(false); }

Tarvo::CWindow::OSStatus BrowserWindow::HandleWindowShown(Tarvo::THandlerInfo& info) {
  return Tarvo::CWindow::HandleWindowShown(info);
}

void BrowserWindow::HandleBroadcast(const Tarvo::CBroadcast& b, Tarvo::CBroadcaster* sender) {
  // The calling application changed: the return-to button follows it.
  if (b.ID() == CObjID("Note/LastSender"))
    UpdateReturnToButton();
  // Passed on in either case, also after the notice handled above.
  Tarvo::CListener::HandleBroadcast(b, sender);
}

// Child views --------------------------------------------------------------------------------

template <class T> T* BrowserWindow::FindView(const char* id) const {
  // Null both when no child has the identifier and when the child is of another class. The getters
  // below pass this on, so their callers have to test the result.
  return dynamic_cast<T*>(FindChildPane(CObjID(id), true));
}

Tarvo::CTovikSlider* BrowserWindow::GetThumbnailSlider() const {
  return FindView<Tarvo::CTovikSlider>("Kelvra/BrowserWindow/Slider");
}
PBrowserTabs* BrowserWindow::GetCenterTabs() const {
  return FindView<PBrowserTabs>("Kelvra/BrowserWindow/CenterTabEnclosure");
}
PBrowserTabs* BrowserWindow::GetLeftTabs() const {
  return FindView<PBrowserTabs>("Kelvra/BrowserWindow/LeftTabEnclosure");
}
PBrowserTabs* BrowserWindow::GetRightTabs() const {
  return FindView<PBrowserTabs>("Kelvra/BrowserWindow/RightTabEnclosure");
}
// Unlike the getters around it this looks up no child view: the hub belongs to the document and
// may be created by this call.
PBrowserTabHub* BrowserWindow::GetTabHub() const { return GetOrCreateTabHub(fDocument); }

Tarvo::CVerticalSizeBar* BrowserWindow::GetLeftSizer() const {
  return FindView<Tarvo::CVerticalSizeBar>("Kelvra/BrowserWindow/LeftTabSizer");
}
Tarvo::CVerticalSizeBar* BrowserWindow::GetRightSizer() const {
  return FindView<Tarvo::CVerticalSizeBar>("Kelvra/BrowserWindow/RightTabSizer");
}
// A side whose size bar is not in the layout counts as closed.
bool BrowserWindow::IsLeftSideOpen() const {
  Tarvo::CVerticalSizeBar* sizer = GetLeftSizer();
  return sizer != nullptr && !sizer->IsSnapClosed();
}
bool BrowserWindow::IsRightSideOpen() const {
  Tarvo::CVerticalSizeBar* sizer = GetRightSizer();
  return sizer != nullptr && !sizer->IsSnapClosed();
}
Tarvo::CFramePane* BrowserWindow::GetThumbnailsContents() const {
  return FindView<Tarvo::CFramePane>("Kelvra/BrowserWindow/ThumbnailsContents");
}
Tarvo::CFramePane* BrowserWindow::GetThumbnailsGroup() const {
  return FindView<Tarvo::CFramePane>("Kelvra/BrowserWindow/ThumbnailsGroup");
}
Tarvo::CPane* BrowserWindow::GetTopNavbar() const {
  return FindView<Tarvo::CPane>("Kelvra/BrowserWindow/TopThumbHanger");
}
Tarvo::CPane* BrowserWindow::GetBottomNavbar() const {
  return FindView<Tarvo::CPane>("Kelvra/BrowserWindow/BotThumbHanger");
}
QuickSearchFlyoutPopup* BrowserWindow::GetQuickSearchPopup() const {
  return FindView<QuickSearchFlyoutPopup>("Kelvra/BrowserWindow/QuickSearchFlyoutPopup");
}
Tarvo::CStaticText* BrowserWindow::GetStatusTextView() const {
  return FindView<Tarvo::CStaticText>("Kelvra/BrowserWindow/StatusText");
}
Tarvo::CFramePane* BrowserWindow::GetStatusBar() const {
  return FindView<Tarvo::CFramePane>("Kelvra/BrowserWindow/StatusBar");
}
// Looks up the same pane as GetStatusBar, but gives null unless it really is a StatusBarFrame.
StatusBarFrame* BrowserWindow::GetStatusBarFrame() const {
  return FindView<StatusBarFrame>("Kelvra/BrowserWindow/StatusBar");
}
BrowserToolbar* BrowserWindow::GetToolbar() const {
  return FindView<BrowserToolbar>("Kelvra/BrowserWindow/ToolBar");
}

// An identifier that names no child, or a child that is not an icon button, is passed over
// silently.
void BrowserWindow::SetButtonAble(CObjID id, bool able) {
  if (auto* button = dynamic_cast<Tarvo::CIconButton*>(FindChildPane(id, true)))
    button->SetAble(able);
}
void BrowserWindow::DisableButton(CObjID id) { SetButtonAble(id, false); }
void BrowserWindow::EnableButton(CObjID id) { SetButtonAble(id, true); }

void BrowserWindow::SetStatusTip(const CString& text) {
  Tarvo::CStaticText* status = GetStatusTextView();
  if (status == nullptr)
    return;
  // An empty text means no tip at all, not an empty one.
  if (text.IsEmpty()) {
    status->DeleteAllTips();
    return;
  }
  if (Tarvo::CTip* tip = status->Tips()) {
    // The kind is read first, because the tip must not be used once DeleteAllTips has run. The new
    // tip then keeps the kind of the old one.
    const uint32_t kind = tip->Kind();
    status->DeleteAllTips();
    status->AddTip(text, kind);
  } else {
    status->AddTip(text, 0);
  }
}

// Node adapter and selection ---------------------------------------------------------------

void BrowserWindow::GetSelectedNodes(KelvraCore::NodeList& out, bool refresh) const {
  out = GetNodeAdapter()->GetSelection(refresh);
}

KelvraNodeRef BrowserWindow::GetFocusNode() const { return GetNodeAdapter()->GetFocusNode(); }
int32_t BrowserWindow::GetViewMode() const { return GetNodeAdapter()->GetViewMode(); }
// What the window calls scroll mode is the orientation of the adapter; SetScrollMode writes the
// same value.
int32_t BrowserWindow::GetScrollMode() const { return GetNodeAdapter()->GetOrientation(); }
void BrowserWindow::SetScrollMode(int32_t mode) { GetNodeAdapter()->SetOrientation(mode); }

bool BrowserWindow::SelectInPane(const KelvraNodeRef& node, bool bringToFront) {
  // Stops here so that the adapter is not asked to reveal a null node.
  if (!node)
    return false;
  return GetNodeAdapter()->RevealNode(node, true, bringToFront);
}

// Operation state --------------------------------------------------------------------------

bool BrowserWindow::BeginOperation() {
  // Held over both the test and the change, so that a folder rename cannot start between them.
  Tarvo::CMutexLocker hold(fWindowMutex);
  // Only a folder rename stands in the way. An operation may begin while another runs, but no
  // count is kept, so the first EndOperation returns the window to idle.
  if (fOperationState == kFolderRename)
    return false;
  fOperationState = kOperation;
  return true;
}

// Returns to idle from whatever state the window is in, a folder rename included.
void BrowserWindow::EndOperation() {
  Tarvo::CMutexLocker hold(fWindowMutex);
  fOperationState = kIdle;
}

// Stricter than BeginOperation: a rename starts only from idle. If started comes back false, the
// state is unchanged and the caller does not hold the rename.
void BrowserWindow::BeginFolderRename(bool& started) {
  Tarvo::CMutexLocker hold(fWindowMutex);
  started = fOperationState == kIdle;
  if (started)
    fOperationState = kFolderRename;
}

// The answer is a snapshot; the state can change as soon as the lock is released. To act on it,
// use the Begin methods, which test and set in one step.
int32_t BrowserWindow::GetOperationState() {
  Tarvo::CMutexLocker hold(fWindowMutex);
  return fOperationState;
}

// State ------------------------------------------------------------------------------------------

void BrowserWindow::SetContentMode(WindowContentMode mode) {
  if (mode == fContentMode)
    return;
  fContentMode = mode;
  // Each frame shows for its own mode only, so switching hides one as it shows the other.
  if (Tarvo::CPane* frame = FindChildPane(CObjID("Kelvra/BrowserWindow/ThumbnailsFrame"), true))
    frame->SetVisible(mode == kContentThumbnails);
  if (Tarvo::CPane* frame = FindChildPane(CObjID("Kelvra/BrowserWindow/OperaFrame"), true))
    frame->SetVisible(mode == kContentWeb);
  // Shown whichever mode is set.
  if (Tarvo::CPane* frame = FindChildPane(CObjID("Kelvra/BrowserWindow/HangerFrame"), true))
    frame->Show();
  if (StatusBarFrame* status = GetStatusBarFrame())
    status->SetContentMode(mode);
}

void BrowserWindow::SetViewMode(int32_t mode, bool update) {
  BrowserNodeAdapter* adapter = GetNodeAdapter();
  // The grid lock is released even if the mode turns out to be the same.
  adapter->SetGridLock(false);
  if (adapter->GetViewMode() == mode) {
    // The header is brought into line here too, although the mode itself does not change.
    FollowListViewMode();
    return;
  }
  // Has to precede FollowListViewMode, which reads the mode back from the adapter.
  adapter->SetViewMode(mode);
  // The list view's header shows over its rows, and only there.
  FollowListViewMode();
  // Scrolls only for a single selected item; with several there is no one place to go to.
  if (adapter->GetSelectionCount() == 1)
    adapter->ScrollToSelection();
  if (update && IsVisible())
    RedrawAll(false);
  adapter->UpdateView();
}

// Mode 2 is the list view. The decision rests on the adapter's present mode, so this can be called
// again at any time.
void BrowserWindow::FollowListViewMode() {
  if (GetNodeAdapter()->GetViewMode() == 2)
    fHangers->ShowListViewHanger();
  else
    fHangers->HideListViewHanger();
}

bool BrowserWindow::IsCurrentNodeBrowsable() const {
  if (fDocument == nullptr)
    return false;
  KelvraNodeRef leaf = fDocument->GetLeaf();
  // The null test comes first and guards the calls after it. A folder passes only if it is a
  // container, is not an assortment and supports a user's sort order.
  return leaf && leaf->IsContainer() && !leaf->IsAssortment() && leaf->SupportsUserSortOrder();
}

// Represented file and modified mark ---------------------------------------------------------

void BrowserWindow::SetProxyPath(const CString& path) {
  // Without a system window the path is dropped and not remembered, so it has to be set again once
  // there is one.
  if (Tarvo::WindowRef window = GetOSWindow()) {
    // An empty path takes the represented file away instead of setting an empty one.
    if (path.IsEmpty())
      plat::RemoveWindowProxy(window);
    else
      plat::SetWindowProxyPath(window, path.UTF8String());
  }
}

void BrowserWindow::SetModified(bool modified) {
  // As with the proxy path, nothing is stored for a system window that does not exist yet.
  if (Tarvo::WindowRef window = GetOSWindow())
    plat::SetWindowModified(window, modified);
}

} // namespace KelvraUI

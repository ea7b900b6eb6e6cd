//===- application/browser/BrowserDocuments.cpp ---------------------------===//
#include "application/browser/BrowserDocuments.h"

#include <vector>

#include "application/browser/BrowserController.h"
#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/BrowserWindowBroadcasts.h"
#include "application/browser/BrowserWorkspace.h"
#include "application/browser/HandleOpenRequest.h"
#include "application/browser/MenuElements.h"
#include "application/browser/WindowCommandServices.h"
#include "application/browser/PBrowserMenuBar.h"
#include "application/browser/PBrowserTabHub.h"
#include "application/browser/XmlWorkspace.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/content/KelvraTaskStack.h"
#include "application/shell/BrowserServices.h"
#include "application/shell/CoreNotifications.h"
#include "application/shell/DocumentHost.h"
#include "application/shell/PPreferences.h"
#include "application/shell/SynchronizedWindows.h"
#include "core/cache/KelvraNode.h"
#include "core/search/RecentFiles.h"
#include "core/services/CoreSettings.h"
#include "formats/handlers/GloamFormat.h"
#include "framework/menus/CMenu.h"
#include "framework/runtime/CApplication.h"
#include "framework/runtime/CProcess.h"
#include "platform/win/PlatWin.h"
#include "application/browser/WindowWorkspaceState.h"
#include "application/browser/WindowCompactMode.h"

namespace KelvraUI {
namespace {

using KelvraCore::KelvraNode;
using KelvraCore::KelvraNodeRef;
using Tarvo::CString;

// Resolves a text to a path of at most one node. A text that names no node gives an empty list and
// no error, so what happens then is left to the document that receives the path.
KelvraCore::NodeList PathOfText(const CString& text) {
  KelvraCore::NodeList path;
  if (KelvraNodeRef node = KelvraNode::GetNode(text))
    path.push_back(node);
  return path;
}

// Turns the shell's handle into the browser's own type. The hooks test the result for null and
// then do nothing or return a neutral value, so a handle with no browser document behind it has no
// effect in them.
BrowserDocument* Doc(ShellDocument* handle) { return AsBrowserDocument(handle); }

// A null result covers two cases, no document and a document without a window, so callers can
// chain this with Doc() and test the window alone.
BrowserWindow* WindowOfDocument(BrowserDocument* document) {
  return document != nullptr ? document->GetWindow() : nullptr;
}

// The target text counts only when the kind is not kStartup; a start-up document takes its path
// from the preferences instead. A target that cannot be resolved still opens a document, on an
// empty path.
ShellDocument* OpenHook(const ApplicationServices& services, BrowserTarget kind,
                        const CString& target) {
  return OpenBrowserDocument(services, kind == BrowserTarget::kStartup ? GetStartupPath()
                                                                       : PathOfText(target));
}

// Ends the document's life: Close() runs while the object is still whole, then it is deleted. The
// handle dangles afterwards, so the caller must drop each copy it holds.
void CloseHook(ShellDocument* handle) {
  BrowserDocument* document = Doc(handle);
  if (document == nullptr)
    return;
  document->Close();
  delete document;
}

// Gives null not only when the application has no current document but also when the current one
// is of another kind, such as a slideshow. CurrentBrowserDocument() below looks behind a
// presentation; this function does not.
ShellDocument* CurrentHook() {
  Tarvo::CApplication* app = Tarvo::CApplication::Get();
  return app != nullptr ? dynamic_cast<BrowserDocument*>(app->GetCurrentDocument()) : nullptr;
}

KelvraNodeRef FolderHook(ShellDocument* handle) {
  BrowserDocument* document = Doc(handle);
  return document != nullptr ? document->GetLeaf() : KelvraNodeRef();
}

// Any state other than kIdle counts as running, a folder rename included. MenuStateHook() asks a
// narrower question and objects to the rename alone.
bool RunsOperationHook(ShellDocument* handle) {
  BrowserWindow* window = WindowOfDocument(Doc(handle));
  return window != nullptr && window->GetOperationState() != BrowserWindow::kIdle;
}

void JobStatusHook(ShellDocument* handle, const CString& text) {
  if (BrowserWindow* window = WindowOfDocument(Doc(handle)))
    window->GetNodeAdapter()->SetStatusText(text, false);
}

/// A core notice's status text, shown in the current browser window.
void NoticeStatusHook(const CString& text) { JobStatusHook(CurrentHook(), text); }

// Three ways to build the document. With a group and a source, it joins the group on the source's
// path, and text and mode are not used. With a source alone, it opens on text after the source's
// model, again without mode. With no source, it opens on text with mode, and a group passed
// without a source is not used.
ShellDocument* NewDocumentHook(const ApplicationServices& services, const CString& text,
                               ShellDocument* like, int32_t mode, SynchronizedWindowGroup* group) {
  const KelvraCore::NodeList path = PathOfText(text);
  // A member of a synchronized group takes over its source's path.
  BrowserDocument* source = Doc(like);
  auto* document = group != nullptr && source != nullptr
                       ? new BrowserDocument(services, source, group)
                   : source != nullptr ? new BrowserDocument(services, path, source)
                                       : new BrowserDocument(services, path, mode);
  // Open() may throw. The half-made document is then deleted here and the caller sees null, so the
  // result is either an opened document or nothing.
  try {
    document->Open();
  } catch (...) {
    delete document;
    return nullptr;
  }
  return document;
}

/// The synchronized group of the document's window, made with the window
/// as its first member when it has none; the last member to go deletes it.
SynchronizedWindowGroup* MakeWindowGroupHook(ShellDocument* handle) {
  BrowserWindow* window = WindowOfDocument(Doc(handle));
  if (window == nullptr)
    return nullptr;
  // The existing group is handed back rather than replaced, because a window holds a single group
  // pointer and a second group would compete for it.
  if (SynchronizedWindowGroup* group = window->GetWindowGroup())
    return group;
  // The group reaches its windows through the members object, which is a function-local static and
  // so stays valid for as long as the program runs its groups.
  return new SynchronizedWindowGroup(window, GetBrowserGroupMembers());
}

// Answers by the window alone; the adapter itself is not asked for.
bool HasAdapterHook(ShellDocument* handle) {
  return WindowOfDocument(Doc(handle)) != nullptr;
}

// The empty string stands both for a handle with no browser document and for a document that has
// no leaf node.
CString PathHook(ShellDocument* handle) {
  KelvraNodeRef leaf = FolderHook(handle);
  return leaf ? leaf->GetFilePath() : CString();
}

// The shell's request tag is kept as the document's owner string; SetRequestTagHook() writes the
// same value that this reads.
CString RequestTagHook(ShellDocument* handle) {
  BrowserDocument* document = Doc(handle);
  return document != nullptr ? document->GetOwner() : CString();
}

void SetRequestTagHook(ShellDocument* handle, const CString& tag) {
  if (BrowserDocument* document = Doc(handle))
    document->SetOwner(tag);
}

void UpdateTitleHook(ShellDocument* handle) {
  if (BrowserController* controller = Doc(handle) != nullptr ? Doc(handle)->GetController() : nullptr)
    controller->UpdateWindowTitle();
}

void NavigateHook(ShellDocument* handle, const KelvraNodeRef& node) {
  if (BrowserDocument* document = Doc(handle))
    document->NavigateTo(node, false);
}

/// A file or folder the desktop handed over, when a browser document shows
/// its folder already: that window comes to the front with the file
/// selected, and no second window opens for it.
bool RevealInOpenHook(const CString& folder, const CString& file) {
  KelvraNodeRef shown = KelvraNode::GetNode(folder);
  Tarvo::CApplication* app = Tarvo::CApplication::Get();
  // A folder that resolves to no node cannot be matched against a window. False tells the caller
  // that nothing was shown, and the same answer serves before an application object exists.
  if (!shown || app == nullptr)
    return false;
  // Both sides of the comparison are file paths taken from nodes, not the text passed in. A folder
  // given as "kelvra:special:pictures" is therefore matched by the path its node reports and not
  // by that text.
  const CString shownPath = shown->GetFilePath();
  for (unsigned long i = 0; i < app->ChildCount(); ++i) {
    // The application's children need not be browser documents; the cast yields null for the
    // others and the test below skips them.
    auto* document = dynamic_cast<BrowserDocument*>(app->ChildAt(i));
    BrowserWindow* window = document != nullptr ? document->GetWindow() : nullptr;
    KelvraNodeRef leaf = document != nullptr ? document->GetLeaf() : KelvraNodeRef();
    if (window == nullptr || !leaf || leaf->GetFilePath() != shownPath)
      continue;
    // An empty file means that only the folder was handed over, so there is nothing to select.
    KelvraNodeRef node = file.NotEmpty() ? KelvraNode::GetNode(file) : KelvraNodeRef();
    // SelectNode() is tried only when there is a node. Bringing the window forward by itself is
    // the fallback for three cases: no file given, a file that does not resolve, and a file the
    // document could not select.
    if (!node || !document->SelectNode(node, true))
      window->Select();
    // True even when the file could not be selected: the folder is on screen, so opening another
    // window would only duplicate it. The first matching document wins and later ones are not
    // looked at.
    return true;
  }
  return false;
}

} // namespace

// Builds a fresh list at each call from the application's children. Documents without a window are
// left out, so the list can be shorter than the child count. The pointers are not owned and should
// not be kept beyond the work at hand, since a window may close.
std::vector<BrowserWindow*> OpenBrowserWindows() {
  std::vector<BrowserWindow*> windows;
  Tarvo::CApplication* app = Tarvo::CApplication::Get();
  // The null test sits in the loop condition, so without an application the body never runs and
  // the list comes back empty.
  for (unsigned long i = 0; app != nullptr && i < app->ChildCount(); ++i)
    if (auto* document = dynamic_cast<BrowserDocument*>(app->ChildAt(i)))
      if (BrowserWindow* window = document->GetWindow())
        windows.push_back(window);
  return windows;
}

namespace {

void RepaintHook() {
  // The loop runs over a copied list and not over the application's children, so it does not
  // depend on that list staying unchanged while windows redraw.
  for (BrowserWindow* window : OpenBrowserWindows()) {
    window->InvalidateAll();
    window->UpdateAll();
  }
}

/// The current browser document's part of the menus' enabling; the menu
/// bar's Open Recent count, the raw handler and the extension manager are
/// not the browser's and stay unset.
BrowserMenuState MenuStateHook() {
  // Filled in two stages. The Open Recent count and the raw handler are set first, whether or not
  // a browser document is current; the remaining fields need one.
  BrowserMenuState state;
  if (PBrowserMenuBar* bar = GetBrowserMenuBar())
    if (Tarvo::CMenu* recent = bar->LocateMenu(Tarvo::CMenuID("submenu/OpenRecent")))
      state.openRecentItems = static_cast<int32_t>(recent->ItemCount());
  state.rawHandler = KelvraCore::GetGloamFormat() != nullptr;
  // No extension manager exists on Linux: extensionManager stays false.
  auto* document = AsBrowserDocument(CurrentHook());
  // With a slideshow or no document at all in front, the browser fields keep their defaults, while
  // the two set above are still returned.
  if (document == nullptr)
    return state;
  state.browser = true;
  BrowserWindow* window = document->GetWindow();
  // Only a folder rename makes the window unusable for the menus. During any other operation
  // RunsOperationHook() says true and this is true as well, so the two must not be taken as
  // opposites.
  state.usableWindow =
      window != nullptr && window->GetOperationState() != BrowserWindow::kFolderRename;
  if (BrowserNodeAdapter* adapter = window != nullptr ? window->GetNodeAdapter() : nullptr)
    state.shownItems = adapter->GetItemCount();
  return state;
}

/// The raw converter's preset names reach every window's Develop Settings
/// menu.
void RefreshGloamPresetMenusHook() {
  // The names are read once, before the loop, so every window's menu is built from the same list.
  const std::vector<CString> presets = BrowserWindow::RawConverterPresetNames();
  for (BrowserWindow* window : AllBrowserWindows())
    window->RebuildDevelopSettingsMenu(presets);
}

/// Every window lists the recent folders anew in its Move To and Copy To
/// menus; the recent-folders node keeps count items.
void RecentFoldersChangedHook(int32_t count) {
  for (BrowserWindow* window : AllBrowserWindows())
    window->RebuildMoveCopyMenus();
  KelvraCore::SetRecentItemLimit(count);
}

// Zero means that the window is in no group or that there is no window; otherwise the count is the
// one the group itself keeps.
int32_t GroupSizeHook(ShellDocument* handle) {
  BrowserWindow* window = WindowOfDocument(Doc(handle));
  SynchronizedWindowGroup* group = window != nullptr ? window->GetWindowGroup() : nullptr;
  return group != nullptr ? static_cast<int32_t>(group->Count()) : 0;
}

} // namespace

KelvraCore::NodeList GetStartupPath() {
  PPreferences* prefs = GetPreferences();
  // A missing preferences object is treated like an empty stored path, so both lead to the
  // Pictures folder.
  KelvraCore::NodeList path = prefs != nullptr ? prefs->GetTargetPath() : KelvraCore::NodeList();
  // The fallback applies only to an empty path; a stored one is never extended. If the Pictures
  // node cannot be found either, the result stays empty, and callers must accept that.
  if (path.empty())
    if (KelvraNodeRef pictures = KelvraNode::GetNode(CString("kelvra:special:pictures")))
      path.push_back(pictures);
  return path;
}

// The new document is modelled on the current one when that is a browser document. With a
// presentation or nothing in front, it starts with mode 0.
BrowserDocument* OpenBrowserDocument(const ApplicationServices& services,
                                     const KelvraCore::NodeList& path) {
  Tarvo::CApplication* app = Tarvo::CApplication::Get();
  auto* current = app != nullptr ? dynamic_cast<BrowserDocument*>(app->GetCurrentDocument())
                                 : nullptr;
  auto* document = current != nullptr ? new BrowserDocument(services, path, current)
                                      : new BrowserDocument(services, path, 0);
  // As in NewDocumentHook(), a document whose Open() throws is deleted and reported as null, so
  // callers need a null test and no handler for that failure.
  try {
    document->Open();
  } catch (...) {
    delete document;
    return nullptr;
  }
  return document;
}

namespace {

BrowserWindow* WindowOf(ShellDocument* handle) {
  return WindowOfDocument(Doc(handle));
}

/// The window's state for the next start: the folder, the mode, the full
/// window's layout and bounds or the compact window's, and the sort.
bool SaveStateHook(ShellDocument* handle) {
  BrowserWindow* window = WindowOf(handle);
  PPreferences* prefs = GetPreferences();
  // Both are needed before anything is written, so a false result means that no preference was
  // touched.
  if (window == nullptr || prefs == nullptr)
    return false;
  SaveDocumentTarget(Doc(handle));
  prefs->SetMode(window->GetDisplayMode());
  // Only the state of the mode now in use is written here. A window that closes compact skips the
  // layout capture and the full-size bounds, so this branch leaves the values from the last full
  // window in place.
  if (window->GetDisplayMode() == kDisplayFull) {
    XmlWorkspace(CString("!!LastMenu")).Capture(Doc(handle));
    // The maximized flag travels with the saved bounds, so the two always come from the same
    // window.
    prefs->SetBrowserBounds(window->GetSavedBounds(), window->IsMaximized());
  } else {
    window->CompactMode().SaveCompactState();
  }
  // The criterion is stored by its key and the direction separately. Without an adapter both sort
  // preferences keep their earlier values, and the save still counts as done.
  if (BrowserNodeAdapter* adapter = window->GetNodeAdapter()) {
    prefs->SetBool(CString("BrowserPaneSortReversed"), adapter->IsSortReversed());
    prefs->SetString(CString("BrowserPaneSortBy"), adapter->GetSortCriterion().key);
  }
  return true;
}

void PrepareForClosingHook(ShellDocument* handle) {
  if (BrowserWindow* window = WindowOf(handle))
    window->PrepareForClose();
}

/// Makes the document current, the process front and selects the
/// document's window; a slideshow or a review comes to the front as any
/// other document, through its own window.
void BringToFrontHook(ShellDocument* handle, bool activate) {
  // The cast goes to the framework's general document type and not through Doc(), because a
  // slideshow or review is no browser document and would be turned away there.
  auto* document = dynamic_cast<Tarvo::CDocument*>(handle);
  if (document == nullptr)
    return;
  BrowserWindow* browser = WindowOf(handle);
  Tarvo::CWindow* window =
      browser != nullptr ? static_cast<Tarvo::CWindow*>(browser) : document->GetDocumentWindow();
  // Leaves before the current document is changed, so a document without a window cannot become
  // current through this call.
  if (window == nullptr)
    return;
  if (Tarvo::CApplication* app = Tarvo::CApplication::Get())
    app->SetCurrentDocument(document);
  // The flag governs only whether the whole program comes forward. With activate false the
  // document still becomes current and its window is still selected.
  if (Tarvo::CProcess* process = Tarvo::CProcess::Get(); activate && process != nullptr)
    process->MakeFrontProcess(false);
  window->Select();
}

bool IsCollapsedHook(ShellDocument* handle) {
  BrowserWindow* window = WindowOf(handle);
  return window != nullptr && window->IsCollapsed();
}

void ExpandHook(ShellDocument* handle) {
  BrowserWindow* window = WindowOf(handle);
  if (window == nullptr)
    return;
  // Only a collapsed window that has a system window is restored; the selection below runs in
  // either case, so calling this on an open window just brings it forward.
  if (Tarvo::WindowRef os = window->GetOSWindow(); os != nullptr && window->IsCollapsed())
    plat::CollapseWindow(os, false);
  window->Select();
}

void MinimizeHook(ShellDocument* handle) {
  if (BrowserWindow* window = WindowOf(handle))
    window->Minimize();
}

// The counterpart of RestoreFloatingHook(); call this first and that one when the window may
// return to its layer.
void LeaveFloatingHook(ShellDocument* handle) {
  if (BrowserWindow* window = WindowOf(handle))
    window->CompactMode().SetFloating(false);
}

/// Back to the layer the window had before it left the floating group.
void RestoreFloatingHook(ShellDocument* handle) {
  // WasFloating() decides, so a window that was not floating before stays an ordinary one instead
  // of being raised.
  if (BrowserWindow* window = WindowOf(handle))
    window->CompactMode().SetFloating(window->CompactMode().WasFloating());
}

void NavigateToPathHook(ShellDocument* handle, const CString& path) {
  BrowserDocument* document = Doc(handle);
  // The text is resolved only when there is a document, so a valid node below also proves that the
  // document pointer is not null.
  KelvraNodeRef node = document != nullptr ? KelvraNode::GetNode(path) : KelvraNodeRef();
  if (node)
    document->NavigateTo(node, false);
}

void SetShowHiddenHook(ShellDocument* handle, bool show) {
  if (BrowserWindow* window = WindowOf(handle))
    window->SetShowHiddenFiles(show);
}

void ClearFilterHook(ShellDocument* handle) {
  BrowserWindow* window = WindowOf(handle);
  if (BrowserNodeAdapter* adapter = window != nullptr ? window->GetNodeAdapter() : nullptr)
    adapter->ClearFilter();
}

void RevealHook(ShellDocument* handle, const KelvraCore::NodeList& nodes, bool select) {
  if (BrowserWindow* window = WindowOf(handle))
    window->RevealNodes(nodes, select, false);
}

// Null covers a handle with no browser document, a document with no window and a window with no
// adapter, so the pane hooks need a single test.
BrowserNodeAdapter* AdapterOfDocument(ShellDocument* handle) {
  BrowserWindow* window = WindowOf(handle);
  return window != nullptr ? window->GetNodeAdapter() : nullptr;
}

void UpdatePaneHook(ShellDocument* handle) {
  if (BrowserNodeAdapter* adapter = AdapterOfDocument(handle))
    adapter->UpdateView();
}

// Works through a rebuild of the pane's content, where UpdatePaneHook() asks only for a view
// update.
void ReapplySelectionHook(ShellDocument* handle) {
  if (BrowserNodeAdapter* adapter = AdapterOfDocument(handle))
    adapter->RebuildContent();
}

/// A launch action the pane runs once the revealed nodes are selected.
/// The presentations take their option bytes (the preview five, the others
/// four); the Find dialog, File Info and the export are switched on or off
/// by the first byte.
void ArmPaneActionHook(ShellDocument* handle, PaneAction action, const PaneParameters& parameters) {
  // Nothing is launched here; the function only sets flags on the adapter. For kSlideshow with the
  // bytes 1, 0, 1, 0 it sets kSlideshow, kOption1 and kOption3, clears kOption2 and kOption4, and
  // leaves kOption5 as it was.
  BrowserNodeAdapter* adapter = AdapterOfDocument(handle);
  if (adapter == nullptr)
    return;
  // Each option is written whether its byte is zero or not, so a value left from an earlier action
  // does not carry over. The exception is kOption5, which is written only for a count above four.
  const auto options = [&](size_t count) {
    adapter->SetLaunchFlag(LaunchFlag::kOption1, parameters[0] != 0);
    adapter->SetLaunchFlag(LaunchFlag::kOption2, parameters[1] != 0);
    adapter->SetLaunchFlag(LaunchFlag::kOption3, parameters[2] != 0);
    adapter->SetLaunchFlag(LaunchFlag::kOption4, parameters[3] != 0);
    if (count > 4)
      adapter->SetLaunchFlag(LaunchFlag::kOption5, parameters[4] != 0);
  };
  // Used by the last three actions only. For the presentations this same byte is the first option,
  // and their own flag is switched on whatever it holds.
  const bool on = parameters[0] != 0;
  switch (action) {
  case PaneAction::kFullscreenPreview:
    adapter->SetLaunchFlag(LaunchFlag::kFullScreenPreview, true);
    options(5);
    break;
  case PaneAction::kSlideshow:
    adapter->SetLaunchFlag(LaunchFlag::kSlideshow, true);
    options(4);
    break;
  case PaneAction::kSlideshowOptions:
    adapter->SetLaunchFlag(LaunchFlag::kSlideshowOptions, true);
    options(4);
    break;
  case PaneAction::kReview:
    adapter->SetLaunchFlag(LaunchFlag::kReviewMode, true);
    options(4);
    break;
  // A zero byte clears the flag, so these three actions can also be disarmed. No case touches the
  // flags of the other actions: arming Find leaves an armed slideshow armed.
  case PaneAction::kFindDialog: adapter->SetLaunchFlag(LaunchFlag::kFind, on); break;
  case PaneAction::kFileInfo: adapter->SetLaunchFlag(LaunchFlag::kFileInfo, on); break;
  case PaneAction::kPublish: adapter->SetLaunchFlag(LaunchFlag::kExport, on); break;
  }
}

/// The Export panel shows: its column opens, or its tab comes to the
/// front of its dock.
void ShowPublishPanelHook(ShellDocument* handle) {
  BrowserWindow* window = WindowOf(handle);
  PBrowserTabHub* hub = window != nullptr ? window->GetTabHub() : nullptr;
  // The panel is looked up by the name "publishTab", which must match the name it has in the tab
  // hub. Without a window, a hub or such a panel the call does nothing.
  if (PBrowserTabPanel* panel = hub != nullptr ? hub->FindPanel(CString("publishTab")) : nullptr)
    panel->Show();
}

/// The export service or preset the armed export runs.
void SetPublishServiceHook(ShellDocument* handle, const CString& service) {
  if (BrowserWindow* window = WindowOf(handle))
    window->SetPublishRequestName(service);
}

void ApplyWorkspaceHook(ShellDocument* handle, const CString& workspace) {
  if (BrowserWindow* window = WindowOf(handle))
    window->WorkspaceState().ApplyWorkspace(workspace);
}

void ApplyGroupWorkspaceHook(SynchronizedWindowGroup* group, const CString& storedName, BrowserWorkspace* workspace) {
  auto* members = group;
  if (members == nullptr)
    return;
  // A workspace object takes precedence and storedName is then not read. Only without one is a
  // workspace made from the name, and it lasts just for this call.
  if (workspace != nullptr)
    workspace->ApplyToWindowGroup(members, true, false);
  else
    XmlWorkspace(storedName).ApplyToWindowGroup(members, true, false);
}

/// The main-menu item of that name, brought up to date, runs on the
/// document's window when it is enabled.
bool ExecuteMenuCommandHook(ShellDocument* handle, const CString& command) {
  BrowserWindow* window = WindowOf(handle);
  if (window == nullptr)
    return false;
  // Must come before the item is looked up: the menu state is worked out from the current
  // document, so otherwise the item could be enabled or disabled on behalf of another window. The
  // document stays current even if the command is then refused.
  if (Tarvo::CApplication* app = Tarvo::CApplication::Get())
    app->SetCurrentDocument(Doc(handle));
  Tarvo::CMenuItem* item = FindMainMenuItem(command, true, true);
  // Submenus are menu items too, but opening one is not a command, so they are refused along with
  // unknown and disabled items.
  if (item == nullptr || dynamic_cast<Tarvo::CMenu*>(item) != nullptr || !item->IsEnabled())
    return false;
  // The command goes straight to this window, and its answer, whether it took the command, becomes
  // the result.
  return window->ReceiveCommand(Tarvo::CCommandMessage(window, item->ID()));
}

/// The nodes other programs send open without a window, the application
/// as the request's owner; no flags, no focus node.
void OpenNodesHook(const ApplicationServices& services, Tarvo::CMessenger* owner,
                   const KelvraCore::NodeList& nodes, bool activate) {
  BrowserWindow::OpenNodes(services, nullptr, owner, nodes, false, false, KelvraNodeRef(),
                           activate);
}

/// The application's open messages: a node of a window-less request comes
/// back when the core has news for it; other identifiers are taken and
/// ignored.
bool ContinueOpenHook(const Tarvo::CMessage& msg) {
  // The class of the message decides whether it is taken. Any other class gives false, so the
  // caller can offer the message elsewhere.
  const auto* open = dynamic_cast<const HandleOpenMessage*>(&msg);
  if (open == nullptr)
    return false;
  // The first argument is null because no window belongs to such a request; the callback is looked
  // up from the request itself.
  if (msg.ID() == HandleOpenMessage::MessageID() && open->Request())
    BrowserWindow::HandleOpen(nullptr, open->Node(), open->Request(),
                              GetOpenRequestCallback(open->Request()));
  return true;
}

/// The application's fall-back for a command nothing else took: a script
/// menu element's choice runs its "onSelect".
bool ScriptMenuCommandHook(uint32_t command) {
  return DispatchMenuElementSelect(Tarvo::CCommandMessage(Tarvo::CObjID(command)));
}

/// The browser's documents as the shell drives them.
class BrowserWindowDocuments final : public BrowserDocumentHost {
public:
  // Like nearly all the overrides here, this forwards to the hook function of similar name, and
  // the null handling lives there. A change in behaviour belongs in the hook.
  ShellDocument* NewDocument(const ApplicationServices& services, const CString& path,
                             ShellDocument* like, int32_t mode,
                             SynchronizedWindowGroup* group) override {
    return NewDocumentHook(services, path, like, mode, group);
  }
  SynchronizedWindowGroup* MakeWindowGroup(ShellDocument* d) override { return MakeWindowGroupHook(d); }
  ShellDocument* CurrentDocument() override { return CurrentHook(); }
  bool HasAdapter(ShellDocument* d) override { return HasAdapterHook(d); }
  CString PathOf(ShellDocument* d) override { return PathHook(d); }
  CString RequestTag(ShellDocument* d) override { return RequestTagHook(d); }
  void SetRequestTag(ShellDocument* d, const CString& tag) override { SetRequestTagHook(d, tag); }
  void UpdateWindowTitle(ShellDocument* d) override { UpdateTitleHook(d); }
  void NavigateTo(ShellDocument* d, const KelvraNodeRef& node) override { NavigateHook(d, node); }
  bool RevealInOpenDocument(const CString& folder, const CString& file) override { return RevealInOpenHook(folder, file); }
  bool ScriptMenuCommand(uint32_t command) override { return ScriptMenuCommandHook(command); }
  bool SaveState(ShellDocument* d) override { return SaveStateHook(d); }
  void PrepareForClosing(ShellDocument* d) override { PrepareForClosingHook(d); }
  void BringToFront(ShellDocument* d, bool activate) override { BringToFrontHook(d, activate); }
  bool IsCollapsed(ShellDocument* d) override { return IsCollapsedHook(d); }
  void Expand(ShellDocument* d) override { ExpandHook(d); }
  void Minimize(ShellDocument* d) override { MinimizeHook(d); }
  void LeaveFloatingGroup(ShellDocument* d) override { LeaveFloatingHook(d); }
  void RestoreFloatingGroup(ShellDocument* d) override { RestoreFloatingHook(d); }
  void NavigateToPath(ShellDocument* d, const CString& path) override { NavigateToPathHook(d, path); }
  void SetShowHidden(ShellDocument* d, bool show) override { SetShowHiddenHook(d, show); }
  void ClearFilter(ShellDocument* d) override { ClearFilterHook(d); }
  void Reveal(ShellDocument* d, const KelvraCore::NodeList& nodes, bool select) override { RevealHook(d, nodes, select); }
  void ApplyWorkspace(ShellDocument* d, const CString& workspace) override { ApplyWorkspaceHook(d, workspace); }
  void ApplyGroupWorkspace(SynchronizedWindowGroup* group, const CString& storedName, BrowserWorkspace* workspace) override { ApplyGroupWorkspaceHook(group, storedName, workspace); }
  bool ExecuteMenuCommand(ShellDocument* d, const CString& command) override { return ExecuteMenuCommandHook(d, command); }
  void OpenNodes(const ApplicationServices& services, Tarvo::CMessenger* owner,
                 const KelvraCore::NodeList& nodes, bool activate) override {
    OpenNodesHook(services, owner, nodes, activate);
  }
  void UpdatePane(ShellDocument* d) override { UpdatePaneHook(d); }
  void ReapplySelection(ShellDocument* d) override { ReapplySelectionHook(d); }
  void ArmPaneAction(ShellDocument* d, PaneAction action, const PaneParameters& parameters) override { ArmPaneActionHook(d, action, parameters); }
  void ShowPublishPanel(ShellDocument* d) override { ShowPublishPanelHook(d); }
  void SetPublishService(ShellDocument* d, const CString& service) override { SetPublishServiceHook(d, service); }
  bool ContinueOpen(const Tarvo::CMessage& msg) override { return ContinueOpenHook(msg); }
  void OpenFindDialog(ShellDocument* d) override {
    // The dialog runs through the window's own command services and on that same window, so a
    // document without a window opens none.
    if (BrowserDocument* document = AsBrowserDocument(d); document != nullptr && document->GetWindow() != nullptr)
      document->GetWindow()->WindowCommands().RunDialog(*document->GetWindow(), "PSearchDialog.yvo",
                                                        false);
  }
  bool OpenCollection(const ApplicationServices& services, const CString& path) override {
    return OpenCollectionFile(services, path);
  }
};

} // namespace

ShellDocument* BrowserWindowServices::OpenBrowserDocument(const ApplicationServices& services,
                                                          BrowserTarget kind,
                                                          const CString& target) {
  // Goes through OpenHook() because inside this class the plain name OpenBrowserDocument finds
  // this member and hides the free function that takes a node path.
  return OpenHook(services, kind, target);
}
void BrowserWindowServices::CloseBrowserDocument(ShellDocument* d) { CloseHook(d); }

ShellDocument* BrowserWindowServices::CurrentBrowserDocument(const DocumentHost& documents) {
  Tarvo::CApplication* app = Tarvo::CApplication::Get();
  // Casts to the general shell type, so that a presentation is recognised here; CurrentHook()
  // would report it as null.
  auto* shown = app != nullptr ? dynamic_cast<ShellDocument*>(app->GetCurrentDocument()) : nullptr;
  // With a slideshow current, the answer is the document it was started from, as the presentations
  // record it. With a browser document current, CurrentHook() returns that one, and with nothing
  // current it returns null.
  return shown != nullptr && !shown->IsBrowser() ? documents.Presentations().SourceOf(shown) : CurrentHook();
}

KelvraNodeRef BrowserWindowServices::FolderNodeOf(ShellDocument* d) { return FolderHook(d); }
bool BrowserWindowServices::RunsOperation(ShellDocument* d) { return RunsOperationHook(d); }
void BrowserWindowServices::SetJobStatusText(ShellDocument* d, const CString& text) { JobStatusHook(d, text); }
BrowserMenuState BrowserWindowServices::MenuState() { return MenuStateHook(); }
int32_t BrowserWindowServices::WindowGroupSize(ShellDocument* d) { return GroupSizeHook(d); }
void BrowserWindowServices::RepaintBrowserWindows() { RepaintHook(); }
void BrowserWindowServices::RefreshGloamPresetMenus() { RefreshGloamPresetMenusHook(); }
void BrowserWindowServices::RecentFoldersChanged(int32_t count) { RecentFoldersChangedHook(count); }
Tarvo::CTaskStack* BrowserWindowServices::MakeTaskStack(const DocumentHost& documents) {
  return MakeKelvraTaskStack(*this, documents);
}
Tarvo::CMenuBar* BrowserWindowServices::MakeMainMenuBar(const ApplicationServices& services) {
  return MakeBrowserMenuBar(services);
}
// Uses CurrentHook() and not CurrentBrowserDocument(), so a notice that arrives while a
// presentation is current is not shown in the browser window behind it.
void BrowserWindowServices::SetStatusText(const CString& text) { NoticeStatusHook(text); }

// The object is made on the first call and is the same one ever after. It holds no data of its
// own, so callers may keep the reference but must not delete it.
BrowserDocumentHost& GetBrowserDocumentHost() {
  static BrowserWindowDocuments host;
  return host;
}

BrowserWindowServices& GetBrowserServices() {
  static BrowserWindowServices services;
  return services;
}

namespace {

/// A member's title comes from its document's controller; navigating it
/// sets its document's path.
class BrowserGroupMembers final : public WindowGroupMembers {
public:
  // Each link from window to document to controller may be missing; the title is then empty.
  Tarvo::CString DocumentTitle(BrowserWindow* window) override {
    BrowserDocument* document = window != nullptr ? window->GetDocument() : nullptr;
    BrowserController* controller = document != nullptr ? document->GetController() : nullptr;
    return controller != nullptr ? controller->GetWindowTitle() : Tarvo::CString();
  }
  void SetTitle(BrowserWindow* window, const Tarvo::CString& title) override {
    if (window != nullptr)
      window->SetTitle(title);
  }
  // Takes a whole node path and sets it on the document, unlike NavigateHook(), which moves to a
  // single node.
  void Navigate(BrowserWindow* window, const KelvraCore::NodeList& path) override {
    if (BrowserDocument* document = window != nullptr ? window->GetDocument() : nullptr)
      document->SetPath(path, false);
  }
  // Stores the pointer that MakeWindowGroupHook() and GroupSizeHook() later read back from the
  // window.
  void SetGroup(BrowserWindow* window, SynchronizedWindowGroup* group) override {
    if (window != nullptr)
      window->SetWindowGroup(group);
  }
  bool RemoveWorkspaceEntry(int32_t index, size_t count) override {
    // The namespace must be spelled out: the plain name would find this member and call itself
    // without end.
    return KelvraUI::RemoveWorkspaceEntry(index, count);
  }
};

} // namespace

WindowGroupMembers& GetBrowserGroupMembers() {
  static BrowserGroupMembers members;
  return members;
}

} // namespace KelvraUI

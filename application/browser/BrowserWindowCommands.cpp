//===- application/browser/BrowserWindowCommands.cpp - Window commands ----===//
//
// Every command that reaches a browser window (menu bar, context menus,
// tool-bar and hanger buttons, script menu elements, keys) ends here: the
// fixed commands first, then the data-carrying ones, then the Window menu's
// documents and the Open With applications; what the window does not take
// goes on to the framework. A taken command is logged as a usage event.
//
// Exceptions of the operations a command starts are not caught: they reach
// the framework's error boundary of the event being handled.
//
//===----------------------------------------------------------------------===//
#include "application/browser/BrowserWindow.h"

#include <cstddef>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindowBroadcasts.h"
#include "application/browser/BrowserWorkspace.h"
#include "application/browser/CommandIDs.h"
#include "application/browser/PBrowserMenuBar.h"
#include "application/browser/WindowCommandServices.h"
#include "application/browser/XmlWorkspace.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/content/BrowserPane.h"
#include "application/content/FileTasks.h"
#include "application/content/KelvraTaskStack.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/LabelRatingCommands.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "application/shell/PreviewPanelServices.h"
#include "application/shell/RecentItems.h"
#include "application/shell/ShellAlerts.h"
#include "application/shell/SynchronizedWindows.h"
#include "application/shell/UsageLogging.h"
#include "application/shell/Workspaces.h"
#include "core/nodes/Infoset.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/KelvraNode.h"
#include "core/services/Operator.h"
#include "core/query/SearchSpecification.h"
#include "framework/controls/CEditString.h"
#include "framework/files/CNavigator.h"
#include "framework/files/CVolEntry.h"
#include "framework/runtime/CKeyboard.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CProcessEvent.h"
#include "framework/runtime/CTask.h"
#include "framework/runtime/FrameworkIDs.h"
#include "application/browser/WindowHangers.h"
#include "application/browser/WindowWorkspaceState.h"
#include "application/browser/WindowCompactMode.h"
#include "application/browser/WindowQuickSearch.h"
#include "application/browser/WindowSidePanels.h"
#include "application/browser/WindowSelectionRelay.h"

namespace KelvraUI {
namespace {

using KelvraCore::KelvraNodeRef;
using KelvraCore::NodeList;
using Tarvo::CObjID;
using Tarvo::CString;

// Descriptor bit tested by MakeThumbnails to decide which nodes need a new thumbnail.
constexpr int32_t kHasHighQualityThumbnail = 0x20000;
// The node tests answer with a byte, not a bool. Comparing with both kYes and kNo matters, because
// an answer that is neither must not pass for either.
constexpr uint8_t kYes = 1;
constexpr uint8_t kNo = 0;

// A null node can do nothing, so callers may pass list entries or a missing folder unchecked. An
// answer other than kYes counts as no.
bool Can(const KelvraNodeRef& node, int32_t capability) {
  return node && node->TestCapability(capability, KelvraCore::CallbackRef()) == kYes;
}

// Unlike Can, this dereferences the node at once and returns the raw answer. Callers rule out null
// first: RotateSelection by testing Can before it, MakeThumbnails by skipping null entries.
uint8_t Descriptor(const KelvraNodeRef& node, int32_t descriptor) {
  return node->TestDescriptor(descriptor, KelvraCore::CallbackRef());
}

/// The undoable duplicate of the nodes beside themselves; false when the
/// node model made no operator for them.
bool DuplicateInPlace(BrowserWindow& window, const NodeList& nodes) {
  // This only prepares the operator. Nothing is duplicated until the task below is given to the
  // undo stack.
  KelvraCore::OperatorRef op =
      KelvraCore::KelvraNode::Duplicate(nodes, KelvraCore::CallbackRef(), 0, false, CString());
  if (!op)
    return false;
  // The task is handed over as a raw pointer and not deleted here. Going through the stack is what
  // makes the duplicate undoable.
  GetUndoStack().Do(new DuplicateTask(window.GetServices(), &window, op));
  return true;
}

/// Whether the name is one of the '|'-separated names.
bool OneOf(std::string_view name, std::string_view names) {
  // Compares whole names, so "Open" does not match "OpenAndHide". For "Reveal" in
  // "Reveal|Thumbnail/RevealLocation", bar is 6 and the first six characters match. In the last
  // name bar is npos, and substr then yields all that remains.
  while (true) {
    const size_t bar = names.find('|');
    if (names.substr(0, bar) == name)
      return true;
    if (bar == std::string_view::npos)
      return false;
    // Drops the name just compared together with its bar, so the next round starts at the
    // following name.
    names.remove_prefix(bar + 1);
  }
}

/// Value number n (from 0) of the pairs, or empty.
CString ValueAt(const CommandIDPairs& pairs, size_t n) {
  // An identifier with fewer values than expected gives empty strings here instead of reading past
  // the end, so callers have to cope with an empty value.
  return n < pairs.size() ? pairs[n].second : CString();
}

/// The folder last chosen for Move to and Copy to a chosen folder.
CString& ChosenFolder() {
  // One folder for the whole process, shared by all windows and by both move and copy. It is empty
  // until a first folder has been chosen and is not stored anywhere by this code.
  static CString folder;
  return folder;
}

// Set while RunCommandDOperation is at work, in whichever window; it is one flag for all of them.
bool gCommandDBusy = false;

void RunLabelRatingCommand(BrowserNodeAdapter& adapter, const LabelRatingCommand& command) {
  // There is no default: a kind not listed changes nothing, while DispatchCommand still reports
  // the command as taken.
  switch (command.kind) {
  case LabelRatingCommand::kLabel: adapter.SetLabel(command.value); break;
  case LabelRatingCommand::kRating: adapter.SetRating(command.value); break;
  case LabelRatingCommand::kAdjustRating: adapter.AdjustRating(command.value); break;
  }
}

} // namespace

/// What the rows of the window's command table work with; a row sets
/// handled to false when it leaves the command to the ones after.
struct BrowserWindowCommandContext {
  // The message and the name are held by reference, so a context must not outlive the
  // DispatchCommand call that built it.
  const Tarvo::CCommandMessage& msg;
  const std::string& name;
  BrowserNodeAdapter* adapter;
  // The document's leaf as it was before the row ran, or null without a document. It does not
  // follow when a row navigates elsewhere.
  KelvraNodeRef folder;
  PApplication* app;
  // Starts as true, so a row that says nothing has taken the command, even if it found nothing to
  // do.
  bool handled = true;

  const NodeList& Selection() const { return adapter->GetSelection(false); }
  /// Hands a copy of the command to the content pane's adapter.
  void ToAdapter() const {
    // The message is const here, so the adapter gets its own copy to work on. No answer from the
    // adapter is looked at: the row counts as having taken the command unless it clears handled
    // itself.
    Tarvo::CCommandMessage copy(msg);
    adapter->HandleCommand(copy);
  }
};

/// One row of the window's command table: the command names it takes
/// ('|'-separated) and the framework commands, and what it does; or a
/// call that tries the command and says whether it took it.
struct BrowserWindowCommandRow {
  // Null in rows that go by framework command alone. A row may fill both names and commands, and a
  // match on any of them is enough.
  const char* names;
  const Tarvo::CNamedItemID* command;
  const Tarvo::CNamedItemID* other;
  // Null in the rows that use tries, so it may be called only after tries was found to be null.
  void (*run)(BrowserWindow& window, BrowserWindowCommandContext& context);
  // Rows written with four values leave this null, and that is how DispatchCommand tells the two
  // sorts of row apart.
  bool (*tries)(BrowserWindow& window, BrowserWindowCommandContext& context) = nullptr;
};

bool BrowserWindow::HandleCommand(const Tarvo::CCommandMessage& msg) {
  // Disposal goes straight to the framework, before services, document or compact mode are touched
  // and without being logged.
  if (msg.ID() == Tarvo::kMsg_DisposePane.ID())
    return Tarvo::CWindow::HandleCommand(msg);

  PApplication* app = GetServices().Application();
  // Closing of either the application or this document counts. It only keeps the selection below
  // from being cleared during shutdown.
  const bool closing = (app != nullptr && app->IsClosing()) ||
                       (fDocument != nullptr && fDocument->IsClosing());
  // An ultra-compact window that is alone in its group, or has no group, loses its selection
  // before the command runs, so the rows that work on the selection find it empty. The display
  // mode is tested first because fCompactMode is used only when it holds.
  if (fDisplayMode == kDisplayCompact && fCompactMode->IsUltraCompact() && !closing &&
      (fWindowGroup == nullptr || fWindowGroup->Count() == 1))
    GetNodeAdapter()->SelectNone(0, true);

  // A floating compact window leaves its layer while the command runs.
  static const CObjID kFullScreenPreview("FullScreenPreview");
  // Decided once, before the command runs, so that floating is restored only if it was taken away
  // here. FullScreenPreview is left out because ShowFullScreenPreview ends the floating itself,
  // and it must not be switched back on when that returns.
  const bool release = fDisplayMode == kDisplayCompact && fCompactMode->IsFloating() && msg.ID() != Tarvo::kCmnd_New.ID() &&
                       msg.ID() != kFullScreenPreview;
  if (release)
    fCompactMode->SetFloating(false);
  // The result is kept in a variable because the floating state has to be restored before
  // returning.
  const bool handled = DispatchCommand(msg);
  if (release)
    fCompactMode->SetFloating(true);
  return handled;
}

// Order is part of the meaning: a row placed earlier wins over a later one that takes the same
// command, and the rows with tries see only what the rows above did not match. The lambdas capture
// nothing, as they are stored as plain function pointers, and standing inside a member function
// they can reach the window's non-public members.
const BrowserWindowCommandRow* BrowserWindow::CommandTable(size_t& count) {
  using W = BrowserWindow;
  using C = BrowserWindowCommandContext;
  // In the order they are tried; the first row that takes the command runs.
  static const BrowserWindowCommandRow kRows[] = {
      // Window frame, tool bar and view.
      {nullptr, &Tarvo::kCmnd_Close, nullptr,
       [](W& w, C& c) { c.handled = w.fDocument != nullptr && w.fDocument->HandleCommand(c.msg); }},
      {"Kelvra/BrowserWindow/TabsButton", nullptr, nullptr,
       [](W& w, C&) { w.SidePanels().ToggleSidePanels(Tarvo::CKeyboard::Modifiers(false).Shift()); }},
      {"Kelvra/BrowserWindow/SmallestThumb|Kelvra/BrowserWindow/BiggestThumb", nullptr, nullptr,
       [](W& w, C& c) {
         int32_t minimum = 0, maximum = 0;
         // The limits come from the adapter each time, not from constants, so the two buttons
         // follow whatever range it currently reports.
         c.adapter->GetThumbnailSizeRange(minimum, maximum);
         c.adapter->SetThumbnailSize(c.name == "Kelvra/BrowserWindow/SmallestThumb" ? minimum : maximum, true);
         // The adapter has changed its size by now; the window is told separately.
         w.NotifyThumbnailSize();
       }},
      {"Kelvra/BrowserWindow/CCWButton", nullptr, nullptr, [](W& w, C&) { w.RotateSelection(-90); }},
      {"Kelvra/BrowserWindow/CWButton", nullptr, nullptr, [](W& w, C&) { w.RotateSelection(90); }},
      {"Kelvra/BrowserWindow/FlagButton|Kelvra/BrowserWindow/SearchButton", nullptr, nullptr, [](W&, C&) {}},
      {"Kelvra/BrowserWindow/TrashButton", nullptr, nullptr, [](W&, C& c) { c.adapter->DeleteSelection(); }},
      {"Kelvra/BrowserWindow/CompactButton", nullptr, nullptr,
       [](W& w, C&) {
         // The toggle is posted to the document as an event instead of being called from here.
         // Without a document nothing happens, yet the command is still taken.
         if (w.fDocument != nullptr)
           Tarvo::CMessageEvent::Post(Tarvo::CCommandMessage(&w, CObjID("ToggleCompactMode")), w.fDocument,
                                      Tarvo::CMessageEvent::kRouteTarget, 0);
       }},
      {"Kelvra/BrowserWindow/UltraCompactButton", nullptr, nullptr,
       [](W& w, C& c) {
         // Ultra-compact exists only within compact mode. In the other modes the command is left
         // to the stages after the table.
         if (w.fDisplayMode == kDisplayCompact)
           w.CompactMode().SetUltraCompact(!w.CompactMode().IsUltraCompact());
         else
           c.handled = false;
       }},
      {"Kelvra/BrowserWindow/BackButton", nullptr, nullptr, [](W& w, C&) { w.GoBack(false); }},
      {"Kelvra/BrowserWindow/ForwardButton", nullptr, nullptr, [](W& w, C&) { w.GoForward(false); }},
      {"Kelvra/BrowserWindow/UpOneButton", nullptr, nullptr, [](W& w, C&) { w.GoUp(); }},
      {"FullScreenPreview", nullptr, nullptr,
       [](W& w, C& c) { c.handled = w.ShowFullScreenPreview(true, false, false, true, false, true); }},
      {"GridLock", nullptr, nullptr, [](W&, C& c) { c.adapter->SetGridLock(!c.adapter->IsGridLocked()); }},
      {"ShowLinkedFiles", nullptr, nullptr, [](W& w, C& c) { c.handled = w.ShowLinkedFiles(); }},
      {"View/Thumbnail|View/Details|View/List", nullptr, nullptr,
       [](W& w, C& c) { w.SetViewMode(c.name == "View/Thumbnail" ? 0 : c.name == "View/Details" ? 1 : 2, false); }},
      {"PathBar", nullptr, nullptr,
       [](W& w, C&) {
         // Read before the switch, because the old state is needed twice.
         const bool visible = w.IsPathBarVisible();
         w.ShowPathBar(!visible);
         // The preference says hidden, not visible, so the old visibility is just the value to
         // store: a bar that was visible is now hidden, and true is saved. The other display modes
         // leave the preference alone.
         if (w.fDisplayMode == kDisplayCompact)
           if (PPreferences* prefs = GetPreferences())
             prefs->SetBool(CString("CompactHidePath"), visible);
       }},
      // Search, collection and linked-files hangers.
      {"Kelvra/BrowserWindow/SearchHanger/RefreshButton", nullptr, nullptr,
       [](W& w, C&) { w.WindowCommands().RunDialog(w, "PSearchDialog.yvo", false); }},
      {"Kelvra/BrowserWindow/SearchHanger/CancelButton", nullptr, nullptr,
       [](W& w, C&) {
         // The search is stopped and the pending flag cleared before the hangers and the status
         // text are updated, so that neither is refreshed while the request still counts as
         // pending.
         w.StopSearch();
         w.fChildrenRequestPending = false;
         w.Hangers().UpdateHangers();
         w.UpdateStatusText(false);
       }},
      {"Kelvra/BrowserWindow/SearchHanger/EditCollectionButton", nullptr, nullptr,
       [](W& w, C&) {
         // Without a watched node there is no collection file to edit; the command is taken all
         // the same.
         if (w.fWatchedNode)
           w.WindowCommands().EditSmartCollection(w, w.fWatchedNode->GetFilePath());
       }},
      {"Kelvra/BrowserWindow/SearchHanger/SaveAsSmartCollectionButton", nullptr, nullptr,
       [](W& w, C&) { w.WindowCommands().SaveSearchAsSmartCollection(w); }},
      {"Kelvra/BrowserWindow/SearchHanger/CloseSearchButton", nullptr, nullptr, [](W& w, C&) { w.CloseSearch(); }},
      {"Kelvra/BrowserWindow/QuickSearchEditString", nullptr, nullptr,
       [](W& w, C& c) { c.handled = w.QuickSearch().RunQuickSearch(); }},
      // Windows, opening and returning.
      {"Kelvra/BrowserWindow/ReturnToApplicationButton|ReturnToApplication", nullptr, nullptr,
       [](W& w, C&) { w.ReturnToCallingApplication(true); }},
      {nullptr, &Tarvo::kCmnd_New, nullptr, [](W& w, C&) { w.OpenNewWindow(); }},
      {"Thumbnail/NewWindow", nullptr, nullptr, [](W& w, C& c) { w.OpenInNewWindows(c.Selection()); }},
      {"Open|Thumbnail/Open", nullptr, nullptr,
       [](W& w, C& c) { c.handled = w.OpenNodes(&w, c.Selection(), false, false, KelvraNodeRef(), false); }},
      {"OpenAndHide", nullptr, nullptr,
       [](W& w, C& c) { c.handled = w.OpenNodes(&w, c.Selection(), true, false, KelvraNodeRef(), false); }},
      {"OpenByDoubleClick", nullptr, nullptr,
       [](W& w, C& c) { c.handled = w.OpenNodes(&w, c.Selection(), false, true, c.adapter->GetOpenedNode(), false); }},
      {"OpenByDoubleClickAndHide", nullptr, nullptr,
       [](W& w, C& c) { c.handled = w.OpenNodes(&w, c.Selection(), true, true, KelvraNodeRef(), false); }},
      {"RevealInKelvra|Thumbnail/RevealInKelvra", nullptr, nullptr,
       [](W& w, C&) { w.RevealNode(KelvraNodeRef(), false, true); }},
      {"Reveal|Thumbnail/RevealLocation", nullptr, nullptr,
       [](W& w, C& c) {
         if (c.Selection().empty()) {
           // With nothing selected the shown folder itself is revealed, if there is one.
           if (c.folder)
             w.OpenNode(c.folder, 2);
         } else {
           // Only the first selected node is revealed, however many are selected.
           w.OpenNode(c.Selection().front(), 1);
         }
       }},
      // Items, labels and ratings.
      {"Eject|Thumbnail/Eject", nullptr, nullptr, [](W& w, C& c) { w.EjectNodes(c.name == "Eject"); }},
      {"Rotate90CW|Thumbnail/RotateCW", nullptr, nullptr, [](W& w, C&) { w.RotateSelection(90); }},
      {"Rotate90CCW|Thumbnail/RotateCCW", nullptr, nullptr, [](W& w, C&) { w.RotateSelection(-90); }},
      {"Rotate180|Thumbnail/Rotate180", nullptr, nullptr, [](W& w, C&) { w.RotateSelection(180); }},
      {"Thumbnail/Delete|MoveToTrash", &Tarvo::kCmnd_Clear, nullptr,
       [](W&, C& c) { c.adapter->DeleteSelection(); }},
      {"ToggleAsFavorite|Thumbnail/ToggleAsFavorite", nullptr, nullptr,
       [](W& w, C& c) {
         // The focus node takes precedence, and the shown folder stands in when there is none.
         // With neither, nothing is toggled.
         KelvraNodeRef node = w.GetFocusNode();
         if (!node)
           node = c.folder;
         if (node)
           w.WindowCommands().ToggleFavorite(w, node);
       }},
      {"Thumbnail/LockFile|Thumbnail/UnlockFile", nullptr, nullptr,
       [](W& w, C& c) {
         // The name decides once for the whole selection: every node is locked, or every node
         // unlocked, whatever its state was.
         const bool lock = c.name == "Thumbnail/LockFile";
         for (const KelvraNodeRef& node : c.Selection())
           if (node)
             lock ? node->Lock() : node->Unlock();
         // Done once after the loop, not for each node.
         w.SelectionRelay().UpdateToolButtons();
       }},
      {"Duplicate|Thumbnail/Duplicate", nullptr, nullptr,
       [](W& w, C& c) { DuplicateInPlace(w, c.adapter->GetSelection(true)); }},
      {"NewFolder|Thumbnail/NewFolder|Kelvra/BrowserWindow/NewFolderButton", nullptr, nullptr,
       [](W& w, C& c) {
         if (c.folder) {
           // Folders are made visible first; otherwise the new one could be created in a view that
           // does not show it.
           w.SetShowFolders(true);
           GetUndoStack().Do(new NewFolderTask(c.adapter, c.folder));
         }
       }},
      {"BatchRename|BatchRenameWF|Thumbnail/BatchRename", nullptr, nullptr,
       [](W& w, C&) { w.WindowCommands().RunDialog(w, "PBatchRenameDialog.yvo", false); }},
      {"Thumbnail/Rename", nullptr, nullptr,
       [](W&, C& c) {
         // The pane gets the command and it is still passed on. Clearing handled does not let
         // later rows try it, since the table search ends at a matching row; it goes to
         // HandleDataCommand and, if nothing there takes it, to the framework.
         c.ToAdapter();
         c.handled = false;
       }},
      // To the content pane.
      {"DadiZizu|FileInfoWF|Thumbnail/DadiZizu|StackGroup|Stacks/Group|StackUngroup|Stacks/Ungroup|"
       "PromoteToTopOfStack|ToggleStackStateOpen|ToggleStackStateClose|ExpandAllStacks|CollapseAllStacks|"
       "StackFrameRate23p976|StackFrameRate24p00|StackFrameRate25p00|StackFrameRate29p97|StackFrameRate30p00|"
       "StackFrameRate50p00|StackFrameRate59p94|StackFrameRate60p00",
       nullptr, nullptr, [](W&, C& c) { c.ToAdapter(); }},
      {"SelectLabeled|SelectUnlabeled|InvertSelection", &Tarvo::kCmnd_SelectAll, &Tarvo::kCmnd_SelectNone,
       [](W& w, C& c) {
         // The pane changes its selection first and the flag is set afterwards, the same order as
         // for the deselecting choice in RunCommandDOperation.
         c.ToAdapter();
         w.fUserClicked = true;
       }},
      // Clipboard.
      {"Thumbnail/Cut|Thumbnail/Copy", &Tarvo::kCmnd_Cut, &Tarvo::kCmnd_Copy,
       [](W&, C& c) {
         // The row serves four commands; whatever is not one of the two cuts is a copy.
         const bool cut = c.msg.ID() == Tarvo::kCmnd_Cut.ID() || c.name == "Thumbnail/Cut";
         // With an empty selection the clipboard keeps what it holds. Mode 0 is a cut and 1 a
         // copy; the moves to a folder elsewhere in this file use 2.
         if (!c.Selection().empty() && c.app != nullptr)
           c.app->SetClipboard(c.adapter->GetSelection(true), cut ? 0 : 1);
       }},
      {"Thumbnail/Paste", &Tarvo::kCmnd_Paste, nullptr,
       [](W& w, C& c) {
         w.fUserClicked = true;
         // The shown folder is the target unless exactly one container is selected, which is then
         // pasted into. With two folders selected the paste goes to the shown folder.
         KelvraNodeRef target = c.folder;
         if (c.Selection().size() == 1 && c.Selection().front() && c.Selection().front()->IsContainer())
           target = w.GetFocusNode();
         // If the paste is refused, the command goes on to the later stages instead of ending
         // here.
         c.handled = w.WindowCommands().PasteInto(w, target);
       }},
      // Thumbnails and cache.
      {"MakeHighQualityThumbnail|MakeQuickThumbnail", nullptr, nullptr,
       [](W& w, C& c) { w.MakeThumbnails(c.name == "MakeQuickThumbnail"); }},
      {"BuildSubCaches", nullptr, nullptr,
       [](W& w, C&) { w.WindowCommands().RunDialog(w, "BuildCacheOptionsDialog.yvo", false); }},
      {"PurgeCache", nullptr, nullptr,
       [](W& w, C& c) {
         if (c.adapter != nullptr)
           PurgeNodeCache(c.folder);
       }},
      // Dialogs, workspaces and application.
      {"Prefs", nullptr, nullptr, [](W& w, C&) { w.WindowCommands().RunDialog(w, "PPreferencesDialog.yvo", true); }},
      {"Search", nullptr, nullptr, [](W& w, C&) { w.WindowCommands().RunDialog(w, "PSearchDialog.yvo", false); }},
      {"CreateMetaTemplate", nullptr, nullptr,
       [](W& w, C&) { w.WindowCommands().RunDialog(w, "PCreateTemplateDialog.yvo", false); }},
      {"Refresh", nullptr, nullptr,
       [](W& w, C&) {
         // Web content is not refreshed here, but the command still counts as taken and does not
         // reach the framework.
         if (w.fContentMode != kContentWeb)
           w.Refresh(true);
       }},
      {"SaveWorkspace", nullptr, nullptr,
       [](W& w, C&) { w.WindowCommands().RunDialog(w, "SaveWorkspaceDialog.yvo", false); }},
      {"DeleteWorkspace", nullptr, nullptr,
       [](W& w, C&) { w.WindowCommands().RunDialog(w, "DeleteWorkspaceDialog.yvo", false); }},
      {"ResetCurrentWorkspace", nullptr, nullptr,
       [](W& w, C&) {
         // Empty without a document, and then nothing is reset.
         const CString workspace = w.fDocument != nullptr ? w.fDocument->GetWorkspaceID() : CString();
         if (!workspace.IsEmpty()) {
           // Names the hidden copy that belongs to this workspace. It is removed before the
           // workspace is applied again, so that it cannot bring the old state back.
           XmlWorkspace saved(MakeHiddenWorkspaceName(MakeWorkspaceID(workspace)));
           saved.RemoveFile(false);
           w.WorkspaceState().ApplyWorkspace(workspace);
         }
       }},
      {"ResetWorkspace", nullptr, nullptr,
       [](W& w, C& c) {
         // The standard workspaces' stored copies go, and the window takes
         // a new window's place, size and layout.
         if (c.app != nullptr)
           c.app->Workspaces().CleanWorkspacePrefs();
         // A maximised window is brought back to normal and its flag cleared before the new state
         // is set, so that the state is given to an ordinary window.
         if (w.IsMaximized()) {
           w.Normalize();
           w.SetMaximizedFlag(false);
         }
         w.SetWindowState(Tarvo::CWindowState(Tarvo::kMonitor_Main, Tarvo::CPointL(-80, -80),
                                              Tarvo::CPointL(-50, -33)));
         // The window takes its new place and size before the layout is applied below.
         w.ApplyWindowState();
         if (w.fDocument != nullptr) {
           // A default-constructed workspace serves as the standard layout; nothing is loaded into
           // it here.
           BrowserWorkspace standard;
           standard.Apply(w.fDocument, true, false);
         }
       }},
      {"ClearOpenRecentList", nullptr, nullptr,
       [](W& w, C&) {
         // The list has to be emptied before the menu is rebuilt, or the menu would show the old
         // entries again.
         ClearRecentFiles();
         if (PBrowserMenuBar* bar = GetBrowserMenuBar())
           bar->RebuildOpenRecentMenu();
       }},
      // The tail.
      {nullptr, nullptr, nullptr, nullptr, [](W& w, C& c) { return w.HandleGloamCommand(c.msg); }},
      {"PurgeCacheForSelected", nullptr, nullptr,
       [](W& w, C& c) {
         if (c.adapter == nullptr)
           return;
         // A copy: a purge may change what the pane holds.
         const NodeList nodes = c.adapter->GetSelection(true);
         for (const KelvraNodeRef& node : nodes) {
           if (!node)
             continue;
           // Purging the node's cache and releasing the cell's image go together: with the purge
           // alone, the pane could go on showing the picture it already holds.
           PurgeNodeCache(node);
           c.adapter->ReleaseCellImage(node);
         }
         // The view and the preview panels are brought up to date once, after all nodes have been
         // purged.
         c.adapter->UpdateView();
         w.GetServices().PreviewPanels().ShowSelectionAnew(w.fDocument);
         if (c.app != nullptr)
           c.app->StartAutoExportTimer();
       }},
      {nullptr, nullptr, nullptr, nullptr,
       [](W& w, C& c) { return w.WindowCommands().HandleTemplateCommand(w, c.msg); }},
      {"MoveToChooseFolder|CopyToChooseFolder", nullptr, nullptr,
       [](W& w, C& c) { w.CopyOrMoveToChosenFolder(c.name == "MoveToChooseFolder" ? 2 : 1); }},
      {"Kelvra/Menu/QuickSearch/ClearRecent", nullptr, nullptr,
       [](W&, C& c) {
         PPreferences* prefs = GetPreferences();
         // Taken only if a stored value was really removed; with no preferences or no such value
         // the command goes on.
         c.handled = prefs != nullptr && prefs->RemoveValue(CString("recentQuickSearches"), true);
       }},
      {"Kelvra/BrowserWindow/CollectionHanger/RemoveFromCollectionButton", nullptr, nullptr,
       [](W& w, C&) { w.Hangers().RemoveSelectionFromCollection(); }},
      // The thumbnail menu's Remove From Collection does what the hanger's button does.
      {"Thumbnail/RemoveFromArbitraryCollection", nullptr, nullptr,
       [](W& w, C&) { w.Hangers().RemoveSelectionFromCollection(); }},
      {"Kelvra/BrowserWindow/LinkedFilesHanger/ShowMissingFilesButton", nullptr, nullptr,
       [](W& w, C&) { w.Hangers().ShowMissingFilesDialog(); }},
      {"Kelvra/BrowserWindow/CollectionHanger/FixCollectionButton", nullptr, nullptr,
       [](W& w, C&) { w.WindowCommands().RunDialog(w, "FixCollectionDialog.yvo", false); }},
  };
  // The returned pointer does not carry the length, so it is given separately. The table is
  // static, so the pointer stays valid after the return.
  count = std::size(kRows);
  return kRows;
}

bool BrowserWindow::DispatchCommand(const Tarvo::CCommandMessage& msg) {
  // Stages run in turn until one takes the command. Each success in this function is logged just
  // before it returns true; what the framework takes at the end is not logged here.
  const CObjID id = msg.ID();
  // The label and rating commands are found by their identifiers' numbers.
  if (const LabelRatingCommand* command = FindLabelRatingCommand(id)) {
    // This comes before the table, so a row naming one of these commands would never run.
    RunLabelRatingCommand(*GetNodeAdapter(), *command);
    LogCommandEvent(msg, "BrowserWindow::HandleCommand");
    return true;
  }

  // Kept in a local variable because the context below only refers to it, as it does to the
  // message.
  const std::string name = id.GetNameString().UTF8String();
  // The values follow the order of the fields in the context, so a field added or moved there has
  // to be matched here. The last one, handled, keeps its default of true.
  BrowserWindowCommandContext c{msg, name, GetNodeAdapter(),
                                fDocument != nullptr ? fDocument->GetLeaf() : KelvraNodeRef(),
                                GetServices().Application()};

  bool handled = false;
  // The close box bypasses the table and goes to the document alone. If the document is missing or
  // declines, the later stages still get it.
  if (id == Tarvo::kID_CloseBox.ID()) {
    handled = fDocument != nullptr && fDocument->HandleCommand(msg);
  } else {
    size_t count = 0;
    const BrowserWindowCommandRow* rows = CommandTable(count);
    for (const BrowserWindowCommandRow& row : std::span(rows, count)) {
      // A row of this sort that declines lets the search continue with the next row, unlike the
      // ordinary rows below.
      if (row.tries != nullptr) {
        if (row.tries(*this, c)) {
          handled = true;
          break;
        }
        continue;
      }
      // Each part is tested for null first, as rows leave the parts they do not use empty.
      if ((row.names != nullptr && OneOf(name, row.names)) ||
          (row.command != nullptr && id == row.command->ID()) ||
          (row.other != nullptr && id == row.other->ID())) {
        row.run(*this, c);
        // A matching row ends the search even when it clears handled, so no later row can serve as
        // its fallback; only the stages after the table can.
        handled = c.handled;
        break;
      }
    }
  }
  PApplication* app = c.app;

  // The data-carrying identifiers, while the command is still unhandled.
  if (!handled)
    handled = HandleDataCommand(msg);
  if (handled) {
    LogCommandEvent(msg, "BrowserWindow::HandleCommand");
    return true;
  }

  // A document of the Window menu.
  CommandIDPairs pairs;
  // The identifier is parsed before the application is checked, and both must succeed for the
  // search through the documents to start.
  if (ParseCommandID(id, CString("WindowThingy"), pairs) && app != nullptr) {
    const std::string wanted = ValueAt(pairs, 0).UTF8String();
    for (ShellDocument* each : app->BrowserDocuments()) {
      // Entries that are not browser documents come back as null and are skipped.
      auto* document = AsBrowserDocument(each);
      if (document == nullptr)
        continue;
      // The numbers are compared as text: document 12 matches the value "12" but not "012". A
      // missing value is an empty string and matches no document.
      if (std::to_string(document->GetDocumentNumber()) == wanted) {
        // A minimised window comes back first: selecting it alone leaves
        // it minimised, out of sight.
        if (BrowserWindow* window = document->GetWindow(); window != nullptr && window->IsCollapsed())
          window->Normalize();
        app->SetCurrentDocument(document);
        app->SelectDocument(document);
        LogCommandEvent(msg, "BrowserWindow::HandleCommand");
        return true;
      }
    }
  }
  // Also reached when the wanted document number is no longer among the open documents.
  return Tarvo::CWindow::HandleCommand(msg);
}

void BrowserWindow::CopyOrMoveToChosenFolder(uint8_t mode) {
  // Mode is 1 for a copy and 2 for a move, as SetClipboard takes it. The transfer goes through the
  // application's clipboard, so whatever was there before is replaced.
  Tarvo::CDirectory chosen;
  {
    // The inner block ends the chooser's life before any node is looked up or pasted.
    Tarvo::CChooseFolder chooser(this, Tarvo::CFlags<unsigned long>(0), 0x4F536967 /* 'OSig' */);
    CString message("$$$/Kelvra/Search/BrowseFolder/SelectFolder=Please select a folder.");
    message.ConvertZString();
    chooser.SetMessageString(message);
    try {
      // The remembered folder may have gone since it was chosen. A failure to set it must not stop
      // the command, since it is only a starting point.
      if (!ChosenFolder().IsEmpty())
        chooser.SetDefaultDirectory(Tarvo::CDirectory(ChosenFolder()));
    } catch (...) {
      // The dialog opens where it would.
    }
    // Cancelling, or a choice that is not valid, leaves the clipboard and the remembered folder as
    // they were.
    if (!chooser.ChooseFolder(chosen) || !chosen.IsValid())
      return;
  }
  const KelvraNodeRef folder = KelvraCore::KelvraNode::GetNode(chosen.Path(), CString());
  BrowserNodeAdapter* adapter = GetNodeAdapter();
  PApplication* app = GetServices().Application();
  // Checked before the clipboard is touched, so that a folder without a node or an empty selection
  // does not cost the user its contents.
  if (!folder || app == nullptr || adapter->GetSelection(false).empty())
    return;
  // Must come before PasteInto, which is given only the folder: the nodes and the choice between
  // copy and move reach it by way of the clipboard.
  app->SetClipboard(adapter->GetSelection(true), mode);
  app->AddRecentFolder(*folder);
  folder->RequestInfoset(KelvraCore::kItemInfoset, KelvraCore::kPriorityNormal, KelvraCore::kLevelUnlimited);
  WindowCommands().PasteInto(*this, folder);
  // Remembered whatever PasteInto answers, but not if it throws. The next dialog then starts from
  // here.
  ChosenFolder() = chosen.Path();
}

bool BrowserWindow::HandleDataCommand(const Tarvo::CCommandMessage& msg) {
  const CObjID id = msg.ID();
  BrowserNodeAdapter* adapter = GetNodeAdapter();
  PApplication* app = GetServices().Application();
  // One list shared by all the tests below. Each branch returns once its identifier matches, so
  // the values read there are those of its own parse.
  CommandIDPairs pairs;
  const auto parse = [&](const char* prefix) {
    return ParseCommandID(id, CString(prefix), pairs);
  };
  if (parse("MoveTo") || parse("CopyTo")) {
    // The test above does not tell which of the two names matched, so it is asked again.
    const bool move = IsCommandID(id, CString("MoveTo"));
    // False leaves the clipboard alone and lets the command go on to the later stages.
    if (adapter->GetSelection(false).empty() || app == nullptr)
      return false;
    app->SetClipboard(adapter->GetSelection(true), move ? 2 : 1);
    // The first value is the destination path.
    return CopyOrMoveToPath(ValueAt(pairs, 0));
  }
  if (parse("PublishTo")) {
    if (adapter->GetSelection(false).empty())
      return false;
    fUserClicked = true;
    // The order of the values is fixed: preset, service, type. Those missing from the identifier
    // arrive as empty strings.
    return PublishSelection(ValueAt(pairs, 0), ValueAt(pairs, 1), ValueAt(pairs, 2));
  }
  if (parse("Workspace")) {
    // Workspaces are applied only in the full display mode; in the others the command is not
    // taken.
    if (fDisplayMode != kDisplayFull || pairs.empty())
      return false;
    fWorkspaceState->ApplyWorkspace(ValueAt(pairs, 0));
    return true;
  }
  // This name is also the beginning of the next one, so the order here relies on ParseCommandID
  // matching whole names. With a match on the beginning alone, the recent searches would never be
  // reached.
  if (parse("QuickSearch")) {
    if (pairs.empty())
      return false;
    fQuickSearch->ChooseField(ValueAt(pairs, 0));
    return true;
  }
  if (parse("QuickSearchRecent")) {
    if (pairs.empty())
      return false;
    // The chosen text goes into the field and is searched for.
    fQuickSearch->RunRecent(ValueAt(pairs, 0));
    return true;
  }
  if (parse("SortMenu")) {
    // The key is the second value, not the first. The present direction is passed back in, so
    // choosing another criterion does not turn the order round.
    adapter->SetSortCriterionByKey(ValueAt(pairs, 1), adapter->IsSortReversed(), false);
    return true;
  }
  return false;
}

// The operations only commands start ---------------------------------------------------

void BrowserWindow::RotateSelection(int32_t angle) {
  // Positive angles turn clockwise: the clockwise commands pass 90, the counter-clockwise ones
  // -90.
  const NodeList& selection = GetNodeAdapter()->GetSelection(false);
  if (selection.empty())
    return;
  NodeList nodes;
  // A node is kept if it can be rotated and the missing-write-permission test answers a definite
  // no. An unclear answer leaves it out.
  for (const KelvraNodeRef& node : selection)
    if (Can(node, KelvraCore::kContentCanRotate) && Descriptor(node, KelvraCore::kItemNoWritePermission) == kNo)
      nodes.push_back(node);
  // Also called when no node passed the test, so RotateNodes can get an empty list.
  WindowCommands().RotateNodes(*this, nodes, angle);
}

void BrowserWindow::EjectNodes(bool currentFolderFirst) {
  const KelvraNodeRef folder = fDocument != nullptr ? fDocument->GetLeaf() : KelvraNodeRef();
  // True only for the plain "Eject" command; the thumbnail menu's goes straight to the selection.
  if (currentFolderFirst && Can(folder, KelvraCore::kItemCanEject)) {
    // The operator is made while the window still shows the folder. The window then moves to the
    // computer node before the operator starts, so it is not left showing what is being ejected.
    if (KelvraCore::OperatorRef op = folder->Eject(KelvraCore::CallbackRef(), 0, false, CString())) {
      if (KelvraNodeRef computer = KelvraCore::KelvraNode::GetComputerNode())
        fDocument->NavigateTo(computer, false);
      StartOperator(GetServices().Operators(), op, this);
      // Once the shown folder is being ejected the selection is left alone. If no operator could
      // be made, the selection is tried instead.
      return;
    }
  }
  // A copy, since starting an operator may change what the pane has selected while the loop is
  // running.
  const NodeList selection = GetNodeAdapter()->GetSelection(false);
  for (const KelvraNodeRef& node : selection)
    if (Can(node, KelvraCore::kItemCanEject))
      if (KelvraCore::OperatorRef op = node->Eject(KelvraCore::CallbackRef(), 0, false, CString()))
        StartOperator(GetServices().Operators(), op, this);
}

void BrowserWindow::OpenNewWindow() {
  PApplication* app = GetServices().Application();
  if (app == nullptr)
    return;
  const KelvraNodeRef folder = fDocument != nullptr ? fDocument->GetLeaf() : KelvraNodeRef();
  // The usual case: the new document opens at the folder shown here, or with an empty address if
  // there is none.
  if (app->CountBrowserDocuments() > 0) {
    // Made like the current document, this one, and registered.
    app->SetCurrentDocument(fDocument);
    app->NewBrowserDocument(folder ? folder->GetURI() : CString(), true);
    return;
  }
  // Filled by the test below but not used further; all that matters is that the folder is an
  // assortment with search details. Only then is a document opened, at the home node. In the
  // remaining cases nothing opens.
  KelvraCore::SearchSpecification search;
  CString text;
  if (folder && folder->IsAssortment() && folder->GetSearchDetails(search, text))
    if (KelvraNodeRef home = KelvraCore::KelvraNode::GetHomeNode())
      app->NewBrowserDocument(home->GetURI(), false);
}

void BrowserWindow::MakeThumbnails(bool quick) {
  BrowserNodeAdapter* adapter = GetNodeAdapter();
  // Stays true until a node has really been worked on, so skipped nodes do not use it up. If A
  // already has a high-quality thumbnail and B and C do not, B is the one whose preview is
  // requested too.
  bool first = true;
  // A copy, so that releasing images and requesting data cannot disturb the loop.
  const NodeList nodes = adapter->GetSelection(true);
  for (const KelvraNodeRef& node : nodes) {
    if (!node)
      continue;
    // The two directions skip opposite answers: the high-quality one skips a definite yes, the
    // quick one a definite no. An answer that is neither is processed in both.
    const uint8_t hq = Descriptor(node, kHasHighQualityThumbnail);
    if (!quick) {
      if (hq == kYes)
        continue;
      node->RequestInfoset(KelvraCore::kThumbnailInfoset, KelvraCore::kPriorityNormal, KelvraCore::kLevelUnlimited);
      if (first)
        node->RequestInfoset(KelvraCore::kPreviewInfoset, KelvraCore::kPriorityNormal, KelvraCore::kLevelUnlimited);
      first = false;
      // Releases the image the cell holds, so that the update after the loop does not keep showing
      // the old one.
      adapter->ReleaseCellImage(node);
    } else {
      if (hq == kNo)
        continue;
      node->RequestInfoset(KelvraCore::kThumbnailInfoset, KelvraCore::kPriorityNormal, KelvraCore::kLevelGuaranteedLow);
      if (Can(node, KelvraCore::kContentCanGetQuickPreview)) {
        // The first node's preview is asked for at normal priority and the rest at low, so the
        // first is not held up by a large selection.
        node->RequestInfoset(KelvraCore::kPreviewInfoset, first ? KelvraCore::kPriorityNormal : KelvraCore::kPriorityLow, KelvraCore::kLevelGuaranteedLow);
        first = false;
        // Within the quick-preview test: a node without one has its thumbnail requested but keeps
        // its cell image.
        adapter->ReleaseCellImage(node);
      }
    }
  }
  // One redraw for all nodes, made even if every one was skipped.
  adapter->UpdateView();
}

bool BrowserWindow::ShowFullScreenPreview(bool detach, bool option1, bool option2, bool option3,
                                          bool option4, bool option5) {
  BrowserNodeAdapter* adapter = GetNodeAdapter();
  // A copy, because the list is replaced below when a single node is selected.
  NodeList items = adapter->GetSelection(false);
  bool leaf = false;
  for (const KelvraNodeRef& node : items)
    if (node && !node->IsContainer()) {
      leaf = true;
      break;
    }
  // With nothing but containers selected, or nothing at all, there is nothing to show. Returning
  // true still marks the command as taken, so it goes no further.
  if (!leaf)
    return true;
  KelvraNodeRef start;
  bool single = false;
  // A single selected item opens the preview on all nodes of the pane, starting at that item;
  // several show only themselves, starting at the first. With one of 40 images selected, all 40
  // can be paged through.
  if (items.size() == 1) {
    // Must be saved before the list is cleared on the next line.
    start = items.front();
    items.clear();
    adapter->GetAllNodes(items);
    single = true;
  } else {
    start = items.front();
  }
  // HandleCommand leaves floating windows alone for this command, so it is done here, and only
  // once it is certain there is something to show.
  if (detach)
    fCompactMode->SetFloating(false);
  // Gathered in parameter order; OpenFullScreenPreview reads them by position.
  const bool options[5] = {option1, option2, option3, option4, option5};
  return WindowCommands().OpenFullScreenPreview(*this, items, start, single, options);
}

bool BrowserWindow::ShowLinkedFiles() {
  const KelvraNodeRef focus = GetFocusNode();
  if (!focus || fDocument == nullptr)
    return false;
  // The linked files are reached as a node of their own, whose address is the focus node's address
  // behind a fixed prefix: for an address U it is "kelvra:link:U". If there is no such node, false
  // sends the command on.
  KelvraNodeRef linked = KelvraCore::KelvraNode::GetNode(CString::FromUTF8("kelvra:link:" + focus->GetURI().UTF8String()));
  if (!linked)
    return false;
  // Requested before navigating, so that the metadata is already on its way when the window shows
  // the node.
  linked->RequestInfoset(KelvraCore::kQuickMetadataInfoset, KelvraCore::kPriorityNormal, KelvraCore::kLevelUnlimited);
  fDocument->NavigateTo(linked, false);
  return true;
}

bool BrowserWindow::PublishSelection(const CString& preset, const CString& service,
                                     const CString& type) {
  NodeList nodes;
  // Being able to supply either the full size or a preview is enough. Null entries drop out
  // through Can.
  for (const KelvraNodeRef& node : GetNodeAdapter()->GetSelection(false))
    if (Can(node, KelvraCore::kContentCanGetFullSize) || Can(node, KelvraCore::kContentCanGetPreview))
      nodes.push_back(node);
  if (!nodes.empty())
    WindowCommands().PublishNodes(*this, preset, service, type, nodes);
  // True even if no node qualified, so the command ends here. The empty selection was already
  // turned away by HandleDataCommand.
  return true;
}

void BrowserWindow::CloseSearch() {
  if (!fWatchedNode || fDocument == nullptr)
    return;
  KelvraCore::SearchSpecification search;
  CString target;
  // The watched node is not a search, so there is nothing to close and the window stays where it
  // is.
  if (!fWatchedNode->GetSearchDetails(search, target))
    return;
  BrowserNodeAdapter* adapter = GetNodeAdapter();
  // A copy, because SetPath below changes what the pane shows while these nodes are still needed
  // afterwards.
  const NodeList selected = adapter->GetSelection(false);
  KelvraNodeRef destination;
  // The destination is looked for in three steps, each tried only if the one before gave nothing:
  // the parent of the first selected node, the search's own target, then its scopes.
  if (!selected.empty() && selected.front())
    destination = selected.front()->GetParent();
  if (!destination && target.NotEmpty())
    destination = KelvraCore::KelvraNode::GetNode(target);
  // Scopes without a colon are passed over, and the first of the others that yields a node is
  // used.
  if (!destination)
    for (const CString& scope : search.scopeSpecifiers)
      if (scope.UTF8String().find(':') != std::string::npos)
        if ((destination = KelvraCore::KelvraNode::GetNode(scope)))
          break;
  if (!destination)
    return;
  fDocument->SetPath(NodeList{destination}, false);
  // Comes after the path change, so that the nodes are revealed in the folder now shown and not in
  // the search being left.
  adapter->RevealNewNodes(selected);
}

bool BrowserWindow::RunCommandDOperation() {
  // A second call while the first is running, for instance while its question is still open, is
  // swallowed: true keeps the command from being handled elsewhere.
  if (gCommandDBusy)
    return true;
  gCommandDBusy = true;
  // Clears the flag on every way out, including an exception from the question or the duplicate.
  // Otherwise the operation would stay blocked until the application is restarted.
  struct Clear {
    ~Clear() { gCommandDBusy = false; }
  } clear;
  PPreferences* prefs = GetPreferences();
  // Zero means that no choice has been made yet.
  int32_t choice = 0;
  if (prefs != nullptr)
    prefs->GetLong(CString("DNSACommandDOperation"), choice);
  // The user is asked once and the answer is stored for later calls. An answer of zero is not
  // stored, so the question comes up again next time.
  if (choice == 0) {
    choice = WindowCommands().AskCommandDOperation(*this);
    if (choice != 0 && prefs != nullptr)
      prefs->SetLong(CString("DNSACommandDOperation"), choice);
  }
  BrowserNodeAdapter* adapter = GetNodeAdapter();
  switch (choice) {
  // The one choice whose outcome is reported: false if no duplicate operator could be made. The
  // others end in true below.
  case 1: return DuplicateInPlace(*this, adapter->GetSelection(true));
  case 2: {
    // Deselecting goes through the adapter as an ordinary command, the same path as the Select
    // None row of the table.
    Tarvo::CCommandMessage none(Tarvo::kCmnd_SelectNone.ID());
    adapter->HandleCommand(none);
    fUserClicked = true;
    break;
  }
  case 3:
    if (KelvraNodeRef desktop = KelvraCore::KelvraNode::GetDesktopNode())
      if (desktop->Exists() && fDocument != nullptr)
        fDocument->SetPath(NodeList{desktop}, false);
    // Without an existing desktop node or a document the window stays where it is, and the command
    // still counts as taken.
    break;
  default: break;
  }
  return true;
}

} // namespace KelvraUI

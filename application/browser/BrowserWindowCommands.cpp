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

#include <initializer_list>
#include <string>
#include <string_view>

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindowBroadcasts.h"
#include "application/browser/CommandIDs.h"
#include "application/browser/PBrowserMenuBar.h"
#include "application/browser/WindowCommandServices.h"
#include "application/browser/XmlWorkspace.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/content/BrowserPane.h"
#include "application/content/FileTasks.h"
#include "application/content/KelvraTaskStack.h"
#include "application/shell/LabelRatingCommands.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "application/shell/RecentItems.h"
#include "application/shell/ShellAlerts.h"
#include "application/shell/SynchronizedWindows.h"
#include "application/shell/UsageLogging.h"
#include "application/shell/Workspaces.h"
#include "core/nodes/Infoset.h"
#include "core/nodes/cache/InfosetKinds.h"
#include "core/nodes/cache/KelvraNode.h"
#include "core/operators/Operator.h"
#include "core/search/query/SearchSpecification.h"
#include "framework/controls/CEditString.h"
#include "framework/files/CNavigator.h"
#include "framework/files/CVolEntry.h"
#include "framework/runtime/CKeyboard.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CProcessEvent.h"
#include "framework/runtime/CTask.h"
#include "framework/runtime/FrameworkIDs.h"

namespace KelvraUI {
namespace {

using KelvraCore::KelvraNodeRef;
using KelvraCore::NodeList;
using Tarvo::CObjID;
using Tarvo::CString;

constexpr int32_t kHasHighQualityThumbnail = 0x20000;
constexpr uint8_t kYes = 1;
constexpr uint8_t kNo = 0;

bool Can(const KelvraNodeRef& node, int32_t capability) {
  return node && node->TestCapability(capability, KelvraCore::CallbackRef()) == kYes;
}

uint8_t Descriptor(const KelvraNodeRef& node, int32_t descriptor) {
  return node->TestDescriptor(descriptor, KelvraCore::CallbackRef());
}

/// The undoable duplicate of the nodes beside themselves; false when the
/// node model made no operator for them.
bool DuplicateInPlace(BrowserWindow& window, const NodeList& nodes) {
  KelvraCore::OperatorRef op =
      KelvraCore::KelvraNode::Duplicate(nodes, KelvraCore::CallbackRef(), 0, false, CString());
  if (!op)
    return false;
  GetUndoStack().Do(new DuplicateTask(&window, op));
  return true;
}

bool OneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names)
    if (n == name)
      return true;
  return false;
}

/// Value number n (from 0) of the pairs, or empty.
CString ValueAt(const CommandIDPairs& pairs, size_t n) {
  return n < pairs.size() ? pairs[n].second : CString();
}

/// The folder last chosen for Move to and Copy to a chosen folder.
CString& ChosenFolder() {
  static CString folder;
  return folder;
}

bool gCommandDBusy = false;

} // namespace

bool BrowserWindow::HandleCommand(const Tarvo::CCommandMessage& msg) {
  if (msg.ID() == Tarvo::kMsg_DisposePane.ID())
    return Tarvo::CWindow::HandleCommand(msg);

  PApplication* app = PApplication::Get();
  const bool closing = (app != nullptr && app->IsClosing()) ||
                       (fDocument != nullptr && fDocument->IsClosing());
  if (fDisplayMode == kDisplayCompact && fUltraCompact && !closing &&
      (fWindowGroup == nullptr || fWindowGroup->Count() == 1))
    GetNodeAdapter()->SelectNone(0, true);

  // A floating compact window leaves its layer while the command runs.
  const std::string name = msg.ID().GetNameString().UTF8String();
  const bool release = fDisplayMode == kDisplayCompact && fFloating && msg.ID() != Tarvo::kCmnd_New.ID() &&
                       name != "FullScreenPreview";
  if (release)
    SetFloating(false);
  const bool handled = DispatchCommand(msg, name);
  if (release)
    SetFloating(true);
  return handled;
}

bool BrowserWindow::DispatchCommand(const Tarvo::CCommandMessage& msg, const std::string& name) {
  const CObjID id = msg.ID();
  BrowserNodeAdapter* adapter = GetNodeAdapter();
  const KelvraNodeRef folder = fDocument != nullptr ? fDocument->GetLeaf() : KelvraNodeRef();
  PApplication* app = PApplication::Get();
  auto selection = [&]() -> const NodeList& { return adapter->GetSelection(false); };
  auto is = [&](std::initializer_list<std::string_view> names) { return OneOf(name, names); };
  auto isCmnd = [&](const auto& named) { return id == named.ID(); };
  auto toAdapter = [&] {
    Tarvo::CCommandMessage copy(msg);
    adapter->HandleCommand(copy);
  };

  bool handled = true;
  bool tried = true; // whether a row of the tables took the identifier
  // Window frame, tool bar and view.
  if (id == Tarvo::kID_CloseBox.ID() || isCmnd(Tarvo::kCmnd_Close)) {
    handled = fDocument != nullptr && fDocument->HandleCommand(msg);
  } else if (is({"Kelvra/BrowserWindow/TabsButton"})) {
    ToggleSidePanels(Tarvo::CKeyboard::Modifiers(false).Shift());
  } else if (is({"Kelvra/BrowserWindow/SmallestThumb"})) {
    int32_t minimum = 0, maximum = 0;
    adapter->GetThumbnailSizeRange(minimum, maximum);
    adapter->SetThumbnailSize(minimum, true);
    SyncThumbnailSlider();
  } else if (is({"Kelvra/BrowserWindow/BiggestThumb"})) {
    int32_t minimum = 0, maximum = 0;
    adapter->GetThumbnailSizeRange(minimum, maximum);
    adapter->SetThumbnailSize(maximum, true);
    SyncThumbnailSlider();
  } else if (is({"Kelvra/BrowserWindow/CCWButton"})) {
    RotateSelection(-90);
  } else if (is({"Kelvra/BrowserWindow/CWButton"})) {
    RotateSelection(90);
  } else if (is({"Kelvra/BrowserWindow/FlagButton", "Kelvra/BrowserWindow/SearchButton"})) {
  } else if (is({"Kelvra/BrowserWindow/TrashButton"})) {
    adapter->DeleteSelection();
  } else if (is({"Kelvra/BrowserWindow/CompactButton"})) {
    if (fDocument != nullptr)
      Tarvo::CMessageEvent::Post(Tarvo::CCommandMessage(this, CObjID("ToggleCompactMode")),
                                 fDocument, Tarvo::CMessageEvent::kRouteTarget, 0);
  } else if (is({"Kelvra/BrowserWindow/UltraCompactButton"})) {
    if (fDisplayMode == kDisplayCompact)
      SetUltraCompact(!fUltraCompact);
    else
      handled = false;
  } else if (is({"Kelvra/BrowserWindow/BackButton"})) {
    GoBack(false);
  } else if (is({"Kelvra/BrowserWindow/ForwardButton"})) {
    GoForward(false);
  } else if (is({"Kelvra/BrowserWindow/UpOneButton"})) {
    GoUp();
  } else if (is({"FullScreenPreview"})) {
    handled = ShowFullScreenPreview(true, false, false, true, false, true);
  } else if (is({"GridLock"})) {
    adapter->SetGridLock(!adapter->IsGridLocked());
  } else if (is({"ShowLinkedFiles"})) {
    handled = ShowLinkedFiles();
  } else if (is({"View/Thumbnail", "View/Details", "View/List"})) {
    SetViewMode(name == "View/Thumbnail" ? 0 : name == "View/Details" ? 1 : 2, false);
  } else if (is({"PathBar"})) {
    const bool visible = IsPathBarVisible();
    ShowPathBar(!visible);
    if (fDisplayMode == kDisplayCompact)
      if (PPreferences* prefs = GetPreferences())
        prefs->SetBool(CString("CompactHidePath"), visible);
  }
  // Search, collection and linked-files hangers.
  else if (is({"Kelvra/BrowserWindow/SearchHanger/RefreshButton"})) {
    WindowCommands().RunDialog(*this, "PSearchDialog.yvo", false);
  } else if (is({"Kelvra/BrowserWindow/SearchHanger/CancelButton"})) {
    StopSearch();
    fChildrenRequestPending = false;
    UpdateHangers();
    UpdateStatusText(false);
  } else if (is({"Kelvra/BrowserWindow/SearchHanger/EditCollectionButton"})) {
    if (fWatchedNode)
      WindowCommands().EditSmartCollection(*this, fWatchedNode->GetFilePath());
  } else if (is({"Kelvra/BrowserWindow/SearchHanger/SaveAsSmartCollectionButton"})) {
    WindowCommands().SaveSearchAsSmartCollection(*this);
  } else if (is({"Kelvra/BrowserWindow/SearchHanger/CloseSearchButton"})) {
    CloseSearch();
  } else if (is({"Kelvra/BrowserWindow/QuickSearchEditString"})) {
    handled = RunQuickSearch();
  }
  // Windows, opening and returning.
  else if (is({"Kelvra/BrowserWindow/ReturnToApplicationButton", "ReturnToApplication"})) {
    ReturnToCallingApplication(true);
  } else if (isCmnd(Tarvo::kCmnd_New)) {
    OpenNewWindow();
  } else if (is({"Thumbnail/NewWindow"})) {
    OpenInNewWindows(selection());
  } else if (is({"Open", "Thumbnail/Open"})) {
    handled = OpenNodes(this, selection(), false, false, KelvraNodeRef(), false);
  } else if (is({"OpenAndHide"})) {
    handled = OpenNodes(this, selection(), true, false, KelvraNodeRef(), false);
  } else if (is({"OpenByDoubleClick"})) {
    handled = OpenNodes(this, selection(), false, true, adapter->GetOpenedNode(), false);
  } else if (is({"OpenByDoubleClickAndHide"})) {
    handled = OpenNodes(this, selection(), true, true, KelvraNodeRef(), false);
  } else if (is({"RevealInKelvra", "Thumbnail/RevealInKelvra"})) {
    RevealNode(KelvraNodeRef(), false, true);
  } else if (is({"Reveal", "Thumbnail/RevealLocation"})) {
    if (selection().empty()) {
      if (folder)
        OpenNode(folder, 2);
    } else {
      OpenNode(selection().front(), 1);
    }
  }
  // Items, labels and ratings.
  else if (is({"Eject", "Thumbnail/Eject"})) {
    EjectNodes(name == "Eject");
  } else if (is({"Rotate90CW", "Thumbnail/RotateCW"})) {
    RotateSelection(90);
  } else if (is({"Rotate90CCW", "Thumbnail/RotateCCW"})) {
    RotateSelection(-90);
  } else if (is({"Rotate180", "Thumbnail/Rotate180"})) {
    RotateSelection(180);
  } else if (is({"Thumbnail/Delete", "MoveToTrash"}) || isCmnd(Tarvo::kCmnd_Clear)) {
    adapter->DeleteSelection();
  } else if (const LabelRatingCommand* command = FindLabelRatingCommand(name)) {
    switch (command->kind) {
    case LabelRatingCommand::kLabel: adapter->SetLabel(command->value); break;
    case LabelRatingCommand::kRating: adapter->SetRating(command->value); break;
    case LabelRatingCommand::kAdjustRating: adapter->AdjustRating(command->value); break;
    }
  } else if (is({"ToggleAsFavorite", "Thumbnail/ToggleAsFavorite"})) {
    KelvraNodeRef node = GetFocusNode();
    if (!node)
      node = folder;
    if (node)
      WindowCommands().ToggleFavorite(*this, node);
  } else if (is({"Thumbnail/LockFile", "Thumbnail/UnlockFile"})) {
    const bool lock = name == "Thumbnail/LockFile";
    for (const KelvraNodeRef& node : selection())
      if (node)
        lock ? node->Lock() : node->Unlock();
    UpdateToolButtons();
  } else if (is({"Duplicate", "Thumbnail/Duplicate"})) {
    DuplicateInPlace(*this, adapter->GetSelection(true));
  } else if (is({"NewFolder", "Thumbnail/NewFolder", "Kelvra/BrowserWindow/NewFolderButton"})) {
    if (folder) {
      SetShowFolders(true);
      GetUndoStack().Do(new NewFolderTask(adapter, folder));
    }
  } else if (is({"BatchRename", "BatchRenameWF", "Thumbnail/BatchRename"})) {
    WindowCommands().RunDialog(*this, "PBatchRenameDialog.yvo", false);
  } else if (is({"Thumbnail/Rename"})) {
    toAdapter();
    handled = false;
  }
  // To the content pane.
  else if (is({"DadiZizu", "FileInfoWF", "Thumbnail/DadiZizu", "StackGroup", "Stacks/Group",
               "StackUngroup", "Stacks/Ungroup", "PromoteToTopOfStack", "ToggleStackStateOpen",
               "ToggleStackStateClose", "ExpandAllStacks", "CollapseAllStacks",
               "StackFrameRate23p976", "StackFrameRate24p00", "StackFrameRate25p00",
               "StackFrameRate29p97", "StackFrameRate30p00", "StackFrameRate50p00",
               "StackFrameRate59p94", "StackFrameRate60p00"})) {
    toAdapter();
  } else if (isCmnd(Tarvo::kCmnd_SelectAll) || isCmnd(Tarvo::kCmnd_SelectNone) ||
             is({"SelectLabeled", "SelectUnlabeled", "InvertSelection"})) {
    toAdapter();
    fUserClicked = true;
  }
  // Clipboard.
  else if (isCmnd(Tarvo::kCmnd_Cut) || isCmnd(Tarvo::kCmnd_Copy) ||
           is({"Thumbnail/Cut", "Thumbnail/Copy"})) {
    const bool cut = isCmnd(Tarvo::kCmnd_Cut) || name == "Thumbnail/Cut";
    if (!selection().empty() && app != nullptr)
      app->SetClipboard(adapter->GetSelection(true), cut ? 0 : 1);
  } else if (isCmnd(Tarvo::kCmnd_Paste) || is({"Thumbnail/Paste"})) {
    fUserClicked = true;
    KelvraNodeRef target = folder;
    if (selection().size() == 1 && selection().front() && selection().front()->IsContainer())
      target = GetFocusNode();
    handled = WindowCommands().PasteInto(*this, target);
  }
  // Thumbnails and cache.
  else if (is({"MakeHighQualityThumbnail", "MakeQuickThumbnail"})) {
    MakeThumbnails(name == "MakeQuickThumbnail");
  } else if (is({"BuildSubCaches"})) {
    WindowCommands().RunDialog(*this, "BuildCacheOptionsDialog.yvo", false);
  } else if (is({"PurgeCache"})) {
    if (adapter != nullptr)
      PurgeNodeCache(folder);
  }
  // Dialogs, workspaces and application.
  else if (is({"Prefs"})) {
    WindowCommands().RunDialog(*this, "PPreferencesDialog.yvo", true);
  } else if (is({"Search"})) {
    WindowCommands().RunDialog(*this, "PSearchDialog.yvo", false);
  } else if (is({"CreateMetaTemplate"})) {
    WindowCommands().RunDialog(*this, "PCreateTemplateDialog.yvo", false);
  } else if (is({"Refresh"})) {
    if (fContentMode != kContentWeb)
      Refresh(true);
  } else if (is({"SaveWorkspace"})) {
    WindowCommands().RunDialog(*this, "SaveWorkspaceDialog.yvo", false);
  } else if (is({"DeleteWorkspace"})) {
    WindowCommands().RunDialog(*this, "DeleteWorkspaceDialog.yvo", false);
  } else if (is({"ResetCurrentWorkspace"})) {
    const CString workspace = fDocument != nullptr ? fDocument->GetWorkspaceID() : CString();
    if (!workspace.IsEmpty()) {
      XmlWorkspace saved(MakeHiddenWorkspaceName(MakeWorkspaceID(workspace)));
      saved.RemoveFile(false);
      ApplyWorkspace(workspace);
    }
  } else if (is({"ClearOpenRecentList"})) {
    ClearRecentFiles();
    if (PBrowserMenuBar* bar = GetBrowserMenuBar())
      bar->RebuildOpenRecentMenu();
  }
  // The tail.
  else if (HandleGloamCommand(msg)) {
  } else if (WindowCommands().HandleTemplateCommand(*this, msg)) {
  } else if (is({"MoveToChooseFolder", "CopyToChooseFolder"})) {
    CopyOrMoveToChosenFolder(name == "MoveToChooseFolder" ? 2 : 1);
  } else if (is({"Kelvra/Menu/QuickSearch/ClearRecent"})) {
    PPreferences* prefs = GetPreferences();
    handled = prefs != nullptr && prefs->RemoveValue(CString("recentQuickSearches"), true);
  } else if (is({"Kelvra/BrowserWindow/CollectionHanger/RemoveFromCollectionButton"})) {
    RemoveSelectionFromCollection();
  } else if (is({"Kelvra/BrowserWindow/LinkedFilesHanger/ShowMissingFilesButton"})) {
    ShowMissingFilesDialog();
  } else if (is({"Kelvra/BrowserWindow/CollectionHanger/FixCollectionButton"})) {
    WindowCommands().RunDialog(*this, "FixCollectionDialog.yvo", false);
  } else {
    tried = false;
    handled = false;
  }
  (void)tried;

  // The data-carrying identifiers, while the command is still unhandled.
  if (!handled)
    handled = HandleDataCommand(msg);
  if (handled) {
    LogCommandEvent(msg, "BrowserWindow::HandleCommand");
    return true;
  }

  // A document of the Window menu.
  CommandIDPairs pairs;
  if (ParseCommandID(id, CString("WindowThingy"), pairs) && app != nullptr) {
    const std::string wanted = ValueAt(pairs, 0).UTF8String();
    for (ShellDocument* each : app->BrowserDocuments()) {
      auto* document = AsBrowserDocument(each);
      if (document == nullptr)
        continue;
      if (std::to_string(document->GetDocumentNumber()) == wanted) {
        app->SetCurrentDocument(document);
        app->SelectDocument(document);
        LogCommandEvent(msg, "BrowserWindow::HandleCommand");
        return true;
      }
    }
  }
  return Tarvo::CWindow::HandleCommand(msg);
}

void BrowserWindow::CopyOrMoveToChosenFolder(uint8_t mode) {
  Tarvo::CDirectory chosen;
  {
    Tarvo::CChooseFolder chooser(this, Tarvo::CFlags<unsigned long>(0), 0x4F536967 /* 'OSig' */);
    CString message("$$$/Kelvra/Search/BrowseFolder/SelectFolder=Please select a folder.");
    message.ConvertZString();
    chooser.SetMessageString(message);
    try {
      if (!ChosenFolder().IsEmpty())
        chooser.SetDefaultDirectory(Tarvo::CDirectory(ChosenFolder()));
    } catch (...) {
      // The dialog opens where it would.
    }
    if (!chooser.ChooseFolder(chosen) || !chosen.IsValid())
      return;
  }
  const KelvraNodeRef folder = KelvraCore::KelvraNode::GetNode(chosen.Path(), CString());
  BrowserNodeAdapter* adapter = GetNodeAdapter();
  PApplication* app = PApplication::Get();
  if (!folder || app == nullptr || adapter->GetSelection(false).empty())
    return;
  app->SetClipboard(adapter->GetSelection(true), mode);
  app->AddRecentFolder(*folder);
  folder->RequestInfoset(KelvraCore::kItemInfoset, KelvraCore::kPriorityNormal, KelvraCore::kLevelUnlimited);
  WindowCommands().PasteInto(*this, folder);
  ChosenFolder() = chosen.Path();
}

bool BrowserWindow::HandleDataCommand(const Tarvo::CCommandMessage& msg) {
  const CObjID id = msg.ID();
  BrowserNodeAdapter* adapter = GetNodeAdapter();
  PApplication* app = PApplication::Get();
  CommandIDPairs pairs;
  const auto parse = [&](const char* prefix) {
    return ParseCommandID(id, CString(prefix), pairs);
  };
  if (parse("MoveTo") || parse("CopyTo")) {
    const bool move = IsCommandID(id, CString("MoveTo"));
    if (adapter->GetSelection(false).empty() || app == nullptr)
      return false;
    app->SetClipboard(adapter->GetSelection(true), move ? 2 : 1);
    return CopyOrMoveToPath(ValueAt(pairs, 0));
  }
  if (parse("PublishTo")) {
    if (adapter->GetSelection(false).empty())
      return false;
    fUserClicked = true;
    return PublishSelection(ValueAt(pairs, 0), ValueAt(pairs, 1), ValueAt(pairs, 2));
  }
  if (parse("Workspace")) {
    if (fDisplayMode != kDisplayFull || pairs.empty())
      return false;
    ApplyWorkspace(ValueAt(pairs, 0));
    return true;
  }
  if (parse("QuickSearch")) {
    if (pairs.empty())
      return false;
    fQuickSearchField = ValueAt(pairs, 0);
    if (PPreferences* prefs = GetPreferences())
      prefs->SetString(CString("QuickSearchMenuItem"), fQuickSearchField);
    return true;
  }
  if (parse("QuickSearchRecent")) {
    if (pairs.empty())
      return false;
    // The chosen text goes into the field and is searched for.
    if (auto* field = dynamic_cast<Tarvo::CEditString*>(
            FindChildPane(CObjID("Kelvra/BrowserWindow/QuickSearchEditString"), true)))
      field->SetString(ValueAt(pairs, 0), false, true);
    fQuickSearchText = ValueAt(pairs, 0);
    RunQuickSearch();
    return true;
  }
  if (parse("SortMenu")) {
    adapter->SetSortCriterionByKey(ValueAt(pairs, 1), adapter->IsSortReversed(), false);
    return true;
  }
  return false;
}

// The operations only commands start ---------------------------------------------------

void BrowserWindow::ToggleSidePanels(bool shift) {
  const bool left = IsLeftSideOpen();
  const bool right = IsRightSideOpen();
  PPreferences* prefs = GetPreferences();
  const bool animated = prefs != nullptr && prefs->GetAnimateWindowUI();
  const auto toggle = [&](bool rightSide) {
    SetSideColumnOpen(!(rightSide ? IsRightSideOpen() : IsLeftSideOpen()), animated, rightSide);
  };
  if (shift) {
    if (left == right) {
      toggle(false);
      toggle(true);
    } else {
      toggle(right);
    }
    return;
  }
  if (!fSideToggleMemory.IsEmpty()) {
    const std::string memory = fSideToggleMemory.UTF8String();
    if (memory == "left" || memory == "both")
      toggle(false);
    if (memory == "right" || memory == "both")
      toggle(true);
    fSideToggleMemory = CString();
    return;
  }
  if (left == right) {
    toggle(false);
    toggle(true);
    fSideToggleMemory = CString("both");
  } else {
    toggle(right);
    fSideToggleMemory = CString(right ? "right" : "left");
  }
}

void BrowserWindow::RotateSelection(int32_t angle) {
  const NodeList& selection = GetNodeAdapter()->GetSelection(false);
  if (selection.empty())
    return;
  NodeList nodes;
  for (const KelvraNodeRef& node : selection)
    if (Can(node, KelvraCore::kContentCanRotate) && Descriptor(node, KelvraCore::kItemNoWritePermission) == kNo)
      nodes.push_back(node);
  WindowCommands().RotateNodes(*this, nodes, angle);
}

void BrowserWindow::EjectNodes(bool currentFolderFirst) {
  const KelvraNodeRef folder = fDocument != nullptr ? fDocument->GetLeaf() : KelvraNodeRef();
  if (currentFolderFirst && Can(folder, KelvraCore::kItemCanEject)) {
    if (KelvraCore::OperatorRef op = folder->Eject(KelvraCore::CallbackRef(), 0, false, CString())) {
      if (KelvraNodeRef computer = KelvraCore::KelvraNode::GetComputerNode())
        fDocument->NavigateTo(computer, false);
      StartOperator(op, this);
      return;
    }
  }
  const NodeList selection = GetNodeAdapter()->GetSelection(false);
  for (const KelvraNodeRef& node : selection)
    if (Can(node, KelvraCore::kItemCanEject))
      if (KelvraCore::OperatorRef op = node->Eject(KelvraCore::CallbackRef(), 0, false, CString()))
        StartOperator(op, this);
}

void BrowserWindow::OpenNewWindow() {
  PApplication* app = PApplication::Get();
  if (app == nullptr)
    return;
  const KelvraNodeRef folder = fDocument != nullptr ? fDocument->GetLeaf() : KelvraNodeRef();
  if (app->CountBrowserDocuments() > 0) {
    // Made like the current document, this one, and registered.
    app->SetCurrentDocument(fDocument);
    app->NewBrowserDocument(folder ? folder->GetURI() : CString(), true);
    return;
  }
  KelvraCore::SearchSpecification search;
  CString text;
  if (folder && folder->IsAssortment() && folder->GetSearchDetails(search, text))
    if (KelvraNodeRef home = KelvraCore::KelvraNode::GetHomeNode())
      app->NewBrowserDocument(home->GetURI(), false);
}

void BrowserWindow::MakeThumbnails(bool quick) {
  BrowserNodeAdapter* adapter = GetNodeAdapter();
  bool first = true;
  const NodeList nodes = adapter->GetSelection(true);
  for (const KelvraNodeRef& node : nodes) {
    if (!node)
      continue;
    const uint8_t hq = Descriptor(node, kHasHighQualityThumbnail);
    if (!quick) {
      if (hq == kYes)
        continue;
      node->RequestInfoset(KelvraCore::kThumbnailInfoset, KelvraCore::kPriorityNormal, KelvraCore::kLevelUnlimited);
      if (first)
        node->RequestInfoset(KelvraCore::kPreviewInfoset, KelvraCore::kPriorityNormal, KelvraCore::kLevelUnlimited);
      first = false;
      adapter->ReleaseCellImage(node);
    } else {
      if (hq == kNo)
        continue;
      node->RequestInfoset(KelvraCore::kThumbnailInfoset, KelvraCore::kPriorityNormal, KelvraCore::kLevelGuaranteedLow);
      if (Can(node, KelvraCore::kContentCanGetQuickPreview)) {
        node->RequestInfoset(KelvraCore::kPreviewInfoset, first ? KelvraCore::kPriorityNormal : KelvraCore::kPriorityLow, KelvraCore::kLevelGuaranteedLow);
        first = false;
        adapter->ReleaseCellImage(node);
      }
    }
  }
  adapter->UpdateView();
}

bool BrowserWindow::ShowFullScreenPreview(bool detach, bool option1, bool option2, bool option3,
                                          bool option4, bool option5) {
  BrowserNodeAdapter* adapter = GetNodeAdapter();
  NodeList items = adapter->GetSelection(false);
  bool leaf = false;
  for (const KelvraNodeRef& node : items)
    if (node && !node->IsContainer()) {
      leaf = true;
      break;
    }
  if (!leaf)
    return true;
  KelvraNodeRef start;
  bool single = false;
  if (items.size() == 1) {
    start = items.front();
    items.clear();
    adapter->GetAllNodes(items);
    single = true;
  } else {
    start = items.front();
  }
  if (detach)
    SetFloating(false);
  const bool options[5] = {option1, option2, option3, option4, option5};
  return WindowCommands().OpenFullScreenPreview(*this, items, start, single, options);
}

bool BrowserWindow::ShowLinkedFiles() {
  const KelvraNodeRef focus = GetFocusNode();
  if (!focus || fDocument == nullptr)
    return false;
  KelvraNodeRef linked = KelvraCore::KelvraNode::GetNode(CString::FromUTF8("kelvra:link:" + focus->GetURI().UTF8String()));
  if (!linked)
    return false;
  linked->RequestInfoset(KelvraCore::kQuickMetadataInfoset, KelvraCore::kPriorityNormal, KelvraCore::kLevelUnlimited);
  fDocument->NavigateTo(linked, false);
  return true;
}

bool BrowserWindow::PublishSelection(const CString& preset, const CString& service,
                                     const CString& type) {
  NodeList nodes;
  for (const KelvraNodeRef& node : GetNodeAdapter()->GetSelection(false))
    if (Can(node, KelvraCore::kContentCanGetFullSize) || Can(node, KelvraCore::kContentCanGetPreview))
      nodes.push_back(node);
  if (!nodes.empty())
    WindowCommands().PublishNodes(*this, preset, service, type, nodes);
  return true;
}

void BrowserWindow::CloseSearch() {
  if (!fWatchedNode || fDocument == nullptr)
    return;
  KelvraCore::SearchSpecification search;
  CString target;
  if (!fWatchedNode->GetSearchDetails(search, target))
    return;
  BrowserNodeAdapter* adapter = GetNodeAdapter();
  const NodeList selected = adapter->GetSelection(false);
  KelvraNodeRef destination;
  if (!selected.empty() && selected.front())
    destination = selected.front()->GetParent();
  if (!destination && target.NotEmpty())
    destination = KelvraCore::KelvraNode::GetNode(target);
  if (!destination)
    for (const CString& scope : search.scopeSpecifiers)
      if (scope.UTF8String().find(':') != std::string::npos)
        if ((destination = KelvraCore::KelvraNode::GetNode(scope)))
          break;
  if (!destination)
    return;
  fDocument->SetPath(NodeList{destination}, false);
  adapter->RevealNewNodes(selected);
}

bool BrowserWindow::RunCommandDOperation() {
  if (gCommandDBusy)
    return true;
  gCommandDBusy = true;
  struct Clear {
    ~Clear() { gCommandDBusy = false; }
  } clear;
  PPreferences* prefs = GetPreferences();
  int32_t choice = 0;
  if (prefs != nullptr)
    prefs->GetLong(CString("DNSACommandDOperation"), choice);
  if (choice == 0) {
    choice = WindowCommands().AskCommandDOperation(*this);
    if (choice != 0 && prefs != nullptr)
      prefs->SetLong(CString("DNSACommandDOperation"), choice);
  }
  BrowserNodeAdapter* adapter = GetNodeAdapter();
  switch (choice) {
  case 1: return DuplicateInPlace(*this, adapter->GetSelection(true));
  case 2: {
    Tarvo::CCommandMessage none(Tarvo::kCmnd_SelectNone.ID());
    adapter->HandleCommand(none);
    fUserClicked = true;
    break;
  }
  case 3:
    if (KelvraNodeRef desktop = KelvraCore::KelvraNode::GetDesktopNode())
      if (desktop->Exists() && fDocument != nullptr)
        fDocument->SetPath(NodeList{desktop}, false);
    break;
  default: break;
  }
  return true;
}

} // namespace KelvraUI

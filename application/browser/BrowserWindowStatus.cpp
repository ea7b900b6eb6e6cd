//===- application/browser/BrowserWindowStatus.cpp - Selection follow-up ---===//
//
// The status text at the window's foot, the one-shot window timer after
// selection changes, the tool buttons that depend on the selection, the
// selection tests of the menus and the three view flags.
//
//===----------------------------------------------------------------------===//
#include "application/browser/BrowserWindow.h"

#include "application/browser/StatusBarFrame.h"

#include "application/browser/BrowserController.h"
#include "application/browser/BrowserDocument.h"
#include "application/shell/SortCriteria.h"
#include "application/shell/SynchronizedWindows.h"
#include "core/extensions/ExtensionTypes.h"
#include "core/nodes/InfosetValue.h"
#include "application/browser/PBrowserTabHub.h"
#include "application/browser/WindowCommandServices.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/shell/PPreferences.h"
#include "application/shell/UILanguage.h"
#include "core/metadata/NumberFormatters.h"
#include "core/nodes/cache/CacheElement.h"
#include "core/nodes/cache/CacheRelay.h"
#include "core/nodes/cache/InfosetKinds.h"
#include "core/nodes/cache/KelvraNode.h"
#include "framework/controls/CStaticText.h"
#include "framework/menus/CMenuItem.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CTimer.h"
#include "framework/views/CFramePane.h"

namespace KelvraUI {
namespace {

using KelvraCore::KelvraNodeRef;
using Tarvo::CObjID;
using Tarvo::CString;

CString StatusText(const char* key) {
  CString text(key);
  text.ConvertZString();
  return text;
}

CString Decimal(long n) { return CString::FromUTF8(std::to_string(n)); }

/// The key's text with ^1 as the count.
CString Counted(const char* key, long count) {
  return FormatCountString(StatusText(key), 1, count);
}

CString Filled(const char* key, const std::vector<CString>& values) {
  CString text = StatusText(key);
  for (size_t i = 0; i < values.size(); ++i)
    text.ReplaceHatParam(static_cast<unsigned long>(i + 1), values[i]);
  return text;
}

constexpr uint8_t kYes = 1;

bool Rotatable(const KelvraNodeRef& node) {
  return node && node->TestCapability(KelvraCore::kContentCanRotate, KelvraCore::CallbackRef()) == kYes &&
         node->TestDescriptor(KelvraCore::kItemNoWritePermission, KelvraCore::CallbackRef()) == 0;
}

} // namespace

// Status text --------------------------------------------------------------------------------

CString BrowserWindow::ComposeStatusText(bool& busy) const {
  busy = false;
  BrowserNodeAdapter* adapter = GetNodeAdapter();
  if (adapter == nullptr)
    return CString();
  if (KelvraCore::GetCacheRelay().IsCacheVolumeFull())
    return StatusText("$$$/Kelvra/BrowserWindow/StatusBar/LowDiskspaceTips=Disk space is low. "
                      "Thumbnails and previews will not be generated or cached to disk.");

  CString text;
  const BrowserController* controller = fDocument != nullptr ? fDocument->GetController() : nullptr;
  const bool counting = !(fScanning || (controller != nullptr && controller->IsUpdating()));
  if (!counting) {
    busy = true;
  } else {
    const int32_t items = adapter->GetItemCount();
    if (items == 0)
      text = StatusText("$$$/Kelvra/BrowserWindow/StatusBar/NoItems=No items");
    else if (items == 1)
      text = StatusText("$$$/Kelvra/BrowserWindow/StatusBar/OneItem=1 item");
    else
      text = Counted("$$$/Kelvra/BrowserWindow/StatusBar/ManyItems=^1 items", items);

    CString selected;
    uint64_t bytes = 0;
    CString locatedIn;
    int32_t count = 0;
    if (items > 0) {
      count = adapter->GetSelectionCount();
      if (count > 0) {
        for (const KelvraNodeRef& node : adapter->GetSelection(false))
          if (node && !node->IsContainer() && !node->IsAssortment())
            bytes += node->GetSize(KelvraCore::CallbackRef());
        const char* key =
            count == 1   ? "$$$/Kelvra/BrowserWindow/StatusBar/OneSelected=^1 selected"
            : count == 2 ? "$$$/Kelvra/BrowserWindow/StatusBar/TwoSelected=^1 selected"
                         : "$$$/Kelvra/BrowserWindow/StatusBar/ManySelected=^1 selected";
        selected = Filled(key, {Decimal(count)});
      }
      if (count == 1 && fWatchedNode && fWatchedNode->IsAssortment())
        if (KelvraNodeRef first = adapter->GetFirstSelectedNode())
          if (KelvraNodeRef parent = first->GetParent())
            locatedIn = Filled("$$$/Kelvra/BrowserWindow/StatusBar/LocatedIn=Located In ^1",
                               {parent->GetFilePath()});
    }
    const int32_t hidden = adapter->GetHiddenItemCount();
    CString hiddenText;
    if (hidden == 1)
      hiddenText = StatusText("$$$/Kelvra/BrowserWindow/StatusBar/OneHidden=1 hidden");
    else if (hidden > 1)
      hiddenText = Filled("$$$/Kelvra/BrowserWindow/StatusBar/ManyHidden=^1 hidden",
                          {Decimal(hidden)});

    const CString itemsText = text;
    const CString size = bytes != 0 ? KelvraCore::FormatFileSize(bytes) : CString();
    if (hiddenText.IsEmpty()) {
      if (!selected.IsEmpty())
        text = bytes != 0
                   ? Filled("$$$/Kelvra/BrowserWindow/StatusBar/SelectedItemsPlusSize=^1, ^2 - ^3",
                            {itemsText, selected, size})
                   : Filled("$$$/Kelvra/BrowserWindow/StatusBar/SelectedItems=^1, ^2",
                            {itemsText, selected});
    } else if (selected.IsEmpty()) {
      text = Filled("$$$/Kelvra/BrowserWindow/StatusBar/ItemsHidden=^1, ^2",
                    {itemsText, hiddenText});
    } else {
      text = bytes != 0 ? Filled("$$$/Kelvra/BrowserWindow/StatusBar/"
                                 "ItemsHiddenSelectedPlusSize=^1, ^2, ^3 - ^4",
                                 {itemsText, hiddenText, selected, size})
                        : Filled("$$$/Kelvra/BrowserWindow/StatusBar/ItemsHiddenSelected=^1, ^2, ^3",
                                 {itemsText, hiddenText, selected});
    }
    if (!locatedIn.IsEmpty())
      text = locatedIn;
  }

  const CString activity = adapter->GetStatusText();
  if (!activity.IsEmpty()) {
    busy = true;
    if (!adapter->GetStatusFlag())
      text = text.IsEmpty()
                 ? activity
                 : Filled("$$$/Kelvra/BrowserWindow/StatusBar/BackgroundActivity=^1 (^2)",
                          {text, activity});
  }
  const CString typed = adapter->GetTypedText();
  if (!typed.IsEmpty())
    text.Append(Filled(
        "$$$/Kelvra/BrowserWindow/StatusBar/KeystrokeSearch= - Selecting item containing '^1'",
        {typed}));
  return text;
}

void BrowserWindow::UpdateStatusText(bool redrawNow) {
  BrowserNodeAdapter* adapter = GetNodeAdapter();
  if (adapter == nullptr)
    return;
  bool busy = false;
  const CString text = ComposeStatusText(busy);
  fBusyShown = busy;
  Tarvo::CStaticText* status = GetStatusTextView();
  if (status != nullptr) {
    Tarvo::CRectL frame;
    status->GetEnclosureView(frame);
    status->SetText(text, false);
    frame.right = frame.left + status->GetDefaultSize().x;
    status->SetEnclosureView(frame);
  }
  if (StatusBarFrame* frame = GetStatusBarFrame())
    busy ? frame->StartBusy() : frame->StopBusy();
  if (Tarvo::CFramePane* bar = GetStatusBar())
    bar->AdjustView(Tarvo::CRectL());
  if (status != nullptr)
    status->RedrawAll(redrawNow);
}

// Selection follow-up --------------------------------------------------------------------------

void BrowserWindow::NotifySelectionChanged(bool force, bool delayed) {
  BrowserNodeAdapter* adapter = GetNodeAdapter();
  // The pane may still report while the window is taken down.
  if (adapter == nullptr || !fTimer || (!force && !adapter->IsSelectionDirty()))
    return;
  if (fWindowGroup != nullptr)
    for (BrowserWindow* other : fWindowGroup->Members())
      if (other != this)
        other->GetNodeAdapter()->RevealNewNodes(adapter->GetSelection(false));
  UpdatePreviewForSelection(delayed, false);
  fTimer->ResetTime();
  fTimer->SetPeriod(Tarvo::CSystemTime(delayed ? 0.5 : 0.01));
  fTimer->StartTicking();
}

void BrowserWindow::WindowTimerProc(Tarvo::CTimer&, const Tarvo::CSystemTime&,
                                    const Tarvo::CSystemTime&, void* data) {
  static_cast<BrowserWindow*>(data)->OnWindowTimer();
}

void BrowserWindow::OnWindowTimer() {
  UpdateStatusText(true);
  UpdateToolButtons();
  if (PBrowserTabHub* hub = GetTabHub())
    for (unsigned long i = 0; i < hub->PanelCount(); ++i)
      if (auto* panel = dynamic_cast<PBrowserTabPanel*>(hub->GetPanel(i)))
        panel->FollowSelection(*this);
  GetNodeAdapter()->InvalidateMenus();
  fTimer->ResetTime();
  fTimer->StopTicking();
}

void BrowserWindow::UpdatePreviewForSelection(bool late, bool force) {
  BrowserNodeAdapter* adapter = GetNodeAdapter();
  if (adapter == nullptr)
    return;
  const bool shown = WindowCommands().FeedPreviewPanel(*this, late, force);
  if (adapter->GetSelectionCount() != 1 || !shown || late)
    return;
  PBrowserTabHub* hub = GetTabHub();
  PBrowserTabPanel* panel = hub != nullptr ? hub->FindPanel(CString("cinemaPreviewTab")) : nullptr;
  if (panel == nullptr || !panel->IsShown())
    return;
  // The neighbours' previews are made while this one is looked at: the
  // next first, then the previous.
  const KelvraNodeRef focus = adapter->GetFocusNode() ? adapter->GetFocusNode() : adapter->GetFirstSelectedNode();
  if (!focus)
    return;
  PPreferences* prefs = GetPreferences();
  const bool draft = prefs != nullptr && prefs->GetThumbnailQuality() == CString("draft");
  for (const KelvraNodeRef& neighbour : {adapter->GetNextNode(focus), adapter->GetPreviousNode(focus)}) {
    if (!neighbour)
      continue;
    const KelvraCore::InfosetRef preview =
        neighbour->GetCacheElement()->GetInfoset(KelvraCore::kPreviewInfoset, CString(), CString());
    if (preview && preview->GetStatus() == KelvraCore::kStatusGood)
      continue;
    int32_t level = preview ? preview->GetRequestedLevel() : 0;
    if (level == 0)
      level = draft ? KelvraCore::kLevelLowEvenIfLowQuality : KelvraCore::kLevelUnlimited;
    neighbour->RequestInfoset(KelvraCore::kPreviewInfoset, KelvraCore::kPriorityLow, static_cast<KelvraCore::InfosetRequestLevel>(level));
  }
}

// Tool buttons and selection tests ------------------------------------------------------------

void BrowserWindow::UpdateToolButtons() {
  BrowserNodeAdapter* adapter = GetNodeAdapter();
  if (adapter == nullptr)
    return;
  SetButtonAble(CObjID("Kelvra/BrowserWindow/OpenInGloamButton"),
                fContentMode != kContentWeb && CanOpenSelectionInGloam());
  bool rotatable = false, deletable = false;
  for (const KelvraNodeRef& node : adapter->GetSelection(false)) {
    if (!node)
      continue;
    if (!rotatable && Rotatable(node))
      rotatable = true;
    if (!deletable && node->TestCapability(KelvraCore::kItemCanDelete, KelvraCore::CallbackRef()) == kYes)
      deletable = true;
    if (rotatable && deletable)
      break;
  }
  SetButtonAble(CObjID("Kelvra/BrowserWindow/CWButton"), rotatable);
  SetButtonAble(CObjID("Kelvra/BrowserWindow/CCWButton"), rotatable);
  SetButtonAble(CObjID("Kelvra/BrowserWindow/TrashButton"), deletable);
  KelvraNodeRef folder = fDocument != nullptr ? fDocument->GetLeaf() : KelvraNodeRef();
  SetButtonAble(CObjID("Kelvra/BrowserWindow/NewFolderButton"),
                folder && folder->Exists() &&
                    folder->TestCapability(KelvraCore::kItemCanCreateNewContainer, KelvraCore::CallbackRef()) ==
                        kYes);
  SetButtonAble(CObjID("Kelvra/BrowserWindow/CompactButton"), fContentMode == kContentThumbnails);
  SetButtonAble(CObjID("Kelvra/BrowserWindow/UltraCompactButton"), fContentMode == kContentThumbnails);
}

bool BrowserWindow::SelectionCanRotate() const {
  BrowserNodeAdapter* adapter = GetNodeAdapter();
  if (adapter == nullptr)
    return false;
  for (const KelvraNodeRef& node : adapter->GetSelection(false))
    if (Rotatable(node))
      return true;
  return false;
}

bool BrowserWindow::CanOpenSelectionInGloam() const {
  BrowserNodeAdapter* adapter = GetNodeAdapter();
  return adapter != nullptr && adapter->CanApplyDevelopSettings();
}

bool BrowserWindow::CanCopyGloamSettings() const {
  BrowserNodeAdapter* adapter = GetNodeAdapter();
  return adapter != nullptr && adapter->CanCopyDevelopSettings();
}

bool BrowserWindow::SelectionHasLinkedFiles() const {
  BrowserNodeAdapter* adapter = GetNodeAdapter();
  return adapter != nullptr && adapter->HasIngredients();
}

bool BrowserWindow::UpdateBatchRenameItem(Tarvo::CMenuMessage& msg) const {
  bool file = false, url = false;
  if (fContentMode == kContentThumbnails)
    for (const KelvraNodeRef& node : GetNodeAdapter()->GetSelection(false)) {
      if (!node)
        continue;
      file = file || !node->IsContainer();
      url = url || node->TestCapability(KelvraCore::kItemCanGetFileUrl, KelvraCore::CallbackRef()) == kYes;
    }
  msg.SetEnabled(file && url);
  return true;
}

// View flags ---------------------------------------------------------------------------------------

void BrowserWindow::SetShowHiddenFiles(bool on) {
  if (fShowHiddenFiles == on)
    return;
  fShowHiddenFiles = on;
  RefilterItems();
}

void BrowserWindow::SetShowRejectFiles(bool on) {
  if (fShowRejectFiles == on)
    return;
  fShowRejectFiles = on;
  RefilterItems();
}

void BrowserWindow::RefilterItems() {
  BrowserNodeAdapter* adapter = GetNodeAdapter();
  adapter->SetFilterRecordingForced(true);
  ApplyViewFlags();
  adapter->SetFilterRecordingForced(false);
  adapter->RefreshItems();
  UpdateStatusText(false);
}

void BrowserWindow::SetShowFolders(bool on) {
  if (fShowFolders == on)
    return;
  fShowFolders = on;
  ApplyViewFlags();
  GetNodeAdapter()->RefreshItems();
  UpdateStatusText(false);
}

void BrowserWindow::ApplyViewFlags() {
  if (fDocument != nullptr && !fShowHiddenFiles) {
    KelvraNodeRef folder = fDocument->GetLeaf();
    if (folder && folder->Exists() && folder->IsHidden())
      fDocument->NavigateToNode(KelvraCore::KelvraNode::GetDesktopNode());
  }
  GetNodeAdapter()->RebuildContent();
}

} // namespace KelvraUI

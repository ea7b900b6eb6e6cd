//===- application/browser/WindowSelectionRelay.cpp - After the selection ===//
//
// What follows a change of the window's selection: the grouped windows
// reveal it, the Preview panel shows it (its neighbours' previews asked
// for), and once the one-shot timer fires the status text, the tool
// buttons, the panels that follow the selection and the menus.
//
//===----------------------------------------------------------------------===//
#include "application/browser/WindowSelectionRelay.h"

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/PBrowserTabHub.h"
#include "application/browser/WindowCommandServices.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/shell/PPreferences.h"
#include "application/shell/SynchronizedWindows.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/KelvraNode.h"
#include "framework/menus/CMenuItem.h"
#include "framework/runtime/CTimer.h"

namespace KelvraUI {
namespace {

using KelvraCore::KelvraNodeRef;
using Tarvo::CObjID;
using Tarvo::CString;

// Capability answers are compared with exactly this value, so any other answer counts as no.
constexpr uint8_t kRelayYes = 1;

// The node must be able to rotate its content and must not be marked as lacking write permission.
// Null gives false. The rotate buttons and SelectionCanRotate share this test, so they agree.
bool RotatableNode(const KelvraNodeRef& node) {
  return node && node->TestCapability(KelvraCore::kContentCanRotate, KelvraCore::CallbackRef()) == kRelayYes &&
         node->TestDescriptor(KelvraCore::kItemNoWritePermission, KelvraCore::CallbackRef()) == 0;
}

} // namespace

// The timer gets this object as its callback data, so the relay must stay at its address for as
// long as the timer lives. It is not started here; NotifySelectionChanged does that.
WindowSelectionRelay::WindowSelectionRelay(BrowserWindow& window)
    : fWindow(window),
      fTimer(std::make_unique<Tarvo::CTimer>(Tarvo::CSystemTime(0.01), &TimerProc, this, &window)) {}
WindowSelectionRelay::~WindowSelectionRelay() = default;

// Once the timer is released, NotifySelectionChanged returns at its first test, so late reports
// from the pane have no effect.
void WindowSelectionRelay::ReleaseTimer() { fTimer.reset(); }

// Selection follow-up --------------------------------------------------------------------------

void WindowSelectionRelay::NotifySelectionChanged(bool force, bool delayed) {
  // Without force, a selection that is not marked dirty is ignored. Grouped windows and the
  // preview are served at once; the status text, buttons, panels and menus wait for the timer.
  BrowserNodeAdapter* adapter = fWindow.GetNodeAdapter();
  // The pane may still report while the window is taken down.
  if (adapter == nullptr || !fTimer || (!force && !adapter->IsSelectionDirty()))
    return;
  if (SynchronizedWindowGroup* group = fWindow.GetWindowGroup())
    for (BrowserWindow* other : group->Members())
      if (other != &fWindow)
        other->GetNodeAdapter()->RevealNewNodes(adapter->GetSelection(false));
  UpdatePreviewForSelection(delayed, false);
  // The timer is reset with each notification before it is started, and the latest call decides
  // the period: 0.5 when delayed, otherwise 0.01.
  fTimer->ResetTime();
  fTimer->SetPeriod(Tarvo::CSystemTime(delayed ? 0.5 : 0.01));
  fTimer->StartTicking();
}

// Static, as the timer takes a plain function; data is the relay pointer handed over in the
// constructor.
void WindowSelectionRelay::TimerProc(Tarvo::CTimer&, const Tarvo::CSystemTime&,
                                    const Tarvo::CSystemTime&, void* data) {
  static_cast<WindowSelectionRelay*>(data)->OnWindowTimer();
}

void WindowSelectionRelay::OnWindowTimer() {
  fWindow.UpdateStatusText(true);
  UpdateToolButtons();
  if (PBrowserTabHub* hub = fWindow.GetTabHub())
    for (unsigned long i = 0; i < hub->PanelCount(); ++i)
      if (auto* panel = dynamic_cast<PBrowserTabPanel*>(hub->GetPanel(i)))
        panel->FollowSelection(fWindow);
  fWindow.GetNodeAdapter()->InvalidateMenus();
  fTimer->ResetTime();
  // Stopping the timer here is what makes it one-shot. It would otherwise go on repeating the
  // whole follow-up until the next selection change.
  fTimer->StopTicking();
}

// Feeds the Preview panel for a selection of any size, then asks for the neighbours' previews only
// when exactly one item is selected, the panel took it and the call is not a late one.
void WindowSelectionRelay::UpdatePreviewForSelection(bool late, bool force) {
  BrowserNodeAdapter* adapter = fWindow.GetNodeAdapter();
  if (adapter == nullptr)
    return;
  const bool shown = fWindow.WindowCommands().FeedPreviewPanel(fWindow, late, force);
  if (adapter->GetSelectionCount() != 1 || !shown || late)
    return;
  PBrowserTabHub* hub = fWindow.GetTabHub();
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
  // At either end of the list one neighbour is null and is skipped.
  for (const KelvraNodeRef& neighbour : {adapter->GetNextNode(focus), adapter->GetPreviousNode(focus)}) {
    if (!neighbour)
      continue;
    const KelvraCore::InfosetRef preview =
        neighbour->GetCacheElement()->GetInfoset(KelvraCore::kPreviewInfoset, CString(), CString());
    // A finished preview is not requested again. One that exists in another state is, at the level
    // it was requested with before.
    if (preview && preview->GetStatus() == KelvraCore::kStatusGood)
      continue;
    int32_t level = preview ? preview->GetRequestedLevel() : 0;
    // Only a neighbour with no earlier level takes it from the thumbnail quality: the low level
    // for "draft", unlimited otherwise, also when there are no preferences.
    if (level == 0)
      level = draft ? KelvraCore::kLevelLowEvenIfLowQuality : KelvraCore::kLevelUnlimited;
    // Low priority, because these previews are made ahead of need.
    neighbour->RequestInfoset(KelvraCore::kPreviewInfoset, KelvraCore::kPriorityLow, static_cast<KelvraCore::InfosetRequestLevel>(level));
  }
}

// Tool buttons and selection tests ------------------------------------------------------------

void WindowSelectionRelay::UpdateToolButtons() {
  BrowserNodeAdapter* adapter = fWindow.GetNodeAdapter();
  if (adapter == nullptr)
    return;
  fWindow.SetButtonAble(CObjID("Kelvra/BrowserWindow/OpenInGloamButton"),
                fWindow.GetContentMode() != kContentWeb && CanOpenSelectionInGloam());
  // One suitable node is enough to enable a button. With three nodes selected, of which the first
  // can be deleted and the second rotated, both flags are set after the second and the third is
  // not tested.
  bool rotatable = false, deletable = false;
  for (const KelvraNodeRef& node : adapter->GetSelection(false)) {
    if (!node)
      continue;
    if (!rotatable && RotatableNode(node))
      rotatable = true;
    if (!deletable && node->TestCapability(KelvraCore::kItemCanDelete, KelvraCore::CallbackRef()) == kRelayYes)
      deletable = true;
    if (rotatable && deletable)
      break;
  }
  fWindow.SetButtonAble(CObjID("Kelvra/BrowserWindow/CWButton"), rotatable);
  fWindow.SetButtonAble(CObjID("Kelvra/BrowserWindow/CCWButton"), rotatable);
  fWindow.SetButtonAble(CObjID("Kelvra/BrowserWindow/TrashButton"), deletable);
  BrowserDocument* const document = fWindow.GetDocument();
  // New Folder depends on the document's leaf, not on the selection: the folder must exist and
  // allow new containers. Without a document the button is disabled.
  KelvraNodeRef folder = document != nullptr ? document->GetLeaf() : KelvraNodeRef();
  fWindow.SetButtonAble(CObjID("Kelvra/BrowserWindow/NewFolderButton"),
                folder && folder->Exists() &&
                    folder->TestCapability(KelvraCore::kItemCanCreateNewContainer, KelvraCore::CallbackRef()) ==
                        kRelayYes);
  // Both compact buttons work only in the thumbnails mode.
  fWindow.SetButtonAble(CObjID("Kelvra/BrowserWindow/CompactButton"), fWindow.GetContentMode() == kContentThumbnails);
  fWindow.SetButtonAble(CObjID("Kelvra/BrowserWindow/UltraCompactButton"), fWindow.GetContentMode() == kContentThumbnails);
}

// Stops at the first node that can be rotated; an empty selection or no adapter gives false.
bool WindowSelectionRelay::SelectionCanRotate() const {
  BrowserNodeAdapter* adapter = fWindow.GetNodeAdapter();
  if (adapter == nullptr)
    return false;
  for (const KelvraNodeRef& node : adapter->GetSelection(false))
    if (RotatableNode(node))
      return true;
  return false;
}

bool WindowSelectionRelay::CanOpenSelectionInGloam() const {
  BrowserNodeAdapter* adapter = fWindow.GetNodeAdapter();
  return adapter != nullptr && adapter->CanApplyDevelopSettings();
}

bool WindowSelectionRelay::CanCopyGloamSettings() const {
  BrowserNodeAdapter* adapter = fWindow.GetNodeAdapter();
  return adapter != nullptr && adapter->CanCopyDevelopSettings();
}

bool WindowSelectionRelay::SelectionHasLinkedFiles() const {
  BrowserNodeAdapter* adapter = fWindow.GetNodeAdapter();
  return adapter != nullptr && adapter->HasIngredients();
}

// Enabled in the thumbnails mode only, when the selection holds at least one node that is not a
// container and at least one that can give a file URL. The two conditions are collected over the
// whole selection. Returns true even when the item is disabled.
bool WindowSelectionRelay::UpdateBatchRenameItem(Tarvo::CMenuMessage& msg) const {
  bool file = false, url = false;
  if (fWindow.GetContentMode() == kContentThumbnails)
    for (const KelvraNodeRef& node : fWindow.GetNodeAdapter()->GetSelection(false)) {
      if (!node)
        continue;
      file = file || !node->IsContainer();
      url = url || node->TestCapability(KelvraCore::kItemCanGetFileUrl, KelvraCore::CallbackRef()) == kRelayYes;
    }
  msg.SetEnabled(file && url);
  return true;
}

} // namespace KelvraUI

//===- application/browser/BrowserWindowScan.cpp - Watched node and scan --===//
//
// The window watches one node, the container its document shows, and hands
// it to the content source it gave its pane: the pane lists its content
// there (the children the cache knows at once in one batch), subscribed
// with the window's callback, so the rest arrive as node messages, posted
// by the core's threads and handled here on the main thread, which pass
// the children's changes to the source, until a notice says the list is
// complete. The window keeps the scan's state as the source reports the
// listing's start. The same message handler takes the window's
// preference notices and browser messages.
//
// Main thread only; the core's callback merely posts messages.
//
//===----------------------------------------------------------------------===//
#include "application/browser/DynamicMenus.h"
#include "application/browser/BrowserMessage.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/PathBar.h"

#include "application/browser/BrowserController.h"
#include "application/browser/BrowserDocument.h"
#include "application/browser/HandleCommandMessage.h"
#include "application/browser/HandleOpenRequest.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/content/KelvraTaskStack.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/DocumentHost.h"
#include "application/shell/FavoritesServices.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "application/shell/SynchronizedWindows.h"
#include <boost/make_shared.hpp>

#include "core/nodes/Infoset.h"
#include "core/nodes/MessageData.h"
#include "core/cache/KelvraNode.h"
#include "core/query/SearchSpecification.h"
#include "core/services/RenditionHelpers.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CProcessEvent.h"
#include "framework/runtime/CTask.h"
#include "framework/runtime/KelvraLog.h"
#include "application/browser/WindowHangers.h"
#include "application/browser/WindowSidePanels.h"

namespace KelvraUI {
namespace {

using KelvraCore::KelvraNodeRef;
using Tarvo::CString;

constexpr KelvraCore::InfosetKind kWatchedItemInfoset = KelvraCore::kItemInfoset;
constexpr KelvraCore::InfosetKind kWatchedChildrenInfoset = KelvraCore::kChildrenInfoset;
constexpr KelvraCore::InfosetRequestPriority kScanPriority = KelvraCore::kPriorityNormal;
constexpr KelvraCore::InfosetRequestLevel kScanLevel = KelvraCore::kLevelUnlimited;
constexpr int32_t kCanMakeFolderInWatched = 0x2;
/// The immediate descriptor of files linked into a document.
constexpr int32_t kHasLinkedFiles = 0x1000000;

/// A node notice with the node that relayed it, read while the relay
/// called the window (the notice's own source node changes later).
class WatchedNodeNotice : public Tarvo::CMessage {
public:
  /// Notice class of an infoset notification.
  enum : int32_t { kInfosetNotice = 1 };

  WatchedNodeNotice(int32_t kind, const KelvraCore::NoticeRef& notice, const KelvraNodeRef& source)
      : fKind(kind), fNotice(notice), fSource(source) {}
  // The copy shares the notice and the source node through their references, so both stay alive as
  // long as a queued clone does.
  Tarvo::CMessage* Clone() const override { return new WatchedNodeNotice(*this); }
  int32_t Kind() const { return fKind; }
  const KelvraCore::NoticeRef& Notice() const { return fNotice; }
  const KelvraNodeRef& Source() const { return fSource; }

private:
  int32_t fKind;
  KelvraCore::NoticeRef fNotice;
  KelvraNodeRef fSource;
};

// Holds a bare pointer and doesn't keep the window alive; it serves only as the address for
// posting.
struct NoticeRecipient {
  Tarvo::CMessenger* window;
};

/// Runs on the core's threads: posts the notice to the window, which the
/// queue delivers only while the window lives.
void PostWatchedNodeNotice(int32_t noticeClass, int32_t, const KelvraCore::NoticeRef& notice,
                           const KelvraCore::UserDataRef& data) {
  // The cast is unchecked and relies on MakeWatchedNodeCallback, which pairs this function with a
  // NoticeRecipient.
  const auto* recipient = static_cast<const NoticeRecipient*>(data.get());
  if (recipient == nullptr || notice == nullptr)
    return;
  Tarvo::CMessageEvent::Post(
      WatchedNodeNotice(noticeClass, notice, notice->GetSourceNode()), recipient->window,
      Tarvo::CMessageEvent::kRouteTarget, 0);
}

bool ShowsAsFileSystem(const KelvraNodeRef& node) {
  return node->GetDisplayMode().CompareASCII("filesystem", false) == 0;
}

/// The node the content pane keeps for selection after loading is
/// selected once its cell exists; then the pane forgets it.
void TryPendingReveal(BrowserNodeAdapter& adapter) {
  // Called at the start of a listing and again after each batch of children. While the node has no
  // cell the reveal fails and the target is kept, so the next batch tries again.
  bool select = false;
  const KelvraNodeRef node = adapter.GetScrollTarget(select);
  if (!node)
    return;
  const bool activate = adapter.GetScrollTargetActivates();
  if (adapter.RevealNode(node, select, activate))
    adapter.SetScrollTarget(KelvraNodeRef(), false, false);
}

void RecordScanTime(const ApplicationServices& services, double startSeconds) {
  // Without performance tracking nothing is logged, and the application's last scan time keeps its
  // old value.
  if (!KelvraCore::IsTrackingPerformance())
    return;
  // The start comes from ListingStarting, so the time covers the whole listing, including the
  // waits between batches.
  const double seconds = Tarvo::CSystemTime::Now().Seconds() - startSeconds;
  KelvraCommon::LogFloat(CString("getDirFileList"), static_cast<float>(seconds));
  if (PApplication* app = services.Application())
    app->SetLastFolderScanTime(seconds);
}

} // namespace

KelvraCore::CallbackRef MakeWatchedNodeCallback(Tarvo::CMessenger* window) {
  return KelvraCore::MakeCallback(&PostWatchedNodeNotice,
                                  boost::make_shared<NoticeRecipient>(NoticeRecipient{window}));
}

// Leaves the old node completely before taking up the new one. A null node ends the watching: the
// source and path bar are told, but no "open" event is sent and no other window is informed.
void BrowserWindow::SetWatchedNode(const KelvraNodeRef& node) {
  BrowserNodeAdapter* adapter = GetNodeAdapter();
  if (adapter == nullptr)
    return;
  // Has to run while fWatchedNode is still the old node, since it cancels that node's request and
  // removes the children callback from it.
  StopSearch();
  if (fWatchedNode) {
    GetServices().Documents().Scripts().ThumbnailEvent(fWatchedNode, fDocument, "close", CString());
    PPreferences* prefs = GetPreferences();
    // The cache is exported only if the preference asks for it and the node is a container with
    // its own sort order, neither the desktop nor an assortment.
    if (prefs != nullptr && prefs->GetAutoExportCaches() && !fWatchedNode->IsDesktopNode() &&
        !fWatchedNode->IsAssortment() && fWatchedNode->SupportsUserSortOrder())
      fWatchedNode->ExportCache(2);
    // StopSearch removed only the children subscription; this one is separate and would otherwise
    // go on posting notices about the old node.
    fWatchedNode->RemoveInfosetCallback(fCoreCallback);
  }
  // Set before the source gets the folder, because ListingStarted reads fWatchedNode when the
  // source reports back.
  fWatchedNode = node;
  fContentSource->SetFolder(node);
  if (auto* bar = dynamic_cast<PathBar*>(FindChildPane(Tarvo::CObjID("PBrowser/Crumb/Bar"), true)))
    bar->PathChanged();
  if (!fWatchedNode) {
    adapter->DiscardUserSortOrder();
    return;
  }
  // Folders of this display mode start afresh in thumbnail mode with the sort order reset. The
  // container-change flag is raised before the rebuild so that it is already in force while the
  // cells are made.
  if (ShowsAsFileSystem(fWatchedNode)) {
    SetContentMode(kContentThumbnails);
    adapter->ResetUserSortOrder();
    fContainerChange = true;
    adapter->RebuildCells(false);
  }
  UpdateStatusText(false);
  // Matches the "close" event sent above when the node is left, so scripts see the two in pairs
  // for each watched node.
  GetServices().Documents().Scripts().ThumbnailEvent(fWatchedNode, fDocument, "open", CString());
  if (fWindowGroup != nullptr)
    fWindowGroup->BroadcastNavigation(KelvraCore::NodeList{fWatchedNode}, this);
}

void BrowserWindow::StopSearch() {
  BrowserNodeAdapter* adapter = GetNodeAdapter();
  adapter->SetStatusText(CString(), false);
  if (fWatchedNode) {
    // A count of one is taken to mean that this window alone is waiting. With two windows on the
    // folder the count is 2 and the request goes on for the other. The count has to be read before
    // the callback is removed below.
    if (fWatchedNode->GetChildrenCallbackCount() == 1)
      fWatchedNode->CancelInfosetRequest(kWatchedChildrenInfoset);
    fWatchedNode->RemoveChildrenCallback(fCoreCallback);
  }
  adapter->EndInlineRename();
}

// Opens a scan: the clock feeds RecordScanTime, and the two flags let FinishContentScan finish the
// loading later.
void BrowserWindow::ListingStarting() {
  fLoadStart = Tarvo::CSystemTime::Now().Seconds();
  fScanning = true;
  fChildrenRequestPending = true;
}

// If the cache knew all children, the scan is closed here and no completion notice is needed;
// otherwise HandleWatchedNodeNotice does the same work when the last batch arrives.
void BrowserWindow::ListingStarted(BrowserNodeAdapter& adapter, bool complete) {
  TryPendingReveal(adapter);
  if (!complete || !fWatchedNode)
    return; // the rest arrives as node messages
  RecordScanTime(GetServices(), fLoadStart);
  // For a collection the scanning flags stay set here; they are cleared when a completion notice
  // leads to FinishContentScan.
  if (!fWatchedNode->IsArbitraryCollection(nullptr))
    FinishContentScan();
  fHangers->UpdateCollectionHanger();
  fHangers->UpdateSearchHanger();
  fHangers->UpdateLinkedFilesHanger();
}

// Only the yes or no counts: the search and its target are fetched because the call requires them,
// and are then dropped.
bool BrowserWindow::WatchedNodeHasSearchDetails() const {
  if (!fWatchedNode || !fWatchedNode->IsAssortment())
    return false;
  KelvraCore::SearchSpecification search;
  CString target;
  return fWatchedNode->GetSearchDetails(search, target);
}

void BrowserWindow::FinishContentScan() {
  // One raised flag is enough, and both are down afterwards, so a repeated completion doesn't
  // finish the loading twice. During a forced refresh only the request flag drops; fScanning stays
  // up, so a later call can still finish the scan.
  if (!fForcedRefreshPending && (fScanning || fChildrenRequestPending)) {
    if (BrowserNodeAdapter* adapter = GetNodeAdapter()) {
      fScanning = false;
      adapter->FinishLoading();
    }
  }
  fChildrenRequestPending = false;
}

// Drops the content and both subscriptions, then asks the controller to set the same node again.
// The request is posted, so the retargeting starts only after the current call has returned.
void BrowserWindow::ForceRetarget() {
  GetNodeAdapter()->RebuildContent();
  if (fWatchedNode) {
    fWatchedNode->RemoveInfosetCallback(fCoreCallback);
    fWatchedNode->RemoveChildrenCallback(fCoreCallback);
  }
  if (fDocument != nullptr && fDocument->GetController() != nullptr)
    Tarvo::CMessageEvent::Post(BrowserMessage(this, BrowserIDs::SetTargetWithForce(), fWatchedNode),
                               fDocument->GetController(), Tarvo::CMessageEvent::kRouteTarget, 0);
}

bool BrowserWindow::IsBusy() {
  return GetNodeAdapter()->IsBusy() || fScanning || fUpdatePending;
}

// Expects fWatchedNode to be set, which HandleOther checks before calling. Returns true only for
// changes to the child list that were taken up here; moves, item updates and resets return false
// even though they have an effect.
bool BrowserWindow::HandleWatchedNodeNotice(const KelvraCore::CacheMessageData& notice) {
  BrowserNodeAdapter* adapter = GetNodeAdapter();
  const int32_t status = notice.GetChangeKind();
  const int32_t kind = notice.GetInfosetKind();
  if (status == KelvraCore::kChangeMoved) {
    // Renamed or moved behind the window: follow it to its new node.
    auto moved = boost::static_pointer_cast<KelvraCore::KelvraNode>(notice.GetData());
    // Both subscriptions leave the old node before the navigation, so it can't send further
    // notices while the window changes over.
    fWatchedNode->RemoveInfosetCallback(fCoreCallback);
    fWatchedNode->RemoveChildrenCallback(fCoreCallback);
    if (moved && fDocument != nullptr)
      fDocument->NavigateTo(moved, false);
    return false;
  }
  if (kind == kWatchedItemInfoset) {
    // The button is only ever enabled at this point; an answer other than yes leaves it as it was.
    if (fWatchedNode->TestCapability(kCanMakeFolderInWatched, KelvraCore::CallbackRef()) == 1)
      EnableButton(Tarvo::CObjID("Kelvra/BrowserWindow/NewFolderButton"));
    return false;
  }
  if (kind != kWatchedChildrenInfoset)
    return false;
  switch (status) {
  case KelvraCore::kChangeBecameBad:
    // The list has become invalid, so it is requested again. Raising the flag matters after a
    // finished scan: fScanning is then false, and without the flag the new completion would pass
    // FinishContentScan without finishing the loading.
    fWatchedNode->RequestInfoset(kWatchedChildrenInfoset, kScanPriority, kScanLevel);
    fChildrenRequestPending = true;
    if (WatchedNodeHasSearchDetails())
      fHangers->UpdateSearchHanger();
    return true;
  case KelvraCore::kChangeUpdated:
  case KelvraCore::kChangeChildrenBatch:
  case KelvraCore::kChangeChildrenComplete: {
    // The changes go to the source first, as the pending reveal needs the cells they create.
    fContentSource->ApplyChildrenChanges(notice, *adapter);
    TryPendingReveal(*adapter);
    if (status == KelvraCore::kChangeChildrenComplete) {
      // Only the completion notice closes the scan; updates and batches leave the flags and the
      // clock running.
      RecordScanTime(GetServices(), fLoadStart);
      FinishContentScan();
      // The bars over the thumbnails read what the finished list holds.
      if (WatchedNodeHasSearchDetails()) {
        fHangers->UpdateSearchHanger();
      } else if (fWatchedNode && fWatchedNode->IsAssortment() &&
                 fWatchedNode->TestDescriptor(kHasLinkedFiles, KelvraCore::CallbackRef()) == 1) {
        fHangers->UpdateLinkedFilesHanger();
      }
      // Separate from the choice above, so a collection's bar is updated in addition to whichever
      // of the other two applied.
      if (fWatchedNode && fWatchedNode->IsArbitraryCollection(nullptr))
        fHangers->UpdateCollectionHanger();
    }
    return true;
  }
  case KelvraCore::kChangeChildrenReset:
    // Rebuilding now would remove the cell whose name is being edited, so the rebuild is put off
    // until RefreshAfterRename. During a forced refresh it is left out.
    if (fRenameInProgress)
      fRebuildHeldForRename = true;
    else if (!fForcedRefreshPending)
      adapter->RebuildCells(true);
    return false;
  default:
    return false;
  }
}

void BrowserWindow::RefreshAfterRename() {
  // Read before the flags are cleared, since it decides below between the full rebuild put off
  // during the rename and a lighter refresh of the existing items.
  const bool held = fRebuildHeldForRename;
  fRenameInProgress = false;
  fRebuildHeldForRename = false;
  if (BrowserNodeAdapter* adapter = GetNodeAdapter()) {
    if (held)
      adapter->RebuildCells(true);
    else
      adapter->RefreshItems();
  }
  if (fWatchedNode) {
    // Removing before adding leaves the callback registered once, however often items are renamed.
    fWatchedNode->RemoveInfosetCallback(fCoreCallback);
    fWatchedNode->AddInfosetCallback(fCoreCallback);
  }
  UpdateStatusText(false);
}

// The first matching message type wins, and only messages that match none of them reach the base
// class.
bool BrowserWindow::HandleOther(const Tarvo::CMessage& msg) {
  bool handled = false;
  if (fFavorites != nullptr && fFavorites->IsNotice(msg)) {
    handled = true;
  } else if (dynamic_cast<const PrefMessage*>(&msg) != nullptr) {
    fHangers->UpdateCollectionHanger();
    fHangers->UpdateSearchHanger();
    fHangers->UpdateLinkedFilesHanger();
    handled = true;
  } else if (const auto* browser = dynamic_cast<const BrowserMessage*>(&msg)) {
    // Messages about a node carry it as the last entry of their path; an empty path gives a null
    // node, and the branches that need one then do nothing.
    const KelvraNodeRef last = browser->Path().empty() ? KelvraNodeRef() : browser->Path().back();
    if (msg.ID() == BrowserIDs::RenameNode()) {
      if (last)
        GetNodeAdapter()->RenameNode(last);
    } else if (msg.ID() == BrowserIDs::TaskFailure()) {
      GetUndoStack().DeleteAllTasks();
    } else if (msg.ID() == RevealInKelvraID()) {
      // Second half of RevealNode for a link whose target wasn't known at once: the path holds the
      // resolved target, so no link has to be followed here.
      if (last)
        RevealInParent(last, false);
    } else if (msg.ID() == BrowserIDs::SetTabEnabled()) {
      fSidePanels->ShowPanel(browser->Text(), browser->Flag());
    } else if (msg.ID() == BrowserIDs::EjectNode()) {
      if (last)
        if (KelvraCore::OperatorRef op = last->Eject(KelvraCore::CallbackRef(), 0, false, CString())) {
          StartOperator(GetServices().Operators(), op, this);
        }
    }
    // Applies to any browser message, so one with an unknown ID is used up here and isn't passed
    // to the base class.
    handled = true;
  } else if (const auto* command = dynamic_cast<const HandleCommandMessage*>(&msg);
             command != nullptr && msg.ID() == HandleCommandMessage::RevealLocationID()) {
    // Needs the matching ID as well as the type; other command messages fall through the remaining
    // tests to the base class.
    OpenNode(command->Node(), 1);
    handled = true;
  } else if (const auto* open = dynamic_cast<const HandleOpenMessage*>(&msg)) {
    // Without the expected ID or a request nothing is opened, yet the message still counts as
    // handled.
    if (msg.ID() == HandleOpenMessage::MessageID() && open->Request())
      ProcessOpenEntry(open->Node(), open->Request(), GetOpenRequestCallback(open->Request()));
    handled = true;
  } else if (const auto* node = dynamic_cast<const WatchedNodeNotice*>(&msg)) {
    // Posted notices can arrive late. If the window went from folder A to folder B meanwhile, a
    // queued notice from A still names A as its source, fails the comparison and is dropped, so
    // A's children don't get into B's list.
    const auto* notice = dynamic_cast<const KelvraCore::CacheMessageData*>(node->Notice().get());
    // Only cache notices relayed by the watched node concern the window.
    if (node->Kind() == WatchedNodeNotice::kInfosetNotice && notice != nullptr && fWatchedNode &&
        node->Source() == fWatchedNode)
      handled = HandleWatchedNodeNotice(*notice);
  } else {
    handled = Tarvo::CWindow::HandleOther(msg);
  }
  return handled;
}

} // namespace KelvraUI

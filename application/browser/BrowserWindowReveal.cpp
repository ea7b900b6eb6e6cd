//===- application/browser/BrowserWindowReveal.cpp - Refresh and reveal ---===//
//
// Operations that take the user somewhere: a refresh goes to the nearest
// folder of the path that still exists and re-reads it; a reveal shows
// nodes selected in their folder (a link's target once it is known, which
// may come later as a window message); the return brings back the
// application that called; and the content pane's two follow-ups.
//
// Main thread only; the link-target callback only posts a message.
//
//===----------------------------------------------------------------------===//
#include "application/browser/BrowserWindow.h"

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserMessage.h"
#include "application/browser/MessagingTargets.h"
#include "application/browser/WindowCommandServices.h"
#include "application/browser/WindowCompactMode.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/content/BrowserPane.h"
#include "application/content/PaneSelectionCommands.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/RemotePanelServices.h"
#include "core/nodes/Infoset.h"
#include "core/nodes/MessageData.h"
#include "core/cache/KelvraNode.h"
#include "framework/runtime/CProcessEvent.h"
#include "platform/win/PlatWin.h"

namespace KelvraUI {
namespace {

using KelvraCore::KelvraNode;
using KelvraCore::KelvraNodeRef;
using Tarvo::CString;

constexpr int32_t kRevealIsPhysicalFile = 0x10000;
constexpr int32_t kRevealCanGetFileUrl = 0x100;
constexpr uint8_t kRevealYes = 1;
constexpr KelvraCore::InfosetRequestPriority kRevealLinkPriority = KelvraCore::kPriorityNormal;
constexpr KelvraCore::InfosetRequestLevel kRevealLinkLevel = KelvraCore::kLevelUnlimited;

// Counts each call of Refresh on any window, including calls that return early because the window
// has no document.
uint32_t gRefreshes = 0;
// Both flags are shared by all windows. The list of known targets is searched once per run, so a
// target that becomes known later is not noticed.
bool gEditorLookedUp = false;
bool gEditorKnown = false;

// Either answer is enough: a node that isn't a physical file can still be revealed if it can
// supply a file URL.
bool CanReveal(const KelvraNodeRef& node) {
  return node->TestDescriptor(kRevealIsPhysicalFile, KelvraCore::CallbackRef()) == kRevealYes ||
         node->TestCapability(kRevealCanGetFileUrl, KelvraCore::CallbackRef()) == kRevealYes;
}

struct LinkRevealData {
  Tarvo::CMessenger* window = nullptr;
  // Weak because the callback already owns this data; a strong reference back would form a cycle
  // that keeps both alive forever.
  boost::weak_ptr<KelvraCore::Callback> self;
};

/// Any thread: once the link's target has arrived, the window reveals it.
void OnLinkTargetArrived(int32_t, int32_t, const KelvraCore::NoticeRef& notice,
                         const KelvraCore::UserDataRef& data) {
  auto reveal = boost::static_pointer_cast<LinkRevealData>(data);
  const auto* cache = dynamic_cast<const KelvraCore::CacheMessageData*>(notice.get());
  // The callback may receive notices of other kinds too; only an update of the link-target infoset
  // means that the target can now be read.
  if (!reveal || cache == nullptr || cache->GetChangeKind() != KelvraCore::kChangeUpdated ||
      cache->GetInfosetKind() != KelvraCore::kLinkTargetInfoset)
    return;
  KelvraNodeRef link = notice->GetSourceNode();
  if (!link)
    return;
  // Unsubscribing makes the reveal happen once; later updates of the same link must not move the
  // window again.
  if (KelvraCore::CallbackRef self = reveal->self.lock())
    link->RemoveInfosetCallback(self);
  KelvraNodeRef target;
  // Called with an empty callback, this reads only what is known now and starts no new wait. The
  // result is posted, not applied, since this may run off the main thread;
  // BrowserWindow::HandleOther receives it and calls RevealInParent.
  if (link->IsLink() && link->GetLinkTarget(&target, KelvraCore::CallbackRef(), 0) && target)
    Tarvo::CMessageEvent::Post(BrowserMessage(reveal->window, RevealInKelvraID(), target),
                               reveal->window, Tarvo::CMessageEvent::kRouteTarget, 0);
}

} // namespace

Tarvo::CObjID RevealInKelvraID() { return Tarvo::CObjID("Kelvra/BrowserWindow/HandleRevealInKelvra"); }

uint32_t BrowserWindow::CountRefreshes() { return gRefreshes; }

// Refresh -------------------------------------------------------------------------------

void BrowserWindow::Refresh(bool force) {
  ++gRefreshes;
  if (fDocument == nullptr)
    return;
  const KelvraCore::NodeList path = fDocument->GetPath();
  KelvraNodeRef shown;
  if (!path.empty() && path.back()) {
    // Walks from the leaf towards the root and stops at the first node that still exists. For a
    // path A, B, C where C was deleted, the window goes to B.
    for (auto it = path.rbegin(); it != path.rend() && !shown; ++it)
      if (*it && (*it)->Exists())
        shown = *it;
    // When no part of the path is left, the desktop serves as the last resort.
    if (!shown)
      shown = KelvraNode::GetDesktopNode();
    if (shown)
      fDocument->NavigateTo(shown, false);
  }
  // A forced refresh rereads the folder for each window that shows it, as they share one node.
  // Otherwise this window alone checks for outside changes. Both use the watched node as it is
  // after the navigation above.
  if (force) {
    if (fWatchedNode)
      ReloadChildrenInWindows(fWatchedNode);
  } else {
    ReloadContent(false);
  }
  WindowCommands().RefreshFolderRows(*this, force);
}

// With the flag set, the child list is reloaded and the cells are rebuilt to match; without it,
// the node is only asked to verify outside changes and the cells stay.
void BrowserWindow::ReloadContent(bool reloadChildren) {
  if (!fWatchedNode)
    return;
  if (reloadChildren) {
    fWatchedNode->ReloadInfoset(KelvraCore::kChildrenInfoset);
    GetNodeAdapter()->RebuildCells(false);
  } else {
    fWatchedNode->VerifyExternalChanges();
    WindowCommands().ResetClosedFolderRows(*this);
  }
}

// Returning to the calling application -------------------------------------------------------

void BrowserWindow::ReturnToCallingApplication(bool send) {
  // The calling application's name takes precedence; the looked-up editor only fills in when there
  // is none. With neither, nothing is brought forward, launched or sent.
  CString name = WindowCommands().CallingApplication();
  if (!gEditorLookedUp) {
    for (const CString& target : GetKnownTargetNames())
      if (target.UTF8String().find("tessaline") != std::string::npos)
        gEditorKnown = true;
    gEditorLookedUp = true;
  }
  if (name.IsEmpty() && gEditorKnown)
    name = CString("tessaline");
  if (name.IsEmpty())
    return;
  if (IsTargetRunning(name))
    BringTargetToFront(name);
  else
    LaunchTarget(name, CString());
  // The selection goes out after the target was brought forward or its launch was requested, under
  // the same name that was used for that.
  if (send && fDocument != nullptr)
    GetServices().RemotePanels().SelectItems(fDocument->GetLeaf(),
                                             GetNodeAdapter()->GetSelection(false), name);
}

// Revealing ------------------------------------------------------------------------------------

bool BrowserWindow::RevealNode(const KelvraNodeRef& given, bool bringToFront, bool resolveLink) {
  // A null node stands for the focused one, except in web mode, where a null node makes the call
  // fail.
  KelvraNodeRef node = given;
  if (!node && fContentMode != kContentWeb)
    node = GetFocusNode();
  if (!node || !CanReveal(node))
    return false;
  if (node->IsLink() && resolveLink) {
    // The target is asked for anew instead of relying on what the cache holds, as the link may
    // have been changed since.
    node->ReloadInfoset(KelvraCore::kLinkTargetInfoset);
    node->RequestInfoset(KelvraCore::kLinkTargetInfoset, kRevealLinkPriority, kRevealLinkLevel);
    auto data = boost::make_shared<LinkRevealData>();
    data->window = this;
    KelvraCore::CallbackRef callback = KelvraCore::MakeCallback(&OnLinkTargetArrived, data);
    // Must be set before the callback is handed to GetLinkTarget below: a notice can arrive on
    // another thread at once, and the handler needs this reference to unsubscribe itself.
    data->self = callback;
    // The window keeps the callback while the answer is outstanding, because the data's own
    // reference doesn't keep it alive. A later reveal of a link replaces it.
    fRevealCallback = callback;
    KelvraNodeRef target;
    // So false doesn't always mean failure here: the reveal may still follow when the target
    // arrives.
    if (!node->GetLinkTarget(&target, callback, 0) || !target)
      return false; // the callback's message reveals it
    // The target was known at once, so the subscription is dropped; otherwise a later notice would
    // reveal it a second time.
    node->RemoveInfosetCallback(callback);
    fRevealCallback.reset();
    node = target;
  }
  return RevealInParent(node, bringToFront);
}

bool BrowserWindow::RevealNodes(const KelvraCore::NodeList& nodes, bool bringToFront,
                                bool resolveLinks) {
  if (nodes.empty())
    return false;
  if (!nodes.front() && (fContentMode == kContentWeb || !GetFocusNode()))
    return false;
  // The first link in the list takes over the whole call. For a file, a link and another file,
  // only the link's target is revealed and the two files are not selected.
  if (resolveLinks)
    for (const KelvraNodeRef& node : nodes)
      if (node && node->IsLink())
        return RevealNode(node, bringToFront, true);
  return RevealListInParent(nodes, bringToFront);
}

bool BrowserWindow::RevealInParent(const KelvraNodeRef& node, bool bringToFront) {
  if (!node || fDocument == nullptr)
    return false;
  KelvraNodeRef parent = node->GetParent();
  if (!parent)
    return false;
  // Navigation is skipped when the folder is already shown, which spares a new listing. After a
  // navigation the cells may not exist yet, so selecting goes through the document and not
  // straight to the pane.
  if (parent != fDocument->GetLeaf())
    fDocument->NavigateTo(parent, false);
  return fDocument->SelectNode(node, bringToFront);
}

bool BrowserWindow::RevealListInParent(const KelvraCore::NodeList& nodes, bool bringToFront) {
  if (nodes.empty() || !nodes.front() || fDocument == nullptr)
    return false;
  // The first node alone decides which folder is shown; nodes with another parent don't cause a
  // further navigation.
  KelvraNodeRef parent = nodes.front()->GetParent();
  if (!parent)
    return false;
  if (parent != fDocument->GetLeaf())
    fDocument->NavigateTo(parent, false);
  return SelectListInPane(nodes, bringToFront);
}

bool BrowserWindow::SelectListInPane(const KelvraCore::NodeList& nodes, bool bringToFront) {
  if (nodes.empty())
    return false;
  return GetNodeAdapter()->RevealNodes(nodes, true, bringToFront);
}

// The content pane's follow-ups ----------------------------------------------------------------

void BrowserWindow::ReselectAfterFullScreen() {
  fCompactMode->SetFloating(fCompactMode->WasFloating());
  // The kept node may have gone away during full screen, hence the test that it is live.
  if (fReselect && fSpareNode && fSpareNode->IsLive())
    GetNodeAdapter()->RevealNode(fSpareNode, true, false);
  // Both are reset whether or not something was selected, so clearing fReselect holds back one
  // reselection only.
  fSpareNode.reset();
  fReselect = true;
}

void BrowserWindow::ScrollToTopIfUnfocused() {
  // A click or a focused item means the user already has a place in the list, and scrolling would
  // take it away.
  if (fUserClicked || GetNodeAdapter()->GetFocusNode())
    return;
  if (BrowserPane* pane = GetNodeAdapter()->GetBrowserPane())
    pane->ScrollTo(Tarvo::CPointL(0, 0), true, false);
}

// Every window showing a folder ---------------------------------------------------------------

bool GetRebuildRawPresets() { return PaneSelectionCommands::GetRebuildRawPresets(); }
void SetRebuildRawPresets(bool on) { PaneSelectionCommands::SetRebuildRawPresets(on); }

std::vector<BrowserWindow*> AllBrowserWindows() {
  std::vector<BrowserWindow*> out;
  // Walks the platform's window list; the cast passes over windows that are not browser windows.
  for (plat::WindowRef w = plat::GetWindowList(); w != nullptr; w = plat::GetNextWindow(w))
    if (auto* window = dynamic_cast<BrowserWindow*>(Tarvo::CWindow::OSWinToWindow(w)))
      out.push_back(window);
  return out;
}

void ReloadChildrenInWindows(const KelvraNodeRef& folder) {
  if (!folder)
    return;
  // The windows are collected first so that both passes below treat the same set, even if the
  // calls in between change what a window watches.
  std::vector<BrowserWindow*> showing;
  for (BrowserWindow* window : AllBrowserWindows())
    if (window->GetWatchedNode() == folder)
      showing.push_back(window);
  // All windows must be unsubscribed and emptied before the single reload. Handled one by one, a
  // window still holding old cells could receive the children that the reload brings in.
  for (BrowserWindow* window : showing) {
    window->StopSearch();
    window->GetNodeAdapter()->ClearContent();
  }
  folder->ReloadInfoset(KelvraCore::kChildrenInfoset);
  // The pane's cells are made anew: a scan into the cells it holds would
  // add every item a second time.
  for (BrowserWindow* window : showing)
    window->GetNodeAdapter()->RebuildCells(false);
}

} // namespace KelvraUI

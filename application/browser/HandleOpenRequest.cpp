//===- application/browser/HandleOpenRequest.cpp --------------------------===//
#include "application/browser/HandleOpenRequest.h"

#include <algorithm>

#include <boost/make_shared.hpp>

#include "application/browser/MessagingTargets.h"
#include "core/nodes/Infoset.h"
#include "core/nodes/MessageData.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/KelvraNode.h"
#include "core/cache/MainThreadCall.h"
#include "core/services/Operator.h"
#include "framework/runtime/CProcessEvent.h"
#include "framework/runtime/SystemProbes.h"

namespace KelvraUI {
namespace {

using KelvraCore::KelvraNodeRef;

// AddOpenable keeps a node only when TestCapability answers exactly this; a plain truth test would
// also let other nonzero answers through.
constexpr uint8_t kRequestYes = 1;

// The message carries its own reference to the request, so the request lives until delivery even
// when the callback that led here is dropped first.
void PostOpenMessage(const HandleOpenRequestRef& request, const KelvraNodeRef& node) {
  Tarvo::CMessageEvent::Post(
      HandleOpenMessage(request->owner, HandleOpenMessage::MessageID(), node, request),
      request->owner, Tarvo::CMessageEvent::kRouteTarget, 0);
}

/// An operator notice that ends the acquisition without the file: the run
/// completed otherwise than succeeded, or it was cancelled or failed.
/// Progress notices of a running operator are no failure.
bool IsOperatorFailure(const KelvraCore::OperatorMessageData& notice) {
  // Cancelled or failed counts at once, whatever the processing status says. Any other status has
  // to wait for processing to complete before it can count as a failure.
  const int32_t status = notice.GetOperationStatus();
  if (status == KelvraCore::kOperationCancelled || status == KelvraCore::kOperationFailed)
    return true;
  return notice.GetProcessingStatus() == KelvraCore::kProcessingCompleted &&
         status != KelvraCore::kOperationSucceeded;
}

// Both statuses must agree: an operation marked succeeded whose processing has not completed
// matches neither this nor IsOperatorFailure, and its entry stays at kReady until a later notice.
bool IsOperatorSuccess(const KelvraCore::OperatorMessageData& notice) {
  return notice.GetOperationStatus() == KelvraCore::kOperationSucceeded &&
         notice.GetProcessingStatus() == KelvraCore::kProcessingCompleted;
}

/// Runs on whatever thread the core reports on. The node that relays the
/// notice is read now: the notice's own field changes with the next relay.
void OnOpenRequestNotice(int32_t, int32_t, const KelvraCore::NoticeRef& notice,
                         const KelvraCore::UserDataRef& data) {
  auto request = boost::static_pointer_cast<HandleOpenRequest>(data);
  if (!request || !notice)
    return;
  KelvraNodeRef source = notice->GetSourceNode();
  // On the main thread the rule runs inside the core's own call, so the entries and the pending
  // count may already have changed when that call returns.
  if (Tarvo::IsMainThread()) {
    ApplyOpenCompletionRule(request, notice, source);
    return;
  }
  // The lambda copies all three references, which keeps the request, the notice and the source
  // alive until it has run.
  KelvraCore::RunOnMainThread(
      [request, notice, source] { ApplyOpenCompletionRule(request, notice, source); });
}

} // namespace

// The request -------------------------------------------------------------------------

HandleOpenRequest::HandleOpenRequest(Tarvo::CMessenger* owner, const KelvraCore::NodeList& nodes,
                                     bool hideApplication)
    : kind(kOpen), owner(owner), hide(hideApplication) {
  AddOpenable(nodes);
}

HandleOpenRequest::HandleOpenRequest(Tarvo::CMessenger* owner, const KelvraCore::NodeList& nodes,
                                     const OpenTarget& target)
    : kind(kOpenInRawConverter), owner(owner), openTarget(target) {
  // This must follow the copy of target into openTarget, because AddOpenable overwrites the copy's
  // editorMissing with its own finding.
  AddOpenable(nodes);
}

HandleOpenRequest::HandleOpenRequest(Tarvo::CMessenger* owner, const KelvraCore::NodeList& nodes,
                                     KelvraCore::Opener* chosen)
    : kind(kOpenWith), owner(owner), application(chosen) {
  AddOpenable(nodes);
}

HandleOpenRequest::HandleOpenRequest(Tarvo::CMessenger* owner, const KelvraCore::NodeList& nodes)
    : kind(kOpenInNewWindow), owner(owner) {
  AddOpenable(nodes);
}

HandleOpenRequest::~HandleOpenRequest() = default;

void HandleOpenRequest::AddOpenable(const KelvraCore::NodeList& nodes) {
  for (const KelvraNodeRef& node : nodes)
    if (node && node->TestCapability(KelvraCore::kItemCanOpen, KelvraCore::CallbackRef()) == kRequestYes)
      AddEntry(node, kNew);
  openTarget.editorMissing = !IsTessalineInstalled();
  // Counts the entries made, not the nodes given: of three nodes, one null and one that cannot be
  // opened, a single entry remains and pending is 1.
  pending = static_cast<int32_t>(entries.size());
  rawInConverter = false;
  directToEditor = false;
}

// The entries live in a vector, so AddEntry may invalidate the iterator returned here; look the
// node up again after adding.
HandleOpenRequest::Entries::iterator HandleOpenRequest::FindEntry(const KelvraNodeRef& node) {
  return std::find_if(entries.begin(), entries.end(),
                      [&](const Entry& entry) { return entry.node == node; });
}

// Leaves pending alone: AddOpenable sets it from the entry count after its loop, so an entry added
// later is not counted here.
void HandleOpenRequest::AddEntry(const KelvraNodeRef& node, int32_t step) {
  entries.push_back(Entry{node, step, {}});
}

void HandleOpenRequest::FinishOne() {
  if (pending > 0)
    --pending;
}

// The message ------------------------------------------------------------------------------

HandleOpenMessage::HandleOpenMessage(Tarvo::CMessenger* owner, Tarvo::CObjID id,
                                     const KelvraNodeRef& node, const HandleOpenRequestRef& request)
    : Tarvo::CMessage(owner, id), fNode(node), fRequest(request) {}

Tarvo::CObjID HandleOpenMessage::MessageID() { return Tarvo::CObjID("Kelvra/BrowserWindow/HandleOpen"); }

// The completion rule ----------------------------------------------------------------------

KelvraCore::CallbackRef GetOpenRequestCallback(const HandleOpenRequestRef& request) {
  if (!request)
    return KelvraCore::CallbackRef();
  if (KelvraCore::CallbackRef held = request->callback.lock())
    return held;
  KelvraCore::CallbackRef made = KelvraCore::MakeCallback(&OnOpenRequestNotice, request);
  // The request keeps only a weak reference, so a caller that drops the result without registering
  // it leaves nothing for the next lock to find, and that call makes a new callback.
  request->callback = made;
  return made;
}

void ApplyOpenCompletionRule(const HandleOpenRequestRef& request, const KelvraCore::NoticeRef& notice,
                             const KelvraNodeRef& source) {
  if (!request || !notice)
    return;
  if (const auto* cache = dynamic_cast<const KelvraCore::CacheMessageData*>(notice.get())) {
    if (!source)
      return;
    // A change other than an update is passed on without looking at the entries; only updates are
    // filtered by step below.
    if (cache->GetChangeKind() != KelvraCore::kChangeUpdated) {
      PostOpenMessage(request, source);
      return;
    }
    const auto entry = request->FindEntry(source);
    if (entry == request->entries.end())
      return;
    const int32_t kind = cache->GetInfosetKind();
    // Each waiting step accepts one kind of infoset. A content update for an entry still waiting
    // for its link target, for instance, posts nothing. The step itself is not advanced here.
    if ((kind == KelvraCore::kLinkTargetInfoset && entry->step == HandleOpenRequest::kWaitingForLinkTarget) ||
        (kind == KelvraCore::kItemContentInfoset &&
         entry->step == HandleOpenRequest::kWaitingForRawCapabilities))
      PostOpenMessage(request, source);
    return;
  }
  const auto* op = dynamic_cast<const KelvraCore::OperatorMessageData*>(notice.get());
  if (op == nullptr)
    return;
  // The node the operator works for: the relaying node, else each of the
  // operator's own nodes.
  KelvraCore::NodeList nodes;
  if (source)
    nodes.push_back(source);
  else if (KelvraCore::OperatorRef running = op->GetOperator())
    nodes = running->GetNodes();
  for (const KelvraNodeRef& node : nodes) {
    // Only entries at kReady react to an operator, so a second failure notice for an entry already
    // set to kDone cannot lower pending again.
    const auto entry = request->FindEntry(node);
    if (entry == request->entries.end() || entry->step != HandleOpenRequest::kReady)
      continue;
    if (IsOperatorSuccess(*op)) {
      PostOpenMessage(request, node);
    } else if (IsOperatorFailure(*op)) {
      // A failure is settled here, and only the one that empties the count posts a message: with
      // two ready entries, the first failure takes pending from 2 to 1 silently, the second takes
      // it to 0 and brings the node back to the window.
      entry->step = HandleOpenRequest::kDone;
      request->FinishOne();
      if (request->pending == 0)
        PostOpenMessage(request, node);
    }
  }
}

} // namespace KelvraUI

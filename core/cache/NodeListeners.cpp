//===- core/cache/NodeListeners.cpp - Requests, waits, listeners ----===//
//
// The node's side of infoset requests, the blocking wait, and the relay
// from its element's notices to its own listeners. Listener lists are
// changed and copied under the node mutex; the element and the listeners
// are called after it is released, so a listener may add or remove
// listeners of the same node.
//
//===----------------------------------------------------------------------===//

#include "core/cache/KelvraNode.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include "core/nodes/Infoset.h"
#include "core/nodes/MessageData.h"
#include "core/cache/CacheElement.h"
#include "framework/runtime/CSystemTime.h"
#include "framework/runtime/SystemProbes.h"
#include "framework/runtime/WaitAWhile.h"
#include "platform/loop/PlatEvent.h"

namespace KelvraCore {

using Tarvo::CMutexLocker;
using Tarvo::CString;

namespace {

// Connects a node with its cache element in both directions. Requests, reloads and cancels go down
// to the element while it is live; notices come up through one internal callback for each side,
// infosets and children. That callback is registered with the side's first listener and taken back
// with its last, and Relay passes each notice on to a copy of the list. WaitForInfoset polls the
// element's status and, on the main thread, serves the shared wait list and the event loop between
// polls.
constexpr uint32_t kEscapeKey = 53;
constexpr uint32_t kPeriodKey = 47;
/// One pass of the main thread's wait, in milliseconds.
constexpr unsigned long kMainThreadSlice = 50;
/// The longest a wait lasts, in seconds.
constexpr double kLongestWait = 30.0;

// The wait list: changed by start-up and scripting, read by waits; a copy
// is called, so a callback may change the list.
std::mutex& WaitListMutex() {
  // Allocated and never freed, like the list below, so both can still be used while static objects
  // are destroyed at exit.
  static auto* mutex = new std::mutex();
  return *mutex;
}
std::vector<CallbackRef>& WaitList() {
  static auto* list = new std::vector<CallbackRef>();
  return *list;
}

// Escape alone cancels, and so does Command with the period key.
bool UserCancels() {
  if (plat::IsKeyDown(kEscapeKey))
    return true;
  return (plat::GetCurrentKeyModifiers() & plat::cmdKey) != 0 && plat::IsKeyDown(kPeriodKey);
}

} // namespace

void AddWaitCallback(const CallbackRef& callback) {
  std::lock_guard<std::mutex> hold(WaitListMutex());
  auto& list = WaitList();
  // A callback is in the list at most once, so adding it twice needs just one removal.
  if (std::find(list.begin(), list.end(), callback) == list.end())
    list.push_back(callback);
}

void RemoveWaitCallback(const CallbackRef& callback) {
  std::lock_guard<std::mutex> hold(WaitListMutex());
  auto& list = WaitList();
  list.erase(std::remove(list.begin(), list.end(), callback), list.end());
}

// Infosets and requests ------------------------------------------------------------------------

InfosetRef KelvraNode::GetInfoset(int32_t kind) const {
  return GetInfoset(kind, CString(), CString());
}

InfosetRef KelvraNode::GetInfoset(int32_t kind, const CString& extensionName,
                                  const CString& name) const {
  auto element = GetCacheElement();
  // A node without an element answers with an empty infoset, and its status reads as
  // kStatusInvalid.
  return element ? element->GetInfoset(kind, extensionName, name) : InfosetRef();
}

int32_t KelvraNode::GetInfosetStatus(int32_t kind) const {
  return GetInfosetStatus(kind, CString(), CString());
}

int32_t KelvraNode::GetInfosetStatus(int32_t kind, const CString& extensionName,
                                     const CString& name) const {
  auto element = GetCacheElement();
  return element ? element->GetInfosetStatus(kind, extensionName, name) : kStatusInvalid;
}

void KelvraNode::RequestInfoset(InfosetKind kind, InfosetRequestPriority priority, InfosetRequestLevel level,
                                int32_t page, int32_t loadPixels, int32_t modelArgument) {
  RequestInfoset(kind, CString(), CString(), priority, level, page, loadPixels, modelArgument);
}

void KelvraNode::RequestInfoset(InfosetKind kind, const CString& extensionName, const CString& name,
                                InfosetRequestPriority priority, InfosetRequestLevel level, int32_t page,
                                int32_t loadPixels, int32_t modelArgument) {
  auto element = GetCacheElement();
  // A request to an element that is not live is dropped without notice, so callers need no check
  // of their own.
  if (element && element->IsLive())
    element->RequestInfoset(kind, extensionName, name, priority, level, page, loadPixels != 0,
                            modelArgument);
}

void KelvraNode::ReloadInfoset(int32_t kind) { ReloadInfoset(kind, CString(), CString()); }

void KelvraNode::ReloadInfoset(int32_t kind, const CString& extensionName, const CString& name) {
  auto element = GetCacheElement();
  if (element && element->IsLive())
    element->ResetInfoset(kind, extensionName, name);
}

void KelvraNode::CancelInfosetRequest(int32_t kind) {
  auto element = GetCacheElement();
  if (element && element->IsLive())
    element->CancelRefresh(kind, CString(), CString());
}

void KelvraNode::SetInfosetStatus(const Infoset& infoset, int32_t status, const CString& cookie) {
  InfosetStatus record(cookie, static_cast<InfosetStatusValue>(status), 0);
  GetCacheElement()->SetInfosetStatus(static_cast<int32_t>(infoset.GetKind()),
                                      infoset.GetExtensionName(), infoset.GetInfosetName(), record);
}

void KelvraNode::SetInfosetProperty(const Infoset& infoset, const CString& property,
                                    const InfosetValue& value) {
  GetCacheElement()->SetPropertyValue(static_cast<int32_t>(infoset.GetKind()),
                                      infoset.GetExtensionName(), infoset.GetInfosetName(),
                                      property, value);
}

// Waits --------------------------------------------------------------------------------------

void KelvraNode::WaitForInfoset(int32_t kind) {
  WaitForInfoset(kind, CString(), CString(), kLevelUnlimited);
}

// Blocks until the infoset is good, turns bad after being pending, or the wait is given up: time
// is over, the user cancels, or the element is suspended, gone or no longer live. It returns
// nothing, so callers must read the status afterwards.
void KelvraNode::WaitForInfoset(int32_t kind, const CString& extensionName, const CString& name,
                                int32_t level) {
  RequestInfoset(static_cast<InfosetKind>(kind), extensionName, name, kPriorityHigh, static_cast<InfosetRequestLevel>(level), 0, 0, 0);
  const double start = Tarvo::CSystemTime::Now().Seconds();
  bool wasPending = false; // unknown or in progress, seen during this wait
  for (;;) {
    // Fetched again on each pass, so the wait notices when the element is suspended or stops being
    // live.
    auto element = GetCacheElement();
    if (!element || element->IsSuspended() || !element->IsLive())
      return;
    const int32_t status = element->GetInfosetStatus(kind, extensionName, name);
    if (status == kStatusGood)
      return;
    // A bad status may be left from an earlier attempt, so it ends the wait only once this wait
    // has seen the infoset pending. One that stays bad throughout runs to the time limit.
    if (status == kStatusBad && wasPending)
      return;
    if (status == kStatusUnknown || status == kStatusInProgress)
      wasPending = true;
    // Checked before the pause, so a wait can pass the limit by about one slice and the time its
    // callbacks take.
    if (Tarvo::CSystemTime::Now().Seconds() - start >= kLongestWait)
      return;
    // Children are requested again on each pass, at unlimited level whatever level the caller
    // gave.
    if (kind == kChildrenInfoset)
      RequestInfoset(kChildrenInfoset, CString(), CString(), kPriorityHigh, kLevelUnlimited, 0, 0,
                     0);

    if (Tarvo::IsMainThread()) {
      std::vector<CallbackRef> callbacks;
      {
        std::lock_guard<std::mutex> hold(WaitListMutex());
        callbacks = WaitList();
      }
      for (const CallbackRef& callback : callbacks)
        callback->Invoke(0, 0, NoticeRef());
      // Waits in short slices, so that the cancel keys are looked at between them.
      KelvraCommon::WaitAWhile(kMainThreadSlice, nullptr);
      if (UserCancels()) {
        // Read again, because the callbacks and the slice just passed may have changed the node's
        // element.
        auto current = GetCacheElement();
        if (current && current->IsLive())
          current->CancelRefresh(kind, extensionName, name);
        return;
      }
    } else {
      // Other threads just sleep between polls: at 20 ms a pass, the 30 seconds allow at most
      // about 1500 of them.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
}

// Listeners ------------------------------------------------------------------------------------

KelvraNode::Listeners* KelvraNode::ListenersOf(bool children, bool make) {
  // Call with fMutex held. The infoset side is part of the node; the children side is made on
  // first need, so with make false the result may be null.
  if (!children)
    return &fInfoset;
  if (!fSeldom && make)
    fSeldom = std::make_unique<Seldom>();
  return fSeldom ? &fSeldom->children : nullptr;
}

// Adds a listener and, for the first on a side, registers the node's internal callback with the
// element. A null callback sets up the registration without adding to the list.
void KelvraNode::AddListener(bool children, CallbackFunction function,
                             const CallbackRef& callback) {
  CallbackRef made;
  {
    CMutexLocker hold(fMutex);
    if (!IsLive())
      return;
    Listeners& side = *ListenersOf(children, true);
    if (!side.internal) {
      NodeRef self = GetSharedPtr();
      // The infoset side points at the relay inside the node and shares the node's ownership. The
      // registration therefore keeps the node alive until RemoveListener takes it back.
      side.internal = !children && self ? CallbackRef(std::move(self), &fInfosetRelay)
                                        : MakeCallback(function, self);
      made = side.internal;
    }
    // The same callback is kept once, however often it is added, so one removal is enough.
    if (callback && !side.list.Contains(callback))
      side.list.Add(callback);
  }
  // Set just for the call that made the internal callback, so the element hears of each side once.
  // The mutex is free by now.
  if (!made)
    return;
  auto element = GetCacheElement();
  if (children)
    element->RegisterStructuralInterest(made);
  else
    element->RegisterInterest(made);
}

void KelvraNode::RemoveListener(bool children, const CallbackRef& callback) {
  CallbackRef taken;
  {
    CMutexLocker hold(fMutex);
    Listeners* side = ListenersOf(children, false);
    if (!side)
      return;
    if (callback)
      side->list.Remove(callback);
    // Moved out under the mutex, so of several threads removing listeners just one unregisters it.
    if (side->list.Empty() && side->internal)
      taken.swap(side->internal);
  }
  if (!taken)
    return;
  if (auto element = GetCacheElement()) {
    if (children)
      element->UnregisterStructuralInterest(taken);
    else
      element->UnregisterInterest(taken);
  }
  // Dropping the last reference lets go of this node: nothing may touch
  // it afterwards.
  taken.reset();
}

void KelvraNode::AddInfosetCallback(const CallbackRef& callback) {
  AddListener(false, &KelvraNode::OnInfosetChanged, callback);
}

void KelvraNode::RemoveInfosetCallback(const CallbackRef& callback) {
  RemoveListener(false, callback);
}

void KelvraNode::AddChildrenCallback(const CallbackRef& callback) {
  AddListener(true, &KelvraNode::OnChildrenChanged, callback);
}

void KelvraNode::RemoveChildrenCallback(const CallbackRef& callback) {
  RemoveListener(true, callback);
}

int32_t KelvraNode::GetChildrenCallbackCount() {
  CMutexLocker hold(fMutex);
  const Listeners* side = ListenersOf(true, false);
  // A node that is not live reports 0 even if its list still has entries.
  return IsLive() && side ? static_cast<int32_t>(side->list.Size()) : 0;
}

void KelvraNode::Relay(bool children, int32_t noticeClass, int32_t value,
                       const NoticeRef& notice) {
  // Stays empty when the children side was never made, and nothing is relayed then.
  std::optional<ListenerList> copy;
  {
    CMutexLocker hold(fMutex);
    if (const Listeners* side = ListenersOf(children, false))
      copy.emplace(side->list);
  }
  if (!copy)
    return;
  NodeRef self = GetSharedPtr();
  // The notice names this node once, before any listener has it; one that
  // another node relayed already (whose listeners may keep it, and read it
  // on other threads) is relayed as a copy that names this one.
  NoticeRef relayed = notice;
  if (notice) {
    const NodeRef named = notice->GetSourceNode();
    if (named && named != self)
      if (NoticeRef copied = notice->CopyForRelay())
        relayed = std::move(copied);
    // Written only when the name differs, so a notice that names this node already is not changed
    // while others may be reading it.
    if (relayed->GetSourceNode() != self)
      relayed->SetSourceNode(self);
  }
  // Runs over the copy with the mutex free: a listener removed during the relay may still be
  // called this once, and one added meanwhile waits for the next notice.
  copy->ForEach([&](const CallbackRef& callback) { callback->Invoke(noticeClass, value, relayed); });
}

void KelvraNode::InfosetRelay::Invoke(int32_t noticeClass, int32_t value,
                                      const NoticeRef& notice) {
  fNode.Relay(false, noticeClass, value, notice);
}

void KelvraNode::OnInfosetChanged(int32_t noticeClass, int32_t value, const NoticeRef& notice,
                                  const UserDataRef& node) {
  // The cast relies on AddListener, which passes this node to MakeCallback together with the
  // function.
  if (auto* self = static_cast<KelvraNode*>(node.get()))
    self->Relay(false, noticeClass, value, notice);
}

void KelvraNode::OnChildrenChanged(int32_t noticeClass, int32_t value, const NoticeRef& notice,
                                   const UserDataRef& node) {
  if (auto* self = static_cast<KelvraNode*>(node.get()))
    self->Relay(true, noticeClass, value, notice);
}

} // namespace KelvraCore

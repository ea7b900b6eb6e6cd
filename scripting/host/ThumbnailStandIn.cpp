//===- scripting/host/ThumbnailStandIn.cpp - Script thumbnails ------------===//

#include "scripting/host/ThumbnailStandIn.h"

#include <mutex>
#include <utility>
#include <vector>

#include "core/nodes/cache/KelvraNode.h"
#include "scripting/host/ScriptConversions.h"

namespace KelvraScripting {

using NbCore::MemberID;

namespace {

// Answers a script's questions about one node and carries infoset callbacks from worker threads to
// the main thread. QueueThumbnailCallback appends records, and DeliverThumbnailCallbacks swaps
// them out as a batch and calls them one by one. The two sides share a single queue under one
// mutex. A Thumbnail's destructor reaches into both the queue and the running batch, so no
// callback starts for an owner that has already ended.
const NbCore::LivePropertyInfo kThumbnailMembers[] = {
    {"name", MemberID("name"), 0x10061, "String"},
    {"path", MemberID("path"), 0x10061, "String"},
    {"uri", MemberID("uri "), 0x10061, "String"},
    {"==", kEqualityID, 0x100e5, "Boolean,thumbnail:Thumbnail"},
    {nullptr, 0, 0, nullptr},
};

struct CallbackRecord {
  boost::shared_ptr<KelvraCore::KelvraNode> node;
  NbCore::Variant callback;
  Tarvo::CString infoset;
  // Used only as an identity to compare, never dereferenced; null marks a record whose thumbnail
  // has ended.
  const Thumbnail* owner;
};

// The lock guards the waiting records, the delivering pointer and the contents of the batch it
// points to.
struct CallbackQueue {
  std::mutex lock;
  std::vector<CallbackRecord> records;
  /// The batch being delivered; its owners are cleared when they end.
  std::vector<CallbackRecord>* delivering = nullptr;
};

CallbackQueue& TheQueue() {
  static CallbackQueue queue;
  return queue;
}

} // namespace

Thumbnail::Thumbnail() : ScriptClass("Thumbnail", kThumbnailMembers) {}

Thumbnail::Thumbnail(const boost::shared_ptr<KelvraCore::KelvraNode>& node)
    : ScriptClass("Thumbnail", kThumbnailMembers), fNode(node) {}

Thumbnail::~Thumbnail() {
  CallbackQueue& queue = TheQueue();
  std::lock_guard<std::mutex> hold(queue.lock);
  std::erase_if(queue.records, [this](const CallbackRecord& r) { return r.owner == this; });
  if (queue.delivering) {
    for (CallbackRecord& r : *queue.delivering) {
      if (r.owner == this) {
        // Records of a running batch are blanked and not erased, because the delivery loop walks
        // them by index and erasing would shift the rest.
        r.owner = nullptr;
        r.node.reset();
      }
    }
  }
}

bool Thumbnail::operator==(const NbCore::LiveObject& other) const {
  const auto* thumbnail = dynamic_cast<const Thumbnail*>(&other);
  // Thumbnails are equal when their nodes' URIs match, even if the nodes are different objects.
  // One without a node equals nothing, itself included.
  return thumbnail && fNode && thumbnail->fNode && fNode->GetURI() == thumbnail->fNode->GetURI();
}

int32_t Thumbnail::GetMember(uint32_t id, NbCore::Variant& result) {
  if (!fNode) {
    // Without a node the three known properties still count as served, but the result is left
    // untouched.
    return id == MemberID("name") || id == MemberID("path") || id == MemberID("uri ") ? 0 : kNotServed;
  }
  switch (id) {
  case MemberID("name"):
    result.setString(ToNbString(fNode->GetName()));
    return 0;
  case MemberID("path"):
    result.setString(ToNbString(fNode->GetFilePath()));
    return 0;
  case MemberID("uri "):
    result.setString(ToNbString(fNode->GetURI()));
    return 0;
  default:
    return kNotServed;
  }
}

int32_t Thumbnail::CallMember(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result) {
  if (id != kEqualityID) {
    return kNotServed;
  }
  NbCore::LiveObject* other = arguments[0].getLiveObject();
  result.setBool(other && *this == *other);
  return 0;
}

// The owner must not be null, or delivery would take the record for one whose thumbnail has ended
// and skip it.
void QueueThumbnailCallback(const boost::shared_ptr<KelvraCore::KelvraNode>& node, const NbCore::Variant& callback,
                            const Tarvo::CString& infoset, const Thumbnail* owner) {
  CallbackQueue& queue = TheQueue();
  std::lock_guard<std::mutex> hold(queue.lock);
  queue.records.push_back(CallbackRecord{node, callback, infoset, owner});
}

std::size_t QueuedThumbnailCallbacks() {
  CallbackQueue& queue = TheQueue();
  std::lock_guard<std::mutex> hold(queue.lock);
  return queue.records.size();
}

std::size_t DeliverThumbnailCallbacks(const ThumbnailCallbackSink& deliver) {
  CallbackQueue& queue = TheQueue();
  std::vector<CallbackRecord> batch;
  {
    std::lock_guard<std::mutex> hold(queue.lock);
    // A callback that asks for delivery again gets 0, so the delivering pointer stays on the outer
    // batch.
    if (queue.records.empty() || queue.delivering) {
      return 0;
    }
    // Records queued while the callbacks run go into the emptied queue and wait for the next call.
    batch.swap(queue.records);
    queue.delivering = &batch;
  }
  std::size_t delivered = 0;
  for (std::size_t i = 0; i < batch.size(); ++i) {
    // The record is copied under the lock and called without it: a callback may end a Thumbnail,
    // whose destructor takes this same non-recursive mutex and would deadlock.
    boost::shared_ptr<KelvraCore::KelvraNode> node;
    NbCore::Variant callback;
    Tarvo::CString infoset;
    {
      std::lock_guard<std::mutex> hold(queue.lock);
      if (!batch[i].owner) {
        continue;
      }
      node = batch[i].node;
      callback = batch[i].callback;
      infoset = batch[i].infoset;
    }
    try {
      deliver(node, callback, infoset);
    } catch (...) {
      // A failing callback is not reported.
    }
    // A callback that threw counts too, a skipped record does not: of 3 records, if the first
    // callback ends the second one's owner, the answer is 2.
    ++delivered;
  }
  // Declared after the batch, this guard is destroyed first, so the records are freed with the
  // lock already released.
  std::lock_guard<std::mutex> hold(queue.lock);
  queue.delivering = nullptr;
  return delivered;
}

} // namespace KelvraScripting

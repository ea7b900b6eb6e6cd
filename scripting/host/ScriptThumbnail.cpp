//===- scripting/host/ScriptThumbnail.cpp - The host's thumbnails --------===//

#include "scripting/host/ScriptThumbnail.h"

#include <mutex>
#include <utility>
#include <vector>

#include "core/cache/KelvraNode.h"
#include "scripting/host/ScriptConversions.h"
#include "scripting/host/ScriptingHost.h"

namespace KelvraScripting {

namespace {

struct CallbackRecord {
  boost::shared_ptr<KelvraCore::KelvraNode> node;
  NbCore::Variant callback;
  Tarvo::CString infoset;
  const void* owner;
};

struct CallbackQueue {
  std::mutex lock;
  std::vector<CallbackRecord> records;
  /// The batch being delivered; its owners are cleared when they end.
  std::vector<CallbackRecord>* delivering = nullptr;
};

CallbackQueue& PendingThumbnailCallbacks() {
  static CallbackQueue queue;
  return queue;
}

ThumbnailBase::Maker gMaker = nullptr;

} // namespace

void ThumbnailBase::SetMaker(Maker maker) {
  gMaker = maker;
}

ThumbnailBase* ThumbnailBase::Make(const boost::shared_ptr<KelvraCore::KelvraNode>& node) {
  return gMaker ? gMaker(node) : nullptr;
}

void SetNewThumbnail(NbCore::Variant& result, const boost::shared_ptr<KelvraCore::KelvraNode>& node) {
  if (ThumbnailBase* made = node ? ThumbnailBase::Make(node) : nullptr) {
    SetNewObject(result, made);
  } else {
    result = NbCore::Variant();
  }
}

NbCore::Array& AppendThumbnail(NbCore::Array& array, const boost::shared_ptr<KelvraCore::KelvraNode>& node) {
  NbCore::Variant value;
  SetNewThumbnail(value, node);
  array.append(value);
  return array;
}

void ForgetThumbnailCallbacks(const void* owner) {
  CallbackQueue& queue = PendingThumbnailCallbacks();
  std::lock_guard<std::mutex> hold(queue.lock);
  std::erase_if(queue.records, [owner](const CallbackRecord& r) { return r.owner == owner; });
  if (queue.delivering) {
    for (CallbackRecord& r : *queue.delivering) {
      if (r.owner == owner) {
        r.owner = nullptr;
        r.node.reset();
      }
    }
  }
}

void QueueThumbnailCallback(const boost::shared_ptr<KelvraCore::KelvraNode>& node, const NbCore::Variant& callback,
                            const Tarvo::CString& infoset, const void* owner) {
  CallbackQueue& queue = PendingThumbnailCallbacks();
  {
    std::lock_guard<std::mutex> hold(queue.lock);
    queue.records.push_back(CallbackRecord{node, callback, infoset, owner});
  }
  WakeMessageTimer();
}

std::size_t QueuedThumbnailCallbacks() {
  CallbackQueue& queue = PendingThumbnailCallbacks();
  std::lock_guard<std::mutex> hold(queue.lock);
  return queue.records.size();
}

std::size_t DeliverThumbnailCallbacks(const ThumbnailCallbackSink& deliver) {
  CallbackQueue& queue = PendingThumbnailCallbacks();
  std::vector<CallbackRecord> batch;
  {
    std::lock_guard<std::mutex> hold(queue.lock);
    if (queue.records.empty() || queue.delivering) {
      return 0;
    }
    batch.swap(queue.records);
    queue.delivering = &batch;
  }
  std::size_t delivered = 0;
  for (std::size_t i = 0; i < batch.size(); ++i) {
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
    ++delivered;
  }
  std::lock_guard<std::mutex> hold(queue.lock);
  queue.delivering = nullptr;
  return delivered;
}

} // namespace KelvraScripting

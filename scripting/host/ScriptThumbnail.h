//===- scripting/host/ScriptThumbnail.h - The host's thumbnails ----------===//
//
// The script class "Thumbnail" stands for one node. The object model
// builds it (scripting/model/Thumbnail.h); the host makes Thumbnails for
// the nodes it hands to scripts (events, documents, queued notices) and
// reads the node of one a script passes, through ThumbnailBase. Before the
// object model installs its maker, Make answers null and the host hands
// undefined instead.
//
// The thumbnail-callback queue: records {node, callback, infoset name,
// owner} that worker threads append under the queue's lock when an
// infoset notice of a script thumbnail arrives off the main thread. An
// owner that ends takes every record of its own out
// (ForgetThumbnailCallbacks). DeliverThumbnailCallbacks (the message
// timer's step) takes the whole queue out under the lock and calls the
// callbacks in queue order outside it, so workers never wait for scripts
// and a callback that ends a thumbnail does not change the batch being
// walked; a record whose owner ended meanwhile is skipped.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_HOST_SCRIPTTHUMBNAIL_H
#define SCRIPTING_HOST_SCRIPTTHUMBNAIL_H

#include <cstddef>
#include <functional>

#include <boost/shared_ptr.hpp>

#include "framework/text/CString.h"
#include "scripting/host/ScriptClass.h"

namespace KelvraCore {
class KelvraNode;
} // namespace KelvraCore

namespace KelvraScripting {

class ThumbnailBase : public ScriptClass {
public:
  using ScriptClass::ScriptClass;

  const boost::shared_ptr<KelvraCore::KelvraNode>& GetNode() const { return fNode; }

  using Maker = ThumbnailBase* (*)(const boost::shared_ptr<KelvraCore::KelvraNode>& node);
  static void SetMaker(Maker maker);
  /// A new Thumbnail on node (the caller holds its one reference); null
  /// while no maker is installed.
  static ThumbnailBase* Make(const boost::shared_ptr<KelvraCore::KelvraNode>& node);

protected:
  boost::shared_ptr<KelvraCore::KelvraNode> fNode;
};

/// result holds a new Thumbnail on node (undefined without a node or when
/// none can be made).
void SetNewThumbnail(NbCore::Variant& result, const boost::shared_ptr<KelvraCore::KelvraNode>& node);
/// Appends what SetNewThumbnail gives.
NbCore::Array& AppendThumbnail(NbCore::Array& array, const boost::shared_ptr<KelvraCore::KelvraNode>& node);

/// Appends a record (any thread).
void QueueThumbnailCallback(const boost::shared_ptr<KelvraCore::KelvraNode>& node,
                            const NbCore::Variant& callback, const Tarvo::CString& infoset,
                            const void* owner);
/// Takes every record of owner out, also of a batch being delivered.
void ForgetThumbnailCallbacks(const void* owner);
std::size_t QueuedThumbnailCallbacks();
/// Calls deliver for every queued record in order (main thread); answers
/// how many were delivered.
using ThumbnailCallbackSink = std::function<void(const boost::shared_ptr<KelvraCore::KelvraNode>& node,
                                                 const NbCore::Variant& callback,
                                                 const Tarvo::CString& infoset)>;
std::size_t DeliverThumbnailCallbacks(const ThumbnailCallbackSink& deliver);

} // namespace KelvraScripting

#endif

//===- scripting/host/ThumbnailStandIn.h - Script thumbnails --------------===//
//
// STAND-IN until the script object model brings the script class
// "Thumbnail": the least the host needs of it. A Thumbnail stands for one
// node and answers its "name", "path" (the file path) and "uri", read
// only; conversions take its node (VariantToNode).
//
// The thumbnail-callback queue is the Thumbnail class's: records {node,
// callback, infoset name, owning thumbnail} that worker threads append
// under the queue's lock when an infoset callback of a script thumbnail
// arrives off the main thread. A thumbnail that ends takes its records out.
// DeliverThumbnailCallbacks (the message timer's step) takes the whole
// queue out under the lock and calls the callbacks in queue order outside
// it, so workers never wait for scripts and a callback that ends a
// thumbnail does not change the batch being walked; a record whose owner
// ended meanwhile is skipped.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_HOST_THUMBNAILSTANDIN_H
#define SCRIPTING_HOST_THUMBNAILSTANDIN_H

#include <cstddef>
#include <functional>

#include <boost/shared_ptr.hpp>

#include "framework/text/CString.h"
#include "scripting/host/ScriptClass.h"

namespace KelvraCore {
class KelvraNode;
} // namespace KelvraCore

namespace KelvraScripting {

class Thumbnail : public ScriptClass {
public:
  Thumbnail();
  explicit Thumbnail(const boost::shared_ptr<KelvraCore::KelvraNode>& node);
  ~Thumbnail() override;

  const boost::shared_ptr<KelvraCore::KelvraNode>& GetNode() const { return fNode; }

  int32_t clone(NbCore::LiveObject*& out) override { return CloneAs<Thumbnail>(out); }
  bool operator==(const NbCore::LiveObject& other) const override;

protected:
  int32_t GetMember(uint32_t id, NbCore::Variant& result) override;
  int32_t CallMember(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result) override;

private:
  boost::shared_ptr<KelvraCore::KelvraNode> fNode;
};

/// Appends a record (any thread).
void QueueThumbnailCallback(const boost::shared_ptr<KelvraCore::KelvraNode>& node,
                            const NbCore::Variant& callback, const Tarvo::CString& infoset,
                            const Thumbnail* owner);
std::size_t QueuedThumbnailCallbacks();
/// Calls deliver for every queued record in order (main thread); answers
/// how many were delivered.
using ThumbnailCallbackSink = std::function<void(const boost::shared_ptr<KelvraCore::KelvraNode>& node,
                                                 const NbCore::Variant& callback,
                                                 const Tarvo::CString& infoset)>;
std::size_t DeliverThumbnailCallbacks(const ThumbnailCallbackSink& deliver);

} // namespace KelvraScripting

#endif

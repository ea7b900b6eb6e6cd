//===- core/cache/NodeOperators.cpp - Operations that start operators ===//
//
// A node does not know how its items are copied, moved, trashed, rated or
// rotated: it forwards each request with its arguments unchanged to its
// model (kept referenced during the call), its handler, or for a selection
// to the handler that owns the first node's URI, and answers the operator
// it gets (empty when the operation is not supported). Exceptions of the
// model or handler reach the caller.
//
//===----------------------------------------------------------------------===//

#include "core/cache/KelvraNode.h"

#include "core/extensions/ExtensionHandler.h"
#include "core/extensions/ExtensionModel.h"
#include "core/extensions/ExtensionRegistry.h"
#include "core/cache/BuildCacheOperator.h"
#include "core/cache/CacheElement.h"

namespace KelvraCore {

using Tarvo::CString;

namespace {

/// The handler that owns the first node's URI; empty for no nodes.
ExtensionHandlerRef SelectionHandler(const NodeList& nodes) {
  // front() on an empty list is undefined, so an empty selection is answered here. The callers
  // turn the empty handler into an empty operator.
  if (nodes.empty())
    return {};
  const KelvraNodeRef& first = nodes.front();
  // Only the first node decides. If it is null or has no element, the lookup still runs, with an
  // empty path. The other nodes are not compared with it, so a mixed selection goes whole to the
  // first node's handler.
  boost::shared_ptr<CacheElement> element = first ? first->GetCacheElement() : nullptr;
  return FindExtensionHandler(element ? element->GetPath() : CString());
}

} // namespace

// Goes through the cache element instead of a model or handler, and answers a node instead of an
// operator. The result is empty when this node has no element.
KelvraNode::NodeRef KelvraNode::Rename(const CString& newName, const CallbackRef& progress) {
  boost::shared_ptr<CacheElement> element = GetCacheElement();
  return element ? element->Rename(newName, progress) : NodeRef();
}

// CallbackRef(callback) builds a temporary copy of the reference, so the caller's own reference is
// left as it was. An empty node list is not filtered here and reaches the model, unlike in
// Publish.
OperatorRef KelvraNode::CopyFrom(const NodeList& nodes, const CallbackRef& callback, int32_t base,
                                 bool suppressUi, const CString& message,
                                 const std::vector<CString>& names) {
  ExtensionModelRef model = GetModel();
  return model ? model->CopyFrom(nodes, CallbackRef(callback), base, suppressUi, message, names)
               : OperatorRef();
}

// Takes the same parameters as CopyFrom, LinkFrom and RemoveFrom, so the compiler cannot tell a
// mixed-up forward. The method name called on the model is the only difference between the four.
OperatorRef KelvraNode::MoveFrom(const NodeList& nodes, const CallbackRef& callback, int32_t base,
                                 bool suppressUi, const CString& message,
                                 const std::vector<CString>& names) {
  ExtensionModelRef model = GetModel();
  return model ? model->MoveFrom(nodes, CallbackRef(callback), base, suppressUi, message, names)
               : OperatorRef();
}

OperatorRef KelvraNode::LinkFrom(const NodeList& nodes, const CallbackRef& callback, int32_t base,
                                 bool suppressUi, const CString& message,
                                 const std::vector<CString>& names) {
  ExtensionModelRef model = GetModel();
  return model ? model->LinkFrom(nodes, CallbackRef(callback), base, suppressUi, message, names)
               : OperatorRef();
}

// The model asked is that of this node, not the models of the listed nodes. MoveToTrash instead
// picks its handler from the selection.
OperatorRef KelvraNode::RemoveFrom(const NodeList& nodes, const CallbackRef& callback, int32_t base,
                                   bool suppressUi, const CString& message,
                                   const std::vector<CString>& names) {
  ExtensionModelRef model = GetModel();
  return model ? model->RemoveFrom(nodes, CallbackRef(callback), base, suppressUi, message, names)
               : OperatorRef();
}

// Takes one folder and one new name where the methods above take a list of nodes and a vector of
// names. A null folder is passed on as it is.
OperatorRef KelvraNode::RenameFolder(const NodeRef& folder, const CallbackRef& callback,
                                     int32_t base, bool suppressUi, const CString& message,
                                     const CString& newName) {
  ExtensionModelRef model = GetModel();
  return model ? model->RenameFolder(folder, CallbackRef(callback), base, suppressUi, message,
                                     newName)
               : OperatorRef();
}

// The drop is passed by non-const reference, so whatever the model changes in it is seen by the
// caller afterwards. There is no node list: the model has only the drop to work from.
OperatorRef KelvraNode::Drop(Tarvo::CDrop& drop, const CallbackRef& callback, int32_t base,
                             bool suppressUi, const CString& message) {
  ExtensionModelRef model = GetModel();
  return model ? model->Drop(drop, CallbackRef(callback), base, suppressUi, message)
               : OperatorRef();
}

// Has no list of nodes, so the model of this node is the whole subject of the request.
OperatorRef KelvraNode::Eject(const CallbackRef& callback, int32_t base, bool suppressUi,
                              const CString& message) {
  ExtensionModelRef model = GetModel();
  return model ? model->Eject(CallbackRef(callback), base, suppressUi, message) : OperatorRef();
}

OperatorRef KelvraNode::Publish(const NodeList& nodes, const CString& settings,
                                const CallbackRef& callback, int32_t base, bool suppressUi) {
  // Answered before the model is fetched, so an empty selection gives an empty operator whether or
  // not this node has a model.
  if (nodes.empty())
    return {};
  ExtensionModelRef model = GetModel();
  // Publish has no message parameter, so an empty text fills the model's last argument. The
  // settings stand before the callback, unlike the extra arguments of the other methods.
  return model ? model->Publish(nodes, settings, CallbackRef(callback), base, suppressUi, CString())
               : OperatorRef();
}

// Uses the handler stored in this node, not one looked up from the nodes, so the listed nodes have
// no say in who does the work. The rating is not range-checked: -1 arrives at the handler as -1.
OperatorRef KelvraNode::SetRatings(const std::vector<NodeRef>& nodes, int32_t rating,
                                   const CallbackRef& callback, int32_t base, bool suppressUi,
                                   const CString& message) {
  return fHandler
             ? fHandler->SetRatings(nodes, rating, CallbackRef(callback), base, suppressUi, message)
             : OperatorRef();
}

// Each entry is a NodeLabel, so there is no separate node list or common value as in SetRatings.
// An empty vector is forwarded too.
OperatorRef KelvraNode::SetLabels(const std::vector<NodeLabel>& labels, const CallbackRef& callback,
                                  int32_t base, bool suppressUi, const CString& message) {
  return fHandler ? fHandler->SetLabels(labels, CallbackRef(callback), base, suppressUi, message)
                  : OperatorRef();
}

// The rotation stands before base, and both are int32_t. Swapping them would still compile, so
// keep the order the same here and in the handler's call.
OperatorRef KelvraNode::Rotate(const NodeList& nodes, const CallbackRef& callback, int32_t rotation,
                               int32_t base, bool suppressUi, const CString& message) {
  return fHandler
             ? fHandler->Rotate(nodes, CallbackRef(callback), rotation, base, suppressUi, message)
             : OperatorRef();
}

// The handler comes from the selection, so this node's own model and fHandler play no part. An
// empty list ends in an empty operator because SelectionHandler answers no handler for it.
OperatorRef KelvraNode::Duplicate(const NodeList& nodes, const CallbackRef& callback, int32_t base,
                                  bool suppressUi, const CString& message) {
  ExtensionHandlerRef handler = SelectionHandler(nodes);
  return handler ? handler->Duplicate(nodes, CallbackRef(callback), base, suppressUi, message)
                 : OperatorRef();
}

// The recurse flag is the last argument, after the message, while suppressUi is the other bool
// before it. Both convert silently from integers, so check their places when changing the
// signature.
OperatorRef KelvraNode::AcquirePhysicalFiles(const NodeList& nodes, const CallbackRef& callback,
                                             int32_t base, bool suppressUi, const CString& message,
                                             bool recurse) {
  ExtensionHandlerRef handler = SelectionHandler(nodes);
  return handler ? handler->AcquirePhysicalFiles(nodes, CallbackRef(callback), base, suppressUi,
                                                 message, recurse)
                 : OperatorRef();
}

// The packets go between the callback and base. Their number is not compared with the number of
// nodes here; both lists are passed on as given.
OperatorRef KelvraNode::SetXMP(const NodeList& nodes, const CallbackRef& callback,
                               const std::vector<CString>& packets, int32_t base, bool suppressUi,
                               const CString& message) {
  ExtensionHandlerRef handler = SelectionHandler(nodes);
  return handler ? handler->SetXMP(nodes, CallbackRef(callback), packets, base, suppressUi, message)
                 : OperatorRef();
}

OperatorRef KelvraNode::MoveToTrash(const NodeList& nodes, const CallbackRef& callback,
                                    int32_t base, bool suppressUi, const CString& message) {
  ExtensionHandlerRef handler = SelectionHandler(nodes);
  return handler ? handler->MoveToTrash(nodes, CallbackRef(callback), base, suppressUi, message)
                 : OperatorRef();
}

// Creates the operator itself instead of asking a model or handler. The guards come first, and
// each that fails gives the same empty operator, so the caller cannot tell which condition was
// missing.
OperatorRef KelvraNode::BuildCache(bool exportCache, bool fullsize, int32_t quality,
                                   const CallbackRef& callback, int32_t base, bool suppressUi,
                                   const CString& message) {
  boost::shared_ptr<CacheElement> element = GetCacheElement();
  if (!element || !element->IsLive())
    return {};
  boost::shared_ptr<ImmediateInfoset> immediate = element->GetImmediateInfoset();
  // A missing Immediate infoset counts as "not a container". An element with both the container
  // and the assortment bit is refused as well.
  if (!immediate || !immediate->IsContainer() || immediate->IsAssortment())
    return {};
  // The operator gets a counted reference to this node. weak_from_this().lock() gives null when no
  // shared pointer owns the node, for example during its destruction, where shared_from_this()
  // would throw or be undefined.
  NodeRef self = weak_from_this().lock();
  if (!self)
    return {};
  return BuildCacheOperator::Create(self, exportCache, fullsize, quality, callback, base, suppressUi,
                                   message);
}

} // namespace KelvraCore

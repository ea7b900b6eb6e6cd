//===- application/panels/NodeTests.h - What a node allows ----------------===//
//
// Before the user interface offers an action on a node it asks the node
// whether the action is possible. The answer comes from an infoset that
// may not be loaded yet, so each test answers 0 no, 1 yes or 2 not known
// yet. A handle that holds a callback makes the core request the infoset
// and register the callback, so its owner hears when the answer may have
// changed; an empty handle only reads the present state.
//
// How a caller treats 2 is its own choice: "== 1" where an action must not
// be offered on a guess, "!= 0" where the operation itself will refuse.
//
// Main thread.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PANELS_NODETESTS_H
#define APPLICATION_PANELS_NODETESTS_H

#include "application/panels/LivenessToken.h"

namespace KelvraCore {
class KelvraNode;
} // namespace KelvraCore

namespace KelvraUI {

using NodeTestRef = boost::shared_ptr<KelvraCore::KelvraNode>;

// Capabilities
int NodeCanCreateNewContainer(const NodeTestRef& node, const CoreArgHandle& handle);
int NodeCanDelete(const NodeTestRef& node, const CoreArgHandle& handle);
int NodeCanDuplicate(const NodeTestRef& node, const CoreArgHandle& handle);
int NodeCanBeDragSource(const NodeTestRef& node, const CoreArgHandle& handle);
int NodeCanBeDropTarget(const NodeTestRef& node, const CoreArgHandle& handle);
int NodeCanGetFileUrl(const NodeTestRef& node, const CoreArgHandle& handle);
int NodeCanSetName(const NodeTestRef& node, const CoreArgHandle& handle);
int NodeCanGetXmp(const NodeTestRef& node, const CoreArgHandle& handle);
int NodeCanSetXmp(const NodeTestRef& node, const CoreArgHandle& handle);
int NodeCanLabelOrRate(const NodeTestRef& node, const CoreArgHandle& handle);

// Descriptors
int NodeIsExternalEditInProgress(const NodeTestRef& node, const CoreArgHandle& handle);
int NodeHasSubContainers(const NodeTestRef& node, const CoreArgHandle& handle);
int NodeIsLinkToContainer(const NodeTestRef& node, const CoreArgHandle& handle);
int NodeHasIngredients(const NodeTestRef& node, const CoreArgHandle& handle);
int NodeHasRawSettings(const NodeTestRef& node, const CoreArgHandle& handle);
int NodeIsLockedByUser(const NodeTestRef& node, const CoreArgHandle& handle);
int NodeIsNeverWritable(const NodeTestRef& node, const CoreArgHandle& handle);
int NodeHasCrop(const NodeTestRef& node, const CoreArgHandle& handle);
int RequestThumbnailState(const NodeTestRef& node, const CoreArgHandle& handle);
int NodeHasHighQualityPreview(const NodeTestRef& node, const CoreArgHandle& handle);
/// Locked by the user, never writable or without write permission: asks
/// all three (each infoset requested with a callback); 2 when any answer
/// is 2, else 1 when any is 1, else 0.
int NodeIsWriteProtected(const NodeTestRef& node, const CoreArgHandle& handle);
/// 2 when any answer is 2, else 1 when any is 1, else 0.
int CombineNodeAnswers(int first, int second, int third);

} // namespace KelvraUI

#endif

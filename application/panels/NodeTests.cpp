//===- application/panels/NodeTests.cpp - What a node allows --------------===//
#include "application/panels/NodeTests.h"

#include "core/cache/KelvraNode.h"

namespace KelvraUI {

namespace {

// Turns named questions about a node into bit tests on one of two sets, capabilities or
// descriptors. The two helpers forward a bit and the callback handle to the node, and the macro
// further down stamps out one public function per question on top of them. The node is
// dereferenced unchecked, so callers must pass a non-null one.
int Capability(const NodeTestRef& node, int32_t bit, const CoreArgHandle& handle) {
  const CoreArgHandle copy = handle;
  return node->TestCapability(bit, copy);
}

int Descriptor(const NodeTestRef& node, int32_t bit, const CoreArgHandle& handle) {
  // The local copy holds its own reference to the callback until the test returns.
  const CoreArgHandle copy = handle;
  return node->TestDescriptor(bit, copy);
}

} // namespace

// The kind argument names the helper to call, so it decides which set the bit belongs to: 0x20
// asks about drop targets under Capability but about subcontainers under Descriptor.
#define KELVRA_NODE_TEST(name, kind, bit)                                                     \
  int name(const NodeTestRef& node, const CoreArgHandle& handle) { return kind(node, bit, handle); }

KELVRA_NODE_TEST(NodeCanCreateNewContainer, Capability, 0x2)
KELVRA_NODE_TEST(NodeCanDelete, Capability, 0x4)
KELVRA_NODE_TEST(NodeCanDuplicate, Capability, 0x8)
KELVRA_NODE_TEST(NodeCanBeDragSource, Capability, 0x10)
KELVRA_NODE_TEST(NodeCanBeDropTarget, Capability, 0x20)
KELVRA_NODE_TEST(NodeCanGetFileUrl, Capability, 0x100)
KELVRA_NODE_TEST(NodeCanSetName, Capability, 0x10000)
KELVRA_NODE_TEST(NodeCanGetXmp, Capability, 0x1000)
KELVRA_NODE_TEST(NodeCanSetXmp, Capability, 0x2000)
KELVRA_NODE_TEST(NodeCanLabelOrRate, Capability, 0x20000)

KELVRA_NODE_TEST(NodeIsExternalEditInProgress, Descriptor, 0x10)
KELVRA_NODE_TEST(NodeHasSubContainers, Descriptor, 0x20)
KELVRA_NODE_TEST(NodeIsLinkToContainer, Descriptor, 0x100)
KELVRA_NODE_TEST(NodeHasIngredients, Descriptor, 0x1000000)
KELVRA_NODE_TEST(NodeHasRawSettings, Descriptor, 0x200000)
KELVRA_NODE_TEST(NodeIsLockedByUser, Descriptor, 0x200)
KELVRA_NODE_TEST(NodeIsNeverWritable, Descriptor, 0x40000)
KELVRA_NODE_TEST(NodeHasCrop, Descriptor, 0x100000)
KELVRA_NODE_TEST(RequestThumbnailState, Descriptor, 0x20000)
KELVRA_NODE_TEST(NodeHasHighQualityPreview, Descriptor, 0x400000)

#undef KELVRA_NODE_TEST

int CombineNodeAnswers(int first, int second, int third) {
  // Unknown outranks yes: answers 1, 2, 0 combine to 2, while 0, 1, 0 gives 1.
  if (first == 2 || second == 2 || third == 2)
    return 2;
  return first == 1 || second == 1 || third == 1 ? 1 : 0;
}

int NodeIsWriteProtected(const NodeTestRef& node, const CoreArgHandle& handle) {
  // All three are asked, so that each infoset is requested.
  const int locked = Descriptor(node, 0x200, handle);
  const int never = Descriptor(node, 0x40000, handle);
  // This bit has no named test of its own; the two above match NodeIsLockedByUser and
  // NodeIsNeverWritable.
  const int noPermission = Descriptor(node, 0x80000, handle);
  return CombineNodeAnswers(locked, never, noPermission);
}

} // namespace KelvraUI

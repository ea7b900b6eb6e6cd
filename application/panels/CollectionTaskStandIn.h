//===- application/panels/CollectionTaskStandIn.h - Adding to a collection ===//
//
// STAND-IN for the collections panel's undoable CollectionAddTask (owner:
// the collections panel, not built yet): the operator of a drop onto a
// hand-made collection starts at once and leaves nothing to undo. The
// collections panel replaces this file with its task.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PANELS_COLLECTIONTASKSTANDIN_H
#define APPLICATION_PANELS_COLLECTIONTASKSTANDIN_H

#include "core/extensions/ExtensionTypes.h"
#include "core/operators/Operator.h"

namespace KelvraUI {

/// Starts the drop's operator; nothing without one.
inline void StartCollectionAdd(const KelvraCore::OperatorRef& op) {
  if (op)
    op->Start();
}

} // namespace KelvraUI

#endif

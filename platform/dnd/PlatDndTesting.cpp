//===- platform/dnd/PlatDndTesting.cpp - Test seams -----------------------===//
//
// The drag sessions, keys and drop results the tests set: compiled into
// the test-only library platform_testing, never into the programs.
//
//===----------------------------------------------------------------------===//
#include "platform/dnd/PlatDndTesting.h"

namespace plat {

void SetTrackDragForTesting(void (*session)(DragRef, void*), void* data) {
  gTestDragSession = session;
  gTestDragSessionData = data;
}

void SetDragModifiersForTesting(std::optional<uint32_t> modifiers) {
  gTestDragModifiers = modifiers;
}

void SetDragDroppedOnTrashForTesting(DragRef drag) { SetDragEnd(drag, true, 1, true); }

void SetDragDroppedForTesting(DragRef drag, long action) { SetDragEnd(drag, true, action, false); }

} // namespace plat

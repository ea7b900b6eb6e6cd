//===- platform/dnd/PlatDndTesting.cpp - Test seams -----------------------===//
//
// The drag sessions and keys the tests set: compiled into the test-only
// library platform_testing, never into the programs.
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

} // namespace plat

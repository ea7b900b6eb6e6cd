//===- platform/dnd/PlatDndTesting.h - Drags without a user ---------------===//
//
// How tests run a drag of platform/dnd/PlatDnd.h without a user: the session
// that stands in for Qt's drag, where it ends, and the modifiers it reports.
// Only the tests include it, besides the file that implements it.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_DND_PLATDNDTESTING_H
#define PLATFORM_DND_PLATDNDTESTING_H

#include "platform/dnd/PlatDnd.h"

namespace plat {

/// Tests, from a TrackDrag session: the drag ends dropped (as a move) on
/// the trash.
void SetDragDroppedOnTrashForTesting(DragRef drag);
/// Tests, from a TrackDrag session: the drag ends dropped with the action
/// (1 move, 2 copy, 3 link) somewhere outside the program's windows.
void SetDragDroppedForTesting(DragRef drag, long action);

/// Tests: instead of QDrag::exec, TrackDrag runs session(), which delivers
/// the drag's events with SimulateDrag; the drag ends as the last
/// simulated drop was answered (none: cancelled). Null: Qt's own drag.
void SetTrackDragForTesting(void (*session)(DragRef drag, void* data), void* data);

/// Tests: modifiers that GetCurrentDragModifiers answers (nullopt: ask Qt).
void SetDragModifiersForTesting(std::optional<uint32_t> modifiers);

/// What the setters above change, which the implementation reads.
extern void (*gTestDragSession)(DragRef, void*);
extern void* gTestDragSessionData;
extern std::optional<uint32_t> gTestDragModifiers;
/// How the drag ended, which DragDroppedOnTrash and TrackDrag's answer
/// read (TrackDrag clears it as a drag starts).
void SetDragEnd(DragRef drag, bool dropped, long droppedAction, bool onTrash);

} // namespace plat

#endif

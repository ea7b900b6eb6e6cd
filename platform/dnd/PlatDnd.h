//===- platform/dnd/PlatDnd.h - Drags over the program's windows ------------===//
//
// The receiving side of drag and drop, over Qt's drag events on the window
// layer's windows (PlatWin.h). While something is dragged over one of our
// windows there is one Drag: its global mouse location, the modifier keys,
// the file paths it carries (items with the file-system flavour 'hfs ') and
// the action the receiver proposes.
//
// The installed tracking handler hears, for each window a drag crosses:
// enter handler (1), enter window (2), then in window (3) for every move,
// and leave window (4), leave handler (5) when it leaves or after a drop;
// the receive handler hears the drop, between the last in-window message
// and the leaving. What the receiver proposes with SetDragDropAction is
// what Qt shows (accept with move, copy or link, or refuse); a receive
// handler answering anything but noErr refuses the drop.
//
// Modifiers: the drag event's own, and while the drag waits,
// QGuiApplication::queryKeyboardModifiers (tests may fix them).
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_DND_PLATDND_H
#define PLATFORM_DND_PLATDND_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/PlatWin.h"

namespace plat {

struct Drag;
using DragRef = Drag*;

constexpr OSStatus dragNotAcceptedErr = -1857;
constexpr uint32_t kDragFlavorTypeHFS = FourCharCode("hfs ");

enum : int16_t {
  kDragTrackingEnterHandler = 1,
  kDragTrackingEnterWindow = 2,
  kDragTrackingInWindow = 3,
  kDragTrackingLeaveWindow = 4,
  kDragTrackingLeaveHandler = 5
};

using DragTrackingHandler = OSStatus (*)(int16_t message, WindowRef window, void* refCon,
                                         DragRef drag);
using DragReceiveHandler = OSStatus (*)(WindowRef window, void* refCon, DragRef drag);

/// For drags over all windows (window null). One handler of each kind.
OSStatus InstallTrackingHandler(DragTrackingHandler handler, WindowRef window, void* refCon);
OSStatus InstallReceiveHandler(DragReceiveHandler handler, WindowRef window, void* refCon);
OSStatus RemoveTrackingHandler(DragTrackingHandler handler, WindowRef window);
OSStatus RemoveReceiveHandler(DragReceiveHandler handler, WindowRef window);

/// The global mouse location.
OSStatus GetDragMouse(DragRef drag, Point* mouse);
/// The system's modifier word at the drag's last event.
OSStatus GetDragModifiers(DragRef drag, uint32_t* modifiers);
/// The modifier keys held now (for the drag-key timer).
uint32_t GetCurrentDragModifiers();
uint16_t CountDragItems(DragRef drag);
/// The file paths of the items with the file-system flavour.
std::vector<std::string> GetDragFilePaths(DragRef drag);
/// 0 none (refuse), 1 move, 2 copy, 3 link.
void SetDragDropAction(DragRef drag, long action);
long GetDragDropAction(DragRef drag);

/// Tests: modifiers that GetCurrentDragModifiers answers (nullopt: ask Qt).
void SetDragModifiersForTesting(std::optional<uint32_t> modifiers);

enum ESimulatedDrag { kSimDragEnter, kSimDragMove, kSimDragLeave, kSimDrop };
/// Delivers a Qt drag event with the files to the window; answers whether
/// Qt was told that the drag (or drop) is accepted.
bool SimulateDrag(WindowRef window, ESimulatedDrag kind, Point where,
                  const std::vector<std::string>& files, uint32_t modifiers);

} // namespace plat

#endif

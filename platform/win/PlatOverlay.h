//===- platform/win/PlatOverlay.h - Overlay windows inside another window --===//
//
// An overlay window (class kOverlayWindowClass) made a child of another
// window: a frameless window drawn inside its parent's Qt window, at its
// own content bounds (global, like every window's), so that it
//
//   moves     with its parent, whoever moves the parent (the program, its
//             group or the window manager); moving the child never moves
//             the parent, in a move-together group or not;
//   layers    right in front of its parent in the window list, and comes
//             to the front with it (BringToFront of the child brings the
//             parent);
//   activates with its parent: SelectWindow of a child selects its parent
//             when that is shown (and brings both to the front otherwise),
//             leaving the child's own visibility as it is; the child never
//             becomes the active window nor takes the keyboard focus;
//   hides     with its parent: while the parent is hidden or collapsed the
//             child is not on screen and FindWindow passes over it, though
//             IsWindowVisible still answers its own state.
//
// A child keeps its own port, backing image, event target and group; its
// mouse events carry its own window. Disposing of the parent leaves the
// child a hidden top-level overlay for its owner to dispose of.
//
// Without a parent an overlay window is what PlatWin.h makes of class 14:
// a top-level, frameless window above every other that takes no focus
// (the size box's outline).
//
// Main thread only, like PlatWin.h.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_WIN_PLATOVERLAY_H
#define PLATFORM_WIN_PLATOVERLAY_H

#include "platform/win/PlatWin.h"

namespace plat {

/// Fixed level: the group's windows keep their level (recorded only, as
/// the group's other attributes are).
constexpr uint32_t kWindowGroupAttrFixedLevel = 1u << 5;

/// Makes the overlay a child of parent (null: top-level again), keeping its
/// global bounds and visibility. paramErr for a window that is not of the
/// overlay class, for a parent that is an overlay child itself or the
/// window itself; errInvalidWindowRef for unknown windows.
OSStatus SetOverlayParent(WindowRef overlay, WindowRef parent);
/// The overlay's parent; null for a top-level window.
WindowRef GetOverlayParent(WindowRef overlay);

/// Sets and clears attributes of a group made by CreateWindowGroup (a
/// group of the overlay and its parent stops moving together while the
/// overlay is placed). errInvalidWindowGroupRef for a class group or an
/// unknown one.
OSStatus ChangeWindowGroupAttributes(WindowGroupRef group, uint32_t set, uint32_t clear);

} // namespace plat

#endif

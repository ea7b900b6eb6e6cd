//===- platform/menu/PlatMenuBarInternal.h - The bar the windows draw -----===//
//
// The menu bar is drawn along the top of every document window. The menu
// module lays it out and knows how to paint it; the window layer above it
// draws it into its windows and finds the window a point's bar belongs to.
// The window layer hands the menus those two answers (SetMenuBarWindows)
// before it makes its first window, and reads the bar from here
// (CurrentMenuBar). Main thread only; nothing outside platform/ uses it.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_MENU_PLATMENUBARINTERNAL_H
#define PLATFORM_MENU_PLATMENUBARINTERNAL_H

#include <QPainter>
#include <QRect>

#include <cstdint>

#include "platform/geom/PlatGeom.h"

namespace plat {

/// The bar as the menus laid it out: its height (0: no bar) and how to
/// paint it into a strip (window coordinates).
struct MenuBarHost {
  int32_t height = 0;
  void (*paint)(QPainter& painter, const QRect& strip) = nullptr;
};
/// The bar now.
const MenuBarHost& CurrentMenuBar();

/// What the window layer answers the menus.
struct MenuBarWindows {
  /// The bar changed: every document window takes its height (keeping its
  /// content bounds, so the Qt window grows or shrinks above it) and
  /// repaints its bar.
  void (*changed)(const MenuBarHost& host) = nullptr;
  /// Whether where (global) lies on the bar of a window; its content's
  /// left, top and width when it does.
  bool (*barAt)(Point where, int32_t* left, int32_t* top, int32_t* width) = nullptr;
};
void SetMenuBarWindows(const MenuBarWindows& windows);

} // namespace plat

#endif

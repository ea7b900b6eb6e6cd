//===- platform/win/PlatWinLayer.h - Window layers, scopes and opacity ----===//
//
// What a floating or fading window asks of the window system beyond
// PlatWin.h: the layer it stands in, its activation scope and its
// opacity. Kept apart from PlatWin.h so that the few callers include it.
//
//   layer      named by a window class: kUtilityWindowClass (8) floats
//              above the windows of other programs (Qt's stay-on-top flag,
//              set on the live window; Qt fixes a window's flags when it is
//              made, so the window is given them again), kDocumentWindowClass
//              (6) is a plain document window again; other classes are kept
//              and change nothing. A new window's layer is 0, its own
//              class's.
//   scope      activation scopes (1 independent, 2 all windows) have no
//              meaning for the window managers of Linux: the value is kept
//              and answered, nothing else.
//   opacity    held to 0 .. 1 and kept (QWindow::setOpacity); without a
//              compositing window manager (Xvfb) nothing shows.
//
// Main thread only, like PlatWin.h.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_WIN_PLATWINLAYER_H
#define PLATFORM_WIN_PLATWINLAYER_H

#include <cstdint>

#include "platform/win/PlatWin.h"

namespace plat {

OSStatus SetWindowLayer(WindowRef window, uint32_t windowClass);
uint32_t GetWindowLayer(WindowRef window);
OSStatus SetWindowActivationScope(WindowRef window, uint32_t scope);
uint32_t GetWindowActivationScope(WindowRef window);
OSStatus SetWindowAlpha(WindowRef window, float alpha);
float GetWindowAlpha(WindowRef window);

} // namespace plat

#endif

//===- framework/views/PaneHotKeys.h - A pane's place in window hot keys --===//
//
// A pane with a hot key is listed with the window it lies in, so that the
// window can hand it the key. The views register and unregister their
// panes through these two functions, which the windows define
// (framework/windows/CViewWindows.cpp) with the rest of what the views ask
// of their window: the views know the window only by name. Main thread
// only.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_VIEWS_PANEHOTKEYS_H
#define FRAMEWORK_VIEWS_PANEHOTKEYS_H

namespace Tarvo {

class CPane;
class CWindow;

/// Lists pane with window's hot-key panes.
void AddWindowHotKey(CWindow& window, CPane& pane);
/// Takes pane out of window's hot-key panes.
void RemoveWindowHotKey(CWindow& window, CPane& pane);

} // namespace Tarvo

#endif

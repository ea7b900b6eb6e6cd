//===- platform/win/PlatOverlay.cpp - Overlay windows inside another window ===//
#include "platform/win/PlatOverlay.h"

#include <algorithm>

#include "platform/win/PlatWinInternal.h"

namespace plat {

OSStatus SetOverlayParent(WindowRef overlay, WindowRef parent) {
  Window* w = LiveWindow(overlay);
  // A null parent is a request to detach, while a non-null one that is not live is an error.
  Window* p = parent != nullptr ? LiveWindow(parent) : nullptr;
  if (w == nullptr || (parent != nullptr && p == nullptr))
    return errInvalidWindowRef;
  if (w->windowClass != kOverlayWindowClass || p == w || (p != nullptr && p->overlayParent != nullptr))
    return paramErr;
  if (w->overlayParent == p)
    return noErr;
  const bool shown = w->qt->isVisible();
  if (shown)
    w->qt->setVisible(false);
  w->overlayParent = p;
  if (p != nullptr) {
    w->qt->setFlags(Qt::Widget | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    w->qt->setParent(p->qt);
  } else {
    w->qt->setParent(nullptr);
    w->qt->setFlags(ClassFlags(w));
  }
  // Needs overlayParent already changed, since Qt places a child in its parent's coordinates: with
  // the parent's content at 100, 50 and no menu bar, an overlay at 120, 80 goes to 20, 30.
  w->qt->setGeometry(QtGeometryOf(w));
  if (shown)
    w->qt->setVisible(true);
  // In front of the parent (a top-level overlay goes to the front layer).
  std::vector<Window*>& list = WindowList();
  // Taken out first, then put right before the parent, since the list runs front to back;
  // RestackWindows then raises the Qt windows to match.
  list.erase(std::find(list.begin(), list.end(), w));
  if (p != nullptr)
    list.insert(std::find(list.begin(), list.end(), p), w);
  else
    list.insert(list.begin(), w);
  RestackWindows();
  return noErr;
}

WindowRef GetOverlayParent(WindowRef overlay) {
  Window* w = LiveWindow(overlay);
  return w != nullptr ? w->overlayParent : nullptr;
}

OSStatus ChangeWindowGroupAttributes(WindowGroupRef group, uint32_t set, uint32_t clear) {
  if (!IsValidWindowGroup(group) || group->classGroup)
    return errInvalidWindowGroupRef;
  // A bit in both set and clear ends up cleared.
  group->attributes = (group->attributes | set) & ~clear;
  return noErr;
}

} // namespace plat

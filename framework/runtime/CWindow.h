//===- framework/runtime/CWindow.h - What the runtime asks of windows -----===//
//
// The windows, the desktop and the cursors the runtime calls on live in
// framework/windows; this header brings them together for the process's
// input dispatch (tips with the views' CTip), with one stand-in that
// remains:
//
//   CPopup   STAND-IN until the pop-up windows exist: the open pop-up
//            windows, topmost last.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_CWINDOW_H
#define FRAMEWORK_RUNTIME_CWINDOW_H

#include <cstdint>

#include "framework/drawing/CRect.h"
#include "framework/views/CTip.h"
#include "framework/windows/CCursor.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"

namespace Tarvo {

class CPopup {
public:
  /// Records an open pop-up (topmost last) and whether it lets clicks
  /// behind it through.
  static void Opened(CWindow* popup, bool allowClicksBehind);
  static void Closed(CWindow* popup);

  static bool PopupsAreOpen();
  /// Closes every open pop-up; answers whether one was open.
  static bool CloseAllPopups(bool update);
  /// True when no pop-up is open or w is the topmost one. When the topmost
  /// does not let clicks behind through, closes it and answers false;
  /// otherwise closes the pop-ups (all of them when w is none of them,
  /// else those above w) and answers true.
  static bool PassWindowClick(CWindow* w, const CPointL& where);
};

} // namespace Tarvo

#endif

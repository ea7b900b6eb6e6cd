//===- framework/windows/CWindowState.h - Where a new window goes ---------===//
//
// The geometry a window is created with: window constructors take one,
// window layout descriptions give its values, and a window records its
// bounds into it when it saves its display. Either a placement rule (size
// and position in pixels or as percentages of a monitor's area, with a
// margin) or the bounds the window had last time.
//
//   state        0 (kWinState_Default): the placement rule applies; any
//                other value: the last and user bounds apply
//   monitor      which monitor the rule refers to
//   last, user   content bounds when recorded, and the zoom's user state
//   size         content size when >= 0 (0: not given); -p: p percent of
//                the area's width or height for the frame
//   position     frame's left and top from the area's when >= 0; -p: p
//                percent of the free space (-50 centres)
//   slop         margin kept free inside the area on every side
//
// The defaults fill the main monitor's area less 2 pixels on every side.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_WINDOWS_CWINDOWSTATE_H
#define FRAMEWORK_WINDOWS_CWINDOWSTATE_H

#include <cstdint>

#include "framework/runtime/CPoint.h"
#include "framework/runtime/CRect.h"

namespace Tarvo {

class CExpressView;
class CWindow;

enum EWindowState : int32_t {
  kWinState_Default = 0,
  kWinState_Normal = 1,
  kWinState_Minimized = 2,
  kWinState_Maximized = 3
};

enum EMonitor : int32_t {
  kMonitor_Main = 0,
  kMonitor_Big = 1,
  kMonitor_Small = 2,
  kMonitor_Deep = 3,
  kMonitor_Shallow = 4,
  kMonitor_Tall = 5,
  kMonitor_Short = 6,
  kMonitor_Wide = 7,
  kMonitor_Thin = 8
};

class CWindowState {
public:
  CWindowState() = default;
  explicit CWindowState(const CExpressView& view) { SetEve(view); }
  CWindowState(EMonitor monitor, const CPointL& size, const CPointL& position)
      : fMonitor(monitor), fSize(size), fPosition(position) {}
  CWindowState(EWindowState state, const CRectL& bounds)
      : fState(state), fLast(bounds), fUser(bounds) {}

  /// Reads the layout keys "window_state", "window_monitor",
  /// "window_size_x"/"_y" (default: the description's width or height when
  /// set, else 0), "window_position_x"/"_y", "window_slop_x"/"_y" and
  /// "window_last_left" ... "window_user_bottom".
  void SetEve(const CExpressView& view);
  /// A size component of 0 takes the given one.
  void SetSizeIfZero(const CPointL& size);
  void SetState(EWindowState state, const CRectL& last, const CRectL& user) {
    fState = state;
    fLast = last;
    fUser = user;
  }

  EWindowState State() const { return fState; }
  EMonitor Monitor() const { return fMonitor; }
  const CRectL& LastBounds() const { return fLast; }
  void GetLastBounds(CRectL& r) const { r = fLast; }
  void GetUserBounds(CRectL& r) const { r = fUser; }
  const CPointL& Size() const { return fSize; }
  const CPointL& Position() const { return fPosition; }
  CPointL Slop() const { return {fSlopX, fSlopY}; }
  /// The content bounds of the placement rule for the window.
  void GetDefaultBounds(const CWindow& window, CRectL& result) const;

private:
  EWindowState fState = kWinState_Default;
  EMonitor fMonitor = kMonitor_Main;
  CRectL fLast;
  CRectL fUser;
  CPointL fSize{-100, -100};
  CPointL fPosition{0, 0};
  int16_t fSlopX = 2;
  int16_t fSlopY = 2;
};

} // namespace Tarvo

#endif

//===- framework/windows/CWindowState.cpp - Where a new window goes -------===//
#include "framework/windows/CWindowState.h"

#include <algorithm>

#include "framework/runtime/SystemProbes.h"
#include "framework/layout/CExpressView.h"
#include "framework/windows/CWindow.h"

namespace Tarvo {

// Loads a window's placement settings from a view and turns them into content bounds on a monitor.
// SetEve fills the fields, SetSizeIfZero can then replace missing sizes, and GetDefaultBounds
// computes from the result, so it comes last. For size and position, negative numbers are
// percentages and the others are plain coordinates.
void CWindowState::SetEve(const CExpressView& view) {
  auto num = [&view](const char* key, int32_t def) { return view.Get_num32(key, def); };
  const CYvoMetrics& m = view.Metrics();
  // An undefined metric becomes 0, which SetSizeIfZero treats as not set, separately for each
  // axis.
  const int32_t w = m.width != kUndefinedLong ? m.width : 0;
  const int32_t h = m.height != kUndefinedLong ? m.height : 0;
  fState = static_cast<EWindowState>(num("window_state", kWinState_Default));
  fMonitor = static_cast<EMonitor>(num("window_monitor", kMonitor_Main));
  fSize = CPointL(num("window_size_x", w), num("window_size_y", h));
  fPosition = CPointL(num("window_position_x", 0), num("window_position_y", 0));
  fSlopX = static_cast<int16_t>(num("window_slop_x", 2));
  fSlopY = static_cast<int16_t>(num("window_slop_y", 2));
  fLast = CRectL(num("window_last_left", 0), num("window_last_top", 0),
                 num("window_last_right", 0), num("window_last_bottom", 0));
  fUser = CRectL(num("window_user_left", 0), num("window_user_top", 0),
                 num("window_user_right", 0), num("window_user_bottom", 0));
}

void CWindowState::SetSizeIfZero(const CPointL& size) {
  if (fSize.x == 0)
    fSize.x = size.x;
  if (fSize.y == 0)
    fSize.y = size.y;
}

void CWindowState::GetDefaultBounds(const CWindow& window, CRectL& result) const {
  CRectL a;
  window.GetScreenBounds(fMonitor, a);
  a.left += fSlopX;
  a.right -= fSlopX;
  a.top += fSlopY;
  a.bottom -= fSlopY;
  CRectL f;
  // The cast is needed because GetFrameDelta recomputes the window's stored delta.
  const_cast<CWindow&>(window).GetFrameDelta(f);
  // One axis: the content size and the frame's start; percentages of the
  // area go through double precision.
  auto axis = [](int32_t size, int32_t pos, int32_t lo, int32_t hi, int32_t fLo, int32_t fHi,
                 int32_t& contentSize, int32_t& outerStart) {
    const int64_t frame = int64_t(fHi) - fLo;
    int64_t outer;
    // A plain size is the content's, at least 1. A percentage covers the whole frame: -50 of a
    // 1000 wide area with 16 of borders gives 500 outside and 484 inside.
    if (size >= 0) {
      contentSize = std::max(size, 1);
      outer = contentSize + frame;
    } else {
      outer = static_cast<int64_t>(RoundF(-double(size) / 100.0 * (double(hi) - lo)));
      contentSize = static_cast<int32_t>(outer - frame);
    }
    // A percentage divides the space left over, so -50 centres: that 500 wide frame starts at 250.
    if (pos >= 0)
      outerStart = lo + pos;
    else
      outerStart = lo + static_cast<int32_t>(
                            RoundF(-double(pos) / 100.0 * (double(hi) - lo - double(outer))));
  };
  int32_t cw, ch, ol, ot;
  axis(fSize.x, fPosition.x, a.left, a.right, f.left, f.right, cw, ol);
  axis(fSize.y, fPosition.y, a.top, a.bottom, f.top, f.bottom, ch, ot);
  // Subtracting the negative frame delta steps from frame to content: 250 with a left delta of -8
  // gives 258.
  result = CRectL(ol - f.left, ot - f.top, ol - f.left + cw, ot - f.top + ch);
}

} // namespace Tarvo

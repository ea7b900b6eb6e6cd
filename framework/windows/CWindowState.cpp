//===- framework/windows/CWindowState.cpp - Where a new window goes -------===//
#include "framework/windows/CWindowState.h"

#include <algorithm>

#include "framework/runtime/SystemProbes.h"
#include "framework/layout/CExpressView.h"
#include "framework/windows/CWindow.h"

namespace Tarvo {

void CWindowState::SetEve(const CExpressView& view) {
  CExpressView& v = const_cast<CExpressView&>(view);
  fState = static_cast<EWindowState>(view.Long("window_state", 0));
  fMonitor = static_cast<EMonitor>(view.Long("window_monitor", 0));
  const int32_t w = v.MeasuredWidth() != kUndefinedLong ? v.MeasuredWidth() : 0;
  const int32_t h = v.MeasuredHeight() != kUndefinedLong ? v.MeasuredHeight() : 0;
  fSize = CPointL(view.Long("window_size_x", w), view.Long("window_size_y", h));
  fPosition = CPointL(view.Long("window_position_x", 0), view.Long("window_position_y", 0));
  fSlopX = static_cast<int16_t>(view.Long("window_slop_x", 2));
  fSlopY = static_cast<int16_t>(view.Long("window_slop_y", 2));
  fLast = CRectL(view.Long("window_last_left", 0), view.Long("window_last_top", 0),
                 view.Long("window_last_right", 0), view.Long("window_last_bottom", 0));
  fUser = CRectL(view.Long("window_user_left", 0), view.Long("window_user_top", 0),
                 view.Long("window_user_right", 0), view.Long("window_user_bottom", 0));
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
  const_cast<CWindow&>(window).GetFrameDelta(f);
  auto axis = [](int32_t size, int32_t pos, int32_t lo, int32_t hi, int32_t fLo, int32_t fHi,
                 int32_t& contentSize, int32_t& outerStart) {
    int32_t outer;
    if (size >= 0) {
      contentSize = std::max(size, 1);
      outer = contentSize + fHi - fLo;
    } else {
      outer = static_cast<int32_t>(RoundF(-size / 100.0 * (hi - lo)));
      contentSize = outer - (fHi - fLo);
    }
    if (pos >= 0)
      outerStart = lo + pos;
    else
      outerStart = lo + static_cast<int32_t>(RoundF(-pos / 100.0 * (hi - lo - outer)));
  };
  int32_t cw, ch, ol, ot;
  axis(fSize.x, fPosition.x, a.left, a.right, f.left, f.right, cw, ol);
  axis(fSize.y, fPosition.y, a.top, a.bottom, f.top, f.bottom, ch, ot);
  result = CRectL(ol - f.left, ot - f.top, ol - f.left + cw, ot - f.top + ch);
}

} // namespace Tarvo

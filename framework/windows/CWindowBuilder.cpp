//===- framework/windows/CWindowBuilder.cpp - Builders of windows ----------===//
#include "framework/windows/CWindowBuilder.h"

#include "framework/windows/CWindow.h"

namespace Tarvo {

// Gives a newly made window its measured size: an undefined measure becomes 0, and the state,
// fetched as a copy, is stored back before Size runs.
void CWindowBuilderBase::Finish(CWindow& window, CExpressView& view) {
  CWindowState state;
  window.GetWindowState(state);
  const int32_t w = view.MeasuredWidth() == kUndefinedLong ? 0 : view.MeasuredWidth();
  const int32_t h = view.MeasuredHeight() == kUndefinedLong ? 0 : view.MeasuredHeight();
  state.SetSizeIfZero(CPointL(w, h));
  window.SetWindowState(state);
  window.Size(w, h);
}

} // namespace Tarvo

//===- framework/runtime/CGesture.cpp - Trackpad gestures -----------------===//
#include "framework/runtime/CGesture.h"

namespace Tarvo {

namespace {

/// -1, 0 or 1; NaN counts as 0.
int Sign(float v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

} // namespace

CSwipeGesture::CSwipeGesture(float dx, float dy, const CMouseState& state)
    : CGesture(state), fDX(dx), fDY(dy) {
  static constexpr uint32_t kDirections[3][3] = {
      // dy < 0, dy == 0, dy > 0
      {7, 0, 4}, // dx < 0
      {3, 3, 1}, // dx == 0
      {6, 2, 5}, // dx > 0
  };
  fDirection = kDirections[Sign(dx) + 1][Sign(dy) + 1];
}

} // namespace Tarvo

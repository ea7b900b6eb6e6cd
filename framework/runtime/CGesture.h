//===- framework/runtime/CGesture.h - Trackpad gestures -------------------===//
//
// Gestures reach the program as small values built from a system gesture
// event and the mouse state of that event. A swipe is over as soon as it
// is reported; a rotation or magnification that ends is reported once
// more with a value of 0, which is how Ended() tells it.
//
// Swipe directions, from the signs of (dx, dy) (a component that is not a
// number counts as 0): left 0 (-, 0), up 1 (0, +), right 2 (+, 0),
// down 3 (0, 0 or -), left and up 4, right and up 5, right and down 6,
// left and down 7.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_CGESTURE_H
#define FRAMEWORK_RUNTIME_CGESTURE_H

#include <cstdint>

#include "framework/runtime/CMouseState.h"

namespace Tarvo {

class CGesture {
public:
  explicit CGesture(const CMouseState& state) : fState(state) {}
  virtual ~CGesture() = default;

  CMouseState State() const { return fState; }
  CPointL Where() const { return fState.Where(); }
  /// True: a plain gesture is over when it is reported.
  virtual bool Ended() const { return true; }

private:
  CMouseState fState;
};

class CSwipeGesture : public CGesture {
public:
  CSwipeGesture(float dx, float dy, const CMouseState& state);

  float DeltaX() const { return fDX; }
  float DeltaY() const { return fDY; }
  uint32_t Direction() const { return fDirection; }
  bool IsLeft() const { return fDirection == 0; }
  bool IsUp() const { return fDirection == 1; }
  bool IsRight() const { return fDirection == 2; }
  bool IsDown() const { return fDirection == 3; }

private:
  float fDX;
  float fDY;
  uint32_t fDirection;
};

class CRotateGesture : public CGesture {
public:
  explicit CRotateGesture(const CMouseState& state) : CGesture(state), fDegrees(0) {}
  CRotateGesture(float degrees, const CMouseState& state) : CGesture(state), fDegrees(degrees) {}

  float Degrees() const { return fDegrees; }
  bool Ended() const override { return fDegrees == 0; }

private:
  float fDegrees;
};

class CMagnifyGesture : public CGesture {
public:
  explicit CMagnifyGesture(const CMouseState& state) : CGesture(state), fAmount(0) {}
  CMagnifyGesture(float amount, const CMouseState& state) : CGesture(state), fAmount(amount) {}

  float Amount() const { return fAmount; }
  bool Ended() const override { return fAmount == 0; }

private:
  float fAmount;
};

} // namespace Tarvo

#endif

//===- wendlin/events/MouseState.h - One mouse event's state --------------===//
//
// MouseState is what a native widget fills from a platform mouse event before
// it becomes a script "MouseEvent": the kind (1 mousedown, 2 mouseup, 3
// click, 4 mousemove, 5 mouseover, 6 mouseout; 0 none), the button (-1
// none), screen and client positions, the click count, two words the
// platform layer keeps for its own tracking, and the elements the event is
// for and comes from or goes to (one reference held on each). Main thread
// only.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_EVENTS_MOUSESTATE_H
#define WENDLIN_EVENTS_MOUSESTATE_H

#include <cstdint>

#include "scriptruntime/nbcore/LiveObject.h"

namespace Wendlin {

class MouseState {
public:
  MouseState() = default;
  MouseState(const MouseState& other);
  MouseState& operator=(const MouseState& other) { return assign(other); }

  virtual MouseState& assign(const MouseState& other);
  virtual ~MouseState();
  virtual bool hasKind() const { return kind != 0; }
  virtual int32_t getButton() const { return fButton; }
  virtual MouseState& setButton(int32_t button) {
    fButton = button;
    return *this;
  }
  /// "btn:%d screenXY:%d/%d clientXY:%d/%d target:%lX relTarget:%lX".
  virtual NbCore::String describe() const;

  /// Each takes a reference on the new object and gives back the old one.
  void setTarget(NbCore::LiveObject* object);
  void setRelatedTarget(NbCore::LiveObject* object);
  NbCore::LiveObject* getTarget() const { return fTarget; }
  NbCore::LiveObject* getRelatedTarget() const { return fRelatedTarget; }
  /// "mousedown" ... "mouseout" for kinds 1 to 6, else "".
  NbCore::String kindName() const;

  int32_t kind = 0;
  int32_t screenX = 0;
  int32_t screenY = 0;
  int32_t clientX = 0;
  int32_t clientY = 0;
  int32_t clickCount = 0;
  uint32_t platformWord1 = 0;
  uint32_t platformWord2 = 0;

private:
  int32_t fButton = -1;
  NbCore::LiveObject* fTarget = nullptr;
  NbCore::LiveObject* fRelatedTarget = nullptr;
};

} // namespace Wendlin

#endif

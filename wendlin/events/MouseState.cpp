//===- wendlin/events/MouseState.cpp - One mouse event's state ------------===//

#include "wendlin/events/MouseState.h"

#include <cstdio>

namespace Wendlin {

namespace {

// The new object gains its reference before the old one loses its own, so setting a slot to the
// object it already holds cannot drop the last reference. The slot is switched before release()
// runs, so code run by that release sees the new value.
void Replace(NbCore::LiveObject*& slot, NbCore::LiveObject* object) {
  if (object) {
    object->addRef();
  }
  NbCore::LiveObject* old = slot;
  slot = object;
  if (old) {
    old->release();
  }
}

} // namespace

MouseState::MouseState(const MouseState& other)
    : kind(other.kind), screenX(other.screenX), screenY(other.screenY), clientX(other.clientX),
      clientY(other.clientY), clickCount(other.clickCount), platformWord1(other.platformWord1),
      platformWord2(other.platformWord2), fButton(other.fButton) {
  // Both slots start null, so these calls only add a reference for the copy.
  Replace(fTarget, other.fTarget);
  Replace(fRelatedTarget, other.fRelatedTarget);
}

MouseState& MouseState::assign(const MouseState& other) {
  if (&other == this) {
    return *this;
  }
  kind = other.kind;
  setButton(other.fButton);
  screenX = other.screenX;
  screenY = other.screenY;
  clientX = other.clientX;
  clientY = other.clientY;
  clickCount = other.clickCount;
  platformWord1 = other.platformWord1;
  platformWord2 = other.platformWord2;
  setTarget(other.fTarget);
  setRelatedTarget(other.fRelatedTarget);
  return *this;
}

MouseState::~MouseState() {
  Replace(fTarget, nullptr);
  Replace(fRelatedTarget, nullptr);
}

void MouseState::setTarget(NbCore::LiveObject* object) {
  Replace(fTarget, object);
}

void MouseState::setRelatedTarget(NbCore::LiveObject* object) {
  Replace(fRelatedTarget, object);
}

NbCore::String MouseState::describe() const {
  char buf[160];
  // At most 132 characters with 32-bit numbers and 64-bit addresses, so 160 bytes hold the text; a
  // null element prints as 0.
  std::snprintf(buf, sizeof buf, "btn:%d screenXY:%d/%d clientXY:%d/%d target:%lX relTarget:%lX", fButton, screenX,
                screenY, clientX, clientY, reinterpret_cast<unsigned long>(fTarget),
                reinterpret_cast<unsigned long>(fRelatedTarget));
  return NbCore::String(buf);
}

NbCore::String MouseState::kindName() const {
  static const char* const kNames[] = {"mousedown", "mouseup", "click", "mousemove", "mouseover", "mouseout"};
  // Kinds count from 1 and the table from 0: kind 4 reads kNames[3], "mousemove".
  return kind >= 1 && kind <= 6 ? NbCore::String(kNames[kind - 1]) : NbCore::String();
}

} // namespace Wendlin

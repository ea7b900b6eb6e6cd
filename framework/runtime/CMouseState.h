//===- framework/runtime/CMouseState.h - The mouse at an event ------------===//
//
// STAND-IN until the windowing code exists (which keeps its input records
// with it): the mouse state that the loop and gestures pass on, and where
// the mouse is now.
//
//   CMouseState   location (global), modifiers and time. Made from an
//                 event it takes the event's location (its mouse-location
//                 parameter; the mouse's current one when it has none),
//                 modifiers and time.
//   CMouseClick   a mouse state, the message identifier and the button:
//                 primary, context (system button 2) or tertiary (3).
//   CMouse        the current global location: (0, 0) until windows report
//                 the pointer.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_CMOUSESTATE_H
#define FRAMEWORK_RUNTIME_CMOUSESTATE_H

#include "framework/runtime/CKeyboardMod.h"
#include "framework/runtime/CObjID.h"
#include "framework/drawing/CPoint.h"
#include "framework/runtime/CSystemTime.h"

namespace plat {
class Event;
} // namespace plat

namespace Tarvo {

class CMouse {
public:
  static CPointL Location() { return CPointL(); }
};

class CMouseState {
public:
  CMouseState() = default;
  CMouseState(const CPointL& where, const CKeyboardMod& mods, const CSystemTime& time)
      : fWhere(where), fModifiers(mods), fTime(time) {}
  explicit CMouseState(const plat::Event* event);
  CMouseState(const CMouseState&) = default;
  CMouseState& operator=(const CMouseState&) = default;

  const CPointL& Where() const { return fWhere; }
  const CKeyboardMod& Modifiers() const { return fModifiers; }
  const CSystemTime& Time() const { return fTime; }

private:
  CPointL fWhere;
  CKeyboardMod fModifiers;
  CSystemTime fTime;
};

class CMouseClick : public CMouseState {
public:
  CMouseClick(const plat::Event* event, CObjID id);

  CObjID ID() const { return fID; }
  CObjID Button() const { return fButton; }

private:
  CObjID fID;
  CObjID fButton;
};

} // namespace Tarvo

#endif

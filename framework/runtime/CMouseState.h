//===- framework/runtime/CMouseState.h - The mouse at an event ------------===//
//
// The records in which the framework passes the pointer around.
//
//   CMouseState   location, modifiers and time; whether the location is
//                 global or local depends on who made the record. Made
//                 from an event it takes the event's location (its
//                 mouse-location parameter; the mouse's current one when
//                 it has none), modifiers and time.
//   CMouseClick   a mouse state, the button and the message identifier
//                 (kMsg_MouseDown, kMsg_MouseUp, kMsg_MouseMoved). From an
//                 event: primary, context (system button 2) or tertiary
//                 (3); any other button is the primary one.
//   CMouse        the mouse now: whether its button is down and its global
//                 location ((0, 0) without a display); answered by the
//                 windowing layer (framework/windows/CDesktop.cpp).
//                 Its scene count tells the loop whether what lies under a
//                 still pointer may have changed (see CMouse::SceneChanged).
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_CMOUSESTATE_H
#define FRAMEWORK_RUNTIME_CMOUSESTATE_H

#include <cstdint>

#include "framework/runtime/CKeyboardMod.h"
#include "framework/runtime/CObjID.h"
#include "framework/runtime/CPoint.h"
#include "framework/runtime/CSystemTime.h"

namespace plat {
class Event;
} // namespace plat

namespace Tarvo {

class CMouse {
public:
  static bool ButtonDown();
  static CPointL Location();

  /// Main thread: something a still pointer may lie over has changed (a
  /// view placed, sized, scrolled, shown, hidden, enabled, activated, added
  /// or removed, its flags or tips changed, or a view's cursor regions
  /// changed by its own state). The loop walks a pointer that has not
  /// moved through the views again only after one of these.
  static void SceneChanged() { ++gScene; }
  /// Main thread: the count of those changes so far.
  static uint64_t Scene() { return gScene; }

private:
  static inline uint64_t gScene = 0;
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
  void SetWhere(const CPointL& where) { fWhere = where; }
  void SetTime(const CSystemTime& time) { fTime = time; }
  const CKeyboardMod& Modifiers() const { return fModifiers; }
  const CSystemTime& Time() const { return fTime; }

private:
  CPointL fWhere;
  CKeyboardMod fModifiers;
  CSystemTime fTime;
};

class CMouseClick : public CMouseState {
public:
  CMouseClick() = default;
  /// The click of a mouse event: its button 2 is the context button, 3 the
  /// tertiary, 4 the backward and 5 the forward one, any other the primary.
  CMouseClick(const plat::Event* event, CObjID id);
  CMouseClick(const CMouseState& state, CObjID button, CObjID message)
      : CMouseState(state), fID(message), fButton(button) {}
  CMouseClick(const CPointL& where, const CKeyboardMod& mods, const CSystemTime& time,
              CObjID button, CObjID message)
      : CMouseState(where, mods, time), fID(message), fButton(button) {}

  /// The message identifier.
  CObjID ID() const { return fID; }
  CObjID Button() const { return fButton; }

private:
  CObjID fID;
  CObjID fButton;
};

} // namespace Tarvo

#endif

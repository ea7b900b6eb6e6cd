//===- framework/runtime/CKeyboard.h - The live keyboard and key commands -===//
//
// STAND-IN until the controls and menus exist: the least of the keyboard
// services and the key command that keyboard messages use.
//
//   CKeyboard    the live keyboard (as the windowing layer last reported it,
//                platform/loop/PlatEvent.h) and the framework's key numbers
//   CKeyCommand  a keyboard shortcut: a framework key number (0 for none)
//                and modifiers; parsing it from text comes with the menus
//
// Framework key numbers: 1 space, 2 delete, 3 tab, 4 return, then the
// letters a to z from 10 and the digits 0 to 9 from 36. Any other number
// has no virtual key code and matches no key.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_CKEYBOARD_H
#define FRAMEWORK_RUNTIME_CKEYBOARD_H

#include "framework/runtime/CKeyboardMod.h"

namespace Tarvo {

class CKeyboardMessage;

class CKeyboard {
public:
  /// The modifier keys held now.
  static CKeyboardMod Modifiers(bool flag);
  /// Fills mods from the live keyboard state, space bar included.
  static void Modifiers(CKeyboardMod& mods, bool flag);
  /// The virtual key code of a framework key number; kNoKeyCode when none.
  static unsigned long KeyCode(unsigned long key);
  /// Whether the key with the virtual key code is down now.
  static bool KeyState(unsigned long keyCode, bool flag);

  static constexpr unsigned long kNoKeyCode = ~0UL;
};

class CKeyCommand {
public:
  CKeyCommand() = default;
  CKeyCommand(unsigned long key, const CKeyboardMod& mods) : fKey(key), fModifiers(mods) {}

  unsigned long Key() const { return fKey; }
  const CKeyboardMod& Modifiers() const { return fModifiers; }

  /// The message's MatchesKeyCommand(key, modifiers, allowRepeat).
  bool Matches(const CKeyboardMessage& message, bool allowRepeat) const;

private:
  unsigned long fKey = 0;
  CKeyboardMod fModifiers;
};

} // namespace Tarvo

#endif

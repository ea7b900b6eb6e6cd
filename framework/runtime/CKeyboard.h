//===- framework/runtime/CKeyboard.h - Key commands and key names --------===//
//
// Keyboard shortcuts written as text ("cmd+alt+n", usually the default of a
// localised key so that translators can change them) and the keyboard's
// static services.
//
//   CKeyCommand   a shortcut: a framework key code and a modifier set; it
//                 matches keyboard messages and gives the four values a
//                 menu item needs (character, virtual key, glyph, mask)
//   CKeyboard     the name tables, framework key codes to virtual key codes
//                 (US layout) and the live state of keys and modifiers
//   CKeyStrTable, CModStrTable  the lower-case name tables (159 key names,
//                 17 modifier names), made on first use and kept until exit
//
// Framework key codes do not depend on the layout or the shift state: 1 to
// 4 space, backspace, tab, return; 10 to 35 a to z; 40 to 49 the digits 1
// to 9 and 0; 50 to 59 and 80 to 90 the shifted characters; 60 to 70
// punctuation; 99 escape; 100 to 114 F1 to F15; 130 to 135 help, forward
// delete, home, end, page up, page down; 140 to 143 arrows; 150 to 167 the
// keypad. A shifted character shares its unshifted key's virtual key, so
// "cmd+plus" is Command with the '=' key and no Shift.
//
// Main thread; the tables are made without a lock.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_CKEYBOARD_H
#define FRAMEWORK_RUNTIME_CKEYBOARD_H

#include <cstdint>

#include "framework/runtime/CKeyboardMod.h"

namespace Tarvo {

class CKeyboardMessage;
class CString;
template <class T> class CSymbolTable;

class CKeyCommand {
public:
  // Construction
  CKeyCommand() = default;
  CKeyCommand(unsigned long key, const CKeyboardMod& mods) : fKey(key), fModifiers(mods) {}
  /// Parses "modifier+modifier+key" after localising the text. The last
  /// character never separates, so "cmd++" is Command with "+"; unknown
  /// names give key 0 (no shortcut) or add no modifier.
  explicit CKeyCommand(const CString& text);
  explicit CKeyCommand(const char* text);

  unsigned long Key() const { return fKey; }
  const CKeyboardMod& Modifiers() const { return fModifiers; }

  /// A key-down (not an auto-repeat unless allowRepeat) of the key's
  /// virtual key with the same Command, Option, Control and Shift. Key 0
  /// never matches.
  bool Matches(const CKeyboardMessage& message, bool allowRepeat) const;
  /// Same key and same modifier word.
  bool Equals(const CKeyCommand& other) const {
    return fKey == other.fKey && fModifiers.Flags() == other.fModifiers.Flags();
  }
  /// The menu form: false (and 0, 255, 0, 0) for keys that have none.
  bool GetMenuCommand(uint16_t* character, uint16_t* virtualKey, uint16_t* glyph,
                      uint8_t* menuModifiers) const;

private:
  void Parse(const CString& text);

  unsigned long fKey = 0;
  CKeyboardMod fModifiers;
};

class CKeyboard {
public:
  /// The key code of a name (localised, case-insensitive); 0 when unknown
  /// or empty.
  static unsigned long StringToKey(const CString& text);
  /// One modifier name; 0 when unknown.
  static unsigned long StringToMod(const CString& text);
  /// Modifier names joined by '+', OR-ed.
  static CKeyboardMod StringToModifiers(const CString& text);
  /// The virtual key code of a framework key code; kNoKeyCode when none.
  static unsigned long KeyCode(unsigned long key);
  /// Whether the key with the virtual key code is down now.
  static bool KeyState(unsigned long keyCode, bool ignored);
  /// The modifier keys held now: Command, Option, Control, Shift, capitals
  /// lock and the space bar.
  static void Modifiers(CKeyboardMod& mods, bool ignored);
  static CKeyboardMod Modifiers(bool ignored);

  static constexpr unsigned long kNoKeyCode = 255;
};

class CKeyStrTable {
public:
  static CSymbolTable<unsigned long>* Get(bool create);
};

class CModStrTable {
public:
  static CSymbolTable<unsigned long>* Get(bool create);
};

} // namespace Tarvo

#endif

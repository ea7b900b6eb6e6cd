//===- wendlin/events/KeyState.h - Keys, modifiers and shortcut texts -----===//
//
// Three small values describe a key press: KeyModifierState (bits 1 shift,
// 2 control, 4 option/alt, 8 command/meta), KeyModeState (bits 1 caps lock,
// 2 num lock) and KeyState (a key code, its character, both masks, the event
// kind and the key's location). A process-wide key table names the key codes
// and maps characters to them.
//
// Key codes run from 0 to 511; 255 means no key. Keys that type no character
// use the platform's virtual key numbers; a printable key is four times the
// ASCII code of its (upper-case) character: "A" is 260, "0" is 192.
//
// Shortcut texts such as cmd+shift+S parse into a KeyState and format back as
// Cmd+Shift+S; W3C modifier lists ("Shift Alt") parse into the masks.
// None of this is script-visible. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_EVENTS_KEYSTATE_H
#define WENDLIN_EVENTS_KEYSTATE_H

#include <cstdint>

#include "scriptruntime/nbcore/String.h"

namespace Wendlin {

constexpr int32_t kNoKey = 255;

enum ModifierBits : uint32_t {
  kModShift = 1,
  kModControl = 2,
  kModOption = 4,
  kModCommand = 8,
};

enum LockBits : uint32_t {
  kLockCaps = 1,
  kLockNum = 2,
};

class KeyModifierState {
public:
  KeyModifierState() = default;
  explicit KeyModifierState(uint32_t mask) : fMask(mask) {}
  virtual ~KeyModifierState() = default;
  KeyModifierState(const KeyModifierState&) = default;
  KeyModifierState& operator=(const KeyModifierState&) = default;

  virtual uint32_t getMask() const { return fMask; }
  virtual KeyModifierState& setMask(uint32_t mask) {
    fMask = mask;
    return *this;
  }
  virtual bool isEmpty() const { return fMask == 0; }
  virtual bool hasAny(uint32_t bits) const { return (fMask & bits) != 0; }
  virtual bool equals(uint32_t bits) const { return fMask == bits; }
  virtual bool isOptionOnly() const { return (fMask & 0xF) == kModOption; }
  virtual bool isCommandOnly() const { return (fMask & 0xF) == kModCommand; }
  virtual bool isControlOnly() const { return (fMask & 0xF) == kModControl; }
  virtual bool isAltOnly() const { return (fMask & 0xF) == kModOption; }
  virtual bool isShiftOnly() const { return (fMask & 0xF) == kModShift; }
  virtual bool isMetaOnly() const { return (fMask & 0xF) == kModCommand; }
  virtual bool isCommandOrMetaOnly() const { return isMetaOnly() || isCommandOnly(); }
  /// "Mods:" and "cmd ", "shift ", "ctrl ", "opt " for the bits set.
  virtual NbCore::String describe() const;

private:
  uint32_t fMask = 0;
};

class KeyModeState {
public:
  KeyModeState() = default;
  explicit KeyModeState(uint32_t mask) : fMask(mask) {}
  virtual ~KeyModeState() = default;
  KeyModeState(const KeyModeState&) = default;
  KeyModeState& operator=(const KeyModeState&) = default;

  virtual uint32_t getMask() const { return fMask; }
  virtual bool isEmpty() const { return fMask == 0; }
  virtual bool hasAny(uint32_t bits) const { return (fMask & bits) != 0; }
  virtual bool equals(uint32_t bits) const { return fMask == bits; }
  virtual bool isCapsLockOnly() const { return (fMask & 3) == kLockCaps; }
  virtual bool isNumLockOnly() const { return (fMask & 3) == kLockNum; }
  /// "Mode:" and "capsLock ", "numLock " for the bits set.
  virtual NbCore::String describe() const;

private:
  uint32_t fMask = 0;
};

class KeyState {
public:
  /// No key: 255, no character, no modifiers or locks, kind and location -1.
  KeyState();
  KeyState(int32_t keyCode, int32_t charCode, uint32_t modifiers, uint32_t modes, int32_t kind, int32_t location);
  virtual ~KeyState() = default;
  KeyState(const KeyState&) = default;
  KeyState& operator=(const KeyState&) = default;

  /// cmd+shift+S and the like; false (the modifiers left as they were)
  /// when the text names no key.
  virtual bool parseShortcut(const NbCore::String& text);
  /// The same key code and modifier mask.
  virtual bool equals(const KeyState& other) const;
  /// 0 key down, 1 key up, -1 none.
  virtual int32_t getKind() const { return fKind; }
  /// 0 standard, 1 left, 2 right, 3 numeric keypad; -1 not set.
  virtual int32_t getLocation() const { return fLocation; }
  virtual bool hasKey() const { return fKeyCode != kNoKey; }
  virtual int32_t getKeyCode() const { return fKeyCode; }
  virtual int32_t getCharCode() const { return fCharCode; }
  virtual KeyState& setCharCode(int32_t code) {
    fCharCode = code;
    return *this;
  }
  virtual uint32_t getModifierMask() const { return fModifiers.getMask(); }
  virtual uint32_t getModeMask() const { return fModes.getMask(); }
  /// "" when the code has no name.
  virtual NbCore::String getKeyName() const;
  /// Cmd+Shift+A; "?" for a key without a name. localised takes the
  /// words from the dictionaries.
  virtual NbCore::String formatShortcut(bool localised) const;
  virtual bool hasNoModifiers() const { return fModifiers.isEmpty(); }
  virtual bool hasModifier(uint32_t bits) const { return fModifiers.hasAny(bits); }
  virtual bool modifiersEqual(uint32_t bits) const { return fModifiers.equals(bits); }
  virtual bool isOptionOnly() const { return fModifiers.isOptionOnly(); }
  virtual bool isCommandOnly() const { return fModifiers.isCommandOnly(); }
  virtual bool isMetaOnly() const { return fModifiers.isMetaOnly(); }
  virtual bool isCommandOrMetaOnly() const { return fModifiers.isMetaOnly() || fModifiers.isCommandOnly(); }
  virtual bool isControlOnly() const { return fModifiers.isControlOnly(); }
  virtual bool isAltOnly() const { return fModifiers.isAltOnly(); }
  virtual bool isShiftOnly() const { return fModifiers.isShiftOnly(); }
  virtual bool isCapsLockOnly() const { return fModes.isCapsLockOnly(); }
  virtual bool isNumLockOnly() const { return fModes.isNumLockOnly(); }
  /// "Key:<name> <modifiers> <locks>".
  virtual NbCore::String describe() const;

private:
  int32_t fKeyCode;
  int32_t fCharCode;
  KeyModifierState fModifiers;
  KeyModeState fModes;
  int32_t fKind;
  int32_t fLocation;
};

/// The name of a key code (0 .. 511); "" when it has none.
NbCore::String keyCodeToName(int32_t code);
/// The lowest key code whose name equals text, ignoring ASCII case; 255
/// when none.
int32_t keyNameToCode(const NbCore::String& text);
/// The key of a character on a US keyboard; 255 for others.
int32_t charToKeyCode(uint32_t character);
/// The lowest character that maps to the key; 0 for 255 or none.
int32_t keyCodeToChar(int32_t code);
/// "keydown", "keyup" or "".
NbCore::String keyKindName(const KeyState& keys);
/// ORs the locks and modifiers a W3C modifier list names into the masks.
void parseModifierList(const NbCore::String& text, uint32_t& modes, uint32_t& modifiers);

} // namespace Wendlin

#endif

//===- framework/runtime/CKeyboardMod.h - Modifier keys and key records ---===//
//
// Input records carried by keyboard messages:
//   CKeyboardMod  the modifier keys held (command, option, control, shift,
//                 alpha lock, and the space bar, which the framework treats
//                 as a modifier)
//   CKeyboardKey  the virtual key code and the character of a key event
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_CKEYBOARDMOD_H
#define FRAMEWORK_RUNTIME_CKEYBOARDMOD_H

#include <cstdint>

namespace plat {
class Event;
struct EventRecord;
} // namespace plat

namespace Tarvo {

class CKeyboardMod {
public:
  enum : uint32_t {
    kCommand = 1,
    kOption = 2,
    kControl = 4,
    kShift = 8,
    kAlphaLock = 0x10,
    kSpacebar = 0x20,
  };

  // Construction
  constexpr CKeyboardMod() = default;
  constexpr explicit CKeyboardMod(uint32_t flags) : fFlags(flags) {}
  /// From the event's modifier parameter; the live keyboard's modifiers
  /// when it has none.
  explicit CKeyboardMod(const plat::Event* event);
  explicit CKeyboardMod(const plat::EventRecord& record);

  // System modifier words
  /// Takes command, option, control, shift and alpha lock from the word
  /// (other bits ignored), then the space bar from the live keyboard.
  void SetMacModifiers(uint16_t modifiers);
  /// The system word for the flags (the space bar has no bit there).
  uint16_t GetMacModifiers() const;

  // Flags
  constexpr uint32_t Flags() const { return fFlags; }
  constexpr bool Command() const { return fFlags & kCommand; }
  constexpr bool Option() const { return fFlags & kOption; }
  constexpr bool Control() const { return fFlags & kControl; }
  constexpr bool Shift() const { return fFlags & kShift; }
  constexpr bool CapsLock() const { return fFlags & kAlphaLock; }
  constexpr bool Spacebar() const { return fFlags & kSpacebar; }
  void SetCommand(bool on) { Set(kCommand, on); }
  void SetOption(bool on) { Set(kOption, on); }
  void SetControl(bool on) { Set(kControl, on); }
  void SetShift(bool on) { Set(kShift, on); }
  void SetCapsLock(bool on) { Set(kAlphaLock, on); }
  void SetSpacebar(bool on) { Set(kSpacebar, on); }

  // Tests
  /// A contextual-menu click: control without command, option and shift.
  bool Contextual() const;
  /// Command, option, control and shift agree (alpha lock and the space
  /// bar do not matter).
  bool CommandKeyMatch(const CKeyboardMod& other) const;

  friend constexpr bool operator==(CKeyboardMod, CKeyboardMod) = default;

private:
  void Set(uint32_t bit, bool on) { fFlags = on ? (fFlags | bit) : (fFlags & ~bit); }

  uint32_t fFlags = 0;
};

class CKeyboardKey {
public:
  constexpr CKeyboardKey() = default;
  constexpr CKeyboardKey(uint32_t keyCode, uint32_t character)
      : fKeyCode(keyCode), fCharacter(character) {}
  /// From a raw keyboard event or a text-input event; 0 and 0 otherwise.
  explicit CKeyboardKey(const plat::Event* event);

  constexpr uint32_t KeyCode() const { return fKeyCode; }
  constexpr uint32_t Character() const { return fCharacter; }

  // Classification
  bool IsFunctionKey() const;
  bool IsHorizontalArrowKey() const { return fKeyCode == 123 || fKeyCode == 124; }
  bool IsVerticalArrowKey() const { return fKeyCode == 125 || fKeyCode == 126; }
  bool IsControlChar() const { return fCharacter < 32 || fCharacter == 127; }
  bool IsDigit() const { return fCharacter >= '0' && fCharacter <= '9'; }
  bool IsPrintChar() const { return (fCharacter >= 32 && fCharacter <= 126) || fCharacter >= 128; }
  /// '.' or the system's decimal separator.
  bool IsDecimal() const;
  /// Return (not control-M) or enter (not control-C).
  bool IsOKChar(const CKeyboardMod& mods) const;
  /// Escape (not control-[ nor the keypad clear key), or command-period.
  bool IsCancelChar(const CKeyboardMod& mods) const;

private:
  uint32_t fKeyCode = 0;
  uint32_t fCharacter = 0;
};

} // namespace Tarvo

#endif

//===- wendlin/carbon/CarbonEvents.cpp - Native key and mouse events ------===//

#include "wendlin/carbon/CarbonEvents.h"

#include <memory>
#include <string>

namespace Wendlin {

namespace {

// Turns the platform's key and mouse events, and its live keyboard state, into the key, modifier,
// lock and button values the rest of Wendlin uses. keyStateFromEvent is the main path: it finds
// the keyboard event, translates its modifier word and works out an identifier and a location
// through the smaller functions here. The current... functions ask the platform for the state at
// the moment of the call, which may differ from that of an event being handled. The functions keep
// no state between calls.
constexpr uint32_t kCommandBit = 0x100;
constexpr uint32_t kShiftBit = 0x200;
constexpr uint32_t kCapsLockBit = 0x400;
constexpr uint32_t kOptionBit = 0x800;
constexpr uint32_t kControlBit = 0x1000;
constexpr uint32_t kNumLockBit = 0x10000;

constexpr uint32_t kParamControlPart = plat::FourCharCode("cprt");

// X keysyms of the right-hand modifier keys.
constexpr uint32_t kShiftR = 0xffe2;
constexpr uint32_t kControlR = 0xffe4;
constexpr uint32_t kAltR = 0xffea;

/// The identifier of a key with character c: four times its upper-case form
/// for '!' to '~', else the key code.
int32_t KeyIdentifier(uint32_t c, uint32_t keyCode) {
  // Both cases of a letter share one identifier: 'a' (97) becomes 65 and gives 260, as 'A' does. A
  // space lies below '!' and so gets its key code.
  if (c >= 'a' && c <= 'z') {
    c -= 'a' - 'A';
  }
  return c >= '!' && c <= '~' ? int32_t(4 * c) : int32_t(keyCode);
}

/// The character of a virtual key code on the standard layout; 0 for keys
/// that type none.
uint32_t LayoutCharacter(uint32_t code) {
  // Indexed by key code, with \0 holding the place of codes that type nothing: 9 gives 'v', 10
  // gives 0, 11 gives 'b'. Dropping an entry shifts all later keys, and a digit written right
  // after \0 would be read as part of the escape.
  static const char kCharacters[] = "asdfhgzxcv\0bqweryt123465=97-80]ou[ip\0lj'k;\\,/nm.\0\0`";
  return code < sizeof kCharacters - 1 ? uint8_t(kCharacters[code]) : 0;
}

} // namespace

// Lock bits are ignored here and read by locksFromCarbon: 0x600, shift with caps lock, gives
// kModShift alone.
KeyModifierState modifiersFromCarbon(uint32_t word) {
  uint32_t mask = 0;
  if (word & kShiftBit) {
    mask |= kModShift;
  }
  if (word & kControlBit) {
    mask |= kModControl;
  }
  if (word & kOptionBit) {
    mask |= kModOption;
  }
  if (word & kCommandBit) {
    mask |= kModCommand;
  }
  return KeyModifierState(mask);
}

KeyModeState locksFromCarbon(uint32_t word) {
  return KeyModeState(((word & kCapsLockBit) ? kLockCaps : 0) | ((word & kNumLockBit) ? kLockNum : 0));
}

KeyModifierState currentModifiers() {
  return modifiersFromCarbon(plat::GetCurrentKeyModifiers());
}

KeyModeState currentLocks() {
  return locksFromCarbon(plat::GetCurrentKeyModifiers());
}

// Returns 1 for a left and 2 for a right modifier key, 3 for codes 82 to 92 and 0 for the rest. A
// modifier key counts only while its own bit is in the mask: code 56 without kModShift gives 0.
int32_t keyLocation(uint32_t keyCode, uint32_t modifierMask, uint32_t rightBits) {
  const auto side = [&](uint32_t bit) { return (rightBits & bit) ? 2 : 1; };
  if (keyCode == 56 && (modifierMask & kModShift)) {
    return side(kRightShiftBit);
  }
  if (keyCode == 59 && (modifierMask & kModControl)) {
    return side(kRightControlBit);
  }
  if (keyCode == 58 && (modifierMask & kModOption)) {
    return side(kRightOptionBit);
  }
  return keyCode >= 82 && keyCode <= 92 ? 3 : 0;
}

// The keysym tells right from left for the key of this event only; keyStateFromEvent joins the
// result with the modifier word, so either can mark the right side.
uint32_t rightBitOfEvent(const plat::Event& event) {
  uint32_t keysym = 0;
  if (!event.GetParameter(plat::kEventParamKeySym, keysym)) {
    return 0;
  }
  switch (keysym) {
  case kShiftR:
    return kRightShiftBit;
  case kControlR:
    return kRightControlBit;
  case kAltR:
    return kRightOptionBit;
  default:
    return 0;
  }
}

KeyState keyStateFromEvent(const plat::Event& event) {
  std::u16string text;
  const plat::Event* keyboard = nullptr;
  std::shared_ptr<const plat::Event> underlying;
  if (event.Class() == plat::kEventClassKeyboard) {
    std::string bytes;
    if (event.GetParameter(plat::kEventParamKeyMacCharCodes, bytes) && !bytes.empty()) {
      // MacRoman: the key events of this system carry ASCII here.
      text.assign(1, char16_t(uint8_t(bytes[0])));
    }
    keyboard = &event;
  } else if (event.Class() == plat::kEventClassTextInput && event.Kind() == 2) {
    // A text input event brings the text itself, but key code and modifiers come from the keyboard
    // event it wraps. The shared pointer is declared outside this branch to keep that event alive
    // while keyboard points to it.
    event.GetParameter(plat::kEventParamTextInputSendText, text);
    if (event.GetParameter(plat::kEventParamTextInputSendKeyboardEvent, underlying)) {
      keyboard = underlying.get();
    }
  }
  // Exactly one UTF-16 unit is accepted: longer text, a surrogate pair or a key without a
  // character gives a default KeyState.
  if (!keyboard || text.size() != 1) {
    return KeyState();
  }
  uint32_t keyCode = 0;
  uint32_t word = 0;
  keyboard->GetParameter(plat::kEventParamKeyCode, keyCode);
  keyboard->GetParameter(plat::kEventParamKeyModifiers, word);
  const uint32_t kind = keyboard->Kind();
  // Kinds 1 and 2 count as presses; any other kind is reported as a release.
  const bool keyUp = kind != 1 && kind != 2;
  const uint32_t mask = modifiersFromCarbon(word).getMask();
  const int32_t location = keyLocation(keyCode, mask, word | rightBitOfEvent(*keyboard));
  return KeyState(KeyIdentifier(text[0], keyCode), text[0], mask, locksFromCarbon(word).getMask(),
                  keyUp ? 1 : 0, location);
}

int32_t currentKey() {
  int32_t found = -1;
  for (uint32_t code = 0; code < 128; ++code) {
    // Modifier keys, among them 56, 58 and 59 of keyLocation, are passed over, so that shift held
    // with a letter still counts as one key.
    if (code == 55 || code == 56 || code == 57 || code == 58 || code == 59 || code == 63) {
      continue;
    }
    if (plat::IsKeyDown(code)) {
      // With two keys down there is no single answer, so the scan gives up.
      if (found >= 0) {
        return kNoKey;
      }
      found = int32_t(code);
    }
  }
  if (found < 0) {
    return kNoKey;
  }
  const uint32_t c = LayoutCharacter(uint32_t(found));
  // Code 0 held alone maps to 'a' and gives 260, the identifier an event for that key carries; a
  // key without a character gives its code.
  return c >= 33 && c <= 126 ? KeyIdentifier(c, uint32_t(found)) : found;
}

int32_t mouseButtonOfEvent(const plat::Event& event) {
  uint32_t button = 0;
  if (!event.GetParameter(plat::kEventParamMouseButton, button)) {
    return -1;
  }
  // Buttons 1, 2 and 3 become 0, 2 and 1, and any higher number also becomes 1; -1 is kept for
  // events that carry no button.
  return button == 1 ? 0 : button == 2 ? 2 : 1;
}

int32_t controlPartOfEvent(const plat::Event& event) {
  uint32_t part = 0;
  // An event without the parameter and one whose part is 0 look the same to the caller.
  return event.GetParameter(kParamControlPart, part) ? int32_t(part) : 0;
}

} // namespace Wendlin

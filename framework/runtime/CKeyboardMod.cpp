//===- framework/runtime/CKeyboardMod.cpp - Modifier keys and key records -===//
#include "framework/runtime/CKeyboardMod.h"

#include <string>

#include "framework/runtime/CKeyboard.h"
#include "framework/runtime/CMessage.h"
#include "framework/text/TextEncodings.h"
#include "platform/loop/PlatEvent.h"

namespace Tarvo {

namespace {

constexpr unsigned long kSpaceKeyCode = 49;

} // namespace

// CKeyboardMod ------------------------------------------------------------------

CKeyboardMod::CKeyboardMod(const plat::Event* event) {
  uint32_t word = 0;
  if (event == nullptr || !event->GetParameter(plat::kEventParamKeyModifiers, word)) {
    CKeyboard::Modifiers(*this, false);
    return;
  }
  SetMacModifiers(static_cast<uint16_t>(word));
}

CKeyboardMod::CKeyboardMod(const plat::EventRecord& record) { SetMacModifiers(record.modifiers); }

void CKeyboardMod::SetMacModifiers(uint16_t modifiers) {
  fFlags = 0;
  if (modifiers & plat::cmdKey)
    fFlags |= kCommand;
  if (modifiers & plat::optionKey)
    fFlags |= kOption;
  if (modifiers & plat::controlKey)
    fFlags |= kControl;
  if (modifiers & plat::shiftKey)
    fFlags |= kShift;
  if (modifiers & plat::alphaLock)
    fFlags |= kAlphaLock;
  if (CKeyboard::KeyState(kSpaceKeyCode, false))
    fFlags |= kSpacebar;
}

uint16_t CKeyboardMod::GetMacModifiers() const {
  uint16_t word = 0;
  if (Command())
    word |= plat::cmdKey;
  if (Option())
    word |= plat::optionKey;
  if (Control())
    word |= plat::controlKey;
  if (Shift())
    word |= plat::shiftKey;
  if (CapsLock())
    word |= plat::alphaLock;
  return word;
}

bool CKeyboardMod::Contextual() const { return Control() && !Command() && !Option() && !Shift(); }

bool CKeyboardMod::CommandKeyMatch(const CKeyboardMod& other) const {
  constexpr uint32_t mask = kCommand | kOption | kControl | kShift;
  return (fFlags & mask) == (other.fFlags & mask);
}

// CKeyboardKey ------------------------------------------------------------------

CKeyboardKey::CKeyboardKey(const plat::Event* event) {
  if (event == nullptr)
    return;
  if (event->Class() == plat::kEventClassKeyboard) {
    std::string chars;
    if (event->GetParameter(plat::kEventParamKeyMacCharCodes, chars) && !chars.empty())
      fCharacter = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(chars[0])));
    uint32_t code = 0;
    if (event->GetParameter(plat::kEventParamKeyCode, code))
      fKeyCode = code;
  } else if (event->Class() == plat::kEventClassTextInput) {
    std::u16string text;
    if (event->GetParameter(plat::kEventParamTextInputSendText, text) && !text.empty())
      fCharacter = text[0];
    std::shared_ptr<const plat::Event> keyEvent;
    if (event->GetParameter(plat::kEventParamTextInputSendKeyboardEvent, keyEvent) && keyEvent &&
        keyEvent->Class() == plat::kEventClassKeyboard &&
        (keyEvent->Kind() == plat::kEventRawKeyDown ||
         keyEvent->Kind() == plat::kEventRawKeyRepeat)) {
      uint32_t code = 0;
      if (keyEvent->GetParameter(plat::kEventParamKeyCode, code))
        fKeyCode = code;
    }
  }
}

bool CKeyboardKey::IsFunctionKey() const {
  switch (fKeyCode) {
  case 122:
  case 120:
  case 99:
  case 118:
  case 96:
  case 97:
  case 98:
  case 100:
  case 101:
  case 109:
  case 103:
  case 111: return true;
  default: return false;
  }
}

bool CKeyboardKey::IsDecimal() const { return fCharacter == '.' || fCharacter == GetDecimalChar(); }

bool CKeyboardKey::IsOKChar(const CKeyboardMod&) const {
  return (fCharacter == 13 && fKeyCode != 46) || (fCharacter == 3 && fKeyCode != 8);
}

bool CKeyboardKey::IsCancelChar(const CKeyboardMod& mods) const {
  return (fCharacter == 27 && fKeyCode != 33 && fKeyCode != 71) ||
         (mods.Command() && fCharacter == '.');
}

// CKeyboard (stand-in) -------------------------------------------------------------

CKeyboardMod CKeyboard::Modifiers(bool flag) {
  CKeyboardMod mods;
  Modifiers(mods, flag);
  return mods;
}

void CKeyboard::Modifiers(CKeyboardMod& mods, bool) {
  mods.SetMacModifiers(static_cast<uint16_t>(plat::GetCurrentKeyModifiers()));
}

unsigned long CKeyboard::KeyCode(unsigned long key) {
  // Virtual key codes of a to z, then 0 to 9.
  static constexpr unsigned char kLetters[26] = {0,  11, 8,  2,  14, 3, 5,  4,  34, 38, 40, 37, 46,
                                                 45, 31, 35, 12, 15, 1, 17, 32, 9,  13, 7,  16, 6};
  static constexpr unsigned char kDigits[10] = {29, 18, 19, 20, 21, 23, 22, 26, 28, 25};
  switch (key) {
  case 1: return 49;
  case 2: return 51;
  case 3: return 48;
  case 4: return 36;
  default: break;
  }
  if (key >= 10 && key < 36)
    return kLetters[key - 10];
  if (key >= 36 && key < 46)
    return kDigits[key - 36];
  return kNoKeyCode;
}

bool CKeyboard::KeyState(unsigned long keyCode, bool) {
  return keyCode <= 0xFFFFFFFFUL && plat::IsKeyDown(static_cast<uint32_t>(keyCode));
}

bool CKeyCommand::Matches(const CKeyboardMessage& message, bool allowRepeat) const {
  return message.MatchesKeyCommand(fKey, fModifiers, allowRepeat);
}

} // namespace Tarvo

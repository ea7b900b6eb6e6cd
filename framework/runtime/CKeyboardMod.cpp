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

} // namespace Tarvo

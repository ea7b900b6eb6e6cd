//===- framework/runtime/CMessage.cpp - Messages --------------------------===//
#include "framework/runtime/CMessage.h"

#include "framework/runtime/CKeyboard.h"
#include "framework/runtime/FrameworkIDs.h"
#include "platform/loop/PlatEvent.h"

namespace Tarvo {

// CMessage --------------------------------------------------------------------

CMessage::CMessage() : fTime(CSystemTime::Now()) {}

CMessage::CMessage(CObjID id) : fTime(CSystemTime::Now()), fID(id) {}

CMessage::CMessage(CMessenger* messenger, CObjID id)
    : fMessenger(messenger), fTime(CSystemTime::Now()), fID(id) {}

CMessage::CMessage(const CKeyboardMod& mods, const CSystemTime& time, CObjID id)
    : fModifiers(mods), fTime(time), fID(id) {}

CMessage::CMessage(CMessenger* messenger, const CKeyboardMod& mods, const CSystemTime& time,
                   CObjID id)
    : fMessenger(messenger), fModifiers(mods), fTime(time), fID(id) {}

CMessage::CMessage(const CMessage& other)
    : fMessenger(other.fMessenger), fModifiers(other.fModifiers), fTime(other.fTime),
      fID(other.fID), fFlags(static_cast<uint8_t>(other.fFlags & ~kPosted)) {}

// CKeyboardMessage ----------------------------------------------------------------

CKeyboardMessage::CKeyboardMessage(const plat::Event* event)
    : CMessage(CKeyboardMod(event), CSystemTime(event), CObjID()), fKey(event) {
  if (event == nullptr)
    return;
  if (event->Class() == plat::kEventClassKeyboard) {
    switch (event->Kind()) {
    case plat::kEventRawKeyDown: SetID(kMsg_KeyDown); break;
    case plat::kEventRawKeyRepeat:
      SetID(kMsg_KeyDown);
      fKeyFlags |= kAutoRepeat;
      break;
    case plat::kEventRawKeyUp: SetID(kMsg_KeyUp); break;
    default: break;
    }
  } else if (event->Class() == plat::kEventClassTextInput &&
             event->Kind() == plat::kEventTextInputUnicodeForKeyEvent) {
    SetID(kMsg_KeyChar);
    std::shared_ptr<const plat::Event> keyEvent;
    if (event->GetParameter(plat::kEventParamTextInputSendKeyboardEvent, keyEvent) && keyEvent &&
        keyEvent->Kind() == plat::kEventRawKeyRepeat)
      fKeyFlags |= kAutoRepeat;
  }
}

CKeyboardMessage::CKeyboardMessage(CObjID id, const CKeyboardKey& key, const CKeyboardMod& mods,
                                   bool autoRepeat)
    : CMessage(mods, CSystemTime::Now(), id), fKey(key), fKeyFlags(autoRepeat ? kAutoRepeat : 0) {}

bool CKeyboardMessage::MatchesChar(unsigned long c) const {
  return ID() == kMsg_KeyChar && fKey.Character() == c;
}

bool CKeyboardMessage::MatchesKey(unsigned long key) const {
  const unsigned long code = CKeyboard::KeyCode(key);
  return (ID() == kMsg_KeyDown || ID() == kMsg_SysKeyDown) && code != CKeyboard::kNoKeyCode &&
         code == fKey.KeyCode();
}

bool CKeyboardMessage::MatchesKeyCommand(unsigned long key, const CKeyboardMod& mods,
                                         bool allowRepeat) const {
  if (IsAutoRepeat() && !allowRepeat)
    return false;
  return MatchesKey(key) && mods.CommandKeyMatch(Modifiers());
}

bool CKeyboardMessage::MatchesKeyCommand(const CKeyCommand& command, bool allowRepeat) const {
  if (command.Key() == 0)
    return false;
  return command.Matches(*this, allowRepeat);
}

bool CKeyboardMessage::MatchesHotKey(unsigned long c) const {
  if (ID() != kMsg_KeyChar && ID() != kMsg_SysKeyChar)
    return false;
  if (Modifiers().Command() || Modifiers().Control())
    return false;
  unsigned long ch = fKey.Character();
  if (ch == c)
    return true;
  if (c >= 'A' && c <= 'Z')
    return ch == c - 'A' + 'a';
  if (c >= 'a' && c <= 'z')
    return ch == c - 'a' + 'A';
  return false;
}

bool CKeyboardMessage::IsOK() const { return ID() == kMsg_KeyChar && fKey.IsOKChar(Modifiers()); }

bool CKeyboardMessage::IsCancel() const {
  return (ID() == kMsg_KeyDown && fKey.KeyCode() == 53) ||
         (ID() == kMsg_KeyChar && fKey.IsCancelChar(Modifiers()));
}

} // namespace Tarvo

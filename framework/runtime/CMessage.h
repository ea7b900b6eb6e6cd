//===- framework/runtime/CMessage.h - Messages ----------------------------===//
//
// A message is a small value that a messenger sends, receives and handles
// (CMessenger.h). Receivers tell kinds apart by dynamic type. Messages are
// built on the stack and live for one send; a message that must cross to
// the main thread is copied with Clone and posted, and only that copy
// lives on the heap, owned by the queue that delivers it.
//
//   CMessage          the base: the messenger concerned (not owned), the
//                     modifiers, the time, the identifier and the posted bit
//   CCommandMessage   a command; the identifier is the command
//   CKeyboardMessage  a key event: key, count and the auto-repeat bit
//   CMenuMessage      asks a handler to prepare one menu item
//   CScrollMessage    a scroll pane's four points
//   (the controls' value messages: framework/runtime/CValueMessage.h)
//   CAppleEventMessage  an Apple event with its reply and the handler that
//                     received it; handled while the system's call of the
//                     handler runs and never posted
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_CMESSAGE_H
#define FRAMEWORK_RUNTIME_CMESSAGE_H

#include <cstdint>

#include "framework/runtime/CKeyboardMod.h"
#include "framework/runtime/CObjID.h"
#include "framework/runtime/CPoint.h"
#include "framework/runtime/CSystemTime.h"

namespace Tarvo {

class CAppleEvent;
class CAppleEventHandler;
class CKeyCommand;
class CMenu;
class CMenuItem;
class CMessenger;
class CString;

class CMessage {
public:
  // Construction. Fields not given are null, empty, the current time, 0.
  CMessage();
  explicit CMessage(CObjID id);
  CMessage(CMessenger* messenger, CObjID id);
  CMessage(const CKeyboardMod& mods, const CSystemTime& time, CObjID id);
  CMessage(CMessenger* messenger, const CKeyboardMod& mods, const CSystemTime& time, CObjID id);
  /// A copy is never posted.
  CMessage(const CMessage& other);
  CMessage& operator=(const CMessage&) = delete;
  virtual ~CMessage() = default;

  /// A new heap copy of the same dynamic type, owned by the caller.
  virtual CMessage* Clone() const = 0;

  // Fields
  CMessenger* Messenger() const { return fMessenger; }
  const CKeyboardMod& Modifiers() const { return fModifiers; }
  const CSystemTime& Time() const { return fTime; }
  CObjID ID() const { return fID; }
  void SetID(CObjID id) { fID = id; }

  // Posting
  bool Posted() const { return fFlags & kPosted; }
  void Posted(bool posted) { fFlags = posted ? (fFlags | kPosted) : (fFlags & ~kPosted); }
  /// Clears the messenger when it is m (m is going away).
  void VoidMessenger(CMessenger* m) {
    if (fMessenger == m)
      fMessenger = nullptr;
  }

protected:
  void SetModifiers(const CKeyboardMod& mods) { fModifiers = mods; }
  void SetTime(const CSystemTime& time) { fTime = time; }

private:
  static constexpr uint8_t kPosted = 1;

  CMessenger* fMessenger = nullptr;
  CKeyboardMod fModifiers;
  CSystemTime fTime;
  CObjID fID;
  uint8_t fFlags = 0;
};

class CCommandMessage : public CMessage {
public:
  explicit CCommandMessage(CObjID command) : CMessage(command) {}
  CCommandMessage(CMessenger* messenger, CObjID command) : CMessage(messenger, command) {}
  CCommandMessage(const CCommandMessage&) = default;
  CMessage* Clone() const override { return new CCommandMessage(*this); }
};

class CKeyboardMessage : public CMessage {
public:
  /// From a raw keyboard or text-input event (see the .cpp for the kinds);
  /// any other event gives identifier 0.
  explicit CKeyboardMessage(const plat::Event* event);
  /// A message built elsewhere (kMsg_SysKeyDown and the like); count 1.
  CKeyboardMessage(CObjID id, const CKeyboardKey& key, const CKeyboardMod& mods, bool autoRepeat);
  CKeyboardMessage(const CKeyboardMessage&) = default;
  CMessage* Clone() const override { return new CKeyboardMessage(*this); }

  const CKeyboardKey& Key() const { return fKey; }
  uint32_t Count() const { return fCount; }
  bool IsAutoRepeat() const { return fKeyFlags & kAutoRepeat; }

  // Matching
  bool MatchesChar(unsigned long c) const;
  /// A key-down of the framework key number key (CKeyboard::KeyCode).
  bool MatchesKey(unsigned long key) const;
  /// MatchesKey and the same command modifiers; an auto-repeat only with
  /// allowRepeat.
  bool MatchesKeyCommand(unsigned long key, const CKeyboardMod& mods, bool allowRepeat) const;
  bool MatchesKeyCommand(const CKeyCommand& command, bool allowRepeat) const;
  /// A character without command or control; letters match either case.
  bool MatchesHotKey(unsigned long c) const;
  bool IsOK() const;
  bool IsCancel() const;

private:
  static constexpr uint32_t kAutoRepeat = 1;

  CKeyboardKey fKey;
  uint32_t fCount = 1;
  uint32_t fKeyFlags = 0;
};

class CMenuMessage : public CMessage {
public:
  CMenuMessage(CItemID id, CMenuItem* item, CMenu* menu, unsigned long index, bool flag)
      : CMessage(id), fItem(item), fMenu(menu), fIndex(static_cast<uint32_t>(index)), fFlag(flag) {}
  CMenuMessage(CItemID id, CMenuItem* item, bool flag) : CMenuMessage(id, item, nullptr, 0, flag) {}
  CMenuMessage(const CMenuMessage&) = default;
  CMessage* Clone() const override { return new CMenuMessage(*this); }

  CMenuItem* Item() const { return fItem; }
  CMenu* Menu() const { return fMenu; }
  unsigned long Index() const { return fIndex; }
  bool Flag() const { return fFlag; }

  // The handler's answers; each does nothing without an item. Defined with
  // the menu item (framework/menus/CMenuItem.cpp), which they change.
  void SetEnabled(bool enabled) const;
  void SetChecked(bool checked) const;
  void SetText(const CString& text) const;
  void SetRadio(CItemID id) const;

private:
  CMenuItem* fItem;
  CMenu* fMenu;
  uint32_t fIndex;
  bool fFlag;
};

class CScrollMessage : public CMessage {
public:
  CScrollMessage(CMessenger* messenger, CObjID id, const CPointL& a, const CPointL& b,
                 const CPointL& c, const CPointL& d)
      : CMessage(messenger, id), fPoints{a, b, c, d} {}
  CScrollMessage(const CScrollMessage&) = default;
  CMessage* Clone() const override { return new CScrollMessage(*this); }

  /// The points in the order given, i = 0 .. 3.
  const CPointL& Point(unsigned i) const { return fPoints[i]; }

private:
  CPointL fPoints[4];
};

/// An Apple event as a message. The event and the reply live only while
/// the system's call of the handler runs (CAppleEvent.h), so the message
/// is handled then and never posted.
class CAppleEventMessage : public CMessage {
public:
  CAppleEventMessage(unsigned long eventClass, unsigned long eventID, const CAppleEvent& event,
                     CAppleEvent& reply, CAppleEventHandler* handler)
      : CMessage(CObjID()), fClass(static_cast<uint32_t>(eventClass)),
        fEventID(static_cast<uint32_t>(eventID)), fEvent(&event), fReply(&reply),
        fHandler(handler) {}
  CAppleEventMessage(const CAppleEventMessage&) = default;
  CMessage* Clone() const override { return new CAppleEventMessage(*this); }

  uint32_t EventClass() const { return fClass; }
  uint32_t EventID() const { return fEventID; }
  const CAppleEvent& Event() const { return *fEvent; }
  CAppleEvent& Reply() const { return *fReply; }
  CAppleEventHandler* Handler() const { return fHandler; }

private:
  uint32_t fClass;
  uint32_t fEventID;
  const CAppleEvent* fEvent;
  CAppleEvent* fReply;
  CAppleEventHandler* fHandler;
};

} // namespace Tarvo

#endif

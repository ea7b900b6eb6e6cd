//===- framework/tests/MessageTests.cpp -----------------------------------===//
//
// Tests of messages and the input records they carry.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/runtime/CValueMessage.h"
#include "framework/runtime/CKeyboard.h"
#include "framework/runtime/CKeyboardMod.h"
#include "framework/menus/CMenuItem.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CSystemTime.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/text/CString.h"
#include "platform/loop/PlatEvent.h"

namespace Tarvo {
namespace {

using plat::Event;

// Resets the live keyboard after each test that changes it.
class LiveKeyboard : public ::testing::Test {
protected:
  // The live keyboard is shared by the whole process. Left set, a held space bar would show up in
  // the modifiers of later tests. TearDown also runs after a failed assertion.
  void TearDown() override { plat::SetLiveKeyboard(0, {}); }
};

// The modifiers parameter is set even when it is zero, so a message made from this event has no
// need to take them from the live keyboard.
std::shared_ptr<Event> KeyEvent(uint32_t kind, uint32_t keyCode, const char* chars, uint32_t mods) {
  auto e = std::make_shared<Event>(plat::kEventClassKeyboard, kind, 12.5);
  e->SetParameter(plat::kEventParamKeyCode, keyCode);
  e->SetParameter(plat::kEventParamKeyMacCharCodes, std::string(chars));
  e->SetParameter(plat::kEventParamKeyModifiers, mods);
  return e;
}

// Builds the event that carries typed text. The raw key event it came from travels inside it as a
// parameter and supplies the key code and the repeat state.
std::shared_ptr<Event> TextEvent(std::u16string text, std::shared_ptr<const Event> from) {
  auto e = std::make_shared<Event>(plat::kEventClassTextInput,
                                   plat::kEventTextInputUnicodeForKeyEvent, 3.0);
  e->SetParameter(plat::kEventParamTextInputSendText, std::move(text));
  // With a null pointer the parameter is left out altogether instead of being set to null.
  if (from)
    e->SetParameter(plat::kEventParamTextInputSendKeyboardEvent, from);
  e->SetParameter(plat::kEventParamKeyModifiers, uint32_t(0));
  return e;
}

// Letters are numbered from 10 for A, so S is 10 + 18 = 28.
constexpr unsigned long kKeyS = 10 + ('s' - 'a'); // framework key number of S
// Virtual key codes follow the place of a key on the keyboard and not the alphabet, so the two
// numbers are unrelated.
constexpr uint32_t kCodeS = 1;                    // its virtual key code

TEST(SystemTime, ConversionsRoundHalfAwayFromZero) {
  CSystemTime t(0.0166);
  // The OS time counts sixtieths of a second: 0.0166 * 60 is 0.996, which rounds to 1. In the same
  // way 16.6 thousandths give 17 and 0.166 tenths give 0.
  EXPECT_EQ(t.GetOSTime(), 1u);
  EXPECT_EQ(t.Get1000ths(), 17);
  EXPECT_EQ(t.Get10ths(), 0);
  // The OS time is unsigned with 32 bits, so a negative time stops at 0 and one too large stops at
  // the greatest value; neither wraps round.
  EXPECT_EQ(CSystemTime(-1.0).GetOSTime(), 0u);
  EXPECT_EQ(CSystemTime(1e12).GetOSTime(), 4294967295u);
  // Exactly -0.5 thousandths goes to -1, and below 2.5 tenths go to 3. Rounding halves to even
  // would give 0 and 2.
  EXPECT_EQ(CSystemTime(-0.0005).Get1000ths(), -1);
  EXPECT_EQ(CSystemTime(0.25).Get10ths(), 3);

  plat::EventRecord record;
  record.when = 150;
  // 150 ticks / 60 = 2.5 seconds.
  EXPECT_DOUBLE_EQ(CSystemTime(record).Seconds(), 2.5);
  EXPECT_TRUE(CSystemTime(1.0) < CSystemTime(2.0));
  EXPECT_TRUE(CSystemTime(3.0) > CSystemTime(2.0));
  EXPECT_DOUBLE_EQ((CSystemTime(3.0) - CSystemTime(0.5)).Seconds(), 2.5);
  EXPECT_DOUBLE_EQ((CSystemTime(3.0) + CSystemTime(0.5)).Seconds(), 3.5);
  // The desktop's setting (0.4 s offscreen) where a GUI application runs, else 0.5 s.
  EXPECT_DOUBLE_EQ(CSystemTime::DoubleClick().Seconds(), plat::GetDblTime() / 60.0);
  // The setting is in ticks as well: 24 of them are 0.4 s and 30 are 0.5 s.
  EXPECT_GE(CSystemTime::DoubleClick().Seconds(), 0.4);
}

TEST_F(LiveKeyboard, ModifierWordsMapBothWays) {
  CKeyboardMod m;
  // Bits outside 0x1F00 are dropped, so neither the lowest bit nor the separate bit for the right
  // shift key reaches the flags.
  m.SetMacModifiers(plat::cmdKey | plat::shiftKey | 0x1 /* ignored */ | 0x2000 /* right shift */);
  EXPECT_EQ(m.Flags(), CKeyboardMod::kCommand | CKeyboardMod::kShift);
  m.SetMacModifiers(0x1F00);
  // The five system bits move down by eight places, 0x1F00 to 0x1F, and GetMacModifiers moves them
  // back up.
  EXPECT_EQ(m.Flags(), 0x1Fu);
  EXPECT_EQ(m.GetMacModifiers(), 0x1F00);
  m.SetSpacebar(true);
  EXPECT_EQ(m.GetMacModifiers(), 0x1F00); // no system bit for it

  // Key code 49 is the space bar. The system word has no bit for it, so SetMacModifiers asks the
  // live keyboard, and the result depends on the state set here.
  plat::SetLiveKeyboard(0, {49});
  m.SetMacModifiers(plat::optionKey);
  EXPECT_EQ(m.Flags(), CKeyboardMod::kOption | CKeyboardMod::kSpacebar);
}

TEST(KeyboardMod, ContextualAndCommandKeyMatch) {
  using M = CKeyboardMod;
  // Control has to be the one real modifier held. Caps lock and the space bar don't count, while
  // Shift or Command beside it spoils the match.
  EXPECT_TRUE(M(M::kControl).Contextual());
  EXPECT_TRUE(M(M::kControl | M::kAlphaLock | M::kSpacebar).Contextual());
  EXPECT_FALSE(M(M::kControl | M::kShift).Contextual());
  EXPECT_FALSE(M(M::kControl | M::kCommand).Contextual());
  EXPECT_FALSE(M().Contextual());
  // Caps lock and the space bar are left out on both sides, so these two sets match although they
  // differ as flags. Option does count.
  EXPECT_TRUE(M(M::kCommand | M::kAlphaLock).CommandKeyMatch(M(M::kCommand | M::kSpacebar)));
  EXPECT_FALSE(M(M::kCommand).CommandKeyMatch(M(M::kCommand | M::kOption)));
}

TEST(KeyboardKey, Classification) {
  // Function keys are told by key code alone; the character is 0 here.
  EXPECT_TRUE(CKeyboardKey(122, 0).IsFunctionKey());
  EXPECT_TRUE(CKeyboardKey(111, 0).IsFunctionKey());
  // Code 121 is Page Down, which lies between the codes of two function keys, so a plain range
  // check would be wrong.
  EXPECT_FALSE(CKeyboardKey(121, 0).IsFunctionKey());
  EXPECT_TRUE(CKeyboardKey(124, 0).IsHorizontalArrowKey());
  EXPECT_TRUE(CKeyboardKey(126, 0).IsVerticalArrowKey());
  // Control characters are those below 32 and 127 itself; 32, the space, is the first that is not
  // one.
  EXPECT_TRUE(CKeyboardKey(0, 127).IsControlChar());
  EXPECT_TRUE(CKeyboardKey(0, 31).IsControlChar());
  EXPECT_FALSE(CKeyboardKey(0, 32).IsControlChar());
  EXPECT_TRUE(CKeyboardKey(0, '7').IsDigit());
  EXPECT_TRUE(CKeyboardKey(0, '.').IsDecimal());
  EXPECT_FALSE(CKeyboardKey(0, 127).IsPrintChar());
  // Characters above ASCII count as printing, unlike 127.
  EXPECT_TRUE(CKeyboardKey(0, 200).IsPrintChar());

  struct Case {
    uint32_t code, ch;
    bool command, ok, cancel;
  };
  // The character alone doesn't decide: 13 means OK from Return, code 36, but not from Control-M,
  // code 46. The same holds for 3 and 27. The period cancels by its character, but only with
  // Command held.
  const Case cases[] = {
      {36, 13, false, true, false},  // return
      {46, 13, false, false, false}, // control-M
      {76, 3, false, true, false},   // enter
      {8, 3, false, false, false},   // control-C
      {53, 27, false, false, true},  // escape
      {33, 27, false, false, false}, // control-[
      {71, 27, false, false, false}, // keypad clear
      {47, '.', true, false, true},  // command-period
      {47, '.', false, false, false},
  };
  for (const Case& c : cases) {
    CKeyboardMod mods(c.command ? uint32_t(CKeyboardMod::kCommand) : 0u);
    CKeyboardKey key(c.code, c.ch);
    // The code and character are printed on failure, since one check serves the whole table.
    EXPECT_EQ(key.IsOKChar(mods), c.ok) << c.code << "/" << c.ch;
    EXPECT_EQ(key.IsCancelChar(mods), c.cancel) << c.code << "/" << c.ch;
  }
}

TEST(KeyboardMessage, FromRawKeyEvents) {
  auto repeat = KeyEvent(plat::kEventRawKeyRepeat, kCodeS, "s", plat::cmdKey);
  CKeyboardMessage m(repeat.get());
  // A repeat has no message ID of its own: it arrives as a key-down with the auto-repeat flag set.
  EXPECT_EQ(m.ID(), kMsg_KeyDown);
  EXPECT_TRUE(m.IsAutoRepeat());
  EXPECT_EQ(m.Count(), 1u);
  EXPECT_DOUBLE_EQ(m.Time().Seconds(), 12.5);
  EXPECT_EQ(m.Key().KeyCode(), kCodeS);
  EXPECT_EQ(m.Key().Character(), uint32_t('s'));
  CKeyboardMod command(CKeyboardMod::kCommand);
  // The last argument tells whether a repeat may match. It lifts that one condition; the modifiers
  // still have to agree, as the check without Command shows.
  EXPECT_FALSE(m.MatchesKeyCommand(kKeyS, command, false));
  EXPECT_TRUE(m.MatchesKeyCommand(kKeyS, command, true));
  EXPECT_FALSE(m.MatchesKeyCommand(kKeyS, CKeyboardMod(), true));
  EXPECT_TRUE(m.MatchesKeyCommand(CKeyCommand(kKeyS, command), true));
  // Key number 0 stands for no key, so a command without a key matches nothing, even when its
  // modifiers agree.
  EXPECT_FALSE(m.MatchesKeyCommand(CKeyCommand(0, command), true));

  // The event is a temporary that is gone after this statement, so the message has to take what it
  // needs while it is being built.
  CKeyboardMessage down(KeyEvent(plat::kEventRawKeyDown, kCodeS, "s", plat::cmdKey).get());
  EXPECT_EQ(down.ID(), kMsg_KeyDown);
  EXPECT_FALSE(down.IsAutoRepeat());
  EXPECT_TRUE(down.MatchesKeyCommand(kKeyS, command, false));
  EXPECT_TRUE(down.MatchesKey(kKeyS));
  EXPECT_FALSE(down.MatchesKey(kKeyS + 1));

  CKeyboardMessage up(KeyEvent(plat::kEventRawKeyUp, kCodeS, "s", 0).get());
  EXPECT_EQ(up.ID(), kMsg_KeyUp);
  // The key is the same, but MatchesKey answers for key-down messages and not for a key-up.
  EXPECT_FALSE(up.MatchesKey(kKeyS));

  // The character byte is signed and widened.
  CKeyboardMessage high(KeyEvent(plat::kEventRawKeyDown, 0, "\xA5", 0).get());
  // The byte 0xA5 is -91 as a signed char; widened to 32 bits it becomes 0xFFFFFFA5 and not 0xA5.
  // It still has to count as a printing character.
  EXPECT_EQ(high.Key().Character(), 0xFFFFFFA5u);
  EXPECT_TRUE(high.Key().IsPrintChar());

  Event other(plat::FourCharCode("mous"), 1, 1.0);
  CKeyboardMessage none(&other);
  // An event of another class still gives a usable message with a null ID. Test the ID and not the
  // key code for this, since 0 is also the code of the A key.
  EXPECT_EQ(none.ID(), kMsg_NULL);
  EXPECT_EQ(none.Key().KeyCode(), 0u);
}

TEST(KeyboardMessage, FromTextInputEvents) {
  auto raw = KeyEvent(plat::kEventRawKeyRepeat, 3, "f", 0);
  // The character comes from the text and the key code from the raw event inside. Of a longer text
  // the first character is taken, so the x is dropped.
  CKeyboardMessage m(TextEvent(u"\u00e9x", raw).get());
  EXPECT_EQ(m.ID(), kMsg_KeyChar);
  EXPECT_EQ(m.Key().Character(), 0xE9u);
  EXPECT_EQ(m.Key().KeyCode(), 3u);
  EXPECT_TRUE(m.IsAutoRepeat());
  EXPECT_TRUE(m.MatchesChar(0xE9));

  // A key-up that produced text gives no key code.
  auto rawUp = KeyEvent(plat::kEventRawKeyUp, 3, "f", 0);
  CKeyboardMessage fromUp(TextEvent(u"f", rawUp).get());
  EXPECT_EQ(fromUp.Key().KeyCode(), 0u);
  EXPECT_FALSE(fromUp.IsAutoRepeat());

  // Both texts are a carriage return; the key code from the inner event, 36 against 46, is what
  // tells Return from Control-M.
  CKeyboardMessage enter(TextEvent(u"\r", KeyEvent(plat::kEventRawKeyDown, 36, "\r", 0)).get());
  EXPECT_TRUE(enter.IsOK());
  CKeyboardMessage controlM(TextEvent(u"\r", KeyEvent(plat::kEventRawKeyDown, 46, "\r", 0)).get());
  EXPECT_FALSE(controlM.IsOK());
}

TEST_F(LiveKeyboard, EventWithoutModifiersTakesTheLiveKeyboard) {
  plat::SetLiveKeyboard(plat::controlKey | plat::shiftKey, {49});
  // No parameters are set on this event, so modifiers and space bar both come from the live
  // keyboard above.
  Event e(plat::kEventClassKeyboard, plat::kEventRawKeyDown, 1.0);
  CKeyboardMessage m(&e);
  EXPECT_EQ(m.Modifiers().Flags(),
            CKeyboardMod::kControl | CKeyboardMod::kShift | CKeyboardMod::kSpacebar);
  EXPECT_TRUE(CKeyboard::Modifiers(false).Control());
}

TEST(KeyboardMessage, HotKeysAndCancel) {
  // The key code is 0 in these messages, so the matches below rest on the character and the
  // modifiers.
  auto charMessage = [](uint32_t ch, uint32_t mods) {
    return CKeyboardMessage(kMsg_KeyChar, CKeyboardKey(0, ch), CKeyboardMod(mods), false);
  };
  EXPECT_TRUE(charMessage('S', 0).MatchesHotKey('s'));
  EXPECT_TRUE(charMessage('s', 0).MatchesHotKey('S'));
  // Shift is let through because it just changes the case, which is ignored anyway. Command and
  // Control make it a different keystroke.
  EXPECT_TRUE(charMessage('s', CKeyboardMod::kShift).MatchesHotKey('s'));
  EXPECT_FALSE(charMessage('S', CKeyboardMod::kCommand).MatchesHotKey('s'));
  EXPECT_FALSE(charMessage('S', CKeyboardMod::kControl).MatchesHotKey('s'));
  // Only the case of letters is folded; two characters that share a key on some layouts stay
  // different.
  EXPECT_FALSE(charMessage('1', 0).MatchesHotKey('!'));
  EXPECT_TRUE(CKeyboardMessage(kMsg_SysKeyChar, CKeyboardKey(0, 'q'), CKeyboardMod(), false)
                  .MatchesHotKey('Q'));
  // A hot key is matched on character messages. The key-down for the same keystroke must not
  // match, or one press could trigger twice.
  EXPECT_FALSE(CKeyboardMessage(kMsg_KeyDown, CKeyboardKey(12, 'q'), CKeyboardMod(), false)
                   .MatchesHotKey('q'));

  // Escape is known by its key code 53, even in a key-down that has no character.
  EXPECT_TRUE(
      CKeyboardMessage(kMsg_KeyDown, CKeyboardKey(53, 0), CKeyboardMod(), false).IsCancel());
  EXPECT_TRUE(charMessage('.', CKeyboardMod::kCommand).IsCancel());
  // The other way round, character 27 from the keypad's Clear key, code 71, is no cancel.
  EXPECT_FALSE(
      CKeyboardMessage(kMsg_KeyChar, CKeyboardKey(71, 27), CKeyboardMod(), false).IsCancel());
  EXPECT_TRUE(CKeyboardMessage(kMsg_SysKeyDown, CKeyboardKey(1, 's'), CKeyboardMod(), false)
                  .MatchesKey(kKeyS));
}

TEST(KeyboardKeys, FrameworkKeyNumbers) {
  // The first numbers are the space bar, Delete, Tab and Return.
  EXPECT_EQ(CKeyboard::KeyCode(1), 49u);
  EXPECT_EQ(CKeyboard::KeyCode(2), 51u);
  EXPECT_EQ(CKeyboard::KeyCode(3), 48u);
  EXPECT_EQ(CKeyboard::KeyCode(4), 36u);
  // Number 10 is A, whose key code is 0, and 11 and 12 are B and C, codes 11 and 8.
  EXPECT_EQ(CKeyboard::KeyCode(10), 0u);
  EXPECT_EQ(CKeyboard::KeyCode(11), 11u);
  EXPECT_EQ(CKeyboard::KeyCode(12), 8u);
  // No key needs a value of its own, because 0 is already the code of A.
  EXPECT_EQ(CKeyboard::KeyCode(0), CKeyboard::kNoKeyCode);
}

TEST(Message, CopiesAreNeverPostedAndClonesKeepTheirType) {
  CValueMessage v(nullptr, CObjID(77), -5);
  // The posted mark belongs to this one object; the copy and the clone below both start without
  // it.
  v.Posted(true);
  CValueMessage copy(v);
  EXPECT_FALSE(copy.Posted());
  EXPECT_EQ(copy.Kind(), -5);
  // Clone returns a new object that the caller owns. It is made through the virtual call, so the
  // ID, the kind and the derived type survive a call through CMessage.
  std::unique_ptr<CMessage> clone(v.Clone());
  auto* asValue = dynamic_cast<CValueMessage*>(clone.get());
  ASSERT_NE(asValue, nullptr);
  EXPECT_EQ(asValue->Kind(), -5);
  EXPECT_EQ(asValue->ID(), CObjID(77));
  EXPECT_FALSE(clone->Posted());

  CScrollMessage scroll(nullptr, CObjID(3), {1, 2}, {3, 4}, {5, 6}, {7, 8});
  std::unique_ptr<CMessage> scrollClone(scroll.Clone());
  auto* asScroll = dynamic_cast<CScrollMessage*>(scrollClone.get());
  ASSERT_NE(asScroll, nullptr);
  // Points count from 0, so 3 is the last of the four.
  EXPECT_EQ(asScroll->Point(3), CPointL(7, 8));

  auto* target = reinterpret_cast<CMessenger*>(&copy); // any address will do
  CCommandMessage command(target, CObjID(9));
  // The messenger is cleared only when it is the one named, so a message from another sender keeps
  // its own.
  command.VoidMessenger(nullptr);
  EXPECT_EQ(command.Messenger(), target);
  command.VoidMessenger(target);
  EXPECT_EQ(command.Messenger(), nullptr);

  CSystemTime before = CSystemTime::Now();
  CCommandMessage now(CObjID(1));
  // Asks for not earlier instead of later, because both readings of the clock may be equal.
  EXPECT_FALSE(now.Time() < before);
  EXPECT_EQ(now.Modifiers().Flags(), 0u);
}

// Writes down the calls a menu message passes on, as name, sign, an m when a menu was given, and
// index: SetEnabled(false, menu, 3) becomes "enabled-m3".
class RecordingItem : public CMenuItem {
public:
  void SetEnabled(bool on, CMenu* menu, unsigned long index) override {
    Log("enabled", on, menu, index);
  }
  void SetChecked(bool on, CMenu* menu, unsigned long index) override {
    Log("checked", on, menu, index);
  }
  void SetText(const CString&, CMenu* menu, unsigned long index) override {
    // Text and radio calls have no on or off, so they are logged with a plus sign.
    Log("text", true, menu, index);
  }
  void SetRadio(CItemID, CMenu* menu, unsigned long index) override {
    Log("radio", true, menu, index);
  }
  std::vector<std::string> calls;

private:
  void Log(const char* what, bool on, CMenu* menu, unsigned long index) {
    calls.push_back(std::string(what) + (on ? "+" : "-") + (menu ? "m" : "") +
                    std::to_string(index));
  }
};

TEST(MenuMessage, AnswersReachTheItemOnly) {
  // A menu message may have no item; its setters then do nothing.
  CMenuMessage noItem(CItemID(40000), nullptr, true);
  noItem.SetEnabled(true); // nothing to do, nothing breaks
  noItem.SetText(CString("x"));

  RecordingItem item;
  auto* menu = reinterpret_cast<CMenu*>(&item); // identity only
  // The menu and the index 3 are kept in the message and handed to the item with each call, which
  // is why the setters below take neither.
  CMenuMessage m(CItemID(40001), &item, menu, 3, false);
  m.SetEnabled(false);
  m.SetChecked(true);
  m.SetText(CString("Open"));
  m.SetRadio(CItemID(40002));
  EXPECT_EQ(item.calls,
            (std::vector<std::string>{"enabled-m3", "checked+m3", "text+m3", "radio+m3"}));
  EXPECT_EQ(m.ID(), CObjID(40001));
}

} // namespace
} // namespace Tarvo

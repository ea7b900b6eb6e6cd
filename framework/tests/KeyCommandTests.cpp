//===- framework/tests/KeyCommandTests.cpp - Key commands and value messages ===//
#include <gtest/gtest.h>

#include <memory>

#include "framework/files/CStringTable.h"
#include "framework/runtime/CKeyboard.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/text/CString.h"
#include "platform/loop/PlatEvent.h"

namespace {

using namespace Tarvo;

struct ParseCase {
  const char* text;
  unsigned long key;
  uint32_t modifiers;
};

TEST(KeyCommand, ParsesShortcutTexts) {
  const ParseCase cases[] = {
      {"cmd+shift+l", 21, 9},
      {"SHIFT+CMD+L", 21, 9},
      {"shift+cmd+l", 21, 9},
      {"cmd+plus", 82, 1},
      {"cmd++", 82, 1},
      {"+", 82, 0},
      {"cmd+", 0, 0},
      {"", 0, 0},
      {"cmd+alt+n", 23, 3},
      {"ctrl+opt+shft+f12", 111, 14},
      {"cmd+bogus+k", 20, 1},
      {"cmd+nokey", 0, 1},
      {"f1", 100, 0},
      {"1", 40, 0},
      {"0", 49, 0},
      {"cmd+space", 1, 1},
      {" ", 1, 0},
      {"padenter", 167, 0},
      {"cmd+\"", 87, 1},
  };
  for (const ParseCase& c : cases) {
    CKeyCommand k(c.text);
    EXPECT_EQ(k.Key(), c.key) << c.text;
    EXPECT_EQ(k.Modifiers().Flags(), c.modifiers) << c.text;
  }
  EXPECT_TRUE(CKeyCommand("cmd+shift+l").Equals(CKeyCommand("SHIFT+CMD+L")));
  EXPECT_FALSE(CKeyCommand("cmd+l").Equals(CKeyCommand("cmd+shift+l")));
}

TEST(KeyCommand, NameTablesHoldEveryName) {
  EXPECT_EQ(CKeyboard::StringToKey(CString("PageDown")), 135u);
  EXPECT_EQ(CKeyboard::StringToKey(CString("scrolllock")), 113u);
  EXPECT_EQ(CKeyboard::StringToKey(CString("padclear")), 166u);
  EXPECT_EQ(CKeyboard::StringToKey(CString("")), 0u);
  EXPECT_EQ(CKeyboard::StringToMod(CString("oscmnd")), 1u);
  EXPECT_EQ(CKeyboard::StringToMod(CString("none")), 0u);
  EXPECT_EQ(CKeyboard::StringToModifiers(CString("ctl++alt+")).Flags(), 6u);
}

TEST(KeyCommand, LocalisedShortcutIsTranslatedBeforeParsing) {
  const char* key = "$$$/Test/Shortcut/KeyCommand/Open=cmd+alt+n";
  EXPECT_EQ(CKeyCommand(key).Key(), 23u);
  CStringTable::Get(true)->Add("/Test/Shortcut/KeyCommand/Open", CString("ctrl+f5"), true);
  CKeyCommand k(key);
  EXPECT_EQ(k.Key(), 104u);
  EXPECT_EQ(k.Modifiers().Flags(), 4u);
}

struct MenuFormCase {
  const char* text;
  bool has;
  uint16_t character, virtualKey, glyph;
  uint8_t mask;
};

TEST(KeyCommand, MenuForms) {
  const MenuFormCase cases[] = {
      {"f1", true, 16, 122, 111, 8},
      {"cmd+f13", true, 16, 105, 135, 0},
      {"cmd+a", true, 'A', 255, 0, 0},
      {"cmd+shift+alt+ctrl+z", true, 'Z', 255, 0, 7},
      {"cmd+0", true, '0', 255, 0, 0},
      {"pad9", true, '9', 255, 0, 8},
      {"cmd+plus", true, '+', 255, 0, 0},
      {"cmd+padmultiply", true, '*', 255, 0, 0},
      {"cmd+left", true, 28, 123, 100, 0},
      {"cmd+down", true, 31, 125, 106, 0},
      {"delete", true, 127, 117, 10, 8},
      {"return", true, 13, 36, 11, 8},
      {"padenter", true, 3, 76, 4, 8},
      {"cmd+", false, 0, 255, 0, 0},
  };
  for (const MenuFormCase& c : cases) {
    uint16_t ch = 99, vk = 99, glyph = 99;
    uint8_t mask = 99;
    EXPECT_EQ(CKeyCommand(c.text).GetMenuCommand(&ch, &vk, &glyph, &mask), c.has) << c.text;
    EXPECT_EQ(ch, c.character) << c.text;
    EXPECT_EQ(vk, c.virtualKey) << c.text;
    EXPECT_EQ(glyph, c.glyph) << c.text;
    EXPECT_EQ(mask, c.mask) << c.text;
  }
  // A number that names no key has no menu form.
  uint16_t ch, vk, glyph;
  uint8_t mask;
  EXPECT_FALSE(CKeyCommand(36, CKeyboardMod(1)).GetMenuCommand(&ch, &vk, &glyph, &mask));
}

TEST(KeyCommand, VirtualKeyCodes) {
  const std::pair<unsigned long, unsigned long> cases[] = {
      {10, 0},   {27, 15},  {40, 18},  {48, 25},  {49, 29},  {50, 18},  {59, 29},  {61, 27},
      {62, 24},  {82, 24},  {70, 44},  {90, 44},  {99, 53},  {100, 122}, {114, 113}, {130, 114},
      {135, 121}, {140, 123}, {143, 125}, {150, 83}, {159, 82}, {160, 65}, {167, 76}, {0, 255},
      {36, 255}, {168, 255},
  };
  for (auto [key, code] : cases)
    EXPECT_EQ(CKeyboard::KeyCode(key), code) << key;
}

std::shared_ptr<plat::Event> KeyCommandKeyDown(uint32_t code, uint32_t mods, uint32_t kind = 1) {
  auto e = std::make_shared<plat::Event>(plat::kEventClassKeyboard, kind, 1.0);
  e->SetParameter(plat::kEventParamKeyCode, code);
  e->SetParameter(plat::kEventParamKeyMacCharCodes, std::string("r"));
  e->SetParameter(plat::kEventParamKeyModifiers, mods);
  return e;
}

TEST(KeyCommand, MatchingIgnoresCapsLockButNotShift) {
  const CKeyCommand r("r");
  ASSERT_EQ(r.Key(), 27u);
  EXPECT_TRUE(r.Matches(CKeyboardMessage(KeyCommandKeyDown(15, 0).get()), false));
  EXPECT_TRUE(r.Matches(CKeyboardMessage(KeyCommandKeyDown(15, plat::alphaLock).get()), false));
  EXPECT_FALSE(r.Matches(CKeyboardMessage(KeyCommandKeyDown(15, plat::shiftKey).get()), false));
  EXPECT_FALSE(r.Matches(CKeyboardMessage(KeyCommandKeyDown(15, 0, plat::kEventRawKeyUp).get()), false));
  const CKeyboardMessage repeat(KeyCommandKeyDown(15, 0, plat::kEventRawKeyRepeat).get());
  EXPECT_FALSE(r.Matches(repeat, false));
  EXPECT_TRUE(r.Matches(repeat, true));
  // "cmd+plus" is Command with the '=' key and no Shift.
  EXPECT_TRUE(CKeyCommand("cmd+plus").Matches(CKeyboardMessage(KeyCommandKeyDown(24, plat::cmdKey).get()), false));
  EXPECT_TRUE(CKeyCommand("cmd+shift+plus")
                  .Matches(CKeyboardMessage(KeyCommandKeyDown(24, plat::cmdKey | plat::shiftKey).get()), false));
  // Key 0 never matches, not even a key-down whose code is 255.
  EXPECT_FALSE(CKeyCommand().Matches(CKeyboardMessage(KeyCommandKeyDown(255, 0).get()), true));
  EXPECT_FALSE(CKeyCommand(36, CKeyboardMod()).Matches(CKeyboardMessage(KeyCommandKeyDown(255, 0).get()), true));
}

// Value messages ------------------------------------------------------------------------

TEST(ValueMessage, ConstructorsAndCopies) {
  CValueMessage plain;
  EXPECT_EQ(plain.Kind(), kValue_Default);
  EXPECT_EQ(plain.Messenger(), nullptr);
  EXPECT_EQ(plain.ID(), kID_NULL);

  CValMsg<CNumber> one(nullptr, CObjID(5), kValue_Tracking, CNumber(2.5));
  EXPECT_EQ(one.value, 2.5);
  EXPECT_EQ(one.oldValue, 2.5);
  EXPECT_EQ(one.startValue, 2.5);

  CValMsg<EButtonValue> check(nullptr, CObjID(6), kValue_Changed, kOn, kOff, kNeutral);
  check.Posted(true);
  std::unique_ptr<CMessage> clone(check.Clone());
  auto* asCheck = dynamic_cast<CValMsg<EButtonValue>*>(clone.get());
  ASSERT_NE(asCheck, nullptr);
  EXPECT_FALSE(asCheck->Posted());
  EXPECT_EQ(asCheck->Kind(), kValue_Changed);
  EXPECT_EQ(asCheck->value, kOn);
  EXPECT_EQ(asCheck->oldValue, kOff);
  EXPECT_EQ(asCheck->startValue, kNeutral);
  // A receiver that expects another instance finds none.
  EXPECT_EQ(dynamic_cast<CValMsg<CNumber>*>(clone.get()), nullptr);

  const CKeyboardMod shift(CKeyboardMod::kShift);
  CValMsg<CNumber> drag(nullptr, shift, CSystemTime(7.0), CObjID(8), kValue_TrackEnd, 3, 2, 1);
  EXPECT_TRUE(drag.Modifiers().Shift());
  EXPECT_DOUBLE_EQ(drag.Time().Seconds(), 7.0);
  EXPECT_EQ(drag.Kind(), kValue_TrackEnd);
}

} // namespace

// Native key events become key states: identifiers, characters, masks,
// locations and the up flag; modifier words become masks; mouse buttons and
// the key held now.

#include <gtest/gtest.h>

#include <memory>

#include "platform/loop/PlatLoop.h"
#include "wendlin/carbon/CarbonEvents.h"

namespace {

using plat::Event;

constexpr uint32_t kShiftWord = 0x200;

// The character and the native key symbol are left out when null or 0, so a test can make a key
// event that lacks them.
std::shared_ptr<Event> RawKey(uint32_t kind, uint32_t code, const char* chars, uint32_t word, uint32_t keysym = 0) {
  auto e = std::make_shared<Event>(plat::kEventClassKeyboard, kind, 0.0);
  e->SetParameter(plat::kEventParamKeyCode, code);
  e->SetParameter(plat::kEventParamKeyModifiers, word);
  if (chars) {
    e->SetParameter(plat::kEventParamKeyMacCharCodes, std::string(chars));
  }
  if (keysym) {
    e->SetParameter(plat::kEventParamKeySym, keysym);
  }
  return e;
}

} // namespace

TEST(CarbonEvents, RawKeysBecomeKeyStates) {
  // Native key code 0 with a printable character gives 260, not 0: the character decides the code.
  // Bit 0x200 of the modifier word becomes mask 1.
  const Wendlin::KeyState down = Wendlin::keyStateFromEvent(*RawKey(1, 0, "A", kShiftWord));
  EXPECT_EQ(down.getKeyCode(), 260);
  EXPECT_EQ(down.getCharCode(), 'A');
  EXPECT_EQ(down.getModifierMask(), 1u);
  EXPECT_EQ(down.getLocation(), 0);
  EXPECT_EQ(down.getKind(), 0);
  EXPECT_EQ(Wendlin::keyStateFromEvent(*RawKey(2, 0, "a", 0)).getKind(), 0); // repeat
  EXPECT_EQ(Wendlin::keyStateFromEvent(*RawKey(3, 0, "a", 0)).getKind(), 1); // release
  // A lower-case letter folds up; a key without a printable character keeps its code.
  EXPECT_EQ(Wendlin::keyStateFromEvent(*RawKey(1, 0, "a", 0)).getKeyCode(), 260);
  // A carriage return is not printable, so the native code 36 comes through unchanged.
  EXPECT_EQ(Wendlin::keyStateFromEvent(*RawKey(1, 36, "\r", 0)).getKeyCode(), 36);
  // No character: no key.
  EXPECT_FALSE(Wendlin::keyStateFromEvent(*RawKey(1, 56, nullptr, kShiftWord)).hasKey());
  // Shift keys: the native key tells the right one.
  EXPECT_EQ(Wendlin::keyStateFromEvent(*RawKey(1, 56, " ", kShiftWord, 0xffe2)).getLocation(), 2);
  EXPECT_EQ(Wendlin::keyStateFromEvent(*RawKey(1, 56, " ", kShiftWord, 0xffe1)).getLocation(), 1);
  // Caps and Num Lock.
  EXPECT_EQ(Wendlin::keyStateFromEvent(*RawKey(1, 0, "a", 0x10400)).getModeMask(), 3u);
}

TEST(CarbonEvents, TextEventsNeedExactlyOneUnit) {
  // The text event carries the raw key event inside it. The character comes from the text, the key
  // code and modifiers from the inner event: 14, and 0x800 as mask 4.
  auto text = [](const std::u16string& s, uint32_t kind = 2) {
    auto e = std::make_shared<Event>(plat::kEventClassTextInput, kind, 0.0);
    e->SetParameter(plat::kEventParamTextInputSendText, s);
    e->SetParameter(plat::kEventParamTextInputSendKeyboardEvent,
                    std::shared_ptr<const Event>(RawKey(1, 14, "e", 0x800)));
    return e;
  };
  const Wendlin::KeyState e = Wendlin::keyStateFromEvent(*text(u"\u00e9"));
  EXPECT_EQ(e.getCharCode(), 0xe9);
  EXPECT_EQ(e.getKeyCode(), 14); // outside '!' .. '~': the key code
  EXPECT_EQ(e.getModifierMask(), 4u);
  // Two units, another kind of text event and an event of another class each give a state without
  // a key, not an error.
  EXPECT_FALSE(Wendlin::keyStateFromEvent(*text(u"ab")).hasKey());
  EXPECT_FALSE(Wendlin::keyStateFromEvent(*text(u"a", 1)).hasKey());
  EXPECT_FALSE(Wendlin::keyStateFromEvent(Event(plat::kEventClassMouse, 1, 0.0)).hasKey());
}

TEST(CarbonEvents, ModifierWordsAndLocations) {
  // The four bits add up to 15: 0x200 gives 1, 0x1000 gives 2, 0x800 gives 4, and 0x100 the
  // remaining 8.
  EXPECT_EQ(Wendlin::modifiersFromCarbon(0x100 | 0x200 | 0x800 | 0x1000).getMask(), 15u);
  EXPECT_EQ(Wendlin::modifiersFromCarbon(0x1000).getMask(), 2u);
  EXPECT_EQ(Wendlin::locksFromCarbon(0x400).getMask(), 1u);
  EXPECT_EQ(Wendlin::locksFromCarbon(0x10000).getMask(), 2u);
  // The right-hand bit matters only while the key's own modifier is in the mask: code 56 with
  // 0x2000 is 2 under mask 1, but 0 under mask 0. Codes 82 and 92 answer 3 without any modifier,
  // and 93 is already outside.
  struct Case {
    uint32_t code, mask, right;
    int32_t location;
  } cases[] = {
      {56, 1, 0, 1},      {56, 1, 0x2000, 2}, {56, 0, 0x2000, 0}, {59, 2, 0x8000, 2}, {59, 2, 0, 1},
      {58, 4, 0x4000, 2}, {58, 4, 0, 1},      {82, 0, 0, 3},      {92, 0, 0, 3},      {93, 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Wendlin::keyLocation(c.code, c.mask, c.right), c.location) << c.code << " " << c.right;
  }
}

TEST(CarbonEvents, MouseButtonsAndTheKeyHeldNow) {
  Event mouse(plat::kEventClassMouse, 1, 0.0);
  EXPECT_EQ(Wendlin::mouseButtonOfEvent(mouse), -1);
  EXPECT_EQ(Wendlin::controlPartOfEvent(mouse), 0);
  // Native buttons 2 and 3 change places: 2 stays 2 while the native 3 becomes 1. Each round
  // overwrites the parameter in the same event.
  for (auto [native, button] : {std::pair{1u, 0}, {2u, 2}, {3u, 1}}) {
    mouse.SetParameter(plat::kEventParamMouseButton, native);
    EXPECT_EQ(Wendlin::mouseButtonOfEvent(mouse), button);
  }

  // The live keyboard is shared state, so the test sets it before each question and empties it at
  // the end for the tests that follow.
  plat::SetLiveKeyboard(0, {});
  EXPECT_EQ(Wendlin::currentKey(), 255);
  // The modifier key 56 is not counted as the held key, which leaves code 0 and the answer 260.
  // Two ordinary keys at once, as below, answer 255, the same as none.
  plat::SetLiveKeyboard(0x200, {56, 0}); // Shift and a
  EXPECT_EQ(Wendlin::currentKey(), 260);
  plat::SetLiveKeyboard(0, {0, 1});
  EXPECT_EQ(Wendlin::currentKey(), 255);
  plat::SetLiveKeyboard(0, {122}); // F1
  EXPECT_EQ(Wendlin::currentKey(), 122);
  plat::SetLiveKeyboard(0, {});
}

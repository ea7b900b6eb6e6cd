// Key codes and names, shortcut texts, modifier lists, the mouse state and
// the keyboard snapshot of the environment.
#include <gtest/gtest.h>

#include "scriptruntime/nbcore/LiveObject.h"
#include "wendlin/element/Environment.h"
#include "wendlin/element/FrameworkInfo.h"
#include "wendlin/events/KeyState.h"
#include "wendlin/events/MouseState.h"
#include "wendlin/support/RuntimeError.h"

using namespace Wendlin;
using NbCore::LiveObject;
using NbCore::String;
using NbCore::Variant;

// Checks parsing against a table of texts. The masks add up from shift 1, control 2, option 4 and
// command 8, so "cmd+shift+s" gives 9 in either order.
TEST(KeyState, ShortcutTextsGiveTheirKeysAndModifiers) {
  struct Case {
    const char* text;
    bool parses;
    int32_t key;
    uint32_t modifiers;
  };
  const Case cases[] = {
      {"cmd+shift+s", true, 332, 9},   {"Shift+Cmd+S", true, 332, 9}, {"ctrl+option+Delete", true, 117, 6},
      {"oscmnd+f5", true, 96, 8},      {"+", true, 244, 0},           {"cmd++", true, 244, 8},
      {"minus", true, 78, 0},          {"enter", true, 36, 0},        {"-", true, 180, 0},
      {"alt+cmnd+Tab", true, 48, 12},  {"shift+", false, 255, 7},     {"cmd+xyz", false, 255, 7},
      {"F24", false, 255, 7},          {"", false, 255, 7},
  };
  for (const Case& c : cases) {
    // Starting from modifiers 7 and key 0 shows what a parse writes. Success replaces both, so "+"
    // ends with modifiers 0. Failure sets the key to 255 and leaves 7, even for "cmd+xyz", where a
    // valid modifier came first.
    KeyState keys(0, 0, 7, 0, -1, -1);
    EXPECT_EQ(keys.parseShortcut(c.text), c.parses) << c.text;
    EXPECT_EQ(keys.getKeyCode(), c.key) << c.text;
    EXPECT_EQ(keys.getModifierMask(), c.modifiers) << c.text;
  }
}

TEST(KeyState, ShortcutsFormatAsMenuTextAndKeysMapToCharacters) {
  // The modifiers are written in a fixed order, command before shift and control before option,
  // not in the order of their bits.
  EXPECT_EQ(KeyState(260, 0, 9, 0, 0, 0).formatShortcut(false).encode(), "Cmd+Shift+A");
  EXPECT_EQ(KeyState(260, 0, 9, 0, 0, 0).formatShortcut(true).encode(), "Cmd+Shift+A");
  EXPECT_EQ(KeyState(260, 0, 0, 0, 0, 0).formatShortcut(false).encode(), "A");
  EXPECT_EQ(KeyState(300, 0, 6, 0, 0, 0).formatShortcut(false).encode(), "Ctrl+Opt+K");
  EXPECT_EQ(KeyState(1, 0, 0, 0, 0, 0).formatShortcut(false).encode(), "?");
  EXPECT_EQ(keyCodeToChar(196), 33);
  EXPECT_EQ(keyCodeToChar(200), 50);
  // 255 stands for no key in both directions: it maps to character 0, and a character without a
  // key maps to it.
  EXPECT_EQ(keyCodeToChar(255), 0);
  EXPECT_EQ(charToKeyCode(u'~'), 384);
  EXPECT_EQ(charToKeyCode(0x20AC), 255);
  EXPECT_EQ(keyCodeToName(76).encode(), "Enter");
  EXPECT_EQ(keyNameToCode("pageup"), 116);
  EXPECT_EQ(keyCodeToName(600).encode(), "");
  // Only key and modifiers decide equality here: the character, the lock modes and the last two
  // arguments all differ.
  EXPECT_TRUE(KeyState(332, 83, 9, 1, 0, 0).equals(KeyState(332, 0, 9, 0, 1, 3)));
  EXPECT_FALSE(KeyState(332, 0, 9, 0, 0, 0).equals(KeyState(332, 0, 8, 0, 0, 0)));
  EXPECT_EQ(KeyState().describe().encode(), "Key:F24 Mods: Mode:");
  EXPECT_EQ(keyKindName(KeyState(1, 0, 0, 0, 1, 0)).encode(), "keyup");
}

// 12 is command and option together, so each query for a single modifier must fail while hasAny(4)
// still finds the option bit.
TEST(KeyState, ModifierAndLockQueriesTestTheLowBitsExactly) {
  const KeyModifierState both(12);
  EXPECT_FALSE(both.isOptionOnly() || both.isCommandOnly() || both.isControlOnly() || both.isAltOnly() ||
               both.isShiftOnly() || both.isMetaOnly() || both.isCommandOrMetaOnly());
  EXPECT_TRUE(both.hasAny(4));
  EXPECT_EQ(both.describe().encode(), "Mods:cmd opt ");
  EXPECT_TRUE(KeyModifierState(8).isCommandOrMetaOnly());
  // 0x14 is 16 + 4; with the 16 masked off, option alone remains.
  EXPECT_TRUE(KeyModifierState(0x14).isOptionOnly()); // bits above the four are ignored
  EXPECT_EQ(KeyModeState(3).describe().encode(), "Mode:capsLock numLock ");
  EXPECT_TRUE(KeyModeState(1).isCapsLockOnly());

  // Both must start at 0, because parsing adds bits to what is there: the second call keeps shift
  // and option from the first.
  uint32_t modes = 0, modifiers = 0;
  parseModifierList("Shift Alt CapsLock", modes, modifiers);
  EXPECT_EQ(modes, kLockCaps);
  EXPECT_EQ(modifiers, kModShift | kModOption);
  // Names are found without a separator between them, and "meta" sets the command bit as "Alt"
  // sets the option bit.
  parseModifierList("controlmeta", modes, modifiers);
  EXPECT_EQ(modifiers, kModShift | kModOption | kModControl | kModCommand);
}

// Follows the reference count of one target. The test holds the first reference, and each mouse
// state that has the target adds one and gives it back when destroyed or cleared.
TEST(MouseState, CopiesHoldTheirTargetsAndDescribeThemselves) {
  MouseState blank;
  EXPECT_EQ(blank.describe().encode(), "btn:-1 screenXY:0/0 clientXY:0/0 target:0 relTarget:0");
  EXPECT_FALSE(blank.hasKind());
  auto* target = new NbCore::LiveObject("Button", true);
  MouseState down;
  down.kind = 1;
  down.setButton(0);
  down.setTarget(target);
  EXPECT_EQ(target->refCount(), 2);
  {
    MouseState copy(down);
    EXPECT_EQ(target->refCount(), 3);
    copy = copy; // itself: nothing changes
    EXPECT_EQ(copy.getTarget(), target);
    EXPECT_EQ(target->refCount(), 3);
    EXPECT_EQ(copy.kindName().encode(), "mousedown");
  }
  EXPECT_EQ(target->refCount(), 2);
  down.setTarget(nullptr);
  EXPECT_EQ(target->refCount(), 1);
  // Drops the last reference; the state has let go of the target above, so nothing still points to
  // it.
  target->release();
}

namespace {

// Reports S held with shift and command, in place of a real keyboard.
class HeldKeys : public FrameworkInfo {
public:
  KeyState getKeyState() const override { return KeyState(332, 83, kModShift | kModCommand, 0, -1, -1); }
};

} // namespace

TEST(Environment, EachReadOfKeyboardStateIsANewSnapshot) {
  auto* group = new WendlinEnvironmentProperties;
  Variant env;
  ASSERT_EQ(group->get(nullptr, kEnvironmentID, env, nullptr), 0);
  // Borrowed from the Variant, which has to keep its value while this pointer is used.
  LiveObject* environment = env.getLiveObject();
  ASSERT_NE(environment, nullptr);
  Variant first, second;
  ASSERT_EQ(environment->get(0, first, nullptr), 0);
  ASSERT_EQ(environment->get(0, second, nullptr), 0);
  EXPECT_NE(first.getLiveObject(), second.getLiveObject());
  Variant name;
  first.getLiveObject()->get(0, name, nullptr);
  EXPECT_TRUE(name.isUndefined()); // no key held down
  EXPECT_EQ(environment->get(1, name, nullptr), kErrNotAvailable);

  const HeldKeys held;
  FrameworkInfo::install(&held);
  auto* snapshot = new KeyboardStateObject;
  // Uninstalled before the snapshot is read: the values below must have been taken when the object
  // was constructed. It also keeps the pointer to the local object from staying installed after
  // the test.
  FrameworkInfo::install(nullptr);
  Variant v;
  snapshot->get(0, v, nullptr);
  EXPECT_EQ(v.getString().encode(), "S");
  // Member ids start at 1, hence the id - 1 below. The command bit of the held keys is what the
  // meta member reports.
  const bool expected[] = {false, true, false, true}; // ctrl, shift, alt, meta
  for (uint32_t id = 1; id <= 4; ++id) {
    snapshot->get(id, v, nullptr);
    EXPECT_EQ(v.getBool(), expected[id - 1]) << id;
  }
  uint32_t id = 0;
  int32_t kind = 0;
  EXPECT_EQ(snapshot->getIDForName("metaKey", id, kind, 0), 0);
  EXPECT_EQ(id, 4u);
  snapshot->release();
  group->release();
}

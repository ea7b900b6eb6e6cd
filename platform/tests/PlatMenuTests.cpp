//===- platform/tests/PlatMenuTests.cpp - Menu records and pop-up menus ---===//
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/menu/PlatMenu.h"
#include "platform/menu/PlatMenuTesting.h"
#include "platform/win/PlatWin.h"
#include "platform/win/PlatWinTesting.h"

namespace plat {
namespace {

// Drives the menu records, pop-up menus, the bar inside document windows and key-down matching
// through the platform's calls, then compares the results with what event handlers recorded.
// MenuProc and CommandProc get a PlatMenuSeen as their user data, so it has to outlive the
// handlers installed with it. A test queues its choice with ChooseInNextMenuForTesting before a
// menu opens, and simulated mouse and key input takes effect when the test drains the event queue.
// Menus, handlers, frame margins and the key matcher outlast a single call, so the tests undo them
// before they end.
struct PlatMenuSeen {
  std::vector<uint32_t> menuKinds;
  std::vector<uint32_t> commands;
  std::vector<uint16_t> indexes;
  // Starts at a value the test does not expect, so the later check for 0 shows that the event
  // parameter was really read.
  uint32_t fork = 99;
  // When set, MenuProc disables item 2 of this menu during the enable event, which comes before
  // the choice is made.
  MenuRef disableDuringEnable = nullptr;
};

OSStatus MenuProc(EventHandlerCallRef, EventRef e, void* data) {
  auto* seen = static_cast<PlatMenuSeen*>(data);
  seen->menuKinds.push_back(e->Kind());
  if (e->Kind() == kEventMenuEnableItems) {
    // Read before the optional disabling, so the value is recorded whether or not an item is
    // switched off.
    e->GetParameter(kEventParamEnableMenuForKeyEvent, seen->fork);
    if (seen->disableDuringEnable)
      DisableMenuItem(seen->disableDuringEnable, 2);
  }
  return noErr;
}

// Records the command and item index of an event that carries an HICommand, and skips one that
// does not. Returning noErr counts the event as handled, so handlers further down the chain do not
// see it.
OSStatus CommandProc(EventHandlerCallRef, EventRef e, void* data) {
  auto* seen = static_cast<PlatMenuSeen*>(data);
  HICommand c;
  if (e->GetParameter(kEventParamDirectObject, c)) {
    seen->commands.push_back(c.commandID);
    seen->indexes.push_back(c.menuItemIndex);
    EXPECT_TRUE(c.attributes & kHICommandFromMenu);
  }
  return noErr;
}

TEST(PlatMenu, ItemsKeepTheirFieldsAndShortcutTexts) {
  MenuRef m = NewMenu(16001, "File");
  ASSERT_EQ(InsertMenuItemText(m, "Open", 0, kMenuItemAttrIgnoreMeta, FourCharCode("open")), noErr);
  // The text "(-" makes a separator, which is also disabled from the start, as the checks on item
  // 3 show.
  InsertMenuItem(m, "(-", 1);
  InsertMenuItemText(m, "Next", 2, 0, FourCharCode("next"));
  // The third argument is the item to insert after, so 0 puts the new item first and moves the
  // others down: First 1, Open 2, separator 3, Next 4. The checks below rely on these indexes.
  InsertMenuItemText(m, "First", 0, 0, FourCharCode("frst"));
  ASSERT_EQ(CountMenuItems(m), 4);
  EXPECT_EQ(GetMenuItemText(m, 1), "First");
  EXPECT_EQ(GetMenuItemCommandID(m, 2), FourCharCode("open"));
  EXPECT_TRUE(IsSeparator(m, 3));
  EXPECT_FALSE(IsMenuItemEnabled(m, 3));

  // "cmd+alt+n": character N, Option.
  SetMenuItemCommandKey(m, 2, false, 'N');
  // Command is implied unless kMenuNoCommandModifier is set, and it is written as Ctrl. N with
  // only Option therefore reads Ctrl+Alt+N.
  SetMenuItemModifiers(m, 2, kMenuOptionModifier);
  EXPECT_EQ(GetMenuItemShortcutText(m, 2), "Ctrl+Alt+N");
  // F5 without Command, through its virtual key; Control is Meta.
  ChangeMenuItemAttributes(m, 4, kMenuItemAttrUseVirtualKey, 0);
  // Passing true makes 96 a virtual key code instead of a character.
  SetMenuItemCommandKey(m, 4, true, 96);
  SetMenuItemModifiers(m, 4, kMenuNoCommandModifier | kMenuControlModifier);
  EXPECT_EQ(GetMenuItemShortcutText(m, 4), "Meta+F5");
  EXPECT_EQ(GetMenuItemShortcutText(m, 1), "");
  // Index 9 lies past the four items and gives an empty text, just like an item without a
  // shortcut.
  EXPECT_EQ(GetMenuItemShortcutText(m, 9), "");

  // Item 0 stands for the menu as a whole.
  DisableMenuItem(m, 0);
  EXPECT_FALSE(IsMenuItemEnabled(m, 0));
  // Deleting closes the gap, so Open moves from index 2 to index 1.
  DeleteMenuItem(m, 1);
  EXPECT_EQ(GetMenuItemText(m, 1), "Open");
  DisposeMenu(m);
}

TEST(PlatMenu, ItemIconsShowBeforeTheirText) {
  if (!HaveWindows())
    GTEST_SKIP() << "no GUI";
  MenuRef m = NewMenu(16040, "Go");
  InsertMenuItemText(m, "Home", 0, 0, FourCharCode("home"));
  // Checked before there is an icon, so that red found later can only come from the icon.
  EXPECT_FALSE(MenuShowsColourForTesting(m, 0xFF0000));
  // The top byte is alpha: 0xFFFF0000 is opaque red, the colour searched for as 0xFF0000. The icon
  // needs 32 * 32 = 1024 such pixels.
  const std::vector<uint32_t> red(32 * 32, 0xFFFF0000u);
  IconRef icon = NewIconRefFromPixels(32, 32, red.data());
  ASSERT_NE(icon, nullptr);
  SetMenuItemIconHandle(m, 1, kMenuIconRefType, icon);
  ReleaseIconRef(icon); // the item holds its own reference
  EXPECT_EQ(GetMenuItemIconHandle(m, 1), icon);
  EXPECT_TRUE(MenuShowsColourForTesting(m, 0xFF0000));
  // A null handle takes the icon off the item again.
  SetMenuItemIconHandle(m, 1, kMenuIconRefType, nullptr);
  EXPECT_FALSE(MenuShowsColourForTesting(m, 0xFF0000));
  // A width of zero is refused with a null icon, even though the pixel pointer is valid.
  EXPECT_EQ(NewIconRefFromPixels(0, 32, red.data()), nullptr);
  DisposeMenu(m);
}

TEST(PlatMenu, AMenuOpensInItsOwnFontUntilItIsSetBack) {
  MenuRef m = NewMenu(16041, "Size");
  InsertMenuItemText(m, "Some item text", 0, 0, 0);
  // Both start away from the expected 0, so the checks fail if GetMenuFont writes nothing.
  int16_t family = -1;
  uint16_t size = 1;
  EXPECT_EQ(GetMenuFont(m, &family, &size), noErr);
  EXPECT_EQ(family, 0);
  EXPECT_EQ(size, 0u);
  // A negative family or a null menu is refused with paramErr.
  EXPECT_EQ(SetMenuFont(m, -1, 12), paramErr);
  EXPECT_EQ(SetMenuFont(nullptr, 0, 12), paramErr);
  EXPECT_EQ(GetMenuFont(nullptr, &family, &size), paramErr);
  if (HaveWindows()) {
    // Measured before any font is set, as the reference for both the larger font and the way back.
    const int16_t desktopHeight = GetMenuHeight(m);
    EXPECT_EQ(SetMenuFont(m, 0, 48), noErr);
    EXPECT_GT(GetMenuHeight(m), desktopHeight + 20);
    // Size 0 returns the menu to the desktop's font, and its height must match exactly.
    EXPECT_EQ(SetMenuFont(m, 0, 0), noErr);
    EXPECT_EQ(GetMenuHeight(m), desktopHeight);
  }
  // Outside the HaveWindows branch, because the font is stored and read back without a GUI too.
  EXPECT_EQ(SetMenuFont(m, 0, 48), noErr);
  EXPECT_EQ(GetMenuFont(m, &family, &size), noErr);
  EXPECT_EQ(size, 48u);
  DisposeMenu(m);
}

TEST(PlatMenu, TheBarKeepsOrderAndFindsCommands) {
  MenuRef a = NewMenu(16010, "A");
  MenuRef b = NewMenu(16011, "B");
  MenuRef c = NewMenu(16012, "C");
  MenuRef sub = NewMenu(16013, "Sub");
  InsertMenu(a, 0);
  InsertMenu(c, 0);
  // The second argument is the ID of the menu to insert before, and 0 appends. The bar grows from
  // A to A, C and then to A, B, C.
  InsertMenu(b, 16012); // before C
  // With -1 the menu stays out of the bar, so the count is 3, but it can still be found by ID and
  // its commands can be searched.
  InsertMenu(sub, -1);
  ASSERT_EQ(CountMenuBarMenus(), 3);
  EXPECT_EQ(GetMenuBarMenu(0), a);
  EXPECT_EQ(GetMenuBarMenu(1), b);
  EXPECT_EQ(GetMenuBarMenu(2), c);
  EXPECT_EQ(GetMenuHandle(16013), sub);
  InsertMenuItemText(sub, "Deep", 0, 0, FourCharCode("deep"));
  MenuRef found = nullptr;
  MenuItemIndex index = 0;
  // A null menu searches the installed menus, including the one outside the bar; the 1 asks for
  // the first match.
  EXPECT_EQ(GetIndMenuItemWithCommandID(nullptr, FourCharCode("deep"), 1, &found, &index), noErr);
  EXPECT_EQ(found, sub);
  EXPECT_EQ(index, 1);
  // The application menu's system part.
  ASSERT_EQ(GetIndMenuItemWithCommandID(nullptr, kHICommandPreferences, 1, &found, &index), noErr);
  // None of the four menus made here holds this command, yet the search finds it with its
  // shortcut.
  EXPECT_EQ(GetMenuItemShortcutText(found, index), "Ctrl+K");
  ASSERT_EQ(GetIndMenuItemWithCommandID(nullptr, kHICommandQuit, 1, &found, &index), noErr);
  EXPECT_EQ(GetMenuItemShortcutText(found, index), "Ctrl+Q");
  // This removes the menu from the bar and from lookup by ID, but not the record itself: b is
  // still disposed below.
  DeleteMenu(16011);
  EXPECT_EQ(CountMenuBarMenus(), 2);
  EXPECT_EQ(GetMenuHandle(16011), nullptr);
  // A and C were never deleted from the bar, so the final count of 0 shows that disposing a menu
  // also removes it.
  for (MenuRef m : {a, b, c, sub})
    DisposeMenu(m);
  EXPECT_EQ(CountMenuBarMenus(), 0);
}

TEST(PlatMenu, PopUpSendsMenuEventsAndTheChosenCommand) {
  if (!HaveWindows())
    GTEST_SKIP() << "no GUI";
  PlatMenuSeen seen;
  MenuRef m = NewMenu(16020, "Context");
  InsertMenuItemText(m, "One", 0, 0, FourCharCode("one "));
  InsertMenuItemText(m, "Two", 1, 0, FourCharCode("two "));
  const EventTypeSpec menuKinds[] = {{kEventClassMenu, 1},
                                     {kEventClassMenu, 2},
                                     {kEventClassMenu, 4},
                                     {kEventClassMenu, 5},
                                     {kEventClassMenu, 8}};
  EventHandlerRef h1 = nullptr, h2 = nullptr;
  InstallEventHandler(GetMenuEventTarget(m), MenuProc, 5, menuKinds, &seen, &h1);
  const EventTypeSpec cmd[] = {{kEventClassCommand, kEventCommandProcess}};
  InstallEventHandler(GetApplicationEventTarget(), CommandProc, 1, cmd, &seen, &h2);

  // The choice has to be queued first, because PopUpMenuSelect returns only after the menu has
  // closed.
  ChooseInNextMenuForTesting(2);
  // The result packs the menu ID into the high 16 bits and the item into the low ones: 16020 *
  // 65536 + 2 = 1049886722.
  EXPECT_EQ(PopUpMenuSelect(m, 10, 10, 0), (16020 << 16) | 2);
  EXPECT_EQ(seen.commands, std::vector<uint32_t>{FourCharCode("two ")});
  EXPECT_EQ(seen.indexes, std::vector<uint16_t>{2});
  EXPECT_EQ(seen.fork, 0u);
  // Compares the order as well as the set: one pop-up sends each registered kind exactly once.
  EXPECT_EQ(seen.menuKinds, (std::vector<uint32_t>{1, 8, 4, 5, 2}));

  // An item disabled by the enable pass cannot be chosen.
  seen.disableDuringEnable = m;
  ChooseInNextMenuForTesting(2);
  // MenuProc disables item 2 before the choice is taken, so the result is 0 and the command count
  // stays at 1.
  EXPECT_EQ(PopUpMenuSelect(m, 10, 10, 0), 0);
  EXPECT_EQ(seen.commands.size(), 1u);
  // Choosing 0 closes the menu without picking an item.
  ChooseInNextMenuForTesting(0);
  EXPECT_EQ(PopUpMenuSelect(m, 10, 10, 0), 0);

  EXPECT_GT(GetMenuWidth(m), 0);
  EXPECT_GT(GetMenuHeight(m), 0);
  RemoveEventHandler(h1);
  RemoveEventHandler(h2);

  // A command handler may dispose the menu it was chosen from.
  seen.disableDuringEnable = nullptr;
  // The handler is passed as a plain function and cannot capture, so the menu and the counter
  // reach it through the user data pointer.
  struct Doomed {
    MenuRef menu;
    int commands = 0;
  } doomed{m};
  InstallEventHandler(
      GetApplicationEventTarget(),
      [](EventHandlerCallRef, EventRef, void* data) -> OSStatus {
        auto* d = static_cast<Doomed*>(data);
        ++d->commands;
        // The menu goes away while PopUpMenuSelect is still running, so the result checked below
        // has to be formed without relying on the record.
        DisposeMenu(d->menu);
        return noErr;
      },
      1, cmd, &doomed, &h2);
  ChooseInNextMenuForTesting(1);
  EXPECT_EQ(PopUpMenuSelect(m, 10, 10, 0), (16020 << 16) | 1);
  EXPECT_EQ(doomed.commands, 1);
  // The handler has already disposed m, so the test must not dispose it again.
  RemoveEventHandler(h2);
}

} // namespace
} // namespace plat

namespace plat {
namespace {

bool Same(const Rect& a, const Rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

TEST(PlatMenuBar, DocumentWindowsShowTheBarAboveTheirContent) {
  if (!HaveWindows())
    GTEST_SKIP() << "no GUI";
  // Fixed margins make the frame predictable on any desktop: its top lies 22 above the content.
  SetFrameMarginsForTesting(std::array<int16_t, 4>{-1, -22, 1, 1});
  const Rect content{100, 50, 300, 450}; // top, left, bottom, right
  WindowRef doc = nullptr, tool = nullptr, later = nullptr;
  ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, content, &doc), noErr);
  ASSERT_EQ(CreateNewWindow(kUtilityWindowClass, 0, content, &tool), noErr);
  ShowWindow(doc);

  PlatMenuSeen seen;
  const EventTypeSpec cmd[] = {{kEventClassCommand, kEventCommandProcess}};
  EventHandlerRef handler = nullptr;
  InstallEventHandler(GetApplicationEventTarget(), CommandProc, 1, cmd, &seen, &handler);
  // The menu with this title is the application menu; the bar shows it under the name given to
  // SetApplicationMenuName.
  MenuRef app = NewMenu(16030, "\x14");
  MenuRef file = NewMenu(16031, "File");
  InsertMenuItemText(file, "Open", 0, 0, FourCharCode("open"));
  InsertMenu(app, 0);
  InsertMenu(file, 0);
  SetApplicationMenuName("Kelvra");
  InvalMenuBar();

  const int16_t bar = GetMenuBarStripHeight();
  ASSERT_GT(bar, 0);
  // 400 is the content width, 450 - 50.
  const std::vector<MenuBarTitle> titles = GetMenuBarTitlesShown(400);
  ASSERT_EQ(titles.size(), 2u);
  EXPECT_EQ(titles[0].text, "Kelvra");
  EXPECT_EQ(titles[1].text, "File");
  EXPECT_LE(titles[0].right, titles[1].left);

  // The content stays; the structure holds the bar above it. Other kinds of
  // window have none; a document window made now has it at once.
  Rect r{};
  GetWindowBounds(doc, kWindowContentRgn, &r);
  EXPECT_TRUE(Same(r, content));
  GetWindowBounds(doc, kWindowStructureRgn, &r);
  // The content top is 100, so a bar 20 high would put the structure's top at 100 - 22 - 20 = 58.
  // The utility window's stays at 78.
  EXPECT_EQ(r.top, content.top - 22 - bar);
  GetWindowBounds(tool, kWindowStructureRgn, &r);
  EXPECT_EQ(r.top, content.top - 22);
  ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, content, &later), noErr);
  GetWindowBounds(later, kWindowStructureRgn, &r);
  EXPECT_EQ(r.top, content.top - 22 - bar);

  WindowRef hit = nullptr;
  // The strip ends where the content begins, so half its height above content.top is its middle.
  // Title positions count from the content's left edge.
  const Point onFile{int16_t(content.top - bar / 2),
                     int16_t(content.left + (titles[1].left + titles[1].right) / 2)};
  EXPECT_EQ(FindWindow(onFile, &hit), inMenuBar);
  EXPECT_EQ(hit, doc);
  EXPECT_EQ(FindWindow(Point{int16_t(content.top + 1), int16_t(content.left + 1)}, &hit),
            inContent);

  // A press on a title opens its menu below it; the choice arrives as the
  // command. A disabled menu does not open. MenuSelect answers the choice.
  // A press there is a mouse-down that nobody answers here: the window
  // layer tracks the bar when the loop dispatches it.
  auto pressOnFile = [&] {
    SimulateMouse(doc, kSimMouseDown, onFile, 1, 0);
    SimulateMouse(doc, kSimMouseUp, onFile, 1, 0);
    EventPtr e;
    // A zero timeout ends the loop once the queue is empty, and true removes each event as it is
    // received. The menu has been handled when the lambda returns.
    while (ReceiveNextEvent(0, nullptr, 0, true, e) == noErr)
      SendEventToEventTarget(e.get(), GetEventDispatcherTarget());
  };
  ChooseInNextMenuForTesting(1);
  pressOnFile();
  EXPECT_EQ(seen.commands, std::vector<uint32_t>{FourCharCode("open")});
  ChooseInNextMenuForTesting(1);
  EXPECT_EQ(MenuSelect(onFile), (16031 << 16) | 1);
  EXPECT_EQ(MenuSelect(Point{int16_t(content.top + 5), onFile.h}), 0); // the content
  // MenuSelect sent the command too, so the list held two entries. Dropping one leaves one, and
  // the command of the closing window below brings it to 2.
  seen.commands.pop_back();
  const EventTypeSpec opening[] = {{kEventClassMenu, kEventMenuOpening}};
  EventHandlerRef opened = nullptr;
  // Nothing else fills menuKinds in this test, so an empty list means that the menu did not open.
  InstallEventHandler(GetMenuEventTarget(file), MenuProc, 1, opening, &seen, &opened);
  DisableMenuItem(file, 0);
  InvalMenuBar();
  ChooseInNextMenuForTesting(0); // would close a menu that opened at once
  pressOnFile();
  EXPECT_TRUE(seen.menuKinds.empty());
  PopUpMenuSelect(file, 10, 10, 0); // takes the unused choice
  RemoveEventHandler(opened);

  // A command that closes the window it was chosen in.
  EnableMenuItem(file, 0);
  InvalMenuBar();
  EventHandlerRef closer = nullptr;
  InstallEventHandler(
      GetApplicationEventTarget(),
      [](EventHandlerCallRef, EventRef, void* window) -> OSStatus {
        DisposeWindow(*static_cast<WindowRef*>(window));
        // Leaves the event unhandled so that CommandProc, installed earlier, still records the
        // command after the window is gone.
        return eventNotHandledErr;
      },
      1, cmd, &doc, &closer);
  ChooseInNextMenuForTesting(1);
  pressOnFile();
  RemoveEventHandler(closer);
  EXPECT_FALSE(IsValidWindowPtr(doc));
  EXPECT_EQ(seen.commands.size(), 2u);
  // Lets the loop run briefly, so that work still pending after the close is done before the
  // windows are measured again.
  RunCurrentEventLoop(0.02);

  // Without menus the bar goes and the windows shrink to their frames again.
  DeleteMenu(16030);
  DeleteMenu(16031);
  InvalMenuBar();
  EXPECT_EQ(GetMenuBarStripHeight(), 0);
  EXPECT_TRUE(GetMenuBarTitlesShown(400).empty());
  GetWindowBounds(later, kWindowContentRgn, &r);
  EXPECT_TRUE(Same(r, content));
  GetWindowBounds(later, kWindowStructureRgn, &r);
  EXPECT_EQ(r.top, content.top - 22);

  // A shown menu that is disposed leaves the bar at once.
  InsertMenu(file, 0);
  InvalMenuBar();
  ASSERT_EQ(GetMenuBarTitlesShown(400).size(), 1u);
  // No InvalMenuBar follows: disposing the menu has to update the titles and the strip height by
  // itself.
  DisposeMenu(file);
  EXPECT_TRUE(GetMenuBarTitlesShown(400).empty());
  EXPECT_EQ(GetMenuBarStripHeight(), 0);

  RemoveEventHandler(handler);
  DisposeMenu(app);
  for (WindowRef w : {tool, later})
    DisposeWindow(w);
  // Ends the fixed margins, which would otherwise carry over into later tests.
  SetFrameMarginsForTesting(std::nullopt);
}

// Key-downs in windows meet the program's matcher first, then the
// application menu's system items; the rest reach the window.
TEST(PlatMenuBar, KeyDownsMeetTheMenusBeforeTheWindow) {
  if (!HaveWindows())
    GTEST_SKIP() << "no GUI";
  WindowRef w = nullptr;
  ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, Rect{100, 50, 300, 450}, &w), noErr);
  PlatMenuSeen seen;
  std::vector<uint32_t> windowKeys;
  const EventTypeSpec cmd[] = {{kEventClassCommand, kEventCommandProcess}};
  const EventTypeSpec keys[] = {{kEventClassKeyboard, kEventRawKeyDown}};
  EventHandlerRef h1 = nullptr, h2 = nullptr;
  InstallEventHandler(GetApplicationEventTarget(), CommandProc, 1, cmd, &seen, &h1);
  InstallEventHandler(
      GetWindowEventTarget(w),
      [](EventHandlerCallRef, EventRef e, void* data) -> OSStatus {
        uint32_t code = 0;
        e->GetParameter(kEventParamKeyCode, code);
        static_cast<std::vector<uint32_t>*>(data)->push_back(code);
        return noErr;
      },
      1, keys, &windowKeys, &h2);
  // Sends one key-down and drains the queue, so the recorded lists are up to date when it returns.
  auto press = [&](uint32_t code, const std::u16string& text, uint32_t mods) {
    SimulateKey(w, code, text, mods, true);
    EventPtr e;
    while (ReceiveNextEvent(0, nullptr, 0, true, e) == noErr)
      SendEventToEventTarget(e.get(), GetEventDispatcherTarget());
  };

  press(12, u"q", cmdKey); // no application menu: the window's
  MenuRef app = NewMenu(16050, "\x14");
  InsertMenu(app, 0);
  press(12, u"q", cmdKey | shiftKey); // not Quit's modifiers
  press(12, u"q", cmdKey);            // Quit
  EXPECT_EQ(seen.commands, std::vector<uint32_t>{kHICommandQuit});
  // The two entries come from the first two presses. The third matched Quit and never reached the
  // window.
  EXPECT_EQ(windowKeys, (std::vector<uint32_t>{12, 12}));

  // The program's matcher comes first; what it throws counts as taken.
  int offered = 0;
  SetMenuKeyProc(
      [](EventRef, void* n) {
        // The counter rises before the test: press 1 returns true, press 2 throws and press 3
        // returns false.
        if (++*static_cast<int*>(n) == 2)
          throw std::runtime_error("matcher");
        return *static_cast<int*>(n) == 1;
      },
      &offered);
  press(12, u"q", cmdKey); // taken by the matcher
  press(12, u"q", cmdKey); // thrown: taken
  press(12, u"q", cmdKey); // declined: Quit
  EXPECT_EQ(offered, 3);
  // One Quit from before the matcher was set and one from the declined press; the two taken
  // presses add nothing.
  EXPECT_EQ(seen.commands.size(), 2u);
  EXPECT_EQ(windowKeys.size(), 2u);
  // The matcher holds a pointer to the local counter, so it must be removed before the test
  // returns.
  SetMenuKeyProc(nullptr, nullptr);

  RemoveEventHandler(h1);
  RemoveEventHandler(h2);
  DisposeMenu(app);
  DisposeWindow(w);
}

} // namespace
} // namespace plat

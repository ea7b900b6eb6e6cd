//===- framework/tests/MenuTests.cpp - Menu bar, menus and items ---------===//
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/menus/CMenu.h"
#include "framework/menus/CMenuCommand.h"
#include "framework/menus/CMenuItem.h"
#include "framework/runtime/CAlertPresenter.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CMessenger.h"
#include "framework/runtime/CProcess.h"
#include "framework/windows/CDesktop.h"
#include "platform/loop/PlatEvent.h"
#include "platform/menu/PlatMenu.h"
#include "platform/menu/PlatMenuTesting.h"
#include "platform/win/PlatWin.h"

namespace Tarvo {
namespace {

std::string MenuStr(const CString& s) { return s.UTF8String(); }

/// The receiver of a menu: records menu messages, commands and values and
/// answers menu messages with what answer says.
class Receiver : public CMessenger {
public:
  std::vector<std::string> menus;
  std::vector<std::string> commands;
  std::vector<std::string> values;
  // May be empty. Messages are then recorded but set nothing, which is how tests leave an item
  // unanswered.
  std::function<void(const CMenuMessage&)> answer;
  std::function<void()> onCommand;
  int prepared = 0;

  bool HandleMenu(const CMenuMessage& msg) override {
    // Writes id@index, with a trailing k when the message's flag is set: item 62 at index 1 in an
    // update for keys becomes "62@1k". Recording comes before answer, so the log does not depend
    // on what answer does.
    menus.push_back(std::to_string(msg.ID().Value()) + "@" + std::to_string(msg.Index()) +
                    (msg.Flag() ? "k" : ""));
    if (answer)
      answer(msg);
    return true;
  }
  void PrepareMenu(CMenu*, bool) override { ++prepared; }
  bool HandleCommand(const CCommandMessage& msg) override {
    auto* mc = dynamic_cast<const CMenuCommand*>(&msg);
    // The suffix "+item" appears only if the message really is a CMenuCommand that carries its
    // item, so a plain command message would show up as a different string.
    commands.push_back(std::to_string(msg.ID().Value()) + (mc && mc->Item() ? "+item" : ""));
    // The hook runs after the command is stored, so a command whose hook throws is still counted.
    if (onCommand)
      onCommand();
    return true;
  }
  bool HandleValue(const CValueMessage& msg) override {
    // Builds one line per value message, new value before old: a check going from 1 to 0 on item
    // 32 gives "32 kind 2 check 0/1".
    std::string v = std::to_string(msg.ID().Value()) + " kind " + std::to_string(msg.Kind());
    if (auto* c = dynamic_cast<const CMenuCheck*>(&msg))
      v += " check " + std::to_string(c->value) + "/" + std::to_string(c->oldValue);
    if (auto* r = dynamic_cast<const CMenuRadio*>(&msg))
      v += " radio " + std::to_string(r->value.Value()) + "/" + std::to_string(r->oldValue.Value());
    values.push_back(v);
    return true;
  }
};

// Reads the platform's menu, not the CMenu objects, so comparing its result shows whether the two
// agree. Platform items count from 1, hence the loop bounds.
std::vector<std::string> OSTexts(CMenu& menu) {
  std::vector<std::string> texts;
  for (uint16_t i = 1; i <= plat::CountMenuItems(menu.OSMenu()); ++i)
    texts.push_back(plat::IsSeparator(menu.OSMenu(), i) ? "-"
                                                        : plat::GetMenuItemText(menu.OSMenu(), i));
  return texts;
}

// Both flags are needed for an item to stay enabled: the first sets the state now, the second is
// what an update returns to when nobody answers.
constexpr unsigned long kMenuOn = kItemFlag_Enabled | kItemFlag_EnabledByDefault;

TEST(Menus, GroupsKeepTheSystemMenuInStep) {
  CMenu menu(CString("Edit"), CMenuID(16200), CItemFlags(kMenuOn));
  new CCommandItem(&menu, CString("A"), CItemID(1), CItemFlags(kMenuOn));
  auto* outer = new CGroupItem(&menu, CItemID());
  new CCommandItem(&menu, CString("Z"), CItemID(9), CItemFlags(kMenuOn));
  // The outer group is already in the menu with Z after it, so this item must land between A and Z
  // and not at the end.
  new CCommandItem(outer, CString("B"), CItemID(2), CItemFlags(kMenuOn));
  auto* inner = new CGroupItem(outer, CItemID());
  new CCommandItem(inner, CString("C"), CItemID(3), CItemFlags(kMenuOn));
  new CSeparatorItem(inner);
  // Appending to a group in the menu inserts at the group's position plus
  // the totals of the siblings before (a group counting all descendants).
  new CCommandItem(outer, CString("D"), CItemID(4), CItemFlags(kMenuOn));
  EXPECT_EQ(OSTexts(menu), (std::vector<std::string>{"A", "B", "C", "-", "D", "Z"}));
  // B, C, the separator and D. The inner group adds its descendants but does not count itself.
  EXPECT_EQ(outer->ItemTotal(), 4u);
  EXPECT_EQ(menu.LocateItem(CItemID(4))->GetPosition(), 4u);
  EXPECT_FALSE(menu.LocateItemByPos(3)->IsEnabled()); // the separator
  unsigned long start = 0;
  EXPECT_EQ(menu.FindItemByPos(4, start), menu.LocateItem(CItemID(4)));
  // Positions in CMenu count from 0 and system items from 1, so D is 4 in the calls above and 5
  // here. Its item ID doubles as the system command ID.
  EXPECT_EQ(plat::GetMenuItemCommandID(menu.OSMenu(), 5), 4u);

  // Removing a group takes its items out; the rest stays in step.
  std::unique_ptr<CMenuItem> removed(menu.Remove(outer));
  EXPECT_EQ(OSTexts(menu), (std::vector<std::string>{"A", "Z"}));
  EXPECT_EQ(removed->GetMenu(), nullptr);
  // The unique_ptr owned the group while it was out of the menu; release gives that up so the
  // group is not deleted once it is back in.
  menu.Insert(1, removed.release());
  EXPECT_EQ(OSTexts(menu), (std::vector<std::string>{"A", "B", "C", "-", "D", "Z"}));
  // An index past the end yields null, and inserting a null item must simply return.
  EXPECT_EQ(menu.RemoveIndex(99), nullptr);
  menu.Insert(0, nullptr);
}

TEST(Menus, IconItemsShowTheirIconAndHoldTheirOwnReference) {
  const std::vector<uint32_t> red(16 * 16, 0xFFFF0000u);
  plat::IconRef made = plat::NewIconRefFromPixels(16, 16, red.data());
  CMenu menu(CString("Go"), CMenuID(16210), CItemFlags(kMenuOn));
  // The references are dropped one by one: first the creator's, then the first mask icon's. The
  // copy must hold a reference of its own for the icon to last until the item is built from it.
  auto item = std::make_unique<CMaskIcon>(made);
  plat::ReleaseIconRef(made); // the mask icon and its copies keep it
  CMaskIcon copy(*item);
  item.reset();
  new CIconCommandItem(&copy, &menu, CString("Home"), CItemID(1), CItemFlags(kMenuOn | kItemFlag_Bold));
  // A null mask icon is allowed and leaves the system item without an icon handle.
  new CIconCommandItem(nullptr, &menu, CString("Plain"), CItemID(2), CItemFlags(kMenuOn));
  EXPECT_EQ(plat::GetMenuItemIconHandle(menu.OSMenu(), 1), made);
  EXPECT_EQ(plat::GetItemStyle(menu.OSMenu(), 1), 1);
  EXPECT_EQ(plat::GetMenuItemIconHandle(menu.OSMenu(), 2), nullptr);
  if (plat::HaveWindows())
    EXPECT_TRUE(plat::MenuShowsColourForTesting(menu.OSMenu(), 0xFF0000));
  EXPECT_EQ(copy.Width(), 128);
}

TEST(Menus, TitlesAndAmpersands) {
  CMenu empty(CString(""), CMenuID(16201), CItemFlags(0));
  // An empty title is passed to the system as a single space.
  EXPECT_EQ(plat::GetMenuTitle(empty.OSMenu()), " ");
  CMenuBar bar;
  CAppleMenu apple(&bar, CMenuID(16202));
  EXPECT_EQ(plat::GetMenuTitle(apple.OSMenu()), "\x14");
  CMenu file(CString("&File"), CMenuID(16203), CItemFlags(0));
  EXPECT_EQ(plat::GetMenuTitle(file.OSMenu()), "File");
  // A single ampersand is removed from a title and a doubled one becomes one, so "Save && Close"
  // shows as "Save & Close". With kItemFlag_KeepAmpersands the text goes through unchanged.
  new CCommandItem(&file, CString("Save && Close"), CItemID(5), CItemFlags(0));
  new CCommandItem(&file, CString("R&&D"), CItemID(6), CItemFlags(kItemFlag_KeepAmpersands));
  EXPECT_EQ(OSTexts(file), (std::vector<std::string>{"Save & Close", "R&&D"}));
  EXPECT_FALSE(plat::IsMenuItemEnabled(file.OSMenu(), 1));
}

TEST(Menus, UpdateFallsBackToDefaultsForWhatNobodySet) {
  Receiver r;
  CMenu menu(CString("View"), CMenuID(16210), CItemFlags(kMenuOn));
  menu.SetReceiver(&r);
  auto* item =
      new CCheckItem(&menu, CString("Grid"), CItemID(11), CItemFlags(kItemFlag_CheckedByDefault));
  auto* keep =
      new CCheckItem(&menu, CString("List"), CItemID(12), CItemFlags(kItemFlag_NoDefaults));
  // Answers the enabled state only. Check and text stay unanswered, so the update has to decide
  // those by itself.
  r.answer = [&](const CMenuMessage& m) {
    if (m.ID() == CItemID(11) || m.ID() == CItemID(12))
      m.SetEnabled(true);
  };
  // Check and text were changed outside the pass.
  item->SetChecked(false, nullptr, 0);
  item->SetText(CString("Other"), nullptr, 0);
  keep->SetChecked(true, nullptr, 0);
  keep->SetText(CString("Kept"), nullptr, 0);
  // The first item gets its default check and its original text back, while the one with
  // kItemFlag_NoDefaults keeps what was set from outside.
  menu.Update(false, false);
  EXPECT_EQ(r.prepared, 1);
  // The menu is asked about itself first, with index 0, and then each item with its own position,
  // so "16210@0" and "11@0" are different questions.
  EXPECT_EQ(r.menus, (std::vector<std::string>{"16210@0", "11@0", "12@1"}));
  EXPECT_TRUE(item->IsEnabled());
  EXPECT_TRUE(item->IsChecked());
  EXPECT_EQ(MenuStr(item->GetText()), "Grid");
  EXPECT_EQ(OSTexts(menu)[0], "Grid");
  EXPECT_EQ(plat::GetItemMark(menu.OSMenu(), 1), plat::kMenuCheckMark);
  EXPECT_TRUE(keep->IsChecked());
  EXPECT_EQ(MenuStr(keep->GetText()), "Kept");
  EXPECT_TRUE(plat::IsMenuItemEnabled(menu.OSMenu(), 2));

  // Nobody answers: the defaults (disabled) return.
  r.answer = nullptr;
  menu.Update(false, false);
  EXPECT_FALSE(plat::IsMenuItemEnabled(menu.OSMenu(), 1));
  // This item is still enabled from the pass before: without defaults, silence leaves the last
  // state in place.
  EXPECT_TRUE(plat::IsMenuItemEnabled(menu.OSMenu(), 2)); // no defaults
}

TEST(Menus, KeyUpdatesSkipItemsWithoutKeysButNotSubmenus) {
  Receiver r;
  // Declared before the menu that refers to it, so it is destroyed after that menu.
  CMenu sub(CString("Sub"), CMenuID(16221), CItemFlags(kMenuOn));
  new CCommandItem(&sub, CString("Keyed"), CKeyCommand("cmd+k"), CItemID(21), CItemFlags(kMenuOn));
  new CCommandItem(&sub, CString("Plain"), CItemID(22), CItemFlags(kMenuOn));
  CMenu menu(CString("Top"), CMenuID(16220), CItemFlags(kMenuOn));
  menu.SetReceiver(&r);
  new CCommandItem(&menu, CString("Plain"), CItemID(23), CItemFlags(kMenuOn));
  new CSubMenuItem(&menu, CString("More"), &sub, CItemID(), CItemFlags(kMenuOn));
  menu.Update(true, false);
  // Neither item called Plain has a key, so neither is asked. The item More has none either, yet
  // its submenu is entered, since a keyed item may sit inside it. The submenu's messages reach the
  // receiver set on the top menu.
  EXPECT_EQ(r.menus, (std::vector<std::string>{"16220@0k", "16221@0k", "21@0k"}));
  EXPECT_EQ(plat::GetMenuItemHierarchicalMenu(menu.OSMenu(), 2), sub.OSMenu());

  // A submenu under an unnamed item that its update disables disables
  // the item too.
  r.answer = [](const CMenuMessage& m) {
    // This is the submenu's message about itself, not about one of its items; the disabled state
    // then has to reach the parent's item in the system menu.
    if (m.ID() == CItemID(16221))
      m.SetEnabled(false);
  };
  r.menus.clear();
  menu.Update(false, false);
  EXPECT_FALSE(sub.IsEnabled());
  EXPECT_FALSE(plat::IsMenuItemEnabled(menu.OSMenu(), 2));
}

TEST(Menus, ChoicesSendCommandsChecksAndRadios) {
  Receiver r;
  CMenu menu(CString("Sort"), CMenuID(16230), CItemFlags(kMenuOn));
  menu.SetReceiver(&r);
  auto* command = new CCommandItem(&menu, CString("Go"), CItemID(31), CItemFlags(kMenuOn));
  auto* check =
      new CCheckItem(&menu, CString("Wrap"), CItemID(32), CItemFlags(kMenuOn | kItemFlag_Checked));
  // The group has an ID of its own, 40, and starts with item 41 chosen, which is why A is checked
  // although its flags are 0.
  auto* group = new CRadioGroup(&menu, CItemID(40), CItemID(41), CItemFlags(kMenuOn));
  auto* a = new CRadioItem(group, CString("A"), CItemID(41), CItemFlags(0));
  auto* b = new CRadioItem(group, CString("B"), CItemID(42), CItemFlags(0));
  EXPECT_TRUE(a->IsChecked());
  EXPECT_FALSE(b->IsChecked());
  // The group takes no line of its own in the system menu: Go is 1, Wrap 2, A 3 and B 4.
  EXPECT_EQ(plat::GetItemMark(menu.OSMenu(), 3), plat::kMenuCheckMark);

  plat::HICommand hi;
  hi.attributes = plat::kHICommandFromMenu;
  // Items are dispatched directly with a command marked as coming from a menu, so no menu has to
  // be opened and the test runs without windows.
  EXPECT_TRUE(command->DispatchItemSelect(nullptr, hi));
  EXPECT_TRUE(check->DispatchItemSelect(nullptr, hi));
  EXPECT_FALSE(check->IsChecked());
  EXPECT_TRUE(b->DispatchItemSelect(nullptr, hi));
  EXPECT_TRUE(b->DispatchItemSelect(nullptr, hi)); // the checked one again
  EXPECT_EQ(r.commands, (std::vector<std::string>{"31+item", "42+item", "42+item"}));
  // Choosing a radio item sends two messages: a command with the item's ID and a value with the
  // group's. Choosing B again still sends both, but as kind 1 with equal values, where a real
  // change is kind 2 with 42/41.
  EXPECT_EQ(r.values, (std::vector<std::string>{"32 kind 2 check 0/1", "40 kind 2 radio 42/41",
                                                "40 kind 1 radio 42/42"}));
  EXPECT_EQ(plat::GetItemMark(menu.OSMenu(), 3), 0);
  EXPECT_EQ(plat::GetItemMark(menu.OSMenu(), 4), plat::kMenuCheckMark);

  // Clones keep the item.
  CMenuRadio radio(group, CItemID(41), CItemID(42));
  std::unique_ptr<CMessage> clone(radio.Clone());
  EXPECT_EQ(static_cast<CMenuRadio*>(clone.get())->Item(), group);
  CMenuCommand mc(command);
  std::unique_ptr<CMessage> cc(mc.Clone());
  EXPECT_EQ(static_cast<CMenuCommand*>(cc.get())->Item(), command);

  // Without a receiver a check item still toggles itself.
  CMenu lone(CString("Lone"), CMenuID(16231), CItemFlags(kMenuOn));
  CMenuBar bar;
  (void)bar;
  auto* loneCheck = new CCheckItem(&lone, CString("X"), CItemID(33), CItemFlags(kMenuOn));
  // No SetReceiver was called on this menu, so the toggle cannot depend on someone handling the
  // value message.
  loneCheck->DispatchItemSelect(nullptr, hi);
  EXPECT_TRUE(loneCheck->IsChecked());
}

// The character is "k" whatever code is passed. A match for code 45 must therefore come from the
// key code and not from the character.
std::shared_ptr<plat::Event> MenuKeyDown(uint32_t code, uint32_t mods) {
  auto e = std::make_shared<plat::Event>(plat::kEventClassKeyboard, plat::kEventRawKeyDown, 1.0);
  e->SetParameter(plat::kEventParamKeyCode, code);
  e->SetParameter(plat::kEventParamKeyMacCharCodes, std::string("k"));
  e->SetParameter(plat::kEventParamKeyModifiers, mods);
  return e;
}

TEST(Menus, KeyEquivalentsAndTheirSystemForm) {
  Receiver r;
  CMenuBar bar;
  bar.SetReceiver(&r);
  // Given a bar, the constructor adds the menu to it. The receiver is set on the bar alone, and
  // commands of items in the menu still arrive there.
  auto* menu = new CMenu(&bar, CString("File"), CMenuID(16240), CItemFlags(kMenuOn));
  auto* item = new CCommandItem(menu, CString("Open"), CKeyCommand("cmd+alt+n"), CItemID(51),
                                CItemFlags(kMenuOn));
  auto* off =
      new CCommandItem(menu, CString("Off"), CKeyCommand("cmd+k"), CItemID(52), CItemFlags(0));
  plat::Menu* os = menu->OSMenu();
  EXPECT_EQ(plat::GetMenuItemCommandKey(os, 1, false), 'N');
  // The command modifier is implied in the system form, so only the option key appears here, while
  // the shortcut text spells out both as Ctrl+Alt.
  EXPECT_EQ(plat::GetMenuItemModifiers(os, 1), plat::kMenuOptionModifier);
  EXPECT_EQ(plat::GetMenuItemShortcutText(os, 1), "Ctrl+Alt+N");
  EXPECT_EQ(plat::GetMenuItemAttributes(os, 1) & plat::kMenuItemAttrIgnoreMeta,
            plat::kMenuItemAttrIgnoreMeta);

  // A disabled item's key is not consumed; an enabled one's is.
  const CKeyboardMessage k(MenuKeyDown(40, plat::cmdKey).get());
  // False lets the key travel on to other handlers, and nothing is sent: the command list below
  // starts with the press made after enabling.
  EXPECT_FALSE(bar.HandleKeyCommand(k));
  // Only the current state changes. The item has no enabled default, so an unanswered update would
  // disable it again; HandleKeyCommand has to go by the state set here.
  off->SetEnabled(true, nullptr, 0);
  EXPECT_TRUE(bar.HandleKeyCommand(k));
  EXPECT_TRUE(
      bar.HandleKeyCommand(CKeyboardMessage(MenuKeyDown(45, plat::cmdKey | plat::optionKey).get())));
  EXPECT_EQ(r.commands, (std::vector<std::string>{"52+item", "51+item"}));

  // F5 by SetItemCommand: virtual key and glyph, character 0; F1 likewise.
  item->SetCommand(CKeyCommand("cmd+f5"), nullptr, 0);
  // The last argument selects what is read: false gives the character, true the virtual key. A
  // function key has no character, so the first is 0.
  EXPECT_EQ(plat::GetMenuItemCommandKey(os, 1, false), 0);
  EXPECT_EQ(plat::GetMenuItemCommandKey(os, 1, true), 96);
  EXPECT_EQ(plat::GetMenuItemKeyGlyph(os, 1), 115);
  EXPECT_TRUE(plat::GetMenuItemAttributes(os, 1) & plat::kMenuItemAttrUseVirtualKey);
  EXPECT_EQ(plat::GetMenuItemShortcutText(os, 1), "Ctrl+F5");
  // This index counts from 0, so 1 is the item Off, which the system calls below address as 2.
  // Without cmd in the key, the no-command modifier has to be set explicitly.
  menu->SetItemCommand(1, CKeyCommand("f1"));
  EXPECT_EQ(plat::GetMenuItemCommandKey(os, 2, false), 0);
  EXPECT_EQ(plat::GetMenuItemCommandKey(os, 2, true), 122);
  EXPECT_EQ(plat::GetMenuItemKeyGlyph(os, 2), 111);
  EXPECT_EQ(plat::GetMenuItemModifiers(os, 2), plat::kMenuNoCommandModifier);
  EXPECT_EQ(plat::GetMenuItemShortcutText(os, 2), "F1");
  // A key with no menu form clears it.
  item->SetCommand(CKeyCommand("cmd+"), nullptr, 0);
  // The old virtual key number stays behind, but the attribute that gives it meaning is cleared.
  // Code that reads the number must look at the attribute first.
  EXPECT_EQ(plat::GetMenuItemCommandKey(os, 1, true), 96); // left as it was
  EXPECT_FALSE(plat::GetMenuItemAttributes(os, 1) & plat::kMenuItemAttrUseVirtualKey);
  EXPECT_EQ(plat::GetMenuItemShortcutText(os, 1), "");
}

// Key-downs that reach a window go to the installed bar's key equivalents
// first, after an update for keys; other keys reach the window.
TEST(Menus, KeyDownsInWindowsMeetTheInstalledBarFirst) {
  if (!plat::HaveWindows())
    GTEST_SKIP() << "no GUI";
  Receiver r;
  // Disables Close on every update, though it is built as enabled. Its key can therefore pass to
  // the window only if an update runs before the key is matched.
  r.answer = [](const CMenuMessage& msg) {
    if (msg.ID() == CItemID(62))
      msg.Item()->SetEnabled(false, msg.Menu(), msg.Index());
  };
  CMenuBar bar;
  bar.SetReceiver(&r);
  auto* menu = new CMenu(&bar, CString("File"), CMenuID(16250), CItemFlags(kMenuOn));
  new CCommandItem(menu, CString("New"), CKeyCommand("cmd+n"), CItemID(61), CItemFlags(kMenuOn));
  new CCommandItem(menu, CString("Close"), CKeyCommand("cmd+w"), CItemID(62), CItemFlags(kMenuOn));
  new CCommandItem(menu, CString("Plain"), CItemID(63), CItemFlags(kMenuOn));
  CDesktop* desktop = CDesktop::Get(true);
  desktop->InstallMenuBar(&bar);

  plat::WindowRef w = nullptr;
  ASSERT_EQ(
      plat::CreateNewWindow(plat::kDocumentWindowClass, 0, plat::Rect{100, 100, 200, 300}, &w),
      plat::noErr);
  std::vector<uint32_t> seenByWindow;
  const plat::EventTypeSpec keys[] = {{plat::kEventClassKeyboard, plat::kEventRawKeyDown}};
  plat::EventHandlerRef h = nullptr;
  plat::InstallEventHandler(
      plat::GetWindowEventTarget(w),
      [](plat::EventHandlerCallRef, plat::EventRef e, void* seen) -> plat::OSStatus {
        uint32_t code = 0;
        e->GetParameter(plat::kEventParamKeyCode, code);
        static_cast<std::vector<uint32_t>*>(seen)->push_back(code);
        return plat::noErr;
      },
      1, keys, &seenByWindow, &h);
  // Simulates one key press and then empties the event queue with a zero timeout, so everything
  // the key sets off has happened when press returns.
  auto press = [&](uint32_t code, const std::u16string& text, uint32_t mods) {
    plat::SimulateKey(w, code, text, mods, true);
    plat::EventPtr e;
    while (plat::ReceiveNextEvent(0, nullptr, 0, true, e) == plat::noErr)
      plat::SendEventToEventTarget(e.get(), plat::GetEventDispatcherTarget());
  };
  press(45, u"n", plat::cmdKey); // Cmd+N: the item's command
  press(13, u"w", plat::cmdKey); // Cmd+W: disabled by the update, on to the window
  // Taken after both command keys, so the next press is shown to add no menu message at all.
  const size_t messages = r.menus.size();
  press(45, u"n", 0); // N alone: no item has it, no update; the window's
  EXPECT_EQ(r.menus.size(), messages);
  EXPECT_EQ(r.commands, (std::vector<std::string>{"61+item"}));
  // The first Cmd+N is absent because the bar consumed it. 13 is the disabled Cmd+W, and 45 is the
  // plain N.
  EXPECT_EQ(seenByWindow, (std::vector<uint32_t>{13, 45}));
  // The update for keys messages only items with keys.
  EXPECT_EQ(std::count(r.menus.begin(), r.menus.end(), "63@2"), 0);
  // Cmd+N and Cmd+W each run an update for keys that asks about item 62, hence at least two
  // entries.
  EXPECT_GE(std::count(r.menus.begin(), r.menus.end(), "62@1k"), 2);

  // Removed from the desktop, the bar no longer sees keys.
  desktop->RemoveMenuBar();
  // The same key that sent a command before now goes to the window: the command count stays at 1
  // and the window records 45.
  press(45, u"n", plat::cmdKey);
  EXPECT_EQ(r.commands.size(), 1u);
  EXPECT_EQ(seenByWindow.back(), 45u);
  // The handler goes first, while its window and the vector it writes to both still exist.
  plat::RemoveEventHandler(h);
  plat::DisposeWindow(w);
}

TEST(Menus, TheInstalledBarFollowsInsertsAndRemovals) {
  CDesktop* desktop = CDesktop::Get(true);
  CMenuBar bar;
  // This menu is a local, unlike the others, so it is taken out of the bar at the end of the test
  // and not left to be destroyed while listed.
  CAppleMenu apple(&bar, CMenuID(16250));
  auto* file = new CMenu(&bar, CString("File"), CMenuID(16251), CItemFlags(kMenuOn));
  desktop->InstallMenuBar(&bar);
  EXPECT_EQ(bar.Desktop(), desktop);
  ASSERT_EQ(plat::CountMenuBarMenus(), 2);
  auto* view = new CMenu(CString("View"), CMenuID(16252), CItemFlags(kMenuOn));
  auto* edit = new CMenu(CString("Edit"), CMenuID(16253), CItemFlags(kMenuOn));
  bar.Append(view);
  // With the Apple menu at 0, File at 1 and View at 2, inserting at 2 pushes View to 3. The
  // system's menu bar must show the same order while the bar is installed.
  bar.Insert(2, edit); // before View
  ASSERT_EQ(plat::CountMenuBarMenus(), 4);
  EXPECT_EQ(plat::GetMenuBarMenu(2), edit->OSMenu());
  EXPECT_EQ(plat::GetMenuBarMenu(3), view->OSMenu());
  const uint32_t changes = plat::MenuBarChangeCount();
  file->SetText(CString("Document"));
  // A new title on an installed menu must count as a change of the bar, or whoever draws the bar
  // would have no sign that it is out of date.
  EXPECT_GT(plat::MenuBarChangeCount(), changes);
  EXPECT_EQ(bar.LocateMenu(CMenuID(16253)), edit);
  EXPECT_EQ(bar.LocateItem(CItemID()), nullptr);
  // RemoveID hands the menu back to the caller, who must delete it.
  delete bar.RemoveID(CMenuID(16253));
  EXPECT_EQ(plat::CountMenuBarMenus(), 3);
  EXPECT_EQ(bar.RemoveIndex(10), nullptr);

  // The application menu's system part takes Preferences' key.
  SetSystemPrefsMenuKey(CKeyCommand(20, CKeyboardMod(CKeyboardMod::kCommand)));
  plat::Menu* sys = nullptr;
  plat::MenuItemIndex index = 0;
  // Must succeed before going on, since the menu and index it fills in are used by the next check.
  ASSERT_EQ(
      plat::GetIndMenuItemWithCommandID(nullptr, plat::kHICommandPreferences, 1, &sys, &index),
      plat::noErr);
  EXPECT_EQ(plat::GetMenuItemShortcutText(sys, index), "Ctrl+K");
  unsigned long start = 0;
  EXPECT_EQ(apple.FindItemByPos(7, start), apple.AppleItems());

  // The windows' bar follows: the program's name, then the titles.
  if (plat::HaveWindows()) {
    std::vector<std::string> shown;
    for (const plat::MenuBarTitle& title : plat::GetMenuBarTitlesShown(600))
      shown.push_back(title.text);
    // File appears under its new title and Edit is gone after its removal, so the shown bar tracks
    // later changes and not just the state at installation.
    EXPECT_EQ(shown, (std::vector<std::string>{"Kelvra", "Document", "View"}));
  }

  desktop->RemoveMenuBar();
  EXPECT_TRUE(plat::GetMenuBarTitlesShown(600).empty());
  EXPECT_EQ(plat::CountMenuBarMenus(), 0);
  EXPECT_EQ(bar.Desktop(), nullptr);
  bar.Remove(&apple);
}

class MenuProcess : public CProcess {};

TEST(Menus, PopupDeliversTheChoiceAndRestoresOnEveryExit) {
  if (!plat::HaveWindows())
    GTEST_SKIP() << "no GUI";
  // Declared before the scope object that refers to it, so it outlives that object.
  CRecordingPresenter presenter;
  CScopedPresenter scoped(presenter);
  MenuProcess process;
  process.InstallEventHooks();
  Receiver r;
  Receiver outer;
  CMenu context(CString("Context"), CMenuID(16260),
                CItemFlags(kItemFlag_NoUpdate | kItemFlag_Enabled | kItemFlag_EnabledByDefault));
  context.SetReceiver(&outer);
  new CCommandItem(&context, CString("Copy"), CItemID(61), CItemFlags(kMenuOn));
  new CCommandItem(&context, CString("Paste"), CItemID(62), CItemFlags(kMenuOn));
  // Remembered instead of assumed to be null, since the rule is that Popup puts back whatever was
  // there.
  CMenu* const before = CMenu::gPopup;

  // The choice must be set up before Popup runs. Item 2 is Paste, so ID 62 is expected.
  plat::ChooseInNextMenuForTesting(2);
  r.onCommand = [&] { EXPECT_EQ(CMenu::gPopup, &context); };
  // The receiver passed here takes the place of the menu's own for this one call: the command goes
  // to r, and the outer receiver is back afterwards.
  context.Popup(&r, CPointL(100, 100), 0, 0, nullptr);
  EXPECT_EQ(r.commands, (std::vector<std::string>{"62+item"}));
  EXPECT_EQ(CMenu::gPopup, before);
  EXPECT_EQ(context.GetReceiver(), &outer);

  // A handler that throws is reported; the menu still restores both.
  r.onCommand = [] { throw std::runtime_error("handler failed"); };
  plat::ChooseInNextMenuForTesting(1);
  context.Popup(&r, CPointL(100, 100), 0.5, 0.5, nullptr);
  EXPECT_EQ(r.commands.size(), 2u);
  int alerts = 0;
  // Beeps are recorded in the same list, so only the other entries count as alerts.
  for (const auto& e : presenter.Entries())
    alerts += e.beep ? 0 : 1;
  EXPECT_EQ(alerts, 1);
  EXPECT_EQ(CMenu::gPopup, before);
  EXPECT_EQ(context.GetReceiver(), &outer);
}

// A press on the bar of a document window reaches the process as a
// mouse-down in the menu bar; the chosen item's command arrives while the
// process tracks the menu.
TEST(Menus, APressOnAWindowsBarChoosesThroughTheProcess) {
  if (!plat::HaveWindows())
    GTEST_SKIP() << "no GUI";
  MenuProcess process;
  process.InstallEventHooks();
  Receiver r;
  bool tracking = false;
  // Samples the flag at the moment the command arrives; looking only after the event loop could
  // not show that tracking was on.
  r.onCommand = [&] { tracking = CProcess::gMenuTracking; };
  CMenuBar bar;
  bar.SetReceiver(&r);
  auto* file = new CMenu(&bar, CString("File"), CMenuID(16270), CItemFlags(kMenuOn));
  new CCommandItem(file, CString("Open"), CItemID(71), CItemFlags(kMenuOn));
  CDesktop* desktop = CDesktop::Get(true);
  desktop->InstallMenuBar(&bar);
  plat::WindowRef w = nullptr;
  ASSERT_EQ(
      plat::CreateNewWindow(plat::kDocumentWindowClass, 0, plat::Rect{200, 100, 300, 400}, &w),
      plat::noErr);
  plat::ShowWindow(w);
  const std::vector<plat::MenuBarTitle> titles = plat::GetMenuBarTitlesShown(300);
  ASSERT_EQ(titles.size(), 1u);
  // The bar's strip lies above the window's top edge at 200, and points give the vertical part
  // first. With a strip 20 high and a title from 10 to 50, the press lands at v = 200 - 10 = 190
  // and h = 100 + 30 = 130.
  const plat::Point onFile{int16_t(200 - plat::GetMenuBarStripHeight() / 2),
                           int16_t(100 + (titles[0].left + titles[0].right) / 2)};
  EXPECT_EQ(desktop->FindWindow(CPointL(onFile.h, onFile.v), nullptr), kPartMenuBar);

  // Set before the press, because the menu opens while the loop below dispatches the mouse-down.
  plat::ChooseInNextMenuForTesting(1);
  plat::SimulateMouse(w, plat::kSimMouseDown, onFile, 1, 0);
  plat::EventPtr e;
  while (plat::ReceiveNextEvent(0, nullptr, 0, true, e) == plat::noErr)
    plat::SendEventToEventTarget(e.get(), plat::GetEventDispatcherTarget());
  EXPECT_EQ(r.commands, (std::vector<std::string>{"71+item"}));
  EXPECT_TRUE(tracking);
  EXPECT_FALSE(CProcess::gMenuTracking);

  // The desktop must let go of the bar before the locals it refers to are destroyed at the end of
  // the test.
  desktop->RemoveMenuBar();
  plat::DisposeWindow(w);
}

} // namespace
} // namespace Tarvo

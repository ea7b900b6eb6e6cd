//===- platform/menu/PlatMenu.h - Menus, the menu bar and pop-up menus ----===//
//
// The menu manager the framework's menus are written against. A menu is a
// record of its own (ID, title, enabled state, items, an event target);
// Qt's QMenu only shows it, rebuilt from the record each time it opens.
//
//   items        text (UTF-8), command ID, attributes (256 ignore-meta, 1024
//                use the virtual key), command character, virtual key,
//                glyph, modifier mask (1 Shift, 2 Option, 4 Control, 8 no
//                Command), mark (0x12 a check), enabled, style (1 bold),
//                icon, submenu. Index 0 stands for the menu itself (its
//                enabled state); items count from 1.
//   the bar      the installed menus in order (InsertMenu with 0 appends,
//                with -1 registers a hierarchical menu). Every document
//                window shows it along its top (plat::win), drawn by a
//                QMenuBar that InvalMenuBar rebuilds from the records;
//                MenuSelect, given a press on a title, opens that menu
//                below it as PopUpMenuSelect does, with the same events.
//   events       before a menu shows, its target gets ('menu' 1) begin
//                tracking, ('menu' 8) enable items with 'fork' false and
//                ('menu' 4) opening; a hovered item ('menu' 6) with
//                kEventParamMenuItemIndex; after it closes ('menu' 5) and
//                ('menu' 2). DisposeMenu sends ('menu' 1001). A chosen item
//                sends the command-process event ('cmds' 1, an HICommand
//                with the command ID, the from-menu bit, the menu and the
//                item's index) to the application target at once, so it
//                arrives while PopUpMenuSelect still runs.
//
// Substitutes for what Linux does differently:
// - Key equivalents are shown in the shortcut column in Linux notation
//   (Command = Ctrl, Option = Alt, Control = Meta: "Ctrl+Alt+N") and are
//   never Qt shortcuts: a window's key-down goes first to the matcher the
//   program installs (SetMenuKeyProc), then to the application menu's
//   system items, then to the window.
// - The application menu (title "\x14") shows the program's name; its
//   system part holds "Preferences…" ('pref') and "Quit" ('quit', Ctrl+Q),
//   reachable with GetIndMenuItemWithCommandID(nullptr, ...).
// - Item icons are counted IconRefs of this layer (a theme icon name or an
//   image), shown before the item's text.
// - Menus show only where a QApplication runs (widgets); elsewhere the
//   records work alike and PopUpMenuSelect answers 0 at once.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_MENU_PLATMENU_H
#define PLATFORM_MENU_PLATMENU_H

#include <cstdint>
#include <string>
#include <vector>

#include "platform/loop/PlatLoop.h"
#include "platform/theme/PlatIcons.h"

namespace plat {

struct Menu;
using MenuRef = Menu*;
using MenuID = int16_t;
using MenuItemIndex = uint16_t;

constexpr uint32_t kEventClassMenu = FourCharCode("menu");
enum : uint32_t {
  kEventMenuBeginTracking = 1,
  kEventMenuEndTracking = 2,
  kEventMenuChangeMode = 3,
  kEventMenuOpening = 4,
  kEventMenuClosed = 5,
  kEventMenuTargetItem = 6,
  kEventMenuMatchKey = 7,
  kEventMenuEnableItems = 8,
  kEventMenuDispose = 1001
};
constexpr uint32_t kEventCommandProcess = 1;
constexpr uint32_t kEventParamEnableMenuForKeyEvent = FourCharCode("fork"); // uint32 0 or 1
constexpr uint32_t kEventParamMenuItemIndex = FourCharCode("item");         // uint32
constexpr uint32_t kEventParamMenuID = FourCharCode("mnid");                // uint32

/// kMenuItemAttrSeparator makes the item a separator line (and clearing
/// it an item again).
enum : uint32_t { kMenuItemAttrSeparator = 64, kMenuItemAttrIgnoreMeta = 256, kMenuItemAttrUseVirtualKey = 1024 };
enum : uint8_t {
  kMenuNoModifiers = 0,
  kMenuShiftModifier = 1,
  kMenuOptionModifier = 2,
  kMenuControlModifier = 4,
  kMenuNoCommandModifier = 8
};
constexpr uint16_t kMenuCheckMark = 0x12;
constexpr uint32_t kHICommandPreferences = FourCharCode("pref");
constexpr uint32_t kHICommandQuit = FourCharCode("quit");
constexpr OSStatus menuItemNotFoundErr = -5620;

// Menus -----------------------------------------------------------------------------

/// A new empty menu; title is UTF-8 ("\x14" marks the application menu).
MenuRef NewMenu(MenuID id, const std::string& title);
/// Sends ('menu' 1001), takes the menu out of the bar and frees it.
void DisposeMenu(MenuRef menu);
MenuID GetMenuID(MenuRef menu);
EventTargetRef GetMenuEventTarget(MenuRef menu);
void SetMenuTitle(MenuRef menu, const std::string& title);
std::string GetMenuTitle(MenuRef menu);
/// The font the menu opens in: a family number of plat::text and a size in
/// pixels; family 0 with size 0 (the default) is the desktop's menu font.
OSStatus SetMenuFont(MenuRef menu, int16_t family, uint16_t size);
OSStatus GetMenuFont(MenuRef menu, int16_t* family, uint16_t* size);

// Items (index counts from 1; 0 names the menu for the enabled state) ---------------

/// Inserts after item afterItem (0: at the top).
OSStatus InsertMenuItemText(MenuRef menu, const std::string& text, MenuItemIndex afterItem,
                            uint32_t attributes, uint32_t commandID);
/// "(-" inserts a disabled separator line.
OSStatus InsertMenuItem(MenuRef menu, const std::string& text, MenuItemIndex afterItem);
void DeleteMenuItem(MenuRef menu, MenuItemIndex item);
uint16_t CountMenuItems(MenuRef menu);

void EnableMenuItem(MenuRef menu, MenuItemIndex item);
void DisableMenuItem(MenuRef menu, MenuItemIndex item);
bool IsMenuItemEnabled(MenuRef menu, MenuItemIndex item);
/// Enables or disables every item with the command ID, in menu or (null)
/// in every menu of the bar and its hierarchical menus.
void EnableMenuCommand(MenuRef menu, uint32_t commandID, bool enabled);
bool IsSeparator(MenuRef menu, MenuItemIndex item);

void SetMenuItemText(MenuRef menu, MenuItemIndex item, const std::string& text);
std::string GetMenuItemText(MenuRef menu, MenuItemIndex item);
uint32_t GetMenuItemCommandID(MenuRef menu, MenuItemIndex item);
void SetItemMark(MenuRef menu, MenuItemIndex item, uint16_t mark);
uint16_t GetItemMark(MenuRef menu, MenuItemIndex item);
void SetItemStyle(MenuRef menu, MenuItemIndex item, uint8_t style);
uint8_t GetItemStyle(MenuRef menu, MenuItemIndex item);
OSStatus ChangeMenuItemAttributes(MenuRef menu, MenuItemIndex item, uint32_t set, uint32_t clear);
uint32_t GetMenuItemAttributes(MenuRef menu, MenuItemIndex item);
/// virtualKey false: the command character; true: the virtual key code.
void SetMenuItemCommandKey(MenuRef menu, MenuItemIndex item, bool virtualKey, uint16_t key);
uint16_t GetMenuItemCommandKey(MenuRef menu, MenuItemIndex item, bool virtualKey);
void SetMenuItemKeyGlyph(MenuRef menu, MenuItemIndex item, uint16_t glyph);
uint16_t GetMenuItemKeyGlyph(MenuRef menu, MenuItemIndex item);
void SetMenuItemModifiers(MenuRef menu, MenuItemIndex item, uint8_t modifiers);
uint8_t GetMenuItemModifiers(MenuRef menu, MenuItemIndex item);
/// The item's icon: with kMenuIconRefType an IconRef, which the item holds
/// a reference to (acquired here, released when replaced or when the item
/// or menu goes) and shows before its text; other types are kept but not
/// shown. A null icon removes it.
void SetMenuItemIconHandle(MenuRef menu, MenuItemIndex item, uint32_t type, void* icon);
void* GetMenuItemIconHandle(MenuRef menu, MenuItemIndex item);
void SetMenuItemHierarchicalMenu(MenuRef menu, MenuItemIndex item, MenuRef submenu);
MenuRef GetMenuItemHierarchicalMenu(MenuRef menu, MenuItemIndex item);
/// The key equivalent in Linux notation ("Ctrl+Alt+N", "F5"), "" when none.
std::string GetMenuItemShortcutText(MenuRef menu, MenuItemIndex item);
/// The n-th (from 1) item with the command ID in menu or, with a null menu,
/// in the bar (the application menu's system items included) and its
/// hierarchical menus.
OSStatus GetIndMenuItemWithCommandID(MenuRef menu, uint32_t commandID, uint32_t n, MenuRef* outMenu,
                                     MenuItemIndex* outIndex);

// Key equivalents ------------------------------------------------------------------------

/// The program's matcher of key equivalents: given a raw key-down, answers
/// whether a menu took it.
using MenuKeyProc = bool (*)(EventRef keyDown, void* userData);
/// Installs the matcher (null: none). Every raw key-down of a window is
/// offered to it before the window sees it, as menus see key equivalents
/// first; what it throws counts as taken.
void SetMenuKeyProc(MenuKeyProc proc, void* userData);
/// Whether proc with userData is the installed matcher.
bool IsMenuKeyProc(MenuKeyProc proc, void* userData);
/// Offers a raw key-down to the matcher (the window layer); true when a
/// menu took it. Other events are never taken.
bool OfferKeyToMenus(EventRef keyDown);

// Icons --------------------------------------------------------------------------------

/// Menu items show counted icons (IconRef, platform/theme/PlatIcons.h).
constexpr uint32_t kMenuIconRefType = 6;

// The menu bar -----------------------------------------------------------------------

/// beforeID 0: at the end; -1: a hierarchical menu; otherwise before the
/// installed menu with that ID (at the end when none).
void InsertMenu(MenuRef menu, MenuID beforeID);
void DeleteMenu(MenuID id);
/// The installed (or hierarchical) menu with the ID; null when none.
MenuRef GetMenuHandle(MenuID id);
/// The installed menus in order.
uint16_t CountMenuBarMenus();
MenuRef GetMenuBarMenu(uint16_t index);
/// Rebuilds the bar that every document window shows along its top from
/// the installed menus (none: no bar) and repaints it.
void InvalMenuBar();
/// Counts InvalMenuBar calls (tests).
uint32_t MenuBarChangeCount();
/// The program's name shown as the application menu's title.
void SetApplicationMenuName(const std::string& name);
/// A title of the windows' bar and where it lies across a window of the
/// given content width (from the content's left edge).
struct MenuBarTitle {
  std::string text;
  int16_t left = 0, right = 0;
};
/// The titles the windows' bar shows, in order (the application menu by
/// the program's name); empty without widgets or menus.
std::vector<MenuBarTitle> GetMenuBarTitlesShown(int16_t width);
/// The height of the bar along the top of document windows; 0 for none.
int16_t GetMenuBarStripHeight();

// Showing ------------------------------------------------------------------------------

void CalcMenuSize(MenuRef menu);
/// The width and height the menu shows with: those set, else its items'.
int16_t GetMenuWidth(MenuRef menu);
int16_t GetMenuHeight(MenuRef menu);
/// 0: the items' again.
void SetMenuWidth(MenuRef menu, int16_t width);
void SetMenuHeight(MenuRef menu, int16_t height);
/// Shows the menu with its top-left at the global point and runs until it
/// closes: (menu ID << 16) | item of the chosen item, 0 when none.
int32_t PopUpMenuSelect(MenuRef menu, int16_t top, int16_t left, MenuItemIndex popUpItem);

/// Tracks the windows' menu bar from a press at the global point: the menu
/// whose title is there opens below it (the title highlighted) as
/// PopUpMenuSelect opens it, with the same events and command; answers
/// (menu ID << 16) | item of the choice, 0 when none, when the title's menu
/// is disabled or when the point is on no title of a window's bar. A press
/// there that the program does not answer runs it (the window layer).
int32_t MenuSelect(Point where);
/// How the command being sent now was chosen: "key" (a key equivalent of
/// the application menu), "menu bar" (a menu of the windows' bar is open)
/// or "context menu" (a pop-up menu).
const char* MenuChoiceRoute();

} // namespace plat

#endif

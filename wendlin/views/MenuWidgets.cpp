//===- wendlin/views/MenuWidgets.cpp - Menus, commands and pop-up menus ---===//
#include "wendlin/views/MenuWidgets.h"

#include <map>

#include "platform/theme/PlatTheme.h"
#include "wendlin/carbon/CarbonSupport.h"
#include "wendlin/carbon/OSWendlin.h"
#include "wendlin/element/ElementBase.h"
#include "wendlin/element/ElementMemberIDs.h"
#include "wendlin/events/KeyState.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/support/ValueRoutines.h"
#include "wendlin/types/MenuElementProperties.h"
#include "wendlin/types/MenuElement.h"

namespace Wendlin {

using NbCore::Array;
using NbCore::String;
using NbCore::Variant;

namespace {

constexpr int32_t kErrItemNotFound = 45;
// Read in insertNew() to choose between the fixed command ids and an allocated one.
constexpr uint32_t kMenuIdMember = NbCore::MemberID("id  ");
// This and the next id name element properties that ask for a separator below or above the row.
// insertNew() reads them once, so changing them later has no effect on the menu.
constexpr uint32_t kSeparatorAfter = NbCore::MemberID("sepa");
constexpr uint32_t kSeparatorBefore = NbCore::MemberID("sepb");
constexpr uint32_t kAboutCommand = plat::FourCharCode("abou");
constexpr uint32_t kAllToFrontCommand = plat::FourCharCode("bfrt");
/// A menu context bit: the command was searched by id, not chosen.
constexpr uint32_t kMenuContextCommandIDSearch = 1u << 20;
constexpr uint32_t kMenuContext = plat::FourCharCode("mctx");
constexpr uint32_t kMenuAttrCondenseSeparators = 32;
constexpr uint32_t kMenuItemAttrIncludeInCmdKeyMatching = 4096;

// Ids are given out from low + 1 to high; low itself is only the starting mark. next holds the id
// tried last, not the next free one. high == 0 means that no range has been set.
struct IdRange {
  uint32_t low = 0;
  uint32_t high = 0;
  uint32_t next = 0;
};
IdRange gMenuIds;
IdRange gCommandIds;
// Counts the widgets that got through enter(). The application-wide command handler is installed
// when it leaves 0 and removed when it comes back to 0.
int32_t gInstances = 0;
plat::EventHandlerRef gCommandHandler = nullptr;
HostMenuLookup gMenuLookup = nullptr;
HostCommandLookup gCommandLookup = nullptr;
// Handed to both lookups, which is why they are set together.
void* gLookupData = nullptr;

// Maps a command id to the widget that answers for it; the widgets are not owned. The map is
// allocated once and not deleted, so it can still be used while static objects are being
// destroyed.
std::map<uint32_t, MacOS_MenuWidget*>& Registry() {
  static std::map<uint32_t, MacOS_MenuWidget*>* registry = new std::map<uint32_t, MacOS_MenuWidget*>;
  return *registry;
}

// name is the form the widgets work with, alias the short form that follows the command prefix in
// the host's names. lookupCommand() goes from name to alias, normalizeName() from alias to name.
struct StandardCommand {
  const char* name;
  const char* alias;
};
constexpr StandardCommand kStandardCommands[] = {
    {"file/new", "new"},         {"file/open", "open"},         {"file/close", "close"},
    {"file/save", "save"},       {"file/saveAs", "saveAs"},     {"file/saveCopyAs", "saveCopyAs"},
    {"file/revert", "revert"},   {"file/print", "print"},       {"file/pageSetup", "pageSetup"},
    {"file/quit", "quit"},       {"edit/undo", "undo"},         {"edit/redo", "redo"},
    {"edit/cut", "cut"},         {"edit/copy", "copy"},         {"edit/paste", "paste"},
    {"edit/clear", "clear"},     {"edit/selectAll", "selectAll"}, {"help/help", "help"},
    {"help/about", "about"},     {"tools/preferences", "preferences"}, {"tools/allToFront", "allToFront"},
};

// An empty prefix matches nothing, so a caller does not take a name as prefixed when no prefix is
// set.
bool StartsWith(const String& text, const String& prefix) {
  return !prefix.empty() && text.length() >= prefix.length() && text.substr(0, prefix.length()) == prefix;
}

/// The item in any menu of the bar with the command id.
bool FindCommand(uint32_t commandId, plat::MenuRef& menu, plat::MenuItemIndex& index) {
  menu = nullptr;
  index = 0;
  // Id 0 is refused first because items without a command have it, and a search would hit one of
  // them. The null menu starts the search at the root menu, and 1 asks for the first match.
  return commandId != 0 && plat::GetIndMenuItemWithCommandID(nullptr, commandId, 1, &menu, &index) == 0 &&
         menu != nullptr;
}

// A null element and an undefined property both count as false.
bool ElementTrue(ElementBase* element, uint32_t id) {
  Variant v;
  if (element) {
    element->getPropertyValue(id, v);
  }
  return !v.isUndefined() && v.getBool();
}

} // namespace

void MacOS_MenuGState::convertBackgroundColour(uint32_t id, ColorComponents& out) {
  // The call's status is not looked at, so white is the answer if it writes nothing. Channels go
  // from 0..65535 to 0..1, and alpha is fixed at 1.
  plat::RGBColor c{0xFFFF, 0xFFFF, 0xFFFF};
  plat::GetThemeBrushAsColor(static_cast<int16_t>(id), &c);
  out = ColorComponents{c.red / 65535.0f, c.green / 65535.0f, c.blue / 65535.0f, 1.0f};
}

void MacOS_MenuGState::convertForegroundColour(uint32_t id, ColorComponents& out) {
  // Black plays the part that white has for the background.
  plat::RGBColor c{0, 0, 0};
  plat::GetThemeTextColor(static_cast<int16_t>(id), &c);
  out = ColorComponents{c.red / 65535.0f, c.green / 65535.0f, c.blue / 65535.0f, 1.0f};
}

// Ranges and lookups ------------------------------------------------------------------------------

void MacOS_MenuWidget::setMenuIdRange(int32_t low, int32_t high) {
  // The range must span at least 2048: 1000 to 3048 passes, 1000 to 3047 throws. The subtraction
  // is done in 64 bits so that it can't overflow, and 32767 is the limit because a menu id is a
  // signed 16-bit number. A refused range leaves the earlier one in place.
  if (!(high > low && int64_t(high) - low >= 2048) || high > 32767 || low < 0) {
    throw RuntimeError(kErrOutOfRange, Variant(double(high)));
  }
  // The allocator steps before it tries an id, so starting at low makes low + 1 the first one
  // given out.
  gMenuIds = IdRange{uint32_t(low), uint32_t(high), uint32_t(low)};
}

void MacOS_MenuWidget::setCommandIdRange(uint32_t low, uint32_t high) {
  // Same minimum span as for menu ids, but any 32-bit bound is accepted.
  if (!(high > low && uint64_t(high) - low >= 2048)) {
    throw RuntimeError(kErrOutOfRange, Variant(double(high)));
  }
  gCommandIds = IdRange{low, high, low};
}

void MacOS_MenuWidget::setHostLookups(HostMenuLookup menus, HostCommandLookup commands, void* userData) {
  gMenuLookup = menus;
  gCommandLookup = commands;
  gLookupData = userData;
}

MacOS_MenuWidget* MacOS_MenuWidget::widgetOfCommand(uint32_t commandId) {
  auto it = Registry().find(commandId);
  // Null is a normal answer: walk() skips such items, and allocateCommandId() takes it as a sign
  // that the id may be free.
  return it != Registry().end() ? it->second : nullptr;
}

namespace {
/// The ranges and lookups of the platform object's host, once.
void TakeHostConfiguration() {
  static bool taken = false;
  auto* wendlin = dynamic_cast<OSWendlin*>(WendlinBase::get());
  // Without a platform object nothing is marked as taken, so a later call tries again.
  if (taken || !wendlin) {
    return;
  }
  // Set before the ranges are checked: a host range that throws is reported once and not read
  // again.
  taken = true;
  if (const HostParameters* words = wendlin->getHostParameters()) {
    // A range set by hand earlier wins over the host's. The menu range is packed in one word, low
    // bound in the low 16 bits: 0x0BF003E8 gives 1000 to 3056. The command range takes two whole
    // words.
    if (gMenuIds.high == 0 && words->words[2] != 0) {
      MacOS_MenuWidget::setMenuIdRange(int32_t(words->words[2] & 0xFFFF), int32_t(words->words[2] >> 16));
    }
    if (gCommandIds.high == 0 && words->words[4] != 0) {
      MacOS_MenuWidget::setCommandIdRange(words->words[3], words->words[4]);
    }
  }
  // The host's pair is taken only when neither lookup is set, because both share one user data
  // pointer and must not be mixed with another source's.
  if (const HostCallbacks* host = wendlin->getHostCallbacks(); host && !gMenuLookup && !gCommandLookup) {
    MacOS_MenuWidget::setHostLookups(reinterpret_cast<HostMenuLookup>(host->word2),
                                     reinterpret_cast<HostCommandLookup>(host->word3), host->userData);
  }
}
} // namespace

plat::MenuID MacOS_MenuWidget::allocateMenuId() {
  TakeHostConfiguration();
  // Also catches the case where no range was ever set, since both bounds are then 0.
  if (gMenuIds.high <= gMenuIds.low) {
    throw RuntimeError(kErrOutOfRange, Variant(double(gMenuIds.high)));
  }
  // The count equals the number of ids from low + 1 to high, so each is tried once, going on from
  // the last one given out and wrapping. With 1000 to 3048 that is 2048 tries, and after 3048
  // comes 1001.
  for (uint32_t tries = gMenuIds.high - gMenuIds.low; tries > 0; --tries) {
    gMenuIds.next = gMenuIds.next >= gMenuIds.high ? gMenuIds.low + 1 : gMenuIds.next + 1;
    // An id is free when the menu list has no menu under it. Nothing is reserved here, so the
    // caller has to insert its menu for the id to count as used.
    if (!plat::GetMenuHandle(plat::MenuID(gMenuIds.next))) {
      return plat::MenuID(gMenuIds.next);
    }
  }
  throw RuntimeError(kErrOutOfRange, Variant(double(gMenuIds.high)));
}

uint32_t MacOS_MenuWidget::allocateCommandId() {
  TakeHostConfiguration();
  if (gCommandIds.high <= gCommandIds.low) {
    throw RuntimeError(kErrOutOfRange, Variant(double(gCommandIds.high)));
  }
  // Every id of the range in use ends the search with error 41.
  for (uint64_t tries = uint64_t(gCommandIds.high) - gCommandIds.low; tries > 0; --tries) {
    gCommandIds.next = gCommandIds.next >= gCommandIds.high ? gCommandIds.low + 1 : gCommandIds.next + 1;
    plat::MenuRef menu = nullptr;
    plat::MenuItemIndex index = 0;
    // Both checks are needed: an item may carry the id without having a widget, and a widget may
    // be registered for an id whose item the search does not find.
    if (!FindCommand(gCommandIds.next, menu, index) && !widgetOfCommand(gCommandIds.next)) {
      return gCommandIds.next;
    }
  }
  throw RuntimeError(kErrOutOfRange, Variant(double(gCommandIds.high)));
}

// The result counts from 1 so that 0 can mean "not in the bar"; getIndex() takes the 1 off again.
int32_t MacOS_MenuWidget::indexInMenuBar(plat::MenuID id) {
  for (uint16_t i = 0; i < plat::CountMenuBarMenus(); ++i) {
    if (plat::MenuRef menu = plat::GetMenuBarMenu(i); menu && plat::GetMenuID(menu) == id) {
      return i + 1;
    }
  }
  return 0;
}

bool MacOS_MenuWidget::lookupMenu(const String& name, String& resolved, plat::MenuID& menuId, int32_t& kind) {
  TakeHostConfiguration();
  menuId = 0;
  kind = 0;
  if (!gMenuLookup) {
    return false;
  }
  // The application's own name is tried first, then the standard menu name. resolved tells the
  // caller which of them was asked for last, even when the result is false.
  resolved = MenuElement::applicationPrefix() + name;
  // The encoded text is a temporary that ends with this statement, so the lookup must not keep the
  // pointer.
  int16_t id = gMenuLookup(resolved.encode().c_str(), gLookupData);
  if (id == 0) {
    resolved = MenuElement::menuPrefix() + name;
    id = gMenuLookup(resolved.encode().c_str(), gLookupData);
  }
  // An id from the host is not enough; the menu must also be in the menu list now.
  if (id == 0 || !plat::GetMenuHandle(id)) {
    return false;
  }
  menuId = id;
  kind = indexInMenuBar(id) >= 1 ? kMenuInMenuBar : kSubmenu;
  return true;
}

bool MacOS_MenuWidget::lookupCommand(const String& name, String& resolved, uint32_t& commandId) {
  TakeHostConfiguration();
  commandId = 0;
  if (!gCommandLookup) {
    return false;
  }
  resolved = MenuElement::applicationPrefix() + name;
  uint32_t id = gCommandLookup(resolved.encode().c_str(), gLookupData);
  if (id == 0) {
    // Only names in the table get a second try, under their alias. For "file/saveAs" the host is
    // asked for the application prefix plus "file/saveAs", then for the command prefix plus
    // "saveAs".
    for (const StandardCommand& row : kStandardCommands) {
      if (name == String(row.name)) {
        resolved = MenuElement::commandPrefix() + String(row.alias);
        id = gCommandLookup(resolved.encode().c_str(), gLookupData);
        break;
      }
    }
  }
  plat::MenuRef menu = nullptr;
  plat::MenuItemIndex index = 0;
  // The id counts only if an item of the menu bar carries it, so a command that the host knows but
  // does not show is not found.
  if (id == 0 || !FindCommand(id, menu, index)) {
    return false;
  }
  commandId = id;
  return true;
}

// The command prefix plus "quit" becomes "file/quit"; an alias outside the table just loses its
// prefix. The application prefix is left alone here, and the constructor strips it itself.
String MacOS_MenuWidget::normalizeName(const String& name) {
  const String& commands = MenuElement::commandPrefix();
  if (StartsWith(name, commands)) {
    const String rest = name.substr(commands.length());
    for (const StandardCommand& row : kStandardCommands) {
      if (rest == String(row.alias)) {
        return String(row.name);
      }
    }
    return rest;
  }
  const String& menus = MenuElement::menuPrefix();
  if (StartsWith(name, menus)) {
    return name.substr(menus.length());
  }
  return name;
}

bool MacOS_MenuWidget::resolveName(const String& name, String& resolved, int32_t& kind) {
  uint32_t command = 0;
  // Commands come first, so a name that is both a command and a menu resolves to the command.
  if (lookupCommand(name, resolved, command)) {
    kind = kMenuCommand;
    return true;
  }
  plat::MenuID id = 0;
  return lookupMenu(name, resolved, id, kind);
}

// Construction ----------------------------------------------------------------------------------

namespace {
// Without a menu element the kind is kMenuUnplaced, for which findItem() finds nothing.
int32_t KindOf(ElementBase* element) {
  auto* menu = element ? static_cast<MenuElement*>(element->getAs(kMenuElementID)) : nullptr;
  return menu ? menu->getMenuKind() : kMenuUnplaced;
}
} // namespace

// Wraps a menu or item that is already there. Only kMenuInMenuBar, kSubmenu and kMenuCommand can
// be looked up; for the other kinds found stays false and the constructor throws.
MacOS_MenuWidget::MacOS_MenuWidget(ElementBase* element, const String& name) : UIWidgetMenu(element) {
  fKind = KindOf(element);
  String normal = name;
  const String& application = MenuElement::applicationPrefix();
  if (StartsWith(name, application)) {
    normal = name.substr(application.length());
  } else if (UIWidgetMenu* prototype = UIWidgetMenu::prototype(); prototype && prototype != this) {
    normal = prototype->normalizeName(name);
  }
  String resolved;
  bool found = false;
  if (fKind == kMenuInMenuBar || fKind == kSubmenu) {
    plat::MenuID id = 0;
    int32_t kind = 0;
    found = lookupMenu(normal, resolved, id, kind);
    // The id is taken only when the name that matched is exactly the one given, prefix included,
    // and the menu sits where the element's kind says.
    if (found && resolved == name && kind == fKind) {
      fMenuId = id;
    }
  } else if (fKind == kMenuCommand) {
    uint32_t command = 0;
    found = lookupCommand(normal, resolved, command);
    if (found && resolved == name) {
      fCommandId = command;
    }
  }
  if (!found) {
    throw RuntimeError(kErrNotAvailable);
  }
  // detachFromMenu() passes this on to removeFromMenus(), so destroying the widget leaves the
  // wrapped menu or item in its place.
  setOwnsNative(false);
  enter();
}

MacOS_MenuWidget::MacOS_MenuWidget(ElementBase* element) : UIWidgetMenu(element) {
  fKind = KindOf(element);
  // The destructor does not run for a constructor that throws, so whatever insertNew() had put
  // into the menus is taken out here. The menu leaves the menu list before it is disposed of.
  try {
    insertNew();
    enter();
  } catch (...) {
    removeFromMenus(true);
    if (fOwnMenu) {
      plat::DisposeMenu(fOwnMenu);
      fOwnMenu = nullptr;
    }
    throw;
  }
}

void MacOS_MenuWidget::insertNew() {
  ElementBase* element = getElement();
  // The kind decides which native objects are made, and the widget of the containing element
  // decides where they go. Without such a parent only a pop-up menu is inserted anywhere.
  ElementBase* container = element ? element->getContainer() : nullptr;
  auto* parent = container ? dynamic_cast<MacOS_MenuWidget*>(container->widget()) : nullptr;
  const bool before = ElementTrue(element, kSeparatorBefore);
  const bool after = ElementTrue(element, kSeparatorAfter);
  auto* menuElement = element ? static_cast<MenuElement*>(element->getAs(kMenuElementID)) : nullptr;
  int32_t position = menuElement ? menuElement->getPosition() : -1;
  // A negative position means "at the end". The large number is cut down to the item count later,
  // or lies past the last menu of the bar.
  if (position < 0) {
    position = 10000000;
  }
  if (fKind == kMenuInMenuBar || fKind == kSubmenu || fKind == kPopUpMenu) {
    fMenuId = allocateMenuId();
    // A submenu needs two ids: the menu id for its own menu and a command id for the item in the
    // parent that opens it.
    if (fKind == kSubmenu) {
      fCommandId = allocateCommandId();
    }
    fOwnMenu = plat::NewMenu(fMenuId, std::string());
    if (!fOwnMenu) {
      throw RuntimeError(kErrNoMemory);
    }
    (void)kMenuAttrCondenseSeparators;
  } else if (fKind == kMenuCommand) {
    Variant id;
    if (element) {
      element->getPropertyValue(kMenuIdMember, id);
    }
    const String name = normalizeName(id.isUndefined() ? String() : id.toString());
    // The system's application menu supplies these two items, so the widget only takes on their
    // fixed ids and inserts nothing. removeFromMenus() leaves both of them in place for the same
    // reason.
    if (name == String("file/quit") || name == String("tools/preferences")) {
      fCommandId = name == String("file/quit") ? plat::kHICommandQuit : plat::kHICommandPreferences;
      return;
    }
    if (name == String("help/about")) {
      fCommandId = kAboutCommand;
      plat::MenuRef holder = nullptr;
      plat::MenuItemIndex at = 0;
      // The Preferences item serves to find the menu that About belongs in; without it there is no
      // place for About.
      if (!FindCommand(plat::kHICommandPreferences, holder, at)) {
        throw RuntimeError(kErrItemNotFound);
      }
      plat::MenuRef existing = nullptr;
      plat::MenuItemIndex where = 0;
      if (!FindCommand(kAboutCommand, existing, where)) {
        // About goes in at the top and its separator after it: About is item 1, the separator item
        // 2, and the former item 1 becomes item 3. removeFromMenus() relies on the separator
        // coming directly after About. An About item that is already there is used as it is.
        throwIfOSError(plat::InsertMenuItemText(holder, std::string(), 0, 0, kAboutCommand));
        throwIfOSError(plat::InsertMenuItemText(holder, std::string(), 1, plat::kMenuItemAttrSeparator, 0));
        plat::ChangeMenuItemAttributes(holder, 2, plat::kMenuItemAttrSeparator, 0);
      }
      return;
    }
    fMenuId = parent ? parent->fMenuId : 0;
    fCommandId = name == String("tools/allToFront") ? kAllToFrontCommand : allocateCommandId();
  }
  if (parent && parent->fKind == kMenuBar) {
    if (fOwnMenu) {
      plat::MenuID beforeId = 0;
      // InsertMenu wants the id of the menu to go in front of, and 0 means at the end. With three
      // menus in the bar, position 1 gives the id of the second, so the new menu becomes the
      // second; position 3 or more appends.
      if (position < plat::CountMenuBarMenus()) {
        if (plat::MenuRef next = plat::GetMenuBarMenu(uint16_t(position))) {
          beforeId = plat::GetMenuID(next);
        }
      }
      plat::InsertMenu(fOwnMenu, beforeId);
      plat::InvalMenuBar();
    }
    return;
  }
  if (parent) {
    // Throws when the parent is a command, which has no menu of its own to insert into.
    plat::MenuRef into = parent->getMenuHandle();
    if (!into) {
      throw RuntimeError(kErrItemNotFound);
    }
    // An item is inserted after the given index, so a position counted from 0 can be used as it
    // is. The count is read anew for every insertion because each one makes the menu longer.
    auto after0 = [&]() {
      return plat::MenuItemIndex(std::min<int32_t>(position, plat::CountMenuItems(into)));
    };
    if (before) {
      // Separators get command ids of their own so that removeFromMenus() can tell them from other
      // separators. With position 2 and both separators in a menu of five items, they become items
      // 3 and 5 and the row itself item 4.
      fSeparatorBefore = allocateCommandId();
      const plat::MenuItemIndex at = after0();
      throwIfOSError(plat::InsertMenuItemText(into, std::string(), at, plat::kMenuItemAttrSeparator, fSeparatorBefore));
      plat::ChangeMenuItemAttributes(into, plat::MenuItemIndex(at + 1), plat::kMenuItemAttrSeparator, 0);
      ++position;
    }
    if (fCommandId != 0) {
      throwIfOSError(plat::InsertMenuItemText(into, std::string(), after0(), 0, fCommandId));
      ++position;
    }
    if (fKind == kSubmenu && fOwnMenu) {
      // The -1 puts the menu into the menu list without showing it in the bar. It has to be in the
      // list for GetMenuHandle to find it by id.
      plat::InsertMenu(fOwnMenu, -1);
      plat::MenuRef holder = nullptr;
      plat::MenuItemIndex at = 0;
      if (FindCommand(fCommandId, holder, at)) {
        plat::SetMenuItemHierarchicalMenu(holder, at, fOwnMenu);
      }
    }
    if (after) {
      fSeparatorAfter = allocateCommandId();
      const plat::MenuItemIndex at = after0();
      throwIfOSError(plat::InsertMenuItemText(into, std::string(), at, plat::kMenuItemAttrSeparator, fSeparatorAfter));
      plat::ChangeMenuItemAttributes(into, plat::MenuItemIndex(at + 1), plat::kMenuItemAttrSeparator, 0);
    }
    plat::InvalMenuBar();
    return;
  }
  if (fKind == kPopUpMenu && fOwnMenu) {
    // A pop-up menu without a parent must be in the menu list too, since popUp() gets its handle
    // by id.
    plat::InsertMenu(fOwnMenu, -1);
  }
}

void MacOS_MenuWidget::enter() {
  fGState = new MacOS_MenuGState(this);
  // The first widget for a command id keeps it. fRegistered records who that is, so that a second
  // widget with the same id does not erase the entry when it is destroyed.
  if (fCommandId != 0 && !widgetOfCommand(fCommandId)) {
    Registry()[fCommandId] = this;
    fRegistered = true;
  }
  if (gInstances++ == 0) {
    // Kind 2 asks for a command's state and reaches scripts as "onDisplay"; kind 1 carries the
    // command out and becomes "onSelect".
    static const plat::EventTypeSpec kCommands[] = {{plat::kEventClassCommand, 1}, {plat::kEventClassCommand, 2}};
    plat::InstallEventHandler(plat::GetApplicationEventTarget(), &commandHandler, 2, kCommands, nullptr,
                              &gCommandHandler);
    // The system shows the Preferences item disabled until the application enables it.
    plat::EnableMenuCommand(nullptr, plat::kHICommandPreferences, true);
  }
  // Opening the menu that holds a command is its "onDisplay".
  if (fKind == kMenuCommand && fCommandId != 0) {
    plat::MenuRef holder = nullptr;
    plat::MenuItemIndex at = 0;
    if (FindCommand(fCommandId, holder, at)) {
      // The dispose event is watched as well because the handler goes away with the menu, and
      // fWatch would then refer to a handler that no longer exists.
      static const plat::EventTypeSpec kOpening[] = {{plat::kEventClassMenu, plat::kEventMenuEnableItems},
                                                     {plat::kEventClassMenu, plat::kEventMenuDispose}};
      if (plat::InstallEventHandler(plat::GetMenuEventTarget(holder), &menuHandler, 2, kOpening, this, &fWatch) == 0) {
        fWatched = holder;
      }
    }
  }
}

int32_t MacOS_MenuWidget::detachFromMenu() {
  // The handler has this widget as its data, so it must be gone before the widget is. fWatch is
  // already null when the menu was disposed of first.
  if (fWatch) {
    plat::RemoveEventHandler(fWatch);
    fWatch = nullptr;
    fWatched = nullptr;
  }
  removeFromMenus(ownsNativeControl());
  // DeleteMenu in removeFromMenus() only takes the menu out of the menu list; the menu itself is
  // released here. Clearing the pointer lets the destructor run after an earlier call.
  if (fOwnMenu) {
    plat::DisposeMenu(fOwnMenu);
    fOwnMenu = nullptr;
  }
  return 0;
}

MacOS_MenuWidget::~MacOS_MenuWidget() {
  detachFromMenu();
  // Without the flag, a second widget for the same command would remove the first one's entry.
  if (fRegistered) {
    Registry().erase(fCommandId);
  }
  delete fGState;
  if (--gInstances == 0) {
    if (gCommandHandler) {
      plat::RemoveEventHandler(gCommandHandler);
      gCommandHandler = nullptr;
    }
    Registry().clear();
  }
}

// Finding ---------------------------------------------------------------------------------------

bool MacOS_MenuWidget::findItem(plat::MenuRef& menu, plat::MenuItemIndex& index) {
  menu = nullptr;
  index = 0;
  if (fKind == kMenuBar || fKind == kMenuUnplaced) {
    return false;
  }
  // Index 0 stands for the menu itself, any other index for an item. A widget with a command id is
  // found as the item that carries it, so a submenu made by insertNew() is found as its item in
  // the parent.
  if (fCommandId == 0) {
    menu = plat::GetMenuHandle(fMenuId);
    return menu != nullptr;
  }
  return FindCommand(fCommandId, menu, index);
}

void MacOS_MenuWidget::requireItem(plat::MenuRef& menu, plat::MenuItemIndex& index) {
  if (!findItem(menu, index)) {
    throw RuntimeError(kErrItemNotFound);
  }
}

plat::MenuRef MacOS_MenuWidget::getMenuHandle() {
  if (fKind != kMenuInMenuBar && fKind != kSubmenu && fKind != kPopUpMenu) {
    throw RuntimeError(kErrItemNotFound);
  }
  // The handle is looked up by id on every call, so the result is null once the menu has left the
  // menu list.
  return plat::GetMenuHandle(fMenuId);
}

bool MacOS_MenuWidget::hasNativeControl() {
  if (fKind == kMenuBar || fKind == kPopUpMenu) {
    return true;
  }
  plat::MenuRef menu = nullptr;
  plat::MenuItemIndex index = 0;
  return findItem(menu, index);
}

// Properties ------------------------------------------------------------------------------------

void MacOS_MenuWidget::requireEnableTarget(plat::MenuRef& menu, plat::MenuItemIndex& index) {
  menu = nullptr;
  index = 0;
  // Index 0 makes the enable calls act on the whole menu instead of one item.
  if (fKind == kMenuInMenuBar) {
    menu = getMenuHandle();
    if (!menu) {
      throw RuntimeError(kErrItemNotFound);
    }
  } else {
    requireItem(menu, index);
  }
}

bool MacOS_MenuWidget::isEnabled() {
  // The test goes by the numbers of the kinds, so their order in the enumeration matters here and
  // in the title methods.
  if (fKind < kMenuInMenuBar || fKind > kMenuCommand) {
    return true;
  }
  plat::MenuRef menu = nullptr;
  plat::MenuItemIndex index = 0;
  requireEnableTarget(menu, index);
  return plat::IsMenuItemEnabled(menu, index);
}

void MacOS_MenuWidget::setEnabled(bool enabled) {
  if (fKind < kMenuInMenuBar || fKind > kMenuCommand) {
    return;
  }
  plat::MenuRef menu = nullptr;
  plat::MenuItemIndex index = 0;
  requireEnableTarget(menu, index);
  // The bar is marked for redrawing because a menu's title there also shows whether it is enabled.
  enabled ? plat::EnableMenuItem(menu, index) : plat::DisableMenuItem(menu, index);
  plat::InvalMenuBar();
}

String MacOS_MenuWidget::getTitle() {
  if (fKind < kMenuInMenuBar || fKind > kMenuCommand) {
    return String();
  }
  plat::MenuRef menu = nullptr;
  plat::MenuItemIndex index = 0;
  requireItem(menu, index);
  return String((index == 0 ? plat::GetMenuTitle(menu) : plat::GetMenuItemText(menu, index)).c_str());
}

void MacOS_MenuWidget::setTitle(const String& title) {
  if (fKind < kMenuInMenuBar || fKind > kMenuCommand) {
    return;
  }
  const std::string text = stripMnemonics(title).encode();
  plat::MenuRef menu = nullptr;
  plat::MenuItemIndex index = 0;
  requireItem(menu, index);
  if (index == 0) {
    plat::SetMenuTitle(menu, text);
  } else {
    plat::SetMenuItemText(menu, index, text);
  }
  // A submenu's title is its item's too.
  if (fKind == kSubmenu && fCommandId != 0) {
    plat::MenuRef holder = nullptr;
    plat::MenuItemIndex at = 0;
    if (FindCommand(fCommandId, holder, at)) {
      plat::SetMenuItemText(holder, at, text);
    }
  }
  plat::InvalMenuBar();
}

bool MacOS_MenuWidget::isChecked() {
  if (fKind != kMenuCommand) {
    return false;
  }
  plat::MenuRef menu = nullptr;
  plat::MenuItemIndex index = 0;
  requireItem(menu, index);
  // Any mark counts as checked, not only the check mark that setChecked() sets.
  return plat::GetItemMark(menu, index) != 0;
}

void MacOS_MenuWidget::setChecked(bool checked) {
  if (fKind != kMenuCommand) {
    return;
  }
  plat::MenuRef menu = nullptr;
  plat::MenuItemIndex index = 0;
  requireItem(menu, index);
  plat::SetItemMark(menu, index, checked ? plat::kMenuCheckMark : 0);
}

void MacOS_MenuWidget::setShortcut(const KeyState& keys) {
  plat::MenuRef menu = nullptr;
  plat::MenuItemIndex index = 0;
  requireItem(menu, index);
  if (keys.hasKey()) {
    // A character given directly wins; the key code is translated only when there is none.
    const int32_t character = keys.getCharCode() > 0 ? keys.getCharCode() : keyCodeToChar(keys.getKeyCode());
    plat::SetMenuItemCommandKey(menu, index, false, uint16_t(character));
    uint8_t modifiers = 0;
    modifiers |= keys.hasModifier(kModShift) ? plat::kMenuShiftModifier : 0;
    modifiers |= keys.hasModifier(kModOption) ? plat::kMenuOptionModifier : 0;
    modifiers |= keys.hasModifier(kModControl) ? plat::kMenuControlModifier : 0;
    // Menu items imply the Command key, so the bit is set when it is missing. Command+Shift sets
    // only the shift bit; Shift alone sets the shift bit and the no-command bit.
    modifiers |= keys.hasModifier(kModCommand) ? 0 : plat::kMenuNoCommandModifier;
    plat::SetMenuItemModifiers(menu, index, modifiers);
    plat::ChangeMenuItemAttributes(menu, index, kMenuItemAttrIncludeInCmdKeyMatching, 0);
  } else {
    plat::SetMenuItemCommandKey(menu, index, true, 0);
    plat::SetMenuItemModifiers(menu, index, plat::kMenuNoCommandModifier);
    plat::ChangeMenuItemAttributes(menu, index, 0, 0xFFFFFFFFu & ~uint32_t(plat::kMenuItemAttrSeparator));
  }
}

void MacOS_MenuWidget::notify(const String& eventName, const Array& arguments) {
  if (eventName == String("onSelect") || eventName == String("onDisplay")) {
    callScriptHandlerByName(eventName);
    return;
  }
  UIWidgetMenu::notify(eventName, arguments);
}

UIWidget* MacOS_MenuWidget::adoptExisting(ElementBase* element, const String& name) {
  String resolved;
  int32_t kind = 0;
  // An unknown name gives null instead of an exception. The constructor repeats the lookup by the
  // element's kind, so it can still throw when the name resolves to something of another kind.
  if (!resolveName(name, resolved, kind)) {
    return nullptr;
  }
  return new MacOS_MenuWidget(element, name);
}

int32_t MacOS_MenuWidget::getIndex() {
  if (fKind == kMenuBar || fKind == kPopUpMenu) {
    return 0;
  }
  if (fKind == kMenuInMenuBar) {
    const int32_t at = indexInMenuBar(fMenuId);
    // A menu that has been taken out of the bar has no index, so this is an error and not -1.
    if (at == 0) {
      throw RuntimeError(kErrNoObject);
    }
    return at - 1;
  }
  plat::MenuRef menu = nullptr;
  plat::MenuItemIndex index = 0;
  requireItem(menu, index);
  // Native items count from 1 and indexes here from 0, so item 3 has index 2.
  return int32_t(index) - 1;
}

bool MacOS_MenuWidget::isInMenu(const String& name) {
  plat::MenuRef menu = nullptr;
  plat::MenuItemIndex index = 0;
  // For a widget with a command id, menu is the menu that holds its item; for one without, it is
  // the widget's own menu.
  if (!findItem(menu, index)) {
    return false;
  }
  String resolved;
  plat::MenuID id = 0;
  int32_t kind = 0;
  return lookupMenu(name, resolved, id, kind) && plat::GetMenuID(menu) == id;
}

void MacOS_MenuWidget::popUp(int32_t x, int32_t y) {
  if (fKind != kPopUpMenu) {
    throw RuntimeError(kErrNoObject);
  }
  // The call takes the top coordinate before the left one, hence y before x.
  plat::PopUpMenuSelect(getMenuHandle(), int16_t(y), int16_t(x), 0);
}

void MacOS_MenuWidget::walk(Visitor visitor, bool postOrder, void* userData, bool& changed) {
  changed = false;
  if (fKind == kMenuCommand) {
    visitor(this, userData);
    return;
  }
  // In pre-order a visitor that returns false for the menu keeps its items from being visited.
  if (!postOrder && !visitor(this, userData)) {
    return;
  }
  plat::MenuRef menu = fKind == kMenuBar ? nullptr : plat::GetMenuHandle(fMenuId);
  bool skipLast = false;
  for (plat::MenuItemIndex i = 1; menu && i <= plat::CountMenuItems(menu);) {
    // Separators and items without a registered widget are passed over.
    MacOS_MenuWidget* item = widgetOfCommand(plat::GetMenuItemCommandID(menu, i));
    if (!item) {
      ++i;
      continue;
    }
    changed = false;
    const bool isMenu = item->fKind == kMenuInMenuBar || item->fKind == kSubmenu || item->fKind == kPopUpMenu;
    if (isMenu) {
      bool inner = false;
      item->walk(visitor, postOrder, userData, inner);
    } else if (!postOrder && !visitor(item, userData)) {
      return;
    }
    changed = false;
    if (postOrder && !isMenu) {
      if (!visitor(item, userData)) {
        return;
      }
      // If the visitor took the item out, the next one has moved up to index i, so i must not
      // advance. After item 2 of 4 is removed, the old item 3 is the new item 2.
      if (changed) {
        skipLast = skipLast || item == this;
        continue;
      }
    }
    ++i;
  }
  if (!skipLast && postOrder) {
    visitor(this, userData);
  }
}

void MacOS_MenuWidget::removeFromMenus(bool owned) {
  // Adopted menus and items belong to someone else and stay where they are.
  if (fKind == kMenuBar || !owned) {
    return;
  }
  plat::MenuRef menu = nullptr;
  plat::MenuItemIndex index = 0;
  if (!findItem(menu, index)) {
    return;
  }
  if (fKind == kMenuInMenuBar || fKind == kSubmenu || fKind == kPopUpMenu) {
    plat::DeleteMenu(fMenuId);
    fMenuId = 0;
    if (fKind == kSubmenu && fCommandId != 0) {
      plat::MenuRef holder = nullptr;
      plat::MenuItemIndex at = 0;
      if (FindCommand(fCommandId, holder, at)) {
        // The link is cut before the item is deleted, so that the submenu is not tied to it when
        // detachFromMenu() disposes of it. The separators stand in the parent, which is why menu
        // is set to holder for the loop below.
        plat::SetMenuItemHierarchicalMenu(holder, at, nullptr);
        plat::DeleteMenuItem(holder, at);
        menu = holder;
      }
    }
  } else if (fKind == kMenuCommand && fCommandId != plat::kHICommandQuit && fCommandId != plat::kHICommandPreferences) {
    plat::DeleteMenuItem(menu, index);
    // The About item's separator goes with it.
    if (fCommandId == kAboutCommand && plat::IsSeparator(menu, index)) {
      plat::DeleteMenuItem(menu, index);
    }
  }
  // The separators, by their ids in the same menu (searches by command id
  // pass separators over).
  for (uint32_t* separator : {&fSeparatorBefore, &fSeparatorAfter}) {
    // The loop ends at the first match, since deleting shifts the items behind it. The id is
    // cleared afterwards, so a second call does not search for it again.
    for (plat::MenuItemIndex i = 1; menu && *separator != 0 && i <= plat::CountMenuItems(menu); ++i) {
      if (plat::GetMenuItemCommandID(menu, i) == *separator) {
        plat::DeleteMenuItem(menu, i);
        break;
      }
    }
    *separator = 0;
  }
  plat::InvalMenuBar();
}

// Events ----------------------------------------------------------------------------------------

plat::OSStatus MacOS_MenuWidget::commandHandler(plat::EventHandlerCallRef, plat::EventRef event, void*) {
  plat::HICommand command;
  if (!event->GetParameter(plat::kEventParamDirectObject, command)) {
    // With the attributes cleared, the test below turns the event down, and the rest of command is
    // not read.
    command.attributes = 0;
  }
  uint32_t context = 0;
  event->GetParameter(kMenuContext, context);
  if (!(command.attributes & plat::kHICommandFromMenu) || (context & kMenuContextCommandIDSearch)) {
    return plat::eventNotHandledErr;
  }
  MacOS_MenuWidget* widget = widgetOfCommand(command.commandID);
  if (!widget) {
    return plat::eventNotHandledErr;
  }
  try {
    // Exceptions must not pass into the system's event dispatcher, so the script call is wrapped.
    // Only a result of 0 counts as handled; otherwise the event goes on to the next handler.
    const String name(event->Kind() == 2 ? "onDisplay" : "onSelect");
    return widget->callScriptHandlerByName(name) == 0 ? 0 : plat::eventNotHandledErr;
  } catch (...) {
    return plat::eventNotHandledErr;
  }
}

plat::OSStatus MacOS_MenuWidget::menuHandler(plat::EventHandlerCallRef, plat::EventRef event, void* data) {
  auto* self = static_cast<MacOS_MenuWidget*>(data);
  if (event->Kind() == plat::kEventMenuDispose) {
    // The handler disappears with its menu, so it is only forgotten here, not removed.
    self->fWatch = nullptr;
    self->fWatched = nullptr;
    return plat::eventNotHandledErr;
  }
  uint32_t forKey = 0;
  // The same event is sent when a key press is matched against the menu's shortcuts. forKey is
  // then nonzero and the menu does not open, so no "onDisplay" is due.
  event->GetParameter(plat::kEventParamEnableMenuForKeyEvent, forKey);
  if (event->Kind() == plat::kEventMenuEnableItems && forKey == 0) {
    try {
      self->callScriptHandlerByName(String("onDisplay"));
    } catch (...) {
    }
  }
  // Every path reports the event as not handled. Each command in a menu installs its own handler
  // on that menu, and a handled event would not reach the others.
  return plat::eventNotHandledErr;
}

} // namespace Wendlin

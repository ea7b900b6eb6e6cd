//===- platform/menu/PlatMenu.cpp - Menus over QMenu ----------------------===//
#include "platform/menu/PlatMenu.h"

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "platform/loop/PlatEvent.h"
#include "platform/menu/PlatMenuBarInternal.h"
#include "platform/menu/PlatMenuTesting.h"
#include "platform/text/PlatFont.h"
#include "platform/text/PlatShownText.h"
#include "platform/theme/PlatIconsInternal.h"

namespace plat {

// The item the next menu chooses, which the tests set (PlatMenuTesting.cpp);
// -1: none.
int gChooseNext = -1;

// A plain value with no destructor: erasing or overwriting a record releases nothing. Code that
// removes one must call DropIcon first, and a copy of a record that holds an icon would share a
// single counted reference.
struct MenuItemRecord {
  std::string text;
  // Read by drawing, command search and key matching; ChangeMenuItemAttributes keeps it in step
  // with the separator bit of attributes when that bit is named.
  bool separator = false;
  uint32_t commandID = 0;
  uint32_t attributes = 0;
  uint16_t character = 0;
  uint16_t virtualKey = 0;
  uint16_t glyph = 0;
  uint8_t modifiers = 0;
  uint16_t mark = 0;
  bool enabled = true;
  uint8_t style = 0;
  uint32_t iconType = 0;
  void* icon = nullptr;
  // Not owned: DisposeMenu of the submenu clears this pointer in every menu listed in gAll.
  MenuRef submenu = nullptr;
};

// MenuRef is a bare pointer to this record, so a menu disposed during an event leaves stale
// pointers in callers. Code that goes on after sending an event asks IsLive before it touches the
// record again.
struct Menu {
  MenuID id = 0;
  std::string title;
  bool enabled = true;
  std::vector<MenuItemRecord> items;
  EventTargetRef target = nullptr;
  int16_t fontFamily = 0; // with fontSize 0: the desktop's menu font
  uint16_t fontSize = 0;
  // A QPointer, so it turns null by itself when the Qt menu is destroyed.
  QPointer<QMenu> shown; // while a Qt menu shows this record
  int16_t width = 0;     // set ones; 0: the items'
  int16_t height = 0;
};

namespace {

/// The item's reference to its icon.
void DropIcon(MenuItemRecord& item) {
  // The type alone decides, because SetMenuItemIconHandle stores type 0 whenever the icon is null.
  // Resetting both fields afterwards makes a second call harmless.
  if (item.iconType == kMenuIconRefType)
    ReleaseIconRef(static_cast<IconRef>(item.icon));
  item.icon = nullptr;
  item.iconType = 0;
}

QIcon QtIcon(const MenuItemRecord& item) {
  // Icons of other types are kept on the record but give a null QIcon, which AddItems leaves out.
  if (item.iconType != kMenuIconRefType || item.icon == nullptr)
    return QIcon();
  return QtIconOf(*static_cast<const IconRecord*>(item.icon));
}

// The bar's menus from left to right. InsertMenu keeps a menu in at most one of gBar and
// gHierarchical, and once there.
std::vector<MenuRef> gBar;
std::vector<MenuRef> gHierarchical;
// Every menu from NewMenu that is not yet disposed, installed or not; IsLive looks pointers up
// here.
std::vector<MenuRef> gAll;
uint32_t gBarChanges = 0;
std::string gAppName = "Kelvra";
// The choice of the running pop-up, as (menu ID << 16) | item. SendCommand writes it and
// PopUpMenuSelect reads it once the menu has closed.
int32_t gPopUpResult = 0;

// The application menu's system part.
MenuRef SystemItems() {
  // Built on first use and kept for the whole run. It is absent from gAll and has no event target,
  // so IsLive names it separately and Send does nothing for it: hovering over "Quit" sends no
  // target-item event.
  static MenuRef items = [] {
    auto* m = new Menu;
    m->id = 0;
    MenuItemRecord pref;
    pref.text = "Preferences\u2026";
    pref.commandID = kHICommandPreferences;
    pref.character = 'K';
    MenuItemRecord sep;
    sep.separator = true;
    sep.enabled = false;
    MenuItemRecord quit;
    quit.text = "Quit";
    quit.commandID = kHICommandQuit;
    quit.character = 'Q';
    m->items = {pref, sep, quit};
    return m;
  }();
  return items;
}

/// Whether the menu still exists: a handler may dispose a menu while it
/// shows.
bool IsLive(MenuRef menu) {
  // Compares addresses without following the pointer, so it may be asked about a menu that has
  // already been freed.
  return menu != nullptr &&
         (menu == SystemItems() || std::find(gAll.begin(), gAll.end(), menu) != gAll.end());
}

// Turns an index counted from 1 into a record: with three items, 1 to 3 give items[0] to items[2],
// while 0 and 4 give null. The pointer goes into the vector, so inserting or deleting items makes
// it invalid.
MenuItemRecord* MenuItem(MenuRef menu, MenuItemIndex item) {
  if (menu == nullptr || item == 0 || item > menu->items.size())
    return nullptr;
  return &menu->items[item - 1];
}

} // namespace

// False also under a QCoreApplication or QGuiApplication, where creating a QMenu or QMenuBar would
// abort the program. Everything that makes a widget asks this first.
bool HaveWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

namespace {

// Sends one menu event to the menu's own target. Both item and forKey are used for just one kind
// each; other kinds carry the menu ID alone. A menu that is gone or has no target is skipped, so
// callers may send after a handler has disposed it.
void Send(MenuRef menu, uint32_t kind, uint32_t item = 0, bool forKey = false) {
  if (!IsLive(menu) || menu->target == nullptr)
    return;
  Event e(kEventClassMenu, kind, GetCurrentEventTime());
  // Through uint16_t first, so a negative ID isn't sign-extended: -1 arrives as 65535.
  e.SetParameter(kEventParamMenuID, uint32_t(uint16_t(menu->id)));
  if (kind == kEventMenuEnableItems)
    e.SetParameter(kEventParamEnableMenuForKeyEvent, uint32_t(forKey ? 1 : 0));
  if (kind == kEventMenuTargetItem)
    e.SetParameter(kEventParamMenuItemIndex, item);
  try {
    SendEventToEventTarget(&e, menu->target);
  } catch (...) {
    // A handler's failure stays out of Qt; the menu goes on.
  }
}

// Reports a chosen item to the application target, both for Qt's triggered signal and for a system
// key. The index was fixed when the Qt menu was filled, so it is looked up again here and dropped
// if the menu or item has gone.
void SendCommand(MenuRef menu, MenuItemIndex index) {
  const MenuItemRecord* item = IsLive(menu) ? MenuItem(menu, index) : nullptr;
  if (item == nullptr)
    return;
  // Set before the event goes out, since a handler may open another pop-up, which saves and
  // restores this value. Menu 5, item 3 gives (5 << 16) | 3 = 327683.
  gPopUpResult = (int32_t(uint16_t(menu->id)) << 16) | index;
  Event e(kEventClassCommand, kEventCommandProcess, GetCurrentEventTime());
  HICommand command;
  command.attributes = kHICommandFromMenu;
  command.commandID = item->commandID;
  command.menu = menu;
  command.menuItemIndex = index;
  e.SetParameter(kEventParamDirectObject, command);
  e.SetParameter(kEventParamKeyModifiers, GetCurrentKeyModifiers());
  try {
    SendEventToEventTarget(&e, GetApplicationEventTarget());
  } catch (...) {
  }
}

// Function, editing and arrow keys by their Mac virtual key codes. 0 means no match, and
// ShortcutText then shows no shortcut.
int QtKeyOfVirtualKey(uint16_t vk) {
  switch (vk) {
  case 122: return Qt::Key_F1;
  case 120: return Qt::Key_F2;
  case 99: return Qt::Key_F3;
  case 118: return Qt::Key_F4;
  case 96: return Qt::Key_F5;
  case 97: return Qt::Key_F6;
  case 98: return Qt::Key_F7;
  case 100: return Qt::Key_F8;
  case 101: return Qt::Key_F9;
  case 109: return Qt::Key_F10;
  case 103: return Qt::Key_F11;
  case 111: return Qt::Key_F12;
  case 105: return Qt::Key_F13;
  case 107: return Qt::Key_F14;
  case 113: return Qt::Key_F15;
  case 49: return Qt::Key_Space;
  case 51: return Qt::Key_Backspace;
  case 48: return Qt::Key_Tab;
  case 36: return Qt::Key_Return;
  case 53: return Qt::Key_Escape;
  case 114: return Qt::Key_Help;
  case 117: return Qt::Key_Delete;
  case 115: return Qt::Key_Home;
  case 119: return Qt::Key_End;
  case 116: return Qt::Key_PageUp;
  case 121: return Qt::Key_PageDown;
  case 123: return Qt::Key_Left;
  case 124: return Qt::Key_Right;
  case 126: return Qt::Key_Up;
  case 125: return Qt::Key_Down;
  case 71: return Qt::Key_Clear;
  case 76: return Qt::Key_Enter;
  default: return 0;
  }
}

// Builds display text and registers nothing with Qt. With the virtual-key attribute the character
// is ignored; otherwise it must be printable ASCII above the space. Character 'n' with modifiers 2
// (Option) becomes N with Control and Alt, shown as "Ctrl+Alt+N".
std::string ShortcutText(const MenuItemRecord& item) {
  int key = 0;
  if (item.attributes & kMenuItemAttrUseVirtualKey)
    key = QtKeyOfVirtualKey(item.virtualKey);
  else if (item.character > 32 && item.character < 127)
    key = QChar(item.character).toUpper().unicode();
  if (key == 0)
    return {};
  int mods = 0;
  // The Command bit is inverted: it is meant unless the mask says otherwise, so modifiers 0 gives
  // Ctrl.
  if (!(item.modifiers & kMenuNoCommandModifier))
    mods |= Qt::ControlModifier;
  if (item.modifiers & kMenuOptionModifier)
    mods |= Qt::AltModifier;
  if (item.modifiers & kMenuControlModifier)
    mods |= Qt::MetaModifier;
  if (item.modifiers & kMenuShiftModifier)
    mods |= Qt::ShiftModifier;
  return QKeySequence(key | mods).toString(QKeySequence::PortableText).toStdString();
}

// The title "\x14" is a marker for the application menu and is replaced by the program's name at
// each call, so a new name shows at the next rebuild.
QString TitleOf(MenuRef menu) {
  text::NoteShownText(menu->title);
  if (menu->title == "\x14")
    return QString::fromStdString(gAppName);
  return QString::fromStdString(menu->title);
}

void ChooseIfAsked(QMenu* qmenu);

// Runs from aboutToShow, before the menu appears. The handlers are told first and the Qt menu is
// filled afterwards, so items they enable, rename or add are already right in what is shown.
// Submenus pass top as false, because tracking begins once for the whole chain.
void Prepare(QMenu* qmenu, MenuRef menu, bool top) {
  if (top)
    Send(menu, kEventMenuBeginTracking);
  Send(menu, kEventMenuEnableItems, 0, false);
  Send(menu, kEventMenuOpening);
  if (!IsLive(menu)) { // disposed by a handler: nothing left to show
    qmenu->clear();
    // Queued because Qt is still in the middle of showing the menu; closing it from within
    // aboutToShow would come too early.
    QMetaObject::invokeMethod(qmenu, &QMenu::close, Qt::QueuedConnection);
    return;
  }
  MenuFill(qmenu, menu);
  ChooseIfAsked(qmenu);
}

// Adds one Qt action per record, in order. The actions capture the menu and the item's index, not
// the record's address, because the vector may move its records while the menu is open.
void AddItems(QMenu* qmenu, MenuRef menu, MenuRef commandsOf) {
  for (size_t i = 0; i < menu->items.size(); ++i) {
    const MenuItemRecord& item = menu->items[i];
    if (item.separator) {
      qmenu->addSeparator();
      continue;
    }
    text::NoteShownText(item.text);
    QString text = QString::fromStdString(item.text);
    const std::string shortcut = ShortcutText(item);
    if (!shortcut.empty())
      text += QLatin1Char('\t') + QString::fromStdString(shortcut);
    QAction* action = nullptr;
    if (item.submenu != nullptr) {
      auto* sub = new QMenu(text, qmenu);
      MenuRef subRecord = item.submenu;
      // Filled by its own aboutToShow through Prepare, so a submenu's events are sent when it
      // opens and not when its parent does.
      subRecord->shown = sub;
      QObject::connect(sub, &QMenu::aboutToShow, sub,
                       [sub, subRecord] { Prepare(sub, subRecord, false); });
      QObject::connect(sub, &QMenu::aboutToHide, sub,
                       [subRecord] { Send(subRecord, kEventMenuClosed); });
      action = qmenu->addMenu(sub);
      sub->addAction(QString()); // lets the submenu open; filled when it shows
    } else {
      action = qmenu->addAction(text);
      // Separators count too: the item after a separator at index 2 has index 3.
      const MenuItemIndex index = MenuItemIndex(i + 1);
      MenuRef owner = commandsOf;
      QObject::connect(action, &QAction::triggered, qmenu,
                       [owner, index] { SendCommand(owner, index); });
      QObject::connect(action, &QAction::hovered, qmenu,
                       [owner, index] { Send(owner, kEventMenuTargetItem, index); });
    }
    // A disabled menu greys all its items while each keeps its own flag, so enabling the menu
    // again brings back the earlier mix.
    action->setEnabled(item.enabled && menu->enabled);
    if (const QIcon icon = QtIcon(item); !icon.isNull())
      action->setIcon(icon);
    // Any nonzero mark shows as Qt's check; the mark's own character isn't drawn.
    if (item.mark != 0) {
      action->setCheckable(true);
      action->setChecked(true);
    }
    if (item.style & 1) {
      QFont f = action->font();
      f.setBold(true);
      action->setFont(f);
    }
    // Lets ChooseIfAsked find an action by item index. Separators lack the property and read as 0,
    // which no choice above 0 can match.
    action->setProperty("platItemIndex", int(i + 1));
  }
}

/// The menu's own font, or the desktop's when it has none.
QFont FontOf(MenuRef menu) {
  QFont font = QApplication::font("QMenu");
  if (menu->fontFamily == 0 && menu->fontSize == 0)
    return font;
  if (menu->fontFamily != 0) {
    const std::string name = FMGetFontFamilyName(menu->fontFamily);
    // An unknown family keeps the desktop's family, and a size of 0 below keeps its size, so
    // either can be set alone.
    if (!name.empty())
      font.setFamilies({QString::fromStdString(name)});
  }
  if (menu->fontSize > 0)
    font.setPixelSize(menu->fontSize);
  return font;
}

} // namespace

// Rebuilds the Qt menu from the record without sending events. Prepare calls it after the handlers
// have run; GetMenuWidth and GetMenuHeight call it directly just to measure.
void MenuFill(QMenu* qmenu, MenuRef menu) {
  qmenu->clear();
  qmenu->setFont(FontOf(menu));
  // A submenu shows as its parent's item, whose text stays the item's own:
  // only a menu of its own (the bar's, a context menu) takes its title.
  if (qobject_cast<QMenu*>(qmenu->parent()) == nullptr)
    qmenu->setTitle(TitleOf(menu));
  AddItems(qmenu, menu, menu);
  // The system items follow the menu's own and send commands under their own record, so their
  // indexes start again at 1. The separator is left out when there is nothing above it.
  if (menu->title == "\x14") {
    if (!menu->items.empty())
      qmenu->addSeparator();
    AddItems(qmenu, SystemItems(), SystemItems());
  }
}

namespace {

void ChooseIfAsked(QMenu* qmenu) {
  if (gChooseNext >= 0) {
    const int choice = gChooseNext;
    // Cleared before anything runs, so the request serves one menu and doesn't also drive a
    // submenu or a later pop-up.
    gChooseNext = -1;
    QPointer<QMenu> guard(qmenu);
    // Put off to the event loop because this runs inside aboutToShow: the menu must be up before
    // an action is triggered and the menu closed. Choice 0 closes it with nothing chosen.
    QTimer::singleShot(0, qmenu, [guard, choice] {
      if (!guard)
        return;
      if (choice > 0)
        for (QAction* a : guard->actions())
          if (a->property("platItemIndex").toInt() == choice && a->isEnabled()) {
            a->trigger();
            break;
          }
      guard->close();
    });
  }
}

void RemoveFrom(std::vector<MenuRef>& list, MenuRef menu) {
  list.erase(std::remove(list.begin(), list.end(), menu), list.end());
}

// The bar along the top of document windows ---------------------------------------------
//
// One QMenuBar, never shown itself, holds a title per installed menu; the
// windows paint it into their bar strip, and MenuSelect opens the menu of a
// title below it as PopUpMenuSelect does. Rebuilt by InvalMenuBar.

QMenuBar* BarWidget() {
  // Outlives each call but is made again if Qt has destroyed it. All callers check HaveWidgets
  // first or, like PaintBar, are reached through painting.
  static QPointer<QMenuBar> bar;
  if (bar == nullptr) {
    bar = new QMenuBar;
    // Keeps the bar out of a desktop's global menu, since its size, rendering and title positions
    // are read from the widget here.
    bar->setNativeMenuBar(false);
  }
  return bar;
}

int32_t gBarHeight = 0;
/// The menu whose title is open in the bar; -1 for none.
int32_t gOpenTitle = -1;
// Set while a key equivalent's command is sent.
bool gKeyCommand = false;

void PaintBar(QPainter& painter, const QRect& strip) {
  QMenuBar* bar = BarWidget();
  // Lays the titles out for this window's width; without it the titles would be drawn as laid out
  // for the window last measured.
  bar->resize(strip.size());
  bar->render(&painter, strip.topLeft(), QRegion(),
              QWidget::DrawWindowBackground | QWidget::DrawChildren);
  // The open menu's title is highlighted while it shows.
  for (QAction* title : bar->actions())
    if (gOpenTitle >= 0 && title->data().toInt() == gOpenTitle) {
      QColor tint = bar->palette().color(QPalette::Highlight);
      tint.setAlpha(96);
      painter.fillRect(bar->actionGeometry(title).translated(strip.topLeft()), tint);
    }
}

MenuBarHost gHost;
MenuBarWindows gWindows;

// Publishes the bar's height and painter in gHost, then tells the window layer if it has
// registered a callback. Until then the new state waits in gHost for CurrentMenuBar.
void RepaintBar() {
  gHost = MenuBarHost{gBarHeight, PaintBar};
  if (gWindows.changed != nullptr)
    gWindows.changed(gHost);
}

void RebuildBar() {
  if (!HaveWidgets())
    return;
  QMenuBar* bar = BarWidget();
  bar->clear();
  for (MenuRef menu : gBar) {
    QAction* title = bar->addAction(TitleOf(menu));
    // The title carries the ID rather than the record's pointer, which could go stale before the
    // next rebuild; MenuSelect finds the menu again by this ID.
    title->setData(int(menu->id));
    title->setEnabled(menu->enabled);
  }
  // An empty bar gets height 0, so no strip is shown.
  gBarHeight = gBar.empty() ? 0 : bar->sizeHint().height();
  RepaintBar();
}

} // namespace

// Menus -----------------------------------------------------------------------------

MenuRef NewMenu(MenuID id, const std::string& title) {
  // The record is owned by the caller until DisposeMenu; it appears nowhere until InsertMenu or a
  // pop-up uses it.
  auto* m = new Menu;
  m->id = id;
  m->title = title;
  m->target = NewEventTarget();
  gAll.push_back(m);
  return m;
}

void DisposeMenu(MenuRef menu) {
  if (menu == nullptr)
    return;
  // Sent first, while the menu is still in gAll and its target exists; once it is out of the list
  // Send would drop the event.
  Send(menu, kEventMenuDispose);
  // Noted before the removals below, after which it could no longer be told whether the bar needs
  // rebuilding.
  const bool shown = std::find(gBar.begin(), gBar.end(), menu) != gBar.end();
  RemoveFrom(gBar, menu);
  RemoveFrom(gHierarchical, menu);
  RemoveFrom(gAll, menu);
  for (MenuRef other : gAll)
    for (MenuItemRecord& item : other->items)
      if (item.submenu == menu)
        item.submenu = nullptr;
  if (menu->target != nullptr)
    DisposeEventTarget(menu->target);
  for (MenuItemRecord& item : menu->items)
    DropIcon(item);
  delete menu;
  if (shown)
    RebuildBar(); // the windows never show a title of a menu that is gone
}

MenuID GetMenuID(MenuRef menu) { return menu ? menu->id : 0; }
EventTargetRef GetMenuEventTarget(MenuRef menu) { return menu ? menu->target : nullptr; }

void SetMenuTitle(MenuRef menu, const std::string& title) {
  if (menu)
    menu->title = title;
}

std::string GetMenuTitle(MenuRef menu) { return menu ? menu->title : std::string(); }

// Only stores the choice, which takes effect the next time the menu is filled. A negative family
// is refused and changes nothing.
OSStatus SetMenuFont(MenuRef menu, int16_t family, uint16_t size) {
  if (menu == nullptr || family < 0)
    return paramErr;
  menu->fontFamily = family;
  menu->fontSize = size;
  return noErr;
}

OSStatus GetMenuFont(MenuRef menu, int16_t* family, uint16_t* size) {
  if (menu == nullptr)
    return paramErr;
  if (family != nullptr)
    *family = menu->fontFamily;
  if (size != nullptr)
    *size = menu->fontSize;
  return noErr;
}

// Items ------------------------------------------------------------------------------

OSStatus InsertMenuItemText(MenuRef menu, const std::string& text, MenuItemIndex afterItem,
                            uint32_t attributes, uint32_t commandID) {
  if (menu == nullptr)
    return paramErr;
  MenuItemRecord item;
  item.text = text;
  item.attributes = attributes;
  item.commandID = commandID;
  // An afterItem past the end appends: with three items, 10 gives position 3, and 0 gives the top.
  const size_t at = std::min<size_t>(afterItem, menu->items.size());
  menu->items.insert(menu->items.begin() + long(at), item);
  return noErr;
}

OSStatus InsertMenuItem(MenuRef menu, const std::string& text, MenuItemIndex afterItem) {
  if (menu == nullptr)
    return paramErr;
  // Only the first two characters count; whatever follows "(-" is dropped along with any command.
  if (text.rfind("(-", 0) == 0) {
    MenuItemRecord item;
    item.separator = true;
    item.enabled = false;
    const size_t at = std::min<size_t>(afterItem, menu->items.size());
    menu->items.insert(menu->items.begin() + long(at), item);
    return noErr;
  }
  return InsertMenuItemText(menu, text, afterItem, 0, 0);
}

void DeleteMenuItem(MenuRef menu, MenuItemIndex item) {
  if (MenuItemRecord* r = MenuItem(menu, item)) {
    // Must come before the erase, which would lose the icon's reference. Later items then move
    // down by one index.
    DropIcon(*r);
    menu->items.erase(menu->items.begin() + (item - 1));
  }
}

uint16_t CountMenuItems(MenuRef menu) { return menu ? uint16_t(menu->items.size()) : 0; }

void EnableMenuItem(MenuRef menu, MenuItemIndex item) {
  if (menu != nullptr && item == 0)
    menu->enabled = true;
  else if (MenuItemRecord* r = MenuItem(menu, item))
    r->enabled = true;
}

void DisableMenuItem(MenuRef menu, MenuItemIndex item) {
  if (menu != nullptr && item == 0)
    menu->enabled = false;
  else if (MenuItemRecord* r = MenuItem(menu, item))
    r->enabled = false;
}

// Answers the item's own flag, which may be true in a disabled menu; index 0 has to be asked as
// well to know whether the item can be chosen.
bool IsMenuItemEnabled(MenuRef menu, MenuItemIndex item) {
  if (menu != nullptr && item == 0)
    return menu->enabled;
  const MenuItemRecord* r = MenuItem(menu, item);
  return r != nullptr && r->enabled;
}

void EnableMenuCommand(MenuRef menu, uint32_t commandID, bool enabled) {
  MenuRef found = nullptr;
  MenuItemIndex index = 0;
  // Asks for the first match, the second and so on until none is left. Changing the enabled flag
  // doesn't affect the search, so the count stays in step.
  for (uint32_t n = 1; GetIndMenuItemWithCommandID(menu, commandID, n, &found, &index) == noErr;
       ++n)
    MenuItem(found, index)->enabled = enabled;
}

bool IsSeparator(MenuRef menu, MenuItemIndex item) {
  const MenuItemRecord* r = MenuItem(menu, item);
  return r != nullptr && r->separator;
}

// Makes a setter and getter pair for one field. A null menu or an index out of range makes the
// setter do nothing and the getter answer zero or null.
#define PLAT_MENU_ITEM_FIELD(Setter, Getter, Type, field)                                          \
  void Setter(MenuRef menu, MenuItemIndex item, Type value) {                                      \
    if (MenuItemRecord* r = MenuItem(menu, item))                                                      \
      r->field = value;                                                                            \
  }                                                                                                \
  Type Getter(MenuRef menu, MenuItemIndex item) {                                                  \
    const MenuItemRecord* r = MenuItem(menu, item);                                                    \
    return r ? r->field : Type{};                                                                  \
  }

PLAT_MENU_ITEM_FIELD(SetItemMark, GetItemMark, uint16_t, mark)
PLAT_MENU_ITEM_FIELD(SetItemStyle, GetItemStyle, uint8_t, style)
PLAT_MENU_ITEM_FIELD(SetMenuItemKeyGlyph, GetMenuItemKeyGlyph, uint16_t, glyph)
PLAT_MENU_ITEM_FIELD(SetMenuItemModifiers, GetMenuItemModifiers, uint8_t, modifiers)
PLAT_MENU_ITEM_FIELD(SetMenuItemHierarchicalMenu, GetMenuItemHierarchicalMenu, MenuRef, submenu)
#undef PLAT_MENU_ITEM_FIELD

void SetMenuItemText(MenuRef menu, MenuItemIndex item, const std::string& text) {
  if (MenuItemRecord* r = MenuItem(menu, item))
    r->text = text;
}

std::string GetMenuItemText(MenuRef menu, MenuItemIndex item) {
  const MenuItemRecord* r = MenuItem(menu, item);
  return r ? r->text : std::string();
}

uint32_t GetMenuItemCommandID(MenuRef menu, MenuItemIndex item) {
  const MenuItemRecord* r = MenuItem(menu, item);
  return r ? r->commandID : 0;
}

OSStatus ChangeMenuItemAttributes(MenuRef menu, MenuItemIndex item, uint32_t set, uint32_t clear) {
  MenuItemRecord* r = MenuItem(menu, item);
  if (r == nullptr)
    return menuItemNotFoundErr;
  // Clears first and sets second, so a bit named in both ends up set: 1024 with set 256 and clear
  // 1024 becomes 256.
  r->attributes = (r->attributes & ~clear) | set;
  if ((set | clear) & kMenuItemAttrSeparator) {
    r->separator = (r->attributes & kMenuItemAttrSeparator) != 0;
    if (r->separator)
      r->enabled = false;
  }
  return noErr;
}

uint32_t GetMenuItemAttributes(MenuRef menu, MenuItemIndex item) {
  const MenuItemRecord* r = MenuItem(menu, item);
  return r ? r->attributes : 0;
}

void SetMenuItemCommandKey(MenuRef menu, MenuItemIndex item, bool virtualKey, uint16_t key) {
  if (MenuItemRecord* r = MenuItem(menu, item))
    (virtualKey ? r->virtualKey : r->character) = key;
}

uint16_t GetMenuItemCommandKey(MenuRef menu, MenuItemIndex item, bool virtualKey) {
  const MenuItemRecord* r = MenuItem(menu, item);
  return r ? (virtualKey ? r->virtualKey : r->character) : 0;
}

void SetMenuItemIconHandle(MenuRef menu, MenuItemIndex item, uint32_t type, void* icon) {
  if (MenuItemRecord* r = MenuItem(menu, item)) {
    if (type == kMenuIconRefType)
      AcquireIconRef(static_cast<IconRef>(icon));
    DropIcon(*r);
    r->iconType = icon != nullptr ? type : 0;
    r->icon = icon;
  }
}

void* GetMenuItemIconHandle(MenuRef menu, MenuItemIndex item) {
  const MenuItemRecord* r = MenuItem(menu, item);
  return r ? r->icon : nullptr;
}

std::string GetMenuItemShortcutText(MenuRef menu, MenuItemIndex item) {
  const MenuItemRecord* r = MenuItem(menu, item);
  return r ? ShortcutText(*r) : std::string();
}

// Counts matches in list order: the given menu alone, without its submenus, or for null the bar,
// then the hierarchical menus, then the system items. The outputs are left untouched when nothing
// is found, and n of 0 finds nothing.
OSStatus GetIndMenuItemWithCommandID(MenuRef menu, uint32_t commandID, uint32_t n, MenuRef* outMenu,
                                     MenuItemIndex* outIndex) {
  std::vector<MenuRef> menus;
  if (menu != nullptr) {
    menus.push_back(menu);
  } else {
    menus = gBar;
    menus.insert(menus.end(), gHierarchical.begin(), gHierarchical.end());
    menus.push_back(SystemItems());
  }
  uint32_t seen = 0;
  for (MenuRef m : menus)
    for (size_t i = 0; i < m->items.size(); ++i)
      if (!m->items[i].separator && m->items[i].commandID == commandID && ++seen == n) {
        if (outMenu)
          *outMenu = m;
        if (outIndex)
          *outIndex = MenuItemIndex(i + 1);
        return noErr;
      }
  return menuItemNotFoundErr;
}

// Key equivalents ------------------------------------------------------------------------

namespace {
MenuKeyProc gKeyProc = nullptr;
void* gKeyData = nullptr;

/// The virtual key of a command character (letters and digits).
int VirtualKeyOfCharacter(uint16_t c) {
  // Folds lower case, so 'q' and 'Q' both give 12. "None" is -1 here because 0 is the code of A.
  if (c >= 'a' && c <= 'z')
    c = uint16_t(c - 'a' + 'A');
  switch (c) {
  case 'A': return 0;
  case 'S': return 1;
  case 'D': return 2;
  case 'F': return 3;
  case 'H': return 4;
  case 'G': return 5;
  case 'Z': return 6;
  case 'X': return 7;
  case 'C': return 8;
  case 'V': return 9;
  case 'B': return 11;
  case 'Q': return 12;
  case 'W': return 13;
  case 'E': return 14;
  case 'R': return 15;
  case 'Y': return 16;
  case 'T': return 17;
  case 'O': return 31;
  case 'U': return 32;
  case 'I': return 34;
  case 'P': return 35;
  case 'L': return 37;
  case 'J': return 38;
  case 'K': return 40;
  case 'N': return 45;
  case 'M': return 46;
  case '1': return 18;
  case '2': return 19;
  case '3': return 20;
  case '4': return 21;
  case '5': return 23;
  case '6': return 22;
  case '7': return 26;
  case '8': return 28;
  case '9': return 25;
  case '0': return 29;
  default: return -1;
  }
}

/// The system items of the application menu take their own keys, as the
/// system matched them: the key and exactly the item's modifiers.
bool MatchSystemKey(EventRef keyDown) {
  // The system items belong to the application menu, so their keys work only while that menu is
  // installed and enabled.
  const bool haveAppMenu = std::any_of(gBar.begin(), gBar.end(),
                                       [](MenuRef m) { return m->title == "\x14" && m->enabled; });
  if (!haveAppMenu)
    return false;
  uint32_t code = 0, mods = 0;
  if (!keyDown->GetParameter(kEventParamKeyCode, code))
    return false;
  keyDown->GetParameter(kEventParamKeyModifiers, mods);
  MenuRef system = SystemItems();
  for (size_t i = 0; i < system->items.size(); ++i) {
    const MenuItemRecord& item = system->items[i];
    if (item.separator || !item.enabled)
      continue;
    const int key = (item.attributes & kMenuItemAttrUseVirtualKey)
                        ? int(item.virtualKey)
                        : (item.character != 0 ? VirtualKeyOfCharacter(item.character) : -1);
    if (key < 0 || uint32_t(key) != code)
      continue;
    uint32_t want = 0;
    if (!(item.modifiers & kMenuNoCommandModifier))
      want |= cmdKey;
    if (item.modifiers & kMenuShiftModifier)
      want |= shiftKey;
    if (item.modifiers & kMenuOptionModifier)
      want |= optionKey;
    if (item.modifiers & kMenuControlModifier)
      want |= controlKey;
    // The other modifier bits, such as Caps Lock, are masked out. "Quit" has character 'Q' and
    // modifiers 0, so it wants code 12 with Command alone; Command-Shift-Q doesn't match.
    if ((mods & (cmdKey | shiftKey | optionKey | controlKey)) != want)
      continue;
    // Tells MenuChoiceRoute, for the length of the call, that a key chose this command.
    gKeyCommand = true;
    SendCommand(system, MenuItemIndex(i + 1));
    gKeyCommand = false;
    return true;
  }
  return false;
}
} // namespace

void SetMenuKeyProc(MenuKeyProc proc, void* userData) {
  gKeyProc = proc;
  // With no matcher the data is cleared too, so IsMenuKeyProc(nullptr, nullptr) is true exactly
  // when none is installed.
  gKeyData = proc != nullptr ? userData : nullptr;
}

bool IsMenuKeyProc(MenuKeyProc proc, void* userData) {
  return gKeyProc == proc && gKeyData == userData;
}

// The program's matcher goes first and the system items get the key only if it declines, so the
// program can take over Ctrl+Q.
bool OfferKeyToMenus(EventRef keyDown) {
  if (keyDown == nullptr || keyDown->Class() != kEventClassKeyboard ||
      keyDown->Kind() != kEventRawKeyDown)
    return false;
  if (gKeyProc == nullptr)
    return MatchSystemKey(keyDown);
  try {
    if (gKeyProc(keyDown, gKeyData))
      return true;
  } catch (...) {
    return true;
  }
  return MatchSystemKey(keyDown);
}

// The menu bar -----------------------------------------------------------------------

void InsertMenu(MenuRef menu, MenuID beforeID) {
  if (menu == nullptr)
    return;
  // Taken out of both lists first, so inserting an installed menu moves it instead of listing it
  // twice. The visible bar keeps its old titles until InvalMenuBar.
  RemoveFrom(gBar, menu);
  RemoveFrom(gHierarchical, menu);
  if (beforeID == -1) {
    gHierarchical.push_back(menu);
    return;
  }
  auto at = gBar.end();
  if (beforeID != 0)
    at = std::find_if(gBar.begin(), gBar.end(), [&](MenuRef m) { return m->id == beforeID; });
  gBar.insert(at, menu);
}

// Takes the menu out of the lists but doesn't free it; the record stays valid and can be inserted
// again.
void DeleteMenu(MenuID id) {
  if (MenuRef m = GetMenuHandle(id)) {
    RemoveFrom(gBar, m);
    RemoveFrom(gHierarchical, m);
  }
}

// The bar is searched before the hierarchical menus, and the first of several menus with the same
// ID wins.
MenuRef GetMenuHandle(MenuID id) {
  for (const auto* list : {&gBar, &gHierarchical})
    for (MenuRef m : *list)
      if (m->id == id)
        return m;
  return nullptr;
}

uint16_t CountMenuBarMenus() { return uint16_t(gBar.size()); }
MenuRef GetMenuBarMenu(uint16_t index) { return index < gBar.size() ? gBar[index] : nullptr; }
void InvalMenuBar() {
  // Counted even without widgets, where RebuildBar does nothing.
  ++gBarChanges;
  RebuildBar();
}

uint32_t MenuBarChangeCount() { return gBarChanges; }

void SetApplicationMenuName(const std::string& name) {
  gAppName = name;
  RebuildBar();
}

std::vector<MenuBarTitle> GetMenuBarTitlesShown(int16_t width) {
  std::vector<MenuBarTitle> titles;
  if (!HaveWidgets())
    return titles;
  QMenuBar* bar = BarWidget();
  bar->resize(width, gBarHeight);
  for (QAction* title : bar->actions()) {
    const QRect r = bar->actionGeometry(title);
    // QRect::right() is the last pixel inside, so one is added: left 10 and width 40 give right()
    // 49 and a reported right of 50.
    titles.push_back({title->text().toStdString(), int16_t(r.left()), int16_t(r.right() + 1)});
  }
  return titles;
}

int16_t GetMenuBarStripHeight() { return int16_t(gBarHeight); }

// Showing ------------------------------------------------------------------------------

void CalcMenuSize(MenuRef) {}

void SetMenuWidth(MenuRef menu, int16_t width) {
  if (menu != nullptr)
    menu->width = width;
}
void SetMenuHeight(MenuRef menu, int16_t height) {
  if (menu != nullptr)
    menu->height = height;
}

// A set width wins; otherwise a temporary menu is filled and measured. No opening events are sent,
// so changes the handlers would make on opening aren't in the result.
int16_t GetMenuWidth(MenuRef menu) {
  if (menu != nullptr && menu->width > 0)
    return menu->width;
  if (menu == nullptr || !HaveWidgets())
    return 0;
  QMenu probe;
  MenuFill(&probe, menu);
  return int16_t(probe.sizeHint().width());
}

int16_t GetMenuHeight(MenuRef menu) {
  if (menu != nullptr && menu->height > 0)
    return menu->height;
  if (menu == nullptr || !HaveWidgets())
    return 0;
  QMenu probe;
  MenuFill(&probe, menu);
  return int16_t(probe.sizeHint().height());
}

int32_t MenuSelect(Point where) {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  if (!HaveWidgets() || gWindows.barAt == nullptr || !gWindows.barAt(where, &left, &top, &width))
    return 0;
  QMenuBar* bar = BarWidget();
  bar->resize(width, gBarHeight);
  // Here top is the bar's lower edge, where the menu will open. With height 24, top 124 and a
  // press at 110, y is 24 - (124 - 110) = 10 from the bar's upper edge.
  const int32_t y = gBarHeight - (top - where.v);
  QAction* title = bar->actionAt(QPoint(where.h - left, y));
  if (title == nullptr || !title->isEnabled())
    return 0;
  // The bar may be older than the menus: open only a menu still installed.
  const MenuID id = MenuID(title->data().toInt());
  const auto it = std::find_if(gBar.begin(), gBar.end(), [id](MenuRef m) { return m->id == id; });
  if (it == gBar.end())
    return 0;
  const QRect r = bar->actionGeometry(title);
  gOpenTitle = id;
  RepaintBar();
  // Its destructor runs after PopUpMenuSelect has returned, or if it throws, so the title stays
  // highlighted as long as the menu is open and is cleared on each way out.
  struct Close {
    ~Close() {
      gOpenTitle = -1;
      RepaintBar();
    }
  } close;
  return PopUpMenuSelect(*it, int16_t(top), int16_t(left + r.left()), 0);
}

// The key is tested first, so a system key matched while a bar menu is open still counts as "key".
const char* MenuChoiceRoute() { return gKeyCommand ? "key" : gOpenTitle >= 0 ? "menu bar" : "context menu"; }

int32_t PopUpMenuSelect(MenuRef menu, int16_t top, int16_t left, MenuItemIndex) {
  if (menu == nullptr || !HaveWidgets())
    return 0;
  // A command handler may open a pop-up while an outer one is still running. The outer result is
  // put aside here and restored at the end, so each call answers its own choice.
  const int32_t outer = gPopUpResult;
  gPopUpResult = 0;
  QMenu qmenu;
  menu->shown = &qmenu;
  QObject::connect(&qmenu, &QMenu::aboutToShow, &qmenu,
                   [&qmenu, menu] { Prepare(&qmenu, menu, true); });
  qmenu.addAction(QString()); // filled when it shows
  // Runs its own event loop until the menu closes; Prepare, hover events and the chosen command
  // all happen inside this call.
  qmenu.exec(QPoint(left, top));
  // A handler may have disposed the menu by now, so its record is touched only if it still exists;
  // the two Sends below check the same for themselves.
  if (IsLive(menu))
    menu->shown = nullptr;
  Send(menu, kEventMenuClosed);
  Send(menu, kEventMenuEndTracking);
  const int32_t result = gPopUpResult;
  gPopUpResult = outer;
  return result;
}

const MenuBarHost& CurrentMenuBar() { return gHost; }

void SetMenuBarWindows(const MenuBarWindows& windows) { gWindows = windows; }

} // namespace plat

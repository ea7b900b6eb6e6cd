//===- wendlin/views/MenuWidgets.h - Menus, commands and pop-up menus -----===//
//
// MacOS_MenuWidget is the native side of a script menu element: the menu
// bar, a menu in it, a submenu, a command, or a free pop-up menu. A widget
// either adopts a menu or command the program already has (found by name
// through the host's lookups) or makes a new one with ids from the ranges
// the host reserves: menu ids and command ids are taken in turn from low + 1
// to high, wrapping, and never one in use. "file/quit" and
// "tools/preferences" answer the program's own items; "help/about" puts an
// About item and a separator at the top of the menu that holds
// Preferences. Choosing a script command reaches its element as "onSelect"
// (one handler on the application for every menu widget), opening the menu
// that holds it as "onDisplay".
//
// Main thread only; the ranges, the command registry and the handler are
// process-wide.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_VIEWS_MENUWIDGETS_H
#define WENDLIN_VIEWS_MENUWIDGETS_H

#include <cstdint>

#include "platform/loop/PlatLoop.h"
#include "platform/menu/PlatMenu.h"
#include "wendlin/widgets/UIWidget.h"
#include "wendlin/widgets/UIWidgetGState.h"

namespace Wendlin {

class MacOS_MenuGState : public UIWidgetGState {
public:
  explicit MacOS_MenuGState(UIWidget* widget) : UIWidgetGState(widget) {}
  void convertBackgroundColour(uint32_t id, ColorComponents& out) override;
  void convertForegroundColour(uint32_t id, ColorComponents& out) override;
};

/// The host's lookups of its own menus and commands by name (0: none).
using HostMenuLookup = int16_t (*)(const char* name, void* userData);
using HostCommandLookup = uint32_t (*)(const char* name, void* userData);

class MacOS_MenuWidget : public UIWidgetMenu {
public:
  /// A new menu or item for the element, placed in its container's menu.
  explicit MacOS_MenuWidget(ElementBase* element);
  /// The program's own menu or command of name; error 2 when unknown.
  MacOS_MenuWidget(ElementBase* element, const NbCore::String& name);
  ~MacOS_MenuWidget() override;

  bool hasNativeControl() override;
  UIWidgetGState* getGState() override { return fGState; }
  void* getNativeView() override { return plat::GetMenuHandle(fMenuId); }
  bool isEnabled() override;
  void setEnabled(bool enabled) override;
  NbCore::String getTitle() override;
  void setTitle(const NbCore::String& title) override;
  NbCore::String getText() override { return getTitle(); }
  void setText(const NbCore::String& text) override { setTitle(text); }
  void notify(const NbCore::String& eventName, const NbCore::Array& arguments) override;

  UIWidget* adoptExisting(ElementBase* element, const NbCore::String& name) override;
  /// Takes a made entry out of the menus (an element a script still holds
  /// keeps its widget a while).
  int32_t detachFromMenu() override;
  int32_t getIndex() override;
  NbCore::String normalizeName(const NbCore::String& name) override;
  bool resolveName(const NbCore::String& name, NbCore::String& resolved, int32_t& kind) override;
  bool isInMenu(const NbCore::String& name) override;
  bool isChecked() override;
  void setChecked(bool checked) override;
  void setShortcut(const KeyState& keys) override;
  void popUp(int32_t x, int32_t y) override;
  void walk(Visitor visitor, bool postOrder, void* userData, bool& changed) override;

  virtual void removeFromMenus(bool owned);
  virtual plat::MenuID allocateMenuId();
  virtual uint32_t allocateCommandId();
  /// The menu and index of the item; false when it cannot be found.
  virtual bool findItem(plat::MenuRef& menu, plat::MenuItemIndex& index);
  /// Kinds 2, 3 and 6; error 45 for others.
  virtual plat::MenuRef getMenuHandle();
  /// From 1; 0 when the menu is not in the menu bar.
  virtual int32_t indexInMenuBar(plat::MenuID id);
  virtual bool lookupCommand(const NbCore::String& name, NbCore::String& resolved, uint32_t& commandId);
  virtual bool lookupMenu(const NbCore::String& name, NbCore::String& resolved, plat::MenuID& menuId,
                          int32_t& kind);

  /// Error 41 (with high) for a range under 2048 ids or reversed.
  static void setMenuIdRange(int32_t low, int32_t high);
  static void setCommandIdRange(uint32_t low, uint32_t high);
  /// The host's lookups and its user data (null: nothing is found).
  static void setHostLookups(HostMenuLookup menus, HostCommandLookup commands, void* userData);
  /// The widget registered for a command id; null when none.
  static MacOS_MenuWidget* widgetOfCommand(uint32_t commandId);

  int32_t kind() const { return fKind; }
  plat::MenuID menuId() const { return fMenuId; }
  uint32_t commandId() const { return fCommandId; }
  uint32_t separatorBeforeId() const { return fSeparatorBefore; }
  uint32_t separatorAfterId() const { return fSeparatorAfter; }

private:
  void enter();
  void insertNew();
  /// The item, or error 45.
  void requireItem(plat::MenuRef& menu, plat::MenuItemIndex& index);
  /// The menu (a menu in the menu bar, index 0) or the item whose enabled
  /// state the widget is; 45 when it has none.
  void requireEnableTarget(plat::MenuRef& menu, plat::MenuItemIndex& index);
  static plat::OSStatus commandHandler(plat::EventHandlerCallRef call, plat::EventRef event, void* data);
  static plat::OSStatus menuHandler(plat::EventHandlerCallRef call, plat::EventRef event, void* data);

  int32_t fKind = 0;
  plat::MenuID fMenuId = 0;
  uint32_t fCommandId = 0;
  uint32_t fSeparatorBefore = 0;
  uint32_t fSeparatorAfter = 0;
  MacOS_MenuGState* fGState = nullptr;
  plat::MenuRef fOwnMenu = nullptr;     ///< made here, disposed here
  plat::MenuRef fWatched = nullptr;     ///< whose opening sends "onDisplay"
  plat::EventHandlerRef fWatch = nullptr;
  bool fRegistered = false;
};

} // namespace Wendlin

#endif

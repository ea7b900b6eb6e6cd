//===- framework/runtime/CMenu.h - What the runtime asks of menus ---------===//
//
// STAND-IN until the menus exist (the menu code replaces this file): the
// least that the process's command dispatch and its menu bar use.
//
//   CMenu       a menu of items (not owned); LocateItem finds the item of
//               a command identifier. gPopup is the pop-up menu that is
//               open. The system's enabled state of commands and of items
//               (by menu and index) is kept here, where the menu code will
//               make the system calls.
//   CMenuBar    the main menu bar: a list of menus (not owned). Update asks
//               the receiver (the bullseye) to prepare the menus unless
//               told to skip that.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_CMENU_H
#define FRAMEWORK_RUNTIME_CMENU_H

#include <cstdint>
#include <vector>

#include "framework/runtime/CMenuItem.h"

namespace Tarvo {

class CMenu {
public:
  CMenu() = default;
  virtual ~CMenu();
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  void AddItem(CMenuItem* item) { fItems.push_back(item); }
  /// The item with that command identifier; null for 0 or when none.
  virtual CMenuItem* LocateItem(CObjID id) const;
  virtual void Update(bool flag, bool skipPrepare);

  /// EnableMenuItem / DisableMenuItem: index counts from 1.
  void SetItemEnabled(unsigned long index, bool enabled);
  /// -1 when never set, else 0 or 1.
  int ItemEnabled(unsigned long index) const;

  /// EnableMenuCommand / DisableMenuCommand over every menu.
  static void SetCommandEnabled(uint32_t command, bool enabled);
  /// -1 when never set, else 0 or 1.
  static int CommandEnabled(uint32_t command);

  static inline CMenu* gPopup = nullptr;

private:
  std::vector<CMenuItem*> fItems;
  std::vector<int> fEnabled;
};

class CMenuBar {
public:
  CMenuBar() = default;
  virtual ~CMenuBar() = default;
  CMenuBar(const CMenuBar&) = delete;
  CMenuBar& operator=(const CMenuBar&) = delete;

  void AddMenu(CMenu* menu) { fMenus.push_back(menu); }
  virtual CMenuItem* LocateItem(CObjID id) const;
  /// Unless skipPrepare: the bullseye's PropagateMenuPrepare(null, flag);
  /// then every menu's Update(flag, skipPrepare).
  virtual void Update(bool flag, bool skipPrepare);

private:
  std::vector<CMenu*> fMenus;
};

} // namespace Tarvo

#endif

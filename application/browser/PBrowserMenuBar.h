//===- application/browser/PBrowserMenuBar.h - The application's menu bar -===//
//
// One menu bar for the whole program, made on the first request and kept
// to the end of the run: the application menu, File, Edit, View, Stacks,
// Label, Tools, Window and Help. Every browser window that becomes current
// drives the same bar. The fixed menus are built once; View, Stacks and
// Window are rebuilt at each menu refresh for the current document. Every
// item goes in through a menu factory, so scripts can extend any menu.
//
// The Open With, Open Recent, Move to, Copy to, Export to, Develop
// Settings, Cache, Sort, Frame Rate and Workspace submenus are the list
// menus of DynamicMenus.h; the refresh fills the lists.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_PBROWSERMENUBAR_H
#define APPLICATION_BROWSER_PBROWSERMENUBAR_H

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/menus/CMenu.h"

namespace KelvraUI {

class ApplicationServices;
class BrowserDocument;
class BrowserWindow;
class PBWorkspaceMenu;
class StMenuGroupFactory;

class AppleMenu : public Tarvo::CAppleMenu {
public:
  explicit AppleMenu(Tarvo::CMenuBar* bar);
  ~AppleMenu() override;

private:
  Tarvo::CMenuItem* fAbout = nullptr;
  Tarvo::CMenuItem* fSeparator = nullptr;
  Tarvo::CMenuItem* fRawPreferences = nullptr;
};

class PBrowserMenuBar : public Tarvo::CMenuBar {
public:
  /// Made through MakeBrowserMenuBar, with the services of the application
  /// whose documents, recent folders and workspaces it lists; they outlive
  /// the bar.
  explicit PBrowserMenuBar(const ApplicationServices& services);
  /// Made through GetBrowserMenuBar for a process that keeps no main menu
  /// bar of its own: it lists what the running application holds at each
  /// use (none when none runs), as the bar may outlive an application and
  /// see the next one.
  PBrowserMenuBar();
  ~PBrowserMenuBar() override;

  bool HandleKeyCommand(const Tarvo::CKeyboardMessage& message) override;

  void RebuildViewMenu();
  void RebuildStacksMenu();
  void RebuildWindowMenu();
  /// The workspace submenu: its commands, then one item for each named
  /// workspace the application knows, the first six with Command-F1 to F6.
  void RebuildWorkspaceMenu(const std::vector<Tarvo::CString>& names);

  /// The Open Recent submenu filled again from the recent files.
  void RebuildOpenRecentMenu();
  /// The menu refresh's own part, for the window current now (none: no
  /// document): the Open Recent submenu when it is empty, the rotation
  /// items, then the View, Stacks and Window menus. Runs when the window
  /// marked its menus as changed, when what the menus list (the current
  /// document, its display and content modes, the open documents) changed
  /// since the last refresh, or while the application is in the background
  /// or modal.
  void Refresh(BrowserWindow* window, bool force);

  /// Fills the Move To and Copy To submenus for the document (null: no
  /// current folder).
  void RefreshMoveCopyMenus(BrowserDocument* document);
  Tarvo::CMenu* GetMoveToMenu() const;
  Tarvo::CMenu* GetCopyToMenu() const;

  /// The Workspace submenu, made with the Window menu when missing.
  Tarvo::CMenu* GetWorkspaceMenu();
  Tarvo::CMenu* GetLabelsMenu() const;
  Tarvo::CMenu* GetWindowMenu() const;
  Tarvo::CMenu* GetViewMenu() const;
  int32_t GetWindowMenuItemCount() const { return fWindowMenuItemCount; }

  /// The stand-alone Labels submenu; the caller owns it.
  static Tarvo::CMenu* MakeLabelsSubmenu();

private:
  explicit PBrowserMenuBar(const ApplicationServices* given);
  /// Open With for the window's selection, Move To, Copy To, Export To and
  /// the purge item's text.
  void RefreshListMenus(BrowserWindow* window);

  int32_t fWindowMenuItemCount = 0;
  std::unique_ptr<StMenuGroupFactory> fViewGroupFactory;
  /// Kept across the Window menu's rebuilds.
  PBWorkspaceMenu* fWorkspaceMenu = nullptr;
  /// What the last refresh listed: the window, its modes and the open
  /// documents (with their shown folders' names).
  std::vector<const void*> fRefreshedFor;
  std::vector<Tarvo::CString> fRefreshedNames;
  /// The services the bar was made with; null: the running application's.
  const ApplicationServices* fGiven = nullptr;
  const ApplicationServices& Services() const;
};

/// The program's one menu bar, made on the first call: the process's main
/// menu bar when there is a process (which then owns it).
PBrowserMenuBar* GetBrowserMenuBar();
/// The bar for the process's main menu bar, with the application's
/// services.
Tarvo::CMenuBar* MakeBrowserMenuBar(const ApplicationServices& services);

} // namespace KelvraUI

#endif

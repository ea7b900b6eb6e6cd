//===- application/browser/BrowserTabDock.h - Docks of the browser window -===//
//
// The panels of a browser window sit as tabs in docks, the docks in the
// stacks of its three columns. The window's stacks make BrowserTabDock
// docks, whose tab bar has a context menu: "Close <panel>" for the tab
// clicked (not for Content), then "<panel> Panel" for every other panel
// of the window, which brings that panel into this dock as its selected
// tab. A click beside the tabs lists only the panels; a compact window
// shows no menu.
//
// Closing is asked of the window with a "kBrowser_SetTabEnabled" message.
// The dock owns its menu, made at the first context click and filled anew
// at every one. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_BROWSERTABDOCK_H
#define APPLICATION_BROWSER_BROWSERTABDOCK_H

#include <memory>

#include "framework/docking/CTabDock.h"
#include "framework/docking/CTabStack.h"
#include "framework/menus/CMenu.h"
#include "framework/text/CString.h"

namespace KelvraUI {

class BrowserTabDockMenu : public Tarvo::CMenu {
public:
  BrowserTabDockMenu();
  ~BrowserTabDockMenu() override;
};

class BrowserTabStack : public Tarvo::CTabStack {
public:
  BrowserTabStack(Tarvo::CTabEnclosure& enclosure, const Tarvo::CRectL& frame,
                  Tarvo::CFlags<unsigned long> options, unsigned long enclosureNumber);
  /// A BrowserTabDock spanning the stack's width, 25 pixels high.
  Tarvo::CTabDock* MakeDock(unsigned long i) override;
};

class BrowserTabDock : public Tarvo::CTabDock {
public:
  BrowserTabDock(Tarvo::CTabStack& stack, const Tarvo::CRectL& frame,
                 Tarvo::CFlags<unsigned long> options, unsigned long dockNumber);
  ~BrowserTabDock() override;

  /// The close command and the identifier base of the panel items.
  static Tarvo::CObjID CloseCommand();
  static Tarvo::CItemID PanelCommand(const Tarvo::CString& panelName);

  void InitializeView() override;
  /// Pops up the menu for the tab under the click (or for none beside the
  /// tabs); nothing in a compact window.
  void ClickContextual(const Tarvo::CMouseClick& click) override;
  bool HandleCommand(const Tarvo::CCommandMessage& message) override;
  bool HandleMenu(const Tarvo::CMenuMessage& message) override;

  /// Fills the menu (made on first use) for the panel of that name; "" for
  /// a click beside the tabs.
  void FillMenu(const Tarvo::CString& panelName);
  /// The menu; null before the first fill.
  BrowserTabDockMenu* GetContextMenu() const { return fMenu.get(); }
  /// The panel of the last context click on a tab.
  const Tarvo::CString& GetClickedPanel() const { return fClicked; }
  /// The tab under a local point, as a context click finds it; null for
  /// none.
  Tarvo::CTabPane* TabAt(const Tarvo::CPointL& local);

private:
  std::unique_ptr<BrowserTabDockMenu> fMenu;
  Tarvo::CString fClicked;
};

} // namespace KelvraUI

#endif

//===- application/webpanels/PublishPanelMenu.cpp - The Export panel's flyout =//

#include "application/webpanels/PublishPanelMenu.h"

#include "framework/menus/CMenuItem.h"

namespace KelvraUI {

namespace {

// Builds the panel's flyout menu and shares one instance among its users by counting them. The
// first Acquire makes it, the last Release deletes it, and GetPublishPanelMenu answers null while
// nobody holds it.
constexpr const char kMenuBase[] = "Kelvra/PublishPanelMenu/Base";

PublishPanelMenu* gMenu = nullptr;
int gPanels = 0;

} // namespace

Tarvo::CItemID ExportProgressCommand() { return Tarvo::CItemID(kMenuBase, 2, 0); }
Tarvo::CItemID ManageModulesCommand() { return Tarvo::CItemID(kMenuBase, 2, 1); }

PublishPanelMenu::PublishPanelMenu()
    : Tarvo::CMenu(Tarvo::CMenuID("Kelvra/Menu/PublishPanel"), Tarvo::CItemFlags(0)) {
  try {
    Append(new Tarvo::CCommandItem(
        Tarvo::CString("$$$/Kelvra/Menu/PublishPanel/ExportProgress=Export Progress").ConvertZString(),
        ExportProgressCommand(), Tarvo::CItemFlags(7)));
    Append(new Tarvo::CSeparatorItem());
    Append(new Tarvo::CCommandItem(
        Tarvo::CString("$$$/Kelvra/Menu/PublishPanel/ManageModules=Manage Modules...").ConvertZString(),
        ManageModulesCommand(), Tarvo::CItemFlags(7)));
  } catch (...) {
    // The destructor does not run when the constructor throws, so the items appended so far are
    // disposed of here.
    DetachAndDisposeAll();
    throw;
  }
}

PublishPanelMenu::~PublishPanelMenu() { DetachAndDisposeAll(); }

PublishPanelMenu* AcquirePublishPanelMenu() {
  if (gPanels++ == 0)
    gMenu = new PublishPanelMenu();
  return gMenu;
}

void ReleasePublishPanelMenu() {
  // An extra release is ignored; a count of -1 would keep the next Acquire from making the menu.
  if (gPanels == 0)
    return;
  if (--gPanels == 0) {
    delete gMenu;
    gMenu = nullptr;
  }
}

PublishPanelMenu* GetPublishPanelMenu() { return gMenu; }

} // namespace KelvraUI

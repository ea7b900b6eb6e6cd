//===- framework/windows/CMenuBarDesktop.cpp - The bar on the desktop -----===//
// What the menu bar does to the desktop that installs it: it has the
// desktop redraw the bar as menus come, go and change, and takes it off
// when detached.
#include "framework/menus/CMenu.h"

#include <algorithm>

#include "framework/windows/CDesktop.h"
#include "platform/menu/PlatMenu.h"

namespace Tarvo {

void CMenuBar::MenuTitleChanged(CMenu*) {
  if (fDesktop != nullptr)
    fDesktop->RedrawMenuBar(false);
}

void CMenuBar::MenuEnableChanged(CMenu*) {
  if (fDesktop != nullptr)
    fDesktop->RedrawMenuBar(false);
}

void CMenuBar::Insert(unsigned long index, CMenu* menu) {
  if (menu == nullptr)
    return;
  index = std::min(index, Count());
  fMenus.insert(fMenus.begin() + long(index), menu);
  menu->SetMenuBar(this);
  if (fDesktop != nullptr) {
    CMenu* next = MenuAt(index + 1);
    plat::InsertMenu(menu->OSMenu(), next ? static_cast<plat::MenuID>(next->ID().Value()) : 0);
    fDesktop->RedrawMenuBar(false);
  }
}

CMenu* CMenuBar::RemoveIndex(unsigned long index) {
  if (index >= Count())
    return nullptr;
  CMenu* menu = fMenus[index];
  fMenus.erase(fMenus.begin() + long(index));
  menu->SetMenuBar(nullptr);
  if (fDesktop != nullptr) {
    plat::DeleteMenu(static_cast<plat::MenuID>(menu->ID().Value()));
    fDesktop->RedrawMenuBar(false);
  }
  return menu;
}

void CMenuBar::Detach() {
  if (fDesktop != nullptr)
    fDesktop->RemoveMenuBar();
  fDesktop = nullptr;
}

} // namespace Tarvo

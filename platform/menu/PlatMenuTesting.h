//===- platform/menu/PlatMenuTesting.h - Menus without a user -------------===//
//
// How tests look at a menu as it would open and choose in the next one
// (platform/menu/PlatMenu.h). Only the tests include it, besides the file
// that implements it.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_MENU_PLATMENUTESTING_H
#define PLATFORM_MENU_PLATMENUTESTING_H

#include "platform/menu/PlatMenu.h"

class QMenu;

namespace plat {

/// Tests: whether the menu, drawn as it would open, shows a pixel of the
/// colour (0xRRGGBB) anywhere.
bool MenuShowsColourForTesting(MenuRef menu, uint32_t rgb);
/// Tests: the next menu that opens chooses its item (0: closes without a
/// choice) once it has shown, through the shown widget's own action.
void ChooseInNextMenuForTesting(MenuItemIndex item);

/// What the setters above change, which the implementation reads.
extern int gChooseNext;

/// What the probe above asks of the implementation: whether there is a
/// widget application to draw in, and the menu's items put in a Qt menu as
/// it would open.
bool HaveWidgets();
void MenuFill(QMenu* qmenu, MenuRef menu);

} // namespace plat

#endif

//===- application/shell/uinames/BrowserNames.h - Identifier names --------===//
//
// The user interface's names of "Browser/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_BROWSERNAMES_H
#define APPLICATION_SHELL_UINAMES_BROWSERNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::Browser {

// Names first made as objects. The number after each is its block size: 1 takes just base + 0,
// where a block of 3 would take base + 0 to base + 2. The entries stand in alphabetical order.
// Being inline constexpr, the table is one object shared by all the sources that include it.
inline constexpr UINameEntry kObjects[] = {
    {"Browser/Crumb/Frame", 1},
    {"Browser/Crumb/Popup", 1},
    {"Browser/Crumb/Sheet", 1},
    {"Browser/EasyFilter/DropDown", 1},
    {"Browser/EasyFilter/Frame", 1},
    {"Browser/FlatView/Button", 1},
    {"Browser/FlatView/Frame", 1},
    {"Browser/ImageQuality/Frame", 1},
    {"Browser/ImageQuality/FullSizeButton", 1},
    {"Browser/ImageQuality/ProofButton", 1},
    {"Browser/ImageQuality/QuickButton", 1},
    {"Browser/ImageQuality/Super", 1},
    {"Browser/NavigateFavorites/Frame", 1},
    {"Browser/NavigatePath/Frame", 1},
    {"Browser/NewDelete/Super", 1},
    {"Browser/OpenRecent/Frame", 1},
    {"Browser/RevealRecent/Frame", 1},
    {"Browser/Rotate/Super", 1},
    {"Browser/Sort/Direction", 1},
    {"Browser/Sort/Frame", 1},
    {"Browser/Sort/Super", 1},
    {"Browser/Switcher/Frame", 1},
    {"Browser/Switcher/Placeholder", 1},
    {"Browser/Switcher/Popup", 1},
    {"Browser/Switcher/Sheet", 1},
    {"Browser/Switcher/SizeBar", 1},
    {"Browser/Switcher/Super", 1},
    {"Browser/ViewType/Frame", 1},
};

// Names first made as menus, kept in a table of their own because the kind isn't part of an entry.
// Crumb and Switcher each have one for the menu and one for its cell menu.
inline constexpr UINameEntry kMenus[] = {
    {"Browser/Crumb/CellMenuID", 1},
    {"Browser/Crumb/MenuID", 1},
    {"Browser/Switcher/CellMenuID", 1},
    {"Browser/Switcher/MenuID", 1},
};

} // namespace KelvraUI::UINames::Browser

#endif

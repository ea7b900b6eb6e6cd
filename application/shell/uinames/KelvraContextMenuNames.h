//===- application/shell/uinames/KelvraContextMenuNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/ContextMenu/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRACONTEXTMENUNAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRACONTEXTMENUNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraContextMenu {

inline constexpr UINameEntry kItems[] = {
    {"Kelvra/ContextMenu/Collection/Delete", 4},
    {"Kelvra/ContextMenu/Collection/Edit", 5},
    {"Kelvra/ContextMenu/Collection/NewArbitraryKey", 2},
    {"Kelvra/ContextMenu/Collection/NewSmartKey", 1},
    {"Kelvra/ContextMenu/Collection/Publish", 6},
    {"Kelvra/ContextMenu/Collection/Rename", 3},
    {"Kelvra/ContextMenu/Collection/ToggleAsFavorite", 7},
    {"Kelvra/ContextMenu/Folders/AddToFavorites", 1},
    {"Kelvra/ContextMenu/Folders/Copy", 1},
    {"Kelvra/ContextMenu/Folders/Cut", 1},
    {"Kelvra/ContextMenu/Folders/Delete", 1},
    {"Kelvra/ContextMenu/Folders/Eject", 1},
    {"Kelvra/ContextMenu/Folders/NewFolder", 1},
    {"Kelvra/ContextMenu/Folders/NewWindow", 1},
    {"Kelvra/ContextMenu/Folders/Paste", 1},
    {"Kelvra/ContextMenu/Folders/RemoveFromFavorites", 1},
    {"Kelvra/ContextMenu/Folders/Rename", 1},
    {"Kelvra/ContextMenu/Folders/Reveal", 1},
    {"Kelvra/ContextMenu/Keyword/CollapseNode", 9},
    {"Kelvra/ContextMenu/Keyword/Delete", 1},
    {"Kelvra/ContextMenu/Keyword/DeleteNode", 5},
    {"Kelvra/ContextMenu/Keyword/Exclude", 6},
    {"Kelvra/ContextMenu/Keyword/ExpandNode", 8},
    {"Kelvra/ContextMenu/Keyword/Include", 7},
    {"Kelvra/ContextMenu/Keyword/MakePersistent", 1},
    {"Kelvra/ContextMenu/Keyword/NewKey", 2},
    {"Kelvra/ContextMenu/Keyword/NewSubKey", 3},
    {"Kelvra/ContextMenu/Keyword/Rename", 4},
    {"Kelvra/ContextMenu/Keyword/Reveal", 2},
    {"Kelvra/ContextMenu/Keyword/Search", 10},
    {"Kelvra/ContextMenu/Openers/Browse", 1},
};

inline constexpr UINameEntry kMenus[] = {
    {"Kelvra/ContextMenu/Collection", 6},
    {"Kelvra/ContextMenu/Combobox", 1},
    {"Kelvra/ContextMenu/Favorites", 3},
    {"Kelvra/ContextMenu/FilterTab", 1},
    {"Kelvra/ContextMenu/Folders", 1},
    {"Kelvra/ContextMenu/Keyword", 10},
    {"Kelvra/ContextMenu/Openers", 6},
};

} // namespace KelvraUI::UINames::KelvraContextMenu

#endif

//===- application/shell/uinames/KelvraSubmenuNames.h - Identifier names --===//
//
// The user interface's names of "Kelvra/Submenu/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRASUBMENUNAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRASUBMENUNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraSubmenu {

inline constexpr UINameEntry kMenus[] = {
    {"Kelvra/Submenu/AppendMetadata", 1},
    {"Kelvra/Submenu/ReplaceMetadata", 1},
};

} // namespace KelvraUI::UINames::KelvraSubmenu

#endif

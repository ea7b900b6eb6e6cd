//===- application/shell/uinames/KelvraHeaderCellMenuNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/HeaderCellMenu/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRAHEADERCELLMENUNAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRAHEADERCELLMENUNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraHeaderCellMenu {

inline constexpr UINameEntry kItems[] = {
    {"Kelvra/HeaderCellMenu/Base", 20},
};

} // namespace KelvraUI::UINames::KelvraHeaderCellMenu

#endif

//===- application/shell/uinames/KelvraFoldersMenuNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/FoldersMenu/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRAFOLDERSMENUNAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRAFOLDERSMENUNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraFoldersMenu {

inline constexpr UINameEntry kItems[] = {
    {"Kelvra/FoldersMenu/Base", 1},
};

} // namespace KelvraUI::UINames::KelvraFoldersMenu

#endif

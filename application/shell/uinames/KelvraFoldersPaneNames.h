//===- application/shell/uinames/KelvraFoldersPaneNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/FoldersPane/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRAFOLDERSPANENAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRAFOLDERSPANENAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraFoldersPane {

inline constexpr UINameEntry kObjects[] = {
    {"Kelvra/FoldersPane/FoldersList", 1},
    {"Kelvra/FoldersPane/FoldersScroller", 1},
};

} // namespace KelvraUI::UINames::KelvraFoldersPane

#endif

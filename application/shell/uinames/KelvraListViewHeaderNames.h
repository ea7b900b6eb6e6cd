//===- application/shell/uinames/KelvraListViewHeaderNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/ListViewHeader/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRALISTVIEWHEADERNAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRALISTVIEWHEADERNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraListViewHeader {

inline constexpr UINameEntry kObjects[] = {
    {"Kelvra/ListViewHeader/HeaderCellDropped", 1},
};

} // namespace KelvraUI::UINames::KelvraListViewHeader

#endif

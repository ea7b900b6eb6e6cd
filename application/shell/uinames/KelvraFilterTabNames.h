//===- application/shell/uinames/KelvraFilterTabNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/FilterTab/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRAFILTERTABNAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRAFILTERTABNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraFilterTab {

inline constexpr UINameEntry kObjects[] = {
    {"Kelvra/FilterTab/FilterSticky", 1},
};

inline constexpr UINameEntry kItems[] = {
    {"Kelvra/FilterTab/Base", 11},
};

} // namespace KelvraUI::UINames::KelvraFilterTab

#endif

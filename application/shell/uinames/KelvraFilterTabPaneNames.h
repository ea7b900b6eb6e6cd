//===- application/shell/uinames/KelvraFilterTabPaneNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/FilterTabPane/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRAFILTERTABPANENAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRAFILTERTABPANENAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraFilterTabPane {

inline constexpr UINameEntry kObjects[] = {
    {"Kelvra/FilterTabPane/ClearFilter", 1},
    {"Kelvra/FilterTabPane/FilterTabList", 1},
};

} // namespace KelvraUI::UINames::KelvraFilterTabPane

#endif

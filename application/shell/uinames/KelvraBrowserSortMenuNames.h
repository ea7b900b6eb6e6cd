//===- application/shell/uinames/KelvraBrowserSortMenuNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/BrowserSortMenu/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRABROWSERSORTMENUNAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRABROWSERSORTMENUNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraBrowserSortMenu {

inline constexpr UINameEntry kItems[] = {
    {"Kelvra/BrowserSortMenu/Base", 12},
};

} // namespace KelvraUI::UINames::KelvraBrowserSortMenu

#endif

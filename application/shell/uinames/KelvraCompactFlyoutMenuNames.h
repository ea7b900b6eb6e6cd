//===- application/shell/uinames/KelvraCompactFlyoutMenuNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/CompactFlyoutMenu/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRACOMPACTFLYOUTMENUNAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRACOMPACTFLYOUTMENUNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraCompactFlyoutMenu {

inline constexpr UINameEntry kItems[] = {
    {"Kelvra/CompactFlyoutMenu/Base", 5},
};

inline constexpr UINameEntry kMenus[] = {
    {"Kelvra/CompactFlyoutMenu/New", 1},
    {"Kelvra/CompactFlyoutMenu/View", 1},
};

} // namespace KelvraUI::UINames::KelvraCompactFlyoutMenu

#endif

//===- application/shell/uinames/KelvraDebugPanelMenuNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/DebugPanelMenu/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRADEBUGPANELMENUNAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRADEBUGPANELMENUNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraDebugPanelMenu {

inline constexpr UINameEntry kItems[] = {
    {"Kelvra/DebugPanelMenu/Base", 2},
    {"Kelvra/DebugPanelMenu/Item/DebugPage", 1},
};

inline constexpr UINameEntry kMenus[] = {
    {"Kelvra/DebugPanelMenu/DebugPages", 1},
};

} // namespace KelvraUI::UINames::KelvraDebugPanelMenu

#endif

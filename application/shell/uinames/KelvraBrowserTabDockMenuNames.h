//===- application/shell/uinames/KelvraBrowserTabDockMenuNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/BrowserTabDockMenu/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRABROWSERTABDOCKMENUNAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRABROWSERTABDOCKMENUNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraBrowserTabDockMenu {

inline constexpr UINameEntry kMenus[] = {
    {"Kelvra/BrowserTabDockMenu/BrowserTabDock", 6},
};

} // namespace KelvraUI::UINames::KelvraBrowserTabDockMenu

#endif

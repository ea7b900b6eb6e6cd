//===- application/shell/uinames/MenuNames.h - Identifier names -----------===//
//
// The user interface's names of "Menu/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_MENUNAMES_H
#define APPLICATION_SHELL_UINAMES_MENUNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::Menu {

inline constexpr UINameEntry kItems[] = {
    {"Menu/Label", 1},
};

} // namespace KelvraUI::UINames::Menu

#endif

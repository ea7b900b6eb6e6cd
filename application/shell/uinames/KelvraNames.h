//===- application/shell/uinames/KelvraNames.h - Identifier names ---------===//
//
// The user interface's names of "Kelvra/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRANAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRANAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::Kelvra {

inline constexpr UINameEntry kObjects[] = {
    {"Kelvra/PreviewPane", 1},
};

inline constexpr UINameEntry kMenus[] = {
    {"Kelvra/CompactFlyoutMenu", 1},
};

} // namespace KelvraUI::UINames::Kelvra

#endif

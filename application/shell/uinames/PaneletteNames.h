//===- application/shell/uinames/PaneletteNames.h - Identifier names ------===//
//
// The user interface's names of "Panelette/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_PANELETTENAMES_H
#define APPLICATION_SHELL_UINAMES_PANELETTENAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::Panelette {

inline constexpr UINameEntry kItems[] = {
    {"Panelette/Copy", 1},
    {"Panelette/CopyAll", 1},
    {"Panelette/CopyColumn", 1},
    {"Panelette/CopyRow", 1},
};

} // namespace KelvraUI::UINames::Panelette

#endif

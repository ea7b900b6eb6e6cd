//===- application/shell/uinames/WendlinNames.h - Identifier names --------===//
//
// The user interface's names of "Wendlin/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_WENDLINNAMES_H
#define APPLICATION_SHELL_UINAMES_WENDLINNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::Wendlin {

inline constexpr UINameEntry kObjects[] = {
    {"Wendlin/Cmnds/Activate", 1},
    {"Wendlin/Cmnds/Deactivate", 1},
    {"Wendlin/ObjIDs/Dialog", 1},
    {"Wendlin/ObjIDs/Palette", 1},
    {"Wendlin/ObjIDs/Window", 1},
};

} // namespace KelvraUI::UINames::Wendlin

#endif

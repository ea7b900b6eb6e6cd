//===- application/shell/uinames/StacksNames.h - Identifier names ---------===//
//
// The user interface's names of "Stacks/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_STACKSNAMES_H
#define APPLICATION_SHELL_UINAMES_STACKSNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::Stacks {

inline constexpr UINameEntry kItems[] = {
    {"Stacks/Group", 1},
    {"Stacks/StackPromoteToTop", 1},
    {"Stacks/Ungroup", 1},
};

} // namespace KelvraUI::UINames::Stacks

#endif

//===- application/shell/uinames/CmnditemNames.h - Identifier names -------===//
//
// The user interface's names of "cmnditem/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_CMNDITEMNAMES_H
#define APPLICATION_SHELL_UINAMES_CMNDITEMNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::Cmnditem {

inline constexpr UINameEntry kItems[] = {
    {"cmnditem/Recent", 1},
};

} // namespace KelvraUI::UINames::Cmnditem

#endif

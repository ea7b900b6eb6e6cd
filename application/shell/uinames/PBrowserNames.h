//===- application/shell/uinames/PBrowserNames.h - Identifier names -------===//
//
// The user interface's names of "PBrowser/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_PBROWSERNAMES_H
#define APPLICATION_SHELL_UINAMES_PBROWSERNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::PBrowser {

inline constexpr UINameEntry kObjects[] = {
    {"PBrowser/Crumb/PathEdit", 1},
};

} // namespace KelvraUI::UINames::PBrowser

#endif

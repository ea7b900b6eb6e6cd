//===- application/shell/uinames/ViewNames.h - Identifier names -----------===//
//
// The user interface's names of "View/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_VIEWNAMES_H
#define APPLICATION_SHELL_UINAMES_VIEWNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::View {

inline constexpr UINameEntry kItems[] = {
    {"View/Details", 1},
    {"View/List", 1},
    {"View/Thumbnail", 1},
};

} // namespace KelvraUI::UINames::View

#endif

//===- application/shell/uinames/IddmenuNames.h - Identifier names --------===//
//
// The user interface's names of "iddmenu/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_IDDMENUNAMES_H
#define APPLICATION_SHELL_UINAMES_IDDMENUNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::Iddmenu {

inline constexpr UINameEntry kMenus[] = {
    {"iddmenu/OutputTask", 1},
    {"iddmenu/RefineTask", 1},
};

} // namespace KelvraUI::UINames::Iddmenu

#endif

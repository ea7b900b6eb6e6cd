//===- application/shell/uinames/PreviewNames.h - Identifier names --------===//
//
// The user interface's names of "Preview/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_PREVIEWNAMES_H
#define APPLICATION_SHELL_UINAMES_PREVIEWNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::Preview {

inline constexpr UINameEntry kItems[] = {
    {"Preview/BatchRename", 1},
};

} // namespace KelvraUI::UINames::Preview

#endif

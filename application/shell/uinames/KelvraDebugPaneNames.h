//===- application/shell/uinames/KelvraDebugPaneNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/DebugPane/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRADEBUGPANENAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRADEBUGPANENAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraDebugPane {

inline constexpr UINameEntry kObjects[] = {
    {"Kelvra/DebugPane/DebugList", 1},
    {"Kelvra/DebugPane/RecordValuesButton", 1},
    {"Kelvra/DebugPane/RefreshValuesButton", 1},
};

} // namespace KelvraUI::UINames::KelvraDebugPane

#endif

//===- application/shell/uinames/KelvraDebugRefreshDialogNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/DebugRefreshDialog/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRADEBUGREFRESHDIALOGNAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRADEBUGREFRESHDIALOGNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraDebugRefreshDialog {

inline constexpr UINameEntry kObjects[] = {
    {"Kelvra/DebugRefreshDialog/CancelButton", 1},
    {"Kelvra/DebugRefreshDialog/OKButton", 1},
    {"Kelvra/DebugRefreshDialog/TimeIntervalEdit", 1},
};

} // namespace KelvraUI::UINames::KelvraDebugRefreshDialog

#endif

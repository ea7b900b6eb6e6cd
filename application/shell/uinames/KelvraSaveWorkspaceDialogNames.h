//===- application/shell/uinames/KelvraSaveWorkspaceDialogNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/SaveWorkspaceDialog/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRASAVEWORKSPACEDIALOGNAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRASAVEWORKSPACEDIALOGNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraSaveWorkspaceDialog {

inline constexpr UINameEntry kObjects[] = {
    {"Kelvra/SaveWorkspaceDialog/CancelButton", 1},
    {"Kelvra/SaveWorkspaceDialog/RelativeSearchCheckbox", 1},
    {"Kelvra/SaveWorkspaceDialog/SaveButton", 1},
    {"Kelvra/SaveWorkspaceDialog/SaveFilterSettingsCheckbox", 1},
    {"Kelvra/SaveWorkspaceDialog/SaveListViewCheckbox", 1},
    {"Kelvra/SaveWorkspaceDialog/SaveSortOrderCheckbox", 1},
    {"Kelvra/SaveWorkspaceDialog/SaveWindowBoundsCheckbox", 1},
    {"Kelvra/SaveWorkspaceDialog/WorkspaceNameEdit", 1},
};

} // namespace KelvraUI::UINames::KelvraSaveWorkspaceDialog

#endif

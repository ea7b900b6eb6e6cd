//===- application/shell/uinames/KelvraDeleteWorkspaceDialogNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/DeleteWorkspaceDialog/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRADELETEWORKSPACEDIALOGNAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRADELETEWORKSPACEDIALOGNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraDeleteWorkspaceDialog {

inline constexpr UINameEntry kObjects[] = {
    {"Kelvra/DeleteWorkspaceDialog/CancelButton", 1},
    {"Kelvra/DeleteWorkspaceDialog/DeleteButton", 1},
    {"Kelvra/DeleteWorkspaceDialog/WorkspacesCombo", 1},
};

} // namespace KelvraUI::UINames::KelvraDeleteWorkspaceDialog

#endif

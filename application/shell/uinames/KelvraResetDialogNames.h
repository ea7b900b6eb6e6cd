//===- application/shell/uinames/KelvraResetDialogNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/ResetDialog/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRARESETDIALOGNAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRARESETDIALOGNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraResetDialog {

inline constexpr UINameEntry kObjects[] = {
    {"Kelvra/ResetDialog/CancelButton", 1},
    {"Kelvra/ResetDialog/OKButton", 1},
    {"Kelvra/ResetDialog/ResetMetadataCacheCheck", 1},
    {"Kelvra/ResetDialog/ResetPreferencesCheck", 1},
    {"Kelvra/ResetDialog/ResetThumbnailCacheCheck", 1},
    {"Kelvra/ResetDialog/ResetToDefaultWorkspaceCheck", 1},
};

} // namespace KelvraUI::UINames::KelvraResetDialog

#endif

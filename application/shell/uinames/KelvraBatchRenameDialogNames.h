//===- application/shell/uinames/KelvraBatchRenameDialogNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/BatchRenameDialog/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRABATCHRENAMEDIALOGNAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRABATCHRENAMEDIALOGNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraBatchRenameDialog {

inline constexpr UINameEntry kObjects[] = {
    {"Kelvra/BatchRenameDialog/AfterText", 1},
    {"Kelvra/BatchRenameDialog/BatchRenamePane", 1},
    {"Kelvra/BatchRenameDialog/BatchRenamePaneEnclosure", 1},
    {"Kelvra/BatchRenameDialog/BeforeText", 1},
    {"Kelvra/BatchRenameDialog/BrowseButton", 1},
    {"Kelvra/BatchRenameDialog/CancelButton", 1},
    {"Kelvra/BatchRenameDialog/CopyButton", 1},
    {"Kelvra/BatchRenameDialog/DeleteButton", 1},
    {"Kelvra/BatchRenameDialog/DestinationPane", 1},
    {"Kelvra/BatchRenameDialog/DirectoryText", 1},
    {"Kelvra/BatchRenameDialog/MacCheck", 1},
    {"Kelvra/BatchRenameDialog/MoveButton", 1},
    {"Kelvra/BatchRenameDialog/OKButton", 1},
    {"Kelvra/BatchRenameDialog/OptionsEnclosure", 1},
    {"Kelvra/BatchRenameDialog/PreserveInfoCheck", 1},
    {"Kelvra/BatchRenameDialog/PreviewButton", 1},
    {"Kelvra/BatchRenameDialog/PreviewEnclosure", 1},
    {"Kelvra/BatchRenameDialog/RenameButton", 1},
    {"Kelvra/BatchRenameDialog/SaveButton", 1},
    {"Kelvra/BatchRenameDialog/SelectPresetPopup", 1},
    {"Kelvra/BatchRenameDialog/StatsText", 1},
    {"Kelvra/BatchRenameDialog/UnixCheck", 1},
    {"Kelvra/BatchRenameDialog/WindowsCheck", 1},
};

} // namespace KelvraUI::UINames::KelvraBatchRenameDialog

#endif

//===- application/shell/uinames/KelvraDialogNames.h - Identifier names ---===//
//
// The user interface's names of "Kelvra/Dialog/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRADIALOGNAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRADIALOGNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraDialog {

inline constexpr UINameEntry kObjects[] = {
    {"Kelvra/Dialog/BatchRename", 1},
    {"Kelvra/Dialog/BuildCacheOptions", 1},
    {"Kelvra/Dialog/ColorSettings", 1},
    {"Kelvra/Dialog/ColorSettings/ApplyButton", 1},
    {"Kelvra/Dialog/ColorSettings/CancelButton", 1},
    {"Kelvra/Dialog/ColorSettings/ColorButtonGroup", 1},
    {"Kelvra/Dialog/ColorSettings/ColorExpandedListCheck", 1},
    {"Kelvra/Dialog/ColorSettings/ColorListGroup", 1},
    {"Kelvra/Dialog/ColorSettings/ColorSettingsList", 1},
    {"Kelvra/Dialog/ColorSettings/ColorSettingsScroller", 1},
    {"Kelvra/Dialog/ColorSettings/ColorSyncDescription", 1},
    {"Kelvra/Dialog/ColorSettings/ColorSyncGroup", 1},
    {"Kelvra/Dialog/ColorSettings/ColorSyncImage", 1},
    {"Kelvra/Dialog/ColorSettings/ColorSyncTextGroup", 1},
    {"Kelvra/Dialog/ColorSettings/ColorSyncTitle", 1},
    {"Kelvra/Dialog/ColorSettings/RevealCSFButton", 1},
    {"Kelvra/Dialog/CreateTemplate", 1},
    {"Kelvra/Dialog/DebugRefresh", 1},
    {"Kelvra/Dialog/DeleteWorkspace", 1},
    {"Kelvra/Dialog/Input", 1},
    {"Kelvra/Dialog/Preferences", 1},
    {"Kelvra/Dialog/Reset", 1},
    {"Kelvra/Dialog/SaveCollection", 1},
    {"Kelvra/Dialog/SaveWorkspace", 1},
    {"Kelvra/Dialog/Search", 1},
    {"Kelvra/Dialog/ShowDetails", 1},
    {"Kelvra/Dialog/SlideShowOptions", 1},
};

} // namespace KelvraUI::UINames::KelvraDialog

#endif

//===- application/shell/uinames/KelvraInputDialogNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/InputDialog/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRAINPUTDIALOGNAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRAINPUTDIALOGNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraInputDialog {

inline constexpr UINameEntry kObjects[] = {
    {"Kelvra/InputDialog/CancelButton", 1},
    {"Kelvra/InputDialog/InputEdit", 1},
    {"Kelvra/InputDialog/OKButton", 1},
};

} // namespace KelvraUI::UINames::KelvraInputDialog

#endif

//===- application/shell/uinames/KelvraCreateTemplateDialogNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/CreateTemplateDialog/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRACREATETEMPLATEDIALOGNAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRACREATETEMPLATEDIALOGNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraCreateTemplateDialog {

inline constexpr UINameEntry kObjects[] = {
    {"Kelvra/CreateTemplateDialog/CancelButton", 1},
    {"Kelvra/CreateTemplateDialog/ClearAllValuesButton", 1},
    {"Kelvra/CreateTemplateDialog/FlyoutMenu", 1},
    {"Kelvra/CreateTemplateDialog/InfoNoteIcon", 1},
    {"Kelvra/CreateTemplateDialog/Meta/MetadataList", 1},
    {"Kelvra/CreateTemplateDialog/NumSelected", 1},
    {"Kelvra/CreateTemplateDialog/SaveButton", 1},
    {"Kelvra/CreateTemplateDialog/TemplateNameEdit", 1},
};

} // namespace KelvraUI::UINames::KelvraCreateTemplateDialog

#endif

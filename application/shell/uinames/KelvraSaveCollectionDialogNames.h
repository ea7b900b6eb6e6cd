//===- application/shell/uinames/KelvraSaveCollectionDialogNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/SaveCollectionDialog/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRASAVECOLLECTIONDIALOGNAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRASAVECOLLECTIONDIALOGNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraSaveCollectionDialog {

inline constexpr UINameEntry kObjects[] = {
    {"Kelvra/SaveCollectionDialog/CancelButton", 1},
    {"Kelvra/SaveCollectionDialog/CollectionNameEdit", 1},
    {"Kelvra/SaveCollectionDialog/SaveButton", 1},
};

} // namespace KelvraUI::UINames::KelvraSaveCollectionDialog

#endif

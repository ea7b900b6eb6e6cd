//===- application/shell/uinames/KelvraFixCollectionDialogNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/FixCollectionDialog/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRAFIXCOLLECTIONDIALOGNAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRAFIXCOLLECTIONDIALOGNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraFixCollectionDialog {

inline constexpr UINameEntry kObjects[] = {
    {"Kelvra/FixCollectionDialog/BrowseButton", 1},
    {"Kelvra/FixCollectionDialog/CancelButton", 1},
    {"Kelvra/FixCollectionDialog/CollectionLocationEdit", 1},
    {"Kelvra/FixCollectionDialog/OKButton", 1},
    {"Kelvra/FixCollectionDialog/RemoveButton", 1},
    {"Kelvra/FixCollectionDialog/SkipButton", 1},
};

} // namespace KelvraUI::UINames::KelvraFixCollectionDialog

#endif

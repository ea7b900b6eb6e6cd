//===- application/shell/uinames/KelvraShowDetailsDialogNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/ShowDetailsDialog/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRASHOWDETAILSDIALOGNAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRASHOWDETAILSDIALOGNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraShowDetailsDialog {

inline constexpr UINameEntry kObjects[] = {
    {"Kelvra/ShowDetailsDialog/ExportButton", 1},
    {"Kelvra/ShowDetailsDialog/OKButton", 1},
    {"Kelvra/ShowDetailsDialog/ShowDetailsList", 1},
    {"Kelvra/ShowDetailsDialog/ShowDetailsScroller", 1},
    {"Kelvra/ShowDetailsDialog/StatusText", 1},
};

} // namespace KelvraUI::UINames::KelvraShowDetailsDialog

#endif

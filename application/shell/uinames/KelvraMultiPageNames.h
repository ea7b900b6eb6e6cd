//===- application/shell/uinames/KelvraMultiPageNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/MultiPage/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRAMULTIPAGENAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRAMULTIPAGENAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraMultiPage {

inline constexpr UINameEntry kObjects[] = {
    {"Kelvra/MultiPage/CurrentPageEdit", 1},
    {"Kelvra/MultiPage/NextButton", 1},
    {"Kelvra/MultiPage/PreviewPane", 1},
    {"Kelvra/MultiPage/PreviousButton", 1},
    {"Kelvra/MultiPage/TotalPagesLabel", 1},
};

} // namespace KelvraUI::UINames::KelvraMultiPage

#endif

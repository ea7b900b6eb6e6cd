//===- application/shell/uinames/KelvraPivotTabPaneNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/PivotTabPane/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRAPIVOTTABPANENAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRAPIVOTTABPANENAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraPivotTabPane {

inline constexpr UINameEntry kObjects[] = {
    {"Kelvra/PivotTabPane/PivotPane", 1},
};

} // namespace KelvraUI::UINames::KelvraPivotTabPane

#endif

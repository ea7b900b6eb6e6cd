//===- application/shell/uinames/KelvraBuildCacheOptionsDialogNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/BuildCacheOptionsDialog/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRABUILDCACHEOPTIONSDIALOGNAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRABUILDCACHEOPTIONSDIALOGNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraBuildCacheOptionsDialog {

inline constexpr UINameEntry kObjects[] = {
    {"Kelvra/BuildCacheOptionsDialog/BuildFullsizeCheck", 1},
    {"Kelvra/BuildCacheOptionsDialog/BuildFullSizeMessage", 1},
    {"Kelvra/BuildCacheOptionsDialog/CancelButton", 1},
    {"Kelvra/BuildCacheOptionsDialog/ExportCacheCheck", 1},
    {"Kelvra/BuildCacheOptionsDialog/OKButton", 1},
    {"Kelvra/BuildCacheOptionsDialog/TitleText", 1},
};

} // namespace KelvraUI::UINames::KelvraBuildCacheOptionsDialog

#endif

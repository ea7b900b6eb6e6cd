//===- application/shell/uinames/KelvraCTMetadataMenuNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/CTMetadataMenu/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRACTMETADATAMENUNAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRACTMETADATAMENUNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraCTMetadataMenu {

inline constexpr UINameEntry kItems[] = {
    {"Kelvra/CTMetadataMenu/Base", 4},
};

} // namespace KelvraUI::UINames::KelvraCTMetadataMenu

#endif

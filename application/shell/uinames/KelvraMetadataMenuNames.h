//===- application/shell/uinames/KelvraMetadataMenuNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/MetadataMenu/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRAMETADATAMENUNAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRAMETADATAMENUNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraMetadataMenu {

inline constexpr UINameEntry kItems[] = {
    {"Kelvra/MetadataMenu/Base", 6},
};

} // namespace KelvraUI::UINames::KelvraMetadataMenu

#endif

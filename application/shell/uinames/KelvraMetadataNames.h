//===- application/shell/uinames/KelvraMetadataNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/Metadata/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRAMETADATANAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRAMETADATANAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraMetadata {

inline constexpr UINameEntry kObjects[] = {
    {"Kelvra/Metadata/MetadataCalculate", 1},
    {"Kelvra/Metadata/MetadataInvisibleEditField", 1},
    {"Kelvra/Metadata/MetadataStartEditing", 1},
};

} // namespace KelvraUI::UINames::KelvraMetadata

#endif

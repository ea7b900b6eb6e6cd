//===- application/shell/uinames/KelvraMetadataPaneNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/MetadataPane/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRAMETADATAPANENAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRAMETADATAPANENAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraMetadataPane {

inline constexpr UINameEntry kObjects[] = {
    {"Kelvra/MetadataPane/ApplyButton", 1},
    {"Kelvra/MetadataPane/BusyIcon", 1},
    {"Kelvra/MetadataPane/CancelButton", 1},
    {"Kelvra/MetadataPane/MetadataList", 1},
    {"Kelvra/MetadataPane/MetadataScroller", 1},
    {"Kelvra/MetadataPane/myframe", 1},
};

} // namespace KelvraUI::UINames::KelvraMetadataPane

#endif

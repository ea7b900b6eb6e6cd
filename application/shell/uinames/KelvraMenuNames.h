//===- application/shell/uinames/KelvraMenuNames.h - Identifier names -----===//
//
// The user interface's names of "Kelvra/Menu/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRAMENUNAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRAMENUNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraMenu {

inline constexpr UINameEntry kItems[] = {
    {"Kelvra/Menu/QuickSearch/ClearRecent", 1},
};

inline constexpr UINameEntry kMenus[] = {
    {"Kelvra/Menu/CollectionPanel", 1},
    {"Kelvra/Menu/CTMetadata", 1},
    {"Kelvra/Menu/DebugPanel", 1},
    {"Kelvra/Menu/EasyFilter", 1},
    {"Kelvra/Menu/FilterTab", 1},
    {"Kelvra/Menu/Folders", 1},
    {"Kelvra/Menu/HeaderCell", 1},
    {"Kelvra/Menu/ImageQuality", 1},
    {"Kelvra/Menu/KeywordFind", 1},
    {"Kelvra/Menu/Keywords", 1},
    {"Kelvra/Menu/ListViewHeader", 1},
    {"Kelvra/Menu/Metadata", 1},
    {"Kelvra/Menu/MetadataCopy", 1},
    {"Kelvra/Menu/NavigateFavorites", 1},
    {"Kelvra/Menu/NavigatePath", 1},
    {"Kelvra/Menu/OpenRecent", 1},
    {"Kelvra/Menu/PublishPanel", 1},
    {"Kelvra/Menu/QuickSearch", 1},
    {"Kelvra/Menu/RevealRecent", 1},
    {"Kelvra/Menu/Sort", 1},
    {"Kelvra/Menu/ThumbnailPanel", 1},
};

} // namespace KelvraUI::UINames::KelvraMenu

#endif

//===- application/shell/uinames/ThumbnailNames.h - Identifier names ------===//
//
// The user interface's names of "Thumbnail/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_THUMBNAILNAMES_H
#define APPLICATION_SHELL_UINAMES_THUMBNAILNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::Thumbnail {

inline constexpr UINameEntry kItems[] = {
    {"Thumbnail/BatchRename", 1},
    {"Thumbnail/Copy", 1},
    {"Thumbnail/Cut", 1},
    {"Thumbnail/Delete", 1},
    {"Thumbnail/Duplicate", 1},
    {"Thumbnail/Eject", 1},
    {"Thumbnail/DadiZizu", 1},
    {"Thumbnail/InstallScript", 1},
    {"Thumbnail/LockFile", 1},
    {"Thumbnail/MakeHighQuality", 1},
    {"Thumbnail/NewFolder", 1},
    {"Thumbnail/NewWindow", 1},
    {"Thumbnail/Open", 1},
    {"Thumbnail/Paste", 1},
    {"Thumbnail/Publish", 1},
    {"Thumbnail/RemoveFromArbitraryCollection", 1},
    {"Thumbnail/Rename", 1},
    {"Thumbnail/RevealInKelvra", 1},
    {"Thumbnail/RevealLocation", 1},
    {"Thumbnail/Rotate180", 1},
    {"Thumbnail/RotateCCW", 1},
    {"Thumbnail/RotateCW", 1},
    {"Thumbnail/ToggleAsFavorite", 1},
    {"Thumbnail/UnlockFile", 1},
};

} // namespace KelvraUI::UINames::Thumbnail

#endif

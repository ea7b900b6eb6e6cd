//===- application/shell/uinames/ItemNames.h - Identifier names -----------===//
//
// The user interface's names of "item/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_ITEMNAMES_H
#define APPLICATION_SHELL_UINAMES_ITEMNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::Item {

inline constexpr UINameEntry kItems[] = {
    {"item/Cache", 1},
    {"item/CopyToTarget", 1},
    {"item/EditMetadataTemplate", 1},
    {"item/InsertColumnTarget", 1},
    {"item/MoveToTarget", 1},
    {"item/OpenRecent", 1},
    {"item/Place", 1},
    {"item/PublishToProfile", 1},
    {"item/ReplaceMetadata", 1},
};

} // namespace KelvraUI::UINames::Item

#endif

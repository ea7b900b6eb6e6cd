//===- application/shell/uinames/SubmenuNames.h - Identifier names --------===//
//
// The user interface's names of "submenu/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_SUBMENUNAMES_H
#define APPLICATION_SHELL_UINAMES_SUBMENUNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::Submenu {

inline constexpr UINameEntry kMenus[] = {
    {"submenu/AppendMetadata", 1},
    {"submenu/Cache", 1},
    {"submenu/CopyTo", 1},
    {"submenu/EditMetadata", 1},
    {"submenu/Filter", 1},
    {"submenu/Gloam", 1},
    {"submenu/InsertColumn", 1},
    {"submenu/InspectorThumbnailSize", 1},
    {"submenu/Label", 1},
    {"submenu/MoveTo", 1},
    {"submenu/OpenRecent", 1},
    {"submenu/OpenWith", 1},
    {"submenu/Place", 1},
    {"submenu/PublishTo", 1},
    {"submenu/Recent", 1},
    {"submenu/ReplaceMetadata", 1},
    {"submenu/Sort", 1},
    {"submenu/Stack", 1},
    {"submenu/StackFrameRate", 1},
    {"submenu/Workspace", 1},
};

} // namespace KelvraUI::UINames::Submenu

#endif

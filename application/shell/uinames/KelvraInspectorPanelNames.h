//===- application/shell/uinames/KelvraInspectorPanelNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/InspectorPanel/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRAINSPECTORPANELNAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRAINSPECTORPANELNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraInspectorPanel {

inline constexpr UINameEntry kItems[] = {
    {"Kelvra/InspectorPanel/ThumbnailSizeLarge", 1},
    {"Kelvra/InspectorPanel/ThumbnailSizeMedium", 1},
    {"Kelvra/InspectorPanel/ThumbnailSizeSmall", 1},
};

} // namespace KelvraUI::UINames::KelvraInspectorPanel

#endif

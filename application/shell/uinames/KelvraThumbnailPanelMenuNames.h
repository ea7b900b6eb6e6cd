//===- application/shell/uinames/KelvraThumbnailPanelMenuNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/ThumbnailPanelMenu/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRATHUMBNAILPANELMENUNAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRATHUMBNAILPANELMENUNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraThumbnailPanelMenu {

inline constexpr UINameEntry kItems[] = {
    {"Kelvra/ThumbnailPanelMenu/Base", 12},
};

} // namespace KelvraUI::UINames::KelvraThumbnailPanelMenu

#endif

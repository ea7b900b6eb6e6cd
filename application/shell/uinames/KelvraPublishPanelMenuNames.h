//===- application/shell/uinames/KelvraPublishPanelMenuNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/PublishPanelMenu/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRAPUBLISHPANELMENUNAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRAPUBLISHPANELMENUNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraPublishPanelMenu {

inline constexpr UINameEntry kItems[] = {
    {"Kelvra/PublishPanelMenu/Base", 2},
};

} // namespace KelvraUI::UINames::KelvraPublishPanelMenu

#endif

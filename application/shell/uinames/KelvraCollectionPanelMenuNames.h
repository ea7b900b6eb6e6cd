//===- application/shell/uinames/KelvraCollectionPanelMenuNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/CollectionPanelMenu/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRACOLLECTIONPANELMENUNAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRACOLLECTIONPANELMENUNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraCollectionPanelMenu {

inline constexpr UINameEntry kItems[] = {
    {"Kelvra/CollectionPanelMenu/Base", 2},
};

} // namespace KelvraUI::UINames::KelvraCollectionPanelMenu

#endif

//===- application/shell/uinames/KelvraCollectionPaneNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/CollectionPane/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRACOLLECTIONPANENAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRACOLLECTIONPANENAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraCollectionPane {

inline constexpr UINameEntry kObjects[] = {
    {"Kelvra/CollectionPane/CollectionList", 1},
    {"Kelvra/CollectionPane/Delete", 1},
    {"Kelvra/CollectionPane/DeleteCollectionButton", 1},
    {"Kelvra/CollectionPane/Edit", 1},
    {"Kelvra/CollectionPane/EditSmartCollectionButton", 1},
    {"Kelvra/CollectionPane/NewArbitraryCollection", 1},
    {"Kelvra/CollectionPane/NewArbitraryCollectionButton", 1},
    {"Kelvra/CollectionPane/NewSmartCollection", 1},
    {"Kelvra/CollectionPane/NewSmartCollectionButton", 1},
    {"Kelvra/CollectionPane/Rename", 1},
};

} // namespace KelvraUI::UINames::KelvraCollectionPane

#endif

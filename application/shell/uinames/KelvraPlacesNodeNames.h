//===- application/shell/uinames/KelvraPlacesNodeNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/PlacesNode/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRAPLACESNODENAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRAPLACESNODENAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraPlacesNode {

inline constexpr UINameEntry kObjects[] = {
    {"Kelvra/PlacesNode/HandleClickSlot", 1},
    {"Kelvra/PlacesNode/OpenAppForFile", 1},
};

} // namespace KelvraUI::UINames::KelvraPlacesNode

#endif

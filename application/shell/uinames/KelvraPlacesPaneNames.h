//===- application/shell/uinames/KelvraPlacesPaneNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/PlacesPane/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRAPLACESPANENAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRAPLACESPANENAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraPlacesPane {

inline constexpr UINameEntry kObjects[] = {
    {"Kelvra/PlacesPane/PlacesList", 1},
    {"Kelvra/PlacesPane/PlacesScroller", 1},
};

} // namespace KelvraUI::UINames::KelvraPlacesPane

#endif

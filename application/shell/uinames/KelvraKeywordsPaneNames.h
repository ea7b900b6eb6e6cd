//===- application/shell/uinames/KelvraKeywordsPaneNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/KeywordsPane/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRAKEYWORDSPANENAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRAKEYWORDSPANENAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraKeywordsPane {

inline constexpr UINameEntry kObjects[] = {
    {"Kelvra/KeywordsPane/AssignedKeywordsText", 1},
    {"Kelvra/KeywordsPane/BusyIcon", 1},
    {"Kelvra/KeywordsPane/DeleteKeyButton", 1},
    {"Kelvra/KeywordsPane/FindKeyword", 1},
    {"Kelvra/KeywordsPane/KeywordsList", 1},
    {"Kelvra/KeywordsPane/KeywordsScroller", 1},
    {"Kelvra/KeywordsPane/LookupEdit", 1},
    {"Kelvra/KeywordsPane/LookupFlyoutMenu", 1},
    {"Kelvra/KeywordsPane/LookupNextButton", 1},
    {"Kelvra/KeywordsPane/LookupPreviousButton", 1},
    {"Kelvra/KeywordsPane/MakePersistent", 1},
    {"Kelvra/KeywordsPane/NewKeyButton", 1},
    {"Kelvra/KeywordsPane/NewSubKeyButton", 1},
};

} // namespace KelvraUI::UINames::KelvraKeywordsPane

#endif

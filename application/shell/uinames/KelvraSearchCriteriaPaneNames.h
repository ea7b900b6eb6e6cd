//===- application/shell/uinames/KelvraSearchCriteriaPaneNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/SearchCriteriaPane/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRASEARCHCRITERIAPANENAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRASEARCHCRITERIAPANENAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraSearchCriteriaPane {

inline constexpr UINameEntry kObjects[] = {
    {"Kelvra/SearchCriteriaPane/AddButton", 1},
    {"Kelvra/SearchCriteriaPane/FileSizeText", 1},
    {"Kelvra/SearchCriteriaPane/OperandPopup", 13},
    {"Kelvra/SearchCriteriaPane/RemoveButton", 1},
    {"Kelvra/SearchCriteriaPane/SearchFieldPopup", 13},
    {"Kelvra/SearchCriteriaPane/TextParameter", 1},
    {"Kelvra/SearchCriteriaPane/ValuePopup", 13},
};

} // namespace KelvraUI::UINames::KelvraSearchCriteriaPane

#endif

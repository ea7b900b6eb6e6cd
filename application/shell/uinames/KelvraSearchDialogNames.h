//===- application/shell/uinames/KelvraSearchDialogNames.h - Identifier names -===//
//
// The user interface's names of "Kelvra/SearchDialog/", by the kind each
// is first made as, with its block size: the entries of a block take
// base + 0 and up.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UINAMES_KELVRASEARCHDIALOGNAMES_H
#define APPLICATION_SHELL_UINAMES_KELVRASEARCHDIALOGNAMES_H

#include "application/shell/uinames/UINameEntry.h"

namespace KelvraUI::UINames::KelvraSearchDialog {

inline constexpr UINameEntry kObjects[] = {
    {"Kelvra/SearchDialog/CancelButton", 1},
    {"Kelvra/SearchDialog/CriteriaDisplayEnclosure", 1},
    {"Kelvra/SearchDialog/CriteriaEnclosure", 1},
    {"Kelvra/SearchDialog/FindCancelEnclosure", 1},
    {"Kelvra/SearchDialog/LimitTo", 1},
    {"Kelvra/SearchDialog/LimitToFrame", 1},
    {"Kelvra/SearchDialog/LookPopup", 1},
    {"Kelvra/SearchDialog/MatchPopup", 1},
    {"Kelvra/SearchDialog/OrderPopup", 1},
    {"Kelvra/SearchDialog/RankOrderFrame", 1},
    {"Kelvra/SearchDialog/ResultsConfigurationFrame", 1},
    {"Kelvra/SearchDialog/ResultsDisplayEnclosure", 1},
    {"Kelvra/SearchDialog/SaveCollectionButton", 1},
    {"Kelvra/SearchDialog/ScopeContainerPane", 1},
    {"Kelvra/SearchDialog/ScopeContainerPane/ScopeCheckBox", 10},
    {"Kelvra/SearchDialog/SearchButton", 1},
    {"Kelvra/SearchDialog/SearchCriterion", 13},
    {"Kelvra/SearchDialog/SortPopup", 1},
};

} // namespace KelvraUI::UINames::KelvraSearchDialog

#endif

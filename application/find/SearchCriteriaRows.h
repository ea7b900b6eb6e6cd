//===- application/find/SearchCriteriaRows.h - What a criteria row offers --===//
//
// The find dialog's criteria rows over a node's search definition: the
// field menu (each criterion's display text, or its field when that is
// empty; "*DIVIDER*" a separator), the operators a field's operand type
// allows less the criterion's disabled ones, and its value entry (a menu
// of values when it lists at least two, a text field otherwise).
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_FIND_SEARCHCRITERIAROWS_H
#define APPLICATION_FIND_SEARCHCRITERIAROWS_H

#include <cstdint>
#include <utility>
#include <vector>

#include "core/extensions/ExtensionTypes.h"
#include "core/fs/SearchDefinition.h"
#include "core/query/SearchSpecification.h"
#include "framework/text/CString.h"

namespace KelvraUI {

/// The field menu's entry for a criterion: its text, or empty for a
/// separator.
Tarvo::CString CriterionMenuText(const KelvraCore::SearchCriteria& criterion);
bool IsCriterionDivider(const KelvraCore::SearchCriteria& criterion);

/// The operator codes offered for the criterion, in menu order: 8, 9, 10,
/// 11, 2, 3, 0, 1 for text (type 0); 2, 3, 4, 5, 6, 7, 0, 1 for types 1
/// to 5; 2, 3 for booleans; none otherwise; then the disabled ones left
/// out.
std::vector<int32_t> CriterionOperators(const KelvraCore::SearchCriteria& criterion);

/// The operator's menu text ("contains", "is greater than or equal to").
Tarvo::CString OperatorMenuText(int32_t code);

/// The value entry's (value, shown text) pairs: paired position by
/// position when both lists are as long (each shown text localised), else
/// each value with an empty text; sorted by shown text when the criterion
/// asks.
std::vector<std::pair<Tarvo::CString, Tarvo::CString>>
CriterionValues(const KelvraCore::SearchCriteria& criterion);
/// A menu of values (at least two), else a text field.
bool CriterionHasValueMenu(const KelvraCore::SearchCriteria& criterion);

/// An operator that needs no operand (exists, does not exist).
bool OperatorTakesNoValue(int32_t code);

/// One row as the user set it.
struct CriteriaRow {
  int32_t criterion = 0; ///< index into the definition's criteria list
  int32_t operatorType = KelvraCore::SearchCondition::kContains;
  Tarvo::CString value;
};

/// The search the dialog's choices describe: one condition per row (a row
/// whose operator needs a value and has none is left out), the conjunction
/// (1 for any, 0 for all), the searched node and the scope switches.
KelvraCore::SearchSpecification
MakeSearchFromRows(const KelvraCore::SearchDefinition& definition,
                   const std::vector<CriteriaRow>& rows, bool matchAny,
                   const KelvraCore::KelvraNodeRef& target,
                   const std::vector<Tarvo::CString>& scopeSwitches);

/// The rows of a search (a smart collection being edited): each condition
/// whose field the definition offers, its value as written.
std::vector<CriteriaRow> RowsFromSearch(const KelvraCore::SearchDefinition& definition,
                                        const KelvraCore::SearchSpecification& search);

} // namespace KelvraUI

#endif

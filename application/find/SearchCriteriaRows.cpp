//===- application/find/SearchCriteriaRows.cpp - What a criteria row offers ===//
#include "application/find/SearchCriteriaRows.h"

#include <algorithm>

#include "core/cache/KelvraNode.h"

namespace KelvraUI {

using KelvraCore::SearchCondition;
using KelvraCore::SearchCriteria;
using Tarvo::CString;

namespace {

// Turns a search definition into what a criteria row offers and converts rows to a search and
// back. The menu functions work on one criterion at a time, while MakeSearchFromRows and
// RowsFromSearch link rows to the definition through its index, dividers included. The functions
// keep no state, so rows are only meaningful with the definition they were made for. Text starting
// with "$$$/" is localised here and other text is shown as written.
CString CriteriaText(const CString& text) {
  CString shown = text;
  if (shown.UTF8String().rfind("$$$/", 0) == 0)
    shown.ConvertZString();
  return shown;
}

} // namespace

bool IsCriterionDivider(const SearchCriteria& criterion) { return criterion.IsDivider(); }

CString CriterionMenuText(const SearchCriteria& criterion) {
  if (criterion.IsDivider())
    return CString();
  return CriteriaText(criterion.searchFieldDisplay.IsEmpty() ? criterion.searchField
                                                          : criterion.searchFieldDisplay);
}

std::vector<int32_t> CriterionOperators(const SearchCriteria& criterion) {
  std::vector<int32_t> codes;
  switch (criterion.operandType) {
  case KelvraCore::kOperandString:
    codes = {8, 9, 10, 11, 2, 3, 0, 1};
    break;
  case KelvraCore::kOperandInteger:
  case KelvraCore::kOperandFloat:
  case KelvraCore::kOperandSignedInteger:
  case KelvraCore::kOperandBytes:
  case KelvraCore::kOperandDate:
    codes = {2, 3, 4, 5, 6, 7, 0, 1};
    break;
  case KelvraCore::kOperandBoolean:
    codes = {2, 3};
    break;
  default:
    break;
  }
  const std::vector<int32_t>& disabled = criterion.operatorTypesToDisable;
  // remove_if keeps the order of what remains, so the menu order survives: text with 8, 9, 10 and
  // 11 disabled leaves 2, 3, 0, 1.
  codes.erase(std::remove_if(codes.begin(), codes.end(),
                             [&](int32_t code) {
                               return std::find(disabled.begin(), disabled.end(), code) !=
                                      disabled.end();
                             }),
              codes.end());
  return codes;
}

CString OperatorMenuText(int32_t code) {
  // The position is the operator code, so entries can't be reordered: 0 is "exists" and 7 "is
  // greater than or equal to". A code outside the table, such as 12, gives an empty text.
  static const char* const kTexts[] = {
      "$$$/Kelvra/SearchCriteriaPane/Operator/Exists=exists",
      "$$$/Kelvra/SearchCriteriaPane/Operator/DoesNotExist=doesn't exist",
      "$$$/Kelvra/SearchCriteriaPane/Operator/Equals=equals",
      "$$$/Kelvra/SearchCriteriaPane/Operator/DoesNotEqual=does not equal",
      "$$$/Kelvra/SearchCriteriaPane/Operator/Less=is less than",
      "$$$/Kelvra/SearchCriteriaPane/Operator/LessOrEqual=is less than or equal to",
      "$$$/Kelvra/SearchCriteriaPane/Operator/Greater=is greater than",
      "$$$/Kelvra/SearchCriteriaPane/Operator/GreaterOrEqual=is greater than or equal to",
      "$$$/Kelvra/SearchCriteriaPane/Operator/Contains=contains",
      "$$$/Kelvra/SearchCriteriaPane/Operator/DoesNotContain=does not contain",
      "$$$/Kelvra/SearchCriteriaPane/Operator/StartsWith=starts with",
      "$$$/Kelvra/SearchCriteriaPane/Operator/EndsWith=ends with",
  };
  if (code < 0 || code >= static_cast<int32_t>(std::size(kTexts)))
    return CString();
  return CString(kTexts[code]).ConvertZString();
}

std::vector<std::pair<CString, CString>> CriterionValues(const SearchCriteria& criterion) {
  std::vector<std::pair<CString, CString>> values;
  // With lists of different lengths no text can be matched to its value, so none is used: 3 values
  // with 2 texts give three empty texts.
  const bool paired = criterion.operandValues.size() == criterion.operandDisplayTexts.size();
  for (size_t i = 0; i < criterion.operandValues.size(); ++i)
    values.emplace_back(criterion.operandValues[i],
                        paired ? CriteriaText(criterion.operandDisplayTexts[i]) : CString());
  // The sort is stable, so equal texts, and the all-empty ones of unpaired lists, keep the
  // definition's order.
  if (criterion.searchFieldSort)
    std::stable_sort(values.begin(), values.end(), [](const auto& a, const auto& b) {
      return a.second.UTF8String() < b.second.UTF8String();
    });
  return values;
}

bool CriterionHasValueMenu(const SearchCriteria& criterion) {
  return criterion.operandValues.size() >= 2;
}

bool OperatorTakesNoValue(int32_t code) {
  return code == SearchCondition::kExists || code == SearchCondition::kDoesNotExist;
}

KelvraCore::SearchSpecification MakeSearchFromRows(const KelvraCore::SearchDefinition& definition,
                                                   const std::vector<CriteriaRow>& rows,
                                                   bool matchAny,
                                                   const KelvraCore::KelvraNodeRef& target,
                                                   const std::vector<CString>& scopeSwitches) {
  KelvraCore::SearchSpecification search;
  for (const CriteriaRow& row : rows) {
    // The index is checked before it is used, and a bad row is skipped without failing the search:
    // index 9 among four criteria adds no condition.
    if (row.criterion < 0 || row.criterion >= static_cast<int32_t>(definition.criteriaList.size()))
      continue;
    const SearchCriteria& criterion = definition.criteriaList[row.criterion];
    if (criterion.IsDivider() || criterion.searchField.IsEmpty())
      continue;
    if (!OperatorTakesNoValue(row.operatorType) && row.value.IsEmpty())
      continue;
    // A value left over from an earlier operator is dropped for "exists" and "doesn't exist", so
    // it doesn't reach the search.
    search.conditionList.push_back(
        {criterion.searchField, row.operatorType,
         OperatorTakesNoValue(row.operatorType) ? CString() : row.value, CString()});
  }
  search.conjunction = matchAny ? 1 : 0;
  // The place goes in ahead of the switches. A null target leaves the switches alone in the list.
  if (target)
    search.scopeSpecifiers.push_back(target->GetURI());
  for (const CString& scope : scopeSwitches)
    search.scopeSpecifiers.push_back(scope);
  search.maximumResults = definition.defaultResultsLimit;
  return search;
}

std::vector<CriteriaRow> RowsFromSearch(const KelvraCore::SearchDefinition& definition,
                                        const KelvraCore::SearchSpecification& search) {
  std::vector<CriteriaRow> rows;
  for (const SearchCondition& condition : search.conditionList)
    for (size_t i = 0; i < definition.criteriaList.size(); ++i)
      if (!definition.criteriaList[i].IsDivider() &&
          definition.criteriaList[i].searchField == condition.searchField) {
        rows.push_back({static_cast<int32_t>(i), condition.operatorType, condition.operand});
        break;
      }
  return rows;
}

} // namespace KelvraUI

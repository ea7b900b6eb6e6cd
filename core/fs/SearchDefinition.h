//===- core/fs/SearchDefinition.h - What a container can be searched for ===//
//
// SearchCriteria is one criterion offered to the user (the find dialog's
// rows, the scripts' search criteria): the key conditions use, its
// localisable label, its operand type, fixed operand values with their
// display texts, and the operators that do not apply. A divider has the
// label "*DIVIDER*", an empty key and empty lists.
//
// SearchDefinition lists the criteria in display order, the scopes, the
// default result limit, the ranks and the quick-search engines, each list
// of names with a parallel list of display texts. Labels stay localisable
// keys ("$$$/area/key=default"); whoever shows them resolves them. Both
// are plain values: copying copies every list element by element.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_EXTENSIONS_FS_SEARCHDEFINITION_H
#define CORE_EXTENSIONS_FS_SEARCHDEFINITION_H

#include <cstdint>
#include <vector>

#include "framework/text/CString.h"

namespace KelvraCore {

/// Operand types of criteria and conditions.
enum SearchOperandType : int32_t {
  kOperandString = 0,
  kOperandInteger = 1,
  kOperandFloat = 2,
  kOperandSignedInteger = 3,
  kOperandBytes = 4,
  kOperandDate = 5,
  kOperandBoolean = 6,
};

struct SearchCriteria {
  Tarvo::CString searchField;
  Tarvo::CString searchFieldDisplay;
  int32_t operandType = kOperandString;
  bool searchFieldSort = false;
  std::vector<Tarvo::CString> operandValues;
  std::vector<Tarvo::CString> operandDisplayTexts;
  std::vector<int32_t> operatorTypesToDisable;

  bool IsDivider() const { return searchFieldDisplay.EqualsASCII("*DIVIDER*"); }
};

class SearchDefinition {
public:
  std::vector<SearchCriteria> criteriaList;
  std::vector<Tarvo::CString> scopeNames;
  std::vector<Tarvo::CString> scopeDisplayTexts;
  /// 0: no limit.
  int32_t defaultResultsLimit = 0;
  std::vector<Tarvo::CString> rankNames;
  std::vector<Tarvo::CString> rankDisplayTexts;
  std::vector<Tarvo::CString> quickSearchItemNames;
  std::vector<Tarvo::CString> quickSearchItemDisplayTexts;
};

} // namespace KelvraCore

#endif

//===- core/extensions/SortCriterionStandIn.h - One sort choice of a model ===//
//
// STAND-IN until the application shell's sort criteria land: the element
// of the list that ExtensionModel::GetSortCriteria answers, with the
// fields that list carries (display name, key, order and four further
// texts). Nothing here reads them yet.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_EXTENSIONS_SORTCRITERIONSTANDIN_H
#define CORE_EXTENSIONS_SORTCRITERIONSTANDIN_H

#include "framework/text/CString.h"

namespace KelvraUI {

struct SortCriterion {
  Tarvo::CString displayName;
  Tarvo::CString key;
  Tarvo::CString order;
  Tarvo::CString further[4];
};

} // namespace KelvraUI

#endif

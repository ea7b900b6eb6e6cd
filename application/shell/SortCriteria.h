//===- application/shell/SortCriteria.h - The built-in sort criteria ------===//
//
// A sort criterion: what a browser window can sort its items by, with the
// names the interface and scripts know it by and where its value comes
// from (the infoset kind, the value's type, or an XMP property).
//
// The built-in lists are made on first use with their display names
// localised. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_SORTCRITERIA_H
#define APPLICATION_SHELL_SORTCRITERIA_H

#include <cstdint>
#include <vector>

#include "framework/text/CString.h"

namespace KelvraUI {

struct SortCriterion {
  Tarvo::CString displayName;
  /// The script property's name; empty for none.
  Tarvo::CString scriptProperty;
  /// The infoset kind that carries the value (0: none).
  int32_t infosetKind = 0;
  Tarvo::CString key;
  /// "user", "string", "date", "number", "dimensions", "resolution",
  /// "colorProfile".
  Tarvo::CString valueType;
  Tarvo::CString xmpNamespace;
  Tarvo::CString xmpProperty;
};

/// Every built-in criterion from "name" on; without "display-path" unless
/// withFolder.
const std::vector<SortCriterion>& GetSortCriteria(bool withFolder);
/// The "user" criterion: sorted by hand.
SortCriterion MakeManualSortCriterion();

} // namespace KelvraUI

#endif

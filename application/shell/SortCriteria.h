//===- application/shell/SortCriteria.h - The built-in sort criteria ------===//
//
// The built-in sort criteria (core/nodes/SortCriterion.h), what a browser
// window can sort its items by whatever its folder's model adds.
//
// The built-in lists are made on first use with their display names
// localised. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_SORTCRITERIA_H
#define APPLICATION_SHELL_SORTCRITERIA_H

#include <vector>

#include "core/nodes/SortCriterion.h"

namespace KelvraUI {

using KelvraCore::SortCriterion;

/// Every built-in criterion from "name" on; without "display-path" unless
/// withFolder.
const std::vector<SortCriterion>& GetSortCriteria(bool withFolder);
/// The "user" criterion: sorted by hand.
SortCriterion MakeManualSortCriterion();

} // namespace KelvraUI

#endif

//===- core/nodes/SortCriterion.h - What a folder's items sort by ---------===//
//
// A sort criterion: what a browser window can sort its items by, with the
// names the interface and scripts know it by and where its value comes
// from (the infoset kind, the value's type, or an XMP property). The
// models of the core answer the criteria of their own; the built-in list,
// with its localised names, belongs to the interface above
// (application/shell/SortCriteria.h).
//
//===----------------------------------------------------------------------===//
#ifndef CORE_NODES_SORTCRITERION_H
#define CORE_NODES_SORTCRITERION_H

#include <cstdint>

#include "framework/text/CString.h"

namespace KelvraCore {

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

} // namespace KelvraCore

#endif

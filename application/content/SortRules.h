//===- application/content/SortRules.h - How two items' values compare ----===//
//
// The typed rules of the content's sort, over values already read from
// the two items (negative: the first goes first). The pane reads the
// values from the nodes (BrowserPane::Compare); 0 leaves the order to the
// tie-break by name and URI.
//
//   resolution    items without one first, a value of 0 after every other,
//                 then the smaller (x + y) / 2
//   dimensions    items without width and height last; portrait, square,
//                 then landscape; within a shape the smaller area first, an
//                 area of 0 after every other
//   colour        items without profile name and mode last; by name, then
//                 the smaller mode first
//   text          "string": collated, empty texts last; "rating" and
//                 "number": by value; any other type: equal
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_SORTRULES_H
#define APPLICATION_CONTENT_SORTRULES_H

#include <cstdint>

#include "framework/text/CString.h"

namespace KelvraUI {

int CompareResolutionValues(uint32_t xa, uint32_t ya, uint32_t xb, uint32_t yb);
int CompareDimensionValues(int32_t widthA, int32_t heightA, int32_t widthB, int32_t heightB);
/// A mode of -1 is not known.
int CompareColorProfileValues(const Tarvo::CString& nameA, int32_t modeA,
                              const Tarvo::CString& nameB, int32_t modeB);
int CompareTextValues(const Tarvo::CString& type, const Tarvo::CString& a, const Tarvo::CString& b);

} // namespace KelvraUI

#endif

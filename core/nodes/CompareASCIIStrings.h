//===- core/nodes/CompareASCIIStrings.h - Byte order of texts -------------===//
//
// The order of the core's text-keyed maps (query parameters, infoset member
// values and member types): byte by byte, unsigned, a shorter text before a
// longer one that it begins; letter case matters. No collation, no lock.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_NODES_COMPAREASCIISTRINGS_H
#define CORE_NODES_COMPAREASCIISTRINGS_H

#include "framework/text/CString.h"

namespace KelvraCore {

struct CompareASCIIStrings {
  bool operator()(const Tarvo::CString& a, const Tarvo::CString& b) const {
    return a.CompareASCII(b, true) < 0;
  }
};

} // namespace KelvraCore

#endif

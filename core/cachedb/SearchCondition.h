//===- core/cachedb/SearchCondition.h - One condition of a cache search ---===//
//
// A plain record: the search subsystem fills a list of these from a search
// specification and hands it to PersistentStore::Search with the
// conjunction and the scope. Texts come from users and scripts: the store
// binds them, never writes them into a statement.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_CACHEDB_SEARCHCONDITION_H
#define CORE_CACHEDB_SEARCHCONDITION_H

#include <cstdint>

#include "framework/text/CString.h"

namespace KelvraCore {

struct SearchCondition {
  /// The operators, in their code order.
  enum Operator : int32_t {
    kExists = 0,
    kDoesNotExist = 1,
    kEquals = 2,
    kDoesNotEqual = 3,
    kLess = 4,
    kLessThanOrEqual = 5,
    kGreater = 6,
    kGreaterThanOrEqual = 7,
    kContains = 8,
    kDoesNotContain = 9,
    kStartsWith = 10,
    kEndsWith = 11,
  };

  /// The operator's name ("exists" ... "endsWith"); empty for a code
  /// outside 0 to 11.
  static Tarvo::CString OperatorName(int32_t code);
  /// True and the code for a name of the table (exact match); false with
  /// code untouched otherwise.
  static bool OperatorFromName(const Tarvo::CString& name, int32_t& code);

  /// A field name ("filename", "keyword", ...), compared exactly.
  Tarvo::CString searchField;
  int32_t operatorType = kExists;
  Tarvo::CString operand;
  /// Not used by the cache search.
  Tarvo::CString secondaryOperand;
};

} // namespace KelvraCore

#endif

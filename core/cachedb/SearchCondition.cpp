//===- core/cachedb/SearchCondition.cpp - One condition of a cache search -===//

#include "core/cachedb/SearchCondition.h"

#include <string>

namespace KelvraCore {

namespace {

// Maps search operator codes to names and back through one table in which a name's position is its
// code, so the order has to match the Operator enumeration; "contains", for example, is code 8.
const char* const kOperatorNames[] = {
    "exists",  "doesNotExist",     "equals",  "doesNotEqual",       "less",     "lessThanOrEqual",
    "greater", "greaterThanOrEqual", "contains", "doesNotContain", "startsWith", "endsWith"};
// Has to equal the number of names above, since both conversions use it as their bound.
constexpr int32_t kOperatorCount = 12;

} // namespace

Tarvo::CString SearchCondition::OperatorName(int32_t code) {
  if (code < 0 || code >= kOperatorCount)
    return Tarvo::CString();
  return Tarvo::CString(kOperatorNames[code]);
}

bool SearchCondition::OperatorFromName(const Tarvo::CString& name, int32_t& code) {
  const std::string bytes = name.UTF8String();
  for (int32_t i = 0; i < kOperatorCount; ++i) {
    if (bytes == kOperatorNames[i]) {
      code = i;
      return true;
    }
  }
  return false;
}

} // namespace KelvraCore

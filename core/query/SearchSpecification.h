//===- core/query/SearchSpecification.h - A search and its query string ===//
//
// SearchSpecification describes one search (a find, a quick search, a
// saved search, a search node): conditions joined by "and" or "or", the
// places searched, a result limit, a ranking field and a quick-search
// pair. It travels between the user interface, the core and disk as the
// version-2 query string: items "key=value" joined by "&", for example
//
//   version=2&conjunction=and&maxResults=100&field1=keyword&op1=contains&value1=red%20car&scope1=...
//
// The writer escapes every value (not only the operands), so texts that
// hold "&" or "%" survive; the reader unescapes every value and so reads
// texts written either way. Reading never throws: malformed text answers
// false. All operations are pure and may run on any thread.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SEARCH_QUERY_SEARCHSPECIFICATION_H
#define CORE_SEARCH_QUERY_SEARCHSPECIFICATION_H

#include <cstdint>
#include <vector>

#include "core/cachedb/SearchCondition.h"
#include "framework/text/CString.h"

namespace KelvraCore {

struct SearchSpecification {
  std::vector<SearchCondition> conditionList;
  /// 1: any condition may hold ("or"); every other value: all ("and").
  int32_t conjunction = 0;
  /// Node URIs of the places searched, and the switches "recursive" and
  /// "includeNonIndexed".
  std::vector<Tarvo::CString> scopeSpecifiers;
  /// 0 or less: no limit (and not written).
  int32_t maximumResults = 0;
  Tarvo::CString rankField;
  /// Descending ranking; not carried by the query string.
  bool rankOrdering = false;
  Tarvo::CString quickSearchItem;
  Tarvo::CString quickSearchValue;
  /// The saved-search file the search was read from; not carried by the
  /// query string.
  Tarvo::CString savedSearchPath;

  /// The version-2 query string.
  Tarvo::CString MakeQueryString() const;
  /// Fills this specification from a well-formed version-2 query string:
  /// conditions and scopes are appended. False for malformed text; the
  /// specification is then unchanged, except when only the conditions
  /// fail, which leaves the single values set and no conditions.
  bool ParseQueryString(const Tarvo::CString& text);
  static bool ParseQueryString(const Tarvo::CString& text, SearchSpecification& search) {
    return search.ParseQueryString(text);
  }
};

/// Percent-escapes the UTF-8 bytes of text: everything but letters,
/// digits and "-_.!~*'();/?:@=+$," becomes "%XX" (upper-case hex), "&"
/// included.
Tarvo::CString EscapeQueryValue(const Tarvo::CString& text);
/// "%XX" (either case) becomes that byte; "+" stays. Empty when a "%" is
/// not followed by two hex digits or the bytes are not UTF-8.
Tarvo::CString UnescapeQueryValue(const Tarvo::CString& text);
/// The same on bytes: false for a bad escape or bytes that are not UTF-8.
bool UnescapeQueryBytes(const std::string& text, std::string& out);
/// The value of a hexadecimal digit of either case; -1 for anything else.
int HexDigitValue(unsigned char c);

} // namespace KelvraCore

#endif

//===- fuzz/QueryString.cpp -----------------------------------------------===//
//
// Feeds outside text (saved searches, node URIs, the remote panel) to the
// query-string reader and the value unescaping. An accepted text, written
// again, must read back to the same conditions and scopes.
//
//===----------------------------------------------------------------------===//
#include "core/query/SearchSpecification.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

using namespace KelvraCore;
using Tarvo::CString;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const CString text = CString::FromUTF8(bytes);

  std::string raw;
  if (UnescapeQueryBytes(bytes, raw)) {
    // What was unescaped escapes to a text that unescapes to the same.
    std::string again;
    if (!UnescapeQueryBytes(EscapeQueryValue(CString::FromUTF8(raw)).UTF8String(), again) ||
        again != raw)
      std::abort();
  }
  (void)UnescapeQueryValue(text);

  SearchSpecification search;
  if (!search.ParseQueryString(text))
    return 0;
  SearchSpecification copy;
  if (!copy.ParseQueryString(search.MakeQueryString()))
    std::abort();
  if (copy.conditionList.size() != search.conditionList.size() ||
      copy.scopeSpecifiers.size() != search.scopeSpecifiers.size())
    std::abort();
  // Renumbering may reorder the conditions (key order), never change them.
  std::multiset<std::string> before, after;
  for (const SearchCondition& c : search.conditionList)
    before.insert(c.searchField.UTF8String() + '\n' + std::to_string(c.operatorType) + '\n' +
                  c.operand.UTF8String());
  for (const SearchCondition& c : copy.conditionList)
    after.insert(c.searchField.UTF8String() + '\n' + std::to_string(c.operatorType) + '\n' +
                 c.operand.UTF8String());
  if (before != after)
    std::abort();
  return 0;
}

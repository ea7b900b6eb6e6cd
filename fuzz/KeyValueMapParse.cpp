//===- fuzz/KeyValueMapParse.cpp ------------------------------------------===//
//
// Fuzzes the key/value map reader with outside documents: whatever it
// keeps must write out and read back to the same table.
//
//===----------------------------------------------------------------------===//
#include "core/services/KeyValueMapFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using KelvraCore::KeyValueTable;
using Tarvo::CString;

namespace {

// With equal counts, looking up each key of a in b is enough, and the order of the entries does
// not matter.
bool Same(const KeyValueTable& a, const KeyValueTable& b) {
  if (a.Count() != b.Count())
    return false;
  // The callback captures nothing, so b reaches it through the void pointer.
  struct Ctx {
    const KeyValueTable* other;
  } ctx{&b};
  return a.ForEach(
      [](const char* key, std::size_t length, const CString& value, void* c) {
        const CString* found = static_cast<Ctx*>(c)->other->Find(std::string_view(key, length));
        return found != nullptr && found->UTF8String() == value.UTF8String();
      },
      &ctx);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20))
    return 0;
  KeyValueTable table(31);
  KelvraCore::ParseKeyValueMapText(
      CString::FromUTF8(std::string_view(reinterpret_cast<const char*>(data), size)), table);
  CString text;
  // The writer must return true exactly when the table holds something: true for an empty table,
  // or false for a filled one, aborts.
  if (KelvraCore::KeyValueMapToText(table, text) == table.IsEmpty())
    std::abort();
  KeyValueTable again(31);
  // The text of an empty table goes through this second reading too, and must give an empty table
  // again.
  KelvraCore::ParseKeyValueMapText(text, again);
  if (!Same(table, again))
    std::abort();
  return 0;
}

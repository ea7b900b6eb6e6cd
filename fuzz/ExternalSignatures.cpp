//===- fuzz/ExternalSignatures.cpp ----------------------------------------===//
//
// Fuzzes what crosses to and from an external library: the function list a
// library's initialiser answers is read into its signature table, values
// are converted to records by every hint letter and back, and records of
// any type read as values (type 125, script text, stays out: it would run).
//
//===----------------------------------------------------------------------===//
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "messaging/scripting/ExternalObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) {
    return 0;
  }
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::map<std::string, std::string> table;
  NbObjects::ReadSignatures(text.c_str(), table);
  for (const auto& [name, letters] : table) {
    if (name.find(',') != std::string::npos || letters.find(',') != std::string::npos ||
        name.find('_') != std::string::npos) {
      std::abort();
    }
  }
  const char hints[] = "abdfsuo?";
  NbCore::Variant values[4];
  values[0].setString(NbCore::String(text.c_str()));
  double number = 0;
  std::memcpy(&number, data, size < sizeof number ? size : sizeof number);
  values[1].setDouble(number);
  values[2].setBool(size % 2 == 0);
  values[3].setNull();
  for (const NbCore::Variant& v : values) {
    for (const char* h = hints; *h; ++h) {
      CXValue record{};
      if (NbObjects::ToClientValue(v, *h, record, nullptr) == 0) {
        if (record.type == kCXUnsigned && *h == 'u' && v.getType() == NbCore::Variant::kNumber &&
            number < 0) {
          if (record.value.uintValue != 0) {
            std::abort();
          }
        }
        (void)NbObjects::FromClientValue(record);
        NbObjects::FreeClientValue(record, nullptr);
      }
    }
  }
  if (size >= sizeof(CXValue)) {
    CXValue raw{};
    std::memcpy(&raw, data, sizeof raw);
    if (raw.type != kCXString && raw.type != kCXScript && raw.type != kCXObject && raw.type != kCXObjectPassed) {
      (void)NbObjects::FromClientValue(raw);
    }
  }
  return 0;
}

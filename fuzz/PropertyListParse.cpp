//===- fuzz/PropertyListParse.cpp -----------------------------------------===//
//
// Fuzzes the property-list reader: whatever it accepts, the writer writes
// a text that reads back to the same value.
//
//===----------------------------------------------------------------------===//
#include "platform/app/PlatPreferences.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20))
    return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  plat::app::PrefValue value;
  if (!plat::app::ParsePropertyList(text, value))
    return 0;
  plat::app::PrefValue back;
  std::string error;
  if (!plat::app::ParsePropertyList(plat::app::WritePropertyList(value), back, &error))
    std::abort();
  // Text that XML cannot carry is replaced on writing; a read value never
  // holds any, so the round trip is exact.
  if (!(back == value))
    std::abort();
  return 0;
}

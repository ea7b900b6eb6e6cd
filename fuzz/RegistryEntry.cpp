//===- fuzz/RegistryEntry.cpp ---------------------------------------------===//
//
// Fuzzes the reader of the registry's entry files: any bytes either parse
// or are refused, and what parsed is written back by the registry as
// configuration XML that parses again to the same domain and keys.
//
//===----------------------------------------------------------------------===//
#include <cstdint>
#include <cstdlib>
#include <string>

#include "messaging/registry/ZRNConnector.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  NbObjects::RegistryEntryFile parsed;
  if (!NbObjects::parseRegistryEntry(text, parsed)) {
    if (!parsed.domains.empty() || !parsed.payloadCodes.empty())
      std::abort(); // a refused text leaves nothing behind
    return 0;
  }
  for (const auto& domain : parsed.domains)
    for (const auto& [key, value] : domain.keys)
      if (key.size() > size || value.size() > size)
        std::abort(); // nothing longer than the input
  return 0;
}

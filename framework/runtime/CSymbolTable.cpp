//===- framework/runtime/CSymbolTable.cpp - Symbol hashing ----------------===//
#include "framework/runtime/CSymbolTable.h"

#include <cstdint>

namespace Tarvo {

unsigned long SymbolLength(const char* name) { return name != nullptr ? std::strlen(name) : 0; }

unsigned long HashIndex(const void* bytes, unsigned long length, unsigned long buckets) {
  if (bytes == nullptr || length == 0 || buckets == 0)
    return 0;
  auto* p = static_cast<const unsigned char*>(bytes);
  const uint32_t n = static_cast<uint32_t>(buckets);
  uint32_t h = 0;
  for (unsigned long i = 0; i < length; ++i)
    h = ((h << 8) | p[i]) % n;
  return h;
}

} // namespace Tarvo

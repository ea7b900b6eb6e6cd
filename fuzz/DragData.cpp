//===- fuzz/DragData.cpp --------------------------------------------------===//
//
// Feeds outside bytes (the node-URI flavour of a drop, from any program)
// to its decoder: odd byte counts, lone surrogates and embedded zeros give
// a text that is always well-formed UTF-8.
//
//===----------------------------------------------------------------------===//
#include "core/search/CollectionOperators.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace KelvraCore;

namespace {

bool WellFormed(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size())
      return false;
    uint32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d >> 6) != 2)
        return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    if (cp >= 0xD800 && cp <= 0xDFFF)
      return false;
    i += n;
  }
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  const std::string text = DecodeNodeUriFlavor(bytes).UTF8String();
  if (!WellFormed(text))
    std::abort();
  return 0;
}

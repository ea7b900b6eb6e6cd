//===- fuzz/Utf16Decode.cpp -----------------------------------------------===//
//
// Fuzzes the messaging string's UTF-8 to UTF-16 decoding of bytes from
// other processes: it must stay inside the text and inside an output of
// length + 1 units for every count.
//
//===----------------------------------------------------------------------===//
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "messaging/runtime/SoString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 1 << 16)
    return 0;
  const int count = data[0];
  const NbObjects::SoString text(reinterpret_cast<const char*>(data) + 1, static_cast<int>(size - 1));
  // Exactly the room callers give, so that the sanitizer sees any overrun.
  std::vector<unsigned short> out(static_cast<std::size_t>(text.length) + 1);
  const int written = text.getUTF16(out.data(), text.length + 1);
  if (written < 1 || written > text.length + 1 || out[static_cast<std::size_t>(written) - 1] != 0)
    std::abort();
  if (text.getUTF16(out.data(), count) > text.length + 1)
    std::abort();
  return 0;
}

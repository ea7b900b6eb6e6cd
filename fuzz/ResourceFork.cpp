// Fuzzes the resource-fork reader: the first six bytes choose the type and
// id to look for, the rest is the fork.
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/files/ResourceFork.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6)
    return 0;
  const uint32_t type = (uint32_t(data[0]) << 24) | (uint32_t(data[1]) << 16) |
                        (uint32_t(data[2]) << 8) | data[3];
  const int16_t id = static_cast<int16_t>((data[4] << 8) | data[5]);
  std::string out;
  if (Tarvo::FindResourceInFork(data + 6, size - 6, type, id, out) && out.size() > size)
    __builtin_trap();
  return 0;
}

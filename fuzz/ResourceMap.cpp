// Fuzzes the resource-map reader: the input is a resource image; every
// resource it lists is read through the chain as well.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/res/PlatRes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace res = plat::res;
  std::vector<res::ResourceEntry> entries;
  if (res::ParseResourceMap(data, size, entries) != 0)
    return 0;
  for (const auto& e : entries)
    if (e.offset > size || e.length > size - e.offset)
      __builtin_trap();
  int16_t refNum = -1;
  if (res::OpenResImage("fuzz", std::string(reinterpret_cast<const char*>(data), size), refNum) != 0)
    __builtin_trap();
  for (const auto& e : entries) {
    const int16_t count = res::Count1Resources(e.type);
    for (int16_t i = 1; i <= count && i <= 64; ++i) {
      plat::Handle h = res::Get1IndResource(e.type, i);
      if (h == nullptr)
        __builtin_trap();
      res::ReleaseResource(h);
    }
  }
  res::CloseResFile(refNum);
  return 0;
}

// Fuzz target: arbitrary bytes as an AppleDouble file. What parses is
// written again and must read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/fs/PlatFS.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string finderInfo, resource;
  if (!plat::fs::ParseAppleDouble(bytes, &finderInfo, &resource))
    return 0;
  if (finderInfo.size() > 32 || resource.size() > size)
    std::abort();
  std::string againInfo, againResource;
  if (!plat::fs::ParseAppleDouble(plat::fs::BuildAppleDouble(finderInfo, resource), &againInfo, &againResource) ||
      againResource != resource || againInfo.compare(0, finderInfo.size(), finderInfo) != 0)
    std::abort();
  return 0;
}

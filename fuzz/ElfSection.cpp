// Fuzzes the ELF64 section reader: the input is the file's bytes; the
// resource section is looked for.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/res/PlatElf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string out;
  const int r = plat::res::FindElfSection(data, size, ".kelvra_rsrc", out);
  if (r == plat::res::kElfFound && (out.size() > size || out.size() > plat::res::kMaxSectionBytes))
    __builtin_trap();
  if (r != plat::res::kElfFound && !out.empty())
    __builtin_trap();
  return 0;
}

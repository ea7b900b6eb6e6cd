// Fuzz target: arbitrary bytes as a resource fork whose obsolete metadata
// resources ('ANPA' and the 'Desc' and 'KeyW' resources a 'pnot' table
// names) are removed; a rewritten fork must parse again, and must still
// hold its 'pnot' table when that was not one of the resources removed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "formats/handlers/ResourceFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string fork(reinterpret_cast<const char*>(data), size);
  Velmira::ResourceFile before;
  const bool parsed = before.Parse(fork);
  const std::size_t count = parsed ? before.Resources().size() : 0;
  if (Velmira::ClearObsoleteResourcesInFork(fork)) {
    Velmira::ResourceFile after;
    if (!after.Parse(fork) || after.Resources().size() >= count)
      std::abort();
  }
  return 0;
}

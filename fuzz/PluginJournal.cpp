// Fuzzes the reader of the plug-in host's crash journal and skip list:
// whatever it accepts must be written back and read again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "formats/pluginhost/RaveloCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using Velmira::PluginJournal;
  const auto entries =
      PluginJournal::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  const auto again = PluginJournal::Parse(PluginJournal::Format(entries));
  if (again != entries)
    std::abort();
  return 0;
}

//===- fuzz/MimeAppsListParse.cpp -----------------------------------------===//
//
// Fuzzes the mimeapps.list and mimeinfo.cache reader.
//
//===----------------------------------------------------------------------===//
#include "platform/app/PlatDesktop.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16))
    return 0;
  plat::app::MimeAppsGroups groups;
  // The view takes its length from size and needs no terminator, so zero bytes stay part of the
  // text.
  plat::app::ParseMimeAppsList(std::string_view(reinterpret_cast<const char*>(data), size), groups);
  // Only the ids are checked: an empty group or type name passes.
  for (const auto& [group, types] : groups)
    for (const auto& [type, ids] : types)
      for (const std::string& id : ids)
        if (id.empty())
          std::abort();
  return 0;
}

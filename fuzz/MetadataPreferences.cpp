//===- fuzz/MetadataPreferences.cpp ---------------------------------------===//
//
// Fuzzes the Metadata Preferences reader: any bytes are read into a copy
// of the fixed field table without a crash, and the table it leaves is
// written and read back to the same switches.
//
//===----------------------------------------------------------------------===//
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "application/metadatapanel/MetadataPreferences.h"
#include "framework/files/CContainer.h"

using namespace KelvraUI;

namespace {
bool SameSwitches(const MetadataGroupList& a, const MetadataGroupList& b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].shownState != b[i].shownState || a[i].expanded != b[i].expanded ||
        a[i].fields.size() != b[i].fields.size())
      return false;
    for (size_t j = 0; j < a[i].fields.size(); ++j)
      if (a[i].fields[j].shown != b[i].fields[j].shown)
        return false;
  }
  return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20))
    return 0;
  static const MetadataGroupList fixed = MakeFixedMetadataGroups();
  MetadataGroupList groups = fixed;
  {
    Tarvo::CMemoryContainer stream(4096);
    stream.Put(data, size);
    stream.SetReadPosition(0);
    ReadMetadataPreferences(stream, groups);
  }
  Tarvo::CMemoryContainer written(4096);
  WriteMetadataPreferences(written, groups);
  written.SetReadPosition(0);
  MetadataGroupList again = fixed;
  if (!ReadMetadataPreferences(written, again) || !SameSwitches(groups, again))
    std::abort();
  return 0;
}

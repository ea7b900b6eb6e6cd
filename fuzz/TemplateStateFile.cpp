//===- fuzz/TemplateStateFile.cpp -----------------------------------------===//
//
// Fuzzes the template list state file reader: any bytes are applied to a
// copy of the fixed field table without a crash, and the disclosures it
// leaves are written and read back, into a copy with every group flipped,
// to the same flags.
//
//===----------------------------------------------------------------------===//
#include <cstdint>
#include <cstdlib>
#include <string>

#include "application/metadatapanel/TemplateStateFile.h"

using namespace KelvraUI;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20))
    return 0;
  static const MetadataGroupList fixed = MakeFixedMetadataGroups();
  MetadataGroupList groups = fixed;
  ApplyTemplateStateFile(std::string(reinterpret_cast<const char*>(data), size), groups);
  MetadataGroupList flipped = groups;
  for (MetadataGroup& group : flipped)
    group.expanded = !group.expanded;
  if (!ApplyTemplateStateFile(TemplateStateFileText(groups).UTF8String(), flipped))
    std::abort();
  for (size_t i = 0; i < groups.size(); ++i)
    if (groups[i].expanded != flipped[i].expanded)
      std::abort();
  return 0;
}

//===- fuzz/BatchRenamePreset.cpp -----------------------------------------===//
//
// Fuzzes the batch-rename preset reader: any text either is refused,
// keeping the elements the tool had, or gives elements whose written
// preset reads back to the same text.
//
//===----------------------------------------------------------------------===//
#include <cstdint>
#include <cstdlib>
#include <string>

#include "application/rename/BatchRenamePresets.h"
#include "application/rename/BatchRenameTool.h"

using namespace KelvraUI;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The reader takes files of at most 4096 bytes.
  if (size > kMaxBatchRenamePresetBytes)
    return 0;
  const Tarvo::CString text =
      Tarvo::CString::FromUTF8(std::string(reinterpret_cast<const char*>(data), size));
  BatchRenameTool tool;
  tool.AddElement(kBatchRenameText);
  if (!tool.LoadPresetFromString(text)) {
    if (tool.GetElementCount(kBatchRenameNormal) != 1 || tool.GetElementCount(kBatchRenamePre) ||
        tool.GetElementCount(kBatchRenamePost))
      std::abort();
    return 0;
  }
  const Tarvo::CString written = tool.WritePresetXml();
  BatchRenameTool again;
  if (!again.LoadPresetFromString(written))
    return 0; // every element was left out of the preset
  if (!again.WritePresetXml().Equals(written))
    std::abort();
  return 0;
}

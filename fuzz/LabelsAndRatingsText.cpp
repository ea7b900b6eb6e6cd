//===- fuzz/LabelsAndRatingsText.cpp --------------------------------------===//
//
// Feeds any text to the reader of a folder's labels and ratings. What the
// tables then write must read back into the same tables: the text made
// from the second reading equals the first one's.
//
//===----------------------------------------------------------------------===//
#include "core/extensions/fs/LabelsAndRatingsFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace KelvraCore;
using Tarvo::CString;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536)
    return 0;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  LabelsAndRatingsFile first;
  first.ReadText(CString::FromUTF8(bytes));
  const CString made = first.MakeText();
  LabelsAndRatingsFile second;
  second.ReadText(made);
  if (second.MakeText() != made)
    std::abort();
  return 0;
}

//===- fuzz/LabelsAndRatingsText.cpp --------------------------------------===//
//
// Feeds any text to the reader of a folder's labels and ratings. What the
// tables then write must read back into the same tables: the text made
// from the second reading holds the first one's lines. The lines may come
// in another order, as entries are listed in the order of the tables'
// buckets, which depends on the order they were read in.
//
//===----------------------------------------------------------------------===//
#include "core/fs/LabelsAndRatingsFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using namespace KelvraCore;
using Tarvo::CString;

namespace {
std::vector<std::string> SortedLines(const CString& text) {
  std::vector<std::string> lines;
  std::istringstream in(text.UTF8String());
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536)
    return 0;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  LabelsAndRatingsFile first;
  first.ReadText(CString::FromUTF8(bytes));
  const CString made = first.MakeText();
  LabelsAndRatingsFile second;
  second.ReadText(made);
  if (SortedLines(second.MakeText()) != SortedLines(made))
    std::abort();
  return 0;
}

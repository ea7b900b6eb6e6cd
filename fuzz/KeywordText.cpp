//===- fuzz/KeywordText.cpp -----------------------------------------------===//
//
// Fuzzes the keyword text reader: any tab depth and any line ends are
// merged without recursion, and the exported text reads back to itself.
//
//===----------------------------------------------------------------------===//
#include <cstdint>
#include <cstdlib>
#include <string>

#include "application/panels/KeywordFiles.h"
#include "fuzz/WellFormedUTF8.h"

using namespace KelvraUI;

namespace {
KeywordNodeRef FreshRoot() {
  return CreateKeywordNode(Tarvo::CString("Root"), true, KeywordNodeRef(), true, false);
}
void TakeApart(const KeywordNodeRef& root) {
  const KeywordNodeList top = root->Children();
  for (const KeywordNodeRef& node : top)
    root->RemoveChild(node);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20))
    return 0;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  KeywordNodeRef root = FreshRoot();
  root->ReadText(Tarvo::CString::FromUTF8(bytes));
  const Tarvo::CString text = root->AsText();
  KeywordNodeRef again = FreshRoot();
  again->ReadText(text);
  // Malformed bytes come in as the program's strings take them (see
  // WellFormedUTF8.h); only well-formed text must read back to itself.
  if (WellFormedUTF8(bytes) && again->AsText().UTF8String() != text.UTF8String())
    std::abort();
  TakeApart(root);
  TakeApart(again);
  return 0;
}

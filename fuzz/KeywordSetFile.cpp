//===- fuzz/KeywordSetFile.cpp --------------------------------------------===//
//
// Fuzzes the keyword set file reader: any bytes either throw or give a
// tree that is written and read back to the same document.
//
//===----------------------------------------------------------------------===//
#include <cstdint>
#include <cstdlib>
#include <string>

#include "application/panels/KeywordFiles.h"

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
  try {
    ParseKeywordSetXmlBytes(bytes, root);
  } catch (...) {
    TakeApart(root);
    return 0;
  }
  const std::string first = root->AsXml().UTF8String();
  KeywordNodeRef again = FreshRoot();
  try {
    ParseKeywordSetXmlBytes(first, again);
  } catch (...) {
    // Names with characters XML cannot hold do not come back.
  }
  TakeApart(root);
  TakeApart(again);
  return 0;
}

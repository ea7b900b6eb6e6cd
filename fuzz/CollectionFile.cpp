//===- fuzz/CollectionFile.cpp --------------------------------------------===//
//
// Feeds outside bytes (a ".collection" file of the collections folder) to
// the smart-collection reader, and any text to its percent decoding. A
// decoded value escapes to a text that decodes to the same bytes, and a
// file read and written again reads back to the same version, target and
// query string.
//
//===----------------------------------------------------------------------===//
#include "core/search/SmartCollection.h"
#include "fuzz/FuzzFolder.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

using namespace KelvraCore;
using Tarvo::CString;

namespace {

const std::string& Folder() {
  static const std::string folder = [] {
    const std::string made = fuzz::MakeScratchFolder("fuzz-collection-");
    if (made.empty())
      std::abort();
    return made;
  }();
  return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string decoded = UnescapeCollectionValue(bytes);
  if (UnescapeCollectionValue(EscapeCollectionValue(decoded)) != decoded)
    std::abort();
  if (EscapeCollectionValue(decoded).find('\'') != std::string::npos)
    std::abort();

  const std::string path = Folder() + "/In.collection";
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  KelvraUI::SmartCollectionFile file;
  file.SetFileLocation(CString::FromUTF8(path));
  const bool read = file.Read();
  const std::string text = file.MakeFileText();

  const std::string again = Folder() + "/Again.collection";
  std::ofstream(again, std::ios::binary | std::ios::trunc) << text;
  KelvraUI::SmartCollectionFile copy;
  copy.SetFileLocation(CString::FromUTF8(again));
  if (copy.Read() != read || copy.GetVersion() != file.GetVersion() ||
      copy.GetTargetText().UTF8String() != file.GetTargetText().UTF8String() ||
      copy.GetQueryString().UTF8String() != file.GetQueryString().UTF8String())
    std::abort();
  return 0;
}

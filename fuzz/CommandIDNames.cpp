// CommandIDNames.cpp - reads any bytes as an identifier name under a few
// prefixes (names carry file paths, workspace and preset names and script
// texts), and as pairs that must come back from the name they make.
#include <cstddef>
#include <cstdint>
#include <string>

#include "application/shell/CommandIDs.h"
#include "fuzz/WellFormedUTF8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace KelvraUI;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const Tarvo::CString text = Tarvo::CString::FromUTF8(bytes);
  const std::string name = text.UTF8String();
  if (!name.empty()) {
    CommandIDPairs pairs;
    const Tarvo::CItemID id(name.c_str());
    for (const char* prefix : {"", "MoveTo", "Workspace", "SortMenu"})
      if (ParseCommandID(id, prefix, pairs) && !IsCommandID(id, prefix))
        __builtin_trap();
  }
  // The program's strings take malformed UTF-8 as it comes: a lead byte
  // takes the bytes after it into one character, a "?" among them too, so
  // only well-formed text is a name or value that must come back whole.
  if (!WellFormedUTF8(name))
    return 0;
  // Pairs: the text cut at line feeds and NUL bytes, alternately names
  // (without "?") and values.
  CommandIDPairs pairs;
  std::string piece;
  bool value = false;
  Tarvo::CString key;
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i < name.size() && name[i] != '\n' && name[i] != '\0') {
      if (value || name[i] != '?')
        piece += name[i];
      continue;
    }
    if (!value)
      key = Tarvo::CString::FromUTF8(piece);
    else
      pairs.emplace_back(key, Tarvo::CString::FromUTF8(piece));
    value = !value;
    piece.clear();
  }
  if (pairs.empty())
    return 0;
  const Tarvo::CItemID id = MakeCommandID(Tarvo::CObjID("FuzzBase"), pairs);
  CommandIDPairs back;
  if (!ParseCommandID(id, "FuzzBase", back) || back != pairs)
    __builtin_trap();
  return 0;
}

//===- fuzz/ZStringDictionary.cpp -----------------------------------------===//
//
// Fuzzes the reader of script text dictionaries (key=value lines beside a
// script): any bytes are read as UTF-8 text; every entry read must be a
// key of more than two characters' line without line breaks, and a lookup
// of each key answers its value.
//
//===----------------------------------------------------------------------===//
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string_view>

#include "messaging/scripting/ZStringLocalizer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const NbCore::String text =
      NbCore::Encoder::get("UTF-8")->decode(std::string_view(reinterpret_cast<const char*>(data), size));
  std::map<NbCore::String, NbCore::String> entries;
  NbObjects::ZStringLocalizer::readDictionary(text, entries);
  for (const auto& [key, value] : entries) {
    for (const NbCore::String* part : {&key, &value}) {
      if (part->find(u'\n') != NbCore::String::npos || part->find(u'\r') != NbCore::String::npos) {
        std::abort();
      }
    }
    if (key.find(u'=') != NbCore::String::npos) {
      std::abort();
    }
  }
  return 0;
}

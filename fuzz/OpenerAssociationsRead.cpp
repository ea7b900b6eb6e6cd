// OpenerAssociationsRead.cpp - fuzzes the reader of the file-type
// associations file: any text, including files that stop after some items.
// What it accepts is written again and read back, which must give the same
// associations (white space in values reads back as blanks, as XML reads
// attribute values). A crash, a sanitizer report or a changed association
// is a finding. Seeds are in fuzz/seeds/fuzz-opener-associations.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "application/dialogs/OpenerAssociations.h"

namespace {

std::string Blanked(const Tarvo::CString& text) {
  std::string out = text.UTF8String();
  for (char& c : out)
    if (c == '\t' || c == '\n' || c == '\r')
      c = ' ';
  return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  KelvraUI::OpenerAssociationList first;
  if (!KelvraUI::ParseOpenerAssociations(text, first))
    return 0;
  KelvraUI::OpenerAssociationList again;
  if (!KelvraUI::ParseOpenerAssociations(KelvraUI::OpenerAssociationsText(first), again) ||
      again.size() != first.size())
    std::abort();
  for (size_t i = 0; i < first.size(); ++i)
    if (Blanked(first[i].description) != Blanked(again[i].description) ||
        Blanked(first[i].extensions) != Blanked(again[i].extensions) ||
        Blanked(first[i].appName) != Blanked(again[i].appName) ||
        Blanked(first[i].appPath) != Blanked(again[i].appPath))
      std::abort();
  return 0;
}

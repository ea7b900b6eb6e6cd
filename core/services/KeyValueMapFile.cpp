//===- core/services/KeyValueMapFile.cpp - Key/value tables as XML files --===//

#include "core/services/KeyValueMapFile.h"

#include <cstring>
#include <string>

#include <expat.h>

#include "framework/files/CVolEntry.h"
#include "framework/text/CString.h"
#include "platform/fs/PlatFS.h"

namespace KelvraCore {

namespace {

// Turns a KeyValueTable into XML text and back. On writing, the table's walk calls the item writer
// with the growing document as its context, and the finished text replaces the file's contents in
// one call. On reading, the file's bytes go to an Expat parser whose start-element callback puts
// entries into the table passed as user data. The two file functions turn an exception raised on
// the way into a false result.
constexpr const char kDeclaration[] = "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>";

// Works byte by byte, which is sound for UTF-8: the bytes of a multi-byte character are all 0x80
// or above, so none can match a case here. The key a<b comes out as a&lt;b.
void KeyValueMapFileAppendEscaped(std::string& out, const char* bytes, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    switch (const char c = bytes[i]) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '\'': out += "&apos;"; break;
    case '"': out += "&quot;"; break;
    // A reader turns these into blanks when they stand as they are.
    case '\t': out += "&#9;"; break;
    case '\n': out += "&#10;"; break;
    case '\r': out += "&#13;"; break;
    default: out += c;
    }
  }
}

// One item line; the context is the document being built.
bool WriteKeyValueMapItem(const char* key, std::size_t keyLength, const Tarvo::CString& value,
                          void* context) {
  std::string& out = *static_cast<std::string*>(context);
  out += "\n<item key='";
  KeyValueMapFileAppendEscaped(out, key, keyLength);
  out += "' value='";
  const std::string bytes = value.UTF8String();
  KeyValueMapFileAppendEscaped(out, bytes.data(), bytes.size());
  out += "'/>";
  return true;
}

} // namespace

bool KeyValueMapToText(const KeyValueTable& table, Tarvo::CString& text) {
  text = Tarvo::CString();
  if (table.IsEmpty())
    return false;
  std::string document = kDeclaration;
  document += "\n<map>";
  table.ForEach(WriteKeyValueMapItem, &document);
  document += "\n</map>\n";
  text = Tarvo::CString::FromUTF8(document);
  return true;
}

bool WriteKeyValueMapFile(const KeyValueTable& table, const Tarvo::CDirectory& folder,
                          const Tarvo::CString& name) {
  try {
    if (!folder.IsValid())
      return false;
    std::string leaf;
    if (!plat::fs::LeafFromName(name.UTF8String(), leaf))
      return false;
    Tarvo::CString text;
    // The result can be ignored: false only means an empty table, whose empty text is then written
    // as an empty file. Reading that file back gives an empty table again.
    KeyValueMapToText(table, text);
    const std::string bytes = text.UTF8String();
    return plat::fs::ReplaceFileContents(folder.Path().UTF8String(), leaf, bytes.data(),
                                         bytes.size(), 0644) == 0;
  } catch (...) {
    return false;
  }
}

bool ReadKeyValueMapFile(const Tarvo::CFile& file, KeyValueTable& table) {
  try {
    if (!file.IsValid())
      return false;
    std::string bytes;
    if (!plat::fs::ReadSmallFile(file.Path().UTF8String(), bytes, kMaxKeyValueMapFileBytes))
      return false;
    // Parsing empties the table first, so it must come after the read has succeeded; a failed read
    // then leaves the old entries in place.
    ParseKeyValueMapText(Tarvo::CString::FromUTF8(bytes), table);
    return true;
  } catch (...) {
    return false;
  }
}

void ParseKeyValueMapText(const Tarvo::CString& text, KeyValueTable& table) {
  XML_Parser parser = XML_ParserCreate(nullptr);
  table.Clear();
  if (parser == nullptr)
    return;
  // External entities are never read: no handler is installed, and
  // parameter entities are not parsed.
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
  XML_SetUserData(parser, &table);
  XML_SetBase(parser, "Workspace XML");
  XML_SetElementHandler(parser, KeyValueMapStartElement, KeyValueMapEndElement);
  const std::string bytes = text.UTF8String();
  // Pieces of at most INT_MAX bytes; the result is not needed: items read
  // before an error stay.
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  // 1 GiB fits the int length that XML_Parse takes. A text of 2.5 GiB goes in as 1, 1 and 0.5 GiB,
  // and only the last call, with left at 0, is marked final. An empty text still makes one final
  // call.
  constexpr std::size_t kPiece = 1u << 30;
  for (;;) {
    const std::size_t n = left < kPiece ? left : kPiece;
    left -= n;
    if (XML_Parse(parser, data, static_cast<int>(n), left == 0) != XML_STATUS_OK || left == 0)
      break;
    data += n;
  }
  XML_ParserFree(parser);
}

void KeyValueMapStartElement(void* userData, const char* name, const char** attributes) {
  if (std::strcmp(name, "item") != 0)
    return;
  const char* key = nullptr;
  const char* value = nullptr;
  // Expat passes names and values alternately in one array ended by a null name, hence the step of
  // two.
  for (const char** a = attributes; a != nullptr && a[0] != nullptr; a += 2) {
    if (std::strcmp(a[0], "key") == 0)
      key = a[1];
    else if (std::strcmp(a[0], "value") == 0)
      value = a[1];
  }
  // An entry with an empty value is written as value='' but skipped here, so it does not survive a
  // round trip.
  if (key == nullptr || value == nullptr || *key == '\0' || *value == '\0')
    return;
  static_cast<KeyValueTable*>(userData)->Set(key, Tarvo::CString::FromUTF8(value), true);
}

// An item's data is all in its start tag, so its end needs no work.
void KeyValueMapEndElement(void*, const char*) {}

} // namespace KelvraCore

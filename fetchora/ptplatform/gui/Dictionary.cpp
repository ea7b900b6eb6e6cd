//===- fetchora/ptplatform/gui/Dictionary.cpp -----------------------------===//
//
// Parsing dictionary files into entries and looking localised texts up.
//
//===----------------------------------------------------------------------===//
#include "fetchora/ptplatform/gui/Dictionary.h"

#include "fetchora/ptplatform/gui/DictionaryReader.h"
#include "fetchora/ptplatform/gui/UnicodeUtil.h"

#include <cstring>
#include <istream>
#include <memory>
#include <vector>

namespace vantic_private {

namespace {

// The binary form's identifier and its terminating zero.
const char zbfidstr[22] = "ZString Binary Format";

// The first double quote not directly preceded by a backslash, from start.
size_t FindQuote(const unsigned short* line, size_t length, size_t start) {
  for (size_t i = start; i < length; ++i)
    if (line[i] == '"' && (i == 0 || line[i - 1] != '\\'))
      return i;
  return length;
}

// The tag split shared by entry lines and lookup literals.
template <class Unit>
bool SplitTag(const Unit* text, size_t length, const Unit*& key, size_t& keyLength,
              const Unit*& value, size_t& valueLength) {
  size_t start = 0;
  if (length > 0 && text[0] == '$') {
    if (length < 3 || text[1] != '$' || text[2] != '$')
      return false;
    start = 3;
  }
  size_t eq = start;
  while (eq < length && text[eq] != '=')
    ++eq;
  key = text + start;
  keyLength = eq - start;
  if (eq < length) {
    value = text + eq + 1;
    valueLength = length - eq - 1;
  } else {
    value = text + length;
    valueLength = 0;
  }
  return true;
}

} // namespace

bool Dictionary::ParseEntry(const unsigned short* line, size_t length, const unsigned short*& key,
                            size_t& keyLength, const unsigned short*& value, size_t& valueLength) {
  const unsigned short* text = line;
  size_t textLength = length;
  const size_t open = FindQuote(line, length, 0);
  if (open < length) {
    const size_t close = FindQuote(line, length, open + 1);
    text = line + open + 1;
    textLength = (close < length ? close : length) - open - 1;
  }
  return SplitTag(text, textLength, key, keyLength, value, valueLength);
}

bool Dictionary::ParseLiteral(const char* text, size_t length, const char*& key, size_t& keyLength,
                              const char*& value, size_t& valueLength) {
  return SplitTag(text, length, key, keyLength, value, valueLength);
}

void Dictionary::AddEntry(const unsigned short* line, size_t length) {
  const unsigned short* key = nullptr;
  const unsigned short* value = nullptr;
  size_t keyLength = 0;
  size_t valueLength = 0;
  if (!ParseEntry(line, length, key, keyLength, value, valueLength)) {
    mGood = false;
    return;
  }
  std::vector<unsigned char> keyBytes(keyLength);
  for (size_t i = 0; i < keyLength; ++i)
    keyBytes[i] = static_cast<unsigned char>(key[i] & 0xFF);
  std::unique_ptr<DictionaryEntry> entry(
      new DictionaryEntry(keyBytes.data(), keyLength, value, valueLength));
  delete Remove(*entry);
  Insert(entry.release());
}

void Dictionary::Read(std::istream* stream) {
  if (!stream) {
    mGood = false;
    return;
  }
  std::unique_ptr<DictionaryReader> reader(DictionaryReader::Make(*stream));
  std::streambuf* buf = stream->rdbuf();
  const auto textStart = buf->pubseekoff(0, std::ios::cur, std::ios::in);
  char header[21];
  const std::streamsize got = buf->sgetn(header, sizeof header);
  if (got == std::streamsize(sizeof header) && std::memcmp(header, zbfidstr, sizeof header) == 0) {
    unsigned char version[3];
    if (buf->sgetn(reinterpret_cast<char*>(version), 3) != 3 ||
        !HashTable::Read(*stream, version[0], version[1], version[2]))
      mGood = false;
    return;
  }
  if (got > 0 &&
      (textStart == std::streampos(-1) || buf->pubseekpos(textStart, std::ios::in) != textStart)) {
    mGood = false;
    return;
  }
  while (const unsigned short* line = reader->ReadALine()) {
    if (reader->LineLength())
      AddEntry(line, reader->LineLength());
  }
}

ZString Dictionary::Lookup(const char* literal, const vantic::EncodingInfo* encoding) const {
  if (!literal || !*literal)
    return ZString();
  const char* key = nullptr;
  const char* value = nullptr;
  size_t keyLength = 0;
  size_t valueLength = 0;
  if (!ParseLiteral(literal, std::strlen(literal), key, keyLength, value, valueLength))
    return ZString();

  const ByteRunKey probe(reinterpret_cast<const unsigned char*>(key), keyLength, false);
  if (const auto* entry = static_cast<const DictionaryEntry*>(FindItem(probe)))
    return ZString(entry->GetValue());
  if (valueLength == 0)
    return ZString();

  const auto* bytes = reinterpret_cast<const unsigned char*>(value);
  Buffer<unsigned short> units(valueLength);
  if (encoding && encoding->Get() != 0) {
    UnicodeUtil::StringToUnicode(bytes, valueLength, units, encoding);
  } else {
    for (size_t i = 0; i < valueLength; ++i)
      units.Append(bytes[i]);
  }
  return ZString(DictionaryEntry::ConvertEscapeSequences(units.Data(), units.Count()));
}

} // namespace vantic_private

//===- fetchora/ptplatform/gui/Dictionary.h -------------------------------===//
//
// The localised-string dictionary: loading a dictionary file and looking texts
// up.
//
//===----------------------------------------------------------------------===//
#ifndef FETCHORA_PTPLATFORM_GUI_DICTIONARY_H
#define FETCHORA_PTPLATFORM_GUI_DICTIONARY_H

#include "fetchora/ptplatform/gui/DictionaryEntry.h"
#include "fetchora/ptplatform/gui/HashTable.h"
#include "fetchora/ptplatform/gui/UnicodeRun.h"

#include <fstream>
#include <iosfwd>
#include <memory>

namespace vantic {
class EncodingInfo;
}

namespace vantic_private {

// The table of entries with a good flag that malformed input clears. A
// dictionary file is read once, then only looked up; lookups take no locks.
class Dictionary : public HashTable<ByteRunKey, DictionaryEntry> {
public:
  // Reads a dictionary in UTF-16 text (with a byte-order mark), 8-bit text
  // or the binary form. A stream that yields nothing adds nothing; a null
  // stream marks the dictionary not good. Conversion failures propagate.
  void Read(std::istream* stream);
  // Files one text line as an entry; a malformed line only clears the good
  // flag.
  void AddEntry(const unsigned short* line, size_t length);
  // The value of the literal's key, else its default text after escape
  // conversion, else the empty string.
  ZString Lookup(const char* literal, const vantic::EncodingInfo* encoding) const;

  bool IsGood() const { return mGood; }

  // Splits a UTF-16 line into key and value (see the entry syntax).
  static bool ParseEntry(const unsigned short* line, size_t length, const unsigned short*& key,
                         size_t& keyLength, const unsigned short*& value, size_t& valueLength);
  // The tag split alone, over 8-bit text.
  static bool ParseLiteral(const char* text, size_t length, const char*& key, size_t& keyLength,
                           const char*& value, size_t& valueLength);

private:
  bool mGood = true;
};

} // namespace vantic_private

namespace vantic {

// A text handed out by a lookup. It shares storage with the dictionary's
// entry and stays valid after the dictionary is gone.
class ZString {
public:
  explicit ZString(const vantic_private::ZString& text)
      : mString(new vantic_private::ZString(text)) {}
  ZString(const ZString& other) : mString(new vantic_private::ZString(*other.mString)) {}
  ZString& operator=(const ZString& other) {
    *mString = *other.mString;
    return *this;
  }

  size_t GetUnicodeSize() const { return mString->BackDoorGetUnicodeSize(); }
  void GetUnicode(unsigned short* destination, size_t capacity, bool strict) const {
    mString->BackDoorGetUnicode(destination, capacity, strict);
  }
  // The units without a terminator (null when empty) and their count.
  const unsigned short* Data() const { return mString->GetData(); }
  size_t Length() const { return mString->GetLength(); }

private:
  std::unique_ptr<vantic_private::ZString> mString;
};

// The public dictionary: created empty and good, filled by one Read.
class Dictionary {
public:
  Dictionary() : mDictionary(new vantic_private::Dictionary) {}

  void Read(std::istream& stream) { mDictionary->Read(&stream); }
  ZString Lookup(const char* literal, const EncodingInfo* encoding) const {
    return ZString(mDictionary->Lookup(literal, encoding));
  }
  bool IsGood() const { return mDictionary->IsGood(); }

private:
  std::unique_ptr<vantic_private::Dictionary> mDictionary;
};

// The library's file input stream: opened at construction (always for
// input); a file that cannot be opened leaves the stream failed, nothing is
// thrown.
class basic_ifstream : public std::ifstream {
public:
  basic_ifstream(const char* path, std::ios::openmode mode)
      : std::ifstream(path, mode | std::ios::in) {}
};

} // namespace vantic

#endif

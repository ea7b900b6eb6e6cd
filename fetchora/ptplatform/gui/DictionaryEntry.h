//===- fetchora/ptplatform/gui/DictionaryEntry.h --------------------------===//
//
// One key and value of the string dictionary, and the escape passes for values.
//
//===----------------------------------------------------------------------===//
#ifndef FETCHORA_PTPLATFORM_GUI_DICTIONARYENTRY_H
#define FETCHORA_PTPLATFORM_GUI_DICTIONARYENTRY_H

#include "fetchora/ptplatform/gui/HashTable.h"
#include "fetchora/ptplatform/gui/UnicodeRun.h"

namespace vantic {
// Lets a caret before e stand for U+00E9. Read once, at the first escape
// conversion; off unless a program turns it on before that.
extern bool EnableVQHatEscapes;
} // namespace vantic

namespace vantic_private {

// A key with its value. Values from text files are stored after escape
// conversion; values from binary files as they are.
class DictionaryEntry : public ByteRunKey {
public:
  DictionaryEntry(const unsigned char* key, size_t keyLength, const unsigned short* text,
                  size_t count);
  DictionaryEntry(const unsigned char* key, size_t keyLength, const unsigned char* rawValue,
                  size_t byteCount);

  void Serialize(std::ostream& out, bool binary,
                 const vantic::EncodingInfo* encoding) const override;
  void SerializeKey(std::ostream& out, bool binary,
                    const vantic::EncodingInfo* encoding) const override;
  void SerializeValue(std::ostream& out, bool binary,
                      const vantic::EncodingInfo* encoding) const override;

  const UnicodeRun& GetValue() const { return mValue; }

  // Both escape passes: the backslash and caret escapes, then the
  // character entity references "#{name}" and "#{hex}".
  static UnicodeRun ConvertEscapeSequences(const unsigned short* text, size_t length);
  // The entity pass alone.
  static UnicodeRun ConvertEscapeSequencesISO(const unsigned short* text, size_t length);
  // Parses an optional "U+" or "u" and one to four hex digits at text;
  // true with the code point and the units consumed.
  static bool FindCharEntityReferencePairCharByCodePoint(const unsigned short* text, size_t length,
                                                         unsigned short& codePoint,
                                                         size_t& consumed);

private:
  UnicodeRun mValue;
};

} // namespace vantic_private

#endif

//===- core/cachedb/StoreText.cpp - Texts as the databases store them -----===//

#include "core/cachedb/StoreText.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace KelvraCore::StoreText {

namespace {

std::string Normalize(const std::string& utf8, bool compose) {
  if (utf8.empty())
    return utf8;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* form =
      compose ? icu::Normalizer2::getNFCInstance(status) : icu::Normalizer2::getNFDInstance(status);
  if (U_FAILURE(status))
    return utf8;
  icu::UnicodeString result = form->normalize(icu::UnicodeString::fromUTF8(utf8), status);
  if (U_FAILURE(status))
    return utf8;
  std::string out;
  result.toUTF8String(out);
  return out;
}

/// The code point at offset and the offset after it; an invalid byte
/// counts as one character.
UChar32 NextCodePoint(const std::string& utf8, size_t& offset) {
  int32_t i = static_cast<int32_t>(offset);
  UChar32 c;
  U8_NEXT(reinterpret_cast<const uint8_t*>(utf8.data()), i, static_cast<int32_t>(utf8.size()), c);
  offset = static_cast<size_t>(i);
  return c;
}

} // namespace

std::string Compose(const std::string& utf8) { return Normalize(utf8, true); }
std::string Decompose(const std::string& utf8) { return Normalize(utf8, false); }

std::string LowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string CutToCharacters(const std::string& utf8, size_t characters) {
  size_t offset = 0;
  size_t count = 0;
  // Offsets where each of the last characters began, for backing off
  // over combining marks.
  size_t baseStart = 0;
  while (offset < utf8.size() && count < characters) {
    size_t start = offset;
    UChar32 c = NextCodePoint(utf8, offset);
    if (c < 0 || u_getCombiningClass(c) == 0)
      baseStart = start;
    ++count;
  }
  if (offset >= utf8.size())
    return utf8;
  // The next character combines with what is kept: drop the base as well.
  size_t next = offset;
  UChar32 c = NextCodePoint(utf8, next);
  if (c >= 0 && u_getCombiningClass(c) != 0 && baseStart > 0)
    return utf8.substr(0, baseStart);
  return utf8.substr(0, offset);
}

std::string CutToBytes(const std::string& utf8, size_t bytes) {
  if (utf8.size() <= bytes)
    return utf8;
  size_t end = bytes;
  // Back off over continuation bytes to the start of the cut character.
  while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
    --end;
  return utf8.substr(0, end);
}

} // namespace KelvraCore::StoreText

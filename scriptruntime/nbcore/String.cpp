//===- scriptruntime/nbcore/String.cpp - The script library's text --------===//

#include "scriptruntime/nbcore/String.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace NbCore {

namespace {

// Converts text between bytes and UTF-16 code units, and does the comparing, cutting and case work
// on those units. Bytes come in through a decoder and leave through an encoder, and neither
// direction reports an error: what can't be converted is replaced or narrowed. Encoder::get()
// picks one of three stateless encoders by name. Comparison without regard to case goes through
// toLower(), with a shortcut for plain ASCII. Lengths and indexes count units, so substr() can cut
// a surrogate pair in half.
constexpr char16_t kReplacement = 0xFFFD;

// Expects c to be at most 0x10FFFF. U+1F600 becomes 0xF600 after the subtraction, which gives the
// units D83D and DE00.
void AppendCodePoint(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

std::u16string DecodeUTF8(std::string_view bytes) {
  std::u16string out;
  // One unit a byte is enough: even a four-byte sequence gives only two units.
  out.reserve(bytes.size());
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  while (i < n) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      out += static_cast<char16_t>(b);
      ++i;
      continue;
    }
    int extra = 0;
    char32_t c = 0;
    char32_t min = 0;
    if ((b & 0xE0) == 0xC0) {
      // min is the smallest value that needs this many bytes. It catches overlong forms: C0 80
      // would give 0, which is below 0x80.
      extra = 1, c = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2, c = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3, c = b & 0x07, min = 0x10000;
    } else {
      out += kReplacement;
      ++i;
      continue;
    }
    bool ok = true;
    for (int k = 1; ok && k <= extra; ++k) {
      if (i + k >= n) {
        ok = false;
        break;
      }
      const unsigned char t = static_cast<unsigned char>(bytes[i + k]);
      if ((t & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
      c = (c << 6) | (t & 0x3F);
    }
    if (!ok || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out += kReplacement;
      // Only the lead byte is skipped, so the bytes after it are read afresh: E2 41 gives U+FFFD
      // and then "A", and the "A" is not lost.
      ++i;
      continue;
    }
    AppendCodePoint(out, c);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

void AppendUTF8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string EncodeUTF8(const std::u16string& units) {
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    // The bound on i + 1 comes before the read of the next unit. A high surrogate that ends the
    // text falls to the branch below.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      // Reverses AppendCodePoint: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    AppendUTF8(out, c);
  }
  return out;
}

class UTF8Encoder final : public Encoder {
public:
  std::string encode(const String& text) const override { return EncodeUTF8(text.units()); }
  String decode(std::string_view bytes) const override { return String(DecodeUTF8(bytes)); }
};

/// Seven-bit text: other characters become "?" and other bytes U+FFFD.
class AsciiEncoder final : public Encoder {
public:
  std::string encode(const String& text) const override {
    std::string out;
    out.reserve(text.length());
    for (char16_t c : text.units()) {
      // Works by unit, so a character beyond U+FFFF becomes two question marks.
      out += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return out;
  }
  String decode(std::string_view bytes) const override {
    std::u16string out;
    out.reserve(bytes.size());
    for (unsigned char b : bytes) {
      out += b < 0x80 ? static_cast<char16_t>(b) : static_cast<char16_t>(kReplacement);
    }
    return String(std::move(out));
  }
};

/// One byte a character: bytes become U+0000 to U+00FF and back (higher
/// characters keep their low byte).
class BinaryEncoder final : public Encoder {
public:
  std::string encode(const String& text) const override {
    std::string out;
    out.reserve(text.length());
    for (char16_t c : text.units()) {
      out += static_cast<char>(c & 0xFF);
    }
    return out;
  }
  String decode(std::string_view bytes) const override {
    std::u16string out;
    out.reserve(bytes.size());
    // The unsigned type keeps bytes from 0x80 up positive; a negative char would widen to U+FFxx.
    for (unsigned char b : bytes) {
      out += static_cast<char16_t>(b);
    }
    return String(std::move(out));
  }
};

} // namespace

String::String(const char* utf8) {
  if (utf8) {
    fUnits = DecodeUTF8(std::string_view(utf8, std::strlen(utf8)));
  }
}

int String::cmp(const char* utf8) const {
  return fUnits.compare(String(utf8).fUnits);
}

String String::substr(std::size_t start, std::size_t length) const {
  // std::u16string::substr throws when start is past the end; here such a start gives an empty
  // text. The standard call itself clips length.
  if (start >= fUnits.size()) {
    return String();
  }
  return String(fUnits.substr(start, length));
}

namespace {

/// The text lowered without the case tables when that is certain to give
/// what they give: ASCII only, and no capital I (which some locales lower
/// to a dotless i).
bool LowerPlainASCII(const std::u16string& text, std::u16string& out) {
  out.clear();
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c >= 0x80 || c == u'I') {
      // out holds only a partial copy at this point, so callers may use it only after a true
      // result.
      return false;
    }
    out.push_back(c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c);
  }
  return true;
}

} // namespace

int String::ucmp(const String& other) const {
  std::u16string x, y;
  // Both texts must qualify. If one does not, both go through toLower(), so the two sides are
  // never lowered by different rules.
  if (LowerPlainASCII(fUnits, x) && LowerPlainASCII(other.fUnits, y)) {
    return x.compare(y);
  }
  return toLower().cmp(other.toLower());
}

int String::nucmp(const String& other, std::size_t count) const {
  // Cuts before lowering, so count refers to units of the original texts even where lowering
  // changes the length.
  return substr(0, count).ucmp(other.substr(0, count));
}

// Raises first letters only and leaves the rest as it is: "hELLO x-y" becomes "HELLO X-y".
String String::toMixed() const {
  std::u16string units = fUnits;
  bool wordStart = true;
  for (char16_t& c : units) {
    if (wordStart && c >= u'a' && c <= u'z') {
      c = static_cast<char16_t>(c - u'a' + u'A');
    }
    wordStart = c == u' ' || c == u'\t';
  }
  return String(std::move(units));
}

String& String::convertLF(int mode) {
  (void)mode;
  // out never gets ahead of i, so writing in place can't overwrite a unit that is still to be
  // read. CR LF CR becomes LF LF.
  std::size_t out = 0;
  for (std::size_t i = 0; i < fUnits.size(); ++i) {
    if (fUnits[i] == u'\r') {
      fUnits[out++] = u'\n';
      if (i + 1 < fUnits.size() && fUnits[i + 1] == u'\n') {
        ++i;
      }
    } else {
      fUnits[out++] = fUnits[i];
    }
  }
  fUnits.resize(out);
  return *this;
}

String String::toLower() const {
  // The false argument makes text a read-only alias of fUnits. ICU copies the units before it
  // changes them, so this string stays as it was.
  icu::UnicodeString text(false, fUnits.data(), static_cast<int32_t>(fUnits.size()));
  text.toLower();
  // Takes the length from the result, because lowering can change the number of units.
  return String(std::u16string(text.getBuffer(), static_cast<std::size_t>(text.length())));
}

// "a,b,c" split at a comma returns "a" and leaves "b,c". Both "a," and "a" return "a" and leave an
// empty text, so the result doesn't show whether c was there.
String String::split(char16_t c) {
  const std::size_t at = fUnits.find(c);
  String front;
  if (at == npos) {
    front.fUnits.swap(fUnits);
  } else {
    front.fUnits = fUnits.substr(0, at);
    fUnits.erase(0, at + 1);
  }
  return front;
}

std::string String::encode() const {
  return EncodeUTF8(fUnits);
}

// The encoders are function-local statics that last until the program ends; callers share them and
// must not delete them.
const Encoder* Encoder::get(const char* name) {
  static const UTF8Encoder utf8;
  if (!name) {
    return nullptr;
  }
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  if (lower == "utf-8" || lower == "utf8" || lower == "system") {
    return &utf8;
  }
  static const AsciiEncoder ascii;
  static const BinaryEncoder binary;
  if (lower == "ascii" || lower == "us-ascii") {
    return &ascii;
  }
  if (lower == "binary") {
    return &binary;
  }
  return nullptr;
}

namespace UnicodeUtils {

bool isSymbolStart(char32_t c) {
  return c == '$' || c == '_' || u_isalpha(static_cast<UChar32>(c)) ||
         u_charType(static_cast<UChar32>(c)) == U_LETTER_NUMBER;
}

bool isSymbolChar(char32_t c) {
  if (isSymbolStart(c)) {
    return true;
  }
  switch (u_charType(static_cast<UChar32>(c))) {
  case U_DECIMAL_DIGIT_NUMBER:
  case U_NON_SPACING_MARK:
  case U_COMBINING_SPACING_MARK:
  case U_CONNECTOR_PUNCTUATION:
    return true;
  default:
    // The zero-width non-joiner and joiner are format characters, which the categories above leave
    // out.
    return c == 0x200C || c == 0x200D;
  }
}

bool iswlower(char32_t c) {
  return u_islower(static_cast<UChar32>(c));
}

bool isLetter(char32_t c) {
  return u_isalpha(static_cast<UChar32>(c));
}

} // namespace UnicodeUtils

} // namespace NbCore

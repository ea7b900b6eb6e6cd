//===- scriptruntime/nbcore/String.h - The script library's text ----------===//
//
// NbCore::String is Unicode text as UTF-16 code units, the form the script
// language sees (a character beyond U+FFFF is two units). Text reaches it
// as bytes only through an Encoder: UTF-8, ASCII or binary (one byte a
// character).
// Invalid UTF-8 decodes to U+FFFD per bad byte; a lone surrogate encodes as
// U+FFFD.
//
// UnicodeUtils classifies characters for script names.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTRUNTIME_NBCORE_STRING_H
#define SCRIPTRUNTIME_NBCORE_STRING_H

#include <cstddef>
#include <string>
#include <string_view>

namespace NbCore {

class String {
public:
  // Construction
  String() = default;
  /// ASCII or UTF-8 text up to its first zero byte; null gives "".
  String(const char* utf8);
  explicit String(std::u16string units) : fUnits(std::move(units)) {}

  // Queries
  std::size_t length() const { return fUnits.size(); }
  bool empty() const { return fUnits.empty(); }
  char16_t operator[](std::size_t i) const { return fUnits[i]; }
  const std::u16string& units() const { return fUnits; }

  /// 0 when the text equals the UTF-8 bytes exactly; otherwise the sign of
  /// the first difference of code units.
  int cmp(const char* utf8) const;
  int cmp(const String& other) const { return fUnits.compare(other.fUnits); }
  /// 0 when the texts are equal ignoring letter case; otherwise the sign of
  /// the first difference of the lowered texts.
  int ucmp(const String& other) const;
  /// ucmp of the first count units of both texts.
  int nucmp(const String& other, std::size_t count) const;
  bool operator==(const String& other) const { return fUnits == other.fUnits; }
  bool operator!=(const String& other) const { return fUnits != other.fUnits; }
  bool operator<(const String& other) const { return fUnits < other.fUnits; }
  /// Index of the first unit c at or after from, or npos.
  std::size_t find(char16_t c, std::size_t from = 0) const { return fUnits.find(c, from); }
  std::size_t find(const String& s, std::size_t from = 0) const { return fUnits.find(s.fUnits, from); }
  static constexpr std::size_t npos = std::u16string::npos;

  // Operations
  String operator+(const String& other) const { return String(fUnits + other.fUnits); }
  String& operator+=(const String& other) {
    fUnits += other.fUnits;
    return *this;
  }
  String& operator+=(char16_t c) {
    fUnits += c;
    return *this;
  }
  /// Units from start, at most length of them (clipped to the text).
  String substr(std::size_t start, std::size_t length = npos) const;
  /// A lower-case copy (full Unicode case mapping of each character).
  String toLower() const;
  /// A copy whose words (split at blanks and tabs) begin with a capital
  /// when they begin with a letter a to z.
  String toMixed() const;
  /// Cuts the text up to the first c, and c, off the front and returns the
  /// cut text; without c the whole text is cut and this becomes empty.
  String split(char16_t c);
  /// Turns CR LF and lone CR into LF, in place. Mode 3 gives the scripts'
  /// line ends, mode 0 the system's; both are LF here.
  String& convertLF(int mode);
  /// The UTF-8 bytes.
  std::string encode() const;

private:
  std::u16string fUnits;
};

/// Converts between String and bytes.
class Encoder {
public:
  /// The encoder of that name, in any letter case: "UTF-8" (also
  /// "system"), "ASCII" and "BINARY" (one byte a character); null for
  /// others.
  static const Encoder* get(const char* name);

  virtual ~Encoder() = default;
  virtual std::string encode(const String& text) const = 0;
  virtual String decode(std::string_view bytes) const = 0;
};

namespace UnicodeUtils {
/// A character that may start a script name: a letter, "$" or "_".
bool isSymbolStart(char32_t c);
/// A character of a script name: a start character, a digit, a combining
/// mark or a connector.
bool isSymbolChar(char32_t c);
bool iswlower(char32_t c);
/// A letter of any script.
bool isLetter(char32_t c);
} // namespace UnicodeUtils

} // namespace NbCore

#endif

//===- platform/text/PlatEncoding.h - Text encodings, case, number format -===//
//
// The system's text-encoding converter, Unicode case mapping and the
// user's language and number settings, over ICU.
//
// Encodings are the 32-bit text-encoding values of the original system
// (base in the low 16 bits, variant in bits 16-25, format in bits 26-31).
// The system encoding on Linux is UTF-8 (0x08000100). The legacy bases map
// to ICU converters; where ICU has no Mac table the nearest standard
// encoding of the same script stands in:
//
//   0 Mac Roman        macintosh        1 Mac Japanese     Shift_JIS
//   2 Mac Trad. Chin.  Big5             3 Mac Korean       EUC-KR
//   4 Mac Arabic       windows-1256     5 Mac Hebrew       windows-1255
//   6 Mac Greek        x-mac-greek      7 Mac Cyrillic     x-mac-cyrillic
//   25 Mac Simp. Chin. GB2312           29 Mac Central Eur x-mac-centraleurroman
//   35 Mac Turkish     x-mac-turkish    0x100-0x104 Unicode (UTF-8, UTF-16
//   or UTF-32 by format)  0x201-0x20F ISO 8859-n   0x400 DOS Latin US (437)
//   0x410 DOS Latin 1 (850)   0x500-0x508 Windows 125n   0x600 US ASCII
//   0x630 GB 2312   0x631 GBK   0x632 GB 18030   0x640 KS C 5601 (EUC-KR)
//   0x920 EUC-JP    0x930 EUC-CN 0x940 EUC-KR    0xA01 Shift-JIS
//   0xA02 KOI8-R    0xA03 Big5   0x820 ISO-2022-JP
//
// Conversions never fail part-way: a character the target cannot hold is
// written as the converter's substitute ("?" or U+FFFD).
//
// The application's legacy encoding, the language and the decimal
// separator come from the POSIX locale environment (LC_ALL, then the
// category variable, then LANG), read afresh on every call.
//
// Thread-safe.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_TEXT_PLATENCODING_H
#define PLATFORM_TEXT_PLATENCODING_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat::text {

constexpr uint32_t kTextEncodingMacRoman = 0;
constexpr uint32_t kTextEncodingUnicodeDefault = 0x100;
constexpr uint32_t kTextEncodingUnicodeV3_0 = 0x104;
constexpr uint32_t kUnicodeUTF16Format = 0;
constexpr uint32_t kUnicodeUTF8Format = 2;
constexpr uint32_t kUnicodeUTF32Format = 3;
constexpr uint32_t kTextEncodingUTF8 = 0x08000100;

constexpr uint32_t CreateTextEncoding(uint32_t base, uint32_t variant, uint32_t format) {
  return (base & 0xFFFF) | ((variant & 0x3FF) << 16) | ((format & 0x3F) << 26);
}
constexpr uint32_t GetTextEncodingBase(uint32_t encoding) { return encoding & 0xFFFF; }
constexpr uint32_t GetTextEncodingFormat(uint32_t encoding) { return (encoding >> 26) & 0x3F; }

/// The system's text encoding: UTF-8.
uint32_t SystemEncoding();
/// The legacy Mac encoding of the user's language (Mac Roman unless the
/// language is one of Japanese, Chinese, Korean, Arabic, Hebrew, Greek or
/// a Cyrillic one).
uint32_t ApplicationEncoding();
/// True when a converter exists for the encoding.
bool CanConvert(uint32_t encoding);

/// Bytes in encoding to UTF-8. False (out empty) when no converter exists.
bool ToUTF8(uint32_t encoding, const char* bytes, std::size_t length, std::string& out);
/// UTF-8 to bytes in encoding. False (out empty) when no converter exists.
bool FromUTF8(uint32_t encoding, const char* utf8, std::size_t length, std::string& out);

/// Full Unicode case mapping without a locale (root rules), over UTF-16.
std::u16string ToLower(const char16_t* text, std::size_t length);
std::u16string ToUpper(const char16_t* text, std::size_t length);

/// The user's locale name ("de_DE", "en_US" ...) for a category
/// ("LC_NUMERIC", "LC_MESSAGES"); "en_US" when none is set or it is C/POSIX.
std::string UserLocale(const char* category);
/// The decimal separator of a locale as a code point; '.' when unknown.
uint32_t DecimalSeparator(const std::string& locale);

} // namespace plat::text

#endif

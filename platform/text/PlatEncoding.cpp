//===- platform/text/PlatEncoding.cpp - Encodings, case, number format ----===//
#include "platform/text/PlatEncoding.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/ucasemap.h>
#include <unicode/ucnv.h>
#include <unicode/ustring.h>

namespace plat::text {
namespace {

// Gives the ICU converter name, or null for an unmapped encoding. The variant bits are ignored,
// and the format bits count only for the Unicode bases.
const char* ConverterName(uint32_t encoding) {
  const uint32_t base = GetTextEncodingBase(encoding);
  if (base >= 0x100 && base <= 0x104) {
    // For kTextEncodingUTF8, 0x08000100, the base is 0x100 and the format 0x08000100 >> 26 = 2,
    // hence UTF-8. Any format other than UTF-8 and UTF-32 is taken as UTF-16, big-endian on every
    // host.
    switch (GetTextEncodingFormat(encoding)) {
    case kUnicodeUTF8Format: return "UTF-8";
    case kUnicodeUTF32Format: return "UTF-32BE";
    default: return "UTF-16BE";
    }
  }
  if (base >= 0x201 && base <= 0x20F) {
    // Indexed by base - 0x201, so the range test above must match the 15 entries. The null at
    // index 11 (0x20C) keeps the later ones in step, as there is no ISO 8859-12.
    static const char* const kISO[] = {"ISO-8859-1", "ISO-8859-2", "ISO-8859-3", "ISO-8859-4",
                                       // clang-format off
                                       "ISO-8859-5", "ISO-8859-6",  "ISO-8859-7",  "ISO-8859-8",
                                       "ISO-8859-9", "ISO-8859-10", "ISO-8859-11", nullptr,
                                       "ISO-8859-13", "ISO-8859-14", "ISO-8859-15"};
    // clang-format on
    return kISO[base - 0x201];
  }
  if (base >= 0x500 && base <= 0x508) {
    // The order follows the encoding values, not the code page numbers: 0x500 is 1252 and 0x501 is
    // 1250.
    static const char* const kWindows[] = {"windows-1252", "windows-1250", "windows-1251",
                                           // clang-format off
                                           "windows-1253", "windows-1254", "windows-1255",
                                           "windows-1256", "windows-1257", "windows-1258"};
    // clang-format on
    return kWindows[base - 0x500];
  }
  switch (base) {
  case 0: return "macintosh";
  case 1: return "Shift_JIS";
  case 2: return "Big5";
  case 3: return "EUC-KR";
  case 4: return "windows-1256";
  case 5: return "windows-1255";
  case 6: return "x-mac-greek";
  case 7: return "x-mac-cyrillic";
  case 25: return "GB2312";
  case 29: return "x-mac-centraleurroman";
  case 35: return "x-mac-turkish";
  case 0x400: return "IBM437";
  case 0x410: return "cp850";
  case 0x600: return "US-ASCII";
  case 0x630: return "GB2312";
  case 0x631: return "GBK";
  case 0x632: return "GB18030";
  case 0x640: return "EUC-KR";
  case 0x820: return "ISO-2022-JP";
  case 0x920: return "EUC-JP";
  case 0x930: return "GB2312";
  case 0x940: return "EUC-KR";
  case 0xA01: return "Shift_JIS";
  case 0xA02: return "KOI8-R";
  case 0xA03: return "Big5";
  default: return nullptr;
  }
}

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// Null either because the encoding has no name here or because this ICU build cannot open that
// converter. The caller owns the result, which closes itself.
Converter EncodingOpen(uint32_t encoding) {
  const char* name = ConverterName(encoding);
  if (name == nullptr)
    return nullptr;
  UErrorCode status = U_ZERO_ERROR;
  Converter c(ucnv_open(name, &status));
  if (U_FAILURE(status))
    return nullptr;
  return c;
}

// Converts between two converters through UTF-16, growing the output
// until everything fits.
bool Convert(UConverter* to, UConverter* from, const char* bytes, std::size_t length,
             std::string& out) {
  out.clear();
  if (length == 0)
    return true;
  // Keeps the first capacity, length * 4 + 16, well inside the int32_t that ICU takes.
  if (length > INT32_MAX / 8)
    return false;
  std::size_t capacity = length * 4 + 16;
  for (int attempt = 0; attempt < 4; ++attempt) {
    out.resize(capacity);
    UErrorCode status = U_ZERO_ERROR;
    // ucnv_convert opens its own converters, so the two passed in supply only their names and keep
    // no state from this call.
    int32_t n =
        ucnv_convert(ucnv_getName(to, &status), ucnv_getName(from, &status), out.data(),
                     static_cast<int32_t>(capacity), bytes, static_cast<int32_t>(length), &status);
    // On overflow ICU still returns the full length needed, so the next attempt starts from that
    // figure instead of guessing.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      capacity = static_cast<std::size_t>(n) + 16;
      continue;
    }
    // ICU's warnings, such as a result without a terminating zero, do not count as failures.
    if (U_FAILURE(status)) {
      out.clear();
      return false;
    }
    out.resize(static_cast<std::size_t>(n));
    return true;
  }
  out.clear();
  return false;
}

// An empty variable counts as unset and the next one is tried. The value is copied into a string
// because a later change to the environment may invalidate getenv's pointer.
std::string LocaleVariable(const char* category) {
  for (const char* name : {"LC_ALL", category, "LANG"}) {
    const char* v = std::getenv(name);
    if (v != nullptr && *v != 0)
      return v;
  }
  return "";
}

std::u16string MapCase(const char16_t* text, std::size_t length, bool upper) {
  std::u16string out;
  if (length == 0 || length > INT32_MAX / 4)
    return out;
  // Mapping can lengthen text, as "ß" becomes "SS" in upper case, so some room is added. If it is
  // still too small, the first attempt reports the exact size and the second fits.
  out.resize(length + 16);
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    // The empty locale name selects the root rules; a null pointer would select the process's
    // default locale, where a Turkish setting changes how "i" is mapped.
    int32_t n = upper ? u_strToUpper(out.data(), static_cast<int32_t>(out.size()), text,
                                     static_cast<int32_t>(length), "", &status)
                      : u_strToLower(out.data(), static_cast<int32_t>(out.size()), text,
                                     static_cast<int32_t>(length), "", &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(static_cast<std::size_t>(n));
      continue;
    }
    // When ICU fails, the text comes back unmapped.
    if (U_FAILURE(status))
      return std::u16string(text, length);
    out.resize(static_cast<std::size_t>(n));
    return out;
  }
  return std::u16string(text, length);
}

} // namespace

uint32_t SystemEncoding() { return kTextEncodingUTF8; }

uint32_t ApplicationEncoding() {
  const std::string locale = UserLocale("LC_MESSAGES");
  // Compares only the start of the name, so "ja" matches "ja_JP"; a locale shorter than the prefix
  // does not match.
  auto is = [&](const char* prefix) { return locale.compare(0, std::strlen(prefix), prefix) == 0; };
  if (is("ja"))
    return 1;
  // These regions write traditional Chinese and must be tested before the plain "zh" below, which
  // would catch them too: "zh_TW" gives 2, "zh_CN" gives 25.
  if (is("zh_TW") || is("zh_HK") || is("zh_MO"))
    return 2;
  if (is("zh"))
    return 25;
  if (is("ko"))
    return 3;
  if (is("ar") || is("fa"))
    return 4;
  if (is("he") || is("iw"))
    return 5;
  if (is("el"))
    return 6;
  if (is("ru") || is("uk") || is("bg") || is("be") || is("sr") || is("mk"))
    return 7;
  return kTextEncodingMacRoman;
}

// The converter is opened just for the test and closed at the end of the expression.
bool CanConvert(uint32_t encoding) { return EncodingOpen(encoding) != nullptr; }

bool ToUTF8(uint32_t encoding, const char* bytes, std::size_t length, std::string& out) {
  Converter from = EncodingOpen(encoding), to = EncodingOpen(kTextEncodingUTF8);
  // Both converters must open before any byte is converted; out is emptied so that no earlier
  // content is mistaken for a result.
  if (!from || !to) {
    out.clear();
    return false;
  }
  return Convert(to.get(), from.get(), bytes, length, out);
}

bool FromUTF8(uint32_t encoding, const char* utf8, std::size_t length, std::string& out) {
  Converter to = EncodingOpen(encoding), from = EncodingOpen(kTextEncodingUTF8);
  if (!from || !to) {
    out.clear();
    return false;
  }
  return Convert(to.get(), from.get(), utf8, length, out);
}

std::u16string ToLower(const char16_t* text, std::size_t length) {
  return MapCase(text, length, false);
}
std::u16string ToUpper(const char16_t* text, std::size_t length) {
  return MapCase(text, length, true);
}

std::string UserLocale(const char* category) {
  std::string v = LocaleVariable(category);
  // With neither character present, find_first_of gives npos and substr keeps the whole name.
  // Cutting before the test below lets "C.UTF-8" count as "C".
  v = v.substr(0, v.find_first_of(".@"));
  if (v.empty() || v == "C" || v == "POSIX")
    return "en_US";
  return v;
}

uint32_t DecimalSeparator(const std::string& locale) {
  UErrorCode status = U_ZERO_ERROR;
  icu::DecimalFormatSymbols symbols(icu::Locale(locale.c_str()), status);
  if (U_FAILURE(status))
    return '.';
  // The reference points into symbols, so it must not outlive this function; only the code point
  // is returned.
  const icu::UnicodeString& s =
      symbols.getConstSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol);
  if (s.length() == 0)
    return '.';
  // Reads a whole code point, so a surrogate pair would not be split.
  return static_cast<uint32_t>(s.char32At(0));
}

} // namespace plat::text

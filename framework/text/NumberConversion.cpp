//===- framework/text/NumberConversion.cpp - Numbers to and from text -----===//
#include "framework/text/NumberConversion.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

#include "framework/text/CString.h"
#include "framework/text/TextEncodings.h"

namespace Tarvo {
namespace {

// U must be unsigned, so that a value too large wraps by defined rules instead of overflowing a
// signed type. The sign is only reported through negative; the caller applies it. Empty text, or a
// sign alone, gives 0.
template <class U> U DigitsValue(const CString& s, bool sign, bool& negative) {
  negative = false;
  const unsigned char* p = s.UTF8Bytes();
  unsigned long n = s.Bytes(), i = 0;
  if (sign && n > 0 && (p[0] == '+' || p[0] == '-')) {
    negative = p[0] == '-';
    i = 1;
  }
  U value = 0;
  for (; i < n; ++i) {
    const U digit = p[i] >= '1' && p[i] <= '9' ? U(p[i] - '0') : U(0);
    // "12a" goes 1, 12, 120. With a 32-bit U, "4294967296" wraps to 0.
    value = static_cast<U>(value * 10u + digit);
  }
  return value;
}

// The longest 64-bit value takes 20 characters, sign included, so 32 always suffice and the error
// code needs no test.
template <class T> CString IntegerText(T value) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return CString(buffer, static_cast<unsigned long>(result.ptr - buffer));
}

CString DoubleText(double x, std::chars_format format, int precision) {
  // The longest fixed form: 309 integer digits, the point and the decimals.
  std::string buffer(static_cast<std::size_t>(330 + (precision > 0 ? precision : 0)), '\0');
  auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), x, format, precision);
  // A result that does not fit the buffer gives an empty string, not a cut number.
  if (result.ec != std::errc())
    return CString();
  return CString(buffer.data(), static_cast<unsigned long>(result.ptr - buffer.data()));
}

// Created on first use and kept for the whole run. newlocale may fail and return 0, which
// StringToFloat tests for.
locale_t CLocale() {
  static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return c;
}

// Replaces the last occurrence of from by to.
void ReplaceLast(CString& s, unsigned long from, unsigned long to) {
  // When the user's separator is already ".", there is nothing to replace and the search is
  // skipped.
  if (from == to)
    return;
  CStrPos p = s.End();
  if (p.SearchBackward(from))
    s.Replace(p, 1, to, 1);
}

} // namespace

int32_t StringToInt32(const CString& s) {
  bool negative;
  uint32_t v = DigitsValue<uint32_t>(s, true, negative);
  // The negation is done unsigned, so the smallest value works too: "-2147483648" reads as
  // 0x80000000, 0 minus that is again 0x80000000, and the cast gives -2147483648.
  return static_cast<int32_t>(negative ? 0u - v : v);
}

int64_t StringToInt64(const CString& s) {
  bool negative;
  uint64_t v = DigitsValue<uint64_t>(s, true, negative);
  return static_cast<int64_t>(negative ? 0u - v : v);
}

uint32_t StringToUInt32(const CString& s) {
  bool negative;
  return DigitsValue<uint32_t>(s, false, negative);
}

uint64_t StringToUInt64(const CString& s) {
  bool negative;
  return DigitsValue<uint64_t>(s, false, negative);
}

double StringToFloat(const CString& s) {
  if (s.Bytes() == 0)
    return 0;
  // strtod needs terminated text, which the std::string copy provides.
  std::string text(reinterpret_cast<const char*>(s.UTF8Bytes()), s.Bytes());
  locale_t c = CLocale();
  if (c == static_cast<locale_t>(0))
    return std::strtod(text.c_str(), nullptr);
  return strtod_l(text.c_str(), nullptr, c);
}

double LocalizedStringToFloat(const CString& s) {
  // DelocalizeStringDecimal edits its argument in place, so it works on a copy and the caller's
  // string keeps its separator.
  CString copy(s);
  return StringToFloat(DelocalizeStringDecimal(copy));
}

CString Int32ToString(int32_t value) { return IntegerText(value); }
CString UInt32ToString(uint32_t value) { return IntegerText(value); }
CString Int64ToString(int64_t value) { return IntegerText(value); }
CString UInt64ToString(uint64_t value) { return IntegerText(value); }

CString FloatToString(double x) { return DoubleText(x, std::chars_format::general, 13); }

CString FloatToString(double x, int digits, bool fixed) {
  // Adding or subtracting a half before floor or ceil rounds halves away from zero: with digits 0,
  // 2.5 becomes 3 and -2.5 becomes -3. With digits -2 the scale is 0.01, so 1234 becomes 12.34,
  // then 12, then 1200.
  const double scale = std::pow(10.0, digits);
  const double r = x >= 0 ? std::floor(x * scale + 0.5) : std::ceil(x * scale - 0.5);
  const double value = r / scale;
  // Negative digits cannot be a number of decimals; six are shown instead, as printf does for a
  // negative precision.
  if (fixed)
    return DoubleText(value, std::chars_format::fixed, digits < 0 ? 6 : digits);
  return DoubleText(value, std::chars_format::general, 13);
}

CString& LocalizeStringDecimal(CString& s) {
  ReplaceLast(s, '.', GetDecimalChar());
  return s;
}

CString& DelocalizeStringDecimal(CString& s) {
  ReplaceLast(s, GetDecimalChar(), '.');
  return s;
}

CString FloatToLocalizedString(double x) {
  // A named string is needed because LocalizeStringDecimal takes a reference it can change; the
  // return value is a copy of it.
  CString s = FloatToString(x);
  return LocalizeStringDecimal(s);
}

CString FloatToLocalizedString(double x, int digits, bool fixed) {
  CString s = FloatToString(x, digits, fixed);
  return LocalizeStringDecimal(s);
}

} // namespace Tarvo

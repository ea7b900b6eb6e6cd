//===- framework/text/NumberConversion.h - Numbers to and from text -------===//
//
// The framework's number conversions. Reading integers is deliberately
// simple: an optional sign, then every byte is one decimal digit, and any
// byte that is not "1"-"9" counts as 0 ("12a" reads 120, "1.5" reads 105);
// no overflow check, the value wraps. Floating-point text always uses "."
// whatever the C library's locale; the Localized forms use the user's
// decimal separator (GetDecimalChar, TextEncodings.h).
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_TEXT_NUMBERCONVERSION_H
#define FRAMEWORK_TEXT_NUMBERCONVERSION_H

#include <cstdint>

namespace Tarvo {

class CString;

// Text to numbers
int32_t StringToInt32(const CString& s);
int64_t StringToInt64(const CString& s);
/// As the signed forms, without sign handling (a sign byte is a 0 digit).
uint32_t StringToUInt32(const CString& s);
uint64_t StringToUInt64(const CString& s);
/// Leading white space skipped, "." as decimal point, stops at the first
/// character that does not fit; 0 when nothing fits.
double StringToFloat(const CString& s);
/// On a copy: DelocalizeStringDecimal, then StringToFloat.
double LocalizedStringToFloat(const CString& s);

// Numbers to text
CString Int32ToString(int32_t value);
CString UInt32ToString(uint32_t value);
CString Int64ToString(int64_t value);
CString UInt64ToString(uint64_t value);
/// 13 significant digits, trailing zeros dropped ("%.13g").
CString FloatToString(double x);
/// x rounded to digits decimal places (halves away from zero; negative
/// digits round to tens, hundreds ...), then "%.*f" with digits when
/// fixed, else "%.13g".
CString FloatToString(double x, int digits, bool fixed);

// The user's decimal separator
/// Replaces the last "." by the separator (when it is not ".").
CString& LocalizeStringDecimal(CString& s);
/// Replaces the last separator by "." (when it is not ".").
CString& DelocalizeStringDecimal(CString& s);
CString FloatToLocalizedString(double x);
CString FloatToLocalizedString(double x, int digits, bool fixed);

} // namespace Tarvo

#endif

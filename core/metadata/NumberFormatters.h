//===- core/metadata/NumberFormatters.h - File sizes, rationals, APEX -----===//
//
// Turns file sizes and XMP rationals ("1/250", "28/10") into the program's
// texts: sizes in bytes, KB, MB and GB with the program's rounding;
// rationals as signed or plain decimals; APEX shutter-speed and aperture
// values as exposure times and f-numbers. Texts come from localised-string
// keys, so a translation may change words, units and the decimal mark; the
// results are already localised.
//
// Two decimal marks: the program's own (the first character of the
// localised "$$$/Kelvra/Decimal=.", read once) and the system's (the user's
// locale, Tarvo::GetDecimalChar).
//
// A rational's parts are read as 64-bit integers (Tarvo::StringToInt64:
// digits only, wrapping on overflow) and divided in floating point, so no
// text divides by zero or overflows. Nothing here throws or keeps state but
// the program's decimal mark, computed once; any thread may call.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_METADATA_NUMBERFORMATTERS_H
#define CORE_METADATA_NUMBERFORMATTERS_H

#include <cstdint>

#include "framework/text/CString.h"

namespace KelvraCore {

/// "0 bytes", "1 byte", "n bytes", whole KB (floor) below 1 MB, then MB or
/// GB with two decimals when the remainder is between 11 and 1013
/// 1024ths, else whole (rounded).
Tarvo::CString FormatFileSize(uint64_t bytes);

/// The text has a "/" and a denominator that is not 0.
bool IsNonZeroRational(const Tarvo::CString& text);
/// n/d; 0 without "/" or with a 0 denominator.
long double RationalToDouble(const Tarvo::CString& text);
/// n/d with up to `decimals` decimals (trailing zeros dropped) and the
/// system's mark; "+" before a positive value. "" without "/" or for d 0.
Tarvo::CString FormatSignedRational(const Tarvo::CString& text, int decimals);
/// n/d, or a plain number's leading value, with exactly `decimals` decimals
/// (a rounded integer for 0) and the program's mark. "" for d 0 or an
/// empty text.
Tarvo::CString FormatRational(const Tarvo::CString& text, int decimals);
/// Puts the program's mark in place of the last "." (useDot) or the last
/// system mark (otherwise); with all, of every one.
void ReplaceDecimalPoint(Tarvo::CString& text, bool useDot, bool all);
/// An APEX shutter-speed value as "1/250 s" ("1/250" when bare); ">1024 s"
/// ("1024") for longer than 1024 s. "" for an empty text.
Tarvo::CString FormatShutterSpeedValue(const Tarvo::CString& text, bool bare);
/// An APEX aperture value as "f/2.8" ("2.8" when bare); ">f/1024" ("1024")
/// outside 0 to 20. "" for an empty text.
Tarvo::CString FormatApertureValue(const Tarvo::CString& text, bool bare);
/// An APEX brightness value with "%.2f" and a "." mark ("-1.40").
Tarvo::CString FormatBrightnessValue(const Tarvo::CString& text);

/// The program's decimal mark.
unsigned long GetProgramDecimalMark();

} // namespace KelvraCore

#endif

//===- core/metadata/NumberFormatters.cpp - File sizes, rationals, APEX ---===//
#include "core/metadata/NumberFormatters.h"

#include <cmath>

#include "core/metadata/ExposureValues.h"
#include "framework/text/NumberConversion.h"
#include "framework/text/TextEncodings.h"

namespace KelvraCore {
namespace {

// Byte counts and "n/d" texts become display strings here, with finished number texts put into the
// ^0 and ^1 slots of localised templates. The rational functions share one parser, and each
// decides what a missing slash or a zero denominator yields. The shutter, aperture and brightness
// functions pass their text on to KelvraUI converters and add the empty-text check, unit templates
// and out-of-range texts. The program's decimal mark is computed on first use and shared by later
// calls.
Tarvo::CString NumberFormattersLocalized(const char* key) {
  Tarvo::CString text(key);
  return text.ConvertZString();
}

// The localised template with ^0 (and ^1) filled in.
Tarvo::CString NumberFormattersFill(const char* key, const Tarvo::CString& p0,
                    const Tarvo::CString& p1 = Tarvo::CString()) {
  Tarvo::CString text = NumberFormattersLocalized(key);
  text.ReplaceHatParam(0, p0);
  // An empty p1 means a one-slot template; a ^1 in the template would then stay as it is.
  if (p1.NotEmpty())
    text.ReplaceHatParam(1, p1);
  return text;
}

// The parts of "n/d" read as 64-bit integers; false without "/".
bool SplitRational(const Tarvo::CString& text, int64_t& numerator, int64_t& denominator) {
  Tarvo::CStrPos slash = text.First();
  if (!slash.SearchForward('/'))
    return false;
  numerator = Tarvo::StringToInt64(text.GetStringBefore(slash));
  // Steps over the slash itself, so "28/10" splits into "28" and "10".
  Tarvo::CStrPos after(slash, 1);
  denominator = Tarvo::StringToInt64(text.GetStringAfter(after));
  return true;
}

std::string NumberFormattersUTF8(const Tarvo::CString& s) { return s.UTF8String(); }

} // namespace

unsigned long GetProgramDecimalMark() {
  // The initialiser runs once, on the first call, and C++ makes concurrent first calls wait for
  // it. A later change of language does not alter the mark.
  static const unsigned long mark = [] {
    Tarvo::CString text = NumberFormattersLocalized("$$$/Kelvra/Decimal=.");
    // An empty translation falls back to '.', so the first character is read only from a text that
    // has one.
    return text.IsEmpty() ? static_cast<unsigned long>('.') : text.CharacterAt(0);
  }();
  return mark;
}

Tarvo::CString FormatFileSize(uint64_t n) {
  if (n == 0)
    return NumberFormattersLocalized("$$$/Kelvra/Metadata/FileSize/Empty=0 bytes");
  if (n == 1)
    return NumberFormattersLocalized("$$$/Kelvra/Metadata/FileSize/OneByte=1 byte");
  if (n < 1024)
    return NumberFormattersFill("$$$/Kelvra/Metadata/FileSize/bytes=^0 bytes", Tarvo::UInt64ToString(n));
  // The integer division drops the remainder: 2047 bytes give 1 KB, and 1048575 bytes give 1023
  // KB.
  if (n < (uint64_t(1) << 20))
    return NumberFormattersFill("$$$/Kelvra/Metadata/FileSize/KB=^0 KB", Tarvo::UInt64ToString(n / 1024));

  const bool mb = n < (uint64_t(1) << 30);
  const uint64_t unit = mb ? uint64_t(1) << 20 : uint64_t(1) << 30;
  const uint64_t whole = n / unit;
  // Counting in 1024ths keeps this step in integers. For 1572864 bytes, whole is 1, parts 1536 and
  // remainder 512, so hundredths is 50 and the text reads "1.50 MB".
  const uint64_t parts = n / (unit / 1024); // in 1024ths of the unit
  const uint64_t remainder = parts - 1024 * whole;
  const float hundredths = static_cast<float>(remainder) / 10.24f;
  // With whole remainders this admits 11 to 1013, so h below lies between 1 and 99. It never
  // reaches 100, and no carry into the whole part is needed.
  if (hundredths > 1 && hundredths < 99) {
    const unsigned h = static_cast<unsigned>(std::floor(hundredths + 0.5f));
    Tarvo::CString digits = Tarvo::UInt32ToString(h);
    // The fraction is put in as text, so a single digit needs its zero: a remainder of 51 gives h
    // 5 and must read "1.05", not "1.5".
    if (h < 10)
      digits.Prepend('0');
    return NumberFormattersFill(mb ? "$$$/Kelvra/Metadata/FileSize/FractionalMB=^0.^1 MB"
                   : "$$$/Kelvra/Metadata/FileSize/FractionalGB=^0.^1 GB",
                Tarvo::UInt64ToString(whole), digits);
  }
  // Remainders close to either end round to the nearest unit: parts 2047 gives 2, parts 1030 gives
  // 1. Just under 1 GB the result is 1024, still shown in MB because the unit was chosen earlier.
  const double rounded = std::floor(static_cast<double>(parts) / 1024 + 0.5);
  return NumberFormattersFill(mb ? "$$$/Kelvra/Metadata/FileSize/MB=^0 MB" : "$$$/Kelvra/Metadata/FileSize/GB=^0 GB",
              Tarvo::FloatToLocalizedString(rounded, 0, true));
}

bool IsNonZeroRational(const Tarvo::CString& text) {
  int64_t n, d;
  // The order matters: d has a value only once SplitRational has returned true.
  return SplitRational(text, n, d) && d != 0;
}

long double RationalToDouble(const Tarvo::CString& text) {
  int64_t n, d;
  if (!SplitRational(text, n, d) || d == 0)
    return 0;
  // Both parts are converted before dividing, since integer division would turn 1/250 into 0.
  return static_cast<long double>(n) / static_cast<long double>(d);
}

Tarvo::CString FormatSignedRational(const Tarvo::CString& text, int decimals) {
  int64_t n, d;
  if (!SplitRational(text, n, d) || d == 0)
    return Tarvo::CString();
  const double v = static_cast<double>(static_cast<long double>(n) / static_cast<long double>(d));
  Tarvo::CString number = Tarvo::FloatToLocalizedString(v, decimals, decimals == 0);
  // Zero gets no sign, and a negative number already carries its own.
  if (v > 0)
    return NumberFormattersFill("$$$/Kelvra/Metadata/PositiveValue=+^0", number);
  return number;
}

Tarvo::CString FormatRational(const Tarvo::CString& text, int decimals) {
  double v;
  int64_t n, d;
  // Text without a slash is accepted here as a plain number, whereas FormatSignedRational returns
  // an empty text for it.
  if (SplitRational(text, n, d)) {
    if (d == 0)
      return Tarvo::CString();
    v = static_cast<double>(static_cast<long double>(n) / static_cast<long double>(d));
  } else {
    if (text.IsEmpty())
      return Tarvo::CString();
    v = Tarvo::StringToFloat(text);
  }
  Tarvo::CString result = Tarvo::FloatToString(v, decimals, decimals != 0);
  ReplaceDecimalPoint(result, true, false);
  return result;
}

void ReplaceDecimalPoint(Tarvo::CString& text, bool useDot, bool all) {
  const unsigned long from = useDot ? static_cast<unsigned long>('.') : Tarvo::GetDecimalChar();
  const unsigned long to = GetProgramDecimalMark();
  if (from == to)
    return;
  // Searching from the end meets the last mark first, so without all, just that one is replaced
  // and earlier marks stay.
  Tarvo::CStrPos pos = text.End();
  while (pos.SearchBackward(from)) {
    text.Replace(pos, 1, to, 1);
    if (!all)
      break;
  }
}

Tarvo::CString FormatShutterSpeedValue(const Tarvo::CString& text, bool bare) {
  if (text.IsEmpty())
    return Tarvo::CString();
  Tarvo::CString time;
  // When the converter reports failure, a fixed text stands in for the value, and the localised
  // template is skipped.
  if (!KelvraUI::ShutterSpeedValueToText(NumberFormattersUTF8(text).c_str(), time))
    return Tarvo::CString(bare ? "1024" : ">1024 s");
  return bare ? time : NumberFormattersFill("$$$/Kelvra/Metadata/ExposureTimeTemplate=^0 s", time);
}

Tarvo::CString FormatApertureValue(const Tarvo::CString& text, bool bare) {
  if (text.IsEmpty())
    return Tarvo::CString();
  Tarvo::CString number;
  if (!KelvraUI::ApertureValueToText(NumberFormattersUTF8(text).c_str(), number))
    return Tarvo::CString(bare ? "1024" : ">f/1024");
  return bare ? number : NumberFormattersFill("$$$/Kelvra/Metadata/FStopTemplate=f^F^0", number);
}

Tarvo::CString FormatBrightnessValue(const Tarvo::CString& text) {
  if (text.IsEmpty())
    return Tarvo::CString();
  Tarvo::CString out;
  KelvraUI::RationalToFixed2Text(NumberFormattersUTF8(text).c_str(), out);
  return out;
}

} // namespace KelvraCore

//===- core/metadata/DateFormatting.cpp - Dates shown and typed -----------===//
#include "core/metadata/DateFormatting.h"

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/runtime/CAlertPresenter.h"
#include "framework/runtime/FrameworkIDs.h"
#include "platform/text/PlatDates.h"
#include "platform/xmp/XMPClient.h"

namespace KelvraCore {
namespace {

// Converts dates in both directions between XMP values, localised text and what a user types. The
// formatting side picks a style, asks the platform for locale text and falls back to plain numbers
// joined in the user's date order. The parsing side splits text into three numbers, assigns them
// by that same date order and completes two-digit years, so shown and typed dates agree. The order
// is fetched from the platform on each use. Small scanners that advance a shared position replace
// the C library's scanning.
Tarvo::CString DateFormattingLocalized(const char* key) {
  Tarvo::CString text(key);
  return text.ConvertZString();
}

Tarvo::CString DateFormattingFromUTF8(const std::string& s) { return Tarvo::CString::FromUTF8(s); }

// The user's date order and separator; month, day, year and "/" when the
// locale has no date settings.
plat::text::DateOrder UserDateOrder(Tarvo::CString& separator) {
  plat::text::DateOrder order = plat::text::kDateOrderMDY;
  uint32_t character = '/';
  // Both values are set again after a failure, since the call may have changed one of them before
  // giving up.
  if (!plat::text::GetDateOrder(order, character)) {
    order = plat::text::kDateOrderMDY;
    character = '/';
  }
  separator = Tarvo::CString(static_cast<unsigned long>(character));
  return order;
}

// Puts the parts a, b, c (as written) in their places by the date order.
template <typename T>
void AssignByOrder(plat::text::DateOrder order, T a, T b, T c, T& month, T& day, T& year) {
  // An order outside the six leaves the outputs alone, so callers set them to 0 first. The month
  // and day checks in ParseUserDate then refuse the date.
  switch (order) {
  case plat::text::kDateOrderMDY: month = a, day = b, year = c; break;
  case plat::text::kDateOrderDMY: day = a, month = b, year = c; break;
  case plat::text::kDateOrderYMD: year = a, month = b, day = c; break;
  case plat::text::kDateOrderMYD: month = a, year = b, day = c; break;
  case plat::text::kDateOrderDYM: day = a, year = b, month = c; break;
  case plat::text::kDateOrderYDM: year = a, day = b, month = c; break;
  }
}

// A two-digit year: 0-69 are 2000-2069, 70-99 are 1970-1999.
template <typename T> T CompleteYear(T year) {
  // Years from 100 up and negative ones are left as written: 24 becomes 2024 and 85 becomes 1985,
  // but 150 stays 150. T may be unsigned, for which the test against 0 always holds.
  if (year >= 0 && year < 70)
    return year + 2000;
  if (year >= 70 && year < 100)
    return year + 1900;
  return year;
}

// Reads like the C library's "%d" (white space, an optional sign, digits)
// without its undefined overflow: the value stops at the int range.
bool ScanInt(const std::string& s, std::size_t& at, int& value) {
  // The position moves past the white space even if no number follows; after that it moves only on
  // success. value is untouched on failure, so callers keep their initial 0.
  while (at < s.size() && (s[at] == ' ' || (s[at] >= '\t' && s[at] <= '\r')))
    ++at;
  bool negative = false;
  std::size_t p = at;
  if (p < s.size() && (s[p] == '+' || s[p] == '-'))
    negative = s[p++] == '-';
  if (p >= s.size() || s[p] < '0' || s[p] > '9')
    return false;
  long long v = 0;
  // Digits are still consumed after v passes INT_MAX but no longer added. v can thus grow by one
  // digit beyond the int range at most, which long long holds, and the position still ends after
  // the whole number.
  for (; p < s.size() && s[p] >= '0' && s[p] <= '9'; ++p)
    if (v <= INT_MAX)
      v = v * 10 + (s[p] - '0');
  if (negative)
    v = -v;
  value = static_cast<int>(v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : v);
  at = p;
  return true;
}

// "%c": any one byte.
bool ScanChar(const std::string& s, std::size_t& at) {
  if (at >= s.size())
    return false;
  ++at;
  return true;
}

// A literal byte of a scan format.
bool ScanLiteral(const std::string& s, std::size_t& at, char c) {
  if (at >= s.size() || s[at] != c)
    return false;
  ++at;
  return true;
}

Tarvo::CString NumberText(long long n) { return DateFormattingFromUTF8(std::to_string(n)); }

// Only the date is filled in; the time and offset stay at their zero defaults. With all three
// flags set, the XMP library writes a full date and time in UTC rather than a bare date.
XMP_DateTime MidnightUTC(int year, int month, int day) {
  XMP_DateTime d;
  d.year = year;
  d.month = month;
  d.day = day;
  d.hasDate = d.hasTime = d.hasTimeZone = true;
  return d;
}

bool DateFormattingIsLeapYear(unsigned long long year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

Tarvo::CString LocalDateText(const XMP_DateTime& date) {
  // An all-zero date means that there is none. The empty result lets FormatDateTime show the time
  // alone.
  if (date.year == 0 && date.month == 0 && date.day == 0)
    return Tarvo::CString();
  int32_t year, month, day;
  plat::text::CurrentLocalDate(year, month, day);
  // The fields are compared as stored with the local calendar day; the date's time zone is not
  // applied.
  if (date.year == year && date.month == month && date.day == day)
    return DateFormattingLocalized("$$$/Kelvra/Metadata/Today=Today");
  plat::text::CivilDateTime civil{date.year, date.month, date.day,
                                  date.hour, date.minute, date.second};
  std::string text;
  if (plat::text::FormatShortDate(civil, text))
    return DateFormattingFromUTF8(text);
  // A date the locale's calendar cannot hold (month 13, year 10 million)
  // still shows its numbers.
  return FormatDateParts(NumberText(date.month), NumberText(date.day), NumberText(date.year));
}

Tarvo::CString LocalTimeText(const XMP_DateTime& date) {
  // Midnight exactly cannot be told from a date without a time, so it yields no text and
  // DateAndTime then shows the date alone.
  if (date.hour == 0 && date.minute == 0 && date.second == 0)
    return Tarvo::CString();
  plat::text::CivilDateTime civil{date.year, date.month, date.day,
                                  date.hour, date.minute, date.second};
  std::string text;
  if (plat::text::FormatTimeWithSeconds(civil, text))
    return DateFormattingFromUTF8(text);
  // Reached when the locale cannot format the time; the numbers are still shown, for example
  // "7:05:09".
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%d:%02d:%02d", date.hour, date.minute, date.second);
  return DateFormattingFromUTF8(buffer);
}

} // namespace

Tarvo::CString FormatDateTime(const XMP_DateTime& date, DateTimeStyle style) {
  char buffer[128];
  switch (style) {
  case DateAndTime:
  case DateOnly: {
    Tarvo::CString d = LocalDateText(date);
    Tarvo::CString t = style == DateAndTime ? LocalTimeText(date) : Tarvo::CString();
    // The template with its comma is used only when both halves have text, so no separator is left
    // dangling.
    if (d.IsEmpty())
      return t;
    if (t.IsEmpty())
      return d;
    Tarvo::CString text = DateFormattingLocalized("$$$/Kelvra/Metadata/DateTimeTemplate=^0, ^1");
    text.ReplaceHatParam(0, d);
    text.ReplaceHatParam(1, t);
    return text;
  }
  case XMPText: {
    std::string text;
    // The library throws XMP_Error for a date it cannot write. Nothing is caught here, so callers
    // using this style have to handle it, as DisplayDateToXMP does.
    SXMPUtils::ConvertFromDate(date, &text);
    return DateFormattingFromUTF8(text);
  }
  case NumericDate:
    return FormatDateParts(NumberText(date.month), NumberText(date.day), NumberText(date.year));
  case TimestampWithZone:
    // The sign is part of the format text because tzHour and tzMinute hold magnitudes only. A
    // tzSign of 0 takes the plus branch, so UTC reads "GMT+0000".
    std::snprintf(buffer, sizeof buffer,
                  date.tzSign < 0 ? "%.4d/%02d/%02d %02d:%02d:%02d GMT-%02d%02d"
                                  : "%.4d/%02d/%02d %02d:%02d:%02d GMT+%02d%02d",
                  date.year, date.month, date.day, date.hour, date.minute, date.second,
                  date.tzHour, date.tzMinute);
    return DateFormattingFromUTF8(buffer);
  case TimestampGMT:
    // The fields are printed without any shift, so the date passed in must already be in UTC.
    std::snprintf(buffer, sizeof buffer, "%.4d/%02d/%02d %02d:%02d:%02d GMT+0000", date.year,
                  date.month, date.day, date.hour, date.minute, date.second);
    return DateFormattingFromUTF8(buffer);
  }
  return Tarvo::CString();
}

Tarvo::CString FormatDateParts(const Tarvo::CString& month, const Tarvo::CString& day,
                               const Tarvo::CString& year) {
  Tarvo::CString separator;
  const plat::text::DateOrder order = UserDateOrder(separator);
  // The table starts in month, day, year order and each case replaces only the slots that differ.
  // Pointers avoid copying the strings.
  const Tarvo::CString* parts[3] = {&month, &day, &year};
  switch (order) {
  case plat::text::kDateOrderMDY: break;
  case plat::text::kDateOrderDMY: parts[0] = &day, parts[1] = &month; break;
  case plat::text::kDateOrderYMD: parts[0] = &year, parts[1] = &month, parts[2] = &day; break;
  case plat::text::kDateOrderMYD: parts[1] = &year, parts[2] = &day; break;
  case plat::text::kDateOrderDYM: parts[0] = &day, parts[1] = &year, parts[2] = &month; break;
  case plat::text::kDateOrderYDM: parts[0] = &year, parts[1] = &day, parts[2] = &month; break;
  default: return Tarvo::CString();
  }
  return JoinDateParts(*parts[0], *parts[1], *parts[2], separator);
}

Tarvo::CString JoinDateParts(const Tarvo::CString& first, const Tarvo::CString& second,
                             const Tarvo::CString& third, const Tarvo::CString& separator) {
  // The parts may be localisation keys as well as finished text. They are copied because the
  // conversion changes a string in place; the separator is appended unconverted.
  Tarvo::CString a(first), b(second), c(third);
  Tarvo::CString text(a.ConvertZString());
  text.Append(separator);
  text.Append(b.ConvertZString());
  text.Append(separator);
  text.Append(c.ConvertZString());
  return text;
}

Tarvo::CString GetLocalizedDatePattern() {
  // Goes through FormatDateParts so that the hint has the same order and separator as real dates:
  // with month first and "/" the default texts give "mm/dd/yyyy".
  return FormatDateParts(Tarvo::CString("$$$/Kelvra/Metadata/month=mm"),
                         Tarvo::CString("$$$/Kelvra/Metadata/day=dd"),
                         Tarvo::CString("$$$/Kelvra/Metadata/year=yyyy"));
}

Tarvo::CString FormatDateString(const Tarvo::CString& text) {
  const std::string s = text.UTF8String();
  int year = 0, month = 0, day = 0;
  std::size_t at = 0;
  // The chain stops at the first piece that does not fit, and the numbers not reached stay 0.
  // "2024-05" leaves day at 0 and gives empty text, while anything after the day, such as
  // "T10:00", is ignored.
  if (ScanInt(s, at, year) && ScanLiteral(s, at, '-') && ScanInt(s, at, month) &&
      ScanLiteral(s, at, '-'))
    ScanInt(s, at, day);
  if (year <= 0 || month <= 0 || day <= 0)
    return Tarvo::CString();
  return FormatDateTime(MidnightUTC(year, month, day), NumericDate);
}

Tarvo::CString DisplayDateToXMP(const Tarvo::CString& text) {
  if (text.IsEmpty())
    return Tarvo::CString();
  const std::string s = text.UTF8String();
  int parts[3] = {0, 0, 0};
  std::size_t at = 0;
  // Fewer than three numbers make no date (rather than one made up of
  // zeros, which would read as 1 January 2000).
  if (!(ScanInt(s, at, parts[0]) && ScanChar(s, at) && ScanInt(s, at, parts[1]) &&
        ScanChar(s, at) && ScanInt(s, at, parts[2])))
    return Tarvo::CString();
  Tarvo::CString separator;
  int month = 0, day = 0, year = 0;
  AssignByOrder(UserDateOrder(separator), parts[0], parts[1], parts[2], month, day, year);
  try {
    // The month and day are not checked here; that is left to the XMP library, whose refusal
    // becomes empty text.
    return FormatDateTime(MidnightUTC(CompleteYear(year), month, day), XMPText);
  } catch (const XMP_Error&) {
    return Tarvo::CString(); // not a date the XMP library can write
  }
}

bool LongDateToShortDate(const Tarvo::CString& text, Tarvo::CString* shortText) {
  std::string formatted;
  // With a null shortText nothing is formatted for the caller, and the call only tests whether the
  // text can be read as a long date.
  if (!plat::text::ReformatLongDateAsShort(text.UTF8String(), shortText ? &formatted : nullptr))
    return false;
  // An empty result leaves *shortText as it was, although the call still returns true.
  if (shortText && !formatted.empty())
    *shortText = DateFormattingFromUTF8(formatted);
  return true;
}

UserDateCheck ParseUserDate(const Tarvo::CString& text, Tarvo::CString* isoText) {
  const std::string s = text.UTF8String();
  char separator;
  // The first separator found in the order "/", ".", "-" is used for the whole text. In "1.2/3"
  // the split is at "/", and the part "1.2" is later refused as a number.
  if (s.find('/') != std::string::npos)
    separator = '/';
  else if (s.find('.') != std::string::npos)
    separator = '.';
  else if (s.find('-') != std::string::npos)
    separator = '-';
  else
    return DateFormatError;

  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = s.find(separator, start);
    parts.push_back(s.substr(start, end == std::string::npos ? std::string::npos : end - start));
    // Stopping at a fourth part keeps the list short for long input, yet is enough to show that
    // there are too many. "5/17/2024/" has an empty fourth part and is refused.
    if (end == std::string::npos || parts.size() > 3)
      break;
    start = end + 1;
  }
  if (parts.size() != 3)
    return DateFormatError;
  unsigned long long values[3];
  for (int i = 0; i < 3; ++i) {
    Tarvo::CString part = DateFormattingFromUTF8(parts[i]);
    // Signs, blanks and letters fail here, so the digit loop below sees nothing but 0 to 9.
    if (!NormalizeNonNegativeInteger(part))
      return DateFormatError;
    // At most 12 digits remain, so the value fits.
    unsigned long long v = 0;
    for (char c : part.UTF8String())
      v = v * 10 + static_cast<unsigned>(c - '0');
    values[i] = v;
  }
  Tarvo::CString unused;
  unsigned long long month = 0, day = 0, year = 0;
  AssignByOrder(UserDateOrder(unused), values[0], values[1], values[2], month, day, year);
  // Must come before the leap-year and age tests: "00" has to count as 2000, a leap year, and "85"
  // as 1985 rather than as a year before 1601.
  year = CompleteYear(year);

  if (month < 1 || month > 12 || day == 0)
    return DateFormatError;
  // The month is known to be 1 to 12 here, so whatever is not listed below has 31 days. 29
  // February passes for 2024 and 2000 but not for 1900.
  unsigned long long monthLength = 31;
  if (month == 4 || month == 6 || month == 9 || month == 11)
    monthLength = 30;
  else if (month == 2)
    monthLength = DateFormattingIsLeapYear(year) ? 29 : 28;
  if (day > monthLength)
    return DateFormatError;
  if (year < 1601)
    return DateTooOld;
  if (!plat::text::InitDateCache())
    return DateTooOld;
  // Written only after every check has passed, so on an error the caller's text is unchanged. The
  // year is padded to four digits and month and day to two, as in "2024-05-17".
  if (isoText) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04llu-%02llu-%02llu", year, month, day);
    *isoText = DateFormattingFromUTF8(buffer);
  }
  return DateOK;
}

void ShowMetadataAlert(const Tarvo::CString& message) {
  // Localised once, on the first call, and kept for the life of the program.
  static const Tarvo::CString title = DateFormattingLocalized("$$$/Kelvra/DialogTitle=Tovik Kelvra");
  Tarvo::CSystemAlert::Run(Tarvo::kAlertStyle_OK, Tarvo::kAlertIcon_Stop, Tarvo::kAlertMode_App,
                           message, Tarvo::CString(), title, Tarvo::kAlert_OK, nullptr);
}

bool NormalizeNonNegativeInteger(Tarvo::CString& text) {
  // Empty text counts as valid and stays empty; a caller that needs a number must test for it
  // separately.
  if (text.IsEmpty())
    return true;
  const std::string s = text.UTF8String();
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  if (!isDigit(s[0]))
    return false;
  std::size_t zeros = 0;
  // Leading zeros are skipped first so that they do not use up the twelve digits counted below:
  // "007" becomes "7".
  while (zeros < s.size() && s[zeros] == '0')
    ++zeros;
  constexpr std::size_t kMaxDigits = 12;
  std::size_t end = zeros;
  while (end < s.size() && end - zeros < kMaxDigits) {
    // A failure can still change the text: "0012a" returns false with the zeros already gone,
    // leaving "12a". Text that does not start with a digit was returned earlier, unchanged.
    if (!isDigit(s[end])) {
      // Digits and other characters are ASCII or start a UTF-8 sequence
      // here, so cutting the bytes keeps whole characters.
      text = DateFormattingFromUTF8(s.substr(zeros));
      return false;
    }
    ++end;
  }
  // No digit after the zeros means that the text was all zeros, and a single one is kept.
  // Otherwise the text is rewritten only if zeros were skipped or more than twelve digits
  // followed: "1234567890123" becomes "123456789012".
  if (end == zeros)
    text = Tarvo::CString("0");
  else if (zeros > 0 || end < s.size())
    text = DateFormattingFromUTF8(s.substr(zeros, end - zeros));
  return true;
}

} // namespace KelvraCore

//===- core/metadata/DateFormatting.h - Dates shown and typed -------------===//
//
// Every date the program shows or takes from a user passes through here:
// FormatDateTime makes the text of a stored date for panels, lists,
// tooltips, filters and the remote panel; ParseUserDate checks a date a
// user typed and DisplayDateToXMP turns it into XMP date text. The rules
// follow the user's settings (plat::text dates): the order of month, day
// and year and their separator, and the locale's date and time styles, so
// that 3/15/2008 and 15.03.2008 are both understood where people write
// dates that way. Without the locale's date settings dates go month, day,
// year with "/" (the pattern reads "mm/dd/yyyy").
//
// The formatters use the stored clock fields as they are; nothing here
// converts between time zones. Nothing throws for bad input except that
// the XMPText style lets the XMP library's XMP_Error through. No state is
// kept but the alert title; any thread may call, except ShowMetadataAlert
// (main thread).
//
//===----------------------------------------------------------------------===//
#ifndef CORE_METADATA_DATEFORMATTING_H
#define CORE_METADATA_DATEFORMATTING_H

#include "framework/text/CString.h"
#include "platform/xmp/XMPTypes.h"

namespace KelvraCore {

/// The style argument of FormatDateTime.
enum DateTimeStyle : int {
  DateAndTime = 0,       ///< the locale's short date, then time with seconds, or "Today"
  DateOnly = 1,          ///< the locale's short date or "Today"
  XMPText = 2,           ///< ISO 8601 as the XMP library writes it
  NumericDate = 3,       ///< month, day and year numbers in the user's order
  TimestampWithZone = 4, ///< "2008/03/05 07:08:09 GMT-0530"
  TimestampGMT = 5,      ///< "2008/03/05 07:08:09 GMT+0000", the zone ignored
};

/// The result of ParseUserDate.
enum UserDateCheck : int {
  DateTooOld = 1,
  DateFormatError = 2,
  DateOK = 3,
};

/// The text of a stored date in a style; "" for an unknown style. In the
/// first two styles a date of 0/0/0 shows no date and a time of 00:00:00
/// no time; today's date shows as the localised "Today".
Tarvo::CString FormatDateTime(const XMP_DateTime& date, DateTimeStyle style);

/// The three texts in the user's date order joined by the date separator.
Tarvo::CString FormatDateParts(const Tarvo::CString& month, const Tarvo::CString& day,
                               const Tarvo::CString& year);
/// first, separator, second, separator, third; each part localised first
/// (a "$$$/" key becomes its text, a number stays).
Tarvo::CString JoinDateParts(const Tarvo::CString& first, const Tarvo::CString& second,
                             const Tarvo::CString& third, const Tarvo::CString& separator);
/// The user's date pattern for prompts ("mm/dd/yyyy", "dd.mm.yyyy").
Tarvo::CString GetLocalizedDatePattern();

/// "2008-03-05" as a NumericDate; "" unless year, month and day are all
/// above 0.
Tarvo::CString FormatDateString(const Tarvo::CString& text);
/// A date typed in the user's order ("3/5/08") as XMP date text at
/// midnight UTC ("2008-03-05T00:00Z"); two-digit years 0-69 are 2000-2069,
/// 70-99 1970-1999. "" for a text without three numbers or a date the
/// XMP library cannot write. No range check: callers check with
/// ParseUserDate first.
Tarvo::CString DisplayDateToXMP(const Tarvo::CString& text);
/// True when the locale's long date style reads the text ("March 15,
/// 2008"); then shortText, when given, receives it in the short style.
bool LongDateToShortDate(const Tarvo::CString& text, Tarvo::CString* shortText);
/// Checks a typed date: three non-negative integers split at "/" (else
/// "." else "-") in the user's order, a real calendar day, not before
/// 1601. On DateOK, isoText (when given) receives "yyyy-mm-dd".
UserDateCheck ParseUserDate(const Tarvo::CString& text, Tarvo::CString* isoText);

/// A modal stop alert with one "OK" button and the program's title.
void ShowMetadataAlert(const Tarvo::CString& message);

/// The digit test of typed numbers. True for the empty text and for
/// digits, which it rewrites without leading zeros ("007" -> "7", "000" ->
/// "0") and to at most 12 significant digits (the rest is dropped). False
/// for a text that does not start with a digit (unchanged) or has another
/// character after its digits (the leading zeros removed: "0012a" -> "12a").
bool NormalizeNonNegativeInteger(Tarvo::CString& text);

} // namespace KelvraCore

#endif

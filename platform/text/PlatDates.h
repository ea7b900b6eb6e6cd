//===- platform/text/PlatDates.h - Dates in the user's locale -------------===//
//
// The system's international date settings and date texts, over ICU: the
// date order and separator of the user's short date, the locale's short
// date, its time of day with seconds, reading a date in the locale's long
// style, and today's local date.
//
// The locale is the one the C library would use for dates: LC_ALL, then
// LC_TIME, then LANG, read from the environment at each call ("de_DE.UTF-8"
// and "de_DE@euro" name de_DE; "C", "POSIX" and nothing at all name ICU's
// en_US_POSIX). The C library's own locale data is not needed. A locale
// for which ICU has no data has no date settings: GetDateOrder answers
// false and its callers use their fallbacks.
//
// Substitutes: the stored clock fields are formatted as they are, in GMT,
// so no date moves across a time zone or a daylight-saving change; the
// original went through local seconds counts. Today's date follows TZ.
//
// Thread-safe: each thread keeps its own formatters (ICU's are not safe to
// share), made again when the locale changes.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_TEXT_PLATDATES_H
#define PLATFORM_TEXT_PLATDATES_H

#include <cstdint>
#include <string>

namespace plat::text {

/// A calendar date and clock time as stored, without a zone. Months and
/// days from 1.
struct CivilDateTime {
  int32_t year = 0;
  int32_t month = 0;
  int32_t day = 0;
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
};

/// Date-order codes of the international settings.
enum DateOrder : int {
  kDateOrderMDY = 0,
  kDateOrderDMY = 1,
  kDateOrderYMD = 2,
  kDateOrderMYD = 3,
  kDateOrderDYM = 4,
  kDateOrderYDM = 5,
};

/// The name of the locale that dates follow ("de_DE"; "en_US_POSIX" for C).
std::string DateLocaleName();

/// The order of day, month and year in the locale's short date and the
/// first character between two of them (a code point: '/', '.', '-').
/// False when the locale has no date data.
bool GetDateOrder(DateOrder& order, uint32_t& separator);

/// The locale's short date of the fields ("3/5/08", "05.03.08"); false
/// (and out untouched) when it cannot be made. UTF-8.
bool FormatShortDate(const CivilDateTime& date, std::string& out);
/// The locale's time of day with seconds ("2:05:09 PM", "14:05:09").
bool FormatTimeWithSeconds(const CivilDateTime& date, std::string& out);
/// Reads the whole text (outer white space aside) as a date in the
/// locale's long style ("March 15, 2008", "15. März 2008"), strictly: no
/// numeric months where the style has names. True when it reads; then
/// shortText, when given, receives the date in the short style.
bool ReformatLongDateAsShort(const std::string& text, std::string* shortText);

/// Today's date in the local time zone (TZ).
void CurrentLocalDate(int32_t& year, int32_t& month, int32_t& day);

/// Prepares the date settings. Always succeeds: there is nothing to prepare.
inline bool InitDateCache() { return true; }

} // namespace plat::text

#endif

//===- platform/text/PlatDates.cpp - Dates in the user's locale over ICU --===//
#include "platform/text/PlatDates.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace plat::text {
namespace {

// Years ICU's calendar holds without overflowing its day numbers.
constexpr int32_t kMaxAbsYear = 5000000;

// The formatters of one thread for one locale.
struct DateFormatters {
  // Tells a cache never filled from one already built; locale is the key Formatters compares
  // before it reuses the rest.
  bool built = false;
  std::string locale;
  bool hasOrder = false;
  DateOrder order = kDateOrderMDY;
  uint32_t separator = '/';
  std::unique_ptr<icu::DateFormat> shortDate;
  std::unique_ptr<icu::DateFormat> time;
  std::unique_ptr<icu::DateFormat> longDate;
  std::unique_ptr<icu::Calendar> calendar; // Gregorian, GMT
};

thread_local DateFormatters tFormatters;

// "de_DE.UTF-8@euro" -> "de_DE"; "C", "POSIX" and "" -> "en_US_POSIX".
std::string LocaleFromEnvironmentValue(const char* value) {
  std::string name(value ? value : "");
  std::size_t cut = name.find_first_of(".@");
  if (cut != std::string::npos)
    name.erase(cut);
  // Tested after the cut, so "C.UTF-8" has already become "C" and gives en_US_POSIX too.
  if (name.empty() || name == "C" || name == "POSIX")
    return "en_US_POSIX";
  return name;
}

bool IsPatternLetter(char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Finds the order of year, month and day in a date pattern, and the first
// character between the first two (not a blank when another is there).
bool OrderFromPattern(const icu::UnicodeString& pattern, DateOrder& order, uint32_t& separator) {
  int32_t yearAt = -1, monthAt = -1, dayAt = -1;
  int32_t firstFieldEnd = -1;
  bool quoted = false;
  for (int32_t i = 0; i < pattern.length(); ++i) {
    const char16_t c = pattern.charAt(i);
    // A doubled quote, a literal quote in ICU patterns, flips the flag twice and leaves it as it
    // was.
    if (c == u'\'') {
      quoted = !quoted;
      continue;
    }
    if (quoted || !IsPatternLetter(c))
      continue;
    int32_t* slot = nullptr;
    if (c == u'y' || c == u'Y' || c == u'u' || c == u'r')
      slot = &yearAt;
    else if (c == u'M' || c == u'L')
      slot = &monthAt;
    else if (c == u'd')
      slot = &dayAt;
    // Only the first letter of each field is recorded: "dd.MM.yy" gives dayAt 0, monthAt 3 and
    // yearAt 6, and firstFieldEnd becomes 2, just past "dd".
    if (slot && *slot < 0) {
      *slot = i;
      if (firstFieldEnd < 0) {
        int32_t end = i;
        while (end < pattern.length() && pattern.charAt(end) == c)
          ++end;
        firstFieldEnd = end;
      }
    }
  }
  if (yearAt < 0 || monthAt < 0 || dayAt < 0)
    return false;
  // The three positions differ, so one of six orders must hold and the last else can only be year,
  // day, month.
  if (monthAt < dayAt && dayAt < yearAt)
    order = kDateOrderMDY;
  else if (dayAt < monthAt && monthAt < yearAt)
    order = kDateOrderDMY;
  else if (yearAt < monthAt && monthAt < dayAt)
    order = kDateOrderYMD;
  else if (monthAt < yearAt && yearAt < dayAt)
    order = kDateOrderMYD;
  else if (dayAt < yearAt && yearAt < monthAt)
    order = kDateOrderDYM;
  else
    order = kDateOrderYDM;

  // The second field is the middle one of the three.
  const int32_t secondAt =
      std::max(std::min(yearAt, monthAt), std::min(std::max(yearAt, monthAt), dayAt));
  // Zero means nothing found yet. For "dd.MM.yy" secondAt is max(min(6, 3), min(max(6, 3), 0)) =
  // 3, so the scan covers index 2 alone and finds '.'.
  separator = 0;
  for (int32_t i = firstFieldEnd; i < secondAt; ++i) {
    const char16_t c = pattern.charAt(i);
    if (c == u'\'')
      continue;
    // A blank is only provisional and gives way to a later character; any other character ends the
    // scan. A no-break space is reported as a plain blank.
    if (separator == 0 || (separator == ' ' && c != u' '))
      separator = c == u'\u00A0' ? u' ' : c;
    if (separator != ' ')
      break;
  }
  // Adjacent fields, as in "yyyyMMdd", have nothing between them.
  if (separator == 0)
    separator = ' ';
  return true;
}

// Takes ownership of the raw pointer from ICU's factory; null passes through. The zone must match
// the calendar's in ToUDate, or the printed fields would shift by the offset.
std::unique_ptr<icu::DateFormat> InGMT(icu::DateFormat* format) {
  std::unique_ptr<icu::DateFormat> f(format);
  if (f)
    f->setTimeZone(*icu::TimeZone::getGMT());
  return f;
}

// The current locale's formatters for this thread.
DateFormatters& Formatters() {
  DateFormatters& f = tFormatters;
  std::string name = DateLocaleName();
  if (f.built && f.locale == name)
    return f;
  // Assigning a fresh object frees the old formatters and clears hasOrder. The key is stored
  // before anything is built, so a formatter ICU could not make stays null until the locale name
  // changes.
  f = DateFormatters();
  f.built = true;
  f.locale = name;
  icu::Locale locale(name.c_str());
  f.shortDate = InGMT(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale));
  // The medium time style is the one with seconds.
  f.time = InGMT(icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, locale));
  f.longDate = InGMT(icu::DateFormat::createDateInstance(icu::DateFormat::kLong, locale));
  // Strict parsing refuses dates such as February 30 instead of rolling them into March. Only this
  // formatter is used for reading.
  if (f.longDate)
    f.longDate->setLenient(false);
  UErrorCode status = U_ZERO_ERROR;
  f.calendar.reset(new icu::GregorianCalendar(*icu::TimeZone::getGMT(), status));
  if (U_FAILURE(status))
    f.calendar.reset();

  // ICU falls back to other locales' data without failing; a locale whose
  // language it had to replace has no date settings of its own.
  if (f.shortDate) {
    // ICU functions do nothing when handed a failed status, so an earlier calendar failure must
    // not carry over.
    status = U_ZERO_ERROR;
    // Only the language is compared, so a known language with an unknown region keeps its order.
    // On a mismatch hasOrder stays false, but shortDate remains and still formats.
    icu::Locale valid = f.shortDate->getLocale(ULOC_VALID_LOCALE, status);
    auto* simple = dynamic_cast<icu::SimpleDateFormat*>(f.shortDate.get());
    if (U_SUCCESS(status) && simple &&
        std::string(valid.getLanguage()) == std::string(locale.getLanguage())) {
      icu::UnicodeString pattern;
      simple->toPattern(pattern);
      f.hasOrder = OrderFromPattern(pattern, f.order, f.separator);
    }
  }
  return f;
}

bool ToUDate(DateFormatters& f, const CivilDateTime& d, UDate& out) {
  // Hour 24, second 60 and day 31 of a shorter month pass, and the lenient calendar rolls them on:
  // April 31 becomes May 1.
  if (!f.calendar || d.year < -kMaxAbsYear || d.year > kMaxAbsYear || d.month < 1 ||
      d.month > 12 || d.day < 1 || d.day > 31 || d.hour < 0 || d.hour > 24 || d.minute < 0 ||
      d.minute > 59 || d.second < 0 || d.second > 60)
    return false;
  icu::Calendar& c = *f.calendar;
  // Drops what the previous call left, including the milliseconds, which are not set below.
  c.clear();
  // The extended year needs no era: 0 is 1 BC and negative years run on from there.
  c.set(UCAL_EXTENDED_YEAR, d.year);
  c.set(UCAL_MONTH, d.month - 1);
  c.set(UCAL_DATE, d.day);
  c.set(UCAL_HOUR_OF_DAY, d.hour);
  c.set(UCAL_MINUTE, d.minute);
  c.set(UCAL_SECOND, d.second);
  UErrorCode status = U_ZERO_ERROR;
  out = c.getTime(status);
  return U_SUCCESS(status);
}

bool Format(icu::DateFormat* format, UDate date, std::string& out) {
  if (!format)
    return false;
  icu::UnicodeString text;
  format->format(date, text);
  if (text.isEmpty())
    return false;
  // out is assigned only once the text is complete, so every failure leaves it untouched.
  std::string utf8;
  text.toUTF8String(utf8);
  out = utf8;
  return true;
}

} // namespace

std::string DateLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value)
      return LocaleFromEnvironmentValue(value);
  }
  return LocaleFromEnvironmentValue(nullptr);
}

bool GetDateOrder(DateOrder& order, uint32_t& separator) {
  DateFormatters& f = Formatters();
  if (!f.hasOrder)
    return false;
  order = f.order;
  separator = f.separator;
  return true;
}

bool FormatShortDate(const CivilDateTime& date, std::string& out) {
  DateFormatters& f = Formatters();
  UDate d;
  // The order matters: d has no value unless ToUDate succeeds, and && then keeps Format from
  // reading it.
  return ToUDate(f, date, d) && Format(f.shortDate.get(), d, out);
}

bool FormatTimeWithSeconds(const CivilDateTime& date, std::string& out) {
  DateFormatters& f = Formatters();
  // Only the clock fields count; any valid day serves.
  CivilDateTime t = date;
  // A stored date that is zero or out of range would otherwise make ToUDate refuse a valid time.
  t.year = 2001;
  t.month = 1;
  t.day = 1;
  UDate d;
  return ToUDate(f, t, d) && Format(f.time.get(), d, out);
}

bool ReformatLongDateAsShort(const std::string& text, std::string* shortText) {
  DateFormatters& f = Formatters();
  if (!f.longDate)
    return false;
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
  u.trim();
  if (u.isEmpty())
    return false;
  icu::ParsePosition position(0);
  UDate date = f.longDate->parse(u, position);
  // The error index is -1 on success. The end check refuses trailing text: "March 15, 2008 x"
  // parses up to index 14 of 16. Trimming first keeps outer blanks from failing it.
  if (position.getErrorIndex() >= 0 || position.getIndex() != u.length())
    return false;
  if (shortText) {
    std::string formatted;
    // A failure here leaves shortText untouched, yet the result is still true because the text did
    // read.
    if (Format(f.shortDate.get(), date, formatted))
      *shortText = formatted;
  }
  return true;
}

void CurrentLocalDate(int32_t& year, int32_t& month, int32_t& day) {
  // localtime_r does not look at TZ again once it has been read.
  tzset();
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  year = local.tm_year + 1900;
  month = local.tm_mon + 1;
  day = local.tm_mday;
}

} // namespace plat::text

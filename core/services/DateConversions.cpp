//===- core/services/DateConversions.cpp - Dates since 1904 and XMP dates -===//

#include "core/services/DateConversions.h"

#include <ctime>

#include "platform/xmp/XMPClient.h"

namespace KelvraCore {

namespace {

// Seconds from 1 January 1904 to 1 January 1970.
constexpr int64_t kUnixFrom1904 = 2082844800;

bool IsLeapYear(int64_t y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }

/// Days since 1 January 1970 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = unsigned(doy - (153 * mp + 2) / 5 + 1);
  m = unsigned(mp < 10 ? mp + 3 : mp - 9);
  y = yoe + era * 400 + (m <= 2);
}

struct Fields {
  int64_t year;
  unsigned month, day, hour, minute, second;
};

/// Seconds since 1904 broken into calendar fields (no zone).
Fields FieldsFrom1904(int64_t seconds) {
  const int64_t unixSeconds = seconds - kUnixFrom1904;
  int64_t days = unixSeconds >= 0 ? unixSeconds / 86400 : -((-unixSeconds + 86399) / 86400);
  const int64_t rest = unixSeconds - days * 86400;
  Fields f{};
  CivilFromDays(days, f.year, f.month, f.day);
  f.hour = unsigned(rest / 3600);
  f.minute = unsigned(rest / 60 % 60);
  f.second = unsigned(rest % 60);
  return f;
}

int64_t SecondsFrom1904(int64_t year, unsigned month, unsigned day, int64_t hour, int64_t minute,
                        int64_t second) {
  return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second + kUnixFrom1904;
}

/// The local offset east of UTC in force at a Unix instant; 0 when the C
/// library cannot say.
long LocalOffsetAt(int64_t unixSeconds) {
  const time_t t = static_cast<time_t>(unixSeconds);
  if (static_cast<int64_t>(t) != unixSeconds)
    return 0;
  struct tm local {};
  if (localtime_r(&t, &local) == nullptr)
    return 0;
  return local.tm_gmtoff;
}

/// The offset in force at a local wall-clock time: first guessed from the
/// time read as UTC, then taken again at the corrected instant.
long LocalOffsetAtWallClock(int64_t wallAsUnix) {
  const long guess = LocalOffsetAt(wallAsUnix);
  return LocalOffsetAt(wallAsUnix - guess);
}

void SetZone(XMP_DateTime& d, long offset) {
  d.hasTime = true;
  d.hasTimeZone = true;
  d.tzSign = offset > 0 ? 1 : offset < 0 ? -1 : 0;
  const long a = offset < 0 ? -offset : offset;
  d.tzHour = int32_t(a / 3600);
  d.tzMinute = int32_t(a / 60 % 60);
}

/// Fills the calendar fields of d from seconds since 1904 and marks it as
/// a date with a time and a zone of +00:00.
void FillFields(XMP_DateTime& d, int64_t seconds) {
  const Fields f = FieldsFrom1904(seconds);
  d.year = int32_t(f.year);
  d.month = int32_t(f.month);
  d.day = int32_t(f.day);
  d.hour = int32_t(f.hour);
  d.minute = int32_t(f.minute);
  d.second = int32_t(f.second);
  d.nanoSecond = 0;
  d.hasDate = true;
  SetZone(d, 0);
}

} // namespace

void ClampCompactDate(CompactDate& date) {
  // The leap-year rule looks at the year as given: 29 February 1900 is no
  // date, even though 1900 itself becomes 1904.
  const int16_t givenYear = date.year;
  if (date.year < 1904)
    date.year = 1904;
  if (date.month == 0)
    date.month = 1;
  else if (date.month > 12)
    date.month = 12;
  if (date.hour > 23)
    date.hour = 23;
  if (date.minute > 59)
    date.minute = 59;
  if (date.second > 59)
    date.second = 59;
  if (date.day == 0)
    date.day = 1;
  else if (date.day > 31)
    date.day = 31;
  const bool thirtyDays = date.month == 4 || date.month == 6 || date.month == 9 || date.month == 11;
  if (date.month == 2 && date.day >= 30)
    date.day = 28;
  else if (date.day == 31 && thirtyDays)
    date.day = 28;
  else if (date.month == 2 && date.day == 29 && !IsLeapYear(givenYear))
    date.day = 28;
}

void SecondsToValidDate(uint32_t seconds, CompactDate& date) {
  const Fields f = FieldsFrom1904(seconds);
  date.year = int16_t(f.year);
  date.month = uint8_t(f.month);
  date.day = uint8_t(f.day);
  date.hour = uint8_t(f.hour);
  date.minute = uint8_t(f.minute);
  date.second = uint8_t(f.second);
  ClampCompactDate(date);
}

void ValidDateToSeconds(const CompactDate& in, uint64_t& seconds) {
  CompactDate date = in;
  ClampCompactDate(date);
  const int64_t s = SecondsFrom1904(date.year, date.month, date.day, date.hour, date.minute, date.second);
  seconds = s > int64_t(UINT32_MAX) ? UINT32_MAX : uint64_t(s);
}

void SetLocalTimeZone(XMP_DateTime& d) {
  const unsigned month = d.month >= 1 && d.month <= 12 ? unsigned(d.month) : 1;
  const unsigned day = d.day >= 1 && d.day <= 31 ? unsigned(d.day) : 1;
  const int64_t wall = SecondsFrom1904(d.year, month, day, d.hour, d.minute, d.second) - kUnixFrom1904;
  SetZone(d, LocalOffsetAtWallClock(wall));
}

void LongDateTimeToXMPDateTime(LongDateTime t, XMP_DateTime& d) {
  if (t == 0)
    return;
  FillFields(d, t);
  try {
    SXMPUtils::ConvertToLocalTime(&d);
  } catch (const XMP_Error&) {
    // The library refused the date: convert with the C library instead.
    // The seconds keep their low 48 bits, as the system's conversion took.
    const int64_t t48 = (t << 16) >> 16;
    const long offset = LocalOffsetAt(t48 - kUnixFrom1904);
    FillFields(d, t48 + offset);
    SetLocalTimeZone(d);
  }
}

void XMPDateTimeToLongDateTime(const XMP_DateTime& d, LongDateTime& t) {
  XMP_DateTime copy = d;
  SetLocalTimeZone(copy);
  try {
    SXMPUtils::ConvertToUTCTime(&copy);
  } catch (const XMP_Error&) {
    t = 0;
    return;
  }
  const unsigned month = copy.month >= 1 && copy.month <= 12 ? unsigned(copy.month) : 1;
  const unsigned day = copy.day >= 1 && copy.day <= 31 ? unsigned(copy.day) : 1;
  t = SecondsFrom1904(copy.year, month, day, copy.hour, copy.minute, copy.second);
}

int32_t CompareLongDateTime(LongDateTime a, LongDateTime b) { return a > b ? 1 : a < b ? -1 : 0; }

} // namespace KelvraCore

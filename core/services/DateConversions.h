//===- core/services/DateConversions.h - Dates since 1904 and XMP dates ---===//
//
// The core's dates come in three forms: 32-bit seconds since 1 January 1904
// (the legacy cache files), the compact date record of those files, and
// LongDateTime, signed 64-bit seconds since 1904 in universal time (the
// node cache's creation and modification dates). These functions convert
// between them and XMP dates.
//
// The calendar is proleptic Gregorian computed here, with no time zone for
// the 32-bit forms. Local time comes from the C library (localtime_r and
// its tm_gmtoff), so it honours TZ; the offset used for a date is the one
// in force at that date, so summer and winter dates each get their own.
//
// Every function works on its arguments only and may run on any thread.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SERVICES_DATECONVERSIONS_H
#define CORE_SERVICES_DATECONVERSIONS_H

#include <cstdint>

#include "platform/xmp/XMPTypes.h"

namespace KelvraCore {

/// Seconds since 1 January 1904 00:00:00 UTC.
using LongDateTime = int64_t;

/// The date field of the legacy cache files, without its last byte.
struct CompactDate {
  int16_t year = 0;
  uint8_t month = 0;
  uint8_t day = 0;
  uint8_t hour = 0;
  uint8_t minute = 0;
  uint8_t second = 0;
};

/// Applies the clamping rules: year at least 1904, month 1 to 12, day 1 to
/// 31 and then to the month (30 or 31 in February and 31 in a 30-day month
/// become 28; 29 February only when the given year is a leap year, else
/// 28), hour at most 23, minute and second at most 59.
void ClampCompactDate(CompactDate& date);

/// Breaks seconds into a clamped record.
void SecondsToValidDate(uint32_t seconds, CompactDate& date);
/// The clamped record's seconds in the low 32 bits (0 above). A date past
/// the last second a 32-bit count can hold (6 February 2040 06:28:15)
/// gives that last second.
void ValidDateToSeconds(const CompactDate& date, uint64_t& seconds);

/// t = 0 leaves d unchanged; otherwise d becomes t in local time with its
/// zone.
void LongDateTimeToXMPDateTime(LongDateTime t, XMP_DateTime& d);
/// d's wall-clock fields taken as local time, whatever zone d carries; 0
/// when the XMP library cannot convert it.
void XMPDateTimeToLongDateTime(const XMP_DateTime& d, LongDateTime& t);
/// Marks d as having a time and a zone and gives it the local zone in
/// force at d's own date and time.
void SetLocalTimeZone(XMP_DateTime& d);

/// 1 when a is later, -1 when earlier, 0 when equal.
int32_t CompareLongDateTime(LongDateTime a, LongDateTime b);
inline bool EqualLongDateTime(LongDateTime a, LongDateTime b) { return a == b; }

} // namespace KelvraCore

#endif

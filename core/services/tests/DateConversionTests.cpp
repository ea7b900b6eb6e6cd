//===- core/services/tests/DateConversionTests.cpp ------------------------===//
//
// Tests of the date conversions: clamping, 1904 seconds, LongDateTime and
// XMP dates in a named time zone.
//
//===----------------------------------------------------------------------===//
#include "core/services/DateConversions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

using namespace KelvraCore;

namespace {

/// Runs the test body under a time zone, restoring the old one after.
class ScopedTZ {
public:
  explicit ScopedTZ(const char* zone) {
    if (const char* old = std::getenv("TZ")) {
      fHadOld = true;
      // The text is copied because the pointer from getenv may stop being valid once setenv
      // changes the variable.
      fOld = old;
    }
    setenv("TZ", zone, 1);
    // The C library's time functions keep the zone they last loaded, so tzset must follow each
    // change of TZ, here and in the destructor.
    tzset();
  }
  ~ScopedTZ() {
    // Unset and empty differ: an empty TZ means UTC, an unset one the system's default zone, hence
    // the separate flag.
    if (fHadOld)
      setenv("TZ", fOld.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

private:
  bool fHadOld = false;
  std::string fOld;
};

// The casts only narrow and nothing is checked, so values such as month 13 or hour 24 reach the
// conversion under test as they are.
CompactDate Make(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  CompactDate d;
  d.year = int16_t(year);
  d.month = uint8_t(month);
  d.day = uint8_t(day);
  d.hour = uint8_t(hour);
  d.minute = uint8_t(minute);
  d.second = uint8_t(second);
  return d;
}

/// LongDateTime of a UTC calendar time.
LongDateTime UTC(int year, int month, int day, int hour, int minute, int second) {
  // The calendar fields are counted as they stand, with no zone applied, so the result is the same
  // under any ScopedTZ. Pass real dates up to 2040, since others are clamped first.
  uint64_t s = 0;
  ValidDateToSeconds(Make(year, month, day, hour, minute, second), s);
  return LongDateTime(s);
}

} // namespace

TEST(DateConversionTest, ClampingRules) {
  struct Case {
    CompactDate in;
    int year, month, day, hour, minute, second;
  };
  // A day too large for a short month becomes 28, not the month's last day: 31 April gives 28,
  // while 32 December gives 31. The leap year test uses the year as given, so 29 February 1900
  // becomes 28 even though the year is then raised to 1904, a leap year.
  const Case cases[] = {
      {Make(2007, 4, 31), 2007, 4, 28, 0, 0, 0},
      {Make(2007, 2, 30), 2007, 2, 28, 0, 0, 0},
      {Make(1900, 2, 29), 1904, 2, 28, 0, 0, 0}, // no 29 February in 1900
      {Make(1999, 2, 29), 1999, 2, 28, 0, 0, 0},
      {Make(2100, 2, 29), 2100, 2, 28, 0, 0, 0},
      {Make(2000, 2, 29), 2000, 2, 29, 0, 0, 0},
      {Make(2001, 0, 0, 24, 60, 60), 2001, 1, 1, 23, 59, 59},
      {Make(2001, 13, 32), 2001, 12, 31, 0, 0, 0},
      {Make(2001, 9, 31), 2001, 9, 28, 0, 0, 0},
  };
  for (const Case& c : cases) {
    CompactDate d = c.in;
    ClampCompactDate(d);
    EXPECT_EQ(d.year, c.year);
    EXPECT_EQ(d.month, c.month);
    // The casts to int make the month and day print as numbers rather than as characters.
    EXPECT_EQ(d.day, c.day) << c.in.year << "-" << int(c.in.month) << "-" << int(c.in.day);
    EXPECT_EQ(d.hour, c.hour);
    EXPECT_EQ(d.minute, c.minute);
    EXPECT_EQ(d.second, c.second);
  }
}

TEST(DateConversionTest, SecondsAndRecordsConvertBothWays) {
  CompactDate zero;
  SecondsToValidDate(0, zero);
  EXPECT_EQ(zero.year, 1904);
  EXPECT_EQ(zero.month, 1);
  EXPECT_EQ(zero.day, 1);
  EXPECT_EQ(zero.hour + zero.minute + zero.second, 0);

  // 1 January 2001 00:00:00 is 3,061,152,000 seconds after 1904.
  uint64_t s = 0;
  ValidDateToSeconds(Make(2001, 1, 1), s);
  // 97 years of 365 days plus 25 leap days, 1904 to 2000, make 35,430 days of 86,400 seconds.
  EXPECT_EQ(s, 3061152000u);
  CompactDate back;
  SecondsToValidDate(3061152000u + 86399, back);
  EXPECT_EQ(back.year, 2001);
  EXPECT_EQ(back.day, 1);
  EXPECT_EQ(back.hour, 23);
  EXPECT_EQ(back.second, 59);

  // A record converts with its clamped values; past 2040 the count stops.
  ValidDateToSeconds(Make(2007, 4, 31), s);
  uint64_t expected = 0;
  ValidDateToSeconds(Make(2007, 4, 28), expected);
  EXPECT_EQ(s, expected);
  ValidDateToSeconds(Make(2100, 1, 1), s);
  // The largest 32-bit count, which falls on 6 February 2040.
  EXPECT_EQ(s, 0xFFFFFFFFu);
}

TEST(DateConversionTest, LocalZoneIsTheOneInForceAtTheDate) {
  ScopedTZ zone("Europe/Berlin");
  XMP_DateTime july;
  LongDateTimeToXMPDateTime(UTC(2006, 7, 15, 10, 0, 0), july);
  EXPECT_EQ(july.hour, 12);
  EXPECT_EQ(july.tzSign, 1);
  EXPECT_EQ(july.tzHour, 2);
  EXPECT_TRUE(july.hasDate && july.hasTime && july.hasTimeZone);

  XMP_DateTime january;
  LongDateTimeToXMPDateTime(UTC(2006, 1, 15, 10, 0, 0), january);
  EXPECT_EQ(january.hour, 11);
  EXPECT_EQ(january.tzHour, 1);

  // SetLocalTimeZone on a bare winter date gives +01:00 even after a summer one.
  XMP_DateTime bare;
  bare.year = 2006;
  bare.month = 12;
  bare.day = 24;
  bare.hasDate = true;
  // Converting the summer date first would expose an offset carried over to the next call, as bare
  // would then get 2 instead of 1.
  SetLocalTimeZone(july);
  SetLocalTimeZone(bare);
  EXPECT_EQ(bare.tzHour, 1);
  EXPECT_TRUE(bare.hasTime && bare.hasTimeZone);
}

TEST(DateConversionTest, XMPDatesRoundTripAsLocalWallClock) {
  ScopedTZ zone("Europe/Berlin");
  // The second time crosses midnight in Berlin, 00:30:05 on 16 January, so the day must carry both
  // ways.
  for (LongDateTime t : {UTC(2006, 7, 15, 10, 0, 0), UTC(2006, 1, 15, 23, 30, 5), UTC(1970, 1, 1, 0, 0, 1)}) {
    XMP_DateTime d;
    LongDateTimeToXMPDateTime(t, d);
    // Starts at a value no case expects, so a conversion that writes nothing fails.
    LongDateTime back = -1;
    XMPDateTimeToLongDateTime(d, back);
    EXPECT_EQ(back, t);
  }
  // The zone a date carries is ignored: its fields are read as local time.
  XMP_DateTime utcNoon;
  utcNoon.year = 2006;
  utcNoon.month = 7;
  utcNoon.day = 15;
  utcNoon.hour = 12;
  utcNoon.hasDate = utcNoon.hasTime = utcNoon.hasTimeZone = true;
  LongDateTime t = 0;
  XMPDateTimeToLongDateTime(utcNoon, t);
  // Noon read as Berlin summer time is 10:00 UTC; honouring the date's own zone would give 12:00.
  EXPECT_EQ(t, UTC(2006, 7, 15, 10, 0, 0));

  // A date the XMP library refuses gives 0.
  XMP_DateTime bad = utcNoon;
  bad.month = 14;
  // t still holds the previous result, so the 0 must be written by the refused conversion.
  XMPDateTimeToLongDateTime(bad, t);
  EXPECT_EQ(t, 0);
}

TEST(DateConversionTest, ZeroLeavesTheXMPDateAndComparisonIsSigned) {
  XMP_DateTime d;
  d.year = 1999;
  d.hour = 7;
  // Zero counts as no date rather than as midnight on 1 January 1904, so the fields set above must
  // survive.
  LongDateTimeToXMPDateTime(0, d);
  EXPECT_EQ(d.year, 1999);
  EXPECT_EQ(d.hour, 7);
  EXPECT_FALSE(d.hasTimeZone);

  // High words signed, low words unsigned.
  EXPECT_EQ(CompareLongDateTime(-1, 1), -1);
  // The high words are equal, so the low ones decide; read as signed, 0x80000000 would be negative
  // and the answer -1.
  EXPECT_EQ(CompareLongDateTime(0x0000000080000000LL, 0x000000007FFFFFFFLL), 1);
  // The high word is -1 when signed; read as unsigned it would be the larger.
  EXPECT_EQ(CompareLongDateTime(int64_t(0xFFFFFFFF00000000ULL), 0), -1);
  EXPECT_EQ(CompareLongDateTime(5, 5), 0);
  EXPECT_TRUE(EqualLongDateTime(5, 5));
}

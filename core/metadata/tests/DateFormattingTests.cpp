// Tests of the date formatters and parsers under the en_US and de_DE
// locales (ICU's data), of the typed-date checks and of the digit test.
#include "core/metadata/DateFormatting.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "LocaleScope.h"
#include "framework/runtime/CAlertPresenter.h"
#include "platform/text/PlatDates.h"

using namespace KelvraCore;
using test_locale::LocaleScope;

namespace {

// Checks dates turned into text and typed text turned back into dates, along with the digit test
// and the alert. Results depend on the locale, so the tests concerned open a LocaleScope,
// sometimes with a time zone as well, and the expected text follows the scope opened last.
// DateFormattingDate supplies fixed dates, and Today supplies the current one for the texts that
// replace the date by a word. Several tests fill an output with "unchanged" first to prove that a
// refused input leaves it alone.
std::string S(const Tarvo::CString& c) { return c.UTF8String(); }

// Sets both flags even when the numbers are 0, so the formatter has to judge by the numbers: 0-0-0
// with 07:08:09 shows the time alone.
XMP_DateTime DateFormattingDate(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  XMP_DateTime t;
  t.year = y;
  t.month = mo;
  t.day = d;
  t.hour = h;
  t.minute = mi;
  t.second = s;
  t.hasDate = t.hasTime = true;
  return t;
}

// Reads the date at the moment of the call, so it belongs inside the LocaleScope whose time zone
// the formatter will use.
XMP_DateTime Today(int h, int mi, int s) {
  int32_t y, mo, d;
  plat::text::CurrentLocalDate(y, mo, d);
  return DateFormattingDate(y, mo, d, h, mi, s);
}

// Checks first that the locale data can be found, since the expected texts below depend on it.
TEST(DateFormatting, LocaleDataIsThere) {
  for (const char* name : {"en_US.UTF-8", "de_DE.UTF-8"}) {
    LocaleScope locale(name);
    plat::text::DateOrder order;
    uint32_t separator;
    ASSERT_TRUE(plat::text::GetDateOrder(order, separator)) << name;
  }
  // A suffix such as "@euro" has to be dropped, because the date data is looked up by language and
  // country alone.
  LocaleScope locale("de_DE@euro");
  EXPECT_EQ(plat::text::DateLocaleName(), "de_DE");
}

// The pattern always shows two-digit places, but the numeric style writes 3 and 5 without leading
// zeros. The short style is the locale's own, so German pads to 05.03.08 while its numeric form is
// 5.3.2008.
TEST(DateFormatting, PatternAndNumericDateFollowTheLocale) {
  struct Case {
    const char* locale;
    const char* pattern;
    const char* numeric;
    const char* shortDate;
  } cases[] = {
      {"en_US.UTF-8", "mm/dd/yyyy", "3/5/2008", "3/5/08"},
      {"de_DE.UTF-8", "dd.mm.yyyy", "5.3.2008", "05.03.08"},
      {"ja_JP", "yyyy/mm/dd", "2008/3/5", "2008/03/05"},
      {"C", "mm/dd/yyyy", "3/5/2008", "3/5/08"},
      // No date data for this locale: month, day, year with "/".
      {"xx_YY", "mm/dd/yyyy", "3/5/2008", nullptr},
  };
  for (const Case& c : cases) {
    LocaleScope locale(c.locale);
    EXPECT_EQ(S(GetLocalizedDatePattern()), c.pattern) << c.locale;
    EXPECT_EQ(S(FormatDateTime(DateFormattingDate(2008, 3, 5), NumericDate)), c.numeric) << c.locale;
    EXPECT_EQ(S(FormatDateString("2008-03-05")), c.numeric) << c.locale;
    // Null marks the locale without date data, for which no short text is expected.
    if (c.shortDate) {
      EXPECT_EQ(S(FormatDateTime(DateFormattingDate(2008, 3, 5, 14, 5, 9), DateOnly)), c.shortDate) << c.locale;
    }
  }
}

TEST(DateFormatting, DateAndTimeStyles) {
  // New York clocks went from 02:00 straight to 03:00 on 9 March 2008, so a conversion through
  // local time would move the 02:30 used below.
  LocaleScope locale("de_DE.UTF-8", "America/New_York");
  EXPECT_EQ(S(FormatDateTime(DateFormattingDate(2008, 3, 5, 14, 5, 9), DateAndTime)), "05.03.08, 14:05:09");
  // Stored clock fields stay as they are, across a daylight-saving gap too.
  EXPECT_EQ(S(FormatDateTime(DateFormattingDate(2008, 3, 9, 2, 30, 0), DateAndTime)), "09.03.08, 02:30:00");
  EXPECT_EQ(S(FormatDateTime(Today(14, 5, 9), DateAndTime)), "Today, 14:05:09");
  // A time of exactly midnight is taken as no time and is left out.
  EXPECT_EQ(S(FormatDateTime(Today(0, 0, 0), DateAndTime)), "Today");
  EXPECT_EQ(S(FormatDateTime(Today(14, 5, 9), DateOnly)), "Today");
  // No date: the time alone, or nothing.
  EXPECT_EQ(S(FormatDateTime(DateFormattingDate(0, 0, 0, 7, 8, 9), DateAndTime)), "07:08:09");
  // The time is there, but this style does not show it.
  EXPECT_EQ(S(FormatDateTime(DateFormattingDate(0, 0, 0, 7, 8, 9), DateOnly)), "");
  // A month the calendar cannot hold still shows its numbers.
  EXPECT_EQ(S(FormatDateTime(DateFormattingDate(2008, 13, 5), DateOnly)), "5.13.2008");
  // A style number the formatter does not know gives empty text and no error.
  EXPECT_EQ(S(FormatDateTime(DateFormattingDate(2008, 3, 5), static_cast<DateTimeStyle>(6))), "");

  LocaleScope english("en_US.UTF-8");
  std::string text = S(FormatDateTime(DateFormattingDate(2008, 3, 5, 14, 5, 9), DateAndTime));
  // Only the start is compared, and PM is looked for separately, because the space before it can
  // be a plain or a narrow no-break one depending on ICU's data.
  EXPECT_EQ(text.rfind("3/5/08, 2:05:09", 0), 0u) << text;
  EXPECT_NE(text.find("PM"), std::string::npos) << text;
}

TEST(DateFormatting, TimestampsAndXMPText) {
  XMP_DateTime d = DateFormattingDate(2008, 3, 5, 7, 8, 9);
  d.hasTimeZone = true;
  d.tzSign = -1;
  d.tzHour = 5;
  d.tzMinute = 30;
  EXPECT_EQ(S(FormatDateTime(d, TimestampWithZone)), "2008/03/05 07:08:09 GMT-0530");
  // The clock fields are printed as stored, with no shift by the zone; only the suffix changes.
  EXPECT_EQ(S(FormatDateTime(d, TimestampGMT)), "2008/03/05 07:08:09 GMT+0000");
  d.tzSign = 0;
  // Only a negative sign prints "-", so sign 0 with hours set comes out as "+".
  EXPECT_EQ(S(FormatDateTime(d, TimestampWithZone)), "2008/03/05 07:08:09 GMT+0530");
  EXPECT_EQ(S(FormatDateTime(DateFormattingDate(2008, 3, 5, 7, 8, 9), XMPText)), "2008-03-05T07:08:09");
  // This style goes through the XMP toolkit, which refuses month 13, while DateOnly still shows
  // such a date as numbers.
  EXPECT_THROW(FormatDateTime(DateFormattingDate(2008, 13, 5), XMPText), XMP_Error);
}

// A missing part, a zero in any part or separators other than "-" give empty text and no partial
// date.
TEST(DateFormatting, FormatDateStringNeedsAllThreeParts) {
  LocaleScope locale("en_US.UTF-8");
  for (const char* text : {"2008-03", "0-1-1", "2008-0-5", "", "x", "2008/03/05"})
    EXPECT_EQ(S(FormatDateString(text)), "") << text;
}

// Two-digit years are placed in a century: 08 becomes 2008 and 75 becomes 1975. The result is
// midnight UTC, and "-" works as a separator although the locale uses "/".
TEST(DateFormatting, DisplayDateToXMP) {
  LocaleScope locale("en_US.UTF-8");
  EXPECT_EQ(S(DisplayDateToXMP("3/5/08")), "2008-03-05T00:00Z");
  EXPECT_EQ(S(DisplayDateToXMP("3/5/75")), "1975-03-05T00:00Z");
  EXPECT_EQ(S(DisplayDateToXMP("12-31-1999")), "1999-12-31T00:00Z");
  EXPECT_EQ(S(DisplayDateToXMP("")), "");
  // Numbers beyond the int range stop at it instead of overflowing.
  EXPECT_EQ(S(DisplayDateToXMP("99999999999/5/08")), "");

  LocaleScope german("de_DE.UTF-8");
  // The same day as in the first US case, now read with the day in front.
  EXPECT_EQ(S(DisplayDateToXMP("5.3.2008")), "2008-03-05T00:00Z");
}

// The calendar is checked in full here: 29 February exists in 2000 but not in 1900, and 31 April
// is refused. Dates before 1601 get a result of their own, so the user can be told why. Each of
// the three parts must be digits only; leading zeros are fine, but the space in "1/1/ 2008" is
// not. Splitting "1.5/2/2008" at "/" leaves "1.5", which is no number.
TEST(DateFormatting, ParseUserDate) {
  LocaleScope locale("en_US.UTF-8");
  struct Case {
    const char* text;
    UserDateCheck result;
    const char* iso;
  } cases[] = {
      {"2/29/2000", DateOK, "2000-02-29"},  {"2/29/1900", DateFormatError, nullptr},
      {"2/29/2004", DateOK, "2004-02-29"},  {"4/31/2008", DateFormatError, nullptr},
      {"1/1/1600", DateTooOld, nullptr},    {"1/1/1601", DateOK, "1601-01-01"},
      {"12-31-99", DateOK, "1999-12-31"},   {"3.15.08", DateOK, "2008-03-15"},
      {"1/2", DateFormatError, nullptr},    {"a/b/c", DateFormatError, nullptr},
      {"1/2/3/4", DateFormatError, nullptr}, {"13/1/2000", DateFormatError, nullptr},
      {"1/0/2000", DateFormatError, nullptr}, {"2008", DateFormatError, nullptr},
      {"007/0015/2008", DateOK, "2008-07-15"}, {"1/1/ 2008", DateFormatError, nullptr},
      // Split at "/" when both are there.
      {"1.5/2/2008", DateFormatError, nullptr}, {"1/2/2008.5", DateFormatError, nullptr},
  };
  for (const Case& c : cases) {
    // Shows that the output is written only when the result is DateOK.
    Tarvo::CString iso("unchanged");
    EXPECT_EQ(ParseUserDate(c.text, &iso), c.result) << c.text;
    EXPECT_EQ(S(iso), c.iso ? c.iso : "unchanged") << c.text;
  }
  // The output is optional, for callers that only want the check.
  EXPECT_EQ(ParseUserDate("3/15/2008", nullptr), DateOK);

  LocaleScope german("de_DE.UTF-8");
  Tarvo::CString iso;
  EXPECT_EQ(ParseUserDate("29.2.2000", &iso), DateOK);
  EXPECT_EQ(S(iso), "2000-02-29");
  // The locale fixes the order of the parts even when another separator is typed.
  EXPECT_EQ(ParseUserDate("2/29/2000", nullptr), DateFormatError); // month 29
}

// This zone is 14 hours ahead of UTC, so local midnight is still the day before in UTC, and any
// detour through UTC would show as 3/14/08.
TEST(DateFormatting, LongDatesRewrittenInTheShortStyle) {
  LocaleScope locale("en_US.UTF-8", "Pacific/Kiritimati");
  Tarvo::CString out("unchanged");
  // Spaces around the date are ignored.
  EXPECT_TRUE(LongDateToShortDate(" March 15, 2008 ", &out));
  EXPECT_EQ(S(out), "3/15/08");
  EXPECT_TRUE(LongDateToShortDate("March 15, 2008", nullptr));
  // Dates already in numbers are refused, and so is a long date with text after it: the whole
  // input has to match.
  for (const char* text : {"1/1/1600", "3/15/2008", "March 15, 2008 and more", "", "March"}) {
    out = "unchanged";
    EXPECT_FALSE(LongDateToShortDate(text, &out)) << text;
    EXPECT_EQ(S(out), "unchanged") << text;
  }
  LocaleScope german("de_DE.UTF-8");
  // The umlaut is spelled as UTF-8 bytes, so the test does not depend on the encoding of the
  // source.
  EXPECT_TRUE(LongDateToShortDate(Tarvo::CString::FromUTF8("15. M\xC3\xA4rz 2008"), &out));
  EXPECT_EQ(S(out), "15.03.08");
}

// Leading zeros go first, then the text is cut to 12 characters, and then the rest is checked for
// digits. That order explains the long row ending in "x": the cut removes the letter, so the text
// passes. "0012a" fails but has already lost its zeros, so the text changes on failure too, and
// "000" keeps one 0.
TEST(DateFormatting, NormalizeNonNegativeInteger) {
  struct Case {
    const char* in;
    bool ok;
    const char* out;
  } cases[] = {
      {"", true, ""},
      {"0", true, "0"},
      {"000", true, "0"},
      {"007", true, "7"},
      {"0012a", false, "12a"},
      {"a12", false, "a12"},
      {"12 ", false, "12 "},
      {"1234567890123", true, "123456789012"},
      {"00001234567890123x", true, "123456789012"},
      {"12\xC3\xA9", false, "12\xC3\xA9"},
      {" 1", false, " 1"},
  };
  for (const Case& c : cases) {
    // The call changes its argument in place, so each row starts from a fresh copy.
    Tarvo::CString text = Tarvo::CString::FromUTF8(c.in);
    EXPECT_EQ(NormalizeNonNegativeInteger(text), c.ok) << c.in;
    EXPECT_EQ(S(text), c.out) << c.in;
  }
}

TEST(DateFormatting, MetadataAlertHasTheProgramTitle) {
  Tarvo::CRecordingPresenter presenter;
  // Alerts go to the recorder while this scope lives; being declared second, it ends before the
  // recorder does.
  Tarvo::CScopedPresenter scope(presenter);
  ShowMetadataAlert("$$$/Kelvra/Metadata/DateTooOld=Dates prior to January 1, 1601 cannot be used.");
  // Stops the test on a wrong count, because the next line takes a reference to the first entry.
  ASSERT_EQ(presenter.Entries().size(), 2u); // the alert and its beep
  const auto& alert = presenter.Entries()[0];
  EXPECT_EQ(S(alert.title), "Tovik Kelvra");
  EXPECT_EQ(S(alert.message), "Dates prior to January 1, 1601 cannot be used.");
  EXPECT_EQ(alert.request.icon, Tarvo::kAlertIcon_Stop);
  EXPECT_EQ(S(alert.explanation), "");
}

} // namespace

// Tests of the best creation date, the sort date, the date checks, the
// comparison and the day count.
#include "core/metadata/CreationDate.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "FakeNode.h"
#include "TestPackets.h"

using namespace KelvraCore;
using namespace test_packets;

namespace {

// Checks how one creation date is picked from a node's cache and several metadata fields, and how
// dates are validated, compared and turned into day numbers. This helper sets the date and time
// flags but no time zone, so a test can tell a zone that the code added from one that was stored.
// The packet tests depend on the year limit tested further down: 2030 is the last year accepted,
// which is why a 2031 date is passed over.
XMP_DateTime Date(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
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

// The original date lies in 2031, past the limit, so the search moves on to the digitized one.
TEST(CreationDate, FirstUsableSourceWinsAndZonelessIsUtc) {
  auto m = Make("<exif:DateTimeOriginal>2031-01-02T03:04:05</exif:DateTimeOriginal>"
                "<exif:DateTimeDigitized>2008-06-07T08:09:10</exif:DateTimeDigitized>");
  XMP_DateTime d;
  ASSERT_TRUE(GetBestCreationDate(nullptr, m, d));
  EXPECT_EQ(d.year, 2008);
  EXPECT_EQ(d.month, 6);
  EXPECT_EQ(d.second, 10);
  // The stored text has no zone; the result is marked as having one, with sign 0 for UTC.
  EXPECT_TRUE(d.hasTimeZone);
  EXPECT_EQ(d.tzSign, 0);

  // A date that fails the checks can still be left in the output, as 2005 without a month shows,
  // so callers must go by the return value. Text that cannot be parsed is different from an
  // unusable date: it stops the search, and the good CreateDate after it is not reached. The 1900
  // row shows that the limit for modern dates does not apply here.
  struct Case {
    std::string body;
    bool found;
    int year;
  } cases[] = {
      {"<photoshop:DateCreated>2005-02-31</photoshop:DateCreated>", true, 2005}, // day unchecked
      {"<tiff:DateTime>1900-01-01T10:00:00-05:00</tiff:DateTime>", true, 1900},
      {"<xmp:CreateDate>2005</xmp:CreateDate>", false, 2005},                   // no month
      {"<exif:DateTimeOriginal>not a date</exif:DateTimeOriginal>"
       "<xmp:CreateDate>2001-01-01</xmp:CreateDate>", false, 0},               // ends the search
      {"", false, 0},
  };
  for (const Case& c : cases) {
    XMP_DateTime out;
    // No row expects 77, so the output must be overwritten even when nothing is found.
    out.year = 77;
    EXPECT_EQ(GetBestCreationDate(nullptr, Make(c.body), out), c.found) << c.body;
    EXPECT_EQ(out.year, c.year) << c.body;
  }
  XMP_DateTime out;
  EXPECT_FALSE(GetBestCreationDate(nullptr, nullptr, out));
}

// A zone that is present must not be replaced by UTC; +02:30 is split into sign, hours and
// minutes.
TEST(CreationDate, KeepsAStoredTimeZone) {
  XMP_DateTime d;
  ASSERT_TRUE(GetBestCreationDate(
      nullptr, Make("<xmp:CreateDate>2010-03-04T05:06:07+02:30</xmp:CreateDate>"), d));
  EXPECT_EQ(d.tzSign, 1);
  EXPECT_EQ(d.tzHour, 2);
  EXPECT_EQ(d.tzMinute, 30);
}

TEST(CreationDate, NodeCacheComesFirstWhenUsable) {
  auto node = fake_node::MakeFakeNode();
  auto m = Make("<exif:DateTimeOriginal>2008-06-07T08:09:10Z</exif:DateTimeOriginal>");
  // Has no zone, so the check of hasTimeZone below shows that cached dates are completed in the
  // same way as parsed ones.
  node->bestCreationDate = Date(1999, 12, 31, 23, 59, 59);
  node->quickMetadataLoaded = true;
  XMP_DateTime d;
  ASSERT_TRUE(GetBestCreationDate(node, m, d));
  EXPECT_EQ(d.year, 1999);
  EXPECT_TRUE(d.hasTimeZone);

  // Not loaded, or loaded but unusable: the metadata decides.
  node->quickMetadataLoaded = false;
  ASSERT_TRUE(GetBestCreationDate(node, m, d));
  EXPECT_EQ(d.year, 2008);
  node->quickMetadataLoaded = true;
  // A blank date has month 0 and fails the validity check, so the loaded flag alone is not enough.
  node->bestCreationDate = XMP_DateTime();
  ASSERT_TRUE(GetBestCreationDate(node, m, d));
  EXPECT_EQ(d.year, 2008);
  EXPECT_FALSE(GetBestCreationDate(node, nullptr, d));
}

// The last argument chooses the modification date, which comes from the node alone; with false the
// best creation date is used.
TEST(CreationDate, SortDate) {
  // Filled beforehand to show that a failed call clears the date and does not leave the old one in
  // place.
  XMP_DateTime d = Date(2000, 1, 1);
  EXPECT_FALSE(GetSortDate(d, nullptr, nullptr, false));
  EXPECT_EQ(d.year, 0);
  EXPECT_FALSE(d.hasDate);

  auto m = Make("<xmp:CreateDate>2004-05-06</xmp:CreateDate>");
  EXPECT_TRUE(GetSortDate(d, nullptr, m, false));
  EXPECT_EQ(d.year, 2004);
  d = Date(2000, 1, 1);
  // The packet has a creation date, but it must not stand in for a missing modification date.
  EXPECT_FALSE(GetSortDate(d, nullptr, m, true));
  EXPECT_EQ(d.year, 0);

  auto node = fake_node::MakeFakeNode();
  // The node exists but its hasModificationDate is still off, so this fails as well.
  EXPECT_FALSE(GetSortDate(d, node, m, true));
  node->hasModificationDate = true;
  node->modificationDate = Date(2012, 2, 3);
  EXPECT_TRUE(GetSortDate(d, node, m, true));
  EXPECT_EQ(d.year, 2012);
}

// The second argument adds a lower limit of 1950; without it even year -5 passes. The day is
// checked without regard to the month, so 31 February is valid.
TEST(CreationDate, ValidityChecks) {
  struct Case {
    XMP_DateTime date;
    bool valid, modern;
  };
  // Takes the date by value, so each row changes its own copy of base. The generic parameter
  // accepts a different lambda from each row.
  auto with = [](XMP_DateTime d, auto change) {
    change(d);
    return d;
  };
  XMP_DateTime base = Date(2008, 2, 31, 23, 59, 59);
  Case cases[] = {
      {base, true, true},
      {Date(1949, 1, 1), true, false},
      {Date(1950, 1, 1), true, true},
      {Date(-5, 1, 1), true, false},
      {Date(2030, 12, 31), true, true},
      {Date(2031, 1, 1), false, false},
      {Date(2008, 13, 1), false, false},
      {Date(2008, 0, 1), false, false},
      {Date(2008, 1, 0), false, false},
      {with(base, [](XMP_DateTime& d) { d.hour = 24; }), false, false},
      {with(base, [](XMP_DateTime& d) { d.minute = 60; }), false, false},
      {with(base, [](XMP_DateTime& d) { d.second = -1; }), false, false},
      {with(base, [](XMP_DateTime& d) { d.tzSign = 2; }), false, false},
      {with(base, [](XMP_DateTime& d) { d.tzHour = 24; }), false, false},
      {with(base, [](XMP_DateTime& d) { d.tzMinute = 60; }), false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidDateTime(c.date, false), c.valid) << c.date.year << "-" << c.date.month;
    EXPECT_EQ(IsValidDateTime(c.date, true), c.modern) << c.date.year << "-" << c.date.month;
  }
}

// The sign is the reverse of strcmp's: a positive result means that the second date is later.
TEST(CreationDate, CompareIgnoresTimeZoneAndSaysHowBDiffers) {
  XMP_DateTime a = Date(2008, 1, 1, 10), b = a;
  b.tzSign = -1;
  b.tzHour = 5;
  b.hasTimeZone = true;
  EXPECT_EQ(CompareXMPDateTime(a, b), 0);
  EXPECT_EQ(CompareXMPDateTime(Date(2008, 1, 1), Date(2008, 1, 2)), 1);
  // The year decides first, although the second date has the later month and day.
  EXPECT_EQ(CompareXMPDateTime(Date(2009, 1, 1), Date(2008, 12, 31)), -1);
  b = a;
  b.nanoSecond = 5;
  // The result is the difference itself, here 5 nanoseconds, and not just 1.
  EXPECT_EQ(CompareXMPDateTime(a, b), 5);
  // Years far apart give the sign, not an overflow.
  EXPECT_GT(CompareXMPDateTime(Date(-999999999, 1, 1), Date(999999999, 1, 1)), 0);
  // The difference is -2999999999, which does not fit 32 bits; plain int subtraction would wrap
  // and turn the sign.
  EXPECT_LT(CompareXMPDateTime(Date(999999999, 1, 1), Date(-2000000000, 1, 1)), 0);
}

// The count starts at 0 on 1 January 1904. That year is a leap year, so 1 March is 31 + 29 = 60.
// 2000 has a 29 February but 1900 has none: from 1 March 1900 it is 306 days to the new year and 3
// * 365 = 1095 more, which gives -1401.
TEST(CreationDate, DaysSince1904) {
  struct Case {
    uint64_t y, m, d;
    int64_t days;
  } cases[] = {
      {1904, 1, 1, 0},     {1904, 3, 1, 60},      {1905, 1, 1, 366},   {2000, 3, 1, 35124},
      {1904, 2, 29, 59},   {1904, 12, 31, 365},   {2000, 2, 29, 35123}, {1900, 3, 1, -1401},
      {1903, 1, 1, -365},  {2100, 3, 1, 71648},   {2000, 1, 1, 35064},
  };
  // Twice in different orders, so the memo is both hit and missed.
  for (int pass = 0; pass < 2; ++pass)
    for (const Case& c : cases)
      EXPECT_EQ(DaysSince1904(c.y, c.m, c.d), c.days) << c.y << "-" << c.m << "-" << c.d;
  // The reverse walk begins with the date asked last, a sure repeat, and then gives each date a
  // different predecessor than before.
  for (auto it = std::rbegin(cases); it != std::rend(cases); ++it)
    EXPECT_EQ(DaysSince1904(it->y, it->m, it->d), it->days);
}

// Even threads ask for a date in 2000 and odd ones for a date in 1905. With one memo for all of
// them, a thread could pick up parts of another's result.
TEST(CreationDate, DaysSince1904KeepsItsMemoPerThread) {
  std::vector<std::thread> threads;
  // Each thread counts in its own element, so the counters need no lock.
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        uint64_t year = t % 2 ? 1905 : 2000;
        int64_t expect = t % 2 ? 366 : 35124;
        if (DaysSince1904(year, t % 2 ? 1 : 3, 1) != expect)
          ++wrong[t];
      }
    });
  // The counters may be read only after each thread has been joined.
  for (std::thread& th : threads)
    th.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

} // namespace

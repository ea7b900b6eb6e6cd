//===- core/metadata/CreationDate.cpp - Best creation date and date checks ===//
#include "core/metadata/CreationDate.h"

#include <exception>
#include <limits>

#include "core/metadata/Metadata.h"
#include "core/metadata/MetadataNamespaces.h"
#include "core/metadata/NodeGetters.h"

namespace KelvraCore {
namespace {

// Finds the best creation date of an item and offers checks, ordering and day counts for such
// dates. A search takes the node's cached date first, then walks a fixed table of metadata
// properties; each date read is given a time zone if it has none and must pass one shared
// usability test before it is accepted. The sort date either wraps this search or takes the node's
// modification date. The day count stands apart and keeps a small memo per thread, so it needs no
// lock.
struct DateSource {
  const char* ns;
  const char* property;
};

// The order is the order of preference: the loop in BestCreationDateFromMetadata stops at the
// first usable entry.
const DateSource kCreationDateSources[] = {
    {kNS_EXIF, "DateTimeOriginal"}, {kNS_EXIF, "DateTimeDigitized"},
    {kNS_Tessaline, "DateCreated"}, {kNS_XMP, "CreateDate"},
    {kNS_TIFF, "DateTime"},
};

// A value without a time zone counts as UTC.
void NormaliseTimeZone(XMP_DateTime& date) {
  // The offset fields mean nothing without the flag, so they are zeroed as well; otherwise a stale
  // value there could fail the range test in IsUsableCreationDate.
  if (!date.hasTimeZone) {
    date.tzSign = 0;
    date.tzHour = 0;
    date.tzMinute = 0;
    date.hasTimeZone = true;
  }
}

bool IsUsableCreationDate(const XMP_DateTime& d) {
  return d.year <= 2030 && d.month >= 1 && d.month <= 12 && d.day >= 1 && d.hour >= 0 &&
         d.hour <= 23 && d.minute >= 0 && d.minute <= 59 && d.second >= 0 && d.second <= 59 &&
         d.tzSign >= -1 && d.tzSign <= 1 && d.tzHour >= 0 && d.tzHour <= 23 &&
         d.tzMinute >= 0 && d.tzMinute <= 59;
}

bool BestCreationDateFromMetadata(const Metadata& metadata, XMP_DateTime& date) {
  const SXMPMeta& packet = metadata.GetXMP();
  try {
    for (const DateSource& source : kCreationDateSources) {
      // A date that reads well but is unusable, say with month 0, moves on to the next source. A
      // value the library cannot parse throws and ends the loop instead. Either way date may hold
      // a rejected value when false is returned.
      if (packet.GetProperty_Date(source.ns, source.property, &date, nullptr)) {
        NormaliseTimeZone(date);
        if (IsUsableCreationDate(date))
          return true;
      }
    }
  } catch (const XMP_Error&) {
    // A value that is not a date ends the search.
  } catch (const std::exception&) {
  }
  return false;
}

// Leap years from 1 to y inclusive.
uint64_t LeapYearsThrough(uint64_t y) { return y / 4 - y / 100 + y / 400; }

bool IsLeapYear(uint64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The memo of DaysSince1904, one per thread.
struct DayCountMemo {
  // Each cached result has its own flag, because 0 is also a possible key and result and cannot
  // mark an empty memo.
  uint64_t year = 0;
  uint64_t leapYears = 0;
  bool haveYear = false;
  uint64_t month = 0;
  uint64_t daysBefore = 0;
  bool haveMonth = false;
};
thread_local DayCountMemo tDayCountMemo;

} // namespace

bool GetBestCreationDate(const boost::shared_ptr<KelvraNode>& node,
                         const boost::shared_ptr<Metadata>& metadata, XMP_DateTime& date) {
  date.year = 0;
  if (node) {
    bool loaded = NodeGetBestCreationDate(*node, date);
    NormaliseTimeZone(date);
    // A cached date that loaded but is out of range does not end the search; the metadata is tried
    // next.
    if (loaded && IsUsableCreationDate(date))
      return true;
  }
  if (!metadata)
    return false;
  return BestCreationDateFromMetadata(*metadata, date);
}

bool GetSortDate(XMP_DateTime& date, const boost::shared_ptr<KelvraNode>& node,
                 const boost::shared_ptr<Metadata>& metadata, bool useModificationDate) {
  bool found;
  // The modification date comes from the node alone. Without a node the result is false, even if
  // metadata is given, and the date is not put through the usability test.
  if (useModificationDate)
    found = node && NodeGetModificationDate(*node, date);
  else
    found = GetBestCreationDate(node, metadata, date);
  if (!found)
    date = XMP_DateTime();
  return found;
}

bool IsValidDateTime(const XMP_DateTime& date, bool requireModernYear) {
  if (!IsUsableCreationDate(date))
    return false;
  return !requireModernYear || date.year >= 1950;
}

int32_t CompareXMPDateTime(const XMP_DateTime& a, const XMP_DateTime& b) {
  // The fields are widened to 64 bits before subtracting, so even extreme 32-bit values cannot
  // overflow. The order runs from largest unit to smallest, as the first difference decides.
  const int64_t differences[] = {
      int64_t(b.year) - a.year,     int64_t(b.month) - a.month,   int64_t(b.day) - a.day,
      int64_t(b.hour) - a.hour,     int64_t(b.minute) - a.minute, int64_t(b.second) - a.second,
      int64_t(b.nanoSecond) - a.nanoSecond,
  };
  // The size of the result is not a length of time: 31 December 2020 against 1 January 2021 gives
  // 1, from the year alone.
  for (int64_t d : differences) {
    if (d != 0) {
      if (d > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
      if (d < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
      return static_cast<int32_t>(d);
    }
  }
  return 0;
}

int64_t DaysSince1904(uint64_t year, uint64_t month, uint64_t day) {
  static const uint64_t kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  DayCountMemo& memo = tDayCountMemo;

  uint64_t leapYears;
  if (memo.haveYear && memo.year == year) {
    leapYears = memo.leapYears;
  } else {
    // Counts the leap years from 1904 to this year inclusive. For 2000 that is 485 - 460 = 25.
    leapYears = year < 1904 ? 0 : LeapYearsThrough(year) - LeapYearsThrough(1903);
    memo.year = year;
    memo.leapYears = leapYears;
    memo.haveYear = true;
  }

  uint64_t daysBefore;
  if (memo.haveMonth && memo.month == month) {
    daysBefore = memo.daysBefore;
  } else {
    daysBefore = 0;
    // The table holds 28 days for February; the leap day comes in through leapYears. The month
    // offset therefore does not depend on the year and can be remembered separately.
    for (uint64_t m = 1; m < month && m <= 12; ++m)
      daysBefore += kDaysInMonth[m - 1];
    memo.month = month;
    memo.daysBefore = daysBefore;
    memo.haveMonth = true;
  }

  // Unsigned arithmetic wraps, so a year before 1904 gives the right
  // negative count once converted.
  uint64_t days = (year - 1904) * 365 + leapYears + daysBefore + day - 1;
  // For 1 January 1904 the sum is 0 + 1 + 0 + 1 - 1 = 1, and this correction makes it 0. 1 March
  // 1904 keeps the leap day: 0 + 1 + 59 + 1 - 1 = 60.
  if (year >= 1904 && month >= 1 && month <= 2 && IsLeapYear(year))
    days -= 1; // leapYears already counts this year's 29 February
  return static_cast<int64_t>(days);
}

} // namespace KelvraCore

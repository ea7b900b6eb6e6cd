//===- core/metadata/CreationDate.h - Best creation date and date checks --===//
//
// One date per item for sorting, date filters, batch rename, the details
// view and the cache database: the node's cached best creation date when it
// is usable, else the first usable of exif "DateTimeOriginal", exif
// "DateTimeDigitized", tessaline "DateCreated", xmp "CreateDate" and tiff
// "DateTime". A value stored without a time zone counts as UTC.
//
// A usable date has a year of at most 2030 (no lower limit), month 1-12,
// day at least 1 (not checked against the month), hour 0-23, minute and
// second 0-59, time-zone sign -1, 0 or +1, zone hours 0-23, minutes 0-59.
//
// None of these throws; all run on any thread and keep no shared state.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_METADATA_CREATIONDATE_H
#define CORE_METADATA_CREATIONDATE_H

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "platform/xmp/XMPTypes.h"

namespace KelvraCore {

class KelvraNode;
class Metadata;

/// True with the date in `date` when a usable creation date was found.
/// On false `date` holds the last value read (its year 0 when none was).
/// Either pointer may be empty.
bool GetBestCreationDate(const boost::shared_ptr<KelvraNode>& node,
                         const boost::shared_ptr<Metadata>& metadata, XMP_DateTime& date);

/// The date views sort and filter by: the node's modification date when
/// useModificationDate is set, else GetBestCreationDate. On false `date` is
/// cleared (every field 0, every flag false).
bool GetSortDate(XMP_DateTime& date, const boost::shared_ptr<KelvraNode>& node,
                 const boost::shared_ptr<Metadata>& metadata, bool useModificationDate);

/// The date a cell shows: kind 0 the best creation date, kind 1 the
/// modification date (GetSortDate).
inline bool GetDisplayDate(XMP_DateTime& date, const boost::shared_ptr<KelvraNode>& node,
                           const boost::shared_ptr<Metadata>& metadata, int32_t kind) {
  return GetSortDate(date, node, metadata, kind == 1);
}

/// A usable creation date; with requireModernYear also a year of at least
/// 1950 (the cache database stores only such dates).
bool IsValidDateTime(const XMP_DateTime& date, bool requireModernYear);

/// At the first of year, month, day, hour, minute, second and nanoseconds
/// that differ, b's field minus a's (held to the 32-bit range); 0 when all
/// are equal. Time zones are not compared. Positive when b is later.
int32_t CompareXMPDateTime(const XMP_DateTime& a, const XMP_DateTime& b);

/// Days from 1 January 1904 to the date. Years before 1904 count 365 days
/// each. The month must be 1 to 12 (another month adds no days). The
/// last year's leap-day count and the last month's day offset are
/// remembered per thread.
int64_t DaysSince1904(uint64_t year, uint64_t month, uint64_t day);

} // namespace KelvraCore

#endif

//===- application/rename/BatchRenameDataElements.cpp - Date and Metadata -===//
//
// Both kinds need the node's metadata to be loaded (Width and Height only
// the pixel size) and answer false until it is.
//
//===----------------------------------------------------------------------===//

#include <ctime>

#include "application/rename/BatchRenameElements.h"
#include "core/metadata/CameraValues.h"
#include "core/metadata/CreationDate.h"
#include "core/metadata/Metadata.h"
#include "core/metadata/MetadataDisplayStrings.h"
#include "core/metadata/MetadataNamespaces.h"
#include "core/cache/KelvraNode.h"
#include "framework/text/NumberConversion.h"

namespace KelvraUI {

using KelvraCore::Metadata;
using Tarvo::CString;

namespace {

// Fills with zeros on the left, so 7 at width 2 becomes "07". Longer text is returned whole: the
// test keeps the unsigned subtraction from wrapping around.
CString Padded(int32_t value, unsigned long width) {
  CString text = Tarvo::Int32ToString(value);
  if (text.Count() < width)
    text.Prepend('0', width - text.Count());
  return text;
}

// Century years count only when divisible by 400: 2000 is a leap year, 1900 is not.
bool IsLeapYear(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Expects a month from 1 to 12; the default branch stands for the months of 31 days.
int32_t DaysInMonth(int32_t month, int32_t year) {
  switch (month) {
  case 4:
  case 6:
  case 9:
  case 11:
    return 30;
  case 2:
    return IsLeapYear(year) ? 29 : 28;
  default:
    return 31;
  }
}

// Fills the caller's pointer and reports whether the metadata could be had. The node is
// dereferenced without a test, so both callers deal with a null node first. They pass a false
// result on as their own.
bool MetadataLoaded(const BatchRenameNodeRef& node, boost::shared_ptr<Metadata>& metadata) {
  return node->GetMetadata(&metadata, true, KelvraCore::CallbackRef(), 2, 4);
}

} // namespace

// Date ------------------------------------------------------------------------------

DateElement::DateElement(Clock clock) : BatchRenameElement(kBatchRenameDate), fClock(clock) {
  // SetFormat takes the choice of date and SetOption the way it is written, the reverse of what
  // the names suggest. This choice isn't yesterday, so SetFormat does not read fFormat before the
  // next line sets it.
  SetFormat(kOptionDateCreated);
  fFormat = kFormatMMDDYYYY;
}

bool DateElement::SetFormat(int32_t option) {
  // Yesterday is offered as a day only, so a time format gives way to the default date format. The
  // comparison relies on the time formats being numbered in a row from kFormatHHMMSS to kFormatMS.
  if (option == kOptionYesterday && fFormat >= kFormatHHMMSS && fFormat <= kFormatMS)
    SetOption(kFormatMMDDYYYY);
  return BatchRenameElement::SetFormat(option);
}

bool DateElement::SetOption(int32_t format) { return BatchRenameElement::SetOption(format); }

bool DateElement::IsValidOption(int32_t format) const {
  if (format < kFormatMMDDYYYY || format > kFormatMS)
    return false;
  // The same rule as in SetFormat, seen from the other side: with yesterday chosen, formats from
  // kFormatHHMMSS up are refused.
  return !(fOption == kOptionYesterday && format >= kFormatHHMMSS);
}

// Fills in the local wall-clock time. The C library counts years from 1900 and months from 0, so
// 124 and 1 become 2024 and 2. time() counts whole seconds, so the nanoseconds are set to 0 and
// the milliseconds format gives "000".
void DateElement::FillCurrent(XMP_DateTime& date) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  date.year = local.tm_year + 1900;
  date.month = local.tm_mon + 1;
  date.day = local.tm_mday;
  date.hour = local.tm_hour;
  date.minute = local.tm_min;
  date.second = local.tm_sec;
  date.hasTime = true;
  date.nanoSecond = 0;
}

// Only the calendar day moves; the time of day is copied as it is. 1 March 2024 goes to day 0,
// then month 2, then day 29. 1 January 2023 becomes 31 December 2022.
XMP_DateTime DateElement::DayBefore(const XMP_DateTime& date) {
  XMP_DateTime before = date;
  if (--before.day == 0) {
    if (--before.month == 0) {
      before.month = 12;
      --before.year;
    }
    // Month and year must be settled before this line, since the length of February depends on
    // both.
    before.day = DaysInMonth(before.month, before.year);
  }
  return before;
}

CString DateElement::Format(const XMP_DateTime& date, int32_t format) {
  const CString dd = Padded(date.day, 2), mm = Padded(date.month, 2), hh = Padded(date.hour, 2),
                mi = Padded(date.minute, 2), ss = Padded(date.second, 2);
  const CString yyyy = Padded(date.year, 4);
  // Drops the first two digits, so 2024 gives "24". The padding to four digits guarantees that
  // there are two to drop, even for a year such as 987, which gives "87".
  const CString yy(yyyy, 2, yyyy.Count() - 2);
  // Nanoseconds are cut to whole milliseconds: 45,600,000 becomes 45 and then "045".
  const CString ms = Padded(date.nanoSecond / 1000000, 3);
  // Takes pointers so that the strings aren't copied into the list, and puts no separator between
  // the parts.
  auto join = [](std::initializer_list<const CString*> parts) {
    CString text;
    for (const CString* part : parts)
      text.Append(*part);
    return text;
  };
  switch (format) {
  case kFormatMMDDYY:
    return join({&mm, &dd, &yy});
  case kFormatYYYYMMDD:
    return join({&yyyy, &mm, &dd});
  case kFormatYYMMDD:
    return join({&yy, &mm, &dd});
  case kFormatDDMMYYYY:
    return join({&dd, &mm, &yyyy});
  case kFormatDDMMYY:
    return join({&dd, &mm, &yy});
  case kFormatYYYY:
    return yyyy;
  case kFormatYY:
    return yy;
  case kFormatMM:
    return mm;
  case kFormatDD:
    return dd;
  case kFormatHHMMSS:
    return join({&hh, &mi, &ss});
  case kFormatHHMM:
    return join({&hh, &mi});
  case kFormatMS:
    return ms;
  // kFormatMMDDYYYY has no case of its own and lands here, together with any value not listed
  // above.
  default:
    return join({&mm, &dd, &yyyy});
  }
}

bool DateElement::Evaluate(const CString&, BatchRenameNodeRef node, CString& out) {
  // Without a node the element succeeds and leaves out as the caller set it, whereas
  // MetadataElement copies the input.
  if (!node)
    return true;
  boost::shared_ptr<Metadata> metadata;
  // Asked for with every option, so even yesterday's date waits for the node's metadata.
  if (!MetadataLoaded(node, metadata))
    return false;
  switch (fOption) {
  case kOptionYesterday:
    // fDate is a member and is written anew on each call. The clock must fill it first, because
    // DayBefore works from the value it is given.
    fClock(fDate);
    fDate = DayBefore(fDate);
    break;
  case kOptionDateCreated:
    // A file with no creation date that can be found gets the current time instead; the
    // modification date below falls back in the same way.
    if (!KelvraCore::GetBestCreationDate(node, metadata, fDate))
      fClock(fDate);
    break;
  case kOptionDateModified:
    if (!node->GetModificationDate(&fDate, KelvraCore::CallbackRef()))
      fClock(fDate);
    break;
  default:
    fClock(fDate);
    break;
  }
  // A date with all six of these fields at zero counts as no date: the call succeeds but writes
  // nothing, so no name gets "00000000".
  if (fDate.year == 0 && fDate.month == 0 && fDate.day == 0 && fDate.hour == 0 &&
      fDate.minute == 0 && fDate.second == 0)
    return true;
  out = Format(fDate, fFormat);
  return true;
}

// Metadata ----------------------------------------------------------------------------

MetadataElement::MetadataElement() : BatchRenameElement(kBatchRenameMetadata) {
  fOption = kOptionAperture;
}

bool MetadataElement::Evaluate(const CString& input, BatchRenameNodeRef node, CString& out) {
  using namespace KelvraCore;
  if (!node) {
    out = input;
    return true;
  }
  // Answered before the metadata is asked for, so these two options don't depend on its being
  // loaded.
  if (fOption == kOptionWidth || fOption == kOptionHeight) {
    int32_t width = 0, height = 0;
    if (node->GetDimensions(&width, &height, CallbackRef())) {
      const int32_t value = fOption == kOptionWidth ? width : height;
      // A size of zero or less is not written, and out keeps what it held.
      if (value > 0)
        out = Tarvo::Int32ToString(value);
    }
    return true;
  }
  boost::shared_ptr<Metadata> metadata;
  if (!MetadataLoaded(node, metadata))
    return false;
  // Some values are looked up by a display key, others by namespace and property name. A new
  // option needs a case here, or it ends in the default, which succeeds without writing to out.
  switch (fOption) {
  case kOptionAperture:
    out = GetMetadataDisplayStringForKey(node, metadata, "Aperture");
    break;
  case kOptionExposureTime:
    out = GetMetadataDisplayStringForKey(node, metadata, "ExposureTime");
    break;
  case kOptionExposureBias:
    out = GetMetadataDisplayStringForKey(node, metadata, "ExposureBias");
    break;
  case kOptionISORating:
    out = GetMetadataDisplayString(node, metadata, kNS_EXIF, "ISOSpeedRatings", 0);
    break;
  case kOptionBrightnessValue:
    out = GetMetadataDisplayString(node, metadata, kNS_EXIF, "BrightnessValue", 0);
    break;
  case kOptionLens:
    out = GetMetadataDisplayString(node, metadata, kXMP_NS_EXIF_Aux, "Lens", 0);
    break;
  case kOptionFocalLength:
    out = GetMetadataDisplayString(node, metadata, kNS_EXIF, "FocalLength", 0);
    break;
  case kOptionResolution:
    out = GetMetadataDisplayStringForKey(node, metadata, "FileResolution");
    break;
  case kOptionColorProfile:
    out = GetMetadataDisplayStringForKey(node, metadata, "FileColorProfile");
    break;
  case kOptionWhiteBalance:
    // This lookup gets the metadata alone, with no node beside it, so a null pointer is kept away
    // from it.
    if (metadata)
      out = GetWhiteBalanceDisplayString(metadata);
    break;
  case kOptionImageUniqueID:
    out = GetMetadataDisplayStringForKey(node, metadata, "UniqueID");
    break;
  case kOptionCreator:
    out = GetMetadataDisplayString(node, metadata, kNS_XMP, "Authors", 0);
    break;
  case kOptionHeadline:
    out = GetMetadataDisplayString(node, metadata, kNS_Tessaline, "Headline", 0);
    break;
  case kOptionUrgency:
    out = GetMetadataDisplayString(node, metadata, kNS_Tessaline, "Urgency", 0);
    break;
  case kOptionTitle:
    out = GetMetadataDisplayString(node, metadata, kNS_XMP, "Title", 0);
    break;
  default:
    break;
  }
  return true;
}

} // namespace KelvraUI

// MetadataReaders.cpp - fuzzes the metadata object and its value readers:
// parses the input as a packet into a Metadata, then runs every reader and
// formatter over it (dates, rationals, APEX values, dimensions,
// resolutions, colours, bit depths, keywords) and over every simple value
// the packet holds. The readers must neither throw nor trip a sanitizer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "core/metadata/CameraValues.h"
#include "core/metadata/CreationDate.h"
#include "core/metadata/ExposureValues.h"
#include "core/metadata/Metadata.h"
#include "core/metadata/MetadataNamespaces.h"
#include "core/metadata/NumberFormatters.h"
#include "core/metadata/ValueWords.h"
#include "framework/text/NumberConversion.h"
#include "platform/xmp/XmpMeta.h"

using namespace KelvraCore;

namespace {

// The results are dropped, and the caller runs this outside its try block, so an exception from
// any call here ends the run.
void ReadValue(const Tarvo::CString& value) {
  IsNonZeroRational(value);
  RationalToDouble(value);
  FormatSignedRational(value, 0);
  FormatSignedRational(value, 2);
  FormatRational(value, 0);
  FormatRational(value, 1);
  FormatShutterSpeedValue(value, false);
  FormatApertureValue(value, true);
  FormatBrightnessValue(value);
  GetWhiteBalanceWord(value);
  const std::string text = value.UTF8String();
  KelvraUI::RoundExposureTimeToStandard(KelvraUI::ParseRationalText(text.c_str()));
  // A negative number is kept on purpose of the cast below: -1 reaches FormatFileSize as
  // 18446744073709551615, the largest size it can be given.
  const int64_t n = Tarvo::StringToInt64(value);
  FormatFileSize(static_cast<uint64_t>(n));
  const int32_t i = Tarvo::StringToInt32(value);
  // Negating through unsigned avoids signed overflow. For -2147483648 the subtraction wraps and
  // gives the same value back, where a plain -i would be undefined.
  const int32_t negated = static_cast<int32_t>(0u - static_cast<uint32_t>(i));
  LabToRGB(i, negated, i / 2);
  // Nothing is clamped to a colour range first, and the remainder keeps the sign of i: -250 passes
  // -250, -83, 250 and -48.
  CMYKToRGB(i, i / 3, negated, i % 101);
}

void ReadDates(const boost::shared_ptr<Metadata>& metadata) {
  XMP_DateTime best;
  // best goes on to the validity check and the comparisons even when no date was found; only the
  // day count below depends on found.
  const bool found = GetBestCreationDate(nullptr, metadata, best);
  XMP_DateTime sort;
  GetSortDate(sort, nullptr, metadata, false);
  IsValidDateTime(best, true);
  CompareXMPDateTime(best, sort);
  XMP_DateTime other;
  // A year far below any real one is compared from both sides, so each argument position meets the
  // extreme value.
  other.year = -999999999;
  CompareXMPDateTime(best, other);
  CompareXMPDateTime(other, best);
  // A negative year is not filtered out: -1 arrives as 18446744073709551615.
  if (found)
    DaysSince1904(static_cast<uint64_t>(static_cast<int64_t>(best.year)),
                  static_cast<uint64_t>(best.month), static_cast<uint64_t>(best.day));
}

void ReadCameraValues(const boost::shared_ptr<Metadata>& metadata) {
  GetApertureDisplayString(metadata);
  GetExposureTimeDisplayString(metadata);
  WhiteBalanceCode code;
  GetWhiteBalanceCode(metadata, code);
  GetWhiteBalanceDisplayString(metadata);
  GetColorProfileName(nullptr, metadata);
  GetColorModeValue(nullptr, metadata);
  GetColorModeDisplayString(nullptr, metadata);
  int32_t x, y, w, h, xres;
  GetResolution(nullptr, metadata, x, y);
  GetOrientationFromMetadata(metadata);
  GetPixelDimensions(nullptr, metadata, w, h, &xres);
  GetBitDepthDisplayString(nullptr, metadata);
  const char* arrays[][2] = {{kNS_DC, "subject"},    {kNS_DC, "title"},
                             {kNS_DC, "creator"},    {kNS_Tessaline, "Keywords"},
                             {kNS_EXIF, "ISOSpeedRatings"}, {kNS_TIFF, "BitsPerSample"}};
  // Each array is read twice, with an empty last argument and with a text one.
  for (auto& a : arrays) {
    GetArrayDisplayString(metadata, a[0], a[1], Tarvo::CString());
    GetArrayDisplayString(metadata, a[0], a[1], Tarvo::CString("$$$/Kelvra/Metadata/KeywordSeperator=;"));
  }
}

// Library errors may reach the caller of these by design.
void ReadObject(const boost::shared_ptr<Metadata>& metadata) {
  // One try covers the whole sequence, so an error in an early call also skips the round trip at
  // the end.
  try {
    metadata->GetSortedKeywords();
    metadata->GetHierarchicalKeywords();
    metadata->GetPropertyValues(kNS_XMPDM, "videoFrameSize");
    metadata->GetPropertyValues(kNS_DC, "subject");
    metadata->GetDisplayString(kNS_EXIF, "LightSource");
    Tarvo::CString text = metadata->SerializeToString();
    Metadata again(reinterpret_cast<const char*>(text.UTF8Bytes()), text.Bytes());
    // The demand holds only for a packet that parsed; after a failed parse the serialized text may
    // fail too.
    if (!metadata->ParseFailed() && again.ParseFailed())
      __builtin_trap(); // what was written must read back
  } catch (const XMP_Error&) {
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > plat::xmp::kMaxPacketBytes)
    return 0;
  // ParseFailed is not tested here, so the readers also run over an object whose packet did not
  // parse.
  auto metadata = boost::make_shared<Metadata>(reinterpret_cast<const char*>(data), size);
  ReadDates(metadata);
  ReadCameraValues(metadata);
  ReadObject(metadata);

  // Every simple value of the packet through the value formatters.
  std::vector<Tarvo::CString> values;
  // If the walk throws part way, the values gathered before that are still formatted below.
  try {
    SXMPIterator walk(metadata->GetXMP(), kXMP_IterJustLeafNodes);
    std::string value;
    unsigned options = 0;
    // Next runs before the count is tested, so a 257th value is fetched but not stored.
    while (walk.Next(nullptr, nullptr, &value, &options) && values.size() < 256)
      values.push_back(Tarvo::CString::FromUTF8(value));
  } catch (const XMP_Error&) {
  }
  for (const Tarvo::CString& v : values)
    ReadValue(v);
  return 0;
}

//===- core/metadata/CameraValues.cpp - Typed readers of camera and image values
#include "core/metadata/CameraValues.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "core/metadata/ExposureValues.h"
#include "core/metadata/Metadata.h"
#include "core/metadata/MetadataNamespaces.h"
#include "core/metadata/NodeGetters.h"
#include "core/metadata/NumberFormatters.h"
#include "core/metadata/ValueWords.h"
#include "framework/text/NumberConversion.h"

namespace KelvraCore {
namespace {

// Turns exif, tiff, tessaline and raw-converter properties into display text or numbers. Readers
// that take a node ask its cached values first and go to the metadata object when the node cannot
// answer, except that the colour mode stays with the node once there is one. Exposure and
// white-balance readers use the metadata alone and choose between a preferred property and a
// fallback. Number and code readers feed the others: the pixel size uses the orientation and
// resolution readers, and the colour-mode name uses the colour-mode value. Results are built in
// locals and handed back, so calls need no particular order.
Tarvo::CString Localized(const char* key) {
  Tarvo::CString text(key);
  return text.ConvertZString();
}

// The template is localised before the value goes in, so p0 is never taken for part of a key. "^0
// s" filled with "1/125" gives "1/125 s".
Tarvo::CString CameraValuesFill(const char* key, const Tarvo::CString& p0) {
  Tarvo::CString text = Localized(key);
  text.ReplaceHatParam(0, p0);
  return text;
}

// The raw converter's words, in the order of their codes -1, -2, ...
const char* const kRawWhiteBalanceWords[] = {"as shot", "auto",     "daylight",    "cloudy",
                                             "shade",   "tungsten", "fluorescent", "flash"};

// Indexed by the colour mode number, 0 for Bitmap to 10 for XYZ. GetColorModeDisplayString checks
// against a literal 10, so a new entry needs that bound raised as well.
const char* const kColorModeNames[] = {
    "$$$/Kelvra/Metadata/ColorMode/Bitmap=Bitmap",
    "$$$/Kelvra/Metadata/ColorMode/Grayscale=B&W",
    "$$$/Kelvra/Metadata/ColorMode/Indexed=Indexed",
    "$$$/Kelvra/Metadata/ColorMode/RGB=RGB",
    "$$$/Kelvra/Metadata/ColorMode/CMYK=CMYK",
    "$$$/Kelvra/Metadata/ColorMode/HSL=HSL",
    "$$$/Kelvra/Metadata/ColorMode/HSB=HSB",
    "$$$/Kelvra/Metadata/ColorMode/Multichannel=Multichannel",
    "$$$/Kelvra/Metadata/ColorMode/Duotone=Duotone",
    "$$$/Kelvra/Metadata/ColorMode/Lab=Lab",
    "$$$/Kelvra/Metadata/ColorMode/XYZ=XYZ",
};

// Truncated toward zero and held to the 32-bit range.
int32_t TruncateToInt32(long double v) {
  // Written as a negated "greater than" so that NaN, for which every ordering test is false, also
  // lands here and becomes 0 instead of reaching the cast.
  if (!(v > std::numeric_limits<int32_t>::min()))
    return v != v ? 0 : std::numeric_limits<int32_t>::min();
  // Both limits are tested before the cast because converting an out-of-range floating value to an
  // integer is undefined in C++. 3e9 gives 2147483647, and -1.9 passes both tests and becomes -1.
  if (v >= std::numeric_limits<int32_t>::max())
    return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

// x with "%.*f" and a "." mark, whatever the C locale.
Tarvo::CString CameraValuesFixed(double x, int decimals) {
  // The largest double has 309 digits before the point in fixed notation, so 400 bytes leave room
  // for a sign, the point and the few decimals asked for here.
  char buffer[400];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, decimals);
  if (r.ec != std::errc())
    return Tarvo::CString();
  // to_chars writes no terminating zero, so the length has to be passed.
  return Tarvo::CString(buffer, static_cast<unsigned long>(r.ptr - buffer));
}

} // namespace

Tarvo::CString GetApertureDisplayString(const boost::shared_ptr<Metadata>& metadata, bool bare) {
  if (!metadata)
    return Tarvo::CString();
  // An FNumber that is absent or cannot be formatted gives an empty number, and the APEX value is
  // then used. The template is applied only to a number that is not empty, so no lone "f" is
  // shown.
  Tarvo::CString number = FormatRational(metadata->GetProperty(kNS_EXIF, "FNumber"), 1);
  if (number.NotEmpty())
    return bare ? number : CameraValuesFill("$$$/Kelvra/Metadata/FStopTemplate=f^F^0", number);
  return FormatApertureValue(metadata->GetProperty(kNS_EXIF, "ApertureValue"), bare);
}

Tarvo::CString GetExposureTimeDisplayString(const boost::shared_ptr<Metadata>& metadata,
                                            bool bare) {
  if (!metadata)
    return Tarvo::CString();
  Tarvo::CString stored = metadata->GetProperty(kNS_EXIF, "ExposureTime");
  // A time of 0, a negative one or one that is not n/d with d not 0 has no
  // reciprocal to show: the shutter-speed value decides instead.
  const long double seconds = RationalToDouble(stored);
  if (stored.NotEmpty() && seconds > 0) {
    // Rounding comes before the choice of form, so the standard time, not the stored one, decides
    // between seconds and a fraction.
    const double t = KelvraUI::RoundExposureTimeToStandard(static_cast<double>(seconds));
    Tarvo::CString text;
    // Times above a quarter second are shown in seconds with one decimal, the rest as a
    // reciprocal. 1.3 gives "1.3"; 0.25 is not above the limit and gives floor(4 + 0.5), "1/4";
    // 0.008 gives floor(125.5), "1/125".
    if (t > 0.25) {
      text = CameraValuesFixed(t, 1);
    } else {
      // floor(1 / t + 0.5) printed from the double: no time is too short
      // for the text.
      text = Tarvo::CString("1/");
      text.Append(CameraValuesFixed(std::floor(1 / t + 0.5), 0));
    }
    return bare ? text : CameraValuesFill("$$$/Kelvra/Metadata/ExposureTimeTemplate=^0 s", text);
  }
  return FormatShutterSpeedValue(metadata->GetProperty(kNS_EXIF, "ShutterSpeedValue"), bare);
}

// True means that a setting is stored, not that it was recognised: an unknown raw word or an exif
// value other than "0" and "1" returns true with code 0. Callers must look at the code as well.
bool GetWhiteBalanceCode(const boost::shared_ptr<Metadata>& metadata, WhiteBalanceCode& code) {
  code = 0;
  if (!metadata)
    return false;
  Tarvo::CString raw = metadata->GetProperty(kNS_RawSettings, "WhiteBalance");
  if (raw.NotEmpty()) {
    // The position in the word table gives the code, so the table must keep the order of the enum:
    // "daylight" at index 2 becomes -1 - 2 = -3, kWhiteBalanceDaylight. The bound 8 is the table's
    // length.
    for (int32_t i = 0; i < 8; ++i) {
      if (raw.CompareASCII(kRawWhiteBalanceWords[i], false) == 0) {
        code = -1 - i;
        break;
      }
    }
    // Once the raw converter has stored anything, exif is not consulted, even when the word
    // matched nothing.
    return true;
  }
  Tarvo::CString exif = metadata->GetProperty(kNS_EXIF, "WhiteBalance");
  if (exif.IsEmpty())
    return false;
  // Exif "0" shares the raw converter's code for auto. "1" means a manual balance, for which the
  // light source tells more, so its number becomes the code.
  if (exif.EqualsASCII("0"))
    code = kWhiteBalanceAuto;
  else if (exif.EqualsASCII("1"))
    code = Tarvo::StringToInt32(metadata->GetProperty(kNS_EXIF, "LightSource"));
  return true;
}

// Uses the same precedence as GetWhiteBalanceCode, raw setting before exif, so that text and code
// describe the same setting.
Tarvo::CString GetWhiteBalanceDisplayString(const boost::shared_ptr<Metadata>& metadata) {
  if (!metadata)
    return Tarvo::CString();
  Tarvo::CString raw = metadata->GetProperty(kNS_RawSettings, "WhiteBalance");
  if (raw.NotEmpty())
    return GetWhiteBalanceWord(raw);
  Tarvo::CString exif = metadata->GetProperty(kNS_EXIF, "WhiteBalance");
  if (exif.EqualsASCII("0"))
    return Localized("$$$/Kelvra/Metadata/WhiteBalance/Auto=Auto");
  // A value that is neither "0" nor "1" is shown as stored. An absent one is empty and so yields
  // empty text.
  if (!exif.EqualsASCII("1"))
    return exif;
  // The light-source words come from the display dispatch.
  Tarvo::CString light = metadata->GetDisplayString(kNS_EXIF, "LightSource");
  if (light.IsEmpty())
    return Localized("$$$/Kelvra/Metadata/WhiteBalance/Custom=Custom");
  return light;
}

Tarvo::CString GetColorProfileName(const boost::shared_ptr<KelvraNode>& node,
                                   const boost::shared_ptr<Metadata>& metadata) {
  Tarvo::CString name;
  // The getter may have written to name before it failed, so the name is cleared to let the
  // metadata fallback below run.
  if (node && !NodeGetColorProfile(*node, name))
    name.Clear();
  if (name.IsEmpty() && metadata)
    name = metadata->GetProperty(kNS_Tessaline, "ICCProfile");
  return name;
}

int32_t GetColorModeValue(const boost::shared_ptr<KelvraNode>& node,
                          const boost::shared_ptr<Metadata>& metadata) {
  if (node) {
    // The mode starts at -1, so a getter that leaves it alone reports "unknown". That result is
    // returned too, without trying the metadata.
    int32_t mode = -1;
    NodeGetColorMode(*node, mode);
    return mode;
  }
  if (metadata) {
    Tarvo::CString text = metadata->GetProperty(kNS_Tessaline, "ColorMode");
    if (text.NotEmpty())
      return Tarvo::StringToInt32(text);
  }
  return -1;
}

Tarvo::CString GetColorModeDisplayString(const boost::shared_ptr<KelvraNode>& node,
                                         const boost::shared_ptr<Metadata>& metadata) {
  const int32_t mode = GetColorModeValue(node, metadata);
  // Modes above 10 and negative ones have no name in the table. Only -1 without a node falls back
  // to the stored text; the others end as empty text.
  if (mode >= 0 && mode <= 10)
    return Localized(kColorModeNames[mode]);
  if (mode == -1 && !node && metadata)
    return metadata->GetProperty(kNS_Tessaline, "ColorMode");
  return Tarvo::CString();
}

bool GetResolution(const boost::shared_ptr<KelvraNode>& node,
                   const boost::shared_ptr<Metadata>& metadata, int32_t& x, int32_t& y) {
  x = 0;
  y = 0;
  if (node) {
    uint32_t nx = 0, ny = 0;
    // A cached horizontal resolution of 0 counts as not known and lets the metadata answer.
    if (NodeGetResolution(*node, nx, ny) && nx > 0) {
      x = static_cast<int32_t>(nx);
      y = static_cast<int32_t>(ny);
      return x > 0;
    }
  }
  if (metadata) {
    Tarvo::CString xText = metadata->GetProperty(kNS_TIFF, "XResolution");
    if (xText.NotEmpty()) {
      Tarvo::CString unit = metadata->GetProperty(kNS_TIFF, "ResolutionUnit");
      // With unit "1" the numbers are only a ratio of the sides, so x and y stay 0 and the result
      // is false. A missing unit is empty, not "1", and is read as inches.
      if (!unit.EqualsASCII("1")) {
        // The centimetre factor is single precision: 300 per cm is 761 ppi.
        const long double factor = unit.EqualsASCII("3") ? static_cast<long double>(2.54f) : 1.0L;
        x = TruncateToInt32(RationalToDouble(xText) * factor);
        Tarvo::CString yText = metadata->GetProperty(kNS_TIFF, "YResolution");
        // A missing YResolution leaves y at 0 while the call can still succeed, since the result
        // depends on x alone.
        if (yText.NotEmpty())
          y = TruncateToInt32(RationalToDouble(yText) * factor);
      }
    }
  }
  return x > 0;
}

uint16_t GetOrientationFromMetadata(const boost::shared_ptr<Metadata>& metadata) {
  if (!metadata)
    return 0;
  std::string value;
  if (!metadata->GetXMP().GetProperty(kNS_TIFF, "Orientation", &value, nullptr))
    return 0;
  Tarvo::CString text = Tarvo::CString::FromUTF8(value);
  if (text.CompareASCII("topleft", false) == 0)
    return 1;
  // Degrees and EXIF codes share this property but do not collide, because the codes end at 8:
  // "90" and "6" both return 6.
  switch (Tarvo::StringToInt32(text)) {
  case 90:
    return 6;
  case 180:
  case -180:
    return 3;
  case 270:
  case -90:
    return 8;
  default:
    return static_cast<uint16_t>(Tarvo::StringToInt32(text));
  }
}

bool GetPixelDimensions(const boost::shared_ptr<KelvraNode>& node,
                   const boost::shared_ptr<Metadata>& metadata, int32_t& width, int32_t& height,
                   int32_t* xResolution) {
  width = 0;
  height = 0;
  if (xResolution)
    *xResolution = 0;
  if (node) {
    int32_t w = 0, h = 0;
    if (NodeGetDimensions(*node, w, h) && w >= 1 && h >= 1) {
      width = w;
      height = h;
    }
  }
  // Runs only when the node gave no size. The turn for orientation below belongs to this branch
  // alone, because cached sizes are already turned and would otherwise be turned twice.
  if (metadata && (width == 0 || height == 0)) {
    auto read = [&](const char* ns, const char* path) {
      return Tarvo::StringToInt64(metadata->GetProperty(ns, path));
    };
    Tarvo::CString text = metadata->GetProperty(kNS_EXIF, "PixelXDimension");
    int64_t w = text.NotEmpty() ? Tarvo::StringToInt64(text) : read(kNS_TIFF, "ImageWidth");
    text = metadata->GetProperty(kNS_EXIF, "PixelYDimension");
    int64_t h = text.NotEmpty() ? Tarvo::StringToInt64(text) : read(kNS_TIFF, "ImageLength");
    // If either side is missing, both are replaced by the video frame size, so that width and
    // height never come from different sources.
    if (w == 0 || h == 0) {
      w = read(kNS_XMPDM, "videoFrameSize/stDim:w");
      h = read(kNS_XMPDM, "videoFrameSize/stDim:h");
    }
    const uint16_t orientation = GetOrientationFromMetadata(metadata);
    // Orientations 5 to 8 turn the picture by a quarter, so the sides change places: a stored 4000
    // x 3000 with orientation 6 is reported as 3000 x 4000.
    if (orientation >= 5 && orientation <= 8)
      std::swap(w, h);
    // The low 32 bits are kept.
    width = static_cast<int32_t>(static_cast<uint32_t>(w));
    height = static_cast<int32_t>(static_cast<uint32_t>(h));
  }
  // The resolution is looked up separately and does not affect the result; if it is not found,
  // *xResolution keeps the 0 set at the start.
  if (xResolution) {
    int32_t x, y;
    if (GetResolution(node, metadata, x, y))
      *xResolution = x;
  }
  return width >= 1 && height >= 1;
}

Tarvo::CString GetArrayDisplayString(const boost::shared_ptr<Metadata>& metadata, const char* ns,
                                     const char* path, const Tarvo::CString& separator) {
  if (!metadata)
    return Tarvo::CString();
  try {
    const SXMPMeta& packet = metadata->GetXMP();
    unsigned options = 0;
    // The null value pointer asks for the option flags alone. They decide which of the three forms
    // below applies.
    if (!packet.GetProperty(ns, path, nullptr, &options))
      return Tarvo::CString();
    if (!(options & kXMP_PropValueIsArray))
      return metadata->GetProperty(ns, path);
    // Must come before the joining code: an alternative also carries the array flag, and its items
    // are versions of one text, not a list.
    if (options & (kXMP_PropArrayIsAlternate | kXMP_PropArrayIsAltText)) {
      std::string language, value;
      if (packet.GetLocalizedText(ns, path, "", "x-default", &language, &value, nullptr))
        return Tarvo::CString::FromUTF8(value);
      return Tarvo::CString();
    }
    // Works on a copy, because the conversion below changes the string in place and the caller's
    // separator is const.
    Tarvo::CString sep(separator);
    if (sep.IsEmpty())
      sep = Tarvo::CString("$$$/Kelvra/Metadata/Array/DefaultSeparator=,");
    sep.ConvertZString();
    sep.Append(' ');
    std::string joined;
    SXMPUtils::CatenateArrayItems(packet, ns, path, sep.UTF8String().c_str(), nullptr, options,
                                  &joined);
    return Tarvo::CString::FromUTF8(joined);
  } catch (const XMP_Error&) {
    return Tarvo::CString();
  }
}

} // namespace KelvraCore

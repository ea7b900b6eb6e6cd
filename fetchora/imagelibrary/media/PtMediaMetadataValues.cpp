// Media metadata: the values shown for a file, read from its XMP.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fetchora/imagelibrary/media/PtMediaMetadata.h"
#include "fetchora/imagelibrary/metadata/MDEntry.h"
#include "fetchora/imagelibrary/metadata/MDInterchange.h"
#include "fetchora/imagelibrary/metadata/MDLibrary.h"
#include "fetchora/ptplatform/gui/PtDate.h"
#include "fetchora/ptplatform/gui/PtZString.h"

namespace {

// Turns the XMP of a loaded file into the values shown for it: dates, resolution, exposure, lens,
// white balance, authors and other texts. The getters read through getText, which lets XMP errors
// out, so they commonly catch them and answer with an empty string, zero or false. Many try
// several properties in a fixed order and take the first one present. Small tables turn stored
// codes into text keys, and a code without an entry is shown as it stands. The resolution and the
// colour profile can also come from the metadata pool.
struct TextKey {
  const char* value;
  const char* key;
};

// The values are in lower case because getWhiteBalance lowers the text before it looks here.
const TextKey kRawWhiteBalance[] = {
    {"as shot", "$$$/Fetchora/Metadata/WBAsShot=As Shot"},
    {"auto", "$$$/Fetchora/Metadata/WBAuto=Auto"},
    {"daylight", "$$$/Fetchora/Metadata/WBDaylight=Daylight"},
    {"cloudy", "$$$/Fetchora/Metadata/WBCloudy=Cloudy"},
    {"shade", "$$$/Fetchora/Metadata/WBShade=Shade"},
    {"tungsten", "$$$/Fetchora/Metadata/WBTungsten=Tungsten"},
    {"flourescent", "$$$/Fetchora/Metadata/WBFlourescent=Fluorescent"},
    {"flash", "$$$/Fetchora/Metadata/WBFlash=Flash"},
    {"custom", "$$$/Fetchora/Metadata/WBCustom=Custom"},
};

// EXIF LightSource codes, kept as decimal text because the XMP delivers them as text.
const TextKey kLightSource[] = {
    {"1", "$$$/QXF/Metadata/WhiteBalance/Daylight=Daylight"},
    {"2", "$$$/QXF/Metadata/WhiteBalance/Fluorescent=Fluorescent"},
    {"3", "$$$/QXF/Metadata/WhiteBalance/Tungsten=Tungsten"},
    {"4", "$$$/QXF/Metadata/WhiteBalance/Flash=Flash"},
    {"9", "$$$/QXF/Metadata/WhiteBalance/FineWeather=Fine weather"},
    {"10", "$$$/QXF/Metadata/WhiteBalance/CloudyWeather=Cloudy weather"},
    {"11", "$$$/QXF/Metadata/WhiteBalance/Shade=Shade"},
    {"12", "$$$/QXF/Metadata/WhiteBalance/DaylightFluorescent=Daylight fluorescent"},
    {"13", "$$$/QXF/Metadata/WhiteBalance/DayWhiteFluorescent=Day white fluorescent"},
    {"14", "$$$/QXF/Metadata/WhiteBalance/CoolWhiteFluorescent=Cool white fluorescent"},
    {"15", "$$$/QXF/Metadata/WhiteBalance/WhiteFluorescent=White fluorescent"},
    {"17", "$$$/QXF/Metadata/WhiteBalance/StandardLight=Standard Light"},
    {"18", "$$$/QXF/Metadata/WhiteBalance/StandardLightB=Standard Light (B)"},
    {"19", "$$$/QXF/Metadata/WhiteBalance/StandardLightC=Standard Light (C)"},
    {"20", "$$$/QXF/Metadata/WhiteBalance/D55=D55"},
    {"21", "$$$/QXF/Metadata/WhiteBalance/D65=D65"},
    {"22", "$$$/QXF/Metadata/WhiteBalance/D75=D75"},
    {"23", "$$$/QXF/Metadata/WhiteBalance/D50=D50"},
    {"24", "$$$/QXF/Metadata/WhiteBalance/ISOStudioTungsten=ISO studio tungsten"},
    {"255", "$$$/QXF/Metadata/WhiteBalance/Other=Other"},
};

// Only three steps have a name; an urgency of "3" is shown as "3".
const TextKey kUrgency[] = {
    {"1", "$$$/Fetchora/Metadata/UrgencyH=High"},
    {"5", "$$$/Fetchora/Metadata/UrgencyN=Normal"},
    {"8", "$$$/Fetchora/Metadata/UrgencyL=Low"},
};

// Null means that there is no entry, and callers then show the raw value. The comparison is exact,
// so case and spaces count.
template <size_t N> const char* Lookup(const TextKey (&table)[N], const std::string& value) {
  for (const TextKey& entry : table) {
    if (value == entry.value)
      return entry.key;
  }
  return nullptr;
}

QString Localised(const char* key) { return PtZString::getZString(QString::fromUtf8(key)); }

QString Utf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// "n/d" into numerator and denominator; false unless both are read.
bool ReadPair(const std::string& text, long long& num, long long& den) {
  int n = 0, d = 0;
  if (std::sscanf(text.c_str(), "%d/%d", &n, &d) != 2)
    return false;
  // Written only on success: for "300" the outputs stay as they were, and the caller then tries it
  // as a whole number.
  num = n;
  den = d;
  return true;
}

struct Property {
  const char* ns;
  const char* name;
};

// The properties the getters below read, as the interchange names the native
// values it copies into them: tiff:DateTime stands for xmp:ModifyDate,
// tiff:Artist and tessaline:Author for dc:creator, tessaline:Title for
// dc:title. The file's packet gives the others.
const Property kShownProperties[] = {
    {kXMP_NS_TIFF, "XResolution"},        {kXMP_NS_TIFF, "YResolution"},      {kXMP_NS_TIFF, "ResolutionUnit"},
    {kXMP_NS_TIFF, "Orientation"},        {kXMP_NS_TIFF, "DateTime"},         {kXMP_NS_TIFF, "Artist"},
    {kXMP_NS_EXIF, "DateTimeOriginal"},   {kXMP_NS_EXIF, "DateTimeDigitized"}, {kXMP_NS_EXIF, "FNumber"},
    {kXMP_NS_EXIF, "ApertureValue"},      {kXMP_NS_EXIF, "ExposureTime"},     {kXMP_NS_EXIF, "ShutterSpeedValue"},
    {kXMP_NS_EXIF, "ExposureBiasValue"},  {kXMP_NS_EXIF, "FocalLength"},      {kXMP_NS_EXIF, "ISOSpeedRatings"},
    {kXMP_NS_EXIF, "BrightnessValue"},    {kXMP_NS_EXIF, "WhiteBalance"},     {kXMP_NS_EXIF, "LightSource"},
    {kXMP_NS_EXIF, "ImageUniqueID"},      {kXMP_NS_EXIF_Aux, "Lens"},         {kMDGlsNamespace, "WhiteBalance"},
    {kXMP_NS_Tessaline, "Title"},         {kXMP_NS_Tessaline, "Author"},      {kXMP_NS_Tessaline, "Urgency"},
    {kXMP_NS_Tessaline, "Headline"},
};

} // namespace

// The constructor gives this to the interchange when only the shown values are wanted. A getter
// that starts to read another native property needs an entry in the table, or its value is missing
// from objects loaded that way.
bool PtMediaMetadata::isShownProperty(const char* ns, const char* name) {
  for (const Property& p : kShownProperties)
    if (std::strcmp(name, p.name) == 0 && std::strcmp(ns, p.ns) == 0)
      return true;
  return false;
}

// "1/200" gives 0.005 and "5" gives 5. A zero denominator is ignored, so "5/0" also gives 5. Null
// or unreadable text gives 0, which callers cannot tell from a real zero.
float PtMediaMetadata::XMPRationalToFloat(const char* text) {
  int n = 0, d = 0;
  const int read = text != nullptr ? std::sscanf(text, "%d/%d", &n, &d) : 0;
  if (read == 2 && d != 0)
    return static_cast<float>(n) / static_cast<float>(d);
  return read >= 1 ? static_cast<float>(n) : 0.0f;
}

// A date that does not parse counts as absent, which lets getShotDate go on to the next property.
bool PtMediaMetadata::getXMPDateTime(const SXMPMeta& xmp, const char* ns, const char* name, XMP_DateTime* date) {
  try {
    return xmp.GetProperty_Date(ns, name, date, nullptr);
  } catch (...) {
    return false;
  }
}

// Errors of the XMP library pass through to the caller.
bool PtMediaMetadata::getText(const char* ns, const char* name, std::string& out) const {
  return mXMP.GetProperty(ns, name, &out, nullptr);
}

bool PtMediaMetadata::getShotDate(XMP_DateTime& value) const {
  if (!getXMPDateTime(mXMP, kXMP_NS_EXIF, "DateTimeOriginal", &value) &&
      !getXMPDateTime(mXMP, kXMP_NS_EXIF, "DateTimeDigitized", &value) &&
      !getXMPDateTime(mXMP, kXMP_NS_XMP, "ModifyDate", &value))
    return false;
  // The first date found decides. If it has no year, which is so for a bare time, the later
  // properties are not tried.
  if (value.year <= 0)
    return false;
  // A date without a zone is local time already: converting it only names
  // the local zone, which the fields used here do not keep.
  if (value.hasTimeZone || value.tzSign != 0 || value.tzHour != 0 || value.tzMinute != 0)
    convertXMPDateToCurrentTimeZone(&value);
  return true;
}

bool PtMediaMetadata::getDateTime(PtDate& date) const {
  XMP_DateTime value;
  if (!getShotDate(value))
    return false;
  date.setLocalTime(value.year, value.month, value.day, value.hour, value.minute, value.second, 0);
  return true;
}

bool PtMediaMetadata::getDateTime(long long& seconds) const {
  XMP_DateTime value;
  if (!getShotDate(value))
    return false;
  seconds = PtDate::localSeconds(value.year, value.month, value.day, value.hour, value.minute, value.second);
  return true;
}

// The caller should set x and y beforehand: an axis without a value keeps the caller's number, and
// the centimetre conversion multiplies that too. True means that at least one axis was found.
bool PtMediaMetadata::getResolutionInDPI(double& x, double& y) const {
  try {
    int unit = 0;
    if (!mXMP.GetProperty_Int(kXMP_NS_TIFF, "ResolutionUnit", &unit, nullptr))
      unit = 0;
    bool found = false;
    std::string text;
    long long num = 0, den = 0;
    const bool hasX = getText(kXMP_NS_TIFF, "XResolution", text);
    if (hasX) {
      if (ReadPair(text, num, den)) {
        // A zero denominator gives no value for that axis.
        if (den != 0) {
          // Whole-number division drops the fraction: "7201/100" gives 72.
          x = static_cast<double>(num / den);
          found = true;
        }
      } else if (std::sscanf(text.c_str(), "%lld", &num) == 1) {
        x = static_cast<double>(num);
        found = true;
      }
    }
    const bool hasY = getText(kXMP_NS_TIFF, "YResolution", text);
    if (hasY) {
      if (ReadPair(text, num, den)) {
        if (den != 0) {
          y = static_cast<double>(num / den);
          found = true;
        }
      } else if (std::sscanf(text.c_str(), "%lld", &num) == 1) {
        y = static_cast<double>(num);
        found = true;
      }
    }
    // The pool is asked only when the XMP has neither axis. A value that is present but unusable
    // does not lead here.
    if (!hasX && !hasY) {
      _t_MetadataItem* item = nullptr;
      if (GetMDProp(mPool, "vq", "ResolutionInfo", nullptr, nullptr, &item) == 0 && item != nullptr &&
          item->type == kMDTypeUndef && item->data != nullptr && item->length >= 4) {
        // The first four bytes are a 16.16 fixed-point number: 0x00480000 / 65536 = 72. It serves
        // for both axes and returns at once, so the unit conversion below does not touch it.
        x = y = static_cast<double>(GetUns32BE(item->data)) / 65536.0;
        return true;
      }
      item = nullptr;
      // In JFIF data byte 2 is the unit and the densities follow at bytes 3 and 5. Unit 0 gives
      // only an aspect ratio, so it does not count as a resolution.
      if (GetMDProp(mPool, "jfif", "Data", nullptr, nullptr, &item) == 0 && item != nullptr &&
          item->data != nullptr && item->length >= 9 && item->data[2] != 0) {
        x = GetUns16BE(item->data + 3);
        y = GetUns16BE(item->data + 5);
        // JFIF's 2 means per centimetre, which is 3 in TIFF, so the conversion below serves both.
        if (item->data[2] == 2)
          unit = 3;
        found = true;
      }
    }
    // Dots per centimetre become dots per inch: 118 gives 299.72. With no unit the numbers are
    // taken as per inch.
    if (unit == 3) {
      x *= 2.54;
      y *= 2.54;
    }
    return found;
  } catch (...) {
    return false;
  }
}

float PtMediaMetadata::getFStop() const {
  try {
    std::string text;
    if (getText(kXMP_NS_EXIF, "FNumber", text))
      return XMPRationalToFloat(text.c_str());
    // ApertureValue is on the logarithmic APEX scale, where the f-number is 2 to the power of half
    // the value: 6 gives f/8.
    if (getText(kXMP_NS_EXIF, "ApertureValue", text))
      return static_cast<float>(std::pow(2.0, XMPRationalToFloat(text.c_str()) * 0.5));
  } catch (...) {
  }
  return 0.0f;
}

float PtMediaMetadata::getExposureTime() const {
  try {
    std::string text;
    if (getText(kXMP_NS_EXIF, "ExposureTime", text))
      return XMPRationalToFloat(text.c_str());
    // ShutterSpeedValue is an APEX value as well, with the time as 2 to the power of minus the
    // value: 7 gives 1/128 s.
    if (getText(kXMP_NS_EXIF, "ShutterSpeedValue", text))
      return static_cast<float>(std::pow(2.0, -XMPRationalToFloat(text.c_str())));
  } catch (...) {
  }
  return 0.0f;
}

QString PtMediaMetadata::getExposureTimeRational() const {
  try {
    std::string text;
    if (getText(kXMP_NS_EXIF, "ExposureTime", text)) {
      unsigned long num = 0, den = 0;
      // Only a text with both numbers is shown; a plain "2" gives an empty string.
      if (std::sscanf(text.c_str(), "%lu/%lu", &num, &den) != 2)
        return QString();
      if (den == 0)
        den = 1;
      const double t = static_cast<double>(num) / static_cast<double>(den);
      // Times up to a quarter second are shown as a fraction: "10/2500" is 0.004 and becomes
      // "1/250". Longer ones get one decimal, so "1/3" becomes "0.3".
      if (t <= 0.25) {
        // den / num is the exact reciprocal; 1 / t may fall just short of it.
        const double inverse = num == 0 ? HUGE_VAL : static_cast<double>(den) / static_cast<double>(num);
        // Converting a double beyond the 32-bit range to an integer is undefined, so it is limited
        // first. A time of 0 therefore ends as "1/4294967295".
        const double clamped = std::min(std::max(inverse, 0.0), 4294967295.0);
        return QStringLiteral("1/") + QString::number(static_cast<uint32_t>(clamped));
      }
      return QString::number(t, 'f', 1);
    }
    // This path gives a decimal and not a fraction: a value of 7 is shown as "0.0078125".
    if (getText(kXMP_NS_EXIF, "ShutterSpeedValue", text))
      return QString::number(std::pow(2.0, -static_cast<double>(XMPRationalToFloat(text.c_str()))), 'g', 6);
  } catch (...) {
  }
  return QString();
}

// Zero stands both for no bias and for a file that does not tell.
float PtMediaMetadata::getExposureBias() const {
  try {
    std::string text;
    if (getText(kXMP_NS_EXIF, "ExposureBiasValue", text))
      return XMPRationalToFloat(text.c_str());
  } catch (...) {
  }
  return 0.0f;
}

float PtMediaMetadata::getFocalLength() const {
  try {
    std::string text;
    if (getText(kXMP_NS_EXIF, "FocalLength", text))
      return XMPRationalToFloat(text.c_str());
  } catch (...) {
  }
  return 0.0f;
}

long PtMediaMetadata::getISOSpeed() const {
  try {
    std::string text;
    // The ISO speed is an array in XMP; only its first item, index 1, is used.
    if (mXMP.GetArrayItem(kXMP_NS_EXIF, "ISOSpeedRatings", 1, &text, nullptr))
      return std::strtol(text.c_str(), nullptr, 10);
  } catch (...) {
  }
  return 0;
}

QString PtMediaMetadata::getBrightnessValue() const {
  try {
    std::string text;
    float value = 0.0f;
    if (getText(kXMP_NS_EXIF, "BrightnessValue", text) || getText(kXMP_NS_EXIF, "GLBrightnessValue", text) ||
        getText(kXMP_NS_EXIF_Aux, "GLBrightnessValue", text))
      value = XMPRationalToFloat(text.c_str());
    // Zero counts as no value, so a brightness of exactly 0 is not shown. "-1/2" is shown as
    // "-0.50".
    if (value == 0.0f)
      return QString();
    return QString::asprintf("%.2f", static_cast<double>(value));
  } catch (...) {
    return QString();
  }
}

QString PtMediaMetadata::getLens() const {
  try {
    std::string text;
    if (getText(kXMP_NS_EXIF, "GLLens", text) || getText(kXMP_NS_EXIF_Aux, "GLLens", text) ||
        getText(kXMP_NS_EXIF_Aux, "Lens", text))
      return Utf8(text);
  } catch (...) {
  }
  return QString();
}

// The raw settings come before EXIF. There a known value gives its localised name and an unknown
// one its lower-case text.
QString PtMediaMetadata::getWhiteBalance() const {
  try {
    std::string text;
    if (getText(kMDGlsNamespace, "WhiteBalance", text)) {
      const QString lower = Utf8(text).toLower();
      if (const char* key = Lookup(kRawWhiteBalance, lower.toStdString()))
        return Localised(key);
      return lower;
    }
    if (getText(kXMP_NS_EXIF, "WhiteBalance", text)) {
      if (text == "0")
        return Localised("$$$/Fetchora/Metadata/WBAuto=Auto");
      // In EXIF 1 means manual, so the light source says more: code "10" is shown as cloudy
      // weather, and "16", which has no entry, as "16". Without a light source it is called
      // custom.
      if (text == "1") {
        std::string light;
        if (!getText(kXMP_NS_EXIF, "LightSource", light))
          return Localised("$$$/Fetchora/Metadata/WBCustom=Custom");
        if (const char* key = Lookup(kLightSource, light))
          return Localised(key);
        return Utf8(light);
      }
      return Utf8(text);
    }
  } catch (...) {
  }
  return QString();
}

QString PtMediaMetadata::getImageUniqueId() const {
  try {
    std::string text;
    if (getText(kXMP_NS_EXIF, "ImageUniqueID", text))
      return Utf8(text);
  } catch (...) {
  }
  return QString();
}

QString PtMediaMetadata::getHeadline() const {
  try {
    std::string text, lang;
    // The chain stops at the first property that exists, even if its text is empty.
    if (getText(kXMP_NS_EXIF, "Headline", text) || getText(kXMP_NS_IPTCCore, "Headline", text) ||
        mXMP.GetLocalizedText(kXMP_NS_DC, "headline", "", "x-default", &lang, &text, nullptr) ||
        getText(kXMP_NS_Tessaline, "Headline", text))
      return Utf8(text);
  } catch (...) {
  }
  return QString();
}

QString PtMediaMetadata::getUrgency() const {
  try {
    std::string text;
    // An IPTC urgency is shown as it stands; only the other property goes through the table.
    if (getText(kXMP_NS_IPTCCore, "Urgency", text))
      return Utf8(text);
    if (getText(kXMP_NS_Tessaline, "Urgency", text)) {
      if (const char* key = Lookup(kUrgency, text))
        return Localised(key);
      return Utf8(text);
    }
  } catch (...) {
  }
  return QString();
}

// Joins the creators with "; ", and setAuthor splits that text at the semicolons again, so the
// separator must stay the same in both. An error midway gives an empty string, not part of the
// list.
QString PtMediaMetadata::getAuthor() const {
  try {
    QString result;
    std::string text;
    // XMP arrays count from 1, and the first index without an item ends the loop.
    for (int i = 1; mXMP.GetArrayItem(kXMP_NS_DC, "creator", i, &text, nullptr); ++i) {
      if (i > 1)
        result += QStringLiteral("; ");
      result += Utf8(text);
    }
    return result;
  } catch (...) {
    return QString();
  }
}

QString PtMediaMetadata::getTitle() const {
  try {
    std::string text, lang;
    if (mXMP.GetLocalizedText(kXMP_NS_DC, "title", "", "x-default", &lang, &text, nullptr))
      return Utf8(text);
  } catch (...) {
  }
  return QString();
}

QString PtMediaMetadata::getPreservedFileName() const {
  try {
    std::string text;
    if (getText(kXMP_NS_XMP_MM, "PreservedFileName", text))
      return Utf8(text);
  } catch (...) {
  }
  return QString();
}

QString PtMediaMetadata::getColorProfileName(PoolProfileName poolProfile) const {
  std::string text;
  // An empty profile name counts as absent, so the pool gets its turn.
  if (getText(kXMP_NS_Tessaline, "ICCProfile", text) && !text.empty())
    return Utf8(text);
  const QString name = poolProfile ? poolProfile(mPool) : QString();
  if (!name.isEmpty())
    return name;
  return Localised("$$$/Fetchora/Metadata/UntaggedColorProfile=Untagged");
}

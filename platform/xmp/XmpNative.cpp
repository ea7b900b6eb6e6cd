//===- platform/xmp/XmpNative.cpp - EXIF and IPTC brought into XMP --------===//
#include "platform/xmp/XmpNative.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "platform/xmp/TXMPIterator.h"
#include "platform/xmp/TXMPMeta.h"
#include "platform/xmp/TXMPUtils.h"

namespace plat::xmp::files {

namespace {

using Meta = TXMPMeta<std::string>;

constexpr const char* kNsExifEX = "http://cipa.jp/exif/1.0/";
constexpr std::uint64_t kMaxBlock = 16u << 20; // the largest EXIF or IPTC block read
constexpr int kMaxEntries = 1000;              // per directory

// --- The TIFF structure of an EXIF block ----------------------------------------------

/// A TIFF structure held in memory: a JPEG's EXIF segment after "Exif\0\0",
/// or the head of a TIFF file.
struct Tiff {
  std::string bytes;
  bool big = false;

  bool Has(std::uint64_t at, std::uint64_t n) const { return at <= bytes.size() && n <= bytes.size() - at; }
  std::uint32_t U16(std::uint64_t at) const {
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data()) + at;
    return big ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]);
  }
  std::uint32_t U32(std::uint64_t at) const {
    return big ? (U16(at) << 16 | U16(at + 2)) : (U16(at + 2) << 16 | U16(at));
  }
};

/// One directory entry with its value's place (checked to lie in the block).
struct Entry {
  std::uint16_t tag = 0, type = 0;
  std::uint32_t count = 0;
  std::uint64_t at = 0; // the value's first byte
};

std::uint32_t TypeSize(std::uint16_t type) {
  switch (type) {
  case 1: case 2: case 6: case 7: return 1;
  case 3: case 8: return 2;
  case 4: case 9: case 11: return 4;
  case 5: case 10: case 12: return 8;
  default: return 0;
  }
}

std::vector<Entry> Directory(const Tiff& t, std::uint64_t offset) {
  std::vector<Entry> out;
  if (!t.Has(offset, 2))
    return out;
  const std::uint32_t n = t.U16(offset);
  if (n > kMaxEntries || !t.Has(offset + 2, std::uint64_t{n} * 12))
    return out;
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint64_t e = offset + 2 + std::uint64_t{i} * 12;
    Entry entry{std::uint16_t(t.U16(e)), std::uint16_t(t.U16(e + 2)), t.U32(e + 4), 0};
    const std::uint64_t size = std::uint64_t{TypeSize(entry.type)} * entry.count;
    if (size == 0)
      continue;
    entry.at = size <= 4 ? e + 8 : t.U32(e + 8);
    if (!t.Has(entry.at, size))
      continue;
    out.push_back(entry);
  }
  return out;
}

const Entry* Find(const std::vector<Entry>& dir, std::uint16_t tag) {
  for (const Entry& e : dir)
    if (e.tag == tag)
      return &e;
  return nullptr;
}

// --- Values as XMP text ---------------------------------------------------------------

/// The value as XMP text; empty for a rational whose denominator is 0,
/// which stands for no value (XMP has no text for it).
std::string Number(const Tiff& t, const Entry& e, std::uint32_t i) {
  const std::uint64_t at = e.at + std::uint64_t{i} * TypeSize(e.type);
  char text[48];
  switch (e.type) {
  case 1: case 7: return std::to_string(std::uint8_t(t.bytes[at]));
  case 6: return std::to_string(std::int8_t(t.bytes[at]));
  case 3: return std::to_string(t.U16(at));
  case 8: return std::to_string(std::int16_t(t.U16(at)));
  case 4: return std::to_string(t.U32(at));
  case 9: return std::to_string(std::int32_t(t.U32(at)));
  case 5:
    if (t.U32(at + 4) == 0)
      return std::string();
    std::snprintf(text, sizeof text, "%u/%u", t.U32(at), t.U32(at + 4));
    return text;
  case 10:
    if (t.U32(at + 4) == 0)
      return std::string();
    std::snprintf(text, sizeof text, "%d/%d", std::int32_t(t.U32(at)), std::int32_t(t.U32(at + 4)));
    return text;
  default: return std::string();
  }
}

double Real(const Tiff& t, const Entry& e, std::uint32_t i) {
  const std::uint64_t at = e.at + std::uint64_t{i} * TypeSize(e.type);
  if (e.type == 5) {
    const std::uint32_t d = t.U32(at + 4);
    return d ? double(t.U32(at)) / d : 0;
  }
  if (e.type == 10) {
    const auto d = std::int32_t(t.U32(at + 4));
    return d ? double(std::int32_t(t.U32(at))) / d : 0;
  }
  return std::strtod(Number(t, e, i).c_str(), nullptr);
}

/// An ASCII value without its terminator and trailing blanks.
std::string Text(const Tiff& t, const Entry& e) {
  std::string s = t.bytes.substr(e.at, e.count);
  const std::size_t nul = s.find('\0');
  if (nul != std::string::npos)
    s.resize(nul);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
    s.pop_back();
  return s;
}

/// An undefined value that begins with an 8-byte character code (user
/// comments, GPS processing method): the text after it.
std::string CodedText(const Tiff& t, const Entry& e) {
  if (e.count <= 8)
    return std::string();
  const std::string code = t.bytes.substr(e.at, 8);
  if (code.compare(0, 5, "ASCII") != 0 && code != std::string(8, '\0') && code.compare(0, 7, "UNICODE") != 0)
    return std::string();
  Entry rest = e;
  rest.at += 8;
  rest.count -= 8;
  if (code.compare(0, 7, "UNICODE") == 0) {
    std::string out; // UTF-16 in the block's byte order, as UTF-8
    for (std::uint32_t i = 0; i + 1 < rest.count; i += 2) {
      const std::uint32_t c = t.U16(rest.at + i);
      if (c == 0)
        break;
      if (c < 0x80) {
        out += char(c);
      } else if (c < 0x800) {
        out += char(0xC0 | c >> 6), out += char(0x80 | (c & 0x3F));
      } else if (c < 0xD800 || c > 0xDFFF) {
        out += char(0xE0 | c >> 12), out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
      }
    }
    return out;
  }
  Entry ascii = rest;
  ascii.type = 2;
  return Text(t, ascii);
}

bool PlainText(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
      return false;
  return !s.empty();
}

/// "YYYY:MM:DD HH:MM:SS" with its fraction as an XMP date; empty when it
/// is not one.
std::string Date(const std::string& exif, const std::string& subSeconds) {
  if (exif.size() < 19 || exif[4] != ':' || exif[7] != ':' || exif[10] != ' ' || exif[13] != ':' || exif[16] != ':')
    return std::string();
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18})
    if (exif[i] < '0' || exif[i] > '9')
      return std::string();
  if (exif.compare(0, 10, "0000:00:00") == 0)
    return std::string();
  std::string out = exif.substr(0, 4) + "-" + exif.substr(5, 2) + "-" + exif.substr(8, 2) + "T" + exif.substr(11, 8);
  std::string fraction;
  for (char c : subSeconds)
    if (c >= '0' && c <= '9')
      fraction += c;
    else
      break;
  if (!fraction.empty())
    out += "." + fraction;
  return out;
}

/// A GPS coordinate (degrees, minutes, seconds) with its reference as XMP's
/// "DDD,MM.mmmmmmR".
std::string Coordinate(const Tiff& t, const Entry& e, const std::string& ref) {
  if ((e.type != 5 && e.type != 10) || e.count < 3 || ref.empty())
    return std::string();
  const double degrees = Real(t, e, 0), minutes = Real(t, e, 1) + Real(t, e, 2) / 60;
  char text[64];
  std::snprintf(text, sizeof text, "%d,%.6f%c", int(degrees), minutes + (degrees - int(degrees)) * 60, ref[0]);
  return text;
}

// --- The EXIF tables ------------------------------------------------------------------

enum Kind {
  kSimple,  // a number or rational, or the first of several
  kSeqNum,  // every value as an ordered array
  kAscii,   // text
  kAltText, // text as a language alternative
  kBagText, // text as an ordered array of one item
  kVersion, // four undefined bytes as text ("0230")
  kBytes,   // undefined bytes as an ordered array of numbers
  kByte,    // one undefined byte as a number
  kCoded,   // text after an 8-byte character code, as a language alternative
  kCodedSimple,
};

struct Mapping {
  std::uint16_t tag;
  const char* ns;
  const char* name;
  Kind kind;
};

const Mapping kIfd0[] = {
    {256, kXMP_NS_TIFF, "ImageWidth", kSimple},
    {257, kXMP_NS_TIFF, "ImageLength", kSimple},
    {258, kXMP_NS_TIFF, "BitsPerSample", kSeqNum},
    {259, kXMP_NS_TIFF, "Compression", kSimple},
    {262, kXMP_NS_TIFF, "PhotometricInterpretation", kSimple},
    {270, kXMP_NS_DC, "description", kAltText},
    {271, kXMP_NS_TIFF, "Make", kAscii},
    {272, kXMP_NS_TIFF, "Model", kAscii},
    {274, kXMP_NS_TIFF, "Orientation", kSimple},
    {277, kXMP_NS_TIFF, "SamplesPerPixel", kSimple},
    {282, kXMP_NS_TIFF, "XResolution", kSimple},
    {283, kXMP_NS_TIFF, "YResolution", kSimple},
    {284, kXMP_NS_TIFF, "PlanarConfiguration", kSimple},
    {296, kXMP_NS_TIFF, "ResolutionUnit", kSimple},
    {301, kXMP_NS_TIFF, "TransferFunction", kSeqNum},
    {305, kXMP_NS_XMP, "CreatorTool", kAscii},
    {315, kXMP_NS_DC, "creator", kBagText},
    {318, kXMP_NS_TIFF, "WhitePoint", kSeqNum},
    {319, kXMP_NS_TIFF, "PrimaryChromaticities", kSeqNum},
    {529, kXMP_NS_TIFF, "YCbCrCoefficients", kSeqNum},
    {530, kXMP_NS_TIFF, "YCbCrSubSampling", kSeqNum},
    {531, kXMP_NS_TIFF, "YCbCrPositioning", kSimple},
    {532, kXMP_NS_TIFF, "ReferenceBlackWhite", kSeqNum},
    {33432, kXMP_NS_DC, "rights", kAltText},
};

const Mapping kExifIfd[] = {
    {33434, kXMP_NS_EXIF, "ExposureTime", kSimple},
    {33437, kXMP_NS_EXIF, "FNumber", kSimple},
    {34850, kXMP_NS_EXIF, "ExposureProgram", kSimple},
    {34852, kXMP_NS_EXIF, "SpectralSensitivity", kAscii},
    {34855, kXMP_NS_EXIF, "ISOSpeedRatings", kSeqNum},
    {34864, kNsExifEX, "SensitivityType", kSimple},
    {34865, kNsExifEX, "StandardOutputSensitivity", kSimple},
    {34866, kNsExifEX, "RecommendedExposureIndex", kSimple},
    {34867, kNsExifEX, "ISOSpeed", kSimple},
    {34868, kNsExifEX, "ISOSpeedLatitudeyyy", kSimple},
    {34869, kNsExifEX, "ISOSpeedLatitudezzz", kSimple},
    {36864, kXMP_NS_EXIF, "ExifVersion", kVersion},
    {37121, kXMP_NS_EXIF, "ComponentsConfiguration", kBytes},
    {37122, kXMP_NS_EXIF, "CompressedBitsPerPixel", kSimple},
    {37377, kXMP_NS_EXIF, "ShutterSpeedValue", kSimple},
    {37378, kXMP_NS_EXIF, "ApertureValue", kSimple},
    {37379, kXMP_NS_EXIF, "BrightnessValue", kSimple},
    {37380, kXMP_NS_EXIF, "ExposureBiasValue", kSimple},
    {37381, kXMP_NS_EXIF, "MaxApertureValue", kSimple},
    {37382, kXMP_NS_EXIF, "SubjectDistance", kSimple},
    {37383, kXMP_NS_EXIF, "MeteringMode", kSimple},
    {37384, kXMP_NS_EXIF, "LightSource", kSimple},
    {37386, kXMP_NS_EXIF, "FocalLength", kSimple},
    {37396, kXMP_NS_EXIF, "SubjectArea", kSeqNum},
    {37510, kXMP_NS_EXIF, "UserComment", kCoded},
    {40960, kXMP_NS_EXIF, "FlashpixVersion", kVersion},
    {40961, kXMP_NS_EXIF, "ColorSpace", kSimple},
    {40962, kXMP_NS_EXIF, "PixelXDimension", kSimple},
    {40963, kXMP_NS_EXIF, "PixelYDimension", kSimple},
    {40964, kXMP_NS_EXIF, "RelatedSoundFile", kAscii},
    {41483, kXMP_NS_EXIF, "FlashEnergy", kSimple},
    {41486, kXMP_NS_EXIF, "FocalPlaneXResolution", kSimple},
    {41487, kXMP_NS_EXIF, "FocalPlaneYResolution", kSimple},
    {41488, kXMP_NS_EXIF, "FocalPlaneResolutionUnit", kSimple},
    {41492, kXMP_NS_EXIF, "SubjectLocation", kSeqNum},
    {41493, kXMP_NS_EXIF, "ExposureIndex", kSimple},
    {41495, kXMP_NS_EXIF, "SensingMethod", kSimple},
    {41728, kXMP_NS_EXIF, "FileSource", kByte},
    {41729, kXMP_NS_EXIF, "SceneType", kByte},
    {41985, kXMP_NS_EXIF, "CustomRendered", kSimple},
    {41986, kXMP_NS_EXIF, "ExposureMode", kSimple},
    {41987, kXMP_NS_EXIF, "WhiteBalance", kSimple},
    {41988, kXMP_NS_EXIF, "DigitalZoomRatio", kSimple},
    {41989, kXMP_NS_EXIF, "FocalLengthIn35mmFilm", kSimple},
    {41990, kXMP_NS_EXIF, "SceneCaptureType", kSimple},
    {41991, kXMP_NS_EXIF, "GainControl", kSimple},
    {41992, kXMP_NS_EXIF, "Contrast", kSimple},
    {41993, kXMP_NS_EXIF, "Saturation", kSimple},
    {41994, kXMP_NS_EXIF, "Sharpness", kSimple},
    {41996, kXMP_NS_EXIF, "SubjectDistanceRange", kSimple},
    {42016, kXMP_NS_EXIF, "ImageUniqueID", kAscii},
    {42032, kNsExifEX, "CameraOwnerName", kAscii},
    {42033, kNsExifEX, "BodySerialNumber", kAscii},
    {42034, kNsExifEX, "LensSpecification", kSeqNum},
    {42035, kNsExifEX, "LensMake", kAscii},
    {42036, kNsExifEX, "LensModel", kAscii},
    {42037, kNsExifEX, "LensSerialNumber", kAscii},
    {42240, kNsExifEX, "Gamma", kSimple},
};

const Mapping kGps[] = {
    {5, kXMP_NS_EXIF, "GPSAltitudeRef", kSimple},
    {6, kXMP_NS_EXIF, "GPSAltitude", kSimple},
    {8, kXMP_NS_EXIF, "GPSSatellites", kAscii},
    {9, kXMP_NS_EXIF, "GPSStatus", kAscii},
    {10, kXMP_NS_EXIF, "GPSMeasureMode", kAscii},
    {11, kXMP_NS_EXIF, "GPSDOP", kSimple},
    {12, kXMP_NS_EXIF, "GPSSpeedRef", kAscii},
    {13, kXMP_NS_EXIF, "GPSSpeed", kSimple},
    {14, kXMP_NS_EXIF, "GPSTrackRef", kAscii},
    {15, kXMP_NS_EXIF, "GPSTrack", kSimple},
    {16, kXMP_NS_EXIF, "GPSImgDirectionRef", kAscii},
    {17, kXMP_NS_EXIF, "GPSImgDirection", kSimple},
    {18, kXMP_NS_EXIF, "GPSMapDatum", kAscii},
    {23, kXMP_NS_EXIF, "GPSDestBearingRef", kAscii},
    {24, kXMP_NS_EXIF, "GPSDestBearing", kSimple},
    {25, kXMP_NS_EXIF, "GPSDestDistanceRef", kAscii},
    {26, kXMP_NS_EXIF, "GPSDestDistance", kSimple},
    {27, kXMP_NS_EXIF, "GPSProcessingMethod", kCodedSimple},
    {28, kXMP_NS_EXIF, "GPSAreaInformation", kCodedSimple},
    {30, kXMP_NS_EXIF, "GPSDifferential", kSimple},
};

void Put(const Tiff& t, const Entry& e, const Mapping& m, Meta& out) {
  switch (m.kind) {
  case kSimple:
    if (TypeSize(e.type) && e.type != 2 && e.type != 7)
      if (const std::string value = Number(t, e, 0); !value.empty())
        out.SetProperty(m.ns, m.name, value);
    break;
  case kSeqNum: {
    if (e.type == 2 || e.type == 7 || e.count > 4096)
      break;
    // A list with an item of no value is left out whole: its items'
    // places carry their meaning.
    std::vector<std::string> items;
    for (std::uint32_t i = 0; i < e.count; ++i)
      items.push_back(Number(t, e, i));
    if (std::find(items.begin(), items.end(), std::string()) != items.end())
      break;
    for (const std::string& item : items)
      out.AppendArrayItem(m.ns, m.name, kXMP_PropArrayIsOrdered, item.c_str(), 0);
    break;
  }
  case kAscii: {
    const std::string s = Text(t, e);
    if (PlainText(s))
      out.SetProperty(m.ns, m.name, s);
    break;
  }
  case kAltText: {
    const std::string s = Text(t, e);
    if (PlainText(s))
      out.SetLocalizedText(m.ns, m.name, "", "x-default", s.c_str(), 0);
    break;
  }
  case kBagText: {
    const std::string s = Text(t, e);
    if (PlainText(s))
      out.AppendArrayItem(m.ns, m.name, kXMP_PropArrayIsOrdered, s.c_str(), 0);
    break;
  }
  case kVersion:
    if (e.count == 4) {
      const std::string s = t.bytes.substr(e.at, 4);
      if (PlainText(s))
        out.SetProperty(m.ns, m.name, s);
    }
    break;
  case kBytes:
    if (e.count <= 16)
      for (std::uint32_t i = 0; i < e.count; ++i)
        out.AppendArrayItem(m.ns, m.name, kXMP_PropArrayIsOrdered,
                            std::to_string(std::uint8_t(t.bytes[e.at + i])).c_str(), 0);
    break;
  case kByte: out.SetProperty(m.ns, m.name, std::to_string(std::uint8_t(t.bytes[e.at]))); break;
  case kCoded:
  case kCodedSimple: {
    const std::string s = CodedText(t, e);
    if (!PlainText(s))
      break;
    if (m.kind == kCoded)
      out.SetLocalizedText(m.ns, m.name, "", "x-default", s.c_str(), 0);
    else
      out.SetProperty(m.ns, m.name, s);
    break;
  }
  }
}

template <std::size_t N>
void PutAll(const Tiff& t, const std::vector<Entry>& dir, const Mapping (&table)[N], Meta& out) {
  for (const Mapping& m : table)
    if (const Entry* e = Find(dir, m.tag)) {
      try {
        Put(t, *e, m, out);
      } catch (...) {
      }
    }
}

std::string AsciiOf(const Tiff& t, const std::vector<Entry>& dir, std::uint16_t tag) {
  const Entry* e = Find(dir, tag);
  return e && e->type == 2 ? Text(t, *e) : std::string();
}

/// The EXIF of the TIFF structure (IFD0, the EXIF directory, GPS).
void ReadExif(const Tiff& t, Meta& out) {
  if (!t.Has(0, 8))
    return;
  const std::vector<Entry> ifd0 = Directory(t, t.U32(4));
  PutAll(t, ifd0, kIfd0, out);
  std::vector<Entry> exif, gps;
  if (const Entry* e = Find(ifd0, 34665); e && (e->type == 4 || e->type == 13))
    exif = Directory(t, t.U32(e->at));
  if (const Entry* e = Find(ifd0, 34853); e && (e->type == 4 || e->type == 13))
    gps = Directory(t, t.U32(e->at));
  PutAll(t, exif, kExifIfd, out);
  try {
    const std::string modified = Date(AsciiOf(t, ifd0, 306), AsciiOf(t, exif, 37520));
    if (!modified.empty())
      out.SetProperty(kXMP_NS_XMP, "ModifyDate", modified);
    const std::string original = Date(AsciiOf(t, exif, 36867), AsciiOf(t, exif, 37521));
    if (!original.empty())
      out.SetProperty(kXMP_NS_EXIF, "DateTimeOriginal", original);
    const std::string digitized = Date(AsciiOf(t, exif, 36868), AsciiOf(t, exif, 37522));
    if (!digitized.empty())
      out.SetProperty(kXMP_NS_EXIF, "DateTimeDigitized", digitized);
    // The flash as its structure.
    if (const Entry* e = Find(exif, 37385); e && (e->type == 3 || e->type == 4)) {
      const std::uint32_t v = e->type == 3 ? t.U16(e->at) : t.U32(e->at);
      out.SetStructField(kXMP_NS_EXIF, "Flash", kXMP_NS_EXIF, "Fired", (v & 1) ? "True" : "False", 0);
      out.SetStructField(kXMP_NS_EXIF, "Flash", kXMP_NS_EXIF, "Return", std::to_string((v >> 1) & 3).c_str(), 0);
      out.SetStructField(kXMP_NS_EXIF, "Flash", kXMP_NS_EXIF, "Mode", std::to_string((v >> 3) & 3).c_str(), 0);
      out.SetStructField(kXMP_NS_EXIF, "Flash", kXMP_NS_EXIF, "Function", (v & 0x20) ? "True" : "False", 0);
      out.SetStructField(kXMP_NS_EXIF, "Flash", kXMP_NS_EXIF, "RedEyeMode", (v & 0x40) ? "True" : "False", 0);
    }
    // The lens and the body's serial number also as the auxiliary schema has them.
    const std::string lens = AsciiOf(t, exif, 42036), serial = AsciiOf(t, exif, 42033);
    if (PlainText(lens))
      out.SetProperty(kXMP_NS_EXIF_Aux, "Lens", lens);
    if (PlainText(serial))
      out.SetProperty(kXMP_NS_EXIF_Aux, "SerialNumber", serial);
    // GPS.
    PutAll(t, gps, kGps, out);
    if (const Entry* e = Find(gps, 0); e && e->type == 1 && e->count == 4)
      out.SetProperty(kXMP_NS_EXIF, "GPSVersionID",
                      Number(t, *e, 0) + "." + Number(t, *e, 1) + "." + Number(t, *e, 2) + "." + Number(t, *e, 3));
    static const struct {
      std::uint16_t ref, value;
      const char* name;
    } kCoordinates[] = {{1, 2, "GPSLatitude"}, {3, 4, "GPSLongitude"}, {19, 20, "GPSDestLatitude"}, {21, 22, "GPSDestLongitude"}};
    for (const auto& c : kCoordinates)
      if (const Entry* e = Find(gps, c.value)) {
        const std::string text = Coordinate(t, *e, AsciiOf(t, gps, c.ref));
        if (!text.empty())
          out.SetProperty(kXMP_NS_EXIF, c.name, text);
      }
    // The time of the fix: its date and its UTC time.
    const std::string day = AsciiOf(t, gps, 29);
    if (const Entry* e = Find(gps, 7); e && e->type == 5 && e->count == 3 && day.size() >= 10) {
      char text[64];
      const double seconds = Real(t, *e, 2);
      std::snprintf(text, sizeof text, "%.4s-%.2s-%.2sT%02d:%02d:%02dZ", day.c_str(), day.c_str() + 5, day.c_str() + 8,
                    int(Real(t, *e, 0)) % 24, int(Real(t, *e, 1)) % 60, int(seconds) % 60);
      out.SetProperty(kXMP_NS_EXIF, "GPSTimeStamp", text);
    }
  } catch (...) {
  }
}

// --- IPTC -----------------------------------------------------------------------------

struct IptcMapping {
  std::uint8_t dataset;
  const char* ns;
  const char* name;
  Kind kind; // kAscii, kAltText or kBagText (an array of every dataset's value)
};

const IptcMapping kIptc[] = {
    {5, kXMP_NS_DC, "title", kAltText},
    {10, kXMP_NS_Tessaline, "Urgency", kAscii},
    {15, kXMP_NS_Tessaline, "Category", kAscii},
    {20, kXMP_NS_Tessaline, "SupplementalCategories", kBagText},
    {25, kXMP_NS_DC, "subject", kBagText},
    {40, kXMP_NS_Tessaline, "Instructions", kAscii},
    {80, kXMP_NS_DC, "creator", kBagText},
    {85, kXMP_NS_Tessaline, "AuthorsPosition", kAscii},
    {90, kXMP_NS_Tessaline, "City", kAscii},
    {92, kXMP_NS_IPTCCore, "Location", kAscii},
    {95, kXMP_NS_Tessaline, "State", kAscii},
    {100, kXMP_NS_IPTCCore, "CountryCode", kAscii},
    {101, kXMP_NS_Tessaline, "Country", kAscii},
    {103, kXMP_NS_Tessaline, "TransmissionReference", kAscii},
    {105, kXMP_NS_Tessaline, "Headline", kAscii},
    {110, kXMP_NS_Tessaline, "Credit", kAscii},
    {115, kXMP_NS_Tessaline, "Source", kAscii},
    {116, kXMP_NS_DC, "rights", kAltText},
    {120, kXMP_NS_DC, "description", kAltText},
    {122, kXMP_NS_Tessaline, "CaptionWriter", kAscii},
};

/// Text as UTF-8: kept when it is valid UTF-8, else read as Latin-1.
std::string Utf8(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = s[i];
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size())
      goto latin1;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
        goto latin1;
    i += n;
  }
  return s;
latin1:
  std::string out;
  for (unsigned char c : s)
    if (c < 0x80) {
      out += char(c);
    } else {
      out += char(0xC0 | c >> 6), out += char(0x80 | (c & 0x3F));
    }
  return out;
}

void ReadIptc(const std::string& block, Meta& out) {
  std::vector<std::pair<std::uint8_t, std::string>> records; // record 2 only
  std::string created, createdTime;
  for (std::size_t at = 0; at + 5 <= block.size();) {
    if (std::uint8_t(block[at]) != 0x1C)
      break;
    const std::uint8_t record = std::uint8_t(block[at + 1]), dataset = std::uint8_t(block[at + 2]);
    const std::size_t length = std::size_t(std::uint8_t(block[at + 3])) << 8 | std::uint8_t(block[at + 4]);
    if (length & 0x8000 || at + 5 + length > block.size())
      break; // extended lengths are not used by the datasets read here
    if (record == 2) {
      std::string value = block.substr(at + 5, length);
      while (!value.empty() && (value.back() == '\0' || value.back() == ' '))
        value.pop_back();
      if (dataset == 55)
        created = value;
      else if (dataset == 60)
        createdTime = value;
      else
        records.emplace_back(dataset, Utf8(value));
    }
    at += 5 + length;
  }
  for (const IptcMapping& m : kIptc) {
    bool first = true;
    for (const auto& [dataset, value] : records) {
      if (dataset != m.dataset || !PlainText(value))
        continue;
      try {
        if (m.kind == kBagText)
          out.AppendArrayItem(m.ns, m.name, m.name == std::string("creator") ? kXMP_PropArrayIsOrdered : kXMP_PropValueIsArray,
                              value.c_str(), 0);
        else if (first && m.kind == kAltText)
          out.SetLocalizedText(m.ns, m.name, "", "x-default", value.c_str(), 0);
        else if (first)
          out.SetProperty(m.ns, m.name, value);
      } catch (...) {
      }
      first = false;
    }
  }
  if (created.size() == 8) {
    std::string date = created.substr(0, 4) + "-" + created.substr(4, 2) + "-" + created.substr(6, 2);
    if (createdTime.size() >= 6)
      date += "T" + createdTime.substr(0, 2) + ":" + createdTime.substr(2, 2) + ":" + createdTime.substr(4, 2);
    if (createdTime.size() >= 11 && (createdTime[6] == '+' || createdTime[6] == '-'))
      date += createdTime.substr(6, 3) + ":" + createdTime.substr(9, 2);
    bool digits = true;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
      digits = digits && date[i] >= '0' && date[i] <= '9';
    if (digits) {
      try {
        out.SetProperty(kXMP_NS_Tessaline, "DateCreated", date);
      } catch (...) {
      }
    }
  }
}

std::string MD5(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
  return std::string(reinterpret_cast<const char*>(digest), length);
}

/// The IPTC block (resource 1028) and digest (resource 1061) of an image
/// resource block, "8BIM" blocks (and the "HWKN" blocks of our own older
/// files).
void Resources(const std::string& data, std::string& iptc, std::string& digest) {
  for (std::size_t at = 0; at + 12 <= data.size();) {
    if (data.compare(at, 4, "8BIM") != 0 && data.compare(at, 4, "HWKN") != 0)
      break;
    const auto* p = reinterpret_cast<const std::uint8_t*>(data.data()) + at;
    const std::uint32_t id = p[4] << 8 | p[5];
    std::size_t name = 1 + p[6];
    name += name & 1;
    if (at + 6 + name + 4 > data.size())
      break;
    const auto* s = reinterpret_cast<const std::uint8_t*>(data.data()) + at + 6 + name;
    const std::uint64_t size = std::uint64_t{s[0]} << 24 | s[1] << 16 | s[2] << 8 | s[3];
    const std::size_t dataAt = at + 6 + name + 4;
    if (size > data.size() - dataAt)
      break;
    if (id == 1028 && iptc.empty())
      iptc = data.substr(dataAt, size);
    else if (id == 1061 && size == 16)
      digest = data.substr(dataAt, 16);
    at = dataAt + size + (size & 1);
  }
}

struct Blocks {
  Tiff exif;
  std::string iptc, digest;
};

bool ReadJpegBlocks(const Source& source, Blocks& out) {
  std::uint8_t head[4];
  std::uint64_t at = 2;
  bool any = false;
  while (at + 4 <= source.Size() && source.Read(at, head, 4) && head[0] == 0xFF) {
    const std::uint8_t marker = head[1];
    if (marker == 0xDA || marker == 0xD9)
      break;
    if (marker == 0xFF || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      at += marker == 0xFF ? 1 : 2;
      continue;
    }
    const std::uint32_t length = head[2] << 8 | head[3];
    if (length < 2)
      break;
    if (marker == 0xE1 && out.exif.bytes.empty()) {
      std::string payload;
      if (source.ReadString(at + 4, length - 2, payload) && payload.size() > 6 && payload.compare(0, 6, std::string("Exif\0\0", 6)) == 0) {
        out.exif.bytes = payload.substr(6);
        any = true;
      }
    } else if (marker == 0xED && out.iptc.empty()) {
      std::string payload;
      if (source.ReadString(at + 4, length - 2, payload) && payload.size() > 14 &&
          (payload.compare(0, 14, std::string("Photoshop 3.0\0", 14)) == 0 ||
           payload.compare(0, 14, std::string("Tessaline 3.0\0", 14)) == 0)) {
        Resources(payload.substr(14), out.iptc, out.digest);
        any = any || !out.iptc.empty();
      }
    }
    at += 2 + std::uint64_t{length};
  }
  return any;
}

bool ReadTiffBlocks(const Source& source, Blocks& out) {
  // The directories and the values they point at lie in the file's first
  // megabytes in practice; a value beyond what is read is left out.
  const std::uint64_t n = std::min<std::uint64_t>(source.Size(), kMaxBlock);
  if (!source.ReadString(0, n, out.exif.bytes))
    return false;
  Tiff& t = out.exif;
  if (t.bytes.compare(0, 4, "II*\0", 4) == 0)
    t.big = false;
  else if (t.bytes.compare(0, 4, std::string("MM\0*", 4)) == 0)
    t.big = true;
  else
    return false;
  const std::vector<Entry> ifd0 = Directory(t, t.U32(4));
  if (const Entry* e = Find(ifd0, 33723))
    out.iptc = t.bytes.substr(e->at, std::uint64_t{TypeSize(e->type)} * e->count);
  if (const Entry* e = Find(ifd0, 34377)) {
    std::string iptc;
    Resources(t.bytes.substr(e->at, std::uint64_t{TypeSize(e->type)} * e->count), iptc, out.digest);
    if (out.iptc.empty())
      out.iptc = iptc;
  }
  return true;
}

} // namespace

NativeMetadata ReadNative(const Source& source, Meta& exif, Meta& iptc) {
  NativeMetadata result;
  std::uint8_t head[4] = {};
  if (!source.Read(0, head, 4))
    return result;
  Blocks blocks;
  if (head[0] == 0xFF && head[1] == 0xD8) {
    if (!ReadJpegBlocks(source, blocks))
      return result;
    Tiff& t = blocks.exif;
    if (t.bytes.size() >= 8 && (t.bytes.compare(0, 2, "II") == 0 || t.bytes.compare(0, 2, "MM") == 0))
      t.big = t.bytes[0] == 'M';
    else
      t.bytes.clear();
  } else if (!ReadTiffBlocks(source, blocks)) {
    return result;
  }
  if (!blocks.exif.bytes.empty())
    ReadExif(blocks.exif, exif);
  if (!blocks.iptc.empty()) {
    ReadIptc(blocks.iptc, iptc);
    result.iptcInStep = blocks.digest.size() == 16 && MD5(blocks.iptc) == blocks.digest;
  }
  result.found = !blocks.exif.bytes.empty() || !blocks.iptc.empty();
  return result;
}

bool MergeNative(const Source& source, Meta& xmp) {
  Meta exif, iptc;
  const NativeMetadata native = ReadNative(source, exif, iptc);
  if (!native.found)
    return false;
  auto take = [&xmp](const Meta& from) {
    std::string ns, path, schema;
    std::vector<std::pair<std::string, std::string>> tops;
    // Each schema's top-level properties.
    TXMPIterator<std::string> schemas(from, kXMP_IterJustChildren);
    while (schemas.Next(&schema, nullptr, nullptr, nullptr)) {
      TXMPIterator<std::string> props(from, schema.c_str(), "", kXMP_IterJustChildren);
      while (props.Next(&ns, &path, nullptr, nullptr))
        tops.emplace_back(ns, path);
    }
    for (const auto& [n, p] : tops) {
      if (p.empty() || xmp.DoesPropertyExist(n.c_str(), p.c_str()))
        continue;
      try {
        TXMPUtils<std::string>::DuplicateSubtree(from, &xmp, n.c_str(), p.c_str(), n.c_str(), p.c_str(), 0);
      } catch (...) {
      }
    }
  };
  try {
    take(exif);
    // IPTC the XMP was written with (its digest is current) is in the XMP
    // already, and a value the XMP lacks was removed there.
    if (!native.iptcInStep) {
      take(iptc);
    } else if (!xmp.DoesPropertyExist(kXMP_NS_DC, "subject") &&
               iptc.DoesPropertyExist(kXMP_NS_DC, "subject")) {
      // Keywords are the exception: programs that keep them in the IPTC
      // alone (with a digest of their own making) leave the XMP without
      // any, and a photo's keywords are never dropped for it.
      TXMPUtils<std::string>::DuplicateSubtree(iptc, &xmp, kXMP_NS_DC, "subject", kXMP_NS_DC,
                                               "subject", 0);
    }
  } catch (...) {
  }
  return true;
}

} // namespace plat::xmp::files

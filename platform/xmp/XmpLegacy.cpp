//===- platform/xmp/XmpLegacy.cpp - EXIF and IPTC kept in step with XMP ---===//
//
// See XmpLegacy.h. Every offset, count and length read from a block is
// checked against the block's bytes before it is used; a block that does not
// read cleanly is left alone.
//
//===----------------------------------------------------------------------===//
#include "platform/xmp/XmpLegacy.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <openssl/evp.h>
#include <optional>

#include "platform/xmp/TXMPMeta.h"
#include "platform/xmp/XmpNative.h"

namespace plat::xmp::files {

// Named: in a batched build this file shares its unit with the handlers.
namespace legacy {

constexpr char kExifSig[] = "Exif\0\0";
constexpr std::size_t kExifSigLen = 6;
constexpr char kResourceSig[] = "Photoshop 3.0"; // plus NUL: the image-resource segment's name
constexpr std::size_t kResourceSigLen = 14;
constexpr std::uint16_t kIPTCResource = 0x0404;
constexpr std::uint16_t kIPTCDigestResource = 0x0425;
/// The largest payload of one segment: its 16-bit length less the length word.
constexpr std::size_t kMaxPayload = 65533;
/// The longest values the IPTC datasets take (bytes): title, keyword,
/// creator, copyright notice, caption.
constexpr std::size_t kIPTCObjectNameLimit = 64;
constexpr std::size_t kIPTCKeywordLimit = 64;
constexpr std::size_t kIPTCBylineLimit = 32;
constexpr std::size_t kIPTCCopyrightLimit = 128;
constexpr std::size_t kIPTCCaptionLimit = 2000;

std::uint16_t BE16(const std::uint8_t* p) { return std::uint16_t(p[0] << 8 | p[1]); }
std::uint32_t BE32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
void PutBE16(std::string& s, std::uint16_t v) {
  s.push_back(char(v >> 8));
  s.push_back(char(v));
}
void PutBE32(std::string& s, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    s.push_back(char(v >> shift));
}

struct Segment {
  std::uint64_t offset = 0; // of the 0xFF
  std::uint8_t marker = 0;
  std::uint64_t length = 0; // the whole segment, marker included
};

bool Segments(const Source& source, std::vector<Segment>& out, std::uint64_t& dataStart) {
  std::uint8_t b[4];
  if (!source.Read(0, b, 2) || b[0] != 0xFF || b[1] != 0xD8)
    return false;
  std::uint64_t pos = 2;
  for (;;) {
    if (!source.Read(pos, b, 2) || b[0] != 0xFF)
      return false;
    if (b[1] == 0xFF) {
      ++pos;
      continue;
    }
    const std::uint8_t marker = b[1];
    if (marker == 0xD9 || marker == 0xDA) {
      dataStart = pos;
      return true;
    }
    if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      out.push_back({pos, marker, 2});
      pos += 2;
      continue;
    }
    if (!source.Read(pos + 2, b, 2))
      return false;
    const std::uint16_t length = BE16(b);
    if (length < 2 || pos + 2 + length > source.Size())
      return false;
    out.push_back({pos, marker, std::uint64_t(length) + 2});
    pos += 2 + length;
  }
}

/// The payload of a segment (after marker and length) when it starts with sig.
bool Payload(const Source& source, const Segment& s, std::uint8_t marker, const char* sig,
             std::size_t sigLength, std::string& out) {
  if (s.marker != marker || s.length < 4 + sigLength)
    return false;
  if (!source.ReadString(s.offset + 4, s.length - 4, out))
    return false;
  return std::memcmp(out.data(), sig, sigLength) == 0;
}

std::string MD5(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
  return std::string(reinterpret_cast<const char*>(digest), length);
}

bool IsASCII(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return (unsigned char)c < 0x80; });
}

// ---------------------------------------------------------------------------
// The values a write changes

/// The mirrored values a write changes, each as the XMP now has it (an
/// empty text or list where the XMP no longer has the value); a value the
/// write does not change is unset and its twins stay as they are.
struct Wanted {
  std::optional<std::uint16_t> orientation;
  std::optional<std::string> dateTimeOriginal; // as the XMP writes it
  std::optional<std::string> description, rights, title;
  std::optional<std::vector<std::string>> creators, keywords;
};

/// The text of dc's language-text property NAME: its "x-default" item, or
/// the value itself where another program (or a packet built without the
/// schema's forms) gave it as simple text. A property of any other form
/// holds no text the older blocks can take: unset, its twins stay.
std::optional<std::string> AltText(const TXMPMeta<std::string>& meta, const char* name) {
  std::string value;
  std::uint32_t options = 0;
  if (!meta.GetProperty(kXMP_NS_DC, name, &value, &options))
    return std::nullopt;
  if (!(options & (kXMP_PropValueIsArray | kXMP_PropValueIsStruct)))
    return value;
  if (!(options & kXMP_PropArrayIsAltText))
    return std::nullopt;
  std::string lang;
  if (meta.GetLocalizedText(kXMP_NS_DC, name, "", "x-default", &lang, &value))
    return value;
  return std::nullopt;
}

/// The items of dc's list property NAME; a simple value is one item, a
/// structure holds none the older blocks can take (unset).
std::optional<std::vector<std::string>> Items(const TXMPMeta<std::string>& meta,
                                              const char* name) {
  std::string simple;
  std::uint32_t options = 0;
  if (!meta.GetProperty(kXMP_NS_DC, name, &simple, &options))
    return std::nullopt;
  if (options & kXMP_PropValueIsStruct)
    return std::nullopt;
  if (!(options & kXMP_PropValueIsArray))
    return std::vector<std::string>{simple};
  std::vector<std::string> items;
  const int count = meta.CountArrayItems(kXMP_NS_DC, name);
  for (int i = 1; i <= count; ++i) {
    std::string value;
    if (meta.GetArrayItem(kXMP_NS_DC, name, i, &value))
      items.push_back(value);
  }
  return items;
}

std::optional<std::string> Simple(const TXMPMeta<std::string>& meta, const char* ns,
                                  const char* name) {
  std::string value;
  if (meta.GetProperty(ns, name, &value))
    return value;
  return std::nullopt;
}

std::optional<std::uint16_t> OrientationOf(const TXMPMeta<std::string>& meta) {
  const auto value = Simple(meta, kXMP_NS_TIFF, "Orientation");
  if (!value)
    return std::nullopt;
  char* end = nullptr;
  const long n = std::strtol(value->c_str(), &end, 10);
  if (end && *end == 0 && n >= 1 && n <= 8)
    return std::uint16_t(n);
  return std::nullopt;
}

/// The value of after when it is neither the one the file's XMP had nor
/// the one its older blocks gave (what the program showed before the edit);
/// `removed` stands for a value after no longer has.
template <typename T>
std::optional<T> Changed(const std::optional<T>& before, const std::optional<T>& shown,
                         const std::optional<T>& after, const std::optional<T>& removed) {
  if (after == before || after == shown)
    return std::nullopt;
  return after ? after : removed;
}

Wanted ChangesOf(const TXMPMeta<std::string>& before, const TXMPMeta<std::string>& shown,
                 const TXMPMeta<std::string>& after) {
  Wanted w;
  const std::optional<std::string> noText = std::string();
  const std::optional<std::vector<std::string>> noItems = std::vector<std::string>();
  w.orientation = Changed(OrientationOf(before), OrientationOf(shown), OrientationOf(after),
                          std::optional<std::uint16_t>());
  w.dateTimeOriginal = Changed(Simple(before, kXMP_NS_EXIF, "DateTimeOriginal"),
                               Simple(shown, kXMP_NS_EXIF, "DateTimeOriginal"),
                               Simple(after, kXMP_NS_EXIF, "DateTimeOriginal"),
                               std::optional<std::string>());
  w.description = Changed(AltText(before, "description"), AltText(shown, "description"),
                          AltText(after, "description"), noText);
  w.rights = Changed(AltText(before, "rights"), AltText(shown, "rights"), AltText(after, "rights"),
                     noText);
  w.title = Changed(AltText(before, "title"), AltText(shown, "title"), AltText(after, "title"),
                    noText);
  w.creators = Changed(Items(before, "creator"), Items(shown, "creator"), Items(after, "creator"),
                       noItems);
  w.keywords = Changed(Items(before, "subject"), Items(shown, "subject"), Items(after, "subject"),
                       noItems);
  return w;
}

bool Any(const Wanted& w) {
  return w.orientation || w.dateTimeOriginal || w.description || w.rights || w.title ||
         w.creators || w.keywords;
}

/// What a write of `after` changes, for the file in source whose XMP was
/// `before` (null: it had none).
Wanted WantedOf(const Source& source, const TXMPMeta<std::string>* before,
                const TXMPMeta<std::string>& after) {
  TXMPMeta<std::string> had, shown;
  try {
    if (before) {
      had = before->Clone(0);
      shown = before->Clone(0);
    }
    MergeNative(source, shown);
  } catch (...) {
  }
  return ChangesOf(had, shown, after);
}

// ---------------------------------------------------------------------------
// Dates

/// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + std::int64_t(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = std::int64_t(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

bool Digits(const std::string& s, std::size_t at, std::size_t n, int& out) {
  if (at + n > s.size())
    return false;
  out = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9')
      return false;
    out = out * 10 + (s[i] - '0');
  }
  return true;
}

/// A zone "Z", "+hh:mm" or "-hh:mm" (also "+hhmm") in minutes east of UTC.
std::optional<int> ZoneMinutes(const std::string& zone) {
  if (zone == "Z")
    return 0;
  int h = 0, m = 0;
  if (zone.size() < 3 || (zone[0] != '+' && zone[0] != '-') || !Digits(zone, 1, 2, h))
    return std::nullopt;
  if (zone.size() == 6 && zone[3] == ':') {
    if (!Digits(zone, 4, 2, m))
      return std::nullopt;
  } else if (zone.size() == 5) {
    if (!Digits(zone, 3, 2, m))
      return std::nullopt;
  } else if (zone.size() != 3) {
    return std::nullopt;
  }
  if (h > 23 || m > 59)
    return std::nullopt;
  return (zone[0] == '-' ? -1 : 1) * (h * 60 + m);
}

/// An XMP date "YYYY-MM-DDThh:mm[:ss[.s]][zone]" as the EXIF text of the
/// photo's local time. A date with a zone is moved into the zone of the
/// photo's offset tag (`localZone`, "+hh:mm"); with a zone and no offset
/// tag the local time is unknown and nothing is answered.
std::optional<std::string> ExifDate(const std::string& xmp,
                                    const std::optional<std::string>& localZone) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
  if (xmp.size() < 16 || xmp[4] != '-' || xmp[7] != '-' || xmp[10] != 'T' || xmp[13] != ':' ||
      !Digits(xmp, 0, 4, y) || !Digits(xmp, 5, 2, mo) || !Digits(xmp, 8, 2, d) ||
      !Digits(xmp, 11, 2, h) || !Digits(xmp, 14, 2, mi))
    return std::nullopt;
  std::size_t pos = 16;
  if (pos < xmp.size() && xmp[pos] == ':') {
    if (!Digits(xmp, pos + 1, 2, se))
      return std::nullopt;
    pos += 3;
    if (pos < xmp.size() && xmp[pos] == '.') {
      ++pos;
      while (pos < xmp.size() && xmp[pos] >= '0' && xmp[pos] <= '9')
        ++pos;
    }
  }
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || se > 60)
    return std::nullopt;
  if (pos < xmp.size()) {
    const auto zone = ZoneMinutes(xmp.substr(pos));
    const auto local = localZone ? ZoneMinutes(*localZone) : std::nullopt;
    if (!zone || !local)
      return std::nullopt;
    const std::int64_t minutes = (DaysFromCivil(y, unsigned(mo), unsigned(d)) * 24 + h) * 60 + mi -
                                 *zone + *local;
    std::int64_t day = minutes / 1440, rest = minutes % 1440;
    if (rest < 0) {
      rest += 1440;
      --day;
    }
    std::int64_t year = 0;
    unsigned month = 0, dayOfMonth = 0;
    CivilFromDays(day, year, month, dayOfMonth);
    if (year < 0 || year > 9999)
      return std::nullopt;
    y = int(year);
    mo = int(month);
    d = int(dayOfMonth);
    h = int(rest / 60);
    mi = int(rest % 60);
  }
  char out[24];
  std::snprintf(out, sizeof out, "%04d:%02d:%02d %02d:%02d:%02d", y, mo, d, h, mi, se);
  return std::string(out);
}

// ---------------------------------------------------------------------------
// The EXIF block

std::uint32_t TypeSize(std::uint16_t type) {
  switch (type) {
  case 1:
  case 2:
  case 6:
  case 7: return 1;
  case 3:
  case 8: return 2;
  case 4:
  case 9:
  case 11:
  case 13: return 4;
  case 5:
  case 10:
  case 12: return 8;
  default: return 0;
  }
}

struct Entry {
  std::uint16_t tag, type;
  std::uint32_t count;
  std::size_t at; // of the 12-byte entry in the block
};

/// A TIFF block in memory, offsets from its header.
struct Tiff {
  std::string b;
  bool big = false;
  bool sealed = false; // nothing may be appended (see ReachesPastEnd)

  bool Has(std::uint64_t at, std::uint64_t n) const { return at <= b.size() && n <= b.size() - at; }
  const std::uint8_t* P(std::size_t at) const {
    return reinterpret_cast<const std::uint8_t*>(b.data()) + at;
  }
  std::uint16_t U16(std::size_t at) const {
    return big ? BE16(P(at)) : std::uint16_t(P(at)[0] | P(at)[1] << 8);
  }
  std::uint32_t U32(std::size_t at) const {
    const std::uint8_t* p = P(at);
    return big ? BE32(p)
               : std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                     std::uint32_t(p[3]) << 24;
  }
  std::string Enc16(std::uint16_t v) const {
    std::string s;
    if (big)
      PutBE16(s, v);
    else
      s = {char(v), char(v >> 8)};
    return s;
  }
  std::string Enc32(std::uint32_t v) const {
    std::string s;
    if (big)
      PutBE32(s, v);
    else
      for (int shift = 0; shift < 32; shift += 8)
        s.push_back(char(v >> shift));
    return s;
  }
  void Put(std::size_t at, const std::string& bytes) { b.replace(at, bytes.size(), bytes); }

  bool Open() {
    if (b.size() < 8)
      return false;
    if (b[0] == 'I' && b[1] == 'I')
      big = false;
    else if (b[0] == 'M' && b[1] == 'M')
      big = true;
    else
      return false;
    if (U16(2) != 42)
      return false;
    sealed = ReachesPastEnd();
    return true;
  }

  /// The entries of the directory at `ifd`.
  bool Directory(std::uint32_t ifd, std::vector<Entry>& out) const {
    out.clear();
    if (ifd < 8 || !Has(ifd, 2))
      return false;
    const std::uint16_t count = U16(ifd);
    if (!Has(std::uint64_t(ifd) + 2, std::uint64_t(count) * 12 + 4))
      return false;
    for (std::uint16_t i = 0; i < count; ++i) {
      const std::size_t at = ifd + 2 + std::size_t(i) * 12;
      out.push_back({U16(at), U16(at + 2), U32(at + 4), at});
    }
    return true;
  }

  /// The value bytes of an entry, or nothing when they lie outside.
  std::optional<std::string> Value(const Entry& e) const {
    const std::uint64_t size = std::uint64_t(TypeSize(e.type)) * e.count;
    if (TypeSize(e.type) == 0)
      return std::nullopt;
    if (size <= 4)
      return b.substr(e.at + 8, std::size_t(size));
    const std::uint32_t offset = U32(e.at + 8);
    if (!Has(offset, size))
      return std::nullopt;
    return b.substr(offset, std::size_t(size));
  }

  /// Whether something the block points at (a directory, a value, the
  /// thumbnail) reaches past its end: bytes appended there would be read
  /// as its missing part, so nothing is appended to such a block.
  bool ReachesPastEnd() const {
    std::vector<std::uint32_t> todo{U32(4)};
    std::vector<std::uint32_t> seen;
    while (!todo.empty()) {
      const std::uint32_t ifd = todo.back();
      todo.pop_back();
      if (ifd == 0 || std::find(seen.begin(), seen.end(), ifd) != seen.end())
        continue;
      seen.push_back(ifd);
      if (seen.size() > 64)
        return true;
      if (!Has(ifd, 2) || !Has(std::uint64_t(ifd) + 2, std::uint64_t(U16(ifd)) * 12 + 4))
        return true;
      std::vector<Entry> entries;
      Directory(ifd, entries);
      std::uint32_t thumbnail = 0, thumbnailLength = 0;
      const Entry* strips = nullptr;
      const Entry* stripLengths = nullptr;
      for (const Entry& e : entries) {
        if (e.tag == 0x0111 && (e.type == 3 || e.type == 4))
          strips = &e;
        if (e.tag == 0x0117 && (e.type == 3 || e.type == 4))
          stripLengths = &e;
        const std::uint64_t size = std::uint64_t(TypeSize(e.type)) * e.count;
        if (size > 4 && !Has(U32(e.at + 8), size))
          return true;
        const bool pointer = (e.type == 4 || e.type == 13) && e.count == 1;
        if (pointer && (e.tag == 0x8769 || e.tag == 0x8825 || e.tag == 0xA005))
          todo.push_back(U32(e.at + 8));
        if (pointer && e.tag == 0x0201)
          thumbnail = U32(e.at + 8);
        if (pointer && e.tag == 0x0202)
          thumbnailLength = U32(e.at + 8);
      }
      if (thumbnail && !Has(thumbnail, thumbnailLength))
        return true;
      // An uncompressed thumbnail's strips.
      if (strips && stripLengths && strips->count == stripLengths->count) {
        const auto values = [&](const Entry& e) { return Value(e); };
        const auto at = values(*strips), lengths = values(*stripLengths);
        if (!at || !lengths)
          return true;
        for (std::uint32_t i = 0; i < strips->count; ++i) {
          auto item = [&](const Entry& e, const std::string& v) -> std::uint32_t {
            Tiff view;
            view.b = v;
            view.big = big;
            return e.type == 3 ? view.U16(std::size_t(i) * 2) : view.U32(std::size_t(i) * 4);
          };
          if (!Has(item(*strips, *at), item(*stripLengths, *lengths)))
            return true;
        }
      }
      todo.push_back(U32(ifd + 2 + entries.size() * 12));
    }
    return false;
  }

  /// Appends bytes at an even offset; the offset, or 0 when the segment
  /// would grow too large or nothing may be appended to it.
  std::uint32_t Append(const std::string& bytes) {
    if (sealed)
      return 0;
    if (b.size() % 2)
      b.push_back('\0');
    if (b.size() + bytes.size() > kMaxPayload - kExifSigLen)
      return 0;
    const std::uint32_t at = std::uint32_t(b.size());
    b += bytes;
    return at;
  }

  /// Sets the entry `tag` of the directory whose offset is stored at ptrAt
  /// to `type`, `count` and `value` (in the block's byte order).
  bool Set(std::size_t ptrAt, std::uint16_t tag, std::uint16_t type, std::uint32_t count,
           const std::string& value) {
    if (!Has(ptrAt, 4))
      return false;
    const std::uint32_t ifd = U32(ptrAt);
    std::vector<Entry> entries;
    if (!Directory(ifd, entries))
      return false;
    const auto it =
        std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.tag == tag; });
    std::string field(4, '\0');
    if (it != entries.end()) {
      const std::uint64_t oldSize = std::uint64_t(TypeSize(it->type)) * it->count;
      const std::uint32_t oldOffset = U32(it->at + 8);
      // Text that fits where the old text was is written there, padded
      // with NULs: the entry itself stays as it was, byte for byte (other
      // programs' offsets may read it).
      if (type == 2 && it->type == 2 && value.size() <= oldSize) {
        const std::string padded = value + std::string(std::size_t(oldSize) - value.size(), '\0');
        if (oldSize <= 4) {
          Put(it->at + 8, padded);
          return true;
        }
        if (Has(oldOffset, oldSize)) {
          Put(oldOffset, padded);
          return true;
        }
      }
      if (value.size() <= 4) {
        field.replace(0, value.size(), value);
      } else if (oldSize > 4 && value.size() <= oldSize && Has(oldOffset, oldSize)) {
        Put(oldOffset, value + std::string(std::size_t(oldSize) - value.size(), '\0'));
        field = Enc32(oldOffset);
      } else {
        const std::uint32_t at = Append(value);
        if (!at)
          return false;
        field = Enc32(at);
      }
      Put(it->at + 2, Enc16(type) + Enc32(count) + field);
      return true;
    }
    // A new entry: the directory, with the entry in its place by tag,
    // moves to the end of the block; the old one is left unreferenced.
    if (value.size() <= 4) {
      field.replace(0, value.size(), value);
    } else {
      const std::uint32_t at = Append(value);
      if (!at)
        return false;
      field = Enc32(at);
    }
    const std::string added = Enc16(tag) + Enc16(type) + Enc32(count) + field;
    std::string directory = Enc16(std::uint16_t(entries.size() + 1));
    bool placed = false;
    for (const Entry& e : entries) {
      if (!placed && e.tag > tag) {
        directory += added;
        placed = true;
      }
      directory += b.substr(e.at, 12);
    }
    if (!placed)
      directory += added;
    directory += b.substr(ifd + 2 + entries.size() * 12, 4); // the next directory
    if (entries.size() >= 0xFFFF)
      return false;
    const std::uint32_t at = Append(directory);
    if (!at)
      return false;
    Put(ptrAt, Enc32(at));
    return true;
  }

  /// The text of an ASCII entry up to its first NUL.
  std::optional<std::string> Text(const std::vector<Entry>& entries, std::uint16_t tag) const {
    for (const Entry& e : entries)
      if (e.tag == tag && e.type == 2)
        if (auto v = Value(e))
          return v->substr(0, v->find('\0'));
    return std::nullopt;
  }
};

/// Brings the EXIF block in step; false when nothing changed.
bool ReconcileExif(Tiff& t, const Wanted& w) {
  bool changed = false;
  std::vector<Entry> ifd0;
  if (!t.Directory(t.U32(4), ifd0))
    return false;
  auto setText = [&](std::size_t ptrAt, const std::vector<Entry>& entries, std::uint16_t tag,
                      const std::string& text, bool onlyWhenPresent) {
    const auto old = t.Text(entries, tag);
    const bool present = std::any_of(entries.begin(), entries.end(),
                                     [&](const Entry& e) { return e.tag == tag; });
    if ((old && *old == text) || (onlyWhenPresent && !present) ||
        text.find('\0') != std::string::npos)
      return;
    if (!present && text.empty())
      return;
    if (t.Set(ptrAt, tag, 2, std::uint32_t(text.size() + 1), text + '\0'))
      changed = true;
  };
  // The EXIF directory first: a move of IFD0 afterwards carries its
  // pointer along.
  if (w.dateTimeOriginal) {
    for (const Entry& e : ifd0) {
      if (e.tag != 0x8769 || (e.type != 4 && e.type != 13) || e.count != 1)
        continue;
      std::vector<Entry> exif;
      if (!t.Directory(t.U32(e.at + 8), exif))
        break;
      // EXIF dates are the photo's local time, whose zone its offset tags
      // give (OffsetTimeOriginal, else OffsetTime).
      std::optional<std::string> zone = t.Text(exif, 0x9011);
      if (!zone || zone->empty())
        zone = t.Text(exif, 0x9010);
      if (const auto text = ExifDate(*w.dateTimeOriginal, zone))
        setText(e.at + 8, exif, 36867, *text, false);
      break;
    }
  }
  if (!t.Directory(t.U32(4), ifd0))
    return changed;
  if (w.orientation) {
    const auto it = std::find_if(ifd0.begin(), ifd0.end(),
                                 [](const Entry& e) { return e.tag == 274; });
    const bool same = it != ifd0.end() && it->type == 3 && it->count == 1 &&
                      t.U16(it->at + 8) == *w.orientation;
    if (!same && t.Set(4, 274, 3, 1, t.Enc16(*w.orientation)))
      changed = true;
  }
  auto again = [&] { t.Directory(t.U32(4), ifd0); };
  again();
  if (w.description)
    setText(4, ifd0, 270, *w.description, false);
  again();
  if (w.creators) {
    std::string joined;
    for (const std::string& c : *w.creators)
      joined += (joined.empty() ? "" : "; ") + c;
    setText(4, ifd0, 315, joined, false);
  }
  again();
  if (w.rights)
    setText(4, ifd0, 33432, *w.rights, false);
  return changed;
}

// ---------------------------------------------------------------------------
// The image resources and their IPTC block

struct Resource {
  std::size_t start, dataAt, end; // in the payload; end after the padding
  std::uint16_t id;
  std::uint32_t size;
};

bool Resources(const std::string& payload, std::vector<Resource>& out, std::size_t& tail) {
  std::size_t pos = kResourceSigLen;
  while (pos + 12 <= payload.size()) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(payload.data()) + pos;
    if (std::memcmp(p, "8BIM", 4) != 0)
      return false;
    const std::uint16_t id = BE16(p + 4);
    std::size_t name = 1 + p[6];
    name += name & 1;
    const std::size_t sizeAt = pos + 6 + name;
    if (sizeAt + 4 > payload.size())
      return false;
    const std::uint32_t size = BE32(reinterpret_cast<const std::uint8_t*>(payload.data()) + sizeAt);
    const std::size_t dataAt = sizeAt + 4;
    if (size > payload.size() - dataAt)
      return false;
    std::size_t end = dataAt + size;
    if ((size & 1) && end < payload.size())
      ++end;
    out.push_back(Resource{pos, dataAt, end, id, size});
    pos = end;
  }
  tail = pos;
  return true;
}

struct Dataset {
  std::uint8_t record, number;
  std::string raw;   // the whole dataset
  std::string value; // its data
};

bool Datasets(const std::string& block, std::vector<Dataset>& out, std::string& tail) {
  std::size_t pos = 0;
  while (pos + 5 <= block.size() && (unsigned char)block[pos] == 0x1C) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(block.data()) + pos;
    std::uint64_t length = BE16(p + 3);
    std::size_t header = 5;
    if (length & 0x8000) {
      const std::size_t n = length & 0x7FFF;
      if (n > 4 || pos + 5 + n > block.size())
        return false;
      length = 0;
      for (std::size_t i = 0; i < n; ++i)
        length = length << 8 | p[5 + i];
      header += n;
    }
    if (length > block.size() - pos - header)
      return false;
    out.push_back({p[1], p[2], block.substr(pos, header + std::size_t(length)),
                   block.substr(pos + header, std::size_t(length))});
    pos += header + std::size_t(length);
  }
  tail = block.substr(pos);
  return std::all_of(tail.begin(), tail.end(), [](char c) { return c == 0; });
}

Dataset MakeDataset(std::uint8_t record, std::uint8_t number, const std::string& value) {
  std::string raw{char(0x1C), char(record), char(number)};
  PutBE16(raw, std::uint16_t(value.size()));
  return {record, number, raw + value, value};
}

/// The IPTC block with the values w changes; false when it cannot be done
/// safely. A value longer than its dataset allows stays in the XMP only.
bool ReconcileIPTC(const std::string& block, const Wanted& w, std::string& out) {
  std::vector<Dataset> sets;
  std::string tail;
  if (!Datasets(block, sets, tail))
    return false;
  const bool allASCII =
      std::all_of(sets.begin(), sets.end(), [](const Dataset& d) { return IsASCII(d.value); });
  struct Mapped {
    std::uint8_t number;
    std::size_t limit; // bytes a dataset may hold
    const std::optional<std::vector<std::string>> values;
  };
  auto one = [](const std::optional<std::string>& v) -> std::optional<std::vector<std::string>> {
    if (!v)
      return std::nullopt;
    if (v->empty())
      return std::vector<std::string>{};
    return std::vector<std::string>{*v};
  };
  const Mapped mapped[] = {{5, kIPTCObjectNameLimit, one(w.title)},
                           {25, kIPTCKeywordLimit, w.keywords},
                           {80, kIPTCBylineLimit, w.creators},
                           {116, kIPTCCopyrightLimit, one(w.rights)},
                           {120, kIPTCCaptionLimit, one(w.description)}};
  bool nonASCII = false;
  for (const Mapped& m : mapped) {
    if (!m.values)
      continue; // not changed by this write
    std::vector<std::string> old;
    for (const Dataset& d : sets)
      if (d.record == 2 && d.number == m.number)
        old.push_back(d.value);
    std::vector<std::string> now;
    for (const std::string& v : *m.values)
      if (!v.empty() && v.size() <= m.limit)
        now.push_back(v);
    if (now == old)
      continue;
    for (const std::string& v : now)
      nonASCII |= !IsASCII(v);
    // The new datasets take the place of the first old one, else of the
    // first record-2 dataset numbered after them, else end record 2.
    std::size_t at = sets.size();
    bool found = false;
    for (std::size_t i = 0; i < sets.size(); ++i)
      if (sets[i].record == 2 && sets[i].number == m.number) {
        at = i;
        found = true;
        break;
      }
    if (!found) {
      std::size_t lastRecord2 = sets.size();
      for (std::size_t i = 0; i < sets.size(); ++i) {
        if (sets[i].record == 2 && sets[i].number > m.number) {
          at = i;
          found = true;
          break;
        }
        if (sets[i].record <= 2)
          lastRecord2 = i + 1;
      }
      if (!found)
        at = std::min(lastRecord2, sets.size());
    }
    std::vector<Dataset> made;
    for (const std::string& v : now)
      made.push_back(MakeDataset(2, m.number, v));
    std::vector<Dataset> kept;
    for (std::size_t i = 0; i < sets.size(); ++i) {
      if (i == at)
        kept.insert(kept.end(), made.begin(), made.end());
      if (!(sets[i].record == 2 && sets[i].number == m.number))
        kept.push_back(sets[i]);
    }
    if (at >= sets.size())
      kept.insert(kept.end(), made.begin(), made.end());
    sets = std::move(kept);
  }
  if (nonASCII) {
    // UTF-8 text needs the block to say so (1:90 ESC % G); a block in
    // another character set is left alone.
    const auto charset = std::find_if(sets.begin(), sets.end(), [](const Dataset& d) {
      return d.record == 1 && d.number == 90;
    });
    if (charset == sets.end()) {
      if (!allASCII)
        return false;
      std::size_t at = 0;
      while (at < sets.size() && sets[at].record < 1)
        ++at;
      while (at < sets.size() && sets[at].record == 1 && sets[at].number < 90)
        ++at;
      sets.insert(sets.begin() + std::ptrdiff_t(at), MakeDataset(1, 90, "\x1B%G"));
    } else if (charset->value != "\x1B%G") {
      return false;
    }
  }
  out.clear();
  for (const Dataset& d : sets)
    out += d.raw;
  out += tail;
  return true;
}

/// The image-resource payload in step with w; false when nothing changed or
/// it cannot be done safely.
bool ReconcileResources(const std::string& payload, const Wanted& w, std::string& out) {
  std::vector<Resource> resources;
  std::size_t tail = 0;
  if (!Resources(payload, resources, tail))
    return false;
  const Resource* iptc = nullptr;
  const Resource* digest = nullptr;
  for (const Resource& r : resources) {
    if (r.id == kIPTCResource && !iptc)
      iptc = &r;
    else if (r.id == kIPTCDigestResource && !digest)
      digest = &r;
  }
  if (!iptc)
    return false;
  const std::string block = payload.substr(iptc->dataAt, iptc->size);
  std::string newBlock;
  if (!ReconcileIPTC(block, w, newBlock) || newBlock == block)
    return false; // an unchanged block keeps its digest, current or not
  const std::string newDigest = MD5(newBlock);
  auto resource = [](const Resource& r, const std::string& from, const std::string& data) {
    std::string s = from.substr(r.start, r.dataAt - 4 - r.start); // signature, id, name
    PutBE32(s, std::uint32_t(data.size()));
    s += data;
    if (data.size() & 1)
      s.push_back('\0');
    return s;
  };
  out = payload.substr(0, kResourceSigLen);
  for (const Resource& r : resources) {
    if (&r == iptc)
      out += resource(r, payload, newBlock);
    else if (&r == digest)
      out += resource(r, payload, newDigest);
    else
      out += payload.substr(r.start, r.end - r.start);
  }
  if (!digest) {
    out += "8BIM";
    PutBE16(out, kIPTCDigestResource);
    out += std::string(2, '\0'); // an empty name, padded
    PutBE32(out, 16);
    out += newDigest;
  }
  out += payload.substr(tail);
  return out.size() <= kMaxPayload;
}

std::string SegmentBytes(std::uint8_t marker, const std::string& payload) {
  std::string s{char(0xFF), char(marker)};
  PutBE16(s, std::uint16_t(payload.size() + 2));
  return s + payload;
}

} // namespace legacy

void ReconcileJPEGLegacy(const Source& source, const TXMPMeta<std::string>* before,
                         const TXMPMeta<std::string>& after, std::vector<Edit>& edits) {
  using legacy::kExifSig, legacy::kExifSigLen, legacy::kResourceSig, legacy::kResourceSigLen;
  using legacy::Segment, legacy::Segments, legacy::Payload, legacy::Tiff, legacy::Wanted;
  using legacy::WantedOf, legacy::ReconcileExif, legacy::ReconcileResources, legacy::SegmentBytes;
  std::vector<Segment> segments;
  std::uint64_t dataStart = 0;
  if (!Segments(source, segments, dataStart))
    return;
  const Wanted wanted = WantedOf(source, before, after);
  if (!legacy::Any(wanted))
    return;
  bool exifDone = false;
  int resourceSegments = 0;
  const Segment* resources = nullptr;
  std::string payload;
  for (const Segment& s : segments) {
    if (!exifDone && Payload(source, s, 0xE1, kExifSig, kExifSigLen, payload)) {
      exifDone = true;
      Tiff t;
      t.b = payload.substr(kExifSigLen);
      if (t.Open() && ReconcileExif(t, wanted))
        edits.push_back(
            {s.offset, s.length, SegmentBytes(0xE1, std::string(kExifSig, kExifSigLen) + t.b)});
    } else if (Payload(source, s, 0xED, kResourceSig, kResourceSigLen, payload)) {
      if (++resourceSegments == 1)
        resources = &s;
    }
  }
  // Resources split over several segments are left as they are.
  if (resourceSegments == 1 && Payload(source, *resources, 0xED, kResourceSig, kResourceSigLen,
                                       payload)) {
    std::string changed;
    if (ReconcileResources(payload, wanted, changed))
      edits.push_back({resources->offset, resources->length, SegmentBytes(0xED, changed)});
  }
}

// ---------------------------------------------------------------------------
// A TIFF file's own directories, read through its source

namespace {

constexpr std::uint16_t kTIFFIPTCTag = 33723;
constexpr std::uint16_t kTIFFResourcesTag = 34377;
/// The largest IPTC block or resource section a TIFF write rewrites.
constexpr std::uint64_t kMaxTIFFBlock = 16ull << 20;

struct TiffFile {
  const Source& source;
  bool big = false;
  std::uint32_t ifd0 = 0;
  std::vector<legacy::Entry> entries; // IFD0's; `at` is the entry's file offset

  std::uint16_t U16(const std::uint8_t* p) const {
    return big ? legacy::BE16(p) : std::uint16_t(p[0] | p[1] << 8);
  }
  std::uint32_t U32(const std::uint8_t* p) const {
    return big ? legacy::BE32(p)
               : std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                     std::uint32_t(p[3]) << 24;
  }
  std::string Enc16(std::uint16_t v) const {
    std::string s;
    if (big)
      legacy::PutBE16(s, v);
    else
      s = {char(v), char(v >> 8)};
    return s;
  }

  bool Directory(std::uint32_t at, std::vector<legacy::Entry>& out) const {
    out.clear();
    std::uint8_t c[2];
    if (at < 8 || !source.Read(at, c, 2))
      return false;
    const std::uint16_t count = U16(c);
    std::string raw;
    if (!source.ReadString(std::uint64_t(at) + 2, std::uint64_t(count) * 12, raw))
      return false;
    const auto* p = reinterpret_cast<const std::uint8_t*>(raw.data());
    for (std::uint16_t i = 0; i < count; ++i, p += 12)
      out.push_back({U16(p), U16(p + 2), U32(p + 4), std::size_t(at) + 2 + std::size_t(i) * 12});
    return true;
  }

  bool Open() {
    std::uint8_t h[8];
    if (!source.Read(0, h, 8))
      return false;
    if (h[0] == 'I' && h[1] == 'I')
      big = false;
    else if (h[0] == 'M' && h[1] == 'M')
      big = true;
    else
      return false;
    if (U16(h + 2) != 42)
      return false;
    ifd0 = U32(h + 4);
    return Directory(ifd0, entries);
  }

  const legacy::Entry* Find(const std::vector<legacy::Entry>& list, std::uint16_t tag) const {
    for (const legacy::Entry& e : list)
      if (e.tag == tag)
        return &e;
    return nullptr;
  }

  /// Where an entry's value lies in the file, and its size.
  bool ValueAt(const legacy::Entry& e, std::uint64_t& offset, std::uint64_t& size) const {
    size = std::uint64_t(legacy::TypeSize(e.type)) * e.count;
    if (legacy::TypeSize(e.type) == 0)
      return false;
    if (size <= 4) {
      offset = e.at + 8;
      return true;
    }
    std::uint8_t p[4];
    if (!source.Read(e.at + 8, p, 4))
      return false;
    offset = U32(p);
    return offset <= source.Size() && size <= source.Size() - offset;
  }

  std::optional<std::string> Value(const legacy::Entry& e, std::uint64_t cap) const {
    std::uint64_t offset = 0, size = 0;
    std::string out;
    if (!ValueAt(e, offset, size) || size > cap || !source.ReadString(offset, size, out))
      return std::nullopt;
    return out;
  }

  std::optional<std::string> Text(const std::vector<legacy::Entry>& list, std::uint16_t tag) const {
    const legacy::Entry* e = Find(list, tag);
    if (!e || e->type != 2)
      return std::nullopt;
    auto v = Value(*e, legacy::kMaxPayload);
    if (v)
      v->resize(std::min(v->size(), v->find('\0')));
    return v;
  }
};

bool Overlaps(std::uint64_t a, std::uint64_t n, std::uint64_t b, std::uint64_t m) {
  return a < b + m && b < a + n;
}

} // namespace

void ReconcileTIFFLegacy(const Source& source, const TXMPMeta<std::string>* before,
                         const TXMPMeta<std::string>& after, std::vector<TIFFEntry>& entries,
                         std::vector<Edit>& edits) {
  const legacy::Wanted w = legacy::WantedOf(source, before, after);
  if (!legacy::Any(w))
    return;
  TiffFile t{source, false, 0, {}};
  if (!t.Open())
    return;
  // In-place edits stay clear of the header and of IFD0, which the XMP's
  // entry may rewrite, and of one another.
  std::vector<Edit> inPlace;
  auto placeable = [&](std::uint64_t offset, std::uint64_t n) {
    if (Overlaps(offset, n, 0, 8) ||
        Overlaps(offset, n, t.ifd0, 2 + std::uint64_t(t.entries.size()) * 12 + 4))
      return false;
    for (const Edit& e : inPlace)
      if (Overlaps(offset, n, e.offset, e.removed))
        return false;
    return true;
  };
  auto setText = [&](std::uint16_t tag, const std::string& text) {
    const auto old = t.Text(t.entries, tag);
    if ((old && *old == text) || text.find('\0') != std::string::npos)
      return;
    if (!t.Find(t.entries, tag) && text.empty())
      return;
    entries.push_back({tag, 2, std::uint32_t(text.size() + 1), text + '\0'});
  };
  if (w.orientation) {
    const legacy::Entry* e = t.Find(t.entries, 274);
    std::uint8_t v[2] = {0, 0};
    const bool same = e && e->type == 3 && e->count == 1 && source.Read(e->at + 8, v, 2) &&
                      t.U16(v) == *w.orientation;
    if (!same)
      entries.push_back({274, 3, 1, t.Enc16(*w.orientation)});
  }
  if (w.description)
    setText(270, *w.description);
  if (w.creators) {
    std::string joined;
    for (const std::string& c : *w.creators)
      joined += (joined.empty() ? "" : "; ") + c;
    setText(315, joined);
  }
  if (w.rights)
    setText(33432, *w.rights);

  // The date taken, where the EXIF directory has one: rewritten in place,
  // the same length in the same bytes.
  if (w.dateTimeOriginal) {
    const legacy::Entry* pointer = t.Find(t.entries, 34665);
    std::vector<legacy::Entry> exif;
    std::uint8_t p[4];
    if (pointer && (pointer->type == 4 || pointer->type == 13) && pointer->count == 1 &&
        source.Read(pointer->at + 8, p, 4) && t.Directory(t.U32(p), exif)) {
      std::optional<std::string> zone = t.Text(exif, 0x9011);
      if (!zone || zone->empty())
        zone = t.Text(exif, 0x9010);
      const auto text = legacy::ExifDate(*w.dateTimeOriginal, zone);
      const legacy::Entry* date = t.Find(exif, 36867);
      std::uint64_t offset = 0, size = 0;
      if (text && date && date->type == 2 && t.ValueAt(*date, offset, size) &&
          size >= text->size() + 1 && size <= 64 && t.Text(exif, 36867) != *text &&
          placeable(offset, size))
        inPlace.push_back({offset, size, *text + std::string(size - text->size(), '\0')});
    }
  }

  // The IPTC block of tag 33723, and its digest among the image resources
  // of tag 34377 where that has one. A file without the block gets none.
  if (const legacy::Entry* iptc = t.Find(t.entries, kTIFFIPTCTag);
      iptc && (iptc->type == 1 || iptc->type == 4 || iptc->type == 7)) {
    const auto block = t.Value(*iptc, kMaxTIFFBlock);
    std::string changed;
    // A LONG block may end in padding that is no dataset.
    if (block && legacy::ReconcileIPTC(*block, w, changed) && changed != *block) {
      std::string value = changed;
      if (iptc->type == 4)
        value.resize((value.size() + 3) / 4 * 4, '\0');
      const std::uint32_t count =
          std::uint32_t(iptc->type == 4 ? value.size() / 4 : value.size());
      entries.push_back({kTIFFIPTCTag, iptc->type, count, value});
      const legacy::Entry* resources = t.Find(t.entries, kTIFFResourcesTag);
      std::uint64_t offset = 0, size = 0;
      std::string payload;
      if (resources && (resources->type == 1 || resources->type == 7) &&
          t.ValueAt(*resources, offset, size) && size <= kMaxTIFFBlock &&
          source.ReadString(offset, size, payload)) {
        // The resource walk expects the JPEG segment's signature first.
        payload.insert(0, legacy::kResourceSig, legacy::kResourceSigLen);
        std::vector<legacy::Resource> list;
        std::size_t tail = 0;
        if (legacy::Resources(payload, list, tail))
          for (const legacy::Resource& r : list)
            if (r.id == legacy::kIPTCDigestResource && r.size == 16) {
              const std::uint64_t at = offset + r.dataAt - legacy::kResourceSigLen;
              if (placeable(at, 16))
                inPlace.push_back({at, 16, legacy::MD5(changed)});
              break;
            }
      }
    }
  }
  edits.insert(edits.end(), inPlace.begin(), inPlace.end());
}

bool SameJPEGImageBut(const Source& a, const Source& b, const std::vector<Edit>& replaced) {
  using legacy::Segment, legacy::Segments;
  if (replaced.empty())
    return SameJPEGImage(a, b);
  std::vector<Segment> sa, sb;
  std::uint64_t da = 0, db = 0;
  if (!Segments(a, sa, da) || !Segments(b, sb, db))
    return false;
  auto isXMP = [](const Source& s, const Segment& seg) {
    std::string head;
    return seg.marker == 0xE1 && seg.length >= 4 + 29 && s.ReadString(seg.offset + 4, 29, head) &&
           (std::memcmp(head.data(), "http://ns.adobe.com/xap/1.0/", 29) == 0 ||
            (seg.length >= 4 + 35 && s.ReadString(seg.offset + 4, 35, head) &&
             std::memcmp(head.data(), "http://ns.adobe.com/xmp/extension/", 35) == 0));
  };
  auto keep = [&](const Source& s, std::vector<Segment>& list) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const Segment& seg) { return isXMP(s, seg); }),
               list.end());
  };
  keep(a, sa);
  keep(b, sb);
  if (sa.size() != sb.size())
    return false;
  std::string q;
  for (std::size_t i = 0; i < sa.size(); ++i) {
    const auto edit = std::find_if(replaced.begin(), replaced.end(),
                                   [&](const Edit& e) { return e.offset == sa[i].offset; });
    if (edit != replaced.end()) {
      if (!b.ReadString(sb[i].offset, sb[i].length, q) || q != edit->bytes)
        return false;
      continue;
    }
    if (sa[i].marker != sb[i].marker || sa[i].length != sb[i].length ||
        !SameBytes(a, sa[i].offset, b, sb[i].offset, sa[i].length))
      return false;
  }
  return a.Size() - da == b.Size() - db && SameBytes(a, da, b, db, a.Size() - da);
}

} // namespace plat::xmp::files

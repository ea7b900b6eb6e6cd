//===- core/foldercache/FolderCacheFormat.cpp - Legacy cache files ===//

#include "core/foldercache/FolderCacheFormat.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string_view>

#include "core/services/DateConversions.h"

namespace KelvraCore {

// Converts the index header, index records and thumbnail blocks of a legacy folder cache between
// bytes and structs, and recognises cache files by name. An index is read by decoding and checking
// its header, whose version and byte order then steer the decoding of each record. Records are
// encoded in the version-21 layout only, and the field table tells which byte ranges of that
// layout a change touches. Image blocks are big-endian whatever order the index uses. The code
// works on the caller's buffers, touches no files and keeps no state beyond constant tables.
const char* const kHiddenCacheIndexName = ".KelvraCache";
const char* const kHiddenCacheDataName = ".KelvraCacheT";
const char* const kVisibleCacheIndexName = "Tovik Kelvra Cache.bc";
const char* const kVisibleCacheDataName = "Tovik Kelvra Cache.zar";

namespace {

constexpr std::string_view kCacheFileNames[] = {
    "Tovik Kelvra Cache.bc", "Tovik Kelvra Cache.zar", "Tovik Kelvra Cache.ziv",
    "TovikP8T.tb0",          "TovikP8M.md0",           "TovikP8P.tb0",
    "TovikVQ7.tb0",          "TovikVQ7.md0",           "TovikVQ7.tb1",
};

// Seconds between 1 January 1904 and 1 January 1970.
constexpr int64_t kUnixEpochFrom1904 = 2082844800;

// Version-21 offsets.
enum : uint32_t {
  // Several fields are unaligned (the rating starts at 327), so they are read and written byte by
  // byte through the Load and Store helpers, never through a cast pointer.
  kOffName = 0,
  kOffBlock0 = 256,
  kOffBlock1 = 260,
  kOffSize0 = 264,
  kOffSize1 = 268,
  kOffCreated = 272,
  kOffModified = 280,
  kOffWidth = 288,
  kOffHeight = 292,
  kOffFileSize = 296,
  kOffLabel = 304,
  kOffOrientation = 320,
  kOffColorMode = 322,
  kOffInUse = 324,
  kOffFlag1 = 325,
  kOffFlag2 = 326,
  kOffRating = 327,
  kOffFlagWord = 331,
  kOffXResolution = 335,
  kOffEncoding = 339,
  kOffQuickMetadataCookie = 340,
  kOffThumbnailCookie = 412,
  kOffPreviewCookie = 484,
  kOffBitDepth = 556,
  kOffColorProfile = 572,
  kOffYResolution = 644,
};

// One half-open byte range [start, end) of a record and the mask bit that selects it.
struct FieldRange {
  uint32_t bit, start, end;
};

// The name has two rows because its bytes can only be read together with the encoding byte at 339;
// writing one without the other would garble it. String rows count the length byte, so the label's
// 16 bytes hold 15 of text. A field added to the layout needs a row here, or a partial write would
// leave it out.
const FieldRange kFieldRanges[] = {
    {kFieldName, kOffName, kOffName + 256},
    {kFieldName, kOffEncoding, kOffEncoding + 1},
    {kFieldOffset0, kOffBlock0, kOffBlock0 + 4},
    {kFieldOffset1, kOffBlock1, kOffBlock1 + 4},
    {kFieldSize0, kOffSize0, kOffSize0 + 4},
    {kFieldSize1, kOffSize1, kOffSize1 + 4},
    {kFieldCreated, kOffCreated, kOffCreated + 8},
    {kFieldModified, kOffModified, kOffModified + 8},
    {kFieldWidth, kOffWidth, kOffWidth + 4},
    {kFieldHeight, kOffHeight, kOffHeight + 4},
    {kFieldFileSize, kOffFileSize, kOffFileSize + 8},
    {kFieldLabel, kOffLabel, kOffLabel + 16},
    {kFieldOrientation, kOffOrientation, kOffOrientation + 2},
    {kFieldColorMode, kOffColorMode, kOffColorMode + 2},
    {kFieldInUse, kOffInUse, kOffInUse + 1},
    {kFieldFlag1, kOffFlag1, kOffFlag1 + 1},
    {kFieldFlag2, kOffFlag2, kOffFlag2 + 1},
    {kFieldRating, kOffRating, kOffRating + 4},
    {kFieldFlagWord, kOffFlagWord, kOffFlagWord + 4},
    {kFieldXResolution, kOffXResolution, kOffXResolution + 4},
    {kFieldQuickMetadataCookie, kOffQuickMetadataCookie, kOffQuickMetadataCookie + 72},
    {kFieldThumbnailCookie, kOffThumbnailCookie, kOffThumbnailCookie + 72},
    {kFieldPreviewCookie, kOffPreviewCookie, kOffPreviewCookie + 72},
    {kFieldBitDepth, kOffBitDepth, kOffBitDepth + 16},
    {kFieldColorProfile, kOffColorProfile, kOffColorProfile + 72},
    {kFieldYResolution, kOffYResolution, kOffYResolution + 2},
};

} // namespace

// Names ------------------------------------------------------------------------------

bool IsLegacyCacheFileName(const Tarvo::CString& name) {
  // The name's bytes in place: a folder's every item is asked about.
  const std::string_view bytes =
      name.Bytes() == 0 ? std::string_view()
                        : std::string_view(reinterpret_cast<const char*>(name.UTF8Bytes()), name.Bytes());
  for (std::string_view candidate : kCacheFileNames)
    if (bytes == candidate)
      return true;
  return false;
}

// Looks at the last path component only. A path ending in a slash has an empty one, which matches
// no name.
bool IsCacheFile(const Tarvo::CString& path) {
  const std::string bytes = path.UTF8String();
  const size_t slash = bytes.rfind('/');
  const std::string base = slash == std::string::npos ? bytes : bytes.substr(slash + 1);
  return IsLegacyCacheFileName(Tarvo::CString::FromUTF8(base));
}

// Byte order -------------------------------------------------------------------------

uint16_t LoadU16(const uint8_t* p, bool big) {
  return big ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
}

// Each byte is widened before the shift, since shifting a promoted int by 24 could run into its
// sign bit.
uint32_t LoadU32(const uint8_t* p, bool big) {
  return big ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
             : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// The halves follow the byte order too: the first four bytes are the high half in big-endian and
// the low half in little-endian.
uint64_t LoadU64(const uint8_t* p, bool big) {
  const uint64_t a = LoadU32(p, big), b = LoadU32(p + 4, big);
  return big ? a << 32 | b : b << 32 | a;
}

void StoreU16(uint8_t* p, uint16_t v, bool big) {
  p[big ? 0 : 1] = uint8_t(v >> 8);
  p[big ? 1 : 0] = uint8_t(v);
}

// Byte i of the value, counted from the lowest, goes to p[3 - i] in big-endian and to p[i] in
// little-endian.
void StoreU32(uint8_t* p, uint32_t v, bool big) {
  for (int i = 0; i < 4; ++i)
    p[big ? 3 - i : i] = uint8_t(v >> (8 * i));
}

void StoreU64(uint8_t* p, uint64_t v, bool big) {
  StoreU32(p + (big ? 4 : 0), uint32_t(v), big);
  StoreU32(p + (big ? 0 : 4), uint32_t(v >> 32), big);
}

// Header ---------------------------------------------------------------------------

void EncodeHeader(const FolderCacheHeader& h, uint8_t out[kFolderCacheHeaderSize]) {
  // Magic and version are little-endian in every index, so a reader can check them before it knows
  // the byte order. Byte 8 then gives the order of the count and record size here and of the
  // records that follow.
  StoreU32(out, h.magic, false);
  StoreU32(out + 4, h.version, false);
  out[8] = h.bigEndian ? 1 : 0;
  out[9] = h.reserved;
  StoreU32(out + 10, h.recordCount, h.bigEndian);
  StoreU32(out + 14, h.recordSize, h.bigEndian);
}

void DecodeHeader(const uint8_t in[kFolderCacheHeaderSize], FolderCacheHeader& h) {
  h.magic = LoadU32(in, false);
  h.version = LoadU32(in + 4, false);
  h.bigEndian = in[8] != 0;
  h.reserved = in[9];
  h.recordCount = LoadU32(in + 10, h.bigEndian);
  h.recordSize = LoadU32(in + 14, h.bigEndian);
}

// Version 17 can be read but not written, because EncodeRecord has no layout for it. Version 18 is
// refused either way; any version from 19 up is accepted.
bool IsAcceptedVersion(uint32_t version, bool readOnly) {
  if (version == 17)
    return readOnly;
  return version >= 19;
}

// The smallest record size a version may declare, which IsValidHeader uses as its lower bound.
// Versions 20 and later share the full layout.
uint32_t RecordLayoutSize(uint32_t version) {
  if (version <= 18)
    return kFolderCacheRecordSizeV17;
  if (version == 19)
    return kFolderCacheRecordSizeV19;
  return kFolderCacheRecordSize;
}

bool IsValidHeader(const FolderCacheHeader& h, uint64_t fileLength, bool readOnly) {
  if (h.magic != kFolderCacheMagic || !IsAcceptedVersion(h.version, readOnly))
    return false;
  // A record may be larger than its layout, so records must be stepped through by the header's
  // recordSize and not by the layout size.
  if (h.recordSize < RecordLayoutSize(h.version) || h.recordSize > kFolderCacheMaxRecordSize)
    return false;
  if (fileLength < kFolderCacheHeaderSize || h.recordCount > kFolderCacheMaxRecordCount)
    return false;
  // The product is taken in 64 bits so it cannot wrap, and the length test above keeps the
  // subtraction from going below zero. Bytes after the last record are allowed.
  return uint64_t(h.recordCount) * h.recordSize <= fileLength - kFolderCacheHeaderSize;
}

// Fields -----------------------------------------------------------------------------

uint16_t NormaliseOrientation(uint16_t stored) {
  switch (stored) {
  case 90: return 6;
  case 180: return 3;
  case 270: return 8;
  default: return stored > 89 ? 1 : stored;
  }
}

// Prefers UTF-16: a four-byte unit count, then the units, for which the field has room for (256 -
// 4) / 2 = 126. Longer names fall back to UTF-8 and may be cut, so such a name can decode to
// something shorter than was stored. The caller must store encoding with the field.
void EncodeNameField(const Tarvo::CString& name, bool big, uint8_t field[256], uint8_t& encoding) {
  std::memset(field, 0, 256);
  Tarvo::CArray<unsigned short> units;
  const unsigned long count = name.GetUTF16(units);
  if (count <= kMaxUTF16NameUnits) {
    StoreU32(field, uint32_t(count), big);
    for (unsigned long i = 0; i < count; ++i)
      StoreU16(field + 4 + 2 * i, units[i], big);
    encoding = 1;
    return;
  }
  // Length-prefixed UTF-8, cut at a character boundary within 255 bytes.
  const std::string bytes = name.UTF8String();
  size_t length = std::min<size_t>(bytes.size(), 255);
  // Steps back while the first byte left out is a continuation byte. A three-byte character at
  // bytes 254 to 256 of a long name makes length go from 255 to 254, which drops the whole
  // character.
  while (length > 0 && length < bytes.size() && (uint8_t(bytes[length]) & 0xC0) == 0x80)
    --length;
  field[0] = uint8_t(length);
  std::memcpy(field + 1, bytes.data(), length);
  encoding = 0;
}

// Any nonzero encoding means UTF-16.
Tarvo::CString DecodeNameField(const uint8_t field[256], uint8_t encoding, bool big) {
  Tarvo::CString name;
  if (encoding != 0) {
    // The stored count is clamped before use, as a damaged one would otherwise run past units and
    // the field.
    const uint32_t count = std::min<uint32_t>(LoadU32(field, big), kMaxUTF16NameUnits);
    unsigned short units[kMaxUTF16NameUnits];
    uint32_t n = 0;
    for (; n < count; ++n) {
      // A zero unit ends the name early, even when the count says more.
      units[n] = LoadU16(field + 4 + 2 * n, big);
      if (units[n] == 0)
        break;
    }
    if (n > 0)
      name.AssignUTF16(units, 0, n);
    return name;
  }
  const uint8_t length = field[0];
  if (length > 0)
    name.AssignUTF8(field + 1, 0, length);
  return name;
}

// Writes width + 1 bytes: a length byte, the text and zero padding. Text beyond width bytes is
// dropped. The width must fit the length byte; the callers pass 15 or 71.
void EncodeStringField(const Tarvo::CString& text, uint32_t width, uint8_t* out) {
  std::memset(out, 0, width + 1);
  const std::string bytes = text.UTF8String();
  const size_t length = std::min<size_t>(bytes.size(), width);
  out[0] = uint8_t(length);
  std::memcpy(out + 1, bytes.data(), length);
}

Tarvo::CString DecodeStringField(const uint8_t* in, uint32_t width) {
  Tarvo::CString text;
  // Clamped so that a damaged length byte cannot read into the next field.
  const uint32_t length = std::min<uint32_t>(in[0], width);
  if (length > 0)
    text.AssignUTF8(in + 1, 0, length);
  return text;
}

// Takes seconds since 1 January 1904 and uses the low 32 bits only. The date goes into seven
// bytes; the eighth marks whether daylight saving time applies locally at that moment.
void EncodeDateField(uint64_t seconds, bool big, uint8_t out[8]) {
  CompactDate date;
  SecondsToValidDate(uint32_t(seconds), date);
  StoreU16(out, uint16_t(date.year), big);
  out[2] = date.month;
  out[3] = date.day;
  out[4] = date.hour;
  out[5] = date.minute;
  out[6] = date.second;
  // Subtracted as signed 64-bit, so dates before 1970 become negative times instead of huge ones:
  // 2082844800 gives 0, and 0 gives -2082844800.
  const time_t unixTime = time_t(int64_t(uint32_t(seconds)) - kUnixEpochFrom1904);
  struct tm local {};
  out[7] = (localtime_r(&unixTime, &local) != nullptr && local.tm_isdst > 0) ? 0xC4 : 0;
}

// Byte 7, the daylight saving mark, is not read, so it has no effect on the seconds.
uint64_t DecodeDateField(const uint8_t in[8], bool big) {
  CompactDate date;
  date.year = int16_t(LoadU16(in, big));
  date.month = in[2];
  date.day = in[3];
  date.hour = in[4];
  date.minute = in[5];
  date.second = in[6];
  uint64_t seconds = 0;
  ValidDateToSeconds(date, seconds);
  return seconds & 0xFFFFFFFFu;
}

// Records ----------------------------------------------------------------------------

void DecodeRecord(const uint8_t* b, uint32_t version, bool big, FolderCacheRecord& r) {
  r.offset[0] = int32_t(LoadU32(b + kOffBlock0, big));
  r.offset[1] = int32_t(LoadU32(b + kOffBlock1, big));
  r.size[0] = LoadU32(b + kOffSize0, big);
  r.size[1] = LoadU32(b + kOffSize1, big);
  r.created = DecodeDateField(b + kOffCreated, big);
  r.modified = DecodeDateField(b + kOffModified, big);
  r.width = int32_t(LoadU32(b + kOffWidth, big));
  r.height = int32_t(LoadU32(b + kOffHeight, big));
  r.fileSize = LoadU64(b + kOffFileSize, big);
  r.label = DecodeStringField(b + kOffLabel, 15);
  r.orientation = NormaliseOrientation(LoadU16(b + kOffOrientation, big));

  // From offset 322 on, versions 17 and 19 sit two bytes further on.
  uint32_t p = 322;
  if (version <= 18) {
    r.v17Values[0] = int16_t(LoadU16(b + 322, big));
    r.v17Values[1] = int16_t(LoadU16(b + 324, big));
    p = 326;
  } else if (version == 19) {
    r.colorMode = int16_t(LoadU16(b + 324, big));
    p = 326;
  } else {
    r.colorMode = int16_t(LoadU16(b + 322, big));
    p = 324;
  }
  // p is now where the in-use byte sits: 324 in the current layout, 326 in the older ones. The
  // offsets from p are the same for all versions, so p + 15 is the encoding byte, at 339 or 341.
  r.inUse = b[p] != 0;
  r.flag1 = b[p + 1];
  r.flag2 = b[p + 2];
  r.rating = int32_t(LoadU32(b + p + 3, big));
  r.flagWord = LoadU32(b + p + 7, big);
  r.xResolution = int32_t(LoadU32(b + p + 11, big));
  const uint8_t encoding = b[p + 15];
  // Decoded this late because the encoding byte's place depends on the version.
  r.name = DecodeNameField(b + kOffName, encoding, big);
  r.metadataState = (r.flagWord & kFlagMetadataState) ? 1 : 0;
  // Version 17 records end before these fields. In the current layout s is 340, so s + 304 is the
  // vertical resolution at 644.
  if (version >= 19) {
    const uint8_t* s = b + p + 16;
    r.quickMetadataCookie = DecodeStringField(s, 71);
    r.thumbnailCookie = DecodeStringField(s + 72, 71);
    r.previewCookie = DecodeStringField(s + 144, 71);
    r.bitDepth = DecodeStringField(s + 216, 15);
    r.colorProfile = DecodeStringField(s + 232, 71);
    r.yResolution = int16_t(LoadU16(s + 304, big));
  }
  // A record without a name cannot be looked up, so it counts as not in use whatever its byte
  // says.
  if (r.name.IsEmpty())
    r.inUse = false;
}

// Clears the whole record first, so gaps and unused string bytes are zero. out must have room for
// kFolderCacheRecordSize bytes.
void EncodeRecord(const FolderCacheRecord& r, bool big, uint8_t* out) {
  std::memset(out, 0, kFolderCacheRecordSize);
  uint8_t encoding = 0;
  EncodeNameField(r.name, big, out + kOffName, encoding);
  out[kOffEncoding] = encoding;
  StoreU32(out + kOffBlock0, uint32_t(r.offset[0]), big);
  StoreU32(out + kOffBlock1, uint32_t(r.offset[1]), big);
  StoreU32(out + kOffSize0, r.size[0], big);
  StoreU32(out + kOffSize1, r.size[1], big);
  EncodeDateField(r.created, big, out + kOffCreated);
  EncodeDateField(r.modified, big, out + kOffModified);
  StoreU32(out + kOffWidth, uint32_t(r.width), big);
  StoreU32(out + kOffHeight, uint32_t(r.height), big);
  StoreU64(out + kOffFileSize, r.fileSize, big);
  EncodeStringField(r.label, 15, out + kOffLabel);
  StoreU16(out + kOffOrientation, r.orientation, big);
  StoreU16(out + kOffColorMode, uint16_t(r.colorMode), big);
  out[kOffInUse] = r.inUse ? 1 : 0;
  out[kOffFlag1] = r.flag1;
  out[kOffFlag2] = r.flag2;
  StoreU32(out + kOffRating, uint32_t(r.rating), big);
  // metadataState has no field of its own in the file. It overrides the matching bit of flagWord,
  // so changing that bit in flagWord alone has no effect on what is written.
  const uint32_t flagWord = r.metadataState == 1 ? (r.flagWord | kFlagMetadataState)
                                                 : (r.flagWord & ~uint32_t(kFlagMetadataState));
  StoreU32(out + kOffFlagWord, flagWord, big);
  StoreU32(out + kOffXResolution, uint32_t(r.xResolution), big);
  EncodeStringField(r.quickMetadataCookie, 71, out + kOffQuickMetadataCookie);
  EncodeStringField(r.thumbnailCookie, 71, out + kOffThumbnailCookie);
  EncodeStringField(r.previewCookie, 71, out + kOffPreviewCookie);
  EncodeStringField(r.bitDepth, 15, out + kOffBitDepth);
  EncodeStringField(r.colorProfile, 71, out + kOffColorProfile);
  StoreU16(out + kOffYResolution, uint16_t(r.yResolution), big);
}

// Gives half-open ranges in ascending order, not merged: both block offsets give {256, 260} and
// {260, 264}, and the name alone gives {0, 256} and {339, 340}. An empty mask gives no ranges.
std::vector<std::pair<uint32_t, uint32_t>> FieldRanges(uint32_t mask) {
  std::vector<std::pair<uint32_t, uint32_t>> ranges;
  if (mask == kAllFields) {
    ranges.emplace_back(0, kFolderCacheRecordSize);
    return ranges;
  }
  for (const FieldRange& f : kFieldRanges)
    if (mask & f.bit)
      ranges.emplace_back(f.start, f.end);
  std::sort(ranges.begin(), ranges.end());
  return ranges;
}

// Data blocks -------------------------------------------------------------------------

bool ParseImageRecord(const uint8_t* block, size_t length, size_t start, ImageRecordRef& image) {
  // The first test must come first, or length - start would wrap around.
  if (start > length || length - start < 8)
    return false;
  const uint8_t* p = block + start;
  const size_t left = length - start;
  const uint32_t kind = LoadU32(p, true);
  const uint32_t n = LoadU32(p + 4, true);
  if (n == 0 || n > left - 8)
    return false;
  // Fields after n, all inside the n bytes.
  const size_t header = kind == 2 ? 20 : kind == 1 ? 28 : 0;
  if (header == 0 || n < header)
    return false;
  const uint8_t* q = p + 8;
  if (LoadU32(q, true) != 1)
    return false;
  const int32_t width = int32_t(LoadU32(q + 4, true));
  const int32_t height = int32_t(LoadU32(q + 8, true));
  int32_t jpegLength = 0;
  if (kind == 2) {
    jpegLength = int32_t(LoadU32(q + 12, true));
  } else {
    jpegLength = int32_t(LoadU32(q + 20, true));
    if (LoadU16(q + 24, true) != 24 || LoadU16(q + 26, true) != 1)
      return false;
  }
  // The values were read as signed, so anything from 0x80000000 up is refused here as negative. n
  // is at least header by now, so the subtraction cannot wrap.
  if (width <= 0 || height <= 0 || jpegLength <= 0 || uint64_t(jpegLength) > n - header)
    return false;
  image.width = uint32_t(width);
  image.height = uint32_t(height);
  image.jpegOffset = start + 8 + header;
  image.jpegLength = size_t(jpegLength);
  return true;
}

// Accepts two forms: a tagged group of up to three slots, or a bare image record. Damage is not
// reported: parsing stops, and images keeps what was found before it.
void ParseThumbnailBlock(const uint8_t* block, size_t length, ThumbnailBlockImages& images) {
  images = ThumbnailBlockImages();
  if (length < 4)
    return;
  if (LoadU32(block, true) != kThumbnailGroupTag) {
    images.single = true;
    ImageRecordRef image;
    if (ParseImageRecord(block, length, 0, image)) {
      // A bare record names no slot, so its longer side decides: up to the limit it is the
      // thumbnail, above it the preview.
      const int slot = std::max(image.width, image.height) <= kThumbnailSlotLimit ? 0 : 2;
      images.found[slot] = true;
      images.image[slot] = image;
    }
    return;
  }
  if (length < 6)
    return;
  const uint16_t count = LoadU16(block + 4, true);
  if (count == 0 || (count & 0x8000))
    return;
  size_t position = 6;
  for (uint16_t i = 0; i < count; ++i) {
    // position never passes length, so this subtraction cannot wrap.
    if (length - position < 6)
      return;
    const uint16_t slot = LoadU16(block + position, true);
    const uint32_t recordLength = LoadU32(block + position + 2, true);
    position += 6;
    if (recordLength > length - position)
      return;
    ImageRecordRef image;
    // The first readable image of a slot wins, and unknown slots are skipped. Passing the record's
    // own end as the length keeps an image from reaching into the next record.
    if (slot < 3 && !images.found[slot] &&
        ParseImageRecord(block, position + recordLength, position, image)) {
      images.found[slot] = true;
      images.image[slot] = image;
    }
    position += recordLength;
  }
}

// Writes a kind 2 record that ParseImageRecord can read back. 1000 JPEG bytes give a stored length
// of 1020 and 1032 bytes in all, because neither the first 8 bytes nor the 4-byte trailer are
// counted in it.
void AppendImageRecord(const ImageToWrite& image, std::vector<uint8_t>& out) {
  const size_t start = out.size();
  out.resize(start + 28 + image.jpeg.size() + 4);
  // Taken after the resize, which may move the buffer.
  uint8_t* p = out.data() + start;
  const uint32_t jpegLength = uint32_t(image.jpeg.size());
  StoreU32(p, 2, true);
  StoreU32(p + 4, jpegLength + 20, true);
  StoreU32(p + 8, 1, true);
  StoreU32(p + 12, image.width, true);
  StoreU32(p + 16, image.height, true);
  StoreU32(p + 20, jpegLength, true);
  StoreU32(p + 24, 0, true);
  // An empty vector may have a null data pointer, which memcpy must not be given.
  if (jpegLength > 0)
    std::memcpy(p + 28, image.jpeg.data(), jpegLength);
  StoreU32(p + 28 + jpegLength, kImageRecordTrailer, true);
}

// Null slots are left out, and the count is filled in at the end. One image of 1000 JPEG bytes
// gives 6 + 6 + 1032 = 1044 bytes. With no images the result is 6 bytes with count 0, in which
// ParseThumbnailBlock finds nothing.
std::vector<uint8_t> BuildThumbnailBlock(const ImageToWrite* const slots[3]) {
  std::vector<uint8_t> out(6);
  StoreU32(out.data(), kThumbnailGroupTag, true);
  uint16_t count = 0;
  for (uint16_t slot = 0; slot < 3; ++slot) {
    if (slots[slot] == nullptr)
      continue;
    ++count;
    // Kept as an index, since appending the image may move the buffer and leave a pointer
    // dangling.
    const size_t head = out.size();
    out.resize(head + 6);
    StoreU16(out.data() + head, slot, true);
    AppendImageRecord(*slots[slot], out);
    // The length before the record, filled in once the record is written.
    StoreU32(out.data() + head + 2, uint32_t(out.size() - head - 6), true);
  }
  StoreU16(out.data() + 4, count, true);
  return out;
}

} // namespace KelvraCore

//===- core/foldercache/FolderCacheFormat.h - Legacy cache files -===//
//
// The byte layout of the legacy per-folder cache: an index file of
// fixed-size records (one per item of the folder) and a data file of
// blocks the records point to. This file knows the layout only; the cache
// object (FolderCache.h) owns the files.
//
// Index file: an 18-byte header (magic 68 63 61 63 and version,
// little-endian; a byte-order flag at 8, 0 little-endian and anything else
// big-endian for the rest of the file; a reserved byte; the record count
// at 10 and the record size at 14), then record i at 18 + i x record size.
// Records of versions 20 and 21 are 646 bytes, version 19 648 and version
// 17 342; the writer knows only the version-21 layout. Data file: "lnbt"
// and 2 (little-endian), then big-endian blocks: a thumbnail group
// ("thmb", count, then per image slot, length and image record) or a
// single image record, and the XMP stream record for metadata.
//
// Integers are taken apart and put together byte by byte in the order the
// file asks for, never through a cast of a structure. Every length and
// count read from a file is checked against the bytes that are there and
// a cap before it is used.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SERVICES_FOLDERCACHE_FOLDERCACHEFORMAT_H
#define CORE_SERVICES_FOLDERCACHE_FOLDERCACHEFORMAT_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/text/CString.h"

namespace KelvraCore {

// Constants ------------------------------------------------------------------------

constexpr uint32_t kFolderCacheMagic = 0x63616368;
constexpr uint32_t kFolderCacheVersion = 21;
constexpr uint32_t kFolderCacheHeaderSize = 18;
constexpr uint32_t kFolderCacheRecordSize = 646;
constexpr uint32_t kFolderCacheRecordSizeV19 = 648;
constexpr uint32_t kFolderCacheRecordSizeV17 = 342;
/// The largest record size and record count a file may declare.
constexpr uint32_t kFolderCacheMaxRecordSize = 65536;
constexpr uint32_t kFolderCacheMaxRecordCount = 1u << 20;
constexpr uint32_t kFolderCacheDataMagic = 0x74626E6C; // "lnbt" little-endian
constexpr uint32_t kFolderCacheDataVersion = 2;
constexpr uint32_t kFolderCacheDataHeaderSize = 8;
constexpr uint32_t kThumbnailGroupTag = 0x74686D62; // "thmb"
constexpr uint32_t kImageRecordTrailer = 0x08675309;
/// The largest block a record may point to.
constexpr uint32_t kFolderCacheMaxBlockSize = 64u << 20;
/// A single-form image up to this size on its longer side is a thumbnail.
constexpr uint32_t kThumbnailSlotLimit = 256;
/// The longest name in the UTF-16 form, in units.
constexpr uint32_t kMaxUTF16NameUnits = 126;

/// Flag-word bits.
enum : uint32_t {
  kFlagMetadataState = 0x100,
  kFlagHighQualityThumbnail = 0x800,
  kFlagHighQualityPreview = 0x1000,
  kFlagCrop = 0x2000,
  kFlagRawSettings = 0x4000,
  kFlagIngredients = 0x8000,
};

/// Field-mask bits of a record write; kAllFields writes the whole record.
enum : uint32_t {
  kFieldName = 0x1,
  kFieldOffset0 = 0x2,
  kFieldOffset1 = 0x4,
  kFieldSize0 = 0x8,
  kFieldSize1 = 0x10,
  kFieldCreated = 0x20,
  kFieldModified = 0x40,
  kFieldWidth = 0x80,
  kFieldHeight = 0x100,
  kFieldFileSize = 0x200,
  kFieldLabel = 0x400,
  kFieldOrientation = 0x800,
  kFieldColorMode = 0x1000,
  kFieldInUse = 0x2000,
  kFieldFlag1 = 0x4000,
  kFieldFlag2 = 0x8000,
  kFieldRating = 0x10000,
  kFieldFlagWord = 0x20000,
  kFieldXResolution = 0x40000,
  kFieldQuickMetadataCookie = 0x100000,
  kFieldThumbnailCookie = 0x200000,
  kFieldPreviewCookie = 0x400000,
  kFieldBitDepth = 0x800000,
  kFieldColorProfile = 0x1000000,
  kFieldYResolution = 0x2000000,
  kAllFields = 0xFFFFFFFF,
};

// Names ------------------------------------------------------------------------------

extern const char* const kHiddenCacheIndexName;  // ".KelvraCache"
extern const char* const kHiddenCacheDataName;   // ".KelvraCacheT"
extern const char* const kVisibleCacheIndexName; // "Tovik Kelvra Cache.bc"
extern const char* const kVisibleCacheDataName;  // "Tovik Kelvra Cache.zar"

/// True for the nine cache file names that folder listings leave out (the
/// two hidden names are not among them).
bool IsLegacyCacheFileName(const Tarvo::CString& name);
/// The test on the last component of a path.
bool IsCacheFile(const Tarvo::CString& path);

// Byte order -------------------------------------------------------------------------

uint16_t LoadU16(const uint8_t* p, bool bigEndian);
uint32_t LoadU32(const uint8_t* p, bool bigEndian);
uint64_t LoadU64(const uint8_t* p, bool bigEndian);
void StoreU16(uint8_t* p, uint16_t value, bool bigEndian);
void StoreU32(uint8_t* p, uint32_t value, bool bigEndian);
void StoreU64(uint8_t* p, uint64_t value, bool bigEndian);

// Header ---------------------------------------------------------------------------

struct FolderCacheHeader {
  uint32_t magic = kFolderCacheMagic;
  uint32_t version = kFolderCacheVersion;
  bool bigEndian = false;
  uint8_t reserved = 0;
  uint32_t recordCount = 0;
  uint32_t recordSize = kFolderCacheRecordSize;
};

/// The 18 bytes of a header.
void EncodeHeader(const FolderCacheHeader& header, uint8_t out[kFolderCacheHeaderSize]);
/// The byte-order flag written is 1 for a big-endian header.
void DecodeHeader(const uint8_t in[kFolderCacheHeaderSize], FolderCacheHeader& header);
/// Versions 19 and above; 17 only for a read-only cache.
bool IsAcceptedVersion(uint32_t version, bool readOnly);
/// The bytes a record of the version needs.
uint32_t RecordLayoutSize(uint32_t version);
/// Checks a decoded header against the index file's length: accepted
/// version, record size at least the version's layout and at most the
/// cap, a count within its cap, and count x size within length - 18 (in
/// 64 bits).
bool IsValidHeader(const FolderCacheHeader& header, uint64_t fileLength, bool readOnly);

// Records ----------------------------------------------------------------------------

/// The fields one index record carries.
struct FolderCacheRecord {
  Tarvo::CString name;
  int64_t offset[2] = {0, 0};
  uint32_t size[2] = {0, 0};
  uint64_t created = 0;
  uint64_t modified = 0;
  int32_t width = 0;
  int32_t height = 0;
  uint64_t fileSize = 0;
  Tarvo::CString label;
  uint16_t orientation = 0;
  int32_t v17Values[2] = {0, 0};
  int16_t colorMode = 0;
  int32_t metadataState = 0;
  uint8_t flag1 = 0;
  uint8_t flag2 = 0;
  int32_t rating = 0;
  uint32_t flagWord = 0;
  int32_t xResolution = -1;
  Tarvo::CString quickMetadataCookie;
  Tarvo::CString thumbnailCookie;
  Tarvo::CString previewCookie;
  Tarvo::CString bitDepth;
  Tarvo::CString colorProfile;
  int16_t yResolution = 0;
  bool inUse = false;
};

/// Reads one record of the version from its bytes (at least
/// RecordLayoutSize(version) of them).
void DecodeRecord(const uint8_t* bytes, uint32_t version, bool bigEndian,
                  FolderCacheRecord& record);
/// The 646 bytes of the version-21 record.
void EncodeRecord(const FolderCacheRecord& record, bool bigEndian,
                  uint8_t out[kFolderCacheRecordSize]);
/// The byte ranges of a field mask in the version-21 layout, as pairs of
/// start and end, ascending.
std::vector<std::pair<uint32_t, uint32_t>> FieldRanges(uint32_t mask);

/// Orientation as read: 90 -> 6, 180 -> 3, 270 -> 8, other values above
/// 89 -> 1, the rest as stored.
uint16_t NormaliseOrientation(uint16_t stored);

// Fields (exposed for tests) -----------------------------------------------------------

void EncodeNameField(const Tarvo::CString& name, bool bigEndian, uint8_t field[256],
                     uint8_t& encoding);
Tarvo::CString DecodeNameField(const uint8_t field[256], uint8_t encoding, bool bigEndian);
/// width + 1 bytes.
void EncodeStringField(const Tarvo::CString& text, uint32_t width, uint8_t* out);
Tarvo::CString DecodeStringField(const uint8_t* in, uint32_t width);
/// Seconds since 1904 in the low word; the daylight-saving byte from the
/// system time zone.
void EncodeDateField(uint64_t seconds, bool bigEndian, uint8_t out[8]);
uint64_t DecodeDateField(const uint8_t in[8], bool bigEndian);

// Data blocks -------------------------------------------------------------------------

/// One image record found in a thumbnail block: where its JPEG bytes lie
/// inside the block.
struct ImageRecordRef {
  uint32_t width = 0;
  uint32_t height = 0;
  size_t jpegOffset = 0;
  size_t jpegLength = 0;
};

/// Parses the image record at start of a block of length bytes. True when
/// an image is taken (the rules of the format: n > 0, a 1 after n,
/// positive width, height and JPEG length, kind 1's 24 and 1, and the JPEG
/// inside both the record and the block).
bool ParseImageRecord(const uint8_t* block, size_t length, size_t start, ImageRecordRef& image);

/// The images of a thumbnail block by slot (0 thumbnail, 1 spare, 2
/// preview); a slot without an image has found false. single is set for a
/// block without "thmb".
struct ThumbnailBlockImages {
  bool found[3] = {false, false, false};
  ImageRecordRef image[3];
  bool single = false;
};
/// Parses the whole block; never reads outside it.
void ParseThumbnailBlock(const uint8_t* block, size_t length, ThumbnailBlockImages& images);

/// One image to write: its size and encoded JPEG bytes.
struct ImageToWrite {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> jpeg;
};
/// Appends a kind-2 image record.
void AppendImageRecord(const ImageToWrite& image, std::vector<uint8_t>& out);
/// A "thmb" group of the slots given (null: no image), in slot order.
std::vector<uint8_t> BuildThumbnailBlock(const ImageToWrite* const slots[3]);

} // namespace KelvraCore

#endif

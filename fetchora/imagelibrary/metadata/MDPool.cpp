// Metadata library: pool and item operations, value encoding, namespaces and iteration.
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "fetchora/imagelibrary/metadata/MDFileType.h"
#include "fetchora/imagelibrary/metadata/MDLibrary.h"
#include "fetchora/imagelibrary/metadata/MDParse.h"
#include "fetchora/imagelibrary/metadata/MDStream.h"
#include "fetchora/support/ZQExceptions.h"
#include "fetchora/support/ZQMemory.h"

// The position of a name is its type code: SetMDPropBody takes the code LookupMDType finds here
// and reads MDTypeName[code] back as the item's type name, so the order must not change. The
// closing null marks the end.
const char* const MDTypeName[17] = {"0000",   "byte",   "ascii",  "short",  "long",  "ratl",
                                    "sbyte",  "undef",  "sshort", "slong",  "sratl", "float",
                                    "double", "offset", "unicod", "complx", nullptr};
// Indexed by the same codes as MDTypeName; code 5, "ratl", gives 8, the size ValueEncode writes
// for one rational.
const uint8_t MDTypeByteSize[18] = {1, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 1, 1, 2, 0};
const int32_t OrientToDCTRot[8] = {0, 4, 2, 6, 7, 1, 5, 3};
// Shared text for items whose value was set as raw bytes. Items point at it without kMDOwnsText,
// which keeps FreeOwned from handing static storage to MDBasicFree.
const char MDEmptyText[] = "";

// Ties a namespace name to the tag table SetMDPropBody searches for a property name. A namespace
// without a row here cannot be written by SetMDProp, which answers kMDBadArgument. The null row
// ends the list.
const MDNameSpaceTag MDNameSpaceTagMap[] = {
    {"tiff", TiffMDTagTable},      {"jpeg", JpegMDTagTable}, {"exif", ExifPTagTable},
    {"vq", VqPTagTable},           {"iptc", Iptc2PTagTable}, {"gps", GpsPTagTable},
    {"interop", InteropPTagTable}, {"jfif", JfifPTagTable},  {"icc", IccPTagTable},
    {"vqdh", VqdPTagTable},        {"xmp", XmpPTagTable},    {nullptr, nullptr}};

// Each row names a namespace, the namespace and property it hangs under, and the kind that
// CreateFromRow switches on. A row with a null parent ends the climb: its items sit at the root or
// in a directory made there.
const MDNameSpaceCreate MDNameSpaceCreateTiff[] = {
    {"tiff", nullptr, nullptr, 2},          {"exif", "tiff", "ExifOffset", 9},
    {"vq", "tiff", "TessalineMetadata", 3}, {"iptc", "vq", "IptcNaa", 3},
    {"gps", "tiff", "GPSInfoIFD", 9},       {"interop", "exif", "InteroperabilityIFDPointer", 9},
    {"jpegt", "tiff", "IFD1", 5},           {nullptr, nullptr, nullptr, 0}};

// In rows of kind 4 the two middle columns change meaning: they hold the JPEG marker name and the
// identifier that opens the segment, not a namespace and a property.
const MDNameSpaceCreate MDNameSpaceCreateJpeg[] = {
    {"jpeg", nullptr, nullptr, 1},
    {"tiff", "APP1", "Exif", 4},
    {"exif", "tiff", "ExifOffset", 9},
    {"vq", "APP13", kMDResourceJpegIdentifier, 4},
    {"jfif", "APP0", "JFIF", 4},
    {"icc", "APP2", "ICC_PROFILE", 4},
    {"iptc", "vq", "IptcNaa", 3},
    {"gps", "tiff", "GPSInfoIFD", 9},
    {"interop", "exif", "InteroperabilityIFDPointer", 9},
    {"jpegt", "tiff", "IFD1", 5},
    {"xmp", "APP1", kMDXmpJpegIdentifier, 4},
    {nullptr, nullptr, nullptr, 0}};

const MDNameSpaceCreate MDNameSpaceCreateVqd[] = {
    {"vq", nullptr, nullptr, 6},       {"tiff", "vq", "ExifData1", 8},
    {"exif", "tiff", "ExifOffset", 9}, {"iptc", "vq", "IptcNaa", 7},
    {"gps", "tiff", "GPSInfoIFD", 9},  {"interop", "exif", "InteroperabilityIFDPointer", 9},
    {"jpegt", "tiff", "IFD1", 5},      {nullptr, nullptr, nullptr, 0}};

namespace {

constexpr uint8_t kTiffLEHeader[8] = {0x49, 0x49, 0x2A, 0x00, 0x08, 0x00, 0x00, 0x00};
// Number of tree levels a walk can hold; IterStep stops a walk that would need a 31st.
constexpr int kIterDepth = 30;

bool Empty(const char* s) { return s == nullptr || *s == '\0'; }

// Only a may be null. b goes straight to strcmp, so callers pass a literal or test it first, as
// MDPoolMatches does with Empty.
bool MDPoolSame(const char* a, const char* b) { return a != nullptr && std::strcmp(a, b) == 0; }

// A null or empty filter matches everything, so with only ns given the first item of that
// namespace is a hit. The value filter compares the item's text, not its encoded data.
bool MDPoolMatches(const _t_MetadataItem* item, const char* ns, const char* name, const char* value) {
  return (Empty(ns) || MDPoolSame(item->ns, ns)) && (Empty(name) || MDPoolSame(item->name, name)) &&
         (Empty(value) || MDPoolSame(item->text, value));
}

// Frees those fields named in which that the item really owns, then drops all the bits in which.
// The pointers themselves are left stale, so a caller that keeps the item has to store new ones
// straight away.
void FreeOwned(_t_MetadataItem* item, uint32_t which) {
  const uint32_t f = item->flags & which;
  if (f & kMDOwnsNamespace)
    MDBasicFree(const_cast<char*>(item->ns));
  if (f & kMDOwnsName)
    MDBasicFree(const_cast<char*>(item->name));
  if (f & kMDOwnsTypeName)
    MDBasicFree(const_cast<char*>(item->typeName));
  if (f & kMDOwnsText)
    MDBasicFree(const_cast<char*>(item->text));
  if (f & kMDOwnsData)
    MDBasicFree(item->data);
  if (f & kMDOwnsResName)
    MDBasicFree(item->resName);
  item->flags &= ~which;
}

// Releases one item and what it owns, but not its children or siblings; the caller must have dealt
// with those links.
void FreeItem(_t_MetadataItem* item) {
  FreeOwned(item, kMDOwnsNamespace | kMDOwnsName | kMDOwnsTypeName | kMDOwnsText | kMDOwnsData |
                      kMDOwnsResName);
  MDBasicFree(item);
}

_t_MetadataItem* MDPoolNewItem() {
  auto* item = static_cast<_t_MetadataItem*>(MDBasicMalloc(sizeof(_t_MetadataItem)));
  if (item != nullptr)
    InitMetadataItem(item);
  return item;
}

// One integer token as the formatted scanner's "%d" reads it: leading blanks
// skipped, an optional sign, decimal digits; the value keeps its low 32 bits.
bool ScanInt(const char*& p, int32_t* out) {
  // Work on a copy of the position: p moves only when a whole number was read, so a failed scan
  // leaves the caller where it was and *out unwritten.
  const char* s = p;
  while (std::isspace(static_cast<unsigned char>(*s)))
    ++s;
  bool negative = false;
  if (*s == '+' || *s == '-')
    negative = *s++ == '-';
  if (!std::isdigit(static_cast<unsigned char>(*s)))
    return false;
  // Unsigned arithmetic makes overflow wrap instead of being undefined: "4294967295" becomes
  // 0xFFFFFFFF, stored as -1, and still encodes to the right four bytes.
  uint32_t value = 0;
  while (std::isdigit(static_cast<unsigned char>(*s)))
    value = value * 10 + static_cast<uint32_t>(*s++ - '0');
  *out = static_cast<int32_t>(negative ? 0u - value : value);
  p = s;
  return true;
}

// Reads "num/den", for example "72/1", with no blanks around the slash. p moves only if both
// halves were read, though *num may already have been written when the scan fails.
bool ScanRational(const char*& p, int32_t* num, int32_t* den) {
  const char* s = p;
  if (!ScanInt(s, num) || *s != '/')
    return false;
  ++s;
  // ScanInt would skip blanks here, so "1/ 2" has to be refused before it is called.
  if (!std::isdigit(static_cast<unsigned char>(*s)) && *s != '-' && *s != '+')
    return false;
  if (!ScanInt(s, den))
    return false;
  p = s;
  return true;
}

// Returns the item itself or the first later sibling not marked deleted, or null. The iterators
// step through this, so a deleted item hides its whole subtree from them.
_t_MetadataItem* MDPoolFirstLive(_t_MetadataItem* item) {
  while (item != nullptr && (item->flags & kMDDeleted))
    item = item->next;
  return item;
}

} // namespace

// Allocator and byte order ------------------------------------------------------------

void* MDBasicMalloc(size_t size) {
  // The zone is looked up on each call, and MDBasicFree does the same. A block must therefore be
  // freed while the same zone, or none, is current as when it was allocated. Size 0 is raised to
  // 1, so a null result means failure and not an empty request.
  _t_ZQZoneRec* zone = sysZQZone;
  if (zone == nullptr)
    return std::malloc(size == 0 ? 1 : size);
  return zone->procs->allocate(zone, size == 0 ? 1 : size);
}

void MDBasicFree(void* block) {
  if (block == nullptr)
    return;
  _t_ZQZoneRec* zone = sysZQZone;
  if (zone == nullptr)
    std::free(block);
  else
    zone->procs->free(zone, block);
}

// Big-endian is meant only by exactly 1; other values read little-endian. Bytes 12 34 (hex) give
// 0x1234 with 1 and 0x3412 with 0. The other byte order helpers follow the same rule.
uint32_t Endian2P(const uint8_t* b, int bigEndian) {
  return bigEndian == 1 ? static_cast<uint32_t>(b[0] << 8 | b[1])
                        : static_cast<uint32_t>(b[1] << 8 | b[0]);
}

uint32_t Endian4P(const uint8_t* b, int bigEndian) {
  if (bigEndian == 1)
    return static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 |
           static_cast<uint32_t>(b[2]) << 8 | b[3];
  return static_cast<uint32_t>(b[3]) << 24 | static_cast<uint32_t>(b[2]) << 16 |
         static_cast<uint32_t>(b[1]) << 8 | b[0];
}

void SetEndian2T(uint8_t* b, uint32_t v, int bigEndian) {
  if (bigEndian == 1) {
    b[0] = static_cast<uint8_t>(v >> 8);
    b[1] = static_cast<uint8_t>(v);
  } else {
    b[0] = static_cast<uint8_t>(v);
    b[1] = static_cast<uint8_t>(v >> 8);
  }
}

void SetEndian4T(uint8_t* b, uint32_t v, int bigEndian) {
  for (int i = 0; i < 4; ++i) {
    // Big-endian shifts run 24, 16, 8, 0 and little-endian 0, 8, 16, 24, so the host's own byte
    // order does not matter here.
    const int shift = bigEndian == 1 ? 24 - 8 * i : 8 * i;
    b[i] = static_cast<uint8_t>(v >> shift);
  }
}

// Converts a whole value rather than bytes in memory: it swaps only for big-endian, which presumes
// a little-endian host. 0x1234 becomes 0x3412.
uint16_t Endian2T(uint16_t v, int bigEndian) {
  return bigEndian == 1 ? static_cast<uint16_t>(v << 8 | v >> 8) : v;
}

uint32_t Endian4T(uint32_t v, int bigEndian) { return bigEndian == 1 ? __builtin_bswap32(v) : v; }

// Pool -----------------------------------------------------------------------------------

_t_MetadataPool* InitMDPool(_t_MetadataPool* pool) {
  // Overwrites the pointers without freeing anything, so a pool that already holds a tree has to
  // go through MDDestroyMetadata first.
  std::memset(pool, 0, sizeof *pool);
  pool->mcuWidth = 1;
  pool->mcuHeight = 1;
  return pool;
}

// Frees a sibling list with everything below it, including items marked deleted, since deletion
// elsewhere only sets a flag. Siblings are handled by the loop and children by recursion, so stack
// use grows with the depth of the tree and not with the length of a list.
void MDDestroyMetadataTree(_t_MetadataItem* item) {
  while (item != nullptr) {
    // The link must be read before FreeItem releases the item that holds it.
    _t_MetadataItem* next = item->next;
    MDDestroyMetadataTree(item->child);
    FreeItem(item);
    item = next;
  }
}

// Empties the pool but does not free the pool structure. The pointers are set to null, so a second
// call finds nothing left to release.
void MDDestroyMetadata(_t_MetadataPool* pool) {
  if (pool == nullptr)
    return;
  MDDestroyMetadataTree(pool->root);
  pool->root = nullptr;
  pool->xmpItem = nullptr;
  if (pool->cache != nullptr) {
    DestroyFileCache(pool->cache);
    MDBasicFree(pool->cache);
    pool->cache = nullptr;
  }
}

// Searches -------------------------------------------------------------------------------

int GetMDMatch(_t_MetadataItem* item, const char* ns, const char* name, const char*,
               const char* value, _t_MetadataItem** out) {
  *out = nullptr;
  // Depth-first search in document order: an item is tested before its children, and its children
  // before its next sibling. The type argument is unnamed and plays no part in the match.
  for (; item != nullptr; item = item->next) {
    // Skipping here also skips the children, so nothing below a deleted item can be found.
    if (item->flags & kMDDeleted)
      continue;
    if (MDPoolMatches(item, ns, name, value)) {
      *out = item;
      return kMDNoErr;
    }
    // The kMDNoDescend flag hides the children from this search, although the item itself has just
    // been tested.
    if (item->child != nullptr && !(item->flags & kMDNoDescend) &&
        GetMDMatch(item->child, ns, name, nullptr, value, out) == kMDNoErr)
      return kMDNoErr;
    // The flagged item and its children have been searched by now; siblings after it stay out of
    // reach of this search. GetMDSameOrNextMatch does not stop at the flag.
    if (item->flags & kMDLastVisible)
      break;
  }
  return kMDNotFound;
}

// Looks along one sibling list only, starting with the given item, and never goes down into
// children.
int GetMDSameOrNextMatch(_t_MetadataItem* item, const char* ns, const char* name, const char*,
                         const char* value, _t_MetadataItem** out) {
  *out = nullptr;
  for (; item != nullptr; item = item->next) {
    if (!(item->flags & kMDDeleted) && MDPoolMatches(item, ns, name, value)) {
      *out = item;
      return kMDNoErr;
    }
  }
  return kMDNotFound;
}

int GetMDNextMatch(_t_MetadataItem* item, const char* ns, const char* name, const char* type,
                   const char* value, _t_MetadataItem** out) {
  if (item == nullptr) {
    *out = nullptr;
    return kMDNotFound;
  }
  return GetMDSameOrNextMatch(item->next, ns, name, type, value, out);
}

int GetMDDownMatch(_t_MetadataItem* item, const char* ns, const char* name, const char* type,
                   const char* value, _t_MetadataItem** out) {
  if (item == nullptr || item->child == nullptr) {
    *out = nullptr;
    return kMDNotFound;
  }
  return GetMDMatch(item->child, ns, name, type, value, out);
}

// Tests this one item and no other. Unlike the searches, it refuses an item without a namespace or
// name even when the filters are empty.
int GetMDExactMatch(_t_MetadataItem* item, const char* ns, const char* name, const char*,
                    const char* value, _t_MetadataItem** out) {
  *out = nullptr;
  if (item == nullptr || item->ns == nullptr || item->name == nullptr || (item->flags & kMDDeleted))
    return kMDNotFound;
  if (!MDPoolMatches(item, ns, name, value))
    return kMDNotFound;
  *out = item;
  return kMDNoErr;
}

int GetMDProp(_t_MetadataPool* pool, const char* ns, const char* name, const char* type,
              const char* value, _t_MetadataItem** out) {
  *out = nullptr;
  // The second function turns a raised error into the status kMDRaised, so callers have a single
  // way to test for failure.
  return ZQGuard([&] { return GetMDMatch(pool->root, ns, name, type, value, out); },
                 [](int32_t, const char*) { return static_cast<int>(kMDRaised); });
}

// Values -----------------------------------------------------------------------------------

int ValueEncode(const char* text, int typeCode, int bigEndian, int32_t* outLength,
                uint8_t** outData, int withTerminator) {
  *outLength = 0;
  *outData = nullptr;
  // An empty value is a success with length 0, whatever the type code, yet still gets a block of 8
  // zero bytes. CreateFromRow depends on that block when it raises the length to 4 for a directory
  // pointer.
  if (Empty(text)) {
    auto* block = static_cast<uint8_t*>(MDBasicMalloc(8));
    if (block == nullptr)
      return kMDNoMemory;
    std::memset(block, 0, 8);
    *outData = block;
    return kMDNoErr;
  }
  // Text is copied as it stands, and the length includes the closing zero only if withTerminator
  // is set.
  if (typeCode == kMDTypeAscii) {
    const size_t length = std::strlen(text) + (withTerminator ? 1 : 0);
    auto* block = static_cast<uint8_t*>(MDBasicMalloc(length));
    if (block == nullptr)
      return kMDNoMemory;
    std::memcpy(block, text, length);
    *outData = block;
    *outLength = static_cast<int32_t>(length);
    return kMDNoErr;
  }
  int size;
  bool rational = false;
  switch (typeCode) {
  case kMDTypeByte:
  case kMDTypeSByte:
  case kMDTypeUndef: size = 1; break;
  case kMDTypeShort:
  case kMDTypeSShort: size = 2; break;
  case kMDTypeLong:
  case kMDTypeSLong: size = 4; break;
  case kMDTypeRational:
  case kMDTypeSRational:
    size = 8;
    rational = true;
    break;
  default: return kMDUnsupported;
  }
  // The first pass only counts, so the block can be allocated once at its exact size. Scanning
  // stops at the first token that does not parse: "1 2 x 3" counts 2. Text that starts with no
  // number gives count 0 and succeeds with length 0.
  size_t count = 0;
  int32_t a, b;
  for (const char* p = text; rational ? ScanRational(p, &a, &b) : ScanInt(p, &a);)
    ++count;
  auto* block = static_cast<uint8_t*>(MDBasicMalloc(count * size));
  if (block == nullptr)
    return kMDNoMemory;
  uint8_t* out = block;
  const char* p = text;
  // The second pass repeats the same scans over the same text, so they cannot fail within count.
  // "72/1" in big-endian order becomes 00 00 00 48 00 00 00 01, and "0 2" as a one-byte type
  // becomes 00 02.
  for (size_t i = 0; i < count; ++i) {
    if (rational) {
      ScanRational(p, &a, &b);
      SetEndian4T(out, static_cast<uint32_t>(a), bigEndian);
      SetEndian4T(out + 4, static_cast<uint32_t>(b), bigEndian);
    } else {
      ScanInt(p, &a);
      if (size == 1)
        *out = static_cast<uint8_t>(a);
      else if (size == 2)
        SetEndian2T(out, static_cast<uint32_t>(a), bigEndian);
      else
        SetEndian4T(out, static_cast<uint32_t>(a), bigEndian);
    }
    out += size;
  }
  *outData = block;
  *outLength = static_cast<int32_t>(count * size);
  return kMDNoErr;
}

// Checks the namespace, the name and the type, then builds the new data and text before it touches
// the item, so an error status returned from here leaves the old value in place.
static int SetMDPropBody(_t_MetadataItem* item, const char* ns, const char* name, const char* type,
                         const char* value) {
  if (item == nullptr)
    return kMDBadArgument;
  const MDNameSpaceTag* map = LookupMDNs(ns, MDNameSpaceTagMap);
  if (map == nullptr)
    return kMDBadArgument;
  const MDTagDescriptor* row = LookupMDName(name, map->table);
  if (row == nullptr)
    return kMDBadArgument;
  const uint16_t code = LookupMDType(type, MDTypeName);
  if (code == 0xFFFF)
    return kMDBadArgument;
  int32_t length;
  uint8_t* data;
  // The value is encoded in the byte order the item is flagged with, so kMDBigEndian must be set
  // before this call. That is why AddMDProp gives new items the flag of their container.
  const int bigEndian = (item->flags & kMDBigEndian) ? 1 : 0;
  const int status =
      ValueEncode(value, code, bigEndian, &length, &data, std::strcmp(ns, "iptc") != 0);
  if (status == kMDNoMemory)
    return kMDNoMemory;
  if (status != kMDNoErr)
    return kMDBadArgument;
  char* text = CopyOf(value != nullptr ? value : "");
  if (text == nullptr) {
    MDBasicFree(data);
    return kMDNoMemory;
  }
  // The new data and text are already complete copies at this point, so value may be the item's
  // own old text.
  FreeOwned(item, kMDOwnsNamespace | kMDOwnsName | kMDOwnsTypeName | kMDOwnsText | kMDOwnsData |
                      kMDOwnsResName);
  // The namespace and name are stored as passed, without a copy and without ownership. They must
  // outlive the item; string literals and table entries do.
  item->ns = ns;
  item->name = name;
  item->typeName = MDTypeName[code];
  item->label = row->label;
  item->text = text;
  item->tag = row->tag;
  item->type = code;
  item->length = length;
  item->data = data;
  item->resNameLength = 0;
  item->resName = nullptr;
  item->flags |= kMDOwnsText | kMDOwnsData | kMDModified;
  return kMDNoErr;
}

int SetMDProp(_t_MetadataItem* item, const char* ns, const char* name, const char* type,
              const char* value) {
  return ZQGuard([&] { return SetMDPropBody(item, ns, name, type, value); },
                 [](int32_t, const char*) { return static_cast<int>(kMDRaised); });
}

// Replaces the value with raw bytes and leaves name, tag and type alone. On success the item owns
// data and will release it with MDBasicFree, so the block must come from MDBasicMalloc; with a
// null item it stays with the caller.
int SetMDPropUns(_t_MetadataItem* item, int32_t length, uint8_t* data) {
  if (item == nullptr)
    return kMDBadArgument;
  FreeOwned(item, kMDOwnsText | kMDOwnsData);
  item->flags &= ~(kMDOwnsNamespace | kMDOwnsName | kMDOwnsTypeName | kMDOwnsText | kMDOwnsData);
  item->text = MDEmptyText;
  item->length = length;
  item->data = data;
  item->flags |= kMDOwnsData | kMDModified;
  return kMDNoErr;
}

// Adding -----------------------------------------------------------------------------------

namespace {

// A JPEG's new first directory gets the tags that every reader of it requires:
// the resolution, from the JFIF segment's density where it gives one in
// inches or centimetres (72 dpi otherwise), and the chroma positioning.
void AddRequiredJpegIfd0Tags(_t_MetadataPool* pool, _t_MetadataItem* ifd) {
  uint32_t unit = 2, x = 72, y = 72;
  // The segment's item holds its length and identifier; its child the
  // version, the unit and the two densities.
  const _t_MetadataItem* jfif = nullptr;
  for (const _t_MetadataItem* m = pool->root->child; m != nullptr && jfif == nullptr; m = m->next)
    if (!(m->flags & kMDDeleted) && m->tag == 0xFFE0 && m->data != nullptr && m->length >= 7 &&
        std::memcmp(m->data + 2, "JFIF\0", 5) == 0 && m->child != nullptr && m->child->data != nullptr &&
        m->child->length >= 7)
      jfif = m->child;
  if (jfif != nullptr) {
    const uint8_t* d = jfif->data;
    const uint32_t units = d[2], dx = (uint32_t{d[3]} << 8) | d[4], dy = (uint32_t{d[5]} << 8) | d[6];
    // JFIF counts inches as 1 and centimetres as 2, while TIFF uses 2 and 3. A child holding 01 02
    // 01 01 2C 01 2C (hex) has unit 1 and densities 0x012C, which yields "300/1" twice and unit 2.
    // A unit of 0 gives only an aspect ratio, so the defaults stay.
    if ((units == 1 || units == 2) && dx != 0 && dy != 0) {
      unit = units == 1 ? 2 : 3;
      x = dx;
      y = dy;
    }
  }
  char xText[24], yText[24], unitText[8];
  std::snprintf(xText, sizeof xText, "%u/1", x);
  std::snprintf(yText, sizeof yText, "%u/1", y);
  std::snprintf(unitText, sizeof unitText, "%u", unit);
  const struct {
    const char* name;
    const char* type;
    const char* value;
  } kTags[] = {{"XResolution", "ratl", xText},
               {"YResolution", "ratl", yText},
               {"ResolutionUnit", "short", unitText},
               {"YCbCrPositioning", "short", "1"}};
  // Names and types are literals, so the pointers SetMDProp stores stay valid after this function
  // returns. The values sit in local buffers, which works because SetMDProp copies them.
  for (const auto& t : kTags) {
    _t_MetadataItem* item = MDPoolNewItem();
    if (item == nullptr)
      return;
    // Set before SetMDProp, which encodes the value in this byte order.
    item->flags = ifd->flags & kMDBigEndian;
    if (SetMDProp(item, "tiff", t.name, t.type, t.value) != kMDNoErr) {
      FreeItem(item);
      continue;
    }
    // Each tag goes in front of the previous one, so the directory ends up in the reverse order of
    // kTags.
    item->next = ifd->child;
    ifd->child = item;
  }
}

} // namespace

// Where a write looks for the items of NS: in a JPEG, the EXIF segment
// holds the TIFF, EXIF, GPS and Interop directories (another segment may
// hold a TIFF structure of its own, a scanner's for one); null when there
// is none yet.
static _t_MetadataItem* WriteScope(_t_MetadataPool* pool, const char* ns) {
  // Outside a JPEG, or for other namespaces, the whole tree is the scope.
  if (pool->root == nullptr || !MDPoolSame(pool->root->ns, "jpegh") || ns == nullptr ||
      !(MDPoolSame(ns, "tiff") || MDPoolSame(ns, "exif") || MDPoolSame(ns, "gps") || MDPoolSame(ns, "interop")))
    return pool->root;
  // The segment data starts with two length bytes, so the identifier is compared from offset 2.
  // The marker's child list is returned, which confines the search to this segment.
  for (_t_MetadataItem* m = pool->root->child; m != nullptr; m = m->next)
    if (!(m->flags & kMDDeleted) && m->tag == 0xFFE1 && m->data != nullptr && m->length > 6 &&
        std::memcmp(m->data + 2, "Exif", 4) == 0)
      return m->child;
  return nullptr;
}

int AddMDProp(_t_MetadataPool* pool, const char* ns, const char*, const char*, const char*,
              _t_MetadataItem** out) {
  *out = nullptr;
  _t_MetadataItem* found = nullptr;
  if (_t_MetadataItem* scope = WriteScope(pool, ns))
    GetMDMatch(scope, ns, nullptr, nullptr, nullptr, &found);
  if (found != nullptr) {
    // A list is linked one way, so inserting before found would need its predecessor. Instead its
    // contents move to a fresh item placed after it, and found itself is wiped and becomes the new
    // blank. The copied flags take ownership along, and the copied next keeps the rest of the list
    // attached.
    _t_MetadataItem* moved = MDPoolNewItem();
    if (moved == nullptr)
      return kMDNoMemory;
    *moved = *found;
    InitMetadataItem(found);
    found->flags = moved->flags & kMDBigEndian;
    found->next = moved;
    *out = found;
    return kMDNoErr;
  }
  // No live item of the namespace exists, so its container is looked up or built.
  // CreateMDNameSpace may come back here for the parent: in a bare JPEG, "iptc" needs a "vq" item,
  // which needs an APP13 marker, which is a "jpeg" item placed under the root.
  _t_MetadataItem* container = nullptr;
  int status = CreateMDNameSpace(pool, ns, &container);
  if (status != kMDNoErr)
    return status;
  container->flags |= kMDModified;
  // CreateMDNameSpace has succeeded, so the root is not null. The test for a child limits the
  // required tags to a directory that is still empty.
  if (std::strcmp(ns, "tiff") == 0 && MDPoolSame(pool->root->ns, "jpegh") && container->child == nullptr)
    AddRequiredJpegIfd0Tags(pool, container);
  _t_MetadataItem* item = MDPoolNewItem();
  if (item == nullptr)
    return kMDNoMemory;
  item->flags = container->flags & kMDBigEndian;
  item->next = container->child;
  container->child = item;
  // A new IPTC block starts with its RecordVersion, bytes 00 02, ahead of the blank item. Failing
  // to make it is not an error: the caller's item is in the tree already.
  if (std::strcmp(ns, "iptc") == 0) {
    _t_MetadataItem* version = MDPoolNewItem();
    if (version != nullptr) {
      version->flags = item->flags;
      if (SetMDProp(version, "iptc", "RecordVersion", "undef", "0 2") == kMDNoErr) {
        version->next = item;
        container->child = version;
      } else {
        FreeItem(version);
      }
    }
  }
  *out = item;
  return kMDNoErr;
}

static int PutMDPropBody(_t_MetadataPool* pool, const char* ns, const char* name, const char* type,
                         const char* value, int mode) {
  // Mode 1 adds without looking for an existing item, mode 2 only replaces, mode 3 replaces or
  // adds, and mode 4 adds only when nothing is there, leaving an existing value alone and
  // reporting success.
  if (mode < 1 || mode > 4)
    return kMDUnsupported;
  _t_MetadataItem* item = nullptr;
  if (mode != 1)
    if (_t_MetadataItem* scope = WriteScope(pool, ns))
      GetMDMatch(scope, ns, name, nullptr, nullptr, &item);
  bool added = false;
  if (item == nullptr) {
    if (mode == 2)
      return kMDNotFound;
    int status = AddMDProp(pool, ns, name, type, value, &item);
    if (status != kMDNoErr)
      return status;
    added = true;
  } else if (mode == 4) {
    return kMDNoErr;
  }
  if (name == nullptr)
    return kMDNoErr;
  int status = SetMDProp(item, ns, name, type, value);
  // An unnamed empty item left in the tree would be packed as a type-0 entry,
  // which ends its directory for the next reader.
  if (status != kMDNoErr && added)
    item->flags |= kMDDeleted;
  return status;
}

int PutMDProp(_t_MetadataPool* pool, const char* ns, const char* name, const char* type,
              const char* value, int mode) {
  return ZQGuard([&] { return PutMDPropBody(pool, ns, name, type, value, mode); },
                 [](int32_t, const char*) { return static_cast<int>(kMDRaised); });
}

int DeleteMDProp(_t_MetadataPool* pool, const char* ns, const char* name, const char* type,
                 const char* value) {
  return ZQGuard(
      [&] {
        _t_MetadataItem* item = nullptr;
        int status = GetMDMatch(pool->root, ns, name, type, value, &item);
        // Only the first match is marked. The item stays linked and keeps its memory until the
        // tree is destroyed, while searches and iterators pass over it and its children.
        if (status == kMDNoErr)
          item->flags |= kMDDeleted;
        return status;
      },
      [](int32_t, const char*) { return static_cast<int>(kMDRaised); });
}

void SwapMDProps(_t_MetadataItem* a, _t_MetadataItem* b) {
  // Ownership of the names travels with them.
  const uint32_t aOwns = a->flags & kMDOwnsName, bOwns = b->flags & kMDOwnsName;
  // Only name, label and tag trade places. Namespace, type, value and list position stay, so each
  // value ends up under the other's name.
  std::swap(a->name, b->name);
  std::swap(a->label, b->label);
  std::swap(a->tag, b->tag);
  a->flags = (a->flags & ~kMDOwnsName) | bOwns | kMDModified;
  b->flags = (b->flags & ~kMDOwnsName) | aOwns | kMDModified;
}

// The item takes ownership of data only if extraFlags carries kMDOwnsData; otherwise the caller
// must keep the bytes alive. data must not be the block the item already owns, because that one is
// freed first.
void PutMDItemPropUnsChar(_t_MetadataItem* item, uint8_t* data, int32_t length,
                          uint32_t extraFlags) {
  FreeOwned(item, kMDOwnsTypeName | kMDOwnsText | kMDOwnsData);
  item->type = kMDTypeUndef;
  item->typeName = MDTypeName[kMDTypeUndef];
  item->text = MDEmptyText;
  item->length = length;
  item->data = data;
  item->flags |= extraFlags | kMDModified;
}

void PutMDItemPropUnsInt(_t_MetadataItem* item, uint32_t value, uint32_t extraFlags) {
  FreeOwned(item, kMDOwnsText | kMDOwnsData);
  item->text = MDEmptyText;
  item->data = nullptr;
  item->length = 0;
  auto* block = static_cast<uint8_t*>(MDBasicMalloc(4));
  // extraFlags may carry kMDOwnsData, so the failure path below takes that bit off again and
  // leaves an item with no data and length 0.
  item->flags |= extraFlags | kMDModified;
  if (block == nullptr) {
    item->flags &= ~kMDOwnsData;
    return;
  }
  const int bigEndian = (item->flags & kMDBigEndian) ? 1 : 0;
  const auto signedValue = static_cast<int32_t>(value);
  // A short item stays short only if the value fits the signed 16-bit range. 300 is written as two
  // bytes, while 40000 exceeds 32767 and turns the item into a long of four bytes.
  if (item->type == kMDTypeShort && signedValue >= INT16_MIN && signedValue <= INT16_MAX) {
    SetEndian2T(block, value, bigEndian);
    item->length = 2;
  } else {
    if (item->flags & kMDOwnsTypeName)
      MDBasicFree(const_cast<char*>(item->typeName));
    item->flags &= ~kMDOwnsTypeName;
    item->type = kMDTypeLong;
    item->typeName = MDTypeName[kMDTypeLong];
    SetEndian4T(block, value, bigEndian);
    item->length = 4;
  }
  item->data = block;
  item->flags |= kMDOwnsData;
}

// Namespaces ----------------------------------------------------------------------------

namespace {

// A "tiffh" header item owning a little-endian header, with one "IFD" child.
int MakeTiffHeader(_t_MetadataItem** header, _t_MetadataItem** ifd) {
  auto* bytes = static_cast<uint8_t*>(MDBasicMalloc(8));
  _t_MetadataItem* h =
      CreateMetadataItem("tiffh", "IFDHeader", kMDOwnsData, 0, kMDTypeUndef, 8, bytes);
  // kMDLastVisible makes GetMDMatch and the text walk stop after this directory, so siblings
  // linked behind it are met only by the full property walk and by sibling searches.
  _t_MetadataItem* d =
      CreateMetadataItem("tiffh", "IFD", kMDLastVisible, 0, kMDTypeUndef, 0, nullptr);
  // The three blocks are released one by one with MDBasicFree. FreeItem on the header would free
  // bytes as well, since the header owns it, and it would then be released twice.
  if (bytes == nullptr || h == nullptr || d == nullptr) {
    MDBasicFree(bytes);
    MDBasicFree(h);
    MDBasicFree(d);
    return kMDNoMemory;
  }
  std::memcpy(bytes, kTiffLEHeader, 8);
  h->child = d;
  *header = h;
  *ifd = d;
  return kMDNoErr;
}

// Adds the parent property of a template row and fills it as an empty value.
int AddParent(_t_MetadataPool* pool, const MDNameSpaceCreate* row, const char* type,
              _t_MetadataItem** out) {
  _t_MetadataItem* item = nullptr;
  int status = AddMDProp(pool, row->parentNs, row->parentName, type, "", &item);
  if (status != kMDNoErr)
    return status;
  // The empty text leaves the parent with a zeroed block and length 0; the namespace's items are
  // hung below it as children.
  status = SetMDProp(item, row->parentNs, row->parentName, type, "");
  if (status != kMDNoErr) {
    item->flags |= kMDDeleted;
    return status;
  }
  *out = item;
  return kMDNoErr;
}

// A live parent property of a template row that holds no live item of the
// namespace (they were all deleted): it takes the new item, so that a tag or
// resource is never added a second time beside itself.
_t_MetadataItem* ExistingParent(_t_MetadataPool* pool, const MDNameSpaceCreate* row) {
  _t_MetadataItem* parent = nullptr;
  if (row->parentNs == nullptr || row->parentName == nullptr)
    return nullptr;
  // A marker item carries its identifier as text, so the search uses the marker name as the
  // property name and the identifier as the value. The resource segment is also accepted under its
  // older identifier.
  if (row->kind == 4) {
    GetMDMatch(pool->root, "jpeg", row->parentNs, nullptr, row->parentName, &parent);
    if (parent == nullptr && std::strcmp(row->parentName, kMDResourceJpegIdentifier) == 0)
      GetMDMatch(pool->root, "jpeg", row->parentNs, nullptr, kMDOldResourceJpegIdentifier, &parent);
  } else
    GetMDMatch(pool->root, row->parentNs, row->parentName, nullptr, nullptr, &parent);
  return parent;
}

int CreateFromRow(_t_MetadataPool* pool, const MDNameSpaceCreate* row,
                  _t_MetadataItem** container) {
  // These kinds put their items directly below the parent property, so an existing one can serve
  // as the container. A marker with padding is left out because its items belong in a directory
  // further down, under a TIFF header.
  if (row->kind == 3 || row->kind == 7 || row->kind == 9 || (row->kind == 4 && JpegMarkerPadding(row->parentName) == 0)) {
    if (_t_MetadataItem* parent = ExistingParent(pool, row)) {
      *container = parent;
      return kMDNoErr;
    }
  }
  switch (row->kind) {
  case 1:
  case 6:
    // Here the namespace's items are direct children of the root, and there is no way to make up a
    // missing root.
    if (pool->root == nullptr)
      return kMDUnsupported;
    *container = pool->root;
    return kMDNoErr;
  case 3:
  case 7: return AddParent(pool, row, "undef", container);
  case 9: {
    int status = AddParent(pool, row, "long", container);
    // The empty value was given 8 zero bytes and length 0. Raising the length to 4 turns it into
    // one long of value zero, so the pointer entry has a full-sized value.
    if (status == kMDNoErr)
      (*container)->length = 4;
    return status;
  }
  case 2: {
    // Reuse the first directory of an existing header; a fresh header
    // otherwise, with whatever stood at the root kept after it.
    _t_MetadataItem* root = pool->root;
    if (root != nullptr && MDPoolSame(root->ns, "tiffh")) {
      _t_MetadataItem* ifd = nullptr;
      if (GetMDSameOrNextMatch(root->child, "tiffh", "IFD", nullptr, nullptr, &ifd) == kMDNoErr) {
        *container = ifd;
        return kMDNoErr;
      }
    }
    _t_MetadataItem *header, *ifd;
    int status = MakeTiffHeader(&header, &ifd);
    if (status != kMDNoErr)
      return status;
    header->next = root;
    pool->root = header;
    *container = ifd;
    return kMDNoErr;
  }
  case 4: {
    // First the marker, then, for an identifier with padding, a TIFF header with its directory
    // below it. The directory becomes the container, not the marker.
    _t_MetadataItem* marker = nullptr;
    int status =
        CreateMDBareJpegMarker(pool, "jpeg", row->parentNs, "undef", row->parentName, &marker);
    if (status != kMDNoErr)
      return status;
    if (JpegMarkerPadding(row->parentName) == 0) {
      *container = marker;
      return kMDNoErr;
    }
    _t_MetadataItem *header, *ifd;
    status = MakeTiffHeader(&header, &ifd);
    if (status != kMDNoErr)
      return status;
    header->next = marker->child;
    marker->child = header;
    *container = ifd;
    return kMDNoErr;
  }
  case 8: {
    _t_MetadataItem* ifd = nullptr;
    // A live directory found by the search is reused; only without one is the parent property
    // added and a header placed at the front of its children.
    if (GetMDMatch(pool->root, "tiffh", "IFD", nullptr, nullptr, &ifd) == kMDNoErr) {
      *container = ifd;
      return kMDNoErr;
    }
    _t_MetadataItem* exif = nullptr;
    int status = AddParent(pool, row, "undef", &exif);
    if (status != kMDNoErr)
      return status;
    _t_MetadataItem* header;
    status = MakeTiffHeader(&header, &ifd);
    if (status != kMDNoErr)
      return status;
    header->next = exif->child;
    exif->child = header;
    *container = ifd;
    return kMDNoErr;
  }
  // Kind 5, the "jpegt" rows, ends here: the namespace is listed but cannot be created, which
  // gives kMDUnsupported, while a name absent from the table gives kMDBadArgument.
  default: return kMDUnsupported;
  }
}

} // namespace

int CreateMDNameSpace(_t_MetadataPool* pool, const char* ns, _t_MetadataItem** container) {
  *container = nullptr;
  // The root's namespace tells which sort of file the tree describes. An empty pool counts as
  // TIFF, so the first write into it can build a TIFF header.
  const MDNameSpaceCreate* table;
  _t_MetadataItem* root = pool->root;
  if (root == nullptr || MDPoolSame(root->ns, "tiffh"))
    table = MDNameSpaceCreateTiff;
  else if (MDPoolSame(root->ns, "jpegh"))
    table = MDNameSpaceCreateJpeg;
  else if (MDPoolSame(root->ns, "vqdh"))
    table = MDNameSpaceCreateVqd;
  else
    return kMDUnsupported;
  const MDNameSpaceCreate* row = LookupMDCreate(ns, table);
  if (row == nullptr)
    return kMDBadArgument;
  return CreateFromRow(pool, row, container);
}

int CreateMDBareJpegMarker(_t_MetadataPool* pool, const char*, const char* markerName, const char*,
                           const char* identifier, _t_MetadataItem** out) {
  *out = nullptr;
  _t_MetadataItem* item = nullptr;
  // Two steps, as with the other additions: AddMDProp links a blank item and SetMDProp names it.
  // Failures from here on mark the item deleted instead of unlinking it.
  int status = AddMDProp(pool, "jpeg", markerName, "undef", "", &item);
  if (status != kMDNoErr)
    return status;
  status = SetMDProp(item, "jpeg", markerName, "undef", "");
  if (status != kMDNoErr) {
    item->flags |= kMDDeleted;
    return status == kMDNoMemory ? kMDNoMemory : status;
  }
  const size_t idLength = std::strlen(identifier);
  // Two bytes for the segment length, the identifier, its closing zero and the padding. For "JFIF"
  // that is 2 + 4 + 1 = 7 plus whatever JpegMarkerPadding returns. Everything but the identifier
  // stays zero.
  const size_t size = 2 + idLength + 1 + static_cast<size_t>(JpegMarkerPadding(identifier));
  auto* block = static_cast<uint8_t*>(MDBasicMalloc(size));
  if (block == nullptr) {
    item->flags |= kMDDeleted;
    return kMDNoMemory;
  }
  std::memset(block, 0, size);
  std::memcpy(block + 2, identifier, idLength);
  // Swaps out the empty block SetMDProp made. kMDOwnsData is already set from that call, so the
  // new block is owned without touching the flags.
  MDBasicFree(item->data);
  item->data = block;
  item->length = static_cast<int32_t>(size);
  // The marker's text is its identifier, as for parsed markers.
  if (char* text = CopyOf(identifier)) {
    if (item->flags & kMDOwnsText)
      MDBasicFree(const_cast<char*>(item->text));
    item->text = text;
    item->flags |= kMDOwnsText;
  }
  *out = item;
  return kMDNoErr;
}

// Iteration -----------------------------------------------------------------------------

struct MDPropIter {
  // The iterator borrows the pool and its items. They must not be freed while it is in use.
  _t_MetadataPool* pool;
  int32_t depth;  // top of the stack, -1 at the end
  int32_t failed; // the tree is deeper than the stack
  _t_MetadataItem* stack[kIterDepth];
};

static MDPropIter* NewIter(_t_MetadataPool* pool) {
  auto* iter = static_cast<MDPropIter*>(MDBasicMalloc(sizeof(MDPropIter)));
  if (iter == nullptr)
    return nullptr;
  std::memset(iter, 0, sizeof *iter);
  iter->pool = pool;
  // The top of the stack is the next item to hand out, not the last one. An empty pool gives depth
  // -1 and a valid iterator that ends at once, whereas a null iterator means it could not be made.
  iter->stack[0] = MDPoolFirstLive(pool->root);
  iter->depth = iter->stack[0] != nullptr ? 0 : -1;
  return iter;
}

// Hands out the item on top and moves on before returning: to its first live child, else to the
// next live sibling of it or of the nearest ancestor that has one. Marking the returned item
// deleted therefore does not disturb the walk, but changes to the item already lined up are not
// noticed. textWalk makes the walk respect kMDNoDescend and kMDLastVisible.
static int IterStep(MDPropIter* iter, _t_MetadataItem** out, bool textWalk) {
  *out = nullptr;
  if (iter->failed)
    return kMDRaised;
  if (iter->depth < 0)
    return kMDIterEnd;
  _t_MetadataItem* item = iter->stack[iter->depth];
  *out = item;
  _t_MetadataItem* child =
      (textWalk && (item->flags & kMDNoDescend)) ? nullptr : MDPoolFirstLive(item->child);
  if (child != nullptr) {
    // The current item is still delivered with success; the next call reports kMDRaised. A walk
    // that is too deep thus ends in an error and not in kMDIterEnd.
    if (iter->depth + 1 >= kIterDepth) {
      iter->failed = 1;
      return kMDNoErr;
    }
    iter->stack[++iter->depth] = child;
    return kMDNoErr;
  }
  // Climbing up: a level with no further sibling is dropped and the search goes on from the
  // parent, which is still stored one level down. When the last level is dropped, depth becomes -1
  // and the next call ends the walk.
  while (iter->depth >= 0) {
    _t_MetadataItem* current = iter->stack[iter->depth];
    _t_MetadataItem* next =
        (textWalk && (current->flags & kMDLastVisible)) ? nullptr : MDPoolFirstLive(current->next);
    if (next != nullptr) {
      iter->stack[iter->depth] = next;
      break;
    }
    --iter->depth;
  }
  return kMDNoErr;
}

MDPropIter* InitMDPropIter(_t_MetadataPool* pool) {
  return ZQGuard([&] { return NewIter(pool); },
                 [](int32_t, const char*) -> MDPropIter* { return nullptr; });
}

int MDPropIterNext(MDPropIter* iter, _t_MetadataItem** out, int) {
  return ZQGuard([&] { return IterStep(iter, out, false); },
                 [](int32_t, const char*) { return static_cast<int>(kMDRaised); });
}

void DestroyMDPropIter(MDPropIter* iter) { MDBasicFree(iter); }

MDPropIter* InitMDTextIter(_t_MetadataPool* pool) { return InitMDPropIter(pool); }

int MDTextIterNext2(MDPropIter* iter, _t_MetadataItem** out) { return IterStep(iter, out, true); }

// Passes over what cannot be shown as text: items with children, binary ones, those with no name
// or a name starting with a blank, and those with empty text. MDTextIterNext2 delivers them all.
int MDTextIterNext(MDPropIter* iter, _t_MetadataItem** out) {
  return ZQGuard(
      [&] {
        for (;;) {
          int status = MDTextIterNext2(iter, out);
          if (status != kMDNoErr)
            return status;
          const _t_MetadataItem* item = *out;
          if (item->child == nullptr && !(item->flags & kMDBinary) && item->name != nullptr &&
              item->name[0] != ' ' && item->text != nullptr && item->text[0] != '\0')
            return static_cast<int>(kMDNoErr);
        }
      },
      [](int32_t, const char*) { return static_cast<int>(kMDRaised); });
}

void DestroyMDTextIter(MDPropIter* iter) { MDBasicFree(iter); }

// Sizes and summaries ---------------------------------------------------------------------

int MDCountList(const _t_MetadataItem* item) {
  // Counts one sibling list only; children are not included.
  int count = 0;
  for (; item != nullptr; item = item->next)
    if (!(item->flags & kMDDeleted))
      ++count;
  return count;
}

static bool DirtyBelow(_t_MetadataItem* item) {
  bool dirty = false;
  for (_t_MetadataItem* c = item->child; c != nullptr; c = c->next) {
    if (c->flags & kMDDeleted)
      continue;
    // The recursive call has to stand first. With the flag tested first, a modified child would
    // cut the test short and its own descendants would not be marked. For the same reason the loop
    // goes on after the first hit.
    if (DirtyBelow(c) || (c->flags & kMDModified))
      dirty = true;
  }
  if (dirty)
    item->flags |= kMDModified;
  return dirty;
}

// Passes the kMDModified mark up from changed items to their ancestors, the given item included.
// The item is returned whether or not anything had changed; null means it has no children to look
// at.
_t_MetadataItem* MDPropDirty(_t_MetadataItem* item) {
  if (item == nullptr || item->child == nullptr)
    return nullptr;
  DirtyBelow(item);
  return item;
}

const char* GetMDType(int code) { return code >= 0 && code <= 16 ? MDTypeName[code] : nullptr; }

int32_t GetPoolSize(_t_MetadataPool* pool) {
  MDPropIter* iter = InitMDPropIter(pool);
  if (iter == nullptr)
    return 0;
  // Summed in 64 bits and capped at INT32_MAX, so a large tree cannot wrap to a negative size.
  int64_t size = 0;
  _t_MetadataItem* item;
  while (MDPropIterNext(iter, &item, 0) == kMDNoErr)
    size += item->length;
  DestroyMDPropIter(iter);
  return static_cast<int32_t>(size > INT32_MAX ? INT32_MAX : size);
}

static bool AllBlank(const uint8_t* p, int64_t n) {
  for (int64_t i = 0; i < n; ++i)
    if (p[i] != 0 && p[i] != ' ')
      return false;
  return true;
}

// Hides leaf items whose text is missing or made up only of zeros and spaces. The extra flag
// kMDHiddenBlank sets them apart from items deleted on request, so MDShowHiddenBlanks can bring
// back just these.
void MDDeleteNullStrings(_t_MetadataPool* pool) {
  MDPropIter* iter = InitMDPropIter(pool);
  if (iter == nullptr)
    return;
  _t_MetadataItem* item;
  while (MDPropIterNext(iter, &item, 0) == kMDNoErr) {
    if (item->child != nullptr)
      continue;
    if (item->type == kMDTypeAscii) {
      if (item->data == nullptr || item->length <= 0 || AllBlank(item->data, item->length))
        item->flags |= kMDDeleted | kMDHiddenBlank;
    } else if (item->type == kMDTypeUndef && item->tag == 0x9286 && MDPoolSame(item->ns, "exif") &&
               MDPoolSame(item->name, "UserComment")) {
      // An Exif user comment starts with an 8-byte character code, so only the bytes after it
      // count as text. A length of 8 or less leaves none.
      if (item->data == nullptr || item->length <= 8 || AllBlank(item->data + 8, item->length - 8))
        item->flags |= kMDDeleted | kMDHiddenBlank;
    }
  }
  DestroyMDPropIter(iter);
}

// Shows or hides again the items MDDeleteNullStrings marked, in this list and below its live
// items. kMDHiddenBlank itself is kept, so the switch can be thrown repeatedly.
static void ShowHiddenBlanks(_t_MetadataItem* first, bool show) {
  for (_t_MetadataItem* item = first; item != nullptr; item = item->next) {
    if (item->child != nullptr && !(item->flags & kMDDeleted))
      ShowHiddenBlanks(item->child, show);
    if (!(item->flags & kMDHiddenBlank))
      continue;
    if (!show) {
      item->flags |= kMDDeleted;
      continue;
    }
    bool replaced = false;
    // A blank stays hidden if a live sibling has the same tag and namespace, since showing it
    // would give the directory that tag twice. Of two hidden blanks with the same tag, the first
    // is shown and then keeps the second one hidden.
    for (const _t_MetadataItem* other = first; other != nullptr && !replaced; other = other->next)
      replaced = other != item && !(other->flags & kMDDeleted) && other->tag == item->tag && MDPoolSame(other->ns, item->ns);
    if (!replaced)
      item->flags &= ~kMDDeleted;
  }
}

void MDShowHiddenBlanks(_t_MetadataPool* pool, bool show) {
  if (pool != nullptr)
    ShowHiddenBlanks(pool->root, show);
}

int32_t MDGetOrientation(_t_MetadataPool* pool) {
  _t_MetadataItem* item = nullptr;
  if (GetMDProp(pool, "tiff", "Orientation", nullptr, nullptr, &item) != kMDNoErr)
    return kMDRotNone;
  const int32_t value = GetIFDInt(item);
  // The tag counts from 1 and the table from 0: orientation 6 reads entry 5 and returns 1. A value
  // outside 1 to 8 is treated like a missing tag.
  return value >= 1 && value <= 8 ? OrientToDCTRot[value - 1] : kMDRotNone;
}

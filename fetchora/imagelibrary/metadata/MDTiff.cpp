// Metadata library: TIFF headers, directory chains, entries and makers' notes.
#include <cstring>
#include <initializer_list>

#include "fetchora/imagelibrary/metadata/MDDecode.h"
#include "fetchora/imagelibrary/metadata/MDParse.h"
#include "fetchora/imagelibrary/metadata/MDReaders.h"
#include "fetchora/imagelibrary/metadata/MDStream.h"

namespace {

// Caps the chain in IFDList, so a long run of linked directories ends after eight.
constexpr int kMaxDirectories = 8;
// Checked before a directory's size is computed, so the largest read for one directory is 12 *
// 1000 + 6 = 12006 bytes.
constexpr int kMaxEntries = 1000;
// 256 MiB. Lengths up to this fit an int32_t, which the item lengths in IfdParseIt depend on.
constexpr uint64_t kMaxValueBytes = 0x10000000;

// Types from 18 up have size 0. A caller then gets a byte count of 0 whatever the entry's count
// is, so the value is treated as lying inside the entry.
int ByteSize(uint32_t type) { return type < 18 ? MDTypeByteSize[type] : 0; }

// A 32-bit file offset of a 64-bit sum, or false when it does not fit.
bool Offset32(uint64_t value, uint32_t* out) {
  if (value > 0xFFFFFFFFu)
    return false;
  *out = static_cast<uint32_t>(value);
  return true;
}

} // namespace

// Reads the 8-byte header (order mark, the number 42, offset of the first directory) and hangs the
// directory chain below a header item. The order found is left in context->byteOrder on return, so
// a caller that goes on in another order has to save it first, as Maker3ParseIt does.
_t_MetadataItem* TiffParseIt(MDFileCache* cache, MDParseBounds bounds, MDParseContext* context,
                             const MDNameSpace* ns) {
  if (!MDBoundsValid(bounds))
    return nullptr;
  uint8_t* h = PointerToFileCache(cache, bounds.start, 8);
  if (h == nullptr)
    return nullptr;
  int order;
  if (h[0] == 'M' && h[1] == 'M')
    order = 1;
  else if (h[0] == 'I' && h[1] == 'I')
    order = 0;
  else
    return nullptr;
  // The number is tested first, so bytes that are no TIFF header are not recorded as visited.
  if (Endian2P(h + 2, order) != 42 || !MDFirstVisit(context, 2, bounds.start))
    return nullptr;
  context->byteOrder = order;
  _t_MetadataItem* header = CreateMetadataItem(
      "tiffh", "IFDHeader", order ? uint32_t{kMDBigEndian} : 0u, 0, kMDTypeUndef, 8, h);
  if (header == nullptr)
    return nullptr;
  MDParseBounds sub = bounds;
  // Offsets in a TIFF structure count from its header, so the base moves there while minimum and
  // maximum stay. With a header at 12 and a first offset of 8, the directory is read at 20.
  sub.base = sub.start = bounds.start;
  ++context->level;
  header->child = IFDList(Endian4P(h + 4, order), cache, sub, context, ns);
  --context->level;
  return header;
}

// Follows the chain of directories from an offset relative to bounds.base and returns them as a
// list of sibling items. A bad link ends the chain and keeps what was read before it; the result
// is null when the first position is already unusable. The caller must have set
// context->byteOrder.
_t_MetadataItem* IFDList(uint32_t offset, MDFileCache* cache, MDParseBounds bounds,
                         MDParseContext* context, const MDNameSpace* ns) {
  _t_MetadataItem* first = nullptr;
  _t_MetadataItem** link = &first;
  const int order = context->byteOrder;
  for (int k = 0; k < kMaxDirectories; ++k) {
    // Summed in 64 bits, so a large offset cannot wrap round to a position inside the bounds.
    const uint64_t position = uint64_t{bounds.base} + offset;
    // IfdParseIt records each directory it accepts under the same number 3, so a chain that links
    // back to an earlier directory stops here.
    if (position < bounds.minimum || position >= bounds.maximum ||
        MDWasVisited(context, 3, position))
      break;
    uint8_t* countField = PointerToFileCache(cache, static_cast<int64_t>(position), 2);
    _t_MetadataItem* dir =
        CreateMetadataItem("tiffh", "IFD", kMDLastVisible | (order ? uint32_t{kMDBigEndian} : 0u),
                           0, kMDTypeUndef, 0, nullptr);
    if (dir == nullptr)
      break;
    *link = dir;
    link = &dir->next;
    // The item is already linked at this point, so an unreadable or implausible directory stays in
    // the list as an empty IFD with no data and length 0.
    if (countField == nullptr)
      break;
    const uint32_t n = Endian2P(countField, order);
    if (n == 0 || n > kMaxEntries)
      break;
    // Two bytes of count, 12 for each entry and four for the next offset: 42 bytes for three
    // entries.
    const int64_t size = 12 * int64_t{n} + 6;
    uint8_t* directory = PointerToFileCache(cache, static_cast<int64_t>(position), size);
    if (directory == nullptr)
      break;
    dir->length = static_cast<int32_t>(size);
    dir->data = directory;
    // The next offset follows the last entry; with three entries it is at byte 38 of 42. It is
    // fetched before the entries are parsed.
    const uint32_t next = Endian4P(directory + 2 + 12 * n, order);
    MDParseBounds sub = bounds;
    sub.start = static_cast<uint32_t>(position);
    // The end covers the directory alone, which is what IfdParseIt measures its size against.
    // Values lying elsewhere are tested against minimum and maximum, which are unchanged.
    if (!Offset32(position + size, &sub.end))
      break;
    ++context->level;
    dir->child = IfdParseIt(cache, sub, context, ns);
    --context->level;
    // Zero is the regular end of a chain; offsets in the topmost range are treated as an end too.
    if (next == 0 || next >= 0xF0000000u)
      break;
    offset = next;
  }
  return first;
}

namespace {

// A null name counts as not standard.
bool StandardDirectory(const char* ns) {
  for (const char* name : {"tiff", "exif", "gps", "interop"})
    if (ns != nullptr && std::strcmp(ns, name) == 0)
      return true;
  return false;
}

} // namespace

// Turns the directory at bounds.start into a list of items, one for each entry it can use, and
// descends into entries whose table row names a sub-structure. An entry that cannot be read ends
// the loop, but the items before it are still returned.
_t_MetadataItem* IfdParseIt(MDFileCache* cache, MDParseBounds bounds, MDParseContext* context,
                            const MDNameSpace* ns) {
  // Sub-structures come back here through MDSubParse, so the level limit bounds the recursion on
  // deeply nested input.
  if (!MDBoundsValid(bounds) || context->level > kMDMaxParseLevel + 3)
    return nullptr;
  const int order = context->byteOrder;
  uint8_t* countField = PointerToFileCache(cache, bounds.start, 2);
  if (countField == nullptr)
    return nullptr;
  const uint32_t n = Endian2P(countField, order);
  if (n < 1 || n > kMaxEntries)
    return nullptr;
  const uint64_t size = 12 * uint64_t{n} + 6;
  // The directory must fit both its own range and the overall maximum. The subtraction relies on
  // the bounds check above, and the second sum is done in 64 bits.
  if (size > uint64_t{bounds.end} - bounds.start || uint64_t{bounds.start} + size > bounds.maximum)
    return nullptr;
  uint8_t* directory = PointerToFileCache(cache, bounds.start, static_cast<int64_t>(size));
  // The visit is recorded last, after the bytes were obtained, so a directory that failed an
  // earlier test is not marked as read.
  if (directory == nullptr || !MDFirstVisit(context, 3, bounds.start))
    return nullptr;

  _t_MetadataItem* first = nullptr;
  _t_MetadataItem** link = &first;
  for (uint32_t k = 0; k < n; ++k) {
    // An entry holds the tag at 0, the type at 2, the count at 4 and the value or its offset at 8.
    uint8_t* entry = directory + 2 + 12 * k;
    const auto tag = static_cast<uint16_t>(Endian2P(entry, order));
    const uint32_t type = Endian2P(entry + 2, order);
    const uint32_t count = Endian4P(entry + 4, order);
    // An unknown type is taken as a sign that the entries are no longer meaningful, so the rest of
    // the directory is dropped.
    if (type == 0 || type > 13)
      break;
    // The product needs 64 bits: a count near 0xFFFFFFFF times 8 would wrap in 32 and pass the
    // size test below as a small value.
    const uint64_t bytes = uint64_t{count} * ByteSize(type);
    const uint32_t value = Endian4P(entry + 8, order);
    const uint32_t flags = order ? uint32_t{kMDBigEndian} : 0u;
    if (bytes > kMaxValueBytes) {
      // Kept as a placeholder: its tag, type and length, nothing else.
      _t_MetadataItem* item =
          CreateMetadataItem(ns->name, MDEmptyText, flags, tag, static_cast<uint16_t>(type),
                             bytes > INT32_MAX ? INT32_MAX : static_cast<int32_t>(bytes), nullptr);
      if (item == nullptr)
        break;
      *link = item;
      link = &item->next;
      continue;
    }
    // A value of a standard directory outside the structure's bytes (the
    // segment a JPEG holds it in) is not the camera's: no reader takes it,
    // and the writer carries the entry as it stands. A maker's note may
    // reach behind its segment (a preview behind the picture).
    // (A value behind the file's end still ends the directory's reading.)
    if (bytes > 4 && StandardDirectory(ns->name) && uint64_t{bounds.base} + value + bytes <= uint64_t(cache->size) &&
        (uint64_t{bounds.base} + value < bounds.minimum || uint64_t{bounds.base} + value + bytes > bounds.maximum))
      continue;
    // Up to four bytes are stored in the entry itself, more are stored at an offset from the base.
    // Two shorts (4 bytes) are read at entry + 8, three shorts (6 bytes) at base + value.
    uint8_t* data =
        bytes <= 4 ? entry + 8
                   : PointerToFileCache(cache, static_cast<int64_t>(uint64_t{bounds.base} + value),
                                        static_cast<int64_t>(bytes));
    if (data == nullptr)
      break;
    _t_MetadataItem* item =
        CreateMetadataItem(ns->name, nullptr, flags, tag, static_cast<uint16_t>(type),
                           static_cast<int32_t>(bytes), data);
    if (item == nullptr)
      break;
    const MDTagDescriptor* row = LookupMDTag(tag, ns->table);
    // The item is not linked until decoding succeeds, so it can be destroyed here without leaving
    // a dangling pointer in the list.
    if (!MDNameAndDecode(context, item, row, " %04x")) {
      MDDestroyMetadataTree(item);
      break;
    }
    *link = item;
    link = &item->next;
    if (row != nullptr && row->sub != nullptr) {
      MDParseBounds sub = bounds;
      const uint64_t start = uint64_t{bounds.base} + value;
      // A value over four bytes is itself the sub-structure and limits it. A shorter one is a
      // pointer, and the length of its target is unknown, so the range runs to the maximum: a
      // single long of 200 starts the sub-parse at base + 200.
      const uint64_t end = bytes > 4 ? start + bytes : bounds.maximum;
      if (Offset32(start, &sub.start) && Offset32(end, &sub.end)) {
        item->child = MDSubParse(cache, sub, context, row->sub, item);
      }
      // A pointer that led to no items is marked deleted, while the entry itself stays in the
      // list.
      if (item->child == nullptr && row->type == kMDTypeOffset)
        item->flags |= kMDDeleted;
    }
  }
  return first;
}

// Makers' notes -------------------------------------------------------------------------------

_t_MetadataItem* Maker1ParseIt(MDFileCache* cache, MDParseBounds bounds, MDParseContext* context,
                               const MDNameSpace* ns) {
  if (!MDBoundsValid(bounds))
    return nullptr;
  // Option 0 selects the note's parser by camera make, any other option by model. Both come from
  // the context, so they have to be filled in before the note is reached. A camera without a row
  // gives null.
  const char* key = ns->option == 0 ? context->cameraMake : context->cameraModel;
  const MDTagDescriptor* row = LookupMDName(key, ns->table);
  if (row == nullptr || row->sub == nullptr)
    return nullptr;
  return ParseIt(cache, bounds, context, row->sub);
}

// Judges whether the bytes could be a directory in the given order, without a cache or any bounds.
// The minimum of 14 is the count plus one entry.
int PlausibleIFD(const uint8_t* bytes, int64_t available, int bigEndian) {
  if (available < 14)
    return 0;
  const uint32_t n = Endian2P(bytes, bigEndian);
  // Requiring room for all n entries here keeps the loop inside the available bytes: two entries
  // need 26.
  if (n < 2 || n > 255 || 12 * int64_t{n} + 2 > available)
    return 0;
  for (uint32_t k = 0; k < n; ++k) {
    const uint8_t* e = bytes + 2 + 12 * k;
    const uint32_t type = Endian2P(e + 2, bigEndian);
    if (type < 1 || type > 14 || Endian4P(e + 4, bigEndian) >= 65536)
      return 0;
  }
  return 1;
}

// The minimum of 22 is the 8-byte header plus the 14 bytes PlausibleIFD asks for.
int PlausibleTIFF(const uint8_t* bytes, int64_t available) {
  if (available < 22)
    return 0;
  int order;
  if (std::memcmp(bytes, "II\x2A\x00", 4) == 0)
    order = 0;
  else if (std::memcmp(bytes, "MM\x00\x2A", 4) == 0)
    order = 1;
  else
    return 0;
  const uint32_t offset = Endian4P(bytes + 4, order);
  // Directories start at even offsets. The sum is made in 64 bits, so a huge offset fails the test
  // instead of wrapping.
  if ((offset & 1) || int64_t{offset} + 14 > available)
    return 0;
  return PlausibleIFD(bytes + offset, available - offset, order);
}

// Looks for the start of the directory data within the first 24 bytes of a note. Flag 0x40 means a
// complete TIFF header, 0x80 a bare directory with its byte order in bit 0. When nothing fits,
// both outputs keep their values, which Maker3ParseIt recognises by a header length still at 255.
void MakerIFDHeuristic(const uint8_t* note, int64_t length, int* headerLength, int* flags) {
  // All positions are tried for a TIFF header before any is tried for a bare directory. Otherwise
  // a note with its header at 10 and directory at 18 could be taken for a bare directory at 18,
  // and the base of its offsets would be lost.
  for (int i = 0; i < 24 && i < length; ++i) {
    if (PlausibleTIFF(note + i, length - i)) {
      *headerLength = i;
      *flags = 0x40;
      return;
    }
  }
  for (int j = 0; j < 24 && j < length; ++j) {
    if (PlausibleIFD(note + j, length - j, 0)) {
      *headerLength = j;
      *flags = 0x80;
      return;
    }
    if (PlausibleIFD(note + j, length - j, 1)) {
      *headerLength = j;
      *flags = 0x81;
      return;
    }
  }
}

// Finds the lowest offset among values stored outside their entries, which is where the
// directory's data area begins. Without such values the result is 0xFFFFFFFF.
uint32_t ScanMinIfdOffset(const uint8_t* entries, int count, int bigEndian) {
  uint32_t least = 0xFFFFFFFFu;
  for (int k = 0; k < count; ++k) {
    const uint8_t* e = entries + 12 * k;
    const uint64_t bytes =
        uint64_t{Endian4P(e + 4, bigEndian)} * ByteSize(Endian2P(e + 2, bigEndian));
    const uint32_t value = Endian4P(e + 8, bigEndian);
    if (bytes > 4 && value < least)
      least = value;
  }
  return least;
}

// Returns how many bytes are printable or zero, provided that a zero exists and nothing but zeros
// follows it. "Nikon" with its terminator gives 6; "AB", zero, "C" gives 0.
int CountAscii(const uint8_t* bytes, int count) {
  int printable = 0, zero = -1;
  for (int i = 0; i < count; ++i) {
    if (bytes[i] == 0 && zero < 0)
      zero = i;
    if (zero >= 0 && bytes[i] != 0)
      return 0;
    if (bytes[i] == 0 || (bytes[i] >= 0x20 && bytes[i] <= 0x7E))
      ++printable;
  }
  return zero >= 0 ? printable : 0;
}

// Scores how well the values fit their types when read with their offsets moved by shift.
// CheckIFDOffsets compares the scores of two shifts, so the number has no meaning on its own.
// Values inside their entries are skipped because a shift does not move them.
int CalculateGoodness(MDFileCache* cache, MDParseBounds bounds, MDParseContext* context,
                      const uint8_t* entries, int count, uint32_t shift) {
  const int order = context->byteOrder;
  int goodness = 0;
  for (int k = 0; k < count; ++k) {
    const uint8_t* e = entries + 12 * k;
    const uint32_t type = Endian2P(e + 2, order);
    const uint32_t n = Endian4P(e + 4, order);
    const int size = ByteSize(type);
    const uint64_t bytes = uint64_t{n} * size;
    if (size == 0 || bytes <= 4 || bytes > kMaxValueBytes)
      continue;
    // Wraps in 32 bits by intent: a shift to lower positions arrives as a large unsigned number.
    const uint32_t at = shift + bounds.base + Endian4P(e + 8, order);
    const uint8_t* v = PointerToFileCache(cache, at, static_cast<int64_t>(bytes));
    if (v == nullptr)
      continue;
    int64_t l = 0;
    switch (type) {
    case kMDTypeByte:
    case kMDTypeSByte:
      for (uint32_t i = 0; i < n; ++i)
        l += v[i] < 16;
      break;
    case kMDTypeAscii: l = CountAscii(v, static_cast<int>(n)); break;
    case kMDTypeShort:
    case kMDTypeSShort:
      for (uint32_t i = 0; i < n; ++i)
        l += Endian2P(v + 2 * i, order) < 256;
      break;
    case kMDTypeLong:
    case kMDTypeSLong:
    case kMDTypeRational:
    case kMDTypeSRational:
      // The step is the full value size, so of a rational just the numerator is looked at.
      for (uint32_t i = 0; i < n; ++i)
        l += Endian4P(v + static_cast<uint64_t>(i) * size, order) < 65536;
      break;
    case kMDTypeUndef:
      for (uint32_t i = 0; i < n; ++i)
        l += v[i] < 127;
      break;
    default: break;
    }
    // Small numbers are the expected case. Shorts 1, 2, 300 and 4 have three below 256 out of
    // four, which adds 2; four out of four would add 3.
    if (l == n)
      goodness += 3;
    else if (l + 1 == n)
      goodness += 2;
    else if (l >= n / 2)
      goodness += 1;
  }
  return goodness;
}

// Finds out whether a note's offsets count from another point than bounds.base, and returns how
// far the base has to move, or 0. Example: a directory of 10 entries at offset 500 ends at 626; if
// its lowest stored offset is 134, the candidate shift is 626 - 134 = 492.
uint32_t CheckIFDOffsets(MDFileCache* cache, MDParseBounds bounds, MDParseContext* context,
                         uint32_t offset) {
  const uint32_t position = bounds.base + offset;
  if (position < bounds.minimum || position >= bounds.maximum)
    return 0;
  const uint8_t* countField = PointerToFileCache(cache, position, 2);
  if (countField == nullptr)
    return 0;
  const uint32_t n = Endian2P(countField, context->byteOrder);
  if (n < 1 || n > kMaxEntries)
    return 0;
  const uint8_t* directory = PointerToFileCache(cache, position, 12 * int64_t{n} + 6);
  if (directory == nullptr)
    return 0;
  // The distance by which the data would move if it started right after the
  // directory, in 32-bit arithmetic; every read it leads to is checked again.
  const uint32_t shift = offset + 12 * n + 6 -
                         ScanMinIfdOffset(directory + 2, static_cast<int>(n), context->byteOrder);
  // The moved reading must score strictly better, so a tie keeps the offsets as stored. Without
  // outside values both scores are 0 and the result is 0.
  if (shift != 0 &&
      CalculateGoodness(cache, bounds, context, directory + 2, static_cast<int>(n), shift) >
          CalculateGoodness(cache, bounds, context, directory + 2, static_cast<int>(n), 0))
    return shift;
  return 0;
}

// Parses a maker's note that consists of a private header followed by directories. The namespace
// option gives the header length in its low byte and the layout flags in the next; a length of 255
// asks for MakerIFDHeuristic.
_t_MetadataItem* Maker3ParseIt(MDFileCache* cache, MDParseBounds bounds, MDParseContext* context,
                               const MDNameSpace* ns) {
  if (!MDBoundsValid(bounds))
    return nullptr;
  int headerLength = ns->option & 0xFF;
  int flags = ns->option >> 8 & 0xFF;
  const uint32_t noteLength = bounds.end - bounds.start;
  uint8_t* note = PointerToFileCache(cache, bounds.start, noteLength);
  if (note == nullptr)
    return nullptr;
  if (headerLength == 255)
    MakerIFDHeuristic(note, noteLength, &headerLength, &flags);
  // The heuristic finds lengths up to 23, so 255 here means that it found nothing.
  if (headerLength == 255 || !MDFirstVisit(context, 8, bounds.start))
    return nullptr;
  // The note may have its own byte order. The enclosing directory goes on decoding with the same
  // context afterwards, so the order has to be put back before returning.
  const int savedOrder = context->byteOrder;
  _t_MetadataItem* header =
      CreateMetadataItem("makerh", "MakerNoteHeader", savedOrder ? uint32_t{kMDBigEndian} : 0u, 0,
                         kMDTypeUndef, headerLength, note);
  if (header == nullptr)
    return nullptr;
  ++context->level;
  if (flags & 0x40) {
    MDParseBounds sub = bounds;
    // An embedded TIFF counts its offsets from its own header; the test also rejects a header
    // length reaching past the note.
    if (Offset32(uint64_t{bounds.start} + headerLength, &sub.start) && sub.start <= sub.end) {
      sub.base = sub.start;
      header->child = TiffParseIt(cache, sub, context, ns);
    }
  } else {
    // Without flag 0x80 the note is read in the order of the enclosing structure.
    if (flags & 0x80)
      context->byteOrder = flags & 1;
    const uint32_t offset = bounds.start + static_cast<uint32_t>(headerLength) - bounds.base;
    const uint32_t shift = CheckIFDOffsets(cache, bounds, context, offset);
    MDParseBounds sub = bounds;
    sub.base = bounds.base + shift;
    // The shift is added to the base and taken off the offset, so the directory stays in place and
    // just its values move. With base 12, offset 500 and shift 492, the list starts at 504 + 8 =
    // 512, as before.
    header->child = IFDList(offset - shift, cache, sub, context, ns);
  }
  --context->level;
  context->byteOrder = savedOrder;
  return header;
}

// File entry -----------------------------------------------------------------------------------

int MDGetTiffMetadata(_t_ZQStmRec* stream, _t_MetadataPool* pool, int32_t fileSize) {
  MDParseContext context;
  InitMDParseContext(&context);
  context.pool = pool;
  // A negative size is treated as an empty file.
  const uint32_t size = fileSize > 0 ? static_cast<uint32_t>(fileSize) : 0;
  const MDParseBounds bounds = {0, 0, 0, size, size};
  // Releases what the pool held from an earlier file before the new cache and tree are stored in
  // it.
  MDDestroyMetadata(pool);
  pool->cache = CreateFileCache(stream, static_cast<int32_t>(size));
  if (pool->cache == nullptr)
    return kMDNoMemory;
  pool->root = ParseIt(pool->cache, bounds, &context, &MDTIFFFileNameSpace);

  // Gives null for an absent tag, which the code below turns into a default or leaves the pool's
  // field alone.
  auto find = [pool](const char* name) {
    _t_MetadataItem* item = nullptr;
    GetMDMatch(pool->root, "tiff", name, nullptr, nullptr, &item);
    return item;
  };
  if (_t_MetadataItem* w = find("ImageWidth"))
    pool->width = GetIFDInt(w);
  if (_t_MetadataItem* h = find("ImageLength"))
    pool->height = GetIFDInt(h);
  _t_MetadataItem* spp = find("SamplesPerPixel");
  // The TIFF defaults apply to absent tags: one sample per pixel and, below, one bit per sample.
  pool->channels = spp != nullptr ? GetIFDInt(spp) : 1;
  _t_MetadataItem* bps = find("BitsPerSample");
  pool->bitsPerChannel = bps != nullptr ? GetIFDInt(bps) : 1;
  if (_t_MetadataItem* pi = find("PhotometricInterpretation")) {
    switch (GetIFDInt(pi)) {
    case 0: pool->colorMode = kMDColorWhiteIsZero; break;
    case 1: pool->colorMode = kMDColorBlackIsZero; break;
    case 2: pool->colorMode = kMDColorRGB; break;
    case 3: pool->colorMode = kMDColorIndexed; break;
    case 4: pool->colorMode = kMDColorMask; break;
    case 5: pool->colorMode = kMDColorCMYK; break;
    case 6: pool->colorMode = kMDColorYCbCr; break;
    case 8: pool->colorMode = kMDColorLab; break;
    case 9: pool->colorMode = kMDColorICCLab; break;
    case 32803: pool->colorMode = kMDColorCFA; break;
    default: pool->colorMode = kMDColorUnknown; break;
    }
  }
  _t_MetadataItem* compression = find("Compression");
  // An absent tag counts as 1, no compression.
  const int32_t scheme = compression != nullptr ? GetIFDInt(compression) : 1;
  switch (scheme) {
  case 1: pool->compression = kMDCompressNone; break;
  case 2: pool->compression = kMDCompressCCITTHuffman; break;
  case 3: pool->compression = kMDCompressCCITT3; break;
  case 4: pool->compression = kMDCompressCCITT4; break;
  case 5: pool->compression = kMDCompressLZW; break;
  case 32773: pool->compression = kMDCompressRLE; break;
  case 6: {
    // Stays 1 when the quantisation table is absent or unreadable. Otherwise the quality is
    // estimated from the first and last of the table's 64 bytes, found at the tag's first offset.
    pool->compression = 1;
    _t_MetadataItem* tables = find("JPEGQTables");
    if (tables != nullptr && tables->length >= 4) {
      const uint8_t* q =
          PointerToFileCache(pool->cache, static_cast<uint32_t>(GetIFDInt(tables)), 64);
      if (q != nullptr)
        pool->compression = GetEstimateFromQuant(q[0], q[63]);
    }
    break;
  }
  default: pool->compression = 0; break;
  }
  // Success does not mean that directories were found: the root is not tested, and a failed cache
  // is the one error reported.
  return kMDNoErr;
}

// Metadata library: packers and the JPEG, TIFF and document file writers.
#include "fetchora/imagelibrary/metadata/MDPack.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "fetchora/imagelibrary/metadata/MDFileType.h"
#include "fetchora/imagelibrary/metadata/MDLibrary.h"
#include "fetchora/imagelibrary/metadata/MDParse.h"
#include "fetchora/imagelibrary/metadata/MDStream.h"
#include "fetchora/support/ZQExceptions.h"
#include "fetchora/support/ZQStream.h"

namespace {

bool MDPackSame(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }
bool Live(const _t_MetadataItem* item) { return item != nullptr && !(item->flags & kMDDeleted); }

_t_MetadataItem* FirstLive(_t_MetadataItem* item) {
  while (item != nullptr && (item->flags & kMDDeleted))
    item = item->next;
  return item;
}

bool Room(const MDPackCursor* c, uint64_t bytes) { return uint64_t{c->position} + bytes <= c->limit; }

int PutBytes(uint8_t* buffer, MDPackCursor* c, const void* bytes, uint64_t length) {
  if (!Room(c, length))
    return kMDBadArgument;
  if (length != 0)
    std::memcpy(buffer + c->position, bytes, length);
  c->position += static_cast<uint32_t>(length);
  return kMDNoErr;
}

int PutZeros(uint8_t* buffer, MDPackCursor* c, uint64_t length) {
  if (!Room(c, length))
    return kMDBadArgument;
  std::memset(buffer + c->position, 0, length);
  c->position += static_cast<uint32_t>(length);
  return kMDNoErr;
}

// Pads with zero bytes to an even distance from `origin`.
int PadEven(uint8_t* buffer, MDPackCursor* c, uint32_t origin) {
  return ((c->position - origin) & 1) ? PutZeros(buffer, c, 1) : kMDNoErr;
}

// Whether anything in the subtree changed since it was read: a modified or
// deleted item. Marks the changed ancestors modified on the way.
bool Changed(_t_MetadataItem* item) {
  bool changed = (item->flags & kMDModified) != 0;
  for (_t_MetadataItem* c = item->child; c != nullptr; c = c->next) {
    if (c->flags & kMDDeleted) {
      changed = true;
      continue;
    }
    if (Changed(c))
      changed = true;
  }
  if (changed)
    item->flags |= kMDModified;
  return changed;
}

int TypeSize(uint16_t type) { return type > 15 ? 1 : (MDTypeByteSize[type] == 0 ? 1 : MDTypeByteSize[type]); }

// Copies a value element by element from the item's byte order to `bigEndian`.
void CopyValue(uint8_t* to, const _t_MetadataItem* item, int bigEndian) {
  const int from = (item->flags & kMDBigEndian) ? 1 : 0;
  const uint32_t length = static_cast<uint32_t>(item->length);
  switch (item->type) {
  case kMDTypeShort:
  case kMDTypeSShort:
    for (uint32_t i = 0; i + 2 <= length; i += 2)
      SetEndian2T(to + i, Endian2P(item->data + i, from), bigEndian);
    std::memcpy(to + (length & ~1u), item->data + (length & ~1u), length & 1u);
    break;
  case kMDTypeLong:
  case kMDTypeSLong:
  case kMDTypeRational:
  case kMDTypeSRational:
  case kMDTypeFloat:
  case kMDTypeOffset:
    for (uint32_t i = 0; i + 4 <= length; i += 4)
      SetEndian4T(to + i, Endian4P(item->data + i, from), bigEndian);
    std::memcpy(to + (length & ~3u), item->data + (length & ~3u), length & 3u);
    break;
  default: std::memcpy(to, item->data, length); break;
  }
}

int MDPackBE16(const uint8_t* p) { return p[0] << 8 | p[1]; }

constexpr uint8_t kIptcOrder[20] = {0,   120, 122, 105, 40, 80, 85, 110, 115, 5,
                                    55, 90,  95,  101, 103, 15, 20, 10,  25,  116};

} // namespace

// Sorting -----------------------------------------------------------------------------------

int MDPosFunc(const _t_MetadataItem* item) { return item->tag; }

int TessalineIPTCPosFunc(const _t_MetadataItem* item) {
  if (MDPackSame(item->ns, kMDIptcEnvelopeNs))
    return item->tag - 256; // the envelope record comes first
  for (int i = 0; i < 20; ++i)
    if (item->tag == kIptcOrder[i])
      return i;
  return item->tag + 20;
}

_t_MetadataItem* MDStableIfdSort(_t_MetadataItem* first, int (*key)(const _t_MetadataItem*)) {
  std::vector<_t_MetadataItem*> items;
  for (_t_MetadataItem* i = first; i != nullptr; i = i->next)
    items.push_back(i);
  if (items.size() < 2)
    return first;
  std::stable_sort(items.begin(), items.end(),
                   [key](const _t_MetadataItem* a, const _t_MetadataItem* b) { return key(a) < key(b); });
  for (size_t i = 0; i + 1 < items.size(); ++i)
    items[i]->next = items[i + 1];
  items.back()->next = nullptr;
  return items.front();
}

namespace {

bool MpfApp2(const _t_MetadataItem* m) {
  return m->tag == 0xFFE2 && m->data != nullptr && m->length > 6 && std::memcmp(m->data + 2, "MPF\0", 4) == 0;
}

int MarkerKey(const _t_MetadataItem* m) {
  if (m->tag == 0xFFFE)
    return 0;
  // The offsets of a multi-picture segment count from itself to the images
  // behind the main one: it goes last, so that no segment that changes size
  // stands between it and them.
  if (MpfApp2(m))
    return 26;
  if (m->tag >= 0xFFE0 && m->tag <= 0xFFEF)
    return 10 + (m->tag - 0xFFE0);
  return 255;
}

bool ExifApp1(const _t_MetadataItem* m) {
  return m->tag == 0xFFE1 && m->data != nullptr && m->length > 5 && std::memcmp(m->data + 2, "Exif", 4) == 0;
}

} // namespace

_t_MetadataItem* MDStableMarkerSort(_t_MetadataItem* first) {
  std::vector<_t_MetadataItem*> items;
  for (_t_MetadataItem* i = first; i != nullptr; i = i->next)
    items.push_back(i);
  if (items.size() < 2)
    return first;
  // Stable: comments first, then APP0 to APP15, the EXIF APP1 ahead of other
  // APP1s, and a multi-picture APP2 behind them all.
  std::stable_sort(items.begin(), items.end(), [](const _t_MetadataItem* a, const _t_MetadataItem* b) {
    const int ka = MarkerKey(a), kb = MarkerKey(b);
    if (ka != kb)
      return ka < kb;
    return a->tag == 0xFFE1 && ExifApp1(a) && !ExifApp1(b);
  });
  for (size_t i = 0; i + 1 < items.size(); ++i)
    items[i]->next = items[i + 1];
  items.back()->next = nullptr;
  return items.front();
}

int MDGetMarkerInitialDataLen(const _t_MetadataItem* marker) {
  if (marker->data == nullptr || marker->length <= 2)
    return 0;
  const uint8_t* id = marker->data + 2;
  const size_t room = static_cast<size_t>(marker->length - 2);
  const void* zero = std::memchr(id, 0, room);
  if (zero == nullptr)
    return 0;
  const size_t idLength = static_cast<const uint8_t*>(zero) - id;
  char text[260];
  const size_t n = std::min<size_t>(idLength, sizeof text - 1);
  std::memcpy(text, id, n);
  text[n] = 0;
  const int length = static_cast<int>(idLength) + 3 + JpegMarkerPadding(text);
  return length <= marker->length ? length : marker->length;
}

// Structures ---------------------------------------------------------------------------------

int MDPackSimpleSub(uint8_t* buffer, MDPackCursor* cursor, _t_MetadataItem* item) {
  for (_t_MetadataItem* c = item->child; c != nullptr; c = c->next) {
    if (!Live(c) || c->length <= 0)
      continue;
    if (c->data == nullptr)
      return kMDBadArgument;
    if (int s = PutBytes(buffer, cursor, c->data, static_cast<uint32_t>(c->length)))
      return s;
  }
  return kMDNoErr;
}

int MDPackJpegSub(uint8_t* buffer, MDPackCursor* cursor, _t_MetadataItem* entry) {
  _t_MetadataItem* start = FirstLive(entry->child);
  if (start == nullptr)
    return kMDBadArgument;
  if (MDPackSame(entry->ns, "vq") && !MDPackSame(entry->name, "Thumbnail") && !MDPackSame(entry->name, "ThumbnailBGR"))
    return kMDNoErr;
  const _t_MetadataItem* from = MDPackSame(entry->ns, "vq") ? entry : start;
  if (from->data == nullptr || from->length <= 0)
    return kMDBadArgument;
  return PutBytes(buffer, cursor, from->data, static_cast<uint32_t>(from->length));
}

int MDPackIptcSub(uint8_t* buffer, MDPackCursor* cursor, _t_MetadataItem* container) {
  container->child = MDStableIfdSort(container->child, TessalineIPTCPosFunc);
  for (_t_MetadataItem* d = container->child; d != nullptr; d = d->next) {
    if (!Live(d))
      continue;
    // A length of 32768 or more would need the extended form, whose top bit
    // ends a standard reader's walk.
    if (d->length < 0 || d->length > 0x7FFF || (d->length > 0 && d->data == nullptr))
      return kMDBadArgument;
    const uint8_t record = MDPackSame(d->ns, kMDIptcEnvelopeNs) ? 0x01 : 0x02;
    const uint8_t head[5] = {0x1C, record, static_cast<uint8_t>(d->tag),
                             static_cast<uint8_t>(d->length >> 8), static_cast<uint8_t>(d->length)};
    if (int s = PutBytes(buffer, cursor, head, 5))
      return s;
    if (int s = PutBytes(buffer, cursor, d->data, static_cast<uint32_t>(d->length)))
      return s;
  }
  return kMDNoErr;
}

int MDSizeIptcSub(_t_MetadataItem* container, int32_t* outSize) {
  int64_t size = 0;
  for (_t_MetadataItem* d = container != nullptr ? container->child : nullptr; d != nullptr; d = d->next)
    if (Live(d))
      size += 5 + std::max(0, d->length);
  *outSize = static_cast<int32_t>(std::min<int64_t>(size, INT32_MAX));
  return kMDNoErr;
}

int MDGetPackedIPTC(_t_MetadataItem* container, uint8_t** outBytes, int32_t* outLength) {
  *outBytes = nullptr;
  *outLength = 0;
  if (container == nullptr)
    return kMDBadArgument;
  int32_t size = 0;
  MDSizeIptcSub(container, &size);
  auto* block = static_cast<uint8_t*>(MDBasicMalloc(size > 0 ? size : 1));
  if (block == nullptr)
    return kMDNoMemory;
  MDPackCursor c{0, 0, static_cast<uint32_t>(size)};
  const int status = MDPackIptcSub(block, &c, container);
  if (status != kMDNoErr) {
    MDBasicFree(block);
    return status;
  }
  *outBytes = block;
  *outLength = static_cast<int32_t>(c.position);
  return kMDNoErr;
}

int MDPackTessalineSub(uint8_t* buffer, MDPackCursor* cursor, _t_MetadataItem* container) {
  container->child = MDStableIfdSort(container->child, MDPosFunc);
  const uint32_t first = cursor->position;
  for (_t_MetadataItem* r = container->child; r != nullptr; r = r->next) {
    if (!Live(r))
      continue;
    uint8_t head[6] = {0, 0, 0, 0, static_cast<uint8_t>(r->tag >> 8), static_cast<uint8_t>(r->tag)};
    std::memcpy(head, kMDResourceSignature, 4);
    if (int s = PutBytes(buffer, cursor, head, 6))
      return s;
    const uint32_t nameStart = cursor->position;
    if (r->tag >= 2000 && r->tag <= 2999 && r->resName != nullptr && r->resNameLength > 0) {
      const uint8_t n = static_cast<uint8_t>(std::min<uint32_t>(r->resNameLength, 255));
      if (int s = PutBytes(buffer, cursor, &n, 1))
        return s;
      if (int s = PutBytes(buffer, cursor, r->resName, n))
        return s;
    } else if (int s = PutZeros(buffer, cursor, 1)) {
      return s;
    }
    if (int s = PadEven(buffer, cursor, nameStart))
      return s;
    const uint32_t sizeAt = cursor->position;
    if (int s = PutZeros(buffer, cursor, 4))
      return s;
    const uint32_t dataStart = cursor->position;
    if (FirstLive(r->child) != nullptr) {
      const uint32_t savedBase = cursor->base;
      const int s = MDPackSubStruct(buffer, cursor, r, 1);
      cursor->base = savedBase;
      if (s != kMDNoErr)
        return s;
    } else if (r->length > 0) {
      if (r->data == nullptr)
        return kMDBadArgument;
      if (int s = PutBytes(buffer, cursor, r->data, static_cast<uint32_t>(r->length)))
        return s;
    }
    SetEndian4T(buffer + sizeAt, cursor->position - dataStart, 1);
    if (int s = PadEven(buffer, cursor, first))
      return s;
  }
  return kMDNoErr;
}

// Placing blocks ----------------------------------------------------------------------------

namespace {

// Writes zeros from the position up to `to`, and the bytes of every pinned
// block met on the way, whole; pinned bytes are never overwritten.
void FillTo(uint8_t* buffer, MDPackCursor* c, uint64_t to) {
  uint64_t q = c->position;
  while (q < to) {
    MDPackPin* inside = nullptr;
    uint64_t next = to;
    for (int i = 0; i < c->pinCount; ++i) {
      MDPackPin& pin = c->pins[i];
      if (q >= pin.start && q < pin.end)
        inside = &pin;
      else if (pin.start > q && pin.start < next)
        next = pin.start;
    }
    if (inside != nullptr) {
      if (!inside->written) {
        std::memcpy(buffer + inside->start, inside->bytes, inside->end - inside->start);
        inside->written = true;
      }
      q = inside->end;
      continue;
    }
    std::memset(buffer + q, 0, next - q);
    q = next;
  }
}

// The first place at or after the position, at an even distance from the
// base, where `size` bytes lie clear of every pinned block; the position
// moves there (over zeros and passed pinned blocks). -3 when it does not fit.
int Allocate(uint8_t* buffer, MDPackCursor* c, uint64_t size, uint32_t* at) {
  uint64_t p = c->position;
  for (bool moved = true; moved;) {
    moved = false;
    if ((p - c->base) & 1)
      ++p;
    for (int i = 0; i < c->pinCount; ++i) {
      const MDPackPin& pin = c->pins[i];
      if (p < pin.end && p + size > pin.start) {
        p = pin.end;
        moved = true;
      }
    }
  }
  if (p + size > c->limit)
    return kMDBadArgument;
  FillTo(buffer, c, p);
  c->position = static_cast<uint32_t>(p);
  *at = c->position;
  return kMDNoErr;
}

// Pads with a zero byte to an even distance from `origin`, keeping clear of
// pinned blocks: a block kept right at the position stays there unpadded
// (what follows it is placed clear of it), its bytes written by the pins.
int PadEvenPinned(uint8_t* buffer, MDPackCursor* c, uint32_t origin) {
  if (((c->position - origin) & 1) == 0)
    return kMDNoErr;
  for (int i = 0; i < c->pinCount; ++i)
    if (c->pins[i].start == c->position)
      return kMDNoErr;
  if (!Room(c, 1))
    return kMDBadArgument;
  FillTo(buffer, c, uint64_t{c->position} + 1);
  c->position += 1;
  return kMDNoErr;
}

// Writes every pinned block not written yet that lies ahead of the position
// (unless the caller writes those itself) and moves the position past it.
int FinishPins(uint8_t* buffer, MDPackCursor* c) {
  for (int i = 0; i < c->pinCount; ++i) {
    MDPackPin& pin = c->pins[i];
    if (pin.written)
      continue;
    if (c->deferPins && pin.start >= c->position)
      continue;
    if (pin.end > c->limit)
      return kMDBadArgument;
    FillTo(buffer, c, std::max<uint64_t>(c->position, pin.end));
    c->position = std::max(c->position, pin.end);
  }
  return kMDNoErr;
}

// Origins -------------------------------------------------------------------------------------

// Values longer than this are not carried over from the source.
constexpr uint64_t kMaxCarried = 64u << 20;

const uint8_t* OriginAt(const MDPackOrigin* o, uint64_t offset, uint64_t n) {
  if (o == nullptr || n == 0 || n > kMaxCarried)
    return nullptr;
  if (o->bytes != nullptr)
    return offset + n <= o->length ? o->bytes + offset : nullptr;
  if (o->cache != nullptr && offset + n <= o->cacheLength)
    return PointerToFileCache(o->cache, int64_t{o->cacheBase} + static_cast<int64_t>(offset), static_cast<int64_t>(n));
  return nullptr;
}

// One directory as the source holds it; `table` null when unknown.
struct DirOrigin {
  const MDPackOrigin* origin = nullptr;
  const uint8_t* table = nullptr; // the first of `count` entries of 12 bytes
  uint32_t count = 0;
  int bigEndian = 0;
};

int SourceTypeSize(uint32_t type) { return type >= 1 && type <= 13 ? MDTypeByteSize[type] : 0; }

bool HasTag(const _t_MetadataItem* first, uint16_t tag) {
  for (const _t_MetadataItem* i = first; i != nullptr; i = i->next)
    if (i->tag == tag)
      return true;
  return false;
}

// The source's directory at `offset` when it is the one the items were read
// from: every unchanged item's tag is among its entries.
DirOrigin MakeDirOrigin(const MDPackOrigin* origin, uint64_t offset, int bigEndian,
                        const _t_MetadataItem* directory) {
  DirOrigin d;
  const uint8_t* countField = OriginAt(origin, offset, 2);
  if (countField == nullptr)
    return d;
  const uint32_t n = Endian2P(countField, bigEndian);
  const uint8_t* table = n >= 1 && n <= 1000 ? OriginAt(origin, offset + 2, 12 * uint64_t{n}) : nullptr;
  if (table == nullptr)
    return d;
  for (const _t_MetadataItem* i = directory->child; i != nullptr; i = i->next) {
    if (i->flags & kMDModified)
      continue;
    bool found = false;
    for (uint32_t k = 0; k < n && !found; ++k)
      found = Endian2P(table + 12 * k, bigEndian) == i->tag;
    if (!found)
      return d;
  }
  d.origin = origin;
  d.table = table;
  d.count = n;
  d.bigEndian = bigEndian;
  return d;
}

// The source offset an entry's value held when it still holds it: a read
// entry of one long or offset whose data the item does not own.
bool SourceOffset(const _t_MetadataItem* entry, uint32_t* offset) {
  if (entry->data == nullptr || entry->length != 4 || (entry->flags & kMDOwnsData) ||
      (entry->type != kMDTypeLong && entry->type != kMDTypeOffset))
    return false;
  *offset = Endian4P(entry->data, (entry->flags & kMDBigEndian) ? 1 : 0);
  return true;
}

DirOrigin SubDirOrigin(const DirOrigin& parent, _t_MetadataItem* entry) {
  uint32_t offset;
  if (parent.origin == nullptr || !SourceOffset(entry, &offset))
    return DirOrigin();
  return MakeDirOrigin(parent.origin, offset, parent.bigEndian, entry);
}

// The offsets of the source's directory chain, as the reader walks it.
std::vector<uint32_t> SourceChain(const MDPackOrigin* origin, int bigEndian) {
  std::vector<uint32_t> chain;
  const uint8_t* header = OriginAt(origin, 0, 8);
  if (header == nullptr)
    return chain;
  uint32_t offset = Endian4P(header + 4, bigEndian);
  for (int k = 0; k < 8; ++k) {
    if (std::find(chain.begin(), chain.end(), offset) != chain.end())
      break;
    const uint8_t* countField = OriginAt(origin, offset, 2);
    if (countField == nullptr)
      break;
    chain.push_back(offset);
    const uint32_t n = Endian2P(countField, bigEndian);
    const uint8_t* next = n >= 1 && n <= 1000 ? OriginAt(origin, offset + 2 + 12 * uint64_t{n}, 4) : nullptr;
    if (next == nullptr)
      break;
    offset = Endian4P(next, bigEndian);
    if (offset == 0 || offset >= 0xF0000000u)
      break;
  }
  return chain;
}

// Whether the source's chain holds a directory behind the eight the reader takes in.
bool SourceChainGoesOn(const MDPackOrigin* origin, int bigEndian) {
  const std::vector<uint32_t> chain = SourceChain(origin, bigEndian);
  if (chain.size() < 8)
    return false;
  const uint8_t* countField = OriginAt(origin, chain.back(), 2);
  const uint32_t n = countField != nullptr ? Endian2P(countField, bigEndian) : 0;
  const uint8_t* next = n >= 1 && n <= 1000 ? OriginAt(origin, chain.back() + 2 + 12 * uint64_t{n}, 4) : nullptr;
  if (next == nullptr)
    return false;
  const uint32_t offset = Endian4P(next, bigEndian);
  return offset != 0 && offset < 0xF0000000u && OriginAt(origin, offset, 2) != nullptr;
}

bool IsIfdStruct(const _t_MetadataItem* entry) {
  const _t_MetadataItem* child = FirstLive(entry->child);
  return child != nullptr && (MDPackSame(child->ns, "tiff") || MDPackSame(child->ns, "exif") || MDPackSame(child->ns, "gps") ||
                              MDPackSame(child->ns, "interop"));
}

// Makers' notes -------------------------------------------------------------------------------

bool IsMakerNote(const _t_MetadataItem* entry) {
  if (entry->tag == 0x927C && MDPackSame(entry->ns, "exif"))
    return true;
  const _t_MetadataItem* child = FirstLive(entry->child);
  return child != nullptr && MDPackSame(child->ns, "makerh");
}

// Whether a note's offsets count from the note itself, so that it may move:
// it holds a TIFF header of its own near its start, or it is a note whose
// maker counts from the note's first byte.
bool NoteIsSelfRelative(const uint8_t* note, int32_t length) {
  if (note == nullptr || length <= 0)
    return false;
  if (length >= 12 && std::memcmp(note, "FUJIFILM", 8) == 0)
    return true;
  for (int i = 0; i < 24 && i < length; ++i)
    if (PlausibleTIFF(note + i, length - i))
      return true;
  return false;
}

// Whether a directory below the item was dropped (a note's thumbnail
// directory on rotation). Blank texts dropped on reading do not count: they
// are the camera's and stay in the note.
bool SubtreeLostDirectory(const _t_MetadataItem* item) {
  for (const _t_MetadataItem* c = item->child; c != nullptr; c = c->next)
    if (((c->flags & kMDDeleted) && c->child != nullptr) || SubtreeLostDirectory(c))
      return true;
  return false;
}

// A note is packed again from its items only when one of its directories was
// dropped on purpose and its layout is a TIFF structure of its own; any other
// note goes out as the bytes it was read as, since its items seldom describe
// it whole (previews past its entries, blank entries, makers' own blocks).
bool RepackNote(const _t_MetadataItem* entry) {
  const _t_MetadataItem* header = FirstLive(entry->child);
  if (header == nullptr || !MDPackSame(header->ns, "makerh") || !NoteIsSelfRelative(entry->data, entry->length))
    return false;
  const _t_MetadataItem* inner = FirstLive(header->child);
  return inner != nullptr && MDPackSame(inner->name, "IFDHeader") && SubtreeLostDirectory(entry);
}

const MDPackPin* PinOf(const MDPackCursor* c, const _t_MetadataItem* item, uint32_t sourceOffset = 0) {
  for (int i = 0; i < c->pinCount; ++i)
    if (c->pins[i].item == item && c->pins[i].sourceOffset == sourceOffset && c->pins[i].noteStart != 0)
      return &c->pins[i];
  return nullptr;
}

// A range of the source, in offsets from its TIFF header.
struct SourceRange {
  uint64_t start;
  uint64_t end;
};

// Entries of a note's directory that point to another directory of the note.
bool IsNoteDirectoryTag(uint16_t tag) {
  return tag == 0x0011 || tag == 0x0E10 || (tag >= 0x2010 && tag <= 0x2050) || tag == 0x3000 || tag == 0x4000;
}

// Whether BYTES start a directory of 2 to 255 entries of known types whose
// values are no larger than the carried ones.
bool DirectoryOfKnownTypes(const uint8_t* bytes, uint64_t available, int be) {
  const uint32_t n = Endian2P(bytes, be);
  if (n < 2 || n > 255 || 2 + 12 * uint64_t{n} > available)
    return false;
  for (uint32_t k = 0; k < n; ++k) {
    const uint8_t* e = bytes + 2 + 12 * k;
    const uint32_t type = Endian2P(e + 2, be);
    if (type < 1 || type > 13 || uint64_t{Endian4P(e + 4, be)} * SourceTypeSize(type) > kMaxCarried)
      return false;
  }
  return true;
}

// Adds the directory at `dir` (offsets of its entries count from `base`) and
// every block its entries point to: values longer than 4 bytes, the
// directories below it and a preview named by an offset and a length.
void NoteDirectoryReach(const MDPackOrigin* o, uint64_t base, uint64_t dir, int be, int depth,
                        std::vector<SourceRange>& out) {
  if (depth > 4 || out.size() > 4096)
    return;
  const uint8_t* countField = OriginAt(o, dir, 2);
  if (countField == nullptr)
    return;
  const uint32_t n = Endian2P(countField, be);
  const uint64_t tableSize = 2 + 12 * uint64_t{n} + 4;
  const uint8_t* table = OriginAt(o, dir, tableSize);
  // A directory an entry names as one may be empty (its count and its link
  // are still bytes the note reaches).
  if (table == nullptr || !(DirectoryOfKnownTypes(table, tableSize, be) || (depth > 0 && n == 0)))
    return;
  for (const SourceRange& r : out)
    if (r.start == dir && r.end == dir + tableSize)
      return; // seen
  out.push_back({dir, dir + tableSize});
  uint64_t previewAt = 0, previewLength = 0;
  bool havePreview = false;
  for (uint32_t k = 0; k < n; ++k) {
    const uint8_t* e = table + 2 + 12 * k;
    const auto tag = static_cast<uint16_t>(Endian2P(e, be));
    const uint32_t type = Endian2P(e + 2, be);
    const uint32_t count = Endian4P(e + 4, be);
    const uint64_t bytes = uint64_t{count} * SourceTypeSize(type);
    const uint32_t value = Endian4P(e + 8, be);
    if (bytes > 4 && bytes <= kMaxCarried && OriginAt(o, base + value, bytes) != nullptr)
      out.push_back({base + value, base + value + bytes});
    if (count == 1 && (type == kMDTypeOffset || (type == kMDTypeLong && IsNoteDirectoryTag(tag))))
      NoteDirectoryReach(o, base, base + value, be, depth + 1, out);
    if (count == 1 && (type == kMDTypeLong || type == kMDTypeOffset) && tag == 0x0201) {
      previewAt = value;
      havePreview = true;
    }
    if (count == 1 && (type == kMDTypeLong || type == kMDTypeShort) && tag == 0x0202)
      previewLength = type == kMDTypeShort ? Endian2P(e + 8, be) : value;
  }
  if (havePreview && previewLength > 0 && previewLength <= kMaxCarried &&
      OriginAt(o, base + previewAt, previewLength) != nullptr)
    out.push_back({base + previewAt, base + previewAt + previewLength});
}

// The ranges of the source a maker note at `at` (from the TIFF header) of
// `length` bytes occupies and reaches, merged and in order: the note, and
// whatever an offset inside it points to, wherever that lies.
std::vector<SourceRange> NoteReach(const MDPackOrigin* o, uint64_t at, uint64_t length) {
  std::vector<SourceRange> r{{at, at + length}};
  const uint8_t* note = OriginAt(o, at, length);
  if (note != nullptr && length >= 12) {
    uint64_t base = 0, dir = 0;
    int be = 0;
    bool known = true;
    if (std::memcmp(note, "FUJIFILM", 8) == 0) {
      base = at;
      dir = at + Endian4P(note + 8, 0);
    } else {
      int headerLength = 255, flags = 0;
      MakerIFDHeuristic(note, static_cast<int64_t>(length), &headerLength, &flags);
      // A directory with a large value (a preview of a megabyte) that the
      // reader's test of plausible counts turns down.
      for (int j = 0; j < 24 && headerLength == 255 && uint64_t(j) + 14 <= length; j += 2)
        for (int order = 0; order < 2 && headerLength == 255; ++order)
          if (DirectoryOfKnownTypes(note + j, length - j, order)) {
            headerLength = j;
            flags = 0x80 | order;
          }
      if (headerLength == 255) {
        known = false;
      } else if (flags & 0x40) {
        be = note[headerLength] == 'M' ? 1 : 0;
        base = at + static_cast<uint64_t>(headerLength);
        dir = base + Endian4P(note + headerLength + 4, be);
      } else {
        be = flags & 1;
        dir = at + static_cast<uint64_t>(headerLength);
      }
    }
    if (known)
      NoteDirectoryReach(o, base, dir, be, 0, r);
  }
  std::sort(r.begin(), r.end(), [](const SourceRange& a, const SourceRange& b) { return a.start < b.start; });
  std::vector<SourceRange> merged;
  for (SourceRange x : r) {
    x.start = std::max<uint64_t>(x.start, 8); // the TIFF header is written anew
    if (x.end <= x.start)
      continue;
    if (!merged.empty() && x.start <= merged.back().end)
      merged.back().end = std::max(merged.back().end, x.end);
    else
      merged.push_back(x);
  }
  return merged;
}

// Pins `length` bytes at `at` from the base when that place is inside the
// buffer, behind the header and clear of the other pins; false otherwise.
bool AddPin(MDPackCursor* c, const _t_MetadataItem* item, uint32_t sourceOffset, const uint8_t* bytes, uint64_t at,
            uint64_t length, uint64_t noteAt) {
  const uint64_t start = uint64_t{c->base} + at;
  const uint64_t end = start + length;
  if (c->pinCount >= kMDMaxPins || length == 0 || start < uint64_t{c->base} + 8 || end > c->limit || bytes == nullptr)
    return false;
  for (int i = 0; i < c->pinCount; ++i)
    if (end > c->pins[i].start && start < c->pins[i].end)
      return false;
  MDPackPin& pin = c->pins[c->pinCount++];
  pin = MDPackPin();
  pin.start = static_cast<uint32_t>(start);
  pin.end = static_cast<uint32_t>(end);
  pin.bytes = bytes;
  pin.item = item;
  pin.sourceOffset = sourceOffset;
  if (noteAt >= at && noteAt < at + length)
    pin.noteStart = static_cast<uint32_t>(uint64_t{c->base} + noteAt);
  return true;
}

// Keeps a note at `at` of `length` bytes at its place with every block it
// reaches. A note whose offsets count from itself and that reaches nothing
// outside itself may move instead; any other note that cannot stay fails
// the pack.
void PinNote(MDPackCursor* c, const DirOrigin& origin, const _t_MetadataItem* item, uint64_t at, uint64_t length,
             bool selfRelative) {
  const std::vector<SourceRange> reach = NoteReach(origin.origin, at, length);
  const bool within = reach.size() == 1 && reach[0].start <= at && reach[0].end == at + length;
  if (selfRelative && within)
    return;
  const int savedCount = c->pinCount;
  bool ok = true;
  for (const SourceRange& r : reach) {
    // A reached block already kept by another note's pin is kept as it is.
    bool held = false;
    for (int i = 0; i < c->pinCount && !held; ++i)
      held = uint64_t{c->base} + r.start >= c->pins[i].start && uint64_t{c->base} + r.end <= c->pins[i].end &&
             !(at >= r.start && at < r.end);
    if (held)
      continue;
    ok = ok && AddPin(c, item, item == nullptr ? static_cast<uint32_t>(at) : 0,
                      OriginAt(origin.origin, r.start, r.end - r.start), r.start, r.end - r.start, at);
  }
  if (!ok) {
    c->pinCount = savedCount;
    c->pinFailed = true;
  }
}

// Pins every maker note below the directory at its place in the source, with
// what it reaches, where that place is known: the notes of items and those
// the reader left out of a directory alike.
void CollectPins(_t_MetadataItem* directory, const DirOrigin& origin, MDPackCursor* c, int depth) {
  if (depth > 8 || origin.table == nullptr)
    return;
  for (uint32_t k = 0; k < origin.count; ++k) {
    const uint8_t* e = origin.table + 12 * k;
    const auto tag = static_cast<uint16_t>(Endian2P(e, origin.bigEndian));
    const uint32_t type = Endian2P(e + 2, origin.bigEndian);
    const uint64_t bytes = uint64_t{Endian4P(e + 4, origin.bigEndian)} * SourceTypeSize(type);
    const uint32_t at = Endian4P(e + 8, origin.bigEndian);
    if (bytes <= 4 || bytes > kMaxCarried)
      continue;
    _t_MetadataItem* item = nullptr;
    for (_t_MetadataItem* i = directory->child; i != nullptr && item == nullptr; i = i->next)
      if (i->tag == tag)
        item = i;
    if (item == nullptr) {
      // Left out by the reader: carried over as it stands.
      const uint8_t* note = OriginAt(origin.origin, at, bytes);
      if (tag == 0x927C && note != nullptr)
        PinNote(c, origin, nullptr, at, bytes, NoteIsSelfRelative(note, static_cast<int32_t>(bytes)));
      continue;
    }
    if (!Live(item) || !IsMakerNote(item) || item->data == nullptr || item->length <= 0 ||
        static_cast<uint64_t>(item->length) != bytes || RepackNote(item))
      continue;
    const uint8_t* source = OriginAt(origin.origin, at, bytes);
    if (source != nullptr && std::memcmp(source, item->data, bytes) == 0)
      PinNote(c, origin, item, at, bytes, NoteIsSelfRelative(item->data, item->length));
    else if (!NoteIsSelfRelative(item->data, item->length))
      c->pinFailed = true; // its offsets would no longer lead to what they named
  }
  for (_t_MetadataItem* item = directory->child; item != nullptr; item = item->next)
    if (Live(item) && IsIfdStruct(item))
      CollectPins(item, SubDirOrigin(origin, item), c, depth + 1);
}

_t_MetadataItem* LiveTag(_t_MetadataItem* directory, uint16_t tag) {
  for (_t_MetadataItem* i = directory->child; i != nullptr; i = i->next)
    if (Live(i) && i->tag == tag)
      return i;
  return nullptr;
}

uint32_t ItemValue(const _t_MetadataItem* item, uint32_t i) {
  const int be = (item->flags & kMDBigEndian) ? 1 : 0;
  return item->type == kMDTypeShort ? Endian2P(item->data + 2 * i, be) : Endian4P(item->data + 4 * i, be);
}

uint32_t ItemValueCount(const _t_MetadataItem* item) {
  if (item == nullptr || item->data == nullptr || item->length <= 0)
    return 0;
  if (item->type == kMDTypeShort)
    return static_cast<uint32_t>(item->length) / 2;
  if (item->type == kMDTypeLong)
    return static_cast<uint32_t>(item->length) / 4;
  return 0;
}

int PackIfd(uint8_t* buffer, MDPackCursor* cursor, _t_MetadataItem* directory, int bigEndian,
            uint32_t* nextPointer, const DirOrigin& origin, uint32_t* tableAt, int depth);

// A structure other than a directory, packed where it fits clear of pinned
// blocks (through a scratch buffer when there are any).
int PackBlob(uint8_t* buffer, MDPackCursor* cursor, _t_MetadataItem* entry, int bigEndian, uint32_t* at) {
  if (cursor->pinCount == 0) {
    *at = cursor->position;
    return MDPackSubStruct(buffer, cursor, entry, bigEndian);
  }
  const uint32_t room = cursor->limit - cursor->position;
  auto* scratch = static_cast<uint8_t*>(MDBasicMalloc(room > 0 ? room : 1));
  if (scratch == nullptr)
    return kMDNoMemory;
  MDPackCursor s{0, 0, room};
  int status = MDPackSubStruct(scratch, &s, entry, bigEndian);
  if (status == kMDNoErr)
    status = Allocate(buffer, cursor, s.position, at);
  if (status == kMDNoErr) {
    std::memcpy(buffer + *at, scratch, s.position);
    cursor->position += s.position;
  }
  MDBasicFree(scratch);
  return status;
}

// Copies `length` bytes to a new block; its offset from the base in `*value`.
int PutBlock(uint8_t* buffer, MDPackCursor* cursor, const uint8_t* bytes, uint64_t length, uint32_t* value) {
  uint32_t at;
  if (int s = Allocate(buffer, cursor, length, &at))
    return s;
  std::memcpy(buffer + at, bytes, length);
  cursor->position += static_cast<uint32_t>(length);
  *value = at - cursor->base;
  return kMDNoErr;
}

// The numbers of a short or long entry of the source.
bool SourceNumbers(const DirOrigin& o, const uint8_t* raw, std::vector<uint32_t>& out) {
  const uint32_t type = Endian2P(raw + 2, o.bigEndian), count = Endian4P(raw + 4, o.bigEndian);
  if ((type != kMDTypeShort && type != kMDTypeLong) || count == 0 || count > 4096)
    return false;
  const uint32_t unit = type == kMDTypeShort ? 2 : 4;
  const uint8_t* v = unit * count <= 4 ? raw + 8 : OriginAt(o.origin, Endian4P(raw + 8, o.bigEndian), unit * count);
  if (v == nullptr)
    return false;
  out.resize(count);
  for (uint32_t i = 0; i < count; ++i)
    out[i] = unit == 2 ? Endian2P(v + 2 * i, o.bigEndian) : Endian4P(v + 4 * i, o.bigEndian);
  return true;
}

bool ItemNumbers(const _t_MetadataItem* item, std::vector<uint32_t>& out) {
  const uint32_t n = ItemValueCount(item);
  if (n == 0 || n > 4096)
    return false;
  out.resize(n);
  for (uint32_t i = 0; i < n; ++i)
    out[i] = ItemValue(item, i);
  return true;
}

// The numbers of the directory's entry `tag`: its live item's, else the source entry's
// that no item stands for.
bool TagNumbers(_t_MetadataItem* directory, const DirOrigin& o, uint16_t tag, std::vector<uint32_t>& out) {
  if (_t_MetadataItem* item = LiveTag(directory, tag))
    return ItemNumbers(item, out);
  if (o.table == nullptr || HasTag(directory->child, tag))
    return false;
  for (uint32_t k = 0; k < o.count; ++k)
    if (Endian2P(o.table + 12 * k, o.bigEndian) == tag)
      return SourceNumbers(o, o.table + 12 * k, out);
  return false;
}

// Pieces of the source (strips, tiles, a thumbnail stream) that move with the structure:
// their bytes are copied and the offsets entry at `e` takes their new places, in `unit`
// bytes each. 1 when a piece is not in the source.
int PackPieces(uint8_t* buffer, MDPackCursor* cursor, const DirOrigin& origin, const std::vector<uint32_t>& starts,
               const std::vector<uint32_t>& counts, int unit, int bigEndian, uint32_t e) {
  if (origin.origin == nullptr || starts.empty() || starts.size() != counts.size())
    return 1;
  std::vector<const uint8_t*> pieces(starts.size());
  for (size_t i = 0; i < starts.size(); ++i)
    if ((pieces[i] = OriginAt(origin.origin, starts[i], counts[i])) == nullptr && counts[i] != 0)
      return 1;
  std::vector<uint8_t> values(static_cast<size_t>(unit) * starts.size());
  for (size_t i = 0; i < starts.size(); ++i) {
    uint32_t at = 0;
    if (counts[i] != 0)
      if (int s = PutBlock(buffer, cursor, pieces[i], counts[i], &at))
        return s;
    if (unit == 2 && at > 0xFFFF)
      return kMDBadArgument;
    if (unit == 2)
      SetEndian2T(values.data() + 2 * i, at, bigEndian);
    else
      SetEndian4T(values.data() + 4 * i, at, bigEndian);
  }
  if (values.size() <= 4) {
    std::memset(buffer + e + 8, 0, 4);
    std::memcpy(buffer + e + 8, values.data(), values.size());
    return kMDNoErr;
  }
  uint32_t at;
  if (int s = PutBlock(buffer, cursor, values.data(), values.size(), &at))
    return s;
  SetEndian4T(buffer + e + 8, at, bigEndian);
  return kMDNoErr;
}

uint16_t PieceCountsTag(uint16_t offsetsTag) {
  return offsetsTag == 273 ? 279 : offsetsTag == 324 ? 325 : offsetsTag == 0x201 ? 0x202 : 0;
}

// Strips or tiles inside a JPEG segment's structure, and a thumbnail stream that no item
// holds, move with the structure. 1 when this does not apply.
int PackCarriedItem(uint8_t* buffer, MDPackCursor* cursor, _t_MetadataItem* directory, _t_MetadataItem* offsets,
                    int bigEndian, const DirOrigin& origin, uint32_t e) {
  const bool strips = offsets->tag == 273 || offsets->tag == 324;
  std::vector<uint32_t> starts, counts;
  if ((strips && !cursor->carryStrips) || (!strips && !MDPackSame(offsets->ns, "tiff")) || (offsets->flags & kMDOwnsData) ||
      !ItemNumbers(offsets, starts) || !TagNumbers(directory, origin, PieceCountsTag(offsets->tag), counts))
    return 1;
  if (!strips && starts.size() != 1)
    return 1;
  return PackPieces(buffer, cursor, origin, starts, counts, offsets->type == kMDTypeShort ? 2 : 4, bigEndian, e);
}

bool IsPointerTag(uint16_t tag) { return tag == 0x8769 || tag == 0x8825 || tag == 0xA005; }

// An entry carried over from the source as its reader left it out: its 12
// bytes, with a value longer than 4 bytes moved along when the source holds
// it, a maker note kept at its place, and the directory of a pointer carried
// over the same way.
int PackRawEntry(uint8_t* buffer, MDPackCursor* cursor, _t_MetadataItem* directory, const DirOrigin& origin,
                 const uint8_t* raw, uint32_t e, int depth) {
  std::memcpy(buffer + e, raw, 12);
  const int be = origin.bigEndian;
  const auto tag = static_cast<uint16_t>(Endian2P(raw, be));
  const uint32_t type = Endian2P(raw + 2, be);
  const uint32_t count = Endian4P(raw + 4, be);
  const uint32_t field = Endian4P(raw + 8, be);
  const uint64_t bytes = uint64_t{count} * SourceTypeSize(type);
  if (PieceCountsTag(tag) != 0) {
    // Strips, tiles or a thumbnail stream: moved with the structure where the
    // structure carries them (a JPEG segment, or a thumbnail anywhere); a TIFF
    // file's own pixels that its reader did not take in cannot be relocated.
    const bool strips = tag != 0x201;
    std::vector<uint32_t> starts, counts;
    if (strips && !cursor->carryStrips)
      return kMDBadArgument;
    if (SourceNumbers(origin, raw, starts) && TagNumbers(directory, origin, PieceCountsTag(tag), counts) &&
        (strips || starts.size() == 1)) {
      const int s = PackPieces(buffer, cursor, origin, starts, counts, type == kMDTypeShort ? 2 : 4, be, e);
      if (s <= 0)
        return s;
    }
    return kMDNoErr;
  }
  if (tag == 0x014A && !cursor->carryStrips)
    return kMDBadArgument;
  if (count == 1 && (type == kMDTypeLong || type == kMDTypeOffset) &&
      (type == kMDTypeOffset || IsPointerTag(static_cast<uint16_t>(Endian2P(raw, be))))) {
    _t_MetadataItem none;
    InitMetadataItem(&none);
    const DirOrigin sub = MakeDirOrigin(origin.origin, field, be, &none);
    if (sub.table == nullptr)
      return kMDNoErr;
    uint32_t next = 0, at = 0;
    if (int s = PackIfd(buffer, cursor, &none, be, &next, sub, &at, depth + 1))
      return s;
    SetEndian4T(buffer + e + 8, at - cursor->base, be);
    return kMDNoErr;
  }
  if (bytes <= 4)
    return kMDNoErr;
  if (const MDPackPin* pin = Endian2P(raw, be) == 0x927C ? PinOf(cursor, nullptr, field) : nullptr) {
    SetEndian4T(buffer + e + 8, pin->noteStart - cursor->base, be);
    return kMDNoErr;
  }
  const uint8_t* value = OriginAt(origin.origin, field, bytes);
  if (value == nullptr) {
    cursor->outside.emplace_back(e + 8, field);
    return kMDNoErr;
  }
  uint32_t offset;
  if (int s = PutBlock(buffer, cursor, value, bytes, &offset))
    return s;
  SetEndian4T(buffer + e + 8, offset, be);
  return kMDNoErr;
}

int PackTiff(uint8_t* buffer, MDPackCursor* cursor, _t_MetadataItem* header, const MDPackOrigin* origin) {
  if (!Live(header) || header->data == nullptr || header->length < 8)
    return kMDBadArgument;
  if (!Room(cursor, 8 + 4))
    return kMDBadArgument;
  const int be = header->data[0] == 'M' ? 1 : 0;
  cursor->base = cursor->position;
  std::memcpy(buffer + cursor->position, header->data, 8);
  uint32_t pending = cursor->position + 4;
  SetEndian4T(buffer + pending, 0, be);
  cursor->position += 8;

  // The source is used only when it is the one the header was read from.
  std::vector<uint32_t> chain;
  const uint8_t* sourceHeader = OriginAt(origin, 0, 8);
  if (sourceHeader != nullptr && std::memcmp(sourceHeader, header->data, 4) == 0)
    chain = SourceChain(origin, be);
  std::vector<DirOrigin> dirs;
  size_t k = 0;
  for (_t_MetadataItem* dir = header->child; dir != nullptr; dir = dir->next, ++k)
    dirs.push_back(k < chain.size() ? MakeDirOrigin(origin, chain[k], be, dir) : DirOrigin());
  if (!chain.empty()) {
    k = 0;
    for (_t_MetadataItem* dir = header->child; dir != nullptr; dir = dir->next, ++k)
      if (Live(dir))
        CollectPins(dir, dirs[k], cursor, 0);
    if (cursor->pinFailed)
      return kMDBadArgument;
  }

  k = 0;
  for (_t_MetadataItem* dir = header->child; dir != nullptr; dir = dir->next, ++k) {
    if (!Live(dir))
      continue;
    uint32_t next = 0, at = 0;
    if (int s = PackIfd(buffer, cursor, dir, be, &next, dirs[k], &at, 0))
      return s;
    SetEndian4T(buffer + pending, at - cursor->base, be);
    pending = next;
    if (int s = PadEvenPinned(buffer, cursor, cursor->base))
      return s;
  }
  if (int s = FinishPins(buffer, cursor))
    return s;
  if (int s = PadEvenPinned(buffer, cursor, cursor->base))
    return s;
  // A value that lay outside a segment's block stays as far behind its end:
  // the new block's bytes never stand in for it.
  if (origin != nullptr && origin->bytes != nullptr) {
    const uint32_t length = cursor->position - cursor->base;
    if (length > origin->length)
      for (const auto& [field, offset] : cursor->outside)
        SetEndian4T(buffer + field, offset + (length - origin->length), be);
  }
  cursor->outside.clear();
  // A kept block that anything else was written over fails the pack.
  for (int i = 0; i < cursor->pinCount; ++i) {
    const MDPackPin& pin = cursor->pins[i];
    if (pin.written && std::memcmp(buffer + pin.start, pin.bytes, pin.end - pin.start) != 0)
      return kMDBadArgument;
  }
  return kMDNoErr;
}

int PackIfd(uint8_t* buffer, MDPackCursor* cursor, _t_MetadataItem* directory, int bigEndian,
            uint32_t* nextPointer, const DirOrigin& origin, uint32_t* tableAt, int depth) {
  if (depth > 30)
    return kMDBadArgument;
  directory->child = MDStableIfdSort(directory->child, MDPosFunc);
  // The live items and, in tag order among them, the source's entries that
  // no item stands for (the reader stops at an entry of an unknown type).
  struct Out {
    uint16_t tag;
    _t_MetadataItem* item;
    const uint8_t* raw;
  };
  std::vector<Out> out;
  for (_t_MetadataItem* item = directory->child; item != nullptr; item = item->next)
    if (Live(item))
      out.push_back({item->tag, item, nullptr});
  if (origin.table != nullptr && origin.bigEndian == bigEndian) {
    for (uint32_t k = 0; k < origin.count; ++k) {
      const uint8_t* raw = origin.table + 12 * k;
      const auto tag = static_cast<uint16_t>(Endian2P(raw, bigEndian));
      if (!HasTag(directory->child, tag))
        out.push_back({tag, nullptr, raw});
    }
    std::stable_sort(out.begin(), out.end(), [](const Out& a, const Out& b) { return a.tag < b.tag; });
  }
  const uint64_t n = out.size();
  if (n > 0xFFFF)
    return kMDBadArgument;
  const uint64_t tableSize = 2 + 12 * n + 4;
  uint32_t start;
  if (int s = Allocate(buffer, cursor, tableSize, &start))
    return s;
  std::memset(buffer + start, 0, tableSize);
  SetEndian2T(buffer + start, static_cast<uint32_t>(n), bigEndian);
  *tableAt = start;
  *nextPointer = start + 2 + 12 * static_cast<uint32_t>(n);
  cursor->position = static_cast<uint32_t>(start + tableSize);
  uint32_t e = start + 2;
  for (const Out& o : out) {
    if (o.item == nullptr) {
      if (int s = PackRawEntry(buffer, cursor, directory, origin, o.raw, e, depth))
        return s;
      e += 12;
      continue;
    }
    _t_MetadataItem* item = o.item;
    const int unit = TypeSize(item->type);
    uint32_t count = static_cast<uint32_t>(std::max(0, item->length)) / unit;
    SetEndian2T(buffer + e, item->tag, bigEndian);
    // The image resources of a TIFF are bytes (TIFF's type for the tag), as
    // the resource block they are made from may hold them undefined.
    const bool resources = item->tag == 0x8649 && item->type == kMDTypeUndef && MDPackSame(item->ns, "tiff");
    SetEndian2T(buffer + e + 2, resources ? uint16_t{kMDTypeByte} : item->type, bigEndian);
    SetEndian4T(buffer + e + 4, count, bigEndian);
    if (IsMakerNote(item) && !RepackNote(item)) {
      // Opaque: its bytes as they were, at their place unless its offsets count from itself.
      if (item->length > 0) {
        if (item->data == nullptr)
          return kMDBadArgument;
        uint32_t value;
        if (const MDPackPin* pin = PinOf(cursor, item)) {
          value = pin->noteStart - cursor->base;
        } else if (item->length <= 4) {
          CopyValue(buffer + e + 8, item, bigEndian);
          e += 12;
          continue;
        } else if (int s = PutBlock(buffer, cursor, item->data, static_cast<uint32_t>(item->length), &value)) {
          return s;
        }
        SetEndian4T(buffer + e + 8, value, bigEndian);
      }
    } else if (FirstLive(item->child) != nullptr) {
      uint32_t at = 0;
      if (IsIfdStruct(item)) {
        uint32_t next = 0;
        if (int s = PackIfd(buffer, cursor, item, bigEndian, &next, SubDirOrigin(origin, item), &at, depth + 1))
          return s;
      } else if (int s = PackBlob(buffer, cursor, item, bigEndian, &at)) {
        return s;
      }
      SetEndian4T(buffer + e + 8, at - cursor->base, bigEndian);
      uint32_t size = cursor->position - at;
      if (count != 1 || unit == 1) {
        const uint32_t padded = (size + unit - 1) / unit * unit;
        if (padded != size) {
          if (!Room(cursor, padded - size))
            return kMDBadArgument;
          FillTo(buffer, cursor, uint64_t{cursor->position} + (padded - size));
          cursor->position += padded - size;
        }
        size = padded;
        // The entry now describes what was packed.
        item->length = static_cast<int32_t>(size);
        count = size / unit;
        SetEndian4T(buffer + e + 4, count, bigEndian);
        if (size <= 4) {
          std::memset(buffer + e + 8, 0, 4);
          std::memcpy(buffer + e + 8, buffer + at, size);
        }
      }
      if (int s = PadEvenPinned(buffer, cursor, cursor->base))
        return s;
    } else if (item->length > 0) {
      if (item->data == nullptr)
        return kMDBadArgument;
      int carried = 1;
      if (PieceCountsTag(item->tag) != 0)
        carried = PackCarriedItem(buffer, cursor, directory, item, bigEndian, origin, e);
      if (carried < 0)
        return carried;
      if (carried == 0) {
      } else if (item->length <= 4) {
        CopyValue(buffer + e + 8, item, bigEndian);
      } else {
        uint32_t at;
        if (int s = Allocate(buffer, cursor, static_cast<uint32_t>(item->length), &at))
          return s;
        SetEndian4T(buffer + e + 8, at - cursor->base, bigEndian);
        CopyValue(buffer + at, item, bigEndian);
        cursor->position += static_cast<uint32_t>(item->length);
      }
      if (int s = PadEvenPinned(buffer, cursor, cursor->base))
        return s;
    }
    e += 12;
  }
  return kMDNoErr;
}

} // namespace

int MDPackSubStruct(uint8_t* buffer, MDPackCursor* cursor, _t_MetadataItem* entry, int bigEndian) {
  if (!Live(entry))
    return kMDNoErr;
  _t_MetadataItem* child = FirstLive(entry->child);
  if (child == nullptr)
    return kMDNoErr;
  const char* ns = child->ns;
  if (MDPackSame(ns, "tiff") || MDPackSame(ns, "exif") || MDPackSame(ns, "gps") || MDPackSame(ns, "interop")) {
    uint32_t next = 0;
    return MDPackIfdSub(buffer, cursor, entry, bigEndian, &next);
  }
  if (MDPackSame(ns, "tiffh")) {
    const uint32_t savedBase = cursor->base;
    const int s = MDPackTiffSub(buffer, cursor, child);
    cursor->base = savedBase;
    return s;
  }
  if (MDPackSame(ns, "makerh"))
    return MDPackMakernoteSub(buffer, cursor, entry, bigEndian);
  if (MDPackSame(ns, "iptc") || MDPackSame(ns, kMDIptcEnvelopeNs))
    return MDPackIptcSub(buffer, cursor, entry);
  if (MDPackSame(ns, "jpegh"))
    return MDPackJpegSub(buffer, cursor, entry);
  if (MDPackSame(ns, "xmp") || MDPackSame(ns, "fpxr"))
    return MDPackSimpleSub(buffer, cursor, entry);
  if (MDPackSame(ns, "vq")) {
    const uint32_t savedBase = cursor->base;
    const int s = MDPackTessalineSub(buffer, cursor, entry);
    cursor->base = savedBase;
    return s;
  }
  return kMDNoErr;
}

int MDPackIfdSub(uint8_t* buffer, MDPackCursor* cursor, _t_MetadataItem* directory, int bigEndian,
                 uint32_t* nextPointer) {
  uint32_t at = 0;
  return PackIfd(buffer, cursor, directory, bigEndian, nextPointer, DirOrigin(), &at, 0);
}

int MDPackTiffSub(uint8_t* buffer, MDPackCursor* cursor, _t_MetadataItem* header) {
  return PackTiff(buffer, cursor, header, nullptr);
}

int MDPackMakernoteSub(uint8_t* buffer, MDPackCursor* cursor, _t_MetadataItem* entry, int bigEndian) {
  _t_MetadataItem* header = FirstLive(entry->child);
  if (header == nullptr)
    return kMDNoErr;
  if (header->length > 0) {
    if (header->data == nullptr)
      return kMDBadArgument;
    if (int s = PutBytes(buffer, cursor, header->data, static_cast<uint32_t>(header->length)))
      return s;
  }
  int pendingBe = bigEndian;
  uint32_t pending = 0;
  for (_t_MetadataItem* c = header->child; c != nullptr; c = c->next) {
    if (!Live(c))
      continue;
    if (MDPackSame(c->name, "IFDHeader")) {
      if (pending != 0)
        SetEndian4T(buffer + pending, cursor->position - cursor->base, pendingBe);
      const uint32_t savedBase = cursor->base;
      const int s = MDPackTiffSub(buffer, cursor, c);
      cursor->base = savedBase;
      if (s != kMDNoErr)
        return s;
      pending = 0;
    } else {
      uint32_t next = 0, at = 0;
      const int be = (c->flags & kMDBigEndian) ? 1 : 0;
      if (int s = PackIfd(buffer, cursor, c, be, &next, DirOrigin(), &at, 0))
        return s;
      if (pending != 0)
        SetEndian4T(buffer + pending, at - cursor->base, pendingBe);
      pending = next;
      pendingBe = be;
      if (int s = PadEvenPinned(buffer, cursor, cursor->base))
        return s;
    }
  }
  return kMDNoErr;
}

namespace {

int PackTiffTop(_t_MetadataItem* root, uint8_t** outBuffer, int32_t* outLength, int32_t sizeHint, int* outOwned,
                const MDPackOrigin* origin, std::vector<MDPackPin>* deferred) {
  *outBuffer = nullptr;
  *outLength = 0;
  *outOwned = 0;
  const uint32_t size = std::max<uint32_t>(static_cast<uint32_t>(std::max(0, sizeHint)), kMDResourceBufferSize);
  auto* buffer = static_cast<uint8_t*>(MDBasicMalloc(size));
  if (buffer == nullptr)
    return kMDNoMemory;
  MDPackCursor c{0, 0, size};
  c.deferPins = deferred != nullptr;
  const int s = PackTiff(buffer, &c, root, origin);
  if (s != kMDNoErr) {
    MDBasicFree(buffer);
    return s;
  }
  if (deferred != nullptr)
    for (int i = 0; i < c.pinCount; ++i)
      if (!c.pins[i].written)
        deferred->push_back(c.pins[i]);
  *outBuffer = buffer;
  *outLength = static_cast<int32_t>(c.position);
  *outOwned = 1;
  return kMDNoErr;
}

} // namespace

int MDPackTiffTop(_t_MetadataItem* root, uint8_t** outBuffer, int32_t* outLength, int32_t sizeHint,
                  int* outOwned) {
  return PackTiffTop(root, outBuffer, outLength, sizeHint, outOwned, nullptr, nullptr);
}

// Segments -----------------------------------------------------------------------------------

namespace {

int FinishSegment(uint8_t* buffer, MDPackCursor* cursor, uint32_t start) {
  const uint32_t total = cursor->position - start;
  if (total > 0xFFFF)
    return kMDBadArgument;
  buffer[start] = static_cast<uint8_t>(total >> 8);
  buffer[start + 1] = static_cast<uint8_t>(total);
  return kMDNoErr;
}

} // namespace

namespace {

// An APP13 segment under the identifier our older files used, whose blocks
// other programs do not read.
bool IsOldResourceMarker(const _t_MetadataItem* marker) {
  constexpr size_t n = sizeof kMDOldResourceJpegIdentifier; // with its NUL
  return marker->tag == 0xFFED && marker->data != nullptr && marker->length >= static_cast<int32_t>(2 + n) &&
         std::memcmp(marker->data + 2, kMDOldResourceJpegIdentifier, n) == 0;
}

} // namespace

int MDPackSimpleMarker(uint8_t* buffer, MDPackCursor* cursor, _t_MetadataItem* marker) {
  const uint32_t start = cursor->position;
  if (marker->data == nullptr || marker->length < 2)
    return kMDBadArgument;
  if (int s = PutBytes(buffer, cursor, marker->data, static_cast<uint32_t>(marker->length)))
    return s;
  if (int s = MDPackSimpleSub(buffer, cursor, marker))
    return s;
  return FinishSegment(buffer, cursor, start);
}

int MDPackTessalineMarker(uint8_t* buffer, MDPackCursor* cursor, _t_MetadataItem* marker) {
  const uint32_t start = cursor->position;
  if (marker->data == nullptr || marker->length < 2)
    return kMDBadArgument;
  if (int s = PutBytes(buffer, cursor, marker->data, static_cast<uint32_t>(marker->length)))
    return s;
  // A segment of our older files goes out under the identifier other programs read.
  if (IsOldResourceMarker(marker))
    std::memcpy(buffer + start + 2, kMDResourceJpegIdentifier, sizeof kMDOldResourceJpegIdentifier - 1);
  if (int s = MDPackTessalineSub(buffer, cursor, marker))
    return s;
  return FinishSegment(buffer, cursor, start);
}

int MDPackTiffMarker(uint8_t* buffer, MDPackCursor* cursor, _t_MetadataItem* marker) {
  const uint32_t start = cursor->position;
  _t_MetadataItem* header = FirstLive(marker->child);
  const int headerLength = header != nullptr ? MDGetMarkerInitialDataLen(marker) : marker->length;
  if (marker->data == nullptr || headerLength < 2)
    return kMDBadArgument;
  if (int s = PutBytes(buffer, cursor, marker->data, static_cast<uint32_t>(headerLength)))
    return s;
  if (header != nullptr) {
    if (!MDPackSame(header->ns, "tiffh"))
      return kMDBadArgument;
    // A segment read from the file still points at its whole bytes: the
    // structure's source.
    MDPackOrigin origin;
    const int whole = MDPackBE16(marker->data);
    if (!(marker->flags & kMDOwnsData) && whole > headerLength + 8) {
      origin.bytes = marker->data + headerLength;
      origin.length = static_cast<uint32_t>(whole - headerLength);
    }
    const uint32_t savedBase = cursor->base;
    const bool savedCarry = cursor->carryStrips;
    cursor->carryStrips = true;
    const int s = PackTiff(buffer, cursor, header, origin.bytes != nullptr ? &origin : nullptr);
    cursor->carryStrips = savedCarry;
    cursor->base = savedBase;
    if (s != kMDNoErr)
      return s;
  }
  return FinishSegment(buffer, cursor, start);
}

int MDPackMarker(_t_MetadataItem* marker, uint8_t** outBytes, int32_t* outLength, int* outOwned) {
  *outBytes = nullptr;
  *outLength = 0;
  *outOwned = 0;
  if (!Live(marker) || (marker->tag == 0xFFFE && marker->length <= 2))
    return kMDNoErr;
  if (marker->data == nullptr || marker->length < 2)
    return kMDBadArgument;
  // Unchanged segments go out as they were read, whole; an image-resource
  // segment of our older files is written anew in the form other programs read.
  if (!Changed(marker) && !(IsOldResourceMarker(marker) && FirstLive(marker->child) != nullptr)) {
    const int whole = MDPackBE16(marker->data);
    if (marker->child == nullptr || whole < marker->length) {
      *outBytes = marker->data;
      *outLength = marker->length;
    } else {
      *outBytes = marker->data;
      *outLength = whole;
    }
    return kMDNoErr;
  }
  _t_MetadataItem* first = FirstLive(marker->child);
  int (*packer)(uint8_t*, MDPackCursor*, _t_MetadataItem*) = nullptr;
  if (first == nullptr || MDPackSame(first->ns, "jfif") || MDPackSame(first->ns, "icc") || MDPackSame(first->ns, "xmp") ||
      MDPackSame(first->ns, "fpxr"))
    packer = MDPackSimpleMarker;
  else if (MDPackSame(first->ns, "tiffh"))
    packer = MDPackTiffMarker;
  else if (MDPackSame(first->ns, "vq"))
    packer = MDPackTessalineMarker;
  else
    return kMDNoErr;
  auto* buffer = static_cast<uint8_t*>(MDBasicMalloc(kMDSegmentBufferSize));
  if (buffer == nullptr)
    return kMDNoMemory;
  MDPackCursor c{0, 0, kMDSegmentBufferSize};
  const int s = packer(buffer, &c, marker);
  if (s != kMDNoErr) {
    MDBasicFree(buffer);
    return s;
  }
  *outBytes = buffer;
  *outLength = static_cast<int32_t>(c.position);
  *outOwned = 1;
  return kMDNoErr;
}

// Copies -------------------------------------------------------------------------------------

int MDCopyStmFile(_t_ZQStmRec* source, FILE* out, int64_t count) {
  uint8_t piece[kMDCopyPiece];
  while (count > 0) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(count, sizeof piece));
    if (source->procs->fRead(piece, 1, n, source) != n)
      return kMDReadError;
    if (std::fwrite(piece, 1, n, out) != n)
      return kMDWriteError;
    count -= static_cast<int64_t>(n);
  }
  return kMDNoErr;
}

int MDSkipStmFile(_t_ZQStmRec* source, int64_t count) {
  uint8_t piece[kMDCopyPiece];
  while (count > 0) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(count, sizeof piece));
    if (source->procs->fRead(piece, 1, n, source) != n)
      return kMDReadError;
    count -= static_cast<int64_t>(n);
  }
  return kMDNoErr;
}

int MDCopyRestStmFile(_t_ZQStmRec* source, FILE* out) {
  uint8_t piece[kMDCopyPiece];
  for (;;) {
    const size_t n = source->procs->fRead(piece, 1, sizeof piece, source);
    if (n == 0)
      return kMDNoErr;
    if (std::fwrite(piece, 1, n, out) != n)
      return kMDWriteError;
  }
}

// JPEG ---------------------------------------------------------------------------------------

namespace {

bool MetadataSegment(uint8_t marker) { return marker == 0xFE || (marker >= 0xE0 && marker <= 0xEF); }

// The source's bytes up to its first segment that is not APPn nor COM, and
// where each of those segments starts.
struct JpegHead {
  std::vector<uint8_t> bytes;
  struct Segment {
    uint8_t marker;
    uint32_t start; // of its 0xFF
    uint32_t length;
  };
  std::vector<Segment> segments;
  uint32_t rest = 0;
  uint32_t size = 0;
};

bool ReadJpegHead(_t_ZQStmRec* source, JpegHead& h) {
  const int32_t size = MDGetFileSize(source);
  if (size < 4 || source->procs->fSeek(source, 0, 0) != 0)
    return false;
  h.size = static_cast<uint32_t>(size);
  h.bytes.resize(2);
  if (source->procs->fRead(h.bytes.data(), 1, 2, source) != 2)
    return false;
  uint32_t at = 2;
  for (;;) {
    uint8_t b[4];
    if (source->procs->fRead(b, 1, 4, source) != 4 || b[0] != 0xFF)
      return false;
    const uint32_t length = static_cast<uint32_t>(MDPackBE16(b + 2));
    if (length < 2)
      return false;
    if (!MetadataSegment(b[1])) {
      h.rest = at;
      return source->procs->fSeek(source, 0, 0) == 0;
    }
    h.segments.push_back({b[1], at, length});
    h.bytes.insert(h.bytes.end(), b, b + 4);
    const size_t old = h.bytes.size();
    h.bytes.resize(old + length - 2);
    if (source->procs->fRead(h.bytes.data() + old, 1, length - 2, source) != length - 2)
      return false;
    at += 2 + length;
  }
}

// The entry TAG of the directory at DIR in the TIFF structure BLOCK: its
// type, count and value field.
bool FindRawEntry(const uint8_t* block, uint64_t length, uint64_t dir, uint16_t tag, int be, uint32_t* type,
                  uint32_t* count, uint32_t* value) {
  if (dir + 2 > length)
    return false;
  const uint32_t n = Endian2P(block + dir, be);
  for (uint32_t k = 0; k < n && dir + 2 + 12 * (k + 1) <= length; ++k) {
    const uint8_t* e = block + dir + 2 + 12 * k;
    if (Endian2P(e, be) == tag) {
      *type = Endian2P(e + 2, be);
      *count = Endian4P(e + 4, be);
      *value = Endian4P(e + 8, be);
      return true;
    }
  }
  return false;
}

// The multi-picture segment's image entries, in a segment's bytes from its
// length field: where each entry's size and offset fields lie and what
// they hold (offsets count from the segment's byte-order mark).
struct MpEntry {
  size_t sizeField, offsetField;
  uint32_t size, offset;
};
bool MpEntries(const uint8_t* segment, size_t length, std::vector<MpEntry>& out, int* be) {
  out.clear();
  if (length < 6 + 8 || std::memcmp(segment + 2, "MPF\0", 4) != 0)
    return false;
  const uint8_t* header = segment + 6;
  const uint64_t available = length - 6;
  *be = header[0] == 'M' ? 1 : 0;
  uint32_t type = 0, count = 0, value = 0;
  if (!FindRawEntry(header, available, Endian4P(header + 4, *be), 0xB002, *be, &type, &count, &value) || type != 7 ||
      count % 16 != 0 || uint64_t{value} + count > available)
    return false;
  for (uint32_t i = 0; i < count / 16; ++i) {
    const size_t entry = 6 + size_t{value} + 16 * i;
    out.push_back({entry + 4, entry + 8, Endian4P(segment + entry + 4, *be), Endian4P(segment + entry + 8, *be)});
  }
  return true;
}

// Where the EXIF segment's TIFF header lies in the source, and the first
// byte behind the header segments that its maker note reaches (0: none).
struct TrailerReach {
  uint32_t tiff = 0;
  uint32_t first = 0;
};

TrailerReach FindTrailerReach(const JpegHead& h, MDFileCache* cache) {
  TrailerReach reach;
  for (const JpegHead::Segment& segment : h.segments) {
    if (segment.marker != 0xE1 || segment.length < 8 + 8 ||
        std::memcmp(h.bytes.data() + segment.start + 4, "Exif\0\0", 6) != 0)
      continue;
    const uint32_t tiff = segment.start + 10;
    const uint8_t* block = h.bytes.data() + tiff;
    const uint64_t length = segment.length - 8;
    if (!(block[0] == 'I' && block[1] == 'I') && !(block[0] == 'M' && block[1] == 'M'))
      return reach;
    const int be = block[0] == 'M' ? 1 : 0;
    uint32_t type = 0, count = 0, exif = 0, at = 0;
    if (!FindRawEntry(block, length, Endian4P(block + 4, be), 0x8769, be, &type, &count, &exif) ||
        !FindRawEntry(block, length, exif, 0x927C, be, &type, &count, &at) || SourceTypeSize(type) != 1 || count <= 4)
      return reach;
    MDPackOrigin origin;
    origin.cache = cache;
    origin.cacheBase = tiff;
    origin.cacheLength = h.size - tiff;
    reach.tiff = tiff;
    for (const SourceRange& r : NoteReach(&origin, at, count))
      if (uint64_t{tiff} + r.start >= h.rest && (reach.first == 0 || tiff + r.start < reach.first))
        reach.first = static_cast<uint32_t>(tiff + r.start);
    return reach;
  }
  return reach;
}

// The position just behind the main picture's end marker: its segments
// from REST on and their entropy-coded data, read through the source. 0
// when the picture has no end.
uint32_t MainPictureEnd(_t_ZQStmRec* source, uint32_t rest, uint32_t size) {
  if (source->procs->fSeek(source, static_cast<long>(rest), 0) != 0)
    return 0;
  std::vector<uint8_t> piece(kMDCopyPiece);
  size_t have = 0, at = 0;
  uint64_t position = rest; // of piece[at]
  auto byte = [&](uint8_t* b) {
    if (at == have) {
      have = source->procs->fRead(piece.data(), 1, piece.size(), source);
      at = 0;
      if (have == 0)
        return false;
    }
    *b = piece[at++];
    ++position;
    return true;
  };
  bool scan = false; // inside entropy-coded data
  uint8_t b = 0;
  while (position < size && byte(&b)) {
    if (b != 0xFF)
      continue;
    uint8_t marker = 0xFF;
    while (marker == 0xFF)
      if (!byte(&marker))
        return 0;
    if (scan && (marker == 0x00 || (marker >= 0xD0 && marker <= 0xD7)))
      continue;
    if (marker == 0xD9)
      return static_cast<uint32_t>(position);
    uint8_t high = 0, low = 0;
    if (!byte(&high) || !byte(&low))
      return 0;
    const uint32_t length = uint32_t{high} << 8 | low;
    if (length < 2)
      return 0;
    for (uint32_t i = 2; i < length; ++i)
      if (!byte(&b))
        return 0;
    scan = marker == 0xDA;
  }
  return 0;
}

// A field of an AFCP trailer that holds an offset from the file's start:
// the footer's offset of its header, and each entry's offset of its value.
struct AfcpField {
  uint32_t at;    // in the source
  uint32_t value; // the offset it holds
  int be;
};

// The offset fields of the AFCP trailers at or behind FROM: each a header
// ("AXS!" big-endian, "AXS*" little-endian; version, entry count, entries
// of tag, size and offset) that a footer of the same signature behind it
// names. Other trailers may follow the footer, so every footer is looked
// for, not only one at the end.
std::vector<AfcpField> FindAfcpFields(_t_ZQStmRec* source, uint32_t from, uint32_t size) {
  std::vector<AfcpField> fields;
  auto read = [&](uint64_t at, uint8_t* bytes, size_t n) {
    return at + n <= size && source->procs->fSeek(source, static_cast<long>(at), 0) == 0 &&
           source->procs->fRead(bytes, 1, n, source) == n;
  };
  std::vector<uint32_t> hits;
  std::vector<uint8_t> piece(kMDCopyPiece + 3);
  for (uint64_t at = from; at + 4 <= size; at += kMDCopyPiece) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(piece.size(), size - at));
    if (!read(at, piece.data(), n))
      break;
    for (size_t i = 0; i + 4 <= n && i < kMDCopyPiece; ++i)
      if (piece[i] == 'A' && std::memcmp(piece.data() + i, "AXS", 3) == 0 && (piece[i + 3] == '!' || piece[i + 3] == '*'))
        hits.push_back(static_cast<uint32_t>(at + i));
  }
  for (const uint32_t footer : hits) {
    uint8_t f[12], h[8];
    if (!read(footer, f, 12))
      continue;
    const int be = f[3] == '!' ? 1 : 0;
    const uint32_t header = Endian4P(f + 4, be);
    if (header < from || header >= footer || !read(header, h, 8) || std::memcmp(h, f, 4) != 0)
      continue;
    const uint32_t n = Endian2P(h + 6, be);
    if (uint64_t{header} + 12 + 12ull * n > footer)
      continue;
    std::vector<uint8_t> entries(12ull * n);
    if (!read(uint64_t{header} + 12, entries.data(), entries.size()))
      continue;
    fields.push_back({footer + 4, header, be});
    for (uint32_t k = 0; k < n; ++k)
      fields.push_back({header + 12 + 12 * k + 8, Endian4P(entries.data() + 12 * k + 8, be), be});
  }
  return fields;
}

// The new bytes of the AFCP offset fields whose offsets lie at or behind
// FROM, given where MOVED puts a source position (false: nowhere, which
// fails the write). Offsets ahead of FROM (into the header segments the
// write lays out anew) are left as they stand.
template <typename Moved>
bool AfcpRewrites(const std::vector<AfcpField>& fields, uint32_t from, Moved moved,
                  std::vector<MDFieldRewrite>* rewrites) {
  for (const AfcpField& f : fields) {
    if (f.value < from)
      continue;
    int64_t to = 0;
    if (!moved(f.value, &to) || to < 0 || to > 0xFFFFFFFFll)
      return false;
    if (to == f.value)
      continue;
    MDFieldRewrite r{f.at, {}};
    SetEndian4T(r.bytes, static_cast<uint32_t>(to), f.be);
    rewrites->push_back(r);
  }
  std::sort(rewrites->begin(), rewrites->end(), [](const MDFieldRewrite& a, const MDFieldRewrite& b) { return a.at < b.at; });
  return true;
}

// Copies COUNT bytes of the source from its position FROM (to its end when
// COUNT is negative), each field of REWRITES among them with its new bytes.
int CopyRewriting(_t_ZQStmRec* source, FILE* out, uint32_t from, int64_t count,
                  const std::vector<MDFieldRewrite>& rewrites) {
  uint8_t piece[kMDCopyPiece];
  uint64_t at = from;
  while (count != 0) {
    const size_t want = count < 0 ? sizeof piece : static_cast<size_t>(std::min<int64_t>(count, sizeof piece));
    const size_t n = source->procs->fRead(piece, 1, want, source);
    if (n == 0 && count < 0)
      return kMDNoErr;
    if (n != want && count >= 0)
      return kMDReadError;
    for (const MDFieldRewrite& r : rewrites)
      for (uint32_t i = 0; i < 4; ++i)
        if (uint64_t{r.at} + i >= at && uint64_t{r.at} + i < at + n)
          piece[r.at + i - at] = r.bytes[i];
    if (std::fwrite(piece, 1, n, out) != n)
      return kMDWriteError;
    at += n;
    if (count > 0)
      count -= static_cast<int64_t>(n);
  }
  return kMDNoErr;
}

int WriteSegment(FILE* out, uint16_t tag, const std::vector<uint8_t>& bytes) {
  const uint8_t head[2] = {0xFF, static_cast<uint8_t>(tag)};
  return std::fwrite(head, 1, 2, out) == 2 && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size()
             ? kMDNoErr
             : kMDWriteError;
}

// Packs the pool's metadata segments in their order and hands each that is
// not empty to TAKE (its marker and bytes), whose failure ends the loop. A
// segment that cannot be packed (too long, malformed) fails the write
// rather than leave the file without it.
template <typename Take> int PackSegments(_t_MetadataPool* pool, Take take) {
  pool->root->child = MDStableMarkerSort(pool->root->child);
  for (_t_MetadataItem* m = pool->root->child; m != nullptr; m = m->next) {
    if (!(m->tag == 0xFFFE || (m->tag >= 0xFFE0 && m->tag <= 0xFFEF)))
      continue;
    uint8_t* bytes;
    int32_t length;
    int owned;
    const int s = MDPackMarker(m, &bytes, &length, &owned);
    if (s != kMDNoErr)
      return s == kMDNoMemory ? s : kMDBadArgument;
    std::vector<uint8_t> copy(bytes, bytes + std::max<int32_t>(length, 0));
    if (owned)
      MDBasicFree(bytes);
    if (length > 0xFFFF)
      return kMDBadArgument;
    if (length > 0)
      if (int t = take(m, std::move(copy)))
        return t;
  }
  return kMDNoErr;
}

int PutJpegKeepingTrailer(_t_ZQStmRec* source, _t_MetadataPool* pool, FILE* out, const JpegHead& h,
                          const TrailerReach& reach, std::vector<MDPixelMove>* moves,
                          std::vector<MDFieldRewrite>* rewrites) {
  if (pool->root == nullptr || !MDPackSame(pool->root->ns, "jpegh") || !MDPackSame(pool->root->name, "SOI"))
    return kMDBadArgument;
  struct Packed {
    uint16_t tag;
    std::vector<uint8_t> bytes;
    int place; // 0 APP0, 1 the other segments, 2 the EXIF segment, 3 a multi-picture segment
  };
  std::vector<Packed> segments;
  if (int s = PackSegments(pool, [&](const _t_MetadataItem* m, std::vector<uint8_t>&& bytes) {
        segments.push_back({m->tag, std::move(bytes), m->tag == 0xFFE0 ? 0 : ExifApp1(m) ? 2 : MpfApp2(m) ? 3 : 1});
        return kMDNoErr;
      }))
    return s;
  std::stable_sort(segments.begin(), segments.end(), [](const Packed& a, const Packed& b) { return a.place < b.place; });
  // Where the new TIFF header lies, and how much more the new file holds
  // between it and the picture than the source did.
  uint64_t position = 2, tiff = 0, behind = 0;
  for (const Packed& p : segments) {
    if (p.place == 2 && tiff == 0)
      tiff = position + 10;
    else if (tiff != 0)
      behind += 2 + p.bytes.size();
    position += 2 + p.bytes.size();
  }
  if (tiff == 0)
    return kMDBadArgument;
  Packed* exif = nullptr;
  for (Packed& p : segments)
    if (p.place == 2 && exif == nullptr)
      exif = &p;
  const int64_t grown = static_cast<int64_t>(exif->bytes.size() - 8 + behind) - static_cast<int64_t>(h.rest - reach.tiff);
  if (grown < 0) {
    // Zeros behind the structure fill the difference.
    exif->bytes.resize(exif->bytes.size() + static_cast<size_t>(-grown), 0);
    if (exif->bytes.size() > 0xFFFF)
      return kMDBadArgument;
    exif->bytes[0] = static_cast<uint8_t>(exif->bytes.size() >> 8);
    exif->bytes[1] = static_cast<uint8_t>(exif->bytes.size());
  }
  const uint64_t dropped = grown > 0 ? static_cast<uint64_t>(grown) : 0;
  // The first byte behind the header segments that an offset reaches: the
  // note's, and the other pictures of a multi-picture segment.
  uint32_t first = reach.first;
  uint32_t sourceMpf = 0;
  for (const JpegHead::Segment& segment : h.segments) {
    std::vector<MpEntry> entries;
    int be = 0;
    if (segment.marker != 0xE2 ||
        !MpEntries(h.bytes.data() + segment.start + 2, segment.length, entries, &be))
      continue;
    sourceMpf = segment.start + 8;
    for (const MpEntry& e : entries)
      if (e.offset != 0 && uint64_t{sourceMpf} + e.offset >= h.rest)
        first = std::min<uint32_t>(first, sourceMpf + e.offset);
  }
  // The bytes dropped are zeros that nothing reaches, right ahead of it.
  if (dropped > 0) {
    if (first < h.rest + dropped || source->procs->fSeek(source, static_cast<long>(first - dropped), 0) != 0)
      return kMDBadArgument;
    std::vector<uint8_t> gap(static_cast<size_t>(dropped));
    if (source->procs->fRead(gap.data(), 1, gap.size(), source) != gap.size())
      return kMDReadError;
    if (std::any_of(gap.begin(), gap.end(), [](uint8_t b) { return b != 0; }))
      return kMDBadArgument; // the preview could not stay where its offsets say
  }
  // A multi-picture segment's offsets follow its pictures behind the main
  // one; the main picture's length takes the growth of the header.
  const int64_t shift = static_cast<int64_t>(tiff) - reach.tiff;
  position = 2;
  for (Packed& p : segments) {
    std::vector<MpEntry> entries;
    int be = 0;
    if (p.place == 3 && sourceMpf != 0 && MpEntries(p.bytes.data(), p.bytes.size(), entries, &be)) {
      const int64_t mpf = static_cast<int64_t>(position) + 8;
      for (const MpEntry& e : entries) {
        if (e.offset == 0) {
          SetEndian4T(p.bytes.data() + e.sizeField, static_cast<uint32_t>(e.size + shift + static_cast<int64_t>(dropped)), be);
        } else if (uint64_t{sourceMpf} + e.offset >= first) {
          const int64_t target = static_cast<int64_t>(sourceMpf) + e.offset + shift;
          SetEndian4T(p.bytes.data() + e.offsetField, static_cast<uint32_t>(target - mpf), be);
        }
      }
    }
    position += 2 + p.bytes.size();
  }
  // An AFCP trailer's offsets count from the file's start: they follow the
  // bytes they name.
  const int64_t ahead = static_cast<int64_t>(position) - h.rest;
  std::vector<MDFieldRewrite> afcp;
  if (!AfcpRewrites(FindAfcpFields(source, h.rest, h.size), h.rest,
                    [&](uint32_t x, int64_t* to) {
                      *to = x + ahead - (x >= first ? static_cast<int64_t>(dropped) : 0);
                      return x >= first || x < first - dropped;
                    },
                    &afcp))
    return kMDBadArgument;
  const uint8_t soi[2] = {0xFF, 0xD8};
  if (std::fwrite(soi, 1, 2, out) != 2)
    return kMDWriteError;
  for (const Packed& p : segments)
    if (int s = WriteSegment(out, p.tag, p.bytes))
      return s;
  if (source->procs->fSeek(source, static_cast<long>(h.rest), 0) != 0)
    return kMDReadError;
  if (int s = CopyRewriting(source, out, h.rest, static_cast<int64_t>(first - dropped - h.rest), afcp))
    return s;
  if (int s = MDSkipStmFile(source, static_cast<int64_t>(dropped)))
    return s;
  if (dropped > 0 && moves != nullptr)
    moves->push_back({static_cast<uint32_t>(dropped), static_cast<uint32_t>(first - dropped), 0});
  if (rewrites != nullptr)
    rewrites->insert(rewrites->end(), afcp.begin(), afcp.end());
  return CopyRewriting(source, out, first, -1, afcp);
}

} // namespace

int MDPutMetadataIntoJpegFile(_t_MetadataPool* pool, FILE* out) { return MDPutMetadataIntoJpegFile(pool, out, 0); }

int MDPutMetadataIntoJpegFile(_t_MetadataPool* pool, FILE* out, uint32_t sourceHead) {
  if (pool->root == nullptr)
    return kMDNoErr;
  uint64_t written = 2;
  if (!MDPackSame(pool->root->ns, "jpegh") || !MDPackSame(pool->root->name, "SOI"))
    return kMDBadArgument;
  return PackSegments(pool, [&](const _t_MetadataItem* m, std::vector<uint8_t>&& bytes) {
    const uint8_t head[2] = {0xFF, static_cast<uint8_t>(m->tag)};
    written += 2 + bytes.size();
    // The main picture of a multi-picture segment (the last segment)
    // grows with the segments ahead of it.
    std::vector<MpEntry> entries;
    int be = 0;
    bool last = true;
    for (const _t_MetadataItem* later = m->next; later != nullptr && last; later = later->next)
      last = !(Live(later) && MetadataSegment(static_cast<uint8_t>(later->tag)) && (later->tag >> 8) == 0xFF);
    if (sourceHead != 0 && MpfApp2(m) && last && MpEntries(bytes.data(), bytes.size(), entries, &be))
      for (const MpEntry& e : entries)
        if (e.offset == 0)
          SetEndian4T(bytes.data() + e.sizeField,
                      static_cast<uint32_t>(e.size + (static_cast<int64_t>(written) - sourceHead)), be);
    return std::fwrite(head, 1, 2, out) == 2 && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size()
               ? kMDNoErr
               : kMDWriteError;
  });
}

int MDPutMetadataIntoJpegFileCopy(_t_ZQStmRec* source, _t_MetadataPool* pool, FILE* out,
                                  std::vector<MDPixelMove>* moves, std::vector<MDFieldRewrite>* rewrites) {
  uint32_t sourceHead = 0;
  {
    JpegHead head;
    TrailerReach reach;
    MDFileCache* cache = pool->cache;
    if (ReadJpegHead(source, head) && cache != nullptr && cache->size == static_cast<int32_t>(head.size)) {
      _t_ZQStmRec* const saved = cache->stream;
      cache->stream = source;
      reach = FindTrailerReach(head, cache);
      cache->stream = saved;
      // Only bytes behind the picture are a trailer: offsets into the
      // picture itself lead nowhere.
      if (reach.first != 0 && reach.first < MainPictureEnd(source, head.rest, head.size))
        reach.first = 0;
    }
    if (reach.first != 0)
      return PutJpegKeepingTrailer(source, pool, out, head, reach, moves, rewrites);
    sourceHead = head.rest;
  }
  if (source->procs->fSeek(source, 0, 0) != 0)
    return kMDReadError;
  uint8_t b[4];
  const size_t got = source->procs->fRead(b, 1, 2, source);
  if (got == 0)
    return kMDNoErr;
  if (got != 2 || b[0] != 0xFF || b[1] != 0xD8)
    return kMDReadError;
  if (std::fwrite(b, 1, 2, out) != 2)
    return kMDWriteError;
  if (int s = MDPutMetadataIntoJpegFile(pool, out, sourceHead))
    return s;
  for (;;) {
    if (source->procs->fRead(b, 1, 4, source) != 4 || b[0] != 0xFF)
      return kMDReadError;
    const int length = MDPackBE16(b + 2);
    if (length < 2)
      return kMDReadError;
    if (b[1] == 0xFE || (b[1] >= 0xE0 && b[1] <= 0xEF)) {
      if (int s = MDSkipStmFile(source, length - 2))
        return s;
      continue;
    }
    if (std::fwrite(b, 1, 4, out) != 4)
      return kMDWriteError;
    if (int s = MDCopyStmFile(source, out, length - 2))
      return s;
    if (b[1] == 0xDA) {
      // What lies behind moves with the header segments' growth, an AFCP
      // trailer's offsets with it.
      const long from = source->procs->fTell(source);
      const int32_t size = MDGetFileSize(source);
      if (from < 0 || size < from)
        return kMDReadError;
      const std::vector<AfcpField> fields = FindAfcpFields(source, static_cast<uint32_t>(from), static_cast<uint32_t>(size));
      std::vector<MDFieldRewrite> afcp;
      if (!fields.empty()) {
        const long to = std::ftell(out);
        if (to < 0)
          return kMDWriteError;
        if (!AfcpRewrites(fields, static_cast<uint32_t>(from),
                          [&](uint32_t x, int64_t* moved) {
                            *moved = int64_t{x} + to - from;
                            return true;
                          },
                          &afcp))
          return kMDBadArgument;
      }
      if (source->procs->fSeek(source, from, 0) != 0)
        return kMDReadError;
      if (rewrites != nullptr)
        rewrites->insert(rewrites->end(), afcp.begin(), afcp.end());
      return CopyRewriting(source, out, static_cast<uint32_t>(from), -1, afcp);
    }
  }
}

// Documents ----------------------------------------------------------------------------------

int MDPutMetadataIntoVqdFileCopy(_t_ZQStmRec* source, _t_MetadataPool* pool, FILE* out) {
  if (source->procs->fSeek(source, 0, 0) != 0)
    return kMDReadError;
  uint8_t h[26];
  const size_t got = source->procs->fRead(h, 1, 26, source);
  if (got == 0)
    return kMDNoErr;
  if (got != 26 || std::memcmp(h, "8BVQ", 4) != 0)
    return kMDReadError;
  if (std::fwrite(h, 1, 26, out) != 26)
    return kMDWriteError;
  auto section = [&](bool copy) -> int {
    uint8_t l[4];
    if (source->procs->fRead(l, 1, 4, source) != 4)
      return kMDReadError;
    const uint32_t length = Endian4P(l, 1);
    if (!copy)
      return MDSkipStmFile(source, length);
    if (std::fwrite(l, 1, 4, out) != 4)
      return kMDWriteError;
    return MDCopyStmFile(source, out, length);
  };
  if (int s = section(true))
    return s;
  if (int s = section(false))
    return s;
  auto* buffer = static_cast<uint8_t*>(MDBasicMalloc(kMDResourceBufferSize));
  if (buffer == nullptr)
    return kMDNoMemory;
  MDPackCursor c{0, 0, kMDResourceBufferSize};
  int status = kMDNoErr;
  if (pool->root != nullptr)
    status = MDPackTessalineSub(buffer, &c, pool->root);
  if (status != kMDNoErr) {
    // Leaving the resources out would lose them: the write fails.
    MDBasicFree(buffer);
    return status;
  }
  uint8_t l[4];
  SetEndian4T(l, c.position, 1);
  const bool ok = std::fwrite(l, 1, 4, out) == 4 && std::fwrite(buffer, 1, c.position, out) == c.position;
  MDBasicFree(buffer);
  if (!ok)
    return kMDWriteError;
  if (int s = section(true))
    return s;
  if (int s = MDCopyStmFile(source, out, 2))
    return s;
  return MDCopyRestStmFile(source, out);
}

// TIFF ---------------------------------------------------------------------------------------

namespace {

_t_MetadataItem* Entry(_t_MetadataItem* directory, const char* name) {
  for (_t_MetadataItem* c = directory->child; c != nullptr; c = c->next)
    if (Live(c) && MDPackSame(c->ns, "tiff") && MDPackSame(c->name, name))
      return c;
  return nullptr;
}

// The directories whose pixels a TIFF rewrite moves: every directory of the
// header's chain and, below them, every sub-directory of TIFF entries.
void CollectDirectories(_t_MetadataItem* directory, std::vector<_t_MetadataItem*>& out, int depth) {
  if (depth > 8)
    return;
  out.push_back(directory);
  for (_t_MetadataItem* c = directory->child; c != nullptr; c = c->next) {
    _t_MetadataItem* first = Live(c) ? FirstLive(c->child) : nullptr;
    if (first != nullptr && MDPackSame(first->ns, "tiff"))
      CollectDirectories(c, out, depth + 1);
  }
}

std::vector<_t_MetadataItem*> PixelDirectories(_t_MetadataItem* root) {
  std::vector<_t_MetadataItem*> dirs;
  for (_t_MetadataItem* d = root->child; d != nullptr; d = d->next)
    if (Live(d))
      CollectDirectories(d, dirs, 0);
  return dirs;
}

// Offsets entries of type short take 32-bit values after the move.
int WidenOffsets(_t_MetadataItem* offsets) {
  if (offsets->type == kMDTypeLong)
    return kMDNoErr;
  if (offsets->type != kMDTypeShort || offsets->data == nullptr)
    return kMDBadArgument;
  const int be = (offsets->flags & kMDBigEndian) ? 1 : 0;
  const uint32_t n = static_cast<uint32_t>(offsets->length) / 2;
  auto* block = static_cast<uint8_t*>(MDBasicMalloc(std::max<uint32_t>(4 * n, 4)));
  if (block == nullptr)
    return kMDNoMemory;
  for (uint32_t i = 0; i < n; ++i)
    SetEndian4T(block + 4 * i, Endian2P(offsets->data + 2 * i, be), be);
  SetMDPropUns(offsets, static_cast<int32_t>(4 * n), block);
  offsets->type = kMDTypeLong;
  if (offsets->flags & kMDOwnsTypeName)
    MDBasicFree(const_cast<char*>(offsets->typeName));
  offsets->flags &= ~kMDOwnsTypeName;
  offsets->typeName = MDTypeName[kMDTypeLong];
  return kMDNoErr;
}

} // namespace

int CleanOutFreeStar(_t_MetadataItem* directory) {
  for (_t_MetadataItem* c = directory->child; c != nullptr; c = c->next) {
    if (!Live(c) || !MDPackSame(c->ns, "tiff"))
      continue;
    if (MDPackSame(c->name, "FreeOffsets") || MDPackSame(c->name, "FreeByteCounts"))
      c->flags |= kMDDeleted;
    else if (MDPackSame(c->name, "SubIFDs") && c->length > 4)
      return kMDBadArgument;
  }
  return kMDNoErr;
}

namespace {

// Maker notes kept at their places in a TIFF file beyond its new metadata:
// the strips and tiles keep clear of them and the copy writes them.
thread_local std::vector<MDPackPin>* gTiffPins = nullptr;

uint64_t ClearOfPins(uint64_t at, uint64_t count) {
  if (gTiffPins == nullptr)
    return at;
  for (bool moved = true; moved;) {
    moved = false;
    for (const MDPackPin& pin : *gTiffPins)
      if (at < pin.end && at + count > pin.start) {
        at = (uint64_t{pin.end} + 3) & ~uint64_t{3};
        moved = true;
      }
  }
  return at;
}

int WriteZeros(FILE* out, uint64_t count) {
  static const uint8_t zeros[256] = {};
  while (count > 0) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(count, sizeof zeros));
    if (std::fwrite(zeros, 1, n, out) != n)
      return kMDWriteError;
    count -= n;
  }
  return kMDNoErr;
}

// Writes the pinned blocks that start before `before`, with zeros up to each.
int WritePinsBefore(uint32_t* position, uint64_t before, FILE* out) {
  if (gTiffPins == nullptr)
    return kMDNoErr;
  for (MDPackPin& pin : *gTiffPins) {
    if (pin.written || pin.start >= before)
      continue;
    if (pin.start < *position)
      return kMDRaised;
    if (int s = WriteZeros(out, pin.start - *position))
      return s;
    const size_t n = pin.end - pin.start;
    if (std::fwrite(pin.bytes, 1, n, out) != n)
      return kMDWriteError;
    *position = pin.end;
    pin.written = true;
  }
  return kMDNoErr;
}

} // namespace

int MakePixelOffsetMapChunk(_t_MetadataItem* offsets, _t_MetadataItem* byteCounts, uint32_t* position,
                            MDPixelOffsetMap** maps) {
  if (offsets == nullptr && byteCounts == nullptr)
    return kMDNoErr;
  if (offsets == nullptr || byteCounts == nullptr)
    return kMDBadArgument;
  const uint32_t n = ItemValueCount(offsets);
  if (n == 0 || n != ItemValueCount(byteCounts))
    return kMDBadArgument;
  auto* chunk = static_cast<MDPixelOffsetMap*>(MDBasicMalloc(sizeof(MDPixelOffsetMap)));
  auto* moves = static_cast<MDPixelMove*>(MDBasicMalloc(sizeof(MDPixelMove) * n));
  auto* values = static_cast<uint8_t*>(MDBasicMalloc(4 * size_t{n}));
  if (chunk == nullptr || moves == nullptr || values == nullptr) {
    MDBasicFree(chunk);
    MDBasicFree(moves);
    MDBasicFree(values);
    return kMDNoMemory;
  }
  const int be = (offsets->flags & kMDBigEndian) ? 1 : 0;
  uint64_t at = *position;
  for (uint32_t i = 0; i < n; ++i) {
    at = (at + 3) & ~uint64_t{3};
    const uint32_t count = ItemValue(byteCounts, i);
    at = ClearOfPins(at, count);
    moves[i] = {count, ItemValue(offsets, i), static_cast<uint32_t>(at)};
    SetEndian4T(values + 4 * i, static_cast<uint32_t>(at), be);
    at += moves[i].byteCount;
    if (at > 0xFFFFFFFFu) {
      MDBasicFree(chunk);
      MDBasicFree(moves);
      MDBasicFree(values);
      return kMDBadArgument;
    }
  }
  *position = static_cast<uint32_t>(at);
  SetMDPropUns(offsets, static_cast<int32_t>(4 * n), values);
  offsets->type = kMDTypeLong;
  offsets->typeName = MDTypeName[kMDTypeLong];
  chunk->count = n;
  chunk->moves = moves;
  chunk->next = *maps;
  *maps = chunk;
  return kMDNoErr;
}

int UpdateStarOffsets(_t_MetadataItem* root, uint32_t* position, MDPixelOffsetMap** maps) {
  for (_t_MetadataItem* d : PixelDirectories(root)) {
    if (int s = MakePixelOffsetMapChunk(Entry(d, "StripOffsets"), Entry(d, "StripByteCounts"), position, maps))
      return s;
    if (int s = MakePixelOffsetMapChunk(Entry(d, "TileOffsets"), Entry(d, "TileByteCounts"), position, maps))
      return s;
  }
  return kMDNoErr;
}

MDPixelOffsetMap* ReverseList(MDPixelOffsetMap* list) {
  MDPixelOffsetMap* reversed = nullptr;
  while (list != nullptr) {
    MDPixelOffsetMap* next = list->next;
    list->next = reversed;
    reversed = list;
    list = next;
  }
  return reversed;
}

void FreePixelOffsetMapList(MDPixelOffsetMap* list) {
  while (list != nullptr) {
    MDPixelOffsetMap* next = list->next;
    MDBasicFree(list->moves);
    MDBasicFree(list);
    list = next;
  }
}

int CopyStarChunkFile(_t_ZQStmRec* source, uint32_t* position, MDPixelOffsetMap* chunk, FILE* out) {
  for (uint32_t i = 0; i < chunk->count; ++i) {
    const MDPixelMove& m = chunk->moves[i];
    if (source->procs->fSeek(source, static_cast<long>(m.oldOffset), 0) != 0)
      return kMDReadError;
    if (int s = WritePinsBefore(position, m.newOffset, out))
      return s;
    const uint32_t pad = (4 - (*position & 3)) & 3;
    if (int s = WriteZeros(out, pad))
      return s;
    *position += pad;
    if (*position < m.newOffset && gTiffPins != nullptr && !gTiffPins->empty()) {
      // Past a pinned block the next multiple of 4 clear of it.
      if (int s = WriteZeros(out, m.newOffset - *position))
        return s;
      *position = m.newOffset;
    }
    if (*position != m.newOffset)
      return kMDRaised;
    if (int s = MDCopyStmFile(source, out, m.byteCount))
      return s;
    *position += m.byteCount;
  }
  return kMDNoErr;
}

int CopyStarPixelsFile(_t_ZQStmRec* source, uint32_t* position, MDPixelOffsetMap* maps, FILE* out) {
  for (MDPixelOffsetMap* m = maps; m != nullptr; m = m->next)
    if (int s = CopyStarChunkFile(source, position, m, out))
      return s;
  return WritePinsBefore(position, 0x100000000ull, out);
}

namespace {

// The bytes the pool's items hold, which bounds what a pack of it writes
// beside the new directories. An entry too large to read is kept with its
// length and no bytes: it packs nothing, so a count that claims a gigabyte
// costs no buffer of that size.
int64_t HeldBytes(_t_MetadataPool* pool) {
  MDPropIter* iter = InitMDPropIter(pool);
  if (iter == nullptr)
    return 0;
  int64_t size = 0;
  _t_MetadataItem* item;
  while (MDPropIterNext(iter, &item, 0) == kMDNoErr)
    if (item->data != nullptr && item->length > 0)
      size += item->length;
  DestroyMDPropIter(iter);
  return size;
}

} // namespace

int MDPutMetadataIntoTiffFileCopy(_t_ZQStmRec* source, _t_MetadataPool* pool, FILE* out,
                                  std::vector<MDPixelMove>* moves) {
  if (pool->root == nullptr)
    return kMDBadArgument;
  if (source->procs->fSeek(source, 0, 0) != 0)
    return kMDReadError;
  uint8_t h[4];
  const size_t got = source->procs->fRead(h, 1, 4, source);
  if (got == 0)
    return kMDNoErr;
  if (got != 4 || !((h[0] == 'I' && h[1] == 'I') || (h[0] == 'M' && h[1] == 'M')))
    return kMDReadError;
  _t_MetadataItem* root = pool->root;
  if (!MDPackSame(root->ns, "tiffh") || !MDPackSame(root->name, "IFDHeader"))
    return kMDBadArgument;
  const std::vector<_t_MetadataItem*> dirs = PixelDirectories(root);
  for (_t_MetadataItem* d : dirs) {
    if (int s = CleanOutFreeStar(d))
      return s;
    for (const char* name : {"StripOffsets", "TileOffsets"})
      if (_t_MetadataItem* e = Entry(d, name))
        if (int s = WidenOffsets(e))
          return s;
  }
  // The file the pool was read from is the source when the sizes agree: its
  // cache reads what the items do not hold through the source stream.
  MDPackOrigin origin;
  MDFileCache* cache = pool->cache;
  const int32_t sourceSize = MDGetFileSize(source);
  const bool haveOrigin = cache != nullptr && sourceSize > 0 && cache->size == sourceSize;
  _t_ZQStmRec* const savedStream = haveOrigin ? cache->stream : nullptr;
  if (haveOrigin) {
    cache->stream = source;
    origin.cache = cache;
    origin.cacheLength = static_cast<uint32_t>(sourceSize);
    // Pages behind the eighth would be lost: the file is refused.
    if (SourceChainGoesOn(&origin, h[0] == 'M' ? 1 : 0)) {
      cache->stream = savedStream;
      return kMDBadArgument;
    }
  }
  uint8_t* bytes;
  int32_t length;
  int owned;
  std::vector<MDPackPin> pins;
  // A pool too large for the hint packs from the smallest buffer, whose
  // limit then fails the write.
  const int64_t held = HeldBytes(pool);
  const int32_t hint = held <= INT32_MAX - 65536 ? static_cast<int32_t>(held + 65536) : 0;
  int status = PackTiffTop(root, &bytes, &length, hint, &owned, haveOrigin ? &origin : nullptr, &pins);
  if (status != kMDNoErr) {
    if (haveOrigin)
      cache->stream = savedStream;
    return status;
  }
  MDBasicFree(bytes);
  gTiffPins = &pins;
  uint32_t position = static_cast<uint32_t>(length);
  MDPixelOffsetMap* maps = nullptr;
  status = UpdateStarOffsets(root, &position, &maps);
  maps = ReverseList(maps);
  int32_t second = 0;
  std::vector<MDPackPin> again;
  if (status == kMDNoErr)
    status = PackTiffTop(root, &bytes, &second, hint, &owned, haveOrigin ? &origin : nullptr, &again);
  if (haveOrigin)
    cache->stream = savedStream;
  if (status == kMDNoErr) {
    if (second != length || again.size() != pins.size())
      status = kMDBadArgument;
    else if (std::fwrite(bytes, 1, static_cast<size_t>(second), out) != static_cast<size_t>(second))
      status = kMDWriteError;
    MDBasicFree(bytes);
  }
  if (status == kMDNoErr) {
    uint32_t at = static_cast<uint32_t>(length);
    status = CopyStarPixelsFile(source, &at, maps, out);
  }
  gTiffPins = nullptr;
  if (status == kMDNoErr && moves != nullptr)
    for (MDPixelOffsetMap* m = maps; m != nullptr; m = m->next)
      moves->insert(moves->end(), m->moves, m->moves + m->count);
  FreePixelOffsetMapList(maps);
  return status;
}

// Dispatch -----------------------------------------------------------------------------------

int MDPutMetadataIntoFileCopyFile(_t_ZQStmRec* source, _t_MetadataPool* pool, FILE* out,
                                  std::vector<MDPixelMove>* moves, std::vector<MDFieldRewrite>* rewrites) {
  return ZQGuard(
      [&]() -> int {
        const int32_t type = MDGetFileType(source);
        if (type == kMDFileJPEG || type == kMDFileTIFF) {
          if (pool->fileType != type)
            return kMDBadArgument;
        } else if (type == kMDFileVUV || type == kMDFileVQD) {
          if (pool->fileType != kMDFileVUV && pool->fileType != kMDFileVQD)
            return kMDBadArgument;
        } else {
          return kMDUnsupported;
        }
        if (type == kMDFileJPEG)
          return MDPutMetadataIntoJpegFileCopy(source, pool, out, moves, rewrites);
        if (type == kMDFileTIFF)
          return MDPutMetadataIntoTiffFileCopy(source, pool, out, moves);
        return MDPutMetadataIntoVqdFileCopy(source, pool, out);
      },
      [](int32_t, const char*) { return static_cast<int>(kMDRaised); });
}

int MDPutMetadataIntoFileCopy(_t_ZQStmRec* source, _t_MetadataPool* pool, const char* path) {
  const int32_t type = MDGetFileType(source);
  if (type == kMDFileJPEG || type == kMDFileTIFF) {
    if (pool->fileType != type)
      return kMDBadArgument;
  } else if (type == kMDFileVUV || type == kMDFileVQD) {
    if (pool->fileType != kMDFileVUV && pool->fileType != kMDFileVQD)
      return kMDBadArgument;
  } else {
    return kMDUnsupported;
  }
  FILE* out = MDFileOpen(path, "wb");
  if (out == nullptr)
    return kMDCreateError;
  int status = MDPutMetadataIntoFileCopyFile(source, pool, out, nullptr);
  if (std::fclose(out) != 0 && status == kMDNoErr)
    status = kMDWriteError;
  if (status != kMDNoErr)
    MDFileRemove(path);
  return status;
}

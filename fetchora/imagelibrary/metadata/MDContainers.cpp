// Metadata library: image resources, IPTC records, FPXR and XMP data, and the simple file headers.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fetchora/imagelibrary/metadata/MDDecode.h"
#include "fetchora/imagelibrary/metadata/MDParse.h"
#include "fetchora/imagelibrary/metadata/MDReaders.h"
#include "fetchora/imagelibrary/metadata/MDStream.h"
#include "fetchora/support/ZQStream.h"

namespace {

// Turns the bytes of metadata containers and of simple file headers into metadata items and pool
// fields. The container parsers read their range through the file cache, stop when it can't supply
// the bytes, and return a chain of items in file order or one item for data kept whole. Resource
// and IPTC entries go through RowItem, which may start a further parse inside the entry. The
// whole-file readers, apart from the empty PDF one, fill in the pool's size, depth and colour
// fields; the one for "8BVQ" files also sends its resource section through the parsers.
uint32_t BE16(const uint8_t* p) { return Endian2P(p, 1); }
uint32_t BE32(const uint8_t* p) { return Endian4P(p, 1); }
uint32_t LE16(const uint8_t* p) { return Endian2P(p, 0); }
uint32_t LE32(const uint8_t* p) { return Endian4P(p, 0); }

// Makes a named item from a table row (or its tag in `format`), renders its
// text and runs the row's sub-parse over [start, start + size).
_t_MetadataItem* RowItem(MDFileCache* cache, const MDParseBounds& bounds, MDParseContext* context,
                         const MDNameSpace* ns, uint16_t tag, uint8_t* data, uint32_t size,
                         uint32_t start, const char* format) {
  // A tag without a row still makes an item, of undefined type, so unknown entries stay in the
  // tree.
  const MDTagDescriptor* row = LookupMDTag(tag, ns->table);
  const uint16_t type = row != nullptr ? row->type : static_cast<uint16_t>(kMDTypeUndef);
  _t_MetadataItem* item = CreateMetadataItem(ns->name, nullptr, kMDBigEndian, tag, type,
                                             static_cast<int32_t>(size), data);
  if (item == nullptr)
    return nullptr;
  // Value texts of these containers are big-endian whatever surrounds them.
  const int savedOrder = context->byteOrder;
  // The order is changed for this one call and put back before the sub-parse, whose data may have
  // a byte order of its own.
  context->byteOrder = 1;
  const bool named = MDNameAndDecode(context, item, row, format);
  context->byteOrder = savedOrder;
  if (!named) {
    MDDestroyMetadataTree(item);
    return nullptr;
  }
  if (row != nullptr && row->sub != nullptr) {
    // The sub-parse is narrowed to this entry's bytes, while the remaining fields of the bounds
    // stay those of the container.
    MDParseBounds sub = bounds;
    sub.start = start;
    sub.end = start + size;
    // A container that yields no items is marked deleted but still returned, so the caller links
    // it like the others and its walk goes on.
    item->child = MDSubParse(cache, sub, context, row->sub, item);
    if (item->child == nullptr)
      item->flags |= kMDDeleted;
  }
  return item;
}

} // namespace

_t_MetadataItem* VqParseIt(MDFileCache* cache, MDParseBounds bounds, MDParseContext* context,
                           const MDNameSpace* ns) {
  if (!MDBoundsValid(bounds) || !MDFirstVisit(context, 12, bounds.start))
    return nullptr;
  _t_MetadataItem* first = nullptr;
  // `link` is the slot for the next item: first the head, then the `next` of the last item. The
  // chain keeps file order without a search for its tail.
  _t_MetadataItem** link = &first;
  uint64_t position = bounds.start;
  // A resource takes 12 bytes at least (an empty one, the last of its block too).
  while (position + 12 <= bounds.end) {
    const uint8_t* head = PointerToFileCache(cache, static_cast<int64_t>(position), 12);
    if (head == nullptr)
      break;
    // A block with another signature makes no item, but is stepped over by the same arithmetic.
    const bool valid =
        std::memcmp(head, kMDResourceSignature, 4) == 0 || std::memcmp(head, kMDOldResourceSignature, 4) == 0;
    const auto id = static_cast<uint16_t>(BE16(head + 4));
    const uint32_t nameLength = head[6];
    // Length byte and name together are padded to an even size: a name of 3 takes (3 + 2) & ~1 = 4
    // bytes, an empty one 2.
    const uint32_t n = (nameLength + 2) & ~1u;
    // Fetched again now that the name's length is known, to reach the size field behind it. With n
    // = 4 that field lies at offset 10 and the data at offset 14.
    head = PointerToFileCache(cache, static_cast<int64_t>(position), 10 + n);
    if (head == nullptr)
      break;
    const uint32_t size = BE32(head + 6 + n);
    const uint64_t dataStart = position + 10 + n;
    if (valid) {
      uint8_t* block =
          PointerToFileCache(cache, static_cast<int64_t>(position), int64_t{n} + size + 10);
      // The parse bounds hold 32-bit offsets, so data ending beyond that range can't be passed on.
      if (block == nullptr || dataStart + size > 0xFFFFFFFFu)
        break;
      _t_MetadataItem* item = RowItem(cache, bounds, context, ns, id, block + 10 + n, size,
                                      static_cast<uint32_t>(dataStart), " %04x");
      if (item == nullptr)
        break;
      // Resources in this id range that have no table row keep the name stored with them. The item
      // gets its own copy, flagged as owned; if memory runs out, the item stays in the chain
      // without a name.
      if (LookupMDTag(id, ns->table) == nullptr && id >= 2000 && id <= 2999 && nameLength > 0) {
        uint8_t* name = static_cast<uint8_t*>(MDBasicMalloc(nameLength));
        if (name != nullptr) {
          // The name follows 4 bytes of signature, 2 of id and 1 of length.
          std::memcpy(name, block + 7, nameLength);
          item->resName = name;
          item->resNameLength = nameLength;
          item->flags |= kMDOwnsResName;
        }
      }
      *link = item;
      link = &item->next;
    }
    // Sizes in 64 bits: a block that claims to run past the end ends the walk.
    position = dataStart + ((uint64_t{size} + 1) & ~uint64_t{1});
    // Data of odd size is followed by a pad byte, so a size of 5 moves on by 6. If just the pad
    // byte of the last block is cut off, the walk ends here with that block's item already linked.
    if (position > bounds.end)
      break;
  }
  return first;
}

_t_MetadataItem* VqThumbParseIt(MDFileCache* cache, MDParseBounds bounds, MDParseContext* context,
                                const MDNameSpace*) {
  // The JPEG stream starts 28 bytes into the resource. The sum is made in 64 bits so that a start
  // near the 32-bit limit can't wrap to a small offset.
  const uint64_t start = uint64_t{bounds.start} + 28;
  if (!MDBoundsValid(bounds) || start > bounds.end)
    return nullptr;
  // Start and base move together, so whatever the JPEG parse takes relative to the base counts
  // from the stream and not from the resource.
  bounds.start = bounds.base = static_cast<uint32_t>(start);
  context->currentItem = nullptr;
  return ParseIt(cache, bounds, context, &MDJPEGNameSpace);
}

_t_MetadataItem* IptcParseIt(MDFileCache* cache, MDParseBounds bounds, MDParseContext* context,
                             const MDNameSpace* ns) {
  if (!MDBoundsValid(bounds) || !MDFirstVisit(context, 14, bounds.start))
    return nullptr;
  _t_MetadataItem* first = nullptr;
  _t_MetadataItem** link = &first;
  uint64_t position = bounds.start;
  // A dataset takes 5 bytes at least (an empty one, the last of its block too).
  while (position + 5 <= bounds.end) {
    const uint8_t* head = PointerToFileCache(cache, static_cast<int64_t>(position), 5);
    // A dataset starts with 0x1C. A set high bit in the length marks the extended form, whose
    // length is laid out differently; the walk ends there and keeps the items found so far.
    if (head == nullptr || head[0] != 0x1C || (head[3] & 0x80))
      break;
    // The head is marker, record number, dataset number and two bytes of length. A value of 10
    // bytes makes a dataset of 15.
    const uint32_t length = BE16(head + 3);
    uint8_t* record =
        PointerToFileCache(cache, static_cast<int64_t>(position), int64_t{length} + 5);
    if (record == nullptr)
      break;
    // Record 2 is named from the table, record 1 is kept as raw bytes, and other records are
    // skipped without an item.
    if (record[1] == 2) {
      _t_MetadataItem* item = RowItem(cache, bounds, context, ns, record[2], record + 5, length,
                                      static_cast<uint32_t>(position + 5), " %d");
      if (item == nullptr)
        break;
      *link = item;
      link = &item->next;
    } else if (record[1] == 1) {
      // The envelope record (its coded character set says how the texts
      // are encoded) goes back out as it was read.
      _t_MetadataItem* item =
          CreateMetadataItem(kMDIptcEnvelopeNs, record[2] == kMDIptcCodedCharacterSet ? "CodedCharacterSet" : "Envelope",
                             0, record[2], kMDTypeUndef, static_cast<int32_t>(length), record + 5);
      if (item == nullptr)
        break;
      *link = item;
      link = &item->next;
    }
    // Datasets follow each other without padding, unlike image resources.
    position += length + 5;
  }
  return first;
}

_t_MetadataItem* FpxrParseIt(MDFileCache* cache, MDParseBounds bounds, MDParseContext*,
                             const MDNameSpace*) {
  if (!MDBoundsValid(bounds))
    return nullptr;
  const uint32_t span = bounds.end - bounds.start;
  uint8_t* data = PointerToFileCache(cache, bounds.start, span);
  if (data == nullptr)
    return nullptr;
  // The whole range becomes one item; nothing inside it is parsed.
  return CreateMetadataItem("fpxr", "FpxrData", 0, 0, kMDTypeUndef, static_cast<int32_t>(span),
                            data);
}

_t_MetadataItem* XmpParseIt(MDFileCache* cache, MDParseBounds bounds, MDParseContext* context,
                            const MDNameSpace*) {
  if (!MDBoundsValid(bounds))
    return nullptr;
  const uint32_t span = bounds.end - bounds.start;
  uint8_t* data = PointerToFileCache(cache, bounds.start, span);
  if (data == nullptr)
    return nullptr;
  _t_MetadataItem* item =
      CreateMetadataItem("xmp", "XmpData", 0, 0, kMDTypeUndef, static_cast<int32_t>(span), data);
  _t_MetadataPool* pool = context->pool;
  // The pool records the first packet met, with its offset and length in the file. Later packets
  // still become items but don't replace it, and without a pool the item is just returned.
  if (item != nullptr && pool != nullptr && pool->xmpItem == nullptr) {
    pool->xmpItem = item;
    pool->xmpOffset = static_cast<int32_t>(bounds.start);
    pool->xmpLength = static_cast<int32_t>(span);
  }
  return item;
}

// Whole files --------------------------------------------------------------------------------

int MDGetVqdMetadata(_t_ZQStmRec* stream, _t_MetadataPool* pool, int32_t fileSize) {
  MDParseContext context;
  InitMDParseContext(&context);
  context.pool = pool;
  // A negative size counts as an empty file.
  const uint32_t size = fileSize > 0 ? static_cast<uint32_t>(fileSize) : 0;
  // The pool may hold an earlier result, so it is emptied before the new cache is stored in it.
  MDDestroyMetadata(pool);
  pool->cache = CreateFileCache(stream, static_cast<int32_t>(size));
  if (pool->cache == nullptr)
    return kMDNoMemory;
  MDFileCache* cache = pool->cache;
  // These are the 26 bytes of the header and the 4-byte length of the colour data behind it.
  const uint8_t* h = PointerToFileCache(cache, 0, 30);
  if (h == nullptr || std::memcmp(h, "8BVQ", 4) != 0 || BE16(h + 4) != 1)
    return kMDBadFile;
  const uint32_t channels = BE16(h + 12), height = BE32(h + 14), width = BE32(h + 18);
  const uint32_t depth = BE16(h + 22), mode = BE16(h + 24);
  // The limits are checked before any size or colour field is set. `mode` is also the index into
  // kModes, so values from 10 up must not get through.
  if (channels < 1 || channels > 64 || height < 1 || height > 30000 || width < 1 || width > 30000 ||
      depth < 1 || depth > 32 || mode >= 10)
    return kMDBadFile;
  pool->width = static_cast<int32_t>(width);
  pool->height = static_cast<int32_t>(height);
  pool->channels = static_cast<int32_t>(channels);
  pool->bitsPerChannel = static_cast<int32_t>(depth);
  // Indexed by the mode from the header. Modes 5 and 6 give 0.
  static const int32_t kModes[10] = {
      kMDColorBlackIsZero,  kMDColorGray,    kMDColorIndexed, kMDColorRGB, kMDColorCMYK, 0, 0,
      kMDColorMultichannel, kMDColorDuotone, kMDColorLab};
  pool->colorMode = kModes[mode];

  // The sections follow each other, each with its length in front. Without colour data the
  // resource length is at 30 and the resources start at 34; a length of 100 ends them at 134,
  // where the next section begins. The sums are 64-bit, so a huge length fails the size test and
  // does not wrap.
  const uint64_t resourcesAt = 30 + uint64_t{BE32(h + 26)};
  const uint8_t* lengthField = PointerToFileCache(cache, static_cast<int64_t>(resourcesAt), 4);
  if (lengthField == nullptr)
    return kMDBadFile;
  const uint64_t start = resourcesAt + 4, end = start + BE32(lengthField);
  if (end > size)
    return kMDBadFile;
  const MDParseBounds bounds = {static_cast<uint32_t>(start), static_cast<uint32_t>(start),
                                static_cast<uint32_t>(start), static_cast<uint32_t>(end),
                                static_cast<uint32_t>(end)};
  _t_MetadataItem* header = CreateMetadataItem("vqdh", "VQDHeader", 0, 0, kMDTypeUndef, 0, nullptr);
  if (header == nullptr)
    return kMDNoMemory;
  // Stored before parsing, so the pool already holds the tree when the layer check below returns
  // an error.
  pool->root = header;
  context.level = 1;
  header->child = ParseIt(cache, bounds, &context, &MDVQNameSpace);
  const uint8_t* layers = PointerToFileCache(cache, static_cast<int64_t>(end), 4);
  if (layers == nullptr)
    return kMDBadFile;
  // This is the length of the section behind the resources; more than 8 bytes count as layers.
  if (BE32(layers) > 8)
    pool->hasLayers = 1;
  return kMDNoErr;
}

int MDGetPngMetadata(_t_ZQStmRec* stream, _t_MetadataPool* pool, int32_t) {
  uint8_t b[640];
  const size_t got = stream->procs->fRead(b, 1, sizeof b, stream);
  // 33 bytes are the least that works: 8 of signature and 25 for the IHDR chunk, whose data must
  // be at least 13 bytes long.
  if (got <= 32 || BE32(b + 8) <= 12 || std::memcmp(b + 12, "IHDR", 4) != 0)
    return kMDBadFile;
  pool->width = static_cast<int32_t>(BE32(b + 16));
  pool->height = static_cast<int32_t>(BE32(b + 20));
  pool->bitsPerChannel = b[24];
  // The channels follow from the colour type: alpha adds one, and a palette image has a single
  // channel of indices. An unknown type leaves channels and colour mode as they were.
  switch (b[25]) {
  case 0:
    pool->channels = 1;
    pool->colorMode = kMDColorGray;
    break;
  case 2:
    pool->channels = 3;
    pool->colorMode = kMDColorRGB;
    break;
  case 3:
    pool->channels = 1;
    pool->colorMode = kMDColorIndexed;
    break;
  case 4:
    pool->channels = 2;
    pool->colorMode = kMDColorGrayAlpha;
    break;
  case 6:
    pool->channels = 4;
    pool->colorMode = kMDColorRGBA;
    break;
  default: break;
  }
  pool->compression = kMDCompressDeflate;
  return kMDNoErr;
}

int MDGetBmpMetadata(_t_ZQStmRec* stream, _t_MetadataPool* pool, int32_t) {
  uint8_t b[64];
  // With all 64 bytes present, the fixed offsets below stay inside the buffer.
  if (stream->procs->fRead(b, 1, sizeof b, stream) < sizeof b)
    return kMDBadFile;
  // A header size of 12 means the old core header, with 16-bit width and height and no compression
  // or resolution fields.
  if (LE32(b + 14) == 12) {
    pool->width = static_cast<int32_t>(LE16(b + 18));
    pool->height = static_cast<int32_t>(LE16(b + 20));
    const uint32_t bits = LE16(b + 24);
    if (bits == 1 || bits == 4 || bits == 8) {
      pool->channels = 1;
      pool->bitsPerChannel = static_cast<int32_t>(bits);
    } else if (bits == 24) {
      pool->channels = 3;
      pool->bitsPerChannel = 8;
    }
    pool->colorMode = kMDColorRGB;
    pool->compression = kMDCompressNone;
    return kMDNoErr;
  }
  pool->width = static_cast<int32_t>(LE32(b + 18));
  const auto height = static_cast<int32_t>(LE32(b + 22));
  // A negative height means rows stored from the top down, and just its magnitude is wanted.
  // INT32_MIN has no positive counterpart, so it must not reach std::abs.
  pool->height = height == INT32_MIN ? INT32_MAX : std::abs(height);
  switch (LE16(b + 28)) {
  case 0:
  case 24:
    pool->channels = 3;
    pool->bitsPerChannel = 8;
    break;
  case 1:
    pool->channels = 1;
    pool->bitsPerChannel = 1;
    break;
  case 4:
    pool->channels = 1;
    pool->bitsPerChannel = 4;
    break;
  case 8:
    pool->channels = 1;
    pool->bitsPerChannel = 8;
    break;
  case 16:
    pool->channels = 3;
    pool->bitsPerChannel = 5;
    break;
  case 32:
    pool->channels = 4;
    pool->bitsPerChannel = 8;
    break;
  default: break;
  }
  // Value 3 is uncompressed pixels described by colour masks, while 1 and 2 are the run-length
  // forms.
  switch (LE32(b + 30)) {
  case 0:
  case 3:
    pool->colorMode = kMDColorRGB;
    pool->compression = kMDCompressNone;
    break;
  case 1:
  case 2:
    pool->colorMode = kMDColorRGB;
    pool->compression = kMDCompressRLE;
    break;
  default: break;
  }
  // The header counts pixels per metre, and a metre has 39.37 inches: 2835 / 39.37 = 72.009, cut
  // to 72. If either direction comes out as 0, no resolution properties are made.
  const auto xppi = static_cast<uint32_t>(LE32(b + 38) / 39.37);
  const auto yppi = static_cast<uint32_t>(LE32(b + 42) / 39.37);
  if (xppi != 0 && yppi != 0) {
    char x[32], y[32];
    std::snprintf(x, sizeof x, "%d/%d", static_cast<int>(xppi), 1);
    std::snprintf(y, sizeof y, "%d/%d", static_cast<int>(yppi), 1);
    // Unit 2 is the inch, in keeping with the division above; the resolutions go in as fractions
    // such as "72/1".
    PutMDProp(pool, "tiff", "ResolutionUnit", "short", "2", 3);
    PutMDProp(pool, "tiff", "XResolution", "ratl", x, 3);
    PutMDProp(pool, "tiff", "YResolution", "ratl", y, 3);
  }
  return kMDNoErr;
}

int MDGetGifMetadata(_t_ZQStmRec* stream, _t_MetadataPool* pool, int32_t) {
  uint8_t b[16];
  if (stream->procs->fRead(b, 1, sizeof b, stream) < sizeof b)
    return kMDBadFile;
  // This is the size of the whole canvas, little-endian; the frames behind it aren't read.
  pool->width = static_cast<int32_t>(LE16(b + 6));
  pool->height = static_cast<int32_t>(LE16(b + 8));
  pool->channels = 1;
  pool->bitsPerChannel = 8;
  pool->colorMode = kMDColorIndexed;
  pool->compression = kMDCompressLZW;
  return kMDNoErr;
}

// Succeeds without touching the pool, so a PDF counts as read with no fields set.
int MDGetPdfMetadata(_t_ZQStmRec*, _t_MetadataPool*, int32_t) { return kMDNoErr; }

bool MDIptcIsUTF8(_t_MetadataPool* pool) {
  _t_MetadataItem* set = nullptr;
  // Looks for the envelope item that IptcParseIt creates under this name; without it the texts
  // don't count as UTF-8.
  if (pool == nullptr || GetMDMatch(pool->root, kMDIptcEnvelopeNs, "CodedCharacterSet", nullptr, nullptr, &set) != kMDNoErr ||
      set == nullptr || set->data == nullptr)
    return false;
  // ESC % G is the ISO 2022 sequence that selects UTF-8. Bytes after it make no difference.
  return set->length >= 3 && std::memcmp(set->data, "\x1B%G", 3) == 0;
}

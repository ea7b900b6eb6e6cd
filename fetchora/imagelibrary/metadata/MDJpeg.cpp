// Metadata library: JPEG marker segments, application payloads and the quality estimate.
#include <cstring>
#include <initializer_list>

#include "fetchora/imagelibrary/metadata/MDDecode.h"
#include "fetchora/imagelibrary/metadata/MDFileType.h"
#include "fetchora/imagelibrary/metadata/MDParse.h"
#include "fetchora/imagelibrary/metadata/MDReaders.h"
#include "fetchora/imagelibrary/metadata/MDStream.h"

namespace {

// Indexed by the first quantiser of table 0, for values 0 to 31. The caller adds 1, so index 8
// holds 6 and gives an estimate of 7. Steps 6 and 7 are out of order here and in Q63Lookup alike,
// so the entries must not be sorted.
constexpr uint16_t Q0Lookup[32] = {12, 11, 10, 10, 9, 9, 8, 8, 6, 6, 7, 7, 5, 5, 5, 5,
                                   4,  4,  3,  3,  2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1};

uint16_t Q63Lookup(int last) {
  if (last <= 7)
    return 12;
  if (last <= 11)
    return 11;
  if (last <= 19)
    return 10;
  if (last <= 30)
    return 9;
  if (last <= 38)
    return 8;
  if (last <= 49)
    return 6;
  if (last <= 58)
    return 7;
  return 5;
}

// Sub-bounds that move the start (and the base) on by `skip`; false when
// the result leaves the bounds.
bool Skip(MDParseBounds& b, uint32_t skip) {
  // Summed in 64 bits so that a start near the 32-bit limit cannot wrap and pass the test below. A
  // start equal to the end is accepted and leaves an empty range.
  const uint64_t start = uint64_t{b.start} + skip;
  if (start > b.end)
    return false;
  b.start = b.base = static_cast<uint32_t>(start);
  return true;
}

_t_MetadataItem* Payload(MDFileCache* cache, MDParseBounds b, MDParseContext* context,
                         uint32_t skip, const MDNameSpace* ns) {
  if (!Skip(b, skip))
    return nullptr;
  // Cleared so that the nested parse does not start with the enclosing parse's item;
  // JpegLenParseIt, for one, acts on whatever item it finds here.
  context->currentItem = nullptr;
  return ParseIt(cache, b, context, ns);
}

} // namespace

// A miss returns the terminating row with marker 0, not null, so JpegParseIt2 can read the name
// without a test. The table must end with such a row.
const MDJpegMarkerName* LookupJpegMarkerNames(uint16_t marker, const MDJpegMarkerName* table) {
  for (; table->marker != 0; ++table)
    if (table->marker == marker)
      return table;
  return table;
}

// Both the marker code and the identifier must match, because one APPn code can carry several
// kinds of payload. Unlike the marker name lookup, a miss gives null.
const MDTagDescriptor* LookupJpegAppTag(uint16_t marker, const char* identifier,
                                        const MDTagDescriptor* table) {
  if (identifier == nullptr)
    return nullptr;
  for (; table->name != nullptr; ++table)
    if (table->tag == marker && std::strcmp(table->name, identifier) == 0)
      return table;
  return nullptr;
}

// Counts the bytes between the identifier's terminator and the payload: one pad byte after Exif,
// and the chunk number and chunk count after ICC_PROFILE.
int JpegMarkerPadding(const char* identifier) {
  if (identifier == nullptr)
    return 0;
  for (const char* id : {"Exif", "EXIF", "Meta", "META"})
    if (std::strcmp(identifier, id) == 0)
      return 1;
  return std::strcmp(identifier, "ICC_PROFILE") == 0 ? 2 : 0;
}

// Reads in three steps (2 bytes, 4 bytes, the whole segment), so a marker without a length can
// still be read at the very end of the data. On failure the record may be partly filled, so
// callers must go by the return value.
MDJpegMarker* GetJpegMarker(uint32_t position, MDFileCache* cache, MDJpegMarker* marker) {
  std::memset(marker, 0, sizeof *marker);
  uint8_t* p = PointerToFileCache(cache, position, 2);
  if (p == nullptr || p[0] != 0xFF || p[1] < 0xC0)
    return nullptr;
  marker->marker = static_cast<uint16_t>(0xFF00 | p[1]);
  marker->pointer = p;
  // RST0 to RST7, SOI and EOI have no length field. Their length stays 0 from the memset, which is
  // how JpegParseIt2 recognises them.
  if (p[1] >= 0xD0 && p[1] <= 0xD9)
    return marker;
  p = PointerToFileCache(cache, position, 4);
  if (p == nullptr)
    return nullptr;
  const uint16_t length = static_cast<uint16_t>(p[2] << 8 | p[3]);
  // A length field counts itself.
  if (length < 2)
    return nullptr;
  // The length leaves out the two marker bytes: length bytes 00 10 mean 16, and the segment takes
  // 18 bytes from position.
  p = PointerToFileCache(cache, position, int64_t{length} + 2);
  if (p == nullptr)
    return nullptr;
  marker->length = length;
  marker->pointer = p;
  return marker;
}

// Returns the identifier of an APP0 to APP15 segment in place, without copying it. The terminator
// must lie inside the segment, so callers may use strlen and strcmp on the result; an empty
// identifier or one over 256 characters gives null.
const char* GetJpegMarkerString(const MDJpegMarker* marker) {
  if (marker->marker < 0xFFE0 || marker->marker > 0xFFEF || marker->length < 2)
    return nullptr;
  const char* payload = reinterpret_cast<const char*>(marker->pointer + 4);
  const size_t available = marker->length - 2u;
  const void* zero = std::memchr(payload, 0, available);
  if (zero == nullptr)
    return nullptr;
  const size_t length = static_cast<const char*>(zero) - payload;
  return length >= 1 && length <= 256 ? payload : nullptr;
}

// Joins an embedded JPEG's offset with its length, which are found by separate parsers in either
// order. JpegParseIt supplies the offset and item, JpegLenParseIt the length, and whichever runs
// second completes the pair. An offset of 0 counts as missing, so a JPEG at the start of the file
// is never widened this way.
void JpegThumbTagPairProcess(MDFileCache* cache, MDParseContext* context) {
  if (context->pendingJpegOffset == 0 || context->pendingJpegStart == nullptr ||
      context->pendingJpegLength == 0)
    return;
  uint8_t* block =
      PointerToFileCache(cache, context->pendingJpegOffset, context->pendingJpegLength);
  if (block != nullptr) {
    context->pendingJpegStart->data = block;
    context->pendingJpegStart->length = static_cast<int32_t>(context->pendingJpegLength);
  }
  // Cleared even when the block could not be read, so that a stale half is not paired with the
  // next thumbnail. The item then keeps its two SOI bytes.
  context->pendingJpegOffset = 0;
  context->pendingJpegLength = 0;
  context->pendingJpegStart = nullptr;
}

_t_MetadataItem* JpegParseIt(MDFileCache* cache, MDParseBounds bounds, MDParseContext* context,
                             const MDNameSpace* ns) {
  MDJpegMarker marker;
  // The visit is recorded last, so only a position that really holds an SOI marker is marked as
  // seen.
  if (!MDBoundsValid(bounds) || GetJpegMarker(bounds.start, cache, &marker) == nullptr ||
      marker.marker != 0xFFD8 || !MDFirstVisit(context, 1, bounds.start))
    return nullptr;
  _t_MetadataItem* soi =
      CreateMetadataItem("jpegh", "SOI", kMDBigEndian, 0xFFD8, kMDTypeUndef, 2, marker.pointer);
  if (soi == nullptr)
    return nullptr;
  context->pendingJpegOffset = bounds.start;
  context->pendingJpegStart = soi;
  JpegThumbTagPairProcess(cache, context);
  ++context->level;
  soi->child = JpegParseIt2(cache, bounds.start + 2, bounds, context, ns);
  --context->level;
  return soi;
}

// Builds one item per marker segment, in file order, until a marker cannot be read, an item cannot
// be created or SOS is reached. The items built so far are returned in each case.
_t_MetadataItem* JpegParseIt2(MDFileCache* cache, uint32_t position, MDParseBounds bounds,
                              MDParseContext* context, const MDNameSpace* ns) {
  _t_MetadataItem* first = nullptr;
  _t_MetadataItem** link = &first;
  MDJpegMarker marker;
  while (uint64_t{position} + 2 <= bounds.maximum &&
         GetJpegMarker(position, cache, &marker) != nullptr) {
    const MDJpegMarkerName* names = LookupJpegMarkerNames(marker.marker, JpegMarkerNamesTable);
    // Data starts at the length field, not after it, so readers of these items must skip two bytes
    // to reach the payload.
    uint8_t* data = marker.length != 0 ? marker.pointer + 2 : marker.pointer;
    _t_MetadataItem* item = CreateMetadataItem(ns->name, names->name, kMDBigEndian, marker.marker,
                                               kMDTypeUndef, marker.length, data);
    if (item == nullptr)
      break;
    *link = item;
    link = &item->next;
    // Entropy-coded data follows SOS, so its end cannot be found by stepping over lengths. The SOS
    // item itself is already linked.
    if (marker.marker == 0xFFDA)
      break;
    if (marker.marker == 0xFFFE) {
      // A comment segment need not end in a zero byte, so the copy adds one.
      char* text = CopyOfAddNul(marker.pointer + 4, marker.length - 2);
      if (text != nullptr) {
        item->text = text;
        item->flags |= kMDOwnsText;
      }
    } else if (const char* identifier = GetJpegMarkerString(&marker)) {
      char* text = CopyOf(identifier);
      if (text != nullptr) {
        item->text = text;
        item->flags |= kMDOwnsText;
      }
      const MDTagDescriptor* row = LookupJpegAppTag(marker.marker, identifier, ns->table);
      if (row != nullptr && row->sub != nullptr) {
        MDParseBounds sub = bounds;
        // The sub-range also begins at the length field, which is why the payload parsers' skips
        // include two bytes for it.
        sub.start = position + 2;
        sub.end = sub.maximum = position + 2 + marker.length;
        item->child = MDSubParse(cache, sub, context, row->sub, item);
        // An identified segment whose payload yields nothing counts as absent in later searches.
        if (item->child == nullptr)
          item->flags |= kMDDeleted;
        // With the payload held by the child, the item keeps only its header: two length bytes,
        // the identifier, its terminator and any padding. For Exif that is 4 + 3 + 1 = 8, the same
        // 8 that JMExifParseIt skips.
        const int64_t header =
            static_cast<int64_t>(std::strlen(identifier)) + 3 + JpegMarkerPadding(identifier);
        item->length = static_cast<int32_t>(header < marker.length ? header : marker.length);
      } else if (row != nullptr && row->decode != nullptr) {
        MDNonStandardDecode(context, item, row->decode);
      }
    }
    position += marker.length != 0 ? marker.length + 2u : 2u;
  }
  return first;
}

// Returns null even on success, because the length only completes the pending thumbnail and yields
// no item of its own.
_t_MetadataItem* JpegLenParseIt(MDFileCache* cache, MDParseBounds bounds, MDParseContext* context,
                                const MDNameSpace*) {
  if (!MDBoundsValid(bounds) || context->currentItem == nullptr)
    return nullptr;
  context->pendingJpegLength = static_cast<uint32_t>(GetIFDInt(context->currentItem));
  JpegThumbTagPairProcess(cache, context);
  return nullptr;
}

_t_MetadataItem* JMJfifParseIt(MDFileCache* cache, MDParseBounds bounds, MDParseContext*,
                               const MDNameSpace*) {
  // May wrap when the bounds are invalid, but it is not used until MDBoundsValid has passed.
  const uint32_t span = bounds.end - bounds.start;
  if (!MDBoundsValid(bounds) || span <= 15)
    return nullptr;
  // Skips two length bytes and the five of "JFIF" with its terminator. A segment of length 16
  // leaves 9 bytes.
  uint8_t* data = PointerToFileCache(cache, bounds.start + 7, span - 7);
  if (data == nullptr)
    return nullptr;
  return CreateMetadataItem("jfif", "Data", 0, 0, kMDTypeUndef, static_cast<int32_t>(span - 7),
                            data);
}

_t_MetadataItem* JMIccParseIt(MDFileCache* cache, MDParseBounds bounds, MDParseContext*,
                              const MDNameSpace*) {
  const uint32_t span = bounds.end - bounds.start;
  if (!MDBoundsValid(bounds) || span <= 16)
    return nullptr;
  // Skips two length bytes, the 12 of the terminated identifier, and the chunk number and count.
  uint8_t* data = PointerToFileCache(cache, bounds.start + 16, span - 16);
  if (data == nullptr)
    return nullptr;
  _t_MetadataItem* item = CreateMetadataItem("icc", "IccProfile", 0, 0, kMDTypeUndef,
                                             static_cast<int32_t>(span - 16), data);
  char* text = nullptr;
  if (item != nullptr && MDGetICCProfileDesc(data, span - 16, &text) == kMDNoErr &&
      text != nullptr) {
    // The item takes over the description string, and the flag makes it responsible for freeing
    // it.
    item->text = text;
    item->flags |= kMDOwnsText;
  }
  return item;
}

_t_MetadataItem* JMExifParseIt(MDFileCache* c, MDParseBounds b, MDParseContext* x,
                               const MDNameSpace*) {
  return Payload(c, b, x, 8, &MDTIFFNameSpace);
}
_t_MetadataItem* JMVqParseIt(MDFileCache* c, MDParseBounds b, MDParseContext* x,
                             const MDNameSpace*) {
  return Payload(c, b, x, 16, &MDVQNameSpace);
}
_t_MetadataItem* JMFpxrParseIt(MDFileCache* c, MDParseBounds b, MDParseContext* x,
                               const MDNameSpace*) {
  return Payload(c, b, x, 7, &MDFpxrNameSpace);
}
_t_MetadataItem* JMXmpParseIt(MDFileCache* c, MDParseBounds b, MDParseContext* x,
                              const MDNameSpace*) {
  return Payload(c, b, x, 31, &MDXmpNameSpace);
}
_t_MetadataItem* JMEppimParseIt(MDFileCache* c, MDParseBounds b, MDParseContext* x,
                                const MDNameSpace*) {
  return Payload(c, b, x, 8, &MDTIFFNameSpace);
}

// Prefers the last quantiser and falls back on the first when the last is 12 or above 63. For
// example, last 20 maps to 9 and gives 10; if neither is usable the result is the lowest estimate,
// 1.
int GetEstimateFromQuant(int first, int last) {
  if (last >= 0 && last <= 63 && last != 12)
    return Q63Lookup(last) + 1;
  if (first >= 0 && first < 32)
    return Q0Lookup[first] + 1;
  return 1;
}

// Steps through the tables of one DQT segment, each an id byte plus 64 quantisers, and judges by
// table 0 alone. The data must start after the length field; 0 means no estimate.
int GetJpegCompressionEstimate(int length, const uint8_t* dqt, int mcuWidth, int mcuHeight) {
  for (int position = 0; position < length - 64; position += 65) {
    // A non-zero high nibble means 16-bit quantisers, which the 65-byte step does not fit.
    if (dqt[position] >> 4)
      return 0;
    if ((dqt[position] & 0x0F) == 0) {
      int estimate = GetEstimateFromQuant(dqt[position + 1], dqt[position + 64]);
      // Without chroma subsampling an estimate of 7 is raised to 8, so the MCU size must be known
      // before this call.
      if (estimate == 7 && mcuWidth == 8 && mcuHeight == 8)
        estimate = 8;
      return estimate;
    }
  }
  return 0;
}

int MDGetJpegMetadata(_t_ZQStmRec* stream, _t_MetadataPool* pool, int32_t fileSize) {
  MDParseContext context;
  InitMDParseContext(&context);
  context.pool = pool;
  const uint32_t size = fileSize > 0 ? static_cast<uint32_t>(fileSize) : 0;
  const MDParseBounds bounds = {0, 0, 0, size, size};
  // Releases what the pool held from an earlier read before its cache and root are replaced.
  MDDestroyMetadata(pool);
  pool->cache = CreateFileCache(stream, static_cast<int32_t>(size));
  if (pool->cache == nullptr)
    return kMDNoMemory;
  pool->root = ParseIt(pool->cache, bounds, &context, &MDJPEGFileNameSpace);

  _t_MetadataItem* sof = nullptr;
  for (const char* name : {"SOF0", "SOF1", "SOF2"})
    if (GetMDDownMatch(pool->root, "jpeg", name, nullptr, nullptr, &sof) == kMDNoErr)
      break;
  // The frame header is read up to byte 7, the component count, so 8 bytes are the minimum.
  if (sof == nullptr || sof->data == nullptr || sof->length < 8)
    return kMDBadFile;
  // Bytes 0 and 1 are the length field; then come precision, height, width and the component
  // count.
  const uint8_t* f = sof->data;
  pool->height = f[3] << 8 | f[4];
  pool->width = f[5] << 8 | f[6];
  pool->channels = f[7];
  pool->bitsPerChannel = f[2];
  if (f[7] == 1)
    pool->colorMode = kMDColorGray;
  if (f[7] == 3)
    pool->colorMode = kMDColorRGB;
  if (f[7] == 4)
    pool->colorMode = kMDColorCMYK;
  pool->mcuWidth = pool->mcuHeight = 8;
  pool->hasLayers = 0;
  pool->rotation = 0;
  // Each component takes three bytes, with its sampling factors in the second. The largest factor
  // sets the MCU: 0x22 gives 16 by 16, and a following 0x11 changes nothing. The length test stops
  // a component count larger than the segment holds.
  for (int c = 0; c < f[7] && 8 + 3 * c + 3 <= sof->length; ++c) {
    const int h = f[8 + 3 * c + 1] >> 4, v = f[8 + 3 * c + 1] & 0x0F;
    if (h == 4)
      pool->mcuWidth = 32;
    // The guard keeps a later factor of 2 from shrinking an MCU already set to 32.
    if (h == 2 && pool->mcuWidth < 16)
      pool->mcuWidth = 16;
    if (v == 4)
      pool->mcuHeight = 32;
    if (v == 2 && pool->mcuHeight < 16)
      pool->mcuHeight = 16;
  }
  _t_MetadataItem* dqt = nullptr;
  if (GetMDDownMatch(pool->root, "jpeg", "DQT", nullptr, nullptr, &dqt) != kMDNoErr ||
      dqt->data == nullptr || dqt->length < 2)
    return kMDBadFile;
  pool->compression =
      GetJpegCompressionEstimate(dqt->length - 2, dqt->data + 2, pool->mcuWidth, pool->mcuHeight);
  return kMDNoErr;
}

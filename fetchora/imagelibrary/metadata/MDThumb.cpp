// Metadata library: embedded previews.
#include "fetchora/imagelibrary/metadata/MDThumb.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fetchora/dct/ZQDCT.h"
#include "fetchora/imagelibrary/metadata/MDLibrary.h"
#include "fetchora/imagelibrary/metadata/MDParse.h"
#include "fetchora/support/ZQExceptions.h"
#include "fetchora/support/ZQMemory.h"
#include "fetchora/support/ZQStream.h"

namespace {

// Finds the previews embedded in a parsed file, hands out the bytes and size of one of them, and
// turns previews to match a rotation. One finder per kind searches the pool's item tree; the
// iterator goes through them by number, while `MDGetThumbnail` has its own order: the editor's
// resource, the second directory, then the maker note. `MDGetThumbnailEx` and
// `UpdateThumbnailsForRotate` both turn a preview with `RotateOneThumb`, which decodes, transforms
// and encodes through memory streams. Unturned bytes belong to the pool's items; turned ones are a
// new block that the caller of `RotateOneThumb` takes over.
constexpr int kResourceHeader = 28;

bool MDThumbSame(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

_t_MetadataItem* MDThumbFind(_t_MetadataItem* from, const char* ns, const char* name) {
  _t_MetadataItem* item = nullptr;
  GetMDMatch(from, ns, name, nullptr, nullptr, &item);
  return item;
}

_t_MetadataItem* Below(_t_MetadataItem* from, const char* ns, const char* name) {
  _t_MetadataItem* item = nullptr;
  GetMDDownMatch(from, ns, name, nullptr, nullptr, &item);
  return item;
}

// The preview of a thumbnail directory: its start item's stream and the frame's size.
int DirectoryPreview(_t_MetadataItem* start, _t_MetadataItem* frame, _t_MetadataItem* lengthItem,
                     const uint8_t** outBytes, int32_t* outLength, int32_t* outWidth, int32_t* outHeight) {
  // The frame item's data begins with the segment's two length bytes and the precision, so the
  // height is at 3 and 4 and the width at 5 and 6. That is why 7 bytes are needed.
  if (start == nullptr || frame == nullptr || lengthItem == nullptr || start->data == nullptr ||
      frame->data == nullptr || frame->length < 7)
    return kMDNotFound;
  // This length is a value from the file, so the result is cut to what the start item holds: 9000
  // claimed with 8000 present gives 8000.
  const int32_t length = GetIFDInt(lengthItem);
  if (length <= 0 || length > kMDThumbMaxLength)
    return kMDNotFound;
  *outBytes = start->data;
  *outLength = length < start->length ? length : start->length;
  *outHeight = frame->data[3] << 8 | frame->data[4];
  *outWidth = frame->data[5] << 8 | frame->data[6];
  return kMDNoErr;
}

int GetThumbnailBody(_t_MetadataPool* pool, const uint8_t** outBytes, int32_t* outLength, int32_t* outWidth,
                     int32_t* outHeight) {
  // The image editor's resource, when its header and stream are whole.
  _t_MetadataItem* resource = TessalineRGBThumb(pool);
  // The minimum length keeps the subtraction below from going negative before its cast to
  // unsigned. A resource of 1028 bytes can hold a stream of at most 1000; a larger claim falls
  // through to the directories.
  if (resource != nullptr && resource->data != nullptr && resource->length >= kResourceHeader) {
    const uint32_t streamLength = Endian4P(resource->data + 20, 1);
    if (streamLength > 0 && streamLength <= static_cast<uint32_t>(resource->length - kResourceHeader)) {
      *outBytes = resource->data + kResourceHeader;
      *outLength = static_cast<int32_t>(streamLength);
      *outWidth = static_cast<int32_t>(Endian4P(resource->data + 4, 1));
      *outHeight = static_cast<int32_t>(Endian4P(resource->data + 8, 1));
      return kMDNoErr;
    }
  }
  // The first directory that exists decides: if its preview is incomplete, that result is returned
  // and the maker note is not tried.
  if (_t_MetadataItem* dir = IFD1Thumb(pool))
    return DirectoryPreview(MDThumbFind(dir, "jpegh", "SOI"), MDThumbFind(dir, "jpegt", "SOF0"),
                            MDThumbFind(dir, "tiff", "JPEGInterchangeFormatLength"), outBytes, outLength, outWidth,
                            outHeight);
  if (_t_MetadataItem* dir = ExifMakerNoteThumb(pool))
    return DirectoryPreview(Below(dir, "jpegh", "SOI"), Below(dir, "jpegt", "SOF0"),
                            Below(dir, nullptr, "JPEGInterchangeFormatLength"), outBytes, outLength, outWidth,
                            outHeight);
  return kMDNotFound;
}

// Releases what the converter hung on the parameters. The pointers are cleared, so a second call
// does nothing; the encoder must be done with the parameters first.
void FreeConvertMarkers(DCTEncodeParams* params) {
  for (DCTRawMarker* m = params->comOpt.Markers; m != nullptr;) {
    DCTRawMarker* next = m->next;
    std::free(m);
    m = next;
  }
  params->comOpt.Markers = nullptr;
  std::free(params->comOpt.Caption);
  params->comOpt.Caption = nullptr;
}

// The 8 x 8 blocks of a stream's first component, from its frame header; -1
// without one. Every block costs its scan at least one bit, so a stream with
// more blocks than eight times its bytes does not hold its image.
int64_t FirstComponentBlocks(const uint8_t* bytes, int32_t length) {
  if (length < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8)
    return -1;
  for (int32_t at = 2; at + 4 <= length;) {
    if (bytes[at] != 0xFF)
      return -1;
    const int marker = bytes[at + 1];
    // A marker may be preceded by any number of 0xFF fill bytes; stepping one byte at a time finds
    // the last of them.
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    // A segment's size includes its own two bytes but not the marker, so less than 2 is malformed,
    // and a segment at 2 with size 16 is followed by one at 20.
    const int32_t size = bytes[at + 2] << 8 | bytes[at + 3];
    if (size < 2 || at + 2 + size > length)
      return -1;
    // In this range 0xC4 defines Huffman tables, 0xC8 is reserved and 0xCC sets arithmetic
    // conditioning; the others begin a frame.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      const uint8_t* f = bytes + at + 4;
      // Eight bytes of fixed fields, counting the size itself, and three for the first component,
      // whose sampling is read below.
      if (size < 8 + 3)
        return -1;
      const int64_t height = f[1] << 8 | f[2], width = f[3] << 8 | f[4];
      const int components = f[5];
      int hmax = 1, vmax = 1;
      // The component count is a byte from the file, so the second condition also stops the loop
      // at the segment's end.
      for (int c = 0; c < components && 6 + 3 * c + 2 < size - 2; ++c) {
        hmax = std::max(hmax, f[6 + 3 * c + 1] >> 4);
        vmax = std::max(vmax, f[6 + 3 * c + 1] & 15);
      }
      // The sampling byte holds the horizontal factor in its high half and the vertical one in its
      // low half; a factor of 0 is taken as 1.
      const int h0 = std::max(1, f[7] >> 4), v0 = std::max(1, f[7] & 15);
      // Scales the frame to the first component and rounds up to whole blocks. With 160 x 120
      // pixels and a first component at full sampling, that is 20 * 15 = 300; at half the largest
      // factor both ways, 80 x 60 gives 10 * 8 = 80.
      const int64_t w0 = (width * h0 + hmax - 1) / hmax, l0 = (height * v0 + vmax - 1) / vmax;
      return ((w0 + 7) / 8) * ((l0 + 7) / 8);
    }
    // Scan data follows, which can't be walked as segments, so a frame header has to come before
    // it.
    if (marker == 0xDA)
      return -1;
    at += 2 + size;
  }
  return -1;
}

} // namespace

// Returns the first occurrence, or null for an empty pattern or one longer than the bytes.
// Comparing the first byte saves most calls to `memcmp`.
const uint8_t* MemContains(const uint8_t* bytes, int64_t length, const uint8_t* pattern, int64_t patternLength) {
  if (bytes == nullptr || pattern == nullptr || patternLength <= 0)
    return nullptr;
  for (int64_t i = 0; i + patternLength <= length; ++i)
    if (bytes[i] == pattern[0] && std::memcmp(bytes + i, pattern, static_cast<size_t>(patternLength)) == 0)
      return bytes + i;
  return nullptr;
}

// In Exif files the first directory describes the main picture and the second its thumbnail, so a
// pool with a single directory has no preview of this kind.
_t_MetadataItem* IFD1Thumb(_t_MetadataPool* pool) {
  _t_MetadataItem* first = MDThumbFind(pool->root, "tiffh", "IFD");
  _t_MetadataItem* second = nullptr;
  if (first != nullptr)
    GetMDNextMatch(first, "tiffh", "IFD", nullptr, nullptr, &second);
  return second;
}

_t_MetadataItem* ExifMakerNoteThumb(_t_MetadataPool* pool) {
  _t_MetadataItem* note = MDThumbFind(pool->root, "exif", "MakerNote");
  return note != nullptr ? Below(note, nullptr, "ThumbSubIFD") : nullptr;
}

_t_MetadataItem* TessalineBGRThumb(_t_MetadataPool* pool) { return MDThumbFind(pool->root, "vq", "ThumbnailBGR"); }
_t_MetadataItem* TessalineRGBThumb(_t_MetadataPool* pool) { return MDThumbFind(pool->root, "vq", "Thumbnail"); }
// Finds nothing, like `JPEGOffEndThumb`; both keep their numbers in `NthThumb`, and the iterator
// passes over the null.
_t_MetadataItem* SubIFDsThumb(_t_MetadataPool*) { return nullptr; }
_t_MetadataItem* JPEGOffEndThumb(_t_MetadataPool*) { return nullptr; }

// Goes through the APP2 markers in turn and returns the data item that contains the start of a
// JPEG stream, not the position of that stream in it.
_t_MetadataItem* FlashPixThumb(_t_MetadataPool* pool) {
  static const uint8_t kSoi[3] = {0xFF, 0xD8, 0xFF};
  _t_MetadataItem* marker = MDThumbFind(pool->root, "jpeg", "APP2");
  while (marker != nullptr) {
    for (_t_MetadataItem* c = marker->child; c != nullptr; c = c->next) {
      if ((c->flags & kMDDeleted) || !MDThumbSame(c->ns, "fpxr") || !MDThumbSame(c->name, "FpxrData"))
        continue;
      // The first seven bytes are a header that is not searched; the length test also keeps the
      // two byte comparisons inside the data.
      if (c->data != nullptr && c->length > 7 && c->data[0] == 0 && c->data[1] == 2 &&
          MemContains(c->data + 7, c->length - 7, kSoi, 3) != nullptr)
        return c;
      // Just the first undeleted data item under a marker is tested; if it fails, the search goes
      // on with the next marker.
      break;
    }
    _t_MetadataItem* next = nullptr;
    GetMDNextMatch(marker, "jpeg", "APP2", nullptr, nullptr, &next);
    marker = next;
  }
  return nullptr;
}

// The numbers set the order in which the iterator reports previews.
_t_MetadataItem* NthThumb(_t_MetadataPool* pool, int kind) {
  switch (kind) {
  case 0: return IFD1Thumb(pool);
  case 1: return ExifMakerNoteThumb(pool);
  case 2: return TessalineBGRThumb(pool);
  case 3: return TessalineRGBThumb(pool);
  case 4: return SubIFDsThumb(pool);
  case 5: return FlashPixThumb(pool);
  case 6: return JPEGOffEndThumb(pool);
  default: return nullptr;
  }
}

MDThumbIter* InitMDThumbIter(_t_MetadataPool* pool) {
  auto* iter = static_cast<MDThumbIter*>(MDBasicMalloc(sizeof(MDThumbIter)));
  if (iter != nullptr) {
    // The pool is borrowed and has to outlive the iterator; `depth` is the next kind to try.
    iter->pool = pool;
    iter->depth = 0;
  }
  return iter;
}

int MDThumbIterNext(MDThumbIter* iter, _t_MetadataItem** out) {
  *out = nullptr;
  return ZQGuard(
      [&]() -> int {
        while (iter->depth < kMDThumbKinds) {
          // The counter moves on before the search runs, so a kind that raises is not tried again
          // by the next call.
          _t_MetadataItem* item = NthThumb(iter->pool, iter->depth++);
          if (item != nullptr) {
            *out = item;
            return kMDNoErr;
          }
        }
        return kMDIterEnd;
      },
      [](int32_t, const char*) { return static_cast<int>(kMDRaised); });
}

void DestroyMDThumbIter(MDThumbIter* iter) { MDBasicFree(iter); }

// The bytes handed out lie in an item's data, so the caller must not free them. When nothing is
// found, the outputs stay null and zero.
int MDGetThumbnail(_t_MetadataPool* pool, const uint8_t** outBytes, int32_t* outLength, int32_t* outWidth,
                   int32_t* outHeight) {
  *outBytes = nullptr;
  *outLength = *outWidth = *outHeight = 0;
  return ZQGuard([&] { return GetThumbnailBody(pool, outBytes, outLength, outWidth, outHeight); },
                 [](int32_t, const char*) { return static_cast<int>(kMDRaised); });
}

// Adds the turn that the main picture's orientation asks for. With `outRotated` at 1 the bytes are
// a separate block from `MDBasicMalloc` that the caller has to free; at 0 they still belong to the
// pool.
int MDGetThumbnailEx(_t_MetadataPool* pool, const uint8_t** outBytes, int32_t* outLength, int32_t* outRotated,
                     int32_t* outWidth, int32_t* outHeight) {
  *outRotated = 0;
  int status = MDGetThumbnail(pool, outBytes, outLength, outWidth, outHeight);
  if (status != kMDNoErr)
    return status;
  _t_MetadataItem* orientation = MDThumbFind(pool->root, "tiff", "Orientation");
  if (orientation == nullptr)
    return kMDNoErr;
  const int32_t value = GetIFDInt(orientation);
  // Orientation 1 is upright and values outside 1 to 8 have no meaning, so the preview is returned
  // as stored.
  if (value <= 1 || value > 8)
    return kMDNoErr;
  // The table starts with orientation 1, so orientation 6 reads entry 5.
  const int code = OrientToDCTRot[value - 1];
  uint8_t* rotated = nullptr;
  int32_t rotatedLength = 0;
  if (RotateOneThumb(*outBytes, *outLength, &rotated, &rotatedLength, code) != kMDNoErr)
    return kMDNotFound;
  // These four transforms exchange rows and columns, so a 160 x 120 preview becomes 120 x 160; the
  // others keep its size.
  if (code == kMDRot90CW || code == kMDRot90CCW || code == kMDRotTransverse || code == kMDRotTranspose) {
    const int32_t w = *outWidth;
    *outWidth = *outHeight;
    *outHeight = w;
  }
  *outRotated = 1;
  *outBytes = rotated;
  *outLength = rotatedLength;
  return kMDNoErr;
}

namespace {

// The codec's large blocks (its coefficient raster) for a thumbnail: a
// thumbnail is at most 64 KB of JPEG, whose raster is a few megabytes, so a
// header that claims a raster of more than this takes nothing.
constexpr size_t kThumbRasterLimit = size_t{64} << 20;

void* ThumbAllocate(_t_ZQZoneRec*, size_t size) { return size > kThumbRasterLimit ? nullptr : std::malloc(size); }
void* ThumbAllocateZeroed(_t_ZQZoneRec*, size_t count, size_t size) {
  // Dividing the limit avoids an overflowing product: for 1000 elements the largest size allowed
  // is 67108 bytes. A count of 0 must not reach the division.
  return count != 0 && size > kThumbRasterLimit / count ? nullptr : std::calloc(count, size);
}
void ThumbFree(_t_ZQZoneRec*, void* block) { std::free(block); }
void* ThumbReallocate(_t_ZQZoneRec*, void* block, size_t size) {
  return size > kThumbRasterLimit ? nullptr : std::realloc(block, size);
}
void* ThumbNoAligned(_t_ZQZoneRec*, size_t, size_t) { return nullptr; }

// The procedures ignore their zone argument and keep no state, so one static zone serves all
// calls.
_t_ZQZoneRec* ThumbRasterZone() {
  static const ZQZoneProcs procs = {ThumbAllocate,   ThumbAllocateZeroed, ThumbFree,
                                    ThumbAllocate,   ThumbAllocateZeroed, ThumbReallocate,
                                    ThumbReallocate, ThumbNoAligned,      ThumbNoAligned};
  static _t_ZQZoneRec zone = {&procs};
  return &zone;
}

} // namespace

int RotateOneThumb(const uint8_t* bytes, int32_t length, uint8_t** outBytes, int32_t* outLength, int rotation) {
  *outBytes = nullptr;
  *outLength = 0;
  // A count of -1, when no usable frame header was found, passes this test and leaves the decision
  // to the codec. For 1000 bytes, up to 8000 blocks are accepted.
  if (bytes == nullptr || length <= 0 || FirstComponentBlocks(bytes, length) > int64_t{length} * 8)
    return kMDThumbError;
  // The encoder writes into a scratch block kept per thread; the result is
  // copied into a block of its own size.
  static thread_local std::vector<uint8_t> scratch;
  // The block is cleared just once per thread; later calls find old output in it, so nothing
  // behind `written` may be used.
  if (scratch.size() != kMDThumbMaxLength)
    scratch.assign(kMDThumbMaxLength, 0);
  uint8_t* block = scratch.data();
  _t_ZQStmRec* in = nullptr;
  _t_ZQStmRec* out = nullptr;
  DCTEncodeParams params;
  // The marker list and the caption have to start as null, since they are freed at the end even if
  // the converter never ran.
  std::memset(&params, 0, sizeof params);
  int32_t written = -1;
  // The converter's record until the encoder takes it over.
  _t_ZQStmRec* record = nullptr;
  // The streams and the record are declared outside the guarded function, so the cleanup below
  // also reaches them after a raise.
  const int status = ZQGuard(
      [&]() -> int {
        in = CharVecZQStmOpen(const_cast<uint8_t*>(bytes), length, true);
        out = CharVecZQStmOpen(block, kMDThumbMaxLength, false);
        if (in == nullptr || out == nullptr)
          return kMDThumbError;
        record = ZQDCTConvert1(in, nullptr, 0, &params, nullptr, ThumbRasterZone());
        if (record == nullptr)
          return kMDThumbError;
        const bool rotated = ZQDCTRotate(record, &params, rotation, nullptr, ThumbRasterZone()) == 0;
        // Only the encoder releases the record, also after a failed transform.
        _t_ZQStmRec* taken = record;
        // Cleared before the encoder runs: if the encoder raises, the cleanup below must not hand
        // it the same record again.
        record = nullptr;
        if (ZQDCTConvert2(taken, out, &params, nullptr, ThumbRasterZone()) != 0 || !rotated)
          return kMDThumbError;
        // Bytes still buffered have to be written before the error flag and the position say
        // anything about the whole output.
        out->procs->fFlush(out);
        if (out->flags & kZQStmError)
          return kMDThumbError;
        const long position = out->procs->fTell(out);
        if (position <= 0 || position > kMDThumbMaxLength)
          return kMDThumbError;
        written = static_cast<int32_t>(position);
        return kMDNoErr;
      },
      [](int32_t, const char*) { return static_cast<int>(kMDRaised); });
  if (record != nullptr) {
    // A raise between the converter and the encoder: let the encoder release the record.
    std::memset(block, 0, 16);
    _t_ZQStmRec* sink = CharVecZQStmOpen(block, kMDThumbMaxLength, false);
    if (sink != nullptr) {
      // Runs the encoder just for its release of the record; its output is dropped, and a second
      // raise is swallowed so that the streams still get closed.
      ZQGuard([&] { ZQDCTConvert2(record, sink, &params, nullptr, nullptr); }, [](int32_t, const char*) {});
      sink->procs->fClose(sink);
    }
  }
  if (in != nullptr)
    in->procs->fClose(in);
  if (out != nullptr)
    out->procs->fClose(out);
  // Has to follow the encoder calls above, which read the parameters.
  FreeConvertMarkers(&params);
  if (status != kMDNoErr) {
    return status;
  }
  auto* result = static_cast<uint8_t*>(MDBasicMalloc(static_cast<size_t>(written)));
  if (result == nullptr)
    return kMDThumbError;
  std::memcpy(result, block, static_cast<size_t>(written));
  *outBytes = result;
  *outLength = written;
  return kMDNoErr;
}

// Turns the previews held in directories along with the picture and marks those it can't turn as
// deleted, so that they don't show the old orientation. It returns `kMDNoErr` even when previews
// were dropped.
int UpdateThumbnailsForRotate(_t_MetadataPool* pool, int rotation) {
  MDThumbIter* iter = InitMDThumbIter(pool);
  if (iter == nullptr)
    return kMDNoErr;
  _t_MetadataItem* item;
  while (MDThumbIterNext(iter, &item) == kMDNoErr) {
    // Just directories have the length item and stream item that are rewritten below; other kinds
    // are dropped.
    if (!MDThumbSame(item->ns, "tiffh")) {
      item->flags |= kMDDeleted;
      continue;
    }
    _t_MetadataItem* offset = Below(item, "tiff", "JPEGInterchangeFormat");
    _t_MetadataItem* start = Below(item, "jpegh", "SOI");
    _t_MetadataItem* lengthItem = Below(item, "tiff", "JPEGInterchangeFormatLength");
    // The offset item only has to exist; its value is neither read nor changed here.
    if (offset == nullptr || start == nullptr || lengthItem == nullptr || start->data == nullptr) {
      item->flags |= kMDDeleted;
      continue;
    }
    const int32_t length = GetIFDInt(lengthItem);
    if (length > kMDThumbMaxLength)
      continue;
    uint8_t* rotated;
    int32_t rotatedLength;
    // The claimed length is checked against the bytes present before the codec reads them.
    if (length <= 0 || length > start->length ||
        RotateOneThumb(start->data, length, &rotated, &rotatedLength, rotation) != kMDNoErr) {
      item->flags |= kMDDeleted;
      continue;
    }
    // The item takes over the new block, so it is not freed here. The length item has to change
    // with it: a stream of 5200 bytes may come back as 5150.
    PutMDItemPropUnsChar(start, rotated, rotatedLength, kMDOwnsData);
    PutMDItemPropUnsInt(lengthItem, static_cast<uint32_t>(rotatedLength), 0);
  }
  DestroyMDThumbIter(iter);
  return kMDNoErr;
}

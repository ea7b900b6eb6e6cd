// Metadata library: packing item trees back into bytes and writing new files.
//
// The packers turn parts of the item tree back into the bytes of JPEG
// application segments, TIFF structures, IPTC records, image resources and
// plain payloads. Every packer writes at the cursor's position, checks each
// write against the cursor's limit (-3 when it would not fit) and leaves the
// position after what it wrote.
//
// The file writers interleave the packed metadata with what they keep of the
// source: a JPEG's non-application segments and its scan data, a document's
// sections other than the image resources, a TIFF's strips and tiles (moved
// behind the new metadata). A segment or structure whose items did not change
// is written from the bytes it was read from.
//
// A TIFF structure packed again from a file keeps what its items do not
// hold: the entries a directory's reader left out (it stops at an entry of
// an unknown type) go out as they were read, with their values and the
// directories they point to; thumbnails no item took in, and strips inside
// a JPEG segment, move with their offsets fixed. A maker note is opaque:
// it goes out as the bytes it was read as, at its place in the structure
// unless its offsets count from the note itself (a TIFF header of its own,
// or its maker's layout), and is packed from its items only when those
// were changed on purpose and it has a TIFF header of its own.
#pragma once

#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

struct _t_ZQStmRec;
struct _t_MetadataPool;
struct _t_MetadataItem;
struct MDFileCache;

// Where a TIFF structure being packed again was read from: its bytes from
// the TIFF header on, in memory or through the file cache that read them.
// With it the packers carry over what the items do not hold: the entries of
// a directory that the reader did not take in (it stops at an entry of an
// unknown type), the bytes of strips and thumbnails no item holds, and the
// place of a maker note.
struct MDPackOrigin {
  const uint8_t* bytes = nullptr;
  uint32_t length = 0;
  MDFileCache* cache = nullptr; // used when `bytes` is null
  uint32_t cacheBase = 0;       // the TIFF header's offset in the cache's file
  uint32_t cacheLength = 0;     // bytes from the header to the end of the file
};

// A block that stays at its place in the buffer (absolute positions): a
// maker note whose offsets count from the TIFF header, or one that reaches
// bytes beyond its stated end, together with every block an offset inside
// it points to (values running past its end, previews behind it, its own
// directories). Packing keeps clear of it and writes its bytes when it
// passes it.
struct MDPackPin {
  uint32_t start = 0;
  uint32_t end = 0;
  const uint8_t* bytes = nullptr;
  const _t_MetadataItem* item = nullptr; // the note's item, or
  uint32_t sourceOffset = 0;             // the note's place in the source, for a note no item holds
  uint32_t noteStart = 0;                // where the note itself starts, inside the block
  bool written = false;
};

constexpr int kMDMaxPins = 32;

struct MDPackCursor {
  MDPackCursor(uint32_t position_, uint32_t base_, uint32_t limit_)
      : position(position_), base(base_), limit(limit_) {}

  uint32_t position; // where the next byte goes
  uint32_t base;     // position of the TIFF header offsets count from
  uint32_t limit;    // size of the buffer; every write ends at or before it
  int pinCount = 0;
  MDPackPin pins[kMDMaxPins];
  bool carryStrips = false; // strips inside the structure move with it (JPEG segments)
  bool deferPins = false;   // pins beyond the packed end are left to the caller
  bool pinFailed = false;   // a note that cannot stay at its place nor move whole
  // Entries whose values lie outside the source's block, which no reader
  // could read: the place of each value field in the buffer and the offset
  // it held. They keep pointing past the new block's end.
  std::vector<std::pair<uint32_t, uint32_t>> outside;
};

// One strip or tile moved by a TIFF rewrite.
struct MDPixelMove {
  uint32_t byteCount;
  uint32_t oldOffset;
  uint32_t newOffset;
};

// A relocation map chunk: one per strip or tile offsets entry.
struct MDPixelOffsetMap {
  MDPixelOffsetMap* next;
  uint32_t count;
  MDPixelMove* moves;
};

// A four-byte field behind a JPEG's picture that a write gave new bytes: an
// offset from the file's start in an AFCP trailer, which the header
// segments' growth moved. AT is its place in the source.
struct MDFieldRewrite {
  uint32_t at;
  uint8_t bytes[4];
};

constexpr uint32_t kMDSegmentBufferSize = 65536;
constexpr uint32_t kMDResourceBufferSize = 1048576;
constexpr uint32_t kMDCopyPiece = 16384;

// File writers ---------------------------------------------------------------------------

int MDPutMetadataIntoFileCopy(_t_ZQStmRec* source, _t_MetadataPool* pool, const char* path);
// The same into an open file; `moves`, when given, receives the strips and
// tiles a TIFF rewrite moved, and `rewrites` the trailer fields a JPEG
// rewrite gave new offsets.
int MDPutMetadataIntoFileCopyFile(_t_ZQStmRec* source, _t_MetadataPool* pool, FILE* out,
                                  std::vector<MDPixelMove>* moves, std::vector<MDFieldRewrite>* rewrites = nullptr);
// A JPEG whose maker note reaches behind the picture (a preview in the
// file's trailer) keeps every byte there at its distance from the EXIF
// structure: the segments that grow go ahead of the EXIF segment, and the
// EXIF segment's own growth takes the place of zero bytes behind the
// picture that nothing reaches; when there are too few, the write fails.
// MOVES, when given, then gets one entry: byteCount zero bytes dropped at
// oldOffset (newOffset 0). Either way the offsets of an AFCP trailer behind
// the picture follow the bytes they name; REWRITES, when given, gets each
// field so changed.
int MDPutMetadataIntoJpegFileCopy(_t_ZQStmRec* source, _t_MetadataPool* pool, FILE* out,
                                  std::vector<MDPixelMove>* moves = nullptr,
                                  std::vector<MDFieldRewrite>* rewrites = nullptr);
int MDPutMetadataIntoVqdFileCopy(_t_ZQStmRec* source, _t_MetadataPool* pool, FILE* out);
int MDPutMetadataIntoTiffFileCopy(_t_ZQStmRec* source, _t_MetadataPool* pool, FILE* out,
                                  std::vector<MDPixelMove>* moves = nullptr);
int MDPutMetadataIntoJpegFile(_t_MetadataPool* pool, FILE* out);
// The same for a file whose header segments (SOI to the first other segment)
// took SOURCE_HEAD bytes: a multi-picture segment's main picture takes the
// new header's length.
int MDPutMetadataIntoJpegFile(_t_MetadataPool* pool, FILE* out, uint32_t sourceHead);

// Packers ----------------------------------------------------------------------------------

int MDPackMarker(_t_MetadataItem* marker, uint8_t** outBytes, int32_t* outLength, int* outOwned);
int MDPackSimpleMarker(uint8_t* buffer, MDPackCursor* cursor, _t_MetadataItem* marker);
int MDPackTiffMarker(uint8_t* buffer, MDPackCursor* cursor, _t_MetadataItem* marker);
int MDPackTessalineMarker(uint8_t* buffer, MDPackCursor* cursor, _t_MetadataItem* marker);
int MDPackTiffTop(_t_MetadataItem* root, uint8_t** outBuffer, int32_t* outLength, int32_t sizeHint,
                  int* outOwned);
int MDPackTiffSub(uint8_t* buffer, MDPackCursor* cursor, _t_MetadataItem* header);
int MDPackIfdSub(uint8_t* buffer, MDPackCursor* cursor, _t_MetadataItem* directory, int bigEndian,
                 uint32_t* nextPointer);
int MDPackMakernoteSub(uint8_t* buffer, MDPackCursor* cursor, _t_MetadataItem* entry,
                       int bigEndian);
int MDPackSubStruct(uint8_t* buffer, MDPackCursor* cursor, _t_MetadataItem* entry, int bigEndian);
int MDPackIptcSub(uint8_t* buffer, MDPackCursor* cursor, _t_MetadataItem* container);
int MDPackTessalineSub(uint8_t* buffer, MDPackCursor* cursor, _t_MetadataItem* container);
int MDPackSimpleSub(uint8_t* buffer, MDPackCursor* cursor, _t_MetadataItem* item);
int MDPackJpegSub(uint8_t* buffer, MDPackCursor* cursor, _t_MetadataItem* entry);

int MDSizeIptcSub(_t_MetadataItem* container, int32_t* outSize);
int MDGetPackedIPTC(_t_MetadataItem* container, uint8_t** outBytes, int32_t* outLength);
int MDGetMarkerInitialDataLen(const _t_MetadataItem* marker);

_t_MetadataItem* MDStableMarkerSort(_t_MetadataItem* first);
_t_MetadataItem* MDStableIfdSort(_t_MetadataItem* first, int (*key)(const _t_MetadataItem*));
int MDPosFunc(const _t_MetadataItem* item);
int TessalineIPTCPosFunc(const _t_MetadataItem* item);

// TIFF pixel relocation.
int CleanOutFreeStar(_t_MetadataItem* directory);
int UpdateStarOffsets(_t_MetadataItem* root, uint32_t* position, MDPixelOffsetMap** maps);
int MakePixelOffsetMapChunk(_t_MetadataItem* offsets, _t_MetadataItem* byteCounts,
                            uint32_t* position, MDPixelOffsetMap** maps);
int CopyStarChunkFile(_t_ZQStmRec* source, uint32_t* position, MDPixelOffsetMap* chunk, FILE* out);
int CopyStarPixelsFile(_t_ZQStmRec* source, uint32_t* position, MDPixelOffsetMap* maps, FILE* out);
MDPixelOffsetMap* ReverseList(MDPixelOffsetMap* list);
void FreePixelOffsetMapList(MDPixelOffsetMap* list);

// Copies: 0, -4 (short read) or -5 (short write).
int MDCopyStmFile(_t_ZQStmRec* source, FILE* out, int64_t count);
int MDSkipStmFile(_t_ZQStmRec* source, int64_t count);
int MDCopyRestStmFile(_t_ZQStmRec* source, FILE* out);

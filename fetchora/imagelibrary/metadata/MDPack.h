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
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

struct _t_ZQStmRec;
struct _t_MetadataPool;
struct _t_MetadataItem;

struct MDPackCursor {
  uint32_t position; // where the next byte goes
  uint32_t base;     // position of the TIFF header offsets count from
  uint32_t limit;    // size of the buffer; every write ends at or before it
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

constexpr uint32_t kMDSegmentBufferSize = 65536;
constexpr uint32_t kMDResourceBufferSize = 1048576;
constexpr uint32_t kMDCopyPiece = 16384;

// File writers ---------------------------------------------------------------------------

int MDPutMetadataIntoFileCopy(_t_ZQStmRec* source, _t_MetadataPool* pool, const char* path);
// The same into an open file; `moves`, when given, receives the strips and
// tiles a TIFF rewrite moved.
int MDPutMetadataIntoFileCopyFile(_t_ZQStmRec* source, _t_MetadataPool* pool, FILE* out,
                                  std::vector<MDPixelMove>* moves);
int MDPutMetadataIntoJpegFileCopy(_t_ZQStmRec* source, _t_MetadataPool* pool, FILE* out);
int MDPutMetadataIntoVqdFileCopy(_t_ZQStmRec* source, _t_MetadataPool* pool, FILE* out);
int MDPutMetadataIntoTiffFileCopy(_t_ZQStmRec* source, _t_MetadataPool* pool, FILE* out,
                                  std::vector<MDPixelMove>* moves = nullptr);
int MDPutMetadataIntoJpegFile(_t_MetadataPool* pool, FILE* out);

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

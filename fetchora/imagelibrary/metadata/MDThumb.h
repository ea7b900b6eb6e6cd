// Metadata library: the embedded previews of camera and document files.
//
// Previews are found in a pool by kind: the EXIF thumbnail directory, a
// thumbnail directory inside a maker note, the image editor's thumbnail
// resources and FlashPix data. The best one is handed out in place in the
// file cache, or turned upright into a new block; after a lossless rotation
// of the main image the previews are rotated with it or dropped.
#pragma once

#include <cstdint>

struct _t_MetadataPool;
struct _t_MetadataItem;

constexpr int kMDThumbKinds = 7;
constexpr int32_t kMDThumbMaxLength = 65536;

struct MDThumbIter {
  _t_MetadataPool* pool;
  int32_t depth; // the kinds already tried
};

MDThumbIter* InitMDThumbIter(_t_MetadataPool* pool);
// 0 an item, 1 no further kind, -8 a support-layer error.
int MDThumbIterNext(MDThumbIter* iter, _t_MetadataItem** out);
void DestroyMDThumbIter(MDThumbIter* iter);

_t_MetadataItem* NthThumb(_t_MetadataPool* pool, int kind);
_t_MetadataItem* IFD1Thumb(_t_MetadataPool* pool);
_t_MetadataItem* ExifMakerNoteThumb(_t_MetadataPool* pool);
_t_MetadataItem* TessalineBGRThumb(_t_MetadataPool* pool);
_t_MetadataItem* TessalineRGBThumb(_t_MetadataPool* pool);
_t_MetadataItem* SubIFDsThumb(_t_MetadataPool* pool);
_t_MetadataItem* FlashPixThumb(_t_MetadataPool* pool);
_t_MetadataItem* JPEGOffEndThumb(_t_MetadataPool* pool);

const uint8_t* MemContains(const uint8_t* bytes, int64_t length, const uint8_t* pattern,
                           int64_t patternLength);

// 0, -7 (none) or -8. The bytes belong to the pool.
int MDGetThumbnail(_t_MetadataPool* pool, const uint8_t** outBytes, int32_t* outLength,
                   int32_t* outWidth, int32_t* outHeight);
// 0, -7 or -8. With *outRotated 1 the bytes are a new block for MDBasicFree.
int MDGetThumbnailEx(_t_MetadataPool* pool, const uint8_t** outBytes, int32_t* outLength,
                     int32_t* outRotated, int32_t* outWidth, int32_t* outHeight);
// 0, -8 or -11: a losslessly transformed copy (a new block) of a JPEG stream.
int RotateOneThumb(const uint8_t* bytes, int32_t length, uint8_t** outBytes, int32_t* outLength,
                   int rotation);
int UpdateThumbnailsForRotate(_t_MetadataPool* pool, int rotation);

// FetchoraMetadataThumb.cpp - reads any bytes as a JPEG or TIFF, takes its embedded thumbnail
// upright and rotates the pool losslessly.
#include "FetchoraMetadataFuzz.h"
#include "fetchora/imagelibrary/metadata/MDEntry.h"
#include "fetchora/imagelibrary/metadata/MDFileType.h"
#include "fetchora/imagelibrary/metadata/MDThumb.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1)
    return 0;
  ZQZoneInitialize(PtZQHeapZone());
  // The low three bits give a rotation of 0 to 7, so a first byte of 0x0B gives 3. The file starts
  // at the next byte, and a one-byte input means an empty file.
  const int rotation = data[0] & 7;
  std::vector<uint8_t> bytes(data + 1, data + size);
  _t_ZQStmRec* stream = CharVecZQStmOpen(bytes.data(), static_cast<long>(bytes.size()), true);
  if (stream == nullptr)
    return 0;
  _t_MetadataPool pool;
  InitMDPool(&pool);
  if (MDGetFileType(stream) == kMDFileTIFF)
    MDGetTiffMetadata(stream, &pool, static_cast<int32_t>(bytes.size()));
  else
    MDGetJpegMetadata(stream, &pool, static_cast<int32_t>(bytes.size()));
  const uint8_t* thumb;
  int32_t length, rotated, width, height;
  // A nonzero rotated marks a thumbnail this caller must free. It is tested only after a result of
  // 0, since it starts uninitialised.
  if (MDGetThumbnailEx(&pool, &thumb, &length, &rotated, &width, &height) == 0 && rotated)
    MDBasicFree(const_cast<uint8_t*>(thumb));
  MDUpdateForRotate(&pool, rotation);
  // Fetched afresh after the rotation; the volatile read keeps the access to the last byte from
  // being optimised away.
  if (MDGetThumbnail(&pool, &thumb, &length, &width, &height) == 0 && length > 0) {
    volatile uint8_t sink = thumb[length - 1];
    (void)sink;
  }
  MDDestroyMetadata(&pool);
  stream->procs->fClose(stream);
  return 0;
}

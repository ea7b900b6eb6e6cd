// FetchoraMetadataJpeg.cpp - reads any bytes as a JPEG file's metadata (markers, EXIF, resources,
// XMP).
#include "FetchoraMetadataFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mdfuzz::ReadAndWalk(data, size, MDGetJpegMetadata);
  return 0;
}

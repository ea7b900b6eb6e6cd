// FetchoraMetadataTiff.cpp - reads any bytes as a TIFF file (directories, EXIF, GPS, makers'
// notes).
#include "FetchoraMetadataFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mdfuzz::ReadAndWalk(data, size, MDGetTiffMetadata);
  return 0;
}

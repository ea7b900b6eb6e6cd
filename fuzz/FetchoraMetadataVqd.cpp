// FetchoraMetadataVqd.cpp - reads any bytes as the image editor's document header and resources.
#include "FetchoraMetadataFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mdfuzz::ReadAndWalk(data, size, MDGetVqdMetadata);
  return 0;
}

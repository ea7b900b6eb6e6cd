// FetchoraMetadataHeaders.cpp - reads any bytes as a PNG, BMP or GIF header; the first byte picks
// which.
#include "FetchoraMetadataFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1)
    return 0;
  static int (*const kReaders[3])(_t_ZQStmRec*, _t_MetadataPool*,
                                  int32_t) = {MDGetPngMetadata, MDGetBmpMetadata, MDGetGifMetadata};
  mdfuzz::ReadAndWalk(data + 1, size - 1, kReaders[data[0] % 3]);
  return 0;
}

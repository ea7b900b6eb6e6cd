// FetchoraMetadataApp13.cpp - parses any bytes as an APP13 payload: image resources, IPTC,
// thumbnails.
//
// The bytes are wrapped in a JPEG file after the segment's identifier, so the
// whole road from the marker to the resources' sub-parses is taken.
#include "FetchoraMetadataFuzz.h"

namespace {

int ReadApp13(_t_ZQStmRec* stream, _t_MetadataPool* pool, int32_t size) {
  return MDGetJpegMetadata(stream, pool, size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65000)
    return 0;
  static const char kId[] = "Photoshop 3.0";
  std::vector<uint8_t> file = {0xFF, 0xD8, 0xFF, 0xED};
  const size_t length = size + sizeof kId + 2;
  file.push_back(static_cast<uint8_t>(length >> 8));
  file.push_back(static_cast<uint8_t>(length));
  file.insert(file.end(), kId, kId + sizeof kId);
  file.insert(file.end(), data, data + size);
  const uint8_t tail[] = {0xFF, 0xD9};
  file.insert(file.end(), tail, tail + 2);
  mdfuzz::ReadAndWalk(file.data(), file.size(), ReadApp13);
  return 0;
}

//===- fuzz/PublishTemplate.cpp -------------------------------------------===//
//
// Feeds outside bytes to what publishing reads: a metadata template file
// (any file a person puts in the templates folder) and the publish
// options' XML. Neither may crash, read outside the text or hang.
//
//===----------------------------------------------------------------------===//
#include "core/fileops/PublishOperator.h"

#include <cstdint>
#include <string>

using namespace KelvraCore;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  SXMPMeta packet;
  if (ReadMetadataTemplate(bytes, packet)) {
    std::string text;
    packet.SerializeToBuffer(&text, 0, 0);
  }
  const PublishOptions options = ParsePublishOptions(bytes);
  (void)options;
  return 0;
}

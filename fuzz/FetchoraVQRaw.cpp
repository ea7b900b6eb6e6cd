// Fuzz target: the raw reader's read from memory and its preview decode.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fetchora/plugins/vqpluginsupport/VQRawReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<vqps::RawImage> image(vqps::ReadRawMemory(data, size));
  vqps::RawImage decoded;
  vqps::DecodeJpeg(data, size, decoded);
  return 0;
}

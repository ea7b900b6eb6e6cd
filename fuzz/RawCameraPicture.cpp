// Fuzz target: arbitrary bytes as a raw file (CIFF heaps, TIFF directories,
// a RAF header) searched for the camera's JPEG; what is found lies within
// the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "formats/handlers/RawCameraPicture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Velmira::raw_picture::Span s = Velmira::raw_picture::FindCameraJPEG(data, size);
  if (s.offset > size || s.length > size - s.offset)
    std::abort();
  return 0;
}

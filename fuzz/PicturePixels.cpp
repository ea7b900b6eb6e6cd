// Fuzz target: arbitrary bytes as a picture made into pixels, its
// JPEG-compressed images decoded by the program's own JPEG decoder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "formats/handlers/PicturePixels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Velmira::PixelsPtr pixels = Velmira::MakePixelsFromPicture(data, size);
  if (pixels && (!pixels->Base() || pixels->width == 0 || pixels->height == 0))
    std::abort();
  return 0;
}

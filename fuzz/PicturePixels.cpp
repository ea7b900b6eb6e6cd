// Fuzz target: arbitrary bytes as a picture made into pixels, its
// JPEG-compressed images decoded by the program's own JPEG decoder, read
// under the read budget as for a preview (the largest size a panel asks
// for), so that no picture is drawn larger than that.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "formats/handlers/PicturePixels.h"
#include "platform/budget/ReadBudget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::budget::Request preview;
  preview.size = 1024;
  const plat::budget::Scope budget(preview);
  Velmira::PixelsPtr pixels = Velmira::MakePixelsFromPicture(data, size);
  if (pixels && (!pixels->Base() || pixels->width == 0 || pixels->height == 0))
    std::abort();
  return 0;
}

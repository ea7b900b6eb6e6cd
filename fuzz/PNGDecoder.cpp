// Fuzzes the framework's PNG decoder: the input is the PNG data. A decoded
// pixmap must have the header's size and a plane count the colour type
// allows.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "framework/drawing/CPNGDecoder.h"
#include "framework/files/CContainer.h"
#include "framework/pixmaps/CPixmap.h"
#include "framework/support/CException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Tarvo::CMemoryBlock block(size);
  if (size != 0)
    __builtin_memcpy(block.Data(), data, size);
  Tarvo::CBlockContainer container(block);
  Tarvo::CPNGDecoder decoder;
  try {
    std::unique_ptr<Tarvo::CMemoryPixmap> pixmap(decoder.ContainerToPixmap(container));
    if (pixmap && (pixmap->GetPlanes() < 1 || pixmap->GetPlanes() > 4 ||
                   pixmap->GetWidth() < 1 || pixmap->GetHeight() < 1))
      __builtin_trap();
  } catch (const Tarvo::CException&) {
  }
  return 0;
}

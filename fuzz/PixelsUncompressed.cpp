// PixelsUncompressed.cpp - reads arbitrary bytes as a serialised image buffer, as the favourites' icons are read.
//
// A buffer that comes back must hold exactly the samples its geometry
// describes: it is read everywhere, converted, drawn and serialised again,
// and must serialise to the bytes it was read from.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "formats/pixels/Pixels.h"
#include "framework/files/CContainer.h"
#include "framework/runtime/CRect.h"

using namespace Velmira;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Tarvo::CMemoryContainer in(4096);
  if (size)
    in.Put(data, size);
  in.SetReadPosition(0);
  in.fByteSwap = size % 2; // either order: the form is little-endian regardless
  PixelsPtr pixels = Pixels::FromUncompressedStream(&in, 0);
  if (!pixels)
    return 0;
  const uint64_t consumed = in.GetPosition();
  PixelValue v = 0;
  pixels->GetPixelValue(-1, int32_t(pixels->height), v);
  pixels->GetPixelValue(int32_t(pixels->width / 2), int32_t(pixels->height / 2), v);
  pixels->SetPixelValue(int32_t(pixels->width), 0, v);
  if ((uint64_t(pixels->width) + 2) * (uint64_t(pixels->height) + 2) <= 16384) {
    // One spare row and column each side for the part of the rectangle
    // that is clipped away.
    const uint32_t stride = pixels->width + 2;
    std::vector<uint32_t> out(size_t(stride) * (pixels->height + 2));
    pixels->GetUnmanagedPixels(out.data(), int32_t(stride * 4), {-1, -1, int32_t(pixels->width) + 1, 3});
    (void)pixels->ConvertToChunky();
    (void)pixels->Rotate(90);
  }
  pixels->SwapRedBlueChannels();
  Tarvo::CMemoryContainer out(4096);
  pixels->Serialize(&out);
  if (out.GetLength() != consumed)
    __builtin_trap();
  return 0;
}

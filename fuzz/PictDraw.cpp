// Fuzz target: draws arbitrary bytes as a picture onto a small canvas, with
// a decoder that hands back a small image for every compressed one.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/pict/PlatPict.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> pixels(64 * 48 * 4);
  plat::pict::Canvas canvas{pixels.data(), 64, 48, 64 * 4};
  auto decoder = [](uint32_t, const uint8_t* bytes, std::size_t count, plat::pict::DecodedImage& out) {
    if (count < 2)
      return false;
    out.width = 1 + bytes[0] % 16;
    out.height = 1 + bytes[1] % 16;
    out.pixels.assign(std::size_t(out.width) * std::size_t(out.height) * 4, bytes[0]);
    return true;
  };
  plat::pict::DrawPicture(data, size, canvas, decoder);
  plat::pict::Rect frame;
  plat::pict::GetPictureFrame(data, size, frame);
  std::vector<uint8_t> out(size * 2 + 16);
  plat::pict::UnpackBits(data, size, out, size % 2 ? 1 : 2);
  return 0;
}

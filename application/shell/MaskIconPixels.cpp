//===- application/shell/MaskIconPixels.cpp -------------------------------===//
#include "application/shell/MaskIconPixels.h"

#include <vector>

#include "formats/pixels/Pixels.h"
#include "framework/menus/CMenuItem.h"
#include "platform/theme/PlatIcons.h"

namespace KelvraUI {

// Draws the icon as 32-bit words, then copies them row by row into a new pixel buffer as alpha,
// red, green and blue bytes. An exception while the buffer is made ends as an empty pointer, like
// the other failures tested here, so callers check the result.
boost::shared_ptr<Velmira::Pixels> MakePixelsFromMaskIcon(const Tarvo::CMaskIcon& icon) {
  if (icon.IconRef() == nullptr)
    return {};
  constexpr int32_t side = static_cast<int32_t>(kMaskIconPixelsSide);
  std::vector<uint32_t> words;
  if (!plat::IconRefPixels(static_cast<plat::IconRef>(icon.IconRef()), side, words) ||
      words.size() != static_cast<size_t>(side) * side)
    return {};
  boost::shared_ptr<Velmira::Pixels> pixels;
  try {
    pixels = Velmira::Pixels::Make(kMaskIconPixelsSide, kMaskIconPixelsSide, true, Velmira::kRGB,
                                   Velmira::Pixels::kChunky, false, -1, true);
  } catch (...) {
    return {};
  }
  if (!pixels || pixels->Base() == nullptr)
    return {};
  // Words 0xAARRGGBB become chunky bytes, alpha first.
  for (int32_t y = 0; y < side; ++y) {
    const uint32_t* row = words.data() + static_cast<size_t>(y) * side;
    // The buffer's rows may be wider than the 512 bytes that 128 pixels fill, so each row starts
    // at a multiple of rowBytes.
    uint8_t* out = pixels->Base() + static_cast<uint64_t>(y) * pixels->rowBytes;
    for (int32_t x = 0; x < side; ++x) {
      // Shifting makes the byte order independent of the machine: 0x80FF4020 is stored as 80 FF 40
      // 20.
      out[4 * x] = static_cast<uint8_t>(row[x] >> 24);
      out[4 * x + 1] = static_cast<uint8_t>(row[x] >> 16);
      out[4 * x + 2] = static_cast<uint8_t>(row[x] >> 8);
      out[4 * x + 3] = static_cast<uint8_t>(row[x]);
    }
  }
  return pixels;
}

} // namespace KelvraUI

//===- application/preview/CinemaPixels.cpp - Pixel helpers of presentations ===//
#include "application/preview/CinemaPixels.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "formats/pixels/Pixels.h"

namespace KelvraUI::cinemapixels {

// Converts pixel words, lengths, file names and orientations for the presentation items. The
// functions keep no state and do not call one another. ArgbBytesToWords and Unpremultiply work in
// buffers the caller owns and has sized, while Oriented builds a new buffer and hands back its own
// argument when it cannot, so its result is null only for a null argument.
void ArgbBytesToWords(uint32_t* words, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    // Going through bytes makes the result independent of the machine's byte order: bytes 12 34 56
    // 78 in memory become 0x12345678.
    uint8_t b[4];
    std::memcpy(b, &words[i], 4);
    words[i] = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
  }
}

void Unpremultiply(const uint8_t* bitmap, int32_t rowBytes, int32_t width, int32_t height, uint32_t* out) {
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      uint32_t w;
      std::memcpy(&w, bitmap + size_t(y) * size_t(rowBytes) + size_t(x) * 4, 4);
      const uint32_t a = w >> 24;
      if (a != 0 && a != 255) {
        // Adding a / 2 rounds to nearest: alpha 128 and value 64 give (16320 + 64) / 128 = 128.
        // The cap holds a component larger than its alpha at 255, so it cannot spill into the next
        // channel.
        const auto un = [a](uint32_t v) { return std::min<uint32_t>(255, (v * 255 + a / 2) / a); };
        w = (a << 24) | un((w >> 16) & 0xFF) << 16 | un((w >> 8) & 0xFF) << 8 | un(w & 0xFF);
      }
      out[size_t(y) * size_t(width) + size_t(x)] = w;
    }
}

uint32_t PixelLength(float pixels) {
  // The negated test also catches NaN, whose cast to an integer would be undefined.
  if (!(pixels > 0))
    return 0;
  // As a float this constant is 2^32, the first value the cast below could not hold.
  if (pixels >= 4294967295.0f)
    return std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(pixels);
}

std::string FileExtension(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a folder: "a.b/c" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return std::string();
  return path.substr(dot + 1);
}

boost::shared_ptr<Velmira::Pixels> Oriented(const boost::shared_ptr<Velmira::Pixels>& pixels,
                                            int32_t orientation) {
  if (!pixels || orientation < 2 || orientation > 8 || pixels->width == 0 || pixels->height == 0)
    return pixels;
  const boost::shared_ptr<Velmira::Pixels> chunky = pixels->ConvertToChunky();
  if (!chunky || chunky->format != Velmira::Pixels::kChunky || chunky->Base() == nullptr || chunky->channels <= 0)
    return pixels;
  const uint32_t W = chunky->width, H = chunky->height;
  const bool swapped = orientation >= 5;
  boost::shared_ptr<Velmira::Pixels> out =
      Velmira::Pixels::Make(swapped ? H : W, swapped ? W : H, false, chunky->colorSpace, Velmira::Pixels::kChunky,
                            chunky->colorManaged, chunky->channels, true);
  if (!out || out->Base() == nullptr)
    return pixels;
  out->profile = chunky->profile;
  out->draft = pixels->draft;
  const size_t n = size_t(chunky->channels);
  const uint8_t* source = chunky->Base();
  uint8_t* target = out->Base();
  // Each shown pixel (x, y) from the stored one it comes from.
  for (uint32_t y = 0; y < out->height; ++y) {
    uint8_t* row = target + uint64_t(y) * out->rowBytes;
    for (uint32_t x = 0; x < out->width; ++x) {
      uint32_t sx = x, sy = y;
      switch (orientation) {
      case 2: sx = W - 1 - x; break;
      case 3: sx = W - 1 - x, sy = H - 1 - y; break;
      case 4: sy = H - 1 - y; break;
      case 5: sx = y, sy = x; break;
      // With W = 4 and H = 3 the result is 3 wide and 4 high, and its top-left pixel comes from
      // stored (0, 2), the bottom-left one: a quarter turn clockwise.
      case 6: sx = y, sy = H - 1 - x; break;
      case 7: sx = W - 1 - y, sy = H - 1 - x; break;
      case 8: sx = W - 1 - y, sy = x; break;
      default: break;
      }
      std::memcpy(row + size_t(x) * n, source + uint64_t(sy) * chunky->rowBytes + size_t(sx) * n, n);
    }
  }
  return out;
}

} // namespace KelvraUI::cinemapixels

// Fuzz target: arbitrary bytes as a PNG file read by the PNG plug-in, into
// tile procedures that check each tile against the layout the read
// announced and read every sample they are handed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "formats/plugins/png/PNGDecode.h"

namespace {

struct Tiles {
  int32_t width = 0, height = 0;
  uint32_t sum = 0;
  uint64_t fileBytes = 0;
};

int32_t SetLayout(void* image, uint32_t, int32_t, int32_t width, int32_t height, int32_t, void**) {
  auto* t = static_cast<Tiles*>(image);
  // The host makes room for the whole layout: a few bytes must not claim
  // more than a file of their size can hold.
  if (uint64_t(width) * uint64_t(height) > t->fileBytes * 1040 * 8 ||
      uint64_t(width) * uint64_t(height) > kelvra_png::kMaxPixels)
    std::abort();
  t->width = width;
  t->height = height;
  return 0;
}

int32_t Read(Tiles* t, int32_t l, int32_t top, int32_t r, int32_t b, const void* data, int32_t rowStep,
             int32_t columnStep) {
  if (l < 0 || top < 0 || r > t->width || b > t->height || l >= r || top >= b)
    std::abort(); // a tile outside the announced image
  const auto* p = static_cast<const uint8_t*>(data);
  for (int32_t y = 0; y < b - top; ++y)
    for (int32_t x = 0; x < r - l; ++x)
      t->sum += p[int64_t(y) * rowStep + int64_t(x) * columnStep];
  return 0;
}

int32_t ChannelTile(void* image, int32_t l, int32_t t, int32_t r, int32_t b, const void* data, int32_t,
                    int32_t rowStep, int32_t columnStep) {
  return Read(static_cast<Tiles*>(image), l, t, r, b, data, rowStep, columnStep);
}

int32_t AlphaTile(void* image, int32_t l, int32_t t, int32_t r, int32_t b, const void* data, int32_t rowStep,
                  int32_t columnStep) {
  return Read(static_cast<Tiles*>(image), l, t, r, b, data, rowStep, columnStep);
}

int32_t SetProfile(void* image, const void* data, uint32_t length) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (uint32_t i = 0; i < length; ++i)
    static_cast<Tiles*>(image)->sum += p[i];
  return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0)
    return 0;
  FILE* file = ::fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!file)
    return 0;
  Tiles tiles;
  tiles.fileBytes = size;
  const kelvra_png::ImageProcs procs = {&tiles, SetLayout, ChannelTile, AlphaTile, SetProfile};
  int16_t mode = -1;
  kelvra_png::DecodePNG(file, procs, &mode, 256); // a thumbnail's request
  std::fclose(file);
  return 0;
}

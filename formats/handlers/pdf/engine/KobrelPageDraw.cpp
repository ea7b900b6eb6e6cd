//===- formats/handlers/pdf/engine/KobrelPageDraw.cpp - Drawing one page --===//
#include "KobrelPageDraw.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace kobrel_render {

// Checks the request, renders the page once into an ARGB image in memory, then sends a PPM header
// and one RGB row at a time to the sink. Nothing reaches the sink until the image has proved
// valid, but a sink that returns false midway leaves a partial picture behind kDrawFailed.
DrawResult DrawPage(poppler::document* document, long page, double scale, long width, long height,
                    const Sink& sink) {
  // Written as !(scale > 0) so that a NaN scale is refused too.
  if (page < 0 || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide || !(scale > 0) || scale > 64)
    return kBadArguments;
  if (!document || document->is_locked() || page >= document->pages())
    return kNoPage;
  // The check above keeps page below pages(), an int, so the cast loses nothing.
  std::unique_ptr<poppler::page> thePage(document->create_page(int(page)));
  if (!thePage)
    return kNoPage;
  poppler::page_renderer renderer;
  renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
  renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
  // Opaque white matches the padding below.
  renderer.set_paper_color(0xffffffff);
  renderer.set_image_format(poppler::image::format_argb32);
  // Only the pixels kept are drawn: a page far larger than the picture
  // asked for (a page box the caller read otherwise) costs no more.
  const poppler::image image =
      renderer.render_page(thePage.get(), 72.0 * scale, 72.0 * scale, 0, 0, int(width), int(height));
  if (!image.is_valid() || image.format() != poppler::image::format_argb32)
    return kDrawFailed;

  const std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  if (!sink(reinterpret_cast<const uint8_t*>(header.data()), header.size()))
    return kDrawFailed;
  std::vector<uint8_t> row(size_t(width) * 3);
  const char* data = image.const_data();
  for (long y = 0; y < height; ++y) {
    // The buffer is reused, so it is whitened for each row: with width 100 and an image 80 wide,
    // bytes 240 to 299 stay white.
    std::memset(row.data(), 0xff, row.size());
    if (y < image.height()) {
      const char* source = data + size_t(y) * size_t(image.bytes_per_row());
      const long n = std::min<long>(width, image.width());
      for (long x = 0; x < n; ++x) {
        uint32_t pixel;
        std::memcpy(&pixel, source + 4 * x, 4); // native 0xAARRGGBB
        // Alpha is dropped: 0xFF336699 gives 0x33, 0x66, 0x99.
        row[3 * x] = uint8_t(pixel >> 16);
        row[3 * x + 1] = uint8_t(pixel >> 8);
        row[3 * x + 2] = uint8_t(pixel);
      }
    }
    if (!sink(row.data(), row.size()))
      return kDrawFailed;
  }
  return kDrawn;
}

} // namespace kobrel_render

// Fuzz target: arbitrary bytes as a PDF through the page drawer's drawing
// (what kobrel-render does in its child), in-process on a document in
// memory at a small size. The first four bytes give the picture's width
// and height (1 to 256), the scale (1/64 to 4 pixels a point, as a
// thumbnail's or a preview's) and the page; the rest is the document.
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "formats/handlers/pdf/engine/KobrelPageDraw.h"

namespace {
void Quiet(const std::string&, void*) {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5)
    return 0;
  static const bool quiet = [] {
    poppler::set_debug_error_function(Quiet, nullptr);
    return true;
  }();
  (void)quiet;
  const long width = 1 + data[0], height = 1 + data[1];
  const double scale = (data[2] + 1) / 64.0;
  const long page = data[3] & 3;
  std::unique_ptr<poppler::document> document(
      poppler::document::load_from_raw_data(reinterpret_cast<const char*>(data + 4), int(size - 4)));
  size_t written = 0;
  kobrel_render::DrawPage(document.get(), page, scale, width, height, [&](const uint8_t*, size_t n) {
    written += n;
    return true;
  });
  return 0;
}

//===- formats/handlers/pdf/engine/KobrelPageDraw.h - Drawing one page ----===//
//
// The page drawer's work (kobrel-render): one page of an open document
// drawn by poppler at SCALE x 72 pixels per inch, the page's own rotation
// applied, written as a binary PPM of exactly WIDTH x HEIGHT pixels (cut
// or padded with white) through a sink; only those pixels are drawn.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_PDF_ENGINE_KOBRELPAGEDRAW_H
#define FORMATS_HANDLERS_PDF_ENGINE_KOBRELPAGEDRAW_H

#include <cstddef>
#include <cstdint>
#include <functional>

namespace poppler {
class document;
}

namespace kobrel_render {

constexpr long kMaxSide = 16384;

/// The drawer's exit statuses.
enum DrawResult : int { kDrawn = 0, kBadArguments = 2, kNoPage = 3, kDrawFailed = 4 };

/// Takes bytes of the PPM in order; false stops the drawing.
using Sink = std::function<bool(const uint8_t*, size_t)>;

/// Draws page (zero-based) of document (null: none) into sink.
DrawResult DrawPage(poppler::document* document, long page, double scale, long width, long height,
                    const Sink& sink);

} // namespace kobrel_render

#endif

//===- formats/handlers/PicturePixels.h - Pictures turned into pixels -----===//
//
// Draws a PICT 2 picture (platform/pict) into an offscreen world and makes
// image-buffer pixels of it: four channels, chunky, RGB, the world's bytes
// as they stand (filler, red, green, blue). Compressed JPEG images inside
// the picture decode through the program's JPEG decoder.
//
// Sizes: a picture wider or taller than 30000 pixels, or without area, is
// refused; above 40,000,000 pixels both sides are scaled by 40,000,000 over
// the area; then a width above 4000 becomes 4000 with the height kept in
// proportion. Re-entrant.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_PICTUREPIXELS_H
#define FORMATS_HANDLERS_PICTUREPIXELS_H

#include <cstddef>
#include <cstdint>

#include "formats/pixels/Pixels.h"

namespace Velmira {

/// The size a picture of width × height is drawn at; false when refused.
bool PictureDrawSize(int32_t width, int32_t height, int32_t& drawWidth, int32_t& drawHeight);

/// Pixels of the picture's bytes, or empty. Raises only the out-of-memory
/// error of the image buffer.
PixelsPtr MakePixelsFromPicture(const void* picture, std::size_t size);

} // namespace Velmira

#endif

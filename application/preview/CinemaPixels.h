//===- application/preview/CinemaPixels.h - Pixel helpers of presentations --===//
//
// Small conversions the presentation items share: the image buffers' four
// bytes A, R, G, B to the items' native words 0xAARRGGBB, a premultiplied
// bitmap to straight words, view lengths to whole pixels, a file name's
// extension, and a rendition turned the right way up by its item's EXIF
// orientation (renditions are kept as the file stores them; every view
// shows them as the grid's cells do).
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PREVIEW_CINEMAPIXELS_H
#define APPLICATION_PREVIEW_CINEMAPIXELS_H

#include <cstddef>
#include <cstdint>
#include <string>

#include <boost/shared_ptr.hpp>

namespace Velmira {
class Pixels;
} // namespace Velmira

namespace KelvraUI::cinemapixels {

/// Words written as bytes A, R, G, B become native words, in place.
void ArgbBytesToWords(uint32_t* words, size_t count);
/// A premultiplied bitmap of native words (rowBytes apart) to straight
/// words, width a row.
void Unpremultiply(const uint8_t* bitmap, int32_t rowBytes, int32_t width, int32_t height, uint32_t* out);
/// Pixels truncated to an unsigned length; 0 below 0, the maximum past it.
uint32_t PixelLength(float pixels);
/// The text after the last dot of the file name; "" without one.
std::string FileExtension(const std::string& path);
/// PIXELS as they show with the EXIF orientation (1 to 8; 5 to 8 swap
/// width and height): a new chunky buffer, or PIXELS itself for 1, any
/// value out of range, or when no copy can be made. O(width x height).
boost::shared_ptr<Velmira::Pixels> Oriented(const boost::shared_ptr<Velmira::Pixels>& pixels,
                                            int32_t orientation);

} // namespace KelvraUI::cinemapixels

#endif

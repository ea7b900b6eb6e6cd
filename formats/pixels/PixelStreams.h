//===- formats/pixels/PixelStreams.h - JPEG streams of image buffers -------===//
//
// STAND-IN until the pixel streams land (FromJPEGStream of the JPEG
// stream code): decodes the JPEG image at the container's read position
// with the program's JPEG decoder into a new chunky buffer of its native
// colour mode (gray 1 channel, RGB 3, CMYK 4), full size, no metadata.
// Answers an empty pointer for bytes that hold no decodable image; raises
// the container's errors.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_PIXELS_PIXELSTREAMS_H
#define FORMATS_PIXELS_PIXELSTREAMS_H

#include "formats/pixels/Pixels.h"

namespace Tarvo {
class CContainer;
} // namespace Tarvo

namespace Velmira {

/// size 0 asks for the full image; metadata is not read (pass null).
PixelsPtr FromJPEGStream(Tarvo::CContainer* container, unsigned long size, void* metadata);

} // namespace Velmira

#endif

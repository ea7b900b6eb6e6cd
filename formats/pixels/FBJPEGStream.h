//===- formats/pixels/FBJPEGStream.h - JPEG streams of image buffers -------===//
//
// STAND-IN until the format handlers' JPEG stream lands (it waits for the
// handlers' JPEG stream object with its metadata record): the least the
// pixel streams need, over the program's JPEG codec.
//
//   Compress     writes a buffer (gray, RGB with or without a filler byte,
//                CMYK; chunky or planar) as a baseline JPEG from position 0
//                of a container: the profile (or the default one) in APP2
//                chunks when asked, then the colour-managed marker in APP0
//                ("Tovik_CM", 0, the colorManaged byte), then the image.
//   Decompress   decodes the image at the container's read position at
//                full size into a chunky buffer: gray 1 channel, CMYK 4
//                (stored inverted, 255 − v), RGB and Lab 3, or 4 with a
//                filler byte 255 first when fourChannels is set. With
//                readMarker the colour-managed marker sets colorManaged.
//                The requested size is not used (no reduced decoding).
//   MakeSRGBProfileData  the APP2 payload of the default RGB profile.
//
// Stateless apart from the profile payload, which is built once per
// process: any thread, several at once.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_PIXELS_FBJPEGSTREAM_H
#define FORMATS_PIXELS_FBJPEGSTREAM_H

#include "formats/pixels/Pixels.h"

namespace Tarvo {
class CContainer;
} // namespace Tarvo

namespace Velmira {

class FBJPEGStream {
public:
  FBJPEGStream();
  FBJPEGStream(const FBJPEGStream&) = delete;
  FBJPEGStream& operator=(const FBJPEGStream&) = delete;

  /// quality 0 (coarsest) to 12 (finest). False when nothing was written
  /// (no samples, a colour mode the writer cannot take, a side above
  /// 65535, a codec or container failure).
  bool Compress(const PixelsPtr& pixels, Tarvo::CContainer* out, int quality, bool embedProfile);
  /// Empty when the bytes hold no decodable image or it would pass the
  /// size cap; without decodePixels the buffer has its geometry only.
  PixelsPtr Decompress(Tarvo::CContainer* in, unsigned long requestedSize, bool readMarker, bool decodePixels,
                       bool fourChannels);

  /// "ICC_PROFILE", 0, sequence 1, count 1, the profile's bytes; kept for
  /// the process, not to be freed.
  static void MakeSRGBProfileData(void*& data, unsigned long& size);
};

} // namespace Velmira

#endif

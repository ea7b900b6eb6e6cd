// PtImageFile.h - STAND-IN for the imaging library's picture loading, as far as the picture service needs it.
//
// STAND-IN until "Fetchora metadata and imaging" brings PtImageFile: embedded
// thumbnails come from the metadata library (only while the support layer is
// started); display loads and the JPEG buffers of the object cache go
// through Qt's image reader and writer; pictures are resized with Qt's
// smooth scaling. It lives in an inline namespace of its own so that the
// real class is never linked in its place. Safe on any thread.
#ifndef FETCHORA_ENGINE_THUMBNAILCACHE_STANDINS_PTIMAGEFILE_H
#define FETCHORA_ENGINE_THUMBNAILCACHE_STANDINS_PTIMAGEFILE_H

#include "fetchora/ptplatform/public/includes/PtSmartPointer.h"

class PtPixelBuffer;
class PtPixmap;
class QString;
class XqvBuffer;

inline namespace PtThumbnailCacheStandIns {

class PtImageFile {
public:
  // The file's embedded thumbnail fitted into width x height (0 counts as
  // 160 and is written back); false when the file has none or cannot be read.
  static bool getThumbnailQuick(const QString& path, PtPixmap& out, int& width, int& height);
  // The image decoded and fitted into width x height; false on failure.
  static bool loadImageForDisplay(const QString& path, int width, int height, PtPixmap& out);
  // A JPEG in a buffer decoded into the picture; false on failure.
  static bool loadJPEGFromBuffer(const PtSmartPointer<XqvBuffer>& buffer, PtPixmap& out);
  // The picture encoded as JPEG into a new buffer; false on failure.
  static bool saveJPEGToBuffer(const PtPixmap& pixmap, PtSmartPointer<XqvBuffer>& buffer);
  // A planar 4 x 8-bit buffer of the picture: alpha 255, red, green, blue, top row first.
  static bool pixelBufferFromPixmap(const PtPixmap& pixmap, PtPixelBuffer& buffer);
  // The buffer fitted into width x height as a 24-bit picture.
  static bool pixmapFromPixelBuffer(const PtPixelBuffer& buffer, int width, int height, PtPixmap& out);
  // The source fitted into the box, keeping its proportions (each side at least 1);
  // a box of 0 x 0 or less keeps the source size.
  static void computeNewDimensions(int sourceWidth, int sourceHeight, int boxWidth, int boxHeight, int& width,
                                   int& height);
};

} // namespace PtThumbnailCacheStandIns

#endif

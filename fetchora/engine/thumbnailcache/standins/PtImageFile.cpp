// PtImageFile.cpp - STAND-IN picture loading: embedded thumbnails, Qt decoding and encoding, fitting.
#include "fetchora/engine/thumbnailcache/standins/PtImageFile.h"

#include "fetchora/imagelibrary/metadata/MDEntry.h"
#include "fetchora/imagelibrary/metadata/MDLibrary.h"
#include "fetchora/imagelibrary/metadata/MDThumb.h"
#include "fetchora/imagelibrary/pixels/PtPixelBuffer.h"
#include "fetchora/ptplatform/gui/PtPixmap.h"
#include "fetchora/support/ZQMemory.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <algorithm>

namespace {

// Pictures larger than this many pixels are not decoded for display.
constexpr qint64 kMaxDisplayPixels = qint64(1) << 28;

QImage Fit(const QImage& image, int width, int height) {
  int w = 0, h = 0;
  // The target size already keeps the proportions, which is why scaled() is told to ignore them.
  // An image that already has that size is returned without resampling; a smaller one is enlarged.
  PtImageFile::computeNewDimensions(image.width(), image.height(), width, height, w, h);
  if (w == image.width() && h == image.height())
    return image;
  return image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The embedded thumbnail, read through the metadata library, or a null image.
QImage EmbeddedThumbnail(const char* path) {
  _t_MetadataPool pool{};
  InitMDPool(&pool);
  QImage decoded;
  if (MDGetMetadataFromFilePath(path, &pool) == 0) {
    const uint8_t* bytes = nullptr;
    int32_t length = 0, rotated = 0, w = 0, h = 0;
    if (MDGetThumbnailEx(&pool, &bytes, &length, &rotated, &w, &h) == 0 && bytes && length > 0) {
      // The thumbnail is decoded into an image of its own before the pool is destroyed, as the
      // bytes may belong to the pool. Only a rotated thumbnail is a separate allocation that has
      // to be freed here.
      decoded = QImage::fromData(bytes, length);
      if (rotated)
        MDBasicFree(const_cast<uint8_t*>(bytes));
    }
  }
  MDDestroyMetadata(&pool);
  return decoded;
}

} // namespace

inline namespace PtThumbnailCacheStandIns {

void PtImageFile::computeNewDimensions(int sourceWidth, int sourceHeight, int boxWidth, int boxHeight, int& width,
                                       int& height) {
  if (boxWidth <= 0 && boxHeight <= 0) {
    width = sourceWidth;
    height = sourceHeight;
    return;
  }
  // With an empty source or just one usable box side there are no proportions to keep, so the box
  // itself is the answer, each side at least 1: a 160 x 0 box gives 160 x 1.
  if (sourceWidth <= 0 || sourceHeight <= 0 || boxWidth <= 0 || boxHeight <= 0) {
    width = std::max(boxWidth, 1);
    height = std::max(boxHeight, 1);
    return;
  }
  // The relatively wider source fills the box width, any other its height. For a 320 x 240 box,
  // 4000 x 2000 becomes 320 x 160 and 3000 x 4000 becomes 180 x 240. The products are 64-bit to
  // avoid overflow, and the minimum of 1 keeps a 10000 x 10 strip from getting height 0.
  if (double(sourceWidth) / sourceHeight > double(boxWidth) / boxHeight) {
    width = boxWidth;
    height = std::max(1, int(qint64(sourceHeight) * boxWidth / sourceWidth));
  } else {
    width = std::max(1, int(qint64(sourceWidth) * boxHeight / sourceHeight));
    height = boxHeight;
  }
}

bool PtImageFile::getThumbnailQuick(const QString& path, PtPixmap& out, int& width, int& height) {
  // Only exactly 0 is replaced, and the caller's variables receive the 160.
  if (width == 0)
    width = 160;
  if (height == 0)
    height = 160;
  if (!sysZQZone || path.isEmpty())
    return false;
  // The encoded path is a temporary that lives until the end of this statement, long enough for
  // the call.
  const QImage decoded = EmbeddedThumbnail(QFile::encodeName(path).constData());
  if (decoded.isNull())
    return false;
  out.convertFromImage(Fit(decoded, width, height));
  return !out.isNull();
}

bool PtImageFile::loadImageForDisplay(const QString& path, int width, int height, PtPixmap& out) {
  QImageReader reader(path);
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  if (size.isValid()) {
    // The size is asked for before decoding, so an oversized picture is refused before its pixels
    // are allocated. 16384 x 16384 is exactly the limit and still passes.
    if (qint64(size.width()) * size.height() > kMaxDisplayPixels)
      return false;
    int w = 0, h = 0;
    computeNewDimensions(size.width(), size.height(), width, height, w, h);
    // Scaling as part of the read lets decoders that support it, such as JPEG, avoid producing the
    // full picture.
    reader.setScaledSize(QSize(w, h));
  }
  const QImage image = reader.read();
  if (image.isNull())
    return false;
  // The reported size ignores the orientation that the reader applies after scaling, so a second
  // fit is needed. A 4000 x 3000 photo to be turned by 90 degrees is read at 320 x 240, comes out
  // as 240 x 320 and is fitted to 180 x 240.
  out.convertFromImage(Fit(image, width, height));
  return !out.isNull();
}

bool PtImageFile::loadJPEGFromBuffer(const PtSmartPointer<XqvBuffer>& buffer, PtPixmap& out) {
  if (!buffer || buffer->count() <= 0)
    return false;
  const QImage image = QImage::fromData(buffer->bytes(), buffer->count(), "JPG");
  if (image.isNull())
    return false;
  out.convertFromImage(image);
  return !out.isNull();
}

bool PtImageFile::saveJPEGToBuffer(const PtPixmap& pixmap, PtSmartPointer<XqvBuffer>& buffer) {
  if (pixmap.isNull())
    return false;
  QByteArray bytes;
  QBuffer device(&bytes);
  // A quality of 75 makes the encoding lossy, so decoding the buffer does not return the exact
  // pixels.
  if (!device.open(QIODevice::WriteOnly) || !pixmap.convertToImage().save(&device, "JPG", 75))
    return false;
  buffer = XqvBuffer::Create(static_cast<int32_t>(bytes.size()), bytes.constData());
  return bool(buffer);
}

bool PtImageFile::pixelBufferFromPixmap(const PtPixmap& pixmap, PtPixelBuffer& buffer) {
  if (pixmap.isNull())
    return false;
  // Converting first gives three bytes per pixel in the order red, green, blue, whatever the
  // source format, which the indexing below depends on.
  const QImage image = pixmap.convertToImage().convertToFormat(QImage::Format_RGB888);
  buffer.initPlanar(PtPixelBuffer::kColorSpaceRGB, image.width(), image.height(), 4, 8);
  if (buffer.isEmpty())
    return false;
  for (int y = 0; y < image.height(); ++y) {
    const uchar* rgb = image.constScanLine(y);
    uint8_t* planes[4];
    for (int c = 0; c < 4; ++c)
      planes[c] = buffer.getChannelPtr(c) + int64_t(y) * buffer.rowBytes();
    for (int x = 0; x < image.width(); ++x) {
      planes[0][x] = 255;
      planes[1][x] = rgb[3 * x];
      planes[2][x] = rgb[3 * x + 1];
      planes[3][x] = rgb[3 * x + 2];
    }
  }
  return true;
}

bool PtImageFile::pixmapFromPixelBuffer(const PtPixelBuffer& buffer, int width, int height, PtPixmap& out) {
  // Only the layout that pixelBufferFromPixmap produces, planar with at least four 8-bit channels,
  // can be read by the loops below.
  if (buffer.isEmpty() || buffer.width() <= 0 || buffer.height() <= 0 || !buffer.isPlanar() ||
      buffer.channels() < 4 || buffer.bitsPerChannel() != 8)
    return false;
  QImage image(buffer.width(), buffer.height(), QImage::Format_RGB888);
  if (image.isNull())
    return false;
  for (int y = 0; y < image.height(); ++y) {
    uchar* rgb = image.scanLine(y);
    // Plane 0, the alpha, is skipped, so planes 1 to 3 land in bytes 0 to 2 of the pixel: for x =
    // 2, red goes to rgb[6].
    for (int x = 0; x < image.width(); ++x)
      for (int c = 1; c < 4; ++c)
        rgb[3 * x + c - 1] = (buffer.getChannelPtr(c) + int64_t(y) * buffer.rowBytes())[x];
  }
  out.convertFromImage(Fit(image, width, height));
  return !out.isNull();
}

} // namespace PtThumbnailCacheStandIns

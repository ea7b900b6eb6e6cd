//===- fetchora/ptplatform/gui/PtPixmap.cpp -------------------------------===//
//
// Conversions, quarter turns and scaling of the shared thumbnail buffer.
//
//===----------------------------------------------------------------------===//
#include "fetchora/ptplatform/gui/PtPixmap.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRect>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// A thumbnail buffer never comes near this; a larger request is treated as
// memory running out.
constexpr int64_t kMaxPixelBytes = int64_t(1) << 31;

} // namespace

// Rounds a row up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, so 4 units or 16 bytes,
// the last byte being padding. The product is formed in 64 bits so that a large width cannot
// overflow it.
int PtPixmap::strideFor(int width, int bitsPerPixel) {
  return int(((int64_t(width) * bitsPerPixel + 31) / 32) * 4);
}

PtPixmap::PtPixmap(int width, int height, int bitsPerPixel) { init(width, height, bitsPerPixel); }

// Sets the size first and drops the old data, so every early return leaves a null pixmap that
// still reports the requested size. Callers must therefore test isNull and not the width. Other
// copies keep the old block, since only this pixmap's hold on it ends.
void PtPixmap::init(int width, int height, int bitsPerPixel) {
  mWidth = width;
  mHeight = height;
  mBitsPerPixel = bitsPerPixel;
  mData = 0;
  if (width <= 0 || height <= 0 || bitsPerPixel <= 0)
    return;
  const int64_t stride = ((int64_t(width) * bitsPerPixel + 31) / 32) * 4;
  const int64_t size = stride * height;
  if (size > kMaxPixelBytes)
    return;
  std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[size_t(size)]);
  if (!bytes)
    return;
  // If this allocation fails, the local unique_ptr still owns the pixel bytes and frees them on
  // return.
  PtPixmapData* data = new (std::nothrow) PtPixmapData(int(stride), std::move(bytes));
  if (data)
    mData = data;
}

// Works like init but allocates no pixels. The caller must supply at least stride times height
// writable bytes, because the length is not known here. On a refused size or a failed allocation
// the keeper is released when the call returns.
void PtPixmap::initIn(int width, int height, int bitsPerPixel, unsigned char* pixels, std::shared_ptr<void> keeper) {
  mWidth = width;
  mHeight = height;
  mBitsPerPixel = bitsPerPixel;
  mData = 0;
  if (width <= 0 || height <= 0 || bitsPerPixel <= 0 || !pixels)
    return;
  PtPixmapData* data = new (std::nothrow) PtPixmapData(strideFor(width, bitsPerPixel), pixels, std::move(keeper));
  if (data)
    mData = data;
}

void PtPixmap::copyRowsFrom(const QImage& image) {
  for (int i = 0; i < mHeight; ++i) {
    const uchar* src = image.constScanLine(mHeight - 1 - i);
    unsigned char* dst = getRowPtr(i);
    for (int x = 0; x < mWidth; ++x) {
      // Bytes of a 32-bit pixel in memory: blue, green, red, alpha.
      const QRgb p = reinterpret_cast<const QRgb*>(src)[x];
      dst[3 * x] = uchar(qBlue(p));
      dst[3 * x + 1] = uchar(qGreen(p));
      dst[3 * x + 2] = uchar(qRed(p));
    }
  }
}

void PtPixmap::copyFrom(const QPixmap& pixmap) {
  init(pixmap.width(), pixmap.height(), 24);
  if (isNull())
    return;
  QImage image = pixmap.toImage();
  if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
    image = image.convertToFormat(QImage::Format_ARGB32);
  // copyRowsFrom reads mWidth by mHeight pixels, so an image of another size must not reach it.
  if (image.isNull() || image.width() != mWidth || image.height() != mHeight)
    return;
  copyRowsFrom(image);
}

void PtPixmap::convertFromImage(const QImage& image) {
  if (image.isNull()) {
    init(0, 0, 24);
    return;
  }
  // Other depths are widened first; reading them as 32-bit rows would run
  // past their ends.
  const QImage wide = image.depth() == 32 && image.format() != QImage::Format_ARGB32_Premultiplied
                          ? image
                          : image.convertToFormat(QImage::Format_ARGB32);
  init(wide.width(), wide.height(), 24);
  if (!isNull())
    copyRowsFrom(wide);
}

void PtPixmap::copyFrom(int width, int height, const unsigned char* rgb) {
  if (width <= 0 || height <= 0 || !rgb) {
    init(0, 0, 24);
    return;
  }
  init(width, height, 24);
  if (isNull())
    return;
  // The source rows must carry the same padding: at width 5 they start 16 bytes apart, not 15.
  const int64_t stride = getStride();
  for (int i = 0; i < height; ++i) {
    const unsigned char* src = rgb + stride * i;
    // Turns the top-down source into bottom-up rows, while the loop below swaps red and blue.
    unsigned char* dst = getRowPtr(height - 1 - i);
    for (int x = 0; x < width; ++x) {
      dst[3 * x] = src[3 * x + 2];
      dst[3 * x + 1] = src[3 * x + 1];
      dst[3 * x + 2] = src[3 * x];
    }
  }
}

QImage PtPixmap::convertToImage() const {
  if (mWidth <= 0 || mHeight <= 0)
    return QImage();
  QImage image(mWidth, mHeight, QImage::Format_RGB32);
  if (image.isNull())
    return image;
  // A pixmap that knows its size but has no data, or has another depth, becomes a black picture of
  // that size. Only a size of zero or less, or a failed allocation, gives a null image.
  if (isNull() || mBitsPerPixel != 24) {
    image.fill(Qt::black);
    return image;
  }
  for (int i = 0; i < mHeight; ++i) {
    const unsigned char* src = getRowPtr(i);
    QRgb* dst = reinterpret_cast<QRgb*>(image.scanLine(mHeight - 1 - i));
    // Qt's 32-bit RGB format keeps 0xFF in the fourth byte.
    for (int x = 0; x < mWidth; ++x)
      dst[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
  }
  return image;
}

// Unlike convertToImage, this gives a null picture when there is no data, not a black one. QPixmap
// belongs to the GUI thread, so workers should use convertToImage.
QPixmap PtPixmap::convertToQPixmap() const {
  if (isNull())
    return QPixmap();
  return QPixmap::fromImage(convertToImage());
}

void PtPixmap::draw(QPainter* painter, const QRect& rect) const {
  if (isNull() || !painter)
    return;
  painter->drawImage(rect.topLeft(), convertToImage());
}

PtPixmap PtPixmap::rotate(int direction) const {
  PtPixmap out;
  // Pixels are moved as whole bytes, so depths that are not a multiple of 8 are refused.
  if (isNull() || (direction != 1 && direction != -1) || mBitsPerPixel % 8 != 0)
    return out;
  out.init(mHeight, mWidth, mBitsPerPixel);
  if (out.isNull())
    return PtPixmap();
  const int bytes = mBitsPerPixel / 8;
  for (int r = 0; r < out.mHeight; ++r) {
    unsigned char* dst = out.getRowPtr(r);
    for (int c = 0; c < out.mWidth; ++c) {
      // Rows count from the bottom, so turning the picture clockwise
      // reads row c, column width - 1 - r.
      const int srcRow = direction == 1 ? mHeight - 1 - c : c;
      // For a source 2 wide and 3 high, the result's bottom-left pixel comes from row 2, column 0
      // with direction 1, so the top-left corner moves to the bottom left. With -1 it comes from
      // row 0, column 1, the bottom-right corner.
      const int srcCol = direction == 1 ? r : mWidth - 1 - r;
      std::memcpy(dst + c * bytes, getRowPtr(srcRow) + int64_t(srcCol) * bytes, size_t(bytes));
    }
  }
  return out;
}

PtPixmap PtPixmap::resample(int width, int height) const {
  if (isNull() || mWidth <= 0 || mHeight <= 0 || width <= 0 || height <= 0 ||
      mBitsPerPixel % 8 != 0)
    return PtPixmap();
  int64_t tw = width;
  int64_t th = height;
  // The side that limits the scale keeps the box's size and the other follows. 400 x 300 into 160
  // x 160 gives 160 x 120, and 300 x 400 gives 120 x 160. The lower bound of 1 keeps very flat
  // pictures: 1000 x 2 into 100 x 100 would otherwise get height 0.
  if (double(mWidth) / mHeight > double(width) / height)
    th = std::max<int64_t>(1, int64_t(width) * mHeight / mWidth);
  else
    tw = std::max<int64_t>(1, int64_t(height) * mWidth / mHeight);
  // The result shares its pixels with the source, so writing through its row pointers would change
  // both.
  if (tw == mWidth && th == mHeight)
    return *this;

  PtPixmap out(int(tw), int(th), mBitsPerPixel);
  if (out.isNull())
    return PtPixmap();
  const int bytes = mBitsPerPixel / 8;
  // Where each column comes from, worked out once for all rows; a row that
  // comes from the same source row as the one before is a copy of it.
  std::vector<int64_t> from(static_cast<size_t>(tw));
  for (int64_t c = 0; c < tw; ++c)
    from[size_t(c)] = (c * mWidth / tw) * bytes;
  const size_t rowBytes = size_t(tw) * size_t(bytes);
  int64_t lastSource = -1;
  for (int r = 0; r < th; ++r) {
    // Source rows never decrease, so comparing with the last one finds every repeat. Two rows
    // scaled to four read 0, 0, 1, 1, and the second of each pair is copied. The start value -1
    // matches no row, so row 0 never looks for a row before it.
    const int64_t source = int64_t(r) * mHeight / th;
    unsigned char* dst = out.getRowPtr(r);
    if (source == lastSource) {
      std::memcpy(dst, out.getRowPtr(r - 1), rowBytes);
      continue;
    }
    lastSource = source;
    const unsigned char* src = getRowPtr(int(source));
    if (bytes == 3) {
      for (int64_t c = 0; c < tw; ++c) {
        const unsigned char* p = src + from[size_t(c)];
        dst[3 * c] = p[0];
        dst[3 * c + 1] = p[1];
        dst[3 * c + 2] = p[2];
      }
    } else {
      for (int64_t c = 0; c < tw; ++c)
        std::memcpy(dst + c * bytes, src + from[size_t(c)], size_t(bytes));
    }
  }
  return out;
}

//===- fetchora/ptplatform/gui/PtPixmap.h ---------------------------------===//
//
// The shared 24-bit pixel buffer in which thumbnails travel between threads.
//
//===----------------------------------------------------------------------===//
#ifndef FETCHORA_PTPLATFORM_GUI_PTPIXMAP_H
#define FETCHORA_PTPLATFORM_GUI_PTPIXMAP_H

#include "fetchora/ptplatform/public/includes/PtSmartPointer.h"

#include <cstdint>
#include <memory>

class QImage;
class QPainter;
class QPixmap;
class QRect;

// A picture held without the window system, so that worker threads can make,
// turn and scale it. Rows are stored bottom-up (row 0 is the bottom row),
// padded to 32 bits; 24-bit pixels are blue, green, red. Copies share the
// pixel data; the operations that change a picture return a new one. An
// empty pixmap has no data (it may still know a size).
class PtPixmap {
public:
  // The pixel bytes of one picture; reference counted, never changed once
  // shared.
  class PtPixmapData : public PtSmartPointerBase {
  public:
    PtPixmapData(int stride, std::unique_ptr<unsigned char[]> bytes)
        : mStride(stride), mPixels(bytes.get()), mBytes(std::move(bytes)) {}
    // Bytes within a block another owner made; keeper holds the block.
    PtPixmapData(int stride, unsigned char* pixels, std::shared_ptr<void> keeper)
        : mStride(stride), mPixels(pixels), mKeeper(std::move(keeper)) {}
    int mStride;
    unsigned char* mPixels;
    std::unique_ptr<unsigned char[]> mBytes;
    std::shared_ptr<void> mKeeper;
  };

  PtPixmap() = default;
  // Allocates; the contents are undefined.
  PtPixmap(int width, int height, int bitsPerPixel);
  void init(int width, int height, int bitsPerPixel);
  // In strideFor(width, bitsPerPixel) x height bytes at pixels, which keeper
  // holds for as long as any copy of the pixmap lives; the contents are
  // undefined.
  void initIn(int width, int height, int bitsPerPixel, unsigned char* pixels, std::shared_ptr<void> keeper);

  bool isNull() const { return !mData; }
  int width() const { return mWidth; }
  int height() const { return mHeight; }
  int getBitsPerPixel() const { return mBitsPerPixel; }
  // ((width x bits per pixel + 31) / 32) x 4.
  static int strideFor(int width, int bitsPerPixel);
  int getStride() const { return mData ? mData->mStride : 0; }
  unsigned char* getBuffer() const { return mData ? mData->mPixels : nullptr; }
  unsigned char* getRowPtr(int row) const {
    return mData ? mData->mPixels + int64_t(mData->mStride) * row : nullptr;
  }
  // True when both share one block of pixel data.
  bool sharesDataWith(const PtPixmap& other) const {
    return mData && mData.get() == other.mData.get();
  }

  // From the window system's pictures, at 24 bits.
  void copyFrom(const QPixmap& pixmap);
  void convertFromImage(const QImage& image);
  // From top-down rows of red, green, blue bytes with this class's stride.
  void copyFrom(int width, int height, const unsigned char* rgb);

  QImage convertToImage() const;
  QPixmap convertToQPixmap() const;
  // Unscaled, its top left at the rectangle's.
  void draw(QPainter* painter, const QRect& rect) const;

  // 1 turns a quarter counter-clockwise, -1 clockwise; anything else, or an
  // empty source, gives an empty pixmap.
  PtPixmap rotate(int direction) const;
  // Nearest-neighbour scaling into width x height keeping the proportions;
  // the source itself (shared) when the size is unchanged.
  PtPixmap resample(int width, int height) const;

private:
  void copyRowsFrom(const QImage& image);

  PtSmartPointer<PtPixmapData> mData;
  int mWidth = 0;
  int mHeight = 0;
  int mBitsPerPixel = 0;
};

#endif

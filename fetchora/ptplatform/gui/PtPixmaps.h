//===- fetchora/ptplatform/gui/PtPixmaps.h --------------------------------===//
//
// The interface bitmaps by index from the image atlas, the custom cursors, and
// alpha blending.
//
//===----------------------------------------------------------------------===//
#ifndef FETCHORA_PTPLATFORM_GUI_PTPIXMAPS_H
#define FETCHORA_PTPLATFORM_GUI_PTPIXMAPS_H

#include <QImage>
#include <QMap>
#include <QRect>
#include <QString>

#include <mutex>

class QColor;
class QCursor;
class QPixmap;

// Supplies every bitmap of the interface by a fixed index, and six mouse
// cursors. Images come from one atlas, "combined.png", described by
// "bitmap_map.txt" (one "name=width=height" line per image, side by side from
// x = 0), both in the bitmap folder; an image the atlas lacks is loaded from
// its own file there. Missing files are not reported: such images are null.
// Start-up makes the one object. The image slots are shared by the process
// and filled on demand under one lock, because the thumbnail worker asks for
// images too; the atlas is loaded before that worker exists.
class PtPixmaps {
public:
  enum { kImageCount = 536, kCursorCount = 6 };

  PtPixmaps();
  ~PtPixmaps();
  PtPixmaps(const PtPixmaps&) = delete;
  PtPixmaps& operator=(const PtPixmaps&) = delete;

  //===-- Images by index -------------------------------------------------===//

  // The cached image of the slot (filled on first use); null for an index
  // out of range or an image nobody provides.
  QImage getImage(int index);
  // A new pixmap of the slot's image each time.
  QPixmap getPixmap(int index);
  void ensureImage(int index);
  void freeImage(int index);
  // The atlas rectangle of a name; '/' and '\' are the same and letter case
  // does not count. Null when the atlas lacks it.
  QImage getPixmapFromCombinedIM(QString name);

  // Owned by this object; made on first use.
  QCursor* getCursor(int index);

  //===-- Blending onto a background --------------------------------------===//

  // The image with its transparency blended onto background (optionally
  // tinted, as disabled pictures are); with a width, centred in a
  // width x height pixmap filled with red.
  static QPixmap createAlphaPixmap(const QImage& image, const QColor& background, int width,
                                   int height, bool tint);
  // The same with an overlay, blended onto its own background, masked and
  // drawn over the result at (0, 0).
  static QPixmap createAlphaPixmap(const QImage& image, const QColor& background,
                                   const QImage& overlay, const QColor& overlayBackground,
                                   int width, int height, bool tint);
  // The slot's image blended without resizing; the slot is freed after.
  QPixmap createAlphaPixmap(int index, const QColor& background, int, const QColor&, bool tint);
  QPixmap createFixedSizeAlphaPixmap(int index, const QColor& background, int width, int height,
                                     bool tint);

  // Loads the atlas and its description, once.
  void createBitmapInfoMap();

  static const char* const pixmapFiles[kImageCount];

private:
  QImage loadImage(const QString& name);

  QImage mCombinedImage;
  QMap<QString, QRect> mBitmapInfoList;
  QCursor* mCursors[kCursorCount];

  static QImage* smpImages[kImageCount];
  static std::mutex smImagesLock;
};

#endif

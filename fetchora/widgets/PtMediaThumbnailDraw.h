// PtMediaThumbnailDraw.h - paints one thumbnail cell onto any painter.
#ifndef FETCHORA_WIDGETS_PTMEDIATHUMBNAILDRAW_H
#define FETCHORA_WIDGETS_PTMEDIATHUMBNAILDRAW_H

#include "fetchora/ptplatform/public/includes/PtSmartPointer.h"

#include <QString>

#include <cstddef>
#include <cstdint>

class PtMediaThumbnailRect;
class PtPixmap;
class QColor;
class QPainter;
class QRect;

inline namespace PtGridLinks {
class PtImageReceiver;
}

// How the synchronous painting obtains the picture.
enum eSycThumbnailRequestType {
  kSycRequestFromFile = 0,
  kSycRequestPreview = 1,
  kSycRequestCached = 2
};

// Paints the parts of a cell at (x, y), each where the cell's geometry puts
// it: the picture (or the missing-file picture) with its frame and shadow,
// the number box and overlay icons, the lines under the picture and the
// video controls; and separately the selection, check boxes, focus frame and
// caption highlight. No state. Main thread only.
class PtMediaThumbnailDraw {
public:
  // The whole cell with a picture obtained at once.
  static void drawThumbnail(QPainter* painter, PtMediaThumbnailRect* cell, int x, int y,
                            eSycThumbnailRequestType type, bool withCaption);
  // The whole cell with what is there now; answers the request id of the
  // picture still to come (positive), 0 when painted from the cache, -1
  // when the picture rectangle is unusable and nothing was painted.
  static int drawThumbnail(QPainter* painter, PtMediaThumbnailRect* cell, int x, int y,
                           const PtSmartPointer<PtImageReceiver>& receiver, bool withCaption);

  // The picture part. Raw data is 24-bit blue, green, red rows, bottom row
  // first, bytesPerLine apart, dataBytes long; data that does not hold the
  // picture it claims draws the missing-file picture instead.
  static void drawPixmap(const PtPixmap& pixmap, QPainter* painter, PtMediaThumbnailRect* cell,
                         int x, int y);
  static void drawPixmap(long width, long height, long bytesPerLine, const unsigned char* data,
                         size_t dataBytes, QPainter* painter, PtMediaThumbnailRect* cell, int x,
                         int y);
  static void drawThumbnailPieces(QPainter* painter, PtMediaThumbnailRect* cell, int x, int y,
                                  bool withCaption);

  static void drawSelection(QPainter* painter, PtMediaThumbnailRect* cell, const QColor& colour,
                            int x, int y);
  static void clearSelection(QPainter* painter, PtMediaThumbnailRect* cell,
                             const QColor& background, int x, int y);
  static void drawDualSelectionCheckBox(QPainter* painter, PtMediaThumbnailRect* cell,
                                        bool selected, int x, int y);
  static void drawFocusRect(QPainter* painter, PtMediaThumbnailRect* cell, int x, int y);
  static void drawCaptionSelection(QPainter* painter, PtMediaThumbnailRect* cell, int x, int y);
  static void clearCaptionSelection(QPainter* painter, PtMediaThumbnailRect* cell,
                                    const QColor& background, int x, int y);

  //===-- Parts ----------------------------------------------------------------===//
  static void drawThumbnailBorder(QPainter* painter, const QRect& picture, bool = false);
  static void drawVideoThumbnailBorder(QPainter* painter, const QRect& shadowBase,
                                       const QRect& picture);
  static void drawVideoThumbnailBackground(QPainter* painter, const QRect& rect);
  static void drawLostMediaThumb(QPainter* painter, const QRect& box);
  static void drawNumber(QPainter* painter, PtMediaThumbnailRect* cell, int x, int y,
                         const QString& text);
  static void drawPixmapIcons(QPainter* painter, PtMediaThumbnailRect* cell, int x, int y);
  static void drawDate(QPainter* painter, PtMediaThumbnailRect* cell, int x, int y);
  static void drawTagIcons(QPainter* painter, PtMediaThumbnailRect* cell, int x, int y);
  static void drawFilename(QPainter* painter, PtMediaThumbnailRect* cell, int x, int y);
  static void drawMediaSize(QPainter* painter, PtMediaThumbnailRect* cell, int x, int y);
  static void drawCaption(QPainter* painter, PtMediaThumbnailRect* cell, int x, int y);
  static void drawAudioIcon(QPainter*, PtMediaThumbnailRect*, int, int) {}
  static void drawVideoControls(QPainter* painter, PtMediaThumbnailRect* cell, int x, int y);

  // "1.5 KB", "2.9 MB", "1023 B"; empty for 0 bytes.
  static QString mediaSizeString(uint64_t bytes);
  // An outline width pixels wide centred on the rectangle's edge.
  static void drawOutline(QPainter* painter, const QRect& rect, const QColor& colour, int width);
};

#endif

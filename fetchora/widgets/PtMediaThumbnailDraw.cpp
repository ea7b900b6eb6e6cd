// PtMediaThumbnailDraw.cpp - painting of a cell's picture, icons, lines, selection and focus.
#include "fetchora/widgets/PtMediaThumbnailDraw.h"

#include "fetchora/ptplatform/gui/AppUtils.h"
#include "fetchora/ptplatform/gui/LocaleSettings.h"
#include "fetchora/ptplatform/gui/PtPixmap.h"
#include "fetchora/ptplatform/gui/PtPixmaps.h"
#include "fetchora/ptplatform/gui/PtZString.h"
#include "fetchora/shellbase/IPtApplication.h"
#include "fetchora/shell/IPtModelMediaInfo.h"
#include "fetchora/tovikqt/widgets/PtGlobalPalette.h"
#include "fetchora/tovikqt/widgets/TovikQt.h"
#include "fetchora/widgets/PtMediaThumbnailRect.h"
#include "fetchora/widgets/PtImage.h"

#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cstdint>
#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

// Paints a grid cell in layers: the picture or a failure picture, the number and overlay icons on
// it, then the lines below. Both drawThumbnail forms get a pixmap from PtImage, fit it to a video
// cell with ForCell and pass it to drawPixmap, which checks the raw rows before ImageFromRows
// converts them. Selection, focus and caption frames are separate calls, made over a cell already
// painted. Geometry and flags come from the cell and bitmaps from the depot by the ids below; no
// state is kept between calls.
enum {
  kTinyTag = 85,
  kProjects = 86,
  kVideo = 87,
  kLock = 89,
  kOffline = 146,
  kNonMatch = 253,
  kHidden = 254,
  kSmallHidden = 255,
  kDrawEmptyCheckBox = 272,
  kTickedCheckBox = 273,
  kCloseMatch = 287,
  kShadowCorner = 335,
  kShadowBottom = 336,
  kShadowRight = 337,
  kLockTile = 338,
  kDuplicate = 436,
  kInvalid = 460,
  kPlay = 485,
  kDrawScrubber = 490,
  kPlayDisabled = 491,
};

// The longest side in pixels that is requested from PtImage or accepted as raw rows.
constexpr int kMaxRequestSide = 4095;
constexpr int kMediaThumbnailDrawJapanese = 2;
const QColor kVideoGround(222, 222, 222);

// Without a depot this is a null pixmap, for which QPainter draws nothing, so callers need no
// check.
QPixmap MediaThumbnailDrawBitmap(int id) {
  PtPixmaps* depot = TovikQt::pixDepot();
  return depot ? depot->getPixmap(id) : QPixmap();
}

QColor TextColour() { return PtGlobalPalette::getGlobalPalette()->mColor18; }

bool Requestable(int w, int h) {
  return w >= 1 && w <= kMaxRequestSide && h >= 1 && h <= kMaxRequestSide;
}

// The picture resampled for a video cell whose controls take the box.
PtPixmap ForCell(const PtPixmap& picture, PtMediaThumbnailRect* cell, int x, int y) {
  // Needed for video cells with controls alone, since their picture rectangle differs from the one
  // the request was sized for.
  if (picture.isNull() || !((cell->flags() & kThumbVideoControls) && cell->isMediaTypeVideo()))
    return picture;
  const QRect video = cell->GetVideoThumbnailSize(x, y);
  return video.width() > 0 && video.height() > 0 ? picture.resample(video.width(), video.height())
                                                 : picture;
}

// Rows of 24-bit blue, green, red, bottom row first, as an image.
// Made in the painter's own 32-bit format, so drawing it converts nothing.
// A pixel's blue, green and red bytes read as one little-endian word are
// already 0x??RRGGBB; the top byte (the next pixel's blue) becomes the opaque
// alpha. No read passes the row's end: the last pixels go byte by byte.
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("ssse3"))) long RowSsse3(const unsigned char* in, QRgb* out, long width) {
  // An index of -1 makes the shuffle write a zero byte, which the alpha mask then fills. The bytes
  // 10 20 30 (hex; blue, green, red) become 0x00302010 and then 0xff302010.
  const __m128i order = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i alpha = _mm_set1_epi32(int(0xff000000u));
  long x = 0;
  // Four pixels from 16 bytes read, of which 12 are used.
  for (; x + 6 <= width; x += 4) {
    // The loop bound of x + 6 keeps this 16-byte read inside the row. With a width of 10 it runs
    // at x = 0 and 4; the last read covers bytes 12 to 27 of 30.
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 3 * x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                     _mm_or_si128(_mm_shuffle_epi8(v, order), alpha));
  }
  // The count of pixels written, a multiple of 4, from which the caller goes on; for a width of 10
  // it is 8.
  return x;
}
// Asked of the processor at run time, because RowSsse3 is compiled for SSSE3 whatever the build
// targets, and calling it on a processor without it would be an illegal instruction.
const bool kHaveSsse3 = __builtin_cpu_supports("ssse3");
#endif

// The sizes must be positive and a line must hold at least 3 bytes per pixel; drawPixmap checks
// this first. The pixels are copied, so the image does not depend on data afterwards.
QImage ImageFromRows(long width, long height, long bytesPerLine, const unsigned char* data) {
  QImage image(int(width), int(height), QImage::Format_RGB32);
  for (long row = 0; row < height; ++row) {
    // Flips the picture upright: with a height of 3, image row 0 reads data row 2. The product is
    // taken in 64 bits because long may have only 32.
    const unsigned char* in = data + uint64_t(bytesPerLine) * uint64_t(height - 1 - row);
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(int(row)));
    long x = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (kHaveSsse3)
      x = RowSsse3(in, out, width);
#endif
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
      for (; x + 1 < width; ++x) {
        uint32_t word;
        // Copied with memcpy because a pixel starts at any multiple of 3, so the word is often
        // unaligned.
        std::memcpy(&word, in + 3 * x, sizeof word);
        out[x] = word | 0xff000000u;
      }
    }
    // Finishes the row: at most the last pixel on a little-endian machine, the whole row on
    // others.
    for (; x < width; ++x)
      out[x] = qRgb(in[3 * x + 2], in[3 * x + 1], in[3 * x]);
  }
  return image;
}

// Each strip is 4 pixels thick and starts on the last two pixels of g: with g.right() at 99 the
// right strip covers columns 98 to 101. The corner is drawn last because it overlaps the ends of
// both strips.
void DrawShadow(QPainter* painter, const QRect& g) {
  painter->drawPixmap(QRect(QPoint(g.right() - 1, g.top()), QPoint(g.right() + 2, g.bottom())),
                      MediaThumbnailDrawBitmap(kShadowRight));
  painter->drawPixmap(QRect(QPoint(g.left(), g.bottom() - 1), QPoint(g.right(), g.bottom() + 2)),
                      MediaThumbnailDrawBitmap(kShadowBottom));
  painter->drawPixmap(
      QRect(QPoint(g.right() - 1, g.bottom() - 1), QPoint(g.right() + 2, g.bottom() + 2)),
      MediaThumbnailDrawBitmap(kShadowCorner));
}

} // namespace

//===-- Whole cell -----------------------------------------------------------------------===//

void PtMediaThumbnailDraw::drawThumbnail(QPainter* painter, PtMediaThumbnailRect* cell, int x,
                                         int y, eSycThumbnailRequestType type, bool withCaption) {
  IPtModelMediaInfo* media = cell->mediaInfo();
  // Keeps the media item alive while its path is read and the picture is requested; the matching
  // release follows on every way through.
  if (media)
    media->IncrRefCount();
  // Only the size matters here, so the origin is (0, 0); drawPixmap places the picture at (x, y)
  // itself.
  const QRect picture = cell->pixmapRect(0, 0);
  // A cell with no room for a picture, or with too large a one, skips the picture with its number
  // and icons but still gets the lines below.
  if (Requestable(picture.width(), picture.height())) {
    PtPixmap pixmap;
    const int id = int(cell->mediaId());
    switch (type) {
    case kSycRequestFromFile: {
      const QString path =
          media ? media->getCurrentPath() + QDir::separator() + media->getCurrentFileName()
                : QString();
      PtImage::request(id, path, ModelMediaType(cell->mediaType()), picture.width(),
                       picture.height(), true, pixmap, cell->modelId());
      break;
    }
    case kSycRequestPreview:
      pixmap = PtImage::requestPreview(id, picture.width(), picture.height(), cell->modelId());
      break;
    case kSycRequestCached:
      PtImage::request(id, picture.width(), picture.height(), pixmap, cell->modelId());
      break;
    }
    // A pixmap left null by the request ends up as the failure picture in drawPixmap.
    drawPixmap(ForCell(pixmap, cell, 0, 0), painter, cell, x, y);
  }
  if (media)
    media->DecrRefCount();
  drawThumbnailPieces(painter, cell, x, y, withCaption);
}

int PtMediaThumbnailDraw::drawThumbnail(QPainter* painter, PtMediaThumbnailRect* cell, int x, int y,
                                        const PtSmartPointer<PtImageReceiver>& receiver,
                                        bool withCaption) {
  // These cells are painted at once from the cached form; the 0 tells the caller that no later
  // picture will come.
  if (cell->modelId() != 1 && cell->modelId() != 2 && cell->mediaType() != 0) {
    drawThumbnail(painter, cell, x, y, kSycRequestCached, true);
    return 0;
  }
  const QRect picture = cell->pixmapRect(x, y);
  // Nothing at all is painted in this case, whereas the synchronous form still draws the lines
  // below.
  if (!Requestable(picture.width(), picture.height()))
    return -1;
  PtImage::Result result;
  PtImage::request(int(cell->mediaId()), picture.width(), picture.height(), receiver, result,
                   cell->modelId());
  // Paints the immediate answer; the final picture, if the returned id is positive, reaches the
  // receiver later.
  drawPixmap(ForCell(result.pixmap, cell, x, y), painter, cell, x, y);
  drawThumbnailPieces(painter, cell, x, y, withCaption);
  return result.requestId;
}

//===-- Picture --------------------------------------------------------------------------===//

void PtMediaThumbnailDraw::drawPixmap(const PtPixmap& pixmap, QPainter* painter,
                                      PtMediaThumbnailRect* cell, int x, int y) {
  // Only 24-bit pixels can be converted. Other pictures go on as null data, so that the failure
  // picture, the number and the icons are still painted.
  if (pixmap.isNull() || pixmap.getBitsPerPixel() != 24) {
    drawPixmap(0, 0, 0, nullptr, 0, painter, cell, x, y);
    return;
  }
  drawPixmap(pixmap.width(), pixmap.height(), pixmap.getStride(), pixmap.getBuffer(),
             size_t(pixmap.getStride()) * size_t(pixmap.height()), painter, cell, x, y);
}

// Unusable data is replaced by the failure picture and never read. A picture of 100 by 50 needs
// lines of at least 300 bytes and, at that length, 15000 bytes in all.
void PtMediaThumbnailDraw::drawPixmap(long width, long height, long bytesPerLine,
                                      const unsigned char* data, size_t dataBytes,
                                      QPainter* painter, PtMediaThumbnailRect* cell, int x, int y) {
  const QRect box = cell->pixmapBoundingRect(x, y);
  // The data must hold every row it claims.
  const bool usable = data && width > 0 && height > 0 && width <= kMaxRequestSide &&
                      height <= kMaxRequestSide && bytesPerLine > 0 &&
                      uint64_t(bytesPerLine) >= uint64_t(width) * 3 &&
                      uint64_t(bytesPerLine) * uint64_t(height) <= uint64_t(dataBytes);
  if (usable) {
    const int w = int(width), h = int(height);
    // Centres the picture in the box, whose edges are inclusive. For a box from 0 to 99 and a
    // width of 80, 49 - 39 gives a left edge of 10 and a right edge of 89.
    QRect target((box.left() + box.right()) / 2 - (w - 1) / 2,
                 (box.top() + box.bottom()) / 2 - (h - 1) / 2, w, h);
    // Such a cell shares its box with the controls, so the picture goes to the corner of the video
    // rectangle, for which ForCell sized it, and is not centred.
    const bool videoCell = (cell->flags() & kThumbVideoControls) && cell->isMediaTypeVideo();
    if (videoCell)
      target = QRect(cell->GetVideoThumbnailSize(x, y).topLeft(), QSize(w, h));
    // clearSelection passes the same inset rectangle for a video's border; the two must agree, or
    // the shadow would move when a selection is cleared.
    const QRect shadowBase = cell->selectionRect(x, y).adjusted(1, 1, -1, -1);
    const bool shadow = cell->flags() & kThumbShadowFrame;
    // The ground has to come before the picture, which it would otherwise cover; the border
    // follows after it.
    if (shadow && cell->isMediaTypeVideo())
      drawVideoThumbnailBackground(painter, shadowBase);
    painter->drawImage(target.topLeft(), ImageFromRows(width, height, bytesPerLine, data));
    if (shadow) {
      if (cell->isMediaTypeVideo())
        drawVideoThumbnailBorder(painter, shadowBase, target);
      else
        drawThumbnailBorder(painter, target);
    }
  } else {
    drawLostMediaThumb(painter, box);
  }
  // Number and icons lie on top of the picture, so they come last, and they are drawn over a
  // failure picture too.
  drawNumber(painter, cell, x, y, cell->numberText());
  if (!(cell->flags() & kThumbNoOverlayIcons))
    drawPixmapIcons(painter, cell, x, y);
}

void PtMediaThumbnailDraw::drawLostMediaThumb(QPainter* painter, const QRect& box) {
  PtPixmap lost;
  PtImage::loadMediaFailedPixmap(QString(), kMediaPicture, box.width(), box.height(), lost);
  if (!lost.isNull())
    painter->drawImage(box, lost.convertToImage());
}

void PtMediaThumbnailDraw::drawOutline(QPainter* painter, const QRect& r, const QColor& colour,
                                       int width) {
  // Splits the width around the edge line itself: a width of 3 gives one pixel outside and one
  // inside, a width of 4 two outside and one inside.
  const int out = width / 2, in = width - 1 - out;
  const QRect outer = r.adjusted(-out, -out, out, out);
  // Filled strips are used in place of a pen, so the painter's pen is neither needed nor changed.
  painter->fillRect(QRect(outer.left(), outer.top(), outer.width(), width), colour);
  painter->fillRect(QRect(outer.left(), r.bottom() - in, outer.width(), width), colour);
  painter->fillRect(QRect(outer.left(), outer.top(), width, outer.height()), colour);
  painter->fillRect(QRect(r.right() - in, outer.top(), width, outer.height()), colour);
}

void PtMediaThumbnailDraw::drawThumbnailBorder(QPainter* painter, const QRect& picture, bool) {
  // Two pixels out, so that the outline of width 3 covers the pixels 1 to 3 outside the picture
  // and none of the picture itself.
  const QRect frame = picture.adjusted(-2, -2, 2, 2);
  drawOutline(painter, frame, Qt::white, 3);
  // The shift by 3 puts the shadow against the outline: it starts 4 pixels beyond the picture's
  // right and bottom edges.
  DrawShadow(painter, frame.adjusted(0, 0, 3, 3));
}

// The white frame follows the picture, but the shadow follows the whole ground, which is larger
// than the picture when the controls share it.
void PtMediaThumbnailDraw::drawVideoThumbnailBorder(QPainter* painter, const QRect& shadowBase,
                                                    const QRect& picture) {
  drawOutline(painter, picture.adjusted(-2, -2, 2, 2), Qt::white, 3);
  DrawShadow(painter, shadowBase);
}

void PtMediaThumbnailDraw::drawVideoThumbnailBackground(QPainter* painter, const QRect& rect) {
  painter->fillRect(rect, kVideoGround);
}

void PtMediaThumbnailDraw::drawNumber(QPainter* painter, PtMediaThumbnailRect* cell, int x, int y,
                                      const QString& text) {
  if (text.isEmpty())
    return;
  const QRect n = cell->numberRect(x, y, text);
  painter->save();
  painter->fillRect(n, QColor(124, 141, 190));
  // A pen of width 0 is cosmetic in Qt: one pixel wide under any scaling.
  painter->setPen(QPen(Qt::black, 0));
  painter->drawLine(n.bottomLeft(), n.bottomRight());
  painter->drawLine(n.bottomRight(), n.topRight());
  painter->setPen(Qt::white);
  painter->drawText(n, Qt::AlignCenter, text);
  painter->restore();
}

void PtMediaThumbnailDraw::drawPixmapIcons(QPainter* painter, PtMediaThumbnailRect* cell, int x,
                                           int y) {
  IPtModelMediaInfo* media = cell->mediaInfo();
  if (cell->hasPixmapTinyTagIcon())
    painter->drawPixmap(cell->pixmapTinyTagIconsPosition(x, y), MediaThumbnailDrawBitmap(kTinyTag));
  if (cell->hasPixmapHiddenIcon())
    painter->drawPixmap(cell->pixmapHiddenIconPosition(x, y),
                        MediaThumbnailDrawBitmap(cell->smallIcons() ? kSmallHidden : kHidden));
  if (cell->mediaType() == 3)
    painter->drawPixmap(cell->pixmapProjectIconPosition(x, y), MediaThumbnailDrawBitmap(kProjects));
  // With controls shown the cell is already recognisable as a video, so the mark is left out.
  if (cell->isMediaTypeVideo() && !(cell->flags() & kThumbVideoControls))
    painter->drawPixmap(cell->pixmapVideoIconPosition(x, y), MediaThumbnailDrawBitmap(kVideo));
  if (cell->hasOfflineIcon())
    painter->drawPixmap(cell->pixmapOfflineIconPosition(x, y), MediaThumbnailDrawBitmap(kOffline));
  if (cell->hasPixmapMatchIcon() && media) {
    // Match types other than 4 and 5 have no bitmap here and draw nothing.
    const int match = media->getMediaMatchType();
    if (match == 4)
      painter->drawPixmap(cell->pixmapMatchIconPosition(x, y), MediaThumbnailDrawBitmap(kCloseMatch));
    else if (match == 5)
      painter->drawPixmap(cell->pixmapMatchIconPosition(x, y), MediaThumbnailDrawBitmap(kNonMatch));
  }
  if (cell->hasPixmapLockIcon()) {
    painter->save();
    // Set before the label is measured, since the width below comes from the painter's current
    // font.
    painter->setFont(PtGlobalPalette::getGlobalPalette()->mPrimaryDemiBoldFont);
    QString label;
    int labelWidth = 0;
    // Narrower boxes show the lock alone. The 12 added to the text's width is room around it.
    if (cell->pixmapBoundingRect(0, 0).width() >= 160) {
      label =
          PtZString::getZString(QStringLiteral("$$$/PtMediaLabel/EditInProgress=Edit in Progress"));
      labelWidth = painter->fontMetrics().horizontalAdvance(label) + 12;
    }
    const QRect stripe = cell->lockStripeRect(x, y);
    const QPixmap lock = MediaThumbnailDrawBitmap(kLock);
    // If lock and label do not fit together, the label is dropped and the lock is centred by
    // itself.
    if (stripe.width() < lock.width() + labelWidth)
      labelWidth = 0;
    painter->drawPixmap(stripe, MediaThumbnailDrawBitmap(kLockTile));
    // Centres lock and label as one group: in a stripe of 200 with a lock of 16 and a label of
    // 100, the lock starts at 42 and the label at 58.
    const int iconX = stripe.left() + (stripe.width() - labelWidth - lock.width()) / 2;
    painter->drawPixmap(iconX, stripe.top() + (stripe.height() - lock.height()) / 2, lock);
    if (labelWidth > 0) {
      painter->setPen(Qt::white);
      painter->drawText(QRect(iconX + lock.width(), stripe.top(), labelWidth, stripe.height()),
                        Qt::AlignCenter, label);
    }
    painter->restore();
  }
  // The box is painted empty here whether or not the cell is selected; drawSelection puts the
  // ticked one over it and so has to run later.
  if (cell->flags() & kThumbCheckBoxColumn)
    painter->drawPixmap(cell->selectionRect(x, y).topLeft(), MediaThumbnailDrawBitmap(kDrawEmptyCheckBox));
  if (cell->hasDuplicateIcon())
    painter->drawPixmap(cell->pixmapDuplicateIconPosition(x, y), MediaThumbnailDrawBitmap(kDuplicate));
  // Shares its place with the duplicate icon, so when both apply this one, drawn second, is on
  // top.
  if (cell->hasInvalidMediaIcon())
    painter->drawPixmap(cell->pixmapDuplicateIconPosition(x, y), MediaThumbnailDrawBitmap(kInvalid));
}

//===-- Lines under the picture --------------------------------------------------------===//

void PtMediaThumbnailDraw::drawThumbnailPieces(QPainter* painter, PtMediaThumbnailRect* cell, int x,
                                               int y, bool withCaption) {
  // Sets the pen for all the lines below. The font is not set, so tags, date, name and size use
  // the one the caller gave the painter.
  painter->setPen(TextColour());
  drawTagIcons(painter, cell, x, y);
  drawDate(painter, cell, x, y);
  drawFilename(painter, cell, x, y);
  drawAudioIcon(painter, cell, x, y);
  drawMediaSize(painter, cell, x, y);
  if (withCaption)
    drawCaption(painter, cell, x, y);
  if (cell->flags() & kThumbVideoControls)
    drawVideoControls(painter, cell, x, y);
}

void PtMediaThumbnailDraw::drawTagIcons(QPainter* painter, PtMediaThumbnailRect* cell, int x,
                                        int y) {
  std::vector<TagTextLayout> entries;
  cell->buildTagTextLayoutInformation(painter->fontMetrics(), entries, false, x, y);
  for (const TagTextLayout& entry : entries) {
    // An icon id takes precedence over the entry's own pixmap, and -1 stands for no id.
    if (entry.iconIndex != -1)
      painter->drawPixmap(entry.iconPosition, MediaThumbnailDrawBitmap(entry.iconIndex));
    else if (!entry.pixmap.isNull())
      painter->drawPixmap(entry.iconPosition, entry.pixmap);
    // An empty rectangle means an entry without text, shown by its icon alone.
    if (!entry.textRect.isEmpty())
      painter->drawText(entry.textRect, Qt::AlignLeft | Qt::AlignVCenter, entry.text);
  }
}

void PtMediaThumbnailDraw::drawDate(QPainter* painter, PtMediaThumbnailRect* cell, int x, int y) {
  if (!cell->hasDateFlag())
    return;
  const QString text = cell->dateString();
  if (!text.isEmpty())
    painter->drawText(cell->datePosition(x, y, painter->fontMetrics()),
                      Qt::AlignLeft | Qt::AlignBottom, text);
}

void PtMediaThumbnailDraw::drawFilename(QPainter* painter, PtMediaThumbnailRect* cell, int x,
                                        int y) {
  // The flag alone is not enough: a cell may have no media item to take the name from.
  if (!cell->hasFileName() || !cell->mediaInfo())
    return;
  // A name cannot reorder itself to pass for another.
  const QString name = AppUtils::visibleBidiControls(cell->mediaInfo()->getCurrentFileName());
  if (name.isEmpty())
    return;
  const QRect r = cell->fileNamePosition(x, y);
  painter->drawText(r, Qt::AlignLeft | Qt::AlignTop,
                    AppUtils::ellipsizeString(r.width(), 0, painter->fontMetrics(), name));
}

QString PtMediaThumbnailDraw::mediaSizeString(uint64_t bytes) {
  if (bytes == 0)
    return QString();
  if (bytes >= (uint64_t(1) << 30))
    return QString::number(double(bytes) / double(uint64_t(1) << 30), 'f', 1) +
           QStringLiteral(" GB");
  if (bytes >= (uint64_t(1) << 20))
    return QString::number(double(bytes) / double(uint64_t(1) << 20), 'f', 1) +
           QStringLiteral(" MB");
  if (bytes < 1024)
    return QString::number(bytes) + QStringLiteral(" B");
  return QString::number(double(bytes) / 1024.0, 'f', 1) + QStringLiteral(" KB");
}

void PtMediaThumbnailDraw::drawMediaSize(QPainter* painter, PtMediaThumbnailRect* cell, int x,
                                         int y) {
  if (!cell->hasMediaSize() || !cell->mediaInfo())
    return;
  const QString text = mediaSizeString(cell->mediaInfo()->getFileSize64());
  if (text.isEmpty())
    return;
  QFont measure = painter->font();
  measure.setItalic(true);
  measure.setPixelSize(8);
  const QRect r = cell->mediaSizePosition(x, y);
  painter->drawText(r, Qt::AlignLeft | Qt::AlignTop,
                    AppUtils::ellipsizeString(r.width(), 0, QFontMetrics(measure), text));
}

void PtMediaThumbnailDraw::drawCaption(QPainter* painter, PtMediaThumbnailRect* cell, int x,
                                       int y) {
  if (!cell->hasCaption())
    return;
  painter->save();
  painter->setPen(TextColour());
  // A copy, so that making it italic leaves the shared palette's font as it is.
  QFont font = PtGlobalPalette::getGlobalPalette()->mPrimaryFont;
  // The models here keep no caption records: every cell shows the prompt.
  if (LocaleSettings::mCurrentLocale != kMediaThumbnailDrawJapanese)
    font.setItalic(true);
  painter->setFont(font);
  painter->drawText(cell->captionPosition(x, y), Qt::AlignCenter,
                    PtZString::getZString(QStringLiteral(
                        "$$$/ScalableThumbs/ClickHereToAddCaption=Click here to add caption")));
  painter->restore();
}

void PtMediaThumbnailDraw::drawVideoControls(QPainter* painter, PtMediaThumbnailRect* cell, int x,
                                             int y) {
  if (!cell->isMediaTypeVideo())
    return;
  // The disabled button is the default; the enabled one needs the cell's flag, a media item and
  // that item's consent together.
  int play = kPlayDisabled;
  if (cell->drawEnabledVideoControls() && cell->mediaInfo() &&
      cell->mediaInfo()->getVideoPlayPauseEnabled())
    play = kPlay;
  painter->drawPixmap(cell->videoPlayAndStopRect(x, y), MediaThumbnailDrawBitmap(play));
  painter->drawPixmap(cell->videoScrubberRect(x, y), MediaThumbnailDrawBitmap(kDrawScrubber));
}

//===-- Selection and focus ------------------------------------------------------------===//

void PtMediaThumbnailDraw::drawSelection(QPainter* painter, PtMediaThumbnailRect* cell,
                                         const QColor& colour, int x, int y) {
  // In a grid with a check box column the tick alone shows the selection and the colour is not
  // used.
  if (cell->flags() & kThumbCheckBoxColumn)
    painter->drawPixmap(cell->selectionRect(x, y).topLeft(), MediaThumbnailDrawBitmap(kTickedCheckBox));
  else
    drawOutline(painter, cell->selectionRect(x, y), colour, 3);
}

void PtMediaThumbnailDraw::clearSelection(QPainter* painter, PtMediaThumbnailRect* cell,
                                          const QColor& background, int x, int y) {
  if (cell->flags() & kThumbCheckBoxColumn) {
    // The empty box goes to the same corner as the ticked one and replaces it, so nothing else
    // needs painting.
    painter->drawPixmap(cell->selectionRect(x, y).topLeft(), MediaThumbnailDrawBitmap(kDrawEmptyCheckBox));
    return;
  }
  const QRect selection = cell->selectionRect(x, y);
  drawOutline(painter, selection, background, 3);
  // The selection outline runs over part of a video's shadow, so the border is drawn again. With a
  // selection ending at column 99 the outline takes columns 98 to 100 and the shadow 97 to 100.
  if (cell->flags() & kThumbShadowFrame) {
    if (cell->includeVideoControls())
      drawVideoThumbnailBorder(painter, selection.adjusted(1, 1, -1, -1),
                               cell->GetVideoThumbnailSize(x, y));
    else
      drawThumbnailBorder(painter, cell->pixmapRect(x, y));
  }
  // One small side is enough: a selection of 200 by 120 has its icons painted again, one of 161 by
  // 121 does not. They come after the outline and border so as to lie on top.
  if (selection.width() <= 160 || selection.height() <= 120)
    drawPixmapIcons(painter, cell, x, y);
}

// Paints either state over the other, so this box needs no separate call to clear it.
void PtMediaThumbnailDraw::drawDualSelectionCheckBox(QPainter* painter, PtMediaThumbnailRect* cell,
                                                     bool selected, int x, int y) {
  if (cell->flags() & kThumbDualCheckBox)
    painter->drawPixmap(cell->dualSelectionCheckBoxRect(x, y).topLeft(),
                        MediaThumbnailDrawBitmap(selected ? kTickedCheckBox : kDrawEmptyCheckBox));
}

void PtMediaThumbnailDraw::drawFocusRect(QPainter* painter, PtMediaThumbnailRect* cell, int x,
                                         int y) {
  // At width 4 the frame covers the edge line, two pixels outside it and one inside.
  drawOutline(painter, cell->boundingInsetFrameRect(x, y), QColor(42, 159, 0), 4);
}

void PtMediaThumbnailDraw::drawCaptionSelection(QPainter* painter, PtMediaThumbnailRect* cell,
                                                int x, int y) {
  if (!cell->hasCaption())
    return;
  painter->save();
  painter->setPen(QPen(TextColour(), 0));
  // Without a brush just the outline is painted and the caption's text inside it stays visible.
  painter->setBrush(Qt::NoBrush);
  // The radii are relative to the rectangle's size, so the corners scale with the cell.
  painter->drawRoundedRect(cell->captionPosition(x, y), 8, 8, Qt::RelativeSize);
  painter->restore();
}

// Erases the caption's frame by drawing it again in the background colour. Rectangle, radii and
// pen width must stay the same as in drawCaptionSelection, or traces of the frame would remain.
void PtMediaThumbnailDraw::clearCaptionSelection(QPainter* painter, PtMediaThumbnailRect* cell,
                                                 const QColor& background, int x, int y) {
  if (!cell->hasCaption())
    return;
  painter->save();
  painter->setPen(QPen(background, 0));
  painter->setBrush(Qt::NoBrush);
  painter->drawRoundedRect(cell->captionPosition(x, y), 8, 8, Qt::RelativeSize);
  painter->restore();
}

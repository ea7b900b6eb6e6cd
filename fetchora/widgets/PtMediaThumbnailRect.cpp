// PtMediaThumbnailRect.cpp - the geometry of one thumbnail cell and its date text.
#include "fetchora/widgets/PtMediaThumbnailRect.h"

#include "fetchora/ptplatform/gui/LocaleSettings.h"
#include "fetchora/ptplatform/gui/PtDate.h"
#include "fetchora/ptplatform/gui/PtPixmaps.h"
#include "fetchora/ptplatform/gui/PtZString.h"
#include "fetchora/shell/IPtController.h"
#include "fetchora/shell/IPtModelMediaInfo.h"
#include "fetchora/shellbase/IPtApplication.h"
#include "fetchora/tovikqt/widgets/TovikQt.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLocale>
#include <QWidget>

#include <algorithm>

namespace {

// Picture ids handed to the depot's getImage. Here only the sizes of these pictures are used, so
// replacing one with a picture of another size moves the rectangles computed from it.
enum {
  kTinyTagIcon = 85,
  kProjectsIcon = 86,
  kVideoIcon = 87,
  kOfflineIcon = 146,
  kHiddenIcon = 254,
  kSmallHiddenIcon = 255,
  kEmptyCheckBox = 272,
  kDuplicateIcon = 436,
  kPlayButton = 485,
  kScrubber = 490,
};

// Compared with LocaleSettings::mCurrentLocale in dateString to choose the year-first pattern.
constexpr int kJapanese = 2;
// Height reserved for one line of text or icons under the picture. nonImageHeight spells the same
// amount as a literal 22, and as part of its 30 (8 + 22), so these must change together.
constexpr int kLineHeight = 22;

// Without a depot every size is 0 by 0, so the positions below still compute, as if the icons took
// no room.
QSize MediaThumbnailRectBitmap(int id) {
  PtPixmaps* depot = TovikQt::pixDepot();
  return depot ? depot->getImage(id).size() : QSize(0, 0);
}

// A rectangle of the size centred on the box, rounding towards the top left.
QRect CentredOn(const QRect& box, int width, int height) {
  // QRect::right() is left + width - 1, hence the (width - 1) / 2 below. In a box with columns 0
  // to 9 the centre is 4; a width of 4 covers 3 to 6, and a width of 5 covers 2 to 6, leaving the
  // spare column on the right.
  const int cx = (box.left() + box.right()) / 2;
  const int cy = (box.top() + box.bottom()) / 2;
  return QRect(cx - (width - 1) / 2, cy - (height - 1) / 2, width, height);
}

// With no application object the details count as shown.
bool ShowFileDetails() {
  return !TovikQt::gPtApp || TovikQt::gPtApp->getGeneralShowFileDetailsFlag();
}

} // namespace

// Looks the media up once and keeps the pointer for the life of the cell. The lookup is skipped
// unless the model status is 0, and the other methods therefore test mMediaInfo before using it.
PtMediaThumbnailRect::PtMediaThumbnailRect(QSize size, unsigned long mediaId,
                                           const QString& numberText, unsigned int flags,
                                           eModelId modelId)
    : mCellRect(QPoint(0, 0), size), mFlags(flags), mNumberText(numberText), mModelId(modelId),
      mMediaId(mediaId) {
  IPtController* controller = TovikQt::gPtApp ? TovikQt::gPtApp->getIPtController() : nullptr;
  if (controller && controller->getModelStatus() == 0)
    if (IPtModel* model = controller->getIPtModel(modelId))
      mMediaInfo = model->getModelMediaInfoPtr(mediaId);
}

PtMediaThumbnailRect::~PtMediaThumbnailRect() {
  // Gives back the one reference the cell holds on its media info, so a pointer obtained from this
  // cell must not be relied on after the cell is gone.
  if (mMediaInfo)
    mMediaInfo->DecrRefCount();
}

bool PtMediaThumbnailRect::isEmptyMedia() const { return !mMediaInfo || mMediaInfo->isEmpty(); }

// Also 0 when there is no media info, so 0 alone does not prove that the cell has a medium;
// isEmptyMedia tells the two apart.
int PtMediaThumbnailRect::mediaType() const {
  return mMediaInfo ? int(mMediaInfo->getMediaType()) : 0;
}

//===-- What shows --------------------------------------------------------------------===//

bool PtMediaThumbnailRect::hasCaption() const {
  // Lines under the picture need a cell at least 120 wide. nonImageHeight repeats this limit, and
  // the two must agree or the space reserved will not fit the lines shown.
  return (mFlags & kThumbCaption) && cellWidth() >= 120;
}

bool PtMediaThumbnailRect::hasFileName() const {
  // The application's file details setting matters only for model id 0; with other models the flag
  // and the width decide.
  return (mFlags & kThumbFileName) && cellWidth() >= 120 && (mModelId != 0 || ShowFileDetails());
}

bool PtMediaThumbnailRect::hasTagIcons() const {
  return (mFlags & kThumbTagIcons) && cellWidth() >= 120;
}

bool PtMediaThumbnailRect::hasMediaSize() const {
  return (mFlags & kThumbMediaSize) && cellWidth() >= 120;
}

bool PtMediaThumbnailRect::canShowTime() const {
  // Date and tag icons share one line, so with tag icons the time needs a cell of 240 instead of
  // 160.
  return cellWidth() >= (hasTagIcons() ? 240 : 160);
}

bool PtMediaThumbnailRect::hasPixmapTinyTagIcon() const {
  // The counterpart of hasTagIcons: the same flag, but for cells narrower than 120, where the row
  // of tag icons has no room and one tiny icon on the picture stands for it.
  if (!(mFlags & kThumbTagIcons) || cellWidth() >= 120 || !mMediaInfo || !TovikQt::gPtApp)
    return false;
  const unsigned long* tags = mMediaInfo->getTagInfoArray();
  if (!tags)
    return false;
  // The tag array ends at the first 0, and at most 100 entries are read. One tag that is displayed
  // and has a category is enough.
  for (int i = 0; i < 100 && tags[i] != 0; ++i)
    if (TovikQt::gPtApp->getIsDisplayTag(tags[i]) &&
        TovikQt::gPtApp->getCategoryIdxFromTagId(tags[i]) != -1)
      return true;
  return false;
}

bool PtMediaThumbnailRect::hasPixmapHiddenIcon() const {
  if (!(mFlags & kThumbHiddenIcon) || !mMediaInfo || !TovikQt::gPtApp)
    return false;
  const unsigned long hidden = TovikQt::gPtApp->getHiddenTagId();
  return mMediaInfo->mediaHasTag(hidden);
}

bool PtMediaThumbnailRect::hasPixmapLockIcon() const {
  return (mFlags & kThumbLockIcon) && TovikQt::gPtApp &&
         TovikQt::gPtApp->isExternallyEditing(mMediaId);
}

bool PtMediaThumbnailRect::hasPixmapMatchIcon() const {
  return (mFlags & kThumbMatchIcon) && mMediaInfo &&
         !(TovikQt::gPtApp && TovikQt::gPtApp->isCollectionMode()) &&
         mMediaInfo->getMediaMatchType() != 1;
}

bool PtMediaThumbnailRect::hasInvalidMediaIcon() const {
  // Depends on the filter callback alone; with no callback set, no medium counts as invalid.
  return mFilterCriteria && mFilterCriteria(mMediaId, mFilterData);
}

bool PtMediaThumbnailRect::hasDuplicateIcon() const {
  return (mFlags & kThumbDuplicateIcon) && mMediaInfo && mMediaInfo->getIsDuplicate();
}

bool PtMediaThumbnailRect::hasOfflineIcon() const {
  return (mFlags & kThumbOfflineIcon) && mMediaInfo && mMediaInfo->isMediaOffline();
}

bool PtMediaThumbnailRect::isFileTypeVimble() const {
  if (!mMediaInfo)
    return false;
  const QString& name = mMediaInfo->getCurrentFileName();
  // The comparison is case sensitive and does not include the dot.
  return name.endsWith(QLatin1String("vmf")) || name.endsWith(QLatin1String("vmv"));
}

//===-- Picture ------------------------------------------------------------------------===//

QRect PtMediaThumbnailRect::pixmapBoundingRect(int x, int y) const {
  // Starts from the inset frame and takes away what each flag needs; the rest is the room for the
  // picture. The line positions below are derived from this rectangle's bottom edge, so a change
  // here moves them too.
  QRect r = boundingInsetFrameRect(x, y);
  // The shadow takes more at the right and bottom (7) than at the left and top (3). lineBase adds
  // the bottom 7 back, which puts the text directly below the shadow's room.
  if (mFlags & kThumbShadowFrame)
    r.adjust(3, 3, -7, -7);
  if (hasDateFlag() || hasFileName() || hasCaption() || hasMediaSize())
    r.setTop(r.top() + 8);
  if (mFlags & kThumbWideMargin)
    r.adjust(3, 3, -3, -3);
  // Room for the 16 wide check box that selectionRect places 3 from the inset frame's left edge:
  // it covers offsets 3 to 18, and the picture starts at 19 or later.
  if (mFlags & kThumbCheckBoxColumn)
    r.setLeft(r.left() + 19);
  // One line serves both date and tag icons, so it is taken off once even when both show. The
  // media size reserves no line of its own.
  if (hasDateFlag() || hasTagIcons())
    r.setBottom(r.bottom() - kLineHeight);
  if (hasFileName())
    r.setBottom(r.bottom() - kLineHeight);
  if (hasCaption())
    r.setBottom(r.bottom() - kLineHeight);
  return r;
}

// Fits a w by h picture into the cell's box, keeping its proportions. An unknown size, with either
// side 0 or less, gets the whole box, which also keeps the divisions below from dividing by 0.
QRect PtMediaThumbnailRect::pixmapRect(int w, int h, int x, int y) const {
  const QRect box = pixmapBoundingRect(x, y);
  if (w <= 0 || h <= 0)
    return box;
  long long bw = box.width(), bh = box.height();
  if (mediaType() != 0 && (bw > 320 || bh > 240)) {
    bw = 320;
    bh = 240;
  }
  // Compares the proportions by cross multiplying, in long long so that large pictures do not
  // overflow. For 4000 by 3000 in a box of 200 by 100, 200 * 3000 exceeds 4000 * 100, so the
  // height is the limit: height 100, width 400000 / 3000 rounded up to 134. Rounding up keeps a
  // very thin picture at least one pixel wide and still stays within the limit.
  long long width, height;
  if (bw * h > (long long)w * bh) {
    width = ((long long)w * bh + h - 1) / h;
    height = bh;
  } else {
    width = bw;
    height = (bw * h + w - 1) / w;
  }
  return CentredOn(box, int(width), int(height));
}

// Finds the size from the media info. An empty medium gives a null rectangle, and the icon
// positions computed from it then have no picture to refer to.
QRect PtMediaThumbnailRect::pixmapRect(int x, int y) const {
  if (isEmptyMedia())
    return QRect();
  // Types other than 0 and 1 keep this 4:3 size; type 1 falls back to it only when neither side is
  // known.
  int w = 320, h = 240;
  const int type = mediaType();
  if (type == 0 || type == 1) {
    const QSize size = mMediaInfo->getMediaPixelSize();
    w = std::max(size.width(), 0);
    h = std::max(size.height(), 0);
    if (type == 1 && size.width() <= 0 && size.height() <= 0) {
      w = 320;
      h = 240;
    }
  }
  const QRect box = pixmapBoundingRect(x, y);
  // With scaling on, small pictures are enlarged to fill the box. With it off, a picture that fits
  // keeps its own pixel size and only larger ones are reduced.
  const bool scale = !TovikQt::gPtApp || TovikQt::gPtApp->getGeneralScaleThumbnailsFlag();
  if (scale || box.width() < w || box.height() < h)
    return pixmapRect(w, h, x, y);
  return CentredOn(box, w, h);
}

// With a check box column this is the 16 by 16 box itself, centred vertically: for a column from 0
// to 99 the top is (99 - 15) / 2 = 42. Otherwise it is a frame around the picture.
QRect PtMediaThumbnailRect::selectionRect(int x, int y) const {
  if (mFlags & kThumbCheckBoxColumn) {
    const QRect column = boundingInsetFrameRect(x, y).adjusted(3, 3, -3, -3);
    return QRect(column.left(), column.top() + (column.bottom() - column.top() - 15) / 2, 16, 16);
  }
  // A video with controls is framed around the whole box, since its play button and scrubber are
  // placed by the box and not by the picture.
  QRect r = (mFlags & kThumbVideoControls) && isMediaTypeVideo() ? pixmapBoundingRect(x, y)
                                                                 : pixmapRect(x, y);
  // The shadow frame adds 2 to the margin of 3, so the selection lies 5 outside the picture.
  if (mFlags & kThumbShadowFrame)
    r.adjust(-2, -2, 2, 2);
  return r.adjusted(-3, -3, 3, 3);
}

//===-- Lines under the picture ----------------------------------------------------------===//

int PtMediaThumbnailRect::lineBase(int x, int y) const {
  return pixmapBoundingRect(x, y).bottom() + ((mFlags & kThumbShadowFrame) ? 7 : 0);
}

QRect PtMediaThumbnailRect::datePosition(int x, int y, const QFontMetrics& metrics) const {
  const QRect box = pixmapBoundingRect(x, y);
  const int base = lineBase(x, y);
  // Measures the same dateString that is shown, so the width follows the locale's pattern and
  // whether the time fits.
  const QRect text = metrics.boundingRect(dateString());
  return QRect(QPoint(box.left(), base),
               QPoint(box.left() + (text.right() - text.left()) + 2, base + kLineHeight));
}

QRect PtMediaThumbnailRect::tagIconsPosition(int x, int y, const QFontMetrics& metrics) const {
  if (!hasTagIcons())
    return QRect();
  const QRect box = pixmapBoundingRect(x, y);
  // The icons start just after the date and get the width it leaves over, so a longer date means
  // less room for them.
  if (hasDateFlag()) {
    const QRect date = datePosition(x, y, metrics);
    return QRect(date.right() + 2, date.top(), box.width() - date.width(), date.height());
  }
  const int base = lineBase(x, y);
  return QRect(QPoint(box.left(), base), QPoint(box.right(), base + kLineHeight));
}

QRect PtMediaThumbnailRect::fileNamePosition(int x, int y) const {
  if (!hasFileName())
    return QRect();
  const QRect box = pixmapBoundingRect(x, y);
  // Skips the shared date and tag line if either shows, the same condition under which
  // pixmapBoundingRect reserved it.
  const int top = lineBase(x, y) + (hasTagIcons() || hasDateFlag() ? kLineHeight : 0);
  // Leaves 16 free at the right for the dual selection check box.
  return QRect(QPoint(box.left(), top),
               QPoint(box.right() - ((mFlags & kThumbDualCheckBox) ? 16 : 0), top + kLineHeight));
}

QRect PtMediaThumbnailRect::mediaSizePosition(int x, int y) const {
  if (!hasMediaSize())
    return QRect();
  const QRect box = pixmapBoundingRect(x, y);
  // Below a file name the size starts 13 down instead of a full line, so the two rectangles
  // overlap and the pair sits closer together.
  const int top = lineBase(x, y) + (hasTagIcons() || hasDateFlag() ? kLineHeight : 0) +
                  (hasFileName() ? 13 : 0);
  return QRect(QPoint(box.left(), top), QPoint(box.right(), top + kLineHeight));
}

QRect PtMediaThumbnailRect::captionPosition(int x, int y) const {
  if (!hasCaption())
    return QRect();
  const QRect box = pixmapBoundingRect(x, y);
  const int top = lineBase(x, y) + (hasTagIcons() || hasDateFlag() ? kLineHeight : 0) +
                  (hasFileName() ? kLineHeight : 0);
  return QRect(QPoint(box.left(), top), QPoint(box.right(), top + kLineHeight));
}

//===-- Boxes, stripes and icons -------------------------------------------------------===//

QRect PtMediaThumbnailRect::numberRect(int x, int y, const QString& text) const {
  if (text.isEmpty())
    return QRect();
  const QRect picture = pixmapRect(x, y);
  IPtController* controller = TovikQt::gPtApp ? TovikQt::gPtApp->getIPtController() : nullptr;
  const QWidget* desktop = controller ? controller->getDesktopWidget() : nullptr;
  const QFontMetrics metrics =
      desktop ? desktop->fontMetrics() : QFontMetrics(QApplication::font());
  return QRect(picture.left(), picture.top(), metrics.horizontalAdvance(text) + 6, 13);
}

QRect PtMediaThumbnailRect::dualSelectionCheckBoxRect(int x, int y) const {
  const QRect box = pixmapBoundingRect(x, y);
  // The top depends on the check box picture's height: for one 16 high it is 11 below the picture
  // box, among the lines of text.
  return QRect(box.right() - 16, box.bottom() - MediaThumbnailRectBitmap(kEmptyCheckBox).height() + 27, 16, 16);
}

QRect PtMediaThumbnailRect::lockStripeRect(int x, int y) const {
  // Depends only on the medium being edited externally, not on the lock icon flag that
  // hasPixmapLockIcon also requires.
  if (!TovikQt::gPtApp || !TovikQt::gPtApp->isExternallyEditing(mMediaId))
    return QRect();
  const QRect picture = pixmapRect(x, y);
  // Centres a stripe 20 high: for a picture from 0 to 99 the top is (99 - 19) / 2 = 40 and the
  // stripe covers 40 to 59.
  const int top = picture.top() + (picture.bottom() - picture.top() - 19) / 2;
  return QRect(picture.left(), top, picture.width(), 20);
}

QPoint PtMediaThumbnailRect::pixmapTinyTagIconsPosition(int x, int y) const {
  const QRect picture = pixmapRect(x, y);
  const QSize icon = MediaThumbnailRectBitmap(kTinyTagIcon);
  return QPoint(picture.right() - icon.width() + 1, picture.bottom() - icon.height() + 1);
}

QPoint PtMediaThumbnailRect::pixmapHiddenIconPosition(int x, int y) const {
  const QRect picture = pixmapRect(x, y);
  return QPoint(picture.left() + 2,
                picture.bottom() - MediaThumbnailRectBitmap(smallIcons() ? kSmallHiddenIcon : kHiddenIcon).height());
}

QPoint PtMediaThumbnailRect::pixmapProjectIconPosition(int x, int y) const {
  const QRect picture = pixmapRect(x, y);
  return QPoint(picture.right() - MediaThumbnailRectBitmap(kProjectsIcon).width() - 1, picture.top() + 1);
}

QPoint PtMediaThumbnailRect::pixmapVideoIconPosition(int x, int y) const {
  const QRect picture = pixmapRect(x, y);
  const int w = MediaThumbnailRectBitmap(kVideoIcon).width();
  QPoint point(picture.right() - w - 1, picture.top() + 1);
  // The icons stand in a row with the video icon rightmost. The row is measured with the video
  // icon's width for each icon and a gap of 2.
  if (mediaType() != 3) {
    int row = w;
    if (duplicateOrInvalid())
      row += w + 2;
    if (hasOfflineIcon())
      row += w + 2;
    // A row wider than the picture is centred on the cell instead. With icons 16 wide and all
    // three shown the row is 52; in a cell from 0 to 99 the video icon goes to 99 - 24 - 16 = 59.
    if (row > picture.width()) {
      const QRect cell = boundingRect(x, y);
      point.setX(cell.right() - (cell.width() - row) / 2 - w);
    }
  }
  return point;
}

QPoint PtMediaThumbnailRect::pixmapDuplicateIconPosition(int x, int y) const {
  // (0, 0) stands for no icon and is not shifted by x and y, so test duplicateOrInvalid before
  // using the point.
  if (!duplicateOrInvalid())
    return QPoint(0, 0);
  const bool video = isMediaTypeVideo();
  const QRect r =
      video && (mFlags & kThumbVideoControls) ? GetVideoThumbnailSize(x, y) : pixmapRect(x, y);
  const int w = MediaThumbnailRectBitmap(kDuplicateIcon).width();
  QPoint point(r.right() - w - 1, r.top() + 1);
  // Without controls the video icon holds the corner, so this one goes to its left. With controls
  // it uses the corner of the reduced video picture.
  if (video && !(mFlags & kThumbVideoControls)) {
    point.setX(pixmapVideoIconPosition(x, y).x() - w - 2);
  } else {
    int row = w;
    if (hasOfflineIcon())
      row += w + 2;
    if (row > r.width()) {
      const QRect cell = boundingRect(x, y);
      point.setX(cell.right() - (cell.width() - row) / 2 - w);
    }
  }
  return point;
}

QRect PtMediaThumbnailRect::duplicateIconRect(int x, int y) const {
  // Has the icon's size even when no icon applies, so an empty rectangle cannot be used as the
  // test for that.
  return QRect(pixmapDuplicateIconPosition(x, y), MediaThumbnailRectBitmap(kDuplicateIcon));
}

QPoint PtMediaThumbnailRect::pixmapOfflineIconPosition(int x, int y) const {
  if (!mMediaInfo || !mMediaInfo->isMediaOffline())
    return QPoint(0, 0);
  const QRect picture = pixmapRect(x, y);
  const QRect number = numberRect(x, y, mNumberText);
  // The number box occupies the same top left corner, so the icon moves to its right.
  if (!number.isEmpty())
    return QPoint(number.right() + 2, picture.top());
  const int w = MediaThumbnailRectBitmap(kOfflineIcon).width();
  int px = picture.left();
  if (duplicateOrInvalid())
    px = pixmapDuplicateIconPosition(x, y).x() - w - 1;
  if (isMediaTypeVideo())
    px = pixmapVideoIconPosition(x, y).x() - w - 1;
  return QPoint(std::min(px, picture.left()), picture.top());
}

QPoint PtMediaThumbnailRect::pixmapMatchIconPosition(int x, int y) const {
  if (!mMediaInfo || mMediaInfo->getMediaMatchType() == 1)
    return QPoint(0, 0);
  const QRect picture = pixmapRect(x, y);
  // Shares the top left corner with the offline icon and moves right by that icon's width plus 2
  // when it shows.
  return QPoint(picture.left() + (hasOfflineIcon() ? MediaThumbnailRectBitmap(kOfflineIcon).width() + 2 : 0),
                picture.top());
}

//===-- Video parts ---------------------------------------------------------------------===//

QRect PtMediaThumbnailRect::videoPlayAndStopRect(int x, int y) const {
  const QRect box = pixmapBoundingRect(x, y);
  const QSize play = MediaThumbnailRectBitmap(kPlayButton);
  return QRect(QPoint(box.left() + 2, box.bottom() - play.height()), play);
}

QRect PtMediaThumbnailRect::videoScrubberRect(int x, int y) const {
  const QRect box = pixmapBoundingRect(x, y);
  // The scrubber takes the right 78.58 percent of the box, leaving the left for the play button: a
  // box 200 wide gives int(157.16) = 157.
  const int d = int(box.width() * 0.7858);
  const int h = MediaThumbnailRectBitmap(kScrubber).height();
  return QRect(box.right() - d, box.bottom() - h + 2, d, h);
}

QRect PtMediaThumbnailRect::videoThumbnailRect(int x, int y) const {
  const QRect box = pixmapBoundingRect(x, y);
  // q is a quarter of 80 percent of the box width, rounded down before multiplying so that the
  // sides stay exactly 4 to 3. A box 203 wide gives q = 40 and an area of 160 by 120.
  const int q = int(box.width() * 0.8 * 0.25);
  return QRect(box.right() - 4 * q, pixmapRect(x, y).top(), 4 * q, 3 * q);
}

// Fits the picture's proportions into the same 4q by 3q area. With q = 40, a picture of 200 by 100
// is wider than 4:3 and becomes 160 by 80.
QRect PtMediaThumbnailRect::GetVideoThumbnailSize(int x, int y) const {
  const QRect box = pixmapBoundingRect(x, y);
  const QRect picture = pixmapRect(x, y);
  // Covers the null rectangle of an empty medium and keeps the divisions below from dividing by 0.
  if (picture.width() <= 0 || picture.height() <= 0)
    return QRect();
  const int q = int(box.width() * 0.8 * 0.25);
  int width, height;
  if (float(picture.width()) / float(picture.height()) > float(4 * q) / float(3 * q)) {
    width = 4 * q;
    height = 4 * q * picture.height() / picture.width();
  } else {
    width = 3 * q * picture.width() / picture.height();
    height = 3 * q;
  }
  // Starts flush right, then moves left by 0.7858 of the picture's own left margin in the box, so
  // narrow pictures are not pressed against the edge.
  const int left = int((box.right() - width) - 0.7858 * (picture.left() - box.left()));
  return QRect(left, picture.top(), width, height);
}

//===-- Date ----------------------------------------------------------------------------===//

QString PtMediaThumbnailRect::dateString() const {
  if (!hasDateFlag())
    return QString();
  QString date, time;
  try {
    const long long when = mMediaInfo ? mMediaInfo->getMediaDateTime() : 0;
    // 0 means no date and gives an empty string, even in time-only mode. It also covers missing
    // media info, which is why mMediaInfo can be used below without another test.
    if (when == 0)
      return QString();
    QString pattern;
    int order = 0;
    if (LocaleSettings::mCurrentLocale == kJapanese)
      pattern = PtZString::getZString(
          QStringLiteral("$$$/DoDidirIrazav/QXFDateFormatJapaneseOnly=yyyy/MM/dd"));
    else if (PtDateTimeUtil::getShortDateFormatOrder(order) &&
             order == PtDateTimeUtil::kDayMonthYear)
      pattern = PtZString::getZString(
          QStringLiteral("$$$/DoDidirIrazav/QXFDateFormatEuropean=dd/MM/yyyy"));
    else
      pattern =
          PtZString::getZString(QStringLiteral("$$$/DoDidirIrazav/QXFDateFormatUS=MM/dd/yyyy"));
    const PtDate stamp(when);
    // The C locale keeps the user's locale from altering the digits; only the pattern varies.
    date = QLocale::c().toString(stamp.dateTime(), pattern);
    // Time-only mode asks for the time whatever the cell's width. A date type other than 0 has no
    // time shown.
    if ((canShowTime() || (mFlags & kThumbTimeOnly)) && mMediaInfo->getMediaDateType() == 0)
      time = PtDateTimeUtil::getAMPMString(stamp, true);
  } catch (...) {
  }
  // An exception above leaves whatever was built so far: the date alone, or nothing. In time-only
  // mode a missing time shows as "?".
  if (!(mFlags & kThumbTimeOnly))
    return date.isEmpty() ? date : date + QLatin1Char(' ') + time;
  return time.isEmpty() ? QStringLiteral("?") : time;
}

//===-- Sizing --------------------------------------------------------------------------===//

int PtMediaThumbnailRect::nonImageWidth(unsigned int flags) {
  // Sums the left and right amounts that pixmapBoundingRect takes off for the same flags: 3 + 3, 3
  // + 7 and 19. With all three flags the result is 6 + 6 + 10 + 19 = 41.
  return 6 + ((flags & kThumbWideMargin) ? 6 : 0) + ((flags & kThumbShadowFrame) ? 10 : 0) +
         ((flags & kThumbCheckBoxColumn) ? 19 : 0);
}

int PtMediaThumbnailRect::nonImageHeight(unsigned int flags, int imageWidth) {
  int c = 6 + ((flags & kThumbWideMargin) ? 6 : 0) + ((flags & kThumbShadowFrame) ? 10 : 0);
  // There is no cell yet, so its width is worked out from the picture's width to apply the 120
  // limit.
  const bool wide = imageWidth + nonImageWidth(flags) >= 120;
  const bool caption = wide && (flags & kThumbCaption);
  const bool fileName = wide && (flags & kThumbFileName) && ShowFileDetails();
  const bool tags = wide && (flags & kThumbTagIcons);
  const bool size = wide && (flags & kThumbMediaSize);
  const bool date = flags & (kThumbDate | kThumbTimeOnly);
  if (caption || fileName || tags || size) {
    // 8 is the gap above the picture, and 30 is that gap plus a caption line. Caption, file name
    // and date on a wide cell without margins or shadow give 6 + 30 + 22 + 22 = 80.
    c += caption ? 30 : 8;
    if (fileName)
      c += 22;
  }
  if (date || tags)
    c += 22;
  return c;
}

// PtMediaThumbnailRect.h - where every part of one thumbnail cell lies.
#ifndef FETCHORA_WIDGETS_PTMEDIATHUMBNAILRECT_H
#define FETCHORA_WIDGETS_PTMEDIATHUMBNAILRECT_H

#include "fetchora/widgets/PtTagLayout.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

class IPtModelMediaInfo;
class QFontMetrics;

// The id of a model of the controller: 0 the file model, 1 the media of the
// device being read.
typedef unsigned int eModelId;

// Thumbnail display flags: what a cell shows besides its picture.
enum {
  kThumbOfflineIcon = 0x2,
  kThumbMatchIcon = 0x4,
  kThumbLockIcon = 0x8,
  kThumbHiddenIcon = 0x10,
  kThumbCheckBoxColumn = 0x40,
  kThumbWideMargin = 0x80,
  kThumbShadowFrame = 0x100,
  kThumbTagIcons = 0x200,
  kThumbTagNames = 0x400,
  kThumbDate = 0x800,
  kThumbDateUnreserved = 0x1000,
  kThumbCaption = 0x2000,
  kThumbFileName = 0x4000,
  kThumbNoOverlayIcons = 0x8000,
  kThumbDualCheckBox = 0x10000,
  kThumbDuplicateIcon = 0x20000,
  kThumbMediaSize = 0x40000,
  kThumbTimeOnly = 0x80000,
  kThumbVideoControls = 0x100000,
  kThumbVideoControlsEnabled = 0x200000,
};

// The geometry of one cell, made for one painting, hit test or tool tip: the
// rectangles of its picture box and picture, the lines under the picture,
// overlay icons, check boxes, number box, lock stripe and video parts for a
// cell whose top-left corner is at (x, y), which optional parts show, and
// the date text. It holds one reference on the media item, taken from the
// controller's model when the models are ready; without one it answers as
// for an empty item. Rectangles are inclusive; the empty one is (0, 0) to
// (-1, -1). Main thread only.
class PtMediaThumbnailRect {
public:
  PtMediaThumbnailRect(QSize size, unsigned long mediaId, const QString& numberText,
                       unsigned int flags, eModelId modelId);
  virtual ~PtMediaThumbnailRect();
  PtMediaThumbnailRect(const PtMediaThumbnailRect&) = delete;
  PtMediaThumbnailRect& operator=(const PtMediaThumbnailRect&) = delete;

  // A media id for which criteria answers true gets the invalid-file icon.
  void setMediaFileterCriteria(bool (*criteria)(unsigned long, void*), void* data) {
    mFilterCriteria = criteria;
    mFilterData = data;
  }

  //===-- Frames and picture ---------------------------------------------------===//
  QRect boundingRect(int x, int y) const { return mCellRect.translated(x, y); }
  QRect boundingInsetFrameRect(int x, int y) const {
    return boundingRect(x, y).adjusted(3, 3, -3, -3);
  }
  // The picture box.
  QRect pixmapBoundingRect(int x, int y) const;
  // The picture, fitted into the box (the empty rectangle for an empty item).
  QRect pixmapRect(int x, int y) const;
  // A picture of w x h fitted into the box and centred on it.
  QRect pixmapRect(int imageWidth, int imageHeight, int x, int y) const;
  QRect selectionRect(int x, int y) const;

  //===-- Lines under the picture ----------------------------------------------===//
  QRect datePosition(int x, int y, const QFontMetrics& metrics) const;
  QRect tagIconsPosition(int x, int y, const QFontMetrics& metrics) const;
  QRect fileNamePosition(int x, int y) const;
  QRect mediaSizePosition(int x, int y) const;
  QRect captionPosition(int x, int y) const;
  QRect audioIconPosition(int, int) const { return QRect(); }

  //===-- Boxes, stripes and icons ---------------------------------------------===//
  QRect numberRect(int x, int y, const QString& text) const;
  QRect dualSelectionCheckBoxRect(int x, int y) const;
  QRect lockStripeRect(int x, int y) const;
  QRect duplicateIconRect(int x, int y) const;
  QPoint pixmapTinyTagIconsPosition(int x, int y) const;
  QPoint pixmapHiddenIconPosition(int x, int y) const;
  QPoint pixmapProjectIconPosition(int x, int y) const;
  QPoint pixmapVideoIconPosition(int x, int y) const;
  QPoint pixmapDuplicateIconPosition(int x, int y) const;
  QPoint pixmapOfflineIconPosition(int x, int y) const;
  QPoint pixmapMatchIconPosition(int x, int y) const;

  //===-- Video parts ----------------------------------------------------------===//
  QRect videoPlayAndStopRect(int x, int y) const;
  QRect videoScrubberRect(int x, int y) const;
  QRect videoThumbnailRect(int x, int y) const;
  // The video picture fitted into the 4:3 video frame.
  QRect GetVideoThumbnailSize(int x, int y) const;

  //===-- What shows -----------------------------------------------------------===//
  bool hasCaption() const;
  bool hasFileName() const;
  bool hasTagIcons() const;
  bool hasMediaSize() const;
  bool hasAudioIcon() const { return false; }
  bool hasPixmapTinyTagIcon() const;
  bool hasPixmapHiddenIcon() const;
  bool hasPixmapLockIcon() const;
  bool hasPixmapMatchIcon() const;
  bool hasInvalidMediaIcon() const;
  bool hasDuplicateIcon() const;
  bool hasOfflineIcon() const;
  bool isMediaTypeVideo() const { return mediaType() == 1; }
  bool includeVideoControls() const { return (mFlags & kThumbVideoControls) && isMediaTypeVideo(); }
  bool drawEnabledVideoControls() const { return mFlags & kThumbVideoControlsEnabled; }
  bool isFileTypeVimble() const;
  bool smallIcons() const { return pixmapBoundingRect(0, 0).width() < 120; }
  bool canShowTime() const;
  bool hasDateFlag() const { return mFlags & (kThumbDate | kThumbTimeOnly | kThumbDateUnreserved); }

  // The date line's text: empty without a date flag, null without a date.
  QString dateString() const;

  //===-- Tags -----------------------------------------------------------------===//
  // The cell's categories, built on first use; with tags, rebuilt once to
  // carry the tag ids.
  PtTagList<PtTagLayoutListItem>& tagCategoryList(bool withTags);
  // Appends the tag line's entries for a cell at (x, y); answers 0 (every
  // category has its icon, or no tag line), 1 (the generic icon stands for
  // ordinary categories) or 2 (the same on a line of 3 slots or fewer).
  int buildTagTextLayoutInformation(const QFontMetrics& metrics, std::vector<TagTextLayout>& out,
                                    bool forToolTips, int x, int y);
  // The same for a given tag line rectangle.
  int buildTagTextLayoutInformation(const QFontMetrics& metrics, std::vector<TagTextLayout>& out,
                                    bool forToolTips, const QRect& line);

  //===-- Sizing ---------------------------------------------------------------===//
  static int nonImageWidth(unsigned int flags);
  static int nonImageHeight(unsigned int flags, int imageWidth);

  //===-- Accessors ------------------------------------------------------------===//
  IPtModelMediaInfo* mediaInfo() const { return mMediaInfo; }
  unsigned long mediaId() const { return mMediaId; }
  unsigned int flags() const { return mFlags; }
  eModelId modelId() const { return mModelId; }
  const QString& numberText() const { return mNumberText; }
  QSize cellSize() const { return mCellRect.size(); }
  // 0 picture, 1 video, 2 audio, 3 project; 0 without an item.
  int mediaType() const;
  bool isEmptyMedia() const;

private:
  int cellWidth() const { return mCellRect.width(); }
  // The bottom of the picture box, plus 7 with the shadow frame.
  int lineBase(int x, int y) const;
  // The icons right of the picture's top edge: duplicate or invalid, offline.
  bool duplicateOrInvalid() const { return hasDuplicateIcon() || hasInvalidMediaIcon(); }

  IPtModelMediaInfo* mMediaInfo = nullptr;
  QRect mCellRect;
  unsigned int mFlags;
  QString mNumberText;
  PtTagList<PtTagLayoutListItem> mTagList;
  bool mTagListBuilt = false;
  bool mTagListHasTags = false;
  eModelId mModelId;
  bool (*mFilterCriteria)(unsigned long, void*) = nullptr;
  void* mFilterData = nullptr;
  unsigned long mMediaId;
};

#endif

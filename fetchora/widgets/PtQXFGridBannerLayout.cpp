// PtQXFGridBannerLayout.cpp - banner part geometry, the banner layout's height and its walk.
#include "fetchora/widgets/PtQXFGridBannerLayout.h"

#include "fetchora/ptplatform/gui/PtPixmaps.h"
#include "fetchora/ptplatform/gui/PtZString.h"
#include "fetchora/tovikqt/widgets/TovikQt.h"
#include "fetchora/widgets/PtVScrollQXFGridView.h"

#include <QFontMetrics>

#include <algorithm>
#include <memory>

namespace {

// Without a pixmap depot, or for a negative id, the size is 0 x 0, so the position code below
// still works and simply leaves no room for an icon.
QSize QXFGridBannerLayoutBitmap(int id) {
  PtPixmaps* depot = TovikQt::pixDepot();
  return depot && id >= 0 ? depot->getImage(id).size() : QSize(0, 0);
}

// Takes the inclusive right and bottom edges, so the width is right - left + 1; equal left and
// right give a rectangle one pixel wide, not an empty one.
QRect Coords(int left, int top, int right, int bottom) {
  QRect r;
  r.setCoords(left, top, right, bottom);
  return r;
}

} // namespace

//===-- Banner record ------------------------------------------------------===//

PtQXFGridBannerDescriptionRect::PtQXFGridBannerDescriptionRect(IPtQXFGridDialog* dialog, QSize size,
                                                               unsigned int index)
    : PtGridBannerDescriptionRect(size, index), mQuickViewer(dialog),
      mDefaultGroupName(PtZString::getZString(
          QStringLiteral("$$$/PtQXFGridBannerDescriptionRect/GroupName=Custom Name"))) {
  // The default name stands until prepareCustomFolderInfo or setGroupName replaces it;
  // mDefaultGroupName itself stays, as customNameTextPosition measures it.
  mGroupName = mDefaultGroupName;
}

// Changes only the rectangle and the index; names, folder icon, disclosure and selection are kept,
// so a record can be reused after a new layout.
void PtQXFGridBannerDescriptionRect::updateBanner(const QSize& size, unsigned int index) {
  mRect = QRect(QPoint(0, 0), size);
  mBannerIndex = index;
}

QRect PtQXFGridBannerDescriptionRect::textPosition(const QFontMetrics&, int x, int y) const {
  const QRect i = boundingInsetFrameRect(x, y);
  return Coords(i.left() + QXFGridBannerLayoutBitmap(bannerIcon()).width() + 2, i.top(), i.right() / 2, i.bottom());
}

void PtQXFGridBannerDescriptionRect::prepareCustomFolderInfo(const QFontMetrics& fm,
                                                             const QString& description,
                                                             const QString& groupName,
                                                             bool hasCustomName) {
  mFolderDescription = description;
  mGroupName = groupName;
  mHasCustomName = hasCustomName;
  // dateInFolderTextPosition relies on this width, which is 0 until this method has run and is not
  // measured again by setFolderDescription. The metrics should be those of the font the text is
  // drawn in.
  mFolderTextWidth = fm.horizontalAdvance(description) +
                     fm.horizontalAdvance(PtZString::getZString(
                         QStringLiteral("$$$/PtQXFGridBannerDescriptionRect/DummyNumbers= 5555")));
}

QString PtQXFGridBannerDescriptionRect::groupNameSeparator() const {
  if (mHasCustomName && !mFolderDescription.isEmpty())
    return PtZString::getZString(
        QStringLiteral("$$$/PtQXFGridBannerDescriptionRect/GroupNameSeparator= + "));
  return QString();
}

// Joins the two parts with a single blank, not with groupNameSeparator, which is for display:
// "May" and "Trip" give "May Trip". If one part is missing, the other stands alone without a
// blank.
QString PtQXFGridBannerDescriptionRect::subFolderName() const {
  if (!mHasCustomName)
    return mFolderDescription;
  if (mFolderDescription.isEmpty())
    return mGroupName;
  return mFolderDescription + QLatin1Char(' ') + mGroupName;
}

QPoint PtQXFGridBannerDescriptionRect::subFolderIconPosition(int x, int y) const {
  if (mFolderPixmapIndex < 0)
    return QPoint(0, 0);
  const QRect i = boundingInsetFrameRect(x, y);
  const QSize icon = QXFGridBannerLayoutBitmap(mFolderPixmapIndex);
  // Centres the icon vertically in the inclusive frame, hence the + 1: top 0, bottom 21 and a 16
  // pixel icon give (21 - 0 - 16 + 1) / 2 = 3. The left edge must match that of subFolderIconRect.
  return QPoint(i.right() - icon.width() - 2,
                i.top() + (i.bottom() - i.top() - icon.height() + 1) / 2);
}

// Spans the full height of the inset frame, unlike the drawn icon, which is centred in it.
QRect PtQXFGridBannerDescriptionRect::subFolderIconRect(int x, int y) const {
  if (mFolderPixmapIndex < 0)
    return QRect();
  const QRect i = boundingInsetFrameRect(x, y);
  const int width = QXFGridBannerLayoutBitmap(mFolderPixmapIndex).width();
  const int left = i.right() - width - 2;
  return Coords(left, i.top(), left + width, i.bottom());
}

// The right-hand parts are laid out from right to left: folder icon, custom name, separator, date;
// each rectangle is derived from the one to its right, so a change here moves the separator and
// the date too.
QRect PtQXFGridBannerDescriptionRect::customNameTextPosition(const QFontMetrics& fm, int x,
                                                             int y) const {
  const QRect i = boundingInsetFrameRect(x, y);
  const int icon = mFolderPixmapIndex > 0 ? QXFGridBannerLayoutBitmap(mFolderPixmapIndex).width() + 2 : 0;
  const int right = i.right() - icon - 10;
  // The width comes from the default name, not the current one, so the field does not move as the
  // name changes. With right 272 and a default name 60 wide, left is 210. Without a custom name
  // the field shrinks to its right edge.
  const int left = mHasCustomName ? right - fm.horizontalAdvance(mDefaultGroupName) - 2 : right;
  return Coords(left, i.top(), right, i.bottom());
}

QRect PtQXFGridBannerDescriptionRect::separatorTextPosition(const QFontMetrics& fm, int x,
                                                            int y) const {
  const QRect name = customNameTextPosition(fm, x, y);
  if (mHasCustomName && !mFolderDescription.isEmpty()) {
    const int right = name.left() - 2;
    return Coords(right - fm.horizontalAdvance(groupNameSeparator()), name.top(), right,
                  name.bottom());
  }
  // With no separator to show, this collapses onto the name's left edge, so that the date still
  // has an edge to be placed against.
  return Coords(name.left(), name.top(), name.left(), name.bottom());
}

QRect PtQXFGridBannerDescriptionRect::dateInFolderTextPosition(const QFontMetrics& fm, int x,
                                                               int y) const {
  const QRect separator = separatorTextPosition(fm, x, y);
  // Leaves a gap of 2 pixels before the separator and 4 spare pixels beside the reserved text
  // width.
  return Coords(separator.left() - mFolderTextWidth - 6, separator.top(), separator.left() - 2,
                separator.bottom());
}

//===-- Calculator ---------------------------------------------------------===//

int PtQXFGridHBannersLayoutCalculator::totalRows() const {
  if (mGroupingDisabled)
    return PtVGridLayoutCalculator::totalRows();
  // The caller owns what iterator() returns. Each call walks all the objects, so the cost grows
  // with the number of visible cells and banners.
  std::unique_ptr<PtVGridLayoutIter> it(iterator());
  int rows = 0;
  bool any = false;
  for (it->start(); !it->atEnd(); it->advanceToNextObject())
    if (it->pos()->type == kGridObjectThumbnail) {
      rows = it->pos()->row;
      any = true;
    }
  // Rows are numbered through all groups and a collapsed group adds none, so the last cell's row
  // gives the count. With 3 columns and open groups of 5 and 2 cells, the last cell is in row 2,
  // giving 3 rows; with the second group collapsed, 2. With no cell showing the answer is 1.
  return any ? rows + 1 : 1;
}

int PtQXFGridHBannersLayoutCalculator::logicalHeight() const {
  if (mGroupingDisabled)
    return PtVGridLayoutCalculator::logicalHeight();
  // Banners are not counted as rows, so their height is added per group: 3 rows of 100 and 3
  // groups at 22 make 366.
  return thumbnailHeight() * totalRows() + int(kBannerHeight) * int(mMetrics.groupEnds.size());
}

PtVGridLayoutIter* PtQXFGridHBannersLayoutCalculator::iterator() const {
  if (mGroupingDisabled)
    return new PtVGridLayoutIter(this);
  return new PtQXFGridHBannerLayoutIter(this, mQuickViewer);
}

//===-- Iterator -----------------------------------------------------------===//

PtQXFGridHBannerLayoutIter::PtQXFGridHBannerLayoutIter(
    const PtQXFGridHBannersLayoutCalculator* calculator, IPtQXFGridDialog* dialog)
    : PtVGridHBannerLayoutIter(calculator), mQuickViewer(dialog) {}

// Without a dialog or its grid, every group counts as disclosed.
bool PtQXFGridHBannerLayoutIter::disclosed(int group) const {
  return !mQuickViewer || !mQuickViewer->mGrid || mQuickViewer->mGrid->isBannerDisclosed(group);
}

// mGroupEnds holds exclusive ends, so a group starts where the one before it ends: with ends 5 and
// 8, group 1 starts at 5. Group 0 and groups out of range give 0.
unsigned int PtQXFGridHBannerLayoutIter::groupStart(int group) const {
  return group > 0 && unsigned(group) <= mGroupEnds.size() ? mGroupEnds[unsigned(group) - 1] : 0;
}

void PtQXFGridHBannerLayoutIter::advanceToNextObject() {
  if (atEnd())
    return;
  // A reference to the iterator's own position, so the atEnd() calls below already see the
  // increased group.
  PtGridLayoutPosition& p = mPosition;
  // An empty group has no cells to show: its banner is followed by the next.
  if (p.type == kGridObjectBanner && disclosed(p.group) && groupEnd() > groupStart(p.group)) {
    p.type = kGridObjectThumbnail;
    // On a banner, mediaIndex already names the group's first media, so the first cell takes it
    // unchanged; the row stays too, as a banner does not take one.
    p.index = p.mediaIndex;
    p.indexInGroup = 0;
    p.column = 0;
    p.x = 0;
    p.y += mBannerHeight;
  } else if (p.type == kGridObjectBanner) {
    // Must be read before the group changes, since groupEnd() follows the current group. The
    // hidden cells are still added to mediaIndex, which keeps it at the next group's first media.
    const unsigned int skipped = groupEnd() - groupStart(p.group);
    ++p.group;
    if (!atEnd()) {
      p.mediaIndex += int(skipped);
      p.type = kGridObjectBanner;
      p.index = p.group;
      p.indexInGroup = 0;
      p.y += mBannerHeight;
    }
  } else if (unsigned(p.mediaIndex) + 1 < groupEnd()) {
    if (unsigned(p.column) + 1 == mColumns) {
      ++p.row;
      p.column = 0;
      p.x = 0;
      p.y += int(mRowHeight);
    } else {
      ++p.column;
      p.x += int(mColumnWidth);
    }
    ++p.mediaIndex;
    p.index = p.mediaIndex;
    ++p.indexInGroup;
  } else {
    ++p.group;
    if (!atEnd()) {
      p.type = kGridObjectBanner;
      p.index = p.group;
      p.indexInGroup = 0;
      // The last cell is at groupEnd() - 1, so one step reaches the next group's first media. A
      // partly filled last row still takes a full row's height.
      ++p.mediaIndex;
      ++p.row;
      p.y += int(mRowHeight);
      p.x = 0;
    }
  }
  ++p.ordinal;
}

// From a banner this is the same as advanceToNextObject. From a cell, it expects to stand on the
// first cell of a row, because it adds a full row of indices and sets the column to 0.
void PtQXFGridHBannerLayoutIter::advanceToNextRow() {
  if (atEnd())
    return;
  PtGridLayoutPosition& p = mPosition;
  if (p.type == kGridObjectBanner) {
    advanceToNextObject();
    return;
  }
  const unsigned int target = unsigned(p.mediaIndex) + mColumns;
  // With 3 columns and a group ending at 5, index 0 moves to 3, but index 3 would reach 6, so the
  // walk goes on to the next group's banner.
  if (target + 1 > groupEnd()) {
    // Saved before the group changes; it is also the first media of the next group.
    const unsigned int finishedEnd = groupEnd();
    ++p.group;
    if (atEnd())
      return;
    p.mediaIndex = int(finishedEnd);
    p.index = p.group;
    p.type = kGridObjectBanner;
    ++p.row;
    p.x = 0;
    p.column = 0;
    ++p.ordinal;
    p.indexInGroup = 0;
    p.y += disclosed(p.group) ? int(mRowHeight) : mBannerHeight;
    return;
  }
  ++p.row;
  p.y += int(mRowHeight);
  p.column = 0;
  p.x = 0;
  const int step = int(target) - p.mediaIndex;
  p.ordinal += step;
  p.indexInGroup += step;
  p.index = p.mediaIndex = int(target);
}

bool PtQXFGridHBannerLayoutIter::visible(unsigned int index, eGridObjectType type) const {
  if (type == kGridObjectBanner)
    return index < mGroupEnds.size();
  // Finds the first group whose end lies beyond the index, which passes over empty groups: with
  // ends 5, 5 and 8, media 5 belongs to group 2. An index at or past the last end belongs to no
  // group and is not visible.
  const auto end = std::upper_bound(mGroupEnds.begin(), mGroupEnds.end(), index);
  if (end == mGroupEnds.end())
    return false;
  return disclosed(int(end - mGroupEnds.begin()));
}

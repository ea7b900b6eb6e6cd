// PtVGridLayout.cpp - cell sizes, columns and rows, and the walks over plain and banner layouts.
#include "fetchora/widgets/PtVGridLayout.h"

#include "fetchora/widgets/PtMediaThumbnailRect.h"

#include <algorithm>
#include <memory>

namespace {

// In these cases there is nothing to lay out, and the size calculations are skipped.
bool Unsized(const GridMetrics& m) {
  return m.viewWidth == 0 || m.viewHeight == 0 || m.groupEnds.empty();
}

// The 4:3 picture height of a picture width.
int PictureHeight(int width) { return int((3.0 * width) * 0.25); }

} // namespace

//===-- Calculator ----------------------------------------------------------------===//

void PtVGridLayoutCalculator::setMetrics(const GridMetrics& metrics) {
  // Equal metrics leave the columns and rows as they are, so repeated calls cost little.
  if (!(metrics != mMetrics))
    return;
  mMetrics = metrics;
  calcDisplayRowsAndColumns();
}

QSize PtVGridLayoutCalculator::getThumbnailSize() const {
  if (Unsized(mMetrics))
    return QSize(0, 0);
  // A width of -1 stands for one cell that fills the view, so its height is the view's and only
  // the width is worked out.
  if (mMetrics.thumbnailWidth == -1)
    return QSize(int(maxThumbnailWidth()), mMetrics.viewHeight);
  const int w = mMetrics.thumbnailWidth;
  const unsigned int flags = mMetrics.displayFlags;
  return QSize(w + PtMediaThumbnailRect::nonImageWidth(flags),
               PictureHeight(w) + PtMediaThumbnailRect::nonImageHeight(flags, w));
}

unsigned int PtVGridLayoutCalculator::maxThumbnailWidth() const {
  const unsigned int flags = mMetrics.displayFlags;
  const int avail = mMetrics.viewWidth - PtMediaThumbnailRect::nonImageWidth(flags);
  const int nh = PtMediaThumbnailRect::nonImageHeight(flags, avail);
  // If the picture at full width also fits in height, the width is the limit. Otherwise the width
  // follows from the height: a view of 800 by 300 with nothing around the picture would need 600
  // in height, so the result is 4 * 300 / 3 = 400.
  if (mMetrics.viewHeight - nh >= PictureHeight(avail))
    return unsigned(std::max(avail, 0));
  const double width = 4.0 * (mMetrics.viewHeight - nh) / 3;
  // A view lower than the parts around the picture gives a negative width, which must not be cast
  // to unsigned.
  return width < 0 ? 0u : unsigned(width);
}

int PtVGridLayoutCalculator::fixedThumbnailWidth() const {
  const int a = mMetrics.thumbnailWidth == -1 ? int(maxThumbnailWidth()) : mMetrics.thumbnailWidth;
  return a + PtMediaThumbnailRect::nonImageWidth(mMetrics.displayFlags);
}

int PtVGridLayoutCalculator::fixedThumbnailHeight() const {
  const int a = mMetrics.thumbnailWidth == -1 ? int(maxThumbnailWidth()) : mMetrics.thumbnailWidth;
  const int h = PictureHeight(a) + PtMediaThumbnailRect::nonImageHeight(mMetrics.displayFlags, a);
  return std::max(h, 0);
}

void PtVGridLayoutCalculator::calcDisplayRowsAndColumns() {
  // The earlier columns and rows stay in place on this return, so isInitialized() tests the view
  // size and the groups itself.
  if (Unsized(mMetrics))
    return;
  mColumns = 0;
  mVisibleRows = 0;
  const int w = thumbnailWidth();
  if (w != 0) {
    mColumns = mMetrics.thumbnailWidth == -1 ? 1u : unsigned(std::max(mMetrics.viewWidth / w, 0));
    // A cell wider than the view still gets one column; the same is done for rows below.
    if (mColumns == 0)
      mColumns = 1;
  }
  const int h = thumbnailHeight();
  if (h != 0) {
    mVisibleRows = mMetrics.viewHeight / h;
    if (mVisibleRows == 0)
      mVisibleRows = 1;
  }
  const int c = columnWidth();
  // Centres the cell in its column: a column of 160 and a cell of 150 give 5. A column narrower
  // than the cell gives 0 instead of a negative offset.
  mLeftOffset = mColumns == 0 || c < thumbnailWidth() ? 0 : (c - thumbnailWidth()) / 2;
}

int PtVGridLayoutCalculator::totalRows() const {
  if (mColumns == 0 || mMetrics.groupEnds.empty())
    return 0;
  // Rounds up, so a partly filled last row counts: 10 media in 4 columns make 3 rows.
  return int((mMetrics.groupEnds.back() + mColumns - 1) / mColumns);
}

int PtVGridLayoutCalculator::logicalHeight() const { return thumbnailHeight() * totalRows(); }

int PtVGridLayoutCalculator::logicalWidth() const {
  return mColumns ? int(mColumns) * columnWidth() : 0;
}

bool PtVGridLayoutCalculator::isInitialized() const {
  return mColumns != 0 && mVisibleRows != 0 && mMetrics.viewWidth != 0 &&
         mMetrics.viewHeight != 0 && !mMetrics.groupEnds.empty();
}

// The caller owns the new iterator and has to delete it.
PtVGridLayoutIter* PtVGridLayoutCalculator::iterator() const { return new PtVGridLayoutIter(this); }

void PtVGridHBannersLayoutCalculator::disableBannerGroupingSupport(bool disabled) {
  if (disabled == mGroupingDisabled)
    return;
  mGroupingDisabled = disabled;
  // The switch changes which iterator and which height are used, so the stored values are worked
  // out again.
  calcDisplayRowsAndColumns();
}

int PtVGridHBannersLayoutCalculator::totalRows() const {
  if (mGroupingDisabled)
    return PtVGridLayoutCalculator::totalRows();
  // Every group starts a new row, so the count depends on how each group fills its last one. The
  // walk visits each object, and its cost grows with the number of media.
  std::unique_ptr<PtVGridLayoutIter> it(iterator());
  it->start();
  while (!it->atEnd())
    it->advanceToNextObject();
  // Passing the end changes the group but not the row, so the last media's row can still be read.
  // With ends of 3 and 7 in 2 columns it is 3, which makes 4 rows.
  const PtGridLayoutPosition& last = *it->pos();
  return last.type == kGridObjectBanner ? last.group + 1 : last.row + 1;
}

int PtVGridHBannersLayoutCalculator::logicalHeight() const {
  if (mGroupingDisabled)
    return PtVGridLayoutCalculator::logicalHeight();
  return thumbnailHeight() * totalRows() + int(kBannerHeight) * int(mMetrics.groupEnds.size());
}

PtVGridLayoutIter* PtVGridHBannersLayoutCalculator::iterator() const {
  // Without grouping the plain iterator is used, so callers that go through iterator() see no
  // banners.
  if (mGroupingDisabled)
    return PtVGridLayoutCalculator::iterator();
  return new PtVGridHBannerLayoutIter(this);
}

//===-- Plain iterator ------------------------------------------------------------===//

PtVGridLayoutIter::PtVGridLayoutIter(const PtVGridLayoutCalculator* calculator) {
  if (!calculator)
    return;
  mColumns = calculator->columns();
  mRowHeight = unsigned(std::max(calculator->rowHeight(), 0));
  mColumnWidth = unsigned(std::max(calculator->columnWidth(), 0));
  mGroupEnds = calculator->metrics().groupEnds;
}

void PtVGridLayoutIter::setPositionDataFromMediaIndex() {
  const int i = mPosition.mediaIndex;
  // Guards the divisions below while no columns are known. With 4 columns, index 9 falls in column
  // 1 of row 2.
  const int columns = int(std::max(mColumns, 1u));
  mPosition.column = i % columns;
  mPosition.row = i / columns;
  mPosition.x = mPosition.column * int(mColumnWidth);
  mPosition.y = mPosition.row * int(mRowHeight);
  // Without banners, the media index, the ordinal and the index in the group are the same number.
  mPosition.index = mPosition.ordinal = mPosition.indexInGroup = i;
  mPosition.type = kGridObjectThumbnail;
}

const PtGridLayoutPosition* PtVGridLayoutIter::start() {
  mPosition.reset();
  return &mPosition;
}

// The end is one past the last media. The cast makes a negative index count as the end too.
bool PtVGridLayoutIter::atEnd() const { return unsigned(mPosition.mediaIndex) >= itemCount(); }

void PtVGridLayoutIter::advanceToNextObject() {
  if (atEnd())
    return;
  ++mPosition.mediaIndex;
  setPositionDataFromMediaIndex();
}

void PtVGridLayoutIter::set(unsigned int x, unsigned int y) {
  // Without a cell size the point cannot be converted, and the position stays unchanged.
  if (mRowHeight == 0 || mColumnWidth == 0 || mColumns == 0)
    return;
  if (itemCount() == 0) {
    start();
    mPosition.group = 1;
    // With no items, a media index of 1 makes atEnd() true.
    mPosition.mediaIndex = 1;
    return;
  }
  const unsigned int row = y / mRowHeight;
  const unsigned int column = std::min(x / mColumnWidth, mColumns - 1);
  // The product is formed in 64 bits so that a large y cannot overflow it. Points past the last
  // media give the last one: with 10 media in 4 columns, row 2 and column 3 give 11, held to 9.
  const unsigned long long i =
      std::min<unsigned long long>((unsigned long long)row * mColumns + column, itemCount() - 1);
  mPosition.mediaIndex = int(i);
  setPositionDataFromMediaIndex();
}

void PtVGridLayoutIter::set(unsigned int x, unsigned int y, eGridObjectType) { set(x, y); }

void PtVGridLayoutIter::set(unsigned int ordinal) { set(ordinal, kGridObjectThumbnail); }

void PtVGridLayoutIter::set(unsigned int index, eGridObjectType type) {
  if (type != kGridObjectThumbnail)
    return;
  mPosition.mediaIndex = int(index);
  setPositionDataFromMediaIndex();
}

void PtVGridLayoutIter::set(const GridIndexDescription& d) {
  // An ordinal equal to itemCount() is accepted and gives the end position; other unusable
  // descriptions go back to the start.
  if (!d.isEmpty() && d.type == kGridObjectThumbnail && !mGroupEnds.empty() && d.ordinal >= 0 &&
      unsigned(d.ordinal) <= itemCount()) {
    mPosition.mediaIndex = d.ordinal;
    setPositionDataFromMediaIndex();
  } else {
    start();
  }
}

void PtVGridLayoutIter::set(const PtGridLayoutPosition& position) {
  if (mRowHeight != 0 && mColumnWidth != 0 && mColumns != 0)
    mPosition = position;
}

void PtVGridLayoutIter::advanceToNextRow() { set(0u, unsigned(mPosition.y) + mRowHeight); }

// This x lies past the last column, and set() brings it back to that column or to the last media.
void PtVGridLayoutIter::advanceToEndOfRow() { set(mColumnWidth * mColumns, unsigned(mPosition.y)); }

//===-- Banner iterator -----------------------------------------------------------===//

PtVGridHBannerLayoutIter::PtVGridHBannerLayoutIter(const PtVGridLayoutCalculator* calculator)
    : PtVGridLayoutIter(calculator) {
  if (calculator)
    mBannerHeight = calculator->bannerHeight();
}

unsigned int PtVGridHBannerLayoutIter::groupEnd() const {
  // Past the last group the end is 0, so tests for a further media in the group fail.
  return unsigned(mPosition.group) < mGroupEnds.size() ? mGroupEnds[mPosition.group] : 0;
}

const PtGridLayoutPosition* PtVGridHBannerLayoutIter::start() {
  mPosition.reset();
  mPosition.type = kGridObjectBanner;
  return &mPosition;
}

bool PtVGridHBannerLayoutIter::atEnd() const {
  // Here the end is reached by group, not by media index as in the plain iterator.
  return unsigned(mPosition.group) >= mGroupEnds.size();
}

void PtVGridHBannerLayoutIter::advanceToNextObject() {
  if (atEnd())
    return;
  PtGridLayoutPosition& p = mPosition;
  if (p.type == kGridObjectBanner) {
    // The banner still carries the column of the media before it. Its mediaIndex is already that
    // of its group's first media, so index only switches from the group number to it.
    p.column = 0;
    p.y += mBannerHeight;
    p.type = kGridObjectThumbnail;
    p.indexInGroup = 0;
    p.index = p.mediaIndex;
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
    ++p.indexInGroup;
    p.index = p.mediaIndex;
  } else {
    ++p.group;
    // Past the last group the other fields keep the last media's values, which totalRows() relies
    // on.
    if (!atEnd()) {
      p.index = p.group;
      p.indexInGroup = 0;
      p.type = kGridObjectBanner;
      p.y += int(mRowHeight);
      ++p.mediaIndex;
      ++p.row;
      p.x = 0;
    }
  }
  ++p.ordinal;
}

void PtVGridHBannerLayoutIter::advanceToNextRow() {
  if (atEnd())
    return;
  PtGridLayoutPosition& p = mPosition;
  if (p.type == kGridObjectBanner) {
    // The row below a banner starts with the object right after it.
    advanceToNextObject();
    return;
  }
  // Steps back to the start of the row and on by one full row: index 6 in column 2 of 4 gives 8.
  const long long next = (long long)p.mediaIndex - p.column + mColumns;
  if (next < (long long)groupEnd()) {
    ++p.row;
    p.y += int(mRowHeight);
    p.column = 0;
    p.x = 0;
    p.ordinal += int(next - p.mediaIndex);
    p.indexInGroup += int(next - p.mediaIndex);
    p.index = p.mediaIndex = int(next);
    return;
  }
  // Read before the group changes, since groupEnd() looks at the current group. It is also the
  // index of the next group's first media.
  const unsigned int finishedEnd = groupEnd();
  ++p.group;
  if (atEnd())
    return;
  p.mediaIndex = int(finishedEnd);
  ++p.ordinal;
  p.index = p.group;
  p.indexInGroup = 0;
  p.type = kGridObjectBanner;
  ++p.row;
  p.y += int(mRowHeight);
  p.column = 0;
  p.x = 0;
}

void PtVGridHBannerLayoutIter::advanceToEndOfRow() {
  PtGridLayoutPosition& p = mPosition;
  if (atEnd() || p.type == kGridObjectBanner || unsigned(p.column) + 1 >= mColumns ||
      unsigned(p.mediaIndex) + 1 >= groupEnd())
    return;
  // The row ends at the last column or at the group's last media, whichever comes first. From
  // index 8 in column 0 of 4 with the group ending at 10, that is 9.
  const long long e = std::min<long long>((long long)p.mediaIndex + (mColumns - 1 - p.column),
                                          (long long)groupEnd() - 1);
  const int d = int(e - p.mediaIndex);
  p.column += d;
  p.ordinal += d;
  p.indexInGroup += d;
  p.index = p.mediaIndex = int(e);
  p.x = p.column * int(mColumnWidth);
}

void PtVGridHBannerLayoutIter::set(unsigned int ordinal) {
  // Banners and part-filled rows rule out plain arithmetic, so the lookups by ordinal and by index
  // walk from the start.
  start();
  while (!atEnd() && unsigned(mPosition.ordinal) < ordinal)
    advanceToNextObject();
}

void PtVGridHBannerLayoutIter::set(unsigned int index, eGridObjectType type) {
  start();
  // The test is >=, so an index that the walk does not meet gives the next higher one of that
  // type. For banners, index is the group number.
  while (!atEnd() && !(mPosition.type == type && unsigned(mPosition.index) >= index))
    advanceToNextObject();
}

void PtVGridHBannerLayoutIter::set(const GridIndexDescription& d) {
  start();
  if (d.isEmpty())
    return;
  while (!atEnd() && mPosition.ordinal < d.ordinal)
    advanceToNextObject();
}

void PtVGridHBannerLayoutIter::set(unsigned int x, unsigned int y) {
  walkTo(x, y, true, kGridObjectThumbnail);
}

void PtVGridHBannerLayoutIter::set(unsigned int x, unsigned int y, eGridObjectType type) {
  walkTo(x, y, false, type);
}

void PtVGridHBannerLayoutIter::walkTo(unsigned int x, unsigned int y, bool anyType,
                                      eGridObjectType type) {
  // The search relies on y never falling along the walk. With banners 20 high, cells of 100 by
  // 100, 3 columns and ends of 2 and 5, the point (150, 130) gives the second banner at y 120 for
  // either type, but media 1 at (100, 20) for thumbnails.
  start();
  PtGridLayoutPosition remembered = mPosition;
  bool found = anyType || mPosition.type == type;
  // Objects above and left of the point: the last one (of the wanted type).
  while (!atEnd() && unsigned(mPosition.y) <= y) {
    if (unsigned(mPosition.x) <= x && (anyType || mPosition.type == type)) {
      // Later matches replace earlier ones, so the object nearest before the point in walking
      // order wins.
      remembered = mPosition;
      found = true;
    }
    advanceToNextObject();
  }
  // None of the wanted type there: the first one left of the point further down.
  while (!found && !atEnd()) {
    if (unsigned(mPosition.x) <= x && mPosition.type == type) {
      remembered = mPosition;
      found = true;
      break;
    }
    advanceToNextObject();
  }
  // Without a match the walk has run to the end, and it stays there; callers see this through
  // atEnd().
  if (!found)
    return;
  // A point more than one row below the last match, with nothing after it, also leaves the
  // iterator at the end instead of snapping back. The downward moves take that as having nowhere
  // to go.
  if (atEnd() && (long long)y > (long long)remembered.y + mRowHeight)
    return;
  mPosition = remembered;
}

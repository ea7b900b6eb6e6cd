// PtSelection.cpp - a grid's selection with its anchor, and the keyboard movement rules over a
// layout.
#include "fetchora/widgets/PtSelection.h"

#include <algorithm>
#include <memory>

//===-- PtSelection ------------------------------------------------------===//

void PtSelection::clear() {
  mList.deselectAll();
  // With 0 here, the next addRange() or Shift click picks a new anchor.
  mAnchor = 0;
}

void PtSelection::setSelectionList(const PtSelectionList& list) {
  mList = list;
  mAnchor = static_cast<unsigned>(mList.getFirstSelected());
}

void PtSelection::addRange(unsigned a, unsigned b, bool clearFirst, bool anchorAtB) {
  // Clearing must come first, since it resets the anchor and lets this call set it. Without it an
  // existing anchor survives: addRange(3, 7, true, true) always anchors at 7, while the same call
  // with clearFirst false keeps an anchor of 5.
  if (clearFirst)
    clear();
  mList.selectRange(std::min(a, b), std::max(a, b));
  if (mAnchor == 0)
    mAnchor = anchorAtB ? b : a;
}

void PtSelection::add(unsigned index, Qt::KeyboardModifiers modifiers) {
  const bool shift = modifiers & Qt::ShiftModifier;
  const bool control = modifiers & Qt::ControlModifier;
  if (shift) {
    // Only the list is emptied. clear() would also drop the anchor that the range is about to be
    // measured from.
    if (!control)
      mList.deselectAll();
    if (mAnchor == 0)
      mAnchor = index;
    // The anchor stays put between Shift clicks: from 5, a click on 2 selects 2..5 and a following
    // one on 8 selects 5..8.
    mList.selectRange(std::min(mAnchor, index), std::max(mAnchor, index));
  } else if (!control) {
    mList.deselectAll();
    mList.selectRange(index, index);
    mAnchor = index;
  } else if (mList.isSelected(index)) {
    // The anchor is not touched, even when this index is the anchor. It can therefore be
    // unselected, which getSelectionRangeEnds() allows for.
    mList.deselectRange(index, index);
  } else {
    mList.selectRange(index, index);
    mAnchor = index;
  }
}

//===-- PtVGridSelectionHelper -------------------------------------------===//

PtVGridSelectionHelper::PtVGridSelectionHelper(PtSelection* selection,
                                               const PtVGridLayoutCalculator* calculator)
    : mSelection(selection), mCalculator(calculator) {}

unsigned PtVGridSelectionHelper::count() const {
  // Each entry is the media index at which a group ends, so the last one is the total: ends of 3
  // and 7 mean 7 media.
  const auto& ends = mCalculator->metrics().groupEnds;
  return ends.empty() ? 0 : ends.back();
}

void PtVGridSelectionHelper::getSelectionRangeEnds(unsigned anchor, unsigned& low,
                                                   unsigned& high) const {
  // Both results are set before the test, so they hold valid values on the early return too.
  low = high = anchor;
  if (!mSelection->isSelected(anchor))
    return;
  // Grows outwards from the anchor, within 1 and count(). With 2..4 and 6 selected and the anchor
  // at 3, the result is 2..4; the gap at 5 keeps 6 out.
  while (low > 1 && mSelection->isSelected(low - 1))
    --low;
  const unsigned n = count();
  while (high < n && mSelection->isSelected(high + 1))
    ++high;
}

bool PtVGridSelectionHelper::startWithoutAnchor(const GridIndexDescription& desc,
                                                unsigned& result) {
  // result is not written in this case; callers read it only after true.
  if (mSelection->anchor() != 0)
    return false;
  // A negative index is taken as the first media.
  const unsigned m = static_cast<unsigned>(std::max(desc.index, 0)) + 1;
  mSelection->addRange(m, m, true, false);
  result = m - 1;
  return true;
}

void PtVGridSelectionHelper::walkToColumn(PtVGridLayoutIter& iter, int column) {
  while (true) {
    // A copy is needed because advancing changes the iterator's own position, and the loop finds
    // out that it went too far only after the step.
    const PtGridLayoutPosition here = *iter.pos();
    iter.advanceToNextObject();
    const PtGridLayoutPosition* next = iter.pos();
    // Stops at the end of the layout, of the row or of the wanted columns, then goes back one
    // object. In a row holding only columns 0 and 1, a walk to column 3 ends on column 1.
    if (iter.atEnd() || next->y != here.y || next->type != kGridObjectThumbnail ||
        next->column > column) {
      iter.set(here);
      return;
    }
  }
}

unsigned PtVGridSelectionHelper::left(const GridIndexDescription& desc, bool extend) {
  unsigned result;
  if (startWithoutAnchor(desc, result))
    return result;
  const unsigned a = mSelection->anchor();
  unsigned low, high;
  getSelectionRangeEnds(a, low, high);
  // The high end is the free one here, so Shift and Left shorten the run instead of growing it to
  // the left.
  if (extend && a < high) {
    mSelection->addRange(low, high - 1, true, false);
    return low - 1;
  }
  if (low <= 1)
    return 0;
  if (extend)
    mSelection->addRange(low - 1, high, true, true);
  else
    mSelection->addRange(low - 1, low - 1, true, false);
  // The new low end is low - 1 counted from 1, which is low - 2 counted from 0.
  return low - 2;
}

unsigned PtVGridSelectionHelper::right(const GridIndexDescription& desc, bool extend) {
  unsigned result;
  if (startWithoutAnchor(desc, result))
    return result;
  const unsigned a = mSelection->anchor();
  const unsigned n = count();
  unsigned low, high;
  getSelectionRangeEnds(a, low, high);
  if (extend && low < a) {
    mSelection->addRange(low + 1, high, true, true);
    return high - 1;
  }
  if (high >= n)
    return n - 1;
  if (extend)
    mSelection->addRange(low, high + 1, true, false);
  else
    mSelection->addRange(high + 1, high + 1, true, false);
  // The new high end is high + 1 counted from 1, so high is already its index counted from 0.
  return high;
}

unsigned PtVGridSelectionHelper::first(bool extend) {
  const unsigned a = mSelection->anchor();
  if (!extend || a == 0) {
    mSelection->addRange(1, 1, true, false);
    return 0;
  }
  // n ends one past the selected run: with 4..6 selected and the anchor at 4 it is 7, so 1..6 is
  // selected and the anchor moves to 1. The max() covers an unselected anchor at 1, where n - 1
  // would be 0.
  unsigned n = a;
  while (n <= count() && mSelection->isSelected(n))
    ++n;
  mSelection->addRange(1, std::max(n - 1, 1u), true, false);
  return 0;
}

unsigned PtVGridSelectionHelper::last(bool extend) {
  const unsigned a = mSelection->anchor();
  const unsigned n = count();
  if (extend && a != 0) {
    // m ends one before the run: with 3..5 selected and the anchor at 5 it is 2, and the range
    // starts at 3. Testing m >= 1 first keeps the unsigned value from wrapping. The min() covers
    // an unselected anchor on the last media.
    unsigned m = a;
    while (m >= 1 && mSelection->isSelected(m))
      --m;
    mSelection->addRange(std::min(m + 1, n), n, true, false);
  } else {
    mSelection->addRange(n, n, true, false);
  }
  return n - 1;
}

unsigned PtVGridSelectionHelper::moveSelectionUp(const GridIndexDescription& desc, bool extend,
                                                 int distance) {
  unsigned result;
  if (startWithoutAnchor(desc, result))
    return result;
  const unsigned a = mSelection->anchor();
  unsigned low, high;
  getSelectionRangeEnds(a, low, high);
  // A single selected media has its anchor at both ends. Here it counts as the high one, so
  // extending upwards moves the low end and keeps the anchor.
  const bool movingLow = !extend || a == high;
  const unsigned end = movingLow ? low : high;

  std::unique_ptr<PtVGridLayoutIter> iter(mCalculator->iterator());
  iter->set(end - 1, kGridObjectThumbnail);
  const int column = iter->pos()->column;
  const int x = iter->pos()->x;
  const int y = std::max(iter->pos()->y - distance, 0);
  iter->set(unsigned(x), unsigned(y));
  if (iter->pos()->type == kGridObjectThumbnail && unsigned(iter->pos()->index) == end - 1) {
    // Already in the top row: the previous object (past a banner), or stay.
    if (iter->pos()->ordinal != 0) {
      iter->set(unsigned(iter->pos()->ordinal - 1));
      if (iter->pos()->type == kGridObjectBanner && iter->pos()->ordinal != 0)
        iter->set(unsigned(iter->pos()->ordinal - 1));
    }
  } else if (column > iter->pos()->column) {
    walkToColumn(*iter, column);
  }
  // When the high end moves above the anchor, the run turns round: 3..6 anchored at 3 with m at 2
  // becomes 2..3, and 3 is still the anchor.
  const unsigned m = unsigned(iter->pos()->index) + 1;
  if (movingLow && !extend)
    mSelection->addRange(m, m, true, false);
  else if (movingLow)
    mSelection->addRange(m, high, true, true);
  else if (m >= low)
    mSelection->addRange(low, m, true, false);
  else
    mSelection->addRange(m, low, true, true);
  return m - 1;
}

unsigned PtVGridSelectionHelper::moveSelectionDown(const GridIndexDescription& desc, bool extend,
                                                   int distance) {
  unsigned result;
  if (startWithoutAnchor(desc, result))
    return result;
  const unsigned a = mSelection->anchor();
  unsigned low, high;
  getSelectionRangeEnds(a, low, high);
  // The mirror of the upward move: a single media counts as the low end, so extending downwards
  // moves the high end.
  const bool movingHigh = !extend || a == low;
  const unsigned end = movingHigh ? high : low;
  // Returned when the move finds no target, so the view stays by the position the caller passed
  // in.
  const unsigned given = static_cast<unsigned>(std::max(desc.index, 0));

  std::unique_ptr<PtVGridLayoutIter> iter(mCalculator->iterator());
  iter->set(end - 1, kGridObjectThumbnail);
  const int top = iter->pos()->y;
  const int column = iter->pos()->column;
  iter->set(unsigned(iter->pos()->x), unsigned(top + distance));
  if (iter->pos()->type == kGridObjectThumbnail && unsigned(iter->pos()->index) == end - 1) {
    iter->advanceToNextObject();
    if (!iter->atEnd() && iter->pos()->type == kGridObjectBanner)
      iter->advanceToNextObject();
  }
  if (iter->atEnd())
    return given;
  if (!movingHigh) {
    const unsigned m = unsigned(iter->pos()->index) + 1;
    if (m <= high)
      mSelection->addRange(m, high, true, true);
    else
      mSelection->addRange(high, m, true, false);
    return m - 1;
  }
  if (column > iter->pos()->column)
    walkToColumn(*iter, column);
  // On the last row the plain lookup clamps to the last media, which may be in the same row. With
  // 10 media in 4 columns, moving down from index 8 gives 9; the equal y shows that no row was
  // gained, and the selection is left alone.
  if (iter->pos()->y == top)
    return given;
  const unsigned m = unsigned(iter->pos()->index) + 1;
  if (!extend)
    mSelection->addRange(m, m, true, false);
  else
    mSelection->addRange(low, m, true, false);
  return m - 1;
}

// The line and page steps differ only in distance. They call the virtual move, so a derived
// helper's own rules apply to them as well.
unsigned PtVGridSelectionHelper::lineUp(const GridIndexDescription& desc, bool extend) {
  return moveSelectionUp(desc, extend, mCalculator->thumbnailHeight());
}

unsigned PtVGridSelectionHelper::lineDown(const GridIndexDescription& desc, bool extend) {
  return moveSelectionDown(desc, extend, mCalculator->thumbnailHeight());
}

// A page is the height of the view, whatever number of rows fits in it.
unsigned PtVGridSelectionHelper::pageUp(const GridIndexDescription& desc, bool extend) {
  return moveSelectionUp(desc, extend, mCalculator->metrics().viewHeight);
}

unsigned PtVGridSelectionHelper::pageDown(const GridIndexDescription& desc, bool extend) {
  return moveSelectionDown(desc, extend, mCalculator->metrics().viewHeight);
}

// PtQXFVGridSelectionHelper.cpp - keyboard moves that skip collapsed groups; the name editor's
// keys.
#include "fetchora/widgets/PtQXFVGridSelectionHelper.h"

#include <QKeyEvent>

#include <algorithm>
#include <memory>

namespace {

// The end test comes first, since a position past the end describes no object. The vertical moves
// use this to notice that the lookup fell back on the media they started from.
bool onMedia(const PtVGridLayoutIter& it, unsigned index) {
  return !it.atEnd() && it.pos()->type == kGridObjectThumbnail && unsigned(it.pos()->index) == index;
}

} // namespace

bool PtQXFVGridSelectionHelper::isVisible(unsigned index) const {
  std::unique_ptr<PtVGridLayoutIter> it(mCalculator->iterator());
  return it->visible(index, kGridObjectThumbnail);
}

bool PtQXFVGridSelectionHelper::startWithoutAnchorAt(const GridIndexDescription& desc, bool down,
                                                     unsigned& result) {
  // result is left unset here, so callers must test the return value before they read it.
  if (mSelection->anchor() != 0)
    return false;
  unsigned m = unsigned(std::max(desc.index, 0));
  // A banner's index is its group number, not a media index, so it has to be turned into a media
  // first.
  if (desc.type == kGridObjectBanner) {
    std::unique_ptr<PtVGridLayoutIter> it(mCalculator->iterator());
    int before = -1, after = -1;
    // Ordinals rise along the walk, so before ends as the last media ahead of the banner and after
    // as the first one behind it. With groups of 2 and 1 media, the second banner has ordinal 3:
    // before is 1 and after is 2, so a move down starts at 1 and the others at 2.
    for (it->start(); !it->atEnd(); it->advanceToNextObject()) {
      const PtGridLayoutPosition& p = *it->pos();
      if (p.type != kGridObjectThumbnail)
        continue;
      if (p.ordinal < desc.ordinal) {
        before = p.index;
      } else {
        after = p.index;
        break;
      }
    }
    const int pick = down ? (before >= 0 ? before : after) : (after >= 0 ? after : before);
    if (pick >= 0)
      m = unsigned(pick);
    else // every group collapsed: the banner's group starts the choice
      m = desc.index > 0 && unsigned(desc.index) <= mCalculator->metrics().groupEnds.size()
              ? mCalculator->metrics().groupEnds[unsigned(desc.index) - 1]
              : 0;
    // A banner with no media behind it would give an index equal to count(), so the choice is held
    // to the last media.
    m = std::min(m, count() ? count() - 1 : 0);
  }
  // The selection counts media from 1, while the layout and the returned index count from 0.
  mSelection->addRange(m + 1, m + 1, true, false);
  result = m;
  return true;
}

unsigned PtQXFVGridSelectionHelper::left(const GridIndexDescription& desc, bool extend) {
  unsigned result;
  if (startWithoutAnchorAt(desc, false, result))
    return result;
  const unsigned a = mSelection->anchor();
  unsigned lo, hi;
  getSelectionRangeEnds(a, lo, hi);
  // The anchor is below the high end, so that end is the one that moves: 3..6 anchored at 3
  // becomes 3..5. addRange() clears the old anchor and sets it again from lo.
  if (extend && a < hi) {
    mSelection->addRange(lo, hi - 1, true, false);
    return lo - 1;
  }
  if (lo < 2)
    return 0;
  // p counts from 1 and isVisible() from 0. With lo at 6 and media 4 and 5 collapsed, p goes 5, 4,
  // 3. It stops at 1 because 0 means no anchor.
  unsigned p = lo - 1;
  while (p > 1 && !isVisible(p - 1))
    --p;
  // The range from p to hi also takes in the collapsed media that were stepped over; hi becomes
  // the anchor.
  if (extend)
    mSelection->addRange(p, hi, true, true);
  else
    mSelection->addRange(p, p, true, false);
  return p - 1;
}

unsigned PtQXFVGridSelectionHelper::right(const GridIndexDescription& desc, bool extend) {
  unsigned result;
  if (startWithoutAnchorAt(desc, false, result))
    return result;
  const unsigned a = mSelection->anchor();
  const unsigned n = count();
  unsigned lo, hi;
  getSelectionRangeEnds(a, lo, hi);
  // With the anchor above the low end, the low end moves: 2..5 anchored at 5 becomes 3..5, still
  // anchored at 5.
  if (extend && lo < a) {
    mSelection->addRange(lo + 1, hi, true, true);
    return hi - 1;
  }
  if (hi >= n)
    return n - 1;
  unsigned p = hi + 1;
  while (p < n && !isVisible(p - 1))
    ++p;
  if (extend)
    mSelection->addRange(lo, p, true, false);
  else
    mSelection->addRange(p, p, true, false);
  return p - 1;
}

unsigned PtQXFVGridSelectionHelper::moveSelectionUp(const GridIndexDescription& desc, bool extend,
                                                    int distance) {
  unsigned result;
  if (startWithoutAnchorAt(desc, false, result))
    return result;
  const unsigned a = mSelection->anchor();
  unsigned lo, hi;
  getSelectionRangeEnds(a, lo, hi);
  // When extending from an anchor at the low end, the high end moves. A single selected media also
  // takes this path, and the reversal is handled where the range is set.
  const bool movingTop = !(extend && a == lo);
  const unsigned d = movingTop ? lo : hi;

  std::unique_ptr<PtVGridLayoutIter> it(mCalculator->iterator());
  it->set(d - 1, kGridObjectThumbnail);
  if (it->atEnd())
    return d - 1;
  const int column = it->pos()->column;
  const int x = it->pos()->x;
  // Clamped before the cast below, where a negative y would turn into a huge unsigned one.
  const int y = distance >= it->pos()->y ? 0 : it->pos()->y - distance;
  // Asking for a thumbnail keeps the lookup off the banners. From the top row it finds the same
  // media again, and the selection then stays as it is.
  it->set(unsigned(x), unsigned(y), kGridObjectThumbnail);
  if (it->atEnd() || onMedia(*it, d - 1) || it->pos()->type == kGridObjectBanner)
    return d - 1;
  if (it->pos()->column < column)
    walkToColumn(*it, column);
  const unsigned n = unsigned(it->pos()->index) + 1;
  if (movingTop) {
    if (extend)
      mSelection->addRange(n, hi, true, true);
    else
      mSelection->addRange(n, n, true, false);
  } else {
    // The moving end may cross lo, which must stay the anchor. From 5..5 with n at 2 the range is
    // 2..5 and the anchor is taken from its upper end, 5.
    mSelection->addRange(std::min(lo, n), std::max(lo, n), true, n < lo);
  }
  return n - 1;
}

unsigned PtQXFVGridSelectionHelper::moveSelectionDown(const GridIndexDescription& desc,
                                                      bool extend, int distance) {
  unsigned result;
  if (startWithoutAnchorAt(desc, true, result))
    return result;
  const unsigned a = mSelection->anchor();
  unsigned lo, hi;
  getSelectionRangeEnds(a, lo, hi);
  std::unique_ptr<PtVGridLayoutIter> it(mCalculator->iterator());

  // lo < hi leaves a single selected media to the code further down, where its bottom end moves
  // and the range grows.
  if (extend && a == hi && lo < hi) {
    // The top end moves down towards the anchor.
    it->set(lo - 1, kGridObjectThumbnail);
    if (it->atEnd())
      return lo - 1;
    // This lookup takes objects of either type, so it can stop on a banner, which is then stepped
    // over.
    it->set(unsigned(it->pos()->x), unsigned(it->pos()->y + distance));
    if (onMedia(*it, lo - 1))
      it->advanceToNextObject();
    if (!it->atEnd() && it->pos()->type == kGridObjectBanner)
      it->advanceToNextObject();
    if (it->atEnd() || it->pos()->type != kGridObjectThumbnail)
      return lo - 1;
    const unsigned n = unsigned(it->pos()->index) + 1;
    // Past hi the range turns round and hi stays the anchor: 4..5 anchored at 5 with n at 8
    // becomes 5..8.
    mSelection->addRange(std::min(n, hi), std::max(n, hi), true, n <= hi);
    return n - 1;
  }

  const bool shown = isVisible(hi - 1);
  it->set(hi - 1, kGridObjectThumbnail);
  if (it->atEnd())
    return hi - 1;
  const int column = it->pos()->column;
  int y = it->pos()->y + distance;
  if (!shown)
    y -= 22;
  // Taking 22 off can make y negative for a small distance, hence the clamp before the cast.
  it->set(unsigned(it->pos()->x), unsigned(std::max(y, 0)), kGridObjectThumbnail);
  if (it->atEnd() || onMedia(*it, hi - 1) || it->pos()->type == kGridObjectBanner)
    return hi - 1;
  if (it->pos()->column < column)
    walkToColumn(*it, column);
  const unsigned n = unsigned(it->pos()->index) + 1;
  if (extend)
    mSelection->addRange(lo, n, true, false);
  else
    mSelection->addRange(n, n, true, false);
  return n - 1;
}

//===-- Name editor --------------------------------------------------------===//

PtEnterKeyEaterLineEdit::PtEnterKeyEaterLineEdit(QWidget* parent, const char* name)
    : QLineEdit(parent) {
  setObjectName(QString::fromLatin1(name));
}

void PtEnterKeyEaterLineEdit::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
    // Listeners connected directly run before the event is accepted. The base class is not called,
    // so returnPressed() is not emitted for these keys.
    emit signalReturnFocus();
    event->accept();
    return;
  case Qt::Key_Escape:
    // Accepting the key keeps it from being passed on to the parent widget, where Escape could
    // close a dialog.
    event->accept();
    return;
  default:
    QLineEdit::keyPressEvent(event);
  }
}

// PtVScrollGridViewMouse.cpp - the grid's mouse handling: presses, releases, double-clicks and
// moves by button, modifier and grid attribute; hit tests; rubber-band selection; caption
// roll-overs and the grid's cursor.
#include "fetchora/ptplatform/gui/PtPixmaps.h"
#include "fetchora/shellbase/IPtApplication.h"
#include "fetchora/tovikqt/widgets/PtStateButton.h"
#include "fetchora/tovikqt/widgets/TovikQt.h"
#include "fetchora/widgets/PtAutoScrollHandler.h"
#include "fetchora/widgets/PtMediaThumbnailDraw.h"
#include "fetchora/widgets/PtMediaThumbnailRect.h"
#include "fetchora/widgets/PtVScrollGridView.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <memory>

const int kDragThreshold = 6;

namespace {

enum { kCursorSelect = 0, kCursorOpenHand = 1, kCursorClosedHand = 2 };

QCursor pixmapCursor(int index, Qt::CursorShape fallback) {
  if (TovikQt::gPtApp)
    if (PtPixmaps* pixmaps = TovikQt::gPtApp->getPixDepot())
      if (QCursor* cursor = pixmaps->getCursor(index))
        return *cursor;
  return QCursor(fallback);
}

bool VScrollGridViewMouseValid(const GridIndexDescription& d) { return !d.isEmpty(); }

bool farEnough(const QPoint& a, const QPoint& b) {
  return std::abs(a.x() - b.x()) >= kDragThreshold || std::abs(a.y() - b.y()) >= kDragThreshold;
}

} // namespace

//===-- Hit tests ----------------------------------------------------------===//

bool PtVScrollGridView::gridPositionContainsPoint(const PtGridLayoutPosition& pos, int x,
                                                  int y) const {
  const int ly = y + currentScrollPosition();
  if (pos.type == kGridObjectBanner)
    return pos.x <= x && x <= pos.x + mCalculator->bannerWidth() && pos.y <= ly &&
           ly <= pos.y + mCalculator->bannerHeight();
  return ly <= pos.y + mCalculator->thumbnailHeight() &&
         x <= pos.x + mCalculator->thumbnailWidth() + 2 * mCalculator->leftOffset();
}

bool PtVScrollGridView::isClickable(const PtGridLayoutPosition& pos, const QPoint& point) const {
  if (!hasDetails() || !gridPositionContainsPoint(pos, point.x(), point.y()) ||
      pos.type != kGridObjectThumbnail || pos.index < 0 || pos.index >= int(mMediaIds.size()))
    return false;
  const unsigned flags = mMetrics.displayFlags;
  PtMediaThumbnailRect cell(mCalculator->getThumbnailSize(), mMediaIds[unsigned(pos.index)],
                            (flags & 0x20) ? QString::number(pos.index + 1) : QString(), flags,
                            mModelId);
  if (cell.isEmptyMedia())
    return false;
  const QPoint p(point.x() - mCalculator->leftOffset(), point.y() + currentScrollPosition());
  if (cell.hasCaption() && cell.captionPosition(pos.x, pos.y).contains(p))
    return true;
  if (cell.hasAudioIcon() && cell.audioIconPosition(pos.x, pos.y).contains(p))
    return true;
  if (cell.hasDuplicateIcon() && (flags & 0x20000) &&
      cell.duplicateIconRect(pos.x, pos.y).contains(p))
    return true;
  return cell.includeVideoControls() && cell.drawEnabledVideoControls() &&
         cell.videoPlayAndStopRect(pos.x, pos.y).contains(p);
}

//===-- Cursor and roll-overs ----------------------------------------------===//

void PtVScrollGridView::setGridCursor() {
  if ((mAttributes & 0x18) != 0x18 || !initialised()) {
    setCursor(Qt::ArrowCursor);
    return;
  }
  const QPoint p = mapFromGlobal(QCursor::pos());
  const int ly = p.y() + currentScrollPosition();
  if (ly > mCalculator->logicalHeight() - mCalculator->thumbnailHeight()) {
    const PtGridLayoutPosition pos = objectAt(p.x(), ly);
    const bool onThumb = ly <= pos.y + mCalculator->thumbnailHeight() &&
                         p.x() <= pos.x + mCalculator->thumbnailWidth();
    if (onThumb)
      setCursor(pixmapCursor(kCursorOpenHand, Qt::OpenHandCursor));
    else
      setCursor(Qt::ArrowCursor);
  } else {
    setCursor(pixmapCursor(kCursorOpenHand, Qt::OpenHandCursor));
  }
}

void PtVScrollGridView::updateRollOvers(const QPoint& point) {
  if (!VScrollGridViewMouseValid(mFirstDisplayed) || !VScrollGridViewMouseValid(mLastDisplayed) || !(mMetrics.displayFlags & 0x2000) ||
      !initialised() || mMemoryPixmap.isNull()) {
    mRollOver = point;
    return;
  }
  const int scroll = currentScrollPosition();
  const QPoint now(point.x() - mCalculator->leftOffset(), point.y() + scroll);
  const QPoint before(mRollOver.x() - mCalculator->leftOffset(), mRollOver.y() + scroll);
  bool painted = false;
  {
    QPainter painter(&mMemoryPixmap);
    std::unique_ptr<PtVGridLayoutIter> it(mCalculator->iterator());
    for (it->set(mFirstDisplayed); !it->atEnd() && it->pos()->ordinal <= mLastDisplayed.ordinal;
         it->advanceToNextObject()) {
      const PtGridLayoutPosition pos = *it->pos();
      if (pos.type != kGridObjectThumbnail || pos.index < 0 || pos.index >= int(mMediaIds.size()))
        continue;
      PtMediaThumbnailRect cell(mCalculator->getThumbnailSize(), mMediaIds[unsigned(pos.index)],
                                calcNumber(unsigned(pos.index) + 1), mMetrics.displayFlags, 0);
      if (cell.isEmptyMedia() || !cell.hasCaption())
        continue;
      const QRect caption = cell.captionPosition(pos.x, pos.y);
      const bool in = caption.contains(now);
      if (in == caption.contains(before))
        continue;
      const int x = pos.x + mCalculator->leftOffset();
      const int y = pos.y - mPixmapTop;
      if (in)
        PtMediaThumbnailDraw::drawCaptionSelection(&painter, &cell, x, y);
      else
        PtMediaThumbnailDraw::clearCaptionSelection(&painter, &cell, mBackground, x, y);
      painted = true;
    }
  }
  mRollOver = point;
  if (painted)
    update(0, 0, visibleWidth(), height());
}

//===-- Date click ---------------------------------------------------------===//

void PtVScrollGridView::handleItemClicked(const PtGridLayoutPosition& pos, int x, int y,
                                          Qt::KeyboardModifiers) {
  if (pos.type != kGridObjectThumbnail || pos.index < 0 || pos.index >= int(mMediaIds.size()) ||
      !(mMetrics.displayFlags & 0x80000))
    return;
  PtMediaThumbnailRect cell(mCalculator->getThumbnailSize(), mMediaIds[unsigned(pos.index)],
                            calcNumber(unsigned(pos.index) + 1), mMetrics.displayFlags, 0);
  if (cell.isEmptyMedia())
    return;
  const QPoint p(x - mCalculator->leftOffset(), y + currentScrollPosition());
  if (cell.datePosition(pos.x, pos.y, fontMetrics()).contains(p)) {
    PtModelMediaIdList ids;
    ids.push_back(mMediaIds[unsigned(pos.index)]);
    emit signalChangeDateAndTime(ids);
  }
}

//===-- Events -------------------------------------------------------------===//

void PtVScrollGridView::mousePressEvent(QMouseEvent* e) {
  mIgnoreRelease = false;
  mPressPosition = GridIndexDescription();
  const QPoint pt = e->position().toPoint();
  if (!rect().contains(pt)) {
    QFrame::mousePressEvent(e);
    return;
  }
  if (mMediaIds.empty() || !initialised())
    return;
  const int scroll = currentScrollPosition();
  const PtGridLayoutPosition pos = objectAt(pt.x(), pt.y() + scroll);
  const Qt::MouseButton button = e->button();
  const Qt::KeyboardModifiers state = e->modifiers();
  if ((mAttributes & 0x8) && button == Qt::LeftButton &&
      pt.y() + scroll <= pos.y + mCalculator->thumbnailHeight() &&
      pt.x() <= pos.x + mCalculator->thumbnailWidth())
    setCursor(pixmapCursor(kCursorClosedHand, Qt::ClosedHandCursor));
  if (!mSelection || (button != Qt::LeftButton && button != Qt::RightButton))
    return;
  if (button == Qt::LeftButton) {
    mClickRecord.pressPoint = pt;
    mClickRecord.logicalPressPoint = QPoint(pt.x(), pt.y() + scroll);
  }
  const PtSelectionList previous = mSelection->list();
  bool marked = false;
  bool onCheckBox = false;
  bool onVideoButton = false;
  const bool onObject = gridPositionContainsPoint(pos, pt.x(), pt.y());
  const bool onThumb = onObject && pos.type == kGridObjectThumbnail && pos.index >= 0 &&
                       pos.index < int(mMediaIds.size());
  const unsigned media = unsigned(pos.index) + 1;
  if (onObject) {
    mPressPosition = GridIndexDescription(pos);
    if (pos.type == kGridObjectBanner) {
      marked = true;
    } else if (onThumb) {
      mClickRecord.pressedObject =
          GridIndexDescription(pos.ordinal, pos.ordinal, pos.ordinal, kGridObjectThumbnail);
      mClickRecord.pressState = state;
      mClickRecord.wasSelected =
          mSelection->isSelected(media) ||
          ((mAttributes & 0x100) && mAlternateSelection && mAlternateSelection->isSelected(media));
      if (mAttributes & 0x1) {
        if (!mClickRecord.wasSelected && !(state & Qt::ControlModifier)) {
          mSelection->add(media, state);
          marked = true;
        }
      } else if ((mAttributes & 0x200) && button == Qt::LeftButton) {
        marked = true;
        PtMediaThumbnailRect cell(mCalculator->getThumbnailSize(), mMediaIds[unsigned(pos.index)],
                                  calcNumber(media), mMetrics.displayFlags, mModelId);
        const QPoint lp(mClickRecord.logicalPressPoint);
        onCheckBox =
            cell.dualSelectionCheckBoxRect(pos.x + mCalculator->leftOffset(), pos.y).contains(lp);
        onVideoButton = mVideoControlsEnabled && cell.includeVideoControls() &&
                        cell.videoPlayAndStopRect(pos.x + mCalculator->leftOffset(), pos.y)
                            .contains(lp);
      } else if ((mAttributes & 0x200) && button == Qt::RightButton) {
        if (!mClickRecord.wasSelected && !(state & Qt::ControlModifier)) {
          mSelection->add(media, state);
          marked = true;
        }
      } else if (mAttributes & 0x2) {
        mSelection->add(media, Qt::ControlModifier);
        marked = true;
      } else if (mAttributes & 0x104) {
        if (!mClickRecord.wasSelected) {
          mSelection->clear();
          mSelection->add(media, Qt::NoModifier);
          marked = true;
        }
      } else {
        marked = true;
      }
    }
  } else if (mAttributes & 0x104) {
    mIgnoreRelease = true;
  } else if (!(state & Qt::ControlModifier)) {
    clearSelection();
  }
  if (onVideoButton) {
    PtMediaThumbnailRect cell(mCalculator->getThumbnailSize(), mMediaIds[unsigned(pos.index)],
                              calcNumber(media), mMetrics.displayFlags, mModelId);
    if (cell.isMediaTypeVideo()) {
      CreateVideoControls(pos.x + mCalculator->leftOffset(), pos.y, cell, cell.mediaInfo());
      if (movieOpen())
        mVideoIndex = pos.ordinal;
    }
  }
  if (onCheckBox && mAlternateSelection) {
    const bool s = mAlternateSelection->isSelected(media);
    bool changed = false;
    if (mSelection->isSelected(media)) {
      changed = markSelectedMedia(!s);
    } else {
      mAlternateSelection->add(media, Qt::ControlModifier);
      emit signalDualCheckBoxSelectionChangedForMediaId(mMediaIds[media - 1], !s);
      changed = true;
    }
    if (changed)
      updateDualCheckBoxSelection();
  }
  if (marked)
    updateSelection(previous, false);
  if (onObject) {
    if (mVideoIndex != pos.ordinal)
      ClearVideoControls();
    handleItemClicked(pos, pt.x(), pt.y(), state);
  } else {
    ClearVideoControls();
    handleClickNotOnGridItem(pt.x(), pt.y());
  }
  if (pos.index >= 0) {
    const unsigned index = unsigned(pos.index);
    if (mSelection->isSelected(index + 1)) {
      emit signalThumbnailAddedToSelection(int(index));
      if (index < mMediaIds.size())
        emit signalMediaThumbnailAddedToSelection(mMediaIds[index]);
    } else if (index < mMediaIds.size()) {
      emit signalMediaThumbnailRemovedFromSelection(mMediaIds[index]);
    }
  }
}

void PtVScrollGridView::mouseReleaseEvent(QMouseEvent* e) {
  const bool left = e->button() == Qt::LeftButton;
  // A left release always ends an active band, even one started where
  // the release would otherwise be ignored.
  if (mIgnoreRelease && !(left && mRubberBandActive))
    return;
  if (mMediaIds.empty() || !initialised())
    return;
  if ((mAttributes & 0x8) && left)
    setGridCursor();
  if (mAutoScroll && mAutoScroll->isRunning())
    mAutoScroll->stopAutoScroll();
  const QPoint pt = e->position().toPoint();
  if (left && mRubberBandActive) {
    doSelection(e);
    const QRect old = mRubberBand;
    mRubberBand = QRect(0, 0, 0, 0);
    mRubberBandStart = PtSelectionList();
    mRubberBandWidget->hide();
    update(old);
    mRubberBandActive = false;
    if (mSelection) {
      emit signalSelectionChanged(!mSelection->list().isEmpty());
      emit signalSelectionChanged();
    }
    if (mIgnoreRelease) {
      mClickRecord.reset();
      return;
    }
  }
  const int scroll = currentScrollPosition();
  const PtGridLayoutPosition pos = objectAt(pt.x(), pt.y() + scroll);
  const bool inside = rect().contains(pt);
  const bool onObject = inside && gridPositionContainsPoint(pos, pt.x(), pt.y());
  if (onObject) {
    if (e->button() == Qt::RightButton) {
      displayContextMenu(pos, pt.x(), pt.y());
    } else if (pos.type == kGridObjectThumbnail && (mAttributes & 0x201) && mSelection &&
               pos.index >= 0 && pos.index < int(mMediaIds.size())) {
      const unsigned index = unsigned(pos.index);
      bool onCheckBox = false;
      if (mAttributes & 0x200) {
        PtMediaThumbnailRect cell(mCalculator->getThumbnailSize(), mMediaIds[index],
                                  calcNumber(index + 1), mMetrics.displayFlags, mModelId);
        onCheckBox = cell.dualSelectionCheckBoxRect(pos.x + mCalculator->leftOffset(), pos.y)
                         .contains(QPoint(pt.x(), pt.y() + scroll));
      }
      const GridIndexDescription here(pos);
      const bool onPressed = !mPressPosition.isEmpty() && here.ordinal == mPressPosition.ordinal &&
                             here.type == mPressPosition.type;
      if (!onCheckBox && onPressed) {
        const PtSelectionList previous = mSelection->list();
        if (mClickRecord.isValid() && (mClickRecord.pressState & Qt::ControlModifier)) {
          const GridIndexDescription& r = mClickRecord.pressedObject;
          if (r.index == pos.ordinal && r.ordinal == pos.ordinal && r.indexInGroup == pos.ordinal &&
              mSelection->isSelected(index + 1) == mClickRecord.wasSelected)
            mSelection->add(index + 1, mClickRecord.pressState);
        } else {
          mSelection->add(index + 1, e->modifiers());
        }
        updateSelection(previous, false);
        if (mSelection->isSelected(index + 1)) {
          emit signalThumbnailAddedToSelection(int(index));
          emit signalMediaThumbnailAddedToSelection(mMediaIds[index]);
        } else {
          emit signalMediaThumbnailRemovedFromSelection(mMediaIds[index]);
        }
      }
    }
    if (mMetrics.thumbnailWidth != -1 && pos.type != kGridObjectBanner)
      ensureThumbIsInFullView(unsigned(pos.y));
  } else if (inside && e->button() == Qt::RightButton) {
    emit signalRightClickOutsideGridItems();
  }
  mClickRecord.reset();
}

void PtVScrollGridView::mouseDoubleClickEvent(QMouseEvent* e) {
  if (mIgnoreRelease)
    return;
  mIgnoreRelease = true;
  const QPoint pt = e->position().toPoint();
  if (rect().contains(pt) && !mMediaIds.empty() && initialised()) {
    const PtGridLayoutPosition pos = objectAt(pt.x(), pt.y() + currentScrollPosition());
    if (pos.type == kGridObjectThumbnail && pos.index >= 0 && pos.index < int(mMediaIds.size()) &&
        pos.ordinal != mVideoIndex) {
      PtMediaThumbnailRect cell(mCalculator->getThumbnailSize(), mMediaIds[unsigned(pos.index)],
                                calcNumber(unsigned(pos.index) + 1), mMetrics.displayFlags,
                                mModelId);
      const int x = pos.x + mCalculator->leftOffset();
      if (!cell.isEmptyMedia() &&
          cell.pixmapBoundingRect(x, pos.y - currentScrollPosition()).contains(pt)) {
        CreateVideoControls(x, pos.y, cell, cell.mediaInfo());
        if (movieOpen())
          mVideoIndex = pos.ordinal;
      }
    }
  }
  emit signalMouseDoubleClicked();
}

void PtVScrollGridView::mouseMoveEvent(QMouseEvent* e) {
  const QPoint pt = e->position().toPoint();
  if (!mRubberBandActive)
    setToolTips(true);
  const bool empty = mMediaIds.empty() || !initialised();
  if (e->buttons() == Qt::NoButton && e->modifiers() == Qt::NoModifier) {
    if (empty)
      return;
    const PtGridLayoutPosition pos = objectAt(pt.x(), pt.y() + currentScrollPosition());
    if (isClickable(pos, pt))
      setCursor(pixmapCursor(kCursorSelect, Qt::PointingHandCursor));
    else
      setGridCursor();
    if (!mRubberBandActive)
      updateRollOvers(pt);
    return;
  }
  if (empty || !(e->buttons() & Qt::LeftButton)) {
    QFrame::mouseMoveEvent(e);
    return;
  }
  if (mAttributes & 0x8) {
    if (!mClickRecord.pressPoint.isNull() && rect().contains(pt) &&
        farEnough(pt, mClickRecord.pressPoint)) {
      const QPoint lp = mClickRecord.logicalPressPoint;
      const PtGridLayoutPosition pos = objectAt(lp.x(), lp.y());
      if (pos.type == kGridObjectThumbnail && lp.y() <= pos.y + mCalculator->thumbnailHeight() &&
          lp.x() <= pos.x + mCalculator->thumbnailWidth())
        startDrag();
    } else {
      QFrame::mouseMoveEvent(e);
    }
    setGridCursor();
    return;
  }
  if (!mClickRecord.pressPoint.isNull()) {
    if (!mRubberBandActive) {
      if (!farEnough(pt, mClickRecord.pressPoint)) {
        setGridCursor();
        return;
      }
      const QRect global(mapToGlobal(QPoint(0, 0)), QSize(visibleWidth(), height()));
      if (!mAutoScroll) {
        mAutoScroll = new PtAutoScrollHandler(this, global, 0);
        connect(mAutoScroll, &PtAutoScrollHandler::signalScrollUp, this,
                &PtVScrollGridView::slotScrollLineUp);
        connect(mAutoScroll, &PtAutoScrollHandler::signalScrollDown, this,
                &PtVScrollGridView::slotScrollLineDown);
      } else {
        mAutoScroll->setRect(global);
        mAutoScroll->refreshTimer();
      }
      if (mSelection && (e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)))
        mRubberBandStart = mSelection->list();
      mRubberBandActive = true;
    }
    doSelection(e);
  }
  setGridCursor();
}

//===-- Rubber band --------------------------------------------------------===//

void PtVScrollGridView::doSelection(const QMouseEvent* e) {
  if (mClickRecord.pressPoint.isNull() || !mSelection || !initialised())
    return;
  QPoint pt = e->position().toPoint();
  if (!farEnough(pt, mClickRecord.pressPoint))
    return;
  pt.setX(std::max(0, pt.x()));
  pt.setY(std::max(0, pt.y()));
  const int scroll = currentScrollPosition();
  const QPoint a = mClickRecord.logicalPressPoint;
  const QPoint b(pt.x(), pt.y() + scroll);
  QRect band(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(1, std::abs(a.x() - b.x())),
             std::max(1, std::abs(a.y() - b.y())));
  const PtSelectionList previous = mSelection->list();
  selectAll(band, bool(e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)));
  const QRect view = QRect(a - QPoint(0, scroll), b - QPoint(0, scroll)).normalized() &
                     QRect(0, 0, visibleWidth(), height());
  update(mRubberBand.united(view));
  mRubberBand = view;
  mRubberBandWidget->setGeometry(view);
  mRubberBandWidget->show();
  mRubberBandWidget->raise();
  updateSelection(mSelection->list(), false);
  updateSelection(previous, false);
  mLastMoveModifiers = e->modifiers();
  mLastMoveButtons = e->buttons();
}

void PtVScrollGridView::continueRubberBand() {
  if (!mRubberBandActive || !mAutoScroll || !mAutoScroll->isRunning())
    return;
  const QPointF at = mapFromGlobal(QCursor::pos());
  QMouseEvent move(QEvent::MouseMove, at, QCursor::pos(), Qt::NoButton, Qt::NoButton,
                   mLastMoveModifiers);
  doSelection(&move);
}

void PtVScrollGridView::selectAll(QRect& band, bool additive) {
  if (!mSelection || !initialised())
    return;
  std::unique_ptr<PtVGridLayoutIter> it(mCalculator->iterator());
  it->set(unsigned(std::max(0, band.left())), unsigned(std::max(0, band.top())));
  if (additive)
    mSelection->setSelectionList(mRubberBandStart);
  else
    mSelection->clear();
  const int columns = int(mCalculator->columns());
  const int cellWidth = columns ? visibleWidth() / columns : 0;
  for (; !it->atEnd(); it->advanceToNextObject()) {
    const PtGridLayoutPosition pos = *it->pos();
    if (pos.y > band.bottom())
      break;
    if (pos.type != kGridObjectThumbnail || pos.index < 0 || pos.index >= int(mMediaIds.size()))
      continue;
    if (!QRect(pos.x, pos.y, cellWidth, mCalculator->rowHeight()).intersects(band))
      continue;
    const unsigned media = unsigned(pos.index) + 1;
    if (additive) {
      mSelection->add(media, Qt::ControlModifier);
    } else {
      mSelection->addRange(media, media, false, false);
      emit signalMediaThumbnailAddedToSelection(mMediaIds[unsigned(pos.index)]);
    }
  }
  emit signalSelectionChanged(!mSelection->list().isEmpty());
  emit signalSelectionChanged();
  updateSelection(mSelection->list(), false);
}

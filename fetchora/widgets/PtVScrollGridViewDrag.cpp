// PtVScrollGridViewDrag.cpp - media dragged out of the grid, and media of this program dropped
// on it to reorder or insert them.
#include "fetchora/widgets/PtAutoScrollHandler.h"
#include "fetchora/widgets/PtDrag.h"
#include "fetchora/widgets/PtVScrollGridView.h"

#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>

#include <algorithm>
#include <memory>
#include <set>

void PtVScrollGridView::startDrag() {
  if (!initialised() || mClickRecord.pressedObject.isEmpty())
    return;
  const PtGridLayoutPosition pos =
      objectAt(mClickRecord.logicalPressPoint.x(), mClickRecord.logicalPressPoint.y());
  if (pos.type != kGridObjectThumbnail || pos.index < 0 || pos.index >= int(mMediaIds.size()))
    return;
  const unsigned media = unsigned(pos.index) + 1;
  PtModelMediaIdList ids;
  if (mSelection) {
    if (mClickRecord.isValid() && (mClickRecord.pressState & Qt::ControlModifier) &&
        mSelection->isSelected(media) == mClickRecord.wasSelected) {
      const PtSelectionList previous = mSelection->list();
      mSelection->add(media, mClickRecord.pressState);
      updateSelection(previous, false);
    }
    getSelectedModelMediaIdList(ids);
  } else {
    ids.push_back(mMediaIds[media - 1]);
  }
  PtDrag* data = PtDrag::makeDragObject(ids, viewId(), this);
  if (!data)
    return;
  auto* drag = new QDrag(this);
  drag->setMimeData(data);
  QCursor::setPos(QCursor::pos() + QPoint(8, 8));
  // Copy only, so a file manager never moves an original off the card.
  drag->exec(Qt::CopyAction, Qt::CopyAction);
  drag->deleteLater();
  setGridCursor();
}

void PtVScrollGridView::pointAutoScroll() {
  const QPoint origin = mapToGlobal(QPoint(0, 0));
  const QRect global(origin, QSize(visibleWidth(), height()));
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
}

void PtVScrollGridView::dragEnterEvent(QDragEnterEvent* e) {
  mMediaDragOver = (mAttributes & 0x10) && PtDrag::isMediaDrag(e->mimeData());
  if (!mMediaDragOver) {
    e->ignore();
    return;
  }
  pointAutoScroll();
  e->setDropAction(Qt::CopyAction);
  e->accept();
}

void PtVScrollGridView::dragMoveEvent(QDragMoveEvent* e) {
  mMediaDragOver = (mAttributes & 0x10) && PtDrag::isMediaDrag(e->mimeData());
  if (mMediaDragOver) {
    if (!mAutoScroll)
      pointAutoScroll();
    mAutoScroll->newPosition(mapToGlobal(e->position().toPoint()));
    updateDragDropInsertionRect(e->position().toPoint());
    e->setDropAction(Qt::CopyAction);
    e->accept();
  } else if (e->source() || !(mAttributes & 0x20)) {
    e->ignore();
  }
}

void PtVScrollGridView::updateDragDropInsertionRect(const QPoint& point) {
  if (!mMediaDragOver || !(mAttributes & 0x10) || !initialised())
    return;
  const QRect old = mInsertionRect;
  std::unique_ptr<PtVGridLayoutIter> it(mCalculator->iterator());
  it->set(unsigned(std::max(0, point.x())),
          unsigned(std::max(0, point.y() + currentScrollPosition())));
  while (!it->atEnd() && it->pos()->type == kGridObjectBanner)
    it->advanceToNextObject();
  if (!it->atEnd() && it->pos()->type == kGridObjectThumbnail) {
    const PtGridLayoutPosition pos = *it->pos();
    const int columns = int(mCalculator->columns());
    const int cellWidth = columns ? visibleWidth() / columns : 0;
    const int x =
        point.x() < pos.x + mCalculator->thumbnailWidth() / 2 ? pos.x - 1 : pos.x + cellWidth - 1;
    mInsertionRect = QRect(x, pos.y, 3, mCalculator->thumbnailHeight() - 2);
  } else {
    mInsertionRect = QRect(0, 0, 0, 0);
  }
  if (mInsertionRect != old)
    update(0, 0, visibleWidth(), height());
}

void PtVScrollGridView::dragLeaveEvent(QDragLeaveEvent*) {
  if (!(mAttributes & 0x50))
    return;
  if (mAutoScroll)
    mAutoScroll->stopAutoScroll();
  if (mAttributes & 0x10) {
    mInsertionRect = QRect(0, 0, 0, 0);
    update(0, 0, visibleWidth(), height());
  }
  mMediaDragOver = false;
}

void PtVScrollGridView::dropEvent(QDropEvent* e) {
  if (mAutoScroll)
    mAutoScroll->stopAutoScroll();
  mClickRecord.reset();
  mInsertionRect = QRect(0, 0, 0, 0);
  mMediaDragOver = false;
  const PtDragMediaInfo* info = PtDrag::getDragInfo(e->mimeData());
  if (!(mAttributes & 0x10) || !info || !initialised()) {
    e->ignore();
    return;
  }
  const QPoint pt = e->position().toPoint();
  std::unique_ptr<PtVGridLayoutIter> it(mCalculator->iterator());
  it->set(unsigned(std::max(0, pt.x())), unsigned(std::max(0, pt.y() + currentScrollPosition())));
  while (!it->atEnd() && it->pos()->type == kGridObjectBanner)
    it->advanceToNextObject();
  int target = 0;
  unsigned insertion = 0;
  if (!it->atEnd() && it->pos()->type == kGridObjectThumbnail) {
    target = it->pos()->index;
    insertion =
        unsigned(target) + (pt.x() >= it->pos()->x + mCalculator->thumbnailWidth() / 2 ? 1u : 0u);
  }
  if (info->viewId == viewId()) {
    if (!mSelection) {
      e->ignore();
      return;
    }
    if (mSelection->isSelected(unsigned(target) + 1) && getSelectedMediaCount() == 1) {
      update(0, 0, visibleWidth(), height());
    } else {
      PtModelMediaIdList ids = mMediaIds;
      ids.detachModelMediaIdListData();
      PtSelectionList selection = mSelection->list();
      ids.moveSelected(selection, insertion);
      load(ids, kReloadKeepFocus, 0, kReloadTakeSelectionList, &selection, false);
      emit signalMediaRearranged();
    }
  } else {
    const unsigned n = unsigned(mMediaIds.size());
    const unsigned head = std::min(n, insertion);
    PtModelMediaIdList ids;
    for (unsigned i = 0; i < head; ++i)
      ids.push_back(mMediaIds[i]);
    std::set<unsigned long> present;
    for (unsigned i = 0; i < n; ++i)
      present.insert(mMediaIds[i]);
    for (unsigned long id : info->ids)
      if (present.insert(id).second)
        ids.push_back(id);
    for (unsigned i = head; i < n; ++i)
      ids.push_back(mMediaIds[i]);
    PtSelectionList selection = mSelection ? mSelection->list() : PtSelectionList();
    load(ids, kReloadShowSelectionFocus, 0, kReloadTakeSelectionList, &selection, false);
    emit signalMediaRearranged();
  }
  e->setDropAction(Qt::CopyAction);
  e->accept();
}

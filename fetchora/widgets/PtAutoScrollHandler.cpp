// PtAutoScrollHandler.cpp - scrolls a view while the pointer is held beyond its edges.
#include "fetchora/widgets/PtAutoScrollHandler.h"

#include <QCursor>
#include <QTimerEvent>

// The rectangle is in screen coordinates because it is compared with QCursor::pos(). The timer
// runs from construction on.
PtAutoScrollHandler::PtAutoScrollHandler(QObject* parent, const QRect& globalRect, int zone)
    : QObject(parent), mZone(zone), mRect(globalRect) {
  setObjectName(QStringLiteral("AutoVScrollHandler"));
  mElapsed.start();
  refreshTimer();
}

PtAutoScrollHandler::~PtAutoScrollHandler() {
  if (mTimerId)
    killTimer(mTimerId);
}

void PtAutoScrollHandler::refreshTimer() {
  // The old timer is killed first so that only one runs at a time.
  if (mTimerId)
    killTimer(mTimerId);
  restartClock();
  mTimerId = startTimer(mInterval, Qt::PreciseTimer);
}

void PtAutoScrollHandler::stopAutoScroll() {
  if (mTimerId)
    killTimer(mTimerId);
  mTimerId = 0;
  restartClock();
}

// A pointer beyond an edge gives a negative distance, which also counts as inside the zone: top
// 100 and y 95 give -5. The vertical edges are tested first, so a corner scrolls up or down.
void PtAutoScrollHandler::calcAutoScroll(const QPoint& p) {
  if (sinceStart() < mInterval)
    return;
  if (p.y() - mRect.top() < mZone) {
    refreshTimer();
    emit signalScrollUp();
  } else if (mRect.bottom() - p.y() < mZone) {
    refreshTimer();
    emit signalScrollDown();
  } else if (p.x() - mRect.left() < mZone) {
    refreshTimer();
    emit signalScrollLeft();
  } else if (mRect.right() - p.x() < mZone) {
    refreshTimer();
    emit signalScrollRight();
  }
}

void PtAutoScrollHandler::newPosition(const QPoint& p) {
  if (sinceStart() > 100) {
    restartClock();
    calcAutoScroll(p);
  }
}

void PtAutoScrollHandler::timerEvent(QTimerEvent* event) {
  // Ticks from a replaced or stopped timer are ignored.
  if (event->timerId() != mTimerId || !mTimerId)
    return;
  calcAutoScroll(QCursor::pos());
  restartClock();
}

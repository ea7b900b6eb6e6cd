// PtStateButton.cpp - the marching-ants frame, the state button and the indeterminate progress bar.
#include "fetchora/tovikqt/widgets/PtStateButton.h"

#include "fetchora/ptplatform/gui/PtPixmaps.h"
#include "fetchora/tovikqt/widgets/TovikQt.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTime>
#include <QTimerEvent>

//===-- CSelectionWidget ------------------------------------------------------===//

CSelectionWidget::CSelectionWidget(QWidget* parent) : QFrame(parent) {
  // Qt skips the erase for an opaque widget, so paintEvent has to cover its whole rectangle on
  // each call.
  setAttribute(Qt::WA_OpaquePaintEvent);
  QPalette palette = this->palette();
  palette.setColor(backgroundRole(), Qt::white);
  setPalette(palette);
  setMouseTracking(true);
  startTimer(200);
}

// setCropRect() only stores the rectangle; the frame moves when this runs. The coordinates are the
// parent's, and a change of size reaches resizeEvent, which rebuilds the mask.
void CSelectionWidget::updateCropRegion() { setGeometry(mCropRect); }

void CSelectionWidget::timerEvent(QTimerEvent*) { update(); }

void CSelectionWidget::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  mMaskRegion = QRegion();
  // For 10 by 6 the inner 8 by 4 is cut out, leaving a ring of 28 pixels. At 3 pixels or less
  // either way setMask() is not called, so the mask set before stays in force.
  if (width() > 3 && height() > 3) {
    mMaskRegion = QRegion(rect()) - QRegion(1, 1, width() - 2, height() - 2);
    setMask(mMaskRegion);
  }
}

void CSelectionWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Nothing erases this widget: the hatch's gaps show its white background.
  p.fillRect(rect(), palette().color(backgroundRole()));
  p.setPen(Qt::NoPen);
  p.setBrush(QBrush(p.brush().color(), Qt::DiagCrossPattern));
  // The clock supplies the phase, so no counter is kept. A 200 ms tick moves the origin by 28 or
  // 29 pixels, and it jumps back to 0 at each full second.
  p.setBrushOrigin(brushOrigin(QTime::currentTime().msec()));
  p.drawRect(0, 0, width(), height());
}

//===-- PtStateButton ---------------------------------------------------------===//

PtStateButton::PtStateButton(QWidget* parent, int pixmapId, const char* name, QColor*)
    : PtLabel(-1, parent, name) {
  setPixmaps(pixmapId);
}

// Without a bitmap table both pixmaps are null and the button is fixed at 0 by 0. New pixmaps
// start in the rest look.
void PtStateButton::setPixmaps(int id) {
  PtPixmaps* depot = TovikQt::pixDepot();
  mRestPixmap = depot ? depot->getPixmap(id) : QPixmap();
  mPressedPixmap = depot ? depot->getPixmap(id + 1) : QPixmap();
  showPressed(false);
  setFixedSize(mRestPixmap.size());
}

void PtStateButton::showPressed(bool pressed) {
  mShowsPressed = pressed;
  setPixmap(pressed ? mPressedPixmap : mRestPixmap);
}

void PtStateButton::mousePressEvent(QMouseEvent*) { showPressed(true); }

// Qt keeps sending moves to the widget while a button is held, so dragging out lifts the picture
// and dragging back in with the left button presses it again.
void PtStateButton::mouseMoveEvent(QMouseEvent* event) {
  const bool inside = rect().contains(event->position().toPoint());
  if (inside && (event->buttons() & Qt::LeftButton))
    showPressed(true);
  else if (!inside)
    showPressed(false);
}

void PtStateButton::mouseReleaseEvent(QMouseEvent* event) {
  // The rest look returns before the signal, so a receiver already sees showsPressed() as false.
  showPressed(false);
  if (rect().contains(event->position().toPoint()) && event->button() == Qt::LeftButton)
    emit signalClicked();
}

void PtStateButton::leaveEvent(QEvent*) {}

void PtStateButton::paintEvent(QPaintEvent* event) {
  if (testAttribute(Qt::WA_OpaquePaintEvent)) {
    // The painter lives in this block so that it has ended before the base class paints; a widget
    // takes one active painter at a time.
    QPainter p(this);
    p.fillRect(rect(), paletteBackgroundColor());
  }
  PtLabel::paintEvent(event);
}

//===-- AnimatedProgressWidget ------------------------------------------------===//

AnimatedProgressWidget::AnimatedProgressWidget(QWidget* parent, const char* name)
    : QWidget(parent) {
  setObjectName(QString::fromUtf8(name ? name : ""));
  setFixedHeight(14);
  PtPixmaps* depot = TovikQt::pixDepot();
  for (int id = 529; id <= 532; ++id)
    mFrames.push_back(depot ? depot->getImage(id) : QImage());
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void AnimatedProgressWidget::killAnimationTimer() {
  if (mTimerId)
    killTimer(mTimerId);
  mTimerId = 0;
}

void AnimatedProgressWidget::setVisible(bool visible) {
  if (visible) {
    QWidget::setVisible(true);
    mAnimating = true;
    // A repeated show would otherwise overwrite the id of a running timer, which could then no
    // longer be killed.
    killAnimationTimer();
    mTimerId = startTimer(200);
  } else {
    killAnimationTimer();
    mFrameIndex = 0;
    QWidget::setVisible(false);
  }
}

void AnimatedProgressWidget::stopAnimation() {
  killAnimationTimer();
  mAnimating = false;
  mFrameIndex = 0;
}

void AnimatedProgressWidget::timerEvent(QTimerEvent* event) {
  if (event->timerId() == mTimerId)
    update();
}

void AnimatedProgressWidget::paintEvent(QPaintEvent*) {
  QPixmap buffer(size());
  const QWidget* ground = parentWidget() ? parentWidget() : this;
  buffer.fill(ground->palette().color(ground->backgroundRole()));
  {
    QPainter p(&buffer);
    if (!mFrames.empty()) {
      const int frameHeight = mFrames.front().height();
      p.drawImage(QRect(1, 2, width() - 2, frameHeight), mFrames[mFrameIndex]);
      // The index names the frame of the next paint: four paints draw 0, 1, 2, 3 and leave 0. Any
      // repaint advances it, not just the timer's.
      if (mAnimating)
        mFrameIndex = (mFrameIndex + 1) % 4;
    }
    PtPixmaps* depot = TovikQt::pixDepot();
    const QImage end = depot ? depot->getImage(379) : QImage();
    p.drawImage(0, 2, end);
    p.drawImage(width() - end.width(), 2, end);
  }
  QPainter(this).drawPixmap(0, 0, buffer);
}

// PtLabel.cpp - labels, clickable labels and the progress bar.
#include "fetchora/tovikqt/widgets/PtLabel.h"

#include <QMouseEvent>
#include <QPainter>

// Paints labels in layers and turns Qt mouse events into signals. A repaint runs from the base
// class up: the background fill when double buffering is on, then QLabel's contents, then
// PtLabel's overlay text. The mouse handlers keep no state between events, so a release is not
// matched with the press before it. The progress bar is independent of the labels.
DoubleBufferableLabel::DoubleBufferableLabel(QWidget* parent, const char* name) : QLabel(parent) {
  setObjectName(QString::fromUtf8(name ? name : ""));
}

void DoubleBufferableLabel::setPaletteBackgroundColor(const QColor& colour) {
  QPalette palette = this->palette();
  palette.setColor(backgroundRole(), colour);
  setPalette(palette);
  // The attribute is set only if mDoubleBuffered is already true here, so the flag has to be set
  // before the colour.
  if (mDoubleBuffered)
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QColor DoubleBufferableLabel::paletteBackgroundColor() const {
  return palette().color(backgroundRole());
}

void DoubleBufferableLabel::paintEvent(QPaintEvent* event) {
  if (mDoubleBuffered) {
    // This painter ends with its block, before QLabel opens its own: two painters may not be
    // active on one widget at once.
    QPainter p(this);
    p.fillRect(rect(), paletteBackgroundColor());
  }
  QLabel::paintEvent(event);
}

void DoubleBufferableLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  emit signalResized();
}

PtLabel::PtLabel(int id, QWidget* parent, const char* name)
    : DoubleBufferableLabel(parent, name), mId(id) {}

void PtLabel::paintEvent(QPaintEvent* event) {
  DoubleBufferableLabel::paintEvent(event);
  drawOverlay();
}

void PtLabel::drawOverlay() {
  if (mOverlayText.isEmpty())
    return;
  QPainter p(this);
  p.setPen(mOverlayColor);
  p.drawText(rect(), int(mOverlayAlignment), mOverlayText);
}

void PtLabel::mousePressEvent(QMouseEvent* event) {
  emit signalMousePress();
  emit signalMousePress(event);
  emit signalMousePress(mId, event);
}

void PtLabel::mouseReleaseEvent(QMouseEvent* event) {
  // A release outside the label emits nothing, not even signalMouseRelease.
  if (!rect().contains(event->position().toPoint()))
    return;
  if (event->button() == Qt::LeftButton) {
    emit signalClicked();
    emit signalClicked(mId);
    emit signalClicked(mId, event->modifiers());
    emit signalClicked(this);
  } else if (event->button() == Qt::RightButton) {
    emit signalRightClicked(mId);
  }
  emit signalMouseRelease(mId, event);
}

void PtLabel::mouseMoveEvent(QMouseEvent* event) {
  // For a move, button() is always NoButton; buttons() holds the buttons that are down.
  if (event->buttons() & Qt::LeftButton)
    emit signalMouseMove(mId, event);
}

void PtLabel::mouseDoubleClickEvent(QMouseEvent* event) {
  // Shift is tested first, so a double click with Ctrl+Shift does nothing, while Ctrl alone counts
  // as a press.
  if (event->button() != Qt::LeftButton || (event->modifiers() & Qt::ShiftModifier))
    return;
  if ((event->modifiers() & Qt::ControlModifier) || mDoubleClickAsPress) {
    mousePressEvent(event);
    return;
  }
  emit signalMouseDoubleClicked();
  emit signalMouseDoubleClicked(mId);
  emit signalMouseDoubleClicked(mId, event);
}

void PtLabel::enterEvent(QEnterEvent* event) {
  DoubleBufferableLabel::enterEvent(event);
  emit signalEnterEvent(mId);
}

void PtLabel::leaveEvent(QEvent* event) {
  DoubleBufferableLabel::leaveEvent(event);
  emit signalLeaveEvent(mId);
}

PtProgressBar::PtProgressBar(QWidget* parent, const char* name) : QProgressBar(parent) {
  setObjectName(QString::fromUtf8(name ? name : ""));
  setAlignment(Qt::AlignCenter);
}

void PtProgressBar::setProgress(int progress) {
  setValue(progress);
  // Emitted on every call with the argument itself, even when the bar's value did not change.
  emit signalProgressChanged(progress);
}

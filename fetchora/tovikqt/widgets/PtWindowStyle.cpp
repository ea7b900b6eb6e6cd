// PtWindowStyle.cpp - the program's style over Fusion.
#include "fetchora/tovikqt/widgets/PtWindowStyle.h"

#include <QPainter>
#include <QPolygon>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOptionButton>

// Answers two of Qt's style queries itself and leaves the others to a Fusion style, which the
// proxy base owns. For a focused push button, subElementRect() supplies the focus rectangle and
// drawPrimitive() later outlines it through drawWinFocusRect(). The first insets by one pixel and
// the second grows by one, so without a default indicator the dots run along the widget's very
// edge. No state is kept between calls, and the painter is restored after each outline.
PtWindowStyle::PtWindowStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void PtWindowStyle::drawWinFocusRect(QPainter* painter, const QRect& r) {
  // The edge pixels of a checkerboard whose black squares include the
  // top-left corner.
  QPolygon dots;
  const auto dot = [&](int x, int y) {
    if ((x - r.left() + y - r.top()) % 2 == 0)
      dots << QPoint(x, y);
  };
  for (int x = r.left(); x <= r.right(); ++x) {
    dot(x, r.top());
    // A rectangle one pixel high has a single row, which is not added twice.
    if (r.bottom() != r.top())
      dot(x, r.bottom());
  }
  // The corners were handled by the rows above, so the columns leave them out.
  for (int y = r.top() + 1; y < r.bottom(); ++y) {
    dot(r.left(), y);
    if (r.right() != r.left())
      dot(r.right(), y);
  }
  painter->drawPoints(dots);
}

void PtWindowStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                  QPainter* painter, const QWidget* widget) const {
  switch (element) {
  case PE_FrameTabWidget:
    painter->save();
    painter->setPen(QPen(Qt::black, 0));
    painter->setBrush(Qt::NoBrush);
    painter->setRenderHint(QPainter::Antialiasing, false);
    // An outline drawn with a pen reaches one pixel past the rectangle's width and height, hence
    // the reduction.
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
    return;
  case PE_FrameFocusRect:
    painter->save();
    painter->setPen(QPen(Qt::black, 0));
    painter->setRenderHint(QPainter::Antialiasing, false);
    drawWinFocusRect(painter, option->rect.adjusted(-1, -1, 1, 1));
    painter->restore();
    return;
  default: QProxyStyle::drawPrimitive(element, option, painter, widget);
  }
}

QRect PtWindowStyle::subElementRect(SubElement element, const QStyleOption* option,
                                    const QWidget* widget) const {
  if (element != SE_PushButtonFocusRect)
    return QProxyStyle::subElementRect(element, option, widget);
  const QRect r = widget ? widget->rect() : option->rect;
  bool isDefault = false;
  if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option))
    isDefault = button->features &
                (QStyleOptionButton::DefaultButton | QStyleOptionButton::AutoDefaultButton);
  if (const auto* push = qobject_cast<const QPushButton*>(widget))
    isDefault = isDefault || push->isDefault() || push->autoDefault();
  // For an 80 by 32 button with d = 0 the result is (1, 1, 78, 30); drawPrimitive() grows it back
  // to (0, 0, 80, 32).
  const int d = isDefault ? proxy()->pixelMetric(PM_ButtonDefaultIndicator, option, widget) : 0;
  return QRect(r.x() + d + 1, r.y() + d + 1, r.width() - 2 * d - 2, r.height() - 2 * d - 2);
}

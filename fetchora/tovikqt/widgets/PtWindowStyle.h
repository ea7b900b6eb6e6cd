// PtWindowStyle.h - the download program's window style.
#ifndef FETCHORA_TOVIKQT_WIDGETS_PTWINDOWSTYLE_H
#define FETCHORA_TOVIKQT_WIDGETS_PTWINDOWSTYLE_H

#include <QProxyStyle>

// The program's style over Qt's Fusion style: tab-widget frames as a plain
// black outline, keyboard-focus rectangles as a dotted black outline one
// pixel outside the given rectangle, and a tighter push-button focus
// rectangle. Everything else is Fusion's. Base of the slider's and the round
// button's styles.
class PtWindowStyle : public QProxyStyle {
  Q_OBJECT

public:
  PtWindowStyle();

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  QRect subElementRect(SubElement element, const QStyleOption* option,
                       const QWidget* widget) const override;

  // Draws a dotted outline along the edge of r (every second pixel, the
  // top-left corner included) in the painter's pen colour.
  static void drawWinFocusRect(QPainter* painter, const QRect& r);
};

#endif

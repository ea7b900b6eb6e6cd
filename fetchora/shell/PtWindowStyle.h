// PtWindowStyle.h - the download program's window style, a proxy over Qt's Fusion style.
#ifndef FETCHORA_SHELL_PTWINDOWSTYLE_H
#define FETCHORA_SHELL_PTWINDOWSTYLE_H

#include <QProxyStyle>

// The platform's own style does not exist here, so this style becomes the
// application's style. Its drawing overrides are a STAND-IN until "Fetchora
// grid and widgets" lands: they draw as Fusion does.
class PtWindowStyle : public QProxyStyle {
  Q_OBJECT

public:
  PtWindowStyle();

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override;
};

#endif

// PtButtonUtil.h - the common button sizes, the round-button style and the check box.
#ifndef FETCHORA_TOVIKQT_WIDGETS_PTBUTTONUTIL_H
#define FETCHORA_TOVIKQT_WIDGETS_PTBUTTONUTIL_H

#include "fetchora/tovikqt/widgets/PtWindowStyle.h"

#include <QCheckBox>

class QAbstractButton;

// Every dialog button is as wide as its text plus 40, at least 80, and 32
// pixels high.
class PtButtonUtil {
public:
  // Fixes the button's size and returns its width; noMinimum drops the 80.
  static int setBufferedMinWidth(QAbstractButton* button, bool noMinimum = false);
  // Gives b1 and every further non-null button one size, from the widest
  // text measured in b1's font.
  static void setMultButtonsMinWidth(QAbstractButton* b1, QAbstractButton* b2 = nullptr,
                                     QAbstractButton* b3 = nullptr, QAbstractButton* b4 = nullptr,
                                     QAbstractButton* b5 = nullptr, QAbstractButton* b6 = nullptr,
                                     QAbstractButton* b7 = nullptr, QAbstractButton* b8 = nullptr,
                                     QAbstractButton* b9 = nullptr);
};

// A flat style that never draws a bevel or focus frame on a button that is
// down, focused or default; a push button's contents fill it whole.
class PtRoundButtonStyle : public PtWindowStyle {
  Q_OBJECT

public:
  PtRoundButtonStyle() = default;

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  QRect subElementRect(SubElement element, const QStyleOption* option,
                       const QWidget* widget) const override;
};

// A check box that ignores presses, double clicks and entering beyond its
// own box and text, on the stretch a layout gives it.
class PtCheckBox : public QCheckBox {
  Q_OBJECT

public:
  PtCheckBox(const QString& text, QWidget* parent, const char* name = nullptr);

  // The size hint's width, plus 12 with an icon.
  int getMinimalWidth() const;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

#endif

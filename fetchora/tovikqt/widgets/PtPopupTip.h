// PtPopupTip.h - the pale-yellow pop-up tip that explains a control, and its rows.
#ifndef FETCHORA_TOVIKQT_WIDGETS_PTPOPUPTIP_H
#define FETCHORA_TOVIKQT_WIDGETS_PTPOPUPTIP_H

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

class QVBoxLayout;

// One row of a tip: a bitmap id (-1 for no icon) and a text.
class PtPopupTipItem {
public:
  PtPopupTipItem() = default;
  PtPopupTipItem(const QString& text) : mText(text) {} // NOLINT: rows are built from texts
  PtPopupTipItem(int pixmapId, const QString& text) : mPixmapId(pixmapId), mText(text) {}

  int mPixmapId = -1;
  QString mText;
};

// The painted panel inside a tip that carries its rows: pale yellow, with a
// black outline in the compact form, or with a "Tip" title bar and a
// darker outline in the normal form.
class PtPopupTipBody : public QWidget {
public:
  PtPopupTipBody(QWidget* parent, const char* name, bool compact);

  static const QColor kLightColor;
  static const QColor kDarkColor;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  bool mCompact;
};

// A pop-up window that lists rows of an optional icon and a word-wrapped
// text under its anchor, held inside the screen. It closes when clicked,
// on a click elsewhere, or after the time-out (0 for none). Main thread
// only.
class PtPopupTip : public QWidget {
  Q_OBJECT

public:
  PtPopupTip(QWidget* parent, const char* name, bool compact);
  ~PtPopupTip() override;

  // Nothing happens with a null anchor. The fourth argument is not used.
  void showPopup(QWidget* anchor, const QList<PtPopupTipItem>& items, int textWidth, int,
                 int timeoutMs, bool alignLeft);

  PtPopupTipBody* body() const { return mBody; }
  int timerId() const { return mTimerId; }

protected:
  void timerEvent(QTimerEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  QVBoxLayout* mLayout;
  QWidget* mAnchor = nullptr;
  PtPopupTipBody* mBody = nullptr;
  int mTimerId = -1;
  bool mAlignLeft = true;
  bool mCompact;
};

#endif

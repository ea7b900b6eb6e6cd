// PtToolButton.h - the download dialog's bitmap tool buttons.
#ifndef FETCHORA_TOVIKQT_WIDGETS_PTTOOLBUTTON_H
#define FETCHORA_TOVIKQT_WIDGETS_PTTOOLBUTTON_H

#include <QElapsedTimer>
#include <QImage>
#include <QPushButton>
#include <QString>

class QPixmap;

// A push button of fixed size that shows a bitmap of the program's table, an
// optional text beside it and a dimmed copy when disabled; it can swap to a
// roll-over bitmap while the pointer is over it. In menu mode a press (not
// one right after the menu closed) or the space bar emits
// signalInvokeMenu(), whose receiver pops its menu up at once.
class PtToolButton : public QPushButton {
  Q_OBJECT

public:
  // A button of the program's bitmap bitmapId (rollOverBitmapId -1: none),
  // bitmap height + 8 high.
  PtToolButton(const QString& text, int bitmapId, QWidget* parent, const char* name, int margin = 0,
               int rollOverBitmapId = -1);
  // A menu-mode button that shows pixmap.
  PtToolButton(const QPixmap& pixmap, QWidget* parent, const char* name);

  // The width with and without the text.
  virtual int collapsedWidth() const { return mFullWidth - mTextWidth; }
  virtual int fullWidth() const { return mFullWidth; }
  virtual void setup(const QString& text, const QPixmap& pixmap, const QPixmap& disabledPixmap,
                     bool useIconSet, int height, int margin);

  // Shows the bitmap (with its dimmed copy) unless it shows already.
  void MouseOverIcon(int bitmapId);
  int shownBitmapId() const { return mShownBitmapId; }
  bool isMenuMode() const { return mMenuMode; }
  bool isMenuOn() const { return mMenuOn; }
  void setMenuOn(bool on);

public slots:
  // Releases the button before disabling it.
  void setEnabled(bool on);
  void slotMenuIfApplicable();

signals:
  void signalInvokeMenu();

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  // A button that is not erased paints its background colour first.
  void paintEvent(QPaintEvent* event) override;
  // Disabling through QWidget releases the button too.
  void changeEvent(QEvent* event) override;

private:
  QPixmap dimmedPixmap(int bitmapId) const;

  int mTextWidth = 0;
  int mFullWidth = 0;
  QElapsedTimer mPressTimer;
  bool mMenuMode = false;
  bool mMenuOn = false;
  QString mText;
  bool mIsIconSet = false;
  QImage mNormalImage;
  QImage mDisabledImage;
  int mBitmapId = -1;
  int mRollOverBitmapId = -1;
  int mShownBitmapId = -1;
};

#endif

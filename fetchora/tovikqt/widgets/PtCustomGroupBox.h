// PtCustomGroupBox.h - the titled frame that lays its children out in strips, with an optional
// on/off title button.
#ifndef FETCHORA_TOVIKQT_WIDGETS_PTCUSTOMGROUPBOX_H
#define FETCHORA_TOVIKQT_WIDGETS_PTCUSTOMGROUPBOX_H

#include <QFrame>
#include <QString>

class QGridLayout;
class QPushButton;
class QShortcut;
class QSpacerItem;
class QVBoxLayout;

// A group box that places its child widgets, in the order they arrive, in
// a grid of strips under its title: a horizontal box fills rows of `strips`
// columns, a vertical one columns of `strips` rows. Its checkable form
// shows the title as a flat push button with an on or off picture; a click
// on it flips the state and emits toggled(). Turning the box on or off
// does not enable or disable the children; enabling a checkable box that
// is off disables them. Main thread only.
class PtCustomGroupBox : public QFrame {
  Q_OBJECT
  Q_PROPERTY(QString title READ title WRITE setTitle)
  Q_PROPERTY(int alignment READ alignment WRITE setAlignment)
  Q_PROPERTY(Qt::Orientation orientation READ orientation WRITE setOrientation)
  Q_PROPERTY(int columns READ columns WRITE setColumns)
  Q_PROPERTY(bool flat READ isFlat WRITE setFlat)
  Q_PROPERTY(bool checkable READ isCheckable WRITE setCheckable)

public:
  enum groupboxstate { on = 0, off = 1 };

  // strips below 0 gives no layout at all; 0 a title spacer and no grid.
  PtCustomGroupBox(int strips, Qt::Orientation orientation, const QString& title, QWidget* parent,
                   groupboxstate state, const char* name);
  ~PtCustomGroupBox() override;

  virtual void setColumnLayout(int strips, Qt::Orientation orientation);
  virtual void setTitle(const QString& title);
  virtual void setAlignment(int alignment);

  QString title() const { return mTitle; }
  int alignment() const { return mAlignment; }
  Qt::Orientation orientation() const { return mOrientation; }
  void setOrientation(Qt::Orientation orientation);
  // Columns of a horizontal box, rows of a vertical one.
  int columns() const;
  void setColumns(int n);
  void setInsideSpacing(int spacing);
  bool isFlat() const { return mFlat; }
  void setFlat(bool flat);
  bool isCheckable() const { return mTitleWidget != nullptr; }
  void setCheckable(bool checkable);
  bool isOn() const { return isCheckable() && mState == on; }
  QPushButton* getTitleWidget() const { return mTitleWidget; }
  QGridLayout* grid() const { return mGrid; }
  QSpacerItem* titleSpacer() const { return mTitleSpacer; }
  QShortcut* accelerator() const { return mAccel; }
  // Enables or disables the box; a checkable box that is enabled and off
  // then disables its children.
  void setEnabled(bool enabled);

  QSize sizeHint() const override;

public slots:
  void setOn(bool on);

signals:
  void toggled();

protected:
  bool event(QEvent* event) override;
  void childEvent(QChildEvent* event) override;
  void changeEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private slots:
  void fixFocus();
  void setChildrenEnabled(bool enabled);
  void titlewidgetclicked();

private:
  void insertWid(QWidget* widget);
  void calculateFrame();
  void updateSpacer();
  void placeTitleWidget();
  void setTitleIcon();

  QString mTitle;
  int mAlignment = 0;
  int mLenVisible = 0;
  QShortcut* mAccel = nullptr;
  QSpacerItem* mTitleSpacer = nullptr;
  QPushButton* mTitleWidget = nullptr;
  QVBoxLayout* mOuter = nullptr;
  QGridLayout* mGrid = nullptr;
  int mNextRow = 0;
  int mNextCol = 0;
  bool mFlat = false;
  int mRows = 0;
  int mCols = 0;
  groupboxstate mState;
  Qt::Orientation mOrientation = Qt::Horizontal;
  int mInsideSpacing = 5;
  int mMargin = 11;
};

#endif

// PtMessageBox.h - the program's message box and its waiting note.
#ifndef FETCHORA_TOVIKQT_WIDGETS_PTMESSAGEBOX_H
#define FETCHORA_TOVIKQT_WIDGETS_PTMESSAGEBOX_H

#include <QDialog>
#include <QMessageBox>
#include <QString>

class PtCheckBox;
class QLabel;
class QPixmap;
class QPushButton;

// A modal box with an optional standard icon, a message, up to five buttons
// (a button exists when its text is not empty) and an optional check box.
// exec() answers the index of the button pressed, or the escape result on
// Escape or a close request. The static functions build, run and destroy
// one in a single call, with an arrow cursor while it runs. Main thread
// only.
class PtMessageBox : public QDialog {
  Q_OBJECT

public:
  // defaultButton 0 to 4 becomes the default button and takes the focus;
  // any other value chooses none.
  PtMessageBox(const QWidget* parent, QMessageBox::Icon icon, const QString& caption,
               const QString& text, const QString& button0, const QString& button1,
               const QString& button2, const QString& button3, const QString& button4,
               int escapeResult, const QString& checkBoxText, bool checkBoxChecked,
               int defaultButton);

  static int display(const QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                     const QString& text, const QString& button0, const QString& button1,
                     const QString& button2, const QString& button3, const QString& button4,
                     int escapeResult, int defaultButton);
  static int warning(const QWidget* parent, const QString& caption, const QString& text,
                     const QString& button0, const QString& button1, const QString& button2,
                     int escapeResult, int defaultButton);
  static int critical(const QWidget* parent, const QString& caption, const QString& text,
                      const QString& button0, const QString& button1, const QString& button2,
                      int escapeResult, int defaultButton);
  static int information(const QWidget* parent, const QString& caption, const QString& text,
                         const QString& button0, const QString& button1, const QString& button2,
                         int escapeResult, int defaultButton);
  // Both write the check box's final state back into checked; checkBoxText
  // must not be empty. No default button.
  static int dialogWithCB(const QWidget* parent, const QString& caption, const QString& text,
                          const QString& checkBoxText, bool& checked, QMessageBox::Icon icon,
                          const QString& button0, const QString& button1, const QString& button2,
                          const QString& button3, const QString& button4, int escapeResult);
  // OK, and Cancel when withCancel; Escape answers 1 either way.
  static int dialogWithCB(const QWidget* parent, const QString& caption, const QString& text,
                          const QString& checkBoxText, bool& checked, bool withCancel,
                          QMessageBox::Icon icon);

  PtCheckBox* checkBox() const { return mCheckBox; }

public slots:
  void reject() override;

private slots:
  void slotBtn0() { done(0); }
  void slotBtn1() { done(1); }
  void slotBtn2() { done(2); }
  void slotBtn3() { done(3); }
  void slotBtn4() { done(4); }

private:
  static int run(PtMessageBox& box);

  int mEscapeResult;
  PtCheckBox* mCheckBox = nullptr;
};

// A small modal notice: a line of text with an optional picture, an
// optional second line in small print and an optional Stop button. Its
// owner keeps it, calls reset() and the setters before each showing. The
// Stop button and Escape disable Stop and emit signalKeyEscape(); Stop stays
// disabled until reset(). Deleted when closed.
class PtNoteDialog : public QDialog {
  Q_OBJECT

public:
  PtNoteDialog(QWidget* parent, const QString& text);

  void setText(const QString& text);
  void setBottomText(const QString& text);
  void setPixmap(const QPixmap& pixmap);
  void showStopButton();
  void reset();

  QLabel* textLabel() const { return mTextLabel; }
  QLabel* pictureLabel() const { return mPictureLabel; }
  QLabel* bottomLabel() const { return mBottomLabel; }
  QPushButton* stopButton() const { return mStopButton; }

public slots:
  void slotKeyEscape();

signals:
  void signalKeyEscape();

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  void giveBackActivation();

  QLabel* mTextLabel;
  QLabel* mPictureLabel;
  QLabel* mBottomLabel;
  QPushButton* mStopButton;
};

#endif

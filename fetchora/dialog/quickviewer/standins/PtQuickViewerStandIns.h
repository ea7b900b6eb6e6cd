// PtQuickViewerStandIns.h - STAND-INs for the widget kit's note, progress dialogs and group box.
//
// STAND-IN until "Fetchora grid and widgets V" brings PtNoteDialog,
// PictureProgressDialog, PtProgressDialog and PtCustomGroupBox: the least the
// download dialog calls of each, over plain Qt widgets. They live in an
// inline namespace of their own so the real classes are never linked in
// their place.
#ifndef FETCHORA_DIALOG_QUICKVIEWER_STANDINS_PTQUICKVIEWERSTANDINS_H
#define FETCHORA_DIALOG_QUICKVIEWER_STANDINS_PTQUICKVIEWERSTANDINS_H

#include <QDialog>
#include <QGroupBox>
#include <QPixmap>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;

inline namespace PtQuickViewerStandIns {

// The modal wait note: a text, a bottom text and a Stop button; Escape or
// Stop emit signalKeyEscape.
class PtNoteDialog : public QDialog {
  Q_OBJECT

public:
  PtNoteDialog(QWidget* parent, const QString& text);
  void setText(const QString& text);
  QString text() const;
  void setBottomText(const QString& text);
  void reset();
  // True after hideExplicitly(); cleared by show().
  bool isExplicitlyHidden() const { return mExplicitlyHidden; }
  void hideExplicitly();

signals:
  void signalKeyEscape();

protected:
  void reject() override;
  void showEvent(QShowEvent* event) override;

private:
  QLabel* mText;
  QLabel* mBottom;
  bool mExplicitlyHidden = false;
};

// The copy progress dialog: the file being copied, its picture, the target
// folder, overall and per-file progress and a Cancel button.
class PictureProgressDialog : public QDialog {
  Q_OBJECT

public:
  PictureProgressDialog(QWidget* parent, const QString& caption, const QString& toText,
                        const QString& fileText, const QString& clientText);
  void setup(const QString& caption, const QString& toText, int totalSteps, const QString& fromText,
             const QString& deviceName);
  void setProgress(int step);
  int progress() const;
  int totalSteps() const;
  void setFileProgress(int percent);
  void setMedia(const QString& fileName, const QString& targetFolder, const QPixmap& picture);
  void setCurrentOpText(const QString& text, bool);
  void setToFilePathText(const QString& path);
  bool isCancelEnabled() const;
  void resetProgress();

signals:
  void canceled();

protected:
  void reject() override;

private:
  QLabel* mPicture;
  QLabel* mFile;
  QLabel* mFrom;
  QLabel* mTo;
  QLabel* mOp;
  QProgressBar* mOverall;
  QProgressBar* mFileBar;
  QPushButton* mCancel;
  QString mFileText;
};

// A plug-in's multi-step progress dialog.
class PtProgressDialog : public QDialog {
  Q_OBJECT

public:
  PtProgressDialog(QWidget* parent, const QString& first, const QString& second, int steps);
  void setProgress(int step);
  int progress() const;
  bool wasCancelled() const { return mCancelled; }

protected:
  void reject() override;

private:
  QProgressBar* mBar;
  bool mCancelled = false;
};

// A checkable group box with a summary line.
class PtCustomGroupBox : public QGroupBox {
  Q_OBJECT

public:
  PtCustomGroupBox(const QString& title, QWidget* parent, const char* name);
};

} // namespace PtQuickViewerStandIns

#endif

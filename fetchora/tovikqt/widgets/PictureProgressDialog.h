// PictureProgressDialog.h - the copy progress window, its bitmap bar and its preview box.
#ifndef FETCHORA_TOVIKQT_WIDGETS_PICTUREPROGRESSDIALOG_H
#define FETCHORA_TOVIKQT_WIDGETS_PICTUREPROGRESSDIALOG_H

#include <QColor>
#include <QDialog>
#include <QFrame>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

class AnimatedProgressWidget;
class QLabel;
class QPushButton;

// A progress bar painted from the track, fill and end bitmaps, 14 pixels
// high. Owners write the two members and call update(); the widget never
// changes them.
class CProgressWidget : public QWidget {
public:
  CProgressWidget(QWidget* parent, int width);

  int mTotalSteps = 1;
  int mProgress = 0;

protected:
  void paintEvent(QPaintEvent* event) override;
};

// A box that shows a picture centred, shrunk to fit but never enlarged;
// framed, with a white frame and a drop shadow, and 10 pixels larger each
// way.
class CImageDownloadPreview : public QFrame {
public:
  CImageDownloadPreview(QWidget* parent, int boxWidth, int boxHeight, bool framed);

  void setDimensions(int boxWidth, int boxHeight);
  void setPreviewImage(QImage& image);
  // Repaints at once when the value changes; what is drawn does not depend
  // on it.
  void setDownloadProgress(int value);

  const QImage& image() const { return mImage; }
  const QRect& imageRect() const { return mImageRect; }
  int downloadProgress() const { return mProgress; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void drawContents(QPainter* painter);

private:
  QImage mImage;
  int mProgress = 0;
  int mBoxWidth;
  int mBoxHeight;
  QRect mImageRect;
  QColor mBackground;
  bool mFramed;
};

// The modal window a copy shows: source device, target folder, "File %1 of
// %2", the overall percentage (also in the caption), a preview of the file
// being copied with its name, a per-file bar or an animation, and Stop
// (with Minimize when it has no parent). It never closes itself: Stop,
// Escape and a close request all disable Stop and emit canceled(). Main
// thread only.
class PictureProgressDialog : public QDialog {
  Q_OBJECT

public:
  // copyingText is not shown; widestOpText only sizes the status line.
  PictureProgressDialog(QWidget* parent, const QString& caption, const QString& messageText,
                        const QString& copyingText, const QString& widestOpText, bool withMinimize,
                        bool framedPreview);

  void setCaptionStr(const QString& caption);
  void setMessageText(const QString& text);
  void setFromMessageText(const QString& text);
  void setDeviceName(const QString& name);
  void setTotalSteps(int total);
  // n files are done.
  void setProgress(int n);
  void setMedia(const QString& fileName, const QString& targetPath, const QPixmap& thumbnail);
  void setCurrentOpText(const QString& op, bool determinate);
  void setFileProgress(int percent);
  void setToFilePathText(const QString& path);
  void stopFileProgressAnimation();
  void reset();

  QPushButton* stopButton() const { return mStopButton; }
  QPushButton* minimizeButton() const { return mMinimizeButton; }
  CProgressWidget* overallBar() const { return mOverallBar; }
  CProgressWidget* fileBar() const { return mFileBar; }
  AnimatedProgressWidget* fileAnimation() const { return mFileAnimation; }
  CImageDownloadPreview* preview() const { return mPreview; }
  QLabel* statusLabel() const { return mStatusLabel; }
  QLabel* percentLabel() const { return mPercentLabel; }
  QLabel* messageLabel() const { return mMessageLabel; }
  QLabel* pathLabel() const { return mPathLabel; }
  QLabel* fileNameLabel() const { return mFileNameLabel; }
  QLabel* fromLabel() const { return mFromLabel; }
  QLabel* deviceLabel() const { return mDeviceLabel; }

public slots:
  void slotProgressChanged(int n);
  void slotEscape();
  void slotCancelProgress();
  void slotMinimizeButtonCLicked();
  void reject() override;

signals:
  void canceled();

private:
  QImage mPreviewImage;
  bool mWithMinimize;
  QString mCurrentFileText;
  QString mSpecifier;

  QLabel* mFromLabel;
  QLabel* mDeviceLabel;
  QLabel* mMessageLabel;
  QLabel* mPathLabel;
  CProgressWidget* mOverallBar;
  QLabel* mPercentLabel;
  QLabel* mStatusLabel;
  CImageDownloadPreview* mPreview;
  CProgressWidget* mFileBar;
  AnimatedProgressWidget* mFileAnimation;
  QLabel* mFileNameLabel;
  QPushButton* mMinimizeButton = nullptr;
  QPushButton* mStopButton;
};

#endif

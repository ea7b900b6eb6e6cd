// PictureProgressDialog.cpp - the copy progress window, its bitmap bar and its preview box.
#include "fetchora/tovikqt/widgets/PictureProgressDialog.h"

#include "fetchora/ptplatform/gui/AppUtils.h"
#include "fetchora/ptplatform/gui/PtPixmaps.h"
#include "fetchora/ptplatform/gui/PtZString.h"
#include "fetchora/tovikqt/widgets/PtButtonUtil.h"
#include "fetchora/tovikqt/widgets/PtStateButton.h"
#include "fetchora/tovikqt/widgets/TovikQt.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Bitmap numbers handed to PtPixmaps::getPixmap; they have to match what the depot serves.
enum {
  kLoadThumbBitmap = 260,
  kShadowCorner = 335,
  kShadowH = 336,
  kShadowV = 337,
  kBarEmpty = 378,
  kBarEnd = 379,
  kBarFull = 380,
};

// Gives a null pixmap when there is no depot. The painting code tests each bitmap with isNull()
// and leaves out that piece, so the widgets still work without artwork.
QPixmap PictureProgressDialogBitmap(int id) {
  PtPixmaps* pixmaps = TovikQt::pixDepot();
  return pixmaps ? pixmaps->getPixmap(id) : QPixmap();
}

// n × 100 / total, or 0 for a total below 1.
int Percent(int n, int total) { return total > 0 ? n * 100 / total : 0; }

} // namespace

//===-- CProgressWidget --------------------------------------------------===//

CProgressWidget::CProgressWidget(QWidget* parent, int width) : QWidget(parent) {
  setObjectName(QStringLiteral("progress.widget"));
  setFixedSize(width, 14);
  // Qt does not erase the background for this widget, so paintEvent has to cover every pixel
  // itself; it does so by filling its buffer first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// Composes the bar off screen in the order track, fill, ends, then copies it to the widget in one
// step, so no half-drawn state is visible.
void CProgressWidget::paintEvent(QPaintEvent*) {
  const int w = width(), h = height();
  QPixmap buffer(w, h);
  const QWidget* ground = parentWidget() ? parentWidget() : this;
  buffer.fill(ground->palette().color(ground->backgroundRole()));
  {
    // The inner block ends this painter before the buffer is drawn onto the widget; a pixmap
    // should not be copied while a painter is still active on it.
    QPainter p(&buffer);
    const QPixmap empty = PictureProgressDialogBitmap(kBarEmpty);
    const QPixmap end = PictureProgressDialogBitmap(kBarEnd);
    const QPixmap full = PictureProgressDialogBitmap(kBarFull);
    if (!empty.isNull())
      p.drawTiledPixmap(QRect(1, 2, w - 2, empty.height()), empty, QPoint(0, 0));
    // A total of 0 would divide by zero below, so the bar then shows the bare track.
    if (mTotalSteps != 0 && !full.isNull()) {
      // The product is taken in 64 bits so that large counts do not overflow. At width 260, 3 of
      // 10 steps give 258 * 3 / 10 = 77 pixels, starting at x = 1.
      const long long fill = static_cast<long long>(w - 2) * mProgress / mTotalSteps;
      if (fill > 0)
        p.drawTiledPixmap(QRect(1, 2, static_cast<int>(fill), full.height()), full, QPoint(0, 0));
    }
    // Drawn last, at the outermost columns, so that the ends lie over track and fill.
    if (!end.isNull()) {
      p.drawPixmap(0, 2, end);
      p.drawPixmap(w - 1, 2, end);
    }
  }
  QPainter(this).drawPixmap(0, 0, buffer);
}

//===-- CImageDownloadPreview --------------------------------------------===//

CImageDownloadPreview::CImageDownloadPreview(QWidget* parent, int boxWidth, int boxHeight,
                                             bool framed)
    : QFrame(parent), mBoxWidth(boxWidth), mBoxHeight(boxHeight), mFramed(framed) {
  setObjectName(QStringLiteral("image_progress_preview"));
  const QWidget* ground = parent ? parent : this;
  // Read once here; the framed drawing keeps this colour even if the palette changes later.
  mBackground = ground->palette().color(ground->backgroundRole());
  setFrameShape(QFrame::NoFrame);
  // The unframed drawing paints only the picture and relies on this to clear what was there
  // before.
  setAutoFillBackground(true);
  setDimensions(boxWidth, boxHeight);
}

// A framed 96 x 75 box makes a widget of 106 x 85. The picture is scaled and centred in
// setPreviewImage from the sizes valid at that moment, so set the dimensions before the picture.
void CImageDownloadPreview::setDimensions(int boxWidth, int boxHeight) {
  mBoxWidth = boxWidth;
  mBoxHeight = boxHeight;
  if (mFramed)
    setFixedSize(boxWidth + 10, boxHeight + 10);
  else
    setFixedSize(boxWidth, boxHeight);
}

// Stores the picture and its place but does not repaint; the caller has to call update(). A 400 x
// 300 image in a 96 x 75 box becomes 96 x 72. Framed, its rectangle is 106 x 82 and sits at x = 0,
// y = (85 - 82) / 2 = 1. A null image has size 0 and passes through unscaled.
void CImageDownloadPreview::setPreviewImage(QImage& image) {
  if (image.width() > mBoxWidth || image.height() > mBoxHeight)
    mImage = image.scaled(mBoxWidth, mBoxHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  else
    mImage = image;
  mImageRect = mFramed ? QRect(0, 0, mImage.width() + 10, mImage.height() + 10)
                       : QRect(0, 0, mImage.width(), mImage.height());
  mImageRect.moveTo((width() - mImageRect.width()) / 2, (height() - mImageRect.height()) / 2);
  mProgress = 0;
}

void CImageDownloadPreview::setDownloadProgress(int value) {
  if (value == mProgress)
    return;
  mProgress = value;
  repaint();
}

void CImageDownloadPreview::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter p(this);
  drawContents(&p);
}

// Unframed, the picture goes straight to the widget. Framed, background, border, shadow and
// picture are layered in a buffer, and their order decides what covers what.
void CImageDownloadPreview::drawContents(QPainter* painter) {
  const QRect& r = mImageRect;
  if (!mFramed) {
    painter->setBackgroundMode(Qt::TransparentMode);
    painter->drawImage(r.topLeft(), mImage);
    return;
  }
  QPixmap buffer(size());
  buffer.fill(mBackground);
  {
    QPainter p(&buffer);
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine));
    p.setBrush(mBackground);
    // Stops 4 pixels short on the right and at the bottom, where the shadow strips go.
    p.drawRect(r.left(), r.top(), r.width() - 4, r.height() - 4);
    const QPixmap v = PictureProgressDialogBitmap(kShadowV), h = PictureProgressDialogBitmap(kShadowH), corner = PictureProgressDialogBitmap(kShadowCorner);
    // right() is the last column inside the rectangle, so right() - 3 starts the last four: for a
    // 106-pixel rectangle at 0 that is 102 to 105. The strip is stretched to the full height.
    if (!v.isNull())
      p.drawPixmap(QRect(r.right() - 3, r.top(), 4, r.height()), v);
    if (!h.isNull())
      p.drawPixmap(QRect(r.left(), r.bottom() - 3, r.width(), 4), h);
    // Comes after both strips because it covers the square where they overlap.
    if (!corner.isNull())
      p.drawPixmap(QRect(r.right() - 3, r.bottom() - 3, 4, 4), corner);
    // The offset of 3 leaves room for the border. Of the 10 extra pixels, 7 remain on the far side
    // for border and shadow.
    p.drawImage(r.left() + 3, r.top() + 3, mImage);
  }
  painter->drawPixmap(0, 0, buffer);
}

//===-- PictureProgressDialog --------------------------------------------===//

PictureProgressDialog::PictureProgressDialog(QWidget* parent, const QString& caption,
                                             const QString& messageText, const QString&,
                                             const QString& widestOpText, bool withMinimize,
                                             bool framedPreview)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint),
      mWithMinimize(withMinimize) {
  // Creates every child under one inner widget, then lays them out with the preview column on the
  // left and the text rows on the right, and fixes the window width at the end.
  setObjectName(QStringLiteral("picture progress Dialog"));
  setModal(true);
  // The two places are filled by slotProgressChanged; the constructor also uses the pattern to
  // measure the status line.
  mSpecifier = PtZString::getZString(
      QStringLiteral("$$$/PictureProgressDialog/StatusSpecifier=File %1 of %2"));

  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* inner = new QWidget(this);
  outer->addWidget(inner);

  mFromLabel = new QLabel(inner);
  mDeviceLabel = new QLabel(inner);
  QFont bold = QApplication::font();
  bold.setWeight(QFont::Bold);
  mDeviceLabel->setFont(bold);
  mMessageLabel = new QLabel(messageText, inner);
  mMessageLabel->setObjectName(QStringLiteral("pictureprogress.messglabel"));
  mMessageLabel->setToolTip(messageText);
  mPathLabel = new QLabel(inner);
  mPathLabel->setObjectName(QStringLiteral("pictureprogress.filepathlabel"));
  mPathLabel->setMaximumWidth(300);
  mOverallBar = new CProgressWidget(inner, 260);
  mPercentLabel = new QLabel(inner);
  // A fixed width keeps the row still as the text grows from one digit to three.
  mPercentLabel->setFixedWidth(30);
  mStatusLabel = new QLabel(inner);
  mPreview = new CImageDownloadPreview(inner, 96, 75, framedPreview);
  mFileBar = new CProgressWidget(inner, 100);
  // This bar counts in percent, so setFileProgress can store its argument directly. setTotalSteps
  // touches the overall bar only.
  mFileBar->mTotalSteps = 100;
  mFileBar->hide();
  // Takes turns with mFileBar: one is shown while the other is hidden. Both are 100 wide and
  // equally high, so the swap does not move the layout.
  mFileAnimation = new AnimatedProgressWidget(inner, "non-deterministic.progressbar");
  mFileAnimation->setFixedWidth(100);
  mFileAnimation->setFixedHeight(mFileBar->height());
  mFileNameLabel = new QLabel(inner);
  mFileNameLabel->setObjectName(QStringLiteral("pictureprogress.filenamelabel"));
  // Uses the preview's final width, border included, so the preview has to exist first.
  mFileNameLabel->setFixedWidth(mPreview->width());
  // Without this button mMinimizeButton stays null, which the layout code below and users of
  // minimizeButton() must allow for.
  if (withMinimize) {
    mMinimizeButton = new QPushButton(
        PtZString::getZString(QStringLiteral("$$$/PictureProgressDialog/Minimize=&Minimize")),
        inner);
    mMinimizeButton->setObjectName(QStringLiteral("pictureprogress.minimize"));
    PtButtonUtil::setBufferedMinWidth(mMinimizeButton, false);
    connect(mMinimizeButton, &QPushButton::clicked, this,
            &PictureProgressDialog::slotMinimizeButtonCLicked);
  }
  mStopButton = new QPushButton(PtZString::getStopString(), inner);
  mStopButton->setObjectName(QStringLiteral("stop acquire"));
  PtButtonUtil::setBufferedMinWidth(mStopButton, false);
  connect(mStopButton, &QPushButton::clicked, this, &PictureProgressDialog::slotCancelProgress);

  auto* main = new QVBoxLayout(inner);
  main->setContentsMargins(15, 15, 15, 15);
  main->setSpacing(5);
  auto* content = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(mPreview);
  left->addWidget(mFileBar);
  left->addWidget(mFileAnimation);
  left->addWidget(mFileNameLabel);
  content->addLayout(left);
  auto* right = new QVBoxLayout;
  right->setSpacing(5);
  auto* fromRow = new QHBoxLayout;
  // Stretch 1 against 99 gives nearly all spare width to the second label, so the two texts stay
  // side by side.
  fromRow->addWidget(mFromLabel, 1);
  fromRow->addWidget(mDeviceLabel, 99);
  right->addLayout(fromRow);
  auto* toRow = new QHBoxLayout;
  toRow->addWidget(mMessageLabel, 1, Qt::AlignLeft | Qt::AlignVCenter);
  toRow->addWidget(mPathLabel, 99, Qt::AlignLeft | Qt::AlignVCenter);
  right->addLayout(toRow);
  auto* barRow = new QHBoxLayout;
  barRow->addWidget(mOverallBar);
  barRow->addWidget(mPercentLabel);
  right->addLayout(barRow);
  right->addWidget(mStatusLabel);
  // Takes up the spare height, which keeps the text rows at the top beside the taller preview
  // column.
  right->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
  content->addLayout(right);
  main->addLayout(content);
  main->addItem(new QSpacerItem(0, 5, QSizePolicy::Fixed, QSizePolicy::Fixed));
  auto* buttons = new QHBoxLayout;
  buttons->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum));
  if (mMinimizeButton)
    buttons->addWidget(mMinimizeButton);
  buttons->addWidget(mStopButton);
  main->addLayout(buttons);

  // Sized once for the widest operation plus "File 9999 of 9999", so the line does not change
  // width while the text does. An empty widestOpText leaves the width to the layout.
  if (!widestOpText.isEmpty()) {
    const QFontMetrics metrics = mStatusLabel->fontMetrics();
    mStatusLabel->setFixedWidth(metrics.horizontalAdvance(widestOpText) +
                                metrics.horizontalAdvance(mSpecifier.arg(9999).arg(9999)));
  }

  setWindowTitle(caption);
  // Has to come last, since the hint depends on all children and their texts. Longer texts set
  // later cannot widen the window.
  setFixedWidth(sizeHint().width());
}

void PictureProgressDialog::setCaptionStr(const QString& caption) { setWindowTitle(caption); }

// Message and path share the width of the overall bar: a message 80 pixels wide leaves 260 - 80 =
// 180 for the path. Call this before setMedia or setToFilePathText, which shorten the path to the
// label's current width.
void PictureProgressDialog::setMessageText(const QString& text) {
  mMessageLabel->setText(text);
  mMessageLabel->setToolTip(text);
  mMessageLabel->setFixedWidth(mMessageLabel->fontMetrics().horizontalAdvance(text));
  mPathLabel->setFixedWidth(mOverallBar->width() - mMessageLabel->width());
}

void PictureProgressDialog::setFromMessageText(const QString& text) { mFromLabel->setText(text); }

void PictureProgressDialog::setDeviceName(const QString& name) { mDeviceLabel->setText(name); }

// Only stores the number. Set it before setProgress, which works out the percentage, status text
// and caption from it.
void PictureProgressDialog::setTotalSteps(int total) { mOverallBar->mTotalSteps = total; }

// With 3 of 8 files done the bar, label and caption stand at 37 percent, rounded down, and the
// status names file 4 of 8.
void PictureProgressDialog::setProgress(int n) {
  mOverallBar->mProgress = n;
  mOverallBar->update();
  // Also lowers the mark that setFileProgress compares with, so the first percentage of the next
  // file counts as a rise.
  mFileBar->mProgress = 0;
  slotProgressChanged(n);
  setWindowTitle(PtZString::getZString(
                     QStringLiteral("$$$/PicuteProgress/WindowsTitle=Copying - %1% Completed"))
                     .arg(Percent(n, mOverallBar->mTotalSteps)));
}

void PictureProgressDialog::slotProgressChanged(int n) {
  const int total = mOverallBar->mTotalSteps;
  if (n > total)
    return;
  // n files are done, so the current one is n + 1. When all are done there is no next file, and
  // the last text stays instead of reading "File 9 of 8".
  if (n != total)
    mCurrentFileText = mSpecifier.arg(n + 1).arg(total);
  const QString status =
      mCurrentFileText + QStringLiteral(": ") +
      PtZString::getZString(QStringLiteral("$$$/PicuteProgress/CopyingFile=Copying File..."));
  // arg() replaces %1 and leaves the trailing percent sign as it is.
  mPercentLabel->setText(QStringLiteral("%1%").arg(Percent(n, total)));
  if (n != total)
    mStatusLabel->setText(status);
}

void PictureProgressDialog::setMedia(const QString& fileName, const QString& targetPath,
                                     const QPixmap& thumbnail) {
  AppUtils::fitLabelTextWithToolTip(mFileNameLabel, fileName, Qt::AlignLeft, true);
  QString fitted;
  AppUtils::fitPath(targetPath, fitted, mPathLabel->fontMetrics(), mPathLabel->rect());
  mPathLabel->setText(fitted);
  mPathLabel->setToolTip(targetPath);
  // A thumbnail of width 0 means there is none, and the load bitmap is shown instead.
  const QPixmap picture = thumbnail.width() == 0 ? PictureProgressDialogBitmap(kLoadThumbBitmap) : thumbnail;
  // setPreviewImage takes a non-const reference, so it cannot be given the temporary that
  // toImage() returns.
  mPreviewImage = picture.toImage();
  mPreview->setPreviewImage(mPreviewImage);
  mPreview->update();
  // Nothing is known yet about this file's progress, so the animation runs until setCurrentOpText
  // asks for the bar.
  mFileBar->hide();
  mFileAnimation->show();
}

// Puts the file text from the last slotProgressChanged in front, so setProgress should have run
// before; otherwise the line starts with the colon.
void PictureProgressDialog::setCurrentOpText(const QString& op, bool determinate) {
  mStatusLabel->setText(mCurrentFileText + QStringLiteral(": ") + op);
  if (determinate) {
    mFileAnimation->hide();
    mFileBar->show();
  } else {
    mFileBar->hide();
    mFileAnimation->show();
  }
}

void PictureProgressDialog::setFileProgress(int percent) {
  const int old = mFileBar->mProgress;
  mFileBar->mProgress = percent;
  // Repaints on a rise only. A lower value is stored but stays unseen until something else
  // repaints the bar.
  if (percent > old)
    mFileBar->update();
}

void PictureProgressDialog::setToFilePathText(const QString& path) {
  QString fitted;
  AppUtils::fitPath(path, fitted, mPathLabel->fontMetrics(), mPathLabel->rect());
  mPathLabel->setText(fitted);
}

void PictureProgressDialog::stopFileProgressAnimation() {
  // isVisible() is also false while the dialog itself is hidden, so the animation is not stopped
  // then.
  if (mFileAnimation && mFileAnimation->isVisible())
    mFileAnimation->stopAnimation();
}

void PictureProgressDialog::reset() {
  mOverallBar->mProgress = 0;
  // Undoes slotCancelProgress, which leaves Stop disabled; a dialog used again needs this call
  // first.
  mStopButton->setEnabled(true);
  mMessageLabel->clear();
  mFileNameLabel->clear();
  mPathLabel->clear();
  // A named empty image, because setPreviewImage takes a non-const reference.
  QImage none;
  mPreview->setPreviewImage(none);
}

// Disables Stop before the signal, so directly connected receivers already find it off. Escape and
// close requests do not go through the button and can emit canceled() again.
void PictureProgressDialog::slotCancelProgress() {
  mStopButton->setEnabled(false);
  emit canceled();
}

void PictureProgressDialog::slotEscape() { slotCancelProgress(); }

// QDialog calls this for Escape and for a close request. The base version is left out on purpose
// of keeping the window open: whoever receives canceled() has to end the dialog.
void PictureProgressDialog::reject() { slotCancelProgress(); }

void PictureProgressDialog::slotMinimizeButtonCLicked() { showMinimized(); }

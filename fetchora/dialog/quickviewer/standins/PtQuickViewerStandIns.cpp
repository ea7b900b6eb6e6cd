// PtQuickViewerStandIns.cpp - STAND-IN note, progress dialogs and group box over plain Qt widgets.
#include "fetchora/dialog/quickviewer/standins/PtQuickViewerStandIns.h"

#include "fetchora/ptplatform/gui/PtZString.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

inline namespace PtQuickViewerStandIns {

PtNoteDialog::PtNoteDialog(QWidget* parent, const QString& text) : QDialog(parent) {
  setObjectName(QStringLiteral("note_dialog"));
  setModal(false);
  auto* column = new QVBoxLayout(this);
  mText = new QLabel(text, this);
  mBottom = new QLabel(this);
  auto* stop = new QPushButton(PtZString::getStopString(), this);
  column->addWidget(mText);
  column->addWidget(mBottom);
  column->addWidget(stop, 0, Qt::AlignRight);
  connect(stop, &QPushButton::clicked, this, &PtNoteDialog::signalKeyEscape);
}

void PtNoteDialog::setText(const QString& text) { mText->setText(text); }
QString PtNoteDialog::text() const { return mText->text(); }
void PtNoteDialog::setBottomText(const QString& text) { mBottom->setText(text); }
void PtNoteDialog::reset() { mBottom->clear(); }

void PtNoteDialog::hideExplicitly() {
  mExplicitlyHidden = true;
  hide();
}

void PtNoteDialog::reject() { emit signalKeyEscape(); }

void PtNoteDialog::showEvent(QShowEvent* event) {
  mExplicitlyHidden = false;
  QDialog::showEvent(event);
}

PictureProgressDialog::PictureProgressDialog(QWidget* parent, const QString& caption,
                                             const QString& toText, const QString& fileText,
                                             const QString& clientText)
    : QDialog(parent), mFileText(fileText) {
  setObjectName(QStringLiteral("picture_progress_dialog"));
  setWindowTitle(caption);
  setModal(true);
  auto* column = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  mPicture = new QLabel(this);
  mPicture->setFixedSize(96, 72);
  mPicture->setAlignment(Qt::AlignCenter);
  auto* texts = new QVBoxLayout;
  mFile = new QLabel(this);
  mFrom = new QLabel(this);
  mTo = new QLabel(toText, this);
  mOp = new QLabel(clientText, this);
  for (QLabel* l : {mFile, mFrom, mTo, mOp})
    texts->addWidget(l);
  row->addWidget(mPicture);
  row->addLayout(texts, 1);
  column->addLayout(row);
  mFileBar = new QProgressBar(this);
  mFileBar->setRange(0, 100);
  mOverall = new QProgressBar(this);
  column->addWidget(mFileBar);
  column->addWidget(mOverall);
  mCancel = new QPushButton(PtZString::getCancelString(), this);
  column->addWidget(mCancel, 0, Qt::AlignRight);
  connect(mCancel, &QPushButton::clicked, this, [this] {
    mCancel->setEnabled(false);
    emit canceled();
  });
  setMinimumWidth(420);
}

void PictureProgressDialog::setup(const QString& caption, const QString& toText, int totalSteps,
                                  const QString& fromText, const QString& deviceName) {
  setWindowTitle(caption);
  mTo->setText(toText);
  mFrom->setText(fromText + QLatin1Char(' ') + deviceName);
  mOverall->setRange(0, totalSteps > 0 ? totalSteps : 1);
  mOverall->setValue(0);
  mCancel->setEnabled(true);
}

void PictureProgressDialog::setProgress(int step) { mOverall->setValue(step); }
int PictureProgressDialog::progress() const { return mOverall->value(); }
int PictureProgressDialog::totalSteps() const { return mOverall->maximum(); }
void PictureProgressDialog::setFileProgress(int percent) { mFileBar->setValue(percent); }

void PictureProgressDialog::setMedia(const QString& fileName, const QString& targetFolder,
                                     const QPixmap& picture) {
  mFile->setText(mFileText + QLatin1Char(' ') + fileName);
  mTo->setText(targetFolder);
  mPicture->setPixmap(picture.isNull() ? QPixmap()
                                       : picture.scaled(mPicture->size(), Qt::KeepAspectRatio));
}

void PictureProgressDialog::setCurrentOpText(const QString& text, bool) { mOp->setText(text); }
void PictureProgressDialog::setToFilePathText(const QString& path) { mTo->setText(path); }
bool PictureProgressDialog::isCancelEnabled() const { return mCancel->isEnabled(); }

void PictureProgressDialog::resetProgress() {
  mOverall->setValue(0);
  mFileBar->setValue(0);
  mCancel->setEnabled(true);
}

void PictureProgressDialog::reject() {
  if (mCancel->isEnabled()) {
    mCancel->setEnabled(false);
    emit canceled();
  }
}

PtProgressDialog::PtProgressDialog(QWidget* parent, const QString& first, const QString& second,
                                   int steps)
    : QDialog(parent) {
  setObjectName(QStringLiteral("plugin_progress_dialog"));
  setWindowTitle(first);
  auto* column = new QVBoxLayout(this);
  column->addWidget(new QLabel(second, this));
  mBar = new QProgressBar(this);
  mBar->setRange(0, steps > 0 ? steps : 1);
  column->addWidget(mBar);
  auto* cancel = new QPushButton(PtZString::getCancelString(), this);
  column->addWidget(cancel, 0, Qt::AlignRight);
  connect(cancel, &QPushButton::clicked, this, [this] { mCancelled = true; });
}

void PtProgressDialog::setProgress(int step) { mBar->setValue(step); }
int PtProgressDialog::progress() const { return mBar->value(); }
void PtProgressDialog::reject() { mCancelled = true; }

PtCustomGroupBox::PtCustomGroupBox(const QString& title, QWidget* parent, const char* name)
    : QGroupBox(title, parent) {
  setObjectName(QString::fromLatin1(name));
  setCheckable(true);
}

} // namespace PtQuickViewerStandIns

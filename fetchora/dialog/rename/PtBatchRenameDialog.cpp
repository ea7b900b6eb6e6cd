// PtBatchRenameDialog.cpp - the "Advanced Rename" dialog.
#include "fetchora/dialog/rename/PtBatchRenameDialog.h"

#include "fetchora/engine/PtPreviewMediaInfo.h"
#include "fetchora/dialog/rename/PtBatchRenameHost.h"
#include "fetchora/dialog/rename/PtNewFileName.h"
#include "fetchora/ptplatform/gui/AppUtils.h"
#include "fetchora/ptplatform/gui/PtZString.h"
#include "fetchora/shell/IPtController.h"
#include "fetchora/shellbase/PtModelMediaIdList.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

// Builds a modal dialog that edits a rename rule set in place and shows what the first listed item
// would be called. The rule list is created first, because the option and preview boxes and
// finally the dialog take their widths from it. Later the preview changes in two ways: the rule
// list signals a pair of names, or a compatibility box is toggled and the dialog works out the new
// name itself. Both ways end in setCurrentAndNewFilenames. The rule set, the id list and the model
// are held by plain pointer, so they must outlive the dialog.
QString BatchRenameDialogZ(const char* key) { return PtZString::getZString(QString::fromLatin1(key)); }

QLabel* Bold(QWidget* parent) {
  auto* label = new QLabel(parent);
  QFont f = label->font();
  f.setWeight(QFont::Bold);
  label->setFont(f);
  return label;
}

constexpr int kMargin = 10;

} // namespace

// The widgets have to exist before fixupDialogSizes, which reads their widths. With
// WA_DeleteOnClose the dialog must be created with new, and the caller must not use the pointer
// once it has closed.
PtBatchRenameDialog::PtBatchRenameDialog(QWidget* parent, PtBatchRenameData& data,
                                         PtModelMediaIdList& mediaIds, int fileCount,
                                         IPtModel* previewModel)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      mBatchRenameData(&data), mMediaIdList(&mediaIds), mModel(previewModel), mFileCount(fileCount) {
  setModal(true);
  setAttribute(Qt::WA_DeleteOnClose);
  createAndLayoutWidgets();
  fixupDialogSizes();
  setWindowTitle(BatchRenameDialogZ("$$$/PtBatchRenameDialog/BatchRenameTitle=Fetchora - Advanced Rename"));
}

void PtBatchRenameDialog::createAndLayoutWidgets() {
  auto* main = new QHBoxLayout(this);
  main->setContentsMargins(10, 10, 10, 10);
  main->setSpacing(10);

  auto* left = new QWidget(this);
  auto* leftColumn = new QVBoxLayout(left);
  leftColumn->setContentsMargins(0, 0, 0, 0);
  leftColumn->setSpacing(10);
  // Has to precede createPreviewGB, which asks the rule list for the first new name.
  mNewFilenamesGB = new PtNewFilenamesGroupBox(*mBatchRenameData, left, this);
  connect(mNewFilenamesGB, &PtNewFilenamesGroupBox::signalPreviewData, this,
          &PtBatchRenameDialog::slotModifyPreviewData);
  // Written directly because the box is checked before its toggled signal is connected, so the
  // slot does not do it. It comes before createPreviewGB so that the first previewed name already
  // reflects the flag.
  mBatchRenameData->macCompatible = true; // as the disabled, checked box shows
  leftColumn->addWidget(mNewFilenamesGB);
  leftColumn->addWidget(createCompatibilityOptionsGB(left));
  leftColumn->addWidget(createPreviewGB(left));
  leftColumn->addStretch(1);

  auto* right = new QWidget(this);
  auto* rightColumn = new QVBoxLayout(right);
  rightColumn->setContentsMargins(0, 0, 0, 0);
  rightColumn->setSpacing(10);
  mOkButton = new QPushButton(BatchRenameDialogZ("$$$/PtBatchRenameDialog/OkPB=OK"), right);
  mCancelButton = new QPushButton(BatchRenameDialogZ("$$$/PtBatchRenameDialog/CancelPB=Cancel"), right);
  mOkButton->setDefault(true);
  connect(mOkButton, &QPushButton::clicked, this, &PtBatchRenameDialog::accept);
  connect(mCancelButton, &QPushButton::clicked, this, &PtBatchRenameDialog::reject);
  const QFontMetrics metrics(mOkButton->font());
  // Both buttons share the width of the longer caption plus 40, but at least 80. Captions 20 and
  // 45 wide give 85; captions 15 and 35 wide give 75, which is raised to 80.
  const int width = std::max(80, std::max(metrics.horizontalAdvance(mOkButton->text()),
                                          metrics.horizontalAdvance(mCancelButton->text())) +
                                     40);
  for (QPushButton* b : {mOkButton, mCancelButton})
    b->setFixedSize(width, 32);
  rightColumn->addWidget(mOkButton);
  rightColumn->addWidget(mCancelButton);
  rightColumn->addStretch(1);

  main->addWidget(left);
  main->addWidget(right);
  main->addStretch(1);
}

void PtBatchRenameDialog::fixupDialogSizes() {
  // The 30 is the layout's left margin, the gap between the columns and the right margin, 10 each.
  // A rule list of 600 and buttons of 85 make a dialog 715 wide. It must change along with the
  // values in createAndLayoutWidgets.
  setFixedWidth(mNewFilenamesGB->width() + mOkButton->width() + 30);
}

// Returns null without a model or with an empty id list. Otherwise the caller owns one reference
// and must give it back with DecrRefCount, as both callers here do. The cast is unchecked, so the
// model has to hand out PtPreviewMediaInfo objects.
PtPreviewMediaInfo* PtBatchRenameDialog::previewItem() const {
  if (!mModel || mMediaIdList->empty())
    return nullptr;
  return static_cast<PtPreviewMediaInfo*>(mModel->getModelMediaInfoPtr((*mMediaIdList)[0]));
}

QGroupBox* PtBatchRenameDialog::createCompatibilityOptionsGB(QWidget* parent) {
  mOptionsGB = new QGroupBox(BatchRenameDialogZ("$$$/PtBatchRenameDialog/OptionsGB=Options"), parent);
  mOptionsGB->setFixedWidth(mNewFilenamesGB->width());
  auto* column = new QVBoxLayout(mOptionsGB);
  column->setSpacing(5);
  column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  auto* row = new QWidget(mOptionsGB);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(0);
  mCompatibilityLabel =
      new QLabel(BatchRenameDialogZ("$$$/PtBatchRenameDialog/CompatibilityHeading=Compatibility:  "), row);
  mCompatibilityLabel->setFixedWidth(
      mCompatibilityLabel->fontMetrics().horizontalAdvance(mCompatibilityLabel->text()));
  mWindowsCB = new QCheckBox(BatchRenameDialogZ("$$$/PtBatchRenameDialog/CompatibilityWindows=Windows"), row);
  mMacOSCB = new QCheckBox(BatchRenameDialogZ("$$$/PtBatchRenameDialog/CompatibilityMacOS=Mac OS"), row);
  mUnixCB = new QCheckBox(BatchRenameDialogZ("$$$/PtBatchRenameDialog/CompatibilityUnix=Unix"), row);
  // The boxes take their state from the rule set before any signal is connected. Otherwise the
  // first toggle would run the slot, which copies all three boxes back and would overwrite
  // unixCompatible with the still unchecked Unix box.
  mWindowsCB->setChecked(mBatchRenameData->windowsCompatible);
  mUnixCB->setChecked(mBatchRenameData->unixCompatible);
  mMacOSCB->setChecked(true);
  mMacOSCB->setEnabled(false);
  line->addWidget(mCompatibilityLabel);
  line->addWidget(mWindowsCB);
  line->addStretch(1);
  line->addWidget(mMacOSCB);
  line->addStretch(1);
  line->addWidget(mUnixCB);
  line->addStretch(1);
  column->addWidget(row);
  // Connected last also because the slot writes to the preview labels, which are null until
  // createPreviewGB has run.
  for (QCheckBox* box : {mWindowsCB, mMacOSCB, mUnixCB})
    connect(box, &QCheckBox::toggled, this, &PtBatchRenameDialog::slotCompatibilityCheckboxChanged);
  return mOptionsGB;
}

QGroupBox* PtBatchRenameDialog::createPreviewGB(QWidget* parent) {
  mPreviewGB = new QGroupBox(BatchRenameDialogZ("$$$/PtBatchRenameDialog/PreviewGB=Preview"), parent);
  mPreviewGB->setFixedWidth(mNewFilenamesGB->width());
  auto* column = new QVBoxLayout(mPreviewGB);
  column->setSpacing(5);
  column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);

  auto* first = new QWidget(mPreviewGB);
  auto* firstLine = new QHBoxLayout(first);
  firstLine->setContentsMargins(0, 0, 0, 0);
  firstLine->setSpacing(5);
  mCurrentFilenameCaption = new QLabel(
      BatchRenameDialogZ("$$$/PtBatchRenameDialog/CurrentFilenameNamePlaceholder=Current filename:"), first);
  const int w1 =
      mCurrentFilenameCaption->fontMetrics().horizontalAdvance(mCurrentFilenameCaption->text());
  mCurrentFilenameCaption->setFixedWidth(w1);
  mCurrentFilenameLabel = Bold(first);
  // Leaves the name what remains of the row after both margins, the caption and the 5 pixel gap.
  // In a box 600 wide with a caption of 110 that is 600 - 20 - 110 - 5 = 465.
  mCurrentFilenameLabel->setMaximumWidth(mPreviewGB->width() - 2 * kMargin - w1 - 5);
  firstLine->addWidget(mCurrentFilenameCaption);
  firstLine->addWidget(mCurrentFilenameLabel);
  firstLine->addStretch(1);

  auto* second = new QWidget(mPreviewGB);
  auto* secondLine = new QHBoxLayout(second);
  secondLine->setContentsMargins(0, 0, 0, 0);
  mNewFilenameCaption =
      new QLabel(BatchRenameDialogZ("$$$/PtBatchRenameDialog/NewFilenamesplaceholder=New filename:"), second);
  const int w2 = mNewFilenameCaption->fontMetrics().horizontalAdvance(mNewFilenameCaption->text());
  mNewFilenameCaption->setFixedWidth(w2);
  // Widens the gap by the difference of the captions, so that both names start in the same column
  // when the first caption is the wider one. With captions of 110 and 90, the names start at 110 +
  // 5 and 90 + 25, both 115.
  secondLine->setSpacing(std::abs(w1 - w2) + 5);
  mNewFilenameLabel = Bold(second);
  secondLine->addWidget(mNewFilenameCaption);
  secondLine->addWidget(mNewFilenameLabel);
  secondLine->addStretch(1);

  auto* third = new QWidget(mPreviewGB);
  auto* thirdLine = new QHBoxLayout(third);
  thirdLine->setContentsMargins(0, 0, 0, 0);
  thirdLine->setSpacing(0);
  mFileCountLabel = new QLabel(QString::number(mFileCount) +
                                   BatchRenameDialogZ("$$$/PtBatchRenameDialog/FilenameCurrentPlaceholder= file(s) "
                                     "will be renamed at the target place while "
                                     "importing"),
                               third);
  const int countWidth = mFileCountLabel->fontMetrics().horizontalAdvance(mFileCountLabel->text());
  mFileCountLabel->setFixedWidth(countWidth);
  // Indents the text by a quarter of the free space: 580 usable and 380 of text give 50. The lower
  // bound of 0 covers a translated text wider than the box.
  thirdLine->addSpacing(std::max(0, (mPreviewGB->width() - 2 * kMargin - countWidth) / 4));
  thirdLine->addWidget(mFileCountLabel);
  thirdLine->addStretch(1);

  column->addWidget(first);
  column->addWidget(second);
  column->addWidget(third);

  // The host learns the id before the first name is asked for. There may be no host, and then the
  // dialog still previews through its own model.
  if (!mMediaIdList->empty())
    if (PtBatchRenameHost* host = PtBatchRenameHost::current())
      host->setBatchRenamePreviewId((*mMediaIdList)[0]);
  // Gives the two name labels their first text, so it has to follow their creation. Without a
  // preview item they stay empty.
  if (PtPreviewMediaInfo* item = previewItem()) {
    setCurrentAndNewFilenames(item->getCurrentFileName(), mNewFilenamesGB->getNewFileName(item));
    item->DecrRefCount();
  }
  return mPreviewGB;
}

// Both names are cleaned before display, and the new one before it is measured, so the width test
// applies to the text really shown. Only the new name is shortened here; the current one is just
// capped by its label's maximum width.
void PtBatchRenameDialog::setCurrentAndNewFilenames(const QString& current, const QString& wanted) {
  const QString next = AppUtils::withStrayBytesReplaced(wanted);
  mCurrentFilenameLabel->setText(AppUtils::withStrayBytesReplaced(current));
  const int w1 =
      mCurrentFilenameCaption->fontMetrics().horizontalAdvance(mCurrentFilenameCaption->text());
  const int w2 = mNewFilenameCaption->fontMetrics().horizontalAdvance(mNewFilenameCaption->text());
  // Mirrors the layout of the second row in createPreviewGB. With 580 usable and captions of 110
  // and 90, 580 - 90 - 25 = 465 remains.
  const int room = mPreviewGB->width() - 2 * kMargin - w2 - (std::abs(w1 - w2) + 5);
  const QFontMetrics metrics(mNewFilenameLabel->font());
  // Cleared first, so that a name that fits does not keep the tooltip of an earlier, longer one.
  mNewFilenameLabel->setToolTip(QString());
  if (metrics.horizontalAdvance(next) > room) {
    mNewFilenameLabel->setText(AppUtils::ellipsizeString(room, 0, metrics, next));
    mNewFilenameLabel->setToolTip(next);
  } else {
    mNewFilenameLabel->setText(next);
  }
}

void PtBatchRenameDialog::slotModifyPreviewData(const QString& currentName,
                                                const QString& newName) {
  setCurrentAndNewFilenames(currentName, newName);
}

// Any toggle copies all three boxes. The flags must be stored before the name is computed, since
// getNewFileName receives the rule set and not the boxes.
void PtBatchRenameDialog::slotCompatibilityCheckboxChanged() {
  mBatchRenameData->windowsCompatible = mWindowsCB->isChecked();
  mBatchRenameData->macCompatible = mMacOSCB->isChecked();
  mBatchRenameData->unixCompatible = mUnixCB->isChecked();
  if (PtPreviewMediaInfo* item = previewItem()) {
    setCurrentAndNewFilenames(item->getCurrentFileName(),
                              PtNewFilenamesGroupBox::getNewFileName(*mBatchRenameData, item, 0));
    item->DecrRefCount();
  }
}

// The signal goes out before the base call, so its handlers run while the dialog is still open and
// before exec() returns.
void PtBatchRenameDialog::accept() {
  emit signalOkClicked();
  QDialog::accept();
}

// Qt also comes here for Escape and for the window's close button, so signalCancelClicked covers
// those as well.
void PtBatchRenameDialog::reject() {
  emit signalCancelClicked();
  QDialog::reject();
}

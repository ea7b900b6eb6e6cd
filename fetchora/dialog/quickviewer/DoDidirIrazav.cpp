// DoDidirIrazav.cpp - the download dialog: construction, modes, device choice, status, download and
// rotation.
#include "fetchora/dialog/quickviewer/DoDidirIrazav.h"

#include "fetchora/dialog/PtDialogWidgets.h"
#include "fetchora/dialog/PtPreviewMediaInfo.h"
#include "fetchora/dialog/PtPreviewModel.h"
#include "fetchora/dialog/quickviewer/CProgressHandler.h"
#include "fetchora/dialog/quickviewer/QuickViewerRules.h"
#include "fetchora/engine/PtImageThumbnailThread.h"
#include "fetchora/ptplatform/gui/AppUtils.h"
#include "fetchora/ptplatform/gui/PtPixmap.h"
#include "fetchora/ptplatform/gui/PtZString.h"
#include "fetchora/ptplatform/public/includes/FileUtils.h"
#include "fetchora/shell/IPtController.h"
#include "fetchora/tovikqt/widgets/PictureProgressDialog.h"
#include "fetchora/tovikqt/widgets/PtCustomGroupBox.h"
#include "fetchora/tovikqt/widgets/PtMessageBox.h"
#include "fetchora/tovikqt/widgets/PtSlider.h"
#include "fetchora/tovikqt/widgets/PtToolButton.h"
#include "fetchora/widgets/PtSelection.h"
#include "fetchora/widgets/PtVScrollQXFGridView.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {

QString Z(const char* key) { return PtZString::getZString(QString::fromLatin1(key)); }

const char* const kNoneDetected = "$$$/DoDidirIrazav/NoneDetected=<None Detected>";
const char* const kSelectADevice = "$$$/DoDidirIrazav/SelectADevice=-- Select a Device --";
const char* const kRefresh = "$$$/DoDidirIrazav/Refresh=< Refresh List >";

} // namespace

QDialog* DoDidirIrazav::create(const PtDownloadDialogArgs& args, bool& notShown) {
  auto* dialog = new DoDidirIrazav(args, notShown);
  return dialog;
}

DoDidirIrazav::DoDidirIrazav(const PtDownloadDialogArgs& args, bool& notShown, bool startWorker)
    : QDialog(args.parent, args.ownerHandle
                               ? Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                     Qt::WindowCloseButtonHint
                               : Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                     Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      mController(args.controller), mParentHandle(args.ownerHandle), mParentWidget(args.parent) {
  notShown = false;
  setObjectName(QStringLiteral("quick_viewer"));
  PtBatchRenameHost::setCurrent(this);
  setSizeGripEnabled(true);

  // Launch keys. The device identifier is cleaned before anything uses it.
  mDevType = args.devType;
  mPriDevId = QuickViewerRules::cleanLaunchDeviceId(args.devType, args.priDevId);
  mSecDevId = args.secDevId;
  mDateFolderPref = args.dateTimeFolderPref;
  QApplication::setEffectEnabled(Qt::UI_AnimateCombo, false);
  mDriveLetter = mPriDevId.size() <= 2 && mPriDevId.contains(QLatin1Char(':'));
  mLaunchDeviceId = mPriDevId;
  mHostWindow = mParentHandle;
  mHostWidget = mParentWidget;
  mHostWidgetHasWindow = mParentWidget && mParentWidget->internalWinId() != 0;

  mLoadingNote = new PtNoteDialog(
      this, Z("$$$/DoDidirIrazav/LoadingDeviceList=Loading device list... Please wait."));
  // The dialog keeps its note for its whole life.
  mLoadingNote->setAttribute(Qt::WA_DeleteOnClose, false);

  // A private folder for the device's previews, removed on close.
  createTempImportDir();
  mTempImportFolder = mTempImportDir;

  if (startWorker) {
    mWorker = new PtImageThumbnailThread(this, mController);
    mWorker->begin();
  } else {
    mOwnModel = std::make_unique<PtPreviewModel>();
  }

  constructUI(true);
  if (mWorker)
    mWorkerReady.wait();
  mClientAppName = mAppName;
  mRotateAvailable = true;

  mProgressDialog =
      new PictureProgressDialog(mParentWidget ? nullptr : this, QString(),
                                Z("$$$/DoDidirIrazav/CopyingFilesToMessage=Copying Files To:"),
                                Z("$$$/DoDidirIrazav/CopyingFile=Copying File"), mNamingText,
                                mParentWidget != nullptr, false);
  mProgressDialog->setObjectName(QStringLiteral("picture_progress_dialog"));
  connect(mProgressDialog, &PictureProgressDialog::canceled, this,
          &DoDidirIrazav::slotAcquireCanceled);
  mProgressHandler = new CProgressHandler(this);

  constructUI(false);
  mCustomGroup->hide(); // the folder sink names no form of its own

  // Caption and the sink's options.
  setWindowTitle((mClientAppName.isEmpty() ? AppUtils::getAppName() : mClientAppName) +
                 Z("$$$/DoDidirIrazav/Fetchora= - Fetchora"));
  // The sink's own caption and Get Photos text, when it has them.
  QString sinkText;
  if (sinkString(0, sinkText))
    setWindowTitle(sinkText);
  if (sinkString(1, sinkText))
    mGetPhotoButton->setText(sinkText);
  if (mWorker) {
    mHelpAvailable = mCapability1;
    mSmallScreenRestriction = mCapability64;
  }
  // The sink's advanced capabilities, when it offers them: bit 0 clear
  // leaves out the filter bar.
  uint32_t advancedFlags = 0;
  ISinkAdvancedCapabilities* advanced = mWorker ? mWorker->sinkAdvancedCapabilities() : nullptr;
  if (advanced && advanced->GetFlags(&advancedFlags) == kQuixOk && !(advancedFlags & 0x01)) {
    mFiltersOffered = false;
    mFiltersWidget->hide();
    for (PtToolButton* b : {mImageFilter, mVideoFilter, mAudioFilter, mDuplicateFilter})
      b->blockSignals(true);
    mAudioFilter->setChecked(true);
    mDuplicateFilter->setChecked(true);
    mFilterMask = 15;
  }
  mRenameSeparator->setVisible(mSequenceNumbersOffered || !mWorker);
  mSequenceEdit->setVisible(mSequenceNumbersOffered || !mWorker);
  mThumbSlider->setValue(71);
  slotThumbSliderChange(71);
  appWndHnd.setForDialog(windowTitle(), mClientAppName);

  // Another application may take the device.
  ISinkManager* sinkManager = mWorker ? mWorker->sinkManager() : nullptr;
  if (!args.force && sinkManager) {
    bool elsewhere = false;
    int32_t target = 0;
    if (sinkManager->GetDeviceHandler(&elsewhere, &target) == kQuixOk && elsewhere) {
      const QString descriptor = QuickViewerRules::handOffDescriptor(mDevType, mPriDevId);
      uint16_t text[255] = {};
      QuixCopyText(text, 255, reinterpret_cast<const uint16_t*>(descriptor.utf16()));
      sinkManager->HandOffDevice(target, 0, text);
      notShown = true;
      return;
    }
  }
  // A scanner is never handled here.
  if (!args.force && mDevType.compare(QLatin1String("scanner"), Qt::CaseInsensitive) == 0) {
    notShown = true;
    return;
  }

  if (!mHelpAvailable)
    mHelpButton->hide();
  mGrid->setThumbnailDisplayFlags(0x34880, true);

  // The sink's stored choices: the target folder for an empty launch
  // folder, the date-folder flag and, when asked, the device identifier.
  QString storedTarget;
  if (readSinkPreferences()) {
    QuixTerminate(mPrefs.targetFolder);
    QuixTerminate(mPrefs.deviceId);
    storedTarget = QString::fromUtf16(reinterpret_cast<const char16_t*>(mPrefs.targetFolder));
    mDateFolderPref = mPrefs.dateFolder != 0;
    if (mPriDevId.isEmpty() && args.readPrefForDeviceId) {
      mPriDevId = QuickViewerRules::cleanLaunchDeviceId(
          mDevType, QString::fromUtf16(reinterpret_cast<const char16_t*>(mPrefs.deviceId)));
      mLaunchDeviceId = mPriDevId;
    }
  }

  // The download folder.
  mTargetDir = QuickViewerRules::resolveTargetFolder(args.targetDir, storedTarget,
                                                     AppUtils::getMyPicturesPath());
  if (mDateFolderPref)
    mEffectiveTargetDir = QDir::cleanPath(
        mTargetDir + QLatin1Char('/') +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-hhmm-ss")));
  else
    mEffectiveTargetDir = mTargetDir;
  mSubFolderPresetCombo->setCurrentIndex(mDateFolderPref ? 2 : 0);
  slotSubFolderPresetSelected(mSubFolderPresetCombo->currentIndex());

  connect(this, &DoDidirIrazav::signalTargetDirectorySelected, mSavePathLabel, &QLabel::setText);
  QTimer::singleShot(0, this, &DoDidirIrazav::slotInit);
  setClearGridState();
  connect(this, &DoDidirIrazav::signalQXFArrangementChanged, this,
          &DoDidirIrazav::slotQXFArrangementChanged);
  mGetPhotoButton->setDefault(true);
  mMetadataGroup->setOn(true);
  mCustomGroup->setOn(true);
  mAutoIngest->hide();
  mImportSettingsButton->hide();
  mDownloadNowButton->hide();
  mAdvancedButton->hide();
  switchToMode(eQuickViewerAdvanced, true);
}

DoDidirIrazav::~DoDidirIrazav() {
  if (mLoadingNote)
    mLoadingNote->hide();
  deleteTempDirTree();
  mStopLoading.store(1);
  if (mWorker) {
    mWorker->startOperation(eQuixOpShutdown);
    closeLink();
    mWorker->join();
    delete mWorker;
    mWorker = nullptr;
  } else {
    closeLink();
  }
  // The grid asks the dialog about itself as it goes: it goes while the
  // dialog is still whole, taking its menu handler along.
  delete mGrid;
  mMenuHandler = nullptr;
  delete mProgressHandler;
}

IPtModel* DoDidirIrazav::previewModel() const {
  if (mWorker)
    return reinterpret_cast<IPtModel*>(mWorker->previewModel());
  return mOwnModel.get();
}

PtPreviewMediaInfo* DoDidirIrazav::batchRenamePreviewItem() {
  return itemFor(mBatchRenamePreviewId);
}

PtPreviewMediaInfo* DoDidirIrazav::itemFor(unsigned long id) const {
  IPtModel* model = previewModel();
  return model ? static_cast<PtPreviewMediaInfo*>(model->getModelMediaInfoPtr(id)) : nullptr;
}

void DoDidirIrazav::startOperation(int code) {
  mOperations.push_back(code);
  if (mWorker)
    mWorker->startOperation(static_cast<eQuixOperation>(code));
}

int DoDidirIrazav::ask(const QString& caption, const QString& text, const QString& b0,
                       const QString& b1, int def, int esc, bool critical) {
  if (mTestAnswer != -2)
    return mTestAnswer;
  return critical ? PtMessageBox::critical(this, caption, text, b0, b1, QString(), esc, def)
                  : PtMessageBox::warning(this, caption, text, b0, b1, QString(), esc, def);
}

void DoDidirIrazav::createTempImportDir() {
  const QString parent = AppUtils::getTempImportFolder();
  if (!parent.isEmpty())
    QDir().mkpath(parent);
  QString made;
  if (FileUtils::createTemporaryFolder(parent, made))
    mTempImportDir = QFileInfo(made).absoluteFilePath();
}

void DoDidirIrazav::deleteTempDirTree() {
  if (!mTempImportDir.isEmpty() && QFileInfo(mTempImportDir).isDir())
    QDir(mTempImportDir).removeRecursively();
}

//===-- Modes ------------------------------------------------------------------===//

void DoDidirIrazav::switchToMode(int mode, bool noShow) {
  QSize available = mScreenSizeForTest;
  if (!available.isValid()) {
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    available = s ? s->availableGeometry().size() : QSize(1280, 800);
  }
  if (mode == eQuickViewerAdvanced &&
      !QuickViewerRules::advancedFitsScreen(mSmallScreenRestriction, available))
    mode = eQuickViewerStandard;

  setSizeGripEnabled(false);
  hide();
  const bool advanced = mode == eQuickViewerAdvanced;
  mLeftFrame->setVisible(advanced);
  mFiltersWidget->setVisible(advanced && mFiltersOffered);
  mMetadataGroup->setVisible(advanced);
  mStandardButton->setVisible(advanced);
  mAdvancedButton->setVisible(
      !advanced && QuickViewerRules::advancedFitsScreen(mSmallScreenRestriction, available));
  mLabelMinimal->setVisible(!advanced);
  mLabelAdvance->setVisible(advanced);
  mLocationGroup->setTitle(advanced
                               ? Z("$$$/DoDidirIrazav/SaveOptions=Save Options")
                               : Z("$$$/DoDidirIrazav/MinimalMode/ImportSettings=Import Settings"));
  // The source group sits in the grid side (Advanced) or on top of the
  // settings column (Standard).
  auto* optionsLayout = static_cast<QBoxLayout*>(mOptionsFrame->layout());
  auto* leftLayout = static_cast<QBoxLayout*>(mLeftFrame->layout());
  if (advanced && mSourceGroup->parentWidget() != mLeftFrame) {
    optionsLayout->removeWidget(mSourceGroup);
    mSourceGroup->setParent(mLeftFrame);
    leftLayout->insertWidget(0, mSourceGroup);
  } else if (!advanced && mSourceGroup->parentWidget() != mOptionsFrame) {
    leftLayout->removeWidget(mSourceGroup);
    mSourceGroup->setParent(mOptionsFrame);
    optionsLayout->insertWidget(0, mSourceGroup);
  }
  mSourceGroup->show();

  mMode = mode;
  const QString kept = mStatusText;
  slotImportStatusChanged();
  if (mStatusText.isEmpty() &&
      (mGrid->getGridMediaCount() == 0 || mDeviceCombo->currentText() == Z(kSelectADevice) ||
       mDeviceCombo->currentText() == Z(kNoneDetected)))
    setStatusText(kept);

  if (advanced) {
    setSizeGripEnabled(true);
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    adjustSize();
    resize(qMax(width(), 900), qMax(height(), 620));
  } else {
    setMinimumSize(0, 0);
    adjustSize();
    setFixedSize(sizeHint());
  }

  // Centre on the screen, no larger than it.
  QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  if (s) {
    const QRect g = s->availableGeometry();
    const QSize size = frameSize().boundedTo(g.size());
    if (advanced && size != frameSize())
      resize(size);
    move(g.left() + (g.width() - size.width()) / 2, g.top() + (g.height() - size.height()) / 2);
  }
  mGetPhotoButton->setDefault(true);
  if (!noShow)
    show();
  mGetPhotoButton->setFocus();
}

void DoDidirIrazav::slotImportSettingsClicked() {
  if (mMode != eQuickViewerStandard)
    switchToMode(eQuickViewerStandard, false);
}

void DoDidirIrazav::slotAdvancedDialogClicked() {
  if (mMode != eQuickViewerAdvanced)
    switchToMode(eQuickViewerAdvanced, false);
}

void DoDidirIrazav::slotDialogModeClicked() {
  if (mMode != eQuickViewerStandard)
    switchToMode(eQuickViewerStandard, false);
}

void DoDidirIrazav::slotAutoIngestCancelClicked() { mAutoIngest->hide(); }

bool DoDidirIrazav::readSinkPreferences() {
  ISinkUtilHandler* util = mWorker ? mWorker->sinkUtilHandler() : nullptr;
  if (!util)
    return false;
  mPrefs.hdr.version = CPropAppPreferences::kType;
  mPrefs.hdr.size = CPropAppPreferences::kSize;
  // A sink that keeps no record of its own leaves the launch choice.
  mPrefs.dateFolder = mDateFolderPref ? 1 : 0;
  try {
    return util->GetPreferences(&mPrefs.hdr) == kQuixOk;
  } catch (...) {
    return false;
  }
}

bool DoDidirIrazav::sinkString(int n, QString& out) const {
  ISinkUtilHandler* util = mWorker ? mWorker->sinkUtilHandler() : nullptr;
  if (!util)
    return false;
  uint16_t text[257] = {};
  if (util->GetString(n, text, 256) != kQuixOk)
    return false;
  QuixTerminate(text);
  out = QString::fromUtf16(reinterpret_cast<const char16_t*>(text));
  return !out.isEmpty();
}

void DoDidirIrazav::slotHelp() {
  ISinkUtilHandler* util = mWorker ? mWorker->sinkUtilHandler() : nullptr;
  if (!mHelpAvailable || !util)
    return;
  try {
    util->ShowHelp(reinterpret_cast<void*>(winId()));
  } catch (...) {
  }
}

//===-- Status line --------------------------------------------------------------===//

void DoDidirIrazav::setStatusText(const QString& text) {
  mStatusText = text;
  const int width = mMediaPanel->width() > 20 ? mMediaPanel->width() - 10 : 400;
  const QString firstLine = text.section(QLatin1Char('\n'), 0, 0);
  const QFontMetrics metrics(font());
  if (metrics.horizontalAdvance(firstLine) > width) {
    mStatusLabel->setText(AppUtils::ellipsizeString(width, 0, metrics, text));
    mStatusLabel->setToolTip(text);
  } else {
    mStatusLabel->setText(text);
    mStatusLabel->setToolTip(QString());
  }
  mStatusLabel->repaint();
}

void DoDidirIrazav::slotImportStatusChanged() {
  PtModelMediaIdList checked;
  mGrid->getAlternateSelectionModelMediaIdList(checked);
  const unsigned int n = checked.size(), displayed = mGrid->getGridMediaCount();
  PtModelMediaIdList selected;
  mGrid->getSelectedModelMediaIdList(selected);
  if (selected.empty()) {
    mRotateLeft->setEnabled(false);
    mRotateRight->setEnabled(false);
  }
  mCheckAll->setEnabled(displayed != n);
  mUncheckAll->setEnabled(n != 0);

  const int duplicates = static_cast<int>(mDuplicateCount.load());
  const bool changed =
      (!mThumbnailsChanged && mDuplicateFilter->isEnabled() && mDuplicateFilter->isChecked())
          ? displayed != n + static_cast<unsigned int>(duplicates)
          : displayed != n;
  if (changed)
    mThumbnailsChanged = true;

  QString size;
  if (n > 0) {
    long long bytes = 0;
    for (unsigned int i = 0; i < n; ++i)
      if (PtPreviewMediaInfo* item = itemFor(checked[i])) {
        bytes += static_cast<long long>(item->getFileSize64());
        item->DecrRefCount();
      }
    size = AppUtils::getSizeString(bytes, true);
  }
  QString text;
  if (QuickViewerRules::importStatusText(displayed, n, duplicates, size, mMode,
                                         mDeviceCombo->currentText() == Z(kSelectADevice), text))
    setStatusText(text);
}

void DoDidirIrazav::slotProgressStartStop(bool start) {
  if (start)
    setStatusText(Z("$$$/DoDidirIrazav/LoadingThumbnails=%1 (Loading Thumbnails...)")
                      .arg(mDeviceCombo->currentText()));
  else
    slotImportStatusChanged();
}

void DoDidirIrazav::slotImportStatusChangedDueToPosterFrameSetting() { mThumbnailsChanged = true; }

void DoDidirIrazav::slotUpdateMediaCheckedStatus(unsigned long id, bool checked) {
  if (PtPreviewMediaInfo* item = itemFor(id)) {
    item->setCheckedForImport(checked);
    item->DecrRefCount();
  }
}

void DoDidirIrazav::slotGridSelectionChanged(bool hasSelection) {
  if (!mRotateAvailable)
    return;
  bool rotatable = false;
  if (hasSelection) {
    PtModelMediaIdList selected;
    mGrid->getSelectedModelMediaIdList(selected);
    for (unsigned int i = 0; i < selected.size() && !rotatable; ++i)
      if (PtPreviewMediaInfo* item = itemFor(selected[i])) {
        rotatable = item->getMediaType() == 0 && !AppUtils::isPdfFile(item->currentFileName()) &&
                    item->getIsDisplayed() && !item->getIsDuplicate();
        item->DecrRefCount();
      }
  }
  mRotateLeft->setEnabled(rotatable);
  mRotateRight->setEnabled(rotatable);
}

//===-- Check marks and thumbnail size --------------------------------------------===//

void DoDidirIrazav::slotSelectAll() {
  if (mMode == eQuickViewerAdvanced) {
    mGrid->selectAll();
    mGrid->selectAllAlternateSelection();
    slotImportStatusChanged();
  }
}

void DoDidirIrazav::slotClearAll() {
  if (mMode == eQuickViewerAdvanced) {
    mGrid->clearSelection();
    mGrid->clearAlternateSelection();
    slotImportStatusChanged();
  }
}

void DoDidirIrazav::slotSelectForImport() { checkSelected(true); }
void DoDidirIrazav::slotUnselectForImport() { checkSelected(false); }

void DoDidirIrazav::checkSelected(bool on) {
  PtSelection* marks = mGrid->alternateSelection();
  PtSelection* selection = mGrid->selection();
  if (!marks || !selection)
    return;
  PtModelMediaIdList shown;
  mGrid->getModelMediaIdList(shown);
  bool changed = false;
  for (unsigned int i = 1; i <= shown.size(); ++i) {
    if (!selection->isSelected(i) || marks->isSelected(i) == on)
      continue;
    marks->add(i, Qt::ControlModifier); // toggles the mark
    slotUpdateMediaCheckedStatus(shown[i - 1], on);
    changed = true;
  }
  if (!changed)
    return;
  mGrid->updateDualCheckBoxSelection();
  slotImportStatusChanged();
}

void DoDidirIrazav::slotThumbSliderChange(int value) {
  if (mMode == eQuickViewerAdvanced || !isVisible())
    mGrid->changeThumbSize(value * 100 / 80 + 60, true);
}

void DoDidirIrazav::slotZoomSmall() {
  mThumbSlider->setValue(0);
  slotThumbSliderChange(0);
}

void DoDidirIrazav::slotZoomFull() {
  mThumbSlider->setValue(90);
  slotThumbSliderChange(90);
}

//===-- Device choice --------------------------------------------------------------===//

void DoDidirIrazav::slotDeviceSelected(int) { slotDeviceSelected(); }

void DoDidirIrazav::slotDeviceSelected() {
  if (mDeviceCombo->currentText() == Z(kNoneDetected))
    return;
  mStopLoading.store(1);
  if (mWorker)
    startOperation(eQuixOpDeviceSelected);
  else
    slotDeviceChanged(); // the worker would answer with 1932
}

void DoDidirIrazav::slotDeviceChanged() {
  const QString text = mDeviceCombo->currentText();
  const QString selectText = Z(kSelectADevice), noneText = Z(kNoneDetected),
                refreshText = Z(kRefresh);
  if (text == noneText || (text == selectText && mPreviousDeviceName == selectText)) {
    if (mAutoDownloadRow)
      mAutoDownloadRow->hide();
    return;
  }
  if (text == selectText || text == refreshText) {
    const int again = mDeviceCombo->findText(mPreviousDeviceName);
    if (again >= 0)
      mDeviceCombo->setCurrentIndex(again);
    if (text == refreshText) {
      startOperation(eQuixOpListSources);
      mRefreshDevice = true;
    }
    return;
  }
  if (mThumbnailsChanged && !(mWarningFlags & 1)) {
    const int answer = ask(Z("$$$/DoDidirIrazav/ChangesLostCaption=Changes will be lost"),
                           Z("$$$/DoDidirIrazav/ChangesLostMessg=You have made changes to your "
                             "current thumbnails. Switching devices "
                             "will cause all of these changes to be lost. Do you want to continue "
                             "and switch devices?"),
                           PtZString::getYesString(), PtZString::getNoString(), 0, 1);
    if (answer != 0) {
      const int again = mDeviceCombo->findText(mPreviousDeviceName);
      if (again >= 0)
        mDeviceCombo->setCurrentIndex(again);
      return;
    }
  }
  int index = -1;
  for (std::size_t i = 0; i < mSources.size(); ++i)
    if (mSources[i].displayName().trimmed() == text.trimmed()) {
      index = static_cast<int>(i);
      break;
    }
  if (mRefreshDevice || mFirstSelection) {
    mRefreshDevice = false;
    mFirstSelection = false;
  } else if (index >= 0 && index == mCurrentSourceIndex && mPreviousDeviceName == text) {
    return;
  }
  mSelectFolderWidget->hide();
  mDeviceCombo->setEnabled(false);
  deleteTempDirTree();
  createTempImportDir();
  mTempImportFolder = mTempImportDir;
  mCurrentSourceIndex = index;
  if (index >= 0)
    mCurrentSource = mSources[static_cast<std::size_t>(index)].source;
  mPreviousDeviceName = text;
  mCurrentDeviceName = text;
  mThumbnailsChanged = false;
  setClearGridState();
  slotGridSelectionChanged(false);
  mGrid->setWatermarkOnEmptyGridView(QString());
  mGrid->redrawWatermark();
  setStatusText(QString());
  const int last = mDeviceCombo->count() - 1;
  if (last >= 0 && mDeviceCombo->itemText(last) == selectText)
    mDeviceCombo->removeItem(last);
  startOperation(eQuixOpOpenSource);
}

void DoDidirIrazav::slotStopLoadingThumbnails() {
  mStopLoading.store(1);
  startOperation(eQuixOpLoadThumbnails);
}

void DoDidirIrazav::slotSelectFoldersClicked() {}

void DoDidirIrazav::slotInit() {
  mEffectiveTargetDir = QDir::toNativeSeparators(mEffectiveTargetDir);
  QString fitted;
  AppUtils::fitPath(mEffectiveTargetDir, fitted, QFontMetrics(mSavePathLabel->font()),
                    QRect(0, 0, qMax(mSavePathLabel->width(), 200), 20));
  emit signalTargetDirectorySelected(fitted);
  mSavePathLabel->setToolTip(mEffectiveTargetDir);
  repaint();
}

//===-- Download options -------------------------------------------------------------===//

void DoDidirIrazav::slotBrowsePhotos() {
  for (;;) {
    const QString folder = QFileDialog::getExistingDirectory(
        this, Z("$$$/DoDidirIrazav/SelectDirToStoreImages=Select directory to store files"),
        mTargetDir, QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
      return;
    const QFileInfo info(folder);
    if (info.isDir() && info.isWritable()) {
      mTargetDir = QDir::toNativeSeparators(QDir::cleanPath(info.absoluteFilePath()));
      break;
    }
    ask(Z("$$$/DoDidirIrazav/InvalidDirectoryCaption=Cannot Write to Directory"),
        Z("$$$/DoDidirIrazav/InvalidDirectoryMessg=Cannot write to the specified directory. Please "
          "choose a "
          "different directory."),
        PtZString::getOKString(), QString(), 0, -1);
  }
  slotSubFolderPresetSelected(mSubFolderPresetCombo->currentIndex());
}

QString DoDidirIrazav::targetFolderName() const { return mEffectiveTargetDir; }

void DoDidirIrazav::slotSubFolderPresetSelected(int index) {
  // 0 none, 1 custom name, 2 today's date; a custom name is a leaf name
  // (the field refuses ':' and '/'; "." and ".." are refused here).
  QString folder = mTargetDir;
  mSubfolderEdit->setEnabled(index == 1);
  if (index == 1) {
    const QString name = mSubfolderEdit->text().trimmed();
    if (!name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
        !name.contains(QLatin1Char('/')) && !name.contains(QChar(0)))
      folder += QLatin1Char('/') + name;
  } else if (index == 2) {
    folder += QLatin1Char('/') + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  }
  mEffectiveTargetDir = QDir::toNativeSeparators(QDir::cleanPath(folder));
  if (isVisible())
    slotInit();
}

void DoDidirIrazav::slotSubFolderCustomNameChanged(const QString&) {
  slotSubFolderPresetSelected(mSubFolderPresetCombo->currentIndex());
}

void DoDidirIrazav::slotRenamePresetSelected(int index) {
  mBaseNameEdit->setEnabled(index == 1);
  mSequenceEdit->setEnabled(index == 1);
}

void DoDidirIrazav::slotRenameCustomNameChanged(const QString&) {}
void DoDidirIrazav::slotSequenceNumberChanged(const QString&) {}

void DoDidirIrazav::slotNeedToUpdateMetadataGroupBox(int) {}
void DoDidirIrazav::slotNeedToUpdateCustomGroupBox() {}
void DoDidirIrazav::slotQXFArrangementChanged() { applyFilterAndUpdateGrid(false, false, true); }
void DoDidirIrazav::slotAutoGroupSliderChange(int) {}

//===-- Starting the download and closing ----------------------------------------------===//

void DoDidirIrazav::slotGetPhotosClicked() {
  mStopLoading.store(1);
  mCancelAcquire.store(0);
  if (mWorker)
    startOperation(eQuixOpVerifyDevice);
  else
    startGetPhotoOperation(); // the worker would answer with 1925
}

void DoDidirIrazav::startGetPhotoOperation() {
  PtModelMediaIdList list;
  mGrid->getAlternateSelectionModelMediaIdList(list);
  if (list.empty()) {
    if (mGrid->getGridMediaCount() == 0) {
      ask(Z("$$$/DoDidirIrazav/NoPhotosForImportCaption=No Files for Import"),
          Z("$$$/DoDidirIrazav/NoPhotosForImport=There are no files to import."),
          PtZString::getOKString(), QString(), 0, -1);
      return;
    }
    const int answer = ask(
        Z("$$$/DoDidirIrazav/NoPhotosForImportSelectAllCaption=No Files Selected"),
        mMode == eQuickViewerAdvanced ? Z("$$$/DoDidirIrazav/NoPhotosForImportSelectAllAdvance=No "
                                          "files have been selected. Do you want "
                                          "to get all of the displayed files?")
                                      : Z("$$$/DoDidirIrazav/NoPhotosForImportSelectAllStandard=No "
                                          "files have been selected. Do you "
                                          "want to get all files from the device?"),
        PtZString::getYesString(), PtZString::getNoString(), 0, 1);
    if (answer != 0)
      return;
    mGrid->getModelMediaIdList(list);
  }
  // Every target folder must be writable before anything is copied.
  QDir().mkpath(mTargetDir);
  if (!QFileInfo(mTargetDir).isWritable()) {
    ask(Z("$$$/DoDidirIrazav/InvalidDirectoryCaption=Cannot Write to Directory"),
        Z("$$$/DoDidirIrazav/InvalidDirectoryMessg=Cannot write to the specified directory. Please "
          "choose a "
          "different directory."),
        PtZString::getOKString(), QString(), 0, -1);
    return;
  }
  // The worker copies from this snapshot, taken here on the GUI thread; it
  // never reads a widget.
  mDownloadList = list;
  mTargetFolder = mEffectiveTargetDir;
  mSequenceNumberText = mSequenceEdit->isEnabled() ? mSequenceEdit->text() : QString();
  mDeviceCombo->setEnabled(false);
  mDownloadNowButton->setEnabled(false);
  mGetPhotoButton->setEnabled(false);
  mCancelButton->setEnabled(false);
  startOperation(eQuixOpAcquire);
}

void DoDidirIrazav::slotCancelClicked() {
  mStopLoading.store(1);
  if (!mWorker)
    closeDialog();
  else
    startOperation(eQuixOpClose);
}

void DoDidirIrazav::reject() { slotCancelClicked(); }

void DoDidirIrazav::slotAcquireCanceled() { mCancelAcquire.store(1); }

void DoDidirIrazav::closeDialog() {
  const QString app = AppUtils::getAppName();
  if (mLowDiskSpace.load())
    ask(mClientAppName,
        Z("$$$/DoDidirIrazav/LowDiskSpace=Your system is low on disk space, and %1 could not "
          "obtain files from the "
          "device. Remove some files to free up disk space and try again.")
            .arg(app),
        PtZString::getOKString(), QString(), 0, -1);
  else if (mCopyFailed.load())
    ask(Z("$$$/DoDidirIrazav/FilesNotObtainedCaption=Files were Not Obtained from Device"),
        Z("$$$/DoDidirIrazav/FilesNotObtainedMessg=%1 cannot obtain files from this device. Please "
          "ensure that the "
          "device is connected properly, or that the battery is charged, and try again.")
            .arg(app),
        PtZString::getOKString(), QString(), 0, -1, true);
  QDialog::reject();
}

//===-- Rotation ----------------------------------------------------------------------===//

void DoDidirIrazav::slotRotateLeft() {
  if (mRotateLeft->isEnabled())
    rotateSelection(true);
}

void DoDidirIrazav::slotRotateRight() {
  if (mRotateRight->isEnabled())
    rotateSelection(false);
}

void DoDidirIrazav::rotateSelection(bool left) {
  if (mMode != eQuickViewerAdvanced || !mRotateAvailable)
    return;
  PtModelMediaIdList selected;
  mGrid->getSelectedModelMediaIdList(selected);
  bool warned = false;
  for (unsigned int i = 0; i < selected.size(); ++i) {
    PtPreviewMediaInfo* item = itemFor(selected[i]);
    if (!item)
      continue;
    if (item->getIsDisplayed() && item->getMediaType() == 0 &&
        !AppUtils::isPdfFile(item->currentFileName()) && !item->getIsDuplicate()) {
      PtPixmap thumb;
      if (item->getThumbnailPixmap(thumb) && !thumb.isNull())
        item->setThumbnailPixmap(thumb.rotate(left ? 1 : -1));
      item->setRotationAngle(QuickViewerRules::rotatedAngle(item->getRotationAngle(), left));
      mThumbnailsChanged = true;
    } else if (!warned) {
      warned = true;
      showOnlyPhotosCanBeRotatedMessg();
    }
    item->DecrRefCount();
  }
  mGrid->refreshAll();
}

void DoDidirIrazav::showOnlyPhotosCanBeRotatedMessg() {
  ++mRotateSkipWarnings;
  if (mWarningFlags & 2)
    return;
  if (mTestAnswer != -2)
    return;
  bool dontShow = false;
  PtMessageBox::dialogWithCB(
      this, Z("$$$/DoDidirIrazav/RotateSkipCaption=Warning"),
      Z("$$$/DoDidirIrazav/RotateSkip=Your selection includes one or more files, which "
        "cannot be rotated. Audio and video files will be skipped."),
      PtZString::getDontShowAgainString(), dontShow, false, QMessageBox::Warning);
  if (dontShow)
    mWarningFlags |= 2;
}

bool DoDidirIrazav::isRotatable(unsigned long id) const {
  PtPreviewMediaInfo* item = itemFor(id);
  if (!item)
    return false;
  const bool rotatable = item->getMediaType() == 0 &&
                         !AppUtils::isPdfFile(item->currentFileName()) &&
                         item->getThumbnailUpdated() && !item->getIsDuplicate();
  item->DecrRefCount();
  return rotatable;
}

//===-- The banner grid's questions -------------------------------------------------===//

bool DoDidirIrazav::isCheckedForImport(unsigned long mediaId) {
  PtPreviewMediaInfo* item = itemFor(mediaId);
  if (!item)
    return false;
  const bool checked = item->getIsCheckedForImport();
  item->DecrRefCount();
  return checked;
}

QString DoDidirIrazav::getCustomGroupFolderDescription(unsigned long, bool& needsCustomName,
                                                       QString&) {
  // Without group-name formats every group is named by its custom name alone.
  needsCustomName = true;
  return QString();
}

// DoDidirIrazav.h - the download dialog: device list, thumbnail grid, download options and the
// worker's events.
#ifndef FETCHORA_DIALOG_QUICKVIEWER_DODIDIRIRAZAV_H
#define FETCHORA_DIALOG_QUICKVIEWER_DODIDIRIRAZAV_H

#include "fetchora/dialog/CPropAppPreferences.h"
#include "fetchora/dialog/rename/PtBatchRenameHost.h"
#include "fetchora/engine/PtDownloadDialogFactory.h"
#include "fetchora/engine/PtDownloadDialogLink.h"
#include "fetchora/shell/PtModelMediaIdList.h"
#include "fetchora/widgets/IPtQXFGridDialog.h"

#include <QDialog>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

class AutoGroupMedia;
class CProgressHandler;
class IPtController;
class IPtModel;
class PtCustomLineEdit;
class PtImageThumbnailThread;
class PtMenuHandlerQuickViewer;
class PtPreviewMediaInfo;
class PtPreviewModel;
class PtSlider;
class PtToolButton;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

class PictureProgressDialog;
class PtCustomGroupBox;
class PtNoteDialog;
class PtProgressDialog;
class PtVScrollQXFGridView;

// Fetchora's download dialog. It owns the download worker and drives it by
// operation numbers; the worker answers only with events (customEvent),
// waiting after each until the dialog has handled it, so the two take turns.
// The dialog is also the worker's view of the dialog (PtDownloadDialogLink):
// lists, flags and the settings of a download are handed over through it.
//
// Everything here runs on the GUI thread. The settings the worker reads
// while it copies (target folder, sequence number) are written by
// startGetPhotoOperation before it starts the copy, never while it runs.
class DoDidirIrazav : public QDialog,
                      public PtDownloadDialogLink,
                      public PtBatchRenameHost,
                      public IPtQXFGridDialog {
  Q_OBJECT

public:
  // Builds the dialog from the launch keys; notShown is set when no dialog
  // is to be kept (another application takes the device, a scanner, or
  // mode 3). startWorker false builds the dialog without a worker (tests
  // drive it with events) over a preview model of its own.
  DoDidirIrazav(const PtDownloadDialogArgs& args, bool& notShown, bool startWorker = true);
  ~DoDidirIrazav() override;

  // The factory the download module calls.
  static QDialog* create(const PtDownloadDialogArgs& args, bool& notShown);

  QObject* eventTarget() override { return this; }

  //===-- Advanced Rename ----------------------------------------------------===//

  PtPreviewMediaInfo* batchRenamePreviewItem() override;
  void setBatchRenameAccepted(bool accepted) override { mBatchRenameAccepted = accepted; }
  bool batchRenameAccepted() const { return mBatchRenameAccepted; }
  // The item the Advanced Rename dialog previews.
  void setBatchRenamePreviewId(uint32_t id) override { mBatchRenamePreviewId = id; }

  //===-- Modes -------------------------------------------------------------===//

  int mode() const { return mMode; }
  void switchToMode(int mode, bool noShow);
  // The area the small-screen test reads: the available geometry of the
  // dialog's screen; tests may set one.
  void setScreenSizeForTest(const QSize& size) { mScreenSizeForTest = size; }
  void setSmallScreenRestriction(bool on) { mSmallScreenRestriction = on; }

  //===-- State read by tests and the worker --------------------------------===//

  PtVScrollQXFGridView* grid() const { return mGrid; }
  IPtModel* previewModel() const;
  const QString& tempImportDir() const { return mTempImportDir; }
  const QString& targetDir() const { return mTargetDir; }
  const QString& effectiveTargetDir() const { return mEffectiveTargetDir; }
  const QString& statusText() const { return mStatusText; }
  const QString& currentDeviceName() const { return mCurrentDeviceName; }
  bool thumbnailsChanged() const { return mThumbnailsChanged; }
  int filterMask() const { return mFilterMask; }
  int rotateSkipWarnings() const { return mRotateSkipWarnings; }
  // Worker operations started, in order (tests).
  const std::vector<int>& operationsStarted() const { return mOperations; }

  // Confirmation answers for tests: when set, questions are answered with it
  // instead of asking.
  void setAnswerForTest(int answer) { mTestAnswer = answer; }

  void setStatusText(const QString& text);
  void displaySources();
  void setSelectDeviceState();
  void applyFilterAndUpdateGrid(bool clearBanners, bool keepView, bool moveFocus);
  void applyEmptyGridWatermark();
  void setClearGridState();
  void startGetPhotoOperation();
  void closeDialog();

signals:
  void signalCatalogNameChanged(const QString&);
  void signalTargetDirectorySelected(const QString&);
  void signalUpdateXMPSummary();
  void signalQXFArrangementChanged();

public slots:
  void slotImportStatusChanged();
  void slotUpdateMediaCheckedStatus(unsigned long id, bool checked);
  void slotImportStatusChangedDueToPosterFrameSetting();
  void slotDeviceChanged();
  void slotBrowsePhotos();
  void slotRotateLeft();
  void slotRotateRight();
  void slotSelectAll();
  void slotClearAll();
  void slotSelectForImport();
  void slotUnselectForImport();
  void slotProgressStartStop(bool start);
  void slotThumbSliderChange(int value);
  void slotZoomSmall();
  void slotZoomFull();
  void slotGetPhotosClicked();
  void slotCancelClicked();
  void slotAcquireCanceled();
  void slotSubFolderPresetSelected(int index) override;
  void slotSubFolderCustomNameChanged(const QString& text);
  void slotRenamePresetSelected(int index);
  void slotRenameCustomNameChanged(const QString& text);
  void slotSequenceNumberChanged(const QString& text);
  void slotGridSelectionChanged(bool hasSelection);
  void slotSelectFoldersClicked();
  void slotHelp();
  void slotDeviceSelected(int index);
  void slotDeviceSelected();
  void slotInit();
  void slotToggleImageFilter(bool on);
  void slotToggleVideoFilter(bool on);
  void slotToggleAudioFilter(bool on);
  void slotToggleDuplicateFilter(bool on);
  void slotStopLoadingThumbnails();
  void slotNeedToUpdateMetadataGroupBox(int index = -1);
  void slotNeedToUpdateCustomGroupBox();
  void slotQXFArrangementChanged();
  void slotAutoGroupSliderChange(int value);
  void setTargetDir(const QString& = QString());
  void slotImportSettingsClicked();
  void slotAdvancedDialogClicked();
  void slotDialogModeClicked();
  void slotAutoIngestCancelClicked();

public:
  void reject() override;

  //===-- The banner grid's questions ----------------------------------------===//

  // STAND-IN until the group-name formats and their date patterns come:
  // every group takes its custom name alone (needsCustomName, empty date).
  QString getCustomGroupFolderDescription(unsigned long mediaId, bool& needsCustomName,
                                          QString& dateTimeText) override;
  bool isCheckedForImport(unsigned long mediaId) override;

  //===-- Plug-in progress requests (CProgressHandler, events 1955-1957) ----===//

  struct PluginProgress {
    int steps = 0;
    bool* cancelled = nullptr;
    QString first, second;
    QString caption, text;
    bool information = false;
    int counter = 0;
    PtMPEvent* done = nullptr; // set when the GUI side has finished
  };
  PluginProgress& pluginProgress() { return mPluginProgress; }

protected:
  void customEvent(QEvent* event) override;

private:
  void constructUI(bool firstHalf);
  void constructSourceAndOptions();
  void constructGridAndButtons();
  void handleEvent(QEvent* event);
  void onEnumerationStart();
  void onEnumerationEnd();
  void onCopyProgress(QEvent* event);
  void onCopyFailed();
  void onCopyStopped();
  void onDeviceNotConnected(QEvent* event);
  void onPluginMessage(bool confirmation);
  void rotateSelection(bool left);
  void showOnlyPhotosCanBeRotatedMessg();
  void startOperation(int code);
  int ask(const QString& caption, const QString& text, const QString& b0, const QString& b1,
          int def, int esc, bool critical = false);
  // The sink's text number n (0 caption, 1 Get Photos button), at most 256
  // units; false when the sink has none.
  bool sinkString(int n, QString& out) const;
  // Lets the sink's utility handler fill the record's fixed part; false
  // without a handler or when it fails.
  bool readSinkPreferences();
  void createTempImportDir();
  void deleteTempDirTree();
  void updateCountsFromModel();
  void applyFilterToolTips();
  PtPreviewMediaInfo* itemFor(unsigned long id) const;
  QString targetFolderName() const;
  // A selected media the rotation entries may turn: a picture with its
  // thumbnail, not a PDF and not a duplicate.
  bool isRotatable(unsigned long id) const;
  // Checks or unchecks the selected media.
  void checkSelected(bool on);

  //===-- State ------------------------------------------------------------===//

  int mMode = eQuickViewerAdvanced;
  int mFilterMask = 3;
  PtImageThumbnailThread* mWorker = nullptr;
  std::unique_ptr<PtPreviewModel> mOwnModel;
  IPtController* mController;
  void* mParentHandle;
  QWidget* mParentWidget;
  QString mDevType, mPriDevId, mSecDevId;
  QString mTargetDir, mEffectiveTargetDir, mTempImportDir;
  QString mClientAppName;
  CPropSource mCurrentSource{};
  QString mCurrentDeviceName;
  QString mPreviousDeviceName;
  QString mStatusText;
  bool mFirstSourceListing = true;
  bool mFirstSelection = true;
  bool mRefreshDevice = false;
  bool mThumbnailsChanged = false;
  bool mDateFolderPref = false;
  bool mSmallScreenRestriction = false;
  bool mRotateAvailable = true;
  bool mHelpAvailable = false;
  // The filter bar: hidden when the sink's advanced capabilities leave it out.
  bool mFiltersOffered = true;
  bool mDuplicatesShown = false;
  bool mSelectDeviceStateOnLaunch = true;
  bool mPreviewThumbUpdated = false;
  bool mStopImport = false;
  int mFoundCount = 0;
  int mRotateSkipWarnings = 0;
  bool mBatchRenameAccepted = true;
  uint32_t mBatchRenamePreviewId = 0;
  uint32_t mWarningFlags = 0;
  QSize mScreenSizeForTest;
  int mTestAnswer = -2;
  std::vector<int> mOperations;
  PluginProgress mPluginProgress;
  CPropAppPreferences mPrefs;
  CProgressHandler* mProgressHandler = nullptr;

  //===-- Widgets -----------------------------------------------------------===//

  QFrame* mLeftFrame = nullptr;
  QFrame* mOptionsFrame = nullptr;
  QGroupBox* mSourceGroup = nullptr;
  QComboBox* mDeviceCombo = nullptr;
  QLabel* mLabelMinimal = nullptr;
  QLabel* mLabelAdvance = nullptr;
  QWidget* mSelectFolderWidget = nullptr;
  QLabel* mStatusLabel = nullptr;
  QFrame* mMediaPanel = nullptr;
  QGroupBox* mAutoIngest = nullptr;
  QLabel* mDownloadAreaLabel = nullptr;
  QLabel* mAutoIngestLabel = nullptr;
  QGroupBox* mLocationGroup = nullptr;
  QLabel* mSavePathLabel = nullptr;
  PtCustomLineEdit* mSubfolderEdit = nullptr;
  QGroupBox* mAutoGroupBox = nullptr;
  QComboBox* mRenameCombo = nullptr;
  PtCustomLineEdit* mBaseNameEdit = nullptr;
  PtCustomLineEdit* mSequenceEdit = nullptr;
  QLabel* mRenameSeparator = nullptr;
  QLabel* mRenameExample = nullptr;
  QCheckBox* mPreserveName = nullptr;
  QFrame* mMediaFrame = nullptr;
  QWidget* mFiltersWidget = nullptr;
  PtToolButton* mImageFilter = nullptr;
  PtToolButton* mVideoFilter = nullptr;
  PtToolButton* mAudioFilter = nullptr;
  PtToolButton* mDuplicateFilter = nullptr;
  QWidget* mDuplicatesGroup = nullptr;
  PtToolButton* mRotateLeft = nullptr;
  PtToolButton* mRotateRight = nullptr;
  PtToolButton* mCheckAll = nullptr;
  PtToolButton* mUncheckAll = nullptr;
  QWidget* mThumbSizeControls = nullptr;
  PtSlider* mThumbSlider = nullptr;
  PtCustomGroupBox* mMetadataGroup = nullptr;
  PtCustomGroupBox* mCustomGroup = nullptr;
  QComboBox* mTemplateCombo = nullptr;
  QLineEdit* mAuthorEdit = nullptr;
  QLineEdit* mCopyrightEdit = nullptr;
  QWidget* mAutoDownloadRow = nullptr;
  QFrame* mButtonFrame = nullptr;
  QPushButton* mHelpButton = nullptr;
  QPushButton* mStandardButton = nullptr;
  QPushButton* mAdvancedButton = nullptr;
  QPushButton* mImportSettingsButton = nullptr;
  QPushButton* mDownloadNowButton = nullptr;
  QPushButton* mCancelButton = nullptr;
  QWidget* mSeparator = nullptr;
  PtNoteDialog* mLoadingNote = nullptr;
  PictureProgressDialog* mProgressDialog = nullptr;
  PtProgressDialog* mPluginProgressDialog = nullptr;
  PtMenuHandlerQuickViewer* mMenuHandler = nullptr;
};

#endif

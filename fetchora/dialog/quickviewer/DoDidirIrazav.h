// DoDidirIrazav.h - the download dialog: device list, thumbnail grid, download options and the
// worker's events.
#ifndef FETCHORA_DIALOG_QUICKVIEWER_DODIDIRIRAZAV_H
#define FETCHORA_DIALOG_QUICKVIEWER_DODIDIRIRAZAV_H

#include "fetchora/dialog/CPropAppPreferences.h"
#include "fetchora/engine/QuixInterfaces.h"
#include "fetchora/dialog/rename/PtBatchRenameHost.h"
#include "fetchora/engine/PtDownloadDialogFactory.h"
#include "fetchora/engine/PtDownloadDialogLink.h"
#include "fetchora/shell/PtModelMediaIdList.h"
#include "fetchora/widgets/IPtQXFGridDialog.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <vector>

class AutoGroupMedia;
class CImageDownloadPreview;
class CProgressHandler;
class CProgressWidget;
class CUIOrderingOptionsEnum;
class IPtController;
class IPtModel;
class PtCustomLineEdit;
class PtImageThumbnailThread;
class PtMenuHandlerQuickViewer;
class PtMobileFolderListItem;
class PtPopupTip;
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
class QBoxLayout;
class QPushButton;
class QSpacerItem;
class QTreeWidgetItem;
class QWidget;
class IDisplayMsgHandler2;
class ISinkAdvancedCapabilities;
class ISinkManager;
class ISinkStateInfo;
class ISinkUICapabilities;
class ISinkUtilHandler;

// The sink's interfaces the dialog calls on the GUI thread, held by the
// worker while it waits for an operation, and the switch bits of the sink's
// information (0x01 Help, 0x02 rotation, 0x04 dark appearance, 0x08 and 0x10
// the grid's two display options). A dialog without a worker takes them from
// its maker (tests).
struct PtSinkFaces {
  ISinkUtilHandler* util = nullptr;
  ISinkManager* manager = nullptr;
  ISinkUICapabilities* ui = nullptr;
  ISinkAdvancedCapabilities* advanced = nullptr;
  ISinkStateInfo* stateInfo = nullptr;
  IDisplayMsgHandler2* messages = nullptr;
  int32_t infoFlags = 0x02;
  bool sequenceNumbers = true;
};

class PictureProgressDialog;
class PtCheckBox;
class PtCustomGroupBox;
class PtNoteDialog;
class PtSelectMobileFolderDialog;
class QXFClientUIHandler;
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
  // drive it with events) over a preview model of its own, with the sink
  // faces given (none when null).
  DoDidirIrazav(const PtDownloadDialogArgs& args, bool& notShown, bool startWorker = true,
                const PtSinkFaces* testSink = nullptr);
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
  // Lays the dialog out for the mode (0 automatic download, 1 Standard,
  // 2 Advanced); noShow false also shows it.
  void switchToMode(int mode, bool noShow);
  // The area the small-screen test reads: the available geometry of the
  // dialog's screen; tests may set one.
  void setScreenSizeForTest(const QSize& size) { mScreenSizeForTest = size; }
  void setSmallScreenRestriction(bool on) { mSmallScreenRestriction = on; }
  void setAutoDownloadWidgetState(int mode);
  // Gives the side labels of the Standard layout one width; 0: the widest
  // of their texts.
  void setFixedLabelWidth(int width);
  // Builds the sink's optional check-box pane (its strings 3 to 6).
  void handleOptionPane();
  // Does nothing while the dialog waits to be shown by the device list.
  void show();
  // The countdown of an automatic download: total steps, and the step reached.
  void setCountdownSteps(int total);
  int countdownStep() const;
  bool userIntervened() const { return mUserIntervened; }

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
  bool rotateAvailable() const { return mRotateAvailable; }
  bool helpAvailable() const { return mHelpAvailable; }
  bool autoGroupSupported() const { return mAutoGroupSupported; }
  bool prefsFromSink() const { return mPrefsFromSink; }
  int dateOrder() const { return mDateOrder; }
  const CPropAppPreferences3& preferences() const { return mPrefs; }
  // The sections of the options column as the sink left them.
  CUIOrderingOptionsEnum* orderingOptions() const { return mOrderingOptions; }
  QWidget* customWidget() const { return mCustomWidget; }
  PtSelectMobileFolderDialog* mobileFolderDialog() const { return mMobileFolderDialog; }
  // The sink's option check boxes' states.
  bool optionState(int n) const { return n >= 0 && n < 3 && mOptionState[n]; }
  // Worker operations started, in order (tests).
  const std::vector<int>& operationsStarted() const { return mOperations; }

  // Confirmation answers for tests: when set, questions are answered with it
  // instead of asking.
  void setAnswerForTest(int answer) { mTestAnswer = answer; }
  // The texts of the questions and messages asked so far.
  const QStringList& questionsAsked() const { return mQuestions; }

  void setStatusText(const QString& text);
  void displaySources();
  void setSelectDeviceState();
  void applyFilterAndUpdateGrid(bool clearBanners, bool keepView, bool moveFocus);
  void applyEmptyGridWatermark();
  void setClearGridState();
  void startGetPhotoOperation();
  void closeDialog();
  void showNote();
  void displayLoadingThumbnailNote();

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
  void slotCreateSubfolderCBClicked(int) {}
  void slotSubFolderOptionSelected(int) {}
  void slotSubFolderNameChanged(const QString&) {}
  void slotRenamePresetSelected(int index);
  void slotRenameCustomNameChanged(const QString& text);
  void slotSequenceNumberChanged(const QString& text);
  void slotRenameLineEditLostFocus() {}
  void slotSubFolderPresetSelected(int index) override;
  void slotSubFolderCustomNameChanged(const QString& text);
  void slotSubFolderLineEditLostFocus() {}
  void slotGroupNameFormatPresetSelected(int index);
  void slotGridSelectionChanged(bool hasSelection);
  void slotSelectFoldersClicked();
  void slotHelp();
  void slotDeviceSelected(int index);
  void slotDeviceSelected();
  void slotSearchDeviceSubfolders(QTreeWidgetItem* folder);
  void slotInit();
  void slotToggleImageFilter(bool on);
  void slotToggleVideoFilter(bool on);
  void slotToggleAudioFilter(bool on);
  void slotToggleDuplicateFilter(bool on);
  void slotStopLoadingThumbnails();
  void slotSwitchToClicked();
  void slotOption1CBClicked(int state) { mOptionState[0] = state != 0; }
  void slotOption2CBClicked(int state) { mOptionState[1] = state != 0; }
  void slotOption3CBClicked(int state) { mOptionState[2] = state != 0; }
  void slotViewTemplateDetails() {}
  void slotNeedToUpdateMetadataGroupBox(int index = -1);
  void slotNeedToUpdateCustomGroupBox();
  void slotQXFArrangementChanged();
  void slotAutoGroupSliderChange(int value);
  void slotShowMaxClusters() {}
  void slotShowMinClusters() {}
  void slotDecrementGroups() {}
  void slotIncrementGroups() {}
  void slotUpdateProgressBar();
  void setTargetDir(const QString& = QString());
  void slotAutoIngestCancelClicked();
  void slotImportSettingsClicked();
  void slotAdvancedDialogClicked();
  void slotDialogModeClicked();
  void slotAutoIngestCheckBoxClicked() {}
  void slotShowAutodownloadTip();
  void slotOnListItem(int index);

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
  CProgressHandler* progressHandler() const { return mProgressHandler; }
  QXFClientUIHandler* clientUIHandler() const { return mClientUIHandler; }

protected:
  bool event(QEvent* event) override;
  void customEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void constructUI(bool firstHalf);
  void constructSourceAndOptions();
  void constructGridAndButtons();
  void constructAutoGroupBox(QWidget* parent, QBoxLayout* column);
  void constructAutoDownloadRow();
  void constructAccelerators();
  // The sink's UI capabilities: progress and message faces, its form, its
  // title and the section order.
  void offerUICapabilities();
  void readAdvancedCapabilities();
  void fillOptionsColumn();
  void setUpShownDialog(const PtDownloadDialogArgs& args, bool& notShown);
  void applyDarkAppearance();
  // The template list takes the width of the laid-out metadata section.
  void fitTemplateCombo();
  void layOutAutoDownload();
  void layOutAdvanced(bool fromStandard);
  void layOutStandard();
  // Keeps the status text of a switch unless the new mode has one to show.
  void recomputeStatusFor(int mode);
  bool customGroupWarningDeclined();
  void createMobileFolderDialog();
  // Starts the movie engine; false when it is not there or fails.
  static bool initMovieEngine();
  void handleEvent(QEvent* event);
  void onEnumerationStart();
  void onEnumerationEnd();
  void onCopyProgress(QEvent* event);
  void onCopyFailed();
  void onCopyStopped();
  void onDeviceNotConnected(QEvent* event);
  void onThumbnailsUpdated();
  void onGroupsReady();
  void onAddFolders(QEvent* event);
  void onPluginMessage(bool confirmation);
  void rotateSelection(bool left);
  void showOnlyPhotosCanBeRotatedMessg();
  void startOperation(int code);
  int ask(const QString& caption, const QString& text, const QString& b0, const QString& b1,
          int def, int esc, bool critical = false);
  // A question with a don't-show-again box; the box's state is written back.
  int askWithCheckBox(const QString& caption, const QString& text, bool& dontShow,
                      const QString& b0, const QString& b1);
  // The sink's text number n (0 caption, 1 Get Photos button, 3 to 6 the
  // option pane), at most 256 units; false when the sink has none.
  bool sinkString(int n, QString& out) const;
  // Lets the sink fill the preference record: in full through its
  // extended preferences, else its fixed part through its utility handler;
  // false without a handler or when it fails.
  bool readSinkPreferences();
  bool warningSuppressed(uint32_t bit) const;
  void suppressWarning(uint32_t bit);
  void createTempImportDir();
  void deleteTempDirTree();
  void updateCountsFromModel();
  void applyFilterToolTips();
  // The source-area or automatic-download preview shows the picture (the
  // default picture over the background when null).
  void setPreviewPicture(CImageDownloadPreview* preview, const QImage& picture);
  QImage defaultPreviewPicture() const;
  // The thumbnail of the first checked item, or a null image.
  QImage firstCheckedThumbnail() const;
  PtPreviewMediaInfo* itemFor(unsigned long id) const;
  QString targetFolderName() const;
  // A selected media the rotation entries may turn: a picture with its
  // thumbnail, not a PDF and not a duplicate.
  bool isRotatable(unsigned long id) const;
  // Checks or unchecks the selected media.
  void checkSelected(bool on);
  QSize availableScreenSize() const;
  bool smallScreen() const;

  //===-- State ------------------------------------------------------------===//

  int mFilterMask = 3;
  PtImageThumbnailThread* mWorker = nullptr;
  std::unique_ptr<PtPreviewModel> mOwnModel;
  // The time grouping of the device's media, made on the GUI thread.
  std::unique_ptr<AutoGroupMedia> mAutoGroups;
  PtSinkFaces mSink;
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
  bool mSequenceFieldShown = true;
  bool mDarkAppearance = false;
  bool mGridOption1 = false, mGridOption2 = false;
  bool mMetadataSupported = false;
  bool mAutoGroupSupported = false;
  bool mCapabilityBit5 = false, mCapabilityBit6 = false;
  bool mPrefsFromSink = false;
  int mDateOrder = 1;
  // The filter bar: hidden when the sink's advanced capabilities leave it out.
  bool mFiltersOffered = true;
  bool mThumbSizeOffered = true;
  bool mAutoDownloadAvailable = true;
  // The option sections the sink hid (by their ordering identifiers).
  bool mSectionHidden[4] = {false, false, false, false};
  bool mSelectDeviceStateOnLaunch = true;
  bool mPreviewThumbUpdated = false;
  // The copy's files are not to be handed to the client (a failure or a
  // stop the user did not want imported).
  bool mStopImport = false;
  // A copy failure was told while copying; closing does not tell it again.
  bool mCopyFailureReported = false;
  bool mHiddenUntilSources = false;
  bool mAutoDownloadRunning = false;
  bool mUserIntervened = false;
  bool mSelectingFolders = false;
  bool mQuickTimeReady = false;
  bool mAutoGroupsReady = false;
  bool mShotDatesKnown = false;
  bool mSelectFolderExplicitlyHidden = false;
  // The don't-show-again box of the hand-over question.
  bool mSwitchWarningSuppressed = false;
  int mAutoGroupState = 0;
  int mGroupCount = 0;
  int mFoundCount = 0;
  int mRotateSkipWarnings = 0;
  bool mOptionState[3] = {false, false, false};
  bool mBatchRenameAccepted = true;
  uint32_t mBatchRenamePreviewId = 0;
  unsigned int mSavedWindowState = 0;
  int mAutoDownloadRowIndex = -1;
  QSize mAdvancedOptionsSize, mStandardOptionsSize;
  QSize mScreenSizeForTest;
  int mTestAnswer = -2;
  QStringList mQuestions;
  std::vector<int> mOperations;
  PluginProgress mPluginProgress;
  CPropAppPreferences3 mPrefs;
  CProgressHandler* mProgressHandler = nullptr;
  CUIOrderingOptionsEnum* mOrderingOptions = nullptr;
  QXFClientUIHandler* mClientUIHandler = nullptr;
  // The folders chosen in the mobile-folder chooser, and whether its top
  // folder is checked.
  std::vector<std::pair<CPropMediaItem, bool>> mChosenFolders;
  bool mTopFolderChosen = false;

  //===-- Widgets -----------------------------------------------------------===//

  QFrame* mLeftFrame = nullptr;
  QFrame* mOptionsFrame = nullptr;
  QGroupBox* mSourceGroup = nullptr;
  CImageDownloadPreview* mSourcePreview = nullptr;
  QSpacerItem* mDeviceRowSpacer = nullptr;
  QComboBox* mDeviceCombo = nullptr;
  QLabel* mLabelMinimal = nullptr;
  QLabel* mLabelAdvance = nullptr;
  QWidget* mSelectFolderWidget = nullptr;
  QPushButton* mSelectFoldersButton = nullptr;
  QLabel* mStatusLabel = nullptr;
  QFrame* mMediaPanel = nullptr;
  QGroupBox* mAutoIngest = nullptr;
  CImageDownloadPreview* mAutoPreview = nullptr;
  CProgressWidget* mCountdownBar = nullptr;
  QLabel* mDownloadAreaLabel = nullptr;
  QLabel* mAutoIngestLabel = nullptr;
  QLabel* mCountdownLabel = nullptr;
  QGroupBox* mLocationGroup = nullptr;
  QWidget* mSaveFilesWidget = nullptr;
  QLabel* mSavePathLabel = nullptr;
  QLabel* mLocationLabel = nullptr;
  QLabel* mLocationLabelH = nullptr;
  QLabel* mSubfolderLabel = nullptr;
  QLabel* mSubfolderLabelH = nullptr;
  QLabel* mRenameLabel = nullptr;
  QLabel* mRenameLabelH = nullptr;
  PtCustomLineEdit* mSubfolderEdit = nullptr;
  QGroupBox* mAutoGroupBox = nullptr;
  PtSlider* mAutoGroupSlider = nullptr;
  QLineEdit* mGroupCountField = nullptr;
  QComboBox* mGroupFormatCombo = nullptr;
  QComboBox* mRenameCombo = nullptr;
  PtCustomLineEdit* mBaseNameEdit = nullptr;
  PtCustomLineEdit* mSequenceEdit = nullptr;
  QLabel* mRenameSeparator = nullptr;
  QLabel* mRenameExampleCaption = nullptr;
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
  QWidget* mRotateBar = nullptr;
  QSpacerItem* mRotateSpacers[2] = {nullptr, nullptr};
  PtToolButton* mCheckAll = nullptr;
  PtToolButton* mUncheckAll = nullptr;
  QWidget* mThumbSizeControls = nullptr;
  PtSlider* mThumbSlider = nullptr;
  PtCustomGroupBox* mMetadataGroup = nullptr;
  QWidget* mMetadataContent = nullptr;
  PtCustomGroupBox* mCustomGroup = nullptr;
  QWidget* mCustomWidget = nullptr;
  QLabel* mCustomSummary = nullptr;
  QComboBox* mTemplateCombo = nullptr;
  int mTemplateComboWidth = 0;
  QLineEdit* mAuthorEdit = nullptr;
  QLineEdit* mCopyrightEdit = nullptr;
  QWidget* mAutoDownloadRow = nullptr;
  QLabel* mAutoDownloadLabelH = nullptr;
  PtCheckBox* mAutoDownloadCheck = nullptr;
  PtToolButton* mAutoDownloadTipButton = nullptr;
  QGroupBox* mOptionPane = nullptr;
  QCheckBox* mOptionBoxes[3] = {nullptr, nullptr, nullptr};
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
  PtSelectMobileFolderDialog* mMobileFolderDialog = nullptr;
  PtPopupTip* mPopupTip = nullptr;
};

#endif

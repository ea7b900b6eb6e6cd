// DoDidirIrazav.h - the download dialog: device list, thumbnail grid, download options and the
// worker's events.
#ifndef FETCHORA_DIALOG_QUICKVIEWER_DODIDIRIRAZAV_H
#define FETCHORA_DIALOG_QUICKVIEWER_DODIDIRIRAZAV_H

#include "fetchora/dialog/CPropAppPreferences.h"
#include "fetchora/dialog/PtDownloadNaming.h"
#include "fetchora/engine/QuixInterfaces.h"
#include "fetchora/dialog/rename/PtBatchRenameHost.h"
#include "fetchora/engine/PtDownloadDialogFactory.h"
#include "fetchora/engine/PtDownloadDialogLink.h"
#include "fetchora/shellbase/PtModelMediaIdList.h"
#include "fetchora/widgets/IPtQXFGridDialog.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <atomic>
#include <map>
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
class PtMountWatcher;

class DoDidirIrazav : public QDialog,
                      public PtDownloadDialogLink,
                      public PtBatchRenameHost,
                      public IPtQXFGridDialog {
  Q_OBJECT

public:
  // Builds the dialog from the launch keys; handledElsewhere is set when no
  // dialog is to be kept (another application takes the device, a scanner,
  // or mode 3). startWorker false builds the dialog without a worker (tests
  // drive it with events) over a preview model of its own, with the sink
  // faces given (none when null).
  DoDidirIrazav(const PtDownloadDialogArgs& args, bool& handledElsewhere, bool startWorker = true,
                const PtSinkFaces* testSink = nullptr);
  ~DoDidirIrazav() override;

  // The factory the download module calls.
  static QDialog* create(const PtDownloadDialogArgs& args, bool& handledElsewhere);

  QObject* eventTarget() override { return this; }
  // A plug-in's album requests, from the worker thread: the album picker
  // over this dialog, on the main thread while the worker waits, unless the
  // dialog closes its link first (it then waits for the worker to end).
  int32_t getNewOrExistingTag(ICollection* root, CPropTagInfo* record) override;
  int32_t getUserCreations(CPropTagInfo* out, int count) override;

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
  int countdownSteps() const;
  bool userIntervened() const { return mModeChangedByUser; }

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
  // The stored Advanced Rename rules, as the rename dialog leaves them.
  void setBatchRenameRulesForTest(const std::string& text) {
    mPrefs.setBatchRenamePreference(text.c_str(), static_cast<int>(text.size()));
  }
  // The texts of the questions and messages asked so far.
  const QStringList& questionsAsked() const { return mQuestions; }

  void setStatusText(const QString& text);
  void displaySources();
  // After a listing made for a changed mount table while a device is open
  // and still listed: the device list takes the new sources, the open
  // device stays chosen and loaded. False (nothing done) otherwise.
  bool relistKeepingOpenSource();
  // After a listing for a change of the mounts: when the open device is
  // no longer listed (its card was taken out), forgets it and its media,
  // so that the listing does not keep it.
  void forgetOpenSourceIfGone();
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
  // A card was mounted or unmounted while the dialog is open.
  void slotMountsChanged();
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
  void slotRenameLineEditLostFocus();
  void slotSubFolderPresetSelected(int index) override;
  void slotSubFolderCustomNameChanged(const QString& text);
  void slotSubFolderLineEditLostFocus();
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
  void slotViewTemplateDetails();
  void slotNeedToUpdateMetadataGroupBox(int index = -1);
  void slotNeedToUpdateCustomGroupBox();
  void slotQXFArrangementChanged();
  void slotAutoGroupSliderChange(int value);
  void slotShowMaxClusters();
  void slotShowMinClusters();
  void slotDecrementGroups();
  void slotIncrementGroups();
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

  // The date part of the folder name of the medium's group under the
  // group-name format, and the same with the time; needsCustomName when the
  // format includes the group's custom name.
  QString getCustomGroupFolderDescription(unsigned long mediaId, bool& needsCustomName,
                                          QString& dateTimeText) override;
  bool isCheckedForImport(unsigned long mediaId) override;

  //===-- Target folders and subfolders --------------------------------------===//

  // A key of the shot-date census: (year, month, day), -1 each for a
  // medium without a date; ordered by the date it denotes.
  struct DateValues {
    int year = -1, month = -1, day = -1;
    bool operator<(const DateValues& other) const;
  };
  int populateSubFolderPresetsCombo();
  int populateGroupNamePresetsCombo();
  // The folder of one medium (GUI thread); firstOfGroup in custom groups
  // for the first checked medium of its group.
  QString getTargetFolderName(unsigned long mediaId, bool& firstOfGroup, bool withoutUndatedMark);
  void updateShotDateInfo();
  // Reads the medium's shot date from its file (its file's date when it has
  // none) into its record.
  bool updateMediaDateTime(PtPreviewMediaInfo* item);
  const std::map<DateValues, int>& shotDateCensus() const { return mShotDates; }
  bool dayFirst() const { return mDayFirst != 0; }
  QChar dateSeparator() const { return QLatin1Char(mDateSeparator); }
  QChar nameSeparator() const { return QLatin1Char(mNameSeparator); }
  const QString& subfolderCustomName() const { return mSubfolderCustomName; }
  int customGroupSubfolders() const { return mCustomGroupSubfolders; }

  //===-- New file names -----------------------------------------------------===//

  int populateRenamePresetsCombo();
  void renamePresetSelected(int preset, bool byUser);
  void updateRenameControls();
  // The new name of one medium with the sequence text; position is its
  // place in the download (it matters to Advanced Rename only).
  QString getRenamedName(unsigned long mediaId, const QString& sequenceText, int position);
  const QString& sequenceText() const { return mSequenceText; }
  int sequenceStart() const { return mSequenceStart; }

  //===-- Metadata templates, author and copyright ---------------------------===//

  void enumerateAndUpdateTemplatesCombo();
  void openAndConsolidateFileInfoDialog(bool withCurrentXMP, bool readOnly);
  void getUserAuthorCopyrightInfo(QStringList& authors, QString& copyright) const;
  bool templatesOffered() const { return mMetadataSupported; }
  // What the copies get, as the controls stand.
  PtMetadataChoice currentMetadataChoice() const;
  const std::string& templateXmp() const { return mTemplateXmp; }

  //===-- Preferences ----------------------------------------------------------===//

  // Applies the stored choices when the dialog opens (with the sink's full
  // record only); handledElsewhere is set when the device's mode is no
  // dialog.
  void SetInitialStateBasedOnQXFPreferences(bool& handledElsewhere);
  // The start mode of a device (the kind is not used: one "generic" entry
  // serves every device).
  QuickViewerMode getQXFModeForDevice(const QString& deviceId, const QString& kind);
  // Stores the mode for the selected device; returns 1.
  int setQXFModeInPref();
  // Copies the dialog's choices into the record and hands it to the sink.
  void SaveQXFPreferences();
  QString getMobileFolderPref() const;
  void setMobileFolderPref(const QString& setting);

  //===-- Automatic groups ---------------------------------------------------===//

  // Enables the group box and shows n groups.
  void updateAutoGroupsDisplay(int n);
  // The cumulative group ends of the slider's level over the automatic-group
  // media list; empty outside the custom-groups arrangement.
  std::vector<unsigned int> getGroupCountsforCurrentAutoGroupLevel() const;
  // The group boundaries projected onto shown (a sub-sequence of the
  // automatic-group list): cumulative ends of the groups that keep items.
  std::vector<unsigned int> calculateCountsBasedOnMediaList(const PtModelMediaIdList& shown) const;
  // Counts the groups of list (by the grid's group ends) with a checked item.
  void updateAutoGroupNumberOfSubfolders(const PtModelMediaIdList& list);
  void calculateAutoGroups();
  void setGroupBoundaries(std::vector<unsigned int> b) { mGroupBoundaries = std::move(b); }
  AutoGroupMedia* autoGroups() const { return mAutoGroups.get(); }
  int groupCount() const { return mGroupCount; }

  //===-- The names of a download ------------------------------------------===//

  // The names and metadata as the controls stand, without media.
  PtDownloadNaming currentNaming() const;
  // One medium as the names see it; position is its place in the download,
  // partners the media that take one name with it (a RAW+JPEG pair), whose
  // metadata the rename rules take where its own is missing.
  PtNamingMedia namingMedia(unsigned long mediaId, int position,
                            const std::vector<unsigned long>& partners = {});
  // The names the worker copies with, taken when the download started.
  std::shared_ptr<const PtDownloadNaming> downloadNaming() const {
    return std::static_pointer_cast<const PtDownloadNaming>(mNaming);
  }

  //===-- Plug-in progress requests (CProgressHandler, events 1955-1957) ----===//

  struct PluginProgress {
    int steps = 0;
    bool* cancelled = nullptr;
    QString first, second;
    QString caption, text;
    bool information = false;
    int counter = 0;
    // Set when the GUI side has finished, and taken away by the GUI side
    // before it is set (answerPluginProgress).
    PtMPEvent* done = nullptr;
  };
  PluginProgress& pluginProgress() { return mPluginProgress; }
  CProgressHandler* progressHandler() const { return mProgressHandler; }
  QXFClientUIHandler* clientUIHandler() const { return mClientUIHandler; }

protected:
  // Answers the plug-in's waiting progress request, if any.
  void answerPluginProgress();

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
  void setUpShownDialog(const PtDownloadDialogArgs& args, bool& handledElsewhere);
  void applyDarkAppearance();
  // The template list takes the width of the laid-out metadata section.
  void fitTemplateCombo();
  void layOutAutoDownload();
  void layOutAdvanced(bool fromStandard);
  void layOutStandard();
  // Keeps the status text of a switch unless the new mode has one to show.
  void recomputeStatusFor(int mode);
  bool customGroupWarningDeclined();
  // The target folder text: converted, elided into the path label and
  // emitted.
  void showTargetFolderText();
  bool deviceSelected() const;
  // The census entry of one medium counted in or out.
  void countShotDate(PtPreviewMediaInfo* item, bool in);
  // The status line's shot-date range ("" without dates).
  QString shotDateRange() const;
  // The rename example of the first checked (or first shown) medium, or of
  // the first shown when firstShown.
  void updateRenameExample(bool firstShown);
  bool renameTakesCustomName(int preset) const;
  // The subfolder preset of the group-name format's date (Custom Name: 1);
  // -1 for none.
  int subfolderPresetForGroupFormat() const;
  // Moves the focus as a preset choice does.
  void focusDefaultControl();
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
  // Watches the mount table while the worker runs; not owned (a child).
  PtMountWatcher* mMountWatcher = nullptr;
  bool mListingForMounts = false;   // the next source listing answers a mount change
  bool mMountsChangedWhileBusy = false;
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
  // 1 when dates are written day before month.
  int mDayFirst = 0;
  // The subfolder presets' state.
  QString mSubfolderCustomName;
  int mPreviousSubfolderPreset = 0;
  std::map<DateValues, int> mShotDates;
  bool mCensusWithoutYear = false;
  int mCustomGroupSubfolders = 0;
  // The group boundaries of the slider's level over the automatic-group list.
  std::vector<unsigned int> mGroupBoundaries;
  // Names the last download could not use as folders (the user is told).
  QStringList mRefusedFolderNames;
  // The rename presets' state.
  QString mRenameCustomName;
  int mSequenceStart = 1;
  QString mSequenceText;
  QString mSameAsGroupText;
  // The metadata templates' texts and the chosen template's packet.
  QString mNoneText, mBasicText, mCustomText;
  std::string mTemplateXmp;
  // The filter bar: hidden when the sink's advanced capabilities leave it out.
  bool mFiltersOffered = true;
  bool mThumbSizeOffered = true;
  bool mAutoDownloadAvailable = true;
  // The option sections the sink hid (by their ordering identifiers).
  bool mSectionHidden[4] = {false, false, false, false};
  // Lets the only device be chosen by itself, once.
  bool setSelectDeviceStateOnLaunch = true;
  // The source area's preview already shows a real thumbnail.
  bool bPreviewThumbUpdated = false;
  bool mHiddenUntilSources = false;
  bool mAutoDownloadRunning = false;
  // A mode button or the automatic download's Cancel was pressed: the
  // countdown stops.
  bool mModeChangedByUser = false;
  bool mSelectingFolders = false;
  bool mQuickTimeReady = false;
  bool mAutoGroupsReady = false;
  bool mShotDatesKnown = false;
  bool mSelectFolderExplicitlyHidden = false;
  // The don't-show-again box of the hand-over question.
  bool mSwitchWarningSuppressed = false;
  int mGroupCount = 0;
  int mFoundCount = 0;
  // When the running count was last drawn (steady clock, ms), and whether a
  // later drawing is due.
  long long mFoundShownMs = 0;
  bool mFoundShowPending = false;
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
  QLabel* mMetadataSummary = nullptr;
  QLabel* mTemplateLabel = nullptr;
  QLabel* mAuthorLabel = nullptr;
  QLabel* mCopyrightLabel = nullptr;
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

// The positions of the rename presets (set by populateRenamePresetsCombo)
// and of the group-name formats (populateGroupNamePresetsCombo); -1 for an
// entry the lists do not hold (the month-name forms in Japanese).
extern int gDoNotRename, gTodayDate_yyyymmdd, gShotDate_yyyymmdd, gShotDate_yymmdd,
    gShotDate_mmddyy, gShotDate_mmdd, gShotDate_yyyymmmdd, gShotDate_mmmddyyyy, gCustomName,
    gShotDateWCustomName_yyyymmdd, gShotDateWCustomName_yymmdd, gShotDateWCustomName_mmddyy,
    gShotDateWCustomName_mmdd, gShotDateWCustomName_yyyymmmdd, gShotDateWCustomName_mmmddyyyy,
    gShotDateWCustomNameFirst_yyyymmdd, gShotDateWCustomNameFirst_yymmdd,
    gShotDateWCustomNameFirst_mmddyy, gShotDateWCustomNameFirst_mmdd,
    gShotDateWCustomNameFirst_yyyymmmdd, gShotDateWCustomNameFirst_mmmddyyyy,
    gSameAsSubFolderName, gBatchRename, gSameAsGroupCustomName, gPresetWithCustomNameFirstStart,
    gPresetWithCustomNameFirstEnd;
extern int gIndexGroupFormatShotDate_yyyymmdd, gIndexGroupFormatShotDate_yymmdd,
    gIndexGroupFormatShotDate_mmddyy, gIndexGroupFormatShotDate_mmdd,
    gIndexGroupFormatShotDate_yyyymmmdd, gIndexGroupFormatShotDate_mmmddyyyy,
    gIndexGroupFormatCustomName, gIndexGroupFormatShotDateCustom_yyyymmdd,
    gIndexGroupFormatShotDateCustom_yymmdd, gIndexGroupFormatShotDateCustom_mmddyy,
    gIndexGroupFormatShotDateCustom_mmdd, gIndexGroupFormatShotDateCustom_yyyymmmdd,
    gIndexGroupFormatShotDateCustom_mmmddyyyy;

#endif

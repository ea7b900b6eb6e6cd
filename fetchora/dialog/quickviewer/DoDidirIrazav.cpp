// DoDidirIrazav.cpp - the download dialog: construction, modes, device choice, status, download and
// rotation.
#include "fetchora/dialog/quickviewer/DoDidirIrazav.h"

#include "fetchora/dialog/AutoGroupMedia.h"
#include "fetchora/dialog/CUIOrderingOptionsEnum.h"
#include "fetchora/dialog/PtDialogWidgets.h"
#include "fetchora/dialog/PtDownloadModes.h"
#include "fetchora/dialog/PtMetadataTemplates.h"
#include "fetchora/engine/PtPreviewMediaInfo.h"
#include "fetchora/engine/PtPreviewModel.h"
#include "fetchora/dialog/PtSelectMobileFolderDialog.h"
#include "fetchora/dialog/albums/PtAlbumListViewDialog.h"
#include "fetchora/dialog/quickviewer/CProgressHandler.h"
#include "fetchora/dialog/quickviewer/QuickViewerRules.h"
#include "fetchora/engine/PtImageThumbnailThread.h"
#include "fetchora/engine/PtMediaAcquisition.h"
#include "fetchora/engine/PtMountWatcher.h"
#include "fetchora/engine/PtRawShotDate.h"
#include "fetchora/imagelibrary/imaging/PtImageFile.h"
#include "fetchora/engine/PtWorkerEvents.h"
#include "fetchora/engine/chooser/NJSelectionDlg.h"
#include "fetchora/engine/clientui/QXFClientUIHandler.h"
#include "fetchora/ptplatform/gui/AppUtils.h"
#include "fetchora/ptplatform/gui/LocaleSettings.h"
#include "fetchora/ptplatform/gui/PtDate.h"
#include "fetchora/ptplatform/gui/PtPixmap.h"
#include "fetchora/ptplatform/gui/PtPixmaps.h"
#include "fetchora/ptplatform/gui/PtZString.h"
#include "fetchora/ptplatform/public/includes/FileUtils.h"
#include "fetchora/shell/IPtController.h"
#include "fetchora/tovikqt/widgets/PictureProgressDialog.h"
#include "fetchora/tovikqt/widgets/PtButtonUtil.h"
#include "fetchora/tovikqt/widgets/PtCustomGroupBox.h"
#include "fetchora/tovikqt/widgets/PtGlobalPalette.h"
#include "fetchora/tovikqt/widgets/PtMessageBox.h"
#include "fetchora/tovikqt/widgets/PtSlider.h"
#include "fetchora/tovikqt/widgets/PtToolButton.h"
#include "fetchora/tovikqt/widgets/TovikQt.h"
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
#include <QStyle>
#include <QTimer>
#include <QUiLoader>

namespace {

QString Z(const char* key) { return PtZString::getZString(QString::fromLatin1(key)); }

// These entries stand in the combo boxes among real names. They are told apart by comparing the
// current text with the looked-up string, so the text that fills a box and the text compared with
// it must come from the same key.
const char* const kNoneDetected = "$$$/DoDidirIrazav/NoneDetected=<None Detected>";
const char* const kSelectADevice = "$$$/DoDidirIrazav/SelectADevice=-- Select a Device --";
const char* const kRefresh = "$$$/DoDidirIrazav/Refresh=< Refresh List >";
const char* const kCustomGroups = "$$$/DoDidirIrazav/CustomGroupsAdvanced=Custom Groups(Advanced)";
const char* const kCreatingCustomGroups =
    "$$$/DoDidirIrazav/CreatingCustomGroupsAdvanced=< Creating Custom Groups... >";

} // namespace

QDialog* DoDidirIrazav::create(const PtDownloadDialogArgs& args, bool& handledElsewhere) {
  // A dialog comes back even when handledElsewhere was set, so the caller has to look at the flag
  // as well as at the pointer.
  auto* dialog = new DoDidirIrazav(args, handledElsewhere);
  return dialog;
}

// Runs in a fixed order: start the worker, build the first part of the controls, take over the
// sink's faces, offer it the dialog's, read its preferences, build the rest, fill the lists.
// setUpShownDialog() comes last and is left out when the device goes to another application or is
// a scanner.
DoDidirIrazav::DoDidirIrazav(const PtDownloadDialogArgs& args, bool& handledElsewhere, bool startWorker,
                             const PtSinkFaces* testSink)
    : QDialog(args.parent, args.ownerHandle
                               ? Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                     Qt::WindowCloseButtonHint
                               : Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                     Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      mController(args.controller), mParentHandle(args.ownerHandle), mParentWidget(args.parent) {
  // Cleared first, so that a path which sets nothing reports the device as handled here.
  handledElsewhere = false;
  mMode = eQuickViewerAdvanced;
  setObjectName(QStringLiteral("quick_viewer"));
  // The program's interface font: the palette's primary font of normal
  // weight, inherited by every control of the dialog (the options column,
  // the grid's frame, the sink's form) before any of them is measured.
  if (PtGlobalPalette* palette = PtGlobalPalette::getGlobalPalette())
    setFont(palette->mPrimaryFont);
  mAutoGroups = std::make_unique<AutoGroupMedia>();
  PtBatchRenameHost::setCurrent(this);
  mPrefs.firstColour = 0xFFD2D2D2;
  mPrefs.secondColour = 0xFF646464;
  gDefaultGroupNameStr = Z("$$$/DoDidirIrazav/GroupFormatCustomName=Custom Name");
  mNoneText = Z("$$$/DoDidirIrazav/NoTemplateText=None");
  mBasicText = Z("$$$/DoDidirIrazav/BasicTemplateText=Basic Metadata");
  mCustomText = Z("$$$/DoDidirIrazav/DadiZizu=Custom Metadata");

  // Launch keys. The device identifier is cleaned before anything uses it.
  mDevType = args.devType;
  mPriDevId = QuickViewerRules::cleanLaunchDeviceId(args.devType, args.priDevId);
  mSecDevId = args.secDevId;
  mDateFolderPref = args.dateTimeFolderPref;
  QApplication::setEffectEnabled(Qt::UI_AnimateCombo, false);
  // Up to two characters with a colon among them, such as "E:", count as a drive letter; a longer
  // path does not, colon or no colon.
  mDriveLetterDevice = mPriDevId.size() <= 2 && mPriDevId.contains(QLatin1Char(':'));
  mLaunchDeviceId = mPriDevId;
  mHostWindow = mParentHandle;
  mHostWidget = mParentWidget;
  // internalWinId() tells whether a native window exists without creating one, which winId() would
  // do.
  mHostWidgetHasWindow = mParentWidget && mParentWidget->internalWinId() != 0;

  mLoadingNote = new PtNoteDialog(
      this, Z("$$$/DoDidirIrazav/LoadingDeviceList=Loading device list... Please wait."));
  if (PtPixmaps* pixmaps = TovikQt::pixDepot())
    mLoadingNote->setPixmap(pixmaps->getPixmap(225));
  mLoadingNote->setModal(true);
  // The dialog keeps its note for its whole life.
  mLoadingNote->setAttribute(Qt::WA_DeleteOnClose, false);
  createMobileFolderDialog();

  // A private folder for the device's previews, removed on close.
  createTempImportDir();
  mTempImportFolder = mTempImportDir;

  // Without a worker the dialog owns a preview model itself, and slots such as
  // slotDeviceSelected() and slotGetPhotosClicked() call directly what would otherwise follow the
  // worker's answer.
  if (startWorker) {
    mWorker = new PtImageThumbnailThread(this, mController);
    mWorker->begin();
    mMountWatcher = new PtMountWatcher(this);
    connect(mMountWatcher, &PtMountWatcher::mountsChanged, this, &DoDidirIrazav::slotMountsChanged);
  } else {
    mOwnModel = std::make_unique<PtPreviewModel>();
  }

  // The first pass comes before the sink is asked anything, because the sink's section and the
  // handler that lends it the controls are both built on mOptionsFrame.
  constructUI(true);
  if (mWorker) {
    // Holds the GUI thread until the ready event is set. The faces and capability flags read next
    // come from the worker's start-up, so they must not be read any earlier.
    mWorkerReadyEvent.wait();
    mSink.util = mWorker->sinkUtilHandler();
    mSink.manager = mWorker->sinkManager();
    mSink.ui = mWorker->sinkUICapabilities();
    mSink.advanced = mWorker->sinkAdvancedCapabilities();
    mSink.stateInfo = mWorker->sinkStateInfo();
    mSink.messages = mWorker;
    // Five separate flags are packed into one word, the form in which a test sink brings them too,
    // so both ways meet in the unpacking below. Capabilities 1 and 4 alone give 0x05: help is
    // available and the appearance is dark, with no rotation.
    mSink.infoFlags = (mCapability1 ? 0x01 : 0) | (mCapability2 ? 0x02 : 0) |
                      (mCapability4 ? 0x04 : 0) | (mCapability8 ? 0x08 : 0) |
                      (mCapability16 ? 0x10 : 0);
    mSink.sequenceNumbers = mSequenceNumbersOffered;
  } else if (testSink) {
    mSink = *testSink;
  }
  mClientAppName = mAppName;
  mHelpAvailable = mSink.infoFlags & 0x01;
  mRotateAvailable = mSink.infoFlags & 0x02;
  mDarkAppearance = mSink.infoFlags & 0x04;
  mGridOption1 = mSink.infoFlags & 0x08;
  mGridOption2 = mSink.infoFlags & 0x10;
  mSequenceFieldShown = mSink.sequenceNumbers;

  mProgressDialog =
      new PictureProgressDialog(mParentWidget ? nullptr : this, QString(),
                                Z("$$$/DoDidirIrazav/CopyingFilesToMessage=Copying Files To:"),
                                Z("$$$/DoDidirIrazav/CopyingFile=Copying File"), mNamingText,
                                mParentWidget != nullptr, mDarkAppearance);
  mProgressDialog->setObjectName(QStringLiteral("picture_progress_dialog"));
  connect(mProgressDialog, &PictureProgressDialog::canceled, this,
          &DoDidirIrazav::slotAcquireCanceled);

  // The sections of the options column, in the order the sink may change.
  mOrderingOptions = new CUIOrderingOptionsEnum(CUIOrderingOptionsEnum::dialogSections());

  // The sink's own section.
  mCustomGroup = new PtCustomGroupBox(1, Qt::Vertical, QString(), mOptionsFrame,
                                      PtCustomGroupBox::off, "quickviewer.right.custom");
  mCustomGroup->setObjectName(QStringLiteral("quickviewer.right.custom"));
  mCustomGroup->setCheckable(true);
  mCustomGroup->setInsideSpacing(0);
  if (mCustomGroup->getTitleWidget())
    mCustomGroup->getTitleWidget()->setFont(font());
  connect(mCustomGroup, &PtCustomGroupBox::toggled, this,
          &DoDidirIrazav::slotNeedToUpdateCustomGroupBox);
  // Has to come before fillOptionsColumn(): here the sink may reorder the sections and bring the
  // form that decides whether its own section is shown.
  offerUICapabilities();

  // The stored preferences.
  if (readSinkPreferences()) {
    // A date order from the full record counts unless it is 2; with 2, or with the short record,
    // the system's order is asked for. A stored 1 sets both mDateOrder and the shared format order
    // to 1, a stored 0 sets both to 0.
    if (mPrefsFromSink && mPrefs.dateOrder != 2) {
      mDateOrder = mPrefs.dateOrder;
      PtDateTimeUtil::mDateFormatOrder = mDateOrder != 0 ? 1 : 0;
    } else {
      int order = 0;
      PtDateTimeUtil::getShortDateFormatOrder(order);
      mDateOrder = order;
    }
    if (mPrefsFromSink)
      if (PtGlobalPalette* palette = PtGlobalPalette::getGlobalPalette()) {
        // color() is written through here, so the sink's two colours replace entries 2 and 22 of
        // the global palette for all its users, not just for this dialog.
        palette->color(2) = QColor::fromRgba(mPrefs.firstColour);
        palette->color(22) = QColor::fromRgba(mPrefs.secondColour);
      }
  } else {
    int order = 0;
    PtDateTimeUtil::getShortDateFormatOrder(order);
    mDateOrder = order;
  }
  // Dates are written day first when the stored order says so, else as the
  // system's short dates are (month first when it cannot be told).
  if (mPrefsFromSink && (mPrefs.dateOrder == 0 || mPrefs.dateOrder == 1)) {
    mDayFirst = mPrefs.dateOrder;
    PtDateTimeUtil::mDateFormatOrder = mDayFirst;
  } else {
    int order = 0;
    const bool known = PtDateTimeUtil::getShortDateFormatOrder(order);
    // An order that could not be told counts as month first. Year-month-day gives 0 as well, so 1
    // is left for a known order that is neither of these two.
    mDayFirst = known && order != PtDateTimeUtil::kMonthDayYear &&
                        order != PtDateTimeUtil::kYearMonthDay
                    ? 1
                    : 0;
  }
  if (mDarkAppearance)
    applyDarkAppearance();

  constructUI(false);
  // Without a form the sink's section has nothing to show. With one, its state is brought up to
  // date before the column is laid out.
  if (!mCustomWidget)
    mCustomGroup->hide();
  else
    slotNeedToUpdateCustomGroupBox();
  fillOptionsColumn();

  // Caption: the sink's own, else the client's name.
  QString sinkText;
  // A sink without a caption of its own gets the client's name with the product suffix behind it;
  // with no client name either, the application's name takes that place.
  if (!sinkString(0, sinkText))
    sinkText = (mClientAppName.isEmpty() ? AppUtils::getAppName() : mClientAppName) +
               Z("$$$/DoDidirIrazav/Fetchora= - Fetchora");
  const QString caption = sinkText;

  readAdvancedCapabilities();
  // The preset lists, once the separators and the date order are known.
  mSequenceStart = 1;
  mNextSequenceNumber = 1;
  populateSubFolderPresetsCombo();
  populateGroupNamePresetsCombo();
  populateRenamePresetsCombo();
  enumerateAndUpdateTemplatesCombo();
  // These depend on readAdvancedCapabilities() above and on the sink's sequence number flag, so
  // they cannot move ahead of either.
  mAutoGroupBox->setVisible(mAutoGroupSupported);
  mRenameSeparator->setVisible(mSequenceFieldShown);
  mSequenceEdit->setVisible(mSequenceFieldShown);
  const int thumbSize = mDarkAppearance ? 64 : 71;
  mThumbSlider->setValue(thumbSize);
  // Called by hand as well, so that the grid gets its size even when the slider already stood at
  // the value and reported no change. 71 gives size 148, 64 gives 140.
  slotThumbSliderChange(thumbSize);
  mThumbSizeControls->hide();
  // Silenced only now: the grid has taken its size from the slider, and the hidden controls are
  // not to change it by a signal later.
  mThumbSizeControls->blockSignals(true);
  mThumbSlider->blockSignals(true);
  appWndHnd.setForDialog(caption, mSinkName);

  // Another application may take the device.
  if (!args.force && mSink.manager) {
    bool elsewhere = false;
    int32_t target = 0;
    // Asked only when the caller does not force the dialog and the sink has a manager. The
    // descriptor is handed over before the flag is set. Returning here skips setUpShownDialog(),
    // so slotInit() is not scheduled, while a started worker runs on until the destructor ends it.
    if (mSink.manager->GetDeviceHandler(&elsewhere, &target) == kQuixOk && elsewhere) {
      const QString descriptor = QuickViewerRules::handOffDescriptor(mDevType, mPriDevId);
      uint16_t text[255] = {};
      QuixCopyText(text, 255, reinterpret_cast<const uint16_t*>(descriptor.utf16()));
      mSink.manager->HandOffDevice(target, 0, text);
      handledElsewhere = true;
      return;
    }
  }
  // A scanner is never handled here.
  if (mDevType.compare(QLatin1String("scanner"), Qt::CaseInsensitive) == 0) {
    handledElsewhere = true;
    return;
  }
  setWindowTitle(caption);
  setUpShownDialog(args, handledElsewhere);
}

// Trades interfaces with the sink: the dialog lends its progress and message handlers, the section
// order and its controls, and takes a form and a title in return. The sink's code may throw, so
// everything stands in one try block; after a throw the remaining steps are left out and the
// dialog opens with what it has by then.
void DoDidirIrazav::offerUICapabilities() {
  ISinkUICapabilities* ui = mSink.ui;
  if (!ui)
    return;
  try {
    void* face = nullptr;
    if (ui->QueryInterface(kIdSinkProgressSupport, &face) && face) {
      auto* support = static_cast<ISinkProgressSupport*>(face);
      // The handler starts with one reference, the dialog's own, and is deleted in the destructor
      // after the worker has let go of the sink.
      mProgressHandler = new CProgressHandler(this);
      support->SetProgressHandler(mProgressHandler, 1);
      // The query handed out a reference of its own, which is given back as soon as the handler
      // has been passed on.
      support->Release();
    }
    // Cleared, so that the pointer from the first query cannot pass for an answer to the second.
    face = nullptr;
    if (ui->QueryInterface(kIdSinkMessageSupport, &face) && face) {
      auto* support = static_cast<ISinkMessageSupport*>(face);
      if (mSink.messages)
        support->SetMessageHandler(mSink.messages);
      support->Release();
    }
    // One unit longer than the size told to the sink and zeroed beforehand, so a path that fills
    // all 256 units still has a zero behind it.
    uint16_t path[257] = {};
    if (ui->GetCustomOptionsFile(path, 256) == kQuixOk) {
      QuixTerminate(path);
      const QString file = QString::fromUtf16(reinterpret_cast<const char16_t*>(path));
      QFile form(file);
      // An empty path, a directory or a file that cannot be opened leaves mCustomWidget unset
      // without a message; the warning below is kept for a form that was read but could not be
      // built.
      if (!file.isEmpty() && QFileInfo(file).isFile() && form.open(QIODevice::ReadOnly)) {
        QUiLoader loader;
        mCustomWidget = loader.load(&form, mCustomGroup);
        if (mCustomWidget) {
          mCustomWidget->setObjectName(QStringLiteral("custom_widget"));
          mCustomWidget->setFont(font());
        } else {
          qWarning("Download dialog: the sink's form %s could not be built: %s",
                   qPrintable(file), qPrintable(loader.errorString()));
        }
      }
    }
    uint16_t title[1025] = {};
    if (ui->GetCustomOptionsTitle(title, 1024) == kQuixOk) {
      QuixTerminate(title);
      mCustomGroup->setTitle(QString::fromUtf16(reinterpret_cast<const char16_t*>(title)));
    }
    // The sink gets the very object that fillOptionsColumn() sorts and reads later, which is how
    // its changes reach the layout.
    ui->SetOrderingOptions(mOrderingOptions);
    // The controls of the settings column, lent to the sink by name.
    mClientUIHandler = new QXFClientUIHandler(mOptionsFrame);
    ui->SetClientUIHandler(mClientUIHandler);
    mCustomSummary = new QLabel(mCustomGroup);
    mCustomSummary->setObjectName(QStringLiteral("quickviewer.custom.options.summary.label"));
    QFont summaryFont = font();
    summaryFont.setItalic(LocaleSettings::mCurrentLocale != 2);
    mCustomSummary->setFont(summaryFont);
  } catch (...) {
    qWarning("Download dialog: the sink's options ended by an exception");
  }
}

// Bits 0x01 and 0x04 count by their absence: without them the filters or the thumbnail size
// controls are taken away. The other bits switch something on when present. With no interface, or
// when GetFlags() fails, the members keep the values they had.
void DoDidirIrazav::readAdvancedCapabilities() {
  uint32_t flags = 0;
  ISinkAdvancedCapabilities* advanced = mSink.advanced;
  if (advanced && advanced->GetFlags(&flags) == kQuixOk) {
    if (!(flags & 0x01)) {
      mFiltersOffered = false;
      mFiltersWidget->hide();
      // Silenced before two of them are checked below, so that each change does not update the
      // grid by itself; the single call at the end does it once, with the full mask.
      for (PtToolButton* b : {mImageFilter, mVideoFilter, mAudioFilter, mDuplicateFilter})
        b->blockSignals(true);
      mAudioFilter->setChecked(true);
      mDuplicateFilter->setChecked(true);
      mFilterMask = 15;
      applyFilterAndUpdateGrid(false, false, true);
    }
    if (!(flags & 0x04)) {
      mThumbSizeOffered = false;
      mThumbSizeControls->hide();
    }
    // Templates: the sink offers them and their folder can be read.
    mMetadataSupported = (flags & 0x08) && PtMetadataTemplates::available();
    mAutoGroupSupported = flags & 0x10;
    mCapabilityBit5 = flags & 0x20;
    mCapabilityBit6 = flags & 0x40;
    mSmallScreenRestriction = mCapabilityBit6;
  }
  // Stands outside the condition, so the metadata section is brought into line with
  // mMetadataSupported even when the sink gave no flags.
  slotNeedToUpdateMetadataGroupBox(-1);
}

// Lays the sections out in the order the sink left them in. The automatic ingest row goes in
// before them all, and the stretch at the end keeps the sections together at the top.
void DoDidirIrazav::fillOptionsColumn() {
  auto* options = static_cast<QBoxLayout*>(mOptionsFrame->layout());
  mOrderingOptions->SortByOrder();
  options->addWidget(mAutoIngest);
  // The identifier is the index into this array: 0 location, 1 metadata, 2 the sink's section, 3
  // the automatic download row. The order must match the identifiers, and the range test in the
  // loop keeps a foreign identifier from reading past the end.
  QWidget* const sections[] = {mLocationGroup, mMetadataGroup, mCustomGroup, mAutoDownloadRow};
  for (const CPropUIOrderOptions& entry : mOrderingOptions->entries()) {
    if (entry.identifier < 0 || entry.identifier > 3)
      continue;
    QWidget* section = sections[entry.identifier];
    if (entry.order == kOrderHidden) {
      // A hidden section gets no place in the layout and is marked, so the choice can still be
      // told later. For the automatic download row the feature itself is switched off too.
      mSectionHidden[entry.identifier] = true;
      section->hide();
      if (entry.identifier == kOrderAutoDownloadRow)
        mAutoDownloadAvailable = false;
      continue;
    }
    options->addWidget(section);
  }
  options->addSpacing(3);
  options->addStretch(1);
  handleOptionPane();
}

// Takes the application's palette, changes window and button colour and sets it back, so it works
// on the whole program. The dialogs made earlier are given the palette one by one; the folder
// chooser is made anew for each device, which is why slotDeviceChanged() has to colour it again.
void DoDidirIrazav::applyDarkAppearance() {
  PtGlobalPalette* global = PtGlobalPalette::getGlobalPalette();
  const QColor background = global ? global->color(31) : QColor(230, 230, 230);
  QPalette dark = QApplication::palette();
  dark.setColor(QPalette::Window, background);
  dark.setColor(QPalette::Button, background);
  QApplication::setPalette(dark);
  setPalette(dark);
  if (QPushButton* title = mCustomGroup->getTitleWidget()) {
    QPalette p = title->palette();
    p.setColor(QPalette::Button, background);
    p.setColor(QPalette::ButtonText,
               QColor::fromRgb(static_cast<QRgb>(
                   style()->styleHint(QStyle::SH_GroupBox_TextLabelColor, nullptr, this))));
    title->setPalette(p);
  }
  mLoadingNote->setPalette(dark);
  mMobileFolderDialog->setPalette(dark);
  mProgressDialog->setPalette(dark);
}

// The part of the set-up needed only when the dialog will really be used. It relies on the
// preferences having been read and on the preset lists having been filled, since it sets their
// current entries.
void DoDidirIrazav::setUpShownDialog(const PtDownloadDialogArgs& args, bool& handledElsewhere) {
  mDuplicatesGroup->setVisible(mSink.stateInfo != nullptr);
  if (mHelpAvailable)
    connect(mHelpButton, &QPushButton::clicked, this, &DoDidirIrazav::slotHelp);
  else
    mHelpButton->hide();

  // The two starting values differ in one bit, 0x40000, which mGridOption1 adds. With both grid
  // options and the dark appearance the word becomes 0x74880 + 0x100000 + 0x100 = 0x174980.
  unsigned flags = mGridOption1 ? 0x74880 : 0x34880;
  if (mGridOption2)
    flags |= 0x100000;
  if (mDarkAppearance)
    flags |= 0x100;
  mGrid->setThumbnailDisplayFlags(flags, true);

  if (!mRotateAvailable) {
    mRotateLeft->hide();
    mRotateRight->hide();
    mRotateBar->hide();
    // Hiding a widget frees its place in a layout, but a spacer keeps its size and has to be
    // shrunk by hand, or a gap would stay where the rotate buttons were.
    for (QSpacerItem* spacer : mRotateSpacers)
      if (spacer)
        spacer->changeSize(0, 0);
    mMenuHandler->setRotationUnavailable(true);
  }

  // The sink's stored choices: the target folder for an empty launch
  // folder, the date-folder flag and, when asked, the device identifier.
  QString storedTarget;
  if (mSink.util) {
    QuixTerminate(mPrefs.targetFolder);
    QuixTerminate(mPrefs.deviceId);
    storedTarget = QString::fromUtf16(reinterpret_cast<const char16_t*>(mPrefs.targetFolder));
    // readSinkPreferences() wrote the launch choice into this field before asking the sink, so a
    // sink that leaves the field alone hands the same choice back.
    mDateFolderPref = mPrefs.dateFolder != 0;
    if (mPriDevId.isEmpty() && args.readPrefForDeviceId) {
      mPriDevId = QuickViewerRules::cleanLaunchDeviceId(
          mDevType, QString::fromUtf16(reinterpret_cast<const char16_t*>(mPrefs.deviceId)));
      mLaunchDeviceId = mPriDevId;
    }
    QString getPhoto;
    if (sinkString(1, getPhoto))
      mGetPhotoButton->setText(getPhoto);
  }

  // The download folder: a leaf-checked, existing absolute folder, else the
  // user's pictures folder.
  mTargetDir = QuickViewerRules::resolveTargetFolder(args.targetDir, storedTarget,
                                                     AppUtils::getMyPicturesPath());
  if (mSink.ui) {
    int width = mRenameLabelH->width();
    // The sink gets the label width by pointer and may change it. It may also throw after writing,
    // so the old width is kept and put back, and the labels are touched only if the width really
    // differs.
    const int before = width;
    try {
      mSink.ui->LayoutChanged(mParentHandle, mMode, &width);
    } catch (...) {
      width = before;
    }
    if (width != before)
      setFixedLabelWidth(width);
  }
  // The date-folder launch choice opens on Today's Date.
  mEffectiveTargetDir = mTargetDir;
  mSubFolderPresetCombo->setCurrentIndex(mDateFolderPref ? 2 : 0);
  mPreviousSubfolderPreset = mSubFolderPresetCombo->currentIndex();
  // Called directly, because choosing the index a combo box already has gives no signal, and the
  // effective target folder would then not be worked out.
  slotSubFolderPresetSelected(mSubFolderPresetCombo->currentIndex());
  mRenameCombo->setCurrentIndex(gDoNotRename);
  updateRenameControls();

  connect(this, &DoDidirIrazav::signalTargetDirectorySelected, mSavePathLabel, &QLabel::setText);
  // Left to the event loop, since slotInit() measures texts and repaints, which makes sense only
  // after the constructor has finished.
  QTimer::singleShot(0, this, &DoDidirIrazav::slotInit);
  setClearGridState();
  connect(this, &DoDidirIrazav::signalQXFArrangementChanged, this,
          &DoDidirIrazav::slotQXFArrangementChanged);
  mGetPhotoButton->setDefault(true);
  mAutoIngest->hide();
  mImportSettingsButton->hide();
  mDownloadNowButton->hide();
  mAdvancedButton->hide();
  mCustomGroup->setOn(true);
  mMetadataGroup->setOn(true);
  slotNeedToUpdateCustomGroupBox();

  fitTemplateCombo();
  mTemplateCombo->setCurrentIndex(1);
  slotNeedToUpdateMetadataGroupBox(-1);
  switchToMode(eQuickViewerAdvanced, true);
  fitTemplateCombo();
  mSelectFoldersButton->setFixedHeight(mDeviceCombo->sizeHint().height());
  // Gets the flag by reference, so even this last step can still report the device as handled
  // elsewhere.
  SetInitialStateBasedOnQXFPreferences(handledElsewhere);
}

// The order follows who still uses what: the folder items go before the plug-ins are unloaded, the
// link closes before the worker is waited for, the worker lets go before its handlers are deleted,
// and the grid goes while this object can still answer it.
DoDidirIrazav::~DoDidirIrazav() {
  if (mLoadingNote && mLoadingNote->isVisible())
    mLoadingNote->hide();
  deleteTempDirTree();
  // The device's folder items give their references back while the
  // plug-ins are still loaded: before the worker's shut-down unloads them.
  mCancelRequested.store(1);
  mFolderToExpand = nullptr;
  clearChosenFolders();
  delete mMobileFolderDialog;
  mMobileFolderDialog = nullptr;
  // A plug-in waiting for its progress request goes on: no request is
  // posted from here on, and one already posted is answered now.
  closeLink();
  // Delivers the requests already queued at this moment instead of leaving them to the event loop.
  // Otherwise a plug-in thread could wait for the GUI thread while the GUI thread waits for the
  // worker, and neither would go on.
  QCoreApplication::sendPostedEvents(this, kPtEvProgressCreate);
  QCoreApplication::sendPostedEvents(this, kPtEvProgressMessage);
  if (mWorker) {
    mWorker->startOperation(eQuixOpShutdown);
    if (mWorker->isDetached()) {
      // The owner's window outlives the dialog: its worker is not joined.
      // It is waited for only until it has released the plug-ins (which
      // hold this dialog's handlers) and reads nothing of the dialog; its
      // thread then ends on its own and the worker is deleted on the GUI
      // thread.
      mWorker->waitUntilDialogReleased();
      mWorker->dropPreviewModel();
      PtImageThumbnailThread::giveUp(mWorker);
    } else {
      mWorker->join();
      delete mWorker;
    }
    mWorker = nullptr;
  }
  // The grid asks the dialog about itself as it goes: it goes while the
  // dialog is still whole, taking its menu handler along.
  delete mGrid;
  mMenuHandler = nullptr;
  delete mProgressHandler;
  // Deleted outright: the sink, gone with the worker, keeps no reference.
  delete mClientUIHandler;
  if (mOrderingOptions)
    mOrderingOptions->Release();
}

// Answers with the worker's model or the dialog's own, so that itemFor() and all that builds on it
// work the same with and without a worker.
IPtModel* DoDidirIrazav::previewModel() const {
  if (mWorker)
    return reinterpret_cast<IPtModel*>(mWorker->previewModel());
  return mOwnModel.get();
}

// The reference that itemFor() takes passes on to the caller, who has to give it back.
PtPreviewMediaInfo* DoDidirIrazav::batchRenamePreviewItem() {
  return itemFor(mBatchRenamePreviewId);
}

// The item comes with a reference for the caller, who ends it with DecrRefCount() after use; each
// early way out after a successful call must do so too. Null means there is no model or no such
// id.
PtPreviewMediaInfo* DoDidirIrazav::itemFor(unsigned long id) const {
  IPtModel* model = previewModel();
  return model ? static_cast<PtPreviewMediaInfo*>(model->getModelMediaInfoPtr(id)) : nullptr;
}

// The code is noted in mOperations even when no worker takes it up, so that a dialog without a
// worker still shows what it would have asked for and in which order.
void DoDidirIrazav::startOperation(int code) {
  mOperations.push_back(code);
  if (mWorker)
    mWorker->startOperation(static_cast<eQuixOperation>(code));
}

// Asks by message box and returns the number of the button, 0 being the first one. Any mTestAnswer
// but -2 is returned at once without a window. The text is noted in mQuestions before that, so
// both ways leave the same record.
int DoDidirIrazav::ask(const QString& caption, const QString& text, const QString& b0,
                       const QString& b1, int def, int esc, bool critical) {
  mQuestions << text;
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
  // The empty path must be stopped here: QDir takes it for the current directory, and
  // removeRecursively() would then clear that one.
  if (!mTempImportDir.isEmpty() && QFileInfo(mTempImportDir).isDir())
    QDir(mTempImportDir).removeRecursively();
}

// Tries the full record first and falls back to the short one. mPrefsFromSink tells afterwards
// which was read, and fields that only the full record has are used only while it is true. False
// means neither came, and the constructor then goes by the system's date order.
bool DoDidirIrazav::readSinkPreferences() {
  ISinkUtilHandler* util = mSink.util;
  mPrefsFromSink = false;
  if (!util)
    return false;
  // A sink that keeps no record of its own leaves the launch choice.
  mPrefs.dateFolder = mDateFolderPref ? 1 : 0;
  try {
    void* face = nullptr;
    if (util->QueryInterface(kIdSinkPreferences, &face) && face) {
      auto* full = static_cast<ISinkPreferences*>(face);
      // Version and size tell the sink which record it gets and how far it may write, so both are
      // set anew before each attempt; the second one gives the smaller size.
      mPrefs.hdr.version = CPropAppPreferences::kType;
      mPrefs.hdr.size = CPropAppPreferences3::kSize;
      mPrefsFromSink = true;
      const bool read = full->GetPreferences(&mPrefs.hdr) == kQuixOk;
      full->Release();
      // The sink's texts live in its library, which the worker unloads
      // before the dialog goes.
      mPrefs.takeOwnTexts();
      if (read)
        return true;
      // Taken back, because the full record was offered but not filled; the short one is asked for
      // next.
      mPrefsFromSink = false;
    }
    mPrefs.hdr.version = CPropAppPreferences::kType;
    mPrefs.hdr.size = CPropAppPreferences::kSize;
    return util->GetPreferences(&mPrefs.hdr) == kQuixOk;
  } catch (...) {
    // The exception may have come after the flag was raised, so it is cleared here as well.
    mPrefsFromSink = false;
    return false;
  }
}

// The don't-show-again bits live in the sink's record: without its utility
// handler every warning is shown.
bool DoDidirIrazav::warningSuppressed(uint32_t bit) const {
  return mSink.util && (mPrefs.dontShowAgain & bit) != 0;
}

void DoDidirIrazav::suppressWarning(uint32_t bit) {
  // Changes only the dialog's copy of the record; nothing is handed to the sink here.
  if (mSink.util)
    mPrefs.dontShowAgain |= bit;
}

// Fetches text number n. Without a handler or after a refusal out stays as it was, but an empty
// text is stored and still answered with false, so callers must go by the result and not by out.
bool DoDidirIrazav::sinkString(int n, QString& out) const {
  ISinkUtilHandler* util = mSink.util;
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
  ISinkUtilHandler* util = mSink.util;
  if (!mHelpAvailable || !util)
    return;
  // Starts as a failure, so that a ShowHelp() that throws leads to the same message as one that
  // reports an error.
  int32_t shown = kQuixErrFail;
  try {
    shown = util->ShowHelp(reinterpret_cast<void*>(winId()));
  } catch (...) {
  }
  // Nothing else would show that Help did nothing.
  if (shown != kQuixOk)
    ask(mAppName, Z("$$$/DoDidirIrazav/HelpNotShown=Help cannot be shown: its page could not be found or opened."),
        PtZString::getOKString(), QString(), 0, 0, false);
}

//===-- Status line --------------------------------------------------------------===//

void DoDidirIrazav::setStatusText(const QString& text) {
  mStatusText = text;
  // Before the first layout the panel may be hardly wider than nothing, so 400 is taken up to a
  // width of 20. A panel of 500 leaves 490 for the text.
  const int width = mMediaPanel->width() > 20 ? mMediaPanel->width() - 10 : 400;
  const QString firstLine = text.section(QLatin1Char('\n'), 0, 0);
  const QFontMetrics metrics(font());
  // The first line alone decides whether the text is shortened. The full text then moves to the
  // tool tip, which is cleared again for a text that fits.
  if (metrics.horizontalAdvance(firstLine) > width) {
    mStatusLabel->setText(AppUtils::ellipsizeString(width, 0, metrics, text));
    mStatusLabel->setToolTip(text);
  } else {
    mStatusLabel->setText(text);
    mStatusLabel->setToolTip(QString());
  }
  // Draws at once instead of on the next turn of the event loop, so the text is seen even if the
  // caller goes on working.
  mStatusLabel->repaint();
}

// Brings everything that hangs on the check marks up to date: the mark buttons, the rename
// controls, the mThumbnailsChanged flag and the status line. To be called after a batch of marks
// has changed, not once for each medium.
void DoDidirIrazav::slotImportStatusChanged() {
  PtModelMediaIdList checked;
  mGrid->getAlternateSelectionModelMediaIdList(checked);
  const unsigned int n = checked.size(), displayed = mGrid->getGridMediaCount();
  PtModelMediaIdList selected;
  mGrid->getSelectedModelMediaIdList(selected);
  // Only switches rotation off. Switching it on needs a look at the kind of each medium, which
  // slotGridSelectionChanged() does.
  if (selected.empty()) {
    mRotateLeft->setEnabled(false);
    mRotateRight->setEnabled(false);
  }
  mCheckAll->setEnabled(displayed != n);
  mUncheckAll->setEnabled(n != 0);
  updateRenameControls();

  const int duplicates = static_cast<int>(mDuplicateCount.load());
  // Tells whether the marks differ from their starting state, in which duplicates may be shown
  // unmarked. With 10 shown, 3 of them duplicates and 7 marked, 10 equals 7 + 3 and nothing counts
  // as changed; with 6 marked, 10 differs from 9. The flag is only raised here; choosing another
  // device clears it.
  const bool changed =
      (!mThumbnailsChanged && mDuplicateFilter->isEnabled() && mDuplicateFilter->isChecked())
          ? displayed != n + static_cast<unsigned int>(duplicates)
          : displayed != n;
  if (changed)
    mThumbnailsChanged = true;

  QString size;
  if (n > 0) {
    // Summed in 64 bits, as a few videos together easily pass what 32 bits can hold.
    long long bytes = 0;
    for (unsigned int i = 0; i < n; ++i)
      if (PtPreviewMediaInfo* item = itemFor(checked[i])) {
        bytes += static_cast<long long>(item->getFileSize64());
        item->DecrRefCount();
      }
    size = AppUtils::getSizeString(bytes, true);
  }
  QString text;
  // False means there is nothing new to say, and the line that stands there is kept.
  if (!QuickViewerRules::importStatusText(displayed, n, duplicates, size, mMode,
                                          mDeviceCombo->currentText() == Z(kSelectADevice), text))
    return;
  // The checked media's shot dates, earliest to latest.
  if (n > 0 && mShotDatesKnown && !mShotDates.empty()) {
    const QString range = shotDateRange();
    if (!range.isEmpty())
      text += (mMode == eQuickViewerStandard ? QStringLiteral("\n")
                                             : Z("$$$/DoDidirIrazav/SemiColonString=;") +
                                                   QLatin1Char(' ')) +
              range;
  }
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

// Carries one mark into the model and updates what is worked out from the marks. The grid's own
// mark is not touched: checkSelected() changes that one itself before it calls this.
void DoDidirIrazav::slotUpdateMediaCheckedStatus(unsigned long id, bool checked) {
  PtPreviewMediaInfo* item = itemFor(id);
  if (!item)
    return;
  // Read before the new state is written, because countShotDate() below may run only on a real
  // change. A second call with the same state would otherwise count the medium's date twice.
  const bool was = item->getIsCheckedForImport();
  item->setCheckedForImport(checked);
  if (mAutoGroupState == 1) {
    PtModelMediaIdList shown;
    mGrid->getModelMediaIdList(shown);
    updateAutoGroupNumberOfSubfolders(shown);
  }
  if (was != checked)
    countShotDate(item, checked);
  item->DecrRefCount();
  // Presets after the third entry are applied again, so that what they show follows the changed
  // marks; the first three are left alone.
  if (mSubFolderPresetCombo->currentIndex() > 2)
    slotSubFolderPresetSelected(mSubFolderPresetCombo->currentIndex());
}

void DoDidirIrazav::slotGridSelectionChanged(bool hasSelection) {
  if (!mRotateAvailable)
    return;
  bool rotatable = false;
  if (hasSelection) {
    PtModelMediaIdList selected;
    mGrid->getSelectedModelMediaIdList(selected);
    // Stops at the first medium that can be rotated. One is enough to enable both buttons, since
    // rotateSelection() passes over the others and warns about them.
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
    // The grid keeps two selections, the highlighted cells and the check marks, and both are set;
    // the status line counts the marks.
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

// Gives every highlighted medium the same mark. The grid is redrawn and the status worked out once
// at the end, and not at all when each mark already stood as wanted.
void DoDidirIrazav::checkSelected(bool on) {
  PtSelection* marks = mGrid->alternateSelection();
  PtSelection* selection = mGrid->selection();
  if (!marks || !selection)
    return;
  PtModelMediaIdList shown;
  mGrid->getModelMediaIdList(shown);
  bool changed = false;
  // Positions in the grid's selections count from 1 while the id list counts from 0, hence shown[i
  // - 1] below.
  for (unsigned int i = 1; i <= shown.size(); ++i) {
    // The test for the present state is needed because add() turns a mark round: a mark already as
    // wanted would be undone.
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
  // Turns the slider's position into a thumbnail size by whole-number division: 0 gives 60, and 90
  // gives 9000 / 80 = 112, plus 60 = 172. Before the dialog is visible the size is taken in any
  // mode, which the constructor relies on.
  if (mMode == eQuickViewerAdvanced || !isVisible())
    mGrid->changeThumbSize(value * 100 / 80 + 60, true);
}

void DoDidirIrazav::slotZoomSmall() {
  if (mMode != eQuickViewerAdvanced)
    return;
  mThumbSlider->setValue(0);
  slotThumbSliderChange(0);
}

void DoDidirIrazav::slotZoomFull() {
  if (mMode != eQuickViewerAdvanced)
    return;
  mThumbSlider->setValue(90);
  slotThumbSliderChange(90);
}

//===-- Device choice --------------------------------------------------------------===//

void DoDidirIrazav::slotDeviceSelected(int) { slotDeviceSelected(); }

// Only the first half of a device switch: it raises the cancel flag and passes the wish to the
// worker. The questions to the user and the change itself are left to slotDeviceChanged().
void DoDidirIrazav::slotDeviceSelected() {
  if (mDeviceCombo->currentText() == Z(kNoneDetected))
    return;
  mCancelRequested.store(1);
  if (mWorker)
    startOperation(eQuixOpDeviceSelected);
  else
    slotDeviceChanged(); // the worker would answer with 1932
}

void DoDidirIrazav::slotMountsChanged() {
  // Before the first listing its own answer has every mount.
  if (!mWorker || mFirstSourceListing)
    return;
  // The device list is not changed under a loading or a copy: it follows
  // when the controls come back.
  if (!mDeviceCombo->isEnabled() || mFileProgressShown.load()) {
    // A single mark is enough for any number of changes in the meantime, as the later listing
    // takes in all of them.
    mMountsChangedWhileBusy = true;
    return;
  }
  mMountsChangedWhileBusy = false;
  mListingForMounts = true;
  startOperation(eQuixOpListSources);
}

// Goes through the cases in order: end custom grouping, put back the entries that are no device,
// ask about lost changes, pass over the device already open. Only after these is the old device's
// state cleared and the new one opened, so each return before that leaves the old device as it
// was.
void DoDidirIrazav::slotDeviceChanged() {
  const QString text = mDeviceCombo->currentText();
  const QString selectText = Z(kSelectADevice), noneText = Z(kNoneDetected),
                refreshText = Z(kRefresh);
  if (mAutoGroupState == 1) {
    mAutoGroupState = 0;
    mAutoGroupBox->hide();
    // Keeps the index change below from calling the preset slot by signal; it is called once by
    // hand instead, after the index stands.
    const QSignalBlocker blocker(mSubFolderPresetCombo);
    const QString current = mSubFolderPresetCombo->currentText();
    if (current == Z(kCustomGroups) || current == Z(kCreatingCustomGroups)) {
      const int stored = mPrefsFromSink ? mPrefs.subfolderPreset : 0;
      // The stored preset is held between 0 and the last entry but one. With 10 entries a stored 9
      // becomes 8; with a single entry qMax() keeps the upper bound from falling below 0.
      mSubFolderPresetCombo->setCurrentIndex(
          qBound(0, stored, qMax(0, mSubFolderPresetCombo->count() - 2)));
      slotSubFolderPresetSelected(mSubFolderPresetCombo->currentIndex());
    }
  }
  if (text == noneText || (text == selectText && mPreviousDeviceName == selectText)) {
    if (mAutoDownloadRow)
      mAutoDownloadRow->hide();
    return;
  }
  if (text == selectText || text == refreshText) {
    // The entry chosen is a command or a prompt, so the box goes back to the device that is still
    // open. If that name has left the list, the box stays as it is.
    const int again = mDeviceCombo->findText(mPreviousDeviceName);
    if (again >= 0)
      mDeviceCombo->setCurrentIndex(again);
    if (text == refreshText) {
      // The worker keeps the open source listed even when it is gone.
      startOperation(eQuixOpListSources);
      // Makes the next run pass the test for the device already open, so that a refresh loads the
      // same device anew.
      mRefreshDevice = true;
    }
    return;
  }
  if (mThumbnailsChanged && !warningSuppressed(CPropAppPreferences::kWarnSwitchDevice)) {
    bool dontShow = false;
    const int answer = askWithCheckBox(
        Z("$$$/DoDidirIrazav/ChangesLostCaption=Changes will be lost"),
        Z("$$$/DoDidirIrazav/ChangesLostMessg=You have made changes to your current thumbnails. "
          "Switching devices will cause all of these changes to be lost. Do you want to continue "
          "and switch devices?"),
        dontShow, PtZString::getYesString(), PtZString::getNoString());
    if (dontShow)
      suppressWarning(CPropAppPreferences::kWarnSwitchDevice);
    // 0 is the first button, Yes. On any other answer the box goes back to the open device, but
    // the wish not to be asked again has been kept either way.
    if (answer != 0) {
      const int again = mDeviceCombo->findText(mPreviousDeviceName);
      if (again >= 0)
        mDeviceCombo->setCurrentIndex(again);
      return;
    }
  }
  // Stays -1 when the name is not among the sources, so each later use of mSources tests the index
  // first.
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
  mSelectFolderExplicitlyHidden = true;
  // Locked from here on, which slotMountsChanged() also reads as a sign that a loading is under
  // way.
  mDeviceCombo->setEnabled(false);
  qDebug("Quickviewer: removing previous dir tree: %s", qPrintable(mTempImportDir));
  deleteTempDirTree();
  // The previews of the next device go to a fresh private folder.
  createTempImportDir();
  mTempImportFolder = mTempImportDir;
  mCurrentSourceIndex = index;
  if (index >= 0)
    mCurrentSource = mSources[static_cast<std::size_t>(index)].source;
  mPreviousDeviceName = text;
  mCurrentDeviceName = text;
  // The user has agreed to lose the changes or there were none, so the next switch starts without
  // a warning.
  mThumbnailsChanged = false;
  setClearGridState();
  slotGridSelectionChanged(false);
  mGrid->setWatermarkOnEmptyGridView(QString());
  mGrid->redrawWatermark();
  setStatusText(QString());
  // The prompt to select a device stands last in the list. Once a device is open it has no more
  // use and is taken out.
  const int last = mDeviceCombo->count() - 1;
  if (last >= 0 && mDeviceCombo->itemText(last) == selectText)
    mDeviceCombo->removeItem(last);

  // The chosen folders and the chooser's tree belong to the old device. Both are replaced before
  // the new source is opened, so no old folder is asked of the new device.
  clearChosenFolders();
  createMobileFolderDialog();
  if (mDarkAppearance)
    mMobileFolderDialog->setPalette(palette());

  setAutoDownloadWidgetState(mMode);
  if (mAutoDownloadCheck) {
    const QString id = index >= 0 ? mSources[static_cast<std::size_t>(index)].name() : QString();
    const int mode = getQXFModeForDevice(id, QString());
    // The mode kept for a device is believed only with the full record; without it the box starts
    // unchecked.
    mAutoDownloadCheck->setChecked(mPrefsFromSink && mode == eQuickViewerAutoDownload);
  }
  // Goes out last, when the source, the preview folder and the cleared grid are ready for what the
  // worker brings.
  startOperation(eQuixOpOpenSource);
}

void DoDidirIrazav::slotStopLoadingThumbnails() {
  // Raised before the order is given, so that the worker finds it when it takes the order up.
  // slotSelectFoldersClicked() gives the same order with the flag cleared, in order to go on
  // loading.
  mCancelRequested.store(1);
  startOperation(eQuixOpLoadThumbnails);
}

void DoDidirIrazav::slotSearchDeviceSubfolders(QTreeWidgetItem* item) {
  auto* folder = dynamic_cast<PtMobileFolderListItem*>(item);
  if (!folder || folder->fetched())
    return;
  // Marked when the request is made and not when the answer comes, so that opening the item again
  // in the meantime does not ask twice. mFolderToExpand keeps the item the answer belongs to.
  folder->setFetched(true);
  mFolderToExpand = folder;
  startOperation(folder->isSourceItem() ? eQuixOpExpandSourceFolders : eQuixOpExpandFolder);
}

// Takes two clicks' worth of work: with no top folder yet, it makes that item, asks for its
// folders and returns. With one, it runs the chooser and either loads the chosen folders or goes
// back to the state before.
void DoDidirIrazav::slotSelectFoldersClicked() {
  if (mSelectingFolders || !mMobileFolderDialog)
    return;
  // The chooser starts from the device's top folder, whose folders the
  // worker fetches first; it opens once they have come.
  if (!mMobileFolderDialog->topFolder()) {
    if (mCurrentSourceIndex < 0 ||
        static_cast<std::size_t>(mCurrentSourceIndex) >= mSources.size())
      return;
    // The top item stands for the whole device, so its record holds nothing but a valid header and
    // the device's name.
    CPropMediaItem top{};
    QuixSetHeader(top);
    const PtQuixSource& source = mSources[static_cast<std::size_t>(mCurrentSourceIndex)];
    QuixCopyText(top.itemName, kQuixNameUnits, source.source.displayName);
    auto* item = new PtMobileFolderListItem(mMobileFolderDialog->getListView(),
                                            source.displayName(), top);
    item->setOn(true);
    slotSearchDeviceSubfolders(item);
    return;
  }
  // exec() runs an event loop of its own, in which this slot could be called again; the flag turns
  // a second call away until the chooser is closed.
  mSelectingFolders = true;
  mCancelRequested.store(1);
  const int result = mTestAnswer != -2 ? (mTestAnswer == 0 ? QDialog::Accepted : QDialog::Rejected)
                                       : mMobileFolderDialog->exec();
  if (result != QDialog::Accepted) {
    mDeviceCombo->setEnabled(true);
    // The flag raised above stopped any loading under way. With media already in the grid it is
    // cleared and the loading taken up again; an empty grid goes back to asking for a device.
    if (mGrid->getGridMediaCount() > 0) {
      mCancelRequested.store(0);
      startOperation(eQuixOpLoadThumbnails);
    } else {
      setSelectDeviceState();
    }
  } else {
    PtSelectMobileFolderPersist persist(*mMobileFolderDialog);
    const QString id = mCurrentSourceIndex >= 0 &&
                               static_cast<std::size_t>(mCurrentSourceIndex) < mSources.size()
                           ? mSources[static_cast<std::size_t>(mCurrentSourceIndex)].name()
                           : QString();
    // The choice is worked into the stored text under this device's name, so that it can be found
    // again for the same device.
    setMobileFolderPref(PtSelectMobileFolderPersist::setEntryForThisDevice(
        persist.getString(), id, getMobileFolderPref()));
    // The previews of the earlier folders go, and the new ones get a fresh folder, as on a change
    // of device.
    deleteTempDirTree();
    createTempImportDir();
    mTempImportFolder = mTempImportDir;
    mSelectFolderWidget->setEnabled(false);
    setClearGridState();
    mGrid->setWatermarkOnEmptyGridView(QString());
    mGrid->redrawWatermark();
    setStatusText(QString());
    std::vector<std::pair<CPropMediaItem, bool>> chosen;
    bool topChosen = false;
    mMobileFolderDialog->getSelectedSubfolders(chosen, topChosen);
    // The chosen records are moved over rather than copied, so the local list must not be used
    // after this. The worker is given its order only once they are in place.
    setChosenFolders(std::move(chosen), topChosen);
    mTopLevelMediaOnly = false;
    startOperation(eQuixOpLoadFolderMedia);
  }
  mSelectingFolders = false;
}

void DoDidirIrazav::slotInit() {
  showTargetFolderText();
  mRenameExampleCaption->setFixedWidth(
      mRenameExampleCaption->fontMetrics().horizontalAdvance(mRenameExampleCaption->text()));
  fitTemplateCombo();
  slotNeedToUpdateMetadataGroupBox(-1);
  repaint();
}

// Shows the full text as a tool tip when the entry is wider than the box. The tip is cleared
// first, or that of a longer entry would stay over a short one.
void DoDidirIrazav::slotOnListItem(int index) {
  QAbstractItemView* list = mTemplateCombo->view();
  list->setToolTip(QString());
  const QString text = mTemplateCombo->itemText(index);
  if (fontMetrics().horizontalAdvance(text) > mTemplateCombo->width())
    list->setToolTip(text);
}

void DoDidirIrazav::slotSwitchToClicked() {
  const QString name = mDeviceCombo->currentText();
  const PtQuixSource* found = nullptr;
  for (const PtQuixSource& s : mSources)
    if (s.displayName() == name)
      found = &s;
  if (!found)
    return;
  const int type = found->source.sourceType;
  const QString kind = type == kSourceCamera   ? QStringLiteral("camera")
                       : type == kSourceMobile ? QStringLiteral("mobile")
                       : type == kSourceScanner ? QStringLiteral("scanner")
                       : type == kSourceVolume ? QStringLiteral("volume")
                                               : QStringLiteral("unknown");
  if (mThumbnailsChanged && !mSwitchWarningSuppressed) {
    bool dontShow = false;
    const int answer = askWithCheckBox(
        Z("$$$/DoDidirIrazav/AppSelectConfirm=Changes will be lost"),
        Z("$$$/DoDidirIrazav/AppSelectWarningMessage=You have made changes to your current "
          "thumbnails. Switching Fetchora will cause all of these changes to be lost. Do you want "
          "to continue?"),
        dontShow, PtZString::getOKString(), PtZString::getCancelString());
    // Kept in the dialog alone, unlike the other warnings, whose bits live in the sink's record.
    // It is taken over even when the answer is no.
    mSwitchWarningSuppressed = dontShow;
    if (answer != 0)
      return;
  }
  bool accepted = false;
  if (mTestAnswer != -2) {
    accepted = mTestAnswer == 0;
  } else {
    NJSelectionDlg chooser(this, kind, found->name(), name, true);
    accepted = chooser.exec() == QDialog::Accepted;
  }
  // Another application was chosen for the device, so this dialog closes by the same way as
  // Cancel.
  if (accepted)
    slotCancelClicked();
}

//===-- Download options -------------------------------------------------------------===//

void DoDidirIrazav::slotBrowsePhotos() {
  // Asks again until a writable folder is chosen or the user gives up. Giving up leaves mTargetDir
  // as it was.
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
  // The effective folder is built on mTargetDir, so the current preset is applied again to follow
  // the new one.
  slotSubFolderPresetSelected(mSubFolderPresetCombo->currentIndex());
}

QString DoDidirIrazav::targetFolderName() const { return mEffectiveTargetDir; }


void DoDidirIrazav::slotQXFArrangementChanged() {
  if (!mAutoGroupSupported)
    return;
  mAutoGroupBox->setVisible(mAutoGroupState == 1);
  // Custom groups may have come or gone with the new arrangement, so the grid is filtered again
  // after the slider's box has been shown or hidden.
  applyFilterAndUpdateGrid(false, false, true);
}

void DoDidirIrazav::slotAutoGroupSliderChange(int) {
  if (mAutoGroupState != 1)
    return;
  mGrid->setWatermarkOnEmptyGridView(QString());
  applyFilterAndUpdateGrid(true, true, true);
}

//===-- Starting the download and closing ----------------------------------------------===//

void DoDidirIrazav::slotGetPhotosClicked() {
  setQXFModeInPref();
  mCancelRequested.store(1);
  // slotAcquireCanceled() raises this flag and it would still stand from an earlier try; without
  // the reset the next copy would start out cancelled.
  mStopImport.store(0);
  if (mWorker)
    startOperation(eQuixOpVerifyDevice);
  else
    startGetPhotoOperation(); // the worker would answer with 1925
}

// Gathers the media, makes sure of the target folder, builds the naming snapshot and only then
// locks the controls and starts the copy, so each return before that leaves the dialog usable. The
// index j means the same medium in list, listed, positions and dates.
void DoDidirIrazav::startGetPhotoOperation() {
  PtModelMediaIdList list;
  if (mMode == eQuickViewerAutoDownload) {
    // Everything on the device; duplicates too when nothing else is new.
    const PtModelMediaIdList& all = mLoadedMedia;
    // When all that was loaded is a duplicate, skipping would leave nothing. With 12 loaded and 12
    // duplicates all 12 are taken; with 5 duplicates the other 7 are.
    if (mDuplicateCount.load() == all.size())
      mPrefs.skipDuplicates = 0;
    for (unsigned int i = 0; i < all.size(); ++i) {
      bool keep = true;
      if (mPrefs.skipDuplicates)
        if (PtPreviewMediaInfo* item = itemFor(all[i])) {
          keep = !item->getIsDuplicate();
          item->DecrRefCount();
        }
      if (keep)
        list.push_back(all[i]);
    }
  } else {
    mGrid->getAlternateSelectionModelMediaIdList(list);
  }
  if (list.empty()) {
    // An empty list has two meanings: nothing is shown at all, which ends here, or nothing is
    // marked, in which case the user is offered everything that is shown.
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
  auto naming = std::make_shared<PtDownloadNaming>(currentNaming());
  // Starts with the names refused earlier, so that one message below covers them all.
  QStringList refused = mRefusedFolderNames;
  // Taken once, so that a run over midnight does not judge the media by two different days.
  const QDate today = QDate::currentDate();
  // The files of a RAW+JPEG pair or with a THM take one name, and an audio
  // annotation its image's: they share one place in the numbering.
  const QStringList rawExtensions =
      PtImageFile::getTGLSupportedExtensions().split(QLatin1Char(','), Qt::SkipEmptyParts);
  // Reading dates and facts opens the files on the device, which takes time, so it is done only
  // where folders or names depend on them.
  const bool datesMatter = naming->usesShotDates() || naming->rename.kind == PtRenameRule::Advanced;
  std::vector<PtAcquireItem> listed;
  for (unsigned int j = 0; j < list.size(); ++j) {
    PtAcquireItem a;
    if (PtPreviewMediaInfo* item = itemFor(list[j])) {
      QString folder = QDir::fromNativeSeparators(item->currentPath());
      // Drops slashes at the end but keeps a lone one: "/DCIM//" becomes "/DCIM", and "/" stays.
      // The name is joined on with a slash of its own later.
      while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
      a.folder = folder;
      a.name = item->currentFileName();
      a.mediaType = item->getMediaType();
      a.fileDate = item->getFileDateTime();
      a.shotDate = item->getMediaDateTime();
      const bool raw = PtMediaAcquisition::isRaw(a.name, rawExtensions);
      // A raw file shows its file's date until its own date is read.
      if (datesMatter && (a.shotDate == 0 || (a.shotDate == a.fileDate && raw)))
        a.shotDate = PtDownloadNaming::readShotDate(a.folder + QLatin1Char('/') + a.name, a.mediaType, a.fileDate);
      // Its ISO speed too, which its picture did not bring, for the names
      // the rename rules make.
      if (raw && naming->rename.kind == PtRenameRule::Advanced && item->getIsoSpeed() == 0) {
        PtRawFacts facts;
        if (PtRawShotDate::readFacts(a.folder + QLatin1Char('/') + a.name, facts) && facts.isoSpeed != 0)
          item->setIsoSpeed(facts.isoSpeed);
      }
      item->DecrRefCount();
    }
    // Added even when the item is gone, as an empty entry; leaving it out would shift the later
    // ones against list.
    listed.push_back(a);
  }
  const std::vector<int> positions = PtMediaAcquisition::numberPositions(listed, rawExtensions);
  // The files that keep one name take one shot date, which the names that
  // the rename rules make here take too.
  if (datesMatter) {
    const std::vector<int64_t> dates = PtMediaAcquisition::groupShotDates(listed, rawExtensions);
    for (unsigned int j = 0; j < list.size(); ++j) {
      // 0 means no date is known for the group, and the medium keeps what it has.
      if (dates[j] == 0)
        continue;
      if (PtPreviewMediaInfo* item = itemFor(list[j])) {
        // Written back into the model, so that the naming further down, which goes by id, finds
        // the common date.
        if (item->getMediaDateTime() != dates[j])
          item->setMediaDateTime(dates[j]);
        item->DecrRefCount();
      }
    }
  }
  // The media of each group that keeps one name, in list order.
  const std::map<QString, QStringList> groups = PtMediaAcquisition::nameGroups(listed, rawExtensions);
  std::map<QString, std::vector<unsigned long>> members;
  for (unsigned int j = 0; j < list.size(); ++j) {
    // Both the folder key and the name must agree: a medium in the same folder that is not in the
    // group is no member, and is named by itself below.
    const auto group = groups.find(PtMediaAcquisition::groupKey(listed[j]));
    if (group != groups.end() && group->second.contains(listed[j].name))
      members[group->first].push_back(list[j]);
  }
  for (unsigned int j = 0; j < list.size(); ++j) {
    const auto group = members.find(PtMediaAcquisition::groupKey(listed[j]));
    const PtNamingMedia medium =
        namingMedia(list[j], positions[j], group != members.end() ? group->second : std::vector<unsigned long>());
    PtFolderOutcome outcome;
    // The folder itself is not kept here. The call is made for its outcome, to learn before the
    // copy which names cannot be used; names refused as too long are left out of this message.
    naming->targetFolder(medium, today, false, &outcome);
    if (!outcome.refused.isEmpty() && !outcome.tooLong && !refused.contains(outcome.refused))
      refused << outcome.refused;
    naming->media[list[j]] = medium;
  }
  // A refused folder name does not stop the download: the user is told that the files go to the
  // target folder, and the copy goes on.
  if (!refused.isEmpty())
    ask(Z("$$$/DoDidirIrazav/FolderNameRefusedCaption=Folder Name Cannot be Used"),
        Z("$$$/DoDidirIrazav/FolderNameRefused=\"%1\" cannot be used as a folder name. The files "
          "are saved in:\n\n%2")
            .arg(refused.join(QStringLiteral("\", \"")), QDir::toNativeSeparators(mTargetDir)),
        PtZString::getOKString(), QString(), 0, -1);
  naming->metadata = currentMetadataChoice();
  mNaming = naming;
  mCheckedMedia = list;
  mTargetFolder = QDir::fromNativeSeparators(mTargetDir);
  mSequenceNumberText = mSequenceEdit->text();
  // Locked until the copy has ended, so that nobody changes the device or starts a second copy
  // while the first one runs.
  mDeviceCombo->setEnabled(false);
  mDownloadNowButton->setEnabled(false);
  mGetPhotoButton->setEnabled(false);
  mCancelButton->setEnabled(false);
  // Given last, since the worker takes the list, the naming and the target folder set above.
  startOperation(eQuixOpAcquire);
}

void DoDidirIrazav::slotCancelClicked() {
  // With a worker the dialog is not closed here: the flag asks running work to stop, and the close
  // order then waits its turn behind it.
  mCancelRequested.store(1);
  if (!mWorker)
    closeDialog();
  else
    startOperation(eQuixOpClose);
}

// Overridden so that Escape and the window's close button take the same way as Cancel, past the
// worker.
void DoDidirIrazav::reject() { slotCancelClicked(); }

// Only raises a flag; a copy under way ends when it next looks at it.
void DoDidirIrazav::slotAcquireCanceled() { mStopImport.store(1); }

void DoDidirIrazav::showNote() {
  mLoadingNote->adjustSize();
  // Centres the note over the dialog: with a width of 800 and a note of 300 it starts 250 from the
  // left. adjustSize() has to come first, as the text may have changed.
  mLoadingNote->move(pos() + QPoint((width() - mLoadingNote->width()) / 2,
                                    (height() - mLoadingNote->height()) / 2));
  if (mLoadingNote->isHidden()) {
    // Lets waiting events through before the note appears, so that the dialog behind it can be
    // drawn; a note already visible needs only its new place.
    QCoreApplication::processEvents();
    mLoadingNote->show();
  }
}

void DoDidirIrazav::displayLoadingThumbnailNote() {
  const QString text =
      Z("$$$/DoDidirIrazav/SearchingMedia=Searching for media... Please wait.    ");
  // The automatic mode shows its messages in the countdown label and opens no note.
  if (mMode == eQuickViewerAutoDownload) {
    mCountdownLabel->setText(text);
    return;
  }
  mLoadingNote->setText(text);
  if (PtPixmaps* pixmaps = TovikQt::pixDepot())
    mLoadingNote->setPixmap(pixmaps->getPixmap(150));
  mLoadingNote->showStopButton();
  showNote();
}

// Explains a failed download before it closes. When both flags are raised only the lack of disk
// space is told, as it is tested first.
void DoDidirIrazav::closeDialog() {
  const QString app = AppUtils::getAppName();
  if (mLowDiskSpace.load())
    ask(mClientAppName,
        Z("$$$/DoDidirIrazav/LowDiskSpace=Your system is low on disk space, and %1 could not "
          "obtain files from the "
          "device. Remove some files to free up disk space and try again.")
            .arg(app),
        PtZString::getOKString(), QString(), 0, -1);
  else if (mDeviceReadFailed.load())
    ask(Z("$$$/DoDidirIrazav/FilesNotObtainedCaption=Files were Not Obtained from Device"),
        Z("$$$/DoDidirIrazav/FilesNotObtainedMessg=%1 cannot obtain files from this device. Please "
          "ensure that the "
          "device is connected properly, or that the battery is charged, and try again.")
            .arg(app),
        PtZString::getOKString(), QString(), 0, -1, true);
  // The base class is named on purpose: the dialog's own reject() leads back to
  // slotCancelClicked(), and the dialog would not close.
  QDialog::reject();
}

//===-- Rotation ----------------------------------------------------------------------===//

void DoDidirIrazav::slotRotateLeft() {
  // A disabled button sends no clicks, so this test is for calls that reach the slot by another
  // way.
  if (mRotateLeft->isEnabled())
    rotateSelection(true);
}

void DoDidirIrazav::slotRotateRight() {
  if (mRotateRight->isEnabled())
    rotateSelection(false);
}

// Turns each displayed, non-duplicate photo of the selection by a quarter and passes over the
// rest. The thumbnail is turned at once, and the angle is added up in the item, so several turns
// combine. The grid is redrawn once, after the loop.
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
      // A rotation counts as a change that a switch of device would lose, so the user is warned
      // before that.
      mThumbnailsChanged = true;
    } else if (!warned) {
      // One warning is enough for a run, however many media are passed over.
      warned = true;
      showOnlyPhotosCanBeRotatedMessg();
    }
    item->DecrRefCount();
  }
  mGrid->refreshAll();
}

void DoDidirIrazav::showOnlyPhotosCanBeRotatedMessg() {
  if (warningSuppressed(CPropAppPreferences::kWarnRotateSkip))
    return;
  // Counted before the test answer is looked at, so a run without windows still shows that the
  // warning was due.
  ++mRotateSkipWarnings;
  if (mTestAnswer != -2)
    return;
  bool dontShow = false;
  PtMessageBox::dialogWithCB(
      this, Z("$$$/DoDidirIrazav/RotateSkipCaption=Warning"),
      Z("$$$/DoDidirIrazav/RotateSkip=Your selection includes one or more files, which "
        "cannot be rotated. Audio and video files will be skipped."),
      PtZString::getDontShowAgainString(), dontShow, false, QMessageBox::Warning);
  if (dontShow)
    suppressWarning(CPropAppPreferences::kWarnRotateSkip);
}

// Much the same test as in slotGridSelectionChanged(), but it asks whether the thumbnail has been
// updated instead of whether the medium is displayed. An unknown id is answered with false.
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

int32_t DoDidirIrazav::getNewOrExistingTag(ICollection* root, CPropTagInfo* record) {
  // The lambda lets the helper ask again and again whether the dialog's link has been closed, so
  // that it can tell when the dialog is going away.
  return PtAlbumTagSupport::getNewOrExistingTag(this, root, record, [this] { return isLinkClosed(); });
}

int32_t DoDidirIrazav::getUserCreations(CPropTagInfo* out, int count) {
  return PtAlbumTagSupport::getUserCreations(out, count);
}

// DoDidirIrazavEvents.cpp - the download dialog's worker events, device list, filters and grid
// refresh.
#include "fetchora/engine/PtPreviewMediaInfo.h"
#include "fetchora/engine/PtPreviewModel.h"
#include "fetchora/dialog/quickviewer/DoDidirIrazav.h"
#include "fetchora/dialog/quickviewer/QuickViewerRules.h"
#include "fetchora/dialog/AutoGroupMedia.h"
#include "fetchora/dialog/PtDialogWidgets.h"
#include "fetchora/dialog/PtSelectMobileFolderDialog.h"
#include "fetchora/engine/PtImageThumbnailThread.h"
#include "fetchora/engine/PtWorkerEvents.h"
#include "fetchora/ptplatform/gui/AppUtils.h"
#include "fetchora/ptplatform/gui/PtPixmap.h"
#include "fetchora/ptplatform/gui/PtPixmaps.h"
#include "fetchora/ptplatform/gui/PtZString.h"
#include "fetchora/shell/IPtController.h"
#include "fetchora/tovikqt/widgets/PictureProgressDialog.h"
#include "fetchora/tovikqt/widgets/PtCustomGroupBox.h"
#include "fetchora/tovikqt/widgets/PtMessageBox.h"
#include "fetchora/tovikqt/widgets/PtProgressDialog.h"
#include "fetchora/tovikqt/widgets/PtSlider.h"
#include "fetchora/tovikqt/widgets/PtToolButton.h"
#include "fetchora/tovikqt/widgets/TovikQt.h"
#include "fetchora/widgets/PtSelection.h"
#include "fetchora/widgets/PtVScrollQXFGridView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <chrono>

namespace {

// The whole literal, path and default text together, is the key. It is read as Latin-1, so a
// literal with characters beyond that range would reach getZString garbled.
QString DoDidirIrazavEventsZ(const char* key) { return PtZString::getZString(QString::fromLatin1(key)); }

// Several combo box entries are recognised later by comparing their shown text with these strings,
// so adding an entry and testing for it must go through the same constant. A second spelling of a
// key would make the comparisons in onEnumerationStart, setSelectDeviceState or
// applyEmptyGridWatermark fail without any error.
const char* const kDoDidirIrazavEventsNoneDetected = "$$$/DoDidirIrazav/NoneDetected=<None Detected>";
const char* const kDoDidirIrazavEventsSelectADevice = "$$$/DoDidirIrazav/SelectADevice=-- Select a Device --";
const char* const kDoDidirIrazavEventsRefresh = "$$$/DoDidirIrazav/Refresh=< Refresh List >";
const char* const kDoDidirIrazavEventsCustomGroups = "$$$/DoDidirIrazav/CustomGroupsAdvanced=Custom Groups(Advanced)";
const char* const kDoDidirIrazavEventsCreatingCustomGroups =
    "$$$/DoDidirIrazav/CreatingCustomGroupsAdvanced=< Creating Custom Groups... >";

// The parameter is a reference to an array of exactly kQuixNameUnits units, so a plain pointer or
// a buffer of another length does not compile here.
QString Text16(const uint16_t (&text)[kQuixNameUnits]) { return PtQuixSource::text(text); }

} // namespace

//===-- Worker events -------------------------------------------------------------===//

void DoDidirIrazav::answerPluginProgress() {
  // The request is let go first: once answered, the plug-in's thread goes
  // on, and the dialog may be gone before it would look at the request.
  PtMPEvent* done = mPluginProgress.done;
  // With the pointer cleared, a request is answered once: a second call finds null and sets
  // nothing.
  mPluginProgress.done = nullptr;
  if (done)
    done->set(1);
}

// Wraps handleEvent so that the waiting worker is released on each path that needs it. The release
// test at the end treats everything from kPtEvProgressCreate to kPtEvProgressMessage as one
// numeric range. An event number placed between those two would therefore not release the worker,
// and one that the worker does not wait for has to be exempted there.
void DoDidirIrazav::customEvent(QEvent* event) {
  const int type = static_cast<int>(event->type());
  // A plug-in's progress request that arrives while the dialog goes is
  // only answered, so that the plug-in's thread goes on.
  if (isLinkClosed() && (type == kPtEvProgressCreate || type == kPtEvProgressMessage)) {
    answerPluginProgress();
    // Returning early skips the release of mEventHandledEvent, which is right for these two
    // requests because their sender waits on the event inside mPluginProgress.
    return;
  }
  // Qt does not support exceptions that leave an event handler, and one that passed through here
  // would also skip the release below and leave the worker waiting.
  try {
    handleEvent(event);
  } catch (...) {
    qWarning("Download dialog: the handler of event %d ended by an exception", type);
  }
  // The worker waits after every event but the plug-in progress requests,
  // which wait on their own events, and the running count of found files,
  // which it only tells; it is released however the handler ended.
  if ((type < kPtEvProgressCreate || type > kPtEvProgressMessage) && type != kPtEvFoundCount)
    mEventHandledEvent.set(1);
}

// Dispatches by event number; the static_casts in the cases rely on a number being posted with its
// own event class. For most events the worker stands still until this returns, so a question asked
// here holds it until the user answers. Slots that may start further work are queued with a zero
// timer instead, so that they run after customEvent has released the worker.
void DoDidirIrazav::handleEvent(QEvent* event) {
  const QString ok = PtZString::getOKString();
  // Taken once, before the case runs, so it tells whether the grid was empty when the event
  // arrived and not what the case has since done to it.
  const bool gridEmpty = mGrid->getGridMediaCount() == 0;
  // Tells a failed transfer and picks what follows: with files already in the grid they stay as
  // they are, while an empty grid goes back to the state that asks for a device.
  const auto warn = [&](const QString& caption, const QString& text) {
    ask(caption, text, ok, QString(), 0, -1);
    if (gridEmpty)
      setSelectDeviceState();
  };
  switch (static_cast<int>(event->type())) {
  case kPtEvLoadingBegins: onEnumerationStart(); break;
  case kPtEvLoadingEnded: onEnumerationEnd(); break;
  case kPtEvAcquireBegins: {
    mProgressDialog->reset();
    mProgressDialog->setCaptionStr(mClientAppName);
    mProgressDialog->setMessageText(DoDidirIrazavEventsZ("$$$/DoDidirIrazav/CopyingFilesTo=To:"));
    // The steps are the checked files, and onCopyProgress later moves the bar with the index
    // carried by its event, so mCheckedMedia has to be complete before this event is handled.
    mProgressDialog->setTotalSteps(static_cast<int>(mCheckedMedia.size()));
    mProgressDialog->setFromMessageText(DoDidirIrazavEventsZ("$$$/DoDidirIrazav/CopyingFilesFrom=From:"));
    mProgressDialog->setDeviceName(mCurrentDeviceName);
    mFileProgressShown.store(true);
    if (mParentWidget)
      hide();
    break;
  }
  case kPtEvAcquireProgress: onCopyProgress(event); break;
  case kPtEvAcquireEnded:
    mFileProgressShown.store(false);
    mProgressDialog->hide();
    mProgressDialog->reset();
    startOperation(eQuixOpApplyToSink);
    break;
  case kPtEvUpdateSources:
    AppUtils::setCustomAppName(mClientAppName);
    // The new list has to be in place before any of the calls below, since
    // relistKeepingOpenSource, forgetOpenSourceIfGone and displaySources all work on mSources.
    mSources = static_cast<PtUpdateSourcesEvent*>(event)->sources();
    // A listing caused by a change of mounts tries to leave the open device and its grid alone. If
    // that works, the rest of the case is skipped. Otherwise a vanished source is forgotten first,
    // and the ordinary listing below runs as for a refresh.
    if (mListingForMounts) {
      mListingForMounts = false;
      if (relistKeepingOpenSource())
        break;
      forgetOpenSourceIfGone();
    }
    if (mHiddenUntilSources) {
      mHiddenUntilSources = false;
      mAutoDownloadRunning = true;
      show();
    }
    displaySources();
    // Read after displaySources, which has rebuilt the box and chosen its current entry; earlier
    // it would give the entry of the old list.
    mAutoIngestLabel->setText(mDeviceCombo->currentText());
    mLoadingNote->hide();
    slotDeviceSelected();
    break;
  case kPtEvHideAndAccept:
    mLoadingNote->hide();
    accept();
    break;
  case kPtEvCloseDialog: closeDialog(); break;
  case kPtEvDeviceNotConnected: onDeviceNotConnected(event); break;
  case kPtEvPluginsFailed:
    if (!mLoadingNote->isHidden())
      mLoadingNote->hide();
    ask(AppUtils::getAppName(),
        DoDidirIrazavEventsZ("$$$/DoDidirIrazav/FailedPluginLoadMessg=Failed to load plugins required to get media "
          "from devices."),
        ok, QString(), 0, -1, true);
    closeDialog();
    break;
  case kPtEvWorkerReady:
    if (mMode != eQuickViewerAutoDownload)
      showNote();
    // Listing the sources is the first operation given to a worker that has reported ready; its
    // result comes back as kPtEvUpdateSources.
    startOperation(eQuixOpListSources);
    break;
  case kPtEvControlsEnabled:
    mDeviceCombo->setEnabled(true);
    // A mount change noted while the controls were busy is taken up now, from the event loop and
    // not inside this handler.
    if (mMountsChangedWhileBusy)
      QTimer::singleShot(0, this, &DoDidirIrazav::slotMountsChanged);
    break;
  case kPtEvCheckEmptyGrid:
    mSelectFolderWidget->setEnabled(true);
    if (gridEmpty) {
      mShotDatesKnown = false;
      // Presets past index 2 are applied again wherever the shot dates or the filtered list
      // change, here because the dates have just been marked unknown.
      if (mSubFolderPresetCombo->currentIndex() > 2)
        slotSubFolderPresetSelected(mSubFolderPresetCombo->currentIndex());
      const QString none = DoDidirIrazavEventsZ("$$$/DoDidirIrazav/NoFilesFound=No Valid Files Found");
      // An empty grid does not mean an empty device: when the filters hide everything,
      // mLoadedMedia still has entries, and the status then gives their count instead of saying
      // that no file was found.
      if (!mLoadedMedia.empty())
        slotImportStatusChanged();
      else
        setStatusText(none);
      if (mMode == eQuickViewerAutoDownload)
        mDownloadAreaLabel->setText(none);
      applyEmptyGridWatermark();
      mDownloadNowButton->setEnabled(false);
      mGetPhotoButton->setEnabled(false);
      mThumbSizeControls->setEnabled(false);
    }
    break;
  case kPtEvMobileSource:
    clearChosenFolders();
    startOperation(eQuixOpResetFolderScope);
    break;
  case kPtEvHideConnectingNote:
    mSelectFolderWidget->hide();
    mSelectFolderExplicitlyHidden = true;
    break;
  case kPtEvAddFolders: onAddFolders(event); break;
  case kPtEvLoadFolderMedia:
    setClearGridState();
    mSelectFolderExplicitlyHidden = false;
    mSelectFolderWidget->show();
    // The folder widget stays disabled while the folders load; onEnumerationEnd or
    // kPtEvCheckEmptyGrid enables it again, so a load has to end in one of them.
    mSelectFolderWidget->setEnabled(false);
    startOperation(eQuixOpLoadFolderMedia);
    break;
  case kPtEvStartGetPhoto: startGetPhotoOperation(); break;
  case kPtEvLowDiskSpace:
    warn(AppUtils::getAppName(),
         DoDidirIrazavEventsZ("$$$/DoDidirIrazav/LowDiskSpace=Your system is low on disk space, and %1 could not "
           "obtain files from the device. Remove some files to free up disk space and try again.")
             .arg(AppUtils::getAppName()));
    break;
  case kPtEvImportCancelled:
    if (gridEmpty) {
      ask(DoDidirIrazavEventsZ("$$$/DoDidirIrazav/AcquireCanceledCaption=%1").arg(mClientAppName),
          DoDidirIrazavEventsZ("$$$/DoDidirIrazav/ImageAcquisitionCanceled=Import Canceled"), ok, QString(), 0, -1);
      setSelectDeviceState();
    }
    break;
  case kPtEvTrayEmpty:
    warn(DoDidirIrazavEventsZ("$$$/DoDidirIrazav/ScannerTrayEmptyCaption=Paper Tray is Empty"),
         DoDidirIrazavEventsZ("$$$/DoDidirIrazav/ScannerTrayEmpty=There is no paper or media available for "
           "scanning."));
    break;
  case kPtEvPaperJam:
    warn(DoDidirIrazavEventsZ("$$$/DoDidirIrazav/ScannerPaperJamCaption=%1").arg(mClientAppName),
         DoDidirIrazavEventsZ("$$$/DoDidirIrazav/ScannerPaperJam=Paper is jammed in the scanner. Clear the paper jam "
           "and then try scanning again."));
    break;
  case kPtEvInvalidFile:
    warn(DoDidirIrazavEventsZ("$$$/DoDidirIrazav/InvalidFile=Invalid File"),
         DoDidirIrazavEventsZ("$$$/DoDidirIrazav/InvalidFileMessg=Failed to obtain files from the device. The file "
           "received from the device is invalid or not recognized."));
    break;
  case kPtEvFileTooLarge:
    warn(DoDidirIrazavEventsZ("$$$/DoDidirIrazav/InvalidFileSizeCaption=%1").arg(mClientAppName),
         DoDidirIrazavEventsZ("$$$/DoDidirIrazav/InvalidFileSizeMessg=Failed to obtain files from the device. The "
           "file size exceeds the maximum size allowed. To decrease the file size, try reducing "
           "the image resolution or dimensions."));
    break;
  case kPtEvRecheckDevice: QTimer::singleShot(0, this, &DoDidirIrazav::slotDeviceChanged); break;
  case kPtEvSourceWindowCancelled:
    if (gridEmpty) {
      slotImportStatusChanged();
      applyEmptyGridWatermark();
      // The download button follows the loaded list and not the visible grid, so it stays usable
      // when the filters hide all of the files.
      mDownloadNowButton->setEnabled(!mLoadedMedia.empty());
      mGetPhotoButton->setEnabled(false);
      mThumbSizeControls->setEnabled(false);
    }
    break;
  case kPtEvShowConnectingNote: {
    const QString text =
        DoDidirIrazavEventsZ("$$$/DoDidirIrazav/ConnectingToDevice=Connecting to device... Please wait.");
    if (mMode != eQuickViewerAutoDownload) {
      mLoadingNote->setText(text);
      if (PtPixmaps* pixmaps = TovikQt::pixDepot())
        mLoadingNote->setPixmap(pixmaps->getPixmap(225));
      showNote();
    } else {
      mDownloadAreaLabel->setText(text);
    }
    break;
  }
  case kPtEvHideNote:
    mLoadingNote->reset();
    if (!mLoadingNote->isHidden())
      mLoadingNote->hide();
    break;
  case kPtEvInitQuickTime:
    if (initMovieEngine())
      mQuickTimeReady = true;
    break;
  case kPtEvCloseFolderChooser:
    // The chooser itself is the timer's receiver, so the queued reject is dropped if the chooser
    // is destroyed before the event loop gets to it.
    if (mMobileFolderDialog)
      QTimer::singleShot(0, mMobileFolderDialog, &QDialog::reject);
    break;
  case kPtEvFileProgress:
    // A disabled stop button marks a copy that is being stopped, and progress that still arrives
    // then is ignored, as in onCopyProgress.
    if (mProgressDialog->stopButton()->isEnabled())
      mProgressDialog->setFileProgress(static_cast<PtAcquireFileProgressEvent*>(event)->progress());
    break;
  case kPtEvThumbnailDone: onThumbnailsUpdated(); break;
  case kPtEvStoppedCopying: onCopyStopped(); break;
  case kPtEvCopyFailed: onCopyFailed(); break;
  case kPtEvFoundCount: {
    ++mFoundCount;
    // The count is drawn at once for the first item and then at most ten
    // times a second, the last value always, so that laying out the label
    // does not cost the listing of a card.
    // A late drawing only updates the text: the listing may have ended and
    // closed the note meanwhile, and it must not open again.
    const auto show = [this](bool mayOpen) {
      mFoundShownMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now().time_since_epoch()).count();
      const QString text = DoDidirIrazavEventsZ("$$$/DoDidirIrazav/Found=Found: %1").arg(mFoundCount);
      if (mMode != eQuickViewerAutoDownload) {
        mLoadingNote->setBottomText(text);
        if (mayOpen && mLoadingNote->isHidden() && !mSourceShowsOwnUI.load())
          displayLoadingThumbnailNote();
      } else {
        mDownloadAreaLabel->setText(text);
      }
    };
    // The first item is drawn whatever the time says, because onEnumerationStart resets the count
    // but not mFoundShownMs. For example, with the first item drawn at 1000 ms, a second at 1030
    // ms starts the timer, a third at 1050 ms only raises the count, and the timer draws "Found:
    // 3" at 1130 ms.
    const long long now = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now().time_since_epoch()).count();
    if (mFoundCount == 1 || now - mFoundShownMs >= 100) {
      show(true);
    } else if (!mFoundShowPending) {
      mFoundShowPending = true;
      // The lambda holds its own copy of show, since the local one is gone when the timer fires,
      // and reads mFoundCount only then, so it draws the newest value. With the dialog as the
      // timer's context, the call is dropped if the dialog is destroyed first.
      QTimer::singleShot(100, this, [this, show] {
        mFoundShowPending = false;
        show(false);
      });
    }
    break;
  }
  case kPtEvSinkBusy:
  case kPtEvSinkLaunchFailed: {
    // kPtEvAcquireBegins may have hidden the dialog for the copy, so it is brought back before the
    // question is put on top of it.
    raise();
    show();
    const QString text =
        static_cast<int>(event->type()) == kPtEvSinkBusy
            ? DoDidirIrazavEventsZ("$$$/DoDidirirazav/UnableToSendPhotosAppBusy=Files cannot be sent to %1 as the "
                "application is currently busy. Please close any open dialog in the application "
                "and try again.")
            : DoDidirIrazavEventsZ("$$$/DoDidirirazav/UnableToSendPhotos=Files cannot be sent to %1 as the "
                "application failed to launch.");
    const int answer =
        ask(AppUtils::getAppName(), text.arg(mClientAppName), DoDidirIrazavEventsZ("$$$/DoDidirIrazav/Retry=&Retry"),
            DoDidirIrazavEventsZ("$$$/DoDidirIrazav/Exit=&Exit"), 1, -1);
    // Answer 0 is the first button, Retry. The result is stored before customEvent releases the
    // worker, so it is in place when the worker goes on.
    mRetrySend.store(answer == 0 ? 1 : 0);
    break;
  }
  case kPtEvAllDuplicates:
    // The form of arg with two values fills both places in one pass, so a folder path that itself
    // contains "%1" or "%2" is shown unchanged. Two chained calls would replace such text inside
    // the path.
    ask(AppUtils::getAppName(),
        DoDidirIrazavEventsZ("$$$/DoDidirirazav/DuplicatesSelectedMessage=The files you have selected for import "
          "already exist in your catalog, and hence cannot be brought into %1. However, the files "
          "have been copied to your hard disk and can be located at:\n\n%2")
            .arg(AppUtils::getAppName(), mEffectiveTargetDir),
        ok, QString(), 0, -1);
    break;
  case kPtEvDatesRead:
    // With a cancel requested, the dates belong to a listing that is being given up or shown anew,
    // and using them would mark the shot dates as known too early.
    if (mCancelRequested.load())
      break;
    // Set before the calls below, so that the date text and the preset are worked out with the
    // dates counted as known.
    mShotDatesKnown = true;
    updateShotDateInfo();
    if (mSubFolderPresetCombo->currentIndex() > 2)
      slotSubFolderPresetSelected(mSubFolderPresetCombo->currentIndex());
    slotImportStatusChanged();
    // The time groups are made here, on the GUI thread, once the dates are
    // read; the worker never groups.
    if (mAutoGroupSupported && mAutoGroups) {
      calculateAutoGroups();
      onGroupsReady();
    }
    break;
  case kPtEvGroupsRecalculated:
    if (mCancelRequested.load() || !mAutoGroupSupported)
      break;
    onGroupsReady();
    break;
  case kPtEvVideoControlsOn: mGrid->EnableDisableVideoControls(true); break;
  case kPtEvVideoControlsOff: mGrid->EnableDisableVideoControls(false); break;
  case kPtEvPostProcessingStatus:
    if (mProgressDialog->isVisible()) {
      auto* e = static_cast<PtPostProcessingEvent*>(event);
      mProgressDialog->setCurrentOpText(e->text(), e->flag());
    }
    break;
  case kPtEvPostProcessingCopyTo:
    if (mProgressDialog->isVisible())
      mProgressDialog->setToFilePathText(static_cast<PtPostProcessingCopyTo*>(event)->path());
    break;
  case kPtEvMessageBox: onPluginMessage(false); break;
  case kPtEvConfirmationBox: onPluginMessage(true); break;
  case kPtEvSavePreferences: SaveQXFPreferences(); break;
  case kPtEvProgressCreate: {
    PluginProgress& p = mPluginProgress;
    // At most one plug-in progress dialog exists, so a new request replaces the one left from the
    // last.
    delete mPluginProgressDialog;
    mPluginProgressDialog = new PtProgressDialog(this, p.first, p.second, p.steps);
    mPluginProgressDialog->setObjectName(QStringLiteral("plugin_progress_dialog"));
    if (mDarkAppearance)
      mPluginProgressDialog->setPalette(palette());
    p.counter = 0;
    if (mPluginProgressDialog->windowIcon().isNull())
      mPluginProgressDialog->setWindowIcon(windowIcon());
    mPluginProgressDialog->setProgress(0);
    mPluginProgressDialog->show();
    // The plug-in's thread is let go only after the dialog has been built from the texts and steps
    // in the shared request; answered sooner, it could change them while they are being read.
    answerPluginProgress();
    break;
  }
  case kPtEvProgressStep:
    if (mPluginProgressDialog) {
      // Nobody waits for a step, so the count is kept here and not sent along. A press on Cancel
      // is likewise noticed at the next step only, when the flag behind the request's pointer is
      // set.
      mPluginProgressDialog->setProgress(++mPluginProgress.counter);
      if (mPluginProgressDialog->wasCancelled() && mPluginProgress.cancelled)
        *mPluginProgress.cancelled = true;
    }
    break;
  case kPtEvProgressMessage: {
    PluginProgress& p = mPluginProgress;
    if (mPluginProgressDialog && mPluginProgressDialog->isVisible())
      mPluginProgressDialog->hide();
    // The value -2 stands for no prepared answer. With any other value the box is left out, and
    // the request is still answered below so that the plug-in's thread does not hang.
    if (mTestAnswer == -2) {
      QWidget* parent = mPluginProgressDialog ? static_cast<QWidget*>(mPluginProgressDialog) : this;
      if (p.information)
        PtMessageBox::information(parent, p.caption, p.text, PtZString::getOKString(), QString(),
                                  QString(), -1, 0);
      else
        PtMessageBox::warning(parent, p.caption, p.text, PtZString::getOKString(), QString(),
                              QString(), -1, 0);
    }
    // Answered after the box is closed, which keeps the plug-in's thread waiting until the user
    // has read the message.
    answerPluginProgress();
    break;
  }
  default: break;
  }
}

// Puts everything that belongs to one listing back to its start: the found count, groups, shot
// dates, slider and preview. onEnumerationEnd is the counterpart that undoes the note and the
// renamed preset entry.
void DoDidirIrazav::onEnumerationStart() {
  if (!mSourceShowsOwnUI.load() && !mLoadingNote->isHidden())
    mLoadingNote->hide();
  slotProgressStartStop(true);
  mFoundCount = 0;
  mAutoGroupsReady = false;
  mShotDates.clear();
  const QString customGroups = DoDidirIrazavEventsZ(kDoDidirIrazavEventsCustomGroups);
  // Custom groups are made from the files of one listing, so this preset cannot stay chosen while
  // a new listing runs. The box falls back to a stored preset and the slot is called so that the
  // fields follow.
  if (mSubFolderPresetCombo->currentText() == customGroups) {
    mAutoGroupState = 0;
    mAutoGroupBox->hide();
    const int stored = mPrefsFromSink ? mPrefs.subfolderPreset : 0;
    // The upper limit of count - 2 leaves out the last entry, which is the custom groups one. With
    // 8 entries a stored 7 becomes 6 and a stored -1 becomes 0; with a single entry the inner qMax
    // keeps the limit at 0.
    mSubFolderPresetCombo->setCurrentIndex(
        qBound(0, stored, qMax(0, mSubFolderPresetCombo->count() - 2)));
    slotSubFolderPresetSelected(mSubFolderPresetCombo->currentIndex());
  }
  const int last = mSubFolderPresetCombo->count() - 1;
  // The last entry shows that groups are still being made until onGroupsReady, or onEnumerationEnd
  // for an empty listing, gives it its name back. Both find it by its text, so it must carry
  // exactly the "creating" string.
  if (last >= 0 && mSubFolderPresetCombo->itemText(last) == customGroups &&
      mMode == eQuickViewerAdvanced) {
    const QSignalBlocker blocker(mSubFolderPresetCombo);
    mSubFolderPresetCombo->setItemText(last, DoDidirIrazavEventsZ(kDoDidirIrazavEventsCreatingCustomGroups));
  }
  {
    const QSignalBlocker blocker(mAutoGroupSlider);
    // Signals are blocked because this is a reset and not a choice by the user; the real range and
    // level are set in onGroupsReady.
    mAutoGroupSlider->setValue(1);
  }
  mShotDatesKnown = false;
  if (!mSourceShowsOwnUI.load()) {
    // The unique connection keeps two starts without an end between them from connecting Escape
    // twice, which would run the stop slot twice for one key press.
    connect(mLoadingNote, &PtNoteDialog::signalKeyEscape, this,
            &DoDidirIrazav::slotStopLoadingThumbnails, Qt::UniqueConnection);
    displayLoadingThumbnailNote();
  }
  setPreviewPicture(mSourcePreview, QImage());
  // Lets onThumbnailsUpdated fill the preview once more, for this listing.
  bPreviewThumbUpdated = false;
}

// Counts the loaded records by kind. A duplicate counts in its kind and again as a duplicate, so
// three pictures of which one is a duplicate give 3 images and 1 duplicate. The totals are
// gathered in locals and stored at the end, so another thread does not see a counter partway
// through the loop.
void DoDidirIrazav::updateCountsFromModel() {
  uint32_t images = 0, videos = 0, audio = 0, duplicates = 0;
  for (unsigned int i = 0; i < mLoadedMedia.size(); ++i) {
    // A record that itemFor returns is held for the caller, so each path that got one has to end
    // in DecrRefCount; an id without a record is skipped.
    PtPreviewMediaInfo* item = itemFor(mLoadedMedia[i]);
    if (!item)
      continue;
    switch (item->getMediaType()) {
    case 0: ++images; break;
    case 1: ++videos; break;
    case 2: ++audio; break;
    default: break;
    }
    if (item->getIsDuplicate())
      ++duplicates;
    item->DecrRefCount();
  }
  mImageCount.store(images);
  mVideoCount.store(videos);
  mAudioCount.store(audio);
  mDuplicateCount.store(duplicates);
}

// Finishes a listing in a fixed order: sort the ids, count the kinds, set the filter buttons from
// the counts, then fill the grid. The filters read the counts and the grid reads the filter mask,
// so moving a step forward would make it work with the values of the listing before.
void DoDidirIrazav::onEnumerationEnd() {
  if (!mSourceShowsOwnUI.load())
    disconnect(mLoadingNote, &PtNoteDialog::signalKeyEscape, this,
               &DoDidirIrazav::slotStopLoadingThumbnails);
  const unsigned int n = mLoadedMedia.size();
  mAutoIngestLabel->setText(DoDidirIrazavEventsZ("$$$/DoDidirIrazav/DeviceNameWithItems=%1 (%2 Files)")
                                .arg(mDeviceCombo->currentText(), QString::number(n)));
  mSelectFolderWidget->setEnabled(true);
  if (n > 0) {
    // Oldest first, by the file's date and time.
    PtModelMediaIdList& list = mLoadedMedia;
    // The dates are read once, beside the ids, so that sorting does not look records up for each
    // comparison. An id without a record keeps date 0 and so sorts ahead of files with a later
    // date.
    std::vector<std::pair<long long, unsigned long>> dated;
    for (unsigned int i = 0; i < n; ++i) {
      long long when = 0;
      if (PtPreviewMediaInfo* item = itemFor(list[i])) {
        when = item->getFileDateTime();
        item->DecrRefCount();
      }
      dated.emplace_back(when, list[i]);
    }
    // The stable sort keeps files with equal times in the order they were listed: ids 5, 6, 7 with
    // times 30, 10, 10 become 6, 7, 5.
    std::stable_sort(dated.begin(), dated.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // The name list refers to mLoadedMedia itself, so this reorders the member; the ids are
    // already held in dated when it is emptied.
    list.clear();
    for (const auto& d : dated)
      list.push_back(d.second);

    updateCountsFromModel();
    mImageFilter->setEnabled(mImageCount.load() > 0);
    mVideoFilter->setEnabled(mVideoCount.load() > 0);
    mAudioFilter->setEnabled(mAudioCount.load() > 0);
    mDuplicateFilter->setEnabled(mDuplicateCount.load() > 0);
    // Adds up the kinds whose buttons are checked, duplicates included, whether or not the
    // duplicate filter would let them through.
    const auto visible = [this] {
      return (mImageFilter->isChecked() ? mImageCount.load() : 0) +
             (mVideoFilter->isChecked() ? mVideoCount.load() : 0) +
             (mAudioFilter->isChecked() ? mAudioCount.load() : 0);
    };
    // The signal is blocked so that the toggle slot does not run and refill the grid for each
    // button; the mask is therefore changed here by hand. The XOR relies on an unchecked button
    // having its bit clear, and would switch the kind off if the two ever differed.
    const auto turnOn = [this](PtToolButton* b, int bit) {
      if (b->isEnabled() && !b->isChecked()) {
        const QSignalBlocker blocker(b);
        b->setChecked(true);
        mFilterMask ^= bit;
      }
    };
    // Filters left from another device could hide everything on this one. With only videos checked
    // and a card of 12 pictures the sum is 0, so the picture button is switched on, while buttons
    // disabled for lack of files stay as they are.
    if (visible() == 0) {
      turnOn(mImageFilter, 1);
      turnOn(mAudioFilter, 4);
      turnOn(mVideoFilter, 2);
    }
    // When the duplicates equal the files of the checked kinds, as with 12 pictures that are all
    // duplicates, the grid would come up empty, so duplicates are shown as well.
    if (mDuplicateFilter->isEnabled() && !mDuplicateFilter->isChecked() &&
        mDuplicateCount.load() == visible())
      turnOn(mDuplicateFilter, 8);
    applyFilterAndUpdateGrid(false, false, true);
    slotProgressStartStop(false);
  } else {
    // No groups will be made for an empty listing, so the entry renamed in onEnumerationStart gets
    // its name back here.
    const int last = mSubFolderPresetCombo->count() - 1;
    if (last >= 0 && mSubFolderPresetCombo->itemText(last) == DoDidirIrazavEventsZ(kDoDidirIrazavEventsCreatingCustomGroups) &&
        mMode == eQuickViewerAdvanced) {
      const QSignalBlocker blocker(mSubFolderPresetCombo);
      mSubFolderPresetCombo->setItemText(last, DoDidirIrazavEventsZ(kDoDidirIrazavEventsCustomGroups));
    }
    applyEmptyGridWatermark();
    setStatusText(DoDidirIrazavEventsZ("$$$/DoDidirIrazav/NoFilesFound=No Valid Files Found"));
  }
  if (!mLoadingNote->isHidden())
    mLoadingNote->hide();
  mLoadingNote->reset();

  if (mMode == eQuickViewerAutoDownload) {
    // When every file is a duplicate there is nothing new to copy, so this case is tested before
    // the one that shows the target folder.
    if (n > 0 && mDuplicateCount.load() == n) {
      mDownloadAreaLabel->setText(DoDidirIrazavEventsZ("$$$/DoDidirIrazav/NoNewFiles=No New Files Found"));
      mAutoIngestLabel->setText(
          DoDidirIrazavEventsZ("$$$/DoDidirIrazav/DeviceNameWithAllDuplicates=%1 (%2 Duplicates)")
              .arg(mDeviceCombo->currentText(), QString::number(mDuplicateCount.load())));
    } else if (n > 0) {
      setTargetDir();
    } else {
      mDownloadAreaLabel->setText(DoDidirIrazavEventsZ("$$$/DoDidirIrazav/NoFilesFound=No Valid Files Found"));
    }
    // The timer is started whatever was found, an empty or all-duplicate listing included.
    if (mAutoDownloadRunning)
      QTimer::singleShot(1000, this, &DoDidirIrazav::slotUpdateProgressBar);
  }
}

// Shows the file being copied. The record may be gone by the time the event is handled, so the
// name, the picture and the fallback all have values for that case.
void DoDidirIrazav::onCopyProgress(QEvent* event) {
  if (!mProgressDialog->stopButton()->isEnabled())
    return;
  auto* e = static_cast<PtAcquireProgressEvent*>(event);
  mProgressDialog->setProgress(e->index());
  QString name;
  QPixmap picture;
  int fallback = 408;
  if (PtPreviewMediaInfo* item = itemFor(e->mediaId())) {
    name = AppUtils::withStrayBytesReplaced(item->currentFileName());
    PtPixmap thumb;
    // The thumbnail is used only if it has been made, can be fetched and is not null; otherwise
    // picture stays null and the stock pixmap chosen below is taken.
    if (item->getThumbnailUpdated() && item->getThumbnailPixmap(thumb) && !thumb.isNull())
      picture = thumb.convertToQPixmap();
    // The stock pixmap follows the media type: 407 for type 1, 256 for type 2 and 408 for the
    // rest, which is also the starting value for a missing record.
    fallback = item->getMediaType() == 1 ? 407 : item->getMediaType() == 2 ? 256 : 408;
    item->DecrRefCount();
  }
  if (picture.isNull())
    if (PtPixmaps* pixmaps = TovikQt::pixDepot())
      picture = pixmaps->getPixmap(fallback);
  // Without a record there is no name, and the dialog goes on showing the file before it.
  if (!name.isEmpty())
    mProgressDialog->setMedia(name, targetFolderName(), picture);
  // repaint draws at once instead of queueing, so the new file is visible even if the event loop
  // is kept busy.
  mProgressDialog->repaint();
  if (mProgressDialog->windowIcon().isNull())
    mProgressDialog->setWindowIcon(windowIcon());
  mProgressDialog->adjustSize();
  mProgressDialog->show();
}

namespace {
// The common setting that says the client imports what was copied.
bool ClientSupportsImport() {
  const std::u16string key = u"ClientSupportsImport";
  // Zero-filled because fromUtf16 is given no length and reads up to the first zero unit. "true"
  // takes 4 of the 7 units; a setting that is absent or reads otherwise, "True" included, counts
  // as no.
  unsigned short value[7] = {};
  if (!AppUtils::getCommonSettingsStr(reinterpret_cast<const unsigned short*>(key.c_str()),
                                      nullptr, value, 7))
    return false;
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(value)) == QLatin1String("true");
}
} // namespace

// Tells that the copy was stopped and where the files are. Only a client that can import is
// offered the files; for the others the message is a plain notice, and mStopImport is left as it
// was, as it is after a No.
void DoDidirIrazav::onCopyStopped() {
  mProgressDialog->stopFileProgressAnimation();
  mProgressDialog->raise();
  if (ClientSupportsImport()) {
    const int answer =
        ask(mClientAppName,
            DoDidirIrazavEventsZ("$$$/DoDidirIrazav/StoppedCopyingMessgText=Stopped copying files to hard "
              "disk.\n\nFiles already copied to hard disk will be available at:\n\n%1\n\nDo you "
              "want to continue and import these files into %2?")
                .arg(mEffectiveTargetDir, mClientAppName),
            PtZString::getYesString(), PtZString::getNoString(), 1, -1);
    // Yes hands the files copied so far on to the client.
    if (answer == 0)
      mStopImport.store(0);
    return;
  }
  ask(mClientAppName,
      DoDidirIrazavEventsZ("$$$/DoDidirIrazav/StoppedCopyingMessgTextNoImport=Stopped copying files to hard "
        "disk.\n\nFiles already copied to hard disk will be available at:\n\n%1")
          .arg(mEffectiveTargetDir),
      PtZString::getOKString(), QString(), 0, -1);
}

// Tells one reason for a failed copy, the first that applies, going from the definite causes to
// the general ones: disk full, folder, file, nothing copied, partly copied. Each branch sets
// mStopImport except the one for a partial copy with a client that imports, whose files still go
// on to it.
void DoDidirIrazav::onCopyFailed() {
  mProgressDialog->raise();
  const QString ok = PtZString::getOKString();
  if (mLowDiskSpace.load()) {
    ask(mClientAppName,
        DoDidirIrazavEventsZ("$$$/DoDidirIrazav/LowDiskSpaceFailure=The primary destination folder is low on disk "
          "space, and could not obtain all files from the device. Please select a different "
          "folder or cleanup disk space and try again."),
        ok, QString(), 0, -1);
    mStopImport.store(1);
  } else if (mFolderCreateFailed.load()) {
    // The folder that failed: a subfolder of the target when the copy made
    // one for the file.
    const QString folder = mFailedFolder.isEmpty() ? mTargetFolder : mFailedFolder;
    // cleanPath drops a trailing slash, after which fileName would be empty: "D:/Pics/New/" gives
    // "New" and not an empty name.
    const QString name = QuickViewerRules::shortenName(QFileInfo(QDir::cleanPath(folder)).fileName());
    ask(DoDidirIrazavEventsZ("$$$/DoDidirIrazav/FolderCreationFailedCaption=Folder Cannot be Created"),
        DoDidirIrazavEventsZ("$$$/DoDidirIrazav/CannotCreateSpecifiedFolder=%1\n\nCannot create the specified "
          "folder. The folder name is invalid or you do not have the permission to save to the "
          "specified directory.")
            .arg(name),
        ok, QString(), 0, -1);
    mFolderCreateFailed.store(0);
    mStopImport.store(1);
  } else if (mRenamedFileCreateFailed.load() || mFileCreateFailed.load()) {
    // A new name that failed is shown as the naming gives it, else the
    // item's own name.
    const bool renamed = mRenamedFileCreateFailed.load() != 0;
    QString name;
    // The index is where the copy stood when it failed. It is checked against the list because it
    // may lie past the end, and the message then has an empty name.
    const unsigned int index = mCopyIndex.load();
    if (index < mCheckedMedia.size()) {
      if (renamed) {
        name = AppUtils::withStrayBytesReplaced(getRenamedName(mCheckedMedia[index], mSequenceText, 0));
      } else if (PtPreviewMediaInfo* item = itemFor(mCheckedMedia[index])) {
        name = AppUtils::withStrayBytesReplaced(item->currentFileName());
        item->DecrRefCount();
      }
    }
    ask(DoDidirIrazavEventsZ("$$$/DoDidirIrazav/FileCreationFailedCaption=File Cannot be Created"),
        DoDidirIrazavEventsZ("$$$/DoDidirIrazav/CannotCreateSpecifiedFile=%1\n\nCannot create the specified file. "
          "The file name is invalid or you do not have the permission to save to the specified "
          "directory.")
            .arg(QuickViewerRules::shortenName(name)),
        ok, QString(), 0, -1);
    (renamed ? mRenamedFileCreateFailed : mFileCreateFailed).store(0);
    mStopImport.store(1);
  } else if (mCopyIndex.load() == 0) {
    // An index of 0 means that the copy did not get past the first file, so there is nothing to
    // offer the client or to point to on the disk.
    ask(DoDidirIrazavEventsZ("$$$/DoDidirIrazav/FilesNotObtainedCaption=Files were Not Obtained from Device"),
        DoDidirIrazavEventsZ("$$$/DoDidirIrazav/FilesNotObtainedMessg=%1 cannot obtain files from this device. "
          "Please ensure that the device is connected properly, or that the battery is charged, "
          "and try again.")
            .arg(mClientAppName),
        ok, QString(), 0, -1, true);
    mStopImport.store(1);
  } else if (ClientSupportsImport()) {
    ask(DoDidirIrazavEventsZ("$$$/DoDidirIrazav/AllFilesNotObtainedCaption=Files were Not Obtained from Device"),
        DoDidirIrazavEventsZ("$$$/DoDidirIrazav/AllFilesNotObtainedMessg=Cannot obtain all files from this device. "
          "Please ensure that the device is connected properly, or that the battery is charged. "
          "The files that have been obtained till now will be sent to %1.")
            .arg(mClientAppName),
        ok, QString(), 0, -1, true);
  } else {
    // "%1" twice: the first takes the client's name, the second the folder.
    ask(DoDidirIrazavEventsZ("$$$/DoDidirIrazav/AllFilesNotObtainedCaption=Files were Not Obtained from Device"),
        QuickViewerRules::fillInOrder(
            DoDidirIrazavEventsZ("$$$/DoDidirIrazav/AllFilesNotObtainedMessgNoImport=%1 cannot obtain all files from "
              "this device. Please ensure that the device is connected properly, or that the "
              "battery is charged.\n\nFiles already copied to hard disk will be available "
              "at:\n\n%1"),
            {mClientAppName, mEffectiveTargetDir}),
        ok, QString(), 0, -1, true);
    // Without import support the client is not sent the partial copy; the message has told the
    // user where the files are instead.
    mStopImport.store(1);
  }
  // Told here, the failure is not told again when the dialog closes, and
  // whether the files copied so far go to the client is mStopImport alone.
  mDeviceReadFailed.store(0);
  mLowDiskSpace.store(0);
  mProgressDialog->hide();
}

void DoDidirIrazav::onThumbnailsUpdated() {
  updateCountsFromModel();
  // The preview is filled once per listing, with the first checked file that has a thumbnail. As
  // long as none has one, the flag stays false and the next thumbnail event tries again.
  if (!bPreviewThumbUpdated &&
      (mMode == eQuickViewerAutoDownload || mMode == eQuickViewerStandard)) {
    const QImage picture = firstCheckedThumbnail();
    if (!picture.isNull()) {
      setPreviewPicture(mMode == eQuickViewerStandard ? mSourcePreview : mAutoPreview, picture);
      bPreviewThumbUpdated = true;
    }
  }
  mGrid->refreshAll();
  // Both rotate buttons being off while files are selected means that the selection was made
  // before this event, so the selection slot is run again to bring the buttons up to date.
  if (!mRotateLeft->isEnabled() && !mRotateRight->isEnabled() &&
      mGrid->getSelectedMediaCount() > 0)
    slotGridSelectionChanged(true);
}

void DoDidirIrazav::onGroupsReady() {
  // Groups made again for the same listing (its dates read once more as
  // the grid reloads) keep the level chosen on the slider; a new listing
  // starts at the ideal level.
  const bool again = mAutoGroupsReady;
  mAutoGroupsReady = true;
  {
    const QSignalBlocker blocker(mSubFolderPresetCombo);
    const int last = mSubFolderPresetCombo->count() - 1;
    if (last >= 0 && mSubFolderPresetCombo->itemText(last) == DoDidirIrazavEventsZ(kDoDidirIrazavEventsCreatingCustomGroups) &&
        mMode == eQuickViewerAdvanced)
      mSubFolderPresetCombo->setItemText(last, DoDidirIrazavEventsZ(kDoDidirIrazavEventsCustomGroups));
  }
  if (mAutoGroups) {
    const QSignalBlocker blocker(mAutoGroupSlider);
    // The slider counts from 1 and the levels from 0, hence the added ones here and for the ideal
    // level. With mLevelCount 4 and mIdealLevel 2 the slider runs from 1 to 5 and starts at 3.
    const int levels = mAutoGroups->mLevelCount + 1;
    // The chosen level is kept only if the number of levels is unchanged; with another number the
    // same position would stand for a different grouping.
    const bool keep = again && mAutoGroupSlider->maxValue() == levels;
    // Read before setRange, which may move the value into the new range.
    const int chosen = mAutoGroupSlider->value();
    mAutoGroupSlider->setRange(1, levels);
    mAutoGroupSlider->setValue(keep ? chosen : mAutoGroups->mIdealLevel + 1);
  }
  // The field gets the width of the largest group count in bold, plus 6 pixels, so that it does
  // not change size as the slider moves. Without groups the width is that of "0".
  QFont bold = mGroupCountField->font();
  bold.setWeight(QFont::Bold);
  const int widest = mAutoGroups ? mAutoGroups->getMaxSubGroups() : 0;
  mGroupCountField->setFixedWidth(QFontMetrics(bold).horizontalAdvance(QString::number(widest)) +
                                  6);
}

void DoDidirIrazav::onAddFolders(QEvent* event) {
  auto* e = static_cast<PtAddFoldersEvent*>(event);
  // The folder must still be one of the current chooser's: a device change
  // makes a new chooser.
  PtMobileFolderListItem* folder = nullptr;
  // The event's folder pointer is only compared here, never followed, because its item may have
  // been destroyed along with an earlier chooser. Looking through the live tree is what shows that
  // it is still valid.
  if (mMobileFolderDialog && e->item())
    for (QTreeWidgetItemIterator it(mMobileFolderDialog->getListView()); *it && !folder; ++it) {
      // The tree can hold items of other classes, for which the cast gives null. The comparison
      // goes through IPtMobileFolder because that base may sit at another address than the item
      // itself.
      auto* candidate = dynamic_cast<PtMobileFolderListItem*>(*it);
      if (candidate && static_cast<IPtMobileFolder*>(candidate) == e->item())
        folder = candidate;
    }
  const bool known = folder != nullptr;
  if (!known) {
    // The event carries references to the folders it lists, and with nobody to take them they have
    // to be given back here.
    e->releaseAll();
    return;
  }
  // From here on the references in the list are this method's to pass on or release. An entry the
  // chooser takes must come back with a null mediaItem, or the loop below would release a
  // reference the tree still uses.
  std::vector<CPropMediaItem> folders;
  e->getFolderList(folders);
  mMobileFolderDialog->addChildrenFolders(folder, folders);
  for (CPropMediaItem& f : folders)
    if (f.mediaItem)
      f.mediaItem->Release(); // any the chooser did not take
  if (e->flag())
    QTimer::singleShot(0, this, &DoDidirIrazav::slotSelectFoldersClicked);
}

// Asks whether to try again when the open device cannot be reached. The name is compared both with
// the shown one and with the source's own, since the list may show a device under a different text
// than its identifier.
void DoDidirIrazav::onDeviceNotConnected(QEvent* event) {
  auto* e = static_cast<PtDeviceNotConnectedEvent*>(event);
  // The event names the source by its identifier; the open source is the
  // one of the current index.
  const bool current =
      e->name() == mCurrentDeviceName ||
      (mCurrentSourceIndex >= 0 &&
       static_cast<std::size_t>(mCurrentSourceIndex) < mSources.size() &&
       e->name() == mSources[static_cast<std::size_t>(mCurrentSourceIndex)].name());
  // A report about a device that is no longer the current one is dropped without a message, so it
  // cannot disturb the device chosen since.
  if (!current)
    return;
  const QString caption = e->retry() ? DoDidirIrazavEventsZ("$$$/DoDidirIrazav/GetThumbnailsFailure=Failed to Connect")
                                     : DoDidirIrazavEventsZ("$$$/DoDidirIrazav/DeviceNotAvailable=Failed to Connect");
  const QString text = e->retry() ? DoDidirIrazavEventsZ("$$$/DoDidirIrazav/GetThumbnailsFailureMsg=%1\n\nFailed to "
                                      "obtain thumbnails from the device. "
                                      "The device is not connected or is busy.")
                                  : DoDidirIrazavEventsZ("$$$/DoDidirIrazav/DeviceNotAvailableMsg=%1\n\nThe device is "
                                      "not connected or is busy. Please "
                                      "connect the device and try again.");
  const int answer = ask(caption, text.arg(mCurrentDeviceName), DoDidirIrazavEventsZ("$$$/DoDidirIrazav/Retry=&Retry"),
                         DoDidirIrazavEventsZ("$$$/DoDidirIrazav/Cancel=&Cancel"), 1, -1);
  if (answer == 0) {
    // A retry is treated as a first selection, and the slot is queued so that the worker is
    // released before the device is opened again.
    mFirstSelection = true;
    QTimer::singleShot(0, this, &DoDidirIrazav::slotDeviceChanged);
  } else {
    if (e->retry())
      setClearGridState();
    setSelectDeviceState();
  }
}

// Shows a message that a plug-in has left in the shared message record. For a confirmation it
// writes the button, and the state of the check box if there is one, back through the record's
// pointers.
void DoDidirIrazav::onPluginMessage(bool confirmation) {
  const MessageInfo& info = appManagerMsgInfo();
  const int32_t flags = info.style;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  if (flags & 0x20)
    icon = QMessageBox::Warning;
  else if (flags & 0x10)
    icon = QMessageBox::Information;
  else if (flags & 0x40)
    icon = QMessageBox::Critical;
  // A plain message without one of the three icon bits is dropped. A confirmation goes on even
  // then, because its sender expects an answer.
  if (!confirmation && icon == QMessageBox::NoIcon)
    return;
  QStringList buttons;
  // The order of the tests decides mixed flags: 0x3 gives OK and Cancel, 0x2 Cancel alone, 0x4 Yes
  // and No, and the rest OK. Because 0x2 is tested first, 0x6 gives Cancel alone. For example,
  // 0x24 is a warning with Yes and No.
  if ((flags & 0x2) && (flags & 0x1))
    buttons = {PtZString::getOKString(), PtZString::getCancelString()};
  else if (flags & 0x2)
    buttons = {PtZString::getCancelString()};
  else if (flags & 0x4)
    buttons = {PtZString::getYesString(), PtZString::getNoString()};
  else
    buttons = {PtZString::getOKString()};
  int pressed = 0;
  if (mTestAnswer != -2) {
    pressed = mTestAnswer;
  } else {
    // Both message box calls take five button texts, so the list is filled up with empty ones;
    // without that, buttons[2] and up would read past its end.
    buttons.reserve(5);
    while (buttons.size() < 5)
      buttons << QString();
    if (confirmation && !info.checkText.isEmpty()) {
      // The pointer to the check state may be null; the box then starts unchecked and its final
      // state is not reported.
      bool checked = info.checked && *info.checked;
      const QMessageBox::Icon shown = icon == QMessageBox::NoIcon ? QMessageBox::Warning : icon;
      pressed = PtMessageBox::dialogWithCB(this, info.caption, info.message, info.checkText,
                                           checked, shown, buttons[0], buttons[1], buttons[2],
                                           buttons[3], buttons[4], -1);
      if (info.checked)
        *info.checked = checked;
    } else {
      pressed = PtMessageBox::display(this, icon, info.caption, info.message, buttons[0],
                                      buttons[1], buttons[2], buttons[3], buttons[4], -1, 0);
    }
  }
  // Writing the answer is limited to confirmations, and the pointer may be null there too.
  if (confirmation && info.answer)
    *info.answer = pressed;
}

//===-- Device list ---------------------------------------------------------------===//

void DoDidirIrazav::displaySources() {
  const QString selectText = DoDidirIrazavEventsZ(kDoDidirIrazavEventsSelectADevice), noneText = DoDidirIrazavEventsZ(kDoDidirIrazavEventsNoneDetected),
                refreshText = DoDidirIrazavEventsZ(kDoDidirIrazavEventsRefresh);
  // Read before the box is cleared, so the name survives if no entry is chosen below.
  mCurrentDeviceName = mDeviceCombo->currentText();
  mDeviceCombo->clear();

  bool openStillListed = false;
  const QString openId = Text16(mCurrentSource.name);
  // After the first listing, an open source that is missing from the new list is put back as an
  // entry made from mCurrentSource, so a refresh does not close it. A source that has really gone
  // must be emptied beforehand, which forgetOpenSourceIfGone does.
  if (!mFirstSourceListing && !openId.isEmpty()) {
    for (const PtQuixSource& s : mSources)
      if (s.name() == openId)
        openStillListed = true;
    if (!openStillListed) {
      PtQuixSource kept;
      kept.source = mCurrentSource;
      mSources.push_back(kept);
    }
    // Naming the open source as the preferred one makes the search below choose it again after the
    // sort has moved the entries.
    mPriDevId = openId;
  }
  if (mSources.empty()) {
    mDeviceCombo->addItem(noneText);
    mCurrentDeviceName = noneText;
    setStatusText(DoDidirIrazavEventsZ("$$$/DoDidirIrazav/NoDeviceFound=No Device Found"));
    mDeviceCombo->addItem(refreshText);
    mFirstSourceListing = false;
    return;
  }
  // Sorted before the box is filled, so that row i of the box is mSources[i]. mCurrentSourceIndex
  // is used for both, and sorting later without refilling the box would point it at another
  // device.
  QuickViewerRules::sortAndNumber(mSources);
  for (const PtQuixSource& s : mSources)
    mDeviceCombo->addItem(s.displayName());
  mDeviceCombo->setCurrentIndex(0);
  mCurrentSourceIndex = -1;
  int chosen = -1;
  // The first identifier wins and the second is looked for only if the first is not listed: with
  // the first absent and the second in row 2, chosen is 2.
  for (const QString& id : {mPriDevId, mSecDevId}) {
    if (id.isEmpty() || chosen >= 0)
      continue;
    for (std::size_t i = 0; i < mSources.size(); ++i)
      if (mSources[i].name() == id) {
        chosen = static_cast<int>(i);
        break;
      }
  }
  if (chosen >= 0) {
    mDeviceCombo->setCurrentIndex(chosen);
    mCurrentSourceIndex = chosen;
  }
  // The preferences serve one listing; left set, they would choose the device again after the user
  // had picked another.
  mPriDevId.clear();
  mSecDevId.clear();
  // Added after the devices, so that it does not shift their rows away from their places in
  // mSources.
  mDeviceCombo->addItem(refreshText);

  if (chosen >= 0) {
    mCurrentDeviceName = mDeviceCombo->currentText();
    mPreviousDeviceName = mCurrentDeviceName;
    mCurrentSource = mSources[static_cast<std::size_t>(chosen)].source;
    // Three cases: the first listing opens the source; a source that is open and still listed only
    // has its thumbnails loaded again; any other source, including one put back above, has the
    // grid cleared and is opened anew.
    if (mFirstSourceListing) {
      mFirstSourceListing = false;
      startOperation(eQuixOpOpenSource);
    } else if (openStillListed) {
      startOperation(eQuixOpLoadThumbnails);
    } else {
      setClearGridState();
      startOperation(eQuixOpOpenSource);
    }
    setAutoDownloadWidgetState(mMode);
  } else {
    mGrid->clearView();
    setSelectDeviceState();
    mFirstSourceListing = false;
  }
}

// Rebuilds the device box around the open source without touching the grid. It returns false when
// there is no open source or it is not in the new list, and the caller then does the full listing;
// the sort done by then is no loss, as displaySources sorts again.
bool DoDidirIrazav::relistKeepingOpenSource() {
  const QString openId = Text16(mCurrentSource.name);
  if (openId.isEmpty() || mCurrentSourceIndex < 0 || mSources.empty())
    return false;
  QuickViewerRules::sortAndNumber(mSources);
  int open = -1;
  for (std::size_t i = 0; i < mSources.size() && open < 0; ++i)
    if (mSources[i].name() == openId)
      open = static_cast<int>(i);
  if (open < 0)
    return false; // the open device went: as a refresh does
  // Clearing and filling the box changes its current entry several times, and without the blocker
  // each change would look like the user choosing a device.
  const QSignalBlocker blocker(mDeviceCombo);
  mDeviceCombo->clear();
  for (const PtQuixSource& s : mSources)
    mDeviceCombo->addItem(s.displayName());
  mDeviceCombo->addItem(DoDidirIrazavEventsZ(kDoDidirIrazavEventsRefresh));
  mDeviceCombo->setCurrentIndex(open);
  // The row has to be stored again because a new device may sort ahead: an open device in row 0
  // moves to row 1.
  mCurrentSourceIndex = open;
  mCurrentDeviceName = mDeviceCombo->currentText();
  mPreviousDeviceName = mCurrentDeviceName;
  return true;
}

// Clears the open source if the new list lacks it. This has to come before displaySources, which
// would otherwise add the source in mCurrentSource back as an entry and go on showing a device
// that was removed.
void DoDidirIrazav::forgetOpenSourceIfGone() {
  const QString openId = Text16(mCurrentSource.name);
  if (openId.isEmpty())
    return;
  for (const PtQuixSource& s : mSources)
    if (s.name() == openId)
      return;
  // The card was taken out: its media go, and the listing that follows
  // shows the devices left, or that none is found, rather than the media
  // of a device that is not there.
  mCurrentSource = CPropSource{};
  mCurrentSourceIndex = -1;
  mPriDevId.clear();
  setClearGridState();
  mShotDates.clear();
  mGrid->setWatermarkOnEmptyGridView(QString());
  mGrid->redrawWatermark();
  setStatusText(QString());
}

void DoDidirIrazav::setSelectDeviceState() {
  const QString selectText = DoDidirIrazavEventsZ(kDoDidirIrazavEventsSelectADevice);
  mSelectFolderWidget->hide();
  mSelectFolderExplicitlyHidden = true;
  // The entry is added only if it is not the last one already, so repeated calls do not stack it
  // up.
  if (mDeviceCombo->count() == 0 || mDeviceCombo->itemText(mDeviceCombo->count() - 1) != selectText)
    mDeviceCombo->addItem(selectText);
  if (mAutoDownloadRow)
    mAutoDownloadRow->hide();
  // Only the first time, one device alone is opened without asking.
  if (setSelectDeviceStateOnLaunch && mDeviceCombo->count() == 3) {
    // A count of 3 is one device, the refresh entry and the entry just added. The flag is cleared
    // first, so a device that fails to open and leads back here is not opened over and over.
    setSelectDeviceStateOnLaunch = false;
    mDeviceCombo->setCurrentIndex(0);
    mFirstSelection = true;
    QTimer::singleShot(0, this, &DoDidirIrazav::slotDeviceChanged);
    mCurrentDeviceName = mDeviceCombo->currentText();
    return;
  }
  // The select entry is the last one, so choosing it shows that no device is current;
  // applyEmptyGridWatermark recognises this state by the text of the entry.
  mDeviceCombo->setCurrentIndex(mDeviceCombo->count() - 1);
  setStatusText(DoDidirIrazavEventsZ("$$$/DoDidirIrazav/NoDeviceSelectedStatusText=No Device has been Selected"));
  mCurrentDeviceName = selectText;
  mPreviousDeviceName = selectText;
  setClearGridState();
  applyEmptyGridWatermark();
}

//===-- Filters and the grid ----------------------------------------------------------===//

void DoDidirIrazav::setClearGridState() {
  mGrid->clearView();
  mGrid->clearSelection();
  mGrid->clearAlternateSelection();
  mGrid->EnableDisableVideoControls(false);
  mGetPhotoButton->setEnabled(false);
  mDownloadNowButton->setEnabled(false);
  mThumbSizeControls->setEnabled(false);
  // The records are cleared only when there is no worker, which could still be using them. With a
  // worker they stay in the model, and emptying mLoadedMedia below is what takes them out of the
  // dialog.
  if (auto* model = dynamic_cast<PtPreviewModel*>(previewModel()))
    if (!mWorker)
      model->clearAll();
  mLoadedMedia.clear();
  const std::pair<PtToolButton*, const char*> tips[] = {
      {mImageFilter, "$$$/DoDidirIrazav/NoValidImageFiles=No valid Image files"},
      {mVideoFilter, "$$$/DoDidirIrazav/NoValidVideoFiles=No valid Video files"},
      {mAudioFilter, "$$$/DoDidirIrazav/NoValidAudioFiles=No valid Audio files"},
      {mDuplicateFilter, "$$$/DoDidirIrazav/NoDuplicates=No Duplicates"}};
  // Buttons that are already disabled keep the tip they have. applyFilterToolTips in turn leaves
  // disabled buttons alone, so these texts stay until a listing enables the buttons again.
  for (const auto& [button, tip] : tips)
    if (button->isEnabled()) {
      button->setEnabled(false);
      button->setToolTip(DoDidirIrazavEventsZ(tip));
    }
  mImageCount.store(0);
  mVideoCount.store(0);
  mAudioCount.store(0);
  mDuplicateCount.store(0);
}

// Gives each enabled button a tip for what a click would do, hide when checked and show when not.
// The key is written in the platform's own form, so "Ctrl+M" appears with the Command sign on
// macOS; this only shows the shortcut and does not register it.
void DoDidirIrazav::applyFilterToolTips() {
  const struct {
    PtToolButton* button;
    const char* hide;
    const char* show;
    const char* keys;
  } rows[] = {{mImageFilter, "$$$/DoDidirIrazav/HideImages=Hide Images",
               "$$$/DoDidirIrazav/ShowImages=Show Images", "Ctrl+M"},
              {mVideoFilter, "$$$/DoDidirIrazav/HideVideos=Hide Videos",
               "$$$/DoDidirIrazav/ShowVideos=Show Videos", "Ctrl+E"},
              {mAudioFilter, "$$$/DoDidirIrazav/HideAudio=Hide Audio",
               "$$$/DoDidirIrazav/ShowAudio=Show Audio", "Ctrl+U"},
              {mDuplicateFilter, "$$$/DoDidirIrazav/HideDuplicates=Hide Duplicates",
               "$$$/DoDidirIrazav/ShowDuplicates=Show Duplicates", "Ctrl+D"}};
  for (const auto& r : rows)
    if (r.button->isEnabled())
      r.button->setToolTip(
          DoDidirIrazavEventsZ(r.button->isChecked() ? r.hide : r.show) + QStringLiteral(" - ") +
          QKeySequence(QString::fromLatin1(r.keys)).toString(QKeySequence::NativeText));
}

// Works out from the mask which files are shown, reloads the grid with them and then brings
// buttons, focus, dates and status into line. clearBanners drops the group banners, keepView
// leaves the old view up until the reload, and moveFocus puts the cursor where the user is likely
// to go on.
void DoDidirIrazav::applyFilterAndUpdateGrid(bool clearBanners, bool keepView, bool moveFocus) {
  applyFilterToolTips();
  // Tells work under way to stop. While the flag is set, handleEvent also ignores late date and
  // group events, which would belong to the arrangement being replaced.
  mCancelRequested.store(1);
  // In the custom-groups arrangement the grid shows the automatic groups'
  // list, in time order, under its groups.
  const bool grouped =
      mAutoGroupState == 1 && mAutoGroups && !mAutoGroups->mMediaIdList.empty();
  const PtModelMediaIdList source = grouped ? mAutoGroups->mMediaIdList : mLoadedMedia;
  PtModelMediaIdList filtered;
  std::vector<unsigned int> checkedPositions;
  for (unsigned int i = 0; i < source.size(); ++i) {
    PtPreviewMediaInfo* item = itemFor(source[i]);
    if (!item)
      continue;
    const int type = item->getMediaType();
    // Types 0, 1 and 2 map to bits 1, 2 and 4. Any other type maps to 0, which fails the test
    // below, so such a file is never shown.
    const int bit = type == 0 ? 1 : type == 1 ? 2 : type == 2 ? 4 : 0;
    // With mask 5, pictures and audio, a new picture is kept, a video is dropped, and so is a
    // duplicate picture because bit 8 is off. With mask 13 the duplicate picture is kept too.
    const bool keep = (mFilterMask & bit) && (!item->getIsDuplicate() || (mFilterMask & 8));
    item->setIsDisplayed(keep);
    if (keep) {
      filtered.push_back(source[i]);
      // The position is taken after the append and so counts from 1: the first file shown has
      // position 1. Hidden files keep their check mark in the record but get no position.
      if (item->getIsCheckedForImport())
        checkedPositions.push_back(filtered.size());
    }
    item->DecrRefCount();
  }
  if (!keepView)
    mGrid->clearView();
  if (!filtered.empty()) {
    // One group holding all files is the default. The automatic groups replace it only if their
    // running ends close exactly on the list: for 10 files the ends 4, 7, 10 are used, while 4, 7,
    // 9 would leave a file out and are dropped.
    mGroupSizes = {static_cast<unsigned int>(filtered.size())};
    if (grouped) {
      mGroupBoundaries = getGroupCountsforCurrentAutoGroupLevel();
      std::vector<unsigned int> ends = calculateCountsBasedOnMediaList(filtered);
      if (!ends.empty() && ends.back() == filtered.size())
        mGroupSizes = std::move(ends);
    }
    if (clearBanners)
      mGrid->clearBanners();
    // The grid must have the new list before the check marks are set, because the marks are
    // positions in that list and would otherwise land on other files.
    mGrid->reloadGrid(filtered, mGroupSizes, false);
    // The check marks are the records' flags, by position in the new list.
    if (PtSelection* marks = mGrid->alternateSelection())
      marks->clear();
    mGrid->setAlternateSelectionForMedia(checkedPositions);
    mGrid->updateDualCheckBoxSelection();
    if (grouped) {
      updateAutoGroupsDisplay(static_cast<int>(mGroupSizes.size()));
      updateAutoGroupNumberOfSubfolders(filtered);
    }
    mThumbSizeControls->setEnabled(true);
    mDownloadNowButton->setEnabled(true);
    mGetPhotoButton->setEnabled(true);
    if (moveFocus) {
      // The focus goes to the first field that applies: the download button in automatic mode,
      // then the subfolder name, the base name, the author, and at last the get button. Text is
      // selected first so that typing replaces it.
      if (mMode == eQuickViewerAutoDownload) {
        mDownloadNowButton->setFocus();
      } else if (mSubFolderPresetCombo->currentIndex() == 1) {
        mSubfolderEdit->selectAll();
        mSubfolderEdit->setFocus();
      } else if (mBaseNameEdit->isEnabled()) {
        mBaseNameEdit->selectAll();
        mBaseNameEdit->setFocus();
      } else if (mMetadataGroup->isOn() && mTemplateCombo->currentIndex() == 1 &&
                 mAuthorEdit->isEnabled() && mAuthorEdit->isVisible()) {
        mAuthorEdit->selectAll();
        mAuthorEdit->setFocus();
      } else if (mGetPhotoButton->isEnabled()) {
        mGetPhotoButton->setFocus();
      }
    }
    startOperation(eQuixOpLoadThumbnails);
  } else {
    // The view is cleared even if keepView was asked for, since nothing is left to show and the
    // watermark needs an empty grid.
    mGrid->clearView();
    if (grouped)
      mCustomGroupSubfolders = 0;
    applyEmptyGridWatermark();
    mThumbSizeControls->setEnabled(false);
    mGetPhotoButton->setEnabled(false);
  }
  // This has the last word on the download button: it depends on the loaded files and not on the
  // filtered ones, so the button stays enabled when the filters hide everything.
  mDownloadNowButton->setEnabled(!mLoadedMedia.empty());
  updateShotDateInfo();
  slotImportStatusChanged();
  if (mSubFolderPresetCombo->currentIndex() > 2)
    slotSubFolderPresetSelected(mSubFolderPresetCombo->currentIndex());
}

// Explains why the grid is empty, testing from the outside in: no device chosen, no usable media
// on the device, or media that the filters hide. In the last case there is no text if the filter
// buttons themselves are hidden.
void DoDidirIrazav::applyEmptyGridWatermark() {
  // Duplicates are not added, as they are already counted in their kinds: 12 pictures of which 5
  // are duplicates give 12.
  const unsigned int total = mImageCount.load() + mVideoCount.load() + mAudioCount.load();
  QString text;
  if (mDeviceCombo->currentText() == DoDidirIrazavEventsZ(kDoDidirIrazavEventsSelectADevice)) {
    text = DoDidirIrazavEventsZ("$$$/DoDidirIrazav/PleaseSelectDeviceWatermark=Please select a device to get media.");
  } else if (!mImageFilter->isEnabled() && !mAudioFilter->isEnabled() &&
             !mVideoFilter->isEnabled()) {
    const int state = mCurrentSource.sourceClass;
    text = state == 2 ? DoDidirIrazavEventsZ("$$$/DoDidirIrazav/NoMediaInSelectedFoldersWatermark=The selected "
                          "folder(s) does not "
                          "contain any supported media.")
           : (state == 3 || state == 8) ? DoDidirIrazavEventsZ("$$$/DoDidirIrazav/NoMediaSelectedWatermark=No media "
                                            "selected, or the device does not contain "
                                            "any supported media.")
                                        : DoDidirIrazavEventsZ("$$$/DoDidirIrazav/MediaNotFoundWatermark=This device "
                                            "does not contain any supported media.");
  } else if (!mFiltersWidget->isHidden()) {
    // If a kind that has files is switched on and the grid is still empty, the files of that kind
    // can only be hidden as duplicates, which decides between the two messages.
    const bool anyOn = (mImageFilter->isEnabled() && mImageFilter->isChecked()) ||
                       (mAudioFilter->isEnabled() && mAudioFilter->isChecked()) ||
                       (mVideoFilter->isEnabled() && mVideoFilter->isChecked());
    text = anyOn ? DoDidirIrazavEventsZ("$$$/DoDidirIrazav/FilteredMediaNotFoundWatermark=All files found for the "
                     "selected media type "
                     "are duplicates.\nTo view duplicate files, select \"Show Duplicates\" from "
                     "the toolbar.\n( The "
                     "device contains %1 valid media file(s) )")
                       .arg(total)
                 : DoDidirIrazavEventsZ("$$$/DoDidirIrazav/NoMediaTypesSelected=To view files on device, select the "
                     "desired \"Show\" "
                     "button from the toolbar.\n( The device contains %1 valid media file(s) )")
                       .arg(total);
    // With every kind switched off the custom groups hold nothing, so their box is disabled and
    // shows 0 instead of the count of the last arrangement.
    if (!anyOn && mAutoGroupState == 1) {
      mAutoGroupBox->setEnabled(false);
      mGroupCountField->setText(QStringLiteral("0"));
      mGroupCount = 0;
    }
  }
  mGrid->setWatermarkOnEmptyGridView(text);
  mGrid->redrawWatermark();
}

namespace {
// Flips the kind's bit in mode 2 with the button enabled; otherwise puts the
// button back.
bool FilterMayChange(int mode, PtToolButton* button, bool on) {
  if (mode == eQuickViewerAdvanced && button->isEnabled())
    return true;
  // The button has already changed when its signal arrives, so a refused click is turned back
  // here. Signals are blocked, or setChecked would call the toggle slot again from within itself.
  button->blockSignals(true);
  button->setChecked(!on);
  button->blockSignals(false);
  return false;
}
} // namespace

void DoDidirIrazav::slotToggleImageFilter(bool on) {
  if (!FilterMayChange(mMode, mImageFilter, on))
    return;
  // The XOR keeps the bit in step with the button, so mask 15 becomes 14 when pictures are
  // switched off. It has to come before the reload, which reads the mask.
  mFilterMask ^= 1;
  applyFilterAndUpdateGrid(true, false, false);
  // The duplicate filter needs at least one kind switched on and at least one duplicate; with no
  // kind on it could not change what is shown.
  mDuplicateFilter->setEnabled((mFilterMask & 7) && mDuplicateCount.load() >= 1);
}

void DoDidirIrazav::slotToggleVideoFilter(bool on) {
  if (!FilterMayChange(mMode, mVideoFilter, on))
    return;
  mFilterMask ^= 2;
  applyFilterAndUpdateGrid(true, false, false);
  mDuplicateFilter->setEnabled((mFilterMask & 7) && mDuplicateCount.load() >= 1);
}

void DoDidirIrazav::slotToggleAudioFilter(bool on) {
  if (!FilterMayChange(mMode, mAudioFilter, on))
    return;
  mFilterMask ^= 4;
  applyFilterAndUpdateGrid(true, false, false);
  mDuplicateFilter->setEnabled((mFilterMask & 7) && mDuplicateCount.load() >= 1);
}

// Unlike the three kind slots this one leaves the enabled state of its own button alone; disabling
// it here would stop the user from switching duplicates back.
void DoDidirIrazav::slotToggleDuplicateFilter(bool on) {
  if (!FilterMayChange(mMode, mDuplicateFilter, on))
    return;
  mFilterMask ^= 8;
  applyFilterAndUpdateGrid(true, false, false);
}

void DoDidirIrazav::setTargetDir(const QString&) {
  if (mCurrentDeviceName.isEmpty())
    return;
  const QString prefix = DoDidirIrazavEventsZ("$$$/DoDidirIrazav/AutoIngest/CopyTo=Copy To:");
  const QFontMetrics metrics(mDownloadAreaLabel->font());
  QString fitted;
  // The path is fitted into what the prefix leaves free: a label 300 pixels wide with a 60 pixel
  // prefix gives it 240. qMax keeps the width from turning negative when the label is narrower
  // than the prefix; the tool tip carries the full path.
  AppUtils::fitPath(
      mEffectiveTargetDir, fitted, metrics,
      QRect(0, 0, qMax(0, mDownloadAreaLabel->width() - metrics.horizontalAdvance(prefix)), 20));
  mDownloadAreaLabel->setText(prefix + fitted);
  mDownloadAreaLabel->setToolTip(mEffectiveTargetDir);
}

// PtImageThumbnailThread.cpp - the worker's start, its operation loop and the operations on sources and folders.
#include "fetchora/engine/PtImageThumbnailThread.h"

#include "fetchora/engine/PtDownloadDialogLink.h"
#include "fetchora/engine/PtPreviewModel.h"
#include "fetchora/engine/PtWorkerEvents.h"
#include "fetchora/ptplatform/public/includes/FileUtils.h"
#include "fetchora/shell/IPtController.h"
#include "fetchora/ptplatform/public/includes/PtPostEvent.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <mutex>
#include <vector>

namespace {

// The one live worker, for the static plug-in callbacks.
std::atomic<PtImageThumbnailThread*> gCurrentWorker{nullptr};

// Workers given up by their dialogs, waiting for their threads to end. The
// reaper lives on the GUI thread and deletes them there; it goes with the
// application object, which first waits for every worker left.
std::mutex gGivenUpLock;
// Guarded by gGivenUpLock, like the two below. Whoever takes a worker out of this list, reap or
// the exit routine, is the one that deletes it.
std::vector<PtImageThumbnailThread*> gGivenUp;
QObject* gReaper = nullptr;
// True while the exit routine waits for the workers left. No new reaper is made and no end event
// is posted in that time.
bool gClosing = false;

class PtWorkerEndedEvent : public QEvent {
public:
  explicit PtWorkerEndedEvent(PtImageThumbnailThread* worker)
      : QEvent(static_cast<QEvent::Type>(kType)), worker(worker)
  {
  }
  enum { kType = QEvent::User + 1959 };
  PtImageThumbnailThread* const worker;
};

class PtWorkerReaper : public QObject {
public:
  std::function<void(PtImageThumbnailThread*)> reap;

protected:
  void customEvent(QEvent* e) override
  {
    if (e->type() == static_cast<QEvent::Type>(PtWorkerEndedEvent::kType))
      reap(static_cast<PtWorkerEndedEvent*>(e)->worker);
  }
};

// True when there is a host window and either no host widget, or a host widget whose own window is
// that window. internalWinId is used because it reads the id without creating a native window, as
// winId would.
bool IsDetached(const PtDownloadDialogLink* d)
{
  if (!d || !d->mHostWindow)
    return false;
  return !d->mHostWidget ||
         reinterpret_cast<void*>(static_cast<quintptr>(d->mHostWidget->internalWinId())) == d->mHostWindow;
}

QString FromUcs(const uint16_t* s)
{
  return s ? QString::fromUtf16(reinterpret_cast<const char16_t*>(s)) : QString();
}

// Nulling the pointer makes a second call harmless: openSource may release items after a failed
// listing and again at its end. An exception from the plug-in's Release is swallowed, so the
// remaining clean-up still runs.
template <class I> void ReleaseAndClear(I*& p)
{
  if (p) {
    try {
      p->Release();
    } catch (...) {
    }
    p = nullptr;
  }
}

// A record a plug-in filled: still ours, texts ended within their arrays.
bool CheckedMediaItem(CPropMediaItem& r)
{
  if (!QuixHeaderIs<CPropMediaItem>(&r.hdr))
    return false;
  QuixTerminate(r.itemName);
  QuixTerminate(r.secondText);
  return true;
}

} // namespace

void* PtImageThumbnailThread::mThumbThreadHandle = nullptr;
QString PtImageThumbnailThread::mThumbFileName;
int PtImageThumbnailThread::mThumbMediaType = 0;
PtPixmap PtImageThumbnailThread::mThumbPixmap;
bool PtImageThumbnailThread::mThumbObtained = false;
long long PtImageThumbnailThread::mThumbDateTime = 0;
QString PtImageThumbnailThread::mPreservedFileName, PtImageThumbnailThread::mTitle, PtImageThumbnailThread::mUrgency,
    PtImageThumbnailThread::mHeadline, PtImageThumbnailThread::mCreator, PtImageThumbnailThread::mImageUniqueId,
    PtImageThumbnailThread::mWhiteBalance, PtImageThumbnailThread::mColorProfileName, PtImageThumbnailThread::mLens,
    PtImageThumbnailThread::mBrightnessValue, PtImageThumbnailThread::mExposureTimeRational;
float PtImageThumbnailThread::mResolution = 0, PtImageThumbnailThread::mFocalLenght = 0,
      PtImageThumbnailThread::mExposureBias = 0, PtImageThumbnailThread::mExposureTime = 0,
      PtImageThumbnailThread::mApertureValue = 0;
int PtImageThumbnailThread::mHeight = 0, PtImageThumbnailThread::mWidth = 0, PtImageThumbnailThread::mIsoSpeed = 0;
bool PtImageThumbnailThread::mIsVideoScrubbingEnabled = false, PtImageThumbnailThread::mIsVideoPlayPauseEnabled = false,
     PtImageThumbnailThread::mIsVideoSetAsPosterFrameEnabled = false;
long long PtImageThumbnailThread::mPosterFrameTime = 0;

PtImageThumbnailThread::PtImageThumbnailThread(PtDownloadDialogLink* dialog, IPtController* controller)
    : PtThread(IsDetached(dialog)), mDialog(dialog), mController(controller), mEnded(std::make_shared<PtMPEvent>()),
      mDialogReleased(std::make_shared<PtMPEvent>())
{
  mPreviewModel = new PtPreviewModel;
  if (!mController || !mController->addIPtModel(mPreviewModel, 1)) {
    // Without a controller (or with model 1 taken) the worker keeps it.
    if (mController)
      qDebug() << "Quix Thread: model 1 already registered";
  }
  gCurrentWorker.store(this);
}

PtImageThumbnailThread::~PtImageThumbnailThread()
{
  // Clears the global only if it still names this worker, so a worker that registered later stays
  // current. The exchange writes the found value into its first argument on failure, hence the
  // local variable.
  PtImageThumbnailThread* self = this;
  gCurrentWorker.compare_exchange_strong(self, nullptr);
  ReleaseAndClear(mSinkManager);
  if (!mLogFinished)
    mQuixClient.getLogWriter().Finish();
  ReleaseAndClear(mPostProcessing);
  ReleaseAndClear(mSinkStateInfo);
  ReleaseAndClear(mSinkUtilHandler);
  ReleaseAndClear(mSinkUICapabilities);
  ReleaseAndClear(mSinkAdvancedCapabilities);
  ReleaseAndClear(mSinkSource);
  dropPreviewModel();
}

void PtImageThumbnailThread::dropPreviewModel()
{
  if (!mPreviewModel)
    return;
  mPreviewModel->clearAll();
  // Model 1 of the controller goes with the controller's removal; a model
  // the controller does not hold is the worker's.
  if (mController && mController->getIPtModel(1) == mPreviewModel)
    mController->removeIPtModel(1);
  else
    delete mPreviewModel;
  mPreviewModel = nullptr;
}

//===-- Thread body ----------------------------------------------------------===//

int PtImageThumbnailThread::start()
{
  // threadEnds gets a reference to this local, not to the member. The worker may be deleted as
  // soon as the event is set, and the local keeps the event itself alive.
  const std::shared_ptr<PtMPEvent> ended = mEnded;
  PtDownloadDialogLink* d = mDialog;
  bool started = false;
  try {
    started = mQuixClient.init(mSink, d->mAppName, d->mSinkName, mSinkSource, mSinkStateInfo, mSinkUtilHandler,
                               mSinkUICapabilities, mSinkAdvancedCapabilities, mPostProcessing, mSinkManager,
                               d->mCapability1, d->mCapability2, d->mCapability4, d->mCapability8,
                               d->mCapability16, d->mSequenceNumbersOffered, d->mNameSeparator,
                               d->mDateSeparator, d->mNamingText);
    // The advanced capabilities' small-screen bit.
    uint32_t advancedFlags = 0;
    // Bit 0x40 is tested alone: flags of 0x41 set the capability, flags of 0x3F do not.
    if (started && mSinkAdvancedCapabilities && mSinkAdvancedCapabilities->GetFlags(&advancedFlags) == kQuixOk &&
        (advancedFlags & 0x40))
      d->mCapability64 = true;
    // A folder named at launch is offered to the managers that list folders.
    const QString launch = d->mLaunchDeviceId;
    // Only an absolute path to an existing directory counts as a launch folder, so other launch
    // ids pass by here. cleanPath turns "/media/card/" into "/media/card".
    if (started && QDir::isAbsolutePath(launch) && QFileInfo(launch).isDir())
      mQuixClient.addLaunchFolder(QDir::cleanPath(launch));
  } catch (...) {
    started = false;
  }
  // Set on success and on failure, and before the first post. post blocks until the dialog has
  // handled the event, which a GUI thread still waiting for this signal could not do.
  d->mWorkerReadyEvent.set(1);
  if (!started) {
    post(kPtEvPluginsFailed);
    threadEnds(ended);
    return 0;
  }
  post(kPtEvWorkerReady);

  for (;;) {
    // A non-zero result leaves the loop without running shutDown. threadEnds still follows, so
    // those waiting for the dialog's release or the thread's end are let go.
    if (mWakeUp.wait() != 0)
      break;
    const uint32_t code = mOperation.load();
    // Thumbnails begun by a listing are for the loading that follows it.
    if (code != eQuixOpLoadThumbnails)
      dropPrefetch();
    try {
      switch (code) {
      case eQuixOpListSources:
        listSources();
        break;
      case eQuixOpOpenSource:
        openSource();
        break;
      case eQuixOpLoadThumbnails:
        loadThumbnails();
        break;
      case eQuixOpAcquire:
        acquire();
        break;
      case eQuixOpApplyToSink:
        applyToSink();
        break;
      case eQuixOpShutdown:
        shutDown();
        break;
      case eQuixOpExpandSourceFolders:
      case eQuixOpExpandFolder:
        expandFolders(static_cast<int>(code));
        break;
      case eQuixOpLoadFolderMedia:
        loadFolderMedia();
        break;
      case eQuixOpResetFolderScope:
        // With the flag cleared, the next loadFolderMedia passes true as the last argument of
        // getTopLevelMediaAtSource.
        if (mDialog)
          mDialog->mTopLevelMediaOnly = false;
        post(kPtEvLoadFolderMedia);
        break;
      case eQuixOpVerifyDevice:
        verifyDevice();
        break;
      case eQuixOpClose:
        post(kPtEvCloseDialog);
        break;
      case eQuixOpDeviceSelected:
        post(kPtEvRecheckDevice);
        mQuixClient.ClearLoggingInterfaces();
        break;
      default:
        break;
      }
    } catch (...) {
      // A failing operation does not end the thread: the loop goes on to the next wake-up. Events
      // the operation had not yet posted are not made up for.
      qDebug() << "Quix Thread: operation" << code << "ended by an exception";
    }
    // Tested after the catch, so the thread ends even when shutDown threw.
    if (code == eQuixOpShutdown)
      break;
    qDebug("Quix Thread: ----- End of Operation ----");
  }
  threadEnds(ended);
  return 0;
}

void PtImageThumbnailThread::threadEnds(const std::shared_ptr<PtMPEvent>& ended)
{
  const std::shared_ptr<PtMPEvent> released = mDialogReleased;
  // Covers the ends that did not pass through shutDown, such as plug-ins that failed to start.
  // Otherwise waitUntilDialogReleased would block.
  released->set(1);
  // This lock orders the thread's end against giveUp. If giveUp came first, mGivenUp is set and
  // the reaper is told; if the end came first, giveUp sees mThreadEnded and deletes the worker
  // itself.
  std::lock_guard<std::mutex> guard(gGivenUpLock);
  mThreadEnded = true;
  // After this the worker may be deleted at any time: only the locals and
  // the reaper are used.
  ended->set(1);
  if (mGivenUp && !gClosing && gReaper)
    PtPostEvent(gReaper, new PtWorkerEndedEvent(this));
}

void PtImageThumbnailThread::waitUntilDialogReleased()
{
  const std::shared_ptr<PtMPEvent> released = mDialogReleased;
  released->wait();
  released->set(1); // later waits return at once
}

void PtImageThumbnailThread::reap(PtImageThumbnailThread* worker)
{
  {
    // The pointer is only compared until it is found in the list. A worker that is missing was
    // already taken by the exit routine and must not be touched.
    std::lock_guard<std::mutex> guard(gGivenUpLock);
    const auto it = std::find(gGivenUp.begin(), gGivenUp.end(), worker);
    if (it == gGivenUp.end())
      return;
    gGivenUp.erase(it);
  }
  // threadEnds sets mEnded before it posts the event that leads here, so this wait does not hold
  // up the GUI thread.
  worker->waitUntilEnded();
  delete worker;
}

// Takes over the worker; the caller must not use the pointer afterwards. The worker is deleted
// before the return or later, by the reaper or at application exit.
void PtImageThumbnailThread::giveUp(PtImageThumbnailThread* worker)
{
  if (!worker)
    return;
  bool ended = false;
  {
    std::lock_guard<std::mutex> guard(gGivenUpLock);
    // Made at the first call that finds none. The exit routine resets gReaper, so a later
    // application object gets a new reaper together with its own exit routine.
    if (!gReaper && !gClosing && QCoreApplication::instance()) {
      auto* reaper = new PtWorkerReaper;
      reaper->reap = &PtImageThumbnailThread::reap;
      gReaper = reaper;
      // Before the application object goes: wait for every worker left and
      // delete it, so none outlives the application or loses its log.
      qAddPostRoutine([] {
        std::vector<PtImageThumbnailThread*> left;
        {
          std::lock_guard<std::mutex> guard(gGivenUpLock);
          gClosing = true;
          delete gReaper;
          gReaper = nullptr;
          left.swap(gGivenUp);
        }
        // Waits without gGivenUpLock: threadEnds needs that lock before it can set mEnded, so
        // waiting under it would deadlock.
        for (PtImageThumbnailThread* w : left) {
          w->waitUntilEnded();
          delete w;
        }
        std::lock_guard<std::mutex> guard(gGivenUpLock);
        // Lets giveUp create a reaper again if another application object is made.
        gClosing = false;
      });
    }
    worker->mGivenUp = true;
    // Without a reaper nobody could be told of the end, so the worker counts as ended and the code
    // below blocks until its thread is over. With one, a running worker goes into the list and the
    // call returns at once.
    ended = worker->mThreadEnded || !gReaper;
    if (!ended)
      gGivenUp.push_back(worker);
  }
  if (ended) {
    // Already over (or no application to reap on): delete it here.
    worker->waitUntilEnded();
    delete worker;
  }
}

int PtImageThumbnailThread::givenUpCount()
{
  std::lock_guard<std::mutex> guard(gGivenUpLock);
  return static_cast<int>(gGivenUp.size());
}

void PtImageThumbnailThread::startOperation(eQuixOperation code)
{
  // The code is stored before the wake-up, so the woken worker reads the new one. There is one
  // slot and no queue: a second call made before the worker has read the first code replaces it.
  mOperation.store(static_cast<uint32_t>(code));
  mWakeUp.set(1);
}

void PtImageThumbnailThread::postEvent(QEvent* event)
{
  // Takes ownership of the event in every case. Without a dialog, as after applyToSink, the event
  // is deleted.
  PtDownloadDialogLink* d = mDialog;
  if (!d) {
    delete event;
    return;
  }
  // Waits only if the event was really posted, since nobody would signal for a deleted one. On
  // return the dialog has handled the event or its link is closed. Callers must not be on the
  // dialog's own thread, which has to run the handler meanwhile.
  if (d->post(event))
    d->mEventHandledEvent.wait();
}

void PtImageThumbnailThread::post(int type)
{
  postEvent(new QCustomEvent(type));
}

void PtImageThumbnailThread::waitUntilEnded()
{
  const std::shared_ptr<PtMPEvent> ended = mEnded;
  ended->wait();
  ended->set(1); // later waits return at once
}

// Copies the chosen source into out, or returns false and leaves out untouched. With two sources,
// indexes 0 and 1 are valid, while -1 and 2 give false.
bool PtImageThumbnailThread::currentSource(PtQuixSource& out) const
{
  if (!mDialog)
    return false;
  const int index = mDialog->mCurrentSourceIndex;
  if (index < 0 || static_cast<std::size_t>(index) >= mDialog->mSources.size())
    return false;
  out = mDialog->mSources[static_cast<std::size_t>(index)];
  return true;
}

bool PtImageThumbnailThread::cancelled() const
{
  // A missing dialog counts as cancelled, so loops that test this also stop once applyToSink has
  // let the dialog go.
  return !mDialog || mDialog->mCancelRequested.load() != 0;
}

//===-- Operations -----------------------------------------------------------===//

void PtImageThumbnailThread::listSources()
{
  if (!mDialog)
    return;
  std::vector<PtQuixSource> sources;
  mQuixClient.getConnectedCameraList(sources, mDialog->mDriveLetterDevice ? mDialog->mLaunchDeviceId : QString());
  postEvent(new PtUpdateSourcesEvent(sources));
}

void PtImageThumbnailThread::openSource()
{
  PtDownloadDialogLink* d = mDialog;
  if (!d)
    return;
  // Cleared first: a flag left from an earlier cancelled or failed listing would make cancelled()
  // true and skip the listing and loading below.
  d->mCancelRequested.store(0);
  d->mSourceShowsOwnUI.store(0);
  PtQuixSource source;
  if (!currentSource(source))
    return;
  post(kPtEvShowConnectingNote);

  // 3. Is the device there? A drive letter given at launch gets a second try.
  bool present = mQuixClient.checkDeviceExists(source);
  if (!present && d->mDriveLetterDevice) {
    present = mQuixClient.checkDeviceExists(source);
    // Dropped after one use, so the second try is made once. listSources also stops passing the
    // launch device id from then on.
    d->mDriveLetterDevice = false;
  }
  if (!present) {
    QString name = source.name();
    postEvent(new PtDeviceNotConnectedEvent(name, false));
    post(kPtEvControlsEnabled);
    post(kPtEvHideNote);
    return;
  }
  d->mDriveLetterDevice = false;

  // 4. A mobile device starts from its folders.
  if (source.source.sourceType == kSourceMobile) {
    // Nothing is listed here. The folders come through expandFolders and the media through
    // loadFolderMedia, so the steps below are skipped.
    post(kPtEvMobileSource);
    post(kPtEvHideNote);
    return;
  }

  // 5, 6.
  post(kPtEvHideConnectingNote);
  QString folder = d->mTempImportFolder;
  IEnumMediaItem* items = nullptr;
  uint32_t count = 0;
  int32_t last = kQuixOk;
  bool haveItems = false;
  void* window = d->mHostWindow;
  // Lets the source show its own window to pick the items. A failure sets the cancel flag, which
  // skips the loading in step 7, while the code kept in last still selects the report in step 8.
  auto viaSourceWindow = [&]() {
    last = mQuixClient.showUI(source, &items, window);
    if (last == kQuixOk) {
      d->mItemThumbnail.store(0);
      d->mSourceShowsOwnUI.store(1);
      haveItems = true;
    } else {
      d->mCancelRequested.store(1);
    }
  };
  if (source.source.sourceType == kSourceOwnWindow) {
    if (!cancelled()) {
      viaSourceWindow();
      // Closing the window of a source that has only its own window returns here with its own
      // event. A cancel in the fallback window further down ends as kPtEvImportCancelled in step 8
      // instead.
      if (!haveItems && last == kQuixErrCancelled) {
        ReleaseAndClear(items);
        post(kPtEvControlsEnabled);
        post(kPtEvSourceWindowCancelled);
        post(kPtEvHideNote);
        return;
      }
    }
  } else if (!cancelled()) {
    last = mQuixClient.getAllMediaAtSource(source, &items, count);
    if (last == kQuixOk) {
      haveItems = true;
    } else {
      // The failed listing may have left an enumerator. It is released before showUI receives the
      // address of the same pointer, or its reference would be lost.
      ReleaseAndClear(items);
      viaSourceWindow();
    }
  }

  // 7. Load.
  post(kPtEvControlsEnabled);
  if (!cancelled() && haveItems && items) {
    post(kPtEvLoadingBegins);
    items->Reset();
    // loadMedia gets the folder with a separator at its end: "/tmp/in" becomes "/tmp/in/", and
    // "/tmp/in/" stays as it is.
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
      folder += QDir::separator();
    folder = QDir::toNativeSeparators(folder);
    d->mItemThumbnail.store(count != 0 ? 1 : 0);
    last = loadMedia(items, folder);
    if (!(cancelled() && d->mMode == eQuickViewerAutoDownload))
      post(kPtEvLoadingEnded);
  }

  // 8. Report.
  post(kPtEvHideNote);
  ReleaseAndClear(items);
  switch (last) {
  case kQuixOk:
  // kQuixEnumEnd is the normal end of an enumeration and counts as success. After a cancel the
  // grid is not checked, since it may be empty just because loading stopped.
  case kQuixEnumEnd:
    if (!cancelled())
      post(kPtEvCheckEmptyGrid);
    break;
  case kQuixErrDiskFull:
    post(kPtEvLowDiskSpace);
    break;
  case kQuixErrCancelled:
    post(kPtEvImportCancelled);
    break;
  case kQuixErrTrayEmpty:
    post(kPtEvTrayEmpty);
    break;
  case kQuixErrPaperJam:
    post(kPtEvPaperJam);
    break;
  case kQuixErrInvalidFile:
    post(kPtEvInvalidFile);
    break;
  case kQuixErrFileTooLarge:
    post(kPtEvFileTooLarge);
    break;
  default: {
    QString name = source.name();
    postEvent(new PtDeviceNotConnectedEvent(name, true));
    break;
  }
  }
}

void PtImageThumbnailThread::acquire()
{
  // post waits for the handler, so the dialog is done with this event before the first file is
  // copied.
  post(kPtEvAcquireBegins);
  acquireMediaCheckedForImport();
  post(kPtEvAcquireEnded);
}

void PtImageThumbnailThread::applyToSink()
{
  PtDownloadDialogLink* d = mDialog;
  if (!d)
    return;
  if (!d->mDeviceReadFailed.load() && !d->mStopImport.load()) {
    PtQuixSource source;
    currentSource(source);
    // The list and the window handle are taken before kPtEvHideAndAccept, so the hand-over does
    // not depend on what the dialog does while it handles that event.
    const PtModelMediaIdList list = d->mCheckedMedia;
    const bool hostWindow = d->mHostWindow || (d->mHostWidget && d->mHostWidgetHasWindow);
    void* handle = d->mHostWindow;
    if (!handle && d->mHostWidget && d->mHostWidgetHasWindow)
      handle = reinterpret_cast<void*>(static_cast<quintptr>(d->mHostWidget->internalWinId()));
    // With a host window the dialog is hidden before the sink is called; without one, after the
    // sink has returned. The order holds because post returns only when the event is handled or
    // the link is closed.
    if (hostWindow)
      post(kPtEvHideAndAccept);
    applyImportToSink(source, list, handle, static_cast<int64_t>(d->mCopyIndex.load()));
    if (!hostWindow)
      post(kPtEvHideAndAccept);
  } else {
    PtQuixSource source;
    currentSource(source);
    // After a failed or stopped copy the sink is not called: the files that did arrive are only
    // logged, and the dialog is closed.
    logLandedFiles(source, d->mCheckedMedia);
    post(kPtEvCloseDialog);
  }
  // From here the worker works without the dialog: later events are deleted and cancelled() is
  // true. shutDown can still run, since it does not use mDialog.
  mDialog = nullptr;
}

void PtImageThumbnailThread::shutDown()
{
  // The pointer is nulled as well, so the destructor does not release it a second time.
  ReleaseAndClear(mSinkStateInfo);
  mQuixClient.uninit();
  // The preview model goes on the GUI thread (dropPreviewModel), where the
  // controller lives.
  mWakeUp.close();
  // The plug-ins are released: nothing of the dialog is touched from here.
  mDialogReleased->set(1);
}

void PtImageThumbnailThread::expandFolders(int code)
{
  PtDownloadDialogLink* d = mDialog;
  if (!d)
    return;
  IPtMobileFolder* item = d->mFolderToExpand;
  d->mCancelRequested.store(0);
  if (!item)
    return;
  PtQuixSource source;
  const bool haveSource = currentSource(source);

  IEnumMediaItem* folders = nullptr;
  if (code == eQuixOpExpandSourceFolders) {
    // A code that does not fit the item, here and in the branch below, ends the operation without
    // an event and without a failure.
    if (!item->isSourceItem() || !haveSource)
      return;
    // The cancel flag doubles as the failure mark: it keeps the loop from running and leads to the
    // device report after it.
    if (!mQuixClient.getFoldersAtSource(source, &folders, false))
      d->mCancelRequested.store(1);
  } else {
    if (item->isSourceItem())
      return;
    IMediaItem* media = item->mediaItem();
    if (!media || media->EnumMediaItems(kEnumFolders, &folders, true) != kQuixOk)
      d->mCancelRequested.store(1);
  }

  auto* event = new PtAddFoldersEvent(item);
  int32_t next = kQuixOk;
  while (folders && !cancelled()) {
    // A fresh zeroed record for each item, so a field the plug-in leaves unset does not keep the
    // previous folder's value.
    CPropMediaItem r{};
    QuixSetHeader(r);
    next = folders->Next(&r.hdr);
    if (next != kQuixOk)
      break;
    if (!CheckedMediaItem(r)) {
      // One bad record fails the whole listing, including the folders already added.
      next = kQuixErrInvalidArg;
      break;
    }
    event->add(r);
  }
  ReleaseAndClear(folders);
  if (cancelled() || (next != kQuixOk && next != kQuixEnumEnd)) {
    // A partial list is not sent. The event will not reach the dialog, so the references it
    // collected are given back before it is deleted.
    event->releaseAll();
    delete event;
    if (haveSource) {
      QString name = source.name();
      postEvent(new PtDeviceNotConnectedEvent(name, false));
      post(kPtEvCloseFolderChooser);
    }
    return;
  }
  postEvent(event);
}

void PtImageThumbnailThread::loadFolderMedia()
{
  PtDownloadDialogLink* d = mDialog;
  if (!d)
    return;
  d->mCancelRequested.store(0);
  PtQuixSource source;
  if (!currentSource(source))
    return;
  // The folders the user chose, with references of our own; without a
  // choice, the source's top-level media.
  std::vector<std::pair<CPropMediaItem, bool>> chosen;
  bool topChosen = false;
  const bool byFolders = d->chosenFolders(chosen, topChosen);
  // chosenFolders gave one reference for each media item, so both ways out below must run this. An
  // exception from one Release does not keep the others from being released.
  const auto releaseChosen = [&chosen] {
    for (auto& [f, listed] : chosen)
      if (f.mediaItem) {
        try {
          f.mediaItem->Release();
        } catch (...) {
        }
      }
    chosen.clear();
  };
  QString folder = d->mTempImportFolder;
  post(kPtEvLoadingBegins);
  if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
    folder += QDir::separator();
  folder = QDir::toNativeSeparators(folder);

  d->mItemThumbnail.store(0);
  int32_t last = kQuixOk;
  // The top folder and chosen folders can come together: the top-level media are loaded first,
  // then each folder in turn.
  if (!byFolders || topChosen) {
    IEnumMediaItem* items = nullptr;
    if (!mQuixClient.getTopLevelMediaAtSource(source, &items, !d->mTopLevelMediaOnly) || !items) {
      ReleaseAndClear(items);
      releaseChosen();
      d->mCancelRequested.store(1);
      QString name = source.name();
      postEvent(new PtDeviceNotConnectedEvent(name, false));
      return;
    }
    items->Reset();
    last = loadMedia(items, folder);
    ReleaseAndClear(items);
  }
  // A folder whose sub-folders were listed gives its own files only (its
  // sub-folders were chosen or left one by one); one never opened gives
  // every file below it.
  for (auto& [chosenFolder, listed] : chosen) {
    // The first failure or a cancel ends the loop, and last keeps the code for the report below.
    if ((last != kQuixOk && last != kQuixEnumEnd) || cancelled())
      break;
    IMediaItem* media = chosenFolder.mediaItem;
    if (!media)
      continue;
    IEnumMediaItem* items = nullptr;
    int32_t result = kQuixErrFail;
    try {
      // If A was opened and both A and its sub-folder B are chosen, A gives its own files and B's
      // come from B's entry. With kEnumAllMedia for A, the files of B would be listed twice.
      result = media->EnumMediaItems(listed ? kEnumTopLevelMedia : kEnumAllMedia, &items, listed);
    } catch (...) {
      result = kQuixErrFail;
    }
    if (result != kQuixOk || !items) {
      ReleaseAndClear(items);
      // Success without an enumerator becomes kQuixErrFail, or the report below would take the
      // folder as loaded.
      last = result == kQuixOk ? kQuixErrFail : result;
      break;
    }
    items->Reset();
    last = loadMedia(items, folder);
    ReleaseAndClear(items);
  }
  releaseChosen();
  post(kPtEvLoadingEnded);
  if (last == kQuixErrDiskFull) {
    // Set before the event, so the dialog already finds the flag while it handles the close.
    d->mLowDiskSpace.store(1);
    post(kPtEvCloseDialog);
  } else if (last != kQuixOk && last != kQuixEnumEnd) {
    QString name = source.name();
    postEvent(new PtDeviceNotConnectedEvent(name, true));
  } else if (!cancelled()) {
    post(kPtEvCheckEmptyGrid);
  }
}

void PtImageThumbnailThread::verifyDevice()
{
  PtDownloadDialogLink* d = mDialog;
  if (!d)
    return;
  PtQuixSource source;
  const bool haveSource = currentSource(source);
  // Other sources, and the case without a current source, are not asked and go straight to
  // kPtEvStartGetPhoto.
  if (haveSource && (d->mItemThumbnail.load() || source.source.sourceType == kSourceVolume)) {
    if (!mQuixClient.checkDeviceExists(source)) {
      QString name = source.name();
      postEvent(new PtDeviceNotConnectedEvent(name, false));
      return;
    }
  }
  post(kPtEvStartGetPhoto);
}

//===-- Plug-in callbacks ----------------------------------------------------===//

bool PtImageThumbnailThread::QueryInterface(int32_t id, void** out)
{
  if (!out)
    return false;
  if (id == kIdDisplayMsgHandler2)
    *out = static_cast<IDisplayMsgHandler2*>(this);
  else if (id == kIdTagSupport)
    *out = static_cast<ITagSupport*>(this);
  else {
    *out = nullptr;
    // An unknown id gives a null pointer and adds no reference, so there is nothing to release.
    return false;
  }
  // The reference belongs to the caller, who has to release it.
  AddRef();
  return true;
}

int32_t PtImageThumbnailThread::DisplayMessageBox(const uint16_t* caption, const uint16_t* message, int32_t& style,
                                                  void* parentWindow, const uint16_t*)
{
  if (!mDialog)
    return 0;
  PtDownloadDialogLink::MessageInfo info;
  info.caption = FromUcs(caption);
  info.message = FromUcs(message);
  info.style = style;
  info.parentWindow = parentWindow;
  mDialog->setAppManagerMsgInfo(info);
  post(kPtEvMessageBox);
  return 0;
}

int32_t PtImageThumbnailThread::DisplayConfirmationBox(const uint16_t* caption, const uint16_t* message,
                                                       int32_t& style, int* answer, void* parentWindow,
                                                       const uint16_t* checkText, bool* checked)
{
  if (!mDialog)
    return 0;
  PtDownloadDialogLink::MessageInfo info;
  info.caption = FromUcs(caption);
  info.message = FromUcs(message);
  info.style = style;
  // answer and checked point into the plug-in's own variables, where the dialog's handler can
  // write the result. They are good only during this call, which post keeps open until the handler
  // is done; the stored info must not be used through them later.
  info.answer = answer;
  info.parentWindow = parentWindow;
  info.checkText = FromUcs(checkText);
  info.checked = checked;
  mDialog->setAppManagerMsgInfo(info);
  post(kPtEvConfirmationBox);
  return 0;
}

int32_t PtImageThumbnailThread::acquireCallback(int32_t&)
{
  // Static, so it carries no object and finds its worker through gCurrentWorker. It gives 0
  // without a worker, after a cancel or once the dialog is gone, else 1.
  PtImageThumbnailThread* worker = gCurrentWorker.load();
  if (!worker || worker->cancelled())
    return 0;
  return 1;
}

int32_t PtImageThumbnailThread::progressUpdateCallback(int32_t& progress)
{
  PtImageThumbnailThread* worker = gCurrentWorker.load();
  // Each progress event holds the worker until the dialog has handled it, so none is sent while no
  // file progress is shown.
  if (!worker || !worker->mDialog || !worker->mDialog->mFileProgressShown.load())
    return 0;
  worker->postEvent(new PtAcquireFileProgressEvent(progress));
  return 1;
}

//===-- Helpers --------------------------------------------------------------===//

void PtImageThumbnailThread::cleanUp()
{
  // These values are static and outlive one file, so a file without a title or lens would
  // otherwise show those of the file before it. The thumbnail's name, type and picture, the video
  // flags and the poster frame time are not reset here.
  for (QString* s : {&mPreservedFileName, &mExposureTimeRational, &mBrightnessValue, &mLens, &mTitle, &mUrgency,
                     &mHeadline, &mCreator, &mImageUniqueId, &mWhiteBalance, &mColorProfileName})
    s->clear();
  mResolution = 0;
  mHeight = 0;
  mWidth = 0;
  mFocalLenght = 0;
  mIsoSpeed = 0;
  mExposureBias = 0;
  mExposureTime = 0;
  mApertureValue = 0;
  mThumbDateTime = 0;
}

bool PtImageThumbnailThread::CleanDirectory(const QString& path)
{
  if (QFileInfo(path).isDir()) {
    FileUtils::removeDir(path);
    // Removes the directory itself if removeDir left it empty; if it is already gone, the call
    // fails without effect. The function returns true whatever happened, so the result does not
    // tell whether anything was deleted.
    std::remove(QFile::encodeName(path).constData());
  }
  return true;
}

void PtImageThumbnailThread::removeRootDirFromFilePath(QString& path)
{
  if (path.isEmpty())
    return;
  path = QDir::fromNativeSeparators(path);
  // fromNativeSeparators converts backslashes only on Windows, so paths with backslashes are
  // converted here on other systems.
  path.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const qsizetype slash = path.indexOf(QLatin1Char('/'));
  // Cuts through the first slash: "C:\Photos\a:b.jpg" ends as "Photos/a_b.jpg", and "/media/x.jpg"
  // as "media/x.jpg". A relative "DCIM/x.jpg" loses its first folder, and a name without a slash
  // keeps its full length.
  if (slash >= 0)
    path.remove(0, slash + 1);
  path.replace(QLatin1Char(':'), QLatin1Char('_'));
}

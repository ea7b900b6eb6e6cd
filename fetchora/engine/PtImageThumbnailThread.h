// PtImageThumbnailThread.h - the download dialog's one worker thread: every device operation runs here.
#ifndef FETCHORA_ENGINE_PTIMAGETHUMBNAILTHREAD_H
#define FETCHORA_ENGINE_PTIMAGETHUMBNAILTHREAD_H

#include "fetchora/engine/CQuixClient.h"
#include "fetchora/engine/PtMPEvent.h"
#include "fetchora/engine/PtQuixSource.h"
#include "fetchora/engine/QuixInterfaces.h"
#include "fetchora/engine/PtThumbnailTask.h"
#include "fetchora/ptplatform/gui/PtPixmap.h"
#include "fetchora/ptplatform/public/includes/PtThread.h"
#include "fetchora/shellbase/PtShellTypes.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>

class IPtController;
class PtDownloadDialogLink;
class PtPreviewModel;
class PtModelMediaIdList;
class PtPixmaps;
class PtPreviewMediaInfo;
struct PtPictureMetadata;
struct PtThumbnailResult;
class QEvent;

// Operation codes the dialog sends with startOperation. 13 does nothing.
enum eQuixOperation {
  eQuixOpListSources = 1,
  eQuixOpOpenSource = 2,
  eQuixOpLoadThumbnails = 3,
  eQuixOpAcquire = 4,
  eQuixOpApplyToSink = 5,
  eQuixOpShutdown = 6,
  eQuixOpExpandSourceFolders = 7,
  eQuixOpExpandFolder = 8,
  eQuixOpLoadFolderMedia = 9,
  eQuixOpResetFolderScope = 10,
  eQuixOpVerifyDevice = 11,
  eQuixOpClose = 12,
  eQuixOpDeviceSelected = 14,
};

// The worker that reaches devices through the Quix client, one operation at
// a time. The dialog asks with startOperation (a code not yet picked up is
// replaced by the next) and hears back only through events posted to it;
// after each post the worker waits until the dialog has handled the event,
// so it never runs ahead of what the dialog shows. Plug-ins call back on this
// thread through the message faces and the static callbacks.
//
// The dialog owns the worker: it sends eQuixOpShutdown and closes its link,
// then joins the thread and deletes the worker. A detached worker (the
// owner's window outlives the dialog) is not joined: the dialog waits only
// until the worker has let it go (waitUntilDialogReleased), takes the
// preview model down itself and gives the worker up (giveUp), which deletes
// it on the GUI thread once its thread has ended. The plug-ins' AddRef and
// Release count references but never delete it.
class PtImageThumbnailThread : public PtThread, public IDisplayMsgHandler2, public ITagSupport {
public:
  // On the GUI thread: registers a new preview model as model 1.
  PtImageThumbnailThread(PtDownloadDialogLink* dialog, IPtController* controller);
  ~PtImageThumbnailThread() override;

  // The thread body.
  int start() override;

  //===-- IDisplayMsgHandler2 -----------------------------------------------===//

  // Both return 0 once the dialog has shown the box (kPtEvMessageBox,
  // kPtEvConfirmationBox); the answers are then in place. The extra text is
  // ignored.
  int32_t DisplayMessageBox(const uint16_t* caption, const uint16_t* message, int32_t& style, void* parentWindow,
                            const uint16_t* extra) override;
  int32_t DisplayConfirmationBox(const uint16_t* caption, const uint16_t* message, int32_t& style, int* answer,
                                 void* parentWindow, const uint16_t* checkText, bool* checked) override;

  //===-- ITagSupport ---------------------------------------------------------===//

  int32_t getNewOrExistingTag(ICollection* collection, CPropTagInfo* tag) override;
  int32_t getUserCreations(CPropTagInfo* out, int count) override;

  //===-- IFxBase -------------------------------------------------------------===//

  // 38 the message face, 83 the album face; others null and false.
  bool QueryInterface(int32_t id, void** out) override;
  int32_t AddRef() override { return mRefCount.fetch_add(1) + 1; }
  int32_t Release() override { return mRefCount.fetch_sub(1) - 1; }

  //===-- Operations ----------------------------------------------------------===//

  // GUI thread: stores the code and wakes the worker.
  void startOperation(eQuixOperation code);
  // Worker thread: posts the event to the dialog and waits until the dialog
  // has handled it (or has gone away). Takes the event.
  void postEvent(QEvent* event);
  // Waits until start() has returned; for a detached worker.
  void waitUntilEnded();
  // Waits until the worker touches nothing of the dialog any more: it has
  // taken up eQuixOpShutdown and released the plug-ins (which hold the
  // dialog's handlers), or its thread has ended.
  void waitUntilDialogReleased();
  // GUI thread, once the worker let the dialog go (or never began): empties
  // the preview model and takes it from the controller. The destructor
  // does it too.
  void dropPreviewModel();
  // GUI thread: hands over a detached worker that has let its dialog go.
  // It is deleted on the GUI thread once its thread has ended, or when the
  // application object goes (after waiting for that end), so the log is
  // finished and nothing outlives the application.
  static void giveUp(PtImageThumbnailThread* worker);
  // Workers given up and not yet deleted.
  static int givenUpCount();

  // Empties the cached metadata of the last final thumbnail.
  static void cleanUp();
  // Copies the cached metadata into item (when not yet done), then empties
  // the cache; with null it only empties it.
  static void updateMetadataOfPreviewInfo(PtPreviewMediaInfo* item);
  // Reads the picture's metadata at path into the cache and gives it to the
  // item (updateMetadataOfPreviewInfo); an unreadable file gives nothing.
  static void readMetadataOf(PtPreviewMediaInfo* item, const QString& path);
  // Gives metadata read beforehand to the item as readMetadataOf does.
  static void applyMetadataOf(PtPreviewMediaInfo* item, const PtPictureMetadata& metadata);
  // The first run of digits of the item's file name becomes its image
  // unique id when longer than the id it holds.
  static void updateUniqueIdFromName(PtPreviewMediaInfo* item);
  // Removes the folder tree when it exists; true.
  static bool CleanDirectory(const QString& path);
  // Drops the first path component and turns ':' into '_'.
  static void removeRootDirFromFilePath(QString& path);

  // Plug-in callbacks of a media item's Download, on the worker thread.
  // 1 to go on; 0 without a worker or once the dialog asked to stop loading.
  static int32_t acquireCallback(int32_t& percent);
  // 1 when the file's progress reached the dialog's progress dialog.
  static int32_t progressUpdateCallback(int32_t& progress);

  CQuixClient& quixClient() { return mQuixClient; }
  PtPreviewModel* previewModel() const { return mPreviewModel; }
  const PtQuixSource& sinkRecord() const { return mSink; }
  // The sink's interfaces, held by the worker until it ends; null when the
  // sink offers none. The dialog calls them on the GUI thread while the
  // worker waits for an operation.
  ISinkUtilHandler* sinkUtilHandler() const { return mSinkUtilHandler; }
  ISinkStateInfo* sinkStateInfo() const { return mSinkStateInfo; }
  ISinkManager* sinkManager() const { return mSinkManager; }
  ISinkUICapabilities* sinkUICapabilities() const { return mSinkUICapabilities; }
  ISinkAdvancedCapabilities* sinkAdvancedCapabilities() const { return mSinkAdvancedCapabilities; }

  //===-- The last final thumbnail and its metadata ---------------------------===//

  static void* mThumbThreadHandle;
  static QString mThumbFileName;
  static int mThumbMediaType;
  static PtPixmap mThumbPixmap;
  static bool mThumbObtained;
  static long long mThumbDateTime;
  static QString mPreservedFileName, mTitle, mUrgency, mHeadline, mCreator, mImageUniqueId, mWhiteBalance,
      mColorProfileName, mLens, mBrightnessValue, mExposureTimeRational;
  static float mResolution, mFocalLenght, mExposureBias, mExposureTime, mApertureValue;
  static int mHeight, mWidth, mIsoSpeed;
  static bool mIsVideoScrubbingEnabled, mIsVideoPlayPauseEnabled, mIsVideoSetAsPosterFrameEnabled;
  static long long mPosterFrameTime;

private:
  // The current source, or false when the index is out of range.
  bool currentSource(PtQuixSource& out) const;
  bool cancelled() const;
  void post(int type);

  void listSources();
  void openSource();
  void loadThumbnails();
  void acquire();
  void applyToSink();
  void shutDown();
  void expandFolders(int code);
  void loadFolderMedia();
  void verifyDevice();

  // The media of a source into the preview model, with placeholders.
  int32_t loadMedia(IEnumMediaItem* items, const QString& folder);
  PtPixmap loadDefaultThumbnail(const QString& path, ModelMediaType& type, eMediaItemType itemType, bool& obtained);
  bool runThumbnailTask(PtPreviewMediaInfo* item, const QString& path, bool video);
  // A file of a mounted volume whose path is not valid UTF-8 is reached only
  // through its source, by its own bytes: the path shown names no file. True
  // for such a file; its thumbnail is made from `copy`, a copy the source
  // made in the private import folder, which the caller removes when done;
  // when no copy could be made, `copy` is empty and the item keeps its
  // type's picture (given here, the item marked done).
  bool unreachableByName(PtPreviewMediaInfo* item, const QString& path, int32_t sourceType, QString& copy);
  // Gives a final thumbnail to its item, as runThumbnailTask does but for
  // the event, which the caller posts for several at a time.
  void applyThumbnail(PtPreviewMediaInfo* item, const PtThumbnailResult& result, bool video);
  bool fetchForThumbnail(PtPreviewMediaInfo* item, const QString& path, int32_t sourceType,
                         const QString& sourceName, bool deferred);
  bool deviceThumbnail(PtPreviewMediaInfo* item, const QString& sourceName);
  static PtPixmaps* pixmaps();
  // The copy of the checked media and the hand-off to the sink.
  void acquireMediaCheckedForImport();
  void applyImportToSink(const PtQuixSource& source, const PtModelMediaIdList& list, void* hostWindow,
                         int64_t copied);
  // Logs the files that landed before a copy failed or was stopped.
  void logLandedFiles(const PtQuixSource& source, const PtModelMediaIdList& list);

  // While a mounted volume is listed, its JPEGs' thumbnails are begun on a
  // pool from the first bytes read here, so that the pool works while the
  // dialog lays out the grid; the thumbnail loading that follows the
  // listing takes the results (submitted paths by item id), any other
  // operation drops them.
  void prefetchThumbnail(const PtPreviewMediaInfo* item);
  void dropPrefetch();
  std::unique_ptr<PtThumbnailPool> mPrefetchPool;
  std::map<uint32_t, QString> mPrefetched;

  PtPreviewModel* mPreviewModel = nullptr;
  ISinkStateInfo* mSinkStateInfo = nullptr;
  ISinkUtilHandler* mSinkUtilHandler = nullptr;
  ISinkUICapabilities* mSinkUICapabilities = nullptr;
  ISinkAdvancedCapabilities* mSinkAdvancedCapabilities = nullptr;
  IQXFPostProcessing* mPostProcessing = nullptr;
  ISinkManager* mSinkManager = nullptr;
  bool mMetadataWritten = false;
  PtDownloadDialogLink* mDialog;
  bool mLogFinished = false;
  // The files copied, verified and moved into place by the last copy, by
  // id, with the folder and name they landed under, and why it ended early.
  std::map<uint32_t, std::pair<QString, QString>> mLandedFiles;
  // The images among them whose chosen metadata could not be written, by
  // id, with the name they landed under.
  std::map<uint32_t, QString> mUnstampedFiles;
  QString mCopyFailureText;
  std::atomic<uint32_t> mOperation{0};
  PtMPEvent mWakeUp;
  CQuixClient mQuixClient;
  PtQuixSource mSink;
  ISource* mSinkSource = nullptr;
  IPtController* mController;
  std::atomic<int32_t> mRefCount{0};
  // Set when start() returns; shared so the setter outlives a waiter that
  // deletes the worker at once.
  std::shared_ptr<PtMPEvent> mEnded;
  // Set when the worker has let the dialog go.
  std::shared_ptr<PtMPEvent> mDialogReleased;
  // Guarded by the process-wide list of given-up workers.
  bool mGivenUp = false;
  bool mThreadEnded = false;
  // The end of the thread body: the dialog is let go, the end is marked and
  // a given-up worker is handed to the GUI thread for deletion.
  void threadEnds(const std::shared_ptr<PtMPEvent>& ended);
  static void reap(PtImageThumbnailThread* worker);
};

#endif

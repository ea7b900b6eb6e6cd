// PtDownloadDialogLink.h - what the download worker reads and writes of the download dialog.
//
// The members of DoDidirIrazav that the worker uses; the dialog derives
// from this class. Tests implement it with a plain receiver.
//
// Threads: the dialog writes the plain members on the GUI thread before it
// sends an operation (the operation's wake-up orders the writes before the
// worker's reads) or while it handles an event (the worker waits meanwhile).
// The 32-bit flags and counters both sides touch at any time are atomics.
#ifndef FETCHORA_ENGINE_PTDOWNLOADDIALOGLINK_H
#define FETCHORA_ENGINE_PTDOWNLOADDIALOGLINK_H

#include "fetchora/engine/PtMPEvent.h"
#include "fetchora/engine/PtQuixSource.h"
#include "fetchora/shellbase/PtModelMediaIdList.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class QEvent;
class QObject;
class QWidget;

// A folder of a mobile source in the dialog's folder chooser, as the worker
// sees it when it lists the folder's sub-folders (eQuixOpExpandSourceFolders
// and eQuixOpExpandFolder).
class IPtMobileFolder {
public:
  // The chooser's top folder, which stands for the device itself.
  virtual bool isSourceItem() const = 0;
  // The folder's media item; the chooser holds its reference.
  virtual IMediaItem* mediaItem() const = 0;

protected:
  ~IPtMobileFolder() = default;
};

// What stamping the chosen metadata did to a copy: nothing was chosen for
// it, it was written, or it was chosen and could not be written.
enum class PtStamp { Nothing, Written, Failed };

// The names and metadata of one download as the worker asks for them while
// it copies. The dialog hands one over when the download starts (mNaming
// below) and never changes it afterwards; the worker reads it on its
// thread.
class PtCopyNames {
public:
  virtual ~PtCopyNames() = default;
  // Whether the names depend on the media's shot dates.
  virtual bool usesShotDates() const = 0;
  // The shot date of the file at path from its metadata (images), else
  // fileDate; seconds since 1970.
  virtual long long shotDateOf(const QString& path, int mediaType, long long fileDate) const = 0;
  // The target folder of one medium (its id, current name and shot date);
  // tooLong is set when a component passes 255 bytes, and the item fails.
  virtual QString folderFor(uint32_t mediaId, const QString& name, long long shotDate,
                            bool& tooLong) const = 0;
  // The new file name of one medium with the sequence text; never empty.
  virtual QString nameFor(uint32_t mediaId, const QString& name, long long shotDate,
                          const QString& sequence) const = 0;
  // Stamps the chosen metadata into the copy at file (never an original).
  virtual PtStamp stampCopy(const QString& file, const QString& originalName) const = 0;
  // Turns the copy at file by degrees (a multiple of 90, clockwise when
  // positive) in its metadata's orientation; true when the file was written.
  virtual bool turnCopy(const QString& file, int degrees) const = 0;
};

// eQuickViewerAutoDownload and the other dialog modes.
enum QuickViewerMode { eQuickViewerAutoDownload = 0, eQuickViewerStandard = 1, eQuickViewerAdvanced = 2,
                       eQuickViewerNoAction = 3 };

class PtDownloadDialogLink {
public:
  PtDownloadDialogLink() = default;
  virtual ~PtDownloadDialogLink();
  PtDownloadDialogLink(const PtDownloadDialogLink&) = delete;
  PtDownloadDialogLink& operator=(const PtDownloadDialogLink&) = delete;

  //===-- Events and the hand-shake ---------------------------------------===//

  // The object the worker's events go to (the dialog).
  virtual QObject* eventTarget() = 0;
  // Posts the event to the target (which takes it), or deletes it once the
  // link is closed. Any thread.
  bool post(QEvent* event);
  // Called first when the dialog goes away: no event is posted from then
  // on, and a worker waiting for the hand-shake goes on.
  void closeLink();
  bool isLinkClosed() const;

  // Set by the dialog after it handled an event (flag 1); the worker waits
  // for it after each post.
  PtMPEvent mEventHandledEvent;
  // Set by the worker once its plug-ins are started (or failed to).
  PtMPEvent mWorkerReadyEvent;

  //===-- Shared words ------------------------------------------------------===//

  // Set while the listing and the thumbnails are to stop (the worker stops
  // loading; its date and group results are ignored meanwhile).
  std::atomic<uint32_t> mCancelRequested{0};
  std::atomic<uint32_t> mItemThumbnail{0};
  std::atomic<uint32_t> mSourceShowsOwnUI{0};
  // Set by the dialog when the copy is to stop and its files are not to be
  // handed to the client: the user's Stop, the sink's, or a failure the
  // dialog told.
  std::atomic<uint32_t> mStopImport{0};
  // Set with every failed copy, with the flag of its kind when it has one;
  // cleared by the dialog once it has told the failure.
  std::atomic<uint32_t> mDeviceReadFailed{0};
  std::atomic<uint32_t> mFolderCreateFailed{0};
  // The folder the copy could not make or write in, written by the worker
  // before it sets mFolderCreateFailed and posts the failure; empty when the
  // failure names no folder of its own (the target folder is told).
  QString mFailedFolder;
  // A file of the copy could not be made under the new name it was given.
  std::atomic<uint32_t> mRenamedFileCreateFailed{0};
  // A file of the copy could not be made under its own name.
  std::atomic<uint32_t> mFileCreateFailed{0};
  std::atomic<uint32_t> mSinkRefused{0};
  std::atomic<uint32_t> mLowDiskSpace{0};
  // The items processed by the copy.
  std::atomic<uint32_t> mCopyIndex{0};
  std::atomic<uint32_t> mImageCount{0};
  std::atomic<uint32_t> mVideoCount{0};
  std::atomic<uint32_t> mAudioCount{0};
  std::atomic<uint32_t> mDuplicateCount{0};
  // Set by the dialog's handler of kPtEvSinkBusy and kPtEvSinkLaunchFailed
  // when the user asks to try the import again.
  std::atomic<uint32_t> mRetrySend{0};

  //===-- Read by the worker ----------------------------------------------===//

  std::vector<PtQuixSource> mSources;
  int mCurrentSourceIndex = 0;
  // Set when the launch device id has at most two characters and holds ':'
  // (a drive letter; never the case for Linux device ids).
  bool mDriveLetterDevice = false;
  QString mLaunchDeviceId;
  QString mTempImportFolder;
  PtModelMediaIdList mLoadedMedia;
  PtModelMediaIdList mSidecarIdList;
  PtModelMediaIdList mCheckedMedia;
  IPtMobileFolder* mFolderToExpand = nullptr;
  bool mTopLevelMediaOnly = false;
  // The dialog's mode (QuickViewerMode); the worker reads it while it lists.
  std::atomic<int> mMode{eQuickViewerStandard};
  void* mHostWindow = nullptr;
  QWidget* mHostWidget = nullptr;
  // True when the host widget has a native window (its window id).
  bool mHostWidgetHasWindow = false;

  // The progress dialog exists and shows the progress of the current file.
  // Read on the worker thread.
  std::atomic<bool> mFileProgressShown{false};

  // The copy's settings, taken by the dialog when the download starts: the
  // names of the target folders and files and the metadata stamped on the
  // copies. Without names every item goes to mTargetFolder (the XDG
  // Pictures folder when empty) under its own name, unturned and unstamped.
  // The sequence starts at the sequence text's number (1 when it is not a
  // number).
  std::shared_ptr<const PtCopyNames> mNaming;
  QString mTargetFolder;
  QString mSequenceNumberText;
  // The next sequence number, stored by the copy (kPtEvSavePreferences
  // follows).
  int mNextSequenceNumber = 1;

  //===-- Filled by the worker's plug-in start ---------------------------===//

  QString mAppName;
  QString mSinkName;
  bool mCapability1 = false;
  bool mCapability2 = false;
  bool mCapability4 = false;
  bool mCapability8 = false;
  bool mCapability16 = false;
  // The sink's small-screen bit (value 64 of its advanced capabilities): the
  // Advanced layout only on a screen of at least 1024 x 768.
  bool mCapability64 = false;
  bool mSequenceNumbersOffered = false;
  char mNameSeparator = ' ';
  char mDateSeparator = ' ';
  QString mNamingText;

  //===-- The folders chosen on a mobile source -----------------------------===//

  // Set by the dialog (GUI thread) when its folder chooser is accepted: the
  // chosen folders, each with whether its sub-folders were listed (and so
  // chosen one by one), and whether the source's top folder is chosen. The
  // link takes over one reference to each folder's media item. Until a
  // choice is made, and again after clearChosenFolders,
  // eQuixOpLoadFolderMedia lists the source's top-level media.
  void setChosenFolders(std::vector<std::pair<CPropMediaItem, bool>> folders, bool topFolder);
  // Gives the references back; call it while the source's plug-in is loaded.
  void clearChosenFolders();
  // Worker thread: false when no choice was made; else the folders, each
  // with a reference of the caller's own to release.
  bool chosenFolders(std::vector<std::pair<CPropMediaItem, bool>>& folders, bool& topFolder) const;

  //===-- A plug-in's message or confirmation box ---------------------------===//

  // Kept between the worker and the dialog's handlers of kPtEvMessageBox and
  // kPtEvConfirmationBox.
  struct MessageInfo {
    QString caption;
    QString message;
    int32_t style = 0;
    void* parentWindow = nullptr;
    int* answer = nullptr;
    QString checkText;
    bool* checked = nullptr;
  };
  void setAppManagerMsgInfo(const MessageInfo& info) { mMessageInfo = info; }
  const MessageInfo& appManagerMsgInfo() const { return mMessageInfo; }

  //===-- Albums --------------------------------------------------------------===//

  // A plug-in's album requests (ITagSupport), on the worker thread. The
  // dialog answers with its album picker; without one the request fails
  // (kQuixErrFail) and root's reference is released.
  virtual int32_t getNewOrExistingTag(ICollection* root, CPropTagInfo* record);
  virtual int32_t getUserCreations(CPropTagInfo* out, int count);

private:
  MessageInfo mMessageInfo;
  mutable std::mutex mFoldersLock;
  bool mFoldersChosen = false;
  bool mTopFolderChosen = false;
  std::vector<std::pair<CPropMediaItem, bool>> mChosenFolders;
  mutable std::mutex mPostLock;
  bool mLinkClosed = false;
};

#endif

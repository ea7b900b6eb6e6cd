// PtWorkerEvents.h - the event types the download worker posts to the dialog, and the events that carry data.
#ifndef FETCHORA_ENGINE_PTWORKEREVENTS_H
#define FETCHORA_ENGINE_PTWORKEREVENTS_H

#include "fetchora/engine/PtQuixSource.h"
#include "fetchora/shell/PtEvent.h"

#include <QString>

#include <vector>

// Numbers the events that the worker sends to the dialog and defines the classes for those that
// carry data. Each class passes its own number to QCustomEvent, so a receiver can tell from the
// type which class to cast to. Data is copied into the event when it is built, except for the
// folder item, which is held as a bare pointer.
class IPtMobileFolder;

// Event types, with the dialog's reaction.
enum PtQuixEventType {
  // Every value is written out and the numbering has gaps, so a new entry can take a free number
  // without shifting the others.
  kPtEvLoadingBegins = 1902,
  kPtEvLoadingEnded = 1903,
  kPtEvAcquireBegins = 1904,
  kPtEvAcquireProgress = 1905,
  kPtEvAcquireEnded = 1906,
  kPtEvUpdateSources = 1907,
  kPtEvHideAndAccept = 1908,
  kPtEvCloseDialog = 1909,
  kPtEvDeviceNotConnected = 1910,
  kPtEvPluginsFailed = 1911,
  kPtEvWorkerReady = 1912,
  kPtEvControlsEnabled = 1915,
  kPtEvCheckEmptyGrid = 1916,
  kPtEvMobileSource = 1919,
  kPtEvHideConnectingNote = 1920,
  kPtEvAddFolders = 1921,
  kPtEvLoadFolderMedia = 1923,
  kPtEvStartGetPhoto = 1925,
  kPtEvLowDiskSpace = 1926,
  kPtEvImportCancelled = 1927,
  kPtEvTrayEmpty = 1928,
  kPtEvPaperJam = 1929,
  kPtEvInvalidFile = 1930,
  kPtEvFileTooLarge = 1931,
  kPtEvRecheckDevice = 1932,
  kPtEvSourceWindowCancelled = 1933,
  kPtEvShowConnectingNote = 1934,
  kPtEvHideNote = 1935,
  kPtEvInitQuickTime = 1936,
  kPtEvCloseFolderChooser = 1937,
  kPtEvFileProgress = 1938,
  // Can stand for several thumbnails: while the pool works, loadThumbnails posts it about every
  // 100 ms at most, not once per picture.
  kPtEvThumbnailDone = 1939,
  kPtEvStoppedCopying = 1940,
  kPtEvCopyFailed = 1941,
  // Carries no count itself; the listing posts it as a plain event for each item found, unless the
  // source shows its own window.
  kPtEvFoundCount = 1942,
  kPtEvSinkBusy = 1944,
  kPtEvAllDuplicates = 1945,
  kPtEvSinkLaunchFailed = 1946,
  // Posted at the end of loadThumbnails if an item was processed, or if all the listed ones were
  // up to date already.
  kPtEvDatesRead = 1947,
  kPtEvGroupsRecalculated = 1948,
  kPtEvVideoControlsOn = 1949,
  kPtEvVideoControlsOff = 1950,
  kPtEvPostProcessingStatus = 1951,
  kPtEvPostProcessingCopyTo = 1952,
  kPtEvMessageBox = 1953,
  kPtEvSavePreferences = 1954,
  kPtEvProgressCreate = 1955,
  kPtEvProgressStep = 1956,
  kPtEvProgressMessage = 1957,
  kPtEvConfirmationBox = 1958,
};

// The worker also posts one after the copy, with the number of items gone through and the id of
// the last: after 5 items, index 5 with the id of items[4].
class PtAcquireProgressEvent : public QCustomEvent {
public:
  PtAcquireProgressEvent(int index, unsigned long mediaId)
      : QCustomEvent(kPtEvAcquireProgress), mIndex(index), mMediaId(mediaId)
  {
  }
  int index() const { return mIndex; }
  unsigned long mediaId() const { return mMediaId; }

private:
  int mIndex;
  unsigned long mMediaId;
};

class PtUpdateSourcesEvent : public QCustomEvent {
public:
  explicit PtUpdateSourcesEvent(std::vector<PtQuixSource>& sources)
      : QCustomEvent(kPtEvUpdateSources), mSources(sources)
  {
  }
  const std::vector<PtQuixSource>& sources() const { return mSources; }

private:
  std::vector<PtQuixSource> mSources;
};

class PtDeviceNotConnectedEvent : public QCustomEvent {
public:
  // Takes a non-const reference though it only copies the name, so a caller holding a const string
  // has to make a local copy first.
  PtDeviceNotConnectedEvent(QString& name, bool retry)
      : QCustomEvent(kPtEvDeviceNotConnected), mName(name), mRetry(retry)
  {
  }
  const QString& name() const { return mName; }
  bool retry() const { return mRetry; }

private:
  QString mName;
  bool mRetry;
};

// The child folders of a folder item. Owns one reference of each record's
// mediaItem until the dialog takes the records with getFolderList.
class PtAddFoldersEvent : public QCustomEvent {
public:
  explicit PtAddFoldersEvent(IPtMobileFolder* item) : QCustomEvent(kPtEvAddFolders), mItem(item) {}

  IPtMobileFolder* item() const { return mItem; }
  void add(const CPropMediaItem& folder) { mFolders.push_back(folder); }
  // Copies the folders (with their references) into out.
  void getFolderList(std::vector<CPropMediaItem>& out) const { out = mFolders; }
  std::size_t size() const { return mFolders.size(); }
  bool flag() const { return mFlag; }
  // Releases every record's reference and forgets the records.
  void releaseAll();

private:
  IPtMobileFolder* mItem;
  // No destructor releases these references. An event that is not delivered needs releaseAll
  // before it is deleted, but one whose records were taken must not get it, since getFolderList
  // leaves the same pointers here and they would be released twice.
  std::vector<CPropMediaItem> mFolders;
  bool mFlag = true;
};

class PtAcquireFileProgressEvent : public QCustomEvent {
public:
  // Holds only the number, with no media id to tell which file it belongs to.
  explicit PtAcquireFileProgressEvent(int progress) : QCustomEvent(kPtEvFileProgress), mProgress(progress) {}
  int progress() const { return mProgress; }

private:
  int mProgress;
};

class PtPostProcessingEvent : public QCustomEvent {
public:
  PtPostProcessingEvent(const QString& text, bool flag)
      : QCustomEvent(kPtEvPostProcessingStatus), mText(text), mFlag(flag)
  {
  }
  const QString& text() const { return mText; }
  bool flag() const { return mFlag; }

private:
  QString mText;
  bool mFlag;
};

// Has the same shape as PtPostProcessingEvent but its own number, so the type has to be checked
// before casting.
class PtPostProcessingCopyTo : public QCustomEvent {
public:
  PtPostProcessingCopyTo(const QString& path, bool flag)
      : QCustomEvent(kPtEvPostProcessingCopyTo), mPath(path), mFlag(flag)
  {
  }
  const QString& path() const { return mPath; }
  bool flag() const { return mFlag; }

private:
  QString mPath;
  bool mFlag;
};

#endif

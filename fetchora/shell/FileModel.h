// FileModel.h - the shell's in-memory model of media files and its items.
#ifndef FETCHORA_SHELL_FILEMODEL_H
#define FETCHORA_SHELL_FILEMODEL_H

#include "fetchora/ptplatform/gui/PtDate.h"
#include "fetchora/ptplatform/gui/PtModelSharedMemoryBase.h"
#include "fetchora/ptplatform/gui/PtPixmap.h"
#include "fetchora/shell/IPtController.h"
#include "fetchora/shell/IPtModelMediaInfo.h"

#include <map>

// One file known to the shell. Items that share a data block (by assignment,
// or handed out by the model) show the same values; setters change the block
// for all of them. An item is used on one thread at a time.
class FileMediaInfo : public CQeBaseImpl<IPtModelMediaInfo> {
public:
  struct FileMediaInfoData : public PtModelSharedMemoryBase {
    PtPixmap mThumbnail;
    unsigned int mMediaId = 0;
    int mMediaType = 0;
    PtDate mMediaDate{0LL};
    int mMediaDateType = 0;
    QString mCurrentPath;
    QString mCurrentFileName;
    QString mOriginalPath;
    QString mOriginalFileName;
    int mRotationAngle = 0;
    int mPixelWidth = -1;
    int mPixelHeight = -1;
    uint64_t mFileSize = 0;
  };

  FileMediaInfo();
  // Shares other's data block (one item reference count each).
  explicit FileMediaInfo(const FileMediaInfo& other);
  FileMediaInfo& operator=(const FileMediaInfo& other);
  ~FileMediaInfo() override;

  //===-- IPtModelMediaInfo ---------------------------------------------------===//

  bool isEmpty() const override { return false; }
  long long getMediaDateTime() const override;
  unsigned int getMediaId() const override { return mData->mMediaId; }
  ModelMediaType getMediaType() const override { return static_cast<ModelMediaType>(mData->mMediaType); }
  int getMediaDateType() const override { return mData->mMediaDateType; }
  const QString& getCurrentPath() const override { return mData->mCurrentPath; }
  const QString& getCurrentFileName() const override { return mData->mCurrentFileName; }
  QSize getMediaPixelSize() const override { return QSize(mData->mPixelWidth, mData->mPixelHeight); }
  bool getHasAudioAnnotation() const override { return false; }
  bool isMediaOffline() const override { return false; }
  int getMediaMatchType() const override { return 0; }
  const unsigned long* getTagInfoArray() const override { return nullptr; }
  bool getThumbnailPixmap(PtPixmap& out) const override;
  void setThumbnailPixmap(const PtPixmap& pixmap) override;
  bool mediaHasTag(const unsigned long&) const override { return false; }
  int getRotationAngle() override { return mData->mRotationAngle; }
  unsigned int getFileSize() const override { return static_cast<unsigned int>(mData->mFileSize); }
  uint64_t getFileSize64() const override { return mData->mFileSize; }

  //===-- Own operations ------------------------------------------------------===//

  virtual const PtDate& getMediaPtDate() const { return mData->mMediaDate; }
  virtual const QString& getOrignalPath() const { return mData->mOriginalPath; }
  virtual const QString& getOrignalFileName() const { return mData->mOriginalFileName; }
  virtual double getMediaAudioDuration() const { return 0; }
  virtual double getMediaVideoDuration() const { return 0; }

  void setMediaId(unsigned int id) { mData->mMediaId = id; }
  void setMediaType(int type) { mData->mMediaType = type; }
  void setCurrentPath(const QString& folder, const QString& fileName);
  void setRotationAngle(int degrees) { mData->mRotationAngle = degrees; }
  void setMediaPixelSize(int width, int height);
  void setFileSize(uint64_t bytes) { mData->mFileSize = bytes; }

  // True when both items show one data block.
  bool sharesDataWith(const FileMediaInfo& other) const { return mData == other.mData; }

private:
  FileMediaInfoData* mData;
};

// The shell's model, registered with the controller as model 0. Items are
// kept by media id; ids are given out from 1 and start again at 1 once the
// model is empty. Used on the main thread only.
class FileModel : public IPtModel {
public:
  FileModel() = default;
  ~FileModel() override;
  FileModel(const FileModel&) = delete;
  FileModel& operator=(const FileModel&) = delete;

  //===-- IQeModel and IPtModel -----------------------------------------------===//

  IPtModelMediaInfo* getQeModelMediaInfoPtr(unsigned long mediaId) override { return getModelMediaInfoPtr(mediaId); }
  void* syncReadQeModelMediaPtr(unsigned long) override { return nullptr; }
  // Always a new item the caller owns: a view of the stored item's data, or a
  // default item (id 0, size (-1, -1)) for an unknown id.
  IPtModelMediaInfo* getModelMediaInfoPtr(unsigned long mediaId) override;
  void* syncReadPtModelMediaPtr(unsigned long) override { return nullptr; }
  int outstandingWorkRequests() override { return 0; }
  void cancelAllWorkRequests() override {}
  PtTnCache* getTnCache() const override { return nullptr; }
  bool fireModelRequest(tRequestId, CParams&) override { return false; }
  PtGuid getDatabaseGuid() const override { return PtGuid(); }

  //===-- Own operations ------------------------------------------------------===//

  // Gives the item the next id, keeps one reference and returns the id; a
  // null item, or a counter at the all-ones value, adds nothing and returns
  // the last id.
  virtual unsigned int addModelMediaInfoPtr(FileMediaInfo* item);
  virtual void clearAll();
  virtual void removeModelMediaInfo(unsigned long mediaId);
  virtual bool isEmpty() { return mItems.empty(); }

private:
  std::map<unsigned int, FileMediaInfo*> mItems;
  unsigned int mLastMediaId = 0;
};

#endif

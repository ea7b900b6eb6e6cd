// PtPreviewMediaInfo.h - one media item of the open device, shared by the download worker and the
// dialog.
#ifndef FETCHORA_ENGINE_PTPREVIEWMEDIAINFO_H
#define FETCHORA_ENGINE_PTPREVIEWMEDIAINFO_H

#include "fetchora/ptplatform/gui/PtDate.h"
#include "fetchora/ptplatform/gui/PtModelSharedMemoryBase.h"
#include "fetchora/ptplatform/gui/PtPixmap.h"
#include "fetchora/ptplatform/public/includes/PtMutex.h"
#include "fetchora/shell/IPtModelMediaInfo.h"

#include <QString>

#include <cstdint>

class IMediaItem;

// How an item's media date-time was obtained; 0 when nothing better is known.
typedef int ModelMediaDateType;

// A counted handle on one media item's shared record. Handles that share a
// record see each other's writes at once (there is no copy on write); the
// record lives while any handle refers to it, and owns one reference on the
// source plug-in's media item, which it releases when it is deleted.
//
// Threads: every field access takes the one process-wide item lock
// mPreviewMediaMutex_ for that access only, so the worker and the GUI
// thread may share handles. Where locks nest, the order is the media-id list
// lock, then the model lock, then this one; nothing is called back while it
// is held. The reference counts of handles and records are atomic.
class PtPreviewMediaInfo : public CQeBaseImpl<IPtModelMediaInfo> {
public:
  struct PtPreviewMediaInfoData : public PtModelSharedMemoryBase {
    PtPreviewMediaInfoData() = default;
    ~PtPreviewMediaInfoData() override;
    PtPreviewMediaInfoData(const PtPreviewMediaInfoData&) = delete;

    PtPixmap mThumbnail;
    unsigned int mMediaId = 0;
    ModelMediaType mMediaType = kMediaPicture;
    // When the record was made, in milliseconds since 1970: the clock alone,
    // without the time zone that a local date reads for every record.
    long long mCreationMs = QDateTime::currentMSecsSinceEpoch();
    long long mMediaDateTime = 0;
    ModelMediaDateType mDateType = 0;
    QString mCurrentPath;
    QString mCurrentFileName;
    QString mOriginalPath;
    QString mOriginalFileName;
    int mRotationAngle = 0; // degrees
    IMediaItem* mMediaItem = nullptr;
    bool mHasAudioAnnotation = false;
    int mPixelWidth = -1; // of the stored thumbnail
    int mPixelHeight = -1;
    bool mPixmapRequested = false;
    bool mDuplicate = false;
    bool mThumbnailUpdated = false;
    long long mFileDateTime = 0;
    unsigned int mFileSize = 0; // bytes, 32 bits wide
    bool mCheckedForImport = true;
    bool mDisplayed = false;
    double mPosterFrameTime = 0.0; // seconds
    bool mSetAsPosterFrameEnabled = true;
    bool mPlayPauseEnabled = true;
    bool mScrubbingEnabled = true;
    QString mDuplicateFolderName;
    float mApertureValue = 0;
    QString mExposureTimeRational;
    float mExposureBias = 0;
    long mIsoSpeed = 0;
    QString mBrightnessValue;
    QString mLens;
    float mFocalLength = 0;
    long mWidth = 0; // pixels, from the file's metadata
    long mHeight = 0;
    float mResolution = 0;
    QString mColorProfileName;
    QString mWhiteBalance;
    QString mImageUniqueId;
    QString mCreator;
    QString mHeadline;
    QString mUrgency;
    QString mTitle;
    QString mPreservedFileName;
    bool mBatchRenameUpdated = false;
  };

  // A new record with the defaults.
  PtPreviewMediaInfo();
  // A new record holding these values; takes over the caller's reference on
  // mediaItem (which may be null). The pixel size is the thumbnail's.
  PtPreviewMediaInfo(PtPixmap& thumbnail, ModelMediaType type, long long mediaDateTime,
                     ModelMediaDateType dateType, const QString& currentPath,
                     const QString& currentFileName, const QString& originalPath,
                     const QString& originalFileName, IMediaItem* mediaItem, long long fileDateTime,
                     unsigned int fileSize);
  PtPreviewMediaInfo(const PtPreviewMediaInfo&) = delete;
  // A new handle on other's record, without making a record of its own
  // first; the caller holds the model lock that keeps other alive.
  static PtPreviewMediaInfo* shareRecordOf(const PtPreviewMediaInfo& other);
  // Shares other's record (the old one loses this handle's reference).
  PtPreviewMediaInfo& operator=(const PtPreviewMediaInfo& other);
  ~PtPreviewMediaInfo() override;

  //===-- IPtModelMediaInfo, in slot order --------------------------------------===//

  bool isEmpty() const override { return false; }
  long long getMediaDateTime() const override;
  unsigned int getMediaId() const override;
  ModelMediaType getMediaType() const override;
  int getMediaDateType() const override;
  // The interface returns references: these point at a copy kept in this
  // handle, taken under the lock, so another thread's write never changes
  // the text while the caller reads it. Valid until the next call on this
  // handle; one thread at a time reads a handle through these two (each
  // holder has its own handle from the model).
  const QString& getCurrentPath() const override;
  const QString& getCurrentFileName() const override;
  QSize getMediaPixelSize() const override;
  bool getHasAudioAnnotation() const override;
  bool isMediaOffline() const override { return false; }
  int getMediaMatchType() const override { return 0; }
  const unsigned long* getTagInfoArray() const override { return nullptr; }
  // True and a copy (sharing the pixels) when a thumbnail is stored; out is
  // left alone otherwise.
  bool getThumbnailPixmap(PtPixmap& out) const override;
  // Stores the pixmap, marks it requested and takes its size as the pixel size.
  void setThumbnailPixmap(const PtPixmap& pixmap) override;
  bool mediaHasTag(const unsigned long&) const override { return false; }
  bool getIsPixmapRequested() override;
  void setIsPixmapRequested(bool on) override;
  int getRotationAngle() override;
  bool getIsDuplicate() override;
  unsigned int getFileSize() const override;
  void setPosterFrameTime(double seconds) override;
  bool getVideoSetAsPosterFrameEnabled() override;
  bool getVideoPlayPauseEnabled() override;
  bool getVideoScrubbingEnabled() override;

  //===-- Further virtual operations --------------------------------------------===//

  virtual PtDate getMediaPtDate() const;
  virtual QString getOrignalPath() const;
  virtual QString getOrignalFileName() const;
  virtual double getMediaAudioDuration() const { return 0; }
  virtual double getMediaVideoDuration() const { return 0; }
  virtual long long getFileDateTime() const;

  //===-- Reading ---------------------------------------------------------------===//

  QString currentPath() const;
  QString currentFileName() const;
  IMediaItem* getMediaItem() const;
  bool getThumbnailUpdated() const;
  bool getIsCheckedForImport() const;
  bool getIsDisplayed() const;
  double getPosterFrameTime() const;
  QString getDuplicateFolderName() const;
  float getApertureValue() const;
  QString getExposureTimeRational() const;
  float getExposureBias() const;
  long getIsoSpeed() const;
  QString getBrightnessValue() const;
  QString getLens() const;
  float getFocalLenght() const;
  long getWidth() const;
  long getHeight() const;
  float getResolution() const;
  QString getColorProfileName() const;
  QString getWhiteBalance() const;
  QString getImageUniqueId() const;
  QString getCreator() const;
  QString getHeadline() const;
  QString getUrgency() const;
  QString getTitle() const;
  QString getPreservedFileName() const;
  bool getBatchRenameUpdated() const;

  //===-- Changing --------------------------------------------------------------===//

  // The model's: the id under which the item is entered.
  void setMediaId(unsigned int id);
  void setMediaDateTime(long long dateTime);
  void setRotationAngle(int degrees);
  void setCheckedForImport(bool on);
  // Duplicate and unchecked, or not duplicate and checked, in one step.
  void setIsDuplicate(bool on);
  void setDuplicateFolderName(const QString& name);
  void setThumbnailUpdated(bool on);
  void setIsDisplayed(bool on);
  void setCurrentFileName(const QString& name);
  void setCurrentPath(const QString& path);
  void setOrignalPath(const QString& path);
  void setOrignalFileName(const QString& name);
  void setVideoScrubbingEnabled(bool on);
  void setVideoPlayPauseEnabled(bool on);
  void setVideoSetAsPosterFrameEnabled(bool on);
  void setApertureValue(float value);
  void setExposureTimeRational(const QString& text);
  void setExposureBias(float value);
  void setIsoSpeed(long value);
  void setBrightnessValue(const QString& text);
  void setLens(const QString& text);
  void setFocalLenght(float value);
  void setWidth(long pixels);
  void setHeight(long pixels);
  void setResolution(float value);
  void setColorProfileName(const QString& text);
  void setWhiteBalance(const QString& text);
  void setImageUniqueId(const QString& text);
  void setCreator(const QString& text);
  void setHeadline(const QString& text);
  void setUrgency(const QString& text);
  void setTitle(const QString& text);
  void setPreservedFileName(const QString& text);
  void setBatchRenameUpdated(bool on);

  // True when both handles show one record.
  bool sharesRecordWith(const PtPreviewMediaInfo& other) const;
  // The record's reference count, for tests of sharing.
  int recordRefCount() const;

  static PtMutex mPreviewMediaMutex_;

private:
  explicit PtPreviewMediaInfo(PtPreviewMediaInfoData* shared);
  // Without the lock: the caller holds it.
  void setMediaPixelSize(int width, int height);

  template <class T> T read(T PtPreviewMediaInfoData::*field) const {
    PtMutexLocker lock(mPreviewMediaMutex_);
    return mData->*field;
  }
  template <class T, class V> void write(T PtPreviewMediaInfoData::*field, const V& value) {
    PtMutexLocker lock(mPreviewMediaMutex_);
    mData->*field = value;
  }

  PtPreviewMediaInfoData* mData;
  mutable QString mPathCopy;
  mutable QString mFileNameCopy;
};

#endif

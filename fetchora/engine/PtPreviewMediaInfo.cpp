// PtPreviewMediaInfo.cpp - counted handles on shared media records under one item lock.
#include "fetchora/engine/PtPreviewMediaInfo.h"

#include "fetchora/engine/QuixInterfaces.h"

// Keeps one media item's values in a counted record that several handles can point at, so a value
// written through one handle is read through the others. Simple accessors go through read() and
// write(), which hold this lock for a single field. Code that needs several fields to agree, or
// that changes which record a handle points at, takes the lock itself. The public constructors
// make a record, shareRecordOf() and operator= pass it on, and dropping the last reference
// destroys it. Two getter calls in a row are two separate lockings, so another thread may write
// between them.
PtMutex PtPreviewMediaInfo::mPreviewMediaMutex_;

// Runs on whichever thread drops the last reference, so the item's Release can be called from the
// worker as well as from the GUI thread. Records made by the default constructor have no item
// unless one was given, hence the null test.
PtPreviewMediaInfo::PtPreviewMediaInfoData::~PtPreviewMediaInfoData() {
  if (mMediaItem)
    mMediaItem->Release();
}

PtPreviewMediaInfo::PtPreviewMediaInfo() : mData(new PtPreviewMediaInfoData) {
  // This is the new handle's own reference, which its destructor or a later assignment gives back.
  mData->incRefCount();
}

PtPreviewMediaInfo::PtPreviewMediaInfo(PtPixmap& thumbnail, ModelMediaType type,
                                       long long mediaDateTime, ModelMediaDateType dateType,
                                       const QString& currentPath, const QString& currentFileName,
                                       const QString& originalPath, const QString& originalFileName,
                                       IMediaItem* mediaItem, long long fileDateTime,
                                       unsigned int fileSize)
    : mData(new PtPreviewMediaInfoData) {
  mData->incRefCount();
  mData->mThumbnail = thumbnail;
  mData->mMediaType = type;
  mData->mMediaDateTime = mediaDateTime;
  mData->mDateType = dateType;
  mData->mCurrentPath = currentPath;
  mData->mCurrentFileName = currentFileName;
  mData->mOriginalPath = originalPath;
  mData->mOriginalFileName = originalFileName;
  // Stored without taking a further reference: the record's destructor makes the one matching
  // Release, so the caller must not release its reference after this.
  mData->mMediaItem = mediaItem;
  mData->mFileDateTime = fileDateTime;
  mData->mFileSize = fileSize;
  // Called without the item lock, which is fine only because no other handle can reach the new
  // record yet. The pixel size is set here, but mPixmapRequested keeps its default of false even
  // when a thumbnail was given; setThumbnailPixmap() differs in that.
  setMediaPixelSize(thumbnail.width(), thumbnail.height());
}

// Adopts a reference that has already been counted. The caller must call incRefCount() first, as
// shareRecordOf() does; otherwise this handle's destructor would drop a reference that belongs to
// another handle.
PtPreviewMediaInfo::PtPreviewMediaInfo(PtPreviewMediaInfoData* shared) : mData(shared) {}

PtPreviewMediaInfo* PtPreviewMediaInfo::shareRecordOf(const PtPreviewMediaInfo& other) {
  PtPreviewMediaInfoData* data;
  {
    // Reading the pointer and counting it must be one step. Otherwise an assignment to other on
    // another thread could swap its record and drop the last reference in between, leaving data
    // pointing at a deleted record.
    PtMutexLocker lock(mPreviewMediaMutex_);
    data = other.mData;
    data->incRefCount();
  }
  return new PtPreviewMediaInfo(data);
}

// Only the record pointer changes hands. The text copies behind getCurrentPath() and
// getCurrentFileName() stay as they were until those are called again, so a reference fetched
// earlier still shows the old record's text.
PtPreviewMediaInfo& PtPreviewMediaInfo::operator=(const PtPreviewMediaInfo& other) {
  PtPreviewMediaInfoData* old = nullptr;
  {
    PtMutexLocker lock(mPreviewMediaMutex_);
    // Covers self-assignment and two handles already on the same record: old then stays null and
    // no count changes.
    if (other.mData != mData) {
      // The new record is counted before the pointer is switched, so this handle never points at a
      // record it holds no reference on.
      other.mData->incRefCount();
      old = mData;
      mData = other.mData;
    }
  }
  // Dropped outside the lock: the last reference releases the source's item,
  // which calls into its plug-in.
  if (old)
    old->decRefCount();
  return *this;
}

// Takes no item lock, for the same reason as the assignment: this may be the last reference, and
// the plug-in's Release must not run while the lock is held.
PtPreviewMediaInfo::~PtPreviewMediaInfo() {
  if (mData)
    mData->decRefCount();
}

//===-- IPtModelMediaInfo ---------------------------------------------------------===//

long long PtPreviewMediaInfo::getMediaDateTime() const {
  // read() copies the field while the lock is held and returns the copy, so the result is a
  // snapshot that later writes do not change.
  return read(&PtPreviewMediaInfoData::mMediaDateTime);
}
unsigned int PtPreviewMediaInfo::getMediaId() const {
  return read(&PtPreviewMediaInfoData::mMediaId);
}
ModelMediaType PtPreviewMediaInfo::getMediaType() const {
  return read(&PtPreviewMediaInfoData::mMediaType);
}
int PtPreviewMediaInfo::getMediaDateType() const {
  return read(&PtPreviewMediaInfoData::mDateType);
}

const QString& PtPreviewMediaInfo::getCurrentPath() const {
  // currentPath() has released the lock by the time the handle's own copy is assigned, so the lock
  // guards the record but not mPathCopy. Each call refreshes that same member, and text seen
  // through an earlier reference changes with it.
  mPathCopy = currentPath();
  return mPathCopy;
}

const QString& PtPreviewMediaInfo::getCurrentFileName() const {
  mFileNameCopy = currentFileName();
  return mFileNameCopy;
}

QSize PtPreviewMediaInfo::getMediaPixelSize() const {
  // Both numbers are read under one locking. With two read() calls, a thumbnail changing from
  // 160x120 to 120x160 in between could come out as 160x160. Until a size is stored, the result is
  // -1 by -1.
  PtMutexLocker lock(mPreviewMediaMutex_);
  return QSize(mData->mPixelWidth, mData->mPixelHeight);
}

bool PtPreviewMediaInfo::getHasAudioAnnotation() const {
  return read(&PtPreviewMediaInfoData::mHasAudioAnnotation);
}

bool PtPreviewMediaInfo::getThumbnailPixmap(PtPixmap& out) const {
  PtMutexLocker lock(mPreviewMediaMutex_);
  if (mData->mThumbnail.isNull())
    return false;
  out = mData->mThumbnail;
  return true;
}

void PtPreviewMediaInfo::setThumbnailPixmap(const PtPixmap& pixmap) {
  // One locking covers the pixmap, the flag and the size, so no reader sees the new picture with
  // the old size. mThumbnailUpdated is not touched; it has its own setter.
  PtMutexLocker lock(mPreviewMediaMutex_);
  mData->mThumbnail = pixmap;
  mData->mPixmapRequested = true;
  setMediaPixelSize(pixmap.width(), pixmap.height());
}

// Takes no lock itself, because setThumbnailPixmap() calls it with the item lock already held.
void PtPreviewMediaInfo::setMediaPixelSize(int width, int height) {
  mData->mPixelWidth = width;
  mData->mPixelHeight = height;
}

bool PtPreviewMediaInfo::getIsPixmapRequested() {
  return read(&PtPreviewMediaInfoData::mPixmapRequested);
}
void PtPreviewMediaInfo::setIsPixmapRequested(bool on) {
  write(&PtPreviewMediaInfoData::mPixmapRequested, on);
}
int PtPreviewMediaInfo::getRotationAngle() { return read(&PtPreviewMediaInfoData::mRotationAngle); }
bool PtPreviewMediaInfo::getIsDuplicate() { return read(&PtPreviewMediaInfoData::mDuplicate); }
unsigned int PtPreviewMediaInfo::getFileSize() const {
  return read(&PtPreviewMediaInfoData::mFileSize);
}
void PtPreviewMediaInfo::setPosterFrameTime(double seconds) {
  write(&PtPreviewMediaInfoData::mPosterFrameTime, seconds);
}

bool PtPreviewMediaInfo::getVideoSetAsPosterFrameEnabled() {
  return read(&PtPreviewMediaInfoData::mSetAsPosterFrameEnabled);
}

bool PtPreviewMediaInfo::getVideoPlayPauseEnabled() {
  return read(&PtPreviewMediaInfoData::mPlayPauseEnabled);
}
bool PtPreviewMediaInfo::getVideoScrubbingEnabled() {
  return read(&PtPreviewMediaInfoData::mScrubbingEnabled);
}

//===-- Further operations ----------------------------------------------------------===//

PtDate PtPreviewMediaInfo::getMediaPtDate() const {
  // Made from the time at which the record was created, not from mMediaDateTime, so
  // setMediaDateTime() has no effect on this date.
  return PtDate::fromMSecsSinceEpoch(read(&PtPreviewMediaInfoData::mCreationMs));
}
QString PtPreviewMediaInfo::getOrignalPath() const {
  return read(&PtPreviewMediaInfoData::mOriginalPath);
}
QString PtPreviewMediaInfo::getOrignalFileName() const {
  return read(&PtPreviewMediaInfoData::mOriginalFileName);
}
long long PtPreviewMediaInfo::getFileDateTime() const {
  return read(&PtPreviewMediaInfoData::mFileDateTime);
}

QString PtPreviewMediaInfo::currentPath() const {
  return read(&PtPreviewMediaInfoData::mCurrentPath);
}
QString PtPreviewMediaInfo::currentFileName() const {
  return read(&PtPreviewMediaInfoData::mCurrentFileName);
}
// Hands out the bare pointer without adding a reference. The record's reference keeps the item
// alive, so the caller should hold a handle on the record for as long as it uses the pointer.
IMediaItem* PtPreviewMediaInfo::getMediaItem() const {
  return read(&PtPreviewMediaInfoData::mMediaItem);
}
bool PtPreviewMediaInfo::getThumbnailUpdated() const {
  return read(&PtPreviewMediaInfoData::mThumbnailUpdated);
}
bool PtPreviewMediaInfo::getIsCheckedForImport() const {
  return read(&PtPreviewMediaInfoData::mCheckedForImport);
}
bool PtPreviewMediaInfo::getIsDisplayed() const {
  return read(&PtPreviewMediaInfoData::mDisplayed);
}
double PtPreviewMediaInfo::getPosterFrameTime() const {
  return read(&PtPreviewMediaInfoData::mPosterFrameTime);
}
QString PtPreviewMediaInfo::getDuplicateFolderName() const {
  return read(&PtPreviewMediaInfoData::mDuplicateFolderName);
}
float PtPreviewMediaInfo::getApertureValue() const {
  return read(&PtPreviewMediaInfoData::mApertureValue);
}
QString PtPreviewMediaInfo::getExposureTimeRational() const {
  return read(&PtPreviewMediaInfoData::mExposureTimeRational);
}
float PtPreviewMediaInfo::getExposureBias() const {
  return read(&PtPreviewMediaInfoData::mExposureBias);
}
long PtPreviewMediaInfo::getIsoSpeed() const { return read(&PtPreviewMediaInfoData::mIsoSpeed); }
QString PtPreviewMediaInfo::getBrightnessValue() const {
  return read(&PtPreviewMediaInfoData::mBrightnessValue);
}
QString PtPreviewMediaInfo::getLens() const { return read(&PtPreviewMediaInfoData::mLens); }
float PtPreviewMediaInfo::getFocalLenght() const {
  return read(&PtPreviewMediaInfoData::mFocalLength);
}
// A separate value from getMediaPixelSize(): storing a thumbnail does not change it, and it is 0
// rather than -1 until set.
long PtPreviewMediaInfo::getWidth() const { return read(&PtPreviewMediaInfoData::mWidth); }
long PtPreviewMediaInfo::getHeight() const { return read(&PtPreviewMediaInfoData::mHeight); }
float PtPreviewMediaInfo::getResolution() const {
  return read(&PtPreviewMediaInfoData::mResolution);
}
QString PtPreviewMediaInfo::getColorProfileName() const {
  return read(&PtPreviewMediaInfoData::mColorProfileName);
}
QString PtPreviewMediaInfo::getWhiteBalance() const {
  return read(&PtPreviewMediaInfoData::mWhiteBalance);
}
QString PtPreviewMediaInfo::getImageUniqueId() const {
  return read(&PtPreviewMediaInfoData::mImageUniqueId);
}
QString PtPreviewMediaInfo::getCreator() const { return read(&PtPreviewMediaInfoData::mCreator); }
QString PtPreviewMediaInfo::getHeadline() const { return read(&PtPreviewMediaInfoData::mHeadline); }
QString PtPreviewMediaInfo::getUrgency() const { return read(&PtPreviewMediaInfoData::mUrgency); }
QString PtPreviewMediaInfo::getTitle() const { return read(&PtPreviewMediaInfoData::mTitle); }
QString PtPreviewMediaInfo::getPreservedFileName() const {
  return read(&PtPreviewMediaInfoData::mPreservedFileName);
}
bool PtPreviewMediaInfo::getBatchRenameUpdated() const {
  return read(&PtPreviewMediaInfoData::mBatchRenameUpdated);
}

void PtPreviewMediaInfo::setMediaId(unsigned int id) {
  write(&PtPreviewMediaInfoData::mMediaId, id);
}
void PtPreviewMediaInfo::setMediaDateTime(long long dateTime) {
  write(&PtPreviewMediaInfoData::mMediaDateTime, dateTime);
}
// Stored as given, without bringing it into one turn: 450 is read back as 450, not 90.
void PtPreviewMediaInfo::setRotationAngle(int degrees) {
  write(&PtPreviewMediaInfoData::mRotationAngle, degrees);
}
// Leaves mDuplicate alone, so an item marked as a duplicate can still be checked afterwards.
void PtPreviewMediaInfo::setCheckedForImport(bool on) {
  write(&PtPreviewMediaInfoData::mCheckedForImport, on);
}

// Overwrites any earlier check mark: after setCheckedForImport(false), a call with false here
// checks the item again. A choice that should last must therefore be set after this call.
void PtPreviewMediaInfo::setIsDuplicate(bool on) {
  PtMutexLocker lock(mPreviewMediaMutex_);
  mData->mDuplicate = on;
  mData->mCheckedForImport = !on;
}

// Stores the name only; the duplicate mark and the check mark are set through setIsDuplicate().
void PtPreviewMediaInfo::setDuplicateFolderName(const QString& name) {
  write(&PtPreviewMediaInfoData::mDuplicateFolderName, name);
}
void PtPreviewMediaInfo::setThumbnailUpdated(bool on) {
  write(&PtPreviewMediaInfoData::mThumbnailUpdated, on);
}
void PtPreviewMediaInfo::setIsDisplayed(bool on) { write(&PtPreviewMediaInfoData::mDisplayed, on); }
// Changes only the record's text; the original name is a separate field, and a reference from
// getCurrentFileName() shows the new name only after that is called again.
void PtPreviewMediaInfo::setCurrentFileName(const QString& name) {
  write(&PtPreviewMediaInfoData::mCurrentFileName, name);
}
void PtPreviewMediaInfo::setCurrentPath(const QString& path) {
  write(&PtPreviewMediaInfoData::mCurrentPath, path);
}
void PtPreviewMediaInfo::setOrignalPath(const QString& path) {
  write(&PtPreviewMediaInfoData::mOriginalPath, path);
}
void PtPreviewMediaInfo::setOrignalFileName(const QString& name) {
  write(&PtPreviewMediaInfoData::mOriginalFileName, name);
}
void PtPreviewMediaInfo::setVideoScrubbingEnabled(bool on) {
  write(&PtPreviewMediaInfoData::mScrubbingEnabled, on);
}
void PtPreviewMediaInfo::setVideoPlayPauseEnabled(bool on) {
  write(&PtPreviewMediaInfoData::mPlayPauseEnabled, on);
}
void PtPreviewMediaInfo::setVideoSetAsPosterFrameEnabled(bool on) {
  write(&PtPreviewMediaInfoData::mSetAsPosterFrameEnabled, on);
}
void PtPreviewMediaInfo::setApertureValue(float value) {
  write(&PtPreviewMediaInfoData::mApertureValue, value);
}
void PtPreviewMediaInfo::setExposureTimeRational(const QString& text) {
  write(&PtPreviewMediaInfoData::mExposureTimeRational, text);
}
void PtPreviewMediaInfo::setExposureBias(float value) {
  write(&PtPreviewMediaInfoData::mExposureBias, value);
}
void PtPreviewMediaInfo::setIsoSpeed(long value) {
  write(&PtPreviewMediaInfoData::mIsoSpeed, value);
}
void PtPreviewMediaInfo::setBrightnessValue(const QString& text) {
  write(&PtPreviewMediaInfoData::mBrightnessValue, text);
}
void PtPreviewMediaInfo::setLens(const QString& text) {
  write(&PtPreviewMediaInfoData::mLens, text);
}
void PtPreviewMediaInfo::setFocalLenght(float value) {
  write(&PtPreviewMediaInfoData::mFocalLength, value);
}
void PtPreviewMediaInfo::setWidth(long pixels) { write(&PtPreviewMediaInfoData::mWidth, pixels); }
void PtPreviewMediaInfo::setHeight(long pixels) { write(&PtPreviewMediaInfoData::mHeight, pixels); }
void PtPreviewMediaInfo::setResolution(float value) {
  write(&PtPreviewMediaInfoData::mResolution, value);
}
void PtPreviewMediaInfo::setColorProfileName(const QString& text) {
  write(&PtPreviewMediaInfoData::mColorProfileName, text);
}
void PtPreviewMediaInfo::setWhiteBalance(const QString& text) {
  write(&PtPreviewMediaInfoData::mWhiteBalance, text);
}
void PtPreviewMediaInfo::setImageUniqueId(const QString& text) {
  write(&PtPreviewMediaInfoData::mImageUniqueId, text);
}
void PtPreviewMediaInfo::setCreator(const QString& text) {
  write(&PtPreviewMediaInfoData::mCreator, text);
}
void PtPreviewMediaInfo::setHeadline(const QString& text) {
  write(&PtPreviewMediaInfoData::mHeadline, text);
}
void PtPreviewMediaInfo::setUrgency(const QString& text) {
  write(&PtPreviewMediaInfoData::mUrgency, text);
}
void PtPreviewMediaInfo::setTitle(const QString& text) {
  write(&PtPreviewMediaInfoData::mTitle, text);
}
void PtPreviewMediaInfo::setPreservedFileName(const QString& text) {
  write(&PtPreviewMediaInfoData::mPreservedFileName, text);
}
void PtPreviewMediaInfo::setBatchRenameUpdated(bool on) {
  write(&PtPreviewMediaInfoData::mBatchRenameUpdated, on);
}

bool PtPreviewMediaInfo::sharesRecordWith(const PtPreviewMediaInfo& other) const {
  // One lock is enough for both handles, since it is shared by the whole class and operator=
  // switches a handle's record under it.
  PtMutexLocker lock(mPreviewMediaMutex_);
  return mData == other.mData;
}

int PtPreviewMediaInfo::recordRefCount() const {
  PtMutexLocker lock(mPreviewMediaMutex_);
  // The count may already be out of date when the caller gets it, because references are dropped
  // without this lock. shareRecordOf() raises it by one, and destroying that handle lowers it by
  // one.
  return mData->getRefCount();
}

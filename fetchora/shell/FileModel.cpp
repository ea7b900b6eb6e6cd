// FileModel.cpp - file items over shared data blocks and the shell's model of them.
#include "fetchora/shell/FileModel.h"

FileMediaInfo::FileMediaInfo() : mData(new FileMediaInfoData)
{
  mData->incRefCount();
}

// Only the data block is shared. The base is default-constructed, so the new item does not inherit
// the other's own reference count.
FileMediaInfo::FileMediaInfo(const FileMediaInfo& other) : CQeBaseImpl<IPtModelMediaInfo>(), mData(other.mData)
{
  mData->incRefCount();
}

FileMediaInfo& FileMediaInfo::operator=(const FileMediaInfo& other)
{
  // Comparing blocks covers self-assignment as well as two items that already share one; the new
  // block is counted before the old one is let go.
  if (other.mData != mData) {
    other.mData->incRefCount();
    mData->decRefCount();
    mData = other.mData;
  }
  return *this;
}

FileMediaInfo::~FileMediaInfo()
{
  mData->decRefCount();
}

long long FileMediaInfo::getMediaDateTime() const
{
  return mData->mMediaDate.isValid() ? mData->mMediaDate.localTime64() : 0;
}

bool FileMediaInfo::getThumbnailPixmap(PtPixmap& out) const
{
  if (mData->mThumbnail.isNull())
    return false;
  out = mData->mThumbnail;
  return true;
}

void FileMediaInfo::setThumbnailPixmap(const PtPixmap& pixmap)
{
  // The thumbnail's size replaces the media's pixel size: after a 160x120 thumbnail,
  // getMediaPixelSize() reports 160x120 for each item on this block.
  mData->mThumbnail = pixmap;
  setMediaPixelSize(pixmap.width(), pixmap.height());
}

void FileMediaInfo::setCurrentPath(const QString& folder, const QString& fileName)
{
  mData->mCurrentPath = folder;
  mData->mCurrentFileName = fileName;
}

void FileMediaInfo::setMediaPixelSize(int width, int height)
{
  mData->mPixelWidth = width;
  mData->mPixelHeight = height;
}

//===-- FileModel -------------------------------------------------------------===//

FileModel::~FileModel()
{
  clearAll();
}

IPtModelMediaInfo* FileModel::getModelMediaInfoPtr(unsigned long mediaId)
{
  auto* item = new FileMediaInfo;
  // The cast drops high bits, so 0x100000001 would find item 1; the range check on the next line
  // rejects such ids.
  const auto it = mItems.find(static_cast<unsigned int>(mediaId));
  if (mediaId <= 0xFFFFFFFFul && it != mItems.end())
    *item = *it->second;
  return item;
}

unsigned int FileModel::addModelMediaInfoPtr(FileMediaInfo* item)
{
  // One more increment at the all-ones value would wrap to 0, the id that default items carry.
  if (!item || mLastMediaId == 0xFFFFFFFFu)
    return mLastMediaId;
  ++mLastMediaId;
  item->setMediaId(mLastMediaId);
  mItems[mLastMediaId] = item;
  item->IncrRefCount();
  return mLastMediaId;
}

void FileModel::removeModelMediaInfo(unsigned long mediaId)
{
  if (mediaId > 0xFFFFFFFFul)
    return;
  const auto it = mItems.find(static_cast<unsigned int>(mediaId));
  if (it == mItems.end())
    return;
  FileMediaInfo* item = it->second;
  mItems.erase(it);
  item->DecrRefCount();
  // Ids can therefore recur: after removing 3 of 1, 2, 3 the next is 4, but after removing all
  // three it is 1, so an id kept from before may then name another file.
  if (mItems.empty())
    mLastMediaId = 0;
}

void FileModel::clearAll()
{
  std::map<unsigned int, FileMediaInfo*> items;
  // Releasing from a local map keeps the model consistent, already empty, if an item's destruction
  // leads back into it.
  items.swap(mItems);
  for (auto& [id, item] : items)
    item->DecrRefCount();
  mLastMediaId = 0;
}

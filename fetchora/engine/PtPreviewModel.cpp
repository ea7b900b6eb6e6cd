// PtPreviewModel.cpp - the device's media items by id under one model lock.
#include "fetchora/engine/PtPreviewModel.h"

#include "fetchora/engine/PtPreviewMediaInfo.h"

#include <vector>

PtMutex PtPreviewModel::mPreviewModelMutex_;

PtPreviewModel::~PtPreviewModel() { clearAll(); }

IPtModelMediaInfo* PtPreviewModel::getQeModelMediaInfoPtr(unsigned long mediaId) {
  return getModelMediaInfoPtr(mediaId);
}

IPtModelMediaInfo* PtPreviewModel::getModelMediaInfoPtr(unsigned long mediaId) {
  {
    PtMutexLocker lock(mPreviewModelMutex_);
    if (mediaId <= 0xFFFFFFFFul) {
      const auto it = mItems.find(static_cast<unsigned int>(mediaId));
      // Takes the item lock under the model lock: the documented order. A
      // handle on the record itself: a fresh record made only to be dropped
      // would cost a reading of the clock and the time zone for every call.
      if (it != mItems.end())
        return PtPreviewMediaInfo::shareRecordOf(*it->second);
    }
  }
  return new PtPreviewMediaInfo;
}

unsigned int PtPreviewModel::addModelMediaInfoPtr(PtPreviewMediaInfo* item) {
  PtMutexLocker lock(mPreviewModelMutex_);
  if (!item || mLastMediaId == 0xFFFFFFFFu)
    return mLastMediaId;
  ++mLastMediaId;
  item->setMediaId(mLastMediaId);
  mItems[mLastMediaId] = item;
  item->IncrRefCount();
  return mLastMediaId;
}

void PtPreviewModel::clearAll() {
  std::unordered_map<unsigned int, PtPreviewMediaInfo*> dropped;
  {
    PtMutexLocker lock(mPreviewModelMutex_);
    dropped.swap(mItems);
    mLastMediaId = 0;
  }
  for (auto& entry : dropped)
    entry.second->DecrRefCount();
}

void PtPreviewModel::removeModelMediaInfo(unsigned long mediaId) {
  PtPreviewMediaInfo* dropped = nullptr;
  {
    PtMutexLocker lock(mPreviewModelMutex_);
    if (mediaId > 0xFFFFFFFFul)
      return;
    const auto it = mItems.find(static_cast<unsigned int>(mediaId));
    if (it != mItems.end()) {
      dropped = it->second;
      mItems.erase(it);
    }
    if (mItems.empty())
      mLastMediaId = 0;
  }
  if (dropped)
    dropped->DecrRefCount();
}

bool PtPreviewModel::isEmpty() {
  PtMutexLocker lock(mPreviewModelMutex_);
  return mItems.empty();
}

unsigned int PtPreviewModel::count() {
  PtMutexLocker lock(mPreviewModelMutex_);
  return static_cast<unsigned int>(mItems.size());
}

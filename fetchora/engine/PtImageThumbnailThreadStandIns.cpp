// PtImageThumbnailThreadStandIns.cpp - STAND-INs for the worker's media listing, copy, hand-off and album callbacks.
//
// STAND-IN until "Download engine II" brings them: the listing counts the
// items by kind and lets them go, the copy copies nothing, the hand-off
// hands nothing to the sink, and no album picker exists, so no album can be
// picked and none was created in this session.
#include "fetchora/engine/PtDownloadDialogLink.h"
#include "fetchora/engine/PtImageThumbnailThread.h"
#include "fetchora/engine/PtWorkerEvents.h"

int32_t PtImageThumbnailThread::loadMedia(IEnumMediaItem* items, const QString&)
{
  int32_t result = kQuixOk;
  while (mDialog && !mDialog->mStopLoading.load()) {
    CPropMediaItem r{};
    QuixSetHeader(r);
    result = items->Next(&r.hdr);
    if (result != kQuixOk)
      break;
    if (!QuixHeaderIs<CPropMediaItem>(&r.hdr)) {
      result = kQuixErrInvalidArg;
      break;
    }
    switch (r.itemType) {
    case kMediaItemImage:
      mDialog->mImageCount.fetch_add(1);
      break;
    case kMediaItemVideo:
      mDialog->mVideoCount.fetch_add(1);
      break;
    case kMediaItemAudio:
      mDialog->mAudioCount.fetch_add(1);
      break;
    default:
      break;
    }
    if (r.mediaItem)
      r.mediaItem->Release();
  }
  return result;
}

void PtImageThumbnailThread::acquireMediaCheckedForImport() {}

void PtImageThumbnailThread::applyImportToSink(const PtQuixSource&, const PtModelMediaIdList&, void*, int64_t)
{
  mLogFinished = true;
}

int32_t PtImageThumbnailThread::getNewOrExistingTag(ICollection*, CPropTagInfo*)
{
  return kQuixErrFail;
}

int32_t PtImageThumbnailThread::getUserCreations(CPropTagInfo* out, int count)
{
  if (!out || count < 1)
    return kQuixErrInvalidArg;
  return kQuixOk;
}

// PtDownloadDialogLink.cpp - posting to the dialog while it lives.
#include "fetchora/engine/PtDownloadDialogLink.h"
#include "fetchora/ptplatform/public/includes/PtPostEvent.h"

#include <QEvent>

PtDownloadDialogLink::~PtDownloadDialogLink()
{
  closeLink();
}

int32_t PtDownloadDialogLink::getNewOrExistingTag(ICollection* root, CPropTagInfo*)
{
  if (root)
    root->Release();
  return kQuixErrFail;
}

int32_t PtDownloadDialogLink::getUserCreations(CPropTagInfo*, int)
{
  return kQuixErrFail;
}

bool PtDownloadDialogLink::post(QEvent* event)
{
  // The lock stays held across the post, so closeLink cannot set the flag while an event is on its
  // way to the target. Once closeLink has had the lock, later calls delete their event and return
  // false.
  std::lock_guard<std::mutex> guard(mPostLock);
  if (mLinkClosed) {
    delete event;
    return false;
  }
  PtPostEvent(eventTarget(), event);
  return true;
}

void PtDownloadDialogLink::closeLink()
{
  {
    std::lock_guard<std::mutex> guard(mPostLock);
    mLinkClosed = true;
  }
  // Closed after the flag is set, so a worker let go here finds the link closed at its next post
  // and does not wait again.
  mEventHandledEvent.close();
  mWorkerReadyEvent.close();
}

bool PtDownloadDialogLink::isLinkClosed() const
{
  std::lock_guard<std::mutex> guard(mPostLock);
  return mLinkClosed;
}

void PtDownloadDialogLink::setChosenFolders(std::vector<std::pair<CPropMediaItem, bool>> folders, bool topFolder)
{
  // The old list is swapped out under the lock and released after it, so a plug-in's Release does
  // not run while chosenFolders waits on the worker thread.
  std::vector<std::pair<CPropMediaItem, bool>> old;
  {
    std::lock_guard<std::mutex> guard(mFoldersLock);
    old.swap(mChosenFolders);
    mChosenFolders = std::move(folders);
    mTopFolderChosen = topFolder;
    mFoldersChosen = true;
  }
  for (auto& [folder, listed] : old)
    if (folder.mediaItem)
      folder.mediaItem->Release();
}

void PtDownloadDialogLink::clearChosenFolders()
{
  std::vector<std::pair<CPropMediaItem, bool>> old;
  {
    std::lock_guard<std::mutex> guard(mFoldersLock);
    old.swap(mChosenFolders);
    mTopFolderChosen = false;
    mFoldersChosen = false;
  }
  for (auto& [folder, listed] : old)
    if (folder.mediaItem)
      folder.mediaItem->Release();
}

bool PtDownloadDialogLink::chosenFolders(std::vector<std::pair<CPropMediaItem, bool>>& folders,
                                         bool& topFolder) const
{
  std::lock_guard<std::mutex> guard(mFoldersLock);
  folders.clear();
  topFolder = mTopFolderChosen;
  if (!mFoldersChosen)
    return false;
  // The copy shares the media item pointers. The references are added under the same lock, or
  // setChosenFolders could release an item between the copy and its AddRef.
  folders = mChosenFolders;
  for (auto& [folder, listed] : folders)
    if (folder.mediaItem)
      folder.mediaItem->AddRef();
  return true;
}

// PtImageThumbnailThreadTags.cpp - the worker's album support: the dialog's album picker.
#include "fetchora/engine/PtDownloadDialogLink.h"
#include "fetchora/engine/PtImageThumbnailThread.h"

// A plug-in asks on the worker thread; the dialog answers through its link
// (the album picker runs on the main thread while the worker waits).
int32_t PtImageThumbnailThread::getNewOrExistingTag(ICollection* collection, CPropTagInfo* tag)
{
  PtDownloadDialogLink* dialog = mDialog;
  if (!dialog) {
    if (collection)
      collection->Release();
    return kQuixErrFail;
  }
  return dialog->getNewOrExistingTag(collection, tag);
}

int32_t PtImageThumbnailThread::getUserCreations(CPropTagInfo* out, int count)
{
  PtDownloadDialogLink* dialog = mDialog;
  return dialog ? dialog->getUserCreations(out, count) : kQuixErrFail;
}

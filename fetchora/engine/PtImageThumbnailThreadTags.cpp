// PtImageThumbnailThreadTags.cpp - the worker's album support: the album picker over the
// download dialog.
#include "fetchora/dialog/albums/PtAlbumListViewDialog.h"
#include "fetchora/engine/PtDownloadDialogLink.h"
#include "fetchora/engine/PtImageThumbnailThread.h"

#include <QWidget>

// A plug-in asks on the worker thread; the picker runs on the main thread
// while the worker waits.
int32_t PtImageThumbnailThread::getNewOrExistingTag(ICollection* collection, CPropTagInfo* tag)
{
  QWidget* parent = mDialog ? qobject_cast<QWidget*>(mDialog->eventTarget()) : nullptr;
  return PtAlbumTagSupport::getNewOrExistingTag(parent, collection, tag);
}

int32_t PtImageThumbnailThread::getUserCreations(CPropTagInfo* out, int count)
{
  return PtAlbumTagSupport::getUserCreations(out, count);
}

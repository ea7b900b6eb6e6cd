// PtImageThumbnailThreadTags.cpp - the worker's album support: the album picker over the
// download dialog.
#include "fetchora/dialog/albums/PtAlbumListViewDialog.h"
#include "fetchora/engine/PtDownloadDialogLink.h"
#include "fetchora/engine/PtImageThumbnailThread.h"

#include <QWidget>

// A plug-in asks on the worker thread; the picker runs on the main thread
// while the worker waits, unless the dialog closes its link first (it then
// waits for this worker to end).
int32_t PtImageThumbnailThread::getNewOrExistingTag(ICollection* collection, CPropTagInfo* tag)
{
  PtDownloadDialogLink* dialog = mDialog;
  QWidget* parent = dialog ? qobject_cast<QWidget*>(dialog->eventTarget()) : nullptr;
  return PtAlbumTagSupport::getNewOrExistingTag(
      parent, collection, tag, [dialog] { return dialog && dialog->isLinkClosed(); });
}

int32_t PtImageThumbnailThread::getUserCreations(CPropTagInfo* out, int count)
{
  return PtAlbumTagSupport::getUserCreations(out, count);
}

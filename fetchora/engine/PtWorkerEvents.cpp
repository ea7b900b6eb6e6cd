// PtWorkerEvents.cpp - releasing the folders an unposted folder event collected.
#include "fetchora/engine/PtWorkerEvents.h"

void PtAddFoldersEvent::releaseAll()
{
  for (CPropMediaItem& folder : mFolders) {
    if (folder.mediaItem) {
      try {
        folder.mediaItem->Release();
      } catch (...) {
      }
      folder.mediaItem = nullptr;
    }
  }
  mFolders.clear();
}

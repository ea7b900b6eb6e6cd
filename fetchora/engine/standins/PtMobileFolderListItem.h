// PtMobileFolderListItem.h - STAND-IN for a folder item of the mobile-folder chooser.
//
// STAND-IN until "Download dialog II" brings the chooser: the worker needs
// only whether the item stands for the source itself and the media item of
// a folder.
#ifndef FETCHORA_ENGINE_STANDINS_PTMOBILEFOLDERLISTITEM_H
#define FETCHORA_ENGINE_STANDINS_PTMOBILEFOLDERLISTITEM_H

#include "fetchora/engine/QuixInterfaces.h"

class PtMobileFolderListItem {
public:
  // A folder item borrows the folder's media item; the chooser keeps it.
  PtMobileFolderListItem(bool isSource, IMediaItem* mediaItem) : mIsSource(isSource), mMediaItem(mediaItem) {}

  bool isSourceItem() const { return mIsSource; }
  IMediaItem* mediaItem() const { return mMediaItem; }
  bool subfoldersRequested() const { return mRequested; }
  void setSubfoldersRequested(bool on) { mRequested = on; }

private:
  bool mIsSource;
  IMediaItem* mMediaItem;
  bool mRequested = false;
};

#endif

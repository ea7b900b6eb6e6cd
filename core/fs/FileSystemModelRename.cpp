//===- core/fs/FileSystemModelRename.cpp - Renaming an item ----===//
//
// Apart from the rest of the model: renaming halts the controller's worker
// threads, whose header the node cache's own controller stand-in may not
// meet in one file.
//
//===----------------------------------------------------------------------===//

#include "common/FileSystemUtilities.h"
#include "core/extensions/ModelLock.h"
#include "core/fs/FileSystemModel.h"
#include "core/fs/LabelsAndRatingsFile.h"
#include "core/services/FoldersMonitor.h"
#include "core/services/KelvraController.h"
#include "framework/support/CException.h"
#include "platform/fs/PlatFS.h"

namespace KelvraCore {

using KelvraCommon::FileSystemUtilities;
using Tarvo::CString;

CString FileSystemModel::SetName(const CString& newName) {
  if (!IsLeafName(newName))
    throw Tarvo::CSystemError(plat::fs::kBdNamErr);
  CHaltWorkerThreads halt(true);
  CacheElementRef element;
  {
    ModelMutexLocker hold(fMutex);
    element = fElement;
  }
  if (element)
    CancelRefresh(element, 0, CString("all"), CString());
  PauseWatcherScope pause(GetParentFolderWatcher(Spec()), false);
  ZFileSpec renamed;
  CString oldUri;
  {
    ModelMutexLocker hold(fMutex);
    if (OSErr err = FileSystemUtilities::RenameFile(Spec(), newName, renamed))
      throw Tarvo::CSystemError(err);
    KelvraURI copy(fURI);
    oldUri = copy.AsString();
  }
  // A name that is one leaf renames the item in place: the new path lies in
  // the item's own folder.
  CString newPath;
  renamed.GetFullPath(newPath, true, true, true);
  const CString answer = UriForPath(newPath);
  RenamePathInCollections(oldUri, answer);
  LabelsAndRatingsFile& labels = LabelsAndRatingsFile::GetInstance();
  if (labels.RenameItem(*this, newName))
    labels.Save();
  return answer;
}

} // namespace KelvraCore

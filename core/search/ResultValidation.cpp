//===- core/search/ResultValidation.cpp - Re-checking a search's results --===//

#include "core/search/ResultValidation.h"

#include <sys/stat.h>

#include "core/fs/FileSystemModel.h"
#include "core/cache/CacheElement.h"
#include "core/cache/ChildrenInfoset.h"
#include "core/cache/InfosetStatus.h"
#include "core/cache/KelvraNode.h"
#include "core/search/SearchModel.h"
#include "core/services/CoreLifecycle.h"
#include "core/services/FoldersMonitor.h"
#include "platform/fs/PlatFS.h"

namespace KelvraCore {

using Tarvo::CString;

ValidateResultsThread::ValidateResultsThread() { SetCThreadPriority(kPriority_Low); }

void ValidateResultsThread::SetModel(const ExtensionModelRef& model) {
  std::lock_guard<std::mutex> hold(fLock);
  fModel = boost::dynamic_pointer_cast<FSSearchModel>(model);
}

void ValidateResultsThread::Start(unsigned long stackSize) {
  fStop.store(false);
  Tarvo::CThread::Start(stackSize);
}

long ValidateResultsThread::Run() {
  struct Cleanup {
    std::atomic<std::thread::id>& on;
    ~Cleanup() {
      CleanupThreadResources();
      on.store(std::thread::id());
    }
  } cleanup{fRunningOn};
  fRunningOn.store(std::this_thread::get_id());
  try {
    Validate();
  } catch (...) {
    // A failed pass ends quietly; the list keeps the status it has.
  }
  return 0;
}

bool ValidateResultsThread::Validate() {
  boost::shared_ptr<FSSearchModel> model;
  {
    std::lock_guard<std::mutex> hold(fLock);
    model.swap(fModel);
  }
  CacheElementRef element = model ? model->GetElement() : CacheElementRef();
  if (!element || fStop.load())
    return false;
  NodeList children;
  if (auto infoset = element->GetChildrenInfoset())
    infoset->GetChildren(children);
  element->SetChildrenStatus(InfosetStatus(CString("search-in-progress"), kStatusInProgress, 1));
  for (const KelvraNodeRef& child : children) {
    if (fStop.load())
      return false;
    if (!child)
      continue;
    ExtensionModelRef childModel = child->GetModel();
    auto fileModel = boost::dynamic_pointer_cast<FileSystemModel>(childModel);
    if (!fileModel)
      continue;  // not a file: it leaves the list
    struct ::stat info {};
    const std::string path = child->GetFilePath().UTF8String();
    if (plat::fs::LStatus(path, info) != 0) {
      // The item is gone, so its folder is found by the path's parent.
      const std::size_t slash = path.rfind('/');
      FolderWatcherRef watcher;
      if (slash != std::string::npos && slash > 0)
        watcher = FindFolderWatcher(ZFileSpec(CString::FromUTF8(path.substr(0, slash))));
      if (watcher)
        watcher->NotifyChanged();
      else if (CacheElementRef gone = child->GetCacheElement())
        gone->Purge();
      continue;
    }
    element->AddChild(child->GetURI(), childModel, 2, 0);
    fileModel->CheckForChanges(nullptr);
  }
  element->SetChildrenStatus(InfosetStatus(model->GetSessionCookie(), kStatusGood, 1));
  return true;
}

} // namespace KelvraCore

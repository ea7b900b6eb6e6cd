//===- core/search/OsSearch.cpp - Quick searches through the desktop's index ===//

#include "core/search/OsSearch.h"

#include "common/ZFileSpec.h"
#include "core/cachedb/SqlStore.h"
#include "core/cachedb/StoreServices.h"
#include "core/fs/FileSystemModel.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetStatus.h"
#include "core/cache/KelvraNode.h"
#include "core/search/SearchJobs.h"
#include "core/search/SearchModel.h"
#include "core/services/CoreLifecycle.h"
#include "framework/runtime/KelvraLog.h"
#include "platform/desktopsearch/PlatDesktopSearch.h"

namespace KelvraCore {

using Tarvo::CString;

namespace {

// Runs a quick search through the desktop's file index on a thread of its own. RunExternalSearch
// starts the thread; the index hands paths to AddResults, which adds their nodes as children of
// the model's element. When the index is unavailable, the model searches the store instead. The
// stop flag is shared: the platform search receives it, and AddResults polls it for each path.
constexpr unsigned long kSearchThreadStack = 0x80000;
constexpr uint32_t kPublishEvery = 20;

void SetInProgress(const CacheElementRef& element) {
  element->SetChildrenStatus(InfosetStatus(CString("search-in-progress"), kStatusInProgress, 1));
}

/// The scope's URL: the target folder's, with a final "/" so that a
/// sibling sharing the name's start is not in it; empty for the computer.
std::string ScopeOf(const KelvraNodeRef& target) {
  if (!target || target->IsComputerNode())
    return std::string();
  const CString url = target->GetFileSpec().GetURL();
  std::string text = url.UTF8String();
  if (text.empty())
    return "file:///nowhere/";  // a target without a path finds nothing
  if (text.back() != '/')
    text += '/';
  return text;
}

} // namespace

SpotlightThread::SpotlightThread(FSSearchModel* model)
    : fModel(model), fSearchText(model->GetSearch().quickSearchValue.UTF8String()) {
  SetCThreadPriority(kPriority_Low);
  // Results below the cache's own location are left out later. Without a store the prefix stays
  // empty and nothing is left out.
  if (SqlStore* store = GetSqlStore(false))
    fExcludedPrefix = store->GetCacheLocation().UTF8String();
}

void SpotlightThread::Start(unsigned long stackSize) {
  // The flags are reset before the thread starts; afterwards, a stop requested early could be
  // lost.
  fFinished.store(false);
  fStopped.store(false);
  fProcessed = 0;
  Tarvo::CThread::Start(stackSize);
}

long SpotlightThread::Run() {
  struct Cleanup {
    ~Cleanup() { CleanupThreadResources(); }
  } cleanup;
  try {
    Search();
  } catch (...) {
    // The list keeps what was found.
  }
  return 0;
}

bool SpotlightThread::AddResults(const std::vector<std::string>& paths) {
  CacheElementRef element = fModel->GetElement();
  if (!element)
    return false;
  for (const std::string& path : paths) {
    if (fStopped.load())
      return false;
    const bool mine = !fExcludedPrefix.empty() && path.compare(0, fExcludedPrefix.size(), fExcludedPrefix) == 0;
    if (!mine) {
      KelvraNodeRef node;
      try {
        node = KelvraNode::GetNode(CString::FromUTF8(path));
      } catch (...) {
        node.reset();
      }
      if (node) {
        ExtensionModelRef own = node->GetModel();
        ExtensionModelRef kept = element->AddChild(node->GetURI(), own, 0, 0);
        // AddChild can return a model other than the one offered. That one may hold older file
        // data, so it is checked for changes.
        if (kept && kept != own)
          if (auto file = boost::dynamic_pointer_cast<FileSystemModel>(kept))
            file->CheckForChanges(nullptr);
      }
    }
    // Tests the count before raising it, so the first path is published at once, then the 21st and
    // the 41st. Skipped paths count too, and the count runs on across calls.
    if (fProcessed++ % kPublishEvery == 0)
      SetInProgress(element);
  }
  // Publishes what came after the last full step of this call.
  SetInProgress(element);
  return !fStopped.load();
}

void SpotlightThread::Search() {
  std::string why;
  const auto result = plat::desktopsearch::Search(
      ScopeOf(fModel->GetTarget()), fSearchText, kPublishEvery,
      [this](const std::vector<std::string>& paths) { return AddResults(paths); }, &fStopped, &why);
  fFinished.store(true);
  if (result == plat::desktopsearch::kUnavailable) {
    // Static, so the message is logged once per process, however many searches fall back.
    static std::atomic<bool> told{false};
    if (!told.exchange(true))
      KelvraCommon::LogString("Desktop search: no file index on the session bus (%s); quick searches "
                       "search the cache instead",
                       why.c_str());
    fModel->SearchStoreInstead();
    return;
  }
  // A stopped search must not mark its partial list complete.
  if (result == plat::desktopsearch::kStopped || fStopped.load())
    return;
  if (CacheElementRef element = fModel->GetElement())
    element->SetChildrenStatus(InfosetStatus(CString("search-complete"), kStatusGood, 1));
}

void RunExternalSearch(FSSearchModel& model, ExternalSearch& job) {
  if (!GetSqlStore(false))
    return;
  // The thread delivers the results from here on, so the job can leave the model without waiting
  // for them.
  model.StartSpotlightThread(kSearchThreadStack);
  model.DropJob(&job);
}

} // namespace KelvraCore

//===- core/search/CacheSearch.cpp - Searches answered from the cache -----===//

#include <deque>

#include "common/FileSystemUtilities.h"
#include "common/GlobalHaltSignal.h"
#include "common/ZFileSpec.h"
#include "core/cachedb/SqlStore.h"
#include "core/cachedb/StoreServices.h"
#include "core/extensions/ExtensionHandler.h"
#include "core/fs/FileSystemModel.h"
#include "core/cache/CacheElement.h"
#include "core/cache/ChildrenInfoset.h"
#include "core/cache/InfosetStatus.h"
#include "core/cache/KelvraNode.h"
#include "core/search/SearchJobs.h"
#include "core/search/SearchModel.h"
#include "core/services/JobManagers.h"
#include "core/services/KelvraController.h"
#include "framework/support/CException.h"
#include "framework/runtime/CSystemTime.h"
#include "platform/fs/PlatFS.h"

#include <chrono>
#include <thread>

namespace KelvraCore {

using KelvraCommon::FileSystemUtilities;
using Tarvo::CString;

namespace {

// Asked between rows, between update jobs and while waiting for the computer's children. A halt
// leaves those loops by throwing CAbort, which RunCacheSearch catches to queue the job again.
bool Halted() { return SearchHalted(); }

void SetInProgress(const CacheElementRef& element) {
  element->SetChildrenStatus(InfosetStatus(CString("search-in-progress"), kStatusInProgress, 1));
}

/// The extension in charge of the target's items and its name.
ExtensionHandlerRef HandlerOf(FSSearchModel& model) {
  return model.GetTarget() ? model.GetTarget()->GetExtensionHandler() : ExtensionHandlerRef();
}

// Without a target or a handler the name falls back to "fileSystem", so the store queries still
// get an extension name.
CString ExtensionNameOf(FSSearchModel& model) {
  ExtensionHandlerRef handler = HandlerOf(model);
  return handler ? handler->GetName() : CString("fileSystem");
}

/// The file-system model of the live node of uri when that model stands
/// for the path the URI names (a folder just walked has one for each of
/// its items); empty otherwise, and the row's model is made afresh.
ExtensionModelRef LiveModelOf(const CString& uri) {
  const KelvraNodeRef node = KelvraNode::FindNode(uri);
  if (!node)
    return ExtensionModelRef();
  ExtensionModelRef model = node->GetModel();
  // The cast gives an empty pointer both for a node without a model and for a model of another
  // type, so one test covers both cases as well as a URI that differs.
  auto fileModel = boost::dynamic_pointer_cast<FileSystemModel>(model);
  if (!fileModel || fileModel->GetURI() != uri)
    return ExtensionModelRef();
  return model;
}

/// Publishes one row; true when it was added.
bool PublishRow(FSSearchModel& model, const ExtensionHandlerRef& handler, const PendingResult& row,
                const CacheElementRef& element) {
  if (!handler)
    return false;
  // The item's status, which the check below and the child's node ask
  // for, is read once for both.
  plat::fs::StatusReuseScope reuse;
  // The live model is tried first, which saves making a new one for an item that already has a
  // node.
  ExtensionModelRef itemModel = LiveModelOf(row.path);
  if (!itemModel)
    itemModel = handler->MakeModel(row.path);
  // The check below needs a file spec, so a row whose model is not a FileSystemModel is left out.
  auto fileModel = boost::dynamic_pointer_cast<FileSystemModel>(itemModel);
  if (!fileModel)
    return false;
  unsigned long low = 0, high = 0;
  // A file changed or gone since it was cached is left out.
  if (!FileSystemUtilities::GetBasicFileInfo(fileModel->GetSpec(), &low, &high, nullptr, nullptr,
                                             nullptr, nullptr, nullptr) ||
      low != row.stampLow || high != row.stampHigh)
    return false;
  // The child's type is 1 for a directory and 2 for anything else.
  const int32_t type = fileModel->GetSpec().IsDirectory() ? 1 : 2;
  element->AddChild(row.path, itemModel, type, row.recordId);
  (void)model;
  return true;
}

// The cursor must stand on a row, that is, Next must have returned true. The row copies all that
// PublishRow needs, so it can wait in the pending list after the cursor is freed.
PendingResult RowOf(QueryResultSet& cursor) {
  PendingResult row;
  cursor.GetPath(row.path);
  uint32_t id = 0;
  cursor.GetId(id);
  row.recordId = static_cast<int32_t>(id);
  uint64_t stamp = 0;
  cursor.GetModifiedOrig(stamp);
  // The 64-bit stamp is split into the two halves GetBasicFileInfo returns: 0x0000000500000007
  // gives low 7 and high 5.
  row.stampLow = static_cast<uint32_t>(stamp & 0xFFFFFFFFu);
  row.stampHigh = static_cast<uint32_t>(stamp >> 32);
  return row;
}

// Paths are appended behind those already in the list. Cancelling stops the reading early, but a
// valid cursor is still freed.
void CollectSubfolders(FSSearchModel& model, std::deque<CString>& list, QueryResultSet* cursor) {
  if (!cursor || !cursor->IsValid())
    return;
  while (!model.IsCancelled() && cursor->Next()) {
    CString path;
    cursor->GetPath(path);
    list.push_back(path);
  }
  cursor->FreeResult();
}

void SearchFolder(FSSearchModel& model, SqlStore& store, const CString& folder,
                  const CacheElementRef& element) {
  const SearchSpecification& search = model.GetStoreSearch();
  QueryResultSetRef cursor = store.Search(ExtensionNameOf(model), folder, search.conditionList,
                                          search.conjunction == 1, false);
  // The model's own pending list is passed, so rows cut off by a halt survive until the next run.
  // It must be empty at this point, because PublishCacheResults does not read the cursor while
  // rows are pending.
  std::deque<PendingResult>& pending = model.fPending;
  PublishCacheResults(model, pending, cursor.get(), element);
}

void SearchFolderList(FSSearchModel& model, SqlStore& store, std::deque<CString>& folders,
                      const CacheElementRef& element) {
  const Tarvo::CSystemTime start = Tarvo::CSystemTime::Now();
  while (!folders.empty() && !model.IsCancelled()) {
    // The path is copied because pop_front destroys the element. The folder leaves the list before
    // it is searched; if a halt interrupts it, its remaining rows are in the pending list.
    const CString folder = folders.front();
    folders.pop_front();
    SearchFolder(model, store, folder, element);
    // Time is checked after a folder is finished, so one large folder may overrun the slice;
    // within a folder a halt or a cancel ends the work.
    if ((Tarvo::CSystemTime::Now() - start).Seconds() > kSearchSliceSeconds)
      throw Tarvo::CAbort(true, false);
  }
}

/// The startup volume's root among the computer's children: every cached
/// path lies under it.
KelvraNodeRef StartupVolumeRoot(FSSearchModel& model) {
  KelvraNodeRef computer = model.GetTarget();
  computer->RequestInfoset(kChildrenInfoset, kPriorityHigh, kLevelUnlimited);
  // The children are computed elsewhere, so this polls every 20 ms. A halt throws so that the job
  // is queued again, while a cancelled search returns an empty node.
  while (computer->GetInfosetStatus(kChildrenInfoset) != kStatusGood) {
    if (Halted())
      throw Tarvo::CAbort(true, false);
    if (model.IsCancelled())
      return KelvraNodeRef();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  NodeList children;
  if (CacheElementRef element = computer->GetCacheElement())
    if (auto infoset = element->GetChildrenInfoset())
      infoset->GetChildren(children);
  for (const KelvraNodeRef& child : children) {
    // The first child whose path is "/" settles the result: it is returned if it is a volume with
    // location type 1 or 4, and otherwise the answer is empty without a look at the rest.
    if (!child || child->GetFilePath().UTF8String() != "/")
      continue;
    const ZFileSpec spec = child->GetFileSpec();
    const int location = spec.GetLocationType();
    if (spec.IsVolume() && (location == 1 || location == 4))
      return child;
    return KelvraNodeRef();
  }
  return KelvraNodeRef();
}

} // namespace

// Works in one of two modes. Rows in pending are published and the cursor is ignored; with none
// pending, the cursor is read to its end. A halt in either mode keeps the unpublished rows in
// pending and throws CAbort.
void PublishCacheResults(FSSearchModel& model, std::deque<PendingResult>& pending,
                         QueryResultSet* cursor, const CacheElementRef& element) {
  const ExtensionHandlerRef handler = HandlerOf(model);
  int added = 0;
  if (!pending.empty()) {
    while (!pending.empty() && !model.IsCancelled()) {
      // A halt ends the slice; the rows not yet handled stay pending.
      if (Halted())
        throw Tarvo::CAbort(true, false);
      // Copied before pop_front destroys it. The halt test stands above the pop, so the row at the
      // front is not lost when the slice ends.
      const PendingResult row = pending.front();
      pending.pop_front();
      if (PublishRow(model, handler, row, element))
        ++added;
      // The status is renewed while the count stands at a multiple of ten, zero included, so rows
      // that are left out can renew it too.
      if (added % 10 == 0)
        SetInProgress(element);
    }
    return;
  }
  if (!cursor || !cursor->IsValid())
    return;
  while (!model.IsCancelled() && cursor->Next()) {
    if (Halted()) {
      // Next has already moved to this row, so it is saved before the rest is drained; starting
      // with Next would lose it. The cursor is then freed, and the next run continues from memory.
      pending.push_back(RowOf(*cursor));
      while (cursor->Next())
        pending.push_back(RowOf(*cursor));
      cursor->FreeResult();
      if (!model.IsCancelled())
        throw Tarvo::CAbort(true, false);
      return;
    }
    if (PublishRow(model, handler, RowOf(*cursor), element))
      ++added;
    if (added % 10 == 0)
      SetInProgress(element);
  }
  cursor->FreeResult();
}

void RunCacheSearch(FSSearchModel& model, SimpleSearch& job) {
  SqlStore* store = GetSqlStore(false);
  if (!store)
    return;
  // The local reference keeps the element alive for the whole run.
  CacheElementRef element = model.GetElement();
  if (model.IsCancelled() || !element)
    return;
  // The resumption state belongs to the one job of the model that runs.
  try {
    // Left-over rows go first. SearchFolder hands over the same list, and rows still in it would
    // make PublishCacheResults skip the new cursor.
    if (!model.fPending.empty())
      PublishCacheResults(model, model.fPending, nullptr, element);

    // Every record written so far is seen.
    if (KelvraController* controller = GetKelvraController()) {
      StoreUpdateManager* updates = controller->GetStoreUpdateManager();
      // The waiting store updates are run here, on this thread, before the queries below. A halt
      // between two of them ends the slice.
      while (!model.IsCancelled() && updates->GetJobCount() > 0) {
        if (Halted())
          throw Tarvo::CAbort(true, false);
        updates->RunNextJob();
      }
    }

    const KelvraNodeRef& target = model.GetTarget();
    if (target && target->IsComputerNode()) {
      // The root is queued just for a fresh start. Paths left by an earlier slice, or fPrepared,
      // show that the expansion has been done.
      if (!model.fPrepared && model.fFolderQueue.empty() && model.fSubfolderPaths.empty()) {
        if (KelvraNodeRef root = StartupVolumeRoot(model))
          model.fFolderQueue.push_back(root);
      }
      while (!model.fFolderQueue.empty() && !model.IsCancelled()) {
        KelvraNodeRef folder = model.fFolderQueue.front();
        model.fFolderQueue.pop_front();
        model.fCurrentFolder = folder;
        if (model.ExpandsRecursively()) {
          // The folder itself goes in ahead of its subfolders, so its own items are searched too.
          model.fSubfolderPaths.push_back(folder->GetURI());
          QueryResultSetRef below =
              store->GetSubfoldersRecursive(ExtensionNameOf(model), folder->GetURI());
          CollectSubfolders(model, model.fSubfolderPaths, below.get());
        } else {
          SearchFolder(model, *store, folder->GetURI(), element);
        }
      }
      // Set before the list is searched: when a slice ends inside SearchFolderList, the next run
      // goes on with the remaining paths and does not expand the volume again.
      model.fPrepared = true;
      if (model.ExpandsRecursively())
        SearchFolderList(model, *store, model.fSubfolderPaths, element);
    } else if (target && !model.fPrepared) {
      if (model.ExpandsRecursively()) {
        // A list that still has paths comes from an earlier slice and is used as it is, without a
        // second subfolder query.
        if (model.fSubfolderPaths.empty()) {
          model.fSubfolderPaths.push_back(target->GetURI());
          QueryResultSetRef below =
              store->GetSubfoldersRecursive(ExtensionNameOf(model), target->GetURI());
          CollectSubfolders(model, model.fSubfolderPaths, below.get());
        }
        SearchFolderList(model, *store, model.fSubfolderPaths, element);
        model.fPrepared = true;
      } else {
        // Set first: rows a halt leaves pending are not searched again.
        model.fPrepared = true;
        SearchFolder(model, *store, target->GetURI(), element);
      }
    }
  } catch (const Tarvo::CAbort&) {
    // The job returns to the front of the queue and resumes from the state kept in the model. A
    // cancelled search is not queued again.
    if (!model.IsCancelled()) {
      if (KelvraController* controller = GetKelvraController())
        controller->GetFSSearchManager()->AddJobAtFront(ManagedJobRef(&job));
    }
    return;
  }
  // Reached when no CAbort was thrown. A cancelled search also drops its job here but reports no
  // final status.
  model.DropJob(&job);
  if (model.IsCancelled())
    return;
  // The good status carries the session cookie. If non-indexed items are included, a bad status
  // follows it directly, so the order of the two calls matters.
  element->SetChildrenStatus(InfosetStatus(model.GetSessionCookie(), kStatusGood, 1));
  if (model.IncludesNonIndexed())
    element->SetChildrenStatus(InfosetStatus(CString("sync-cache-and-search"), kStatusBad, 2));
}

} // namespace KelvraCore

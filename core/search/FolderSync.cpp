//===- core/search/FolderSync.cpp - Searching folders the cache does not know ===//

#include "core/search/FolderSync.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

#include <boost/make_shared.hpp>

#include "core/cachedb/SqlStore.h"
#include "core/cachedb/StoreServices.h"
#include "core/extensions/ExtensionHandler.h"
#include "core/extensions/ModelLock.h"
#include "core/fs/FileSystemModel.h"
#include "core/fs/HiddenFileList.h"
#include "core/extraction/NewExtractor.h"
#include "core/nodes/Infoset.h"
#include "core/cache/CacheElement.h"
#include "core/cache/ChildrenInfoset.h"
#include "core/cache/InfosetStatus.h"
#include "core/cache/KelvraNode.h"
#include "core/search/FolderSyncTesting.h"
#include "core/search/SearchJobs.h"
#include "core/search/SearchModel.h"
#include "core/services/JobManagers.h"
#include "core/services/KelvraController.h"
#include "core/services/StoreUpdater.h"
#include "framework/support/CException.h"
#include "framework/text/UTF8.h"
#include "platform/fs/PlatFS.h"

namespace KelvraCore {

// The folder the tests take for a volume's root, without a trailing
// separator (FolderSyncTesting.cpp); empty: the system's.
std::mutex gSyncVolumeRootLock;
std::string gSyncVolumeRoot;

using Tarvo::CString;

namespace {

// Short steps: a folder's children and the record writes are usually
// ready within a few milliseconds, and each step waited past that point
// is lost to the whole walk. The wait for a folder's children also ends
// with the end of any listing.
constexpr int kWaitStepMicroseconds = 250;
std::atomic<uint32_t> gExtractions{0};

void Pause() { std::this_thread::sleep_for(std::chrono::microseconds(kWaitStepMicroseconds)); }

bool Good(const KelvraNodeRef& node, int32_t kind) {
  return node->GetInfosetStatus(kind) == kStatusGood;
}

/// Reads the file's metadata (or, for image properties, its thumbnail and
/// the properties that come with it) now, on this thread.
void ExtractAtOnce(const boost::shared_ptr<FileSystemModel>& model, bool metadata) {
  RCPtr<NewExtractor> job(new NewExtractor(model));
  gExtractions.fetch_add(1);
  if (metadata)
    job->ExtractMetadataForNode(nullptr);
  else
    job->ExtractThumbnail();
}

/// Whether job is the store update of an item of the folder at uri (none
/// when it is empty). Asked under the store update manager's lock: it
/// reads the element's parent path, which takes no lock.
bool IsUpdateOfChild(const ManagedJobRef& job, const CString& uri) {
  auto* update = dynamic_cast<StoreUpdater*>(job.get());
  if (!update || uri.IsEmpty())
    return false;
  const boost::shared_ptr<CacheElement> element = update->GetElement();
  return element && element->GetParentPath() == uri;
}

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  return path;
}

/// child is the "Volumes" folder at a volume's root.
bool IsVolumesFolder(const KelvraNodeRef& parent, const KelvraNodeRef& child) {
  std::string root;
  {
    std::lock_guard<std::mutex> hold(gSyncVolumeRootLock);
    root = gSyncVolumeRoot;
  }
  if (root.empty())
    return parent->IsVolume() && child->GetFilePath().UTF8String() == "/Volumes";
  return WithoutTrailingSlash(parent->GetFilePath().UTF8String()) == root &&
         WithoutTrailingSlash(child->GetFilePath().UTF8String()) == root + "/Volumes";
}

} // namespace

uint32_t GetSyncExtractionCount() { return gExtractions.load(); }

namespace {

/// The path the status line names a walked folder from: the target's
/// parent's, without a trailing separator; none when it names whole paths
/// (no target, the computer, a volume).
std::optional<std::string> IndexingBaseOf(const KelvraNodeRef& target) {
  if (!target || target->IsComputerNode() || target->IsVolume())
    return std::nullopt;
  // A file-system folder's parent shows the path of the folder that holds
  // it, as its own node would: no node (with the reading and writing of
  // its record) is made just to ask it.
  if (auto model = boost::dynamic_pointer_cast<FileSystemModel>(target->GetModel())) {
    const std::string path = model->GetFullPath().UTF8String();
    const std::size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && slash + 1 < path.size()) {
      const std::string_view base(path.data(), slash);
      return Tarvo::WellFormedUTF8(base);
    }
  }
  KelvraNodeRef parent = target->GetParent();
  std::string base = parent ? parent->GetFilePath().UTF8String() : std::string();
  while (base.size() > 1 && base.back() == '/')
    base.pop_back();
  return base;
}

CString IndexingTextFrom(const std::optional<std::string>& under, const KelvraNodeRef& folder) {
  if (!folder)
    return CString();
  if (!under)
    return folder->GetFilePath();
  const std::string& base = *under;
  const std::string path = folder->GetFilePath().UTF8String();
  if (path == base)
    return folder->GetName();
  if (!base.empty() && path.compare(0, base.size(), base) == 0 && path.size() > base.size()) {
    std::size_t from = base.size();
    if (path[from] == '/')
      ++from;
    return CString::FromUTF8(path.substr(from));
  }
  return folder->GetName();
}

} // namespace

CString IndexingTextFor(const KelvraNodeRef& target, const KelvraNodeRef& folder) {
  return folder ? IndexingTextFrom(IndexingBaseOf(target), folder) : CString();
}

// The walker ------------------------------------------------------------------------------------------

FolderSyncWalker::FolderSyncWalker(const KelvraNodeRef& target, bool needsMetadata,
                                   bool needsImageProperties)
    : fTarget(target), fCurrent(target), fNeedsMetadata(needsMetadata),
      fNeedsImageProperties(needsImageProperties), fSliceStart(Tarvo::CSystemTime::Now()) {
  if (KelvraController* controller = GetKelvraController()) {
    StoreUpdateManager* updates = controller->GetStoreUpdateManager();
    updates->Hold();
    fHeldUpdates.store(updates);
  }
}

FolderSyncWalker::~FolderSyncWalker() {
  if (StoreUpdateManager* updates = fHeldUpdates.exchange(nullptr))
    updates->Release();
}

void FolderSyncWalker::Detach() {
  fDetached.store(true);
  if (StoreUpdateManager* updates = fHeldUpdates.exchange(nullptr))
    updates->Release();
}

bool FolderSyncWalker::MustYield() const {
  return SearchHalted() || (Tarvo::CSystemTime::Now() - fSliceStart).Seconds() > kSearchSliceSeconds;
}

CString FolderSyncWalker::IndexingText(const KelvraNodeRef& folder) {
  // The target's parent is looked up once for the walk: a node made for it
  // each time would be made afresh for every folder.
  if (!fIndexingBaseKnown) {
    fIndexingBase = IndexingBaseOf(fTarget);
    fIndexingBaseKnown = true;
  }
  return IndexingTextFrom(fIndexingBase, folder);
}

void FolderSyncWalker::QueueSubfolders() {
  // Found in order; they go before the folders queued earlier.
  while (!fSubfolders.empty()) {
    fQueue.push_front(fSubfolders.back());
    fSubfolders.pop_back();
  }
}

void FolderSyncWalker::Reset() {
  fCurrent = fNext;
  fNext.reset();
  fState = kNotStarted;
}

uint32_t FolderSyncWalker::SyncCurrentFolder() {
  if (!fCurrent)
    return 0;
  uint32_t handled = 0;
  if (fState == kNotStarted) {
    auto model = boost::dynamic_pointer_cast<FileSystemModel>(fCurrent->GetModel());
    if (!model) {
      fCurrent.reset();  // the walk ends here
      return 0;
    }
    model->CheckForChanges(nullptr);
    fState = kWaitingForChildren;
  }
  if (fState == kWaitingForChildren) {
    RequestChildren(fCurrent);
    for (;;) {
      // Read before the status: a listing that ends after the look ends
      // the wait at once.
      const uint64_t ended = CountEndedListings();
      if (Good(fCurrent, kChildrenInfoset))
        break;
      if (IsDetached())
        return 0;
      if (MustYield())
        throw Tarvo::CAbort(true, false);
      // Woken by the end of any listing, the folder's among them; the step
      // bounds the wait for the checks above.
      WaitForListingEnd(ended, std::chrono::microseconds(kWaitStepMicroseconds));
    }
    NodeList children;
    if (CacheElementRef element = fCurrent->GetCacheElement())
      if (auto infoset = element->GetChildrenInfoset())
        infoset->GetChildren(children);
    fPending.assign(children.begin(), children.end());
    fCurrentListedForWalk = TakeListedForWalk(fCurrent);
    fState = kHandlingChildren;
    // The folder walked next is read while this one is handled: its first
    // subfolder, else the next one queued (the same request its own turn
    // makes, made sooner).
    if (const KelvraNodeRef next = LikelyNextFolder())
      RequestChildren(next, kPriorityNormal);
  }
  if (fState == kHandlingChildren) {
    while (!fPending.empty() && !IsDetached()) {
      if (MustYield()) {
        QueueSubfolders();
        throw Tarvo::CAbort(true, false);
      }
      const KelvraNodeRef child = fPending.front();
      fPending.pop_front();
      if (child)
        HandleChild(child, fCurrentListedForWalk);
      ++fProcessed;
      ++handled;
    }
    if (IsDetached())
      return handled;
    fState = kDone;
    QueueSubfolders();
    if (!fQueue.empty()) {
      fNext = fQueue.front();
      fQueue.pop_front();
      // The next folder is read while this one's records are written,
      // searched and published: the same request its own turn makes.
      RequestChildren(fNext, kPriorityNormal);
    } else {
      fNext.reset();
    }
  }
  return handled;
}

void FolderSyncWalker::RequestChildren(const KelvraNodeRef& folder, InfosetRequestPriority priority) {
  const bool known = Good(folder, kChildrenInfoset);
  folder->RequestInfoset(kChildrenInfoset, priority, kLevelUnlimited);
  if (known)
    return;
  for (const KelvraNodeRef& listed : fListedForWalk)
    if (listed == folder)
      return;
  fListedForWalk.push_back(folder);
}

bool FolderSyncWalker::TakeListedForWalk(const KelvraNodeRef& folder) {
  const auto at = std::find(fListedForWalk.begin(), fListedForWalk.end(), folder);
  if (at == fListedForWalk.end())
    return false;
  fListedForWalk.erase(at);
  return true;
}

bool FolderSyncWalker::IsWalkedInto(const KelvraNodeRef& child) const {
  if (child->GetExtensionHandler() != fCurrent->GetExtensionHandler())
    return false;
  return fCurrent->IsDesktopNode() ? child->GetFileSpec().IsValid() : !IsVolumesFolder(fCurrent, child);
}

KelvraNodeRef FolderSyncWalker::LikelyNextFolder() const {
  for (const KelvraNodeRef& child : fPending)
    if (child && child->IsContainer() && IsWalkedInto(child))
      return child;
  return fQueue.empty() ? KelvraNodeRef() : fQueue.front();
}

void FolderSyncWalker::HandleChild(const KelvraNodeRef& child, bool listedForWalk) {
  // The item's status, asked for by several of the checks below, is read
  // once for them all (not for the extractions, which read the file).
  std::optional<plat::fs::StatusReuseScope> reuse;
  reuse.emplace();
  auto model = boost::dynamic_pointer_cast<FileSystemModel>(child->GetModel());
  if (child->IsContainer()) {
    if (!IsWalkedInto(child))
      return;
    if (model)
      model->CheckForChanges(nullptr);
    fSubfolders.push_back(child);
    return;
  }
  if (!model)
    return;
  if (!Good(child, kItemInfoset) || !Good(child, kItemContentInfoset))
    child->RequestInfoset(kItemInfoset, kPriorityNormal, kLevelUnlimited);
  else if (!listedForWalk)
    model->CheckForChanges(nullptr);
  child->RequestInfoset(kItemContentInfoset, kPriorityNormal, kLevelUnlimited);
  reuse.reset();
  if (fNeedsMetadata && !Good(child, kMetadataInfoset))
    ExtractAtOnce(model, true);
  if (fNeedsImageProperties && !Good(child, kThumbnailInfoset))
    ExtractAtOnce(model, false);
}

// The job's run -----------------------------------------------------------------------------------------

void RunSyncSlice(FSSearchModel& model, SyncSearch& job) {
  SqlStore* store = GetSqlStore(false);
  if (!store)
    return;
  CacheElementRef element;
  boost::shared_ptr<FolderSyncWalker> walker;
  {
    ModelMutexLocker hold(model.GetMutex());
    if (model.IsCancelled())
      return;
    element = model.GetElement();
    if (!element)
      return;
    if (!model.fWalker)
      model.fWalker = boost::make_shared<FolderSyncWalker>(model.GetTarget(), model.NeedsMetadata(),
                                                           model.NeedsImageProperties());
    walker = model.fWalker;
  }
  walker->StartSlice();
  KelvraController* controller = GetKelvraController();
  try {
    if (!model.fPending.empty())
      PublishCacheResults(model, model.fPending, nullptr, element);
    if (const KelvraNodeRef folder = walker->GetCurrentFolder()) {
      CString text("$$$/Kelvra/Search/Indexing=Indexing ^U^1^U");
      text.ConvertZString();
      text.ReplaceHatParam(1, walker->IndexingText(folder));
      PostSearchStatusText(text);
      // The folder's write access is worked out once for all its items,
      // as a listing of it does.
      HiddenListingScope listing(WithoutTrailingSlash(folder->GetFilePath().UTF8String()));
      StoreUpdateManager* updates = controller ? controller->GetStoreUpdateManager() : nullptr;
      walker->SyncCurrentFolder();
      if (!model.IsCancelled() && updates) {
        // Every record the folder's items wrote is seen by the search. The
        // items of the folder walked next, listed meanwhile, wait for
        // their own turn and their item content.
        const KelvraNodeRef next = walker->GetState() == FolderSyncWalker::kDone ? walker->GetNextFolder()
                                                                                 : KelvraNodeRef();
        const CString nextUri = next ? next->GetURI() : CString();
        updates->RunJobsExcept([&](const ManagedJobRef& job) { return IsUpdateOfChild(job, nextUri); },
                               [&] { return model.IsCancelled(); });
        while (!model.IsCancelled() && controller->IsSecondThreadBusy()) {
          if (SearchHalted())
            throw Tarvo::CAbort(true, false);
          Pause();
        }
      }
      if (!model.IsCancelled() && walker->GetState() == FolderSyncWalker::kDone) {
        const SearchSpecification& search = model.GetSearch();
        ExtensionHandlerRef handler = folder->GetExtensionHandler();
        QueryResultSetRef cursor =
            store->Search(handler ? handler->GetName() : CString("fileSystem"), folder->GetURI(),
                          search.conditionList, search.conjunction == 1, false);
        walker->Reset();
        PublishCacheResults(model, model.fPending, cursor.get(), element);
        PostSearchStatusText(CString());
      }
    }
  } catch (const Tarvo::CAbort&) {
    if (!model.IsCancelled() && controller)
      controller->GetFSSearchManager()->AddJobAtFront(ManagedJobRef(&job));
    return;
  }
  bool more;
  {
    ModelMutexLocker hold(model.GetMutex());
    more = !model.IsCancelled() && walker->GetCurrentFolder() && model.IsRecursive();
    if (!more)
      model.fWalker.reset();
  }
  if (more) {
    element->SetChildrenStatus(InfosetStatus(CString("search-in-progress"), kStatusInProgress, 1));
    if (controller)
      controller->GetFSSearchManager()->AddJob(ManagedJobRef(&job), true);
    return;
  }
  model.DropJob(&job);
  if (!model.IsCancelled())
    element->SetChildrenStatus(InfosetStatus(model.GetSessionCookie(), kStatusGood, 1));
}

} // namespace KelvraCore

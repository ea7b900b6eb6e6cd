//===- core/search/SearchModel.cpp - The node of one search ---------------===//

#include "core/search/SearchModel.h"

#include <chrono>
#include <string>
#include <thread>

#include <zlib.h>

#include "core/cachedb/StoreServices.h"
#include "core/extensions/ExtensionHandler.h"
#include "core/extensions/ModelLock.h"
#include "core/fs/FileSystemModel.h"
#include "core/fs/FolderDataFiles.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetStatus.h"
#include "core/cache/KelvraNode.h"
#include "core/search/BaseExtension.h"
#include "core/search/FolderSync.h"
#include "core/search/OsSearch.h"
#include "core/search/ResultValidation.h"
#include "core/cache/MainThreadCall.h"
#include "core/search/SearchJobs.h"
#include "core/query/QuerySession.h"
#include "core/services/KelvraController.h"
#include "formats/pixels/Pixels.h"
#include "framework/files/CVolEntry.h"
#include "framework/text/NumberConversion.h"

namespace KelvraCore {

using Tarvo::CString;

namespace {


// The key is converted before the name goes in, so that ^0 is replaced in the converted text.
// Without a target the name is empty.
CString TitleFor(const char* key, const KelvraNodeRef& target) {
  CString title(key);
  title.ConvertZString();
  title.ReplaceHatParam(0, target ? target->GetName() : CString());
  return title;
}

/// The saved search file's name without its extension.
CString FileBaseName(const CString& path) {
  CString name, extension;
  path.FileNameExtension(name, extension, true);
  return name;
}

// Conditions on these fields set neither of the two needs flags in StartSearch. The comparison is
// exact, so a field spelled "FileName" would count as metadata.
bool FieldNeedsNothing(const std::string& field) {
  return field == "filename" || field == "filesize" || field == "datemodified";
}

// A field found neither here nor in FieldNeedsNothing makes StartSearch ask for metadata.
bool FieldNeedsImageProperties(const std::string& field) {
  return field == "width" || field == "height" || field == "colorMode" || field == "bitDepth" ||
         field == "colorProfile";
}

} // namespace

// Construction ------------------------------------------------------------------------------------

FSSearchModel::FSSearchModel(const KelvraNodeRef& target, const SearchSpecification& search)
    : fTarget(target), fSearch(search) {
  // The creation time doubles as the session cookie. Infosets stamped with it are recognised by
  // CheckInfosetCookie as this model's; a cookie holding another time counts as bad.
  fCreated = Tarvo::CurrentFileTime();
  fSessionCookie = Tarvo::UInt64ToString(fCreated);
  // Scope specifiers other than these two are passed over. "recursive" sets two flags because
  // SearchStoreInstead later turns on the expansion alone, leaving fRecursive as the search gave
  // it.
  for (const CString& scope : fSearch.scopeSpecifiers) {
    if (scope.EqualsASCII("recursive")) {
      fRecursive = true;
      fRecursiveExpansion = true;
    } else if (scope.EqualsASCII("includeNonIndexed")) {
      fIncludeNonIndexed = true;
    }
  }
  // A search of the whole computer replaces the target given, unless there is no computer node.
  // This comes before the flat view test and the title, since both use fTarget.
  if (fSearch.quickSearchItem.EqualsASCII("os_computer"))
    if (KelvraNodeRef computer = KelvraNode::GetComputerNode())
      fTarget = computer;
  SearchSpecification flatView;
  if (fTarget)
    fTarget->GetFlatViewCriteria(flatView);
  // The two searches are compared by their query strings: one equal to the target's own flat view
  // criteria is titled as the folder with its subfolders, another as search results.
  const bool isFlatView =
      flatView.MakeQueryString().UTF8String() == fSearch.MakeQueryString().UTF8String();
  fTitle = TitleFor(isFlatView ? "$$$/Kelvra/Search/FlatView=^0 + subfolders"
                               : "$$$/Kelvra/Search/SearchResults=Search Results: ^0",
                    fTarget);
}

// The threads must end before the members go. The desktop index's thread was made with a plain
// pointer to this model, so it is stopped and waited for first, in steps of 10 ms.
FSSearchModel::~FSSearchModel() {
  if (fSpotlight) {
    fSpotlight->Stop();
    while (fSpotlight->IsRunning())
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    fSpotlight.reset();
  }
  if (!fValidator)
    return;
  // The validator cannot wait for itself: the loop at the end would poll for the very thread that
  // runs it and not finish.
  if (fValidator->IsCurrentThread()) {
    // The validator's own pass let go of the model last: its thread object
    // goes once the pass has ended, from the main thread.
    ValidateResultsThread* validator = fValidator.release();
    // The pointer was released from fValidator first, so destroying the members does not delete
    // the thread object while its pass is still on the stack.
    RunOnMainThread([validator] { delete validator; });
    return;
  }
  fValidator->Stop();
  while (fValidator->IsRunning())
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// The session id is tried first. If it is malformed, unknown or has no target, the text after the
// first "&" must describe the search by itself; a part missing there gives an empty model.
ExtensionModelRef FSSearchModel::MakeFromSearchPath(const CString& text) {
  const std::string bytes = text.UTF8String();
  const std::size_t amp = bytes.find('&');
  // Without an "&" the whole text is taken, so a bare "123" can still name a session.
  const std::string digits = bytes.substr(0, amp);
  // Twenty digits is the length of the largest 64-bit number, 18446744073709551615; longer text is
  // not tried as an id.
  if (!digits.empty() && digits.size() <= 20 &&
      digits.find_first_not_of("0123456789") == std::string::npos) {
    if (auto session = QuerySession::Take(Tarvo::StringToUInt64(CString::FromUTF8(digits))))
      if (session->target)
        return ExtensionModelRef(new FSSearchModel(session->target, session->search));
  }
  if (amp == std::string::npos)
    return {};
  const std::string rest = bytes.substr(amp + 1);
  if (rest.compare(0, 7, "target=") != 0)
    return {};
  // The 7 skips "target=". In "target=abc&q=1" the "&" is found at 10, so the URI is the 3 bytes
  // "abc" and the query string is "q=1". An "&" inside the URI has to be escaped, or it would end
  // the URI early.
  const std::size_t end = rest.find('&', 7);
  if (end == std::string::npos)
    return {};
  std::string targetUri;
  if (!UnescapeQueryBytes(rest.substr(7, end - 7), targetUri) || targetUri.empty())
    return {};
  // The node must exist and have a file system model; other kinds of node are refused as targets
  // here.
  KelvraNodeRef target = KelvraNode::GetNode(CString::FromUTF8(targetUri));
  if (!target || !boost::dynamic_pointer_cast<FileSystemModel>(target->GetModel()))
    return {};
  SearchSpecification search;
  if (!search.ParseQueryString(CString::FromUTF8(rest.substr(end + 1))))
    return {};
  return ExtensionModelRef(new FSSearchModel(target, search));
}

void FSSearchModel::Register() { SetQuerySessionModelMaker(&FSSearchModel::MakeFromSearchPath); }

// Node operations ---------------------------------------------------------------------------------

bool FSSearchModel::Exists() {
  // A saved search exists as long as its file does, whatever became of the target. One without a
  // file depends on its target.
  if (fSearch.savedSearchPath.NotEmpty()) {
    if (Tarvo::PathIsValid(fSearch.savedSearchPath))
      return true;
    // Asking can change the cache: the element of a saved search whose file is gone is purged.
    // GetElement has let go of the mutex by then.
    if (CacheElementRef element = GetElement())
      element->Purge();
    return false;
  }
  return fTarget && fTarget->Exists();
}

void FSSearchModel::VerifyExternalChanges() {
  CacheElementRef element = GetElement();
  if (!element)
    return;
  // Just a good list is marked. A list in progress, or already bad, keeps its own cookie, which
  // StartSearch reads to choose the work due.
  auto children = element->GetChildrenInfoset();
  if (children && children->GetStatus() == kStatusGood)
    element->SetChildrenStatus(
        InfosetStatus(CString("verify-external-changes"), kStatusBad, 2));
}

ExtensionHandlerRef FSSearchModel::GetHandler() {
  return fTarget ? fTarget->GetExtensionHandler() : ExtensionHandlerRef();
}

// The latest element registered replaces the one held before.
void FSSearchModel::RegisterInterest(const CacheElementRef& element) {
  ModelMutexLocker hold(fMutex);
  if (element != fElement)
    fElement = element;
}

// An element other than the one held is ignored, so a late call for an earlier element does not
// drop its successor.
void FSSearchModel::UnregisterInterest(const CacheElementRef& element) {
  ModelMutexLocker hold(fMutex);
  if (element == fElement)
    fElement.reset();
}

// Structural interest fills an empty place but does not displace an element already held. The
// lock's scope ends before RegisterInterest takes the mutex itself.
void FSSearchModel::RegisterStructuralInterest(const CacheElementRef& element) {
  bool none;
  {
    ModelMutexLocker hold(fMutex);
    none = !fElement;
  }
  if (none)
    RegisterInterest(element);
}

void FSSearchModel::UnregisterStructuralInterest(const CacheElementRef&) {}

// The reference is copied under the lock, so the caller can go on using the element after another
// thread has unregistered it.
CacheElementRef FSSearchModel::GetElement() {
  ModelMutexLocker hold(fMutex);
  return fElement;
}

bool FSSearchModel::GetSearchDetails(SearchSpecification& search, CString& targetUri) {
  search = fSearch;
  targetUri = fTarget ? fTarget->GetURI() : CString();
  return true;
}

int32_t FSSearchModel::CheckInfosetCookie(bool stored, const CString& cookie) {
  if (!stored)
    return 0;
  return cookie.UTF8String() == fSessionCookie.UTF8String() ? kStatusGood : kStatusBad;
}

CString FSSearchModel::GetSearchName() {
  return fSearch.savedSearchPath.NotEmpty() ? FileBaseName(fSearch.savedSearchPath) : fTitle;
}

CString FSSearchModel::GetSearchFileOrTitle() {
  return fSearch.savedSearchPath.NotEmpty() ? fSearch.savedSearchPath : fTitle;
}

// Infosets ------------------------------------------------------------------------------------------

void FSSearchModel::RefreshInfoset(const CacheElementRef& element, int32_t kind,
                                   const CString& nameSpace, const CString& name, int32_t priority,
                                   int32_t level, int32_t extra, int32_t option) {
  if (!element)
    return;
  // Most kinds have nothing to work out for a search and are answered at once with this status.
  const InfosetStatus good(fSessionCookie, kStatusGood, 1);
  switch (kind) {
  case kCustomInfoset:
    // A request for all infosets calls this method again for each kind, in this order. Another
    // custom request leaves the element untouched.
    if (IsAllInfosetsRequest(nameSpace, name)) {
      for (int32_t each : {1, 2, 3, 6, 7, 10, 9, 8, 4, 5, 11})
        RefreshInfoset(element, each, CString(), CString(), priority, level, extra, option);
    }
    break;
  case kImmediateInfoset:
    element->SetCreationDate(static_cast<int64_t>(fCreated));
    element->SetModificationDate(static_cast<int64_t>(fCreated));
    element->SetName(GetSearchName());
    element->SetSize(0);
    if (fSearch.savedSearchPath.NotEmpty())
      element->SetDisplayPath(fSearch.savedSearchPath);
    // The old bits are cleared first, so that a repeated refresh leaves just these two
    // descriptors.
    element->RemoveDescriptors(kAllBits);
    element->AddDescriptors(kDescContainer | kDescAssortment);
    element->SetImmediateStatus(good);
    break;
  case kItemInfoset:
    element->RemoveItemFlags(kAllBits);
    element->SetItemStatus(good);
    break;
  case kItemContentInfoset:
    element->RemoveContentCapabilities(kAllBits);
    element->SetHasSubContainers(false);
    element->SetDynamicMediaType(1);
    element->SetItemContentStatus(good);
    break;
  case kChildrenInfoset:
    // No status is set here: StartSearch marks the list in progress, or good at once when there is
    // no store.
    StartSearch(element);
    break;
  case kThumbnailInfoset:
    element->SetThumbnailStatus(good);
    break;
  case kPreviewInfoset:
    element->SetPreviewStatus(good);
    break;
  case kFullsizeInfoset:
    element->SetFullsizeStatus(good);
    break;
  case kMetadataInfoset:
    element->SetMetadataStatus(good);
    break;
  case kIconInfoset:
    // A saved search shows an icon of its own. For other searches the status turns good without
    // one being set.
    if (fSearch.savedSearchPath.NotEmpty()) {
      SetResourceIcon(element, "Collection_Smart", fIcon, fMutex);
      element->SetIconStatus(InfosetStatus(CString(), kStatusGood, 0));
    } else {
      element->SetIconStatus(good);
    }
    break;
  case kBadgesInfoset:
    element->SetBadgesStatus(good);
    break;
  case kLinkTargetInfoset:
    element->SetLinkTargetStatus(good);
    break;
  default:
    break;
  }
}

// Searching -------------------------------------------------------------------------------------------

void FSSearchModel::StartSearch(const CacheElementRef& element) {
  if (!element)
    return;
  // Without a store no job is started; the list turns good as it stands, so whoever asked does not
  // wait.
  if (!GetSqlStore(false)) {
    element->SetChildrenStatus(InfosetStatus(fSessionCookie, kStatusGood, 1));
    return;
  }
  // The model must already be owned by a shared pointer, as MakeFromSearchPath arranges;
  // shared_from_this needs it.
  boost::shared_ptr<FSSearchModel> self =
      boost::dynamic_pointer_cast<FSSearchModel>(shared_from_this());
  // A counted reference of its own keeps the new job alive between the end of the lock and AddJob,
  // even if CancelRefresh clears the member meanwhile.
  RCPtr<FSSearchModelJob> started;
  bool validate = false;
  {
    ModelMutexLocker hold(fMutex);
    auto children = element->GetChildrenInfoset();
    const int32_t status = children ? children->GetStatus() : kStatusUnknown;
    const std::string cookie = children ? children->GetCookie().UTF8String() : std::string();
    // A bad list's cookie says what is due: "sync-cache-and-search" synchronises folders, the two
    // cookies of the next branch re-check the list, and the rest fall through to a new search.
    if (status == kStatusBad && cookie == "sync-cache-and-search") {
      // A synchronisation already under way is left to go on: the status is not touched and no
      // second job is queued.
      if (fSyncJob)
        return;
      // CancelRefresh leaves this flag set, and workers read it between rows and folders, so it is
      // cleared before the new job can run.
      fCancelled.store(false);
      fWalker.reset();
      fSyncJob = new SyncSearch(self);
      started = fSyncJob.get();
      // The conditions decide what has to be gathered. "filename" and "width" together set just
      // the image properties flag; adding "keyword" sets both, and the loop can end early.
      for (const SearchCondition& condition : fSearch.conditionList) {
        const std::string field = condition.searchField.UTF8String();
        if (FieldNeedsNothing(field))
          continue;
        if (FieldNeedsImageProperties(field))
          fNeedsImageProperties = true;
        else
          fNeedsMetadata = true;
        if (fNeedsImageProperties && fNeedsMetadata)
          break;
      }
    } else if (status == kStatusBad &&
               (cookie == "verify-external-changes" || cookie == "ObsoleteChildren")) {
      validate = true;
    } else if (fSearch.quickSearchItem.NotEmpty() &&
               fSearch.quickSearchItem.UTF8String() != "kelvra" && !fStoreInstead.load()) {
      // Quick searches for an item other than "kelvra" come here until SearchStoreInstead sets
      // fStoreInstead. From then on they take the cache search below.
      if (fExternalJob)
        return;
      fCancelled.store(false);
      fExternalJob = new ExternalSearch(self);
      started = fExternalJob.get();
    } else {
      // Also a list gone bad for another reason: it is searched again.
      if (fCacheJob)
        return;
      fCancelled.store(false);
      fPrepared = false;
      fCacheJob = new SimpleSearch(self);
      started = fCacheJob.get();
    }
  }
  // The status is set before the job is queued: the other way round, a quick job's finished status
  // could be overwritten by "in progress".
  element->SetChildrenStatus(InfosetStatus(CString("search-in-progress"), kStatusInProgress, 1));
  if (validate) {
    StartValidation();
    return;
  }
  if (KelvraController* controller = GetKelvraController())
    controller->GetFSSearchManager()->AddJob(ManagedJobRef(started.get()), true);
}

void FSSearchModel::StartSpotlightThread(unsigned long stackSize) {
  ModelMutexLocker hold(fMutex);
  // CancelRefresh sets the flag under this same mutex, so no thread is started here once a cancel
  // has got that far.
  if (fCancelled.load() || !fElement)
    return;
  const std::string item = fSearch.quickSearchItem.UTF8String();
  if (item != "os_folder" && item != "os_computer")
    return;
  // The thread object is kept for later calls, until CancelRefresh or the destructor drops it.
  // While it is running, a further call changes nothing.
  if (!fSpotlight)
    fSpotlight = std::make_unique<SpotlightThread>(this);
  if (!fSpotlight->IsRunning())
    fSpotlight->Start(stackSize);
}

void FSSearchModel::SearchStoreInstead() {
  RCPtr<SimpleSearch> job;
  {
    ModelMutexLocker hold(fMutex);
    if (fCancelled.load())
      return;
    fStoreSearch = SearchSpecification();
    fStoreSearch.conditionList.push_back(
        {CString("filename"), SearchCondition::kContains, fSearch.quickSearchValue, CString()});
    fStoreSearch.conditionList.push_back(
        {CString("keyword"), SearchCondition::kContains, fSearch.quickSearchValue, CString()});
    fStoreSearch.conjunction = 1;
    fRecursiveExpansion = true;
    fStoreInstead.store(true);
    if (fCacheJob)
      return;
    fPrepared = false;
    fCacheJob = new SimpleSearch(boost::dynamic_pointer_cast<FSSearchModel>(shared_from_this()));
    job = fCacheJob;
  }
  if (KelvraController* controller = GetKelvraController())
    controller->GetFSSearchManager()->AddJob(ManagedJobRef(job.get()), true);
}

void FSSearchModel::StartValidation() {
  ModelMutexLocker hold(fMutex);
  if (!fValidator)
    fValidator = std::make_unique<ValidateResultsThread>();
  // The validator is given a shared reference, so the model can outlive its other owners during a
  // pass. That is how the destructor may come to run on the validator's own thread.
  fValidator->SetModel(shared_from_this());
  fValidator->Start(0x80000);
}

bool FSSearchModel::IsValidating() {
  ModelMutexLocker hold(fMutex);
  return fValidator && fValidator->IsRunning();
}

// A job no longer held, because it was cancelled or replaced, matches none of the three
// references, and a newer job stays in place.
void FSSearchModel::DropJob(const ManagedJob* job) {
  ModelMutexLocker hold(fMutex);
  if (fCacheJob && fCacheJob.get() == job)
    fCacheJob = RCPtr<SimpleSearch>();
  else if (fSyncJob && fSyncJob.get() == job)
    fSyncJob = RCPtr<SyncSearch>();
  else if (fExternalJob && fExternalJob.get() == job)
    fExternalJob = RCPtr<ExternalSearch>();
}

// Works in three steps: set the flag and take over the references under the lock, stop the work
// without it, then wait for the work to end. Kinds other than the children or a request for all
// are ignored.
void FSSearchModel::CancelRefresh(const CacheElementRef&, int32_t kind, const CString& nameSpace,
                                  const CString& name) {
  if (kind != kChildrenInfoset && !(kind == 0 && IsAllInfosetsRequest(nameSpace, name)))
    return;
  RCPtr<SimpleSearch> cache;
  RCPtr<SyncSearch> sync;
  RCPtr<ExternalSearch> external;
  ValidateResultsThread* validator = nullptr;
  {
    ModelMutexLocker hold(fMutex);
    // StartSpotlightThread and SearchStoreInstead check the flag under the same mutex, so neither
    // begins new work after this until a new search clears it.
    fCancelled.store(true);
    validator = fValidator.get();
    if (fWalker)
      fWalker->Detach();
    // The local copies keep the jobs alive for Cancel and for the waiting below, while the cleared
    // members let StartSearch make new ones.
    cache = fCacheJob;
    sync = fSyncJob;
    external = fExternalJob;
    fCacheJob = RCPtr<SimpleSearch>();
    fSyncJob = RCPtr<SyncSearch>();
    fExternalJob = RCPtr<ExternalSearch>();
  }
  // Cancel and Stop are called without the mutex, so that work which needs it to come to its end
  // can still take it.
  if (cache)
    cache->Cancel();
  else if (sync)
    sync->Cancel();
  else if (validator && validator->IsRunning())
    validator->Stop();
  if (external)
    external->Cancel();
  SpotlightThread* spotlight = nullptr;
  {
    ModelMutexLocker hold(fMutex);
    spotlight = fSpotlight.get();
  }
  if (spotlight)
    spotlight->Stop();
  // Controller threads run the jobs; one that waited here could be holding up the job it waits
  // for.
  if (IsControllerThread())
    return;
  for (FSSearchModelJob* job : {static_cast<FSSearchModelJob*>(cache.get()),
                                static_cast<FSSearchModelJob*>(sync.get()),
                                static_cast<FSSearchModelJob*>(external.get())}) {
    while (job && job->IsRunning())
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The pass may itself have led to this call, and a thread waiting for its own end would hang.
  while (validator && validator->IsRunning() && !validator->IsCurrentThread())
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (spotlight) {
    while (spotlight->IsRunning())
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ModelMutexLocker hold(fMutex);
    // The mutex was free during the wait, so the member is compared again before it is dropped.
    if (fSpotlight.get() == spotlight)
      fSpotlight.reset();
  }
}

// User sort order -------------------------------------------------------------------------------------

CString FSSearchModel::SortKeyForUri(const CString& uri) {
  // Leaving out what precedes the first "&" removes the session id, so the same search keeps its
  // sort order under a new session. Text without an "&" is used whole.
  const std::string bytes = uri.UTF8String();
  const std::size_t amp = bytes.find('&');
  const std::string part = amp == std::string::npos ? bytes : bytes.substr(amp + 1);
  const uint32_t crc = static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(part.data()), static_cast<uInt>(part.size())));
  // Eight digits and the terminating zero. A checksum of 0x1A2B3C4D gives "4d3c2b1a".
  char text[9];
  std::snprintf(text, sizeof text, "%02x%02x%02x%02x", crc & 0xFF, (crc >> 8) & 0xFF,
                (crc >> 16) & 0xFF, (crc >> 24) & 0xFF);
  return CString(text);
}

bool FSSearchModel::SetUserSortOrder(const CString& order) {
  CacheElementRef element = GetElement();
  if (!element)
    return false;
  // A failure, thrown or returned, reaches the caller as false. The key comes from the element's
  // path, so reading and writing meet at the same file.
  try {
    return WritePerUserDataFile(CString("UserSort"), SortKeyForUri(element->GetPath()),
                                CString("UserSort"), order.UTF8String());
  } catch (...) {
    return false;
  }
}

bool FSSearchModel::GetUserSortOrder(CString& order) {
  // Emptied first, so that a failed read does not leave the caller's earlier order in place.
  order = CString();
  CacheElementRef element = GetElement();
  if (!element)
    return false;
  try {
    std::string bytes;
    if (!ReadPerUserDataFile(CString("UserSort"), SortKeyForUri(element->GetPath()), bytes))
      return false;
    order = CString::FromUTF8(bytes);
    return true;
  } catch (...) {
    return false;
  }
}

} // namespace KelvraCore

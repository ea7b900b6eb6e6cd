//===- core/search/LinkedFiles.cpp - The files linked into a document -----===//

#include "core/search/LinkedFiles.h"

#include <sys/stat.h>

#include <chrono>
#include <set>
#include <thread>

#include <boost/make_shared.hpp>

#include "core/extensions/ExtensionRegistry.h"
#include "core/metadata/DocumentStructures.h"
#include "core/metadata/Metadata.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetStatus.h"
#include "core/cache/KelvraNode.h"
#include "core/search/SearchJobs.h"
#include "core/services/CoreLifecycle.h"

namespace KelvraCore {

using Tarvo::CString;

namespace {

// Turns the link paths recorded in a document into the children of a container. The handler makes
// a container model from a prefixed URI, and a children refresh starts the model's thread. That
// thread waits for the document's metadata, then resolves the paths one by one: a file that is
// found becomes a child of the interested element, the others go to the missing list. The children
// status is in progress while this runs and good at its end. A process-wide registry holds the
// handler and plain pointers to the live containers, so that they can be told together to list
// again.
constexpr std::size_t kPrefixLength = sizeof kLinkedFilesPrefix - 1;
constexpr unsigned long kContainerThreadStack = 0x80000;
constexpr int kProgressEvery = 20;

// The lock guards both the set and the handler. The set owns nothing: a container enters itself in
// its constructor and takes itself out in its destructor.
struct Registry {
  std::mutex lock;
  std::set<LinkedFilesContainerModel*> containers;
  boost::shared_ptr<LinkedFilesHandler> handler;
};

Registry& GetRegistry() {
  // Allocated once and never deleted, so a container destroyed while the program exits still finds
  // a usable lock.
  static Registry* registry = new Registry;
  return *registry;
}

/// The recorded path's segments: at "/" when it starts with one, else at
/// "\" (paths recorded on other systems).
std::vector<std::string> SegmentsOf(const std::string& recorded) {
  // "/old/a.tif" gives "", "old", "a.tif"; "C:\old\a.tif" gives "C:", "old", "a.tif". An empty
  // path gives one empty segment, so the result never has zero entries.
  const char separator = !recorded.empty() && recorded[0] == '/' ? '/' : '\\';
  std::vector<std::string> segments;
  std::size_t at = 0;
  for (;;) {
    const std::size_t next = recorded.find(separator, at);
    segments.push_back(recorded.substr(at, next == std::string::npos ? std::string::npos : next - at));
    if (next == std::string::npos)
      break;
    at = next + 1;
  }
  return segments;
}

/// folder and the segments from index on, "." and ".." and empty ones
/// left out; empty when nothing would follow the folder.
std::string CandidateOf(const std::string& folder, const std::vector<std::string>& segments,
                        std::size_t from) {
  // With folder "/work" and segments "", "old", "a.tif", starting at 1 gives "/work/old/a.tif" and
  // starting at 2 gives "/work/a.tif".
  std::string path = folder;
  bool any = false;
  for (std::size_t i = from; i < segments.size(); ++i) {
    const std::string& segment = segments[i];
    if (segment.empty() || segment == "." || segment == "..")
      continue;
    // The root already ends in "/", so a candidate under it does not start with "//".
    if (path.empty() || path.back() != '/')
      path += '/';
    path += segment;
    any = true;
  }
  return any ? path : std::string();
}

// "/a/b" gives "/a", and "/a" gives "/". "/" gives itself, which is how ResolveLinkedPath notices
// that it has reached the top. A text without "/" gives an empty one.
std::string WithoutLastSegment(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return std::string();
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

} // namespace

// Handler ---------------------------------------------------------------------------------------------

LinkedFilesHandler::LinkedFilesHandler() { SetName(CString("linkedFile")); }

ExtensionModelRef LinkedFilesHandler::MakeModel(const CString& uri) {
  const std::string bytes = uri.UTF8String();
  // A URI that is only the prefix names no document and is turned down as well, hence "<=".
  if (bytes.size() <= kPrefixLength || bytes.compare(0, kPrefixLength, kLinkedFilesPrefix) != 0)
    return {};
  const CString documentUri = CString::FromUTF8(bytes.substr(kPrefixLength));
  KelvraNodeRef document;
  try {
    document = KelvraNode::GetNode(documentUri);
  } catch (...) {
    return {};
  }
  if (!document || !document->Exists())
    return {};
  return ExtensionModelRef(new LinkedFilesContainerModel(documentUri, document));
}

CString LinkedFilesHandler::GetKelvraUriForSearch(const KelvraNodeRef&,
                                                  const SearchSpecification& search) {
  return IsFlatViewRequest(search.conditionList) ? CString(kLinkedFilesPrefix) : CString();
}

ExtensionHandlerRef LinkedFilesBaseModel::GetHandler() { return GetLinkedFilesHandler(); }

boost::shared_ptr<LinkedFilesHandler> GetLinkedFilesHandler() {
  Registry& registry = GetRegistry();
  // The shared pointer is copied under the lock, so the caller's handler stays alive even if it is
  // unregistered right afterwards.
  std::lock_guard<std::mutex> hold(registry.lock);
  return registry.handler;
}

// The container ---------------------------------------------------------------------------------------

LinkedFilesContainerModel::LinkedFilesContainerModel(const CString& documentUri,
                                                     const KelvraNodeRef& document)
    : LinkedFilesBaseModel(documentUri), fDocument(document) {
  fDisplayName = CString("$$$/Kelvra/LinkedFilesExtension/LinkedFiles=Linked Files of ^0");
  fDisplayName.ConvertZString();
  // With the default text, a document named "Report" gives "Linked Files of Report". The
  // conversion has to come first, because it leaves the text in which "^0" is replaced.
  fDisplayName.ReplaceHatParam(0, document ? document->GetName() : CString());
  Registry& registry = GetRegistry();
  std::lock_guard<std::mutex> hold(registry.lock);
  registry.containers.insert(this);
}

// The container leaves the registry first, in a block of its own, so the registry lock is not held
// while waiting for the thread. The thread works through a plain pointer to this model and must
// have ended before the members go.
LinkedFilesContainerModel::~LinkedFilesContainerModel() {
  {
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> hold(registry.lock);
    registry.containers.erase(this);
  }
  StopThread();
}

void LinkedFilesContainerModel::StopThread() {
  Tarvo::CMutexLocker hold(fThreadMutex);
  if (!fThread)
    return;
  fThread->RequestStop();
  while (fThread->IsRunning()) {
    // The mutex is let go during the wait because the thread itself takes it in
    // GetInterestElement; holding it here would keep the thread from ever ending.
    fThreadMutex.Leave();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    fThreadMutex.Enter();
  }
  fThread->Terminate(0, true);
  fThread.reset();
}

bool LinkedFilesContainerModel::Exists() { return fDocument && fDocument->Exists(); }

void LinkedFilesContainerModel::CancelRefresh(const CacheElementRef&, int32_t kind,
                                              const CString& nameSpace, const CString& name) {
  // Kind 0 stands for the children too when the request covers all infosets. Cancelling blocks
  // until the thread has ended.
  if (kind == kChildrenInfoset || (kind == 0 && IsAllInfosetsRequest(nameSpace, name)))
    StopThread();
}

void LinkedFilesContainerModel::RegisterInterest(const CacheElementRef& element) {
  if (element) {
    Tarvo::CMutexLocker hold(fThreadMutex);
    // One element is kept at a time: a later registration replaces the earlier one, and the next
    // listing goes to it.
    fInterest = element;
  }
  LinkedFilesBaseModel::RegisterInterest(element);
}

void LinkedFilesContainerModel::UnregisterInterest(const CacheElementRef& element) {
  {
    Tarvo::CMutexLocker hold(fThreadMutex);
    // A late call for an element that has since been replaced must not drop the newer one.
    if (element == fInterest)
      fInterest.reset();
  }
  LinkedFilesBaseModel::UnregisterInterest(element);
}

CacheElementRef LinkedFilesContainerModel::GetInterestElement() {
  Tarvo::CMutexLocker hold(fThreadMutex);
  return fInterest;
}

CString LinkedFilesContainerModel::GetParent() {
  // The parent is the folder the document lies in, not the document itself.
  KelvraNodeRef parent = fDocument ? fDocument->GetParent() : KelvraNodeRef();
  return parent ? parent->GetURI() : CString();
}

void LinkedFilesContainerModel::GetLinkedMembers(std::vector<CString>& paths) {
  std::lock_guard<std::mutex> hold(fMissingLock);
  paths = fMissing;
}

// Infosets --------------------------------------------------------------------------------------------

void LinkedFilesContainerModel::RefreshImmediate(const CacheElementRef& element) {
  if (!element)
    return;
  element->SetName(fDisplayName);
  element->SetSortName(fDisplayName);
  // Descriptors from an earlier refresh are cleared first, so exactly the two added below remain.
  element->RemoveDescriptors(kAllBits);
  element->AddDescriptors(kDescContainer | kDescAssortment);
  element->SetImmediateStatus(InfosetStatus(GetItemCookie(), kStatusGood, GetChangeCounter()));
}

void LinkedFilesContainerModel::RefreshItemContent(const CacheElementRef& element, int32_t, int32_t) {
  if (!element)
    return;
  element->RemoveContentCapabilities(kAllBits);
  element->RemoveContentFlags(kAllBits);
  element->SetHasSubContainers(false);
  element->SetItemContentStatus(InfosetStatus(GetItemCookie(), kStatusGood, GetChangeCounter()));
}

void LinkedFilesContainerModel::RefreshQuickMetadata(const CacheElementRef& element, int32_t,
                                                     int32_t) {
  if (!element)
    return;
  // Set without looking at the metadata, so a document that records no links gets it too.
  element->SetHasIngredients(true);
  element->SetQuickMetadataStatus(InfosetStatus(GetItemCookie(), kStatusGood, GetChangeCounter()));
}

void LinkedFilesContainerModel::RefreshChildren(const CacheElementRef& element, int32_t) {
  if (!element)
    return;
  // Held to the end, so two requests cannot both find the list idle and start the thread twice.
  Tarvo::CMutexLocker hold(fThreadMutex);
  auto children = element->GetChildrenInfoset();
  if (children && children->GetStatus() == kStatusInProgress)
    return;
  // Must be set before the thread starts; set later, it could overwrite the good status of a short
  // listing that has already ended.
  element->SetChildrenStatus(InfosetStatus(CString("linkedfiles-in-progress"), kStatusInProgress, 1));
  if (!fThread) {
    fThread = std::make_unique<LinkedFilesContainerThread>(this);
    fThread->SetCThreadPriority(Tarvo::CThread::kPriority_Low);
  }
  fThread->ClearStop();
  fThread->Start(kContainerThreadStack);
}

// Listing ---------------------------------------------------------------------------------------------

long LinkedFilesContainerThread::Run() {
  // A destructor does the cleanup, so the thread's resources are also released when RunThread
  // throws.
  struct Cleanup {
    ~Cleanup() { CleanupThreadResources(); }
  } cleanup;
  return fModel->RunThread(*this);
}

long LinkedFilesContainerModel::RunThread(LinkedFilesContainerThread& thread) {
  if (!GetInterestElement() || !fDocument)
    return 0;
  // The document's metadata, once its Metadata infoset is good.
  boost::shared_ptr<Metadata> metadata;
  // Asks again every 20 ms until the metadata is there, the thread is asked to stop or the
  // document is no longer live. The stop is tested first, so no further request is made after it.
  while (!thread.StopWanted() && fDocument->IsLive() &&
         !fDocument->GetMetadata(&metadata, true, CallbackRef(), 2, 4))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::vector<CString> paths;
  if (metadata && !thread.StopWanted())
    GetIngredientFilePaths(*metadata, paths);
  // Also called with no paths, after a stop or without metadata: it empties the missing list and
  // takes the children status out of "in progress".
  ListLinks(paths, &thread);
  return 0;
}

void LinkedFilesContainerModel::ListLinks(const std::vector<CString>& paths,
                                          const LinkedFilesContainerThread* thread) {
  // This reference serves the whole listing, so the element stays valid even if its interest is
  // withdrawn meanwhile.
  const CacheElementRef element = GetInterestElement();
  if (!element)
    return;
  {
    std::lock_guard<std::mutex> hold(fMissingLock);
    fMissing.clear();
  }
  if (!paths.empty()) {
    PostSearchStatusText(CString("$$$/Kelvra/ShowLinkedFiles/ResolvingFiles=Kelvra is resolving files..."));
    const CString documentPath = fDocument ? fDocument->GetFilePath() : CString();
    int handled = 0;
    for (const CString& path : paths) {
      // Tested between links, so a stop waits at most for the link in hand. Without a thread the
      // list runs to its end.
      if (thread && thread->StopWanted())
        break;
      CString uri;
      try {
        // The recorded place comes first; only when nothing is there does the search around the
        // document start. An exception from either step counts the link as missing.
        uri = NodeUriIfPresent(path.UTF8String());
        if (uri.IsEmpty())
          uri = ResolveLinkedPath(documentPath, path);
      } catch (...) {
        uri = CString();
      }
      ExtensionModelRef model;
      if (uri.NotEmpty())
        if (KelvraNodeRef node = KelvraNode::GetNode(uri))
          model = node->GetModel();
      if (model) {
        element->AddChild(uri, model, 2, 0);
      } else {
        std::lock_guard<std::mutex> hold(fMissingLock);
        fMissing.push_back(path);
      }
      // Found and missing links both count: with 45 links the status is set again after the 20th
      // and the 40th.
      if (++handled % kProgressEvery == 0)
        element->SetChildrenStatus(InfosetStatus(GetChildrenCookie(), kStatusInProgress, 1));
    }
    PostSearchStatusText(CString());
  }
  // The cookie must change before the status is set, so that the finished list carries another
  // cookie than the partial ones published in the loop.
  BumpChildrenCookie();
  element->SetChildrenStatus(InfosetStatus(GetChildrenCookie(), kStatusGood, GetChangeCounter()));
}

CString LinkedFilesContainerModel::NodeUriIfPresent(const std::string& path) {
  // Relative paths and those recorded with "\" are turned down here without a check being counted.
  if (path.empty() || path[0] != '/')
    return CString();
  fChecks.fetch_add(1);
  struct ::stat info {};
  // A cheap test that spares making nodes for the many candidates that do not exist. stat follows
  // symbolic links, so a dangling one counts as absent.
  if (::stat(path.c_str(), &info) != 0)
    return CString();
  try {
    KelvraNodeRef node = KelvraNode::GetNode(CString::FromUTF8(path));
    return node && node->Exists() ? node->GetURI() : CString();
  } catch (...) {
    return CString();
  }
}

CString LinkedFilesContainerModel::ResolveLinkedPath(const CString& documentPath,
                                                     const CString& recordedPath) {
  std::string folder = WithoutLastSegment(documentPath.UTF8String());
  if (folder.empty())
    return CString();
  const std::vector<std::string> segments = SegmentsOf(recordedPath.UTF8String());
  for (const FolderMapping& mapping : fMappings) {
    // A mapping that drops 3 segments leaves nothing of a path that has only 2.
    if (mapping.dropped >= segments.size())
      continue;
    const std::string candidate = CandidateOf(mapping.folder, segments, mapping.dropped);
    if (candidate.empty())
      continue;
    const CString uri = NodeUriIfPresent(candidate);
    if (uri.NotEmpty())
      return uri;
  }
  // Goes from the document's folder up to the root, trying in each folder the longest remainder of
  // the path first, so a nearer folder wins over a higher one.
  for (;;) {
    for (std::size_t i = 0; i < segments.size(); ++i) {
      // Starting at a skipped segment would only build the same candidate as the next index and
      // check it twice.
      if (segments[i].empty() || segments[i] == "." || segments[i] == "..")
        continue;
      const std::string candidate = CandidateOf(folder, segments, i);
      if (candidate.empty())
        continue;
      const CString uri = NodeUriIfPresent(candidate);
      if (uri.NotEmpty()) {
        // For "/work/new/doc" and "/old/img/a.tif", "/work/new/img/a.tif" is found at index 2 and
        // {"/work/new", 2} is kept. "/old/img/b.tif" is then tried at once as
        // "/work/new/img/b.tif".
        fMappings.push_back({folder, i});
        return uri;
      }
    }
    const std::string parent = WithoutLastSegment(folder);
    if (parent.empty() || parent == folder)
      break;
    folder = parent;
  }
  return CString();
}

// The extension -------------------------------------------------------------------------------------

void RegisterLinkedFilesExtension() {
  Registry& registry = GetRegistry();
  boost::shared_ptr<LinkedFilesHandler> handler;
  {
    std::lock_guard<std::mutex> hold(registry.lock);
    // A second call ends here, so the handler is registered once. The calls below run after the
    // lock is released, as GetLinkedFilesHandler takes the same non-recursive lock.
    if (registry.handler)
      return;
    registry.handler = boost::make_shared<LinkedFilesHandler>();
    handler = registry.handler;
  }
  RegisterExtensionHandler(handler);
  RegisterExtensionPrefix(CString(kLinkedFilesPrefix), handler);
}

void UnregisterLinkedFilesExtension() {
  Registry& registry = GetRegistry();
  boost::shared_ptr<LinkedFilesHandler> handler;
  {
    std::lock_guard<std::mutex> hold(registry.lock);
    // The swap empties the registry under the lock, so of several calls only one gets the handler
    // and unregisters it.
    handler.swap(registry.handler);
  }
  if (!handler)
    return;
  UnregisterExtensionPrefix(CString(kLinkedFilesPrefix));
  UnregisterExtensionHandler(handler);
}

void InvalidateAllLinkedFilesContainers() {
  // Taken under the lock, invalidated outside it: a model that goes
  // meanwhile leaves the registry without waiting for the walk.
  std::vector<ExtensionModelRef> live;
  {
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> hold(registry.lock);
    for (LinkedFilesContainerModel* container : registry.containers) {
      try {
        live.push_back(container->shared_from_this());
      } catch (const boost::bad_weak_ptr&) {
        // Not owned, or being destroyed.
      }
    }
  }
  // The cast holds because only containers enter the registry. The references are dropped after
  // the lock is released: if one is the last, the destructor takes that lock itself.
  for (const ExtensionModelRef& model : live)
    static_cast<LinkedFilesContainerModel&>(*model).InvalidateChildren();
}

} // namespace KelvraCore

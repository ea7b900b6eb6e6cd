//===- application/webpanels/AppHandler.cpp -------------------------------===//
#include "application/webpanels/AppHandler.h"

#include <cstring>

#include <boost/make_shared.hpp>

#include "application/content/ExpatInterface.h"
#include "application/shell/KelvraNodeMessage.h"
#include "application/webpanels/RemotePanelDocuments.h"
#include "application/webpanels/RemotePanelExecutors.h"
#include "application/webpanels/RequestManager.h"
#include "core/nodes/Infoset.h"
#include "core/nodes/MessageData.h"
#include "core/cache/KelvraNode.h"
#include "core/services/CoreLifecycle.h"
#include "core/services/URL.h"
#include "framework/text/NumberConversion.h"

namespace KelvraUI {

using Tarvo::CString;

bool RemotePanelMessage::HasHeader(const char* name) const {
  if (std::strcmp(name, "MKStart") == 0)
    return mkStart;
  if (std::strcmp(name, "RelaunchKV") == 0)
    return relaunchKV;
  return false;
}

// RequestProcessingThread --------------------------------------------------------

RequestProcessingThread::~RequestProcessingThread() {
  Stop();
  if (HasTask())
    Terminate(0, true);
}

long RequestProcessingThread::Run() {
  OnThreadStart();
  while (!fStopping.load()) {
    AppRequestRef request = WaitForRequest();
    if (!request)
      continue;
    try {
      fHandler->ExecuteRequest(request);
    } catch (...) {
      // A failed request is dropped; the next one runs as usual.
    }
    {
      std::lock_guard<std::mutex> hold(fMutex);
      fBusy.store(false);
    }
    fIdle.notify_all();
  }
  OnThreadEnd();
  {
    std::lock_guard<std::mutex> hold(fMutex);
    fEnded = true;
  }
  fIdle.notify_all();
  return 0;
}

void RequestProcessingThread::OnThreadEnd() {
  try {
    KelvraCore::CleanupThreadResources();
  } catch (...) {
    // Nothing of the thread's store use is left to release.
  }
}

AppRequestRef RequestProcessingThread::WaitForRequest() {
  while (!fStopping.load()) {
    {
      // Taking a request and becoming busy is one step under the lock, so
      // a Pause never misses a request that is about to start.
      std::lock_guard<std::mutex> hold(fMutex);
      if (!fPaused) {
        if (AppRequestRef request = fHandler->PopRequest()) {
          fBusy.store(true);
          return request;
        }
      }
    }
    fWakeEvent.Wait(-1);
  }
  return AppRequestRef();
}

void RequestProcessingThread::Pause() {
  std::unique_lock<std::mutex> hold(fMutex);
  if (!fPaused) {
    fPaused = true;
    fWakeEvent.Signal();
  }
  fIdle.wait(hold, [this] { return !fBusy.load(); });
}

void RequestProcessingThread::Resume() {
  std::lock_guard<std::mutex> hold(fMutex);
  if (fPaused) {
    fPaused = false;
    fWakeEvent.Signal();
  }
}

bool RequestProcessingThread::IsPaused() const {
  std::lock_guard<std::mutex> hold(fMutex);
  return fPaused;
}

void RequestProcessingThread::Stop() {
  fStopping.store(true);
  fWakeEvent.Signal();
  Resume();
}

void RequestProcessingThread::WaitUntilEnded() {
  std::unique_lock<std::mutex> hold(fMutex);
  fIdle.wait(hold, [this] { return fEnded || !HasTask(); });
}

// AppHandler -----------------------------------------------------------------------

AppHandler::AppHandler(const CString& name) : clientName(name) {
  fWorker = new RequestProcessingThread(this);
  try {
    fWorker->Start(524288);
  } catch (...) {
    delete fWorker;
    fWorker = nullptr;
    throw;
  }
}

AppHandler::~AppHandler() {
  StopWorker();
  delete fWorker;
  fWorker = nullptr;
}

void AppHandler::StopWorker() {
  if (fWorker == nullptr)
    return;
  fWorker->Stop();
  fWorker->WaitUntilEnded();
}

bool AppHandler::AppendRequest(const AppRequestRef& request) {
  {
    Tarvo::CMutexLocker hold(fMutex);
    if (fQueue.size() >= kMaxQueuedRequests)
      return false;
    fQueue.push_back(request);
    if (request->requestId != 0)
      lastRequestId = request->requestId;
  }
  return true;
}

AppRequestRef AppHandler::PopRequest() {
  Tarvo::CMutexLocker hold(fMutex);
  if (fQueue.empty())
    return AppRequestRef();
  AppRequestRef front = fQueue.front();
  fQueue.pop_front();
  return front;
}

size_t AppHandler::QueuedCount() {
  Tarvo::CMutexLocker hold(fMutex);
  return fQueue.size();
}

AppRequestRef AppHandler::FindOpenRequest(uint64_t id, bool remove) {
  Tarvo::CMutexLocker hold(fMutex);
  auto found = fOpenRequests.find(id);
  if (found == fOpenRequests.end())
    return AppRequestRef();
  AppRequestRef request = found->second;
  if (remove)
    fOpenRequests.erase(found);
  return request;
}

void AppHandler::EnterOpenRequest(const AppRequestRef& request) {
  Tarvo::CMutexLocker hold(fMutex);
  if (!request->cancelled.load())
    fOpenRequests.emplace(request->requestId, request);
}

size_t AppHandler::OpenRequestCount() {
  Tarvo::CMutexLocker hold(fMutex);
  return fOpenRequests.size();
}

void AppHandler::CancelOpenRequests(bool withMedia) {
  Tarvo::CMutexLocker hold(fMutex);
  for (auto& [id, request] : fOpenRequests) {
    if (request->kind != kGetChildren)
      continue;
    request->cancelled.store(true);
    WithdrawListing(request, withMedia);
  }
  fOpenRequests.clear();
}

void AppHandler::SendPreferences() {
  const RemotePanelSettings settings = RequestManager::GetSettings();
  SendReply(clientName, PreferencesDocument(settings.labelNames), 0);
}

// Intake -------------------------------------------------------------------------------

void AppHandler::ProcessRequestMessage(const std::string& text, int32_t sequence,
                                       const RemotePanelMessage& message) {
  if (sequence != nextSequence) {
    if (message.HasHeader("RelaunchKV"))
      return;
    if (!message.HasHeader("MKStart")) {
      SendReply(clientName, kReInitDocument, 0);
      return;
    }
  }
  nextSequence = static_cast<int32_t>(static_cast<uint32_t>(sequence) + 1u);
  currentRequest.reset();
  ParseRequest(text);
  if (AppRequestRef request = currentRequest) {
    request->handler = this;
    if (request->requestId != 0 && lastRequestId > request->requestId)
      CancelOpenRequests(true);
    switch (request->kind) {
    case kCancelAllRequests:
      RequestManager::DropClient(clientName);
      return;
    case kCancelRequest:
      if (AppRequestRef open = FindOpenRequest(request->targetId, false))
        open->cancelled.store(true);
      break;
    case kMiniKvStart:
      hostId = request->requestedUri;
      ApplyWindowPreference(useExistingWindow);
      SendPreferences();
      return;
    default:
      break;
    }
    AppendRequest(request);
  }
  if (fWorker != nullptr)
    fWorker->Wake();
}

namespace {

void StartElement(void* data, const char* name, const char** attributes) {
  static_cast<AppHandler*>(data)->OnRequestElement(name, attributes);
}

void EndElement(void*, const char*) {}

} // namespace

void AppHandler::ParseRequest(const std::string& text) {
  fRefused = false;
  Vexa8ExpatParser parser = Vexa8Expat_ParserCreate(nullptr);
  if (parser == nullptr)
    return;
  Vexa8Expat_SetUserData(parser, this);
  Vexa8Expat_SetBase(parser, "Request XML");
  Vexa8Expat_SetElementHandler(parser, &StartElement, &EndElement);
  const int length = text.size() > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int>(text.size());
  Vexa8Expat_Parse(parser, text.data(), length, 1);
  Vexa8Expat_ParserFree(parser);
  if (fRefused)
    currentRequest.reset();
}

namespace {

const char* Attribute(const char** attributes, const char* name) {
  for (const char** a = attributes; a != nullptr && a[0] != nullptr; a += 2)
    if (std::strcmp(a[0], name) == 0)
      return a[1] != nullptr ? a[1] : "";
  return nullptr;
}

bool IsTrue(const char* value) { return value != nullptr && std::strcmp(value, "true") == 0; }

bool IsTrueIgnoringCase(const char* value) { return value != nullptr && ::strcasecmp(value, "true") == 0; }

enum class Shape { Plain, Children, Link, Menu };

struct ElementEntry {
  const char* name;
  int32_t kind;
  Shape shape;
};

// In the order the names are tested.
constexpr ElementEntry kElements[] = {
    {"GetChildren", kGetChildren, Shape::Children},
    {"VerifyExternalChanges", kVerifyExternalChanges, Shape::Plain},
    {"RequestCacheUpdate", kRequestCacheUpdate, Shape::Plain},
    {"BatchRequestCacheUpdate", kBatchRequestCacheUpdate, Shape::Plain},
    {"AbandonChildren", kAbandonChildren, Shape::Plain},
    {"RequestPurgeChildren", kRequestPurgeChildren, Shape::Plain},
    {"CancelRequest", kCancelRequest, Shape::Plain},
    {"CancelAllRequests", kCancelAllRequests, Shape::Plain},
    {"GetMoreChildren", kGetMoreChildren, Shape::Plain},
    {"ManageFavorite", kFavoriteAppend, Shape::Plain},
    {"ManageRecent", kManageRecent, Shape::Plain},
    {"RenameNode", kRenameNode, Shape::Plain},
    {"ManageCollection", kCollectionRemove, Shape::Plain},
    {"MiniKvStart", kMiniKvStart, Shape::Plain},
    {"FullscreenPreview", kFullscreenPreview, Shape::Plain},
    {"FullscreenPreviewNodes", kFullscreenPreviewNodes, Shape::Plain},
    {"Slideshow", kSlideshow, Shape::Plain},
    {"ReviewMode", kReviewMode, Shape::Plain},
    {"RevealInKelvra", kRevealInKelvra, Shape::Plain},
    {"ResolveLink", kResolveLink, Shape::Link},
    {"OpenNode", kOpenNode, Shape::Plain},
    {"OpenNodeList", kOpenNodeList, Shape::Plain},
    {"JumpToMetadata", kJumpToMetadata, Shape::Plain},
    {"JumpToKeywords", kJumpToKeywords, Shape::Plain},
    {"AdvancedSearch", kAdvancedSearch, Shape::Plain},
    {"DadiZizu", kFileInfo, Shape::Plain},
    {"JumpToPublish", kJumpToPublish, Shape::Plain},
    {"Publish", kPublish, Shape::Plain},
    {"RequestPublishServices", kRequestPublishServices, Shape::Plain},
    {"RequestPublishPresets", kRequestPublishPresets, Shape::Plain},
    {"RequestPublishServicesAndPresets", kRequestPublishServicesAndPresets, Shape::Plain},
    {"ExecuteMenuCommand", kExecuteMenuCommand, Shape::Menu},
    {"MiniKelvraWindowPref", kMiniKelvraWindowPref, Shape::Plain},
    {"RequestStartupScripts", kRequestStartupScripts, Shape::Plain},
};

} // namespace

void AppHandler::OnRequestElement(const char* name, const char** attributes) {
  if (fRefused || name == nullptr)
    return;
  // Reads a text attribute into a field; false (the request refused) when
  // it is longer than a URI may be.
  auto text = [&](const char* attribute, CString& field) {
    if (const char* value = Attribute(attributes, attribute)) {
      if (std::strlen(value) > kMaxRequestUriBytes) {
        fRefused = true;
        return false;
      }
      field = CString::FromUTF8(value);
    }
    return true;
  };
  auto number64 = [&](const char* attribute) -> uint64_t {
    const char* value = Attribute(attributes, attribute);
    return value != nullptr ? Tarvo::StringToUInt64(CString::FromUTF8(value)) : 0;
  };
  auto flag = [&](const char* attribute) { return IsTrue(Attribute(attributes, attribute)); };
  // "limit"; false (the request refused) above the bound.
  auto limit = [&](uint32_t& field) {
    const uint64_t value = number64("limit");
    if (value > kMaxRequestLimit) {
      fRefused = true;
      return false;
    }
    field = static_cast<uint32_t>(value);
    return true;
  };

  for (const ElementEntry& entry : kElements) {
    if (std::strcmp(name, entry.name) != 0)
      continue;
    AppRequestRef request;
    switch (entry.shape) {
    case Shape::Children: request = boost::make_shared<GetChildrenRequest>(clientName); break;
    case Shape::Link: request = boost::make_shared<ResolveLinkRequest>(clientName); break;
    case Shape::Menu: request = boost::make_shared<ExecuteMenuCommandRequest>(clientName); break;
    case Shape::Plain: request = boost::make_shared<AppRequest>(clientName, entry.kind); break;
    }
    currentRequest = request;
    AppRequest& r = *request;
    bool ok = true;
    switch (entry.kind) {
    case kGetChildren: {
      auto& children = static_cast<GetChildrenRequest&>(r);
      r.requestId = number64("requestId");
      ok = text("uri", r.uri) && text("currentTarget", r.argument);
      if (flag("isSearch"))
        children.searchMode = 1;
      ok = ok && limit(r.limit);
      break;
    }
    case kVerifyExternalChanges:
      ok = text("uri", r.uri);
      r.targetId = number64("origId");
      r.canChangeSlide = Attribute(attributes, "preload") != nullptr;
      break;
    case kAbandonChildren:
    case kCancelRequest: r.targetId = number64("origId"); break;
    case kRequestPurgeChildren:
      r.targetId = number64("origId");
      ok = text("uri", r.uri);
      break;
    case kGetMoreChildren:
      r.targetId = number64("origId");
      ok = ok && limit(r.limit);
      break;
    case kFavoriteAppend: {
      r.uri = CString("kelvra:favorites:/");
      ok = text("uri", r.uri);
      if (const char* action = Attribute(attributes, "action"))
        r.kind = std::strcmp(action, "append") == 0         ? kFavoriteAppend
                 : std::strcmp(action, "remove") == 0       ? kFavoriteRemove
                 : std::strcmp(action, "insertBefore") == 0 ? kFavoriteInsertBefore
                                                            : kFavoriteInsertAfter;
      break;
    }
    case kCollectionRemove:
      ok = text("uri", r.uri);
      if (const char* action = Attribute(attributes, "action"))
        r.kind = std::strcmp(action, "add") == 0 ? kCollectionAdd : kCollectionRemove;
      break;
    case kRenameNode: {
      ok = text("uri", r.uri) && text("name", r.argument);
      // Percent-decoded; a decoded "/" makes the rename refuse the name.
      r.argument = KelvraCore::URL::Unescape(r.argument);
      break;
    }
    case kMiniKvStart:
      ok = text("hostKTid", r.requestedUri);
      useExistingWindow = flag("useExistingWindow");
      break;
    case kMiniKelvraWindowPref: useExistingWindow = flag("useExistingWindow"); break;
    case kFullscreenPreview:
      ok = text("uri", r.uri);
      [[fallthrough]];
    case kFullscreenPreviewNodes:
      r.canChangeSlide = flag("canChangeSlide");
      r.syncSelectionOnExit = flag("syncSelectionOnExit");
      r.showHiddenFiles = flag("showHiddenFiles");
      break;
    case kSlideshow:
      ok = text("uri", r.uri);
      r.options = flag("options");
      r.showHiddenFiles = flag("showHiddenFiles");
      break;
    case kReviewMode:
    case kRevealInKelvra:
    case kAdvancedSearch:
      ok = text("uri", r.uri);
      r.showHiddenFiles = flag("showHiddenFiles");
      break;
    case kRequestCacheUpdate:
    case kManageRecent:
    case kResolveLink:
    case kOpenNode:
    case kOpenNodeList:
    case kJumpToMetadata:
    case kJumpToKeywords: ok = text("uri", r.uri); break;
    case kPublish: ok = text("service", r.argument); break;
    case kExecuteMenuCommand: {
      auto& menu = static_cast<ExecuteMenuCommandRequest&>(r);
      ok = text("cmdID", menu.commandId);
      menu.exitStealthMode = IsTrueIgnoringCase(Attribute(attributes, "exitStealthMode"));
      menu.bringKelvraToFront = IsTrueIgnoringCase(Attribute(attributes, "bringKelvraToFront"));
      r.showHiddenFiles = flag("showHiddenFiles");
      break;
    }
    default: break;
    }
    if (!ok)
      currentRequest.reset();
    return;
  }

  if (!currentRequest)
    return;
  AppRequest& r = *currentRequest;
  if (std::strcmp(name, "infoset") == 0) {
    if (r.infosets.size() >= 64)
      return;
    auto infoset = boost::make_shared<AppRequest::RequestInfoset>();
    if (const char* value = Attribute(attributes, "name")) {
      infoset->name = CString::FromUTF8(value);
      infoset->kind = RemoteInfosetKind(value);
    }
    r.infosets.push_back(infoset);
  } else if (std::strcmp(name, "member") == 0) {
    if (r.infosets.empty())
      return;
    if (const char* value = Attribute(attributes, "name"))
      if (r.infosets.back()->members.size() < 64 && std::strlen(value) <= 256)
        r.infosets.back()->members.push_back(CString::FromUTF8(value));
  } else if (std::strcmp(name, "node") == 0 || std::strcmp(name, "childNode") == 0) {
    const bool node = name[0] == 'n';
    bool costGiven = false;
    for (const char** a = attributes; a != nullptr && a[0] != nullptr; a += 2) {
      const char* attribute = a[0];
      const char* value = a[1] != nullptr ? a[1] : "";
      const bool isUri = std::strcmp(attribute, "kelvraUri") == 0 || (node && std::strcmp(attribute, "uri") == 0);
      if (isUri) {
        if (r.nodeUris.size() >= kMaxRequestNodes || std::strlen(value) > kMaxRequestUriBytes) {
          fRefused = true;
          currentRequest.reset();
          return;
        }
        r.nodeUris.push_back(CString::FromUTF8(value));
      } else if (node && std::strcmp(attribute, "cost") == 0) {
        costGiven = true;
        r.nodeCosts.push_back(std::strcmp(value, "3") == 0 ? 3 : std::strcmp(value, "4") == 0 ? 4 : 0);
      }
    }
    if (node && !costGiven && r.kind == kBatchRequestCacheUpdate)
      r.nodeCosts.push_back(0);
  }
}

// Execution ------------------------------------------------------------------------------

void AppHandler::ExecuteRequest(const AppRequestRef& request) {
  switch (request->kind) {
  case kGetChildren: ExecuteGetChildren(*this, request); break;
  case kGetMoreChildren: ExecuteGetMoreChildren(*this, request); break;
  case kVerifyExternalChanges: ExecuteVerifyExternalChanges(*this, request); break;
  case kRequestPurgeChildren:
    if (KelvraCore::KelvraNodeRef node = KelvraCore::KelvraNode::GetNode(request->uri))
      node->ReloadInfoset(KelvraCore::kChildrenInfoset);
    break;
  case kRequestCacheUpdate:
    if (KelvraCore::KelvraNodeRef node = KelvraCore::KelvraNode::GetNode(request->uri))
      for (const AppRequest::RequestInfosetRef& infoset : request->infosets)
        ExecuteCacheUpdate(node, *infoset);
    break;
  case kFavoriteAppend:
  case kFavoriteRemove:
  case kFavoriteInsertBefore:
  case kFavoriteInsertAfter: ExecuteFavorites(request); break;
  case kManageRecent: ExecuteManageRecent(request); break;
  case kCollectionAdd:
  case kCollectionRemove: ExecuteCollection(request); break;
  case kAbandonChildren:
    if (AppRequestRef open = FindOpenRequest(request->targetId, false))
      if (open->kind == kGetChildren)
        AbandonListingMedia(open);
    break;
  case kCancelRequest:
    if (AppRequestRef open = FindOpenRequest(request->targetId, true))
      if (open->kind == kGetChildren)
        WithdrawListing(open, true);
    break;
  case kFullscreenPreview:
  case kFullscreenPreviewNodes:
  case kSlideshow:
  case kReviewMode:
  case kRevealInKelvra:
  case kOpenNode:
  case kOpenNodeList:
  case kJumpToMetadata:
  case kJumpToKeywords:
  case kAdvancedSearch:
  case kFileInfo:
  case kJumpToPublish:
  case kPublish:
  case kExecuteMenuCommand: ExecuteApplicationCommand(*this, request); break;
  case kResolveLink: ExecuteResolveLink(request); break;
  case kRequestPublishServices:
  case kRequestPublishPresets:
  case kRequestPublishServicesAndPresets: ExecutePublishLists(request); break;
  case kBatchRequestCacheUpdate: ExecuteBatchCacheUpdate(request); break;
  case kRenameNode: ExecuteRenameNode(request); break;
  case kMiniKelvraWindowPref: ApplyWindowPreference(useExistingWindow); break;
  case kRequestStartupScripts: ExecuteStartupScripts(request); break;
  default: break;
  }
}

// Main-thread re-requests --------------------------------------------------------------

bool AppHandler::HandleOther(const Tarvo::CMessage& message) {
  const auto* notice = dynamic_cast<const KelvraNodeMessage*>(&message);
  if (notice == nullptr || message.ID() != Tarvo::CObjID() || notice->Kind() != KelvraNodeMessage::kInfosetNotice)
    return true;
  const auto* data = dynamic_cast<const KelvraCore::CacheMessageData*>(notice->Notice().get());
  if (data == nullptr || data->GetChangeKind() != KelvraCore::kChangeBecameBad)
    return true;
  KelvraCore::KelvraNodeRef node = data->GetSourceNode();
  if (!node)
    return true;
  if (data->GetInfosetKind() == KelvraCore::kChildrenInfoset) {
    node->RequestInfoset(KelvraCore::kChildrenInfoset, KelvraCore::kPriorityNormal, KelvraCore::kLevelUnlimited);
  } else if (data->GetInfosetKind() == KelvraCore::kThumbnailInfoset) {
    bool high = false;
    if (auto thumbnail = node->GetInfoset(KelvraCore::kThumbnailInfoset))
      if (thumbnail->GetStatus() == KelvraCore::kStatusGood)
        if (const bool* value = boost::get<bool>(&static_cast<const KelvraCore::InfosetValue&>(
                thumbnail->GetPropertyValue(CString("hasHighQualityThumbnail")))))
          high = *value;
    node->RequestInfoset(KelvraCore::kThumbnailInfoset, KelvraCore::kPriorityLow,
                         high ? KelvraCore::kLevelUnlimited : KelvraCore::kLevelGuaranteedLow);
  }
  return true;
}

} // namespace KelvraUI

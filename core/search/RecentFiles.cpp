//===- core/search/RecentFiles.cpp - Recent files and folders as nodes ----===//

#include "core/search/RecentFiles.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include <boost/make_shared.hpp>

#include "core/extensions/ExtensionRegistry.h"
#include "core/fs/FileSystemExtension.h"
#include "core/cache/CacheElement.h"
#include "core/cache/ChildrenInfoset.h"
#include "core/cache/InfosetStatus.h"
#include "core/cache/KelvraNode.h"

namespace KelvraCore {

using Tarvo::CString;

namespace {

constexpr const char kPrefix[] = "kelvra:mrf:";
constexpr unsigned long kPrefixLength = 11;

struct State {
  std::mutex lock;
  boost::shared_ptr<RecentFileHandler> handler;
  int32_t liveContainers = 0;
  std::vector<CString> applications;
  RecentItemSource source;
};

State& GetState() {
  static State* state = new State();
  return *state;
}

std::atomic<int32_t> gLimit{10};

RecentItemSource Source() {
  State& state = GetState();
  std::lock_guard<std::mutex> hold(state.lock);
  return state.source;
}

void Verify(const CString& uri) {
  if (KelvraNodeRef node = KelvraNode::GetNode(uri))
    node->VerifyExternalChanges();
}

/// Adds the child of a node URI when its node exists.
void AddExistingChild(const CacheElementRef& element, const CString& uri) {
  try {
    KelvraNodeRef node = KelvraNode::GetNode(uri);
    if (node && node->Exists())
      element->AddChild(uri, node->GetModel(), node->IsContainer() ? 1 : 2, 0);
  } catch (...) {
    // One entry that cannot be had is skipped.
  }
}

void SetContainerImmediate(BaseExtensionModel& model, const CacheElementRef& element,
                           CString name, uint32_t descriptors) {
  name.ConvertZString();
  element->SetName(name);
  element->SetSortName(name);
  element->RemoveDescriptors(kAllBits);
  element->AddDescriptors(descriptors);
  element->SetImmediateStatus(InfosetStatus(model.GetItemCookie(), kStatusGood, 0));
}

void SetItemContent(BaseExtensionModel& model, const CacheElementRef& element, bool sub) {
  element->RemoveContentCapabilities(kAllBits);
  element->RemoveContentFlags(kAllBits);
  element->SetHasSubContainers(sub);
  element->SetItemContentStatus(InfosetStatus(model.GetItemCookie(), kStatusGood, 0));
}

void FinishChildren(BaseExtensionModel& model, const CacheElementRef& element) {
  model.BumpChildrenCookie();
  element->SetChildrenStatus(InfosetStatus(model.GetChildrenCookie(), kStatusGood, 0));
}

} // namespace

void SetRecentItemSource(const RecentItemSource& source) {
  State& state = GetState();
  std::lock_guard<std::mutex> hold(state.lock);
  state.source = source;
}

// Handler -------------------------------------------------------------------------------------------

RecentFileHandler::RecentFileHandler() { SetName(CString("recentFile")); }

ExtensionModelRef RecentFileHandler::MakeModel(const CString& uri) {
  const std::string bytes = uri.UTF8String();
  if (bytes.size() <= kPrefixLength || bytes.compare(0, kPrefixLength, kPrefix) != 0)
    return {};
  if (bytes.size() == kPrefixLength + 1) {
    if (bytes[kPrefixLength] == 'f')
      return ExtensionModelRef(new RecentFolderContainerModel(uri));
    return ExtensionModelRef(new RecentFileRootModel(uri));
  }
  const CString application = CString::FromUTF8(bytes.substr(kPrefixLength + 1));
  if (bytes[kPrefixLength + 1] == '/')
    return ExtensionModelRef(new RecentFileAllModel(uri));
  return ExtensionModelRef(new RecentFileContainerModel(uri, application));
}

CString RecentFileHandler::GetKelvraUriForSearch(const KelvraNodeRef&,
                                                 const SearchSpecification& search) {
  return IsFlatViewRequest(search.conditionList) ? CString("kelvra:mrf://") : CString();
}

void RegisterRecentFileExtension() {
  State& state = GetState();
  boost::shared_ptr<RecentFileHandler> handler;
  {
    std::lock_guard<std::mutex> hold(state.lock);
    if (state.handler)
      return;
    state.handler = boost::make_shared<RecentFileHandler>();
    handler = state.handler;
  }
  RegisterExtensionHandler(handler);
  RegisterExtensionPrefix(CString(kPrefix), handler);
}

void UnregisterRecentFileExtension() {
  State& state = GetState();
  boost::shared_ptr<RecentFileHandler> handler;
  {
    std::lock_guard<std::mutex> hold(state.lock);
    handler.swap(state.handler);
  }
  if (!handler)
    return;
  UnregisterExtensionPrefix(CString(kPrefix));
  UnregisterExtensionHandler(handler);
}

void SetRecentItemLimit(int32_t count) {
  gLimit.store(count);
  Verify(CString("kelvra:mrf:f"));
}

int32_t GetRecentItemLimit() { return gLimit.load(); }

void RefreshRecentFileNodes() {
  std::vector<CString> applications;
  {
    State& state = GetState();
    std::lock_guard<std::mutex> hold(state.lock);
    applications = state.applications;
  }
  for (const CString& application : applications) {
    CString uri("kelvra:mrf:/");
    uri.Append(application);
    Verify(uri);
  }
  Verify(CString("kelvra:mrf:/"));
  Verify(CString("kelvra:mrf://"));
}

void RefreshRecentItems() {
  if (CountRecentFileContainers() == 0)
    return;
  KelvraNodeRef root = KelvraNode::GetNode(CString("kelvra:mrf:/"));
  if (!root)
    return;
  root->RequestInfoset(kChildrenInfoset, kPriorityNormal, kLevelUnlimited);
  NodeList children;
  if (CacheElementRef element = root->GetCacheElement())
    if (auto infoset = element->GetChildrenInfoset())
      infoset->GetChildren(children);
  for (const KelvraNodeRef& child : children)
    if (child)
      child->VerifyExternalChanges();
}

int32_t CountRecentFileContainers() {
  State& state = GetState();
  std::lock_guard<std::mutex> hold(state.lock);
  return state.liveContainers;
}

// Models ----------------------------------------------------------------------------------------------

ExtensionHandlerRef RecentFileBaseModel::GetHandler() {
  State& state = GetState();
  std::lock_guard<std::mutex> hold(state.lock);
  return state.handler;
}

CString RecentFileBaseModel::GetParent() { return CString("kelvra:mrf:/"); }

void RecentFileRootModel::RefreshImmediate(const CacheElementRef& element) {
  if (element)
    SetContainerImmediate(*this, element,
                          CString("$$$/Kelvra/RecentExtension/RecentFiles=Recent Files"),
                          kDescContainer);
}

void RecentFileRootModel::RefreshItemContent(const CacheElementRef& element, int32_t, int32_t) {
  if (element)
    SetItemContent(*this, element, true);
}

void RecentFileRootModel::RefreshChildren(const CacheElementRef& element, int32_t) {
  if (!element)
    return;
  std::vector<CString> applications;
  if (auto read = Source().applications)
    read(applications);
  auto handler = GetHandler();
  for (const CString& application : applications) {
    CString uri("kelvra:mrf:/");
    uri.Append(application);
    if (handler)
      if (ExtensionModelRef model = handler->MakeModel(uri))
        element->AddChild(uri, model, 1, 0);
  }
  FinishChildren(*this, element);
}

RecentFileContainerModel::RecentFileContainerModel(const CString& uri, const CString& application)
    : RecentFileBaseModel(uri), fApplication(application) {
  State& state = GetState();
  std::lock_guard<std::mutex> hold(state.lock);
  ++state.liveContainers;
  const std::string id = application.UTF8String();
  if (std::none_of(state.applications.begin(), state.applications.end(),
                   [&](const CString& known) { return known.UTF8String() == id; }))
    state.applications.push_back(application);
}

RecentFileContainerModel::~RecentFileContainerModel() {
  State& state = GetState();
  std::lock_guard<std::mutex> hold(state.lock);
  --state.liveContainers;
}

void RecentFileContainerModel::RefreshImmediate(const CacheElementRef& element) {
  if (!element)
    return;
  CString name("$$$/Kelvra/RecentExtension/RecentAppFiles=Recent ^0 Files");
  name.ConvertZString();
  auto displayName = Source().displayName;
  name.ReplaceHatParam(0, displayName ? displayName(fApplication) : fApplication);
  SetContainerImmediate(*this, element, name, kDescContainer | kDescAssortment);
}

void RecentFileContainerModel::RefreshItemContent(const CacheElementRef& element, int32_t,
                                                  int32_t) {
  if (element)
    SetItemContent(*this, element, false);
}

void RecentFileContainerModel::RefreshChildren(const CacheElementRef& element, int32_t) {
  if (!element)
    return;
  std::vector<CString> paths;
  if (auto read = Source().filesOf)
    read(fApplication, paths);
  for (const CString& path : paths) {
    const CString uri = MakeFileSystemUri(path);
    if (uri.NotEmpty())
      AddExistingChild(element, uri);
  }
  FinishChildren(*this, element);
}

RecentFileAllModel::RecentFileAllModel(const CString& uri)
    : RecentFileContainerModel(uri, CString()) {}

void RecentFileAllModel::RefreshImmediate(const CacheElementRef& element) {
  if (element)
    SetContainerImmediate(*this, element,
                          CString("$$$/Kelvra/RecentExtension/AllRecentFiles=All Recent Files"),
                          kDescContainer | kDescAssortment);
}

void RecentFolderContainerModel::RefreshImmediate(const CacheElementRef& element) {
  if (element)
    SetContainerImmediate(*this, element,
                          CString("$$$/Kelvra/BrowserWindow/PathPopup/Recent=Recent Folders"),
                          kDescContainer | kDescAssortment);
}

void RecentFolderContainerModel::RefreshItemContent(const CacheElementRef& element, int32_t,
                                                    int32_t) {
  if (!element)
    return;
  std::vector<CString> folders;
  if (auto read = Source().folders)
    read(folders);
  SetItemContent(*this, element, !folders.empty());
}

void RecentFolderContainerModel::RefreshChildren(const CacheElementRef& element, int32_t) {
  if (!element)
    return;
  std::vector<CString> folders;
  if (auto read = Source().folders)
    read(folders);
  const int32_t limit = std::max<int32_t>(0, GetRecentItemLimit());
  if (folders.size() > static_cast<std::size_t>(limit))
    folders.resize(static_cast<std::size_t>(limit));
  for (const CString& uri : folders)
    AddExistingChild(element, uri);
  FinishChildren(*this, element);
}

} // namespace KelvraCore

//===- application/webpanels/RemotePanelCommands.cpp - Application commands ===//
//
// Requests that ask the program itself to act. The worker makes the nodes
// a request names and posts one application message, which the
// application carries out on the main thread; it never touches the user
// interface. Favourites, recent folders and collections are changed
// through their models; three lists are answered.
//
// A request refused as busy brings the program to the front on the main
// thread, so the user sees what holds it up.
//
// The busy test knows the in-app modal flag and the raw converter's busy
// flag; the program has no File Info dialog of its own, so whether one is
// open reads as "no". The publish services are the Export panel's
// (ExportServices.h).
//
//===----------------------------------------------------------------------===//
#include <algorithm>
#include <dirent.h>

#include "application/browser/ExportServices.h"
#include "application/dialogs/GloamOperations.h"
#include "application/panels/PlacesModel.h"
#include "application/shell/ApplicationRequests.h"
#include "application/shell/PApplication.h"
#include "application/webpanels/AppHandler.h"
#include "application/webpanels/RemotePanelDocuments.h"
#include "application/webpanels/RemotePanelExecutors.h"
#include "application/webpanels/RequestManager.h"
#include "application/shell/PPreferences.h"
#include "core/cache/KelvraNode.h"
#include "core/cache/MainThreadCall.h"
#include "core/services/Operator.h"
#include "core/search/SmartCollection.h"
#include "framework/runtime/CProcessEvent.h"
#include "platform/win/PlatWin.h"

namespace KelvraUI {

using KelvraCore::KelvraNode;
using KelvraCore::KelvraNodeRef;
using KelvraCore::NodeList;
using Tarvo::CString;

namespace {

NodeList RequestNodes(const AppRequest& request) {
  NodeList nodes;
  for (const CString& uri : request.nodeUris)
    if (KelvraNodeRef node = KelvraNode::GetNode(uri))
      nodes.push_back(node);
  return nodes;
}

KelvraNodeRef Container(const AppRequest& request) {
  return request.uri.IsEmpty() ? KelvraNodeRef() : KelvraNode::GetNode(request.uri);
}

bool ModalWindowUp() { return IsInAppModalUI(); }
bool FileInfoOpen() { return false; }
bool ApplyingRawSettings() { return IsGloamBusy(); }
void BringToFront() {
  KelvraCore::RunOnMainThread([] {
    if (PApplication* app = PApplication::Get())
      app->MakeFrontProcess(true);
    plat::ActivateFrontProcess();
  });
}

bool Busy() { return ModalWindowUp() || FileInfoOpen() || ApplyingRawSettings(); }

bool BusyForFullScreen() {
  bool presentation = false;
  if (PApplication* app = PApplication::Get())
    presentation = app->Requests().GetFullscreenDocument() != nullptr;
  return (ModalWindowUp() && !presentation) || FileInfoOpen() || ApplyingRawSettings();
}

void Post(const Tarvo::CMessage& message) {
  if (PApplication* app = PApplication::Get())
    Tarvo::CMessageEvent::Post(message, app, Tarvo::CMessageEvent::kRouteTarget, 1);
}

} // namespace

void ExecuteApplicationCommand(AppHandler& handler, const AppRequestRef& request) {
  const AppRequest& r = *request;
  const CString host = handler.hostId;
  const auto stopWhen = [](bool busy) {
    if (busy)
      BringToFront();
    return busy;
  };
  switch (r.kind) {
  case kFullscreenPreview: {
    if (stopWhen(BusyForFullScreen()))
      return;
    LaunchFullscreenPreviewMessage m;
    if (!(m.node = KelvraNode::GetNode(r.uri)))
      return;
    m.sender = host;
    m.previewFlagA = r.canChangeSlide, m.previewFlagB = r.syncSelectionOnExit, m.showHidden = r.showHiddenFiles;
    Post(m);
    return;
  }
  case kFullscreenPreviewNodes: {
    if (stopWhen(BusyForFullScreen()))
      return;
    LaunchFullscreenPreviewNodesMessage m;
    if ((m.nodes = RequestNodes(r)).empty())
      return;
    m.sender = host;
    m.previewFlagA = r.canChangeSlide, m.previewFlagB = r.syncSelectionOnExit, m.showHidden = r.showHiddenFiles;
    Post(m);
    return;
  }
  case kSlideshow: {
    if (stopWhen(BusyForFullScreen()))
      return;
    SlideshowMessage m;
    if (!(m.node = Container(r)))
      return;
    m.nodes = RequestNodes(r);
    m.withOptions = r.options;
    m.sender = host;
    m.showHidden = r.showHiddenFiles;
    Post(m);
    return;
  }
  case kReviewMode: {
    if (stopWhen(BusyForFullScreen()))
      return;
    ReviewModeMessage m;
    if (!(m.node = Container(r)))
      return;
    m.nodes = RequestNodes(r);
    m.sender = host;
    m.showHidden = r.showHiddenFiles;
    Post(m);
    return;
  }
  case kRevealInKelvra: {
    stopWhen(Busy());
    RevealInKelvraMessage m;
    m.node = Container(r);
    if (m.node && m.node->IsCollectionFile()) {
      SmartCollectionFile file;
      file.SetFileLocation(m.node->GetFilePath());
      m.node = file.Read() && !file.GetTargetText().IsEmpty() ? KelvraNode::GetNode(file.GetTargetText())
                                                              : KelvraNodeRef();
    } else if (m.node) {
      m.nodes = RequestNodes(r);
    }
    m.sender = host;
    m.showHidden = r.showHiddenFiles;
    Post(m);
    return;
  }
  case kOpenNode: {
    OpenNodeMessage m;
    if ((m.node = KelvraNode::GetNode(r.uri)))
      Post(m);
    return;
  }
  case kOpenNodeList: {
    stopWhen(Busy());
    OpenNodeListMessage m;
    m.node = Container(r);
    m.nodes = RequestNodes(r);
    m.sender = host;
    Post(m);
    return;
  }
  case kJumpToMetadata:
  case kJumpToKeywords: {
    stopWhen(Busy());
    KelvraNodeRef container = Container(r);
    NodeList nodes = container ? RequestNodes(r) : NodeList();
    if (r.kind == kJumpToMetadata) {
      JumpToMetadataMessage m;
      m.node = container, m.nodes = nodes, m.sender = host;
      Post(m);
    } else {
      JumpToKeywordsMessage m;
      m.node = container, m.nodes = nodes, m.sender = host;
      Post(m);
    }
    return;
  }
  case kAdvancedSearch: {
    if (stopWhen(Busy()))
      return;
    AdvancedSearchMessage m;
    m.node = Container(r);
    if (m.node)
      m.nodes = RequestNodes(r);
    m.sender = host;
    m.showHidden = r.showHiddenFiles;
    Post(m);
    return;
  }
  case kFileInfo: {
    if (stopWhen(Busy()))
      return;
    FileInfoMessage m;
    m.nodes = RequestNodes(r);
    m.sender = host;
    Post(m);
    return;
  }
  case kJumpToPublish: {
    stopWhen(Busy());
    JumpToPublishMessage m;
    if ((m.nodes = RequestNodes(r)).empty())
      return;
    m.sender = host;
    Post(m);
    return;
  }
  case kPublish: {
    stopWhen(Busy());
    PublishMessage m;
    if (r.argument.IsEmpty() || (m.nodes = RequestNodes(r)).empty())
      return;
    m.serviceName = r.argument;
    m.sender = host;
    Post(m);
    return;
  }
  case kExecuteMenuCommand: {
    stopWhen(ModalWindowUp() || FileInfoOpen());
    const auto& menu = static_cast<const ExecuteMenuCommandRequest&>(r);
    ExecuteMenuCommandMessage m;
    if ((m.nodes = RequestNodes(r)).empty())
      return;
    m.command = menu.commandId;
    m.sender = host;
    m.flagA = menu.exitStealthMode, m.flagB = menu.bringKelvraToFront, m.showHidden = r.showHiddenFiles;
    Post(m);
    return;
  }
  default: return;
  }
}

void ExecuteFavorites(const AppRequestRef& request) {
  PlacesModel* model = PlacesModel::Existing();
  if (model == nullptr)
    return;
  for (const KelvraNodeRef& node : RequestNodes(*request)) {
    switch (request->kind) {
    case kFavoriteAppend: model->AddPlace(PlacesModel::kUser, node); break;
    case kFavoriteRemove: model->RemoveFavorite(node); break;
    case kFavoriteInsertBefore: model->AddPlaceBefore(PlacesModel::kUser, node, request->uri); break;
    case kFavoriteInsertAfter: model->AddPlaceAfter(PlacesModel::kUser, node, request->uri); break;
    default: break;
    }
  }
}

void ExecuteManageRecent(const AppRequestRef& request) {
  KelvraNodeRef node = KelvraNode::GetNode(request->uri);
  if (!node)
    return;
  KelvraCore::RunOnMainThread([node] {
    if (PApplication* app = PApplication::Get())
      app->AddRecentFolder(*node);
  });
}

void ExecuteCollection(const AppRequestRef& request) {
  KelvraNodeRef collection = KelvraNode::GetNode(request->uri);
  if (!collection)
    return;
  const NodeList nodes = RequestNodes(*request);
  KelvraCore::OperatorRef op =
      request->kind == kCollectionAdd
          ? collection->LinkFrom(nodes, KelvraCore::CallbackRef(), 0, false, CString(), {})
          : collection->RemoveFrom(nodes, KelvraCore::CallbackRef(), 0, false, CString(), {});
  if (op)
    op->Start();
}

namespace {

/// The names of the saved publish presets: files of the user's "Export
/// Presets" folder whose base name holds "[&]", each named by the part
/// before the last "[&]".
std::vector<std::string> PublishPresetNames() {
  std::vector<std::string> names;
  const std::string folder = AppSupportFilePath("Export Presets");
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr)
    return names;
  while (const dirent* entry = ::readdir(dir)) {
    std::string base = entry->d_name;
    if (base == "." || base == "..")
      continue;
    if (const size_t dot = base.find_last_of('.'); dot != std::string::npos && dot > 0)
      base.resize(dot);
    const size_t mark = base.rfind("[&]");
    if (mark != std::string::npos)
      names.push_back(base.substr(0, mark));
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

} // namespace

void ExecutePublishLists(const AppRequestRef& request) {
  std::vector<std::string> services;
  for (const Tarvo::CString& name : GetExportServiceNames())
    services.push_back(name.UTF8String());
  std::string document;
  switch (request->kind) {
  case kRequestPublishServices: document = PublishServicesDocument(services); break;
  case kRequestPublishPresets: document = PublishPresetsDocument(PublishPresetNames()); break;
  default: document = PublishServicesAndPresetsDocument(services, PublishPresetNames()); break;
  }
  SendReply(request->clientName, document, 0);
}

void ExecuteStartupScripts(const AppRequestRef& request) {
  const RemotePanelSettings settings = RequestManager::GetSettings();
  SendReply(request->clientName,
            StartupScriptsDocument(settings.disabledScripts, settings.permittedStartupScripts), 0);
}

void ApplyWindowPreference(bool useExistingWindow) {
  KelvraCore::RunOnMainThread([useExistingWindow] {
    if (PApplication* app = PApplication::Get())
      app->Requests().SetRequestWindowRule(useExistingWindow ? 1 : 0);
  });
}

} // namespace KelvraUI

//===- application/webpanels/RequestManager.cpp ---------------------------===//
#include "application/webpanels/RequestManager.h"

#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "application/shell/PPreferences.h"
#include "application/shell/RemotePanelServices.h"
#include "application/webpanels/FavoritesExtension.h"
#include "application/webpanels/MoviePaneViews.h"
#include "application/webpanels/RemotePanelDocuments.h"
#include "application/webpanels/RequestManagerTesting.h"
#include "application/webpanels/TbConnection.h"
#include "core/cache/KelvraNode.h"
#include "core/query/SearchSpecification.h"
#include "framework/runtime/KelvraLog.h"
#include "messaging/core/KelvraTalk.h"
#include "messaging/core/Message.h"

namespace KelvraUI {

using Tarvo::CString;

namespace {
using HandlerRef = std::shared_ptr<AppHandler>;
} // namespace

// The state is created on first use, and the language makes that first initialisation run once
// even when threads race. It is a heap object that is never freed, so no destructor tears down the
// mutexes or the registry at exit while the link's thread or a worker may still reach them.
RequestManagerState& GetRequestManagerState() {
  static RequestManagerState* state = new RequestManagerState(); // lives until the process ends
  return *state;
}

// DropClient, Terminate and the test reset call this with registryMutex held. That mutex is not
// recursive, so nothing that runs in here, nor a worker being waited for, may take it.
void StopRequestHandler(AppHandler& handler) {
  handler.CancelOpenRequests(true);
  handler.StopWorker();
}

// Replies ---------------------------------------------------------------------------

bool SendReply(const CString& client, const std::string& text, int32_t delayMilliseconds) {
  // The sink pointer is loaded once, so the pointer tested is the one called even if another
  // thread swaps it in between. The sink path ignores the delay.
  RequestManagerState& state = GetRequestManagerState();
  if (ReplySink sink = state.sink.load()) {
    sink(client, text);
    return true;
  }
  // The delay blocks the calling thread, and only on this path. A true result means that a way to
  // send existed, not that the client received the text.
  if (TbConnection::IsLinkUp()) {
    TbConnection::SendMessage(client, CString::FromUTF8(text));
    if (delayMilliseconds > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMilliseconds));
    return true;
  }
  NbObjects::KelvraTalk* talk = NbObjects::KelvraTalk::getMainInstance(nullptr);
  if (talk == nullptr)
    return false;
  NbObjects::KelvraTalk::Message message;
  const std::string target = client.UTF8String();
  message.target.assign(target.data(), static_cast<int>(target.size()));
  message.body.assign(text.data(), static_cast<int>(text.size()));
  // Length is only logged here: a body of 5000 bytes is still handed over whole.
  if (text.size() > 4096)
    KelvraCommon::LogString("Message greater than size 4096 %d\n", static_cast<int>(text.size()));
  message.type.assign("Kelvra");
  message.responseRequest.assign("Result Error");
  // The lock is held until the function returns, so it covers the send as well as the counter.
  // Fallback messages therefore leave one at a time and in the order of their serial numbers,
  // starting at 2000.
  std::lock_guard<std::mutex> hold(state.sendMutex);
  message.serialNumber = static_cast<uint32_t>(state.replySerial++);
  // A reply never launches its target: a client that is not running gets
  // nothing.
  if (!talk->send(message, false, 0, nullptr))
    KelvraCommon::LogString("KT Sent Message failed\n");
  return true;
}

// Intake -------------------------------------------------------------------------------

void RequestManager::DispatchClientMessage(const RemotePanelMessage& message) {
  // The first message from an unknown sender creates its handler; later ones find it under the
  // same UTF-8 bytes. Lookup and insertion share one lock, so two messages from a new sender
  // cannot create two handlers.
  RequestManagerState& state = GetRequestManagerState();
  HandlerRef handler;
  {
    std::lock_guard<std::mutex> hold(state.registryMutex);
    // Once Terminate has run, messages are dropped here, so no new worker can start behind the
    // shutdown.
    if (state.shuttingDown)
      return;
    const std::string key = message.sender.UTF8String();
    auto found = state.registry.find(key);
    if (found != state.registry.end()) {
      handler = found->second;
    } else {
      try {
        handler = std::make_shared<AppHandler>(message.sender);
      } catch (...) {
        // Nothing has been registered yet at this point, so the sender's next message tries again
        // from the start.
        return; // no worker could be made
      }
      state.registry.emplace(key, handler);
    }
  }
  // The message is processed outside the lock, so this code may itself reach functions that take
  // registryMutex, such as DropClient. The local reference keeps the handler alive even if its
  // registry entry is erased meanwhile.
  handler->ProcessRequestMessage(message.body, message.number, message);
  // A handler that signed off is destroyed with the last reference.
}

void RequestManager::DropClient(const CString& client) {
  RequestManagerState& state = GetRequestManagerState();
  std::lock_guard<std::mutex> hold(state.registryMutex);
  if (state.shuttingDown)
    return;
  // An unknown client is ignored, so dropping the same name twice is harmless.
  auto found = state.registry.find(client.UTF8String());
  if (found == state.registry.end())
    return;
  if (found->second) {
    StopRequestHandler(*found->second);
    found->second->closing.store(true);
  }
  // Erasing gives up only the registry's reference. A dispatch or WithHandler call still under way
  // holds its own, and the handler lives until that ends. A later message from the same name gets
  // a new handler.
  state.registry.erase(found);
}

// Notices -------------------------------------------------------------------------------

void RequestManager::BroadcastPreferences() {
  // The snapshot is refreshed before any handler is called, so handlers that read the settings
  // while sending find the new values. It also keeps settingsMutex from being held together with
  // registryMutex here.
  LoadSettings();
  RequestManagerState& state = GetRequestManagerState();
  std::lock_guard<std::mutex> hold(state.registryMutex);
  for (auto& [name, handler] : state.registry)
    handler->SendPreferences();
}

void RequestManager::PauseAll() {
  RequestManagerState& state = GetRequestManagerState();
  std::lock_guard<std::mutex> hold(state.registryMutex);
  for (auto& [name, handler] : state.registry) {
    // Each worker is paused before its open requests are cancelled, so it is already told to hold
    // when they go. The pause lasts until NotifyPurgeAll or ResumeAll.
    handler->Worker().Pause();
    handler->CancelOpenRequests(false);
  }
}

void RequestManager::NotifyPurgeAll() {
  RequestManagerState& state = GetRequestManagerState();
  std::lock_guard<std::mutex> hold(state.registryMutex);
  for (auto& [name, handler] : state.registry) {
    // The purge notice is sent before the client's own worker resumes, so replies the worker makes
    // after resuming follow the notice.
    SendReply(handler->clientName, kPurgeAllDocument, 0);
    handler->Worker().Resume();
  }
}

void RequestManager::ResumeAll() {
  RequestManagerState& state = GetRequestManagerState();
  std::lock_guard<std::mutex> hold(state.registryMutex);
  for (auto& [name, handler] : state.registry)
    handler->Worker().Resume();
}

void RequestManager::Terminate() {
  RequestManagerState& state = GetRequestManagerState();
  std::lock_guard<std::mutex> hold(state.registryMutex);
  if (state.shuttingDown)
    return;
  // The flag is set under the same lock that intake takes, so a message either registered its
  // handler before this point and is stopped below, or is refused. A second call returns early and
  // leaves the quit list as it is.
  state.shuttingDown = true;
  for (auto& [name, handler] : state.registry) {
    StopRequestHandler(*handler);
    // The names are saved because the registry is emptied below, and NotifyQuit runs from this
    // list afterwards.
    state.quitList.push_back(handler->clientName);
  }
  state.registry.clear();
}

void RequestManager::NotifyQuit() {
  RequestManagerState& state = GetRequestManagerState();
  std::lock_guard<std::mutex> hold(state.registryMutex);
  // This does not go through SendReply, because quitting has no KelvraTalk fallback: with neither
  // a sink nor a link, the name is skipped. Before Terminate the list is empty and nothing is
  // sent. The list is not emptied here, so another call repeats the notices.
  for (const CString& name : state.quitList) {
    if (ReplySink sink = state.sink.load())
      sink(name, kKvQuitDocument);
    else if (TbConnection::IsLinkUp())
      TbConnection::SendMessage(name, CString(kKvQuitDocument));
  }
}

void RequestManager::SelectItems(const KelvraCore::KelvraNodeRef& folder,
                                 const KelvraCore::NodeList& selection, const CString& hostId) {
  KelvraCore::KelvraNodeRef container = folder;
  bool listed = true;
  if (container) {
    // Finding the text at position 0 is a prefix test. Folders whose URI starts this way produce
    // no notice at all.
    if (container->GetURI().UTF8String().rfind("kelvra:pl:", 0) == 0)
      return;
    if (container->IsAssortment()) {
      KelvraCore::SearchSpecification search;
      CString text;
      // An assortment with search details is replaced by the first scope that starts with
      // "kelvra:". With scopes "file:a", "kelvra:b", "kelvra:c", the node of "kelvra:b" becomes
      // the folder. If no scope matches, the container stays null and nothing is sent. An
      // assortment without search details is kept as the folder, with its selection.
      if (container->GetSearchDetails(search, text)) {
        container = KelvraCore::KelvraNodeRef();
        for (const CString& scope : search.scopeSpecifiers)
          if (scope.UTF8String().rfind("kelvra:", 0) == 0) {
            container = KelvraCore::KelvraNode::GetNode(scope);
            break;
          }
        // The selected items were listed by the search, not by the scope that now stands in for
        // it, so the selection is left out.
        listed = false;
      }
    }
  }
  if (!container)
    return;
  SelectItemsEntry head{container->GetURI().UTF8String(), ImmediateBlock(*container, 2)};
  std::vector<SelectItemsEntry> nodes;
  if (listed)
    for (const KelvraCore::KelvraNodeRef& node : selection)
      if (node)
        nodes.push_back({node->GetURI().UTF8String(), ImmediateBlock(*node, 2)});
  // The document is built once, before the lock is taken, so reading the nodes does not hold up
  // intake. Every client with the matching host id gets the same text.
  const std::string document = SelectItemsDocument(head, nodes);
  RequestManagerState& state = GetRequestManagerState();
  std::lock_guard<std::mutex> hold(state.registryMutex);
  for (auto& [name, handler] : state.registry)
    if (handler->hostId == hostId)
      SendReply(handler->clientName, document, 0);
}

// Settings --------------------------------------------------------------------------------

void RequestManager::LoadSettings() {
  PPreferences* prefs = GetPreferences();
  // Without a preference store the previous snapshot stays in force.
  if (prefs == nullptr)
    return;
  RemotePanelSettings settings;
  settings.thumbnailQuality = prefs->GetThumbnailQuality().UTF8String();
  settings.throttleDelayGoodChildren = prefs->GetThrottleDelayGoodChildren();
  settings.throttleLongDelayGoodChildren = prefs->GetThrottleLongDelayGoodChildren();
  settings.throttleDelayNewChildren = prefs->GetThrottleDelayNewChildren();
  // Label numbers in the store start at 1 and array slots at 0, so slot 0 holds label 1 and slot 4
  // holds label 5.
  for (int i = 0; i < 5; ++i)
    settings.labelNames[static_cast<size_t>(i)] = prefs->GetLabelName(i + 1).UTF8String();
  std::vector<CString> list;
  if (prefs->GetStringArray(CString("DisabledScripts"), list))
    for (const CString& name : list)
      settings.disabledScripts.push_back(name.UTF8String());
  // The list is reused, so it is emptied to keep disabled names from reaching the permitted ones.
  list.clear();
  if (prefs->GetStringArray(CString("PermittedStartupScripts"), list))
    for (const CString& name : list)
      settings.permittedStartupScripts.push_back(name.UTF8String());
  SetSettings(settings);
}

void RequestManager::SetSettings(const RemotePanelSettings& settings) {
  RequestManagerState& state = GetRequestManagerState();
  std::lock_guard<std::mutex> hold(state.settingsMutex);
  state.settings = settings;
}

// The caller gets a copy, which it can read without the lock and which later changes do not touch.
RemotePanelSettings RequestManager::GetSettings() {
  RequestManagerState& state = GetRequestManagerState();
  std::lock_guard<std::mutex> hold(state.settingsMutex);
  return state.settings;
}

// Installation ------------------------------------------------------------------------------

namespace {

class RemotePanelServer final : public RemotePanelServices {
public:
  void RegisterFavorites() override { RegisterFavoritesExtension(); }
  bool StartServer() override {
    // The settings are loaded before the link starts, so the first message already meets a filled
    // snapshot.
    RequestManager::LoadSettings();
    TbConnection::Initialize();
    return true;
  }
  void BroadcastPreferences() override { RequestManager::BroadcastPreferences(); }
  void PauseAll() override { RequestManager::PauseAll(); }
  void NotifyPurgeAll() override { RequestManager::NotifyPurgeAll(); }
  void ResumeAll() override { RequestManager::ResumeAll(); }
  void Terminate() override { RequestManager::Terminate(); }
  void NotifyQuit() override { RequestManager::NotifyQuit(); }
  void StopLink() override {
    // The link goes down before the favourites extension is released.
    TbConnection::Terminate();
    ReleaseFavoritesExtension();
  }
  void SelectItems(const KelvraCore::KelvraNodeRef& folder, const KelvraCore::NodeList& selection,
                   const CString& hostId) override {
    RequestManager::SelectItems(folder, selection, hostId);
  }
  Tarvo::CTabPane* MakeWebTabPane(HTMLTabPanel& panel, Tarvo::CTabDock& dock) override {
    return KelvraUI::MakeWebTabPane(panel, dock);
  }
};

} // namespace

RemotePanelServices& GetRemotePanelServices() {
  static RemotePanelServer services;
  return services;
}

// Tests and tools -----------------------------------------------------------------------------

void RequestManager::SetReplySink(ReplySink sink) { GetRequestManagerState().sink.store(sink); }

// Null means no sink is installed and replies take the link or KelvraTalk.
ReplySink RequestManager::GetReplySink() { return GetRequestManagerState().sink.load(); }

// When the client is unknown, nextSequence is left unwritten.
bool RequestManager::HasClient(const CString& client, int32_t* nextSequence) {
  RequestManagerState& state = GetRequestManagerState();
  std::lock_guard<std::mutex> hold(state.registryMutex);
  auto found = state.registry.find(client.UTF8String());
  if (found == state.registry.end())
    return false;
  if (nextSequence != nullptr)
    *nextSequence = found->second->nextSequence;
  return true;
}

size_t RequestManager::ClientCount() {
  RequestManagerState& state = GetRequestManagerState();
  std::lock_guard<std::mutex> hold(state.registryMutex);
  return state.registry.size();
}

bool RequestManager::WithHandler(const CString& client, const std::function<void(AppHandler&)>& fn) {
  HandlerRef handler;
  {
    RequestManagerState& state = GetRequestManagerState();
    std::lock_guard<std::mutex> hold(state.registryMutex);
    auto found = state.registry.find(client.UTF8String());
    if (found == state.registry.end())
      return false;
    // The reference is copied under the lock, but fn runs after it is released. So fn may call
    // functions that take registryMutex, and the handler outlives a concurrent DropClient, though
    // fn may then see one already stopped.
    handler = found->second;
  }
  fn(*handler);
  return true;
}

} // namespace KelvraUI

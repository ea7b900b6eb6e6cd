//===- scripting/host/ScriptingHost.cpp - The scripting host's life -------===//

#include "scripting/host/ScriptingHost.h"

#include <atomic>
#include <exception>
#include <map>
#include <memory>
#include <string>

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "application/content/BrowserPaneHost.h"
#include "application/panels/PlacesModel.h"
#include "application/shell/DocumentHost.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/PApplication.h"
#include "application/shell/ScriptServices.h"
#include "application/shell/UILanguage.h"
#include "core/nodes/Callback.h"
#include "core/cache/KelvraNode.h"
#include "core/cache/MainThreadCall.h"
#include "core/services/KelvraController.h"
#include "framework/files/CVolEntry.h"
#include "framework/runtime/CBroadcaster.h"
#include "framework/runtime/CMessenger.h"
#include "framework/runtime/CTimer.h"
#include "framework/runtime/KelvraLog.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "messaging/core/KelvraTalkContext.h"
#include "messaging/core/KelvraTalkThread.h"
#include "messaging/scripting/ExternalObject.h"
#include "messaging/scripting/IDEBackend.h"
#include "messaging/scripting/KelvraTalkLiveObject.h"
#include "messaging/scripting/SocketDispatcher.h"
#include "messaging/scripting/ZStringLocalizer.h"
#include "platform/app/PlatBundle.h"
#include "platform/win/PlatWin.h"
#include "scripting/host/AppleEvents.h"
#include "scripting/host/Color.h"
#include "scripting/host/Favorites.h"
#include "scripting/host/HostMessaging.h"
#include "scripting/host/KelvraDomApp.h"
#include "scripting/host/KelvraDomDocument.h"
#include "scripting/host/KelvraDomGlobals.h"
#include "scripting/host/Navbar.h"
#include "scripting/host/Panelettes.h"
#include "scripting/host/PivotPanels.h"
#include "scripting/host/ScriptConversions.h"
#include "scripting/host/ScriptHostServices.h"
#include "scripting/host/ScriptThumbnail.h"
#include "scripting/host/StartupScripts.h"
#include "scripting/host/TabbedPalette.h"
#include "scripting/host/WebPageExtension.h"
#include "scripting/host/WendlinWrapper.h"
#include "scriptruntime/engine/Engine.h"
#include "scriptruntime/nbcore/FileSpec.h"
#include "scriptruntime/nbcore/LiveObject.h"
#include "scriptruntime/nbcore/Localizer.h"

namespace KelvraScripting {

using NbCore::String;
using NbCore::Variant;
using Tarvo::CString;

namespace {

const String kSpecifier("kelvra-4.0");

/// The favourites listener: favourites notices become script events.
class PlacesListener final : public Tarvo::CMessenger {
public:
  bool HandleOther(const Tarvo::CMessage& msg) override;
};

bool RestMessageTimer();

/// The message timer: every 0.1 s while scripting has something to do;
/// it rests otherwise until woken (WakeMessageTimer).
class KelvraTalkTimer final : public Tarvo::CTimer {
public:
  KelvraTalkTimer() : Tarvo::CTimer(Tarvo::CSystemTime(0.1)) { StartTicking(); }

protected:
  void DoFire(const Tarvo::CSystemTime&, const Tarvo::CSystemTime&) override {
    MessageTimerTick();
    if (RestMessageTimer()) {
      StopTicking();
    }
  }
};

/// The engine's localiser: the "calyxo.dat" texts, the interface's locale.
class CXLocalizer final : public NbObjects::ZStringLocalizer {
public:
  explicit CXLocalizer(const String& path) : NbObjects::ZStringLocalizer(path) {}
  String getLocale() const override { return ToNbString(KelvraUI::GetUILocale()); }
};

struct Host {
  bool active = false;
  /// Documents get navigation bars: from the engine's start to the stop.
  bool navbars = false;
  bool coreReady = false;
  RiReravi::Engine* engine = nullptr;
  std::unique_ptr<RiReravi::FileDisp> fileDispatcher;
  std::unique_ptr<NbObjects::SocketDispatcher> socketDispatcher;
  std::unique_ptr<PlacesListener> placesListener;
  std::unique_ptr<NbObjects::KelvraTalk> talk;
  NbObjects::KelvraTalkLiveObject::CalyxoHandler* calyxoHandler = nullptr; // owned by talk
  std::unique_ptr<NbObjects::IDEBackend2> debugger;
  std::unique_ptr<CXLocalizer> localizer;
  std::vector<String> registeredNames;
  std::unique_ptr<NbCore::LivePropertyManager> sharedManager;
  std::shared_ptr<std::recursive_mutex> engineLock;
  Variant eventObject;
  KelvraCore::CallbackRef waitCallback;
  std::unique_ptr<KelvraTalkTimer> timer;
  int32_t modalDepth = 0;
  Tarvo::CMessenger* savedTarget = nullptr;
  std::unique_ptr<KelvraCore::CHaltWorkerThreads> halt;
  double garbageClock = 0;
  /// The member tables of the classes registered by this start, in the
  /// order given, for the class dictionary.
  std::vector<std::pair<String, const NbCore::LivePropertyInfo*>> dictionaryTables;
  std::unique_ptr<NbCore::Dictionary> dictionary;
};

Host& TheHost() {
  static Host host;
  return host;
}

void WaitCallback(int32_t, int32_t, const KelvraCore::NoticeRef&, const KelvraCore::UserDataRef&) {
  PollScriptWork();
}

/// The default handler of messages from other applications.
constexpr const char* kDefaultMessageHandler =
    "KelvraTalk.onReceive = function (msg) {"
    " app.lastSender = msg.sender;"
    " app.displayDialogs = 'all';"
    " var result = eval(\"$.level = 0; app.synchronousMode = false;\\n\" + msg.body);"
    " app.displayDialogs = 'all';"
    " app.synchronousMode = false;"
    " return result; };";

void CreateScriptLocalizer(Host& host) {
  host.localizer.reset();
  Tarvo::CFile file;
  if (KelvraUI::FindLocalizedResource(CString("calyxo.dat"), file, 0)) {
    host.localizer = std::make_unique<CXLocalizer>(ToNbString(file.Path()));
    NbCore::Localizer::push(host.localizer.get());
  }
}

void RemoveScriptLocalizer(Host& host) {
  if (host.localizer) {
    NbCore::Localizer::remove(host.localizer.get());
    host.localizer.reset();
  }
}

/// Registers one class whose factory instance is made by T's default
/// constructor; listed tells whether its name joins the stop's list.
template <class T>
void RegisterPrototype(Host& host, bool listed) {
  T* prototype = new T();
  host.dictionaryTables.emplace_back(prototype->getClassName(), prototype->MemberTable());
  prototype->MakeFactory();
  NbCore::LiveObject::addFactory(prototype, 0x10000);
  if (listed) {
    host.registeredNames.push_back(prototype->getClassName());
  }
  prototype->release();
}

/// True when the front window is a window of a script's user interface:
/// a document window the framework did not make.
ScriptClassRegistrar sClassRegistrar = nullptr;

bool ScriptWindowInFront() {
  plat::WindowRef front = plat::ActiveWindow();
  return front && plat::GetWindowClass(front) == plat::kDocumentWindowClass &&
         !Tarvo::CWindow::OSWinIsWindow(front);
}

/// The event kind of that name; -1 for none.
int32_t EventKindOfName(const char* name) {
  for (int32_t kind = 0; name != nullptr && EventKindName(kind); ++kind) {
    if (std::string(EventKindName(kind)) == name) {
      return kind;
    }
  }
  return -1;
}

bool SendAppEventHook(const char* name) {
  const int32_t kind = EventKindOfName(name);
  return kind >= 0 && DispatchAppEvent(AppServices().Application(), kind, 3, {}, nullptr);
}

// The content pane's events, at the location "document" of its window's
// document.
constexpr int32_t kDocumentLocation = 2;

bool ExecuteScriptHook(const CString& script, CString* result) {
  CString caption;
  return ExecuteScript(script, &caption, result);
}

} // namespace

// Stages --------------------------------------------------------------------------------------

bool StartScripting(KelvraUI::PApplication*, unsigned long stage) {
  Host& host = TheHost();
  try {
    if (!host.coreReady) {
      if (stage != 0) {
        return false;
      }
      NbCore::InitTerm::init();
      NbCore::InitTerm::setMT(true);
      RiReravi::InitTerm::init();
      SetUpMessaging(kSpecifier);
      host.coreReady = true;
      return true;
    }
    if (!host.active && stage != 1 && stage != 2) {
      return stage == 0;
    }
    if (!host.active) {
      if (!host.fileDispatcher) {
        host.fileDispatcher = std::make_unique<RiReravi::FileDisp>();
      }
      if (!host.socketDispatcher) {
        host.socketDispatcher = std::make_unique<NbObjects::SocketDispatcher>();
      }
      if (!host.placesListener) {
        host.placesListener = std::make_unique<PlacesListener>();
        if (KelvraUI::PlacesModel* places = KelvraUI::PlacesModel::Instance()) {
          places->AddListener(host.placesListener.get());
        }
      }
      // Messaging and its script classes come before the engine (again
      // after a stop, which removed them).
      SetUpMessaging(kSpecifier);
      NbObjects::ExternalObjectFactory::registerClass();
      host.engine = RiReravi::Engine::createEngine(0x10000);
      SetScriptEngine(host.engine);
      host.engineLock = NbCore::Lockable::createLock();
      if (!host.talk) {
        host.calyxoHandler = new NbObjects::KelvraTalkLiveObject::CalyxoHandler(host.engine);
        host.talk = std::make_unique<NbObjects::KelvraTalk>(kSpecifier.encode().c_str(), host.calyxoHandler, true,
                                                            nullptr);
      }
      StartWendlinWrapper();
      host.navbars = true;
      RegisterScriptClasses(host.engine);
      host.engine->evaluate(String(kDefaultMessageHandler), nullptr, 0, 0, 0, nullptr, 0);
      NbCore::Dialogs::setAppModalityCallback(&SetAppModality);
      NbCore::Dialogs::setPresenter(&ScriptDialogPresenter());
      RegisterScriptDictionary();
      host.eventObject = Variant(0, String("Object"), nullptr);
      if (!host.engine->createObject(host.eventObject, 1)) {
        throw NbCore::Error(NbCore::kErrFailed);
      }
      host.engine->protect(host.eventObject, 1);
      RegisterWebHandler();
    }
    host.active = true;
    if (stage == 2 && !host.timer) {
      host.timer = std::make_unique<KelvraTalkTimer>();
      NbObjects::KelvraTalk::setArrivalHook(&WakeMessageTimer);
    }
    return true;
  } catch (...) {
    host.active = false;
    return false;
  }
}

void RegisterScriptClasses(RiReravi::Engine* engine) {
  Host& host = TheHost();
  host.registeredNames.clear();
  host.dictionaryTables.clear();
  host.dictionaryTables.emplace_back(String("App"), KelvraDomApp::MemberTable());
  host.dictionaryTables.emplace_back(String("globals"), KelvraDomGlobals::MemberTable());
  host.dictionaryTables.emplace_back(String("Favorites"), DocRoot::MemberTable());
  host.dictionaryTables.emplace_back(String("MacOS"), KelvraDomMacOS::MemberTable());
  host.dictionaryTables.emplace_back(String("AEApp"), KelvraDomAEApp::MemberTable());
  engine->addDispatcher(host.fileDispatcher.get(), 0);
  engine->addDispatcher(host.socketDispatcher.get(), 0);
  if (auto* live = static_cast<RiReravi::LiveObjectAPI*>(engine->getInterface(RiReravi::kLiveInterface))) {
    auto* globals = new KelvraDomGlobals();
    live->addComponent(globals);
    globals->release();
  }
  CreateScriptLocalizer(host);
  if (!host.sharedManager) {
    host.sharedManager = std::make_unique<NbCore::LivePropertyManager>(nullptr);
  }
  // The host's classes, in the table's order; the object model's
  // (Thumbnail first) join through the registrar.
  RegisterPrototype<Color>(host, true);
  RegisterPrototype<KelvraDomDocument>(host, true);
  RegisterPrototype<TextPanelette>(host, true);
  RegisterPrototype<ThumbnailPanelette>(host, true);
  RegisterPrototype<IconListPanelette>(host, true);
  RegisterPrototype<PivotPanel>(host, true);
  RegisterPrototype<InspectorPanel>(host, true);
  RegisterPrototype<TabbedPalette>(host, true);
  RegisterScriptFactory(new KelvraDomMacOS());
  RegisterScriptFactory(new KelvraDomAEApp());
  if (sClassRegistrar) {
    sClassRegistrar();
  }

  engine->evaluate(String("app.eventHandlers = [];"), nullptr, 0, 0, 0, nullptr, 0);
  const std::string plugins = plat::app::MainBundle().frameworks + "/Scripting Plug-Ins";
  engine->evaluate(ToNbString("ExternalObject.searchFolders += ';' + Folder(" + KelvraUI::ScriptStringLiteral(plugins) +
                              ").fsName;"),
                   nullptr, 0, 0, 0, nullptr, 0);

  if (!host.debugger) {
    host.debugger = std::make_unique<NbObjects::IDEBackend2>(kSpecifier);
    host.debugger->handleNotificationText(String("<poll disable=\"true\"/>"));
    engine->setDebugger(host.debugger.get());
    engine->setName(String("MainEngine"));
    NbCore::FileSpec data;
    NbCore::FileUtils::getSpecialDir(7, data);
    host.debugger->setScriptsFolder(NbCore::FileSpec(data.getPath() + String("/Tovik/Kelvra ZS5/Startup Scripts"), false));
  }
  RunStartupScripts(engine);

  host.debugger->handleNotificationText(String("<poll disable=\"false\"/>"));
  host.waitCallback = KelvraCore::MakeCallback(&WaitCallback, KelvraCore::UserDataRef());
  KelvraCore::AddWaitCallback(host.waitCallback);
}

void SetScriptClassRegistrar(ScriptClassRegistrar registrar) {
  sClassRegistrar = registrar;
}

void RegisterScriptPrototype(ScriptClass* prototype) {
  Host& host = TheHost();
  host.dictionaryTables.emplace_back(prototype->getClassName(), prototype->MemberTable());
  prototype->MakeFactory();
  NbCore::LiveObject::addFactory(prototype, 0x10000);
  host.registeredNames.push_back(prototype->getClassName());
  prototype->release();
}

void RegisterScriptFactory(NbCore::LiveObject* factory) {
  Host& host = TheHost();
  NbCore::LiveObject::addFactory(factory, 0x10000);
  host.registeredNames.push_back(factory->getClassName());
  factory->release();
}

void AddScriptDictionaryTable(const char* className, const NbCore::LivePropertyInfo* table) {
  TheHost().dictionaryTables.emplace_back(String(className), table);
}

void RegisterScriptDictionary() {
  Host& host = TheHost();
  // The dictionary's rows, in order; a class named twice takes its tables
  // in the order they were given.
  static const char* const kClassOrder[] = {
      "App",           "BitmapData",     "CacheElement",    "CacheData",          "Color",
      "Document",      "ExtensionHandler", "ExtensionModel", "FilterDescription", "globals",
      "Infoset",       "InfosetMemberDescription", "MenuElement", "MenuElement",  "Thumbnail",
      "Metadata",      "ModalOperator",  "ProgressOperator", "TextPanelette",     "ThumbnailPanelette",
      "IconListPanelette", "InspectorPanel", "Preferences",  "Favorites",         "SearchCriteria",
      "SearchDefinition", "SearchDetails", "SearchCondition", "SearchSpecification", "Operand",
      "Rank",          "Scope",          "QuickSearchItem", "SortCriterion",      "TabbedPalette",
      "AEApp",         "MacOS",
  };
  static const char kApplicationName[] = "Tovik Kelvra";
  std::vector<NbCore::Dictionary::ClassRow> rows;
  std::map<String, std::size_t> taken;
  for (const char* className : kClassOrder) {
    const String name(className);
    std::size_t skip = taken[name]++;
    for (const auto& [tableClass, table] : host.dictionaryTables) {
      if (tableClass == name && skip-- == 0) {
        rows.push_back({table, className, kApplicationName});
        break;
      }
    }
  }
  rows.push_back({nullptr, nullptr, nullptr});
  NbCore::Dictionary::set(nullptr);
  host.dictionary = std::make_unique<NbCore::Dictionary>(0x10000);
  host.dictionary->addTable(rows.data());
  NbCore::Dictionary::set(host.dictionary.get());
}

void StopScripting() {
  Host& host = TheHost();
  if (!host.engine) {
    return;
  }
  try {
    UnregisterWebHandler();
    for (ScriptingStopStep step : ScriptingStopSteps()) {
      step();
    }
    host.navbars = false;
    StopWendlinWrapper();
    if (host.waitCallback) {
      KelvraCore::RemoveWaitCallback(host.waitCallback);
      host.waitCallback.reset();
    }
    host.engine->unprotect(host.eventObject);
    host.eventObject = Variant();
    FreeScriptInfoCache();
    if (host.placesListener) {
      if (KelvraUI::PlacesModel* places = KelvraUI::PlacesModel::Existing()) {
        places->RemoveListener(host.placesListener.get());
      }
      host.placesListener.reset();
    }
    NbObjects::KelvraTalk::setArrivalHook(nullptr);
    host.timer.reset();
    host.engine->setDebugger(nullptr);
    host.debugger.reset();
    if (host.calyxoHandler) {
      host.calyxoHandler->forgetEngine();
    }
    host.talk.reset();
    host.calyxoHandler = nullptr;
    RemoveScriptLocalizer(host);
    for (const String& name : host.registeredNames) {
      NbCore::LiveObject::removeFactory(name);
      RiReravi::Engine::invalidateClassAll(name);
    }
    host.registeredNames.clear();
    RiReravi::Engine* engine = host.engine;
    host.engine = nullptr;
    SetScriptEngine(nullptr);
    NbCore::Dialogs::setAppModalityCallback(nullptr);
    NbCore::Dialogs::setPresenter(nullptr);
    engine->release();
    host.fileDispatcher.reset();
    host.socketDispatcher.reset();
    NbObjects::ExternalObjectFactory::unregisterClass();
    ShutDownMessaging();
    RiReravi::InitTerm::exit();
    NbCore::Heap::setCacheSize(0);
    NbCore::InitTerm::exit();
    host.active = false;
  } catch (...) {
    KelvraCommon::LogString("A scripting error occurred during shutdown.");
    host.active = false; // the engine is gone either way
  }
}

bool IsScriptingActive() {
  return TheHost().active;
}

const std::vector<String>& GetRegisteredClassNames() {
  return TheHost().registeredNames;
}

NbObjects::KelvraTalk* GetMessagingObject() {
  return TheHost().talk.get();
}

NbObjects::IDEBackend2* GetDebuggerBackend() {
  return TheHost().debugger.get();
}

Tarvo::CTimer* GetMessageTimer() {
  return TheHost().timer.get();
}

const Variant& GetEventObject() {
  return TheHost().eventObject;
}

// Modality and waiting ------------------------------------------------------------------------

void SetAppModality(bool modal) {
  Host& host = TheHost();
  Tarvo::CDesktop* desktop = Tarvo::CDesktop::Get(true);
  if (modal) {
    if (host.modalDepth == 0) {
      host.savedTarget = Tarvo::CMessenger::Bullseye();
      if (Tarvo::CApplication* app = Tarvo::CApplication::Get()) {
        app->BecomeBullseye(true);
      }
      host.halt = std::make_unique<KelvraCore::CHaltWorkerThreads>(true);
    }
    ++host.modalDepth;
    if (ScriptWindowInFront()) {
      desktop->UpdateMenuBar(false, true);
    } else {
      desktop->EnterModalState();
    }
    return;
  }
  if (host.modalDepth == 0) {
    return;
  }
  if (ScriptWindowInFront()) {
    desktop->UpdateMenuBar(false, true);
  } else {
    desktop->LeaveModalState();
  }
  if (--host.modalDepth == 0) {
    host.halt.reset();
    if (host.savedTarget) {
      host.savedTarget->BecomeBullseye(true);
      host.savedTarget = nullptr;
    }
  }
}

void PollScriptWork() {
  Host& host = TheHost();
  if (host.engine) {
    host.engine->doIdle();
  }
  if (host.debugger) {
    host.debugger->pollMessages();
  }
}

// Message timer and last sender ---------------------------------------------------------------

void MessageTimerTick() {
  Host& host = TheHost();
  if (!host.talk || !host.active) {
    return;
  }
  if (host.talk->isBusy()) {
    NbObjects::KelvraTalk::pump(3, nullptr);
  }
  RiReravi::Engine* engine = host.engine;
  if (!engine) {
    return;
  }
  engine->doIdle();
  if (host.debugger) {
    host.debugger->pollMessages();
  }
  DeliverThumbnailCallbacks([engine](const boost::shared_ptr<KelvraCore::KelvraNode>& node, const Variant& callback,
                                     const CString& infoset) {
    NbCore::Array arguments;
    AppendThumbnail(arguments, node);
    AppendString(arguments, ToNbString(infoset));
    engine->callFunction(callback, arguments, nullptr, nullptr, 0);
    engine->clearError();
  });
  host.garbageClock += 0.1;
  if (host.garbageClock >= 600) {
    engine->collectGarbage();
    host.garbageClock = 0;
  }
}

namespace {

/// True when scripting has nothing to do until woken: no message waits, no
/// task is scheduled, no callback is queued. The messaging thread then
/// wakes the timer when messages come.
bool RestMessageTimer() {
  Host& host = TheHost();
  if (!host.talk || !host.active) {
    return true;
  }
  if (host.talk->isBusy() || (host.engine && host.engine->hasTasks()) || QueuedThumbnailCallbacks() > 0) {
    return false;
  }
  if (NbObjects::KelvraTalkContext* context = host.talk->getContext()) {
    if (NbObjects::KelvraTalkThread* thread = context->getThread()) {
      thread->setMainResting(true);
    }
  }
  return true;
}

} // namespace

void WakeMessageTimer() {
  static std::atomic<bool> sWaiting{false};
  KelvraCore::RunOnMainThreadOnce(sWaiting, [] {
    if (TheHost().timer) {
      TheHost().timer->StartTicking();
    }
  });
}

CString GetLastSender() {
  KelvraDomApp* app = KelvraDomApp::Current();
  return app ? ToCString(app->GetLastSender()) : CString();
}

void SetLastSender(const CString& sender) {
  KelvraDomApp* app = KelvraDomApp::Current();
  if (!app) {
    return;
  }
  app->SetLastSenderText(ToNbString(sender));
  if (KelvraUI::PApplication* application = AppServices().Application()) {
    application->BroadcastLastSender();
  }
}

// Favourites notices --------------------------------------------------------------------------

namespace {

bool PlacesListener::HandleOther(const Tarvo::CMessage& msg) {
  const auto* note = dynamic_cast<const KelvraUI::PlacesModelNote*>(&msg);
  if (!note) {
    return false;
  }
  namespace ids = KelvraUI::PlacesModelIDs;
  const Tarvo::CObjID id = note->ID();
  int32_t kind = -1;
  if (id == ids::ItemAdded()) {
    kind = 26;
  } else if (id == ids::ItemRemoved()) {
    kind = 27;
  } else if (id == ids::ItemChanged() || id == ids::ChildAdded()) {
    kind = 29;
  } else if (id == ids::Reordered()) {
    kind = 28;
  } else if (id == ids::ItemDisabled()) {
    kind = 22;
  } else if (id == ids::ItemEnabled()) {
    kind = 23;
  } else {
    return false;
  }
  boost::shared_ptr<KelvraCore::KelvraNode> node = note->Entry().node;
  if (!node) {
    node = KelvraCore::KelvraNode::GetNode(note->Entry().uri, CString());
  }
  if (!node) {
    return false;
  }
  ThumbnailBase* thumbnail = ThumbnailBase::Make(node);
  if (!thumbnail) {
    return false;
  }
  KelvraDomApp* app = KelvraDomApp::Current();
  const std::pair<CString, NbCore::LiveObject*> favorites(CString("favorites"), app ? app->FavoritesRoot() : nullptr);
  EventProperties extra;
  extra[CString("section")] = CString(note->List() == 2 ? "user" : "standard");
  const bool handled = DispatchEvent(thumbnail, &favorites, kind, 6, extra, nullptr);
  thumbnail->release();
  return handled;
}

} // namespace

// Installation --------------------------------------------------------------------------------

void ScriptingDocuments::RunScriptFile(const CString& path) {
  StartScripting(AppServices().Application(), 2);
  KelvraScripting::RunScriptFile(path);
}

void ScriptingDocuments::RecordSender(const CString& sender) { SetLastSender(sender); }

/// The application's script services: its script events, script texts
/// run, the content pane's script events, and the commands and values
/// offered to script UI.
class ScriptingServices final : public KelvraUI::ScriptServices {
public:
  void StartScripting(unsigned long stage) override;
  void StopScripting() override;
  Tarvo::CString ResolveLinkUrl(const Tarvo::CString& url) override;
  bool SendScriptAppEvent(const char* name) override;
  bool ExecuteScript(const Tarvo::CString& script, Tarvo::CString* result) override;
  bool SendPaneDocumentEvent(KelvraUI::BrowserWindow* window, const char* event, const char* key,
                             const char* value) override;
  bool SendPaneThumbnailEvent(KelvraUI::BrowserWindow* window,
                              const boost::shared_ptr<KelvraCore::KelvraNode>& node, const char* event,
                              std::map<Tarvo::CString, Tarvo::CString>& result) override;
  bool ScriptUICommand(const Tarvo::CCommandMessage& msg) override;
  bool ScriptUIValue(const Tarvo::CValueMessage& msg) override;
  bool InstallStartupScript(const Tarvo::CString& path) override;
  /// The navigation bar's script object while the host runs.
  NbCore::LiveObject* MakeNavbar(KelvraUI::BrowserDocument& document, int32_t position) override;
};

void ScriptingServices::StartScripting(unsigned long stage) {
  KelvraScripting::StartScripting(AppServices().Application(), stage);
}
void ScriptingServices::StopScripting() { KelvraScripting::StopScripting(); }
NbCore::LiveObject* ScriptingServices::MakeNavbar(KelvraUI::BrowserDocument& document,
                                                  int32_t position) {
  return TheHost().navbars ? Navbar::Make(document, position) : nullptr;
}
CString ScriptingServices::ResolveLinkUrl(const CString& url) {
  KelvraDomApp* app = IsScriptingActive() ? KelvraDomApp::Current() : nullptr;
  return app ? app->ResolveLinkUrl(url) : url;
}
bool ScriptingServices::SendScriptAppEvent(const char* name) { return SendAppEventHook(name); }
bool ScriptingServices::InstallStartupScript(const CString& path) {
  return KelvraScripting::InstallStartupScript(ZFileSpec(path));
}
bool ScriptingServices::ExecuteScript(const CString& script, CString* result) {
  return ExecuteScriptHook(script, result);
}
bool ScriptingServices::SendPaneDocumentEvent(KelvraUI::BrowserWindow* window, const char* event, const char* key,
                                              const char* value) {
  const int32_t kind = EventKindOfName(event);
  if (kind < 0 || window == nullptr || window->GetDocument() == nullptr) {
    return false;
  }
  EventProperties extra;
  if (key != nullptr) {
    extra[CString::FromUTF8(key)] = CString::FromUTF8(value != nullptr ? value : "");
  }
  return DispatchDocumentEvent(window->GetDocument(), kind, kDocumentLocation, extra, nullptr);
}
bool ScriptingServices::SendPaneThumbnailEvent(KelvraUI::BrowserWindow* window, const KelvraCore::KelvraNodeRef& node,
                                               const char* event, EventProperties& result) {
  const int32_t kind = EventKindOfName(event);
  if (kind < 0 || window == nullptr || window->GetDocument() == nullptr) {
    return false;
  }
  return DispatchThumbnailEvent(node, window->GetDocument(), kind, kDocumentLocation, {}, &result);
}
bool ScriptingServices::ScriptUICommand(const Tarvo::CCommandMessage& msg) { return OfferScriptUICommand(msg); }
bool ScriptingServices::ScriptUIValue(const Tarvo::CValueMessage& msg) { return OfferScriptUIValue(msg); }

KelvraUI::ScriptServices& GetScriptingServices() {
  static ScriptingServices services;
  return services;
}

} // namespace KelvraScripting

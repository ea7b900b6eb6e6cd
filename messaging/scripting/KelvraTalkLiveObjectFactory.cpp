//===- messaging/scripting/KelvraTalkLiveObjectFactory.cpp - The class object ===//

#include "messaging/scripting/KelvraTalkLiveObjectFactory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <new>

#include "messaging/core/KelvraTalkContext.h"
#include "messaging/core/Message.h"
#include "messaging/core/Specifier.h"
#include "messaging/core/ThreadHandlers.h"
#include "messaging/core/KelvraTalkConnector.h"
#include "messaging/scripting/ProxyObject.h"
#include "messaging/scripting/ZStringLocalizer.h"
#include "scriptruntime/engine/Engine.h"
#include "scriptruntime/engine/ScriptContainer.h"
#include "scriptruntime/nbcore/FileSpec.h"
#include "scriptruntime/nbcore/Localizer.h"

namespace NbObjects {

using NbCore::Array;
using NbCore::Error;
using NbCore::LiveObject;
using NbCore::String;
using NbCore::Variant;
using Factory = KelvraTalkLiveObjectFactory;

namespace {

constexpr NbCore::LivePropertyInfo kClassRows[] = {
    {"", Factory::kConstructor, 0x45, "KelvraTalk"},
    {"__log__", Factory::kLog, 0xc2, "boolean"},
    {"appSpecifier", Factory::kAppSpecifier, 0x42, "string"},
    {"appName", Factory::kAppName, 0x41, "string"},
    {"appVersion", Factory::kAppVersion, 0x41, "string"},
    {"appLocale", Factory::kAppLocale, 0x41, "string"},
    {"appInfo", Factory::kAppInfo, 0x41, "string"},
    {"appInstance", Factory::kAppInstance, 0x41, "string"},
    {"appStatus", Factory::kAppStatus, 0x41, "string"},
    {"launch", Factory::kLaunch, 0x45, "undefined,target:string,background:string"},
    {"isRunning", Factory::kIsRunning, 0x45, "boolean,target:string"},
    {"pump", KelvraTalkLiveObject::kPump, 0x45, "boolean"},
    {"loadAppScript", Factory::kLoadAppScript, 0x45, "boolean,target:string"},
    {"getSpecifier", Factory::kGetSpecifier, 0x45, "string,app:string,version:number,locale:string"},
    {"getTargets", Factory::kGetTargets, 0x45, "Collection,version:number,locale:string"},
    {"getDisplayName", Factory::kGetDisplayName, 0x45, "string,target:string"},
    {"bringToFront", Factory::kBringToFront, 0x45, "undefined,target:string"},
    {"getStatus", Factory::kGetStatus, 0x45, "string,target:string"},
    {"ping", Factory::kPing, 0x45, "string,target:string,key:string"},
    {"__version__", Factory::kVersion, 0xc1, "string"},
    {"getAppPath", Factory::kGetAppPath, 0xc5, "string,target:string,caller:string"},
    {"getPreferredApp", Factory::kGetPreferredApp, 0xc5, "string,sender:string,target:string,groupname:string"},
    {"pendingResponses", Factory::kPendingResponses, 0xc1, "number"},
    {"supportsCXTK", Factory::kSupportsCXTK, 0xc5, "boolean,target:string"},
    {"getOMVDictionaryType", Factory::kGetOMVDictionaryType, 0xc5, "boolean,target:string"},
    {"__diagnostics__", Factory::kDiagnostics, 0xc1, "string"},
    {"getInfo", Factory::kGetInfo, 0xc5, "string,target:string,whichinfo:string"},
    {"isInstalled", Factory::kIsInstalled, 0x45, "boolean,target:string"},
    {"updateConnectorCache", Factory::kUpdateConnectorCache, 0x45, "boolean,scanRunningApps:bool"},
    {"__cxversion__", Factory::kCXVersion, 0xc1, "string"},
    {"getGroupForSpecifier", Factory::kGetGroupForSpecifier, 0xc5, "string,senderSpec:string,groupVersion:string"},
    {"getSpecifierForGroup", Factory::kGetSpecifierForGroup, 0xc5,
     "string,bareTargetSpec:string,groupName:string,groupVersion:string"},
    {nullptr, 0, 0, nullptr}};

const String kClassName("KelvraTalk");
const String kProxyClassName("ProxyObject");
bool gInitialisedMessaging = false;
Factory::PingFunction gPing;

SoString Text(const Variant& value) {
  return KelvraTalkLiveObject::encode(value.toString());
}

void SetText(Variant& result, const SoString& text) {
  result.setString(KelvraTalkLiveObject::decode(text));
}

/// Cuts text up to the next "-" (and the "-") off the front.
SoString SplitAtHyphen(SoString& text) {
  const char* dash = static_cast<const char*>(std::memchr(text.data, '-', std::size_t(text.length)));
  if (!dash) {
    SoString all = text;
    text = SoString();
    return all;
  }
  const int at = int(dash - text.data);
  SoString head(text.data, at);
  text = SoString(text.data + at + 1, text.length - at - 1);
  return head;
}

double VersionNumber(const SoString& version) {
  return version.length > 0 ? std::strtod(version.data, nullptr) : 0.0;
}

/// The system's locale identifier, lower-cased; "en_us" when none.
SoString SystemLocale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value && std::string(value) != "C" && std::string(value) != "POSIX") {
      std::string locale(value);
      locale = locale.substr(0, locale.find_first_of(".@"));
      SoString out(locale.c_str());
      return out.toLower();
    }
  }
  return SoString("en_us");
}

bool IsSpecifierShaped(const std::string& target) {
  return !target.empty() && target.size() < 256 && target.find('/') == std::string::npos &&
         target.find("..") == std::string::npos && target.find('\0') == std::string::npos;
}

} // namespace

// Construction ----------------------------------------------------------------------------------

Factory::KelvraTalkLiveObjectFactory() : KelvraTalkLiveObject(ClassObjectTag{}), fClassManager(kClassRows) {
  fProperties = &fClassManager;
  fLocalizer = std::make_unique<ZStringLocalizer>(String());
  NbCore::Localizer::push(fLocalizer.get());
}

Factory::~KelvraTalkLiveObjectFactory() {
  NbCore::Localizer::remove(fLocalizer.get());
  for (EnginePending& pending : fPending) {
    stopListening(&pending.engine->getBroadcaster());
  }
  fRecords.clear();
  fPending.clear();
  fProperties = nullptr;
}

Factory* Factory::get() {
  return dynamic_cast<Factory*>(LiveObject::getFactory(kClassName));
}

int32_t Factory::clone(LiveObject*& out) {
  KelvraTalkLiveObject* instance = nullptr;
  try {
    instance = new KelvraTalkLiveObject();
  } catch (const std::bad_alloc&) {
    return -28;
  }
  out = instance;
  return 0;
}

KelvraTalkContext* Factory::getContext() const {
  return KelvraTalk::currentContext();
}

bool Factory::registerClasses(const char* specifier, bool synchronous) {
  if (get()) {
    return true;
  }
  if (!KelvraTalk::currentContext()) {
    KelvraTalk::initialize(specifier, synchronous);
    gInitialisedMessaging = true;
  }
  auto* factory = new Factory();
  LiveObject::addFactory(factory, 0x10000);
  factory->release();
  auto* proxy = new ProxyObject(false);
  LiveObject::addFactory(proxy, 0x10000);
  proxy->release();
  return true;
}

bool Factory::unregisterClasses() {
  if (!gInitialisedMessaging) {
    return true;
  }
  gInitialisedMessaging = false;
  for (const String& name : {kProxyClassName, kClassName}) {
    RiReravi::Engine::invalidateClassAll(name);
    LiveObject::removeFactory(name);
  }
  return KelvraTalk::terminate();
}

void Factory::setPingFunction(PingFunction ping) {
  gPing = std::move(ping);
}

// Handlers per engine ---------------------------------------------------------------------------

void Factory::recordHandler(RiReravi::Engine* engine, KelvraTalk* endpoint, LiveObject* object,
                            KelvraTalk::MsgHandler* handler) {
  fRecords.push_back({engine, endpoint, object, handler});
  if (handler->getSerial() == KelvraTalk::MsgHandler::kAnySerial) {
    return;
  }
  for (EnginePending& pending : fPending) {
    if (pending.engine == engine) {
      ++pending.count;
      return;
    }
  }
  fPending.push_back({engine, 1});
  listenTo(&engine->getBroadcaster());
}

void Factory::forgetRecord(std::size_t index, bool removeFromEndpoint) {
  // The record goes first: deleting the handler comes back here through
  // its destructor and must find nothing.
  const MsgHandlerToEngine record = fRecords[index];
  fRecords.erase(fRecords.begin() + std::ptrdiff_t(index));
  const unsigned long serial = record.handler->getSerial();
  if (serial != KelvraTalk::MsgHandler::kAnySerial) {
    for (auto it = fPending.begin(); it != fPending.end(); ++it) {
      if (it->engine == record.engine) {
        if (--it->count <= 0) {
          stopListening(&it->engine->getBroadcaster());
          fPending.erase(it);
        }
        break;
      }
    }
  }
  if (removeFromEndpoint) {
    if (KelvraTalkContext* context = getContext()) {
      for (int i = 0; i < context->getInstanceCount(); ++i) {
        if (context->getInstance(i) == record.endpoint) {
          record.endpoint->removeHandlerObject(record.handler);
          break;
        }
      }
    }
  }
}

void Factory::forgetEngine(RiReravi::Engine* engine, bool removeFromEndpoint) {
  for (std::size_t i = fRecords.size(); i-- > 0;) {
    if (i < fRecords.size() && fRecords[i].engine == engine) {
      forgetRecord(i, removeFromEndpoint);
    }
  }
  // A count without records (none should be left) goes with the engine.
  for (auto it = fPending.begin(); it != fPending.end(); ++it) {
    if (it->engine == engine) {
      stopListening(&engine->getBroadcaster());
      fPending.erase(it);
      break;
    }
  }
}

void Factory::forgetHandler(KelvraTalk::MsgHandler* handler, bool removeFromEndpoint) {
  for (std::size_t i = fRecords.size(); i-- > 0;) {
    if (i < fRecords.size() && fRecords[i].handler == handler) {
      forgetRecord(i, removeFromEndpoint);
    }
  }
}

void Factory::forgetObject(LiveObject* object, bool removeFromEndpoint) {
  for (std::size_t i = fRecords.size(); i-- > 0;) {
    if (i < fRecords.size() && fRecords[i].object == object) {
      forgetRecord(i, removeFromEndpoint);
    }
  }
}

int32_t Factory::pendingCount(RiReravi::Engine* engine) const {
  for (const EnginePending& pending : fPending) {
    if (pending.engine == engine) {
      return pending.count;
    }
  }
  return 0;
}

bool Factory::notify(const NbCore::Message& message) {
  if (message.id == NbCore::kMsgDeleted) {
    for (const EnginePending& pending : fPending) {
      if (message.sender == &pending.engine->getBroadcaster()) {
        forgetEngine(pending.engine, true);
        return true;
      }
    }
  }
  return KelvraTalkLiveObject::notify(message);
}

// Start-up scripts ------------------------------------------------------------------------------

std::string Factory::startupScriptFor(const std::string& target) {
  if (!IsSpecifierShaped(target)) {
    return std::string();
  }
  NbCore::FileSpec data;
  if (NbCore::FileUtils::getSpecialDir(11, data) != 0) {
    return std::string();
  }
  const std::string folder = data.getPath().encode() + "/Tovik/Startup Scripts ZS5";
  char realFolder[PATH_MAX];
  if (!::realpath(folder.c_str(), realFolder)) {
    return std::string();
  }
  std::string file = folder + "/" + target + ".jsx";
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) {
    file = folder + "/" + target + ".jsxbin";
    if (::stat(file.c_str(), &info) != 0) {
      return std::string();
    }
  }
  // Only a regular file inside the folder, the user's own, that nobody
  // else can change.
  char realFile[PATH_MAX];
  if (!::realpath(file.c_str(), realFile) || ::stat(realFile, &info) != 0 || !S_ISREG(info.st_mode) ||
      info.st_uid != ::geteuid() || (info.st_mode & S_IWOTH) != 0) {
    return std::string();
  }
  const std::string inside = std::string(realFolder) + "/";
  if (std::string(realFile).compare(0, inside.size(), inside) != 0) {
    return std::string();
  }
  return realFile;
}

int32_t Factory::loadAppScript(RiReravi::Engine* engine, const String& target) {
  RiReravi::ScriptContainer container(false);
  const std::string file = startupScriptFor(target.encode());
  if (!file.empty()) {
    container.compile(NbCore::FileSpec(String(file.c_str()), false), false, nullptr);
  }
  return container.execute(engine, 10000);
}

// Specifiers and the registry ---------------------------------------------------------------------

SoString Factory::contextSpecifier() const {
  KelvraTalkContext* context = getContext();
  return context ? context->getSpecifier() : SoString();
}

SoString Factory::ownSpecifier() const {
  KelvraTalkContext* context = getContext();
  KelvraTalk* main = context ? KelvraTalk::getMainInstance(context) : nullptr;
  SoString own = main ? main->getName() : SoString();
  return own.length > 0 ? own : contextSpecifier();
}

SoString Factory::ping(const SoString& target, const char* key, unsigned wait, const char* argument) const {
  if (gPing) {
    return gPing(target, key, wait, argument);
  }
  return pingApplication(target, key, wait, argument);
}

int32_t Factory::getSpecifier(const Array& arguments, Variant& result) {
  const KelvraTalk::Specifier app(Text(arguments[0]).data, true);
  KelvraTalk::Specifier copy(app.data, false);
  SoString version = app.getVersion();
  if (!arguments[1].isUndefined()) {
    const double number = arguments[1].doGetDouble();
    if (number != 0 || std::isnan(number)) {
      version = Text(arguments[1]);
    }
  }
  if (!(version == copy.getVersion()) && !copy.setVersion(version.data)) {
    result.setNull();
    return 0;
  }
  SoString locale = arguments[2].isUndefined() ? SoString() : Text(arguments[2]);
  if (locale.length == 0) {
    locale = app.getLocale();
  }
  if (locale.length > 0 && !(locale == copy.getLocale())) {
    if (!copy.setLocale(locale.data) || !(copy.getLocale() == locale)) {
      result.setNull();
      return 0;
    }
  }
  if (copy.isInstalled()) {
    SetText(result, copy);
    return 0;
  }
  if (copy.getLocale().length == 0 && copy.setLocale(SystemLocale().data) && copy.isInstalled()) {
    SetText(result, copy);
    return 0;
  }
  result.setNull();
  return 0;
}

int32_t Factory::getTargets(const Array& arguments, Variant& result) {
  const Variant& versionArgument = arguments[0];
  const Variant& localeArgument = arguments[1];
  const bool versionUndefined = versionArgument.isUndefined();
  const bool versionNull = versionArgument.isNull();
  const bool localeUndefined = localeArgument.isUndefined();
  const bool localeNull = localeArgument.isNull();
  const SoString wantedLocale = localeUndefined || localeNull ? SoString() : Text(localeArgument).toLower();
  const double wanted = versionUndefined || versionNull ? 0 : versionArgument.doGetDouble();

  struct Entry {
    SoString text, name, version, locale;
  };
  std::vector<Entry> entries;
  auto addOnce = [&](const Entry& entry) {
    for (const Entry& e : entries) {
      if (e.text == entry.text) {
        return;
      }
    }
    entries.push_back(entry);
  };
  auto addHighest = [&](const Entry& entry, bool byLocale) {
    for (auto it = entries.begin(); it != entries.end(); ++it) {
      if (it->name == entry.name && (!byLocale || it->locale == entry.locale)) {
        const double old = VersionNumber(it->version);
        if (old == 0 || old >= VersionNumber(entry.version)) {
          return;
        }
        entries.erase(it);
        break;
      }
    }
    entries.push_back(entry);
  };

  if (!versionUndefined && !versionNull && std::isnan(wanted)) {
    result.setArray(Array());
    return 0;
  }
  const int count = KelvraTalk::getTargetCount();
  for (int i = 0; i < count; ++i) {
    SoString rest = KelvraTalk::getTargetName(i);
    Entry entry;
    entry.name = SplitAtHyphen(rest);
    entry.version = SplitAtHyphen(rest);
    entry.locale = rest;
    if (entry.version.length == 0 && entry.locale.length == 0) {
      continue;
    }
    SoString nameVersion = entry.name;
    nameVersion += '-';
    nameVersion += entry.version;
    SoString full = nameVersion;
    full += '-';
    full += entry.locale;
    const bool localeMatches = localeUndefined || localeNull || entry.locale == wantedLocale;
    if (versionUndefined || versionNull) {
      if (localeUndefined) {
        if (versionUndefined) {
          entry.text = entry.name;
          addOnce(entry);
        } else {
          entry.text = nameVersion;
          addHighest(entry, false);
        }
      } else if (localeNull) {
        entry.text = full;
        addHighest(entry, true);
      } else if (localeMatches) {
        entry.text = full;
        addHighest(entry, false);
      }
      continue;
    }
    const double version = VersionNumber(entry.version);
    const bool versionMatches = wanted < 0 ? version <= -wanted : (wanted == 0 || version == wanted);
    if (!versionMatches || !localeMatches) {
      continue;
    }
    entry.text = localeUndefined ? nameVersion : full;
    addOnce(entry);
  }
  Array out;
  for (const Entry& entry : entries) {
    Variant text;
    SetText(text, entry.text);
    out.append(text);
  }
  result.setArray(out);
  return 0;
}

// Members -----------------------------------------------------------------------------------------

int32_t Factory::get(uint32_t id, Variant& result, Error* error) {
  KelvraTalkContext* context = getContext();
  const SoString own = ownSpecifier();
  const KelvraTalk::Specifier parts(own.data, false);
  switch (id) {
  case kLog: result.setBool(context && context->isLogging()); return 0;
  case kAppSpecifier: SetText(result, own); return 0;
  case kAppName: SetText(result, parts.getName()); return 0;
  case kAppVersion: SetText(result, parts.getVersion()); return 0;
  case kAppLocale: SetText(result, parts.getLocale()); return 0;
  case kAppInstance: SetText(result, parts.getInstance()); return 0;
  case kAppInfo: SetText(result, parts.getTag()); return 0;
  case kAppStatus: SetText(result, ping(own, "STATUS", 2, "")); return 0;
  case kDiagnostics: {
    SoString text;
    KelvraTalk::getDiagnostics(text, false);
    SetText(result, text);
    return 0;
  }
  case kVersion: result.setString(String("2.0")); return 0;
  case kCXVersion: result.setString(String("4.1.25")); return 0;
  case kPendingResponses:
    if (RiReravi::Engine* engine = RiReravi::Engine::getCurrent()) {
      result.setInteger(pendingCount(engine));
    } else {
      result.doErase();
    }
    return 0;
  default: return LiveObject::get(id, result, error);
  }
}

int32_t Factory::put(uint32_t id, const Variant& value, Error* error) {
  switch (id) {
  case kLog:
    if (KelvraTalkContext* context = getContext()) {
      context->setLogging(value.getBool());
    }
    return 0;
  case kAppSpecifier:
    if (KelvraTalk* main = KelvraTalk::getMainInstance(getContext())) {
      main->setName(Text(value).data);
    }
    return 0;
  default: return LiveObject::put(id, value, error);
  }
}

int32_t Factory::call(uint32_t id, const Array& arguments, Variant& result, Error* error) {
  const uint32_t given = arguments.length();
  KelvraTalkContext* context = getContext();
  KelvraTalkConnector* registry = getConnector();
  auto argument = [&](uint32_t i) { return Text(arguments[i]); };
  result.doErase();
  switch (id) {
  case kPump: result.setBool(KelvraTalk::pump(3, context)); return 0;
  case kLaunch:
    // The registry starts the program; the background word is kept for
    // scripts but the launcher decides the placement.
    result.setBool(KelvraTalk::launch(argument(0).data, "", false, context));
    return 0;
  case kIsRunning: result.setBool(KelvraTalk::Specifier(argument(0).data, true).isRunning()); return 0;
  case kLoadAppScript:
    if (RiReravi::Engine* engine = RiReravi::Engine::getCurrent()) {
      result.setInteger(loadAppScript(engine, arguments[0].toString()));
    } else {
      result.setBool(false);
    }
    return 0;
  case kGetSpecifier: return getSpecifier(arguments, result);
  case kGetTargets: return getTargets(arguments, result);
  case kGetDisplayName: {
    SoString rest = argument(0);
    const SoString name = SplitAtHyphen(rest);
    const SoString version = SplitAtHyphen(rest);
    if (given > 0 && name.length > 0 && !(name == "undefined")) {
      const SoString display = KelvraTalk::getDisplayName(name.data, version.data, rest.data);
      if (display.length > 0) {
        SetText(result, display);
        return 0;
      }
    }
    result.setNull();
    return 0;
  }
  case kBringToFront: {
    const SoString target =
        arguments[0].isUndefined() ? KelvraTalk::Specifier(ownSpecifier().data, false).getName() : argument(0);
    KelvraTalk::bringToFront(target.data, context);
    return 0;
  }
  case kGetStatus: {
    const SoString target = given == 0 || argument(0).length == 0 ? ownSpecifier() : argument(0);
    SetText(result, ping(target, "STATUS", 2, ""));
    return 0;
  }
  case kPing: {
    const SoString target = given == 0 ? contextSpecifier() : argument(0).length == 0 ? ownSpecifier() : argument(0);
    const SoString key = given > 1 ? argument(1) : SoString("STATUS");
    const int32_t wait = given > 2 ? arguments[2].getInteger() : 2;
    SetText(result, ping(target, key.data, unsigned(std::max(wait, 0)), ""));
    return 0;
  }
  case kGetAppPath: {
    const SoString target = given > 0 ? argument(0) : contextSpecifier();
    const SoString caller = given > 1 ? argument(1) : contextSpecifier();
    SetText(result, KelvraTalk::Specifier(target.data, true).getPath(caller.data));
    return 0;
  }
  case kGetPreferredApp: {
    const SoString sender = argument(0);
    const SoString target = argument(1);
    const SoString group = argument(2);
    if (given < 3 || sender.length == 0 || target.length == 0 || group.length == 0) {
      return 0;
    }
    const KelvraTalk::Specifier normalised(sender.data, true);
    SoString preferred = registry ? registry->getPreferredApp(normalised, target, group) : SoString();
    SetText(result, preferred.length > 0 ? preferred : target);
    return 0;
  }
  case kSupportsCXTK:
    if (registry && given > 0) {
      result.setBool(registry->supportsCXTK(argument(0)));
    }
    return 0;
  case kGetOMVDictionaryType:
    if (registry && given > 0) {
      SetText(result, registry->getOMVDictionaryType(argument(0)));
    }
    return 0;
  case kGetInfo: {
    const SoString target = given > 0 ? argument(0) : contextSpecifier();
    const SoString which = given > 1 ? argument(1) : SoString("all");
    if (target.length > 0 && which.length > 0) {
      SetText(result, ping(target, "INFO", 10, which.data));
    }
    return 0;
  }
  case kIsInstalled: result.setBool(KelvraTalk::Specifier(argument(0).data, true).isInstalled()); return 0;
  case kUpdateConnectorCache: {
    const bool scan = given == 0 || arguments[0].getBool();
    if (!getConnector()) {
      createDefaultConnector(ownSpecifier());
    }
    if (KelvraTalkConnector* made = getConnector(); made && made->isAvailable()) {
      made->update(scan);
    }
    return 0;
  }
  case kGetGroupForSpecifier:
    if (given == 1 && registry) {
      SoString version;
      SoString group = registry->getGroupForSpecifier(argument(0), version);
      if (group.length > 0 && version.length > 0) {
        group += '/';
        group += version;
      }
      SetText(result, group);
    }
    return 0;
  case kGetSpecifierForGroup:
    if (given == 3 && registry) {
      SetText(result, registry->getSpecifierForGroup(argument(0), argument(1), argument(2)));
    }
    return 0;
  default: return LiveObject::call(id, arguments, result, error);
  }
}

} // namespace NbObjects

//===- messaging/core/KelvraTalkContext.cpp - The context and the entry points ===//
#include "messaging/core/KelvraTalkContext.h"

#include <mutex>

#include "messaging/core/Diagnostics.h"
#include "messaging/core/KelvraTalkConnector.h"
#include "messaging/core/Launch.h"
#include "messaging/core/Message.h"
#include "messaging/core/MessageGlobals.h"
#include "messaging/core/PlatformServices.h"
#include "messaging/core/PrivateData.h"
#include "messaging/core/SharedStream.h"
#include "messaging/core/Specifier.h"
#include "messaging/core/ThreadHandlers.h"
#include "messaging/transport/InterAppStream.h"

namespace NbObjects {
namespace {

std::recursive_mutex gContextLock;
KelvraTalkContext* gCurrent = nullptr;
std::atomic<uint32_t> gLastSerial{1};
std::atomic<uint32_t> gLastRefresh{0};
std::atomic<bool> gTerminating{false};

/// Sets the digest switches from the registry's answers for its own program.
void ApplyRegistrySwitches() {
  KelvraTalkData::MessageGlobals& globals = KelvraTalkData::MessageGlobals::get();
  KelvraTalkConnector* registry = getConnector();
  if (registry == nullptr)
    return;
  const SoString own = registry->getTarget(-1);
  globals.setVerifying(registry->getMessageAuthentication(own));
  globals.setAddingDigest(registry->getMessageDigest(own));
}

KelvraTalkContext* Resolve(KelvraTalkContext* context) { return context ? context : KelvraTalkContext::get(); }

} // namespace

// The context ------------------------------------------------------------------------------

KelvraTalkContext::KelvraTalkContext(const SoString& own) : nextSerial(gLastSerial.load()), specifier(own) {
  thread = new KelvraTalkThread(this, own);
  thread->start();
}

KelvraTalkContext::~KelvraTalkContext() {
  ending = true;
  {
    std::lock_guard<std::recursive_mutex> guard(gContextLock);
    if (gCurrent == this)
      gCurrent = nullptr;
  }
  // The thread goes first: it pumps the endpoints deleted below.
  if (thread) {
    if (thread->stop())
      delete thread;
    thread = nullptr;
  }
  SoVector<KelvraTalk> gone;
  {
    ObjectLock hold(*this);
    while (KelvraTalk* instance = instances.removeAt(0))
      gone.append(instance);
    main = nullptr;
  }
  for (int i = 0; i < gone.count; ++i) {
    gone[i]->setContext(nullptr);
    delete gone[i];
  }
}

KelvraTalkContext* KelvraTalkContext::peek() {
  std::lock_guard<std::recursive_mutex> guard(gContextLock);
  return gCurrent;
}

KelvraTalkContext* KelvraTalkContext::get() {
  if (!onSetupThread()) {
    bool none;
    {
      std::lock_guard<std::recursive_mutex> guard(gContextLock);
      none = gCurrent == nullptr;
    }
    if (none || takeSetupEnded())
      waitForSetup();
  }
  std::lock_guard<std::recursive_mutex> guard(gContextLock);
  return gCurrent;
}

void KelvraTalkContext::setCurrent(KelvraTalkContext* context) {
  KelvraTalkContext* old;
  {
    std::lock_guard<std::recursive_mutex> guard(gContextLock);
    old = gCurrent;
    if (old == context)
      return;
    gCurrent = context;
  }
  if (old == nullptr)
    return;
  if (context) {
    ObjectLock holdOld(*old);
    ObjectLock holdNew(*context);
    while (KelvraTalk* instance = old->instances.removeAt(0)) {
      if (!context->hasInstance(instance))
        context->instances.append(instance);
      instance->setContext(nullptr);
    }
    if (context->main == nullptr)
      context->main = old->main;
    old->main = nullptr;
    if (old->nextSerial > context->nextSerial)
      context->nextSerial = old->nextSerial;
  }
  delete old;
}

SoString KelvraTalkContext::ownSpecifier() {
  // The context's own lock and its endpoints' are taken after the
  // process-wide one is released, never under it.
  KelvraTalkContext* current = get();
  return current ? current->getSpecifier() : SoString();
}

uint32_t KelvraTalkContext::nextSerialNumber() {
  ObjectLock hold(*this);
  if (nextSerial == 0)
    nextSerial = 1; // 0 means "not numbered yet"
  const uint32_t serial = nextSerial++;
  gLastSerial = nextSerial;
  return serial;
}

void KelvraTalkContext::addInstance(KelvraTalk* instance) {
  ObjectLock hold(*this);
  if (!hasInstance(instance))
    instances.append(instance);
  transport::SignalTraffic(); // the messaging thread waits on its port too
}

void KelvraTalkContext::removeInstance(KelvraTalk* instance) {
  ObjectLock inUse(instancesInUse);
  ObjectLock hold(*this);
  instances.remove(instance);
  if (main == instance)
    main = nullptr;
}

int KelvraTalkContext::getInstanceCount() const {
  ObjectLock hold(*this);
  return instances.count;
}

KelvraTalk* KelvraTalkContext::getInstance(int index) const {
  ObjectLock hold(*this);
  return instances.at(index);
}

bool KelvraTalkContext::hasInstance(const KelvraTalk* instance) const {
  ObjectLock hold(*this);
  for (int i = 0; i < instances.count; ++i)
    if (instances[i] == instance)
      return true;
  return false;
}

void KelvraTalkContext::setMain(KelvraTalk* instance) {
  ObjectLock hold(*this);
  main = instance;
}

KelvraTalk* KelvraTalkContext::getMain() const {
  ObjectLock hold(*this);
  return main;
}

KelvraTalk* KelvraTalkContext::findInstance(const char* name) const {
  ObjectLock hold(*this);
  for (int i = 0; i < instances.count; ++i)
    if (instances[i]->getName() == name)
      return instances[i];
  return nullptr;
}

bool KelvraTalkContext::isLogging() const {
  ObjectLock hold(*this);
  return logging != 0;
}

void KelvraTalkContext::setLogging(bool on) {
  ObjectLock hold(*this);
  logging = on;
}

KelvraTalkConnector* KelvraTalkContext::getConnector() const {
  ObjectLock hold(*this);
  return NbObjects::getConnector();
}

SoString KelvraTalkContext::getSpecifier() const {
  ObjectLock hold(*this);
  if (main) {
    // Made again only when the name changed: it is asked for every ping.
    const SoString own = main->getName();
    if (mainSpecifier.length == 0 || !(own == mainNameRead)) {
      KelvraTalk::Specifier name(own.data);
      name.setTag("");
      mainNameRead = own;
      mainSpecifier = name;
    }
    return mainSpecifier;
  }
  // The thread's specifier as it was made: the thread renames its copy
  // when it claims its port. Completing it asks for the own specifier
  // again (its group, whether a candidate is this program): that inner
  // question gets the specifier as it was given.
  static thread_local bool completing = false;
  if (completing) {
    KelvraTalk::Specifier name(specifier.data);
    name.setTag("");
    return name;
  }
  completing = true;
  struct Done {
    ~Done() { completing = false; }
  } done;
  KelvraTalk::Specifier name(specifier.data, true);
  name.setTag("");
  return name;
}

// Entry points --------------------------------------------------------------------------------

bool KelvraTalk::initialize(const char* specifier, bool synchronous) {
  if (KelvraTalkContext::get())
    return false;
  const SoString own(specifier);
  gTerminating = false;
  openPingStream(own);
  createDefaultConnector(own);
  KelvraTalkData::MessageGlobals::get();
  ApplyRegistrySwitches();
  SoLock::initialize();
  gLastRefresh = KelvraTalkUtils::now();
  resetSetup(); // a setup that ended without a context may run again
  if (synchronous)
    runSetupSynchronously(own);
  else
    startSetup(own);
  return true;
}

bool KelvraTalk::terminate() {
  // Set first: a setup still fetching its launch parameters stops waiting.
  gTerminating = true;
  KelvraTalkContext* context = KelvraTalkContext::get();
  if (context == nullptr) {
    gTerminating = false;
    return false;
  }
  KelvraTalkContext::setCurrent(nullptr);
  if (KelvraTalkContext::get()) {
    gTerminating = false;
    return false;
  }
  SoLock::terminate();
  KelvraTalkData::MessageGlobals::shutdown();
  deleteConnector();
  releaseSharedStream();
  resetSetup();
  gTerminating = false;
  return true;
}

bool KelvraTalk::isTerminating() { return gTerminating.load(); }

namespace {
std::atomic<void (*)()> gArrivalHook{nullptr};
} // namespace

void KelvraTalk::setArrivalHook(void (*hook)()) { gArrivalHook.store(hook); }

void KelvraTalk::notifyArrival() {
  if (void (*hook)() = gArrivalHook.load())
    hook();
}

KelvraTalkContext* KelvraTalk::currentContext() { return KelvraTalkContext::get(); }

void KelvraTalk::setCurrentContext(KelvraTalkContext* context) { KelvraTalkContext::setCurrent(context); }

KelvraTalk* KelvraTalk::getMainInstance(KelvraTalkContext* context) {
  context = Resolve(context);
  return context ? context->getMain() : nullptr;
}

KelvraTalk* KelvraTalk::findInstance(const char* name, KelvraTalkContext* context) {
  context = Resolve(context);
  return context ? context->findInstance(name) : nullptr;
}

uint32_t KelvraTalk::nextSerialNumber(KelvraTalkContext* context) {
  context = Resolve(context);
  if (context)
    return context->nextSerialNumber();
  return gLastSerial++;
}

bool KelvraTalk::pump(int flags, KelvraTalkContext* context) {
  if (context == nullptr && isSetupInProgress())
    return false;
  context = Resolve(context);
  if (context == nullptr)
    return false;
  const uint32_t now = KelvraTalkUtils::now();
  if (now - gLastRefresh.load() >= 60) {
    gLastRefresh = now;
    refreshRegistry(false);
  }
  KelvraTalkThread* thread = context->getThread();
  if (thread)
    thread->setPingData("STATUS", "PUMPING");
  bool any = false;
  // Handlers may make or delete endpoints: walk a snapshot and skip the
  // ones that went meanwhile.
  SoVector<KelvraTalk> snapshot;
  for (int i = 0; i < context->getInstanceCount(); ++i)
    snapshot.append(context->getInstance(i));
  for (int i = 0; i < snapshot.count; ++i) {
    KelvraTalk* instance = snapshot[i];
    if ((flags & 1) && context->hasInstance(instance)) {
      bool first = true;
      while (context->hasInstance(instance) && instance->pumpIncoming(-1, true)) {
        any = any || first;
        first = false;
      }
    }
    if ((flags & 2) && context->hasInstance(instance)) {
      bool first = true;
      while (context->hasInstance(instance) && instance->pumpOutgoing()) {
        any = any || first;
        first = false;
      }
    }
  }
  if (thread)
    thread->setPingData("STATUS", "IDLE");
  return any;
}

SoString KelvraTalk::getOwnSpecifier() { return KelvraTalkContext::ownSpecifier(); }

bool KelvraTalk::setRegistry(const char* name) {
  const SoString kind(name);
  KelvraTalkConnector* registry = getConnector();
  if (kind == "refresh") {
    if (registry)
      registry->clearCache();
    return registry != nullptr;
  }
  if (kind == "removeAll")
    return registry && registry->removeAll();
  const SoString wanted = kind.length == 0 || kind == "default" ? SoString("ZRN") : kind;
  if (registry && registry->getKindName() == wanted)
    return true;
  KelvraTalkConnector* made = createConnector(getOwnSpecifier(), wanted);
  if (made == nullptr)
    return false;
  setConnector(made);
  ApplyRegistrySwitches();
  return true;
}

bool KelvraTalk::refreshRegistry(bool force) {
  if (getConnector() == nullptr)
    createDefaultConnector(getOwnSpecifier());
  KelvraTalkConnector* registry = getConnector();
  if (registry == nullptr || !registry->isAvailable())
    return false;
  return force ? registry->update(false) : registry->isAvailable();
}

int KelvraTalk::getTargetCount() {
  KelvraTalkConnector* registry = getConnector();
  return registry ? registry->getTargetCount() : 0;
}

SoString KelvraTalk::getTargetName(int index) {
  KelvraTalkConnector* registry = getConnector();
  return registry ? registry->getTarget(index) : SoString();
}

SoString KelvraTalk::getDisplayName(const char* name, const char* version, const char* locale) {
  return Specifier::getDisplayName(name, version, locale);
}

void KelvraTalk::bringToFront(const char* specifier, KelvraTalkContext*) {
  if (KelvraTalkConnector* registry = getConnector())
    registry->bringToFront(SoString(specifier));
}

bool KelvraTalk::isRunning(const char* specifier) { return Specifier(specifier, true).isRunning(); }

} // namespace NbObjects

namespace NbObjects {

bool KelvraTalk::requestThreadInfo(const char* specifier, const char* request, const char* key, SoString& out) {
  const SoString asked(request && *request ? request : "STATUS");
  out = pingApplication(SoString(specifier), asked.data, asked == "INFO" ? 10 : 2, key ? key : "");
  return out.length && !(out == "NOINTERAPPSTREAM") && !(out == "INVALIDSPEC") && !(out == "UNDEFINED") &&
         !(out == "MSGTOSTRINGERROR") && !(out == "ISNOTRUNNING") && !(out == "ISNOTINSTALLED") &&
         !(out == "Timeout");
}

bool KelvraTalk::launch(const char* specifier, const char* arguments, bool wait, KelvraTalkContext* context) {
  return launchTarget(specifier, arguments, wait, context);
}

void KelvraTalk::getDiagnostics(SoString& out, bool pretty) { NbObjects::getDiagnostics(out, pretty); }

} // namespace NbObjects

//===- messaging/scripting/KelvraTalkLiveObjectFactory.h - The class object ===//
//
// KelvraTalkLiveObjectFactory is the class object of the script class
// "KelvraTalk", registered as its factory: scripts reach through it the
// program's own identity (appSpecifier, appName ...), the target registry
// (getTargets, getSpecifier, isInstalled ...), launching, status queries,
// the start-up scripts of targets (loadAppScript) and the class-level
// callbacks (KelvraTalk.onReceive and the replies no instance claims).
//
// It also keeps, per script engine, the reply handlers that instances
// installed: they go with their engine (its 'DELE' broadcast), with their
// script object, or when the messaging core deletes them after their
// reply, and pendingResponses counts those of the current engine that wait
// for a numbered reply.
//
// registerClasses starts messaging when the process has none and
// registers "KelvraTalk" and "ProxyObject"; unregisterClasses undoes it
// (only when it started messaging). The class object pushes a localiser of
// script texts (ZStringLocalizer over the empty template: dictionaries
// beside the script) for its lifetime.
//
// Start-up scripts of targets live in "Tovik/Startup Scripts ZS5" under
// the suite's shared data folder. loadAppScript takes only a target shaped
// like a specifier (no "/", "..", NUL; under 256 bytes) and a regular file
// inside that folder that the user owns and others cannot write; anything
// else runs nothing, as for a missing script. A ".jsxbin" script is read
// as text (the engine has no compiled form).
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef MESSAGING_SCRIPTING_KELVRATALKLIVEOBJECTFACTORY_H
#define MESSAGING_SCRIPTING_KELVRATALKLIVEOBJECTFACTORY_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "messaging/scripting/KelvraTalkLiveObject.h"

namespace NbObjects {

class KelvraTalkContext;
class ZStringLocalizer;

class KelvraTalkLiveObjectFactory : public KelvraTalkLiveObject {
public:
  enum ClassMemberID : uint32_t {
    kConstructor = 0,
    kLog = 21,
    kAppSpecifier = 22,
    kAppName = 23,
    kAppVersion = 24,
    kAppLocale = 25,
    kAppInfo = 26,
    kAppInstance = 27,
    kAppStatus = 28,
    kDiagnostics = 29,
    kVersion = 30,
    kLaunch = 201,
    kIsRunning = 202,
    kGetSpecifier = 204,
    kGetTargets = 205,
    kGetDisplayName = 206,
    kBringToFront = 207,
    kLoadAppScript = 208,
    kPing = 209,
    kGetStatus = 210,
    kGetAppPath = 213,
    kGetPreferredApp = 217,
    kGetInfo = 218,
    kPendingResponses = 219,
    kSupportsCXTK = 224,
    kGetOMVDictionaryType = 227,
    kIsInstalled = 228,
    kUpdateConnectorCache = 229,
    kCXVersion = 231,
    kGetGroupForSpecifier = 232,
    kGetSpecifierForGroup = 233,
  };

  KelvraTalkLiveObjectFactory();
  ~KelvraTalkLiveObjectFactory() override;

  /// A new instance with a message of its own.
  int32_t clone(NbCore::LiveObject*& out) override;
  int32_t get(uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;
  int32_t put(uint32_t id, const NbCore::Variant& value, NbCore::Error* error) override;
  int32_t call(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result, NbCore::Error* error) override;
  /// An engine's 'DELE' drops its handlers.
  bool notify(const NbCore::Message& message) override;
  virtual KelvraTalkContext* getContext() const;

  // Start and end
  /// Starts messaging (with specifier) when the process has none, then
  /// registers the classes "KelvraTalk" and "ProxyObject"; true.
  static bool registerClasses(const char* specifier, bool synchronous);
  /// Removes both classes and ends messaging, when registerClasses
  /// started it; the end's result, else true.
  static bool unregisterClasses();
  /// The registered class object; null when there is none.
  static KelvraTalkLiveObjectFactory* get();

  // Handlers per engine
  void recordHandler(RiReravi::Engine* engine, KelvraTalk* endpoint, NbCore::LiveObject* object,
                     KelvraTalk::MsgHandler* handler);
  void forgetEngine(RiReravi::Engine* engine, bool removeFromEndpoint);
  void forgetHandler(KelvraTalk::MsgHandler* handler, bool removeFromEndpoint);
  void forgetObject(NbCore::LiveObject* object, bool removeFromEndpoint);
  int32_t pendingCount(RiReravi::Engine* engine) const;

  /// Runs the target's start-up script in engine; the execution status.
  int32_t loadAppScript(RiReravi::Engine* engine, const NbCore::String& target);
  /// The start-up script file loadAppScript would run; empty when none
  /// may run.
  static std::string startupScriptFor(const std::string& target);

  /// The status service's answer (messaging core ping); tests replace it.
  using PingFunction = std::function<SoString(const SoString& target, const char* key, unsigned wait,
                                              const char* argument)>;
  static void setPingFunction(PingFunction ping);

private:
  struct MsgHandlerToEngine {
    RiReravi::Engine* engine;
    KelvraTalk* endpoint;
    NbCore::LiveObject* object;
    KelvraTalk::MsgHandler* handler;
  };
  struct EnginePending {
    RiReravi::Engine* engine;
    int32_t count;
  };
  void forgetRecord(std::size_t index, bool removeFromEndpoint);
  SoString ownSpecifier() const;
  SoString contextSpecifier() const;
  SoString ping(const SoString& target, const char* key, unsigned wait, const char* argument) const;
  int32_t getTargets(const NbCore::Array& arguments, NbCore::Variant& result);
  int32_t getSpecifier(const NbCore::Array& arguments, NbCore::Variant& result);

  NbCore::LivePropertyManager fClassManager;
  std::unique_ptr<ZStringLocalizer> fLocalizer;
  std::vector<MsgHandlerToEngine> fRecords;
  std::vector<EnginePending> fPending;
};

} // namespace NbObjects

#endif

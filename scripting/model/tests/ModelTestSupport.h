//===- scripting/model/tests/ModelTestSupport.h - Scripts over the model --===//
#ifndef SCRIPTING_MODEL_TESTS_MODELTESTSUPPORT_H
#define SCRIPTING_MODEL_TESTS_MODELTESTSUPPORT_H

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/PBrowserTabHub.h"
#include "application/panels/ContentPanels.h"
#include "scripting/host/Color.h"
#include "scripting/host/ScriptClass.h"
#include "scripting/host/ScriptConversions.h"
#include "scripting/host/ScriptHostServices.h"
#include "scripting/host/ScriptingHost.h"
#include "scripting/model/BitmapData.h"
#include "scripting/model/CacheData.h"
#include "scripting/model/CacheElement.h"
#include "scripting/model/Infoset.h"
#include "scripting/model/InfosetMemberDescription.h"
#include "scripting/model/ObjectModel.h"
#include "scripting/model/Thumbnail.h"
#include "scripting/model/XMP.h"
#include "scripting/tests/ConformancePrelude.h"
#include "scriptruntime/engine/Engine.h"

namespace KelvraScripting::testing {

/// The main engine with the model's classes registered.
class ScriptEngine {
public:
  ScriptEngine() {
    ScriptClass::Register<Color>();
    InstallThumbnailClass();
    ScriptClass::Register<Thumbnail>();
    ScriptClass::Register<BitmapData>();
    ScriptClass::Register<CacheElement>();
    ScriptClass::Register<CacheData>();
    ScriptClass::Register<Infoset>();
    ScriptClass::Register<InfosetMemberDescription>();
    ScriptClass::Register<XMP>();
    fEngine = RiReravi::Engine::createEngine(0x10000);
    SetScriptEngine(fEngine);
  }
  ~ScriptEngine() {
    SetScriptEngine(nullptr);
    fEngine->release();
    ScriptClass::UnregisterAll();
  }

  /// The value of the script as text, or "ERROR <code>".
  std::string Eval(const std::string& text) {
    NbCore::Variant result;
    if (!fEngine->evaluate(ToNbString(text), &result, 0, 0, 0, nullptr, 0)) {
      return Error();
    }
    return result.toString().encode();
  }
  /// Calls the function the script text evaluates to with the arguments.
  std::string Call(const std::string& function, std::initializer_list<NbCore::Variant> arguments) {
    NbCore::Variant fn;
    if (!fEngine->evaluate(ToNbString("(" + function + ")"), &fn, 0, 0, 0, nullptr, 0)) {
      return Error();
    }
    NbCore::Array args;
    for (const NbCore::Variant& a : arguments) {
      args.append(a);
    }
    NbCore::Variant result;
    if (!fEngine->callFunction(fn, args, &result, nullptr, 0)) {
      return Error();
    }
    return result.toString().encode();
  }
  RiReravi::Engine* Get() const { return fEngine; }

private:
  std::string Error() {
    const int32_t code = fEngine->getError().getCode();
    fEngine->clearError();
    return "ERROR " + std::to_string(code);
  }
  RiReravi::Engine* fEngine = nullptr;
};

/// The object model's classes registered as the scripting host registers
/// them at an engine's start (Register), and removed again as the host's
/// stop removes them when the holder goes, so no test leaves a class behind.
/// Made before the test's engine and gone after it, the holder checks that
/// the library's classes are the ones there were when it was made.
class HostRegisteredClasses {
public:
  HostRegisteredClasses() { NbCore::LiveObject::getFactoryNames(fBefore); }
  /// In place of the classes registered so far.
  void Register() {
    ScriptClass::UnregisterAll();
    RegisterObjectModelClasses();
  }
  ~HostRegisteredClasses() {
    ScriptClass::UnregisterAll();
    for (const NbCore::String& name : GetRegisteredClassNames()) {
      NbCore::LiveObject::removeFactory(name);
    }
    std::vector<NbCore::String> after;
    NbCore::LiveObject::getFactoryNames(after);
    EXPECT_EQ(Encoded(after), Encoded(fBefore)) << "the classes registered are the ones there were";
  }
  HostRegisteredClasses(const HostRegisteredClasses&) = delete;
  HostRegisteredClasses& operator=(const HostRegisteredClasses&) = delete;

private:
  static std::vector<std::string> Encoded(const std::vector<NbCore::String>& names) {
    std::vector<std::string> out;
    for (const NbCore::String& name : names) {
      out.push_back(name.encode());
    }
    return out;
  }
  std::vector<NbCore::String> fBefore;
};

/// Runs one conformance table (scripting/tests/conformance) in the engine;
/// each failing case is a test failure naming its file and line.
inline void ExpectConformance(RiReravi::Engine* engine, const std::filesystem::path& path) {
  SCOPED_TRACE(path.filename().string());
  ASSERT_TRUE(engine->evaluate(NbCore::String(kConformancePrelude), nullptr, 0, 0, 0, nullptr, 0));
  std::ifstream in(path);
  ASSERT_TRUE(in) << path.string();
  std::stringstream text;
  text << in.rdbuf();
  const NbCore::String name(path.string().c_str());
  if (!engine->evaluate(NbCore::String(text.str().c_str()), nullptr, 0, 0x51, 0, &name, 0)) {
    const RiReravi::ErrorInfo& info = engine->getErrorInfo();
    ADD_FAILURE() << path.string() << ":" << info.line + 1 << ": " << info.message.encode();
    engine->clearError();
    return;
  }
  NbCore::Variant failures;
  ASSERT_TRUE(engine->getGlobal(NbCore::String("conformanceFailures"), failures));
  NbCore::Array items;
  ASSERT_TRUE(failures.getArray(items));
  for (uint32_t i = 0; i < items.length(); ++i) {
    ADD_FAILURE() << path.string() << ":" << items[i].toString().encode();
  }
}

/// The content pane of the document's window, as the document's own: the
/// browser tests give the window a fake adapter in place of its pane's.
inline KelvraUI::BrowserPane* UseWindowContentPane(KelvraUI::BrowserDocument* document) {
  KelvraUI::BrowserWindow* window = document ? document->GetWindow() : nullptr;
  auto* pane = window ? dynamic_cast<KelvraUI::ThumbnailPane*>(window->GetTabHub()->GetContentPane()) : nullptr;
  KelvraUI::BrowserPane* content = pane ? pane->GetBrowserPane() : nullptr;
  document->SetContentPane(content);
  return content;
}

/// A value holding a new object; the value becomes its only owner.
inline NbCore::Variant Hold(NbCore::LiveObject* made) {
  NbCore::Variant v;
  SetNewObject(v, made);
  return v;
}

/// The live object a member read gives (still held by its owner), or null.
inline NbCore::LiveObject* MemberObject(NbCore::LiveObject* object, const char* name) {
  uint32_t id = 0;
  int32_t kind = 0;
  NbCore::Variant value;
  if (!object || object->getIDForName(NbCore::String(name), id, kind, 0) != 0 ||
      object->get(id, value, nullptr) != 0) {
    return nullptr;
  }
  return value.getLiveObject();
}

inline NbCore::Variant Text(const std::string& s) {
  NbCore::Variant v;
  v.setString(ToNbString(s));
  return v;
}

} // namespace KelvraScripting::testing

#endif

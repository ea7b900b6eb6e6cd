//===- scripting/host/ScriptHostServices.cpp - The host's shared services -===//

#include "scripting/host/ScriptHostServices.h"

#include <algorithm>

#include "application/shell/ApplicationServices.h"
#include "application/shell/PApplication.h"
#include "scriptruntime/nbcore/LiveObject.h"

namespace KelvraScripting {

namespace {
RiReravi::Engine* gEngine = nullptr;
bool gSynchronousMode = false;
} // namespace

RiReravi::Engine* GetScriptEngine() {
  return gEngine;
}

void SetScriptEngine(RiReravi::Engine* engine) {
  gEngine = engine;
}

bool GetSynchronousMode() {
  return gSynchronousMode;
}

void SetSynchronousMode(bool on) {
  gSynchronousMode = on;
}

int32_t GetDisplayDialogs() {
  const KelvraUI::PApplication* app = AppServices().Application();
  return app ? app->GetDisplayDialogs() : -1;
}

void SetDisplayDialogs(int32_t mode) {
  if (KelvraUI::PApplication* app = AppServices().Application()) {
    app->SetDisplayDialogs(mode);
  }
}

NbCore::Array& AppendString(NbCore::Array& array, const NbCore::String& text) {
  array[array.length()].setString(text);
  return array;
}

NbCore::Array& AppendVariant(NbCore::Array& array, const NbCore::Variant& value) {
  array[array.length()] = value;
  return array;
}

NbCore::Array& AppendLiveObject(NbCore::Array& array, NbCore::LiveObject* object) {
  array[array.length()].setLiveObject(object, 0);
  return array;
}

NbCore::Array& AppendBool(NbCore::Array& array, bool value) {
  array[array.length()].setBool(value);
  return array;
}

namespace {
std::vector<ScriptingStopStep>& StopSteps() {
  static std::vector<ScriptingStopStep> steps;
  return steps;
}
} // namespace

void AddScriptingStopStep(ScriptingStopStep step) {
  std::vector<ScriptingStopStep>& steps = StopSteps();
  if (std::find(steps.begin(), steps.end(), step) == steps.end()) {
    steps.push_back(step);
  }
}

const std::vector<ScriptingStopStep>& ScriptingStopSteps() {
  return StopSteps();
}

const KelvraUI::ApplicationServices& AppServices() {
  const KelvraUI::PApplication* app = KelvraUI::PApplication::Hosting();
  return app != nullptr ? app->Services() : KelvraUI::UnsetServices();
}

} // namespace KelvraScripting

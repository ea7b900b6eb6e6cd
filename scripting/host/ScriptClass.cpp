//===- scripting/host/ScriptClass.cpp - What every script class shares ----===//

#include "scripting/host/ScriptClass.h"

#include <exception>
#include <string>
#include <vector>

namespace KelvraScripting {

namespace {

/// The one member table of every factory: empty.
NbCore::LivePropertyManager& FactoryManager() {
  static NbCore::LivePropertyManager manager(nullptr);
  return manager;
}

/// The class name as the library's text, converted once per name: every
/// instance of a class would convert the same bytes again. An entry
/// answers only for the same bytes at the same address.
const NbCore::String& ClassNameText(const char* className) {
  struct Known {
    const char* at;
    std::string bytes;
    NbCore::String text;
  };
  thread_local std::vector<Known> known;
  if (!className) {
    static const NbCore::String none;
    return none;
  }
  for (const Known& k : known) {
    if (k.at == className && k.bytes == className) {
      return k.text;
    }
  }
  if (known.size() >= 64) {
    known.erase(known.begin());
  }
  known.push_back(Known{className, std::string(className), NbCore::String(className)});
  return known.back().text;
}

} // namespace

ScriptClass::ScriptClass(const char* className, const NbCore::LivePropertyInfo* table)
    : NbCore::LiveObject(ClassNameText(className), true), fTable(table),
      fManager(table, NbCore::LivePropertyManager::ConstantTable{}) {
  fProperties = &fManager;
}

ScriptClass::~ScriptClass() = default;

void ScriptClass::MakeFactory() {
  fFactory = true;
  fProperties = &FactoryManager();
}

std::vector<NbCore::String>& ScriptClass::Registered() {
  static std::vector<NbCore::String> names;
  return names;
}

void ScriptClass::UnregisterAll() {
  for (const NbCore::String& name : Registered()) {
    NbCore::LiveObject::removeFactory(name);
  }
  Registered().clear();
}

int32_t ScriptClass::GetMember(uint32_t, NbCore::Variant&) {
  return kNotServed;
}

int32_t ScriptClass::PutMember(uint32_t, const NbCore::Variant&) {
  return kNotServed;
}

int32_t ScriptClass::CallMember(uint32_t, const NbCore::Array&, NbCore::Variant&) {
  return kNotServed;
}

int32_t ScriptClass::get(uint32_t id, NbCore::Variant& result, NbCore::Error* error) {
  if (fFactory) {
    return NbCore::LiveObject::get(id, result, error);
  }
  result.doErase();
  int32_t code = kScriptGone;
  if (!IsGone()) {
    code = RunGuarded(
        [&] {
          const int32_t served = GetMember(id, result);
          return served == kNotServed ? NbCore::LiveObject::get(id, result, error) : served;
        },
        &result, error);
  }
  return setError(code, id, error, false);
}

int32_t ScriptClass::put(uint32_t id, const NbCore::Variant& value, NbCore::Error* error) {
  if (fFactory) {
    return NbCore::LiveObject::put(id, value, error);
  }
  int32_t code = kScriptGone;
  if (!IsGone()) {
    code = RunGuarded(
        [&] {
          const int32_t served = PutMember(id, value);
          return served == kNotServed ? NbCore::LiveObject::put(id, value, error) : served;
        },
        nullptr, error);
  }
  return setError(code, id, error, false);
}

int32_t ScriptClass::call(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result,
                          NbCore::Error* error) {
  if (fFactory) {
    return NbCore::LiveObject::call(id, arguments, result, error);
  }
  result.doErase();
  int32_t code = kScriptGone;
  if (!IsGone()) {
    code = RunGuarded(
        [&] {
          const int32_t served = CallMember(id, arguments, result);
          return served == kNotServed ? kScriptNoSuchMethod : served;
        },
        &result, error);
  }
  return setError(code, id, error, false);
}

void SetNewObject(NbCore::Variant& result, NbCore::LiveObject* made) {
  result.setLiveObject(made, 0);
  if (made) {
    made->release();
  }
}

} // namespace KelvraScripting

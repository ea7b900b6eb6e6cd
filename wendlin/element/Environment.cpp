//===- wendlin/element/Environment.cpp - The keyboard outside any event ---===//

#include "wendlin/element/Environment.h"

#include "wendlin/element/FrameworkInfo.h"
#include "wendlin/support/MemberTables.h"
#include "wendlin/support/RuntimeError.h"

namespace Wendlin {

using NbCore::LivePropertyInfo;
using NbCore::Variant;

namespace {

const LivePropertyInfo kEnvironmentRows[] = {{"keyboardState", 0, kClassMemberReadOnly, "Object"}, {}};
const LivePropertyInfo kKeyboardRows[] = {{"keyName", 0, kMemberReadOnly, "string"},
                                          {"ctrlKey", 1, kMemberReadOnly, "bool"},
                                          {"shiftKey", 2, kMemberReadOnly, "bool"},
                                          {"altKey", 3, kMemberReadOnly, "bool"},
                                          {"metaKey", 4, kMemberReadOnly, "bool"},
                                          {}};
const LivePropertyInfo kWendlinRows[] = {{"environment", kEnvironmentID, kMemberReadOnly, "Object"}, {}};

SharedPropertyManager gEnvironmentManager{kEnvironmentRows};
SharedPropertyManager gKeyboardManager{kKeyboardRows};
SharedPropertyManager gWendlinEnvironmentManager{kWendlinRows};

template <typename T>
void Answer(T* made, Variant& result) {
  result.setLiveObject(made);
  made->release();
}

} // namespace

Environment::Environment() : LiveObject("Environment", true) {
  fProperties = gEnvironmentManager.acquire();
}

Environment::~Environment() {
  fProperties = nullptr;
  gEnvironmentManager.relinquish();
}

int32_t Environment::get(uint32_t id, Variant& result, NbCore::Error* error) {
  result.doErase();
  if (id != 0) {
    return setError(kErrNotAvailable, id, error, false);
  }
  Answer(new KeyboardStateObject, result);
  return 0;
}

KeyboardStateObject::KeyboardStateObject()
    : LiveObject("KeyboardState", true), fKeyState(FrameworkInfo::get().getKeyState()) {
  fProperties = gKeyboardManager.acquire();
}

KeyboardStateObject::~KeyboardStateObject() {
  fProperties = nullptr;
  gKeyboardManager.relinquish();
}

int32_t KeyboardStateObject::get(uint32_t id, Variant& result, NbCore::Error* error) {
  result.doErase();
  switch (id) {
  case 0:
    if (fKeyState.hasKey() && !fKeyState.getKeyName().empty()) {
      result.setString(fKeyState.getKeyName());
    }
    return 0;
  case 1: result.setBool(fKeyState.hasModifier(kModControl)); return 0;
  case 2: result.setBool(fKeyState.hasModifier(kModShift)); return 0;
  case 3: result.setBool(fKeyState.hasModifier(kModOption)); return 0;
  case 4: result.setBool(fKeyState.hasModifier(kModCommand)); return 0;
  default: return setError(kErrNotAvailable, id, error, false);
  }
}

WendlinEnvironmentProperties::WendlinEnvironmentProperties() : LiveComponent("WendlinEnvironmentProperties") {
  fProperties = gWendlinEnvironmentManager.acquire();
}

WendlinEnvironmentProperties::~WendlinEnvironmentProperties() {
  fProperties = nullptr;
  gWendlinEnvironmentManager.relinquish();
}

int32_t WendlinEnvironmentProperties::get(NbCore::LiveObject*, uint32_t id, Variant& result, NbCore::Error* error) {
  return get(id, result, error);
}

int32_t WendlinEnvironmentProperties::get(uint32_t id, Variant& result, NbCore::Error* error) {
  result.doErase();
  if (id != kEnvironmentID) {
    return setError(kErrNotAvailable, id, error, false);
  }
  Answer(new Environment, result);
  return 0;
}

} // namespace Wendlin

//===- wendlin/element/Environment.h - The keyboard outside any event -----===//
//
// The Wendlin object's read-only member "environment" answers a new
// Environment, whose "keyboardState" answers a new KeyboardStateObject: a
// snapshot of the key and modifiers held down when it was read, taken from
// the framework information. Each class shares one member table manager
// among its instances.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_ELEMENT_ENVIRONMENT_H
#define WENDLIN_ELEMENT_ENVIRONMENT_H

#include <cstdint>

#include "scriptruntime/nbcore/LiveObject.h"
#include "wendlin/events/KeyState.h"

namespace Wendlin {

/// Member id of the Wendlin object's "environment".
constexpr uint32_t kEnvironmentID = 0x6000;

class Environment : public NbCore::LiveObject {
public:
  Environment();
  /// 0 ("keyboardState"): a new snapshot; other ids 2.
  int32_t get(uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;

protected:
  ~Environment() override;
};

class KeyboardStateObject : public NbCore::LiveObject {
public:
  KeyboardStateObject();
  /// 0 keyName (undefined without a named key), 1 ctrlKey, 2 shiftKey,
  /// 3 altKey, 4 metaKey; other ids 2.
  int32_t get(uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;
  const KeyState& keyState() const { return fKeyState; }

protected:
  ~KeyboardStateObject() override;

private:
  KeyState fKeyState;
};

/// The group of the Wendlin object that serves "environment".
class WendlinEnvironmentProperties : public NbCore::LiveComponent {
public:
  WendlinEnvironmentProperties();
  using NbCore::LiveComponent::get;
  int32_t get(NbCore::LiveObject* owner, uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;
  int32_t get(uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;

protected:
  ~WendlinEnvironmentProperties() override;
};

} // namespace Wendlin

#endif

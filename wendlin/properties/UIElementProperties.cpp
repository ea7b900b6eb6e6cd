//===- wendlin/properties/UIElementProperties.cpp - The property-group base ===//

#include "wendlin/properties/UIElementProperties.h"

#include "wendlin/element/ElementBase.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/widgets/UIWidget.h"

namespace Wendlin {

using NbCore::LiveObject;
using NbCore::Variant;

ElementBase* elementOf(LiveObject* owner) {
  return owner ? static_cast<ElementBase*>(owner->getAs(kElementID)) : nullptr;
}

UIWidget* nativeWidgetOf(LiveObject* owner) {
  ElementBase* element = elementOf(owner);
  return element ? element->getLiveWidget() : nullptr;
}

UIWidgetWindowInterface* nativeWindowOf(ElementBase& element) {
  ElementBase* window = element.getWindowElement(false);
  auto* windowElement = window ? static_cast<ElementBase*>(window->getAs(kWindowElementID)) : nullptr;
  UIWidget* widget = windowElement ? windowElement->getLiveWidget() : nullptr;
  return widget ? static_cast<UIWidgetWindowInterface*>(widget->getInterface(kWindowInterface)) : nullptr;
}

int32_t noElement(LiveObject* owner, uint32_t id, NbCore::Error* error) {
  return owner ? owner->setError(kErrNoObject, id, error, false) : kErrNoObject;
}

UIElementProperties::UIElementProperties(const char* name, SharedPropertyManager& shared)
    : NbCore::LiveComponent(name), fShared(shared) {
  fProperties = fShared.acquire();
}

UIElementProperties::~UIElementProperties() {
  fProperties = nullptr;
  fShared.relinquish();
}

int32_t UIElementProperties::get(LiveObject* owner, uint32_t id, Variant& result, NbCore::Error* error) {
  result.doErase();
  auto* element = owner ? static_cast<ElementBase*>(owner->getAs(kElementID)) : nullptr;
  if (!element) {
    return owner ? owner->setError(kErrNoObject, id, error, false) : kErrNoObject;
  }
  return guardDispatch(*owner, id, error, [&] {
    element->getPropertyValue(id, result);
    if (result.isUndefined()) {
      result = fDefaults.find(id);
    }
    return 0;
  });
}

int32_t UIElementProperties::put(LiveObject* owner, uint32_t id, const Variant& value, NbCore::Error* error) {
  auto* element = owner ? static_cast<ElementBase*>(owner->getAs(kElementID)) : nullptr;
  if (!element) {
    return owner ? owner->setError(kErrNoObject, id, error, false) : kErrNoObject;
  }
  return guardDispatch(*owner, id, error, [&] {
    if (!element->setPropertyValue(id, value, true, nullptr)) {
      return 0;
    }
    const bool applied = applyToWidget(owner, id, value);
    element->setPropertyUnmodified(id, applied);
    return 0;
  });
}

} // namespace Wendlin

//===- wendlin/element/EventNotifiers.cpp - Key and mouse to elements -----===//
// The notifiers that turn a key or a mouse state into a W3C event and
// dispatch it on its element, answering whether the default was
// prevented.
#include "wendlin/events/EventObjects.h"

#include "wendlin/element/ElementBase.h"

namespace Wendlin {

using NbCore::LiveObject;
using NbCore::Variant;

namespace {

/// Dispatches event on element and answers whether the default was
/// prevented; the event is invalidated and given back.
bool DispatchAndForget(WnEventObject* event, ElementBase* element) {
  Variant result;
  element->dispatchEvent(event, result, nullptr);
  const bool prevented = event->defaultPrevented;
  event->invalidate();
  event->release();
  return prevented;
}

} // namespace

KeyboardEventNotifier::KeyboardEventNotifier(const KeyState& keys, ElementBase* element) {
  if (!element || !element->isAlive() || keyKindName(keys).empty()) {
    return;
  }
  Variant hold;
  hold.setLiveObject(element);
  auto* event = new W3CKeyboardEventObject(keys, &hold, true, true, true);
  prevented = DispatchAndForget(event, element);
}

MouseEventNotifier::MouseEventNotifier(const MouseState& mouse, const KeyModifierState& modifiers,
                                       const KeyModeState& modes) {
  LiveObject* target = mouse.getTarget();
  auto* element = target ? static_cast<ElementBase*>(target->getAs(kElementID)) : nullptr;
  if (!element || !element->isAlive() || mouse.kindName().empty()) {
    return;
  }
  Variant hold;
  hold.setLiveObject(element);
  auto* event = new W3CMouseEventObject(mouse, modifiers, modes, true, true, mouse.kind != 4, &hold,
                                        mouse.clickCount);
  prevented = DispatchAndForget(event, element);
}

} // namespace Wendlin

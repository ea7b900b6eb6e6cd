//===- core/cache/ForegroundAction.cpp - Work run on the main thread ===//

#include "core/cache/ForegroundAction.h"

#include "core/cache/CacheElement.h"

namespace KelvraCore {

// Runs posted actions: HandleOther recognises a ForegroundActionMessage by its dynamic type and
// passes its action and argument to the element it holds.
ForegroundActionMessage::~ForegroundActionMessage() = default;

CacheRelayMessenger::~CacheRelayMessenger() = default;

bool CacheRelayMessenger::HandleOther(const Tarvo::CMessage& message) {
  if (auto* action = dynamic_cast<const ForegroundActionMessage*>(&message)) {
    boost::shared_ptr<CacheElement> element = action->GetElement();
    // A message with a null element is swallowed without running anything.
    if (element)
      element->RunForegroundAction(action->GetAction(), action->GetArgument());
  }
  return true;
}

} // namespace KelvraCore

//===- scripting/host/MessagingStandIn.cpp - Messaging's script side --===//

#include "scripting/host/MessagingStandIn.h"

namespace NbObjects {

void IDEBackend2::executeCommand(const NbCore::String& xml, int32_t) {
  fCommands.push_back(xml);
}

} // namespace NbObjects

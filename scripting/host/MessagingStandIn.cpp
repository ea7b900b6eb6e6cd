//===- scripting/host/MessagingStandIn.cpp - The messaging layer's place --===//

#include "scripting/host/MessagingStandIn.h"

namespace NbObjects {

namespace {
int32_t gSetUps = 0;
KelvraTalkStandIn::RunFileHook gRunFileHook = nullptr;
void (*gShutDownHook)() = nullptr;
} // namespace

int32_t KelvraTalkStandIn::SetUpScripting(const NbCore::String&, bool) {
  ++gSetUps;
  return 1;
}

void KelvraTalkStandIn::SetShutDownHook(void (*hook)()) {
  gShutDownHook = hook;
}

void KelvraTalkStandIn::ShutDownScripting() {
  if (gShutDownHook) {
    gShutDownHook();
  }
  if (gSetUps > 0) {
    --gSetUps;
  }
}

int32_t KelvraTalkStandIn::SetUpCount() {
  return gSetUps;
}

KelvraTalkStandIn::KelvraTalkStandIn(const NbCore::String& specifier, RiReravi::Engine* handlerEngine)
    : fSpecifier(specifier), fEngine(handlerEngine) {}

bool KelvraTalkStandIn::HasPendingMessages(KelvraTalkStandIn*) {
  return false;
}

bool KelvraTalkStandIn::PumpMessages(int32_t, void*) {
  return false;
}

int32_t KelvraTalkStandIn::RunFileInTarget(const NbCore::String& target, const NbCore::FileSpec& file,
                                    const NbCore::String*, KelvraTalkStandIn*) {
  return gRunFileHook ? gRunFileHook(target, file) : NbCore::kErrGeneral;
}

KelvraTalkStandIn::RunFileHook KelvraTalkStandIn::SetRunFileHook(RunFileHook hook) {
  RunFileHook previous = gRunFileHook;
  gRunFileHook = hook;
  return previous;
}

void IDEBackend2::executeCommand(const NbCore::String& xml, int32_t) {
  fCommands.push_back(xml);
}

} // namespace NbObjects

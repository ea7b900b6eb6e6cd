//===- scripting/host/MessagingStandIn.cpp - The messaging layer's place --===//

#include "scripting/host/MessagingStandIn.h"

namespace NbObjects {

namespace {
int32_t gSetUps = 0;
KelvraTalk::RunFileHook gRunFileHook = nullptr;
void (*gShutDownHook)() = nullptr;
} // namespace

int32_t KelvraTalk::SetUpScripting(const NbCore::String&, bool) {
  ++gSetUps;
  return 1;
}

void KelvraTalk::SetShutDownHook(void (*hook)()) {
  gShutDownHook = hook;
}

void KelvraTalk::ShutDownScripting() {
  if (gShutDownHook) {
    gShutDownHook();
  }
  if (gSetUps > 0) {
    --gSetUps;
  }
}

int32_t KelvraTalk::SetUpCount() {
  return gSetUps;
}

KelvraTalk::KelvraTalk(const NbCore::String& specifier, RiReravi::Engine* handlerEngine)
    : fSpecifier(specifier), fEngine(handlerEngine) {}

bool KelvraTalk::HasPendingMessages(KelvraTalk*) {
  return false;
}

bool KelvraTalk::PumpMessages(int32_t, void*) {
  return false;
}

int32_t KelvraTalk::RunFileInTarget(const NbCore::String& target, const NbCore::FileSpec& file,
                                    const NbCore::String*, KelvraTalk*) {
  return gRunFileHook ? gRunFileHook(target, file) : NbCore::kErrGeneral;
}

KelvraTalk::RunFileHook KelvraTalk::SetRunFileHook(RunFileHook hook) {
  RunFileHook previous = gRunFileHook;
  gRunFileHook = hook;
  return previous;
}

void IDEBackend2::executeCommand(const NbCore::String& xml, int32_t) {
  fCommands.push_back(xml);
}

} // namespace NbObjects

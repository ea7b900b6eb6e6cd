//===- core/services/CoreStandIns.cpp - Services the core services wait for ===//

#include "core/services/CoreStandIns.h"

namespace KelvraCore {

namespace {
CoreServiceHooks gHooks;
} // namespace

const CoreServiceHooks& GetCoreServiceHooks() { return gHooks; }
void SetCoreServiceHooks(const CoreServiceHooks& hooks) { gHooks = hooks; }

} // namespace KelvraCore

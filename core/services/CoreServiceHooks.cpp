//===- core/services/CoreServiceHooks.cpp - Services the core waits for ---===//

#include "core/services/CoreServiceHooks.h"

namespace KelvraCore {

namespace {
CoreServiceHooks gHooks;
} // namespace

const CoreServiceHooks& GetCoreServiceHooks() { return gHooks; }
void SetCoreServiceHooks(const CoreServiceHooks& hooks) { gHooks = hooks; }

} // namespace KelvraCore

// FetchoraEngineEntry.cpp - makes the download engine's module the program's built-in module.
//
// Compiled into the program itself (not the engine library), so the
// registration runs before main whenever the engine is linked.
#include "fetchora/engine/CFetchoraMgr.h"
#include "fetchora/shell/CFetchoraMgr.h"

namespace {
const bool gRegistered = (PtSetModuleMainEntry(&FetchoraEngineModuleMain), true);
}

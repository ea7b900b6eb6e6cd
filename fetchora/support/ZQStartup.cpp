// Support layer: start-up, configuration cells and shut-down.
#include "fetchora/support/ZQStartup.h"

#include "fetchora/support/ZQAtom.h"
#include "fetchora/support/ZQDiagnostics.h"
#include "fetchora/support/ZQFile.h"
#include "fetchora/support/ZQList.h"
#include "fetchora/support/ZQMemory.h"

ZQList* gZQConfigCells = nullptr;
bool ZQ_already_initialized = false;

int32_t gMacCPU = 0;
int32_t gHasMixedMode = 0;
int32_t gHasCFM = 0;
int32_t gCanFlushInstructionCache = 0;
int32_t gAEObjSupportLibraryPresent = 0;
int32_t gRunningUnderMetrowerksDebugger = 0;

namespace {

constexpr int32_t kConfigCellRoom = 5;

void initMacEnviron() {
  gMacCPU = 0;
  gHasMixedMode = 0;
  gHasCFM = 0;
  gCanFlushInstructionCache = 0;
  gAEObjSupportLibraryPresent = 0;
  gRunningUnderMetrowerksDebugger = 0;
}

void BreakIntoDebugger(const char*, int) { ZQDebuggerBreak(); }

}  // namespace

bool PtZQInit() {
  ZQRegisterCantHappenProc(BreakIntoDebugger);
  ZQDefaultFileSysInitialize();
  ZQZoneInitialize(PtZQHeapZone());
  gFileSys = ZQGetDefaultFileSys();
  if (gFileSys == nullptr) return false;
  ZQInitialize();
  return true;
}

int32_t PtZQTerm() {
  ZQShutdown();
  return 0;
}

void ZQInitialize() {
  initMacEnviron();
  ZQAtomInitialize();
  ZQDefaultFileSysInitialize();
  gZQConfigCells = ZQListNew(kConfigCellRoom);
  ZQFileInitialize();
  ZQ_already_initialized = true;
}

void ZQSetConfiguration(uint16_t id, void* value) {
  ZQAssert(gZQConfigCells != nullptr, "gZQConfigCells != NULL");
  for (int32_t i = 0; i < ZQListCount(gZQConfigCells); ++i) {
    auto* cell = static_cast<ZQConfigCell*>(ZQListGetNth(gZQConfigCells, i));
    if (cell->id == id) {
      cell->value = value;
      return;
    }
  }
  auto* cell = static_cast<ZQConfigCell*>(os_sureMalloc(sizeof(ZQConfigCell)));
  cell->id = id;
  cell->value = value;
  ZQListInsert(gZQConfigCells, ZQListCount(gZQConfigCells), cell);
}

void ZQShutdown() {
  if (!ZQ_already_initialized) return;
  for (int32_t i = 0; i < ZQListCount(gZQConfigCells); ++i) _os_free(ZQListGetNth(gZQConfigCells, i));
  ZQListDestroy(gZQConfigCells);
  gZQConfigCells = nullptr;
  ZQFileShutdown();
  ZQAtomShutdown();
  ZQ_already_initialized = false;
}

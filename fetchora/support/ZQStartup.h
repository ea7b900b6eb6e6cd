// Support layer: start-up, configuration cells and shut-down.
//
// The download program starts the layer with `PtZQInit` once its platform
// layer has started, and stops it with `PtZQTerm` before the platform layer
// stops; no other call of the layer may come before `PtZQInit`. Start-up,
// configuration and shut-down run on one thread before and after all other
// use of the layer.
#pragma once

#include <cstdint>

struct ZQList;

// A configuration cell: a 16-bit identifier with a pointer value.
struct ZQConfigCell {
  uint16_t id;
  void* value;
};

extern ZQList* gZQConfigCells;
extern bool ZQ_already_initialized;

// Environment facts recorded at start-up; nothing reads them on this platform,
// where they are all 0.
extern int32_t gMacCPU;
extern int32_t gHasMixedMode;
extern int32_t gHasCFM;
extern int32_t gCanFlushInstructionCache;
extern int32_t gAEObjSupportLibraryPresent;
extern int32_t gRunningUnderMetrowerksDebugger;

// Registers the debugger-break can't-happen procedure, installs the heap
// zone, records the default file system in gFileSys (false when there is
// none) and initialises the layer.
bool PtZQInit();
int32_t PtZQTerm();

// Calling it twice without ZQShutdown is an assertion failure.
void ZQInitialize();
// Does nothing unless initialised.
void ZQShutdown();
// Replaces the value of the cell `id`, or appends a new cell.
void ZQSetConfiguration(uint16_t id, void* value);

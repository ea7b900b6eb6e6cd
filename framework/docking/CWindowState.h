//===- framework/docking/CWindowState.h - Where a new window goes ---------===//
//
// The geometry a window is created with lies with the windows that hold
// it (framework/windows/CWindowState.h); this name brings it in for the
// code that still includes it here.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_DOCKING_CWINDOWSTATE_H
#define FRAMEWORK_DOCKING_CWINDOWSTATE_H

#include "framework/windows/CWindowState.h"

#endif

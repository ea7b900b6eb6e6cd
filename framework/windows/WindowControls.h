//===- framework/windows/WindowControls.h - The controls windows hold -----===//
//
// The push buttons and the size box that windows keep live with the
// controls; this header brings them in for the window code.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_WINDOWS_WINDOWCONTROLS_H
#define FRAMEWORK_WINDOWS_WINDOWCONTROLS_H

#include "framework/controls/CScrollBar.h"
#include "framework/controls/CSystemButton.h"

#endif

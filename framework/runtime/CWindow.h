//===- framework/runtime/CWindow.h - What the runtime asks of windows -----===//
//
// The windows, the desktop, the cursors and the open pop-ups the runtime
// calls on live in framework/windows; this header brings them together for
// the process's input dispatch (tips with the views' CTip).
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_CWINDOW_H
#define FRAMEWORK_RUNTIME_CWINDOW_H

#include "framework/views/CTip.h"
#include "framework/windows/CCursor.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CPopup.h"
#include "framework/windows/CWindow.h"

#endif

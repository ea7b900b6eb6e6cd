//===- platform/app/PlatProcesses.h - Other processes of this machine -----===//
//
// Whether a process exists, and bringing a process's windows to the front.
// Without an X display (or a window manager that knows _NET_WM_PID and
// _NET_ACTIVE_WINDOW) bringing to the front does nothing. Nothing throws.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_APP_PLATPROCESSES_H
#define PLATFORM_APP_PLATPROCESSES_H

namespace plat::app {

/// False for 0 and negative ids; otherwise whether the system knows a
/// process with that id (one of another user counts).
bool ProcessExists(int pid);
/// Asks the window manager to activate the top-level windows whose
/// _NET_WM_PID is pid; answers how many it asked for.
int ActivateProcessWindows(int pid);

} // namespace plat::app

#endif

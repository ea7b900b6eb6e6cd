//===- platform/app/PlatProcesses.h - Other processes of this machine -----===//
//
// Whether a process exists, and bringing a process's windows to the front.
// A process's windows are its top-level windows whose _NET_WM_PID names it.
// Where a window manager runs (it names itself on the root window through
// _NET_SUPPORTING_WM_CHECK and lists _NET_ACTIVE_WINDOW among what it
// supports), it is asked to activate a window as a pager asks; without one,
// the window is raised and given the keyboard focus directly, as nobody else
// would. Without an X display nothing is done. Nothing throws.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_APP_PLATPROCESSES_H
#define PLATFORM_APP_PLATPROCESSES_H

#include <vector>

struct xcb_connection_t;

namespace plat::app {

/// False for 0 and negative ids; otherwise whether the system knows a
/// process with that id (one of another user counts).
bool ProcessExists(int pid);

/// The windows of process PID shown on C's first screen, as they are
/// stacked, the rearmost first (a manager's hidden ones among them, which
/// it shows again when asked to activate them); none when PID has none.
std::vector<unsigned long> ProcessWindows(xcb_connection_t* c, int pid);
/// Brings window XID to the front and gives it the keyboard focus: asks
/// the window manager, or does it itself where none runs. Flushes C.
void ActivateWindow(xcb_connection_t* c, unsigned long xid);
/// On a connection of its own: brings every window of process PID to the
/// front in its own order, the front one last, which gets the keyboard
/// focus; that window, 0 when PID has none or there is no display.
unsigned long ActivateProcessWindows(int pid);

} // namespace plat::app

#endif

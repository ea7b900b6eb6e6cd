// PtBackgroundLink.h - the controller's start and stop of the background thumbnail pool.
//
// The pool is the download engine's (fetchora/engine/thumbnailcache/
// PtBackground.h), which lies above the shell: the program installs its
// start and stop before main (fetchora/engine/FetchoraEngineEntry.cpp).
// Without an installed pool nothing starts.
#ifndef FETCHORA_SHELL_PTBACKGROUNDLINK_H
#define FETCHORA_SHELL_PTBACKGROUNDLINK_H

namespace PtBackgroundLink {

// The pool's start (thread count, 0 for its default; priority class 0, 1
// or 2) and stop; set once before main, or by a test around its run.
void installPool(void (*startup)(int threadCount, int priorityClass), void (*shutdown)());

// Starts the installed pool; false when there is none. A priority class
// other than 0 and 2 counts as 1.
bool startup(int threadCount, int priorityClass);
// Stops the pool that startup started.
void shutdown();

} // namespace PtBackgroundLink

#endif

//===- core/startup/CoreStartup.h - The core as a program starts it -------===//
//
// StartCore brings the whole core up the way the application does: it
// installs every layer's start-up and shut-down steps (CoreLifecycleCalls)
// and the services lower layers reach through hooks, runs the core's
// start-up and late start, opens the node store and the image store, and
// starts the workers. StopCore ends the workers and shuts the core down in
// its fixed order.
//
// The cache lies below $XDG_CACHE_HOME (kelvra/Cache); set it before
// StartCore to keep the cache elsewhere.
//
// Wired here:
//  - the C library's memory policy for large pictures: one arena that
//    keeps freed picture memory for the next picture (CoreStartup.cpp);
//  - the format library (Velmira) start and stop, with the program's
//    folder as the one its plug-in folders lie beside
//    (../lib/kelvra/plugins and ../lib/kelvra/required);
//  - the node layer's start (KelvraNode::Initialize) and end
//    (ClearNodeCache, KelvraNode::Shutdown);
//  - the file-system extension's registration and its removal;
//  - the folder caches' shutdown;
//  - the node store: the core's store accessor opens, begins, ends and
//    closes the one node store of core/cachedb;
//  - the image store (core/services) behind the cache element's cached
//    image files, with the element answers the image store asks for;
//  - what the node store and the node cache reach of the core
//    (core/startup/NodeStoreCalls.h): the image store's purge, the
//    application's message callback and the full-size preference;
//  - the format layer's calls the core services make
//    (core/services/FormatLibraryCalls.h): proof, draft and movie
//    renditions, the media and support libraries, the raw converter's
//    options and preferences, the colour-settings update and the pixel
//    caches;
//  - the core's messages to the application (CoreInitParams), unless the
//    application hands its own callback: posted to the process and done
//    on the main thread, a worker's pixel request (a movie's poster
//    frame) served and the media and support libraries started there;
//    other messages (alerts) are logged; the program hands its own
//    callback (application/shell/CoreNotifications.h), which shows them;
//  - the controller's cache-volume space test: the cache relay's.
//
// The node cache's store updates and pixel loads, like extraction, run on
// the core's controller (core/services/KelvraController.h): start-up makes
// it, the late start starts its threads and StopCore, after writing the
// store updates still queued, shuts it down.
//
// Threads: StartCore and StopCore on the main thread, once each per run.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_STARTUP_CORESTARTUP_H
#define CORE_STARTUP_CORESTARTUP_H

#include <cstdint>
#include <string>

#include "core/services/CoreSettings.h"

namespace KelvraCore {

/// Makes the threads of the process allocate from one heap arena that
/// keeps large freed blocks for reuse (StartCore does it too). A thread
/// that allocated before has an arena of its own, and the threads after
/// are then dealt among both, so that memory one of them frees serves
/// only those that share its arena: a program calls this first in main,
/// before anything starts a thread. An option the C library refuses
/// leaves its default.
void KeepOneHeapArena();

/// Starts the core; false (and the reason logged) when the node store or
/// the image store cannot be opened. A second call while started does
/// nothing and answers true.
bool StartCore();
/// Halts the controller's threads, drops the queued pixel loads, runs every
/// queued store update, then stops the core. Nothing when not started.
void StopCore();
bool IsCoreStarted();

/// The folder, in place of the program's own, beside which the format
/// library looks for its plug-in folders (folder/../lib/kelvra/plugins and
/// required): for programs run from elsewhere in the build tree than its
/// bin/ folder. Set before StartCore; empty restores the program's own.
void SetApplicationFolder(const std::string& folder);

/// The application's message callback that StartCore hands the core: the
/// core's requests for the main thread (serve a pixel request, start the
/// media or support library) arrive through it on workers; the
/// application answers them on its main thread. Null (the default): the
/// core's own callback, which posts them to the process and serves them
/// on the main loop. Set before StartCore.
void SetApplicationMessageCallback(AppMessageCallback callback);

/// Runs the store updates queued so far on the calling thread; how many.
int32_t FlushStoreUpdates();
/// Store updates waiting to run.
int32_t PendingStoreUpdates();

} // namespace KelvraCore

#endif

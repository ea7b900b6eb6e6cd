//===- platform/fs/PlatWatch.h - Folder change notifications --------------===//
//
// Subscriptions to the changes of folders, over one inotify descriptor for
// the whole process. A subscription watches one folder (IN_ONLYDIR) for
// created, deleted, moved, written and closed items, attribute changes,
// and the folder's own deletion or move. The events are read on the main
// thread (the descriptor is watched by the main loop) and each
// subscription's handler is called there once per read, with the flags of
// all its events in that read coalesced:
//
//   kWatchChanged   something in the folder changed
//   kWatchWritten   items were written and closed, or had their attributes
//                   changed, where they are: the folder's own entries and
//                   date stay as they were, so the handler also gets those
//                   items' names (each once, in the order first seen)
//   kWatchOverflow  the kernel's queue overflowed: every subscription gets
//                   it, so that no change is lost silently
//   kWatchGone      the folder itself was deleted or moved away
//   kWatchEnded     the kernel dropped the watch (IN_IGNORED); the
//                   subscription stays but receives nothing more
//
// Subscribing answers an error when the kernel refuses the watch (the
// per-user limit reached, not a folder...); the caller then relies on
// polling. Two subscriptions of one folder share the kernel's watch.
//
// A subscription is complete when the kernel sees every change of the
// folder itself: on local disks and in memory. On network and user-space
// file systems (NFS, SMB, FUSE and the like) a change made on another
// machine or inside the file system's own process goes unreported, so
// there, as on any file system not known to be local, the caller polls
// too.
//
// Threads: subscribe and cancel from any thread. Handlers run on the main
// thread with no lock of this layer held; a cancelled subscription is not
// called again once Cancel returns on the main thread (from another thread
// a call under way may still finish).
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_FS_PLATWATCH_H
#define PLATFORM_FS_PLATWATCH_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat::fs {

enum WatchFlags : uint32_t {
  kWatchChanged = 1,
  kWatchOverflow = 2,
  kWatchGone = 4,
  kWatchEnded = 8,
  kWatchWritten = 16,
};

struct WatchSubscription;
/// (flags, the names of the items written in place; empty without
/// kWatchWritten)
using WatchHandler = std::function<void(uint32_t flags, const std::vector<std::string>& written)>;
using WatchRef = std::shared_ptr<WatchSubscription>;

/// Subscribes to the folder at path; 0 with out set, or a File Manager
/// code (out empty).
int16_t SubscribeFolder(const std::string& path, WatchHandler handler, WatchRef& out);
/// Cancels; an empty or cancelled subscription is left alone.
void CancelSubscription(const WatchRef& subscription);
/// Whether the kernel still watches the subscription's folder.
bool IsSubscriptionActive(const WatchRef& subscription);
/// Whether the subscription reports every change of its folder: it is
/// active, its folder is on a local file system, and its events are read
/// (the main loop watches the descriptor).
bool IsSubscriptionComplete(const WatchRef& subscription);

/// Reads what is waiting on the descriptor and calls the handlers (main
/// thread; the main loop does this by itself once watching has started).
void DeliverFolderChanges();
/// Starts the main loop's watching of the descriptor when it is not
/// watched yet (main thread; subscribing on the main thread does it).
bool StartFolderChangeDelivery();
/// Delivers an overflow to every subscription, as the kernel's would be.
void InjectWatchOverflow();

} // namespace plat::fs

#endif

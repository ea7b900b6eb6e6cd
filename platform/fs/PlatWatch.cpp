//===- platform/fs/PlatWatch.cpp - Folder change notifications ------------===//

#include "platform/fs/PlatWatch.h"

#include <cerrno>
#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "platform/fs/PlatFS.h"
#include "platform/loop/PlatLoopInternal.h"
#include "platform/sys/PlatSys.h"

namespace plat::fs {

// The handler and local are set before the subscription enters gByWd and are not changed here
// afterwards. wd does change, and is read and written under gLock.
struct WatchSubscription {
  WatchHandler handler;
  int wd = -1;        // -1: cancelled or ended
  bool local = false; // the folder's file system is one the kernel keeps itself
};

namespace {

// IN_ONLYDIR makes the kernel refuse a path that is not a folder. IN_IGNORED and IN_Q_OVERFLOW are
// absent because the kernel sends them unasked.
constexpr uint32_t kMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB |
                           IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// Guards the three variables below and the wd of every subscription. It is not recursive, so
// handlers must run without it.
std::mutex gLock;
int gFd = -1;
bool gDelivering = false;
// A multimap, because inotify returns the same descriptor when one folder is added twice.
std::multimap<int, WatchRef> gByWd;

// The caller holds gLock. A failed inotify_init1 leaves gFd at -1, so the next call tries again,
// and leaves errno for SubscribeFolder to report.
int DescriptorLocked() {
  if (gFd < 0)
    gFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  return gFd;
}

void OnReadable(int, void*) { DeliverFolderChanges(); }

/// Whether the file system at path is kept by the kernel itself on a local
/// disk or in memory, so that every change of it passes through the
/// kernel's notifications (statfs magic numbers; anything else, network
/// and user-space file systems among them, counts as not local).
bool IsLocalFileSystem(const std::string& path) {
  struct statfs info {};
  // A file system that can't be queried counts as not local, which leaves the caller polling.
  if (::statfs(path.c_str(), &info) != 0)
    return false;
  switch (static_cast<unsigned long>(info.f_type)) {
  case 0xEF53UL:     // ext2, ext3, ext4
  case 0x58465342UL: // xfs
  case 0x9123683EUL: // btrfs
  case 0x01021994UL: // tmpfs
  case 0x858458F6UL: // ramfs
  case 0xF2F52010UL: // f2fs
  case 0x3153464AUL: // jfs
  case 0x52654973UL: // reiserfs
  case 0x2FC12FC1UL: // zfs
  case 0xCA451A4EUL: // bcachefs
  case 0x3434UL:     // nilfs2
  case 0x4D44UL:     // vfat, msdos
  case 0x2011BAB0UL: // exfat
  case 0x5346544EUL: // ntfs, ntfs3
  case 0x4244UL:     // hfs
  case 0x482BUL:     // hfsplus
  case 0x9660UL:     // iso9660
  case 0x15013346UL: // udf
  case 0x73717368UL: // squashfs
  case 0x794C7630UL: // overlay
    return true;
  default:
    return false;
  }
}

// Uses sub->wd as the key, so it must run before wd is set to -1. The loop stops right after the
// erase because the iterator is then invalid.
void RemoveLocked(const WatchRef& sub) {
  for (auto [it, end] = gByWd.equal_range(sub->wd); it != end; ++it)
    if (it->second == sub) {
      gByWd.erase(it);
      break;
    }
}

} // namespace

bool StartFolderChangeDelivery() {
  int fd;
  {
    std::lock_guard<std::mutex> lock(gLock);
    fd = DescriptorLocked();
    if (fd < 0 || gDelivering)
      return fd >= 0;
    // Set before the lock is released so that a second caller does not register the descriptor
    // again; a failed registration takes it back.
    gDelivering = true;
  }
  if (!loopinternal::WatchReadable(fd, OnReadable, nullptr)) {
    std::lock_guard<std::mutex> lock(gLock);
    gDelivering = false;
    return false;
  }
  return true;
}

int16_t SubscribeFolder(const std::string& path, WatchHandler handler, WatchRef& out) {
  out.reset();
  // Asked before the lock is taken, since statfs can wait a long time on a network file system and
  // would hold up delivery.
  const bool local = IsLocalFileSystem(path);
  {
    std::lock_guard<std::mutex> lock(gLock);
    const int fd = DescriptorLocked();
    if (fd < 0)
      return ErrnoToResult(errno);
    // Adding a folder again replaces its mask in the kernel. Every call here passes kMask, so
    // existing subscriptions of that folder lose nothing.
    const int wd = ::inotify_add_watch(fd, path.c_str(), kMask);
    if (wd < 0)
      return ErrnoToResult(errno);
    auto sub = std::make_shared<WatchSubscription>();
    sub->handler = std::move(handler);
    sub->wd = wd;
    sub->local = local;
    // Still under the lock that DeliverFolderChanges needs for reading, so an event that follows
    // the new watch can't be read before its subscription is listed.
    gByWd.emplace(wd, sub);
    out = sub;
  }
  // Failure to start delivery does not fail the subscription; IsSubscriptionComplete then answers
  // false. Events of a subscription made on another thread wait in the kernel's queue until the
  // main thread reads them.
  if (plat::sys::IsMainThread())
    StartFolderChangeDelivery();
  return 0;
}

void CancelSubscription(const WatchRef& sub) {
  if (!sub)
    return;
  std::lock_guard<std::mutex> lock(gLock);
  if (sub->wd < 0)
    return;
  RemoveLocked(sub);
  // The kernel's watch goes with the last subscription that shares it; removing it earlier would
  // silence the others.
  if (gByWd.count(sub->wd) == 0 && gFd >= 0)
    ::inotify_rm_watch(gFd, sub->wd);
  sub->wd = -1;
}

bool IsSubscriptionActive(const WatchRef& sub) {
  std::lock_guard<std::mutex> lock(gLock);
  return sub && sub->wd >= 0;
}

bool IsSubscriptionComplete(const WatchRef& sub) {
  std::lock_guard<std::mutex> lock(gLock);
  return sub && sub->wd >= 0 && sub->local && gDelivering;
}

namespace {

/// What one read found for one watch.
struct Found {
  uint32_t flags = 0;
  std::vector<std::string> written;
};

// Holds its own reference, so the subscription outlives a handler that cancels and drops it.
struct Call {
  WatchRef sub;
  uint32_t flags;
  std::vector<std::string> written;
};

void Deliver(std::vector<Call>& calls) {
  for (auto& [sub, flags, written] : calls) {
    bool live;
    {
      std::lock_guard<std::mutex> lock(gLock);
      // Looked up anew before each call, because an earlier handler in this batch may have
      // cancelled this subscription. An ended watch already has wd -1 here, so its flag lets the
      // last notice through.
      live = sub->wd >= 0 || (flags & kWatchEnded);
    }
    if (live && sub->handler)
      sub->handler(flags, written);
  }
}

} // namespace

void DeliverFolderChanges() {
  std::vector<Call> calls;
  {
    std::lock_guard<std::mutex> lock(gLock);
    if (gFd < 0)
      return;
    std::map<int, Found> byWd;
    bool overflow = false;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
      // The descriptor does not block, so the loop drains the queue and ends when read reports
      // that nothing is left.
      const ssize_t n = ::read(gFd, buffer, sizeof buffer);
      if (n <= 0)
        break;
      for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        // len counts the name with its null padding: a 16-byte header with len 16 moves on by 32.
        // Advancing before the overflow test keeps its continue from reading the same event
        // forever.
        at += sizeof(inotify_event) + event->len;
        if (event->mask & IN_Q_OVERFLOW) {
          overflow = true;
          continue;
        }
        Found& found = byWd[event->wd];
        uint32_t& flags = found.flags;
        if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF))
          flags |= kWatchGone | kWatchChanged;
        if (event->mask & IN_IGNORED)
          flags |= kWatchEnded;
        if (event->mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB))
          flags |= kWatchChanged;
        // An event about the folder itself carries no name, so a change of its own attributes sets
        // kWatchChanged alone.
        if ((event->mask & (IN_CLOSE_WRITE | IN_ATTRIB)) && event->len > 0 && event->name[0] != '\0') {
          // A name the read already gave is not repeated.
          const std::string name(event->name);
          flags |= kWatchWritten;
          if (std::find(found.written.begin(), found.written.end(), name) == found.written.end())
            found.written.push_back(name);
        }
      }
    }
    // The overflow event belongs to no single watch. Indexing byWd also creates entries for
    // watches that had no event in this read.
    if (overflow)
      for (auto& [wd, sub] : gByWd)
        byWd[wd].flags |= kWatchOverflow | kWatchChanged;
    for (auto& [wd, found] : byWd) {
      for (auto [it, end] = gByWd.equal_range(wd); it != end; ++it)
        calls.push_back(Call{it->second, found.flags, found.written});
      if (found.flags & kWatchEnded) {
        // With wd at -1, a later CancelSubscription returns early and does not ask the kernel to
        // remove a watch it has already dropped.
        for (auto& call : calls)
          if (call.sub->wd == wd)
            call.sub->wd = -1;
        gByWd.erase(wd);
      }
    }
  }
  Deliver(calls);
}

void InjectWatchOverflow() {
  std::vector<Call> calls;
  {
    std::lock_guard<std::mutex> lock(gLock);
    for (auto& [wd, sub] : gByWd)
      calls.push_back(Call{sub, kWatchOverflow | kWatchChanged, {}});
  }
  Deliver(calls);
}

} // namespace plat::fs

//===- platform/fs/PlatWatch.cpp - Folder change notifications ------------===//

#include "platform/fs/PlatWatch.h"

#include <cerrno>
#include <map>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "platform/fs/PlatFS.h"
#include "platform/loop/PlatLoopInternal.h"
#include "platform/sys/PlatSys.h"

namespace plat::fs {

struct WatchSubscription {
  WatchHandler handler;
  int wd = -1; // -1: cancelled or ended
};

namespace {

constexpr uint32_t kMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB |
                           IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

std::mutex gLock;
int gFd = -1;
bool gDelivering = false;
std::multimap<int, WatchRef> gByWd;

int DescriptorLocked() {
  if (gFd < 0)
    gFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  return gFd;
}

void OnReadable(int, void*) { DeliverFolderChanges(); }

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
  {
    std::lock_guard<std::mutex> lock(gLock);
    const int fd = DescriptorLocked();
    if (fd < 0)
      return ErrnoToResult(errno);
    const int wd = ::inotify_add_watch(fd, path.c_str(), kMask);
    if (wd < 0)
      return ErrnoToResult(errno);
    auto sub = std::make_shared<WatchSubscription>();
    sub->handler = std::move(handler);
    sub->wd = wd;
    gByWd.emplace(wd, sub);
    out = sub;
  }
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
  if (gByWd.count(sub->wd) == 0 && gFd >= 0)
    ::inotify_rm_watch(gFd, sub->wd);
  sub->wd = -1;
}

bool IsSubscriptionActive(const WatchRef& sub) {
  std::lock_guard<std::mutex> lock(gLock);
  return sub && sub->wd >= 0;
}

namespace {

void Deliver(std::vector<std::pair<WatchRef, uint32_t>>& calls) {
  for (auto& [sub, flags] : calls) {
    bool live;
    {
      std::lock_guard<std::mutex> lock(gLock);
      live = sub->wd >= 0 || (flags & kWatchEnded);
    }
    if (live && sub->handler)
      sub->handler(flags);
  }
}

} // namespace

void DeliverFolderChanges() {
  std::vector<std::pair<WatchRef, uint32_t>> calls;
  {
    std::lock_guard<std::mutex> lock(gLock);
    if (gFd < 0)
      return;
    std::map<int, uint32_t> byWd;
    bool overflow = false;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
      const ssize_t n = ::read(gFd, buffer, sizeof buffer);
      if (n <= 0)
        break;
      for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += sizeof(inotify_event) + event->len;
        if (event->mask & IN_Q_OVERFLOW) {
          overflow = true;
          continue;
        }
        uint32_t& flags = byWd[event->wd];
        if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF))
          flags |= kWatchGone | kWatchChanged;
        if (event->mask & IN_IGNORED)
          flags |= kWatchEnded;
        if (event->mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB))
          flags |= kWatchChanged;
      }
    }
    if (overflow)
      for (auto& [wd, sub] : gByWd)
        byWd[wd] |= kWatchOverflow | kWatchChanged;
    for (auto& [wd, flags] : byWd) {
      for (auto [it, end] = gByWd.equal_range(wd); it != end; ++it)
        calls.emplace_back(it->second, flags);
      if (flags & kWatchEnded) {
        for (auto& call : calls)
          if (call.first->wd == wd)
            call.first->wd = -1;
        gByWd.erase(wd);
      }
    }
  }
  Deliver(calls);
}

void InjectWatchOverflow() {
  std::vector<std::pair<WatchRef, uint32_t>> calls;
  {
    std::lock_guard<std::mutex> lock(gLock);
    for (auto& [wd, sub] : gByWd)
      calls.emplace_back(sub, kWatchOverflow | kWatchChanged);
  }
  Deliver(calls);
}

} // namespace plat::fs

//===- messaging/core/SharedStream.cpp ------------------------------------===//
#include "messaging/core/SharedStream.h"

#include <atomic>
#include <mutex>

#include "messaging/core/PrivateData.h"
#include "messaging/core/Specifier.h"

namespace NbObjects {
namespace {

std::recursive_mutex gSharedLock;
InterAppStream* gShared = nullptr;
std::atomic<UnreadTraffic> gUnread{UnreadTraffic::Once};

} // namespace

UnreadTraffic sharedStreamUnread() { return gUnread.load(); }

void noteSharedStreamUnread(UnreadTraffic level) {
  UnreadTraffic now = gUnread.load();
  while (now < level && !gUnread.compare_exchange_weak(now, level)) {
  }
}

void sharedStreamDrained() {
  UnreadTraffic once = UnreadTraffic::Once;
  gUnread.compare_exchange_strong(once, UnreadTraffic::None);
}

void openPingStream(const SoString& specifier) {
  std::lock_guard<std::recursive_mutex> guard(gSharedLock);
  delete gShared;
  gShared = nullptr;
  KelvraTalk::Specifier ping(specifier.data);
  ping.setTag("ping");
  gShared = claimStream(ping);
  noteSharedStreamUnread(UnreadTraffic::Once); // what came to the name before it was ours
}

InterAppStream* getSharedStream() {
  std::lock_guard<std::recursive_mutex> guard(gSharedLock);
  if (gShared == nullptr) {
    gShared = claimStream(SoString("interappstream-1.0"));
    noteSharedStreamUnread(UnreadTraffic::Once);
  }
  return gShared;
}

void releaseSharedStream() {
  std::lock_guard<std::recursive_mutex> guard(gSharedLock);
  delete gShared;
  gShared = nullptr;
}

} // namespace NbObjects

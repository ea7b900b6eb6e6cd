//===- messaging/transport/SharedStream.cpp -------------------------------===//
#include "messaging/transport/SharedStream.h"

#include <mutex>

#include "messaging/core/PrivateData.h"
#include "messaging/core/Specifier.h"

namespace NbObjects {
namespace {

// Holds one owned stream behind a mutex: opening the ping port deletes the old stream before
// claiming the new one, and a get claims a stream only when none is held.
std::recursive_mutex gSharedLock;
InterAppStream* gShared = nullptr;

} // namespace

void openPingStream(const SoString& specifier) {
  std::lock_guard<std::recursive_mutex> guard(gSharedLock);
  delete gShared;
  gShared = nullptr;
  KelvraTalk::Specifier ping(specifier.data);
  ping.setTag("ping");
  gShared = claimStream(ping);
}

InterAppStream* getSharedStream() {
  std::lock_guard<std::recursive_mutex> guard(gSharedLock);
  // A null left by a failed claim is not final: the next call tries again.
  if (gShared == nullptr)
    gShared = claimStream(SoString("interappstream-1.0"));
  return gShared;
}

void releaseSharedStream() {
  std::lock_guard<std::recursive_mutex> guard(gSharedLock);
  delete gShared;
  gShared = nullptr;
}

} // namespace NbObjects

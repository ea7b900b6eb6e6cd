//===- application/panels/LivenessToken.h - Core notices for panel rows ----===//
//
// How a side panel's list or row hears of its nodes' changes. Each one
// owns a NodeNoticeLink: a liveness token that holds its messenger and a
// callback handle (CoreArgHandle, a shared callback) around
// NodeNoticeCallback with the token as user data. It passes the handle to
// node tests and infoset requests; the core calls it back on any thread.
//
// A notice of class 2 raised on the main thread is delivered at once;
// every other notice is posted to the messenger at priority 0 as a
// KelvraNodeMessage. The link's destruction kills the token, so a
// callback that the core still holds afterwards delivers and posts
// nothing, and a message already posted to a destroyed messenger is
// dropped by the event loop. The token and callback outlive the link as
// long as the core holds the handle.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PANELS_LIVENESSTOKEN_H
#define APPLICATION_PANELS_LIVENESSTOKEN_H

#include <atomic>
#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "core/nodes/Callback.h"

namespace Tarvo {
class CMessenger;
} // namespace Tarvo

namespace KelvraUI {

using CoreArgHandle = boost::shared_ptr<KelvraCore::Callback>;

/// The messenger's address as a 64-bit value; 0 once it is dead.
class LivenessToken {
public:
  explicit LivenessToken(Tarvo::CMessenger* messenger)
      : fValue(reinterpret_cast<uintptr_t>(messenger)) {}

  Tarvo::CMessenger* Messenger() const {
    return reinterpret_cast<Tarvo::CMessenger*>(static_cast<uintptr_t>(fValue.load()));
  }
  uint64_t Value() const { return fValue.load(); }
  void Kill() { fValue.store(0); }

private:
  std::atomic<uint64_t> fValue;
};

/// The callback function of every panel handle: data is a LivenessToken.
void NodeNoticeCallback(int32_t noticeClass, int32_t value, const KelvraCore::NoticeRef& notice,
                        const KelvraCore::UserDataRef& data);

/// A list's or row's token and callback handle.
class NodeNoticeLink {
public:
  explicit NodeNoticeLink(Tarvo::CMessenger* messenger);
  ~NodeNoticeLink();
  NodeNoticeLink(const NodeNoticeLink&) = delete;
  NodeNoticeLink& operator=(const NodeNoticeLink&) = delete;

  const CoreArgHandle& Handle() const { return fHandle; }
  const boost::shared_ptr<LivenessToken>& Token() const { return fToken; }

private:
  boost::shared_ptr<LivenessToken> fToken;
  CoreArgHandle fHandle;
};

} // namespace KelvraUI

#endif

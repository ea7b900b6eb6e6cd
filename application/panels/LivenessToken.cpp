//===- application/panels/LivenessToken.cpp - Core notices for panel rows --===//
#include "application/panels/LivenessToken.h"

#include "application/shell/KelvraNodeMessage.h"
#include "framework/runtime/CMessenger.h"
#include "framework/runtime/CProcessEvent.h"
#include "platform/sys/PlatSys.h"

namespace KelvraUI {

namespace {
// The notice class delivered without posting when raised on the main thread.
constexpr int32_t kDirectNotice = 2;
} // namespace

// Every handle made by NodeNoticeLink arrives here. The cast of data is unchecked, so a handle
// using this function must carry a LivenessToken or null.
void NodeNoticeCallback(int32_t noticeClass, int32_t value, const KelvraCore::NoticeRef& notice,
                        const KelvraCore::UserDataRef& data) {
  const auto* token = static_cast<const LivenessToken*>(data.get());
  // The token is read once, so the null test and the delivery below use the same pointer.
  Tarvo::CMessenger* messenger = token != nullptr ? token->Messenger() : nullptr;
  if (messenger == nullptr)
    return;
  const KelvraNodeMessage message(noticeClass, value, notice);
  // Direct delivery runs the receiver before this callback returns to the core.
  if (noticeClass == kDirectNotice && plat::sys::IsMainThread()) {
    messenger->Receive(message);
    return;
  }
  Tarvo::CMessageEvent::Post(message, messenger, Tarvo::CMessageEvent::kRouteTarget, 0);
}

// fToken is declared before fHandle, so it already exists when the callback takes it.
NodeNoticeLink::NodeNoticeLink(Tarvo::CMessenger* messenger)
    : fToken(new LivenessToken(messenger)),
      fHandle(KelvraCore::MakeCallback(&NodeNoticeCallback, fToken)) {}

NodeNoticeLink::~NodeNoticeLink() { fToken->Kill(); }

} // namespace KelvraUI

//===- application/shell/KelvraNodeMessage.cpp - Node notices as messages ===//
#include "application/shell/KelvraNodeMessage.h"

#include "framework/runtime/CProcessEvent.h"

namespace KelvraUI {

namespace {

void PostNodeNotice(int32_t noticeClass, int32_t value, const KelvraCore::NoticeRef& notice,
                    const KelvraCore::UserDataRef& data) {
  auto* messenger = static_cast<Tarvo::CMessenger*>(data.get());
  if (messenger == nullptr)
    return;
  Tarvo::CMessageEvent::Post(KelvraNodeMessage(noticeClass, value, notice), messenger,
                             Tarvo::CMessageEvent::kRouteTarget, 0);
}

} // namespace

KelvraCore::CallbackRef MakeMessengerCallback(Tarvo::CMessenger* messenger) {
  // The data is the messenger's address alone, owning nothing: the queue,
  // not the callback, tells whether the messenger still lives, and every
  // cell of a pane has such a callback, which needs no block of its own.
  return KelvraCore::MakeCallback(&PostNodeNotice,
                                  KelvraCore::UserDataRef(KelvraCore::UserDataRef(), messenger));
}

} // namespace KelvraUI

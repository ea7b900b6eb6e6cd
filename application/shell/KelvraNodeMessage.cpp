//===- application/shell/KelvraNodeMessage.cpp - Node notices as messages ===//
#include "application/shell/KelvraNodeMessage.h"

#include <boost/make_shared.hpp>

#include "framework/runtime/CProcessEvent.h"

namespace KelvraUI {

namespace {

struct Recipient {
  Tarvo::CMessenger* messenger;
};

void PostNodeNotice(int32_t noticeClass, int32_t value, const KelvraCore::NoticeRef& notice,
                    const KelvraCore::UserDataRef& data) {
  const auto* recipient = static_cast<const Recipient*>(data.get());
  if (recipient == nullptr || recipient->messenger == nullptr)
    return;
  Tarvo::CMessageEvent::Post(KelvraNodeMessage(noticeClass, value, notice), recipient->messenger,
                             Tarvo::CMessageEvent::kRouteTarget, 0);
}

} // namespace

KelvraCore::CallbackRef MakeMessengerCallback(Tarvo::CMessenger* messenger) {
  return KelvraCore::MakeCallback(&PostNodeNotice, boost::make_shared<Recipient>(Recipient{messenger}));
}

} // namespace KelvraUI

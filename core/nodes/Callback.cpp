//===- core/nodes/Callback.cpp - Client functions the core calls back -----===//

#include "core/nodes/Callback.h"

#include "core/nodes/CompactShared.h"

namespace KelvraCore {

Callback::~Callback() = default;

void Callback::Invoke(int32_t noticeClass, int32_t value, const NoticeRef& notice) {
  if (fFunction == nullptr)
    return;
  const UserDataRef userData = fUserData;
  const NoticeRef noticeCopy = notice;
  fFunction(noticeClass, value, noticeCopy, userData);
}

class WeakCallback final : public Callback {
public:
  WeakCallback(CallbackFunction function, const boost::weak_ptr<void>& userData)
      : fWeakUserData(userData) {
    fFunction = function;
    fHoldsWeakly = true;
  }

  void Invoke(int32_t noticeClass, int32_t value, const NoticeRef& notice) override {
    if (fFunction == nullptr)
      return;
    // lock() raises the use count only while it is not 0, so data that is
    // being destroyed on another thread is never revived. A weak pointer
    // never set, or whose data has gone or is null, locks to nothing.
    const UserDataRef locked = fWeakUserData.lock();
    if (!locked)
      return;
    const NoticeRef noticeCopy = notice;
    fFunction(noticeClass, value, noticeCopy, locked);
  }

private:
  boost::weak_ptr<void> fWeakUserData;
};

// Each callback and its count live in one block: listeners come and go
// with every watch.
CallbackRef MakeCallback(CallbackFunction function, const UserDataRef& userData) {
  CallbackRef callback = MakeCompactShared<Callback>();
  callback->fFunction = function;
  callback->fUserData = userData;
  return callback;
}

CallbackRef MakeWeakCallback(CallbackFunction function, const boost::weak_ptr<void>& userData) {
  return MakeCompactShared<WeakCallback>(function, userData);
}

CoreCallback::~CoreCallback() = default;

void CoreCallback::Invoke(int32_t noticeClass, int32_t value, const NoticeRef& notice) {
  if (fFunction == nullptr)
    return;
  const UserDataRef userData = fUserData;
  const NoticeRef noticeCopy = notice;
  fFunction(noticeClass, value, noticeCopy, fTag, userData);
}

CoreCallbackRef MakeCoreCallback(CoreCallbackFunction function, int32_t tag,
                                 const UserDataRef& userData) {
  return CoreCallbackRef(new CoreCallback(function, tag, userData));
}

} // namespace KelvraCore

// Support layer: per-thread handler frames and raising.
#include "fetchora/support/ZQExceptions.h"

#include <pthread.h>

#include <atomic>

#include "fetchora/support/ZQDiagnostics.h"

thread_local _t_ZQExceptionFrame* _gZQThreadSafeExceptionStackTop = nullptr;

namespace {
// Set during single-threaded start-up, read by every thread.
std::atomic<ZQDefaultExceptionHandler> eDefaultHandler{nullptr};
}  // namespace

ZQThreadId ZQGetCurrentThreadId() { return static_cast<ZQThreadId>(pthread_self()); }

void ZQSetDefaultExceptionHandler(ZQDefaultExceptionHandler handler) { eDefaultHandler.store(handler); }

ZQDefaultExceptionHandler ZQGetDefaultExceptionHandler() { return eDefaultHandler.load(); }

void ZQRaiseException(int32_t code, const char* message) {
  _t_ZQExceptionFrame* efP = _gZQThreadSafeExceptionStackTop;
  if (efP == nullptr) {
    ZQDefaultExceptionHandler handler = eDefaultHandler.load();
    ZQAssert(handler != nullptr, "eDefaultHandler != NULL");
    handler(code, message);
    ZQAssertionFailureDebug(__FILE__, __LINE__, "default exception handler returned");
  }
  const ZQThreadId currentThread = ZQGetCurrentThreadId();
  ZQAssert(efP->thread == currentThread, "efP->thread == currentThread");
  if (efP->callback != nullptr) {
    efP->callback(efP, code, message);
    ZQAssertionFailureDebug(__FILE__, __LINE__, "exception callback returned");
  }
  efP->errorCode = code;
  efP->message = message;
  _gZQThreadSafeExceptionStackTop = efP->prev;
  throw ZQRaisedException{efP, code, message};
}

ZQHandlerFrame::ZQHandlerFrame(ZQExceptionCallback callback) noexcept
    : rec{_gZQThreadSafeExceptionStackTop, callback, ZQGetCurrentThreadId(), nullptr, 0} {
  _gZQThreadSafeExceptionStackTop = &rec;
}

ZQHandlerFrame::~ZQHandlerFrame() {
  if (_gZQThreadSafeExceptionStackTop == &rec) _gZQThreadSafeExceptionStackTop = rec.prev;
}

void ZQHandlerFrame::EndBody() {
  _t_ZQExceptionFrame* top = _gZQThreadSafeExceptionStackTop;
  ZQAssert(top != nullptr && top->thread == ZQGetCurrentThreadId(),
           "Exception.hdr.thread == ZQGetCurrentThreadId()");
  if (top == &rec) _gZQThreadSafeExceptionStackTop = rec.prev;
}

// Support layer: 32-bit error codes, per-thread handler frames and raising.
//
// Errors inside the support layer are 32-bit codes raised to the innermost
// handler frame of the calling thread. Bits 31-30 hold the severity, bits
// 29-16 the subsystem and bits 15-0 the error number.
//
// How a raise travels: the layer is built as C++, and its users (the DCT
// codec, the metadata library) keep objects with destructors on the stack,
// so a raise does not jump with longjmp, which would skip those destructors
// and is undefined behaviour across such frames. A raise throws
// `ZQRaisedException` instead. Each guarded region owns a handler frame
// record, chained per thread from `_gZQThreadSafeExceptionStackTop`; the
// raise picks the innermost frame, stores the code and message in it, pops
// it and throws the exception addressed to it, so the frames between the
// raise and the handler unwind in order and the innermost frame's handler
// receives the code. A frame may instead carry a callback, which is called
// without unwinding. With no frame on the thread the raise goes to the
// process-wide default exception handler.
//
// Rules for users: guard a region with `ZQGuard` (or a `ZQHandlerFrame` with
// a try block that catches `ZQRaisedException`); never raise from a
// destructor or a noexcept function; never swallow `ZQRaisedException` in a
// catch (...) that is not a frame's handler. `ZQRaisedException` does not
// derive from std::exception, so handlers of std::exception do not catch it.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

// Error codes the layer raises or returns.
enum : int32_t {
  kZQErrOutOfMemory = 0x40000002,
  kZQErrBadParameter = 0x40000003,
  kZQErrOverflow = 0x40000004,
  kZQErrPoolExhausted = 515,  // raised without severity bits
  kZQErrFileBadParameter = 0x400A0001,
  kZQErrFileCloseRemove = 0x400A0011,
  kZQErrFileSystemBase = 0x400D0000,  // + errno
  kZQErrUncaughtException = 0x27000003,
};

typedef uintptr_t ZQThreadId;

struct _t_ZQExceptionFrame;

// Called instead of unwinding when a raise reaches a frame that has one; it
// must not return.
typedef void (*ZQExceptionCallback)(_t_ZQExceptionFrame* frame, int32_t code, const char* message);

// Receives a raise that no frame handles; it must not return.
typedef void (*ZQDefaultExceptionHandler)(int32_t code, const char* message);

// A handler frame: lives on the stack of the function that guards a region.
struct _t_ZQExceptionFrame {
  _t_ZQExceptionFrame* prev;     // enclosing frame or null
  ZQExceptionCallback callback;  // null: the raise unwinds to the frame's handler
  ZQThreadId thread;             // the thread that pushed the frame
  const char* message;           // text given with the raise (may be null)
  int32_t errorCode;             // the raised code
};

// The innermost frame of the calling thread.
extern thread_local _t_ZQExceptionFrame* _gZQThreadSafeExceptionStackTop;

// What a raise throws; addressed to the frame it popped.
struct ZQRaisedException {
  _t_ZQExceptionFrame* frame;
  int32_t code;
  const char* message;
};

// Raising -----------------------------------------------------------------

[[noreturn]] void ZQRaiseException(int32_t code, const char* message);
[[noreturn]] inline void ZQRaise(int32_t code) { ZQRaiseException(code, nullptr); }

void ZQSetDefaultExceptionHandler(ZQDefaultExceptionHandler handler);
ZQDefaultExceptionHandler ZQGetDefaultExceptionHandler();

ZQThreadId ZQGetCurrentThreadId();

// Guarding a region ----------------------------------------------------------

// Pushes a frame on construction. `EndBody` ends the region normally (checks
// the thread, pops the frame); a raise pops it itself; the destructor pops it
// when the region is left by any other C++ exception.
class ZQHandlerFrame {
 public:
  explicit ZQHandlerFrame(ZQExceptionCallback callback = nullptr) noexcept;
  ~ZQHandlerFrame();
  ZQHandlerFrame(const ZQHandlerFrame&) = delete;
  ZQHandlerFrame& operator=(const ZQHandlerFrame&) = delete;

  void EndBody();
  bool Receives(const ZQRaisedException& e) const { return e.frame == &rec; }

  _t_ZQExceptionFrame rec;
};

// Runs `body` in a guarded region. When a raise reaches this region's frame,
// `handler(code, message)` runs with the frame already popped; a raise from
// the handler goes to the enclosing frame. Returns what `body` (or, after a
// raise, `handler`) returns.
template <typename Body, typename Handler>
auto ZQGuard(Body&& body, Handler&& handler) -> std::invoke_result_t<Body&> {
  using Result = std::invoke_result_t<Body&>;
  ZQHandlerFrame frame;
  try {
    if constexpr (std::is_void_v<Result>) {
      body();
      frame.EndBody();
      return;
    } else {
      Result result = body();
      frame.EndBody();
      return result;
    }
  } catch (const ZQRaisedException& e) {
    if (!frame.Receives(e)) throw;
    return handler(e.code, e.message);
  }
}

//===- framework/runtime/WaitAWhile.cpp - Let the loop run, then call -----===//
#include "framework/runtime/WaitAWhile.h"

#include "platform/loop/PlatLoop.h"

namespace KelvraCommon {

void WaitAWhile(unsigned long milliseconds, void (*callback)()) {
  plat::RunCurrentEventLoop(static_cast<double>(milliseconds) / 1000.0);
  if (callback != nullptr)
    callback();
}

} // namespace KelvraCommon

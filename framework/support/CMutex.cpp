//===- framework/support/CMutex.cpp - Re-entrant lock and binary semaphore ===//
#include "framework/support/CMutex.h"

namespace Tarvo {

bool CSemaphore::Wait(int timeout) { return fSemaphore.Wait(timeout) == 0; }

void CSemaphore::Signal() { fSemaphore.Signal(); }

} // namespace Tarvo

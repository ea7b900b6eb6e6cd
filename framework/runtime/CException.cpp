//===- framework/runtime/CException.cpp - Throwing helpers (stand-in) -----===//
#include "framework/runtime/CException.h"

#include "platform/mem/PlatMem.h"

namespace Tarvo {

void RSThrow(long result) {
  if (result != 0)
    throw CSystemError(result);
}

void RSThrowNull(const void* p) {
  if (p == nullptr)
    throw CSystemError(kMemFullErr);
}

void RSThrowMemNull(const void* p) {
  if (p == nullptr) {
    int16_t err = plat::MemError();
    throw CSystemError(err != 0 ? err : kMemFullErr);
  }
}

} // namespace Tarvo

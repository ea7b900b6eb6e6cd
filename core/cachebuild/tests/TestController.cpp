//===- core/cachebuild/tests/TestController.cpp ------------------===//
//
// A controller whose threads never start, so the tests run the queued
// builders themselves.
//
//===----------------------------------------------------------------------===//
#include "core/services/KelvraController.h"

namespace KelvraCore::test {

void InstallTestController() {
  if (!GetKelvraController())
    SetKelvraController(new KelvraController(1));
}

void RemoveTestController() {
  KelvraController* controller = GetKelvraController();
  SetKelvraController(nullptr);
  delete controller;
}

} // namespace KelvraCore::test

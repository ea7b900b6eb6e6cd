//===- core/operators/EjectOperatorTesting.cpp - Test seams ---------------===//
//
// The eject pause the tests set: compiled into the test-only library
// core_operators_testing, never into the programs.
//
//===----------------------------------------------------------------------===//
#include "core/operators/EjectOperatorTesting.h"

namespace KelvraCore {

void SetEjectPauseForTesting(void (*pause)(double)) { gEjectPause.store(pause); }

} // namespace KelvraCore

//===- core/operators/EjectOperatorTesting.h - The eject pause ------------===//
//
// How tests replace the pause between the attempts of
// core/operators/EjectOperator.h. Only the tests include it, besides the file
// that implements it.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_OPERATORS_EJECTOPERATORTESTING_H
#define CORE_OPERATORS_EJECTOPERATORTESTING_H

#include <atomic>

#include "core/operators/EjectOperator.h"

namespace KelvraCore {

/// The pause between an eject operator's attempts (null: the real wait).
void SetEjectPauseForTesting(void (*pause)(double seconds));

/// What the setters above change, which the implementation reads.
extern std::atomic<void (*)(double)> gEjectPause;

} // namespace KelvraCore

#endif

//===- platform/ctl/PlatCtlTesting.cpp - Test seams -----------------------===//
//
// The pointer steps the control tests set: compiled into the test-only
// library platform_testing, never into the programs.
//
//===----------------------------------------------------------------------===//
#include "platform/ctl/PlatCtlTesting.h"

#include <utility>

namespace plat {

void SetControlTrackStepForTesting(ControlTrackStep step) { gControlTrackStep = std::move(step); }

} // namespace plat

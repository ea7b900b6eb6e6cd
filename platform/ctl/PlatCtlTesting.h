//===- platform/ctl/PlatCtlTesting.h - Tracking without a mouse -----------===//
//
// How tests feed control tracking (platform/ctl/PlatCtl.h) its mouse steps.
// Only the tests include it, besides the file that implements it.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_CTL_PLATCTLTESTING_H
#define PLATFORM_CTL_PLATCTLTESTING_H

#include "platform/ctl/PlatCtl.h"

namespace plat {

/// Tests: read the mouse through step instead of the loop (null: the loop).
void SetControlTrackStepForTesting(ControlTrackStep step);

/// What the setter above changes, which the controls read.
extern ControlTrackStep gControlTrackStep;

} // namespace plat

#endif

//===- platform/ctl/PlatCtlInternal.h - Between the control modules --------===//
//
// What the control module asks of the list view kind, which keeps its own
// state beside the control.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_CTL_PLATCTLINTERNAL_H
#define PLATFORM_CTL_PLATCTLINTERNAL_H

#include "platform/ctl/PlatCtl.h"

namespace plat {

bool IsDataBrowser(ControlRef control);
/// The control goes: its list view state with it (the routines hear the
/// root container close first).
void ForgetDataBrowser(ControlRef control);

} // namespace plat

#endif

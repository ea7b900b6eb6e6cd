// PtComponentLoad.cpp - STAND-IN component start-up mark.
#include "fetchora/shell/standins/PtComponentLoad.h"

namespace {

// Keeps one flag that start sets and terminate clears; repeated starts are not counted, so one
// terminate undoes them.
bool gStarted = false;

} // namespace

void PtComponentLoad::InitializeComponents()
{
  gStarted = true;
}

void PtComponentLoad::TerminateComponents()
{
  gStarted = false;
}

bool PtComponentLoad::IsStarted()
{
  return gStarted;
}

//===- messaging/scripting/ExternalObjectTesting.cpp - Test seams ---------===//
//
// The bundle layout the tests set: compiled into the test-only library
// messaging_scripting_testing, never into the programs.
//
//===----------------------------------------------------------------------===//
#include "messaging/scripting/ExternalObjectTesting.h"

namespace NbObjects {

void SetExternalObjectLayoutForTesting(const plat::app::BundleLayout* layout) {
  gExternalObjectLayout = layout;
}

} // namespace NbObjects

//===- wendlin/carbon/MacOSResourceNameServiceTesting.cpp - Test seams ----===//
//
// The resources the tests set: compiled into the test-only library
// wendlin_carbon_testing, never into the programs.
//
//===----------------------------------------------------------------------===//
#include "wendlin/carbon/MacOSResourceNameServiceTesting.h"

namespace Wendlin {

void SetMacOSResourcesForTesting(const std::vector<Tarvo::CBuiltinResource>* resources) {
  gTestMacOSResources = resources;
}

} // namespace Wendlin

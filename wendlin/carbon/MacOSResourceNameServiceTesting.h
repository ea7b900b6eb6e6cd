//===- wendlin/carbon/MacOSResourceNameServiceTesting.h - Stand-in resources ===//
//
// How tests give the resource name service of
// wendlin/carbon/MacOSResourceNameService.h resources of their own. Only the
// tests include it, besides the file that implements it.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_CARBON_MACOSRESOURCENAMESERVICETESTING_H
#define WENDLIN_CARBON_MACOSRESOURCENAMESERVICETESTING_H

#include <vector>

#include "wendlin/carbon/MacOSResourceNameService.h"

namespace Wendlin {

/// The resource name service searches these resources instead of the
/// built-in ones (null goes back to them). Not owned.
void SetMacOSResourcesForTesting(const std::vector<Tarvo::CBuiltinResource>* resources);

/// What the setters above change, which the implementation reads.
extern const std::vector<Tarvo::CBuiltinResource>* gTestMacOSResources;

} // namespace Wendlin

#endif

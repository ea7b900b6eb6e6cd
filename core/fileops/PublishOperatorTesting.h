//===- core/fileops/PublishOperatorTesting.h - Stand-in publish sources ===//
//
// How tests and benchmarks give the publish operator of
// core/fileops/PublishOperator.h sources of their own. Only the tests
// include it, besides the file that implements it.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_OPERATORS_FILES_PUBLISHOPERATORTESTING_H
#define CORE_OPERATORS_FILES_PUBLISHOPERATORTESTING_H

#include <mutex>

#include "core/fileops/PublishOperator.h"

namespace KelvraCore {

/// Where every publish operator takes its pixels and metadata from, until
/// PublishOperator::ResetSources.
void SetPublishSourcesForTesting(const PublishOperator::Sources& sources);

/// What the setter above changes, which the operators read.
extern std::mutex gPublishSourcesLock;
extern PublishOperator::Sources gPublishSources;

} // namespace KelvraCore

#endif

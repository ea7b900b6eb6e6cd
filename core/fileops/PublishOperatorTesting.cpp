//===- core/fileops/PublishOperatorTesting.cpp - Test seams ---------------===//
//
// The sources the tests and benchmarks set: compiled into the test-only
// library core_fileops_testing, never into the programs.
//
//===----------------------------------------------------------------------===//
#include "core/fileops/PublishOperatorTesting.h"

#include <mutex>

namespace KelvraCore {

void SetPublishSourcesForTesting(const PublishOperator::Sources& sources) {
  std::lock_guard<std::mutex> hold(gPublishSourcesLock);
  gPublishSources = sources;
}

} // namespace KelvraCore

//===- application/webpanels/RequestManagerTesting.cpp - Test seams -------===//
//
// Starting the request manager again between tests: compiled into the
// test-only library application_webpanels_testing, never into the
// programs.
//
//===----------------------------------------------------------------------===//
#include "application/webpanels/RequestManagerTesting.h"

namespace KelvraUI {

void ResetRequestManagerForTesting() {
  RequestManagerState& state = GetRequestManagerState();
  std::lock_guard<std::mutex> hold(state.registryMutex);
  for (auto& [name, handler] : state.registry)
    StopRequestHandler(*handler);
  state.registry.clear();
  state.shuttingDown = false;
  state.quitList.clear();
}

} // namespace KelvraUI

//===- platform/zib/PlatZIBTesting.cpp - Test seams -----------------------===//
//
// The procedures the tests register by hand: compiled into the test-only
// library platform_zib_testing, never into the programs.
//
//===----------------------------------------------------------------------===//
#include "platform/zib/PlatZIBTesting.h"

namespace plat::zib {

void RegisterForTesting(const char* interfaceName, const char* method, const char* procedure,
                        ZIBProc proc) {
  HostRecord& h = TheHost();
  std::lock_guard hold(h.lock);
  if (proc)
    h.procedures[{interfaceName, method, procedure}] = proc;
  else
    h.procedures.erase({interfaceName, method, procedure});
}

} // namespace plat::zib

//===- tools/DemoServices.h - A demo's application services ----------------===//
//
// A demo's application object counts the core as started and never starts
// or stops it: the demo reads its folders through the node model alone.
//
//===----------------------------------------------------------------------===//
#ifndef TOOLS_DEMOSERVICES_H
#define TOOLS_DEMOSERVICES_H

#include "application/shell/ApplicationServices.h"
#include "application/shell/SystemServices.h"

namespace KelvraUI {

/// The services of a demo's application object.
inline ApplicationServices DemoServices() {
  static struct StartedCore final : SystemServices {
    bool StartCore() override { return true; }
    void StopCore() override {}
  } core;
  return ApplicationServices(nullptr, nullptr, nullptr, nullptr, &core);
}

} // namespace KelvraUI

#endif

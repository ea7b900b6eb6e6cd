//===- wendlin/element/FrameworkInfo.cpp - What the platform tells elements ===//

#include "wendlin/element/FrameworkInfo.h"

namespace Wendlin {

namespace {

const FrameworkInfo* gInstalled = nullptr;

} // namespace

void FrameworkInfo::getScreenBounds(NbCore::Rect& out) const {
  out = NbCore::Rect();
}

void FrameworkInfo::getDefaultSizeFor(const ElementBase&, int32_t& width, int32_t& height) const {
  width = 0;
  height = 0;
}

const FrameworkInfo& FrameworkInfo::get() {
  static const FrameworkInfo builtIn;
  return gInstalled ? *gInstalled : builtIn;
}

void FrameworkInfo::install(const FrameworkInfo* info) {
  gInstalled = info;
}

} // namespace Wendlin

//===- wendlin/carbon/WidgetCreators.cpp - The widget of each element class ===//
//
// STAND-IN: the platform widgets of list boxes and tree views (and so
// their rows) and the others not installed yet: until a class's widget is installed or
// listed in kKinds, its elements get no widget: they keep their values and
// show nothing, and a native view handed to them is refused with -33.
//
//===----------------------------------------------------------------------===//

#include "wendlin/carbon/WidgetCreators.h"

#include <cstring>

#include "wendlin/support/RuntimeError.h"

namespace Wendlin {

namespace {

UIWidget* NoWidgetYet(ElementBase*, void* native) {
  if (native) {
    throw RuntimeError(kErrNoObject);
  }
  return nullptr;
}

// Each platform widget adds its line here.
constexpr WidgetKind kKinds[] = {
    {"Window", &NoWidgetYet, nullptr},
};

const WidgetKind* gInstalled = nullptr;

} // namespace

void installWidgetKinds(const WidgetKind* kinds) {
  gInstalled = kinds;
}

WidgetKind widgetKindOf(const char* elementClass) {
  for (const WidgetKind* kind = gInstalled; kind && kind->elementClass; ++kind) {
    if (std::strcmp(kind->elementClass, elementClass) == 0) {
      return *kind;
    }
  }
  for (const WidgetKind& kind : kKinds) {
    if (std::strcmp(kind.elementClass, elementClass) == 0) {
      return kind;
    }
  }
  return {elementClass, &NoWidgetYet, nullptr};
}

} // namespace Wendlin

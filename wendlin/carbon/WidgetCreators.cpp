//===- wendlin/carbon/WidgetCreators.cpp - The widget of each element class ===//
//
// A class whose widget is neither installed (installWidgetKinds) nor listed
// in kKinds gets no widget: its elements keep their values and show
// nothing, and a native view handed to them is refused with -33.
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

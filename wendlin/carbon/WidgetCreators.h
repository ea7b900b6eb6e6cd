//===- wendlin/carbon/WidgetCreators.h - The widget of each element class -===//
//
// The one place where the platform's widget classes meet the element
// classes: for each element class the creator of its widget (called when an
// element of the class is initialised, with no native view, or with one for
// the classes that wrap existing views) and the wrapper that makes the
// widget around an existing native view (windows, panels and groups that
// the host hands to scripts). The platform factory registers a prototype
// for every class listed here with its creator.
//
//===----------------------------------------------------------------------===//
#pragma once

#include "wendlin/widgets/UIWidget.h"

namespace Wendlin {

struct WidgetKind {
  /// The element class: "Window", "Button" ...
  const char* elementClass;
  /// Makes the widget of a new element; native is a view for the classes
  /// that accept one.
  WidgetCreator create;
  /// Makes the widget around an existing view; null where the class wraps
  /// none.
  WidgetCreator wrap;
};

/// The kind of an element class: from the installed widgets when they list
/// it; otherwise its creator makes no widget, and wrap is null.
WidgetKind widgetKindOf(const char* elementClass);

/// The platform's widgets, ending with a null class (not owned; null takes
/// them away). The layer that builds the widgets lies above this one and
/// installs them before the platform Wendlin object starts.
void installWidgetKinds(const WidgetKind* kinds);

} // namespace Wendlin

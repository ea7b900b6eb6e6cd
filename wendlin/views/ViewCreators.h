//===- wendlin/views/ViewCreators.h - The widgets each element class gets -===//
//
// The creation functions of the native widgets, by element class, for the
// platform factory to register: each makes the widget of an element, and
// those that cannot wrap a host's view or window refuse one with -33.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_VIEWS_VIEWCREATORS_H
#define WENDLIN_VIEWS_VIEWCREATORS_H

#include "wendlin/widgets/UIWidget.h"

namespace Wendlin {

UIWidget* makeWindowWidget(ElementBase* element, void* native);
UIWidget* makeButtonWidget(ElementBase* element, void* native);
UIWidget* makeCheckboxWidget(ElementBase* element, void* native);
UIWidget* makeRadioButtonWidget(ElementBase* element, void* native);
UIWidget* makeScrollbarWidget(ElementBase* element, void* native);
UIWidget* makeProgressbarWidget(ElementBase* element, void* native);
/// Sliders of the plain style; others are refused with -33.
UIWidget* makeSliderWidget(ElementBase* element, void* native);
/// Panels, tabbed panels and their pages; tabs outside a tabbed panel and
/// documents (the workspace's) get none here.
UIWidget* makePanelWidget(ElementBase* element, void* native);
/// A panel around a host's view (-33 without one).
UIWidget* wrapPanelWidget(ElementBase* element, void* native);
UIWidget* makeStaticTextWidget(ElementBase* element, void* native);
UIWidget* makeGroupWidget(ElementBase* element, void* native);
/// Edit texts; a native view is a host's text view to wrap.
UIWidget* makeEditTextWidget(ElementBase* element, void* native);
UIWidget* makeDropDownListWidget(ElementBase* element, void* native);
/// Rows; none while their list has no widget (-33 when the list's widget
/// keeps no rows).
UIWidget* makeListItemWidget(ElementBase* element, void* native);
UIWidget* makeListBoxWidget(ElementBase* element, void* native);
UIWidget* makeTreeViewWidget(ElementBase* element, void* native);
/// Menus, commands and pop-up menus made for scripts.
UIWidget* makeMenuWidget(ElementBase* element, void* native);
/// A host's view wrapped as it is, else a view the script draws.
UIWidget* makeCustomWidget(ElementBase* element, void* native);
UIWidget* makeImageWidget(ElementBase* element, void* native);
UIWidget* makeIconButtonWidget(ElementBase* element, void* native);

/// What makes the widgets of "tab" and "document" elements inside a
/// workspace (null when it makes none); installed by the workspace
/// widgets, which lie above these.
using WorkspaceWidgetMaker = UIWidget* (*)(ElementBase* element);
void setWorkspaceWidgetMaker(WorkspaceWidgetMaker maker);

/// Installs these widgets for the platform Wendlin object (and the
/// wrappers of host windows and groups); call it before the object starts.
void installViewWidgets();

} // namespace Wendlin

#endif

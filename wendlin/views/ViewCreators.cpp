//===- wendlin/views/ViewCreators.cpp - The widgets each element class gets ===//
#include "wendlin/views/ViewCreators.h"

#include "wendlin/carbon/WidgetCreators.h"
#include "wendlin/element/ElementBase.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/views/ButtonWidgets.h"
#include "wendlin/views/CustomWidgets.h"
#include "wendlin/views/EditTextWidget.h"
#include "wendlin/views/ListBoxWidgets.h"
#include "wendlin/views/ListWidgets.h"
#include "wendlin/views/MenuWidgets.h"
#include "wendlin/views/PanelWidgets.h"
#include "wendlin/views/TabWidgets.h"
#include "wendlin/views/WindowWidget.h"

namespace Wendlin {

namespace {
void refuseNative(void* native) {
  if (native) {
    throw RuntimeError(kErrNoObject);
  }
}
} // namespace

UIWidget* makeWindowWidget(ElementBase* element, void* native) {
  return new MacOS_WindowWidget(element, static_cast<plat::WindowRef>(native));
}

UIWidget* makeButtonWidget(ElementBase* element, void* native) {
  refuseNative(native);
  return new MacOS_ButtonWidget(element);
}

UIWidget* makeCheckboxWidget(ElementBase* element, void* native) {
  refuseNative(native);
  return new MacOS_CheckboxWidget(element);
}

UIWidget* makeRadioButtonWidget(ElementBase* element, void* native) {
  refuseNative(native);
  return new MacOS_RadioButtonWidget(element);
}

UIWidget* makeScrollbarWidget(ElementBase* element, void* native) {
  refuseNative(native);
  return new MacOS_ScrollbarWidget(element);
}

UIWidget* makeProgressbarWidget(ElementBase* element, void* native) {
  refuseNative(native);
  return new MacOS_ProgressbarWidget(element);
}

UIWidget* makeSliderWidget(ElementBase* element, void* native) {
  refuseNative(native);
  return new MacOS_SliderWidget(element);
}

namespace {
WorkspaceWidgetMaker gWorkspaceWidgets = nullptr;
} // namespace

void setWorkspaceWidgetMaker(WorkspaceWidgetMaker maker) {
  gWorkspaceWidgets = maker;
}

UIWidget* makePanelWidget(ElementBase* element, void* native) {
  refuseNative(native);
  const NbCore::String type = element->typeName();
  if (type == NbCore::String("tabbedpanel")) {
    return new OS_TabbedPanelWidget(element);
  }
  if ((type == NbCore::String("tab") || type == NbCore::String("document")) && gWorkspaceWidgets) {
    // Inside a workspace (without the tab library: 512).
    if (UIWidget* widget = gWorkspaceWidgets(element)) {
      return widget;
    }
  }
  if (type == NbCore::String("tab")) {
    // A page of a tabbed panel.
    ElementBase* container = element->getContainer();
    if (container && dynamic_cast<OS_TabbedPanelWidget*>(container->widget())) {
      return new OS_TabWidget(element);
    }
    return nullptr;
  }
  if (type == NbCore::String("document")) {
    return nullptr;
  }
  return new MacOS_PanelWidget(element);
}

UIWidget* wrapPanelWidget(ElementBase* element, void* native) {
  return new MacOS_PanelWidget(element, static_cast<plat::ControlRef>(native));
}

UIWidget* makeStaticTextWidget(ElementBase* element, void* native) {
  refuseNative(native);
  return new MacOS_StaticTextWidget(element);
}

UIWidget* makeEditTextWidget(ElementBase* element, void* native) {
  if (native) {
    return new MacOS_EditTextWidget(element, static_cast<plat::ControlRef>(native));
  }
  return new MacOS_EditTextWidget(element);
}

UIWidget* makeDropDownListWidget(ElementBase* element, void* native) {
  refuseNative(native);
  return new MacOS_DropDownListWidget(element);
}

UIWidget* makeListItemWidget(ElementBase* element, void* native) {
  refuseNative(native);
  // Rows of a list that shows nothing show nothing either.
  ElementBase* list = element ? element->getContainer() : nullptr;
  if (!list || !list->getLiveWidget()) {
    return nullptr;
  }
  return new OS_ListItemWidget(element);
}

UIWidget* makeListBoxWidget(ElementBase* element, void* native) {
  refuseNative(native);
  return new OS_ListBoxWidget(element);
}

UIWidget* makeTreeViewWidget(ElementBase* element, void* native) {
  refuseNative(native);
  return new MacOS_TreeViewWidget(element);
}

UIWidget* makeMenuWidget(ElementBase* element, void* native) {
  refuseNative(native);
  return new MacOS_MenuWidget(element);
}

UIWidget* makeGroupWidget(ElementBase* element, void* native) {
  return new OS_GroupWidget(element, static_cast<plat::ControlRef>(native));
}

UIWidget* makeCustomWidget(ElementBase* element, void* native) {
  if (native) {
    return new OS_CustomWidget(element, static_cast<plat::ControlRef>(native));
  }
  return new OS_ScriptImplementedCustomWidget(element);
}

UIWidget* makeImageWidget(ElementBase* element, void* native) {
  refuseNative(native);
  return new OS_ImageWidget(element);
}

UIWidget* makeIconButtonWidget(ElementBase* element, void* native) {
  refuseNative(native);
  return new OS_IconButtonWidget(element);
}

namespace {
const WidgetKind kViewKinds[] = {
    {"Window", &makeWindowWidget, &makeWindowWidget},
    {"Button", &makeButtonWidget, nullptr},
    {"Checkbox", &makeCheckboxWidget, nullptr},
    {"RadioButton", &makeRadioButtonWidget, nullptr},
    {"Scrollbar", &makeScrollbarWidget, nullptr},
    {"Progressbar", &makeProgressbarWidget, nullptr},
    {"Slider", &makeSliderWidget, nullptr},
    {"Panel", &makePanelWidget, &wrapPanelWidget},
    {"StaticText", &makeStaticTextWidget, nullptr},
    {"EditText", &makeEditTextWidget, &makeEditTextWidget},
    {"Group", &makeGroupWidget, &makeGroupWidget},
    {"DropDownList", &makeDropDownListWidget, nullptr},
    {"ListItem", &makeListItemWidget, nullptr},
    {"ListBox", &makeListBoxWidget, nullptr},
    {"TreeView", &makeTreeViewWidget, nullptr},
    {"Menu", &makeMenuWidget, nullptr},
    {"MenuElement", &makeMenuWidget, nullptr},
    {"Custom", &makeCustomWidget, &makeCustomWidget},
    {"Image", &makeImageWidget, nullptr},
    {"IconButton", &makeIconButtonWidget, nullptr},
    {nullptr, nullptr, nullptr},
};
} // namespace

void installViewWidgets() {
  installWidgetKinds(kViewKinds);
}

} // namespace Wendlin

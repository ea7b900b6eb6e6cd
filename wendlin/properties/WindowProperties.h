//===- wendlin/properties/WindowProperties.h - The window members ---------===//
//
// WindowProperties serves the members of windows: the default and cancel
// elements (elements that are no containers), "maximized", "minimized" and
// "opacity" (0 to 1) through the native window, and the methods "center"
// (on the work area or another window, kept inside the screen), "close"
// (with a dialog's modal result), "findElement" (by name at any depth) and
// "update".
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_PROPERTIES_WINDOWPROPERTIES_H
#define WENDLIN_PROPERTIES_WINDOWPROPERTIES_H

#include "wendlin/properties/UIElementProperties.h"

namespace Wendlin {

class WindowProperties : public UIElementProperties {
public:
  WindowProperties();
  using UIElementProperties::call;
  using UIElementProperties::get;
  using UIElementProperties::put;
  int32_t put(NbCore::LiveObject* owner, uint32_t id, const NbCore::Variant& value, NbCore::Error* error) override;
  int32_t call(NbCore::LiveObject* owner, uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result,
               NbCore::Error* error) override;
  void initDefaults(NbCore::LiveObject* element) override;
  void fetchFromWidget(NbCore::LiveObject* element, uint32_t id, NbCore::Variant& out) override;
  bool applyToWidget(NbCore::LiveObject* element, uint32_t id, const NbCore::Variant& value) override;

protected:
  ~WindowProperties() override = default;
};

} // namespace Wendlin

#endif

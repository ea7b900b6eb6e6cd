//===- wendlin/properties/MenuElementProperties.h - Menu element members --===//
//
// MenuElementProperties serves every member of a menu element: "checked",
// "enabled", "text" and "shortcutKey" through the menu widget, the
// read-only "id", "location", "separatorAfter", "separatorBefore" and
// "type" that the menu element sets, and the methods "notify", "show" (pop-up
// menus only), "find" (the registered or native menu element of an id) and
// "remove" (the element and its entries leave the menus).
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_PROPERTIES_MENUELEMENTPROPERTIES_H
#define WENDLIN_PROPERTIES_MENUELEMENTPROPERTIES_H

#include "wendlin/properties/UIElementProperties.h"

namespace Wendlin {

/// Class id of menu elements (getAs).
constexpr uint32_t kMenuElementID = 0x4D20202E;

class MenuElementProperties : public UIElementProperties {
public:
  MenuElementProperties();
  using UIElementProperties::call;
  using UIElementProperties::get;
  using UIElementProperties::put;
  int32_t get(NbCore::LiveObject* owner, uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;
  int32_t put(NbCore::LiveObject* owner, uint32_t id, const NbCore::Variant& value, NbCore::Error* error) override;
  int32_t call(NbCore::LiveObject* owner, uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result,
               NbCore::Error* error) override;
  void initDefaults(NbCore::LiveObject* element) override;
  void fetchFromWidget(NbCore::LiveObject* element, uint32_t id, NbCore::Variant& out) override;
  /// A "shortcutKey" that does not parse throws 19.
  bool applyToWidget(NbCore::LiveObject* element, uint32_t id, const NbCore::Variant& value) override;

protected:
  ~MenuElementProperties() override = default;
};

} // namespace Wendlin

#endif

//===- wendlin/properties/ControlProperties.h - Focus, display and values -===//
//
// The property groups of the interactive state of controls:
// ControlProperties ("active", "shortcutKey", "notify"), DisplayProperties
// ("visible", "show", "hide", "graphics"), ValueProperties (the number
// "value" of sliders, scroll bars and progress bars kept within "minvalue"
// and "maxvalue") and BoolValueProperties (the boolean "value" of check
// boxes and radio buttons).
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_PROPERTIES_CONTROLPROPERTIES_H
#define WENDLIN_PROPERTIES_CONTROLPROPERTIES_H

#include "wendlin/properties/UIElementProperties.h"

namespace Wendlin {

class ControlProperties : public UIElementProperties {
public:
  ControlProperties();
  using UIElementProperties::call;
  using UIElementProperties::get;
  using UIElementProperties::put;
  /// "active" moves the window's active element; "shortcutKey" takes one
  /// mapped character (stored as its key name) or a key name, else 19.
  int32_t put(NbCore::LiveObject* owner, uint32_t id, const NbCore::Variant& value, NbCore::Error* error) override;
  /// "notify" (event name, arguments ...): fires the event of an enabled
  /// element.
  int32_t call(NbCore::LiveObject* owner, uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result,
               NbCore::Error* error) override;
  void initDefaults(NbCore::LiveObject* element) override;
  void fetchFromWidget(NbCore::LiveObject* element, uint32_t id, NbCore::Variant& out) override;
  bool applyToWidget(NbCore::LiveObject* element, uint32_t id, const NbCore::Variant& value) override;

protected:
  ~ControlProperties() override = default;
};

class DisplayProperties : public UIElementProperties {
public:
  DisplayProperties();
  using UIElementProperties::call;
  using UIElementProperties::get;
  using UIElementProperties::put;
  int32_t put(NbCore::LiveObject* owner, uint32_t id, const NbCore::Variant& value, NbCore::Error* error) override;
  /// "show" answers 0, "hide" undefined.
  int32_t call(NbCore::LiveObject* owner, uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result,
               NbCore::Error* error) override;
  void initDefaults(NbCore::LiveObject* element) override;
  void fetchFromWidget(NbCore::LiveObject* element, uint32_t id, NbCore::Variant& out) override;
  bool applyToWidget(NbCore::LiveObject* element, uint32_t id, const NbCore::Variant& value) override;

protected:
  ~DisplayProperties() override = default;
};

class ValueProperties : public UIElementProperties {
public:
  ValueProperties();
  using UIElementProperties::get;
  using UIElementProperties::put;
  /// Keeps minvalue <= value <= maxvalue, moving the others as needed.
  int32_t put(NbCore::LiveObject* owner, uint32_t id, const NbCore::Variant& value, NbCore::Error* error) override;
  void initDefaults(NbCore::LiveObject* element) override;
  void fetchFromWidget(NbCore::LiveObject* element, uint32_t id, NbCore::Variant& out) override;
  bool applyToWidget(NbCore::LiveObject* element, uint32_t id, const NbCore::Variant& value) override;

protected:
  ~ValueProperties() override = default;
};

class BoolValueProperties : public UIElementProperties {
public:
  BoolValueProperties();
  using UIElementProperties::get;
  using UIElementProperties::put;
  int32_t put(NbCore::LiveObject* owner, uint32_t id, const NbCore::Variant& value, NbCore::Error* error) override;
  void initDefaults(NbCore::LiveObject* element) override;
  void fetchFromWidget(NbCore::LiveObject* element, uint32_t id, NbCore::Variant& out) override;
  bool applyToWidget(NbCore::LiveObject* element, uint32_t id, const NbCore::Variant& value) override;

protected:
  ~BoolValueProperties() override = default;
};

} // namespace Wendlin

#endif

//===- wendlin/properties/WindowGlobalProperties.h - The class "Window" ---===//
//
// WindowGlobalProperties serves the members of the script class "Window"
// itself, which only the root window carries: "alert", "confirm" and
// "prompt" through the factory's dialogs, "find" among the listed windows
// (then the host application's finder), "getResourceText" and the
// read-only "compatibility", "frameworkName", "version" and "coreVersion"
// of the Wendlin object.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_PROPERTIES_WINDOWGLOBALPROPERTIES_H
#define WENDLIN_PROPERTIES_WINDOWGLOBALPROPERTIES_H

#include "wendlin/properties/UIElementProperties.h"

namespace Wendlin {

class WindowGlobalProperties : public UIElementProperties {
public:
  WindowGlobalProperties();
  using UIElementProperties::call;
  using UIElementProperties::get;
  using UIElementProperties::put;
  /// The Wendlin object's member of the same id; 2 for others.
  int32_t get(NbCore::LiveObject* owner, uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;
  /// 2: every member is read-only.
  int32_t put(NbCore::LiveObject* owner, uint32_t id, const NbCore::Variant& value, NbCore::Error* error) override;
  int32_t call(NbCore::LiveObject* owner, uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result,
               NbCore::Error* error) override;

protected:
  ~WindowGlobalProperties() override = default;

private:
  /// find(name) or find(type, title): a listed window, else the host's.
  int32_t find(NbCore::LiveObject* root, const NbCore::Array& arguments, NbCore::Variant& result);
};

} // namespace Wendlin

#endif

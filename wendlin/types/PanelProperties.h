//===- wendlin/properties/PanelProperties.h - Tabbed panels and tabs ------===//
//
// TabbedPanelProperties gives a tabbed panel its "selection" (one of its
// enabled panels or tabs, by element or index), "find" (a child by text)
// and the fixed "alignChildren" (fill, fill) and "orientation" (stack).
// TabCommonProperties gives a tab "active", the fixed "alignment" (fill,
// fill), "show" and "close". Inside a workspace's window a tab also has
// WorkspaceTabProperties ("menu", a menu element or null, and "minimized")
// and a document WorkspaceDocumentProperties ("extendedTitle", "modified",
// the "proxy" file, the read-only "statusbar" and a "visible" that always
// stores true). Each panel of those types has its own instance; the
// classes share one member table each.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_PROPERTIES_PANELPROPERTIES_H
#define WENDLIN_PROPERTIES_PANELPROPERTIES_H

#include "wendlin/properties/UIElementProperties.h"

namespace Wendlin {

class TabbedPanelProperties : public UIElementProperties {
public:
  TabbedPanelProperties();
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
  ~TabbedPanelProperties() override = default;
};

class TabCommonProperties : public UIElementProperties {
public:
  TabCommonProperties();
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
  ~TabCommonProperties() override = default;
};

class WorkspaceTabProperties : public UIElementProperties {
public:
  WorkspaceTabProperties();
  using UIElementProperties::get;
  using UIElementProperties::put;
  int32_t put(NbCore::LiveObject* owner, uint32_t id, const NbCore::Variant& value, NbCore::Error* error) override;
  void initDefaults(NbCore::LiveObject* element) override;
  void fetchFromWidget(NbCore::LiveObject* element, uint32_t id, NbCore::Variant& out) override;
  bool applyToWidget(NbCore::LiveObject* element, uint32_t id, const NbCore::Variant& value) override;

protected:
  ~WorkspaceTabProperties() override = default;
};

class WorkspaceDocumentProperties : public UIElementProperties {
public:
  WorkspaceDocumentProperties();
  using UIElementProperties::get;
  using UIElementProperties::put;
  int32_t put(NbCore::LiveObject* owner, uint32_t id, const NbCore::Variant& value, NbCore::Error* error) override;
  void initDefaults(NbCore::LiveObject* element) override;
  void fetchFromWidget(NbCore::LiveObject* element, uint32_t id, NbCore::Variant& out) override;
  bool applyToWidget(NbCore::LiveObject* element, uint32_t id, const NbCore::Variant& value) override;

protected:
  ~WorkspaceDocumentProperties() override = default;
};

/// The members the two workspace groups serve.
bool IsWorkspaceTabMember(uint32_t id);
bool IsWorkspaceDocumentMember(uint32_t id);

} // namespace Wendlin

#endif

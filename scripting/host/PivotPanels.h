//===- scripting/host/PivotPanels.h - The inspector's script panels ------===//
//
// The script classes "PivotPanel" and "InspectorPanel" (the same class
// under another name): each wraps one inspector panel model, a titled
// stack of panelettes that the panel registry keeps once a script
// registers it through the app object. A panel's script hook
// "hidePanelForThumbnail" (a function, or an object with "execute") hides
// it for the thumbnails it answers true for; a failing hook is reported
// and the panel is shown.
//
// The app object's panel lists make new objects around the registered
// models; they act on the same model. Registering keeps the registering
// object alive until its panel is unregistered, so its hook lives as long
// as the registry lists the panel; an object that merely shares a model
// never changes the registry when it goes, and the hook of an object that
// has gone is never called.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_HOST_PIVOTPANELS_H
#define SCRIPTING_HOST_PIVOTPANELS_H

#include <cstdint>

#include "application/panels/PanelRegistry.h"
#include "scripting/host/ScriptClass.h"

namespace KelvraScripting {

class PivotPanel : public ScriptClass {
public:
  PivotPanel();
  explicit PivotPanel(const KelvraUI::PanelModelRef& model);
  ~PivotPanel() override;

  /// Null in the factory and in a clone before initialize.
  const KelvraUI::PanelModelRef& GetModel() const { return fModel; }

  int32_t clone(NbCore::LiveObject*& out) override { return CloneAs<PivotPanel>(out); }
  /// title[, displayTitle[, visible[, wide[, sortPosition]]]].
  int32_t initialize(const NbCore::Array& arguments, NbCore::Error* error) override;

  /// The registry's hide test: runs the hook of the panel object data on a
  /// Thumbnail of node; true hides the panel.
  static bool HidePanelForThumbnail(const KelvraUI::InspectorNodeRef& node, void* data);

protected:
  PivotPanel(const char* className, const KelvraUI::PanelModelRef& model);

  int32_t GetMember(uint32_t id, NbCore::Variant& result) override;
  int32_t PutMember(uint32_t id, const NbCore::Variant& value) override;
  int32_t CallMember(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result) override;

private:
  KelvraUI::PanelModelRef fModel;
};

class InspectorPanel : public PivotPanel {
public:
  InspectorPanel();
  explicit InspectorPanel(const KelvraUI::PanelModelRef& model);
  int32_t clone(NbCore::LiveObject*& out) override { return CloneAs<InspectorPanel>(out); }
};

/// A new array of panel objects (InspectorPanel, or PivotPanel when
/// pivot), one per registered panel in registry order.
NbCore::Variant RegisteredPanelsToArray(bool pivot);
/// app.registerInspectorPanel and registerPivotPanel: false unless value
/// is a panel object whose title the registry does not hold yet; then the
/// registry adds its model and keeps the object; whether it holds it now.
bool RegisterPanelObject(const NbCore::Variant& value);
/// The removals: false unless value is a panel object whose title the
/// registry holds; then that panel goes; whether it is gone.
bool UnregisterPanelObject(const NbCore::Variant& value);

} // namespace KelvraScripting

#endif

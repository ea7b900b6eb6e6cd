//===- wendlin/properties/GeometryProperties.h - Places and sizes ---------===//
//
// GeometryProperties gives an element its place and size as script value
// objects: "bounds" (also "placement"), "location", "size", "minimumSize",
// "maximumSize", "preferredSize" and the read-only "windowBounds". Location
// and size are the stored members; bounds are built from them on each read.
// A size stays between the minimum and maximum sizes, a preferred size of -1
// in one direction is computed on the next read, and every value object
// handed out writes a change the script makes to it back into its member.
//
// WindowGeometryProperties adds a window's outer frame: "frameBounds",
// "frameLocation" and "frameSize", read through the native window.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_PROPERTIES_GEOMETRYPROPERTIES_H
#define WENDLIN_PROPERTIES_GEOMETRYPROPERTIES_H

#include "wendlin/properties/UIElementProperties.h"

namespace Wendlin {

class GeometryProperties : public UIElementProperties {
public:
  GeometryProperties();
  using UIElementProperties::get;
  using UIElementProperties::put;
  int32_t get(NbCore::LiveObject* owner, uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;
  int32_t put(NbCore::LiveObject* owner, uint32_t id, const NbCore::Variant& value, NbCore::Error* error) override;
  void fetchFromWidget(NbCore::LiveObject* element, uint32_t id, NbCore::Variant& out) override;
  bool applyToWidget(NbCore::LiveObject* element, uint32_t id, const NbCore::Variant& value) override;
  /// Gives made an object id one above the one id holds now.
  virtual void renewObjectId(NbCore::LiveObject* element, uint32_t id, NbCore::LiveObject* made);

protected:
  GeometryProperties(const char* name, SharedPropertyManager& shared);
  /// A Bounds read as id from the generic location and size members; 2
  /// while either is unknown.
  int32_t getBoundsFrom(NbCore::LiveObject* owner, uint32_t locationID, uint32_t sizeID, uint32_t id,
                        NbCore::Variant& result, NbCore::Error* error);
  ~GeometryProperties() override = default;
};

class WindowGeometryProperties : public GeometryProperties {
public:
  WindowGeometryProperties();
  using GeometryProperties::get;
  using GeometryProperties::put;
  int32_t get(NbCore::LiveObject* owner, uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;
  int32_t put(NbCore::LiveObject* owner, uint32_t id, const NbCore::Variant& value, NbCore::Error* error) override;
  void fetchFromWidget(NbCore::LiveObject* element, uint32_t id, NbCore::Variant& out) override;
  bool applyToWidget(NbCore::LiveObject* element, uint32_t id, const NbCore::Variant& value) override;

protected:
  ~WindowGeometryProperties() override = default;
};

} // namespace Wendlin

#endif

//===- wendlin/properties/GeometryProperties.cpp - Places and sizes -------===//

#include "wendlin/properties/GeometryProperties.h"

#include "wendlin/element/ElementBase.h"
#include "wendlin/element/ElementMemberIDs.h"
#include "wendlin/geometry/GeometryValues.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/support/ValueRoutines.h"
#include "wendlin/widgets/UIWidget.h"

namespace Wendlin {

using NbCore::Error;
using NbCore::LiveObject;
using NbCore::MemberID;
using NbCore::Variant;

using MemberIDs::kBounds;
using MemberIDs::kFrameBounds;
using MemberIDs::kFrameLocation;
using MemberIDs::kFrameSize;
using MemberIDs::kLocation;
using MemberIDs::kPreferredSize;
using MemberIDs::kSize;
using MemberIDs::kWindowBounds;

namespace {

constexpr uint32_t kMaximumSize = MemberID("mxsz");
constexpr uint32_t kMinimumSize = MemberID("mnsz");

const NbCore::LivePropertyInfo kGeometryRows[] = {{"bounds", kBounds, kMemberReadWrite, "Bounds"},
                                                  {"location", kLocation, kMemberReadWrite, "Point"},
                                                  {"maximumSize", kMaximumSize, kMemberReadWrite, "Dimension"},
                                                  {"minimumSize", kMinimumSize, kMemberReadWrite, "Dimension"},
                                                  {"placement", kBounds, kMemberSecondName, nullptr},
                                                  {"preferredSize", kPreferredSize, kMemberReadWrite, "Dimension"},
                                                  {"size", kSize, kMemberReadWrite, "Dimension"},
                                                  {"windowBounds", kWindowBounds, kMemberReadOnly, "Bounds"},
                                                  {nullptr, 0, 0, nullptr}};
const NbCore::LivePropertyInfo kWindowGeometryRows[] = {
    {"bounds", kBounds, kMemberReadWrite, "Bounds"},
    {"frameBounds", kFrameBounds, kMemberReadOnly, "Bounds"},
    {"frameLocation", kFrameLocation, kMemberReadWrite, "Point"},
    {"frameSize", kFrameSize, kMemberReadOnly, "Dimension"},
    {"location", kLocation, kMemberReadWrite, "Point"},
    {"maximumSize", kMaximumSize, kMemberReadWrite, "Dimension"},
    {"minimumSize", kMinimumSize, kMemberReadWrite, "Dimension"},
    {"placement", kBounds, kMemberSecondName, nullptr},
    {"preferredSize", kPreferredSize, kMemberReadWrite, "Dimension"},
    {"size", kSize, kMemberReadWrite, "Dimension"},
    {"windowBounds", kWindowBounds, kMemberReadOnly, "Bounds"},
    {nullptr, 0, 0, nullptr}};
SharedPropertyManager gGeometryShared{kGeometryRows};
SharedPropertyManager gWindowGeometryShared{kWindowGeometryRows};



/// Takes over the reference of made.
Variant Hold(LiveObject* made) {
  Variant v;
  v.setLiveObject(made);
  made->release();
  return v;
}

void Autostore(const Variant& result, LiveObject* element, uint32_t id) {
  if (LiveObject* value = result.getLiveObject()) {
    value->setAutostore(element, id);
  }
}

Variant Read(ElementBase& element, uint32_t id) {
  Variant v;
  element.get(id, v, nullptr);
  return v;
}

/// The size value within the element's minimum and maximum sizes.
void Limit(ElementBase& element, Dimension& size) {
  const Variant minimum = Read(element, kMinimumSize);
  if (!minimum.isUndefined()) {
    size.raiseTo(minimum);
  }
  const Variant maximum = Read(element, kMaximumSize);
  if (!maximum.isUndefined()) {
    size.limitTo(maximum);
  }
}

/// A Bounds from a location and a size value, bound to id of element; 2
/// when either is missing.
int32_t BoundsFrom(LiveObject* owner, const Variant& location, const Variant& size, uint32_t id, Variant& result) {
  const auto* point = location.getLiveObject() ? static_cast<const Point*>(location.getLiveObject()->getAs(kPointID))
                                               : nullptr;
  const auto* dimension =
      size.getLiveObject() ? static_cast<const Dimension*>(size.getLiveObject()->getAs(kDimensionID)) : nullptr;
  if (!point || !dimension) {
    return kErrNotAvailable;
  }
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  point->getXY(x, y);
  dimension->getWidthHeight(width, height);
  result = Hold(new Bounds(double(x), double(y), double(x) + width, double(y) + height));
  Autostore(result, owner, id);
  return 0;
}

} // namespace

GeometryProperties::GeometryProperties() : GeometryProperties("GeometryProperties", gGeometryShared) {}

GeometryProperties::GeometryProperties(const char* name, SharedPropertyManager& shared)
    : UIElementProperties(name, shared) {}

int32_t GeometryProperties::getBoundsFrom(LiveObject* owner, uint32_t locationID, uint32_t sizeID, uint32_t id,
                                          Variant& result, Error* error) {
  Variant location;
  Variant size;
  UIElementProperties::get(owner, locationID, location, nullptr);
  if (!location.isUndefined()) {
    UIElementProperties::get(owner, sizeID, size, nullptr);
  }
  result.doErase();
  return owner->setError(BoundsFrom(owner, location, size, id, result), id, error, false);
}

void GeometryProperties::renewObjectId(LiveObject* owner, uint32_t id, LiveObject* made) {
  ElementBase* element = elementOf(owner);
  if (!element || !made) {
    return;
  }
  // The value read may be a new object that only the holder keeps.
  const Variant current = Read(*element, id);
  if (LiveObject* old = current.getLiveObject()) {
    made->setObjectID(old->getObjectID() + 1);
  }
}

int32_t GeometryProperties::get(LiveObject* owner, uint32_t id, Variant& result, Error* error) {
  ElementBase* element = elementOf(owner);
  if (!element) {
    return noElement(owner, id, error);
  }
  switch (id) {
  case kBounds: return getBoundsFrom(owner, kLocation, kSize, kBounds, result, error);
  case kLocation:
  case kSize: {
    const int32_t code = UIElementProperties::get(owner, id, result, error);
    Autostore(result, owner, id);
    return code;
  }
  case kMinimumSize: {
    const int32_t code = UIElementProperties::get(owner, id, result, error);
    if (code == kErrNotAvailable || (code == 0 && result.isUndefined())) {
      uint32_t width = 0;
      uint32_t height = 0;
      if (UIWidget* widget = element->getLiveWidget()) {
        widget->getMinimumSize(width, height);
      }
      result = Hold(new Dimension(double(width), double(height)));
    } else if (code != 0) {
      return code;
    }
    Autostore(result, owner, id);
    return owner->setError(0, id, error, false);
  }
  case kMaximumSize: {
    int32_t code = UIElementProperties::get(owner, id, result, error);
    if (code == kErrNotAvailable || (code == 0 && result.isUndefined())) {
      if (UIWidget* widget = element->getLiveWidget()) {
        uint32_t width = 0;
        uint32_t height = 0;
        widget->getMaximumSize(width, height);
        result = Hold(new Dimension(double(width), double(height)));
        code = 0;
      }
    }
    if (code != 0) {
      return code;
    }
    Autostore(result, owner, id);
    return owner->setError(0, id, error, false);
  }
  case kPreferredSize: {
    const int32_t code = UIElementProperties::get(owner, id, result, error);
    int32_t w = -1;
    int32_t h = -1;
    const auto* stored =
        result.getLiveObject() ? static_cast<const Dimension*>(result.getLiveObject()->getAs(kDimensionID)) : nullptr;
    if (code != kErrNotAvailable && stored) {
      if (stored->hasWidth() && stored->hasHeight()) {
        if (code == 0) {
          Autostore(result, owner, id);
        }
        return code;
      }
      stored->getWidthHeight(w, h);
    }
    int32_t pw = 0;
    int32_t ph = 0;
    element->getPreferredSize(pw, ph);
    result = Hold(new Dimension(w == -1 ? pw : w, h == -1 ? ph : h));
    element->setPropertyValue(kPreferredSize, result, false, nullptr);
    Autostore(result, owner, id);
    return owner->setError(0, id, error, false);
  }
  default: return UIElementProperties::get(owner, id, result, error);
  }
}

int32_t GeometryProperties::put(LiveObject* owner, uint32_t id, const Variant& value, Error* error) {
  ElementBase* element = elementOf(owner);
  if (!element) {
    return noElement(owner, id, error);
  }
  return guardDispatch(*owner, id, error, [&]() -> int32_t {
    switch (id) {
    case kBounds: {
      NbCore::Rect r;
      const Variant bounds = Hold(new Bounds(value));
      static_cast<Bounds*>(bounds.getLiveObject())->toRect(r);
      if (const int32_t code = UIElementProperties::put(owner, kLocation, Hold(new Point(r.left, r.top)), error)) {
        return code;
      }
      auto* size = new Dimension(r.right - r.left, r.bottom - r.top);
      const Variant held = Hold(size);
      Limit(*element, *size);
      return UIElementProperties::put(owner, kSize, held, error);
    }
    case kLocation: {
      auto* point = new Point(value);
      const Variant held = Hold(point);
      renewObjectId(owner, id, point);
      return UIElementProperties::put(owner, id, held, error);
    }
    case kSize: {
      auto* size = new Dimension(value);
      const Variant held = Hold(size);
      Limit(*element, *size);
      renewObjectId(owner, id, size);
      return UIElementProperties::put(owner, id, held, error);
    }
    case kMinimumSize:
    case kMaximumSize: {
      const bool minimum = id == kMinimumSize;
      auto* limit = new Dimension(value);
      const Variant held = Hold(limit);
      const Variant other = Read(*element, minimum ? kMaximumSize : kMinimumSize);
      if (!other.isUndefined()) {
        minimum ? limit->limitTo(other) : limit->raiseTo(other);
      }
      renewObjectId(owner, id, limit);
      Variant stored;
      element->getPropertyValue(kSize, stored);
      if (!stored.isUndefined()) {
        auto* size = new Dimension(stored);
        const Variant sized = Hold(size);
        if (minimum ? size->raiseTo(*limit) : size->limitTo(*limit)) {
          if (const int32_t code = UIElementProperties::put(owner, kSize, sized, error)) {
            return code;
          }
        }
      }
      return UIElementProperties::put(owner, id, held, error);
    }
    case kPreferredSize: {
      Variant next;
      if (element->hasPropertyValue(kPreferredSize)) {
        const Variant current = Read(*element, kPreferredSize);
        LiveObject* same = current.getLiveObject();
        if (same && same == value.getLiveObject()) {
          auto* copy = new Dimension(*static_cast<Dimension*>(same->getAs(kDimensionID)));
          copy->setObjectID(same->getObjectID() + 1);
          next = Hold(copy);
        }
      }
      if (next.isUndefined()) {
        next = Hold(new Dimension(value));
      }
      return UIElementProperties::put(owner, id, next, error);
    }
    default: return kErrNotAvailable;
    }
  });
}

void GeometryProperties::fetchFromWidget(LiveObject* owner, uint32_t id, Variant& out) {
  UIWidget* widget = nativeWidgetOf(owner);
  if (!widget) {
    return;
  }
  if (id == kLocation) {
    int32_t x = 0;
    int32_t y = 0;
    widget->getLocation(x, y);
    toScriptPoint(x, y);
    out = Hold(new Point(x, y));
  } else if (id == kSize) {
    uint32_t width = 0;
    uint32_t height = 0;
    widget->getSize(width, height);
    toScriptSize(width, height);
    out = Hold(new Dimension(double(width), double(height)));
  }
}

bool GeometryProperties::applyToWidget(LiveObject* owner, uint32_t id, const Variant& value) {
  UIWidget* widget = nativeWidgetOf(owner);
  if (!widget) {
    return false;
  }
  LiveObject* object = value.getLiveObject();
  if (id == kLocation && object && object->getAs(kPointID)) {
    int32_t x = 0;
    int32_t y = 0;
    static_cast<const Point*>(object->getAs(kPointID))->getXY(x, y);
    toNativePoint(x, y);
    widget->setLocation(x, y);
  } else if (id == kSize && object && object->getAs(kDimensionID)) {
    int32_t width = 0;
    int32_t height = 0;
    static_cast<const Dimension*>(object->getAs(kDimensionID))->getWidthHeight(width, height);
    uint32_t w = clampToUnsigned(width);
    uint32_t h = clampToUnsigned(height);
    toNativeSize(w, h);
    widget->setSize(w, h);
  }
  return true;
}

// Windows --------------------------------------------------------------------------------

WindowGeometryProperties::WindowGeometryProperties()
    : GeometryProperties("WindowGeometryProperties", gWindowGeometryShared) {}

int32_t WindowGeometryProperties::get(LiveObject* owner, uint32_t id, Variant& result, Error* error) {
  if (!elementOf(owner)) {
    return noElement(owner, id, error);
  }
  switch (id) {
  case kFrameBounds: return getBoundsFrom(owner, kFrameLocation, kFrameSize, kFrameBounds, result, error);
  case kFrameLocation:
  case kFrameSize: {
    const int32_t code = UIElementProperties::get(owner, id, result, error);
    Autostore(result, owner, id);
    return code;
  }
  default: return GeometryProperties::get(owner, id, result, error);
  }
}

int32_t WindowGeometryProperties::put(LiveObject* owner, uint32_t id, const Variant& value, Error* error) {
  if (!elementOf(owner)) {
    return noElement(owner, id, error);
  }
  switch (id) {
  case kFrameLocation:
    return guardDispatch(*owner, id, error, [&] {
      auto* point = new Point(value);
      const Variant held = Hold(point);
      renewObjectId(owner, id, point);
      return UIElementProperties::put(owner, id, held, error);
    });
  case kFrameBounds:
  case kFrameSize: return owner->setError(kErrNotAvailable, id, error, false);
  default: return GeometryProperties::put(owner, id, value, error);
  }
}

void WindowGeometryProperties::fetchFromWidget(LiveObject* owner, uint32_t id, Variant& out) {
  ElementBase* element = elementOf(owner);
  if (id != kFrameLocation && id != kFrameSize) {
    GeometryProperties::fetchFromWidget(owner, id, out);
    return;
  }
  UIWidgetWindowInterface* window = element ? nativeWindowOf(*element) : nullptr;
  if (!window) {
    return;
  }
  if (id == kFrameLocation) {
    int32_t x = 0;
    int32_t y = 0;
    window->getFrameLocation(x, y);
    toScriptPoint(x, y);
    out = Hold(new Point(x, y));
    return;
  }
  NbCore::Rect frame;
  window->getFrameBounds(frame);
  uint32_t width = clampToUnsigned(frame.right - frame.left);
  uint32_t height = clampToUnsigned(frame.bottom - frame.top);
  toScriptSize(width, height);
  out = Hold(new Dimension(double(width), double(height)));
}

bool WindowGeometryProperties::applyToWidget(LiveObject* owner, uint32_t id, const Variant& value) {
  if (id != kFrameLocation) {
    return GeometryProperties::applyToWidget(owner, id, value);
  }
  ElementBase* element = elementOf(owner);
  if (!element || !element->getLiveWidget()) {
    return false;
  }
  LiveObject* object = value.getLiveObject();
  UIWidgetWindowInterface* window = nativeWindowOf(*element);
  if (window && object && object->getAs(kPointID)) {
    int32_t x = 0;
    int32_t y = 0;
    static_cast<const Point*>(object->getAs(kPointID))->getXY(x, y);
    toNativePoint(x, y);
    window->setFrameLocation(x, y);
  }
  return true;
}

} // namespace Wendlin

//===- wendlin/properties/WindowProperties.cpp - The window members -------===//

#include "wendlin/properties/WindowProperties.h"

#include <algorithm>

#include "wendlin/element/ElementBase.h"
#include "wendlin/element/ElementMemberIDs.h"
#include "wendlin/element/FrameworkInfo.h"
#include "wendlin/element/WindowElementBase.h"
#include "wendlin/geometry/GeometryValues.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/support/ValueRoutines.h"
#include "wendlin/widgets/UIWidget.h"

namespace Wendlin {

using NbCore::Array;
using NbCore::Error;
using NbCore::LiveObject;
using NbCore::MemberID;
using NbCore::Rect;
using NbCore::String;
using NbCore::Variant;

using MemberIDs::kClose;
using MemberIDs::kFrameBounds;
using MemberIDs::kFrameLocation;
using MemberIDs::kFrameSize;
using MemberIDs::kName;
using MemberIDs::kSize;

namespace {

constexpr uint32_t kCancelElement = MemberID("cncl");
constexpr uint32_t kCenter = MemberID("cntr");
constexpr uint32_t kDefaultElement = MemberID("dflt");
constexpr uint32_t kFindElement = MemberID("fdel");
constexpr uint32_t kMaximized = MemberID("mxmz");
constexpr uint32_t kMinimized = MemberID("mnmz");
constexpr uint32_t kOpacity = MemberID("opcy");
constexpr uint32_t kUpdate = MemberID("updt");

const NbCore::LivePropertyInfo kWindowRows[] = {{"cancelElement", kCancelElement, kMemberReadWrite, "object"},
                                                {"center", kCenter, kMemberMethod, "undefined,window:object"},
                                                {"close", kClose, kMemberMethod, "undefined,return:any"},
                                                {"defaultElement", kDefaultElement, kMemberReadWrite, "object"},
                                                {"findElement", kFindElement, kMemberMethod, "object,name:string"},
                                                {"maximized", kMaximized, kMemberReadWrite, "boolean;;;false"},
                                                {"minimized", kMinimized, kMemberReadWrite, "boolean;;;false"},
                                                {"opacity", kOpacity, kMemberReadWrite, "number;0;1;1"},
                                                {"update", kUpdate, kMemberMethod, "undefined"},
                                                {nullptr, 0, 0, nullptr}};
SharedPropertyManager gWindowShared{kWindowRows};

WindowElementBase* WindowOf(LiveObject* owner) {
  return owner ? static_cast<WindowElementBase*>(owner->getAs(kWindowElementID)) : nullptr;
}

ElementBase* ElementOfValue(const Variant& value) {
  LiveObject* object = value.getLiveObject();
  return object ? static_cast<ElementBase*>(object->getAs(kElementID)) : nullptr;
}

/// x of a centred frame within area, kept inside the screen.
int32_t Centred(double areaStart, double areaEnd, int32_t size, double screenEnd) {
  int32_t at = static_cast<int32_t>(areaStart + (areaEnd - areaStart) * 0.5) - size / 2;
  if (screenEnd < static_cast<double>(at) + size) {
    at = static_cast<int32_t>(screenEnd) - size;
  }
  return at;
}

} // namespace

WindowProperties::WindowProperties() : UIElementProperties("WindowProperties", gWindowShared) {}

void WindowProperties::initDefaults(LiveObject*) {
  setDefault(kMaximized, Variant(false));
  setDefault(kMinimized, Variant(false));
  setDefault(kOpacity, Variant(1.0));
}

int32_t WindowProperties::put(LiveObject* owner, uint32_t id, const Variant& value, Error* error) {
  if (!elementOf(owner)) {
    return noElement(owner, id, error);
  }
  return guardDispatch(*owner, id, error, [&]() -> int32_t {
    switch (id) {
    case kDefaultElement:
    case kCancelElement: {
      if (!value.isNull()) {
        if (!value.getLiveObject()) {
          return kErrNotAnObject;
        }
        ElementBase* element = ElementOfValue(value);
        if (!element || element->getAs(kContainerID)) {
          return kErrBadValue;
        }
      }
      return UIElementProperties::put(owner, id, value, error);
    }
    case kMaximized:
    case kMinimized: return UIElementProperties::put(owner, id, Variant(value.getBool()), error);
    case kOpacity: return UIElementProperties::put(owner, id, Variant(toNumberInRange(value, 0, 1)), error);
    default: return kErrNotAvailable;
    }
  });
}

int32_t WindowProperties::call(LiveObject* owner, uint32_t id, const Array& arguments, Variant& result,
                               Error* error) {
  result.doErase();
  WindowElementBase* window = WindowOf(owner);
  if (!window || (id != kCenter && id != kClose && id != kFindElement && id != kUpdate)) {
    return owner ? owner->setError(kErrUnknownMethod, id, error, false) : kErrUnknownMethod;
  }
  return guardDispatch(*owner, id, error, [&]() -> int32_t {
    switch (id) {
    case kCenter: {
      Variant size;
      window->get(kSize, size, nullptr);
      if (size.isUndefined()) {
        window->requestCenter(arguments[0]);
        return 0;
      }
      const FrameworkInfo& info = FrameworkInfo::get();
      Rect screen;
      info.getScreenBounds(screen);
      toScriptRectF(screen.left, screen.top, screen.right, screen.bottom);
      Rect area;
      bool fromWindow = false;
      if (ElementBase* other = ElementOfValue(arguments[0]); other && other->getAs(kWindowElementID)) {
        Variant frame;
        if (other->get(kFrameBounds, frame, nullptr) == 0 && frame.getLiveObject() &&
            frame.getLiveObject()->getAs(kBoundsID)) {
          static_cast<const Bounds*>(frame.getLiveObject()->getAs(kBoundsID))->toRect(area);
          fromWindow = true;
        }
      }
      if (!fromWindow) {
        info.getWorkArea(area);
        toScriptRectF(area.left, area.top, area.right, area.bottom);
      }
      window->rereadProperty(kFrameSize);
      Variant frameSize;
      window->get(kFrameSize, frameSize, nullptr);
      const auto* dimension = frameSize.getLiveObject()
                                  ? static_cast<const Dimension*>(frameSize.getLiveObject()->getAs(kDimensionID))
                                  : nullptr;
      if (!dimension) {
        return kErrBadValue;
      }
      int32_t fw = 0;
      int32_t fh = 0;
      dimension->getWidthHeight(fw, fh);
      const int32_t x = std::max(Centred(area.left, area.right, fw, screen.right), static_cast<int32_t>(screen.left));
      const int32_t y = std::max(Centred(area.top, area.bottom, fh, screen.bottom), static_cast<int32_t>(screen.top));
      auto* point = new Point(x, y);
      Variant location;
      location.setLiveObject(point);
      point->release();
      return window->put(kFrameLocation, location, error);
    }
    case kClose: {
      if (window->getLiveWidget()) {
        if (window->isDialog()) {
          window->setModalResult(arguments[0].isUndefined() ? 0 : arguments[0].getInteger());
        }
        if (UIWidgetWindowInterface* native = nativeWindowOf(*window)) {
          native->close();
        }
        return 0;
      }
      const int32_t code = window->callHandler(String("onClose"), Array(), result, error);
      return code == kErrUnknownMethod ? 0 : code;
    }
    case kFindElement: {
      const Variant name = requireArgument(arguments, 0);
      Variant own;
      window->get(kName, own, nullptr);
      if (!own.isUndefined() && sameValue(own, name)) {
        result.setLiveObject(window);
      } else if (ElementBase* found = window->searchDescendantsByProperty(kName, name, nullptr, nullptr)) {
        result.setLiveObject(found);
      }
      return 0;
    }
    default: { // update
      UIWidgetWindowInterface* native = window->getLiveWidget() ? nativeWindowOf(*window) : nullptr;
      if (!native) {
        return kErrNotSupported;
      }
      native->updateWindow();
      return 0;
    }
    }
  });
}

void WindowProperties::fetchFromWidget(LiveObject* owner, uint32_t id, Variant& out) {
  ElementBase* element = elementOf(owner);
  UIWidgetWindowInterface* native = element && element->getLiveWidget() ? nativeWindowOf(*element) : nullptr;
  if (!native) {
    return;
  }
  switch (id) {
  case kMaximized: out.setBool(native->isMaximized()); break;
  case kMinimized: out.setBool(native->isMinimized()); break;
  case kOpacity: out.setDouble(native->getOpacity()); break;
  default: break;
  }
}

bool WindowProperties::applyToWidget(LiveObject* owner, uint32_t id, const Variant& value) {
  ElementBase* element = elementOf(owner);
  if (!element || !element->getLiveWidget()) {
    return false;
  }
  auto* window = WindowOf(owner);
  switch (id) {
  case kDefaultElement:
  case kCancelElement:
    if (window) {
      ElementBase* target = ElementOfValue(value);
      id == kDefaultElement ? window->setDefaultElement(target) : window->setCancelElement(target);
    }
    return true;
  case kMaximized:
  case kMinimized:
  case kOpacity: {
    UIWidgetWindowInterface* native = nativeWindowOf(*element);
    if (!native) {
      return false;
    }
    if (id == kMaximized) {
      native->setMaximized(value.getBool());
    } else if (id == kMinimized) {
      native->setMinimized(value.getBool());
    } else {
      native->setOpacity(value.doGetDouble());
    }
    return true;
  }
  default: return true;
  }
}

} // namespace Wendlin

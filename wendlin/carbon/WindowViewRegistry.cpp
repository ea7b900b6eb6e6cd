//===- wendlin/carbon/WindowViewRegistry.cpp - Widget views by window -----===//

#include "wendlin/carbon/WindowViewRegistry.h"

#include <cmath>
#include <memory>
#include <vector>

#include "wendlin/carbon/ViewWidgetRegistry.h"

namespace Wendlin {

namespace {

// Null while no window has widget views: addView makes the registry, and removeRecord clears this
// pointer just before the registry deletes itself. Code that calls out to handlers therefore tests
// it again afterwards.
WindowViewRegistry* gWindows = nullptr;

constexpr uint32_t kEventWindowDispose = 1005;
constexpr uint32_t kWindowContentPart = 3;

// Only the kinds listed here reach windowHandler. It singles out disposal alone, so a mouse kind
// added here is routed to the views like the others.
constexpr plat::EventTypeSpec kWindowEvents[] = {
    {plat::kEventClassWindow, kEventWindowDispose}, {plat::kEventClassMouse, 1}, {plat::kEventClassMouse, 2},
    {plat::kEventClassMouse, 5}, {plat::kEventClassMouse, 6}, {plat::kEventClassMouse, 10},
};

} // namespace

WindowViewRegistry* WindowViewRegistry::get() {
  return gWindows;
}

size_t WindowViewRegistry::viewCount(plat::WindowRef window) const {
  auto found = fRecords.find(window);
  return found == fRecords.end() ? 0 : found->second.views.size();
}

void WindowViewRegistry::addView(plat::WindowRef window, plat::ControlRef view) {
  if (!window || !view) {
    return;
  }
  if (!gWindows) {
    gWindows = new WindowViewRegistry;
  }
  // try_emplace makes a record only for a window not yet known, so the handler is installed once
  // per window. The handler gets the window as its data, not the record, and looks the record up
  // on each event.
  auto [at, made] = gWindows->fRecords.try_emplace(window);
  Record& record = at->second;
  if (made) {
    record.window = window;
    plat::InstallEventHandler(plat::GetWindowEventTarget(window), &windowHandler,
                              sizeof kWindowEvents / sizeof kWindowEvents[0], kWindowEvents, window, &record.handler);
  }
  // A set: a view added twice is held once, and one removeView takes it away.
  record.views.insert(view);
}

void WindowViewRegistry::removeView(plat::WindowRef window, plat::ControlRef view) {
  if (!gWindows) {
    return;
  }
  auto found = gWindows->fRecords.find(window);
  if (found == gWindows->fRecords.end()) {
    return;
  }
  found->second.views.erase(view);
  // A record never stays without views, so hasWindow also means that the window has a widget view.
  if (found->second.views.empty()) {
    gWindows->removeRecord(window);
  }
}

void WindowViewRegistry::removeRecord(plat::WindowRef window) {
  auto found = fRecords.find(window);
  if (found == fRecords.end()) {
    return;
  }
  // The handler goes first, because the record holds the only reference to it that is kept here.
  if (found->second.handler) {
    plat::RemoveEventHandler(found->second.handler);
  }
  fRecords.erase(found);
  // The last record takes the registry along. After this call a caller must not touch members, and
  // must read gWindows again.
  if (fRecords.empty() && gWindows == this) {
    gWindows = nullptr;
    delete this;
  }
}

namespace {
plat::WindowRef gRoutingWindow = nullptr;
plat::EventRef gRoutingEvent = nullptr;
} // namespace

// The members keep the previous pair, not the new one, so that nested Routings restore each
// other's event as they end, innermost first.
WindowViewRegistry::Routing::Routing(plat::WindowRef window, plat::EventRef event)
    : fWindow(gRoutingWindow), fEvent(gRoutingEvent) {
  gRoutingWindow = window;
  gRoutingEvent = event;
}

WindowViewRegistry::Routing::~Routing() {
  gRoutingWindow = fWindow;
  gRoutingEvent = fEvent;
}

plat::EventRef WindowViewRegistry::currentEvent(plat::WindowRef window) {
  // A live Routing wins over the window's record. The null test keeps a null window from matching
  // gRoutingWindow, which is null when nothing is routed.
  if (window && window == gRoutingWindow) {
    return gRoutingEvent;
  }
  if (!gWindows) {
    return nullptr;
  }
  auto found = gWindows->fRecords.find(window);
  return found == gWindows->fRecords.end() ? nullptr : found->second.current;
}

plat::ControlRef WindowViewRegistry::interceptingView(plat::ControlRef view, plat::EventRef event,
                                                      const std::function<bool(plat::ControlRef)>& isWidgetView) {
  // The chain is gathered from the inside out and then walked backwards, so the outermost view is
  // asked first. A handler may dispose of views on the way, hence the validity test before each
  // one is used.
  std::vector<plat::ControlRef> above;
  for (plat::ControlRef s = plat::GetSuperControl(view); s; s = plat::GetSuperControl(s)) {
    above.push_back(s);
  }
  for (auto it = above.rbegin(); it != above.rend(); ++it) {
    if (!plat::IsValidControlHandle(*it) || !isWidgetView(*it)) {
      continue;
    }
    plat::EventPtr intercept;
    if (plat::CreateEvent(plat::kEventClassControl, kEventControlInterceptSubviewClick, 0, intercept) != 0) {
      // Without an event nobody can be asked, and the click stays with the view itself.
      break;
    }
    // Not owned: the routed event outlives the call.
    intercept->SetParameter(kParamRoutedEvent, std::shared_ptr<const plat::Event>(event, [](const plat::Event*) {}));
    plat::SetEventControl(*intercept, *it);
    // An answer of 0 counts only if the view that gave it still exists; otherwise the walk goes
    // on, as long as the clicked view is still there.
    if (plat::SendEventToEventTarget(intercept.get(), plat::GetControlEventTarget(*it)) == 0 &&
        plat::IsValidControlHandle(*it)) {
      return *it;
    }
    if (!plat::IsValidControlHandle(view)) {
      return nullptr;
    }
  }
  return view;
}

plat::OSStatus WindowViewRegistry::windowHandler(plat::EventHandlerCallRef, plat::EventRef event, void* data) {
  try {
    auto* window = static_cast<plat::WindowRef>(data);
    if (!gWindows) {
      return plat::eventNotHandledErr;
    }
    if (event->Class() == plat::kEventClassWindow && event->Kind() == kEventWindowDispose) {
      gWindows->removeRecord(window);
      return plat::eventNotHandledErr;
    }
    auto found = gWindows->fRecords.find(window);
    if (found == gWindows->fRecords.end()) {
      return plat::eventNotHandledErr;
    }
    Record& record = found->second;
    record.current = event;
    // Clears the current event on every way out, exceptions included. It finds the record anew,
    // since the handlers called meanwhile may have removed it or the whole registry.
    struct Clear {
      plat::WindowRef window;
      ~Clear() {
        if (gWindows) {
          if (auto at = gWindows->fRecords.find(window); at != gWindows->fRecords.end()) {
            at->second.current = nullptr;
          }
        }
      }
    } clear{window};
    // An event that carries no part code keeps this default and counts as a content event.
    uint32_t part = kWindowContentPart;
    event->GetParameter(plat::kEventParamWindowPartCode, part);
    if (part != kWindowContentPart || record.views.empty()) {
      return plat::eventNotHandledErr;
    }
    plat::HIPoint global;
    if (!event->GetParameter(plat::kEventParamMouseLocation, global)) {
      return plat::eventNotHandledErr;
    }
    plat::Point origin;
    plat::LocalToGlobal(plat::GetWindowPort(window), &origin);
    // Subtracting the port's global origin gives window coordinates. Flooring rounds down on both
    // sides of zero: 120.7 with an origin of 100 gives 20, and -0.5 becomes -1, where a plain cast
    // would give 0.
    plat::Point where;
    where.h = int16_t(std::floor(global.x) - origin.h);
    where.v = int16_t(std::floor(global.y) - origin.v);
    int16_t controlPart = 0;
    plat::ControlRef view = plat::FindControlUnderMouse(where, window, &controlPart);
    if (!view) {
      return plat::eventNotHandledErr;
    }
    // A widget view above may take its subview's click.
    view = interceptingView(view, event, [&](plat::ControlRef v) { return record.views.count(v) != 0; });
    if (!view || !gWindows || !gWindows->hasWindow(window)) {
      return plat::eventNotHandledErr;
    }
    if (record.views.count(view) == 0) {
      return plat::eventNotHandledErr;
    }
    auto copy = std::make_shared<plat::Event>(*event);
    return plat::SendEventToEventTarget(copy.get(), plat::GetControlEventTarget(view));
  } catch (...) {
    return eventInternalErr;
  }
}

} // namespace Wendlin

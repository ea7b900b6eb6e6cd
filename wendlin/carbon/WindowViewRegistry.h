//===- wendlin/carbon/WindowViewRegistry.h - Widget views by window -------===//
//
// Per window, the views of that window that belong to widgets, and one
// window handler that routes the window's content mouse events to the
// widget view under the mouse: a copy goes to that view's event target, not
// further, and its status is the answer. Before that, each widget view
// above it, from the outermost down, is asked whether it intercepts the
// click of its subview (control event 16 carrying the mouse event as
// kParamRoutedEvent); the first that answers 0 takes the event instead.
// Other events, events outside the content and views without widgets are
// left alone (-9874).
//
// A window's record, and its handler, exist while the window has widget
// views: the first view added makes them, the last removed (or the window's
// disposal) takes them away; the registry itself goes with its last record.
// Main thread only.
//
//===----------------------------------------------------------------------===//
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>

#include "platform/ctl/PlatCtl.h"
#include "platform/loop/PlatLoop.h"
#include "platform/win/PlatWin.h"

namespace Wendlin {

/// The mouse event an intercept-subview-click event is about ('evnt').
constexpr uint32_t kParamRoutedEvent = plat::FourCharCode("evnt");
constexpr uint32_t kEventControlInterceptSubviewClick = 16;

class WindowViewRegistry {
public:
  /// The registry while a window has widget views; null otherwise.
  static WindowViewRegistry* get();

  /// Adds a widget view of window (made with its record on first use).
  static void addView(plat::WindowRef window, plat::ControlRef view);
  /// Removes it; the record goes with the window's last view.
  static void removeView(plat::WindowRef window, plat::ControlRef view);
  /// Whether the window has a record, and how many views it holds.
  bool hasWindow(plat::WindowRef window) const { return fRecords.count(window) != 0; }
  size_t viewCount(plat::WindowRef window) const;
  /// The mouse event being routed in window now (by the window's handler
  /// or under a Routing); null otherwise.
  static plat::EventRef currentEvent(plat::WindowRef window);
  /// While it lives, event is the mouse event routed in window, for a
  /// router other than the registry's window handler.
  class Routing {
  public:
    Routing(plat::WindowRef window, plat::EventRef event);
    ~Routing();
    Routing(const Routing&) = delete;
    Routing& operator=(const Routing&) = delete;

  private:
    plat::WindowRef fWindow;
    plat::EventRef fEvent;
  };
  /// Asks the views above view that isWidgetView accepts, from the
  /// outermost down, whether they take its click of event; the first that
  /// answers 0, else view. Null when view went meanwhile.
  static plat::ControlRef interceptingView(plat::ControlRef view, plat::EventRef event,
                                           const std::function<bool(plat::ControlRef)>& isWidgetView);

private:
  struct Record {
    plat::WindowRef window = nullptr;
    plat::EventHandlerRef handler = nullptr;
    plat::EventRef current = nullptr;
    std::set<plat::ControlRef> views;
  };
  WindowViewRegistry() = default;
  ~WindowViewRegistry() = default;
  void removeRecord(plat::WindowRef window);
  static plat::OSStatus windowHandler(plat::EventHandlerCallRef call, plat::EventRef event, void* window);

  std::map<plat::WindowRef, Record> fRecords;
};

} // namespace Wendlin

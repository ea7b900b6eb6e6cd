//===- wendlin/carbon/ViewWidgetRegistry.h - Widgets by native view -------===//
//
// Every native view of a script-UI widget finds its widgets here, and every
// such view has the same event handler: it wraps the event (CarbonUIEvent)
// and hands it to each widget registered for the view, in order.
//
// A handler may remove widgets while the view's list is walked, even the
// last one: the list then goes and the walk stops without touching it (the
// dispatch stack holds the lists being walked). The element of each widget
// is held while its widget handles the event. Widgets of elements that were
// invalidated get only the view's disposal, so that none keeps a view (or
// its handler) that went with its container's. No exception leaves the
// shared handler: it answers -9868 instead.
//
// An event no widget handled is offered to the host's fallback (while the
// wrapper allows it), then passed on to the next handler, at most once per
// wrapper. Main thread only.
//
//===----------------------------------------------------------------------===//
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/loop/PlatLoop.h"
#include "wendlin/widgets/UIEvent.h"

namespace Wendlin {

class UIWidget;

constexpr int32_t eventInternalErr = -9868;

/// One native event as the widgets of a view see it.
class CarbonUIEvent : public UIEvent {
public:
  CarbonUIEvent(bool fromHandler, plat::EventHandlerCallRef call, plat::EventRef event, void* view)
      : UIEvent(fromHandler), fCall(call), fEvent(event), fView(view) {}
  plat::EventHandlerCallRef call() const { return fCall; }
  plat::EventRef event() const { return fEvent; }
  /// The view whose handler received the event.
  void* view() const { return fView; }
  /// Calls the next handler the first time; later calls answer its status.
  int32_t passOn();
  bool nextHandlerCalled() const { return fNextHandlerCalled; }

private:
  plat::EventHandlerCallRef fCall;
  plat::EventRef fEvent;
  void* fView;
  bool fNextHandlerCalled = false;
  int32_t fNextHandlerStatus = plat::eventNotHandledErr;
};

/// The host's routine for events no widget handled (its callback word 10,
/// which the platform Wendlin object installs): true when it took the event
/// (status then stands).
using HostEventFallback = bool (*)(plat::EventHandlerCallRef call, plat::EventRef event, void* view, void* userData,
                                   int32_t& status);

class ViewWidgetRegistry {
public:
  /// The process-wide registry, made by create; null before and after.
  static ViewWidgetRegistry* get();
  static ViewWidgetRegistry* create();
  /// Frees every list, then the registry.
  static void destroy();

  void add(void* view, UIWidget* widget);
  void remove(void* view, UIWidget* widget);
  /// Null when the view has no widget.
  UIWidget* findFirst(void* view) const;
  /// Offers event to the view's widgets in order; whether the last one
  /// called handled it, with its status.
  bool dispatch(void* view, CarbonUIEvent& event, int32_t& status);
  /// The shared handler of every widget view; the user data is the view.
  static plat::EventHandlerProcPtr getHandler() { return &sharedHandler; }
  void setHostFallback(HostEventFallback fallback, void* userData) {
    fFallback = fallback;
    fFallbackData = userData;
  }

private:
  using WidgetList = std::vector<UIWidget*>;
  ViewWidgetRegistry() = default;
  ~ViewWidgetRegistry();
  bool walking(const WidgetList* list) const;
  static plat::OSStatus sharedHandler(plat::EventHandlerCallRef call, plat::EventRef event, void* view);

  std::unordered_map<void*, WidgetList*> fLists;
  std::vector<WidgetList*> fDispatchStack;
  HostEventFallback fFallback = nullptr;
  void* fFallbackData = nullptr;
};

} // namespace Wendlin

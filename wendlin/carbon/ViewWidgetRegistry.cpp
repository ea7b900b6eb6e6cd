//===- wendlin/carbon/ViewWidgetRegistry.cpp - Widgets by native view -----===//

#include "wendlin/carbon/ViewWidgetRegistry.h"

#include <algorithm>

#include "platform/ctl/PlatCtl.h"
#include "wendlin/element/ElementBase.h"
#include "wendlin/widgets/UIWidget.h"

namespace Wendlin {

namespace {

// Routes native events to the widgets registered for a view, through one registry shared by the
// whole process. sharedHandler wraps the event and tries three takers in turn: the view's widgets,
// the host's fallback where it is allowed, and the next native handler. A handler may remove a
// view's last widget, and with it the list being walked, so dispatch keeps a stack of lists in use
// and looks there before touching its list again.
ViewWidgetRegistry* gRegistry = nullptr;

} // namespace

int32_t CarbonUIEvent::passOn() {
  // The next handler runs at most once for each event; later calls repeat its first status.
  if (!fNextHandlerCalled) {
    fNextHandlerCalled = true;
    fNextHandlerStatus = plat::CallNextEventHandler(fCall, fEvent);
  }
  return fNextHandlerStatus;
}

ViewWidgetRegistry* ViewWidgetRegistry::get() {
  return gRegistry;
}

ViewWidgetRegistry* ViewWidgetRegistry::create() {
  if (!gRegistry) {
    gRegistry = new ViewWidgetRegistry;
  }
  return gRegistry;
}

void ViewWidgetRegistry::destroy() {
  delete gRegistry;
  gRegistry = nullptr;
}

ViewWidgetRegistry::~ViewWidgetRegistry() {
  for (auto& [view, list] : fLists) {
    delete list;
  }
}

void ViewWidgetRegistry::add(void* view, UIWidget* widget) {
  WidgetList*& list = fLists[view];
  if (!list) {
    list = new WidgetList;
  }
  list->push_back(widget);
}

void ViewWidgetRegistry::remove(void* view, UIWidget* widget) {
  auto found = fLists.find(view);
  if (found == fLists.end()) {
    return;
  }
  WidgetList* list = found->second;
  auto at = std::find(list->begin(), list->end(), widget);
  if (at == list->end()) {
    return;
  }
  list->erase(at);
  if (list->empty()) {
    fLists.erase(found);
    // Taking out every entry tells all dispatch calls walking this list, nested ones included,
    // that it is gone. The pointer is only compared after this, never followed.
    fDispatchStack.erase(std::remove(fDispatchStack.begin(), fDispatchStack.end(), list), fDispatchStack.end());
    delete list;
  }
}

UIWidget* ViewWidgetRegistry::findFirst(void* view) const {
  auto found = fLists.find(view);
  return found == fLists.end() || found->second->empty() ? nullptr : found->second->front();
}

bool ViewWidgetRegistry::walking(const WidgetList* list) const {
  return std::find(fDispatchStack.begin(), fDispatchStack.end(), list) != fDispatchStack.end();
}

bool ViewWidgetRegistry::dispatch(void* view, CarbonUIEvent& event, int32_t& status) {
  auto found = fLists.find(view);
  if (found == fLists.end()) {
    return false;
  }
  WidgetList* list = found->second;
  // The view's disposal reaches every widget of it, also those whose element
  // a script still holds after it left its window: each must let go of the
  // view and its handler, which go with it.
  const plat::EventRef native = event.event();
  const bool disposing = native && native->Class() == plat::kEventClassControl &&
                         native->Kind() == plat::kEventControlDispose;
  fDispatchStack.push_back(list);
  bool handled = false;
  // The size is read again on each pass, because a handler may change the list.
  for (size_t i = 0; i < list->size(); ++i) {
    UIWidget* widget = (*list)[i];
    ElementBase* element = widget->getElement();
    // (An element being destroyed has no reference left to hold.)
    if (element && (element->isValid() || (disposing && element->refCount() > 0))) {
      element->addRef();
      // Holds the element while its handler runs, and lets go on a normal exit and on a throw
      // alike.
      struct Release {
        ElementBase* e;
        ~Release() { e->release(); }
      } hold{element};
      try {
        handled = widget->handleEvent(event, status);
      } catch (...) {
        if (walking(list)) {
          fDispatchStack.erase(std::find(fDispatchStack.rbegin(), fDispatchStack.rend(), list).base() - 1);
        }
        throw;
      }
    }
    // Must come before the loop reads list->size() again, as the list may have been deleted.
    if (!walking(list)) {
      return handled; // a handler removed the view's last widget
    }
  }
  // Removes the innermost entry only. With a stack of A, B, A the reverse search finds the last A,
  // and base() - 1 turns it into a forward position, so the outer walk of A stays marked.
  fDispatchStack.erase(std::find(fDispatchStack.rbegin(), fDispatchStack.rend(), list).base() - 1);
  return handled;
}

plat::OSStatus ViewWidgetRegistry::sharedHandler(plat::EventHandlerCallRef call, plat::EventRef event, void* view) {
  try {
    CarbonUIEvent wrapper(true, call, event, view);
    int32_t status = plat::eventNotHandledErr;
    ViewWidgetRegistry* registry = get();
    if (registry && registry->dispatch(view, wrapper, status)) {
      return status;
    }
    if (registry && wrapper.isHostFallbackAllowed() && registry->fFallback) {
      int32_t hostStatus = plat::eventNotHandledErr;
      if (registry->fFallback(call, event, view, registry->fFallbackData, hostStatus)) {
        return hostStatus;
      }
    }
    // If a widget already passed the event on, this returns the remembered status and does not
    // call the next handler again.
    return wrapper.passOn();
  } catch (...) {
    // No C++ exception may leave through the native event dispatcher that calls this function, so
    // every one becomes a status.
    return eventInternalErr;
  }
}

} // namespace Wendlin

//===- wendlin/carbon/OSWendlin.cpp - The platform's Wendlin object -------===//

#include "wendlin/carbon/OSWendlin.h"

#include <new>

#include "platform/ctl/PlatCtl.h"
#include "platform/win/PlatWin.h"
#include "wendlin/carbon/MacOSResourceNameService.h"
#include "wendlin/carbon/OSWendlinFactory.h"
#include "wendlin/carbon/WidgetCreators.h"
#include "wendlin/element/ElementMemberIDs.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/types/ControlElements.h"
#include "wendlin/types/MenuElement.h"
#include "wendlin/types/PanelElement.h"
#include "wendlin/types/WindowElement.h"

namespace Wendlin {

namespace {

// Carries the toolkit from start to terminate for a host and turns the host's native windows and
// views into script elements. start runs startSteps, which reports trouble by throwing, and turns
// what it catches into a number after undoing the partial work. Two flags track progress:
// fBaseStarted covers the base class's start-up alone, while the record's initialised flag is set
// last and opens initialize, setHostValue and dispatchHostEvent. The factory points into the host
// record, so the record must outlive it. Windows made by wrapView stay in fWrappedWindows until
// terminate or destruction.
constexpr int32_t kErrStartFailed = 551;
/// The text engine's answer when it is started already; start goes on.
constexpr int32_t kTXNAlreadyInitialized = -22012;

// Null, or the address of gPlayerFunctions once all eight entries are copied, so a caller sees
// either no table or a whole one.
const void* const* gPlayerTable = nullptr;
const void* gPlayerFunctions[8] = {};

/// The text engine needs no start-up here: objects are made with
/// TXNNewObject.
int32_t TXNInitTextension() {
  return 0;
}

// Keeps one failure from being recorded twice. When start has already copied a caught error with
// code 19 into error, pushing 19 again adds nothing. Code 0 and a null error are ignored.
void Push(NbCore::Error* error, int32_t code) {
  if (error && code != 0 && error->getCode() != code) {
    error->push(code, nullptr);
  }
}

} // namespace

const void* const* playerFunctionTable() {
  return gPlayerTable;
}

const OSWendlin::ThemeObject OSWendlin::kThemeObjects[] = {
    {"brush", "Window.dialog.background", 49},
    {"brush", "Window.palette.background", 7},
    {"brush", "Window.window.background", 5},
    {"brush", "background", 49},
    {"brush", "3Dhighlight", 44},
    {"brush", "3Dshadow", 45},
    {"brush", "selection", -3},
    {"brush", "appDialogBackground", 0}, // the colour [0.5, 0.5, 0.5]
    {"pen", "Window.dialog.foreground", 1},
    {"pen", "Window.palette.foreground", 5},
    {"pen", "Window.window.foreground", 5},
    {"pen", "foreground", 34},
    {"pen", "disabledForeground", 36},
    {"pen", "selection", 35},
};
// Counted from the table itself, so a new row needs no change here; the rows above give 14.
const int32_t OSWendlin::kThemeObjectCount = int32_t(sizeof kThemeObjects / sizeof kThemeObjects[0]);

OSWendlin::OSWendlin(const HostParameters* parameters, const HostCallbacks* callbacks) : fRecord(new HostRecord) {
  if (parameters) {
    fRecord->parameters = *parameters;
  }
  if (callbacks) {
    fRecord->callbacks = *callbacks;
  }
}

OSWendlin::~OSWendlin() {
  // terminate must run while fRecord still exists: it reads the initialised flag there, and the
  // factory it deletes holds a pointer to the record's callbacks.
  if (isInitialized()) {
    terminate(nullptr);
  }
  // Finds an empty list after terminate. It matters for an object that was never started, because
  // wrapView does not ask for a start before it keeps a window.
  releaseWrappedWindows();
  delete fRecord;
}

void OSWendlin::registerThemeObjects() {
  for (const ThemeObject& object : kThemeObjects) {
    NbCore::Variant value(double(object.value));
    const char* what = object.kind[0] == 'p' ? "registering theme pen" : "registering theme brush";
    // This one row stands for a colour, so its number is dropped and an array of three 0.5
    // components is registered instead. Every other row registers its number as a double, such as
    // 34.0 for the pen "foreground".
    if (NbCore::String(object.name).cmp("appDialogBackground") == 0) {
      NbCore::Array grey;
      for (int32_t i = 0; i < 3; ++i) {
        grey[i] = NbCore::Variant(0.5);
      }
      value.setArray(grey);
      what = "registering appDialogBackground brush";
    }
    // The first refusal ends the loop by throwing; start then undoes the whole start-up, including
    // the rows registered so far.
    if (const int32_t code = registerNamedResource(NbCore::String(object.kind), NbCore::String(object.name), value)) {
      throw RuntimeError(code, NbCore::Variant(NbCore::String(what)));
    }
  }
}

void OSWendlin::startSteps() {
  const HostCallbacks& host = fRecord->callbacks;
  const int32_t txn = TXNInitTextension();
  if (txn != 0 && txn != kTXNAlreadyInitialized) {
    throw RuntimeError(kErrGeneral, NbCore::Variant(NbCore::String("OS error in start at line 235")));
  }
  ViewWidgetRegistry::create()->setHostFallback(host.unhandledEvent, host.userData);

  NbCore::Error error;
  if (const int32_t code = startUp(host.modalCallback, host.userData, &error)) {
    // Prefers the error that startUp filled in, with its details, and falls back to the bare code
    // when it left none.
    throw error.isError() ? RuntimeError(error) : RuntimeError(code);
  }
  // Set as soon as the base is up, so that a throw from any later step makes start call shutDown.
  fBaseStarted = true;

  if (!host.invokeScriptMethod) {
    throw RuntimeError(kErrNotAvailable, NbCore::Variant(NbCore::String("invokeScriptObjMethodFunction")));
  }
  setInvokeScriptObjMethodFunction(host.invokeScriptMethod, host.userData);

  fNames = new MacOS_ResourceNameService;
  // The name service is made first because the factory keeps a pointer to it. The callbacks are
  // passed as the record's own copy, not the host's block.
  fFactory = new OS_WendlinFactory(fNames, &fRecord->callbacks);
  setResourceNameService(fNames);
  if (const int32_t code = registerResourceTable(getBuiltInResourceTable(), nullptr)) {
    throw RuntimeError(code, NbCore::Variant(NbCore::String("registering Wendlin resources")));
  }
  registerThemeObjects();

  if (host.playerTable) {
    if (const void* const* table = host.playerTable(host.userData)) {
      // The entries are copied, so playerFunctionTable does not depend on how long the host keeps
      // its table. The host's own table, not the copy, goes back through receivePlayerTable.
      for (int32_t i = 0; i < 8; ++i) {
        gPlayerFunctions[i] = table[i];
      }
      gPlayerTable = gPlayerFunctions;
      if (host.receivePlayerTable) {
        host.receivePlayerTable(table, host.userData);
      }
    }
  }
  // Last on purpose: until every step has succeeded, isInitialized answers false and the public
  // calls that test it refuse to work.
  fRecord->initialised = true;
}

int32_t OSWendlin::start(NbCore::Error* error) {
  // A second start is a success that does nothing, so no object is made twice.
  if (isInitialized()) {
    return 0;
  }
  int32_t code = 0;
  try {
    startSteps();
  } catch (const RuntimeError& e) {
    code = e.getCode();
    // Copies the whole script error, text included; the Push below then finds the same code and
    // adds nothing.
    if (error) {
      *error = e;
    }
  } catch (const std::bad_alloc&) {
    code = kErrNoMemory;
  } catch (...) {
    code = kErrStartFailed;
  }
  if (code != 0) {
    // Nothing of a failed start stays behind: terminate would refuse it.
    if (fBaseStarted) {
      shutDown(nullptr);
      fBaseStarted = false;
    }
    // The base class is made to forget the name service before it is deleted. The factory goes
    // before the names it points to, and deleting a null pointer is harmless when the failure came
    // before either was made.
    setResourceNameService(nullptr);
    delete fFactory;
    fFactory = nullptr;
    delete fNames;
    fNames = nullptr;
    ViewWidgetRegistry::destroy();
    Push(error, code);
  }
  return code;
}

int32_t OSWendlin::terminate(NbCore::Error* error) {
  if (!isInitialized()) {
    Push(error, kErrNotInitialized);
    return kErrNotInitialized;
  }
  // The windows made for wrapped views go first, with the views' elements
  // under them; their widgets let go of the host's views.
  releaseWrappedWindows();
  // A failing shutDown does not stop the rest: the flags are cleared and the objects freed all the
  // same, and its code is answered at the end. A second terminate then gets kErrNotInitialized.
  const int32_t code = shutDown(error);
  fBaseStarted = false;
  fRecord->initialised = false;
  setResourceNameService(nullptr);
  delete fFactory;
  fFactory = nullptr;
  delete fNames;
  fNames = nullptr;
  ViewWidgetRegistry::destroy();
  gPlayerTable = nullptr;
  Push(error, code);
  return code;
}

int32_t OSWendlin::initialize(const NbCore::String& first, const NbCore::String& second, const NbCore::String& third,
                              NbCore::Error* error) {
  if (!isInitialized()) {
    Push(error, kErrNotInitialized);
    return kErrNotInitialized;
  }
  // The menu widgets take the host's menu and command id ranges once they
  // exist; the element class comes first.
  if (!NbCore::LiveObject::getFactory(NbCore::String("MenuElement")) &&
      !NbCore::LiveObject::getFactory(NbCore::String("Menu"))) {
    (new MenuElement(widgetKindOf("Menu").create))->release();
  }
  return configureMenuIds(first, second, third, error);
}

void OSWendlin::setHostValue(uint32_t value) {
  if (isInitialized()) {
    fRecord->parameters.words[1] = value;
  }
}

ElementBase* OSWendlin::wrapWindow(const NbCore::String& type, void* view, const NbCore::String& name) {
  const WidgetKind kind = widgetKindOf("Window");
  auto* window = new WindowElement;
  try {
    window->setTypeName(type);
    // A window kind without a wrap function, or a wrap that yields nothing, ends in null with the
    // new element released. On success the caller owns the one reference.
    UIWidget* widget = kind.wrap ? kind.wrap(window, view) : nullptr;
    if (!widget) {
      window->release();
      return nullptr;
    }
    window->setWidget(widget);
    window->setPropertyValue(MemberIDs::kName, NbCore::Variant(name), false, nullptr);
    window->resetPropertyStates();
    return window;
  } catch (...) {
    window->release();
    return nullptr;
  }
}

void OSWendlin::releaseWrappedWindows() {
  std::vector<ElementBase*> windows;
  // Swapping the list out first means that anything running during the releases sees an empty
  // fWrappedWindows, and no window is released twice.
  windows.swap(fWrappedWindows);
  for (ElementBase* window : windows) {
    // The window list lets go of it first: at shut-down the list keeps
    // the windows that scripts may still hold, and nothing holds these.
    if (ElementBase* list = window->parentElement()) {
      list->removeChild(window);
    }
    window->release();
  }
}

ElementBase* OSWendlin::attachWrapped(ElementBase* parent, const char* type, const char* elementClass, void* view,
                                      const NbCore::String& name) {
  ElementBase* element = nullptr;
  if (NbCore::String(elementClass).cmp("Panel") == 0) {
    element = new PanelElement(parent, NbCore::String(type), NbCore::Array());
  } else {
    element = new GroupElement(parent, NbCore::String(type));
  }
  UIWidget* widget = nullptr;
  try {
    const WidgetKind kind = widgetKindOf(elementClass);
    // The widget is made before the element joins the parent, so a view that cannot be wrapped
    // leaves the parent's children as they were. A throw from wrap is treated like a null answer:
    // both end in kErrNoMethodHook.
    widget = kind.wrap ? kind.wrap(element, view) : nullptr;
  } catch (...) {
    widget = nullptr;
  }
  if (!widget) {
    element->release();
    throw RuntimeError(kErrNoMethodHook);
  }
  element->addRef(); // the parent takes one reference, the caller keeps one
  parent->insertChild(element, -1);
  element->setWidget(widget);
  element->setPropertyValue(MemberIDs::kName, NbCore::Variant(name), false, nullptr);
  element->resetPropertyStates();
  // Gives up the caller's reference as well. The returned pointer is borrowed from the parent and
  // stays good only while the parent or someone else holds the element.
  element->release();
  return element;
}

ElementBase* OSWendlin::wrapPanel(NbCore::LiveObject* parent, void* view, const NbCore::String& name) {
  return wrapView(parent, NbCore::String("panel"), view, name);
}

ElementBase* OSWendlin::wrapGroup(NbCore::LiveObject* parent, void* view, const NbCore::String& name) {
  return wrapView(parent, NbCore::String("group"), view, name);
}

ElementBase* OSWendlin::wrapView(NbCore::LiveObject* parent, const NbCore::String& kind, void* view,
                                 const NbCore::String& name, NbCore::Error* error) {
  try {
    const bool panel = kind.cmp("panel") == 0;
    if (!panel && kind.cmp("group") != 0) {
      throw RuntimeError(kErrBadValue, NbCore::Variant(kind));
    }
    // A given parent must answer as an element. If it does not, container stays null and the call
    // fails; no window is made in its place.
    ElementBase* container = parent ? static_cast<ElementBase*>(parent->getAs(kElementID)) : nullptr;
    ElementBase* window = nullptr;
    if (!parent) {
      auto* control = static_cast<plat::ControlRef>(view);
      if (plat::WindowRef owner = plat::IsValidControlHandle(control) ? plat::GetControlOwner(control) : nullptr) {
        // Room is reserved before the window exists, so the push_back further down cannot run out
        // of memory once the view is attached.
        fWrappedWindows.reserve(fWrappedWindows.size() + 1);
        window = wrapWindow(NbCore::String("window"), owner, NbCore::String());
      }
      container = window;
    }
    if (!container) {
      throw RuntimeError(kErrBadValue, parent ? NbCore::Variant(kind) : NbCore::Variant());
    }
    ElementBase* element = nullptr;
    try {
      element = attachWrapped(container, panel ? "panel" : "group", panel ? "Panel" : "Group", view, name);
    } catch (...) {
      if (window) {
        // The window is not yet in fWrappedWindows here, so nothing else would release it. A
        // window that the caller's parent stands in for is never touched.
        window->release();
      }
      throw;
    }
    element->setKindFlags(element->getKindFlags() | 0x800000);
    if (window) {
      fWrappedWindows.push_back(window);
    }
    return element;
  } catch (const RuntimeError& e) {
    // Script errors and lack of memory become null plus an entry in error, if one was passed;
    // other exceptions go on to the caller.
    if (error) {
      *error = e;
    }
    return nullptr;
  } catch (const std::bad_alloc&) {
    Push(error, kErrNoMemory);
    return nullptr;
  }
}

UIWidget* OSWendlin::createWindowWidget(ElementBase* window) {
  return window ? widgetKindOf("Window").create(window, nullptr) : nullptr;
}

bool OSWendlin::dispatchHostEvent(plat::EventHandlerCallRef call, plat::EventRef event, void* view,
                                  int32_t& status) {
  ViewWidgetRegistry* registry = ViewWidgetRegistry::get();
  if (!isInitialized() || !registry) {
    return false;
  }
  // Unlike sharedHandler, this path calls neither the host's fallback nor the next native handler.
  // On false the event is still the host's to deal with.
  CarbonUIEvent wrapper(false, call, event, view);
  return registry->dispatch(view, wrapper, status);
}

} // namespace Wendlin

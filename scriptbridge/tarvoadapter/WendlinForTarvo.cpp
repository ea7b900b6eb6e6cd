//===- scriptbridge/tarvoadapter/WendlinForTarvo.cpp - The framework back end -===//
#include "scriptbridge/tarvoadapter/WendlinForTarvo.h"

#include <map>
#include <new>
#include <string>
#include <utility>

#include "scriptbridge/tarvoadapter/TarvoWidgets.h"
#include "scriptbridge/tarvoadapter/TarvoWindowWidget.h"
#include "scriptruntime/nbcore/Error.h"
#include "wendlin/element/ElementBase.h"
#include "wendlin/element/Factory.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/types/ControlElements.h"
#include "wendlin/types/WindowElement.h"
#include "wendlin/widgets/UIWidgetGState.h"

namespace Wendlin {

using NbCore::String;
using NbCore::Variant;

namespace {

// Brings script UI up and down on the framework and wraps framework windows in script elements.
// start makes and opens the event dispatcher, createWindowElement then works until terminate, and
// terminate takes the dispatcher down and counts the elements left over. The back end made last,
// the creator hooks and the black pen are process-wide state, not state of one object. The first
// window element made installs the hooks; from then on edit texts and drop-down lists created
// under the host theme pass through MakeWithTextPen, until terminate puts the earlier creators
// back.
WendlinForTarvo* gCurrent = nullptr;
constexpr int32_t kErrUnexpected = 551;

/// Pushes the leftover message for a class with elements still alive;
/// answers whether it did.
bool ReportLeftovers(const char* className, int32_t count, NbCore::Error* error) {
  if (count == 0)
    return false;
  // Without an error object the text is dropped but the answer stays true, so terminate(nullptr)
  // returns the same status as a call that collects messages.
  if (error != nullptr) {
    const String text(
        (std::string(className) + " shutdown failed: " + std::to_string(count) + " elements remaining").c_str());
    error->push(kErrNoObject, String(), &text, true);
  }
  return true;
}

/// The theme of the host's windows; widgets made in them take their class's
/// creator for it.
constexpr const char* kHostWindowTheme = "KelvraMainWindow";

/// A class whose widgets in host windows draw their text with the black
/// pen: the class's own creator, and the creator the hook replaced for the
/// host theme (given back when the hook goes).
struct TextPenHook {
  // MakeWithTextPen builds through this creator; asking for the host theme's creator instead would
  // lead back to MakeWithTextPen without end.
  WidgetCreator create = nullptr;
  WidgetCreator replaced = nullptr;
};

std::map<std::string, TextPenHook>* gTextPenHooks = nullptr;
NbCore::LiveObject* gBlackTextPen = nullptr;

ElementBase* ElementClass(const char* name) {
  NbCore::LiveObject* prototype = NbCore::LiveObject::getFactory(String(name));
  return prototype != nullptr ? static_cast<ElementBase*>(prototype->getAs(kElementID)) : nullptr;
}

/// The pen of type 0, black, width 1, made by the platform factory once.
NbCore::LiveObject* BlackTextPen() {
  // While no factory is there the pen stays null and the next call tries again. Once made, its
  // reference is held until RemoveTextPenHooks releases it.
  if (gBlackTextPen == nullptr) {
    if (Factory* factory = Factory::get()) {
      NbCore::Array colour;
      for (double c : {0.0, 0.0, 0.0, 1.0})
        colour.append(Variant(c));
      Variant colourValue;
      colourValue.setArray(colour);
      NbCore::Array arguments;
      arguments.append(Variant(0.0));
      arguments.append(colourValue);
      arguments.append(Variant(1.0));
      gBlackTextPen = factory->newPen(arguments);
    }
  }
  return gBlackTextPen;
}

UIWidget* MakeWithTextPen(ElementBase* element, void* native) {
  if (gTextPenHooks == nullptr || element == nullptr)
    return nullptr;
  // One function serves both hooked classes, so the element's class name picks the hook; a class
  // without an entry gets no widget here.
  auto it = gTextPenHooks->find(element->getClassName().encode());
  if (it == gTextPenHooks->end() || it->second.create == nullptr)
    return nullptr;
  UIWidget* widget = it->second.create(element, native);
  if (widget != nullptr) {
    if (NbCore::LiveObject* pen = BlackTextPen()) {
      UIWidgetGState* state = widget->getGState();
      // The two states hold their pens separately, so the same pen is set for both.
      state->setForegroundPen(pen, true);
      state->setForegroundPen(pen, false);
    }
  }
  return widget;
}

void InstallTextPenHooks() {
  // The map doubles as the installed flag. A class that is missing at the first call is not looked
  // for again until the hooks have been removed and installed anew.
  if (gTextPenHooks != nullptr)
    return;
  gTextPenHooks = new std::map<std::string, TextPenHook>;
  for (const char* name : {"EditText", "DropDownList"}) {
    ElementBase* prototype = ElementClass(name);
    if (prototype == nullptr)
      continue; // a class that is not there gets no hook
    TextPenHook hook;
    hook.create = prototype->getClassDefault(String());
    hook.replaced = prototype->setClassDefault(String(kHostWindowTheme), &MakeWithTextPen);
    (*gTextPenHooks)[name] = hook;
  }
}

void RemoveTextPenHooks() {
  if (gTextPenHooks == nullptr)
    return;
  for (const auto& [name, hook] : *gTextPenHooks) {
    ElementBase* prototype = ElementClass(name.c_str());
    // The earlier creator goes back only where the hook is still in place; a creator set over it
    // later is left alone.
    if (prototype != nullptr && prototype->getClassDefault(String(kHostWindowTheme)) == &MakeWithTextPen)
      prototype->setClassDefault(String(kHostWindowTheme), hook.replaced);
  }
  delete gTextPenHooks;
  gTextPenHooks = nullptr;
  if (gBlackTextPen != nullptr) {
    gBlackTextPen->release();
    gBlackTextPen = nullptr;
  }
}

} // namespace

WendlinForTarvo* WendlinForTarvo::current() { return gCurrent; }

bool WendlinForTarvo::hasTextPenHooks() { return gTextPenHooks != nullptr; }

WendlinForTarvo::WendlinForTarvo(const void* hostConfig, InterfaceLevelSource interfaceLevel)
    : fHostConfig(hostConfig), fInterfaceLevel(std::move(interfaceLevel)) {
  gCurrent = this;
}

WendlinForTarvo::~WendlinForTarvo() {
  if (fInitialized)
    terminate(nullptr);
  // A newer back end may have taken the place, and the going of an older one must not clear it.
  if (gCurrent == this)
    gCurrent = nullptr;
}

int32_t WendlinForTarvo::start(Tarvo::CExecutable* application) {
  if (fInitialized)
    return kErrNoObject;
  try {
    fApplication = application;
    auto* dispatcher = new TarvoEventDispatcher(application);
    fDispatcher = dispatcher;
    setCurrentTarvoDispatcher(dispatcher);
    dispatcher->Open();
    fInitialized = true;
    return 0;
  } catch (const RuntimeError& e) {
    return e.getCode();
  } catch (const std::bad_alloc&) {
    return kErrNoMemory;
  } catch (...) {
    return kErrUnexpected;
  }
}

int32_t WendlinForTarvo::terminate(NbCore::Error* error) {
  RemoveTextPenHooks();
  int32_t status = 0;
  if (!fInitialized) {
    status = kErrNotInitialized;
  } else {
    try {
      status = WendlinBase::shutDown(error);
      TarvoEventDispatcher* dispatcher = fDispatcher;
      fDispatcher = nullptr;
      // Another back end's dispatcher may be the current one by now and then stays so.
      if (currentTarvoDispatcher() == dispatcher)
        setCurrentTarvoDispatcher(nullptr);
      if (dispatcher != nullptr) {
        dispatcher->Close();
        delete dispatcher;
      }
      WindowElementBase* root = WindowElementBase::rootWindow();
      // The root window is counted too but is no leftover: a count of 3 with a root reports 2.
      const int32_t windows = WindowElementBase::windowCount() - (root != nullptr ? 1 : 0);
      // The report stands before the status test, so its message is pushed even when an earlier
      // status is kept.
      if (ReportLeftovers("WindowElement", windows, error) && status == 0)
        status = kErrNoObject;
      if (ReportLeftovers("GroupElement", GroupElement::liveCount(), error) && status == 0)
        status = kErrNoObject;
    } catch (...) {
      status = kErrUnexpected;
    }
    fInitialized = false;
  }
  // The leftover report already carries its status (an error keeps only
  // its newest text).
  if (status != 0 && error != nullptr && error->getCode() != status)
    error->push(status, nullptr);
  return status;
}

ElementBase* WendlinForTarvo::createWindowElement(const String& type, Tarvo::CWindow& window) {
  if (!fInitialized)
    return nullptr;
  WindowElement* element = nullptr;
  try {
    element = new WindowElement;
    element->setTypeName(type);
    auto* widget = new TarvoWindowWidget(element, &window);
    element->setWidget(widget);
    element->resetPropertyStates();
    element->setStyleOrTheme(String("theme"), Variant(String(kHostWindowTheme)));
    InstallTextPenHooks();
    return element;
  } catch (...) {
    // The element is the caller's only on success; a failure after its creation gives the
    // reference back here.
    if (element != nullptr)
      element->release();
    return nullptr;
  }
}

void WendlinForTarvo::disposeWindowElement(ElementBase* element) {
  if (element == nullptr)
    return;
  // The window is going or gone: the element's widget never deletes it.
  if (auto* widget = dynamic_cast<TarvoWindowWidget*>(element->widget()))
    widget->detachWindow(false);
  WindowElementBase* root = WindowElementBase::rootWindow();
  // The root's list is left before the reference is given back, as the element may not outlive the
  // release below.
  if (root != nullptr && root != element && root->getChildren().indexOf(element) >= 0)
    root->removeChild(element);
  element->release();
}

TarvoSystemPaneWidget* WendlinForTarvo::createSystemPaneWidget(ElementBase* element, KelvraUI::KelvraWendlinPane& pane,
                                                               bool inheritBackground, bool inheritForeground) {
  return new TarvoSystemPaneWidget(element, pane, inheritBackground, inheritForeground);
}

} // namespace Wendlin

//===- scripting/host/TarvoWendlinScriptUI.cpp - The framework script-UI object ===//
#include "scripting/host/TarvoWendlinScriptUI.h"

#include <cstdio>

#include "application/shell/InterfaceTheme.h"
#include "framework/runtime/CApplication.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CValueMessage.h"
#include "scriptbridge/tarvoadapter/TarvoWidgets.h"
#include "scriptbridge/tarvoadapter/WendlinForTarvo.h"
#include "scriptruntime/nbcore/Error.h"
#include "wendlin/element/ElementBase.h"

namespace KelvraScripting {

// Passes the script-UI wrapper's calls on to one back end, which this object creates here and
// releases in its destructor. The back end is given the address of fServices, so that member has
// to stay declared before fBackEnd and must not move, which the deleted copy operations help to
// ensure. The brightness function is passed as a callback, so the level is read at each call and
// not fixed now. Between start and stop, messages reach the back end's event dispatcher when there
// is one.
TarvoWendlinScriptUI::TarvoWendlinScriptUI(const FrameworkHostServices& services)
    : fServices(services), fBackEnd(new Wendlin::WendlinForTarvo(&fServices, [] { return KelvraUI::GetUIBrightnessLevel(); })) {}

TarvoWendlinScriptUI::~TarvoWendlinScriptUI() {
  // Covers an owner that never called stop; with no error object passed, a failure here goes
  // unreported. The release runs in the destructor's body, while fServices still exists.
  if (fBackEnd->isInitialized())
    fBackEnd->terminate(nullptr);
  fBackEnd->release();
}

int32_t TarvoWendlinScriptUI::start(Tarvo::CApplication* application) { return fBackEnd->start(application); }

void TarvoWendlinScriptUI::stop() {
  // Makes a stop without a start, or a second one after the back end has ended, do nothing.
  if (!fBackEnd->isInitialized())
    return;
  NbCore::Error error;
  if (fBackEnd->terminate(&error) != 0 && error.getCode() != 0)
    std::fprintf(stderr, "Script UI: %s\n", error.getMessage().encode().c_str());
}

NbCore::LiveObject* TarvoWendlinScriptUI::createHostWindowElement(const NbCore::String& kind, Tarvo::CWindow& window) {
  return fBackEnd->createWindowElement(kind, window);
}

void TarvoWendlinScriptUI::disposeHostWindowElement(NbCore::LiveObject& object) {
  // getAs answers null for an object that is not a toolkit element; such an object only loses a
  // reference, while a real element goes through the back end's own disposal.
  auto* element = static_cast<Wendlin::ElementBase*>(object.getAs(Wendlin::kElementID));
  if (element != nullptr)
    Wendlin::WendlinForTarvo::disposeWindowElement(element);
  else
    object.release();
}

void TarvoWendlinScriptUI::attachSystemPaneWidget(NbCore::LiveObject& object, KelvraUI::KelvraWendlinPane& pane,
                                                  bool inheritBackground, bool inheritForeground) {
  auto* element = static_cast<Wendlin::ElementBase*>(object.getAs(Wendlin::kElementID));
  if (element == nullptr)
    return;
  Wendlin::TarvoSystemPaneWidget* widget =
      fBackEnd->createSystemPaneWidget(element, pane, inheritBackground, inheritForeground);
  // An element that already has a native widget keeps it and gets the pane's widget as its owner;
  // replacing it with setWidget would detach the existing one from the element.
  if (auto* inner = static_cast<Wendlin::UIWidget*>(element->getAs(Wendlin::kNativeWidgetID)))
    inner->attachOwner(widget);
  else
    element->setWidget(widget);
}

bool TarvoWendlinScriptUI::hasEventDispatcher() const { return fBackEnd->getEventDispatcher() != nullptr; }

// As in the three methods below, false means that no dispatcher exists or that it did not handle
// the message.
bool TarvoWendlinScriptUI::dispatchMenu(const Tarvo::CMenuMessage& message) {
  Wendlin::TarvoEventDispatcher* dispatcher = fBackEnd->getEventDispatcher();
  return dispatcher != nullptr && dispatcher->HandleMenu(message);
}

bool TarvoWendlinScriptUI::dispatchCommand(const Tarvo::CCommandMessage& message) {
  Wendlin::TarvoEventDispatcher* dispatcher = fBackEnd->getEventDispatcher();
  return dispatcher != nullptr && dispatcher->HandleCommand(message);
}

bool TarvoWendlinScriptUI::dispatchValue(const Tarvo::CValueMessage& message) {
  Wendlin::TarvoEventDispatcher* dispatcher = fBackEnd->getEventDispatcher();
  return dispatcher != nullptr && dispatcher->HandleValue(message);
}

bool TarvoWendlinScriptUI::dispatchKeyboard(const Tarvo::CKeyboardMessage& message) {
  Wendlin::TarvoEventDispatcher* dispatcher = fBackEnd->getEventDispatcher();
  return dispatcher != nullptr && dispatcher->HandleKeyboard(message);
}

FrameworkScriptUI* MakeTarvoWendlinScriptUI(const FrameworkHostServices& services) {
  return new TarvoWendlinScriptUI(services);
}

} // namespace KelvraScripting

//===- wendlin/tarvoadapter/WendlinForTarvo.cpp - The framework back end --===//
#include "wendlin/tarvoadapter/WendlinForTarvo.h"

#include <new>
#include <string>

#include "scripting/nbcore/Error.h"
#include "wendlin/element/WindowElement.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/tarvoadapter/TarvoWidgets.h"
#include "wendlin/tarvoadapter/TarvoWindowWidget.h"
#include "wendlin/types/ControlElements.h"

namespace Wendlin {

using NbCore::String;
using NbCore::Variant;

namespace {

// Starts and stops the toolkit on the Tarvo framework and makes the widgets that tie its elements
// to framework windows and panes. The newest object constructed is the one current() answers.
// start creates and opens the event dispatcher; terminate shuts the base object down, closes the
// dispatcher and then counts the elements still alive. createWindowElement answers null unless
// start has succeeded and terminate has not yet run.
WendlinForTarvo* gCurrent = nullptr;
constexpr int32_t kErrUnexpected = 551;

/// Pushes the leftover message for a class with elements still alive;
/// answers whether it did.
bool ReportLeftovers(const char* className, int32_t count, NbCore::Error* error) {
  if (count == 0)
    return false;
  if (error != nullptr) {
    const String text(
        (std::string(className) + " shutdown failed: " + std::to_string(count) + " elements remaining").c_str());
    error->push(kErrNoObject, String(), &text, true);
  }
  return true;
}

} // namespace

WendlinForTarvo* WendlinForTarvo::current() { return gCurrent; }

WendlinForTarvo::WendlinForTarvo(const void* hostConfig) : fHostConfig(hostConfig) { gCurrent = this; }

WendlinForTarvo::~WendlinForTarvo() {
  // Runs while gCurrent still points here, so code called during the shutdown can still find this
  // object through current().
  if (fInitialized)
    terminate(nullptr);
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
    // The dispatcher is made current before it is opened, so code that runs during Open can
    // already look it up. fInitialized follows last, and a throw from Open leaves it false.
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
  int32_t status = 0;
  if (!fInitialized) {
    status = kErrNotInitialized;
  } else {
    try {
      status = WendlinBase::shutDown(error);
      TarvoEventDispatcher* dispatcher = fDispatcher;
      fDispatcher = nullptr;
      if (currentTarvoDispatcher() == dispatcher)
        setCurrentTarvoDispatcher(nullptr);
      if (dispatcher != nullptr) {
        dispatcher->Close();
        delete dispatcher;
      }
      WindowElementBase* root = WindowElementBase::rootWindow();
      // The root window is not counted as a leftover: with three windows alive, one of them the
      // root, the report says 2.
      const int32_t windows = WindowElementBase::windowCount() - (root != nullptr ? 1 : 0);
      // ReportLeftovers stands first in the condition so that it also runs when status is already
      // set. An earlier failure keeps its number, and both classes still get their report.
      if (ReportLeftovers("WindowElement", windows, error) && status == 0)
        status = kErrNoObject;
      if (ReportLeftovers("GroupElement", GroupElement::liveCount(), error) && status == 0)
        status = kErrNoObject;
    } catch (...) {
      status = kErrUnexpected;
    }
    // Cleared even after an exception, so the destructor does not run the shutdown a second time.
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
    element->setStyleOrTheme(String("theme"), Variant(String("KelvraMainWindow")));
    return element;
  } catch (...) {
    // element is still null when creating it was what failed. Otherwise its one reference is
    // dropped here, the reference that would have gone to the caller.
    if (element != nullptr)
      element->release();
    return nullptr;
  }
}

TarvoSystemPaneWidget* WendlinForTarvo::createSystemPaneWidget(ElementBase* element, KelvraUI::KelvraWendlinPane& pane,
                                                               bool inheritBackground, bool inheritForeground) {
  return new TarvoSystemPaneWidget(element, pane, inheritBackground, inheritForeground);
}

} // namespace Wendlin

//===- wendlin/types/WindowElement.cpp - Dialogs, palettes and windows ----===//

#include "wendlin/types/WindowElement.h"

#include <algorithm>
#include <new>
#include <vector>

#include "wendlin/element/ElementMemberIDs.h"
#include "wendlin/element/FrameworkInfo.h"
#include "wendlin/geometry/GeometryValues.h"
#include "wendlin/properties/ComponentProperties.h"
#include "wendlin/properties/GeometryProperties.h"
#include "wendlin/properties/TextProperties.h"
#include "wendlin/properties/WindowGlobalProperties.h"
#include "wendlin/properties/WindowProperties.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/support/ValueRoutines.h"
#include "wendlin/widgets/UIWidget.h"

namespace Wendlin {

using NbCore::Array;
using NbCore::Error;
using NbCore::LiveObject;
using NbCore::String;
using NbCore::Variant;

using MemberIDs::kEnabled;
using MemberIDs::kHide;
using MemberIDs::kShow;
using MemberIDs::kSize;
using MemberIDs::kVisible;

namespace {

constexpr uint32_t kWindowElementKind = 0x400C03;

/// The groups every window shares, made with the first window and released
/// with the last.
struct SharedWindowGroups {
  ComponentProperties* component = nullptr;
  ContainerProperties* container = nullptr;
  ControlProperties* control = nullptr;
  WindowDisplayProperties* display = nullptr;
  WindowGeometryProperties* geometry = nullptr;
  TextProperties* text = nullptr;
  WindowProperties* window = nullptr;
};
// These pointers carry the references from new, apart from what the windows hold through
// addComponent. A null component pointer also tells initWindowComponents that the set has to be
// made.
SharedWindowGroups gWindowGroups;

/// One list per modal run under way, the newest last; the lists hold no
/// references (a window leaves its list as it is destroyed).
std::vector<std::vector<WindowElement*>>* gModalDisabled = nullptr;
// The dialog whose show is running its modal loop, or null outside such runs. It holds no
// reference, so the destructor clears it when that window goes.
WindowElement* gCurrentModal = nullptr;

// Takes the pointer by reference so that it ends up null, which lets a later first window make the
// groups afresh.
template <typename Group>
void DropWindowGroup(Group*& group) {
  if (group) {
    group->release();
    group = nullptr;
  }
}

// An undefined value counts as false.
bool WindowReadsTrue(ElementBase& element, uint32_t id) {
  Variant v;
  element.get(id, v, nullptr);
  return !v.isUndefined() && v.getBool();
}

} // namespace

WindowElement::WindowElement()
    : WindowElementBase(String(), String(), kWindowElementKind, "onShow", nullptr, nullptr) {
  initWindowComponents();
}

WindowElement::WindowElement(WidgetCreator creator)
    : WindowElementBase(String("window"), String(), kWindowElementKind, "onShow", nullptr, creator) {
  // This runs before the prototype creates the list of modal runs below, so the first window is
  // not put among the disabled ones.
  initWindowComponents();
  if (rootWindow() == this) {
    // The class "Window" itself answers the class-wide members.
    auto* global = new WindowGlobalProperties;
    addComponent(global);
    global->release();
  }
  registerElementClass(getClassName(), this);
  const String none;
  for (const char* type : {"dialog", "palette", "window"}) {
    defineType(String(type), getClassName(), nullptr, &none);
  }
  if (!gModalDisabled) {
    gModalDisabled = new std::vector<std::vector<WindowElement*>>;
  }
}

// The groups come off this window before the shared set may be released. The base destructor has
// not run yet, so windowCount still includes this window and a count of 1 means that it is the
// last.
WindowElement::~WindowElement() {
  logMessage(String("Begin destruction"));
  for (LiveObject* group : std::initializer_list<LiveObject*>{
           fChildNameGroup, gWindowGroups.component, gWindowGroups.container, gWindowGroups.window, gWindowGroups.control, gWindowGroups.text,
           gWindowGroups.geometry, gWindowGroups.display}) {
    if (group) {
      removeComponent(static_cast<NbCore::LiveComponent*>(group));
    }
  }
  // initWindowComponents gave up its own reference to this group, so the pointer must not be used
  // once the component is removed.
  fChildNameGroup = nullptr;
  // popModalDisable calls put through the bare pointers in the lists, so a window that is going
  // away has to leave them first.
  forgetDisabledWindow(this);
  if (gCurrentModal == this) {
    gCurrentModal = nullptr;
  }
  if (windowCount() == 1) {
    releaseSharedGroups();
    delete gModalDisabled;
    gModalDisabled = nullptr;
  }
}

// Defaults are filled in with the first window as the sample element. The container group gets its
// defaults in initWindowComponents instead, once for each window.
void WindowElement::createSharedGroups(WindowElement* first) {
  gWindowGroups.component = new ComponentProperties;
  gWindowGroups.container = new ContainerProperties;
  gWindowGroups.control = new ControlProperties;
  gWindowGroups.display = new WindowDisplayProperties;
  gWindowGroups.geometry = new WindowGeometryProperties;
  gWindowGroups.text = new TextProperties;
  gWindowGroups.window = new WindowProperties;
  gWindowGroups.component->initDefaults(first);
  gWindowGroups.control->initDefaults(first);
  gWindowGroups.display->initDefaults(first);
  // A window is invisible until it is shown.
  gWindowGroups.display->setDefault(kVisible, Variant(false));
  gWindowGroups.geometry->initDefaults(first);
  gWindowGroups.text->initDefaults(first);
  gWindowGroups.window->initDefaults(first);
}

void WindowElement::releaseSharedGroups() {
  DropWindowGroup(gWindowGroups.component);
  DropWindowGroup(gWindowGroups.container);
  DropWindowGroup(gWindowGroups.control);
  DropWindowGroup(gWindowGroups.display);
  DropWindowGroup(gWindowGroups.geometry);
  DropWindowGroup(gWindowGroups.text);
  DropWindowGroup(gWindowGroups.window);
}

void WindowElement::initWindowComponents() {
  if (windowCount() == 1 || !gWindowGroups.component) {
    createSharedGroups(this);
  }
  fChildNameGroup = new ChildnameProperties;
  addComponent(fChildNameGroup);
  fChildNameGroup->initDefaults(this);
  // The window holds the group through addComponent from here on; fChildNameGroup stays behind as
  // a plain pointer for the destructor.
  fChildNameGroup->release();
  addComponent(gWindowGroups.component);
  addComponent(gWindowGroups.container);
  gWindowGroups.container->initDefaults(this);
  addComponent(gWindowGroups.window);
  addComponent(gWindowGroups.control);
  addComponent(gWindowGroups.text);
  addComponent(gWindowGroups.geometry);
  addComponent(gWindowGroups.display);
  if (gModalDisabled && !gModalDisabled->empty()) {
    // Made while a modal dialog runs: disabled until that run ends.
    put(kEnabled, Variant(false), nullptr);
    // Being in the newest list is what gets the window enabled again by popModalDisable. If it is
    // a dialog shown during that run, setCurrentModalDialog takes it out and enables it earlier.
    gModalDisabled->back().push_back(this);
  }
}

void* WindowElement::getAs(uint32_t id) {
  return id == kWindowElementID ? this : WindowElementBase::getAs(id);
}

const void* WindowElement::getAs(uint32_t id) const {
  return id == kWindowElementID ? this : WindowElementBase::getAs(id);
}

// No state is copied: the result is a fresh window without a type, made by the script constructor.
// Exceptions become codes here, and out stays null on failure.
int32_t WindowElement::clone(LiveObject*& out) {
  out = nullptr;
  try {
    out = new WindowElement;
    return 0;
  } catch (const std::bad_alloc&) {
    return kErrNoMemory;
  } catch (...) {
    return kErrNotAllowed;
  }
}

namespace {
/// Deletes the widgets below element whose native controls went with an
/// earlier native window, deepest first, so that initializeChildren makes
/// them again and pushes the stored values to them. Child windows keep
/// theirs.
void dropOrphanedWidgets(ElementBase* element) {
  const ElementList children = element->getChildren();
  for (int32_t i = 0; i < children.size(); ++i) {
    ElementBase* child = children[i];
    if (child->getAs(kWindowElementID)) {
      continue;
    }
    dropOrphanedWidgets(child);
    UIWidget* orphan = child->widget();
    if (orphan && !orphan->hasNativeControl()) {
      // The element lets go of the widget before the delete, so it does not point at freed memory
      // while the widget's destructor runs.
      child->setWidget(nullptr);
      delete orphan;
    }
  }
}
/// Pushes every stored value of element and the elements below it to
/// their widgets (child windows aside).
int32_t applyAllProperties(ElementBase* element) {
  // The element's own values go in before those of its children, and the first code other than 0
  // ends the walk.
  if (const int32_t code = element->applyProperties(true)) {
    return code;
  }
  const ElementList children = element->getChildren();
  for (int32_t i = 0; i < children.size(); ++i) {
    if (!children[i]->getAs(kWindowElementID)) {
      if (const int32_t code = applyAllProperties(children[i])) {
        return code;
      }
    }
  }
  return 0;
}
} // namespace

// Builds the native side in a fixed order: orphaned widgets go, new ones are made, stored values
// are applied after a teardown, then the default and cancel buttons are set. Both initialize and
// prepareWindow come here, and failures are thrown, not returned.
void WindowElement::createNativeWindow(Error* error) {
  dropOrphanedWidgets(this);
  int32_t code = initializeChildren(error);
  // The children made before this native window (from resource text, or
  // kept from an earlier run) get their widgets in it.
  const ElementList children = getChildren();
  for (int32_t i = 0; code == 0 && i < children.size(); ++i) {
    if (!children[i]->getAs(kWindowElementID)) {
      code = children[i]->initializeChildren(error);
    }
  }
  if (code) {
    // With an error object the caller gets the general error and its text in place of the original
    // code; without one the code itself is thrown.
    if (error) {
      throw RuntimeError(kErrGeneral, Variant(String("Unable to create Window")));
    }
    throw RuntimeError(code);
  }
  if (fTornDown) {
    // The new window and views take every value the earlier ones had.
    code = applyAllProperties(this);
    if (code) {
      throw RuntimeError(code);
    }
    // Cleared only after the values went in. If applying them throws, the flag stays set and the
    // next attempt applies them again.
    fTornDown = false;
  }
  // A new native window learns the buttons an earlier one had.
  if (ElementBase* button = getDefaultElement()) {
    setDefaultElement(button);
  }
  if (ElementBase* button = getCancelElement()) {
    setCancelElement(button);
  }
  // Set last, so that a throw above leaves it false and the next prepareWindow starts the creation
  // over.
  fNativeWindowCreated = true;
}

// The base has to read the arguments first, since the native window is built from what it stores.
// A base failure is returned as a code, while one from createNativeWindow leaves as an exception.
int32_t WindowElement::initialize(const Array& arguments, Error* error) {
  if (const int32_t code = WindowElementBase::initialize(arguments, error)) {
    return code;
  }
  createNativeWindow(error);
  return 0;
}

void WindowElement::initializeProperties() {
  WindowElementBase::initializeProperties();
  const NbCore::HashTable& properties = getCreationProperties();
  // Tests only whether the name was given, whatever its value, while isTrue below also reads the
  // value as a boolean.
  auto present = [&](const char* name) { return properties.find(name, false) != nullptr; };
  auto isTrue = [&](const char* name) {
    const Variant* v = properties.find(name, false);
    return v && v->getBool();
  };
  uint32_t bits = 0;
  if (isTrue("borderless")) {
    bits |= kWindowBorderless;
  }
  if (present("closeButton")) {
    bits |= kWindowCloseButton;
  }
  if (present("closeOnKey")) {
    bits |= kWindowCloseOnKey;
  }
  if (isTrue("independent")) {
    bits |= kWindowIndependent;
  }
  if (present("maximizeButton")) {
    bits |= kWindowMaximizeButton;
  }
  if (present("minimizeButton")) {
    bits |= kWindowMinimizeButton;
  }
  if (isTrue("resizeable")) {
    bits |= kWindowResizeable;
  }
  // The bits are gathered first and added in one go. For example, borderless and resizeable both
  // true give 0x10 | 0x400 = 0x410.
  addCreationFlags(bits);
}

void WindowElement::removeChild(ElementBase* child) {
  if (!child) {
    return;
  }
  forgetElement(child);
  // The list is checked as well as the kind, so a proxy that is no longer listed does not lose a
  // second reference.
  const bool proxy = child->getAs(kProxyWindowElementID) != nullptr && getChildren().indexOf(child) >= 0;
  if (proxy) {
    // The reference findOrCreate left on a new proxy belongs to the list.
    child->release();
  }
  WindowElementBase::removeChild(child);
}

int32_t WindowElement::prepareWindow(Error* error) {
  if (fPrepared) {
    return 0;
  }
  if (!fNativeWindowCreated) {
    createNativeWindow(error);
  }
  // Set before the base preparation so that a nested call returns 0 at once instead of starting
  // over. A failure below clears it again, and the next show retries.
  fPrepared = true;
  if (const int32_t code = WindowElementBase::prepareWindow(error)) {
    fPrepared = false;
    return code;
  }
  Variant size;
  get(kSize, size, nullptr);
  const auto* dimension =
      size.getLiveObject() ? static_cast<const Dimension*>(size.getLiveObject()->getAs(kDimensionID)) : nullptr;
  // A size that is not a Dimension is left alone, and the window still counts as prepared.
  if (!dimension) {
    return 0;
  }
  int32_t w = 0;
  int32_t h = 0;
  dimension->getWidthHeight(w, h);
  uint32_t screenWidth = 0;
  uint32_t screenHeight = 0;
  FrameworkInfo::get().getScreenSize(screenWidth, screenHeight);
  // The values are unsigned, so a screen of 50 or less gives 0 here instead of wrapping round to a
  // huge limit.
  uint32_t limitWidth = screenWidth > 50 ? screenWidth - 50 : 0;
  uint32_t limitHeight = screenHeight > 50 ? screenHeight - 50 : 0;
  // The limits are converted in place before the comparison, because the window's size was read as
  // a script value.
  toScriptSize(limitWidth, limitHeight);
  uint32_t width = static_cast<uint32_t>(w);
  uint32_t height = static_cast<uint32_t>(h);
  // Each side is cut on its own. With limits of 1870 by 1030, a window of 2000 by 500 becomes 1870
  // by 500; one of 800 by 600 is not put again.
  const bool cut = width > limitWidth || height > limitHeight;
  if (cut) {
    width = std::min(width, limitWidth);
    height = std::min(height, limitHeight);
    auto* smaller = new Dimension(static_cast<int32_t>(width), static_cast<int32_t>(height));
    Variant value;
    value.setLiveObject(smaller);
    smaller->release();
    put(kSize, value, nullptr);
  }
  return 0;
}

// The element is stored even when there is no widget yet; createNativeWindow calls this again with
// the stored element to tell the new window. Null clears the native button too.
void WindowElement::setDefaultElement(ElementBase* element) {
  storeDefaultElement(element);
  if (UIWidget* own = widget()) {
    if (auto* native = static_cast<UIWidgetWindowInterface*>(own->getInterface(kWindowInterface))) {
      native->setDefaultButton(element ? element->getLiveWidget() : nullptr);
    }
  }
}

// Works as setDefaultElement does, storing first and then telling the native window if there is
// one.
void WindowElement::setCancelElement(ElementBase* element) {
  storeCancelElement(element);
  if (UIWidget* own = widget()) {
    if (auto* native = static_cast<UIWidgetWindowInterface*>(own->getInterface(kWindowInterface))) {
      native->setCancelButton(element ? element->getLiveWidget() : nullptr);
    }
  }
}

void WindowElement::windowActivated(bool active) {
  // The handlers below may drop the last outside reference to this window, so one is held until
  // the method returns.
  Variant hold;
  hold.setLiveObject(this);
  // Read again before the handler runs, so that the script sees the new state of "active".
  rereadProperty(MemberIDs::kActive);
  if (active) {
    callEventHandler(String("onActivate"));
    // Asked for after onActivate, so a handler that changes the active element decides where the
    // focus goes.
    if (ElementBase* focus = getActiveElement()) {
      if (UIWidget* w = focus->getLiveWidget()) {
        w->setFocus(true);
      }
    }
  } else {
    callEventHandler(String("onDeactivate"));
  }
}

// Only this window's own widget is deleted here. The children's widgets stay attached to their
// elements until dropOrphanedWidgets finds them without a native control at the next creation. The
// three flags make the next prepareWindow create the window, apply the values and prepare it
// again.
void WindowElement::destroyNativeWindow() {
  UIWidget* own = widget();
  setWidget(nullptr);
  delete own;
  fTornDown = true;
  fNativeWindowCreated = false;
  fPrepared = false;
}

// Modal runs ---------------------------------------------------------------------------------------

void WindowElement::pushModalDisable() {
  if (!gModalDisabled) {
    return;
  }
  // The list is added before the root is looked up, so a popModalDisable that follows has its own
  // list to take off even if no window was disabled.
  gModalDisabled->emplace_back();
  WindowElementBase* root = rootWindow();
  if (!root) {
    return;
  }
  const ElementList windows = root->getChildren();
  for (int32_t i = 0; i < windows.size(); ++i) {
    auto* window = static_cast<WindowElement*>(windows[i]->getAs(kWindowElementID));
    // The current modal dialog has to stay enabled to take input. The dynamic_cast leaves out a
    // child that answers the window id but is not itself a WindowElement.
    if (!window || window == gCurrentModal || !dynamic_cast<WindowElement*>(windows[i])) {
      continue;
    }
    // Only windows that are enabled now are recorded. If an outer run has disabled a palette, an
    // inner run skips it, so ending the inner run does not enable the palette while the outer one
    // goes on.
    if (WindowReadsTrue(*window, kEnabled)) {
      window->put(kEnabled, Variant(false), nullptr);
      gModalDisabled->back().push_back(window);
    }
  }
}

void WindowElement::popModalDisable() {
  if (!gModalDisabled || gModalDisabled->empty()) {
    return;
  }
  // The list is moved out and taken off before any window is enabled, so whatever the puts set off
  // finds this run already ended.
  const std::vector<WindowElement*> windows = std::move(gModalDisabled->back());
  gModalDisabled->pop_back();
  for (WindowElement* window : windows) {
    window->put(kEnabled, Variant(true), nullptr);
  }
}

// The answer matters to setCurrentModalDialog: true means that a modal run had disabled the
// window, false that it is in no list.
bool WindowElement::forgetDisabledWindow(WindowElement* window) {
  if (!gModalDisabled) {
    return false;
  }
  // Goes from the newest run to the oldest and stops at the first hit.
  for (auto list = gModalDisabled->rbegin(); list != gModalDisabled->rend(); ++list) {
    auto at = std::find(list->begin(), list->end(), window);
    if (at != list->end()) {
      list->erase(at);
      return true;
    }
  }
  return false;
}

// The previous dialog is handed back so that a nested show can restore it afterwards. Null is
// accepted and leaves no dialog current.
WindowElement* WindowElement::setCurrentModalDialog(WindowElement* window) {
  WindowElement* previous = gCurrentModal;
  gCurrentModal = window;
  // A window that a script disabled itself is in no list, so it stays disabled.
  if (window && forgetDisabledWindow(window)) {
    window->put(kEnabled, Variant(true), nullptr);
  }
  return previous;
}

WindowElement* WindowElement::getCurrentModalDialog() {
  return gCurrentModal;
}

// show and hide ------------------------------------------------------------------------------------

int32_t WindowDisplayProperties::call(LiveObject* owner, uint32_t id, const Array& arguments, Variant& result,
                                      Error* error) {
  if (id != kShow && id != kHide) {
    return DisplayProperties::call(owner, id, arguments, result, error);
  }
  result.doErase();
  auto* window = owner ? static_cast<WindowElement*>(owner->getAs(kWindowElementID)) : nullptr;
  auto* element = owner ? dynamic_cast<WindowElement*>(static_cast<ElementBase*>(owner->getAs(kElementID))) : nullptr;
  // The two lookups must lead to the same object. An owner that answers the window id with some
  // other object is refused, as is one that is no window; without an owner the bare code is
  // returned.
  if (!window || window != element) {
    return owner ? owner->setError(kErrUnknownMethod, id, error, false) : kErrUnknownMethod;
  }
  return guardDispatch(*owner, id, error, [&]() -> int32_t {
    // A handler may release the window while it runs.
    Variant hold;
    hold.setLiveObject(window);
    if (id == kShow) {
      const int32_t code = window->prepareWindow(error);
      // A dialog stays current until its own show call returns, even after "hide" has ended the
      // loop, so showing it again from one of its handlers ends here. This test comes before the
      // preparation's code is looked at.
      if (window == WindowElement::getCurrentModalDialog()) {
        throw RuntimeError(kErrGeneral, Variant(String("It is illegal to hide a dialog window then show it again")));
      }
      if (code) {
        return code;
      }
      // The handler runs after the preparation and before the window appears, so it finds the
      // window laid out and can still change it unseen.
      window->callEventHandler(String("onShow"));
      UIWidget* native = window->getLiveWidget();
      if (window->isDialog()) {
        WindowElement* previous = WindowElement::setCurrentModalDialog(window);
        // This is the answer if nothing sets another result during the run, so it has to be in
        // place before the loop starts.
        window->setModalResult(2);
        if (native) {
          // For a dialog this call runs the modal loop and comes back when the dialog has ended;
          // the lines below are the clean-up after the run.
          native->showOrHide(true);
        }
        result.setInteger(window->getModalResult());
        // Restores the outer dialog of a nested run, or null when there was none.
        WindowElement::setCurrentModalDialog(previous);
        // Comes last because it deletes the widget, after which the native pointer must not be
        // used.
        window->destroyNativeWindow();
      } else {
        if (native) {
          native->showOrHide(true);
        }
        result.setInteger(0);
        // Showing changed the native state, so the stored "visible" is brought up to date.
        window->rereadProperty(kVisible);
      }
      return 0;
    }
    UIWidget* native = window->widget();
    auto* frame = native ? static_cast<UIWidgetWindowInterface*>(native->getInterface(kWindowInterface)) : nullptr;
    Variant visible;
    window->getPropertyValue(kVisible, visible);
    // The stored value may be missing, in which case it is read from the widget and fetched a
    // second time.
    if (visible.isUndefined()) {
      window->rereadProperty(kVisible);
      window->getPropertyValue(kVisible, visible);
    }
    // Hiding a window that is not visible, or one whose widget has no window interface, does
    // nothing and still answers 0.
    if (!visible.isUndefined() && visible.getBool() && frame) {
      if (window->isDialog()) {
        frame->endModal(0);
        // The show call of this dialog is still waiting in its loop. Once the loop ends it reads
        // this 0 as its answer, in place of the 2 it began with.
        window->setModalResult(0);
      } else {
        native->showOrHide(false);
      }
      window->rereadProperty(kVisible);
    }
    return 0;
  });
}

} // namespace Wendlin

//===- wendlin/widgetimpl/UIWidget.cpp - The native widget --------------===//

#include "wendlin/widgets/UIWidget.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "wendlin/element/ElementBase.h"
#include "wendlin/element/FrameworkInfo.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/support/ValueRoutines.h"

namespace Wendlin {

using NbCore::Array;
using NbCore::Rect;
using NbCore::String;
using NbCore::Variant;

// Forwards widget operations down a chain of wrappers: a widget with an inner widget in fDelegate
// hands the call to it, and one without falls back to its element, to a neutral default, or to the
// kErrNotSupported exception thrown here. attachOwner builds the chain, and the destructor takes
// it apart. Events that bubble climb the element tree from container to container instead. The
// kind interfaces for windows, lists, list items, tabs, selections and documents repeat the
// pattern with their own fDelegate, which attach must set first. Lists also keep the item indices
// contiguous as items come and go.
void UIWidget::notSupported() {
  throw RuntimeError(kErrNotSupported);
}

UIWidget::UIWidget(ElementBase* element) : fElement(element) {}

// An outer widget owns its inner one, so deleting the outermost widget deletes the whole chain.
// Deleting an inner widget by itself only unhooks it, and its owner then behaves as a widget
// without a delegate.
UIWidget::~UIWidget() {
  if (fDelegate) {
    UIWidget* inner = fDelegate;
    // Both links are cut before the delete, so the inner destructor finds no owner and does not
    // write back into this half-destroyed object.
    fDelegate = nullptr;
    inner->fOwner = nullptr;
    delete inner;
  }
  if (fOwner) {
    fOwner->fDelegate = nullptr;
  }
}

// Puts owner around this widget: owner forwards to it from now on and becomes responsible for
// deleting it. The element is told to use owner in place of this widget, so later calls through
// the element enter at the outer end. A null owner only clears fOwner and skips the rest.
UIWidgetGState* UIWidget::attachOwner(UIWidget* owner) {
  fOwner = owner;
  if (owner) {
    owner->fDelegate = this;
    if (ElementBase* element = getEventElement()) {
      element->replaceWidget(this, owner);
    }
    UIWidgetGState* mine = getGState();
    UIWidgetGState* theirs = owner->getGState();
    UIWidgetGState* dummy = DummyWidgetGState::get();
    if (mine != theirs && mine != dummy && theirs != dummy) {
      mine->linkTo(theirs);
    }
  }
  return getGState();
}

void UIWidget::attachEventHandler() {
  notSupported();
}

void UIWidget::detachEventHandler() {
  notSupported();
}

// The innermost widget's fValid decides. The outer widgets' own fValid is not consulted while they
// have a delegate.
bool UIWidget::hasNativeControl() {
  return fDelegate ? fDelegate->hasNativeControl() : fValid;
}

// Only marks the innermost widget as having no native control. Nothing native is destroyed at this
// level.
void UIWidget::releaseNativeControl() {
  if (fDelegate) {
    fDelegate->releaseNativeControl();
    return;
  }
  fValid = false;
}

ElementBase* UIWidget::getElement() {
  return fDelegate ? fDelegate->getElement() : fElement;
}

ElementBase* UIWidget::getEventElement() {
  return fDelegate ? fDelegate->getEventElement() : fElement;
}

// Without a delegate the answer is the shared dummy state rather than null, so callers can use the
// result without a null check.
UIWidgetGState* UIWidget::getGState() {
  return fDelegate ? fDelegate->getGState() : DummyWidgetGState::get();
}

bool UIWidget::ownsNativeControl() {
  return fDelegate ? fDelegate->ownsNativeControl() : fOwnsNative;
}

void* UIWidget::getNativeView() {
  return fDelegate ? fDelegate->getNativeView() : nullptr;
}

// Null means that the widget does not offer this kind. The attach methods below rely on that to
// end up without a delegate.
UIWidgetInterface* UIWidget::getInterface(int32_t kind) {
  return fDelegate ? fDelegate->getInterface(kind) : nullptr;
}

// The limit is the screen less 50 in each direction, then converted by toScriptSize. A 1024 x 768
// screen gives 974 x 718 before that conversion.
void UIWidget::getMaximumSize(uint32_t& width, uint32_t& height) {
  if (fDelegate) {
    fDelegate->getMaximumSize(width, height);
    return;
  }
  Rect screen;
  FrameworkInfo::get().getScreenBounds(screen);
  width = clampToUnsigned(screen.width() - 50);
  height = clampToUnsigned(screen.height() - 50);
  toScriptSize(width, height);
}

void UIWidget::getMinimumSize(uint32_t& width, uint32_t& height) {
  if (fDelegate) {
    fDelegate->getMinimumSize(width, height);
    return;
  }
  width = 0;
  height = 0;
}

// Operations that forward or fail with -36.
#define WENDLIN_FORWARD(call)                                                                                          \
  if (!fDelegate) {                                                                                                    \
    notSupported();                                                                                                    \
  }                                                                                                                    \
  return fDelegate->call

void UIWidget::getPreferredSize(uint32_t& width, uint32_t& height) {
  // The macro throws before the return when there is no delegate, so fDelegate is never null where
  // it is used. It expands to several statements, so it has to stand alone as a function body and
  // not under an unbraced if.
  WENDLIN_FORWARD(getPreferredSize(width, height));
}

// A widget without a delegate counts as having no frame, so the outer size equals the content
// size. This one does not throw.
void UIWidget::getFrameSizeForContent(uint32_t width, uint32_t height, uint32_t& outWidth, uint32_t& outHeight) {
  if (fDelegate) {
    fDelegate->getFrameSizeForContent(width, height, outWidth, outHeight);
    return;
  }
  outWidth = width;
  outHeight = height;
}

void UIWidget::getBorderInsets(Rect& out) {
  WENDLIN_FORWARD(getBorderInsets(out));
}
void UIWidget::getWindowBounds(Rect& out) {
  WENDLIN_FORWARD(getWindowBounds(out));
}
bool UIWidget::hasFocus() {
  WENDLIN_FORWARD(hasFocus());
}
void UIWidget::setFocus(bool focus) {
  WENDLIN_FORWARD(setFocus(focus));
}
void UIWidget::getBounds(Rect& out) {
  WENDLIN_FORWARD(getBounds(out));
}
void UIWidget::setBounds(const Rect& bounds) {
  WENDLIN_FORWARD(setBounds(bounds));
}
bool UIWidget::isEnabled() {
  WENDLIN_FORWARD(isEnabled());
}
void UIWidget::setEnabled(bool enabled) {
  WENDLIN_FORWARD(setEnabled(enabled));
}
String UIWidget::getHelpTip() {
  WENDLIN_FORWARD(getHelpTip());
}
void UIWidget::setHelpTip(const String& tip) {
  WENDLIN_FORWARD(setHelpTip(tip));
}
UIImage* UIWidget::getImage() {
  WENDLIN_FORWARD(getImage());
}
void UIWidget::setImage(UIImage* image) {
  WENDLIN_FORWARD(setImage(image));
}

// Reads the live bounds instead of the stored ones. The base getBounds throws without a delegate,
// so the innermost widget has to supply its own.
void UIWidget::getLocation(int32_t& x, int32_t& y) {
  if (fDelegate) {
    fDelegate->getLocation(x, y);
    return;
  }
  Rect r;
  getBounds(r);
  // Brings the stored rectangle up to date with what was just read, so that the next setLocation
  // or setSize compares with the real position and not with an old one. Bounds that were not set
  // explicitly stay that way.
  if (hasExplicitBounds()) {
    setExplicitBounds(r);
  }
  // Rounds toward zero, so 12.9 gives 12 and -12.9 gives -12. NaN becomes 0 and values beyond the
  // int32_t range are clamped, because casting them directly would be undefined behaviour.
  auto truncate = [](double d) -> int32_t {
    if (std::isnan(d)) {
      return 0;
    }
    return d >= 2147483647.0 ? INT32_MAX : (d <= -2147483648.0 ? INT32_MIN : static_cast<int32_t>(d));
  };
  x = truncate(r.left);
  y = truncate(r.top);
}

void UIWidget::setLocation(int32_t x, int32_t y) {
  if (fDelegate) {
    fDelegate->setLocation(x, y);
    return;
  }
  // The position is always recorded, but it reaches setBounds only if it changed and the bounds
  // are explicit. A location set before any size therefore waits in fStoredBounds until the size
  // arrives.
  if (moveStoredBounds(x, y) && hasExplicitBounds()) {
    setBounds(fStoredBounds);
  }
}

// Bit 1 of fBoundsFlags says that a position has been stored and bit 2 that a size has. Returns
// false only if this same position was already stored; without the bit, a first move to the
// rectangle's initial coordinates still counts as a change.
bool UIWidget::moveStoredBounds(int32_t x, int32_t y) {
  if ((fBoundsFlags & 1) && fStoredBounds.left == x && fStoredBounds.top == y) {
    return false;
  }
  fStoredBounds.moveTo(x, y);
  fBoundsFlags |= 1;
  return true;
}

void UIWidget::getStepSizes(double& small, double& large) {
  WENDLIN_FORWARD(getStepSizes(small, large));
}
void UIWidget::setStepSizes(double small, double large) {
  WENDLIN_FORWARD(setStepSizes(small, large));
}

void UIWidget::getSize(uint32_t& width, uint32_t& height) {
  if (fDelegate) {
    fDelegate->getSize(width, height);
    return;
  }
  Rect r;
  getBounds(r);
  // As in getLocation, explicit bounds are refreshed from the live ones before the size is
  // reported.
  if (hasExplicitBounds()) {
    setExplicitBounds(r);
  }
  width = clampToUnsigned(r.right - r.left);
  height = clampToUnsigned(r.bottom - r.top);
}

void UIWidget::setSize(uint32_t width, uint32_t height) {
  if (fDelegate) {
    fDelegate->setSize(width, height);
    return;
  }
  // Completes what setLocation may have begun: once both parts are stored, the whole rectangle
  // goes to setBounds in one call.
  if (resizeStoredBounds(width, height) && hasExplicitBounds()) {
    setBounds(fStoredBounds);
  }
}

// Keeps the left and top edges and moves the other two: with left 10 and top 20, a size of 100 x
// 50 gives right 110 and bottom 70. An equal size is skipped only when position and size are both
// stored (flags 3), so a repeated size without a position still returns true.
bool UIWidget::resizeStoredBounds(uint32_t width, uint32_t height) {
  if (fBoundsFlags == 3 && fStoredBounds.width() == width && fStoredBounds.height() == height) {
    return false;
  }
  fStoredBounds.right = fStoredBounds.left + width;
  fStoredBounds.bottom = fStoredBounds.top + height;
  fBoundsFlags |= 2;
  return true;
}

bool UIWidget::getValue() {
  WENDLIN_FORWARD(getValue());
}
void UIWidget::setValue(bool value) {
  WENDLIN_FORWARD(setValue(value));
}
String UIWidget::getText() {
  WENDLIN_FORWARD(getText());
}
void UIWidget::setText(const String& text) {
  WENDLIN_FORWARD(setText(text));
}
String UIWidget::getJustification() {
  WENDLIN_FORWARD(getJustification());
}
void UIWidget::setJustification(int32_t justification) {
  WENDLIN_FORWARD(setJustification(justification));
}
void UIWidget::getSelection(int32_t& start, int32_t& end) {
  WENDLIN_FORWARD(getSelection(start, end));
}
void UIWidget::setSelection(int32_t start, int32_t end) {
  WENDLIN_FORWARD(setSelection(start, end));
}
String UIWidget::getTitle() {
  WENDLIN_FORWARD(getTitle());
}
void UIWidget::setTitle(const String& title) {
  WENDLIN_FORWARD(setTitle(title));
}
// Optional for a widget: without a delegate the layout is dropped silently, where setTitle would
// throw.
void UIWidget::setTitleLayout(NbCore::LiveObject* layout) {
  if (fDelegate) {
    fDelegate->setTitleLayout(layout);
  }
}

void UIWidget::relayNotification() {
  if (fDelegate) {
    fDelegate->relayNotification();
  }
}

void UIWidget::getRange(double& value, double& minimum, double& maximum) {
  WENDLIN_FORWARD(getRange(value, minimum, maximum));
}
void UIWidget::setRange(double value, double minimum, double maximum) {
  WENDLIN_FORWARD(setRange(value, minimum, maximum));
}
bool UIWidget::isVisible() {
  WENDLIN_FORWARD(isVisible());
}
void UIWidget::setVisible(bool visible) {
  WENDLIN_FORWARD(setVisible(visible));
}
void UIWidget::showOrHide(bool show) {
  WENDLIN_FORWARD(showOrHide(show));
}
void UIWidget::notify(const String& eventName, const Array& arguments) {
  WENDLIN_FORWARD(notify(eventName, arguments));
}

// Ends in notify with an empty argument list. The innermost widget needs its own notify, since the
// base one throws when there is no delegate.
void UIWidget::notifyByName(const String& eventName) {
  if (fDelegate) {
    fDelegate->notifyByName(eventName);
    return;
  }
  notify(eventName, Array());
}

bool UIWidget::isKeyboardFocusable() {
  if (fDelegate) {
    return fDelegate->isKeyboardFocusable();
  }
  // The order of the tests matters: isEnabled and isVisible are asked only for an element whose
  // kind takes the tab focus. Other widgets get false even if they do not implement those two,
  // whose base versions throw.
  return fElement && (fElement->getKindFlags() & kKindTabFocus) && isEnabled() && isVisible();
}

// The container does the moving, with this widget's element as the starting point. An element
// without a container has no siblings to move to, so the result is false.
bool UIWidget::moveFocusFromHere(bool forward, bool wrap) {
  if (fDelegate) {
    return fDelegate->moveFocusFromHere(forward, wrap);
  }
  ElementBase* element = getEventElement();
  ElementBase* container = element ? element->getContainer() : nullptr;
  return container && container->moveFocus(element, forward, wrap);
}

NbCore::SimpleArray<ElementBase*> UIWidget::getChildList() {
  if (fDelegate) {
    return fDelegate->getChildList();
  }
  return fElement ? fElement->getChildren() : NbCore::SimpleArray<ElementBase*>();
}

ElementBase* UIWidget::getParentContainer() {
  if (fDelegate) {
    return fDelegate->getParentContainer();
  }
  return fElement ? fElement->getContainer() : nullptr;
}

ElementBase* UIWidget::getWindowElementOf(bool requireAlive) {
  if (fDelegate) {
    return fDelegate->getWindowElementOf(requireAlive);
  }
  return fElement ? fElement->getWindowElement(requireAlive) : nullptr;
}

// A missing element is reported as the kErrNoObject return value and not thrown, unlike the
// operations a widget does not support.
int32_t UIWidget::callScriptHandler(const String& eventName, const Array& arguments, Variant& result, bool flag) {
  if (fDelegate) {
    return fDelegate->callScriptHandler(eventName, arguments, result, flag);
  }
  return fElement ? fElement->callHandler(eventName, arguments, result, nullptr) : kErrNoObject;
}

int32_t UIWidget::callScriptHandlerByName(const String& eventName) {
  if (fDelegate) {
    return fDelegate->callScriptHandlerByName(eventName);
  }
  return fElement ? fElement->callEventHandler(eventName) : kErrNoObject;
}

// Marks the element's property as no longer valid without giving it a new value;
// setElementProperty is the one that stores a value.
void UIWidget::invalidateProperty(uint32_t id) {
  if (fDelegate) {
    fDelegate->invalidateProperty(id);
  } else if (fElement) {
    fElement->setPropertyValid(id, false);
  }
}

bool UIWidget::setElementProperty(uint32_t id, const Variant& value) {
  if (fDelegate) {
    return fDelegate->setElementProperty(id, value);
  }
  // Stays false when there is no element, so callers see that nothing changed.
  bool changed = false;
  if (fElement) {
    fElement->setPropertyValue(id, value, false, &changed);
  }
  return changed;
}

bool UIWidget::updateProperty(uint32_t id) {
  if (fDelegate) {
    return fDelegate->updateProperty(id);
  }
  return fElement && fElement->refreshPropertyChanged(id);
}

// Called on the container's widget, while moveFocusFromHere starts at the child. A null child is
// passed on as a null starting element.
bool UIWidget::moveFocusAmongChildren(UIWidget* child, bool forward, bool wrap) {
  if (fDelegate) {
    return fDelegate->moveFocusAmongChildren(child, forward, wrap);
  }
  ElementBase* from = child ? child->getEventElement() : nullptr;
  return fElement && fElement->moveFocus(from, forward, wrap);
}

// The innermost widget gets the event first, and each wrapper sees it only if everything inside it
// returned false. The first true ends the routing. A widget without a delegate throws here, so the
// innermost one must have its own version.
bool UIWidget::routeNativeEvent(NativeEvent& event, int32_t& status) {
  if (!fDelegate) {
    notSupported();
  }
  if (fDelegate->routeNativeEvent(event, status)) {
    return true;
  }
  return handleEvent(event, status);
}

bool UIWidget::handleEvent(NativeEvent& event, int32_t& status) {
  WENDLIN_FORWARD(handleEvent(event, status));
}
bool UIWidget::callNextHandler(NativeEvent& event, int32_t& status) {
  WENDLIN_FORWARD(callNextHandler(event, status));
}
void UIWidget::getEventKeyState(NativeEvent& event, KeyState& out) {
  WENDLIN_FORWARD(getEventKeyState(event, out));
}

#undef WENDLIN_FORWARD

namespace {

/// The widget of the element's container, to which bubbled events pass.
UIWidget* ContainerWidget(ElementBase* element) {
  ElementBase* container = element ? element->getContainer() : nullptr;
  return container ? container->widget() : nullptr;
}

} // namespace

// Climbs one container at a time until a widget overrides this and returns true, or until there is
// no container or it has no widget, which gives false. The container's widget may itself be a
// wrapper, in which case its delegate chain is followed before the climb goes on.
bool UIWidget::handleBubbledEvent(NativeEvent& event, const KeyState& keys) {
  if (fDelegate) {
    return fDelegate->handleBubbledEvent(event, keys);
  }
  UIWidget* up = ContainerWidget(fElement);
  return up && up->handleBubbledEvent(event, keys);
}

bool UIWidget::handleBubbledEventToo(NativeEvent& event, const KeyState& keys) {
  if (fDelegate) {
    return fDelegate->handleBubbledEventToo(event, keys);
  }
  UIWidget* up = ContainerWidget(fElement);
  return up && up->handleBubbledEventToo(event, keys);
}

bool UIWidget::handleInputCharEvent(NativeEvent& event, const KeyState& keys) {
  if (fDelegate) {
    return fDelegate->handleInputCharEvent(event, keys);
  }
  UIWidget* up = ContainerWidget(fElement);
  return up && up->handleInputCharEvent(event, keys);
}

// Only records the rectangle and sets both flag bits (1 for position, 2 for size, together 3).
// Nothing is sent to the native control, which is why the getters can call it on bounds they have
// just read.
void UIWidget::setExplicitBounds(const Rect& bounds) {
  fStoredBounds = bounds;
  fBoundsFlags = 3;
}

void UIWidget::hideNative() {
  if (fDelegate) {
    fDelegate->hideNative();
  }
}

// UIWidgetMenu -------------------------------------------------------------------------------

namespace {

/// The live menu widgets, oldest first; the first is the prototype.
std::vector<UIWidgetMenu*>& LiveMenus() {
  // A function-local static is built on first use, so menu widgets created during static
  // initialization still find the list ready.
  static std::vector<UIWidgetMenu*> menus;
  return menus;
}

} // namespace

UIWidgetMenu::UIWidgetMenu(ElementBase* element) : UIWidget(element) {
  LiveMenus().push_back(this);
}

// Keeps the order of the remaining menus. If the prototype itself goes, the next oldest menu takes
// over its role.
UIWidgetMenu::~UIWidgetMenu() {
  auto& menus = LiveMenus();
  menus.erase(std::remove(menus.begin(), menus.end(), this), menus.end());
}

UIWidgetMenu* UIWidgetMenu::prototype() {
  return LiveMenus().empty() ? nullptr : LiveMenus().front();
}

// The prototype is included in the count.
int32_t UIWidgetMenu::liveCount() {
  return static_cast<int32_t>(LiveMenus().size());
}

// The base menu knows no native menus, so adopting, name lookup and membership tests answer with
// null, false or an empty string. The index and the check mark have no neutral answer, and those
// methods throw.
UIWidget* UIWidgetMenu::adoptExisting(ElementBase*, const String&) {
  return nullptr;
}
int32_t UIWidgetMenu::getIndex() {
  notSupported();
}
int32_t UIWidgetMenu::detachFromMenu() {
  return 0;
}
String UIWidgetMenu::normalizeName(const String& name) {
  return name;
}
bool UIWidgetMenu::resolveName(const String&, String&, int32_t&) {
  return false;
}
String UIWidgetMenu::getParentMenuId() {
  return String();
}
bool UIWidgetMenu::isInMenu(const String&) {
  return false;
}
bool UIWidgetMenu::isChecked() {
  notSupported();
}
void UIWidgetMenu::setChecked(bool) {
  notSupported();
}
void UIWidgetMenu::setShortcut(const KeyState&) {}

// Kind interfaces --------------------------------------------------------------------------------

#define WENDLIN_FORWARD_IF(call)                                                                                       \
  if (!fDelegate) {                                                                                                    \
    throw RuntimeError(kErrNotSupported);                                                                              \
  }                                                                                                                    \
  return fDelegate->call

// The cast is unchecked: getInterface must return an object of the type that belongs to the kind
// it was asked for. A null widget, or one without a window interface, clears fDelegate, and the
// calls below then throw kErrNotSupported.
void UIWidgetWindowInterface::attach(UIWidget* widget) {
  fDelegate = widget ? static_cast<UIWidgetWindowInterface*>(widget->getInterface(kWindowInterface)) : nullptr;
}
UIWidget* UIWidgetWindowInterface::getCancelButton() {
  WENDLIN_FORWARD_IF(getCancelButton());
}
void UIWidgetWindowInterface::setCancelButton(UIWidget* button) {
  WENDLIN_FORWARD_IF(setCancelButton(button));
}
UIWidget* UIWidgetWindowInterface::getDefaultButton() {
  WENDLIN_FORWARD_IF(getDefaultButton());
}
void UIWidgetWindowInterface::setDefaultButton(UIWidget* button) {
  WENDLIN_FORWARD_IF(setDefaultButton(button));
}
void UIWidgetWindowInterface::getFrameBounds(Rect& out) {
  WENDLIN_FORWARD_IF(getFrameBounds(out));
}
void UIWidgetWindowInterface::setFrameBounds(const Rect& bounds) {
  WENDLIN_FORWARD_IF(setFrameBounds(bounds));
}
void UIWidgetWindowInterface::getFrameLocation(int32_t& x, int32_t& y) {
  WENDLIN_FORWARD_IF(getFrameLocation(x, y));
}
void UIWidgetWindowInterface::setFrameLocation(int32_t x, int32_t y) {
  WENDLIN_FORWARD_IF(setFrameLocation(x, y));
}
bool UIWidgetWindowInterface::isMaximized() {
  WENDLIN_FORWARD_IF(isMaximized());
}
void UIWidgetWindowInterface::setMaximized(bool maximized) {
  WENDLIN_FORWARD_IF(setMaximized(maximized));
}
bool UIWidgetWindowInterface::isMinimized() {
  WENDLIN_FORWARD_IF(isMinimized());
}
void UIWidgetWindowInterface::setMinimized(bool minimized) {
  WENDLIN_FORWARD_IF(setMinimized(minimized));
}
double UIWidgetWindowInterface::getOpacity() {
  WENDLIN_FORWARD_IF(getOpacity());
}
void UIWidgetWindowInterface::setOpacity(double opacity) {
  WENDLIN_FORWARD_IF(setOpacity(opacity));
}
void UIWidgetWindowInterface::close() {
  WENDLIN_FORWARD_IF(close());
}
void UIWidgetWindowInterface::updateWindow() {
  WENDLIN_FORWARD_IF(updateWindow());
}
int32_t UIWidgetWindowInterface::showModal() {
  WENDLIN_FORWARD_IF(showModal());
}
void UIWidgetWindowInterface::endModal(int32_t result) {
  WENDLIN_FORWARD_IF(endModal(result));
}
void UIWidgetWindowInterface::processEvents() {
  WENDLIN_FORWARD_IF(processEvents());
}

namespace {

// Being noreturn, it lets the methods below that return a value consist of this call alone.
[[noreturn]] void NotInList() {
  throw RuntimeError(kErrNotSupported);
}

// Yields null both for a null widget and for one that is no list item, so the index loops can skip
// such entries.
UIWidgetListItemInterface* ItemOf(UIWidget* item) {
  return item ? static_cast<UIWidgetListItemInterface*>(item->getInterface(kListItemInterface)) : nullptr;
}

} // namespace

void UIWidgetListInterface::getItemSize(uint32_t&, uint32_t&) {
  NotInList();
}
void UIWidgetListInterface::setItemSize(uint32_t, uint32_t) {
  NotInList();
}
bool UIWidgetListInterface::getSelectedItems(NbCore::SimpleArray<ElementBase*>&) {
  NotInList();
}
bool UIWidgetListInterface::setSelectedItems(const NbCore::SimpleArray<ElementBase*>&) {
  NotInList();
}
void UIWidgetListInterface::setColumnTitle(int32_t, const String&) {
  NotInList();
}
void UIWidgetListInterface::setColumnWidth(int32_t, uint32_t) {
  NotInList();
}
UIWidgetGState* UIWidgetListInterface::createItemGState(UIWidget*) {
  NotInList();
}

// Makes room at index, then adds the item. fItems is in order of insertion, not of position; the
// position lives in each item's own index. With indices 0, 1, 2, inserting at 1 turns 1 into 2 and
// 2 into 3. The new item's index is not set here but handed to onItemInserted.
void UIWidgetListInterface::insertItem(UIWidget* item, int32_t index) {
  // Inserting at the end (index equal to fCount) moves nobody, so the loop is skipped. It must run
  // before the append, or the new item could be shifted as well.
  if (index < fCount && fCount > 0) {
    for (int32_t i = 0; i < fItems.size(); ++i) {
      if (UIWidgetListItemInterface* other = ItemOf(fItems[i]); other && other->getIndex() >= index) {
        other->setIndex(other->getIndex() + 1);
      }
    }
  }
  ++fCount;
  fItems.append(item);
  // The hook runs last, so it sees the list with the new item and the new count.
  onItemInserted(item, index);
}

// Closes the gap the item leaves: removing index 1 from 0, 1, 2, 3 turns 2 into 1 and 3 into 2.
// The item must not be null. It is not deleted here; it only loses its place and its native
// control.
void UIWidgetListInterface::removeItem(UIWidget* item, bool updateNative) {
  UIWidgetListItemInterface* removed = ItemOf(item);
  const int32_t at = removed ? removed->getIndex() : -1;
  // The last item leaves no gap, and -1, for a widget that is no list item, moves nothing.
  if (at >= 0 && at < fCount - 1) {
    for (int32_t i = 0; i < fItems.size(); ++i) {
      if (fItems[i] == item) {
        continue;
      }
      if (UIWidgetListItemInterface* other = ItemOf(fItems[i]); other && other->getIndex() >= at) {
        other->setIndex(other->getIndex() - 1);
      }
    }
  }
  // Looked for from the end: removeAllItems takes the last first.
  for (int32_t i = fItems.size() - 1; i >= 0; --i) {
    if (fItems[i] == item) {
      fItems.removeAt(i);
      // The count goes down only when the item was really found, which keeps it in step with
      // fItems.
      --fCount;
      break;
    }
  }
  // The native control is released before the hook runs, so onItemRemoved gets an item that has
  // already been through releaseNativeControl.
  item->releaseNativeControl();
  onItemRemoved(item, updateNative);
}

void UIWidgetListInterface::removeAllItems() {
  // Ends because each pass removes the very item it took from fItems. Working from the back finds
  // it on the first comparison and, when items were added in order, spares the index shifts.
  while (!fItems.empty()) {
    removeItem(fItems[fItems.size() - 1], true);
  }
}

void UIWidgetListInterface::revealItem(UIWidget*) {
  NotInList();
}
void UIWidgetListInterface::getItemPreferredSize(UIWidget*, uint32_t&, uint32_t&) {
  NotInList();
}
bool UIWidgetListInterface::isItemChecked(ElementBase*) {
  NotInList();
}
void UIWidgetListInterface::setItemChecked(ElementBase*, bool) {
  NotInList();
}
bool UIWidgetListInterface::isItemExpanded(ElementBase*) {
  NotInList();
}
void UIWidgetListInterface::setItemExpanded(ElementBase*, bool) {
  NotInList();
}
void UIWidgetListInterface::setItemImage(ElementBase*, UIImage*) {
  NotInList();
}
bool UIWidgetListInterface::isItemSelected(ElementBase*) {
  NotInList();
}
void UIWidgetListInterface::setItemSelected(ElementBase*, bool) {
  NotInList();
}
String UIWidgetListInterface::getItemText(ElementBase*) {
  NotInList();
}
void UIWidgetListInterface::setItemText(ElementBase*, const String&) {
  NotInList();
}

void UIWidgetListInterface::setSubItemText(ElementBase*, ElementBase*, const String&) {
  NotInList();
}
void UIWidgetListInterface::setSubItemImage(ElementBase*, ElementBase*, NbCore::LiveObject*) {
  NotInList();
}

// Has a working default, unlike the item methods around it: the state comes from the element's
// "enbl" member. A null item or an undefined member counts as enabled.
bool UIWidgetListInterface::isItemEnabled(ElementBase* item) {
  Variant enabled;
  if (item) {
    item->get(NbCore::MemberID("enbl"), enabled, nullptr);
  }
  return enabled.isUndefined() || enabled.getBool();
}

void UIWidgetListInterface::setItemEnabled(ElementBase*, bool) {
  NotInList();
}
void UIWidgetListInterface::refreshItem(ElementBase*) {
  NotInList();
}

void UIWidgetListItemInterface::attach(UIWidget* widget) {
  fDelegate = ItemOf(widget);
}

// Looks the list up anew on each call instead of caching it. Throws if the item belongs to no list
// or if fList offers no list interface, so the methods below can use the reference directly.
UIWidgetListInterface& UIWidgetListItemInterface::list() {
  auto* l = fList ? static_cast<UIWidgetListInterface*>(fList->getInterface(kListInterface)) : nullptr;
  if (!l) {
    throw RuntimeError(kErrNotSupported);
  }
  return *l;
}

// Items hold no display state at this level: without a delegate, each call goes to the owning list
// with fElement as the key. The base list throws for refreshItem, so a concrete list has to
// implement it.
void UIWidgetListItemInterface::refresh() {
  if (fDelegate) {
    return fDelegate->refresh();
  }
  list().refreshItem(fElement);
}
bool UIWidgetListItemInterface::isChecked() {
  return fDelegate ? fDelegate->isChecked() : list().isItemChecked(fElement);
}
void UIWidgetListItemInterface::setChecked(bool checked) {
  fDelegate ? fDelegate->setChecked(checked) : list().setItemChecked(fElement, checked);
}
bool UIWidgetListItemInterface::isExpanded() {
  return fDelegate ? fDelegate->isExpanded() : list().isItemExpanded(fElement);
}
void UIWidgetListItemInterface::setExpanded(bool expanded) {
  fDelegate ? fDelegate->setExpanded(expanded) : list().setItemExpanded(fElement, expanded);
}
bool UIWidgetListItemInterface::isSelected() {
  return fDelegate ? fDelegate->isSelected() : list().isItemSelected(fElement);
}
void UIWidgetListItemInterface::setSelected(bool selected) {
  fDelegate ? fDelegate->setSelected(selected) : list().setItemSelected(fElement, selected);
}
// The list is not told what changed; the default redoes the whole item through refresh.
// onImageChanged does the same.
void UIWidgetListItemInterface::onTextChanged() {
  fDelegate ? fDelegate->onTextChanged() : refresh();
}
void UIWidgetListItemInterface::onImageChanged() {
  fDelegate ? fDelegate->onImageChanged() : refresh();
}
// Passes two elements on: fElement names the row and subItem the part within it, in that order.
void UIWidgetListItemInterface::setSubItemText(ElementBase* subItem, const String& text) {
  fDelegate ? fDelegate->setSubItemText(subItem, text) : list().setSubItemText(fElement, subItem, text);
}
void UIWidgetListItemInterface::setSubItemImage(ElementBase* subItem, NbCore::LiveObject* image) {
  fDelegate ? fDelegate->setSubItemImage(subItem, image) : list().setSubItemImage(fElement, subItem, image);
}

// Attaching again replaces the earlier delegate, and a null widget detaches. This interface does
// not own the delegate and never deletes it.
void UIWidgetTabInterface::attach(UIWidget* widget) {
  fDelegate = widget ? static_cast<UIWidgetTabInterface*>(widget->getInterface(kTabInterface)) : nullptr;
}
void UIWidgetTabInterface::setMenu(NbCore::LiveObject* menu) {
  WENDLIN_FORWARD_IF(setMenu(menu));
}
bool UIWidgetTabInterface::isTabActive() {
  WENDLIN_FORWARD_IF(isTabActive());
}
void UIWidgetTabInterface::setTabActive(bool active) {
  WENDLIN_FORWARD_IF(setTabActive(active));
}
void UIWidgetTabInterface::requestClose() {
  WENDLIN_FORWARD_IF(requestClose());
}

// The delegate points into the widget's own interface object, so it has to be detached or replaced
// before that object goes away.
void UIWidgetSelectionInterface::attach(UIWidget* widget) {
  fDelegate = widget ? static_cast<UIWidgetSelectionInterface*>(widget->getInterface(kSelectionInterface)) : nullptr;
}
ElementBase* UIWidgetSelectionInterface::getSelectedChild() {
  WENDLIN_FORWARD_IF(getSelectedChild());
}
bool UIWidgetSelectionInterface::setSelectedChild(ElementBase* child) {
  WENDLIN_FORWARD_IF(setSelectedChild(child));
}

// Must come before the document calls below, as each of them throws while fDelegate is null; none
// falls back to an empty name or an unmodified state.
void UIWidgetDocumentInterface::attach(UIWidget* widget) {
  fDelegate = widget ? static_cast<UIWidgetDocumentInterface*>(widget->getInterface(kDocumentInterface)) : nullptr;
}
String UIWidgetDocumentInterface::getDocumentName() {
  WENDLIN_FORWARD_IF(getDocumentName());
}
void UIWidgetDocumentInterface::setDocumentName(const String& name) {
  WENDLIN_FORWARD_IF(setDocumentName(name));
}
bool UIWidgetDocumentInterface::isModified() {
  WENDLIN_FORWARD_IF(isModified());
}
void UIWidgetDocumentInterface::setModified(bool modified) {
  WENDLIN_FORWARD_IF(setModified(modified));
}
NbCore::FileSpec* UIWidgetDocumentInterface::getFile() {
  WENDLIN_FORWARD_IF(getFile());
}
void UIWidgetDocumentInterface::setFile(NbCore::FileSpec* file) {
  WENDLIN_FORWARD_IF(setFile(file));
}
ElementBase* UIWidgetDocumentInterface::getStatusBar() {
  WENDLIN_FORWARD_IF(getStatusBar());
}

#undef WENDLIN_FORWARD_IF

} // namespace Wendlin

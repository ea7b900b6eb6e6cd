//===- wendlin/views/TabWidgets.cpp - Tabbed panels and their pages -------===//
#include "wendlin/views/TabWidgets.h"

#include <algorithm>

#include "platform/ctl/PlatCtl.h"
#include "wendlin/element/ElementBase.h"
#include "wendlin/element/ElementMemberIDs.h"
#include "wendlin/geometry/GeometryValues.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/support/ValueRoutines.h"

namespace Wendlin {

using NbCore::Array;
using NbCore::Rect;
using NbCore::String;
using NbCore::Variant;

namespace {

// Keeps one native tabs control, a list of registered pages and the element's children in step, so
// that page index n, tab n + 1 and child n mean the same page. A page registers through addPage
// while it is constructed and leaves through removePage, which renumbers the pages behind it. The
// selection is the control's value together with a validity flag, and changes to it end in
// showSelectedPage, which toggles the page views and runs the script's handler. Layout runs from
// the title layout to the control's rectangle, from there through the insets to the content area,
// and then to each page.
constexpr uint32_t kPanelSelection = NbCore::MemberID("slct");
/// A tab is its label's width and this.
constexpr uint32_t kTabPadding = 20;

/// The element's value of id as a dimension with a width or a height.
bool HasNonZeroDimension(ElementBase& element, uint32_t id) {
  Variant v;
  element.getPropertyValue(id, v);
  // A value that is not a Dimension counts as no dimension. One side is enough: 0 by 30 gives
  // true, 0 by 0 gives false.
  const auto* d = v.getLiveObject() ? static_cast<const Dimension*>(v.getLiveObject()->getAs(kDimensionID)) : nullptr;
  if (!d) {
    return false;
  }
  int32_t w = 0;
  int32_t h = 0;
  d->getWidthHeight(w, h);
  return w != 0 || h != 0;
}

} // namespace

// Panels ---------------------------------------------------------------------------------------

OS_TabbedPanelWidget::OS_TabbedPanelWidget(ElementBase* element)
    : MacOS_HIViewWidget(element), fSelection(*this, element) {
  plat::ControlRef view = nullptr;
  throwIfOSError(plat::CreateTabsControl(getWindowRef(), plat::CtlRect{0, 0, 80, 40}, 1, 0, 0, &view));
  try {
    plat::SetControlMinimum(view, 0);
    plat::SetControlMaximum(view, 0);
    attachWithDefaultFont(view, true);
  } catch (...) {
    // Until the view is attached, detachView cannot reach it, so it is disposed of here by hand.
    // Once attached, detachView(true) takes care of it.
    if (!getContentView()) {
      plat::DisposeControl(view);
    }
    detachView(true);
    throw;
  }
  if (fEmptyTabWidth == 0) {
    // The insets of the content area, on a temporary tab.
    plat::SetControlMaximum(view, 1);
    fEmptyTabWidth = kTabPadding;
    fMarginH = fMarginV = 0;
    const plat::CtlRect saved = plat::GetControlBounds(view);
    plat::MoveControl(view, 0, 0);
    plat::SizeControl(view, 100, 100);
    plat::CtlRect content;
    const plat::OSStatus status = plat::GetTabContentRect(view, &content);
    // Bounds and maximum are put back before the status is checked, so a failed measurement does
    // not leave the temporary tab or size behind.
    plat::MoveControl(view, saved.left, saved.top);
    plat::SizeControl(view, saved.right - saved.left, saved.bottom - saved.top);
    plat::SetControlMaximum(view, 0);
    throwIfOSError(status);
    fInsets = Rect{double(content.left), double(content.top), double(100 - content.right),
                   double(100 - content.bottom)};
  }
  // The minimum size is built from the insets, so this has to follow the measurement. With insets
  // of 10, 30, 10 and 15 the title layout starts from a control of 40 by 85.
  fTitle.attach(this, 1);
  uint32_t w = 0;
  uint32_t h = 0;
  getMinimumSize(w, h);
  fTitle.setControlSize(w, h);
}

OS_TabbedPanelWidget::~OS_TabbedPanelWidget() {
  // A virtual call in a destructor stops at the class being destroyed, so this class must call its
  // own detachView here, while fPages still exists.
  detachView(true);
}

void OS_TabbedPanelWidget::detachView(bool dispose) {
  // Pages that outlive the panel's view no longer reach it.
  for (OS_TabWidget* page : fPages) {
    // With its panel pointer null and its index -1, a page's own detachView later skips
    // removePage, and its setBounds applies the bounds without an offset.
    page->forgetPanel();
  }
  fPages.clear();
  fCount = 0;
  MacOS_HIViewWidget::detachView(dispose);
}

UIWidgetInterface* OS_TabbedPanelWidget::getInterface(int32_t kind) {
  if (kind == kSelectionInterface) {
    return &fSelection;
  }
  return MacOS_HIViewWidget::getInterface(kind);
}

void OS_TabbedPanelWidget::getMinimumSize(uint32_t& width, uint32_t& height) {
  width = clampToUnsigned(fInsets.left + fInsets.right + fEmptyTabWidth);
  height = clampToUnsigned(fInsets.top + fInsets.bottom + 40);
}

void OS_TabbedPanelWidget::getPreferredSize(uint32_t& width, uint32_t& height) {
  width = height = 0;
}

// Answers from the cache until invalidateTabWidths is called, which addPage, removePage and a
// page's setText do. Labels come from the element's children, not from the control, and a child
// without text still counts the padding. Labels 35 and 50 wide give 55 + 70 = 125.
uint32_t OS_TabbedPanelWidget::totalTabWidth() {
  if (!fWidthsDirty) {
    return fTotalTabWidth;
  }
  fWidthsDirty = false;
  fTotalTabWidth = 0;
  ElementBase* element = getElement();
  if (!element || fCount == 0) {
    return 0;
  }
  const ElementList& children = element->getChildren();
  for (int32_t i = 0; i < fCount; ++i) {
    String text;
    if (i < children.size()) {
      Variant v;
      children[i]->get(MemberIDs::kText, v, nullptr);
      if (!v.isUndefined()) {
        text = v.toString();
      }
    }
    double w = 0;
    double h = 0;
    getGState()->measureText(text, w, h, false);
    fTotalTabWidth += clampToUnsigned(w + kTabPadding);
  }
  return fTotalTabWidth;
}

void OS_TabbedPanelWidget::getFrameSizeForContent(uint32_t width, uint32_t height, uint32_t& outWidth,
                                                  uint32_t& outHeight) {
  double w = double(width) + fInsets.left + fInsets.right + 2.0 * fMarginH;
  ElementBase* element = getElement();
  Variant size;
  if (element) {
    element->getPropertyValue(MemberIDs::kSize, size);
  }
  // A size set by the script, or a preferred size with a nonzero side, wins over the tabs: the row
  // of tabs then does not widen the panel. Otherwise, content 60 wide with side insets of 10 each
  // makes 80, and tabs of 125 raise it to 125.
  const bool sized = element && ((!size.isUndefined() && !size.isNull()) ||
                                 HasNonZeroDimension(*element, MemberIDs::kPreferredSize));
  if (!sized) {
    w = std::max(w, double(std::max(totalTabWidth(), fEmptyTabWidth)));
  }
  const double h = double(height) + fInsets.top + fInsets.bottom + 2.0 * fMarginV;
  // The title layout adds the room for the title to the control's size. The call also leaves this
  // size in the layout as its control size.
  fTitle.setControlSize(w, h);
  double ow = 0;
  double oh = 0;
  fTitle.getNaturalSize(ow, oh);
  outWidth = clampToUnsigned(ow);
  outHeight = clampToUnsigned(oh);
}

void OS_TabbedPanelWidget::getBounds(Rect& out) {
  // The frame covers title and control together, matching what setBounds takes, and is therefore
  // not the native control's own rectangle.
  out = fTitle.getFrame();
}

void OS_TabbedPanelWidget::setBounds(const Rect& bounds) {
  // The layout must split the frame first, because both the control's rectangle and the pages'
  // content area are read from its result.
  fTitle.layoutInFrame(bounds);
  MacOS_HIViewWidget::setBounds(fTitle.getControlRect());
  for (OS_TabWidget* page : fPages) {
    page->reapplyLocation();
  }
}

void OS_TabbedPanelWidget::setEnabled(bool enabled) {
  MacOS_HIViewWidget::setEnabled(enabled);
  // The title is a control of its own, so it has to be switched along with the tabs.
  if (plat::ControlRef title = fTitle.titleView()) {
    enabled ? plat::ActivateControl(title) : plat::DeactivateControl(title);
  }
}

void OS_TabbedPanelWidget::setTitle(const String& title) {
  fTitle.setTitle(title);
}

int32_t OS_TabbedPanelWidget::handleDraw(CarbonUIEvent& event) {
  const int32_t status = MacOS_HIViewWidget::handleDraw(event);
  if (plat::ControlRef title = fTitle.titleView(); title && plat::HIViewIsVisible(title)) {
    plat::Draw1Control(title);
  }
  return status;
}

int32_t OS_TabbedPanelWidget::currentIndex() {
  plat::ControlRef view = getContentView();
  // The control's value counts from 1, so value 2 means index 1. Without a valid selection the
  // value is ignored, whatever tab the control shows.
  return fSelectionValid && view ? plat::GetControlValue(view) - 1 : -1;
}

OS_TabWidget* OS_TabbedPanelWidget::pageAt(int32_t index) {
  ElementBase* element = getElement();
  if (!element || index < 0 || index >= element->getChildren().size()) {
    return nullptr;
  }
  // Takes a page index as a child index, so children and tabs must stand in the same order. A
  // child whose widget is not a tab page gives null.
  return dynamic_cast<OS_TabWidget*>(element->getChildren()[index]->widget());
}

ElementBase* OS_TabbedPanelWidget::getSelectedChild() {
  OS_TabWidget* page = pageAt(currentIndex());
  return page ? page->getElement() : nullptr;
}

bool OS_TabbedPanelWidget::setSelectedChild(ElementBase* child) {
  if (!child) {
    // Clearing leaves the control's value alone and drops the flag, after which showSelectedPage
    // finds no page and hides them all. This path answers true even if nothing was selected
    // before.
    clearSelection();
    showSelectedPage();
    return true;
  }
  auto* page = dynamic_cast<OS_TabWidget*>(child->widget());
  // A child without a tab page gets index -1. That equals currentIndex() when nothing is selected,
  // and the call answers false; otherwise the control's value becomes 0 and the selection ends.
  const int32_t index = page ? page->getPageIndex() : -1;
  if (index == currentIndex()) {
    return false;
  }
  if (plat::ControlRef view = getContentView()) {
    plat::SetControlValue(view, indexToPart(index));
  }
  fSelectionValid = index >= 0;
  showSelectedPage();
  return true;
}

void OS_TabbedPanelWidget::showSelectedPage() {
  // Null when nothing is selected; no page equals it, so all are hidden.
  OS_TabWidget* shown = pageAt(currentIndex());
  for (OS_TabWidget* page : fPages) {
    page->setVisible(page == shown);
  }
  redraw(false);
  if (updateProperty(kPanelSelection)) {
    callScriptHandlerByName(String("onChange"));
  }
}

void OS_TabbedPanelWidget::notify(const String& eventName, const Array& arguments) {
  if (eventName == String("onChange")) {
    OS_TabWidget* page = pageAt(currentIndex());
    // The page is looked up from the current index, so selecting it normally changes nothing and
    // answers false, and the handler is run here. When the call answers true, showSelectedPage has
    // already decided about the handler, and a second call would run it twice.
    if (!setSelectedChild(page ? page->getElement() : nullptr)) {
      callScriptHandlerByName(eventName);
    }
    return;
  }
  MacOS_HIViewWidget::notify(eventName, arguments);
}

int32_t OS_TabbedPanelWidget::handleHit(CarbonUIEvent& event, int32_t part) {
  plat::ControlRef view = getContentView();
  if (!view || part < 1 || part > plat::GetControlValue(view)) {
    return plat::eventNotHandledErr;
  }
  int32_t status = 0;
  // The next handler gets the event first, because showSelectedPage reads the control's value and
  // needs the one the click leaves.
  callNextHandler(event, status);
  fSelectionValid = true;
  showSelectedPage();
  return 0;
}

// Does not store the index in the page: the caller has to keep the answer, as the page's
// constructor does.
int32_t OS_TabbedPanelWidget::addPage(OS_TabWidget* page, int32_t index) {
  if (index < 0 || index > fCount) {
    index = fCount;
  }
  if (plat::ControlRef view = getContentView()) {
    // The maximum goes up first, since the tab's info can be set only for a tab that exists.
    plat::SetControlMaximum(view, plat::GetControlMaximum(view) + 1);
    plat::ControlTabInfoRecV1 info;
    throwIfOSError(plat::SetControlData(view, int16_t(indexToPart(index)), plat::kControlTabInfoTag, sizeof(info), &info));
  }
  for (OS_TabWidget* other : fPages) {
    if (other->getPageIndex() >= index) {
      other->setPageIndex(other->getPageIndex() + 1);
    }
  }
  ++fCount;
  fPages.push_back(page);
  invalidateTabWidths();
  return index;
}

void OS_TabbedPanelWidget::removePage(OS_TabWidget* page, bool selectAnother) {
  const auto it = std::find(fPages.begin(), fPages.end(), page);
  if (it == fPages.end()) {
    return;
  }
  const int32_t index = page->getPageIndex();
  bool wasSelected = false;
  plat::ControlRef view = getContentView();
  if (view) {
    const int32_t current = currentIndex();
    wasSelected = current == index;
    const int32_t maximum = plat::GetControlMaximum(view);
    // Copies each later tab's info one place forward, then the last tab is cut off by the lower
    // maximum. With four tabs and index 1 leaving, tab 3 goes to 2 and tab 4 to 3, and k = 3 ends
    // the loop.
    for (int32_t k = index; k >= 0 && k + 2 <= maximum; ++k) {
      plat::ControlTabInfoRecV1 info;
      throwIfOSError(plat::GetControlData(view, int16_t(k + 2), plat::kControlTabInfoTag, sizeof(info), &info));
      throwIfOSError(plat::SetControlData(view, int16_t(k + 1), plat::kControlTabInfoTag, sizeof(info), &info));
    }
    // A page before the selected one goes: the selected page keeps its tab.
    const int32_t value = plat::GetControlValue(view);
    // The value is read before this, because lowering the maximum can pull the value down with it.
    // With tab 3 of 3 selected and tab 1 leaving, the value must end at 2; reading it afterwards
    // would give 1.
    plat::SetControlMaximum(view, std::max(maximum - 1, 0));
    if (index >= 0 && current > index) {
      plat::SetControlValue(view, value - 1);
    }
  }
  if (index >= 0 && index < fCount - 1) {
    for (OS_TabWidget* other : fPages) {
      if (other != page && other->getPageIndex() > index) {
        other->setPageIndex(other->getPageIndex() - 1);
      }
    }
  }
  fPages.erase(it);
  --fCount;
  // An index of -1 marks the page as having no tab; detachView, hideNative, setEnabled and setText
  // test for it, so a page is not removed twice.
  page->setPageIndex(-1);
  ElementBase* element = getElement();
  if (wasSelected && hasNativeControl() && element && element->isAlive()) {
    ElementBase* next = nullptr;
    if (!fPages.empty()) {
      // The next page may have just moved to the index the old one held. If page 0 goes, page 1
      // becomes 0 while the value is still 1, and setSelectedChild would take it for selected
      // already and not show it.
      clearSelection();
      next = fPages.front()->getElement();
    }
    if (selectAnother) {
      setSelectedChild(next);
    }
  }
  invalidateTabWidths();
}

Rect OS_TabbedPanelWidget::getContentRect() {
  const Rect control = fTitle.getControlRect();
  const double w = control.right - control.left;
  const double h = control.bottom - control.top;
  // Right and bottom never fall below left and top, so a control smaller than its insets gives an
  // empty area, not a negative one. With insets of 10, 30, 10 and 15, a 200 by 150 control gives
  // 10, 30, 190, 135.
  Rect r{fInsets.left, fInsets.top, std::max(fInsets.left, w - fInsets.right),
         std::max(fInsets.top, h - fInsets.bottom)};
  if (fMarginH != 0 || fMarginV != 0) {
    r = Rect{0, 0, std::max(0.0, r.right - r.left - 2.0 * fMarginH), std::max(0.0, r.bottom - r.top - 2.0 * fMarginV)};
  }
  return r;
}

void OS_TabbedPanelWidget::onPageEnabledChanged(OS_TabWidget* page, bool enabled) {
  if (!enabled && page && page->getPageIndex() == currentIndex() && updateProperty(kPanelSelection)) {
    callScriptHandlerByName(String("onChange"));
  }
}

// Pages ----------------------------------------------------------------------------------------

OS_TabWidget::OS_TabWidget(ElementBase* element) : MacOS_HIViewWidget(element) {
  ElementBase* container = element ? element->getContainer() : nullptr;
  // The container's widget must exist before its pages are made; without a tabbed panel there,
  // construction fails.
  fPanel = container ? dynamic_cast<OS_TabbedPanelWidget*>(container->widget()) : nullptr;
  if (!fPanel) {
    throw RuntimeError(kErrNoObject);
  }
  fIndex = fPanel->addPage(this, -1);
  try {
    plat::ControlRef view = ContainerControl::get()->createView(getWindowRef(), nullptr);
    attachWithDefaultFont(view, true);
    // The count already includes this page, so anything above 1 means another page came before it.
    if (fPanel->getPageCount() > 1) {
      plat::SetControlVisibility(view, false, false);
    }
  } catch (...) {
    // Taking the tab back first sets the index to -1, so the detachView that follows does not call
    // removePage again and select another page.
    fPanel->removePage(this, false);
    detachView(true);
    throw;
  }
}

OS_TabWidget::~OS_TabWidget() {
  detachView(true);
}

void OS_TabWidget::releaseNativeControl() {
  // detachView gives up the tab only while the page has a native control, so it runs ahead of the
  // base class's release.
  detachView(true);
  MacOS_HIViewWidget::releaseNativeControl();
}

void OS_TabWidget::detachView(bool dispose) {
  if (hasNativeControl() && fPanel && fIndex >= 0) {
    OS_TabbedPanelWidget* panel = fPanel;
    // The dispose flag doubles as the choice to select another page: a view detached without
    // disposal leaves the panel without a new selection.
    panel->removePage(this, dispose);
  }
  MacOS_HIViewWidget::detachView(dispose);
}

void OS_TabWidget::hideNative() {
  if (fPanel && fIndex >= 0) {
    fPanel->removePage(this, true);
  }
  MacOS_HIViewWidget::hideNative();
}

plat::ControlRef OS_TabWidget::getPanelView() const {
  return fPanel ? fPanel->getContentView() : nullptr;
}

void OS_TabWidget::getMinimumSize(uint32_t& width, uint32_t& height) {
  const Rect r = fPanel ? fPanel->getContentRect() : Rect{0, 0, 0, 0};
  width = clampToUnsigned(r.right - r.left);
  height = clampToUnsigned(r.bottom - r.top);
}

void OS_TabWidget::setBounds(const Rect& bounds) {
  Rect moved = bounds;
  if (fPanel) {
    const Rect content = fPanel->getContentRect();
    // Callers place a page relative to the content area, while the view needs the control's
    // coordinates. A page at 5, 5 with insets of 10 and 30 goes to 15, 35.
    moved.moveBy(content.left, content.top);
  }
  MacOS_HIViewWidget::setBounds(moved);
}

void OS_TabWidget::setEnabled(bool enabled) {
  // Recorded even without a tab, so isEnabled still answers what was last set.
  fEnabled = enabled;
  plat::ControlRef panelView = getPanelView();
  if (!panelView || fIndex < 0) {
    return;
  }
  throwIfOSError(plat::SetTabEnabled(panelView, int16_t(OS_TabbedPanelWidget::indexToPart(fIndex)), enabled));
  fPanel->onPageEnabledChanged(this, enabled);
  if (!enabled && fPanel->getSelectedChild() == getElement()) {
    ElementBase* next = nullptr;
    if (ElementBase* panel = fPanel->getElement()) {
      const ElementList& children = panel->getChildren();
      for (int32_t i = 0; i < children.size() && !next; ++i) {
        Variant on;
        children[i]->get(MemberIDs::kEnabled, on, nullptr);
        // Takes the first child, in child order, that reports itself enabled. If none does, next
        // stays null and the selection is cleared.
        if (!on.isUndefined() && on.getBool()) {
          next = children[i];
        }
      }
    }
    fPanel->setSelectedChild(next);
  }
  fPanel->redraw(false);
}

void OS_TabWidget::setText(const String& text) {
  plat::ControlRef panelView = getPanelView();
  if (!panelView || fIndex < 0) {
    return;
  }
  plat::ControlTabInfoRecV1 info;
  // The label is kept in the tab's info and not in the widget, so it moves along when removePage
  // shifts the tabs. Without a tab the text is dropped.
  info.name = text.encode();
  throwIfOSError(plat::SetControlData(panelView, int16_t(OS_TabbedPanelWidget::indexToPart(fIndex)),
                                      plat::kControlTabInfoTag, sizeof(info), &info));
  fPanel->invalidateTabWidths();
  fPanel->redraw(false);
}

void OS_TabWidget::reapplyLocation() {
  ElementBase* element = getElement();
  int32_t x = 0;
  int32_t y = 0;
  if (element) {
    Variant v;
    element->getPropertyValue(MemberIDs::kLocation, v);
    // A location that is missing or not a Point leaves 0, 0, the content area's top left corner.
    if (const auto* p = v.getLiveObject() ? static_cast<const Point*>(v.getLiveObject()->getAs(kPointID)) : nullptr) {
      p->getXY(x, y);
    }
  }
  setLocation(x, y);
}

} // namespace Wendlin

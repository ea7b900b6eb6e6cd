//===- wendlin/views/ListWidgets.cpp - List items and drop-down lists -----===//
#include "wendlin/views/ListWidgets.h"

#include <algorithm>
#include <cmath>

#include "platform/ctl/PlatCtl.h"
#include "platform/theme/PlatTheme.h"
#include "wendlin/carbon/MacOSResourceNameService.h"
#include "wendlin/element/ElementBase.h"
#include "wendlin/element/ElementMemberIDs.h"
#include "wendlin/element/TextMeasure.h"
#include "wendlin/images/UIImage.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/support/ValueRoutines.h"
#include "wendlin/types/ListElements.h"

namespace Wendlin {

using NbCore::Array;
using NbCore::Rect;
using NbCore::String;
using NbCore::Variant;

namespace {

constexpr uint32_t kSelectedRow = NbCore::MemberID("sltd");
constexpr uint32_t kSelection = NbCore::MemberID("slct");

// Null comes back both for a null widget and for one whose getInterface() gives no list item
// interface, so callers test just the result. The static_cast relies on getInterface() answering
// each kind with an object of the matching type.
UIWidgetListItemInterface* RowOf(UIWidget* item) {
  return item ? static_cast<UIWidgetListItemInterface*>(item->getInterface(kListItemInterface)) : nullptr;
}

UIWidgetListInterface* ListInterfaceOf(UIWidget* widget) {
  return widget ? static_cast<UIWidgetListInterface*>(widget->getInterface(kListInterface)) : nullptr;
}

// The value of unset is the answer when there is no element or its property is undefined;
// otherwise the property is converted to a bool.
bool PropertyTrue(ElementBase* element, uint32_t id, bool unset) {
  Variant v;
  if (element) {
    element->get(id, v, nullptr);
  }
  return v.isUndefined() ? unset : v.getBool();
}

} // namespace

// Rows ---------------------------------------------------------------------------------------

OS_ListItemWidget::OS_ListItemWidget(ElementBase* element)
    : UIWidget(element),
      fList(element && element->getContainer() ? element->getContainer()->getLiveWidget() : nullptr),
      fItem(element, fList) {
  // A row cannot exist without a list around it: the container's live widget must offer the list
  // interface, or construction fails here before anything was inserted.
  UIWidgetListInterface* list = ListInterfaceOf(fList);
  if (!list) {
    throw RuntimeError(kErrNoObject);
  }
  int32_t index = -1;
  if (auto* row = element ? static_cast<ListItemElement*>(element->getAs(kListItemElementID)) : nullptr) {
    index = row->getCreationIndex();
  }
  // A creation index outside the list means "append". With 3 rows, -1 and 4 both become 3, while 3
  // itself passes the test and also appends.
  if (index < 0 || index > list->getItemCount()) {
    index = list->getItemCount();
  }
  fItem.setIndex(index);
  list->insertItem(this, index);
  // The row's graphics state is made when first asked for: most rows of a
  // long list are never drawn.
  fGStateMaker = list;
  // Set last, so it stands for a row that its list really holds. detach() does nothing while it is
  // false.
  fAttached = true;
}

// The row drops its image reference and deletes the graphics state it owns before it leaves the
// list. The list is asked to change its native side only while it still owns a native control.
OS_ListItemWidget::~OS_ListItemWidget() {
  if (fImage) {
    fImage->release();
    fImage = nullptr;
  }
  delete fGState;
  fGState = nullptr;
  if (fAttached) {
    detach(fList && fList->ownsNativeControl());
  }
}

// Looks the list up anew on each call and throws when there is none. holdingForWidget() does the
// same lookup but reports a missing list through notSupported().
UIWidgetListInterface& OS_ListItemWidget::holding() {
  UIWidgetListInterface* list = ListInterfaceOf(fList);
  if (!list) {
    throw RuntimeError(kErrNoObject);
  }
  return *list;
}

UIWidgetListInterface& OS_ListItemWidget::holdingForWidget() {
  UIWidgetListInterface* list = ListInterfaceOf(fList);
  if (!list) {
    notSupported();
  }
  return *list;
}

// Removing a row's own child rows is bracketed in the list that holds the row, so work that list
// puts off until the last endRemovals() covers the nested rows too. Without a list this does
// nothing, unlike holding(), which throws.
void OS_ListItemWidget::OwnList::beginRemovals() {
  if (UIWidgetListInterface* list = ListInterfaceOf(fRow.fList)) {
    list->beginRemovals();
  }
}

void OS_ListItemWidget::OwnList::endRemovals() {
  if (UIWidgetListInterface* list = ListInterfaceOf(fRow.fList)) {
    list->endRemovals();
  }
}

UIWidgetGState* OS_ListItemWidget::getGState() {
  if (UIWidgetListInterface* maker = fGStateMaker) {
    // Cleared before the call, so the maker is asked once, and a getGState() made while it builds
    // the state falls through to UIWidget's instead of recursing.
    fGStateMaker = nullptr;
    fGState = maker->createItemGState(this);
  }
  return fGState ? fGState : UIWidget::getGState();
}

// A row answers in two roles: as a list, for the rows nested in it, and as an item of the list
// that holds it.
UIWidgetInterface* OS_ListItemWidget::getInterface(int32_t kind) {
  if (kind == kListInterface) {
    return &fOwn;
  }
  if (kind == kListItemInterface) {
    return &fItem;
  }
  return UIWidget::getInterface(kind);
}

void OS_ListItemWidget::getPreferredSize(uint32_t& width, uint32_t& height) {
  holdingForWidget().getItemPreferredSize(this, width, height);
}

bool OS_ListItemWidget::isEnabled() {
  return holdingForWidget().isItemEnabled(getElement());
}

void OS_ListItemWidget::setEnabled(bool enabled) {
  holdingForWidget().setItemEnabled(getElement(), enabled);
}

// The new image is retained before the old one is released. Setting the same image again leaves
// the reference counts alone but still passes it on to the list, and null removes the image.
void OS_ListItemWidget::setImage(UIImage* image) {
  if (image != fImage) {
    if (image) {
      image->addRef();
    }
    if (fImage) {
      fImage->release();
    }
    fImage = image;
  }
  holdingForWidget().setItemImage(getElement(), image);
}

// The row keeps no text of its own; reading and writing both go to the list. In a drop-down list
// the text lives in the menu item.
String OS_ListItemWidget::getText() {
  return holdingForWidget().getItemText(getElement());
}

void OS_ListItemWidget::setText(const String& text) {
  holdingForWidget().setItemText(getElement(), text);
}

// Marks the row as already out of its list, so that its destructor neither removes its child rows
// nor calls the list's removeItem().
void OS_ListItemWidget::releaseNativeControl() {
  fAttached = false;
}

void OS_ListItemWidget::detach(bool update) {
  if (!fAttached) {
    return;
  }
  // Cleared first, so a second detach() reached during the removals below returns at once.
  fAttached = false;
  ElementBase* element = getElement();
  if (element && element->hasChildren()) {
    // Child rows go while this row is still in its list; the row itself follows.
    fOwn.removeAllItems();
  }
  if (UIWidgetListInterface* list = ListInterfaceOf(fList)) {
    list->removeItem(this, update);
  }
}

// Drop-down lists ----------------------------------------------------------------------------

MacOS_DropDownListWidget::MacOS_DropDownListWidget(ElementBase* element) : MacOS_HIViewWidget(element) {
  try {
    plat::ControlRef view = newControl(plat::kControlPopupButtonProc, 0);
    fMenu = plat::NewMenu(kMenuID, std::string());
    if (!fMenu) {
      // The control is not attached to the widget yet, so the detachView() in the handler below
      // would not know of it; it is disposed of here.
      plat::DisposeControl(view);
      throw RuntimeError(kErrNoObject);
    }
    throwIfOSError(plat::SetControlData(view, 0, plat::kControlPopupButtonOwnedMenuRefTag, sizeof(fMenu), &fMenu));
    // The control's range runs from 0 to the number of menu items. Value 0 stands for no
    // selection, so an empty list has the range 0 to 0.
    plat::SetControlMinimum(view, 0);
    plat::SetControlMaximum(view, 0);
    attachWithDefaultFont(view, true);
    getGState()->setInheritance(true, true);
    fTitle.attach(this, 1);
  } catch (...) {
    detachView(true);
    throw;
  }
}

MacOS_DropDownListWidget::~MacOS_DropDownListWidget() {
  detachView(true);
}

// Also runs from the destructor and from a constructor that failed halfway, so it has to cope with
// a null menu and with no rows.
void MacOS_DropDownListWidget::detachView(bool dispose) {
  releaseNativeControl();
  // Every row, whatever the element still holds: none may keep this list.
  if (fRows.getItemCount() > 0) {
    fRows.removeAllItems();
  }
  // The control disposes of its menu.
  fMenu = nullptr;
  MacOS_HIViewWidget::detachView(dispose);
}

UIWidgetInterface* MacOS_DropDownListWidget::getInterface(int32_t kind) {
  if (kind == kListInterface) {
    return &fRows;
  }
  return MacOS_HIViewWidget::getInterface(kind);
}

// Sizes the button for a single "X" plus 2 in width, then lets fTitle work out the size of button
// and title together. An "X" of 8 by 14 asks for a control of 10 by 14. The control size stays set
// in fTitle afterwards.
void MacOS_DropDownListWidget::getPreferredSize(uint32_t& width, uint32_t& height) {
  int32_t w = 0;
  int32_t h = 0;
  if (ElementBase* element = getElement()) {
    measureTextElement(*element, String("X"), false, w, h);
  }
  fTitle.setControlSize(double(w) + 2, double(h));
  double ow = 0;
  double oh = 0;
  fTitle.getNaturalSize(ow, oh);
  width = clampToUnsigned(ow);
  height = clampToUnsigned(oh);
}

void MacOS_DropDownListWidget::getFrameSizeForContent(uint32_t width, uint32_t height, uint32_t& outWidth,
                                                      uint32_t& outHeight) {
  int32_t metric = 0;
  if (!plat::GetThemeMetric(30, true, &metric)) {
    throwIfOSError(-50);
  }
  // The content height is added to the width as well. For content of 100 by 16 and a metric of 20,
  // the control becomes 100 + 20 + 16 = 136 wide and max(16 + 6, 20) = 22 high.
  const double w = double(width) + metric + double(height);
  const double h = std::max<int64_t>(int64_t(height) + 6, metric);
  fTitle.setControlSize(w, h);
  double ow = 0;
  double oh = 0;
  fTitle.getNaturalSize(ow, oh);
  outWidth = clampToUnsigned(ow);
  outHeight = clampToUnsigned(oh);
  // The baseline is the font size plus 2, so 13 for an 11 point font. It is set after the natural
  // size was read and so counts for later layouts, not for the size returned here.
  fItemHeight = getGState()->getFontSize() + 2;
  fTitle.setControlBaseline(fItemHeight);
}

void MacOS_DropDownListWidget::getBounds(Rect& out) {
  out = fTitle.getFrame();
}

// The bounds given cover title and button together. fTitle divides them, and the base class
// receives just the button's part; getBounds() returns the whole frame again.
void MacOS_DropDownListWidget::setBounds(const Rect& bounds) {
  fTitle.layoutInFrame(bounds);
  MacOS_HIViewWidget::setBounds(fTitle.getControlRect());
}

void MacOS_DropDownListWidget::setEnabled(bool enabled) {
  MacOS_HIViewWidget::setEnabled(enabled);
  // The title is a separate view that the base class does not reach, so it is switched along with
  // the button.
  if (plat::ControlRef title = fTitle.titleView()) {
    enabled ? plat::ActivateControl(title) : plat::DeactivateControl(title);
  }
}

void MacOS_DropDownListWidget::setTitle(const String& title) {
  fTitle.setTitle(title);
}

void MacOS_DropDownListWidget::notify(const String& eventName, const Array& arguments) {
  if (eventName == String("onChange")) {
    callScriptHandlerByName(eventName);
    return;
  }
  MacOS_HIViewWidget::notify(eventName, arguments);
}

// A list without rows offers nothing to choose and takes no keyboard focus.
bool MacOS_DropDownListWidget::isKeyboardFocusable() {
  return MacOS_HIViewWidget::isKeyboardFocusable() && fRows.getItemCount() > 0;
}

int32_t MacOS_DropDownListWidget::handleDraw(CarbonUIEvent& event) {
  plat::ControlRef view = getContentView();
  if (fRebuildPending && view && fMenu) {
    // The control shows the selected item's text once it has been
    // through a value it had no item for.
    fRebuildPending = false;
    // With 3 rows and row 1 selected, the temporary item is number 4: the maximum and the value go
    // to 4, the value then returns to row 1's item, item 4 is deleted and the maximum is 3 again.
    // The value must leave the temporary item before that item is deleted.
    plat::InsertMenuItemText(fMenu, " ", plat::CountMenuItems(fMenu), plat::kMenuItemAttrIgnoreMeta, 0);
    const int32_t temporary = plat::CountMenuItems(fMenu);
    plat::SetControlMaximum(view, temporary);
    plat::SetControlValue(view, temporary);
    plat::SetControlValue(view, fSelected >= 0 ? menuItemOf(fSelected) : 0);
    plat::DeleteMenuItem(fMenu, plat::MenuItemIndex(temporary));
    plat::SetControlMaximum(view, fRows.getItemCount());
  }
  const int32_t status = MacOS_HIViewWidget::handleDraw(event);
  // The title beside the button is a view of no widget's: drawn with it.
  if (plat::ControlRef title = fTitle.titleView(); title && plat::HIViewIsVisible(title)) {
    plat::Draw1Control(title);
  }
  return status;
}

void MacOS_DropDownListWidget::reportSelectionChange() {
  updateProperty(kSelection);
  callScriptHandlerByName(String("onChange"));
}

// After a choice the control already holds the new value while fSelected still holds the previous
// one. "onClick" is sent even when the same row was chosen again; "onChange" follows only if the
// index differs.
int32_t MacOS_DropDownListWidget::handleHit(CarbonUIEvent& event, int32_t part) {
  if (part != plat::kControlLabelPart) {
    return MacOS_HIViewWidget::handleHit(event, part);
  }
  callScriptHandlerByName(String("onClick"));
  NbCore::SimpleArray<ElementBase*> chosen;
  getSelectedItems(chosen);
  if (chosen.size() > 0) {
    UIWidget* widget = chosen[0]->getLiveWidget();
    UIWidgetListItemInterface* row = RowOf(widget);
    if (row && row->getIndex() != fSelected) {
      fSelected = row->getIndex();
      reportSelectionChange();
    }
  }
  return 0;
}

// The list interface --------------------------------------------------------------------------

UIWidgetGState* MacOS_DropDownListWidget::Rows::createItemGState(UIWidget* item) {
  // The caller owns the result; a row deletes it in its destructor.
  return new UIWidgetListItemGState(item);
}

bool MacOS_DropDownListWidget::Rows::isItemExpanded(ElementBase*) {
  throw RuntimeError(kErrNoObject);
}

void MacOS_DropDownListWidget::Rows::setItemExpanded(ElementBase*, bool) {
  throw RuntimeError(kErrNoObject);
}

// Gives 0 for a null element, one without a live widget or one that is no row. Menu items count
// from 1, so callers take anything above 0 as a real item.
int32_t MacOS_DropDownListWidget::menuItemOfElement(ElementBase* item) {
  UIWidgetListItemInterface* row = item ? RowOf(item->getLiveWidget()) : nullptr;
  return row ? menuItemOf(row->getIndex()) : 0;
}

bool MacOS_DropDownListWidget::isSeparator(ElementBase* item) {
  auto* row = item ? static_cast<ListItemElement*>(item->getAs(kListItemElementID)) : nullptr;
  return row && row->getItemType() == 1;
}

// These are the measures of the whole menu, not of one row.
void MacOS_DropDownListWidget::getItemSize(uint32_t& width, uint32_t& height) {
  width = clampToUnsigned(plat::GetMenuWidth(fMenu));
  height = clampToUnsigned(plat::GetMenuHeight(fMenu));
}

void MacOS_DropDownListWidget::setItemSize(uint32_t width, uint32_t height) {
  plat::SetMenuWidth(fMenu, static_cast<int16_t>(width));
  plat::SetMenuHeight(fMenu, static_cast<int16_t>(height));
}

// Reads the control's value rather than fSelected, which lets handleHit() compare the two. At most
// one element is returned, found by the index its row reports; a row without an element is passed
// over.
bool MacOS_DropDownListWidget::getSelectedItems(NbCore::SimpleArray<ElementBase*>& out) {
  out.clear();
  plat::ControlRef view = getContentView();
  const int32_t value = view ? plat::GetControlValue(view) : 0;
  if (value > 0) {
    const int32_t index = indexOfMenuItem(value);
    for (int32_t i = 0; i < fRows.getItemCount(); ++i) {
      UIWidget* item = fRows.getItem(i);
      if (UIWidgetListItemInterface* row = RowOf(item); row && row->getIndex() == index && item->getElement()) {
        out.append(item->getElement());
        break;
      }
    }
  }
  return false;
}

// Only the first element counts, and an empty array clears the selection. The result is true when
// the selection changed: clearing an already empty one, or choosing the row that is selected,
// returns false and touches nothing.
bool MacOS_DropDownListWidget::setSelectedItems(const NbCore::SimpleArray<ElementBase*>& items) {
  int32_t index = -1;
  if (items.size() > 0) {
    index = indexOfMenuItem(menuItemOfElement(items[0]));
    if (index == fSelected) {
      return false;
    }
  } else if (fSelected < 0) {
    return false;
  }
  fSelected = index;
  if (plat::ControlRef view = getContentView()) {
    plat::SetControlValue(view, index >= 0 ? menuItemOf(index) : 0);
  }
  updateProperty(kSelection);
  // The caller sends "onChange" for a selection that changed.
  redraw(false);
  return true;
}

void MacOS_DropDownListWidget::insertItem(UIWidget* item, int32_t index) {
  plat::ControlRef view = getContentView();
  const int32_t count = fRows.getItemCount();
  if (index < 0 || index >= count) {
    plat::InsertMenuItemText(fMenu, " ", plat::CountMenuItems(fMenu), 0, 0);
    index = count;
  } else {
    // The new item goes in after the menu item given. For index 1 that is item 1, so the row
    // becomes item 2; for index 0 it is item 0, which puts the row at the top. The blank text
    // holds the place until setItemText().
    plat::InsertMenuItemText(fMenu, " ", plat::MenuItemIndex(index), 0, 0);
  }
  ElementBase* element = item ? item->getElement() : nullptr;
  if (view) {
    // Hidden while the range changes, then as it was.
    const bool visible = plat::HIViewIsLatentlyVisible(view);
    plat::SetControlVisibility(view, false, false);
    plat::SetControlMaximum(view, plat::CountMenuItems(fMenu));
    plat::SetControlVisibility(view, visible, false);
  }
  // Ignoring meta characters keeps punctuation in a row's text from being read as menu commands.
  plat::ChangeMenuItemAttributes(fMenu, plat::MenuItemIndex(menuItemOf(index)),
                                 isSeparator(element) ? plat::kMenuItemAttrSeparator : plat::kMenuItemAttrIgnoreMeta, 0);
  // A selection behind the new row moves with it.
  if (fSelected >= index) {
    ++fSelected;
    if (view) {
      plat::SetControlValue(view, menuItemOf(fSelected));
    }
  }
  fRows.baseInsert(item, index);
  redraw(false);
}

// The selected row is remembered by its widget, because its index can change when an earlier row
// goes. If the selected row itself is removed, the selection becomes empty instead.
void MacOS_DropDownListWidget::removeItem(UIWidget* item, bool updateNative) {
  plat::ControlRef view = getContentView();
  UIWidgetListItemInterface* removed = RowOf(item);
  UIWidget* remembered = nullptr;
  if (view && removed) {
    if (fSelected >= 0) {
      for (int32_t i = 0; i < fRows.getItemCount(); ++i) {
        if (UIWidgetListItemInterface* row = RowOf(fRows.getItem(i)); row && row->getIndex() == fSelected) {
          remembered = fRows.getItem(i);
          break;
        }
      }
    }
    if (menuItemOf(removed->getIndex()) == plat::GetControlValue(view)) {
      plat::SetControlValue(view, 0);
      fSelected = -1;
      remembered = nullptr;
      // Once the native control is gone the selection is cleared without telling the script.
      // detachView() releases the control before it removes the rows.
      if (hasNativeControl()) {
        reportSelectionChange();
      }
    }
  }
  if (view && removed) {
    if (updateNative) {
      plat::DeleteMenuItem(fMenu, plat::MenuItemIndex(menuItemOf(removed->getIndex())));
    }
    // fRows still holds the row at this point, so the maximum comes from the menu, where the item
    // is already deleted if updateNative was set.
    plat::SetControlMaximum(view, plat::CountMenuItems(fMenu));
  }
  fRows.baseRemove(item, updateNative);
  if (remembered) {
    if (UIWidgetListItemInterface* row = RowOf(remembered)) {
      // Read back after baseRemove(): with row 2 selected and row 0 removed, the same widget now
      // reports 1, and the control's value follows it.
      fSelected = row->getIndex();
      if (view) {
        plat::SetControlValue(view, menuItemOf(fSelected));
      }
    }
  }
  redraw(false);
}

// Text and image stand side by side: widths add up and the larger height wins. Text of 40 by 13
// with an image of 16 by 16 gives 40 + 2 + 16 = 58 by 16. Halves round up, and the extra 2 is left
// out when there is no text.
void MacOS_DropDownListWidget::getItemPreferredSize(UIWidget* item, uint32_t& width, uint32_t& height) {
  ElementBase* element = item ? item->getElement() : nullptr;
  Variant text;
  if (element) {
    element->get(MemberIDs::kText, text, nullptr);
  }
  double w = 0;
  double h = 0;
  getGState()->measureText(text.toString(), w, h, false);
  if (w > 0) {
    w += 2;
  }
  if (UIImage* image = item ? item->getImage() : nullptr) {
    double iw = 0;
    double ih = 0;
    image->getSize(0, iw, ih);
    w += iw;
    h = std::max(h, ih);
  }
  width = clampToUnsigned(std::floor(w + 0.5));
  height = clampToUnsigned(std::floor(h + 0.5));
}

bool MacOS_DropDownListWidget::isItemChecked(ElementBase* item) {
  const int32_t m = menuItemOfElement(item);
  return m > 0 && plat::GetItemMark(fMenu, plat::MenuItemIndex(m)) == plat::kMenuCheckMark;
}

void MacOS_DropDownListWidget::setItemChecked(ElementBase* item, bool checked) {
  if (const int32_t m = menuItemOfElement(item); m > 0) {
    plat::SetItemMark(fMenu, plat::MenuItemIndex(m), checked ? plat::kMenuCheckMark : 0);
  }
}

// Null takes the icon away. An image with no native handle, or of a kind other than the two below,
// leaves the present icon in place, and separators get none.
void MacOS_DropDownListWidget::setItemImage(ElementBase* item, UIImage* image) {
  const int32_t m = menuItemOfElement(item);
  if (m <= 0 || isSeparator(item)) {
    return;
  }
  if (!image) {
    plat::SetMenuItemIconHandle(fMenu, plat::MenuItemIndex(m), 0, nullptr);
    return;
  }
  const auto* native = static_cast<const NativeImage*>(image->getNativeImage(0));
  if (!native || !native->handle) {
    return;
  }
  if (native->kind == kNativeIconRef) {
    plat::SetMenuItemIconHandle(fMenu, plat::MenuItemIndex(m), plat::kMenuIconRefType, native->handle);
  } else if (native->kind == kNativeCGImage) {
    plat::SetMenuItemIconHandle(fMenu, plat::MenuItemIndex(m), 7, native->handle);
  }
}

bool MacOS_DropDownListWidget::isItemSelected(ElementBase* item) {
  plat::ControlRef view = getContentView();
  const int32_t m = menuItemOfElement(item);
  return view && m > 0 && m == plat::GetControlValue(view);
}

String MacOS_DropDownListWidget::getItemText(ElementBase* item) {
  const int32_t m = menuItemOfElement(item);
  return m > 0 ? String(plat::GetMenuItemText(fMenu, plat::MenuItemIndex(m)).c_str()) : String();
}

// Separators keep their blank text, so a text set on one is dropped.
void MacOS_DropDownListWidget::setItemText(ElementBase* item, const String& text) {
  const int32_t m = menuItemOfElement(item);
  if (m <= 0 || isSeparator(item)) {
    return;
  }
  plat::SetMenuItemText(fMenu, plat::MenuItemIndex(m), text.encode());
  redraw(false);
}

void MacOS_DropDownListWidget::setItemEnabled(ElementBase* item, bool enabled) {
  const int32_t m = menuItemOfElement(item);
  if (m <= 0) {
    return;
  }
  if (enabled) {
    plat::EnableMenuItem(fMenu, plat::MenuItemIndex(m));
    return;
  }
  plat::DisableMenuItem(fMenu, plat::MenuItemIndex(m));
  // A disabled row cannot stay chosen.
  const bool stored = PropertyTrue(item, kSelectedRow, false);
  if (!stored && !isItemSelected(item)) {
    return;
  }
  if (stored) {
    item->setPropertyValue(kSelectedRow, Variant(false), false, nullptr);
  }
  // Asked again after the property was written, so the control and fSelected are reset only if the
  // row is still the one shown.
  if (isItemSelected(item)) {
    plat::SetControlValue(getContentView(), 0);
    fSelected = -1;
    updateProperty(kSelection);
  }
  callScriptHandlerByName(String("onChange"));
  redraw(false);
}

} // namespace Wendlin

//===- wendlin/views/ListBoxWidgets.cpp - List boxes and tree views -------===//
#include "wendlin/views/ListBoxWidgets.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/theme/PlatTheme.h"
#include "platform/theme/PlatThemeControls.h"
#include "wendlin/drawing/DrawingValues.h"
#include "wendlin/element/ElementBase.h"
#include "wendlin/element/ElementMemberIDs.h"
#include "wendlin/fonts/UIFont.h"
#include "wendlin/images/UIImage.h"
#include "wendlin/layout/TitleLayout.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/support/ValueRoutines.h"
#include "wendlin/types/ListElements.h"

namespace Wendlin {

using NbCore::Array;
using NbCore::Rect;
using NbCore::String;
using NbCore::Variant;

// These theme metrics are shared by all list boxes and stay zero until create first runs, which
// then sets sMetricsRead so the theme is asked once. With a scroll bar metric of 15 and a frame
// outset of 1, the bar width is 15 and the inset is 1 + 2 = 3 for each side.
uint32_t OS_ListBoxWidget::sScrollBarWidth = 0;
uint32_t OS_ListBoxWidget::sFrameInset = 0;
bool OS_ListBoxWidget::sMetricsRead = false;

namespace {

constexpr uint32_t kListSelection = NbCore::MemberID("slct");
constexpr uint32_t kListColumnsObject = NbCore::MemberID("cols");
constexpr uint32_t kColumnTitles = NbCore::MemberID("ttls");
constexpr uint32_t kColumnWidths = NbCore::MemberID("pfws");
constexpr uint32_t kItemChecked = NbCore::MemberID("chkd");
constexpr uint32_t kItemImage = NbCore::MemberID("imag");
constexpr uint32_t kNodeExpanded = NbCore::MemberID("expd");
// Columns are told apart by arithmetic on this ID: column i has property kFirstColumn + i, and
// drawCell subtracts it again to find the column. Column 0 shows the row's own text and image;
// column i beyond it shows sub-item i - 1.
constexpr plat::DataBrowserPropertyID kFirstColumn = plat::FourCharCode("Col0");
// Room a tree keeps beside its first column. getIndentInsets adds it to the frame and
// toColumnSpace takes it away again, so both must use the same value.
constexpr uint32_t kTreeIndent = 29;
// Width set aside for a check mark. measureMainCell adds it and drawItemCell moves the text along
// by it; if the two differed, a checked row's text would no longer match the room measured for it.
constexpr int32_t kCheckColumn = 8;
/// The rows a list box measures one by one before it reads its font's
/// ASCII metrics, which cost about a hundred rows' measures.
constexpr int32_t kRowsBeforeAsciiMetrics = 128;

// Rounds halves up before clamping: 12.4 gives 12 and 12.5 gives 13.
uint32_t Rounded(double v) {
  return clampToUnsigned(std::floor(v + 0.5));
}

// Gives null for a null widget, and callers also test the result before use, since it is whatever
// the widget answers for the list item interface.
UIWidgetListItemInterface* ItemRowOf(UIWidget* item) {
  return item ? static_cast<UIWidgetListItemInterface*>(item->getInterface(kListItemInterface)) : nullptr;
}

/// The widget that holds a row: the list, or the node above it.
UIWidget* ParentWidgetOf(UIWidget* item) {
  // Goes from widget to element to container and back to a widget, giving null as soon as one link
  // is absent. Callers compare the result with this: a parent that is the list itself means a
  // top-level row, which the control files under kDataBrowserNoItem.
  ElementBase* element = item ? item->getElement() : nullptr;
  ElementBase* container = element ? element->getContainer() : nullptr;
  return container ? container->getLiveWidget() : nullptr;
}

// A null element gives back the Variant as constructed, so the result of SubItem can be passed in
// untested, as drawCell does for a row with fewer sub-items than the list has columns.
Variant Property(ElementBase* element, uint32_t id) {
  Variant v;
  if (element) {
    element->get(id, v, nullptr);
  }
  return v;
}

/// A value as the cell shows it (numbers in radix 10).
String CellText(const Variant& v) {
  if (v.isUndefined() || v.isNull()) {
    return String();
  }
  return v.toString();
}

UIImage* ImageOf(const Variant& v) {
  NbCore::LiveObject* object = v.getLiveObject();
  return object ? static_cast<UIImage*>(object->getAs(kImageID)) : nullptr;
}

// The index counts sub-items from zero, one less than the column it fills. An item of another
// kind, an index past the end and an entry that holds no object all yield null, and the cell is
// then treated as empty.
ElementBase* SubItem(ElementBase* item, uint32_t index) {
  auto* row = item ? static_cast<ListItemElement*>(item->getAs(kListItemElementID)) : nullptr;
  if (!row || index >= static_cast<uint32_t>(row->getSubItems().length())) {
    return nullptr;
  }
  NbCore::LiveObject* object = row->getSubItems()[index].getLiveObject();
  return object ? static_cast<ElementBase*>(object->getAs(kElementID)) : nullptr;
}

// The dynamic_cast turns a member that holds something other than an array into null. The pointer
// is borrowed: no reference is taken for the caller, who uses it at once.
NbCore::LiveArray* CollectionIn(NbCore::LiveObject* columns, uint32_t id) {
  if (!columns) {
    return nullptr;
  }
  Variant v;
  columns->get(id, v, nullptr);
  return dynamic_cast<NbCore::LiveArray*>(v.getLiveObject());
}

NbCore::LiveArray* ColumnCollection(ElementBase* list, uint32_t id) {
  return CollectionIn(Property(list, kListColumnsObject).getLiveObject(), id);
}

/// A defined, finite, non-negative preferred width of the column; -1
/// otherwise.
double PreferredWidthIn(NbCore::LiveArray* widths, uint32_t column) {
  if (!widths) {
    return -1;
  }
  Variant v;
  widths->getByIndex(column, v);
  // Just a value stored as a number counts. A string such as "80" is not converted and gives -1,
  // so the column is measured from its contents.
  if (v.getType() != Variant::kNumber) {
    return -1;
  }
  const double w = v.doGetDouble();
  return std::isfinite(w) && w >= 0 ? w : -1;
}

String TitleIn(NbCore::LiveArray* titles, uint32_t column) {
  if (!titles) {
    return String();
  }
  Variant v;
  titles->getByIndex(column, v);
  return CellText(v);
}

UIWidgetGraphicsInterface* CellGraphicsOf(UIWidget& widget) {
  return static_cast<UIWidgetGraphicsInterface*>(widget.getInterface(kGraphicsInterface));
}

} // namespace

// The list interface ---------------------------------------------------------------------------

class OS_ListBoxWidget::Rows : public UIWidgetListInterface {
public:
  explicit Rows(OS_ListBoxWidget& list) : fList(list) {}
  // Calls that may change or depend on a measure go through fresh() first, which forgets the row
  // just inserted. The shortcut in setItemText holds only when nothing came between insertItem and
  // the text, so a new forwarding method that can affect measures needs the same call.
  void getItemSize(uint32_t& w, uint32_t& h) override { fresh(); fList.getItemSize(w, h); }
  void setItemSize(uint32_t w, uint32_t h) override { fresh(); fList.setItemSize(w, h); }
  bool getSelectedItems(NbCore::SimpleArray<ElementBase*>& out) override { fresh(); return fList.getSelectedItems(out); }
  bool setSelectedItems(const NbCore::SimpleArray<ElementBase*>& items) override {
    fresh();
    return fList.setSelectedItems(items);
  }
  void setColumnTitle(int32_t index, const String& title) override { fresh(); fList.setColumnTitle(index, title); }
  void setColumnWidth(int32_t index, uint32_t width) override { fresh(); fList.setColumnWidth(index, width); }
  // A row's graphics state, made as the row is: it changes no measure.
  UIWidgetGState* createItemGState(UIWidget* item) override { return fList.createItemGState(item); }
  // The former fresh row is forgotten before the insertion; the widget's insertItem then records
  // the new one as its last step.
  void insertItem(UIWidget* item, int32_t index) override { fresh(); fList.insertItem(item, index); }
  void removeItem(UIWidget* item, bool update) override { fresh(); fList.removeItem(item, update); }
  void revealItem(UIWidget* item) override { fresh(); fList.revealItem(item); }
  void onItemInserted(UIWidget* item, int32_t index) override { fresh(); fList.onItemInserted(item, index); }
  void onItemRemoved(UIWidget* item, bool update) override { fresh(); fList.onItemRemoved(item, update); }
  void getItemPreferredSize(UIWidget* item, uint32_t& w, uint32_t& h) override {
    fresh();
    fList.getItemPreferredSize(item, w, h);
  }
  bool isItemChecked(ElementBase* item) override { fresh(); return fList.isItemChecked(item); }
  void setItemChecked(ElementBase* item, bool on) override { fresh(); fList.setItemChecked(item, on); }
  bool isItemExpanded(ElementBase* item) override { fresh(); return fList.isItemExpanded(item); }
  void setItemExpanded(ElementBase* item, bool on) override { fresh(); fList.setItemExpanded(item, on); }
  void setItemImage(ElementBase* item, UIImage* image) override { fresh(); fList.setItemImage(item, image); }
  bool isItemSelected(ElementBase* item) override { fresh(); return fList.isItemSelected(item); }
  void setItemSelected(ElementBase* item, bool on) override { fresh(); fList.setItemSelected(item, on); }
  String getItemText(ElementBase* item) override { fresh(); return fList.getItemText(item); }
  // The one operation that keeps the fresh row: setItemText decides.
  void setItemText(ElementBase* item, const String& text) override { fList.setItemText(item, text); }
  // A cell of a further column changed: measured and drawn as the row's text.
  void setSubItemText(ElementBase* item, ElementBase*, const String& text) override { fresh(); fList.setItemText(item, text); }
  void setSubItemImage(ElementBase* item, ElementBase*, NbCore::LiveObject*) override { fresh(); fList.refreshItem(item); }
  void setItemEnabled(ElementBase* item, bool on) override { fresh(); fList.setItemEnabled(item, on); }
  void refreshItem(ElementBase* item) override { fresh(); fList.refreshItem(item); }
  // Raises a counter and touches neither rows nor measures, so the fresh row can stay.
  void beginRemovals() override { fList.beginRemovals(); }
  void endRemovals() override { fresh(); fList.endRemovals(); }

  // The qualified calls reach the base class's own bookkeeping directly. The widget's insertItem
  // and removeItem use them because going through the overrides above would lead straight back
  // into the widget and recurse without end.
  void baseInsert(UIWidget* item, int32_t index) { UIWidgetListInterface::insertItem(item, index); }
  void baseRemove(UIWidget* item, bool update) { UIWidgetListInterface::removeItem(item, update); }

private:
  // Drops the pointer alone. fFreshUnmeasured keeps its value, and measureWaitingRows still uses
  // it to put the last waiting text into the fMeasured cache.
  void fresh() { fList.fFreshRow = nullptr; }
  OS_ListBoxWidget& fList;
};

// Creation --------------------------------------------------------------------------------------

OS_ListBoxWidget::OS_ListBoxWidget(ElementBase* element)
    : OS_ListBoxWidget(element, Routines{&itemData, &itemNotification, &itemCompare, &drawItem}) {}

// The callbacks come in as data because create runs while the object is still a plain list box.
// Until a tree's own constructor has begun, live<MacOS_TreeViewWidget> finds no tree, so the tree
// routines ignore what the control asks meanwhile.
OS_ListBoxWidget::OS_ListBoxWidget(ElementBase* element, const Routines& routines)
    : MacOS_HIViewWidget(element), fRows(std::make_unique<Rows>(*this)) {
  try {
    create(routines);
  } catch (...) {
    // A constructor that throws leaves its own destructor uncalled, so the view and titles made so
    // far are given up here before the error goes on.
    detachView(true);
    throw;
  }
}

OS_ListBoxWidget::~OS_ListBoxWidget() {
  try {
    // An error must not leave a destructor, or the program would be terminated; a RuntimeError
    // from detaching is therefore dropped and the memory below is still released.
    detachView(true);
  } catch (const RuntimeError&) {
  }
  for (HeaderTitle* title : fHeaderTitles) {
    delete title;
  }
  fHeaderTitles.clear();
  // Gives back the references measureRowText and insertUnmeasured took. detachView leaves these
  // fonts alone, so they are held for as long as the widget object exists.
  if (fMeasured.font) {
    fMeasured.font->release();
    fMeasured.font = nullptr;
  }
  if (fAscii.font) {
    fAscii.font->release();
    fAscii.font = nullptr;
  }
}

void OS_ListBoxWidget::create(const Routines& routines) {
  if (!sMetricsRead) {
    int32_t bar = 0;
    int32_t outset = 0;
    plat::GetThemeMetric(plat::kThemeMetricScrollBarWidth, true, &bar);
    plat::GetThemeMetric(plat::kThemeMetricListBoxFrameOutset, true, &outset);
    // Both values start at 0 and negative ones are raised to 0, so a metric that was not written
    // counts as none: the inset is then 2.
    sScrollBarWidth = static_cast<uint32_t>(std::max(bar, 0));
    sFrameInset = static_cast<uint32_t>(std::max(outset, 0) + 2);
    sMetricsRead = true;
  }
  ElementBase* element = getElement();
  const uint32_t flags = element ? element->getCreationFlags() : 0;
  fMultiselect = (flags & kListMultiselect) != 0;
  fShowHeaders = (flags & kListShowHeaders) != 0;
  if ((flags & kListColumns) && element) {
    // The count the element took from "numberOfColumns" (it keeps at most
    // 4096).
    if (auto* box = static_cast<ListBoxElement*>(element->getAs(kListBoxElementID))) {
      // A count of 0 or less becomes 1, because column 0 carries the row's own text and the rest
      // of the code relies on it.
      fColumnCount = static_cast<uint32_t>(std::max(box->getColumnCount(), 1));
    }
  }
  plat::ControlRef view = nullptr;
  throwIfOSError(plat::CreateDataBrowserControl(getWindowRef(), plat::CtlRect{0, 0, 80, 40}, plat::kDataBrowserListView,
                                                &view));
  try {
    throwIfOSError(plat::SetDataBrowserSelectionFlags(
        view, fMultiselect ? plat::kDataBrowserCmdTogglesSelection
                           : plat::kDataBrowserSelectOnlyOne | plat::kDataBrowserCmdTogglesSelection));
    throwIfOSError(plat::SetDataBrowserActiveItems(view, true));
    throwIfOSError(plat::SetDataBrowserTableViewHiliteStyle(view, plat::kDataBrowserTableViewFillHilite));
    if (fShowHeaders) {
      // With headers the columns may differ in width while rows do not vary in height, which
      // matches fitRowHeight setting one height for the list. Without headers the header strip is
      // shrunk to a height of 0 instead.
      throwIfOSError(plat::SetDataBrowserTableViewGeometry(view, true, false));
    } else {
      throwIfOSError(plat::SetDataBrowserListViewHeaderBtnHeight(view, 0));
    }
    if (routines.draw) {
      throwIfOSError(plat::DataBrowserSetMetric(view, plat::kDataBrowserMetricCellContentInset, false, 2.0f));
      throwIfOSError(plat::DataBrowserSetMetric(view, plat::kDataBrowserMetricIconAndTextGap, false, 2.0f));
    }
    plat::DataBrowserCallbacks callbacks;
    // The control's present callbacks are read first and put back with just the needed fields
    // replaced, so the other entries keep what the control had. The custom callbacks below are
    // handled the same way.
    throwIfOSError(plat::GetDataBrowserCallbacks(view, &callbacks));
    callbacks.itemDataCallback = routines.data;
    callbacks.itemNotificationCallback = routines.notification;
    callbacks.itemCompareCallback = routines.compare;
    throwIfOSError(plat::SetDataBrowserCallbacks(view, callbacks));
    plat::DataBrowserCustomCallbacks custom;
    throwIfOSError(plat::GetDataBrowserCustomCallbacks(view, &custom));
    custom.drawItemCallback = routines.draw;
    throwIfOSError(plat::SetDataBrowserCustomCallbacks(view, custom));
  } catch (...) {
    // Up to this point the new control belongs to nobody else, so a failed setup step disposes of
    // it here. After attachWithDefaultFont the widget has the view, and a later failure is handled
    // by the constructor's detachView.
    plat::DisposeControl(view);
    throw;
  }
  fRoutines = routines;
  // This flag is half of hasNativeControl. Until it is set, live() returns null and callbacks from
  // the half-built control are ignored.
  fItemDataSet = routines.data != nullptr;
  attachWithDefaultFont(view, true);
  UIWidgetGState* state = getGState();
  state->setInheritance(false, true);
  state->setBackgroundColours(10, 10);
  state->setForegroundColours(22, 13);
  state->setSecondBackgroundColours(static_cast<uint32_t>(-3), static_cast<uint32_t>(-4));
  state->setSecondForegroundColours(22, 13);
  for (uint32_t i = 0; i < fColumnCount; ++i) {
    plat::DataBrowserListViewColumnDesc column;
    column.propertyID = kFirstColumn + i;
    // A custom column is painted by the draw routine handed to create, and the text is shortened
    // there by drawItemCell rather than by the control.
    column.propertyType = plat::kDataBrowserCustomType;
    column.propertyFlags = plat::kDataBrowserDoNotTruncateText;
    column.headerBtnDesc.version = 0;
    column.headerBtnDesc.minimumWidth = 0;
    column.headerBtnDesc.maximumWidth = 65535;
    column.headerBtnDesc.initialOrder = plat::kDataBrowserOrderIncreasing;
    throwIfOSError(plat::AddDataBrowserListViewColumn(view, column, plat::kDataBrowserListViewAppendColumn));
    // A starting width; fitColumnsToWidth replaces it once bounds or row measures are known.
    throwIfOSError(plat::SetDataBrowserTableViewNamedColumnWidth(view, column.propertyID, 80));
  }
  if (fShowHeaders) {
    // The vector must have its size before the titles are set: setColumnTitle ignores an index
    // past its end, so without this line the titles below would all be dropped.
    fHeaderTitles.assign(fColumnCount, nullptr);
    if (NbCore::LiveArray* titles = ColumnCollection(element, kColumnTitles)) {
      uint32_t length = 0;
      titles->getLength(length);
      // Surplus titles are ignored and untitled columns keep a null entry: five titles for three
      // columns set three, one title for three sets the first.
      for (uint32_t i = 0; i < length && i < fColumnCount; ++i) {
        Variant title;
        titles->getByIndex(i, title);
        setColumnTitle(static_cast<int32_t>(i), CellText(title));
      }
    }
  }
}

MacOS_TreeViewWidget::MacOS_TreeViewWidget(ElementBase* element)
    : OS_ListBoxWidget(element, Routines{&treeItemData, &treeNotification, &treeCompare, &treeDraw}) {
  // Needs the view made by the base constructor. If it throws, the base part is already complete,
  // so its destructor runs and detaches the view.
  throwIfOSError(plat::SetDataBrowserListViewDisclosureColumn(getContentView(), kFirstColumn, true));
}

MacOS_TreeViewWidget::~MacOS_TreeViewWidget() {
  try {
    // Detaching here, ahead of the base destructor, lets the rows go while the object is still a
    // tree and the tree's overrides, such as onItemRemoved, are still the ones called.
    detachView(true);
  } catch (const RuntimeError&) {
  }
}

// Widget operations -----------------------------------------------------------------------------

bool OS_ListBoxWidget::hasNativeControl() {
  // The flag is cleared at the start of detachView, so the widget stops answering callbacks while
  // the view itself still exists.
  return MacOS_HIViewWidget::hasNativeControl() && fItemDataSet;
}

UIWidgetInterface* OS_ListBoxWidget::getInterface(int32_t kind) {
  // Callers are given the Rows adapter rather than the widget, which is what makes their calls
  // pass through fresh().
  if (kind == kListInterface) {
    return fRows.get();
  }
  return MacOS_HIViewWidget::getInterface(kind);
}

UIWidgetListInterface& OS_ListBoxWidget::rows() {
  return *fRows;
}

void OS_ListBoxWidget::baseInsert(UIWidget* item, int32_t index) {
  fRows->baseInsert(item, index);
}

void OS_ListBoxWidget::baseRemove(UIWidget* item, bool update) {
  fRows->baseRemove(item, update);
}

void OS_ListBoxWidget::getMinimumSize(uint32_t& width, uint32_t& height) {
  width = height = 2 * sFrameInset;
}

// Adds scroll insets, indent and header height to the content and never goes below the minimum.
// With insets of 21, content 100 wide needs 121, or 150 in a tree, whose indent adds 29.
void OS_ListBoxWidget::getFrameSizeForContent(uint32_t width, uint32_t height, uint32_t& outWidth,
                                              uint32_t& outHeight) {
  uint32_t sw = 0, sh = 0, iw = 0, ih = 0, mw = 0, mh = 0;
  getScrollInsets(sw, sh);
  getIndentInsets(iw, ih);
  getMinimumSize(mw, mh);
  uint16_t header = 0;
  if (fShowHeaders && getContentView()) {
    plat::GetDataBrowserListViewHeaderBtnHeight(getContentView(), &header);
  }
  outWidth = std::max(clampToUnsigned(double(width) + sw + iw), mw);
  outHeight = std::max(clampToUnsigned(double(height) + sh + header + ih), mh);
  // Asking for the frame size has a side effect: titled columns without a preferred width are
  // given one now, which later measures then use.
  defaultWidthsFromTitles();
}

void OS_ListBoxWidget::setBounds(const Rect& bounds) {
  MacOS_HIViewWidget::setBounds(bounds);
  uint32_t sw = 0, sh = 0;
  getScrollInsets(sw, sh);
  // Both available sizes are set before the columns are fitted, because fitColumnsToWidth widens
  // to fAvailableWidth. With bounds 200 wide and insets of 21, 179 remains. The fit is not forced,
  // so shrinking the bounds leaves wide columns as they are.
  fAvailableWidth = clampToUnsigned(bounds.right - bounds.left - double(sw));
  fAvailableHeight = clampToUnsigned(bounds.bottom - bounds.top - double(sh));
  fitColumnsToWidth(fAvailableWidth, false);
  updateAllRows();
}

void OS_ListBoxWidget::setEnabled(bool enabled) {
  fEnabled = enabled;
  MacOS_HIViewWidget::setEnabled(enabled);
  // The control asks answerItemData again for each row's active and selectable state, which
  // depends on the flag set above.
  updateAllRows();
}

void OS_ListBoxWidget::notify(const String& eventName, const Array& arguments) {
  // This event is run as a script handler by name and does not reach the base class; its arguments
  // are dropped.
  if (eventName == String("onChange")) {
    callScriptHandlerByName(eventName);
    return;
  }
  MacOS_HIViewWidget::notify(eventName, arguments);
}

void OS_ListBoxWidget::detachView(bool dispose) {
  for (HeaderTitle*& title : fHeaderTitles) {
    // Entries become null instead of being erased, so the destructor can go over the vector again
    // and delete nothing twice.
    delete title;
    title = nullptr;
  }
  // Cleared before the rows are removed. From here hasNativeControl is false, so callbacks set off
  // by the removals are ignored and removeItem neither remeasures the remaining rows nor reports a
  // selection change.
  fItemDataSet = false;
  if (plat::ControlRef view = getContentView()) {
    plat::SetControlVisibility(view, false, false);
  }
  if (fRows && fRows->getItemCount() > 0) {
    // Every row, whatever the element still holds: none may keep this list.
    fRows->removeAllItems();
  }
  // The rows these texts belonged to are gone, so they are dropped without being measured.
  fUnmeasured.clear();
  fFreshUnmeasured = false;
  MacOS_HIViewWidget::detachView(dispose);
}

bool OS_ListBoxWidget::drawOwnLook(CarbonUIEvent& event) {
  UIWidgetGraphicsInterface* g = CellGraphicsOf(*this);
  if (!g) {
    return false;
  }
  // begin and end must pair up, and the local End object calls end even when passing the event on
  // throws.
  g->begin();
  struct End {
    UIWidgetGraphicsInterface& g;
    ~End() { g.end(); }
  } end{*g};
  event.passOn();
  return true;
}

// Insets and sizes ------------------------------------------------------------------------------

void OS_ListBoxWidget::getScrollInsets(uint32_t& width, uint32_t& height) {
  // One scroll bar plus the frame on both sides, for either direction: a bar of 15 and an inset of
  // 3 give 15 + 2 * 3 = 21.
  width = height = sScrollBarWidth + 2 * sFrameInset;
}

void OS_ListBoxWidget::getIndentInsets(uint32_t& width, uint32_t& height) {
  width = height = 0;
}

void MacOS_TreeViewWidget::getIndentInsets(uint32_t& width, uint32_t& height) {
  width = kTreeIndent;
  height = 0;
}

uint32_t OS_ListBoxWidget::toColumnSpace(uint32_t width) {
  return width;
}

// The test keeps the unsigned subtraction from wrapping round: 200 gives 171, while 20 gives 0.
uint32_t MacOS_TreeViewWidget::toColumnSpace(uint32_t width) {
  return width > kTreeIndent ? width - kTreeIndent : 0;
}

double OS_ListBoxWidget::preferredWidth(uint32_t column) {
  return PreferredWidthIn(ColumnCollection(getElement(), kColumnWidths), column);
}

String OS_ListBoxWidget::columnTitle(uint32_t column) {
  return TitleIn(ColumnCollection(getElement(), kColumnTitles), column);
}

// Stores the title's measured width as the column's preferred width when it has a title and none
// is set. From then on measureColumns takes the column as preferred and no longer widens it for
// its cells. In a list of three columns, a title measuring 40 is stored as 40 + 4 + 8 = 52.
void OS_ListBoxWidget::defaultWidthsFromTitles() {
  if (!fShowHeaders) {
    return;
  }
  NbCore::LiveArray* widths = ColumnCollection(getElement(), kColumnWidths);
  for (uint32_t i = 0; i < fColumnCount && widths; ++i) {
    const String title = columnTitle(i);
    if (preferredWidth(i) >= 0 || title.length() == 0) {
      continue;
    }
    double w = 0, h = 0;
    measureCell(title, nullptr, w, h);
    widths->putByIndex(i, Variant(w));
  }
}

void OS_ListBoxWidget::getItemSize(uint32_t& width, uint32_t& height) {
  plat::ControlRef view = getContentView();
  uint16_t w = 0, h = 0;
  if (view) {
    plat::GetDataBrowserTableViewNamedColumnWidth(view, kFirstColumn, &w);
    plat::GetDataBrowserTableViewRowHeight(view, &h);
  }
  width = w;
  // With no view, or a first column of width 0, the width comes from the widget's bounds less the
  // indent. The height has no such fallback and stays 0.
  if (w == 0) {
    uint32_t iw = 0, ih = 0;
    getIndentInsets(iw, ih);
    Rect b;
    getBounds(b);
    width = clampToUnsigned(b.right - b.left - double(iw));
  }
  height = h;
}

void OS_ListBoxWidget::setItemSize(uint32_t width, uint32_t height) {
  // Both fits are run before their results are combined; written as one || expression, a changed
  // column would skip the row height.
  const bool columns = fitColumnsToWidth(width, true);
  const bool rowsChanged = fitRowHeight(height, true);
  if (columns || rowsChanged) {
    updateAllRows();
  }
}

void OS_ListBoxWidget::getColumnWidths(std::vector<uint32_t>& out) {
  out.clear();
  plat::ControlRef view = getContentView();
  for (uint32_t i = 0; i < fColumnCount && view; ++i) {
    uint16_t w = 0;
    plat::GetDataBrowserTableViewNamedColumnWidth(view, kFirstColumn + i, &w);
    out.push_back(w);
  }
}

// Measuring and fitting ------------------------------------------------------------------------

void OS_ListBoxWidget::measureCell(const String& text, UIImage* image, double& width, double& height) {
  // Text and image stand side by side, so their widths add up and the larger height counts. Text
  // of 30 by 12 with a 16 by 16 image in a two-column list gives 30 + 4 + 8 + 16 = 58 by 16.
  // Without headers an empty cell measures 0 by 0; with headers its empty text is still measured.
  width = height = 0;
  if (!fShowHeaders && text.length() == 0 && !image) {
    return;
  }
  getGState()->measureText(text, width, height, false);
  if (width > 0) {
    width += 4;
  }
  // Added even for an empty text, unlike the extra room in measureMainCell, which needs a text
  // width above 0.
  if (fColumnCount > 1) {
    width += 8;
  }
  if (image) {
    double iw = 0, ih = 0;
    image->getSize(0, iw, ih);
    width += iw;
    height = std::max(height, ih);
  }
  width = Rounded(width);
  height = Rounded(height);
}

void OS_ListBoxWidget::measureRowText(String text, double& width, double& height) {
  // A row is measured as it is added and again as its element pushes its
  // text: the same text in the same font measures once.
  UIWidgetGState* state = getGState();
  NbCore::LiveObject* font = state->getFont();
  if (fMeasured.valid && fMeasured.font == font && fMeasured.text == text) {
    width = fMeasured.width;
    height = fMeasured.height;
    return;
  }
  state->measureText(text, width, height, false);
  // The font is held, so that no other font takes its address meanwhile.
  if (font != fMeasured.font) {
    // The new font gains its reference before the old one loses its own. When the font is
    // unchanged, neither count is touched.
    if (font) {
      font->addRef();
    }
    if (fMeasured.font) {
      fMeasured.font->release();
    }
  }
  // The entry is written after measureText has returned, so an error there leaves the former entry
  // whole. The text is moved in last, once nothing else needs it.
  fMeasured.valid = true;
  fMeasured.font = font;
  fMeasured.text = std::move(text);
  fMeasured.width = width;
  fMeasured.height = height;
}

// Measures column 0: text plus 4 (12 with several columns), 2 more in height, then image and check
// mark. Text of 30 by 14 with a check value in a single column gives 30 + 4 + 8 = 42 by 16. An
// image taller than the text sets the height without the extra 2.
void OS_ListBoxWidget::measureMainCell(ElementBase* item, double& width, double& height) {
  width = height = 0;
  measureRowText(CellText(Property(item, MemberIDs::kText)), width, height);
  if (width > 0) {
    width += fColumnCount > 1 ? 12 : 4;
  }
  height += 2;
  UIWidget* widget = item ? item->getLiveWidget() : nullptr;
  if (UIImage* image = widget ? widget->getImage() : nullptr) {
    double iw = 0, ih = 0;
    image->getSize(0, iw, ih);
    width += iw;
    height = std::max(height, ih);
  }
  // Any defined value takes the room, false included, so a row does not change width as it is
  // checked and unchecked.
  if (!Property(item, kItemChecked).isUndefined()) {
    width += kCheckColumn;
  }
  width = Rounded(width);
  height = Rounded(height);
}

// Fills out with this row's widths and raises fColumnWidths, the widest seen so far in each
// column. If a column stands at 50, a row needing 62 raises it to 62 and a later one needing 40
// leaves it there. A height of -1 marks a cell not measured here, which getItemPreferredSize then
// measures itself.
void OS_ListBoxWidget::measureColumns(ElementBase* item, std::vector<uint32_t>& out, std::vector<double>* heights) {
  out.assign(fColumnCount, 0);
  if (heights) {
    heights->assign(fColumnCount, -1);
  }
  if (fColumnWidths.size() < fColumnCount) {
    fColumnWidths.resize(fColumnCount, 0);
  }
  // The columns object (a read-only member: its stored value) and its
  // collections, read once for all columns (the value held keeps them).
  Variant columns;
  if (ElementBase* list = getElement()) {
    list->getPropertyValue(kListColumnsObject, columns);
  }
  NbCore::LiveObject* columnsObject = columns.getLiveObject();
  const bool hasColumns = columnsObject != nullptr;
  NbCore::LiveArray* widths = CollectionIn(columnsObject, kColumnWidths);
  NbCore::LiveArray* titles = fShowHeaders ? CollectionIn(columnsObject, kColumnTitles) : nullptr;
  for (uint32_t i = 0; i < fColumnCount; ++i) {
    // Without a columns object just the row's own cell is measured; the further columns keep width
    // 0 in out.
    if (!hasColumns && i > 0) {
      break;
    }
    const double preferred = hasColumns ? PreferredWidthIn(widths, i) : -1;
    double w = 0, h = 0;
    if (preferred >= 0) {
      w = preferred;
      // A preferred width replaces the running maximum, so it can also lower it. Neither the cell
      // nor the title is measured for width then.
      fColumnWidths[i] = clampToUnsigned(preferred);
    } else if (i == 0) {
      measureMainCell(item, w, h);
    } else {
      ElementBase* sub = SubItem(item, i - 1);
      measureCell(CellText(Property(sub, MemberIDs::kText)), ImageOf(Property(sub, kItemImage)), w, h);
    }
    if (heights && preferred < 0) {
      (*heights)[i] = h;
    }
    // The title competes with the cell for the column's width, but its height is not counted into
    // the row's.
    if (preferred < 0 && fShowHeaders) {
      const String title = TitleIn(titles, i);
      if (title.length() > 0) {
        double tw = 0, th = 0;
        measureCell(title, nullptr, tw, th);
        w = std::max(w, tw);
      }
    }
    out[i] = clampToUnsigned(w);
    fColumnWidths[i] = std::max(fColumnWidths[i], out[i]);
  }
}

// Queues a plain text row instead of measuring it, when it provably cannot widen the column. True
// means the text waits in fUnmeasured and the sizes given back are enough for insertItem; false
// means nothing was queued and the caller must measure the row in full.
bool OS_ListBoxWidget::insertUnmeasured(UIWidget* item, uint32_t& width, uint32_t& height) {
  plat::ControlRef view = getContentView();
  ElementBase* element = item ? item->getElement() : nullptr;
  if (!view || !element || fColumnCount != 1 || fShowHeaders || fRows->getItemCount() < kRowsBeforeAsciiMetrics ||
      item->getImage()) {
    return false;
  }
  // Trees measure their own way; a graphics state of another kind may
  // measure otherwise than through its font.
  if (fTree < 0) {
    // The answer is kept after the first call: a negative fTree means not yet asked. It is settled
    // here and not in the constructor, where the object would not yet be a tree.
    fTree = dynamic_cast<MacOS_TreeViewWidget*>(this) ? 1 : 0;
  }
  UIWidgetGState* state = getGState();
  if (fTree || !dynamic_cast<MacOS_HIViewWidgetGState*>(state)) {
    return false;
  }
  // A preferred width or a check box is measured as measureColumns does.
  Variant columns;
  if (ElementBase* list = getElement()) {
    list->getPropertyValue(kListColumnsObject, columns);
  }
  if (PreferredWidthIn(CollectionIn(columns.getLiveObject(), kColumnWidths), 0) >= 0 ||
      !Property(element, kItemChecked).isUndefined()) {
    return false;
  }
  String text = CellText(Property(element, MemberIDs::kText));
  const std::u16string& units = text.units();
  if (units.empty() || units.size() > 4096) {
    return false;
  }
  for (const char16_t c : units) {
    // The text must consist of the printable characters readAsciiMetrics has measured. A single
    // other character, or an ampersand, sends the whole row to the full measure.
    if (c < 0x20 || c > 0x7E || c == u'&') {
      return false;
    }
  }
  NbCore::LiveObject* font = state->getFont();
  if (font != fAscii.font) {
    // The rows waiting were added in the font before.
    measureWaitingRows();
    if (font) {
      font->addRef();
    }
    if (fAscii.font) {
      fAscii.font->release();
    }
    // The waiting rows were measured just above, while fAscii still named their font. So whatever
    // stands in fUnmeasured was added in fAscii.font, which measureWaitingRows and setItemText
    // count on. The new metrics start unusable until read.
    fAscii = AsciiMetrics{font, false, 0, 0};
    readAsciiMetrics();
  }
  if (!fAscii.usable) {
    return false;
  }
  if (fColumnWidths.size() < fColumnCount) {
    fColumnWidths.resize(fColumnCount, 0);
  }
  double total = 0;
  for (uint32_t w : fColumnWidths) {
    total += w;
  }
  // The row's width as measureMainCell gives it (its text's and 4 more)
  // is at most the widest character's and 2 for each character and one
  // more: a row that fits the column that way can widen nothing now, and
  // only the widths it would raise wait for its measure.
  const uint64_t bound = (uint64_t{units.size()} + 1) * (uint64_t(fAscii.advance) + 2) + 4;
  uint16_t column = 0;
  plat::GetDataBrowserTableViewNamedColumnWidth(view, kFirstColumn, &column);
  // With a widest character of 12, ten characters are bounded by 11 * 14 + 4 = 158. The row may
  // wait if the column is at least 158 wide and the widths so far also fit in it.
  if (bound > column || total > column) {
    return false;
  }
  fUnmeasured.push_back(std::move(text));
  // This is the sum of the known column widths, not the row's own width. It fits the column by the
  // test above, so insertItem's call to fitColumnsToWidth changes nothing.
  width = clampToUnsigned(total);
  // Every line of such text is one height: the cell's, 2 more.
  height = clampToUnsigned(double(fAscii.height) + 2);
  return true;
}

// Leaves fAscii.usable false when a measure throws or the heights differ, and insertUnmeasured
// then declines rows in this font until the font changes.
void OS_ListBoxWidget::readAsciiMetrics() {
  // A line's height is its tallest characters' ascent and descent: when
  // each printable character alone measures the height all of them do on
  // one line, every line of them measures that height.
  UIWidgetGState* state = getGState();
  std::u16string all;
  double widest = 0;
  double height = -1;
  bool same = true;
  try {
    for (char16_t c = 0x20; c < 0x7F; ++c) {
      double w = 0, h = 0;
      state->measureText(String(std::u16string(1, c)), w, h, false);
      widest = std::max(widest, w);
      // A negative height marks the first character, which has nothing to be compared with.
      same = same && (height < 0 || h == height);
      height = h;
      all += c;
    }
    double w = 0, h = 0;
    state->measureText(String(std::move(all)), w, h, false);
    same = same && h == height;
  } catch (const RuntimeError&) {
    return;
  }
  // A whole height, as the rows measured one by one round theirs.
  if (same && height > 0 && height < 65536 && height == std::floor(height) && widest > 0 && widest < 65536) {
    fAscii.usable = true;
    // Rounded up so that the bound in insertUnmeasured stays an upper one: a widest character of
    // 7.3 counts as 8.
    fAscii.advance = static_cast<int32_t>(std::ceil(widest));
    fAscii.height = static_cast<int32_t>(height);
  }
}

// Settles the debt left by insertUnmeasured by raising the first column's width and fWidestItem.
// It has to run before code that reads or applies those widths, as getItemPreferredSize,
// applyColumnWidths and remeasureItems do. Heights need no work, since each row's was known when
// it was queued.
void OS_ListBoxWidget::measureWaitingRows() {
  if (fUnmeasured.empty()) {
    return;
  }
  std::vector<String> texts;
  // The queue is emptied before measuring starts, so a nested call finds nothing to do and no text
  // is measured twice.
  texts.swap(fUnmeasured);
  const bool fresh = fFreshUnmeasured;
  fFreshUnmeasured = false;
  UIWidgetGState* state = getGState();
  // If the widget's font has changed since, the graphics state would measure in the wrong one; the
  // texts are then measured through the font they were added in.
  const bool current = state && state->getFont() == fAscii.font;
  auto* font = dynamic_cast<UIFont*>(fAscii.font);
  uint32_t widest = 0;
  for (size_t i = 0; i < texts.size(); ++i) {
    double w = 0, h = 0;
    if (current && fresh && i + 1 == texts.size()) {
      // The fresh row's own text, given it next, measures no more.
      measureRowText(std::move(texts[i]), w, h);
    } else if (current) {
      state->measureText(texts[i], w, h, false);
    } else if (font) {
      font->measureText(this, texts[i], w, h, false);
    }
    if (w > 0) {
      // The same 4 that measureMainCell adds in a single-column list, the one kind whose rows can
      // wait.
      w += 4;
    }
    widest = std::max(widest, Rounded(w));
  }
  if (fColumnWidths.size() < fColumnCount) {
    fColumnWidths.resize(fColumnCount, 0);
  }
  fColumnWidths[0] = std::max(fColumnWidths[0], widest);
  double total = 0;
  for (uint32_t w : fColumnWidths) {
    total += w;
  }
  fWidestItem = std::max(fWidestItem, clampToUnsigned(total));
}

void OS_ListBoxWidget::getItemPreferredSize(UIWidget* item, uint32_t& width, uint32_t& height) {
  measureWaitingRows();
  ElementBase* element = item ? item->getElement() : nullptr;
  // Every row is measured as it is added: the cells' measures go into
  // room kept from row to row.
  std::vector<uint32_t>& widths = fCellWidths;
  std::vector<double>& heights = fCellHeights;
  measureColumns(element, widths, &heights);
  double total = 0;
  // The width reported is the sum of the widest cells so far, not this row's own. With columns at
  // 50 and 62, a row that needs only 90 still reports 112.
  for (uint32_t w : fColumnWidths.empty() ? widths : fColumnWidths) {
    total += w;
  }
  // The cells measureColumns measured keep their heights; the others are
  // measured here.
  double w = 0, h = heights.empty() ? -1 : heights[0];
  // Columns with a preferred width were not measured, so their heights are still -1. They are
  // measured now because a tall cell must raise the row however wide its column is.
  if (h < 0) {
    measureMainCell(element, w, h);
  }
  double tallest = h;
  for (uint32_t i = 1; i < fColumnCount; ++i) {
    h = i < heights.size() ? heights[i] : -1;
    if (h < 0) {
      ElementBase* sub = SubItem(element, i - 1);
      measureCell(CellText(Property(sub, MemberIDs::kText)), ImageOf(Property(sub, kItemImage)), w, h);
    }
    tallest = std::max(tallest, h);
  }
  width = clampToUnsigned(total);
  height = clampToUnsigned(tallest);
}

bool OS_ListBoxWidget::fitColumnsToWidth(uint32_t width, bool force) {
  // The current widths' sum, as getColumnWidths reads them.
  uint64_t total = 0;
  if (plat::ControlRef view = getContentView()) {
    for (uint32_t i = 0; i < fColumnCount; ++i) {
      uint16_t w = 0;
      plat::GetDataBrowserTableViewNamedColumnWidth(view, kFirstColumn + i, &w);
      total += w;
    }
  }
  // Without force the columns can only grow; with force they also shrink. A total of 200 against a
  // wanted 150 is kept unless forced, 200 against 250 is refitted either way, and an exact match
  // changes nothing.
  if (total >= width && !(force && width < total)) {
    return false;
  }
  // The columns are given at least the visible width, so the rows fill the frame. In a tree with
  // 179 available, a wanted 150 becomes 179 - 29 = 150 for the column.
  applyColumnWidths(toColumnSpace(std::max(width, fAvailableWidth)));
  return true;
}

void OS_ListBoxWidget::applyColumnWidths(uint32_t width) {
  measureWaitingRows();
  // A single column takes its preferred width or else the width passed in. With several columns
  // that argument is not used: each gets its own widest measure.
  if (fColumnCount == 1) {
    const double preferred = Property(getElement(), kListColumnsObject).getLiveObject() ? preferredWidth(0) : -1;
    setColumnWidth(0, preferred >= 0 ? clampToUnsigned(preferred) : width);
    return;
  }
  if (fColumnWidths.size() < fColumnCount) {
    fColumnWidths.resize(fColumnCount, 0);
  }
  for (uint32_t i = 0; i < fColumnCount; ++i) {
    setColumnWidth(static_cast<int32_t>(i), fColumnWidths[i]);
  }
}

bool OS_ListBoxWidget::fitRowHeight(uint32_t height, bool force) {
  plat::ControlRef view = getContentView();
  if (!view) {
    return false;
  }
  uint16_t row = 0;
  plat::GetDataBrowserTableViewRowHeight(view, &row);
  // The same rule as for columns: without force the row height can only grow.
  if (row >= height && !(force && height < row)) {
    return false;
  }
  // A height of 0, as when an empty list is remeasured with force, sets rows back to 16. Larger
  // values stop at 65535, the most the control's 16-bit height can hold.
  const uint32_t wanted = height == 0 ? 16 : std::min<uint32_t>(height, 65535);
  throwIfOSError(plat::SetDataBrowserTableViewRowHeight(view, static_cast<uint16_t>(wanted)));
  return true;
}

// With an item it checks whether that row exceeds the known maximum, which is cheap but finds no
// shrinking. Without one it measures each row afresh. The result tells whether the layout changed
// and so whether the caller should update more than one row.
bool OS_ListBoxWidget::remeasureItems(bool force, UIWidget* item) {
  measureWaitingRows();
  if (item) {
    uint32_t w = 0, h = 0;
    item->getPreferredSize(w, h);
    bool changed = false;
    if (w > fWidestItem) {
      fWidestItem = w;
      changed |= fitColumnsToWidth(w, force);
    }
    if (h > fTallestItem) {
      fTallestItem = h;
      changed |= fitRowHeight(h, force);
    }
    return changed;
  }
  beginUpdate();
  // The maxima restart at 0 so that they can come down after the widest or tallest row has gone.
  fWidestItem = fTallestItem = 0;
  for (int32_t i = fRows->getItemCount() - 1; i >= 0; --i) {
    uint32_t w = 0, h = 0;
    fRows->getItem(i)->getPreferredSize(w, h);
    fWidestItem = std::max(fWidestItem, w);
    fTallestItem = std::max(fTallestItem, h);
  }
  bool changed = fitColumnsToWidth(fWidestItem, force);
  // Joined with |= so that the row height is fitted whether or not the columns changed.
  changed |= fitRowHeight(fTallestItem, force);
  endUpdate(changed);
  return changed;
}

// Batching -------------------------------------------------------------------------------------

void OS_ListBoxWidget::beginUpdate() {
  ++fUpdateNesting;
}

// A change reported at an inner level is remembered and leads to one update when the outermost
// level ends. If the inner call passes true and the outer false, the rows are still updated, once.
void OS_ListBoxWidget::endUpdate(bool changed) {
  fRefreshPending = fRefreshPending || changed;
  if (--fUpdateNesting <= 0) {
    // Keeps an end without its begin from leaving the count negative, which would make the next
    // batch finish early.
    fUpdateNesting = 0;
    if (fRefreshPending) {
      fRefreshPending = false;
      updateAllRows();
    }
  }
}

void OS_ListBoxWidget::beginRemovals() {
  ++fRemovalNesting;
}

void OS_ListBoxWidget::endRemovals() {
  // The order of the tests matters: a call without its begin returns before the count drops, inner
  // levels stop at the second test, and the last one goes on only if a removal asked for a
  // remeasure. Removing 500 rows in one bracket thus measures the rest once at most.
  if (fRemovalNesting <= 0 || --fRemovalNesting > 0 || !fRemeasureDue) {
    return;
  }
  fRemeasureDue = false;
  if (hasNativeControl() && remeasureItems(true, nullptr)) {
    updateAllRows();
  }
}

void OS_ListBoxWidget::updateAllRows() {
  if (plat::ControlRef view = getContentView()) {
    throwIfOSError(plat::UpdateDataBrowserItems(view, plat::kDataBrowserNoItem, 0, nullptr, 0, 0));
  }
}

bool OS_ListBoxWidget::isRowPresent(UIWidget* item) {
  plat::ControlRef view = getContentView();
  if (!view || !item) {
    return false;
  }
  plat::CtlRect bounds;
  // Presence is tested by asking for the bounds of the row's first cell. Just the item-not-found
  // answer means absent; other errors are thrown and not taken for a no.
  const plat::OSStatus status = plat::GetDataBrowserItemPartBounds(view, idOf(item), kFirstColumn, 0, &bounds);
  if (status == plat::errDataBrowserItemNotFound) {
    return false;
  }
  throwIfOSError(status);
  return true;
}

void OS_ListBoxWidget::updateRow(UIWidget* item) {
  plat::ControlRef view = getContentView();
  if (!view || !isRowPresent(item)) {
    return;
  }
  UIWidget* parent = ParentWidgetOf(item);
  const plat::DataBrowserItemID container = parent && parent != this ? idOf(parent) : plat::kDataBrowserNoItem;
  // The row and, for a nested one, its container must both be known to the control before it is
  // asked to update. Otherwise the row is left alone, since there is nothing of it to redraw.
  if (plat::GetDataBrowserItemState(view, idOf(item), nullptr) != 0 ||
      (container != plat::kDataBrowserNoItem && plat::GetDataBrowserItemState(view, container, nullptr) != 0)) {
    return;
  }
  const plat::DataBrowserItemID id = idOf(item);
  throwIfOSError(plat::UpdateDataBrowserItems(view, container, 1, &id, 0, 0));
}

// Rows -------------------------------------------------------------------------------------------

UIWidgetGState* OS_ListBoxWidget::createItemGState(UIWidget* item) {
  return new UIWidgetListItemGState(item);
}

void OS_ListBoxWidget::insertItem(UIWidget* item, int32_t index) {
  plat::ControlRef view = getContentView();
  beginUpdate();
  bool changed = false;
  bool unmeasured = false;
  bool present = false;
  try {
    // An index out of range appends: in a list of five rows, both -1 and 12 become 5.
    if (index < 0 || index > fRows->getItemCount()) {
      index = fRows->getItemCount();
    }
    if (view) {
      UIWidget* parent = ParentWidgetOf(item);
      plat::DataBrowserItemID container = plat::kDataBrowserNoItem;
      // The parent's ID is used as the container only if the control already knows the parent;
      // rows directly in the list go under kDataBrowserNoItem.
      if (parent && parent != this && plat::GetDataBrowserItemState(view, idOf(parent), nullptr) == 0) {
        container = idOf(parent);
      }
      const plat::DataBrowserItemID id = idOf(item);
      throwIfOSError(plat::AddDataBrowserItems(view, container, 1, &id, 0));
    }
    fRows->baseInsert(item, index);
    if (view) {
      present = isRowPresent(item);
      uint32_t w = 0, h = 0;
      unmeasured = insertUnmeasured(item, w, h);
      if (!unmeasured) {
        // The full measure is needed when the row could not be queued. Either way the maxima are
        // raised before the fits, and neither fit is forced, since adding a row can only call for
        // more room.
        getItemPreferredSize(item, w, h);
      }
      fWidestItem = std::max(fWidestItem, w);
      fTallestItem = std::max(fTallestItem, h);
      const bool columns = fitColumnsToWidth(w, false);
      const bool height = fitRowHeight(h, false);
      changed = columns || present || height;
    }
  } catch (...) {
    // Closes the batch without adding a change of its own, so that an error does not hold back
    // later updates.
    endUpdate(false);
    throw;
  }
  endUpdate(changed);
  // Recorded last, when the row is in place and either measured or queued. Without a view nothing
  // was measured, so no row counts as fresh and setItemText takes its usual way.
  fFreshRow = view ? item : nullptr;
  fFreshUnmeasured = unmeasured;
  fFreshShown = present;
}

void OS_ListBoxWidget::removeItem(UIWidget* item, bool removeRow) {
  // The rows waiting for their measure wait on: the removed row is
  // measured below only while its element lives, and that measures them.
  plat::ControlRef view = getContentView();
  ElementBase* element = getElement();
  UIWidgetListItemInterface* removed = ItemRowOf(item);
  int32_t firstRow = 0;
  uint32_t left = 0;
  int32_t index = removed ? removed->getIndex() : -1;
  bool present = false;
  bool batching = false;
  if (view) {
    uint32_t top = 0;
    plat::GetDataBrowserScrollPosition(view, &top, &left);
    // The row at the top edge follows from the scroll position: 170 with rows of 17 gives row 10.
    // Before a row has been measured the height is 0, and the test avoids dividing by it.
    firstRow = fTallestItem > 0 ? static_cast<int32_t>(top / fTallestItem) : 0;
    present = isRowPresent(item);
    const bool children = element && element->hasChildren();
    if (present && children) {
      beginUpdate();
      batching = true;
      // If the row at the top is the one to go, the row after it takes its place as the one to
      // keep there.
      if (index == firstRow) {
        firstRow = index + 1;
      } else {
        const ElementList& kids = element->getChildren();
        UIWidget* last = kids.size() > 0 ? kids[kids.size() - 1]->getLiveWidget() : nullptr;
        if (last && isRowPresent(last)) {
          // With the last row in view there is nothing further down to move up, so one row less
          // brings the row before the top one into view.
          --firstRow;
        }
      }
      firstRow = std::max(firstRow, 0);
    } else if (index == firstRow) {
      firstRow = index + 1;
    }
  }
  // The row that stays at the top, by its widget (indexes shift below).
  UIWidget* target = nullptr;
  if (view && firstRow >= 0 && firstRow < fRows->getItemCount()) {
    // Rows added at the end keep their index as their place: that row is
    // asked first, then every one.
    UIWidget* placed = fRows->getItem(firstRow);
    // The row's own index is checked because the place in the list and that index may differ; the
    // loop below then searches by index.
    if (UIWidgetListItemInterface* row = ItemRowOf(placed); row && row->getIndex() == firstRow && placed != item) {
      target = placed;
    }
    for (int32_t i = 0; !target && i < fRows->getItemCount(); ++i) {
      UIWidget* other = fRows->getItem(i);
      if (UIWidgetListItemInterface* row = ItemRowOf(other); row && row->getIndex() == firstRow && other != item) {
        target = other;
        break;
      }
    }
  }
  try {
    if (view && removeRow && present) {
      UIWidget* parent = ParentWidgetOf(item);
      plat::DataBrowserItemID container = parent && parent != this ? idOf(parent) : plat::kDataBrowserNoItem;
      const plat::DataBrowserItemID id = idOf(item);
      const plat::OSStatus status = plat::RemoveDataBrowserItems(view, container, 1, &id, 0);
      if (status != 0 && status != -30599) {
        throwIfOSError(status);
      }
    } else if (view && plat::GetDataBrowserItemState(view, idOf(item), nullptr) == 0) {
      // A row left in a closed container or not shown goes as well: no
      // row may outlive its widget.
      UIWidget* parent = ParentWidgetOf(item);
      const plat::DataBrowserItemID id = idOf(item);
      plat::RemoveDataBrowserItems(view, parent && parent != this ? idOf(parent) : plat::kDataBrowserNoItem, 1, &id,
                                   0);
    }
    // Read before the row leaves the list, as the test for remeasuring below still needs it.
    ElementBase* itemElement = item ? item->getElement() : nullptr;
    fRows->baseRemove(item, removeRow);
    bool changed = present;
    if (hasNativeControl() && itemElement && itemElement->isAlive()) {
      uint32_t w = 0, h = 0;
      getItemPreferredSize(item, w, h);
      // Columns can shrink only if the removed row reached the widest measure; otherwise the
      // others are not measured again. Between beginRemovals and endRemovals the work is noted and
      // done once at the end.
      if (w == fWidestItem && fRemovalNesting > 0) {
        fRemeasureDue = true;
      } else if (w == fWidestItem) {
        changed = remeasureItems(true, nullptr);
      }
    }
    if (target && view) {
      if (UIWidgetListItemInterface* row = ItemRowOf(target)) {
        // The index is read again here, after the removal has shifted the rows: a kept row that is
        // now at index 9 with rows of 17 scrolls to 153. The horizontal position is put back as it
        // was.
        plat::SetDataBrowserScrollPosition(view, static_cast<uint32_t>(row->getIndex()) * fTallestItem, left);
      }
    }
    if (batching) {
      batching = false;
      endUpdate(changed);
    } else if (changed) {
      updateAllRows();
    }
  } catch (...) {
    if (batching) {
      endUpdate(false);
    }
    throw;
  }
  if (hasNativeControl() && element) {
    // The removed row may have been part of the selection, so a list that has one checks it again
    // and lets reportSelectionChange decide whether scripts hear of it.
    const Variant selection = Property(element, kListSelection);
    if (!selection.isUndefined() && !selection.isNull()) {
      reportSelectionChange();
    }
  }
}

void OS_ListBoxWidget::revealItem(UIWidget* item) {
  if (plat::ControlRef view = getContentView()) {
    plat::RevealDataBrowserItem(view, idOf(item), kFirstColumn, plat::kDataBrowserRevealWithoutSelecting);
  }
}

void OS_ListBoxWidget::reportSelectionChange() {
  // The handler runs only if updateProperty returns true for the selection.
  if (updateProperty(kListSelection)) {
    notify(String("onChange"), Array());
  }
}

// A plain list does not answer for check marks, row text or expansion here: these four methods
// throw. The tree replaces the two that deal with expansion.
bool OS_ListBoxWidget::isItemChecked(ElementBase*) {
  throw RuntimeError(kErrNoObject);
}

String OS_ListBoxWidget::getItemText(ElementBase*) {
  throw RuntimeError(kErrNoObject);
}

bool OS_ListBoxWidget::isItemExpanded(ElementBase*) {
  throw RuntimeError(kErrNoObject);
}

void OS_ListBoxWidget::setItemExpanded(ElementBase*, bool) {
  throw RuntimeError(kErrNoObject);
}

// Measures this one row and updates the whole list only if that changed a column width or the row
// height, since then the other rows move too. Otherwise a single row is redrawn.
void OS_ListBoxWidget::refreshItem(ElementBase* item) {
  UIWidget* widget = item ? item->getLiveWidget() : nullptr;
  if (!widget) {
    return;
  }
  if (remeasureItems(true, widget)) {
    updateAllRows();
  } else {
    updateRow(widget);
  }
}

// The new state is not taken from the argument: measuring and drawing both read the value from the
// element.
void OS_ListBoxWidget::setItemChecked(ElementBase* item, bool) {
  UIWidget* widget = item ? item->getLiveWidget() : nullptr;
  if (!widget) {
    return;
  }
  if (remeasureItems(false, widget)) {
    updateAllRows();
  } else {
    updateRow(widget);
  }
}

void OS_ListBoxWidget::setItemImage(ElementBase* item, UIImage*) {
  refreshItem(item);
}

void OS_ListBoxWidget::setItemText(ElementBase* item, const String& text) {
  // A row is measured as insertItem adds it; the text its element then
  // gives it as the widget is made is the text measured, and measuring it
  // again would change nothing. Any other change measures.
  UIWidget* widget = item ? item->getLiveWidget() : nullptr;
  const UIWidget* fresh = fFreshRow;
  // The marks are taken and cleared before anything else, so just the first text after an
  // insertion can use the shortcut, whether or not it does.
  fFreshRow = nullptr;
  auto* row = item ? static_cast<ListItemElement*>(item->getAs(kListItemElementID)) : nullptr;
  const bool unmeasured = fFreshUnmeasured;
  const bool shown = fFreshShown;
  fFreshUnmeasured = false;
  fFreshShown = false;
  if (widget && widget == fresh && row && row->isApplyingOwnProperties()) {
    NbCore::LiveObject* font = getGState()->getFont();
    // A queued row is checked against the last waiting text and the font of the queue, a measured
    // one against the cache of measureRowText. If text or font differs, the row is measured anew
    // by refreshItem.
    if (unmeasured ? !fUnmeasured.empty() && font == fAscii.font && fUnmeasured.back() == text
                   : fMeasured.valid && fMeasured.font == font && fMeasured.text == text) {
      // A row shown as it was added had every row updated with it.
      if (!shown) {
        updateRow(widget);
      }
      return;
    }
  }
  refreshItem(item);
}

bool OS_ListBoxWidget::isItemSelected(ElementBase* item) {
  plat::ControlRef view = getContentView();
  UIWidget* widget = item ? item->getLiveWidget() : nullptr;
  return view && widget && plat::IsDataBrowserItemSelected(view, idOf(widget));
}

void OS_ListBoxWidget::setItemSelected(ElementBase* item, bool on) {
  plat::ControlRef view = getContentView();
  UIWidget* widget = item ? item->getLiveWidget() : nullptr;
  if (!view || !widget) {
    return;
  }
  const plat::DataBrowserItemID id = idOf(widget);
  // Adds or removes this one row and leaves it to the control's selection flags what happens to
  // the others.
  throwIfOSError(
      plat::SetDataBrowserSelectedItems(view, 1, &id, on ? plat::kDataBrowserItemsAdd : plat::kDataBrowserItemsRemove));
}

void OS_ListBoxWidget::setItemEnabled(ElementBase* item, bool enabled) {
  UIWidget* widget = item ? item->getLiveWidget() : nullptr;
  UIWidgetListItemInterface* row = ItemRowOf(widget);
  // A row may not stay selected once disabled, so it is deselected and the change reported before
  // the row is redrawn.
  if (!enabled && row && row->isSelected()) {
    row->setSelected(false);
    reportSelectionChange();
  }
  if (widget) {
    updateRow(widget);
  }
}

void MacOS_TreeViewWidget::setItemEnabled(ElementBase* item, bool enabled) {
  UIWidget* widget = item ? item->getLiveWidget() : nullptr;
  UIWidgetListItemInterface* row = ItemRowOf(widget);
  if (!enabled && row && row->isSelected()) {
    row->setSelected(false);
    reportSelectionChange();
    return;
  }
  // The tree updates all its rows here, where the plain list redraws one. After a deselection
  // above, this step is skipped.
  updateAllRows();
}

void OS_ListBoxWidget::onItemInserted(UIWidget*, int32_t) {}
void OS_ListBoxWidget::onItemRemoved(UIWidget*, bool) {}

// Selection --------------------------------------------------------------------------------------

bool OS_ListBoxWidget::getSelectedItems(NbCore::SimpleArray<ElementBase*>& out) {
  out.clear();
  plat::ControlRef view = getContentView();
  if (view) {
    std::vector<plat::DataBrowserItemID> ids;
    // selectionRecurses decides whether selected rows inside nodes are collected as well.
    plat::GetDataBrowserItems(view, plat::kDataBrowserNoItem, selectionRecurses(), plat::kDataBrowserItemIsSelected,
                              &ids);
    for (plat::DataBrowserItemID id : ids) {
      if (ElementBase* element = itemOf(id)->getElement()) {
        out.append(element);
      }
    }
  }
  // The result tells whether the list allows several selected rows, not whether one was found;
  // that has to be read from the size of out.
  return fMultiselect;
}

bool OS_ListBoxWidget::setSelectedItems(const NbCore::SimpleArray<ElementBase*>& chosen) {
  plat::ControlRef view = getContentView();
  if (!view) {
    return false;
  }
  NbCore::SimpleArray<ElementBase*> current;
  getSelectedItems(current);
  auto widgetOfElement = [](ElementBase* e) { return e ? e->getLiveWidget() : nullptr; };
  UIWidget* remembered = nullptr;
  // An empty choice clears the selection row by row. The result is true only if there was
  // something to clear, so callers can tell a real change.
  if (chosen.size() == 0) {
    if (current.size() == 0) {
      return false;
    }
    for (int32_t i = 0; i < current.size(); ++i) {
      if (UIWidget* w = widgetOfElement(current[i])) {
        const plat::DataBrowserItemID id = idOf(w);
        throwIfOSError(plat::SetDataBrowserSelectedItems(view, 1, &id, plat::kDataBrowserItemsRemove));
      }
    }
    return true;
  }
  // Several rows are added one at a time, skipping those already selected or without a widget. In
  // a list that allows one selected row, just the first entry of the choice is used, further down.
  if (fMultiselect && chosen.size() > 1) {
    bool added = false;
    for (int32_t i = 0; i < chosen.size(); ++i) {
      UIWidget* w = widgetOfElement(chosen[i]);
      if (!w || plat::IsDataBrowserItemSelected(view, idOf(w))) {
        continue;
      }
      const plat::DataBrowserItemID id = idOf(w);
      throwIfOSError(plat::SetDataBrowserSelectedItems(view, 1, &id, plat::kDataBrowserItemsAdd));
      // Of several rows the first one chosen is the one to bring into view, and only if it was
      // newly selected.
      if (i == 0) {
        remembered = w;
      }
      added = true;
    }
    if (!added) {
      return false;
    }
  } else {
    UIWidget* w = widgetOfElement(chosen[0]);
    if (!w || plat::IsDataBrowserItemSelected(view, idOf(w))) {
      return false;
    }
    const plat::DataBrowserItemID id = idOf(w);
    // Assigning replaces the former selection in a single-selection list, while adding keeps it in
    // a list that allows several.
    throwIfOSError(plat::SetDataBrowserSelectedItems(
        view, 1, &id, fMultiselect ? plat::kDataBrowserItemsAdd : plat::kDataBrowserItemsAssign));
    remembered = w;
  }
  // Scrolls just when the row is out of view, and not before the list has been given a height,
  // when no row could be shown.
  if (fAvailableHeight != 0 && remembered && !isRowPresent(remembered)) {
    revealItem(remembered);
  }
  return true;
}

bool MacOS_TreeViewWidget::setSelectedItems(const NbCore::SimpleArray<ElementBase*>& chosen) {
  if (chosen.size() > 0 && chosen[0]) {
    std::vector<ElementBase*> nodes;
    UIWidget* first = chosen[0]->getLiveWidget();
    for (UIWidget* parent = ParentWidgetOf(first); parent && parent != this; parent = ParentWidgetOf(parent)) {
      nodes.push_back(parent->getElement());
    }
    // The parents were collected from the inside out and are opened from the outside in, because
    // setItemExpanded ignores a node the control does not know yet. For a row in B within A, the
    // list is B, A, and A is opened first. This is done for the first chosen row's parents alone.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
      if (*it) {
        setItemExpanded(*it, true);
      }
    }
  }
  return OS_ListBoxWidget::setSelectedItems(chosen);
}

// Columns ----------------------------------------------------------------------------------------

void OS_ListBoxWidget::setColumnTitle(int32_t index, const String& text) {
  plat::ControlRef view = getContentView();
  if (!fShowHeaders || index < 0 || static_cast<size_t>(index) >= fHeaderTitles.size() || !view) {
    return;
  }
  delete fHeaderTitles[static_cast<size_t>(index)];
  // The title is kept in both forms: the encoded one is handed to the header, and the HeaderTitle
  // stays in the vector until the title is replaced or the view detached.
  fHeaderTitles[static_cast<size_t>(index)] = new HeaderTitle{text.encode(), text};
  const plat::DataBrowserPropertyID column = kFirstColumn + static_cast<uint32_t>(index);
  plat::DataBrowserListViewHeaderDesc desc;
  // The present description is read first, so that setting the title leaves the header's other
  // fields unchanged.
  throwIfOSError(plat::GetDataBrowserListViewHeaderDesc(view, column, &desc));
  desc.titleOffset = 4;
  desc.titleString = fHeaderTitles[static_cast<size_t>(index)]->system;
  throwIfOSError(plat::SetDataBrowserListViewHeaderDesc(view, column, desc));
  updateAllRows();
}

void OS_ListBoxWidget::setColumnWidth(int32_t index, uint32_t width) {
  plat::ControlRef view = getContentView();
  if (!view || index < 0) {
    return;
  }
  const plat::DataBrowserPropertyID column = kFirstColumn + static_cast<uint32_t>(index);
  // The control takes 16-bit widths, and a plain cast would wrap: 70000 would become 4464 instead
  // of 65535.
  throwIfOSError(plat::SetDataBrowserTableViewNamedColumnWidth(view, column,
                                                               static_cast<uint16_t>(std::min<uint32_t>(width, 65535))));
  plat::DataBrowserListViewHeaderDesc desc;
  throwIfOSError(plat::GetDataBrowserListViewHeaderDesc(view, column, &desc));
  // The full range is written again after the width is set, so that the limits do not confine the
  // column to its present size.
  desc.minimumWidth = 0;
  desc.maximumWidth = 65535;
  throwIfOSError(plat::SetDataBrowserListViewHeaderDesc(view, column, desc));
}

// The tree ---------------------------------------------------------------------------------------

bool MacOS_TreeViewWidget::isItemExpanded(ElementBase* item) {
  plat::ControlRef view = getContentView();
  UIWidget* widget = item ? item->getLiveWidget() : nullptr;
  plat::DataBrowserItemState state = 0;
  // The answer comes from the control's own state, not from the element's property. A node the
  // control does not know counts as closed.
  return view && widget && plat::GetDataBrowserItemState(view, idOf(widget), &state) == 0 &&
         (state & plat::kDataBrowserContainerIsOpen) != 0;
}

// Just tells the control to open or close the node. The element's property and the script handlers
// are dealt with in treeNotification, when the control reports that it happened.
void MacOS_TreeViewWidget::setItemExpanded(ElementBase* item, bool open) {
  plat::ControlRef view = getContentView();
  UIWidget* widget = item ? item->getLiveWidget() : nullptr;
  if (!view || !widget || plat::GetDataBrowserItemState(view, idOf(widget), nullptr) != 0) {
    return;
  }
  open ? plat::OpenDataBrowserContainer(view, idOf(widget)) : plat::CloseDataBrowserContainer(view, idOf(widget));
}

// Each row is noted as known, but only top-level rows are given to the control here. Nested rows
// are added by treeNotification when their node opens.
void MacOS_TreeViewWidget::onItemInserted(UIWidget* item, int32_t) {
  fKnownItems.insert(item);
  if (ParentWidgetOf(item) == this) {
    if (plat::ControlRef view = getContentView()) {
      const plat::DataBrowserItemID id = idOf(item);
      throwIfOSError(plat::AddDataBrowserItems(view, plat::kDataBrowserNoItem, 1, &id, 0));
    }
  }
}

void MacOS_TreeViewWidget::onItemRemoved(UIWidget* item, bool) {
  // Forgotten first, so that a callback the control makes for this row during the removal is
  // turned away by isKnown.
  fKnownItems.erase(item);
  // A nested row shown in an open node goes with its widget.
  plat::ControlRef view = getContentView();
  if (view && plat::GetDataBrowserItemState(view, idOf(item), nullptr) == 0) {
    UIWidget* parent = ParentWidgetOf(item);
    const plat::DataBrowserItemID id = idOf(item);
    plat::RemoveDataBrowserItems(view, parent && parent != this ? idOf(parent) : plat::kDataBrowserNoItem, 1, &id, 0);
  }
  ElementBase* element = getElement();
  if (element && element->isAlive() && hasNativeControl() && remeasureItems(true, nullptr)) {
    redraw(false);
  }
}

// Routines ---------------------------------------------------------------------------------------

template <class W> W* OS_ListBoxWidget::live(plat::ControlRef browser) {
  // The gate for the control's callbacks: null if the browser has no widget, one of another class,
  // or one already being detached. Since hasNativeControl is part of the test, routines stop
  // working at the start of detachView.
  auto* widget = dynamic_cast<W*>(MacOS_HIViewWidget::widgetOf(browser));
  return widget && widget->hasNativeControl() ? widget : nullptr;
}

plat::OSStatus OS_ListBoxWidget::answerItemData(UIWidget* item, plat::DataBrowserPropertyID property,
                                                plat::DataBrowserItemDataRef data) {
  UIWidgetListItemInterface* row = ItemRowOf(item);
  ElementBase* element = item ? item->getElement() : nullptr;
  // No item means the question is about the list itself, which counts as enabled here.
  auto itemEnabled = [&]() { return item ? rows().isItemEnabled(element) : true; };
  switch (property) {
  case plat::kDataBrowserItemIsActiveProperty: return plat::SetDataBrowserItemDataBooleanValue(data, isEnabled());
  case plat::kDataBrowserItemIsSelectableProperty:
    return plat::SetDataBrowserItemDataBooleanValue(data, isEnabled() && itemEnabled());
  case plat::kDataBrowserContainerIsOpenableProperty:
  case plat::kDataBrowserContainerIsClosableProperty:
    // Disabled nodes can be neither opened nor closed by the user, and the list itself is no node.
    return plat::SetDataBrowserItemDataBooleanValue(data, item ? itemEnabled() : false);
  case kFirstColumn: {
    (void)row;
    plat::SetDataBrowserItemDataText(data, CellText(Property(element, MemberIDs::kText)).encode());
    if (UIImage* image = item ? item->getImage() : nullptr) {
      plat::SetDataBrowserItemDataIcon(data, image->getNativeImage(0));
    }
    return 0;
  }
  default: return plat::errDataBrowserPropertyNotSupported;
  }
}

plat::OSStatus OS_ListBoxWidget::itemData(plat::ControlRef browser, plat::DataBrowserItemID item,
                                          plat::DataBrowserPropertyID property, plat::DataBrowserItemDataRef data,
                                          bool set) {
  OS_ListBoxWidget* widget = live<OS_ListBoxWidget>(browser);
  if (!widget) {
    return 0;
  }
  if (set) {
    return plat::errDataBrowserPropertyNotSupported;
  }
  try {
    // Errors are turned into a status here because an exception must not travel through the
    // control that called the routine.
    return widget->answerItemData(item ? itemOf(item) : nullptr, property, data);
  } catch (const NbCore::Error&) {
    return plat::errDataBrowserPropertyNotSupported;
  }
}

plat::OSStatus MacOS_TreeViewWidget::treeItemData(plat::ControlRef browser, plat::DataBrowserItemID item,
                                                  plat::DataBrowserPropertyID property,
                                                  plat::DataBrowserItemDataRef data, bool set) {
  if (set) {
    return plat::errDataBrowserPropertyNotSupported;
  }
  if (property == plat::kDataBrowserItemIsContainerProperty) {
    if (item == plat::kDataBrowserNoItem) {
      return 0;
    }
    MacOS_TreeViewWidget* widget = live<MacOS_TreeViewWidget>(browser);
    if (!widget) {
      return plat::errDataBrowserNotConfigured;
    }
    UIWidget* row = itemOf(item);
    bool container = false;
    // Asked before the row is used: an ID the tree does not know is answered as not a container,
    // without reading the element behind it.
    if (widget->isKnown(row)) {
      ElementBase* element = row->getElement();
      auto* node = element ? static_cast<ListItemElement*>(element->getAs(kListItemElementID)) : nullptr;
      container = node && node->getItemType() == 2 && (element->getKindFlags() & kKindHoldsRows) != 0;
    }
    return plat::SetDataBrowserItemDataBooleanValue(data, container);
  }
  MacOS_TreeViewWidget* widget = live<MacOS_TreeViewWidget>(browser);
  // The same order as above: rows the tree has not noted, or has already forgotten, are left
  // unanswered rather than looked into.
  if (!widget || (item && !widget->isKnown(itemOf(item)))) {
    return 0;
  }
  try {
    return widget->answerItemData(item ? itemOf(item) : nullptr, property, data);
  } catch (const NbCore::Error&) {
    return plat::errDataBrowserPropertyNotSupported;
  }
}

void OS_ListBoxWidget::itemNotification(plat::ControlRef browser, plat::DataBrowserItemID item,
                                        plat::DataBrowserItemNotification message) {
  OS_ListBoxWidget* widget = live<OS_ListBoxWidget>(browser);
  if (!widget) {
    return;
  }
  try {
    switch (message) {
    case plat::kDataBrowserItemDoubleClicked:
      widget->callScriptHandlerByName(String("onDoubleClick"));
      break;
    case plat::kDataBrowserSelectionSetChanged: widget->reportSelectionChange(); break;
    // Detaches without asking for the view to be disposed of, as the control itself is still in
    // the middle of this call.
    case plat::kDataBrowserContainerClosing: widget->detachView(false); break;
    default: break;
    }
  } catch (const NbCore::Error&) {
  }
  (void)item;
}

void MacOS_TreeViewWidget::treeNotification(plat::ControlRef browser, plat::DataBrowserItemID item,
                                            plat::DataBrowserItemNotification message) {
  MacOS_TreeViewWidget* widget = live<MacOS_TreeViewWidget>(browser);
  if (!widget) {
    return;
  }
  try {
    if (message == plat::kDataBrowserContainerOpened || message == plat::kDataBrowserContainerClosing) {
      UIWidget* row = item ? itemOf(item) : nullptr;
      ElementBase* element = row && widget->isKnown(row) ? row->getElement() : nullptr;
      // Unknown or disabled rows are ignored: neither the property nor a script handler follows.
      if (!element || !widget->rows().isItemEnabled(element)) {
        return;
      }
      if (message == plat::kDataBrowserContainerOpened) {
        // Set before the handler runs, so that a script reading the property sees the node as open
        // already.
        element->setPropertyValue(kNodeExpanded, Variant(true), false, nullptr);
        Array arguments;
        Variant node;
        node.setLiveObject(element);
        arguments.append(node);
        Variant ignored;
        widget->callScriptHandler(String("onExpand"), arguments, ignored, false);
        // The script may have destroyed or detached the tree, so the widget is looked up again
        // before it is used any further.
        if (!live<MacOS_TreeViewWidget>(browser)) {
          return;
        }
        auto* children = static_cast<UIWidgetListInterface*>(row->getInterface(kListInterface));
        plat::ControlRef view = widget->getContentView();
        uint32_t shown = 0;
        plat::GetDataBrowserItemCount(view, item, false, plat::kDataBrowserItemAnyState, &shown);
        // The children are added in one call when the control shows none under the node. If it has
        // some already, adding them again would repeat rows.
        if (children && shown == 0 && children->getItemCount() > 0) {
          std::vector<plat::DataBrowserItemID> ids;
          for (int32_t i = 0; i < children->getItemCount(); ++i) {
            ids.push_back(idOf(children->getItem(i)));
          }
          throwIfOSError(plat::AddDataBrowserItems(view, item, static_cast<uint32_t>(ids.size()), ids.data(), 0));
        }
        return;
      }
      if (!ParentWidgetOf(row)) {
        widget->detachView(false);
        return;
      }
      element->setPropertyValue(kNodeExpanded, Variant(false), false, nullptr);
      Array arguments;
      Variant node;
      node.setLiveObject(element);
      arguments.append(node);
      Variant ignored;
      widget->callScriptHandler(String("onCollapse"), arguments, ignored, false);
      return;
    }
    if (message == plat::kDataBrowserItemDoubleClicked || message == plat::kDataBrowserSelectionSetChanged) {
      // Double clicks and selection changes need nothing special in a tree and are handled as in a
      // plain list; other messages are ignored.
      itemNotification(browser, item, message);
    }
  } catch (const NbCore::Error&) {
  }
}

bool OS_ListBoxWidget::itemCompare(plat::ControlRef browser, plat::DataBrowserItemID a, plat::DataBrowserItemID b,
                                   plat::DataBrowserPropertyID) {
  if (!live<OS_ListBoxWidget>(browser)) {
    return true;
  }
  UIWidgetListItemInterface* first = ItemRowOf(itemOf(a));
  UIWidgetListItemInterface* second = ItemRowOf(itemOf(b));
  // Rows sort by their index, so the control shows them in the list's own order. Equal indexes and
  // rows without the interface compare as not less.
  return first && second && first->getIndex() < second->getIndex();
}

bool MacOS_TreeViewWidget::treeCompare(plat::ControlRef browser, plat::DataBrowserItemID a, plat::DataBrowserItemID b,
                                       plat::DataBrowserPropertyID property) {
  MacOS_TreeViewWidget* widget = live<MacOS_TreeViewWidget>(browser);
  // Both rows must be known before itemCompare asks them for their index.
  if (!widget || !widget->isKnown(itemOf(a)) || !widget->isKnown(itemOf(b))) {
    return false;
  }
  return itemCompare(browser, a, b, property);
}

// Drawing ----------------------------------------------------------------------------------------

void OS_ListBoxWidget::drawItem(plat::ControlRef browser, plat::DataBrowserItemID item,
                                plat::DataBrowserPropertyID property, plat::DataBrowserItemState state,
                                const plat::CtlRect& rect, int16_t, bool) {
  OS_ListBoxWidget* widget = live<OS_ListBoxWidget>(browser);
  if (widget && item) {
    widget->drawCell(itemOf(item), property, state, rect);
  }
}

void MacOS_TreeViewWidget::treeDraw(plat::ControlRef browser, plat::DataBrowserItemID item,
                                    plat::DataBrowserPropertyID property, plat::DataBrowserItemState state,
                                    const plat::CtlRect& rect, int16_t, bool) {
  MacOS_TreeViewWidget* widget = live<MacOS_TreeViewWidget>(browser);
  if (widget && item && widget->isKnown(itemOf(item))) {
    widget->drawCell(itemOf(item), property, state, rect);
  }
}

void OS_ListBoxWidget::drawCell(UIWidget* item, plat::DataBrowserPropertyID property, plat::DataBrowserItemState state,
                                const plat::CtlRect& rect) {
  ElementBase* element = item->getElement();
  plat::ControlRef view = getContentView();
  if (!element || !view) {
    return;
  }
  element->logFrameworkEvent(String("draw ListBox item"));
  UIWidgetGraphicsInterface* g = CellGraphicsOf(*this);
  if (!g || !getDrawContext()) {
    return;
  }
  try {
    // Cells come in port coordinates; the graphics draw in the view's.
    const plat::CtlRect b = plat::GetControlBounds(view);
    // With the view at 100, a cell starting at port position 110 is drawn at 10.
    const double ox = b.left;
    const double oy = b.top;
    const Rect cell{rect.left - ox, rect.top - oy, rect.right - ox, rect.bottom - oy};
    plat::CtlRect partBounds;
    Rect part = cell;
    // The part the control reports is what gets filled and clipped; if it reports none, the whole
    // cell is used.
    if (plat::GetDataBrowserItemPartBounds(view, idOf(item), property, 0, &partBounds) == 0) {
      part = Rect{partBounds.left - ox, partBounds.top - oy, partBounds.right - ox, partBounds.bottom - oy};
    }
    // The area inside the frame and short of the scroll bars, as setBounds worked it out. Cells
    // are clipped to it, so a partly scrolled row does not paint over the frame or a scroll bar.
    const Rect visible{double(sFrameInset), double(sFrameInset), double(sFrameInset) + fAvailableWidth,
                       double(sFrameInset) + fAvailableHeight};
    const bool enabled = isActiveAndEnabled() && rows().isItemEnabled(element);
    const bool selected = (state & plat::kDataBrowserItemIsSelected) != 0;
    // Turns the property back into a column number. Further columns take text and image from a
    // sub-item and pass an undefined check value, so they keep no room for a mark.
    const uint32_t column = property - kFirstColumn;
    if (column == 0) {
      drawItemCell(cell, part, visible, CellText(Property(element, MemberIDs::kText)), item->getImage(),
                   Property(element, kItemChecked), enabled, selected);
    } else {
      ElementBase* sub = SubItem(element, column - 1);
      drawItemCell(cell, part, visible, CellText(Property(sub, MemberIDs::kText)), ImageOf(Property(sub, kItemImage)),
                   Variant(), enabled, selected);
    }
  } catch (const NbCore::Error&) {
  }
}

void OS_ListBoxWidget::drawItemCell(const Rect& cell, const Rect& part, const Rect& visible, const String& text,
                                    UIImage* image, const Variant& checked, bool enabled, bool selected) {
  UIWidgetGraphicsInterface* g = CellGraphicsOf(*this);
  UIWidgetGState* state = getGState();
  g->begin();
  struct End {
    UIWidgetGraphicsInterface& g;
    ~End() {
      g.restoreState();
      g.end();
    }
  } end{*g};
  // Saved after the End object exists, so clips and state are undone and the drawing ended on each
  // way out, errors included. The two clips that follow combine, leaving what lies in both areas.
  g->saveState();
  g->clipToRect(visible);
  g->clipToRect(part);
  double x = cell.left + 2;
  const double h = cell.bottom - cell.top;
  ColorRecord brush;
  ColorRecord pen;
  if (selected) {
    // Selected cells use the second pair of colours that create has set; both pairs have their own
    // colour for disabled rows.
    state->fillBackgroundColour(state->getSecondBackgroundColour(enabled), brush);
    state->fillForegroundColour(state->getSecondForegroundColour(enabled), pen);
  } else {
    state->getBackground(enabled, brush);
    state->getForeground(enabled, pen);
  }
  pen.lineWidth = 1.0;
  PathSegment fill;
  fill.kind = kSegmentRect;
  fill.x = part.left;
  fill.y = part.top;
  fill.width = part.right - part.left;
  fill.height = part.bottom - part.top;
  if (brush.hasColor || brush.themeId >= 0) {
    g->fillPath(std::vector<PathSegment>{fill}, brush);
  }
  if (!checked.isUndefined()) {
    if (checked.getBool()) {
      // Centres a mark 6 high within the row. In a cell from 0 to 16 with x at 2, y0 is 16 - 1 - 5
      // = 10, and the stroke runs from 2, 7 down to 4, 10 and up to 8, 4.
      const double y0 = cell.bottom - 1 - (h - 6) / 2;
      std::vector<PathSegment> mark(3);
      mark[0].kind = kSegmentMove;
      mark[0].x = x;
      mark[0].y = y0 - 3;
      mark[1].kind = kSegmentLine;
      mark[1].x = x + 2;
      mark[1].y = y0;
      mark[2].kind = kSegmentLine;
      mark[2].x = x + 6;
      mark[2].y = y0 - 6;
      g->strokePath(mark, pen);
    }
    // Moved along for an unchecked row too, so that its text lines up with that of checked rows.
    x += kCheckColumn;
  }
  if (image) {
    double iw = 0, ih = 0;
    image->getSize(0, iw, ih);
    if (iw > 0) {
      // Centred in height and drawn in its second state when the row is disabled. An image without
      // width is skipped and takes no room.
      g->drawImage(*image, enabled ? 0 : 1, x, cell.top + (h - ih) / 2, iw, ih);
      x += iw;
    }
  }
  double tw = 0, lineHeight = 0;
  // The line height is taken from a fixed letter and not from the cell's text, so the text sits at
  // the same height in each cell of a row.
  state->measureText(String("X"), tw, lineHeight, false);
  double y = cell.top + std::floor((h - lineHeight) / 2);
  // In a cell 16 high with a line of 12, y starts 2 below the top and moves up to 1. With a line
  // of 14 it starts 1 below and stays there.
  if (y >= cell.top + 2) {
    y -= 1;
  }
  // A row partly scrolled off above has a negative position and is raised by one more.
  if (y < 0) {
    y -= 1;
  }
  // Allows the text 4 more than the room left in the cell: a cell ending at 80 with x at 2 gives
  // 82. The clip to the part still bounds what is painted.
  const double width = std::floor(cell.right - x) + 4;
  String shown = text;
  if (ElementBase* element = getElement(); element && text.length() > 0) {
    String cut;
    // The text is replaced only if truncateText reports that it cut it; otherwise it is drawn
    // whole.
    if (truncateText(text, width, *element, state->getFont(), 3, cut)) {
      shown = cut;
    }
  }
  if (shown.length() > 0) {
    g->drawString(shown, pen, x, y, state->getFont());
  }
}

} // namespace Wendlin

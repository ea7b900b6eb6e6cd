//===- platform/ctl/PlatDataBrowser.h - The list view control -------------===//
//
// A data browser in list-view style, a plat::ctl control of its own kind:
// rows of items (the caller's ids) in columns under an optional row of
// header buttons, with selection, scrolling, containers that open under a
// disclosure triangle, and the caller's routines for the item data (active,
// selectable, container, openable), the notifications, the order of rows
// and the drawing of every cell of a custom column.
//
// Geometry (port coordinates, as every control's): the frame lies 3 pixels
// inside the bounds (the list box frame outset and 2), a vertical scroll
// bar 15 wide along its right edge and a horizontal one along its bottom;
// the header row (17 high unless set) tops the rest, and the rows follow,
// each the row height high (16 unless set), moved up by the vertical scroll
// position. Columns lie side by side from the left edge, moved left by the
// horizontal position. In the disclosure column a row's cell starts after
// its triangle (16 wide) and 16 more per level of nesting.
//
// Drawing: the background, then each shown cell through the custom draw
// routine (rectangles in port coordinates), the triangles, the header
// buttons and the scroll bars, all through plat::theme.
//
// Order: the rows of a container are kept in the order the compare routine
// gives (stable: equal rows keep the order they were added in), sorted
// when they are next read; without a routine, in the order of adding.
//
// Input: a press on a row selects it (kEventControlClick with the
// location, keys and click count): alone, or with Command toggled where
// the flags allow (kDataBrowserCmdTogglesSelection), and with Shift
// extended from the last row chosen in multiple selection; a second click
// on a row is a double click; a press on a triangle opens or closes its
// container; a press gives the browser the keyboard focus, where the up
// and down arrows (Home and End) choose the row above or below (the first
// or last) alone. The wheel and presses in the scroll bars scroll. Only such
// user changes send kDataBrowserSelectionSetChanged: a caller that sets the
// selection knows it changed.
//
// Substitutes: item data carries a text and an icon handle, which only the
// caller reads back; there is no editing, dragging or type selection.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_CTL_PLATDATABROWSER_H
#define PLATFORM_CTL_PLATDATABROWSER_H

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ctl/PlatCtl.h"

namespace plat {

/// Our own procID of the kind.
constexpr int16_t kControlDataBrowserProc = 1040;
/// The part a press on a data browser answers (its own tracking follows
/// kEventControlClick, no hit).
constexpr int16_t kControlListBoxPart = 24;

using DataBrowserItemID = uintptr_t;
using DataBrowserPropertyID = uint32_t;
using DataBrowserItemState = uint32_t;
constexpr DataBrowserItemID kDataBrowserNoItem = 0;

constexpr uint32_t kDataBrowserListView = FourCharCode("lstv");
constexpr uint32_t kDataBrowserCustomType = FourCharCode("????");

enum : DataBrowserItemState {
  kDataBrowserItemNoState = 0,
  kDataBrowserItemAnyState = 0xFFFFFFFF,
  kDataBrowserItemIsSelected = 1,
  kDataBrowserContainerIsOpen = 2,
};

enum : DataBrowserPropertyID {
  kDataBrowserItemNoProperty = 0,
  kDataBrowserItemIsActiveProperty = 1,
  kDataBrowserItemIsSelectableProperty = 2,
  kDataBrowserItemIsEditableProperty = 3,
  kDataBrowserItemIsContainerProperty = 4,
  kDataBrowserContainerIsOpenableProperty = 5,
  kDataBrowserContainerIsClosableProperty = 6,
};

using DataBrowserItemNotification = uint32_t;
enum : DataBrowserItemNotification {
  kDataBrowserItemAdded = 1,
  kDataBrowserItemRemoved = 2,
  kDataBrowserItemSelected = 5,
  kDataBrowserItemDeselected = 6,
  kDataBrowserItemDoubleClicked = 7,
  kDataBrowserContainerOpened = 8,
  kDataBrowserContainerClosing = 9,
  kDataBrowserContainerClosed = 10,
  kDataBrowserSelectionSetChanged = 14,
};

// Selection flags.
enum : uint32_t {
  kDataBrowserDragSelect = 1,
  kDataBrowserSelectOnlyOne = 2,
  kDataBrowserResetSelection = 4,
  kDataBrowserCmdTogglesSelection = 8,
};

// SetDataBrowserSelectedItems operations.
enum : uint32_t {
  kDataBrowserItemsAdd = 0,
  kDataBrowserItemsAssign = 1,
  kDataBrowserItemsToggle = 2,
  kDataBrowserItemsRemove = 3,
};

enum : uint8_t { kDataBrowserRevealOnly = 0, kDataBrowserRevealAndCenterInView = 1, kDataBrowserRevealWithoutSelecting = 2 };
enum : uint32_t { kDataBrowserTableViewMinimalHilite = 0, kDataBrowserTableViewFillHilite = 1 };
enum : uint32_t { kDataBrowserMetricCellContentInset = 1, kDataBrowserMetricIconAndTextGap = 2 };
constexpr uint32_t kDataBrowserDoNotTruncateText = 0x300;
constexpr uint32_t kDataBrowserListViewAppendColumn = 0xFFFFFFFF;
enum : uint16_t { kDataBrowserOrderIncreasing = 1, kDataBrowserOrderDecreasing = 2 };

constexpr OSStatus errDataBrowserNotConfigured = -4970;
constexpr OSStatus errDataBrowserItemNotFound = -4971;
constexpr OSStatus errDataBrowserItemNotAdded = -4975;
constexpr OSStatus errDataBrowserPropertyNotFound = -4972;
constexpr OSStatus errDataBrowserPropertyNotSupported = -4979;

/// What an item data routine answers into (or, when setting, is given).
struct DataBrowserItemDataRecord {
  DataBrowserPropertyID property = 0;
  bool boolean = false;
  std::string text;
  const void* icon = nullptr;
};
using DataBrowserItemDataRef = DataBrowserItemDataRecord*;

OSStatus SetDataBrowserItemDataBooleanValue(DataBrowserItemDataRef data, bool value);
OSStatus SetDataBrowserItemDataText(DataBrowserItemDataRef data, const std::string& utf8);
OSStatus SetDataBrowserItemDataIcon(DataBrowserItemDataRef data, const void* icon);
OSStatus GetDataBrowserItemDataProperty(DataBrowserItemDataRef data, DataBrowserPropertyID* property);

using DataBrowserItemDataProcPtr = OSStatus (*)(ControlRef browser, DataBrowserItemID item,
                                                DataBrowserPropertyID property, DataBrowserItemDataRef data,
                                                bool setValue);
using DataBrowserItemCompareProcPtr = bool (*)(ControlRef browser, DataBrowserItemID a, DataBrowserItemID b,
                                               DataBrowserPropertyID sortProperty);
using DataBrowserItemNotificationProcPtr = void (*)(ControlRef browser, DataBrowserItemID item,
                                                    DataBrowserItemNotification message);
/// rect: the cell in port coordinates.
using DataBrowserDrawItemProcPtr = void (*)(ControlRef browser, DataBrowserItemID item,
                                            DataBrowserPropertyID property, DataBrowserItemState state,
                                            const CtlRect& rect, int16_t depth, bool colorDevice);

struct DataBrowserCallbacks {
  uint32_t version = 0;
  DataBrowserItemDataProcPtr itemDataCallback = nullptr;
  DataBrowserItemCompareProcPtr itemCompareCallback = nullptr;
  DataBrowserItemNotificationProcPtr itemNotificationCallback = nullptr;
};
struct DataBrowserCustomCallbacks {
  uint32_t version = 0;
  DataBrowserDrawItemProcPtr drawItemCallback = nullptr;
};

struct DataBrowserListViewHeaderDesc {
  uint32_t version = 0;
  uint16_t minimumWidth = 0;
  uint16_t maximumWidth = 65535;
  int16_t titleOffset = 0;
  std::string titleString; ///< UTF-8
  uint16_t initialOrder = kDataBrowserOrderIncreasing;
  ControlFontStyleRec btnFontStyle;
  uint32_t btnContentInfo = 0; ///< 0: text only
};
struct DataBrowserListViewColumnDesc {
  DataBrowserPropertyID propertyID = 0;
  uint32_t propertyType = kDataBrowserCustomType;
  uint32_t propertyFlags = 0;
  DataBrowserListViewHeaderDesc headerBtnDesc;
};

/// A hidden list view in the window (style kDataBrowserListView only;
/// paramErr for another).
OSStatus CreateDataBrowserControl(WindowRef window, const CtlRect& bounds, uint32_t style, ControlRef* out);

OSStatus SetDataBrowserSelectionFlags(ControlRef browser, uint32_t flags);
OSStatus GetDataBrowserSelectionFlags(ControlRef browser, uint32_t* flags);
OSStatus SetDataBrowserActiveItems(ControlRef browser, bool active);
OSStatus SetDataBrowserTableViewHiliteStyle(ControlRef browser, uint32_t style);
OSStatus SetDataBrowserTableViewGeometry(ControlRef browser, bool variableWidthColumns, bool variableHeightRows);
OSStatus SetDataBrowserListViewHeaderBtnHeight(ControlRef browser, uint16_t height);
OSStatus GetDataBrowserListViewHeaderBtnHeight(ControlRef browser, uint16_t* height);
OSStatus DataBrowserSetMetric(ControlRef browser, uint32_t metric, bool useDefault, float value);
OSStatus DataBrowserGetMetric(ControlRef browser, uint32_t metric, bool* usingDefault, float* value);
OSStatus GetDataBrowserCallbacks(ControlRef browser, DataBrowserCallbacks* callbacks);
OSStatus SetDataBrowserCallbacks(ControlRef browser, const DataBrowserCallbacks& callbacks);
OSStatus GetDataBrowserCustomCallbacks(ControlRef browser, DataBrowserCustomCallbacks* callbacks);
OSStatus SetDataBrowserCustomCallbacks(ControlRef browser, const DataBrowserCustomCallbacks& callbacks);

// Columns.
OSStatus AddDataBrowserListViewColumn(ControlRef browser, const DataBrowserListViewColumnDesc& column,
                                      uint32_t position);
OSStatus GetDataBrowserTableViewColumnCount(ControlRef browser, uint32_t* count);
OSStatus SetDataBrowserTableViewNamedColumnWidth(ControlRef browser, DataBrowserPropertyID column, uint16_t width);
OSStatus GetDataBrowserTableViewNamedColumnWidth(ControlRef browser, DataBrowserPropertyID column, uint16_t* width);
OSStatus GetDataBrowserListViewHeaderDesc(ControlRef browser, DataBrowserPropertyID column,
                                          DataBrowserListViewHeaderDesc* desc);
OSStatus SetDataBrowserListViewHeaderDesc(ControlRef browser, DataBrowserPropertyID column,
                                          const DataBrowserListViewHeaderDesc& desc);
OSStatus SetDataBrowserListViewDisclosureColumn(ControlRef browser, DataBrowserPropertyID column,
                                                bool expandableRows);
/// The header button of a column in port coordinates (empty without a
/// header row).
OSStatus GetDataBrowserHeaderButtonBounds(ControlRef browser, DataBrowserPropertyID column, CtlRect* bounds);

// Rows.
OSStatus SetDataBrowserTableViewRowHeight(ControlRef browser, uint16_t height);
OSStatus GetDataBrowserTableViewRowHeight(ControlRef browser, uint16_t* height);
/// Adds the items to the container (0 the root; else an open container's
/// item). An item already in the browser stays where it is.
OSStatus AddDataBrowserItems(ControlRef browser, DataBrowserItemID container, uint32_t count,
                             const DataBrowserItemID* items, DataBrowserPropertyID preSortProperty);
/// Removes the items (count 0: all of the container's) with whatever they
/// hold; -30599 when one is not in the container.
OSStatus RemoveDataBrowserItems(ControlRef browser, DataBrowserItemID container, uint32_t count,
                                const DataBrowserItemID* items, DataBrowserPropertyID preSortProperty);
/// Draws the items again at the next paint (count 0: all).
OSStatus UpdateDataBrowserItems(ControlRef browser, DataBrowserItemID container, uint32_t count,
                                const DataBrowserItemID* items, DataBrowserPropertyID preSortProperty,
                                DataBrowserPropertyID propertyID);
/// The container's items in their order, with (some of) the state bits
/// (kDataBrowserItemAnyState: all); recurse: also those of open containers.
OSStatus GetDataBrowserItems(ControlRef browser, DataBrowserItemID container, bool recurse,
                             DataBrowserItemState state, std::vector<DataBrowserItemID>* items);
OSStatus GetDataBrowserItemCount(ControlRef browser, DataBrowserItemID container, bool recurse,
                                 DataBrowserItemState state, uint32_t* count);
/// errDataBrowserItemNotFound for an item not in the browser.
OSStatus GetDataBrowserItemState(ControlRef browser, DataBrowserItemID item, DataBrowserItemState* state);
bool IsDataBrowserItemSelected(ControlRef browser, DataBrowserItemID item);
OSStatus SetDataBrowserSelectedItems(ControlRef browser, uint32_t count, const DataBrowserItemID* items,
                                     uint32_t operation);
/// Opening sends kDataBrowserContainerOpened (the routine adds the
/// container's items); closing sends kDataBrowserContainerClosing, takes
/// the items out, then kDataBrowserContainerClosed.
OSStatus OpenDataBrowserContainer(ControlRef browser, DataBrowserItemID container);
OSStatus CloseDataBrowserContainer(ControlRef browser, DataBrowserItemID container);
/// Scrolls the item's row into view (and selects it alone unless
/// kDataBrowserRevealWithoutSelecting).
OSStatus RevealDataBrowserItem(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property,
                               uint8_t options);
/// The cell of the item's row in the column (property 0: the whole row) in
/// port coordinates, where it lies even when scrolled out of view;
/// errDataBrowserItemNotFound when the item shows no row.
OSStatus GetDataBrowserItemPartBounds(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property,
                                      uint32_t part, CtlRect* bounds);
OSStatus GetDataBrowserScrollPosition(ControlRef browser, uint32_t* top, uint32_t* left);
OSStatus SetDataBrowserScrollPosition(ControlRef browser, uint32_t top, uint32_t left);
/// The item under a point (port coordinates) and its column; false outside
/// the rows.
bool GetDataBrowserItemAtPoint(ControlRef browser, Point where, DataBrowserItemID* item,
                               DataBrowserPropertyID* property);

} // namespace plat

#endif

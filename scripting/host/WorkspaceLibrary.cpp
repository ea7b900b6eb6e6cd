//===- scripting/host/WorkspaceLibrary.cpp - The program's tab library ----===//
#include "scripting/host/WorkspaceLibrary.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/text/DisplayText.h"
#include "platform/loop/PlatEvent.h"
#include "scriptruntime/nbcore/LiveObject.h"
#include "wendlin/carbon/OSWendlin.h"
#include "wendlin/carbon/WidgetCreators.h"
#include "wendlin/element/ElementBase.h"
#include "wendlin/object/UIWorkspace.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/types/ProxyWindowElement.h"
#include "wendlin/views/WindowWidget.h"
#include "wendlin/workspace/WorkspaceTable.h"

namespace KelvraScripting {

using NbCore::String;
using Wendlin::VYQColourRecord;
using Wendlin::VYQFileRecord;
using Wendlin::VYQPoint;
using Wendlin::VYQRect;
using ViewRef = plat::ControlRef;

namespace {

// The Carbon paramErr code. The table's functions answer it for an unknown view, a view of the
// wrong kind or a missing answer pointer, and 0 for success.
constexpr int32_t kParamErr = -50;
constexpr int32_t kMargin = 12;
constexpr int32_t kStripHeight = 20;
// Used twice by Relayout: as the space between the two columns and as the space under each visible
// item.
constexpr int32_t kGap = 10;
constexpr int32_t kStatusBarHeight = 18;
// The least width kept for the document column, even with no document in it. A wider visible
// document widens the column and moves the tabs to the right.
constexpr int32_t kDocumentColumnWidth = 420;
constexpr int32_t kWindowWidth = 760;
constexpr int32_t kWindowHeight = 540;

/// One tab or document.
struct Item {
  ViewRef frame = nullptr; // holds the view; draws the strip with it
  // The key of the item: callers hold this reference and Find searches for it. Relayout positions
  // it in the coordinates of its frame, not of the window.
  ViewRef view = nullptr;
  ViewRef strip = nullptr; // shows the title
  ViewRef statusBar = nullptr; // a document's, under its view
  bool document = false;
  bool hidden = false;
  bool modified = false;
  bool tabFlag = false;
  bool hasMenu = false;
  bool hasFile = false;
  std::string strings[3]; // title, extended title (documents) or help tip, help tip
  float width = 100;
  float height = 100;
  VYQPoint minimum{1, 1};
  VYQPoint maximum{4000, 4000};
  // Kept for SetLocation and GetLocation alone. Relayout places items by column and order and does
  // not read it.
  VYQPoint location;
};

// The whole state of the library, held in one static object without a lock, so every call must
// come from the main thread. The three references at the end are borrowed from the items, and
// DisposeView has to clear them when their view goes.
struct Library {
  plat::WindowRef window = nullptr;
  ViewRef documents = nullptr; // the group of the documents
  ViewRef tabs = nullptr;      // the group of the tabs
  std::vector<Item> items;     // in the order made
  // Set by SelectDocument and cleared when that document is disposed of. Hiding the document
  // leaves it as it is.
  ViewRef frontDocument = nullptr;
  ViewRef focusedDocument = nullptr;
  ViewRef focusedTab = nullptr;
};

Library& Lib() {
  static Library library;
  return library;
}

// The pointer points into the items vector, so it holds only until an item is added or erased.
// Don't keep it across MakeItem or DisposeView.
Item* Find(ViewRef view) {
  for (Item& item : Lib().items) {
    if (view && item.view == view) {
      return &item;
    }
  }
  return nullptr;
}

// The null check matters before the window exists: both groups are null then, and a null view
// would otherwise pass for a group.
bool IsGroup(ViewRef view) { return view && (view == Lib().documents || view == Lib().tabs); }

/// The items a call takes.
enum class Kind { kAny, kTab, kDocument };

/// The item of VIEW when it is of KIND; null otherwise.
Item* FindOf(ViewRef view, Kind kind) {
  Item* item = Find(view);
  if (!item || (kind == Kind::kTab && item->document) || (kind == Kind::kDocument && !item->document)) {
    return nullptr;
  }
  return item;
}

/// Puts ANSWER's value for the item of VIEW (of KIND) into OUT; kParamErr
/// without such an item or without OUT.
template <typename T, typename Answer>
int32_t GetOf(ViewRef view, Kind kind, T* out, Answer answer) {
  // ANSWER runs only after both checks, so it may rely on a real item, and OUT keeps its old value
  // on failure.
  const Item* item = FindOf(view, kind);
  if (!item || !out) {
    return kParamErr;
  }
  *out = answer(*item);
  return 0;
}

/// Makes CHANGE to the item of VIEW (of KIND); kParamErr without such an
/// item.
template <typename Change>
int32_t SetOf(ViewRef view, Kind kind, Change change) {
  // CHANGE gets the stored item itself, not a copy. It may call Relayout, which edits items in
  // place, but must not add or erase items, as that would leave its reference dangling.
  Item* item = FindOf(view, kind);
  if (!item) {
    return kParamErr;
  }
  change(*item);
  return 0;
}

// The title as drawn: a script's text, its bidirectional controls shown
// as marks, as names and metadata values are.
std::string Label(const Item& item) { return Tarvo::VisibleBidiControls(item.strings[0]); }

/// A size in whole pixels, at least 1.
int32_t PixelsOf(float size) { return std::max<int32_t>(1, static_cast<int32_t>(std::lround(size))); }

/// Places the visible items, each column from the top (the tabs right of
/// the widest document); with reveal (an item was shown) the window shows
/// too.
void Relayout(bool reveal = false) {
  Library& lib = Lib();
  // Without a window there are no items either, so there is nothing to place.
  if (!lib.window) {
    return;
  }
  int32_t top[2] = {kMargin, kMargin};
  int32_t documentsWidth = kDocumentColumnWidth;
  // A pass of its own, because the tabs' left edge depends on the widest visible document, and
  // that document may come after a tab in the list. With none wider than 420, tabs start at 12 +
  // 420 + 10 = 442.
  for (const Item& item : lib.items) {
    if (item.document && !item.hidden) {
      documentsWidth = std::max(documentsWidth, PixelsOf(item.width));
    }
  }
  bool anyVisible = false;
  for (Item& item : lib.items) {
    const bool shown = !item.hidden;
    // The last argument holds back drawing for each control; the single paint request at the end
    // covers all the changes. The strip and the status bar are not embedded in the frame, so they
    // must be switched along with it.
    plat::SetControlVisibility(item.frame, shown, false);
    plat::SetControlVisibility(item.strip, shown, false);
    plat::SetControlVisibility(item.view, shown, false);
    if (item.statusBar) {
      plat::SetControlVisibility(item.statusBar, shown, false);
    }
    if (!shown) {
      continue;
    }
    anyVisible = true;
    const int column = item.document ? 0 : 1;
    const int32_t left = column == 0 ? kMargin : kMargin + documentsWidth + kGap;
    const int32_t width = PixelsOf(item.width);
    const int32_t height = PixelsOf(item.height);
    // An item narrower than 160 still gets a strip of 160, and its frame is widened to match. The
    // view keeps the item's own width.
    const int32_t stripWidth = std::max<int32_t>(width, 160);
    // A reference, so that the additions below move the column's next free position on for the
    // following item.
    int32_t& y = top[column];
    constexpr int32_t kBelowStrip = kStripHeight + 2;
    plat::HIViewSetFrame(item.frame,
                         plat::CtlRect{y, left, y + kBelowStrip + height, left + std::max(width, stripWidth)});
    plat::HIViewSetFrame(item.strip, plat::CtlRect{y, left, y + kStripHeight, left + stripWidth});
    plat::SetControlTitleWithCFString(item.strip, Label(item));
    // Relative to the frame that holds the view, hence the left edge of 0 and a top just below the
    // strip. The frame, strip and status bar are placed in window coordinates instead.
    plat::HIViewSetFrame(item.view, plat::CtlRect{kBelowStrip, 0, kBelowStrip + height, width});
    // For a first document of 400 by 240: the strip covers 12 to 32, the frame 12 to 274 and the
    // status bar 274 to 292, so the next document starts at 302.
    y += kBelowStrip + height;
    if (item.statusBar) {
      plat::HIViewSetFrame(item.statusBar, plat::CtlRect{y, left, y + kStatusBarHeight, left + width});
      y += kStatusBarHeight;
    }
    y += kGap;
  }
  // A window that is already visible is not brought forward again. Changes without reveal, such as
  // a new title or size, leave a hidden window hidden.
  if (reveal && anyVisible && !plat::IsWindowVisible(lib.window)) {
    plat::ShowWindow(lib.window);
    plat::SelectWindow(lib.window);
  }
  Wendlin::requestWindowPaint(lib.window, false);
}

/// The window manager's close button hides the window; showing a tab or a
/// document shows it again.
plat::OSStatus CloseWindow(plat::EventHandlerCallRef, plat::EventRef, void* userData) {
  plat::HideWindow(static_cast<plat::WindowRef>(userData));
  return 0;
}

/// The window and its two groups; false when no window can be made.
bool EnsureWindow() {
  Library& lib = Lib();
  if (lib.window) {
    return true;
  }
  plat::Rect content;
  content.top = 80, content.left = 80, content.bottom = 80 + kWindowHeight, content.right = 80 + kWindowWidth;
  plat::WindowRef window = nullptr;
  const uint32_t attributes = plat::kWindowStandardHandlerAttribute | plat::kWindowCompositingAttribute;
  // Nothing is stored in the library until the window exists, so after a failure the next call
  // tries again.
  if (plat::CreateNewWindow(plat::kDocumentWindowClass, attributes, content, &window) != 0 || !window) {
    return false;
  }
  plat::SetWindowTitle(window, "Workspace");
  static const plat::EventTypeSpec kClose[] = {{plat::kEventClassWindow, plat::kEventWindowClose}};
  plat::InstallEventHandler(plat::GetWindowEventTarget(window), &CloseWindow, 1, kClose, window, nullptr);
  const plat::CtlRect none{0, 0, 0, 0};
  // The groups are invisible, empty controls that serve as handles for scripts to name a column.
  // Items are not embedded in them; which group an item belongs to follows from its document flag.
  lib.documents = plat::NewControl(window, none, "", false, 0, 0, 1, plat::kControlUserPaneProc, 0);
  lib.tabs = plat::NewControl(window, none, "", false, 0, 0, 1, plat::kControlUserPaneProc, 0);
  lib.window = window;
  return true;
}

void SetHiddenAndPlace(ViewRef view, bool hidden);

/// The library's own answer to a close request that the widget let
/// through (it runs after the widget's handler): the tab or document
/// closes, which here hides it.
plat::OSStatus CloseRequest(plat::EventHandlerCallRef, plat::EventRef event, void* userData) {
  // Each view gets the same handler for both event pairs, whether it is a tab or a document. The
  // class and kind must match as a pair; other combinations are passed on.
  const uint32_t kind = event->Kind();
  if ((event->Class() == plat::FourCharCode("Vpal") && kind == plat::FourCharCode("VPcl")) ||
      (event->Class() == plat::FourCharCode("VDoc") && kind == plat::FourCharCode("DDcl"))) {
    SetHiddenAndPlace(static_cast<ViewRef>(userData), true);
    return 0;
  }
  return plat::eventNotHandledErr;
}

/// A frame draws its strip (which lies over the frame's top, outside the
/// view) before the view and what it holds draw.
plat::OSStatus DrawFrame(plat::EventHandlerCallRef, plat::EventRef, void* userData) {
  // The handler is given the frame's reference and looks the item up by it. Once DisposeView has
  // erased the item, a late draw event finds nothing and draws no strip.
  for (const Item& item : Lib().items) {
    if (item.frame == static_cast<ViewRef>(userData)) {
      plat::Draw1Control(item.strip);
    }
  }
  // The strip is drawn in addition to the normal drawing, so the event is reported as not handled
  // and goes on to the other handlers.
  return plat::eventNotHandledErr;
}

// Makes the controls of one tab or document, adds the item and puts its view into OUT. The result
// is null on failure, with no item added and OUT unchanged. The returned pointer holds until the
// items vector next changes, so callers finish with it at once. Callers also run Relayout
// themselves, since the controls start with empty rectangles.
Item* MakeItem(bool document, ViewRef* out) {
  if (!out || !EnsureWindow()) {
    return nullptr;
  }
  Library& lib = Lib();
  const plat::CtlRect none{0, 0, 0, 0};
  Item item;
  item.document = document;
  item.frame = plat::NewControl(lib.window, none, "", true, 0, 0, 1, plat::kControlUserPaneProc, 0);
  item.view = plat::NewControl(lib.window, none, "", true, 0, 0, 1, plat::kControlUserPaneProc, 0);
  item.strip = plat::NewControl(lib.window, none, "", true, 0, 0, 1, plat::kControlStaticTextProc, 0);
  if (document) {
    item.statusBar = plat::NewControl(lib.window, none, "", true, 0, 0, 1, plat::kControlUserPaneProc, 0);
    item.width = 400;
    item.height = 240;
  }
  // The embedding comes last in the condition, so it is tried only once all the needed controls
  // exist.
  if (!item.frame || !item.view || !item.strip || (document && !item.statusBar) ||
      plat::EmbedControl(item.view, item.frame) != 0) {
    // Undoes a partial creation, skipping controls that were not made. The view goes before the
    // frame, since disposing of a frame also disposes of what it holds.
    for (ViewRef made : {item.view, item.frame, item.strip, item.statusBar}) {
      if (made) {
        plat::DisposeControl(made);
      }
    }
    return nullptr;
  }
  static const plat::EventTypeSpec kDraw[] = {{plat::kEventClassControl, plat::kEventControlDraw}};
  // The user data is the control reference, not a pointer to the item: items move in memory when
  // the vector grows, while the reference stays the same.
  plat::InstallEventHandler(plat::GetControlEventTarget(item.frame), &DrawFrame, 1, kDraw, item.frame, nullptr);
  static const plat::EventTypeSpec kClose[] = {{plat::FourCharCode("Vpal"), plat::FourCharCode("VPcl")},
                                               {plat::FourCharCode("VDoc"), plat::FourCharCode("DDcl")}};
  plat::InstallEventHandler(plat::GetControlEventTarget(item.view), &CloseRequest, 2, kClose, item.view, nullptr);
  lib.items.push_back(item);
  *out = item.view;
  return &lib.items.back();
}

// The table's functions ---------------------------------------------------------------------

int32_t GroupFlag(ViewRef group, uint8_t* flag) {
  if (!IsGroup(group) || !flag) {
    return kParamErr;
  }
  *flag = 1; // a docked group is always shown
  return 0;
}

// Shared by the table's SetHidden and the close request. An unknown view is ignored here, which is
// why SetHidden checks first in order to answer an error. Showing an item also reveals the window;
// hiding one only closes up its column.
void SetHiddenAndPlace(ViewRef view, bool hidden) {
  if (Item* item = Find(view)) {
    item->hidden = hidden;
    Relayout(!hidden);
  }
}

int32_t SetHidden(ViewRef view, int32_t hidden) {
  if (!Find(view)) {
    return kParamErr;
  }
  SetHiddenAndPlace(view, hidden != 0);
  return 0;
}

int32_t DisposeView(ViewRef view) {
  Library& lib = Lib();
  auto it = std::find_if(lib.items.begin(), lib.items.end(), [&](const Item& i) { return i.view == view; });
  if (!view || it == lib.items.end()) {
    return kParamErr;
  }
  // A copy, because the erase below invalidates the iterator while the control references are
  // still needed. Erasing first also means that handlers running during the disposal no longer
  // find the item.
  const Item item = *it;
  lib.items.erase(it);
  plat::DisposeControl(item.strip);
  if (item.statusBar) {
    plat::DisposeControl(item.statusBar);
  }
  plat::DisposeControl(item.frame); // and the view it holds
  for (ViewRef* kept : {&lib.frontDocument, &lib.focusedDocument, &lib.focusedTab}) {
    if (*kept == view) {
      *kept = nullptr;
    }
  }
  Relayout();
  return 0;
}

int32_t ParentGroup(ViewRef view, ViewRef* out) {
  // Groups are not items, so they must be answered before GetOf, which would reject them.
  if (out && IsGroup(view)) {
    *out = nullptr; // the groups lie in the window itself
    return 0;
  }
  return GetOf(view, Kind::kAny, out, [](const Item& item) { return item.document ? Lib().documents : Lib().tabs; });
}

// Lists the items of one group in the order they were made, hidden ones included, so counts and
// indexes do not shift when an item is hidden. The pointers are for immediate use only.
std::vector<Item*> ItemsOf(ViewRef group) {
  std::vector<Item*> out;
  for (Item& item : Lib().items) {
    if ((item.document ? Lib().documents : Lib().tabs) == group) {
      out.push_back(&item);
    }
  }
  return out;
}

int32_t GroupItemCount(ViewRef group, uint16_t* count) {
  if (!IsGroup(group) || !count) {
    return kParamErr;
  }
  *count = static_cast<uint16_t>(ItemsOf(group).size());
  return 0;
}

int32_t GroupItem(ViewRef group, uint16_t index, ViewRef* out) {
  if (!IsGroup(group) || !out) {
    return kParamErr;
  }
  const std::vector<Item*> items = ItemsOf(group);
  // Indexes start at 0: with three tabs, 0 to 2 are answered and 3 is an error.
  if (index >= items.size()) {
    return kParamErr;
  }
  *out = items[index]->view;
  return 0;
}

// Shows the document, makes it the front one and reveals the window. The order of the items does
// not change, so the document keeps its place in the column.
int32_t SelectDocument(ViewRef view) {
  return SetOf(view, Kind::kDocument, [&](Item& item) {
    item.hidden = false;
    Lib().frontDocument = view;
    Relayout(true);
  });
}

int32_t HiddenFlag(ViewRef view, uint8_t* flag) {
  if (flag && IsGroup(view)) {
    *flag = 0;
    return 0;
  }
  return GetOf(view, Kind::kAny, flag, [](const Item& item) -> uint8_t { return item.hidden ? 1 : 0; });
}

int32_t FrontDocument(ViewRef group, ViewRef* out) {
  if (group != Lib().documents || !out) {
    return kParamErr;
  }
  *out = Lib().frontDocument;
  return 0;
}

int32_t FrontDocumentGroup(ViewRef* out) {
  if (!out) {
    return kParamErr;
  }
  // Asking for the group may be the first use of the library, so the window is made here on
  // demand. If that fails, the group handed out is null.
  EnsureWindow();
  *out = Lib().documents;
  return 0;
}

int32_t CreateTab(int32_t, int32_t, const char* title, const VYQPoint*, const VYQPoint* size, const VYQPoint*,
                  const VYQPoint*, const VYQPoint*, int32_t, int32_t, ViewRef* out) {
  Item* item = MakeItem(false, out);
  if (!item) {
    return kParamErr;
  }
  item->strings[0] = title ? title : "";
  if (size) {
    item->width = size->x;
    item->height = size->y;
  }
  // Without reveal: creating a tab does not open a hidden window. ShowTab or SetHidden does that.
  Relayout();
  return 0;
}

/// The item's string WHICH (0 to LAST) into OUT.
int32_t GetItemString(ViewRef view, Kind kind, int32_t which, int32_t last, std::string* out) {
  // The range check guards the index into the strings array. The callers pass 1 as LAST for tabs
  // and 2 for documents, which have the extended title as well.
  if (which < 0 || which > last) {
    return kParamErr;
  }
  return GetOf(view, kind, out, [&](const Item& item) { return item.strings[which]; });
}

/// Sets the item's string WHICH (0 to LAST) to TEXT.
int32_t SetItemString(ViewRef view, Kind kind, int32_t which, int32_t last, const char* text) {
  if (which < 0 || which > last) {
    return kParamErr;
  }
  return SetOf(view, kind, [&](Item& item) {
    item.strings[which] = text ? text : "";
    // String 0 is the title drawn in the strip, and Relayout is what copies it there. A null TEXT
    // is stored as an empty string.
    Relayout();
  });
}

int32_t GetTabString(ViewRef view, int32_t which, std::string* out) {
  return GetItemString(view, Kind::kTab, which, 1, out);
}

int32_t SetTabString(ViewRef view, int32_t which, const char* text) {
  return SetItemString(view, Kind::kTab, which, 1, text);
}

/// The value within the limits; a maximum of 0 or less sets none.
float Within(float value, float minimum, float maximum) {
  value = std::max(value, std::max(1.0f, minimum));
  return maximum > 0 ? std::min(value, std::max(maximum, std::max(1.0f, minimum))) : value;
}

void Clamp(Item& item) {
  item.width = Within(item.width, item.minimum.x, item.maximum.x);
  item.height = Within(item.height, item.minimum.y, item.maximum.y);
}

int32_t SetTabSizeLimits(ViewRef view, const VYQPoint* minimum, const VYQPoint* size, const VYQPoint*,
                         const VYQPoint* maximum) {
  if (!minimum || !size || !maximum) {
    return kParamErr;
  }
  // The limits are stored before the clamp, so the new size is measured against the new limits and
  // not the earlier ones.
  return SetOf(view, Kind::kTab, [&](Item& item) {
    item.minimum = *minimum;
    item.maximum = *maximum;
    item.width = size->x;
    item.height = size->y;
    Clamp(item);
    Relayout();
  });
}

int32_t GetTabSize(ViewRef view, VYQPoint* out) {
  return GetOf(view, Kind::kAny, out, [](const Item& item) { return VYQPoint{item.width, item.height}; });
}

int32_t GetTabFlag(ViewRef view, uint8_t* flag) {
  return GetOf(view, Kind::kAny, flag, [](const Item& item) -> uint8_t { return item.tabFlag ? 1 : 0; });
}

int32_t SetTabFlag(ViewRef view, uint8_t flag) {
  return SetOf(view, Kind::kAny, [&](Item& item) { item.tabFlag = flag != 0; });
}

int32_t ShowTab(ViewRef view, int32_t) {
  return SetOf(view, Kind::kTab, [](Item& item) {
    item.hidden = false;
    Relayout(true);
  });
}

int32_t SetTabIcon(ViewRef view, int32_t which, const void*) {
  return Find(view) && (which == 0 || which == 1) ? 0 : kParamErr;
}

int32_t SetTabMenuFlag(ViewRef view, int32_t, int32_t hasMenu) {
  return SetOf(view, Kind::kAny, [&](Item& item) { item.hasMenu = hasMenu != 0; });
}

// Answers the place where a group's focus is kept, so that one lookup serves reading, setting and
// clearing. Each group has its own focus, and setting one does not touch the other.
ViewRef* FocusOf(ViewRef group) {
  Library& lib = Lib();
  return group == lib.documents ? &lib.focusedDocument : group == lib.tabs ? &lib.focusedTab : nullptr;
}

int32_t FocusedView(ViewRef group, ViewRef* out) {
  ViewRef* focus = FocusOf(group);
  if (!focus || !out) {
    return kParamErr;
  }
  *out = *focus;
  return 0;
}

int32_t FocusView(ViewRef group, ViewRef view) {
  ViewRef* focus = FocusOf(group);
  ViewRef parent = nullptr;
  // The view must belong to the very group named: a tab cannot take the documents' focus. A group
  // passed as the view reports a null parent and is refused too.
  if (!focus || ParentGroup(view, &parent) != 0 || parent != group) {
    return kParamErr;
  }
  *focus = view;
  return 0;
}

int32_t ClearFocus(ViewRef group, int32_t) {
  ViewRef* focus = FocusOf(group);
  if (!focus) {
    return kParamErr;
  }
  *focus = nullptr;
  return 0;
}

bool IsFloating(ViewRef) { return false; }

int32_t SetLocation(ViewRef view, const VYQPoint* point) {
  if (!point) {
    return kParamErr;
  }
  return SetOf(view, Kind::kAny, [&](Item& item) { item.location = *point; });
}

int32_t GetLocation(ViewRef view, VYQPoint* out) {
  return GetOf(view, Kind::kAny, out, [](const Item& item) { return item.location; });
}

int32_t BrushColour(const char* name, const VYQColourRecord** out) {
  // Static, because the caller receives a pointer to the record and not a copy. Names are matched
  // exactly, including case.
  static const VYQColourRecord background{1, 0.93f, 0.93f, 0.93f, 1.0f};
  static const VYQColourRecord text{1, 0.0f, 0.0f, 0.0f, 1.0f};
  if (!name || !out) {
    return kParamErr;
  }
  const std::string brush(name);
  if (brush == "brush:palette.background") {
    *out = &background;
  } else if (brush == "brush:cs.text.label.fill-active") {
    *out = &text;
  } else {
    return kParamErr;
  }
  return 0;
}

int32_t CreateDocument(int32_t, int32_t, ViewRef* out) {
  if (!MakeItem(true, out)) {
    return kParamErr;
  }
  Relayout();
  return 0;
}

int32_t GetDocumentBounds(ViewRef view, VYQRect* out) {
  return GetOf(view, Kind::kDocument, out, [&](const Item&) {
    // The view's frame is relative to the control that holds it, and its edges are turned into an
    // origin and a size. For a document of 400 by 240 the edges 22, 0, 262, 400 become x 0, y 22,
    // width 400, height 240.
    const plat::CtlRect frame = plat::HIViewGetFrame(view);
    return VYQRect{static_cast<float>(frame.left), static_cast<float>(frame.top),
                   static_cast<float>(frame.right - frame.left), static_cast<float>(frame.bottom - frame.top)};
  });
}

int32_t GetDocumentString(ViewRef view, int32_t which, std::string* out) {
  return GetItemString(view, Kind::kDocument, which, 2, out);
}

int32_t SetDocumentString(ViewRef view, int32_t which, const char* text) {
  return SetItemString(view, Kind::kDocument, which, 2, text);
}

int32_t SetDocumentSize(ViewRef view, float width, float height) {
  return SetOf(view, Kind::kDocument, [&](Item& item) {
    item.width = width;
    item.height = height;
    Clamp(item);
    Relayout();
  });
}

// Records the limits without changing the current width. They take effect at the next
// SetDocumentSize, which clamps both directions.
int32_t SetDocumentWidthLimits(ViewRef view, float minimum, float maximum) {
  return SetOf(view, Kind::kDocument, [&](Item& item) {
    item.minimum.x = minimum;
    item.maximum.x = maximum;
  });
}

int32_t SetDocumentHeightLimits(ViewRef view, float minimum, float maximum) {
  return SetOf(view, Kind::kDocument, [&](Item& item) {
    item.minimum.y = minimum;
    item.maximum.y = maximum;
  });
}

int32_t GetModified(ViewRef view, uint8_t* flag) {
  return GetOf(view, Kind::kDocument, flag, [](const Item& item) -> uint8_t { return item.modified ? 1 : 0; });
}

int32_t SetModified(ViewRef view, uint8_t flag) {
  return SetOf(view, Kind::kDocument, [&](Item& item) { item.modified = flag != 0; });
}

int32_t StatusBarView(ViewRef view, ViewRef* out) {
  return GetOf(view, Kind::kDocument, out, [](const Item& item) { return item.statusBar; });
}

int32_t SetProxyFile(ViewRef view, const VYQFileRecord* file) {
  if (!file) {
    return kParamErr;
  }
  return SetOf(view, Kind::kDocument, [&](Item& item) { item.hasFile = file->present != 0; });
}

// Maps the slot numbers of the VYQ interface to the functions above. A slot that is not filled
// stays null.
struct Table {
  void* slots[Wendlin::VYQ::kSlotCount] = {};
  Table() {
    using namespace Wendlin::VYQ;
    // The cast to void* drops the function's type, so the static_cast in each line below is what
    // makes the compiler check the signature. Keep it when adding a slot, or a mismatch shows only
    // when the slot is called.
    auto put = [&](int32_t slot, auto fn) { slots[slot] = reinterpret_cast<void*>(fn); };
    put(kGroupFlag, static_cast<ViewFlag>(&GroupFlag));
    put(kSetHidden, static_cast<ViewNumber>(&SetHidden));
    put(kDisposeView, static_cast<ViewOnly>(&DisposeView));
    put(kParentGroup, static_cast<ViewOfView>(&ParentGroup));
    put(kGroupItemCount, static_cast<ItemCount>(&GroupItemCount));
    put(kGroupItem, static_cast<ItemAt>(&GroupItem));
    put(kSelectDocument, static_cast<ViewOnly>(&SelectDocument));
    put(kHiddenFlag, static_cast<ViewFlag>(&HiddenFlag));
    put(kFrontDocument, static_cast<ViewOfView>(&FrontDocument));
    put(kFrontDocumentGroup, static_cast<FrontGroup>(&FrontDocumentGroup));
    // Qualified on both sides, because the slot's type and the function that fills it have the
    // same name in two namespaces.
    put(kCreateTab, static_cast<Wendlin::VYQ::CreateTab>(&KelvraScripting::CreateTab));
    put(kGetTabString, static_cast<GetString>(&GetTabString));
    put(kSetTabString, static_cast<SetString>(&SetTabString));
    put(kSetTabSizeLimits, static_cast<SizeLimits>(&SetTabSizeLimits));
    put(kGetTabSize, static_cast<GetPoint>(&GetTabSize));
    put(kGetTabFlag, static_cast<ViewFlag>(&GetTabFlag));
    put(kSetTabFlag, static_cast<SetFlag>(&SetTabFlag));
    put(kShowTab, static_cast<ViewNumber>(&ShowTab));
    put(kSetTabIcon, static_cast<SetIcon>(&SetTabIcon));
    put(kSetTabMenuFlag, static_cast<MenuFlag>(&SetTabMenuFlag));
    put(kFocusedView, static_cast<ViewOfView>(&FocusedView));
    put(kFocusView, static_cast<Wendlin::VYQ::FocusView>(&KelvraScripting::FocusView));
    put(kClearFocus, static_cast<ViewNumber>(&ClearFocus));
    put(kIsFloating, static_cast<Wendlin::VYQ::IsFloating>(&KelvraScripting::IsFloating));
    put(kSetLocation, static_cast<SetPoint>(&SetLocation));
    put(kGetLocation, static_cast<GetPoint>(&GetLocation));
    put(kBrushColour, static_cast<Wendlin::VYQ::BrushColour>(&KelvraScripting::BrushColour));
    put(kCreateDocument, static_cast<Wendlin::VYQ::CreateDocument>(&KelvraScripting::CreateDocument));
    put(kGetDocumentBounds, static_cast<GetRect>(&GetDocumentBounds));
    put(kGetDocumentString, static_cast<GetString>(&GetDocumentString));
    put(kSetDocumentString, static_cast<SetString>(&SetDocumentString));
    put(kSetDocumentSize, static_cast<TwoFloats>(&SetDocumentSize));
    // Both size slots lead to the same function, so they clamp and place alike.
    put(kSetDocumentSizeFirst, static_cast<TwoFloats>(&SetDocumentSize));
    put(kSetDocumentWidthLimits, static_cast<TwoFloats>(&SetDocumentWidthLimits));
    put(kSetDocumentHeightLimits, static_cast<TwoFloats>(&SetDocumentHeightLimits));
    put(kGetModified, static_cast<ViewFlag>(&GetModified));
    put(kSetModified, static_cast<SetFlag>(&SetModified));
    put(kStatusBarView, static_cast<ViewOfView>(&StatusBarView));
    put(kSetProxyFile, static_cast<Wendlin::VYQ::ProxyFile>(&SetProxyFile));
  }
};

/// The workspace whose window is the library's window.
class ProgramWorkspace : public Wendlin::UIWorkspace {
public:
  explicit ProgramWorkspace(const String& name) : UIWorkspace(name) {}
  Wendlin::ElementBase* createWindow() override {
    if (!EnsureWindow()) {
      return nullptr;
    }
    const Wendlin::WidgetKind kind = Wendlin::widgetKindOf("Window");
    try {
      Wendlin::ProxyWindowElement* proxy =
          Wendlin::ProxyWindowElement::findOrCreate(this, Lib().window, kind.wrap, nullptr);
      // The window list holds the reference findOrCreate left; the
      // workspace keeps one of its own.
      proxy->addRef();
      fWindow = proxy;
      return proxy;
    } catch (const Wendlin::RuntimeError&) {
      return nullptr;
    }
  }
  /// The window list lets go of the window too: a later window of the
  /// library may come at the same address, and must not find this one.
  void detach() override {
    // The member is cleared before the window is taken off its list, so a second detach, such as
    // the one from the destructor, does not remove it again.
    if (Wendlin::ElementBase* window = fWindow) {
      fWindow = nullptr;
      if (Wendlin::ElementBase* list = window->parentElement()) {
        list->removeChild(window);
      }
    }
    UIWorkspace::detach();
  }

protected:
  // The override is named explicitly and run here because, once this destructor has ended, the
  // base class can no longer reach it or fWindow.
  ~ProgramWorkspace() override { ProgramWorkspace::detach(); }

private:
  Wendlin::ElementBase* fWindow = nullptr; // the record holds it
};

} // namespace

const void* LendWorkspaceTable(void*) {
  // Built at the first call and kept until the program ends, so every call lends the same slots
  // and there is nothing to free when they come back.
  static const Table table;
  return table.slots;
}

void TakeBackWorkspaceTable(const void*, void*) {}

void InstallWorkspaceLibrary(Wendlin::OSWendlin& wendlin) {
  if (!wendlin.isStarted()) {
    return;
  }
  // The types are registered through the prototype of the Panel factory. If there is no factory or
  // no element behind it, this step is skipped and the workspace is still installed.
  if (NbCore::LiveObject* panels = NbCore::LiveObject::getFactory(String("Panel"))) {
    if (auto* prototype = static_cast<Wendlin::ElementBase*>(panels->getAs(Wendlin::kElementID))) {
      const String workspaceClass("Workspace");
      for (const char* type : {"tab", "document"}) {
        // The check lets the function run more than once without registering a type twice.
        if (!prototype->isTypeRegistered(String(type), workspaceClass)) {
          prototype->registerTypeIn(String(type), workspaceClass, nullptr);
        }
      }
    }
  }
  const String name("default");
  auto* workspace = new ProgramWorkspace(name);
  // The workspace becomes current only if it was accepted under its name. The release below gives
  // up the reference from its creation in either case, so don't use the pointer after it.
  if (wendlin.putWorkspace(workspace, name) == 0) {
    wendlin.setCurrentWorkspace(workspace);
  }
  workspace->release();
}

void CloseWorkspaceLibrary() {
  Library& lib = Lib();
  if (lib.window) {
    // The controls go before the window that holds them.
    plat::DisposeWindowControls(lib.window);
    plat::DisposeWindow(lib.window);
  }
  // Resets every reference to null and empties the items, so no view from the old window is found
  // any more. A later EnsureWindow starts afresh with a new window.
  lib = Library();
}

plat::WindowRef WorkspaceWindow() { return Lib().window; }

plat::ControlRef WorkspaceTitleStrip(plat::ControlRef view) {
  Item* item = Find(view);
  return item ? item->strip : nullptr;
}

} // namespace KelvraScripting

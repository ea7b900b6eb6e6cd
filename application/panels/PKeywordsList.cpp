//===- application/panels/PKeywordsList.cpp -------------------------------===//
#include "application/panels/PKeywordsList.h"

#include <algorithm>
#include <cmath>

#include "application/browser/BrowserWindow.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/content/Draw2DContext.h"
#include "application/shell/KelvraNodeMessage.h"
#include "application/panels/KeywordEdits.h"
#include "application/panels/NodeTests.h"
#include "application/panels/PKeywordsPane.h"
#include "application/shell/InterfaceTheme.h"
#include "application/shell/KeywordEditServices.h"
#include "application/shell/PPreferences.h"
#include "application/shell/ShellAlerts.h"
#include "application/shell/UILanguage.h"
#include "application/shell/UsageLogging.h"
#include "core/metadata/Metadata.h"
#include "core/nodes/Infoset.h"
#include "core/nodes/MessageData.h"
#include "core/cache/KelvraNode.h"
#include "core/services/KelvraController.h"
#include "framework/controls/CEditString.h"
#include "framework/docking/CDrop.h"
#include "framework/drawing/CIcon.h"
#include "framework/drawing/CRegion.h"
#include "framework/layout/CExpressView.h"
#include "framework/runtime/CKeyboard.h"
#include "framework/runtime/CTimer.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/views/CBuilders.h"
#include "framework/views/CCursor.h"
#include "platform/win/PlatWin.h"

namespace Tarvo {
// A drag class of its own lets DragTarget tell a keyword drag from other drags with a
// dynamic_cast. It carries no data: the dragged row travels in the list's fDragged.
PKeywordsDrag::PKeywordsDrag(CView* source) : CDrag(source, CFlags<unsigned long>(0)) {}
PKeywordsDrag::~PKeywordsDrag() = default;
} // namespace Tarvo

namespace KelvraUI {
namespace {

using Tarvo::CPointL;
using Tarvo::CRectL;
using Tarvo::CString;

constexpr unsigned long kKeywordThreadStack = 524288;
// Fill of the selected row while the find highlight is on. Rows that match but are not selected
// get kFindMatchColor instead.
constexpr uint32_t kFindSelectionColor = 0xff38d878;
constexpr uint32_t kFindMatchColor = 0xffffff00;

// Framework key numbers.
constexpr unsigned long kKeySpace = 1;
constexpr unsigned long kKeyReturn = 4;
constexpr unsigned long kKeyLeft = 140;
constexpr unsigned long kKeyRight = 141;
constexpr unsigned long kKeyUp = 142;
constexpr unsigned long kKeyDown = 143;
constexpr unsigned long kKeyForwardDelete = 131;

// Creates the list when the framework builds a pane under the name passed to the base class.
// GetPaneBuilder hands out the one static instance.
class KeywordsListBuilder : public Tarvo::CPaneBuilder<Tarvo::CPane> {
public:
  KeywordsListBuilder() : Tarvo::CPaneBuilder<Tarvo::CPane>("PKeywordsList") {}
  void SetGlobals(Tarvo::CExpressView&) override {}
  void Measure(Tarvo::CContext& context, Tarvo::CExpressView& view) override {
    Tarvo::CPaneBuilder<Tarvo::CPane>::Measure(context, view);
  }
  Tarvo::CPane* Build(Tarvo::CView& parent, Tarvo::CExpressView& view) override {
    return new PKeywordsList(parent, view);
  }
};

CString ListText(const char* key) {
  CString text(key);
  return text.ConvertZString();
}

// The name goes in after the text has been converted, so a keyword that happens to look like a
// text key is not looked up itself. It replaces parameter 0, written ^0 in the texts.
CString WithName(const char* key, const CString& name) {
  CString text = ListText(key);
  text.ReplaceHatParam(0, name);
  return text;
}

// data is the list pointer given when the timer was made. The list's destructor resets the timer,
// so no tick arrives with a pointer to a destroyed list.
void RecalculationTimerProc(Tarvo::CTimer&, const Tarvo::CSystemTime&, const Tarvo::CSystemTime&,
                            void* data) {
  static_cast<PKeywordsList*>(data)->RecalculationTick();
}

void AutoScrollTimerProc(Tarvo::CTimer&, const Tarvo::CSystemTime&, const Tarvo::CSystemTime&,
                         void* data) {
  static_cast<PKeywordsList*>(data)->AutoScrollTick();
}

// Returns the fallback in two cases: there is no preferences object, or GetBool reports failure.
// The second assignment throws away whatever a failed GetBool may have left in value.
bool GetBoolPreference(const char* key, bool fallback) {
  bool value = fallback;
  if (PPreferences* preferences = GetPreferences())
    if (!preferences->GetBool(CString(key), value))
      value = fallback;
  return value;
}

// Gives an empty string when there is no preferences object. The result of GetString is not
// checked, so callers cannot tell a missing preference from an empty one.
CString GetStringPreference(const char* key) {
  CString value;
  if (PPreferences* preferences = GetPreferences())
    preferences->GetString(CString(key), value);
  return value;
}

std::vector<CString> GetStringArrayPreference(const char* key) {
  std::vector<CString> value;
  if (PPreferences* preferences = GetPreferences())
    preferences->GetStringArray(CString(key), value);
  return value;
}

// Marks both the keywords and the preferences as needing to be written. Code that changes a stored
// property of a node, such as disclosed, or takes a node out of the tree has to call this, or the
// change may not be saved.
void MarkKeywordsChanged() {
  SetKeywordsNeedSaving(true);
  if (PPreferences* preferences = GetPreferences())
    preferences->MarkDirty();
}

void BroadcastNote(Tarvo::CObjID id) { BroadcastKeywordMessage(KeywordMessage(id)); }

/// A file whose keywords a tick may change: it takes XMP, no other
/// program edits it, and it is neither locked nor read-only (a locked
/// file is never written, so it is not counted as carrying the keyword).
bool CanTakeKeywords(const boost::shared_ptr<KelvraCore::KelvraNode>& node) {
  const CoreArgHandle none;
  return node && NodeCanSetXmp(node, none) == 1 && NodeIsExternalEditInProgress(node, none) == 0 &&
         NodeIsWriteProtected(node, none) == 0;
}

// Yields null for a null slot and for the root, which is not a KeywordItem. FindItem relies on the
// second case to recognise a top-level row by its null parent item.
KeywordItem* AsItem(Tarvo::CListSheetSlot* slot) { return dynamic_cast<KeywordItem*>(slot); }

/// The first child of node in tree order, building it.
KeywordItem* FirstChild(Tarvo::CListSheetNode* node) {
  node->UpdateChildren();
  return node->GetChildCount() > 0 ? AsItem(node->GetChildByIndex(0)) : nullptr;
}

// Follows the last child downward until a row has no children. It does not ask whether rows are
// open, so the result may be hidden inside a closed set. Null in gives null out.
KeywordItem* LastDescendant(KeywordItem* item) {
  while (item != nullptr) {
    item->UpdateChildren();
    if (item->GetChildCount() == 0)
      break;
    item = AsItem(item->GetChildByIndex(item->GetChildCount() - 1));
  }
  return item;
}

/// Draws a check mark or dash from its image, or with lines when the image
/// is missing.
void DrawMark(Draw2DContext& context, int32_t state, bool dark, long cx, long cy) {
  if (state == KeywordItem::kCheckNone)
    return;
  const char* name = state == KeywordItem::kCheckAll
                         ? (dark ? "PSlotCheckmarkBright.png" : "PSlotCheckmark.png")
                         : (dark ? "PSlotDashMarkBright.png" : "PSlotDashMark.png");
  // A failure while loading the image must not abort the painting of the row, so exceptions are
  // swallowed and control falls through to the line drawing, as it does for an empty icon.
  try {
    Tarvo::CIcon icon(Tarvo::kIconSetNormalType, name);
    if (!icon.IsEmpty()) {
      context.DrawIconCentered(icon, static_cast<int32_t>(cx), static_cast<int32_t>(cy), 1.0f);
      return;
    }
  } catch (...) {
    // Drawn with lines below.
  }
  context.SetStrokeGray(dark ? 0.9f : 0.1f, 1.0f);
  context.SetLineWidth(2.0f);
  // With cx 100 and cy 50 the check mark runs from (96,50) down to (99,53) and up to (104,46); the
  // dash runs from (97,50) to (103,50).
  if (state == KeywordItem::kCheckAll) {
    context.StrokeLine(CPointL(cx - 4, cy), CPointL(cx - 1, cy + 3));
    context.StrokeLine(CPointL(cx - 1, cy + 3), CPointL(cx + 4, cy - 4));
  } else {
    context.StrokeLine(CPointL(cx - 3, cy), CPointL(cx + 3, cy));
  }
  context.SetLineWidth(1.0f);
}

} // namespace

// Just the equality test lets empty strings through to the comparison. For the other types an
// empty find text or name is no match, so clearing the find text does not mark the whole tree. A
// type that is neither equals nor starts-with is treated as contains.
bool KeywordNameMatches(const CString& find, const CString& name, int32_t type) {
  const bool exact = GetUILanguageName() == CString("Japanese");
  if (type == kLookupEquals)
    return CollateCompare(find, name, exact) == 0;
  if (find.IsEmpty() || name.IsEmpty())
    return false;
  if (type == kLookupStartsWith)
    return CollateStartsWith(find, name, exact);
  return CollateContains(find, name, exact);
}

// Rows ---------------------------------------------------------------------------------------------

void PKeywordRoot::BuildChildren() {
  const KeywordNodeList& nodes = GetKeywordRoot()->Children();
  for (size_t i = 0; i < nodes.size(); ++i) {
    auto* row = new KeywordItem(this, nodes[i], static_cast<int32_t>(i));
    AppendChild(row, false, false);
    row->SetOpen(true);
  }
}

// The row shares the node with the keyword tree, so a row can be thrown away and built again
// without losing name, children or disclosure, which live in the node.
KeywordItem::KeywordItem(Tarvo::CListSheetNode* parent, const KeywordNodeRef& node,
                         int32_t index)
    : Tarvo::CListSheetNode(parent), siblingIndex(index), fNode(node) {}

KeywordItem::~KeywordItem() = default;

void KeywordItem::BuildChildren() {
  if (!fNode)
    return;
  const KeywordNodeList& nodes = fNode->Children();
  for (size_t i = 0; i < nodes.size(); ++i) {
    auto* row = new KeywordItem(this, nodes[i], static_cast<int32_t>(i));
    AppendChild(row, false, false);
    row->SetOpen(true);
  }
}

PKeywordsList* KeywordItem::GetKeywordsList() const {
  return dynamic_cast<PKeywordsList*>(GetSheet());
}

BrowserWindow* KeywordItem::GetBrowserWindow() const {
  PKeywordsList* list = GetKeywordsList();
  return list != nullptr ? list->GetBrowserWindow() : nullptr;
}

CString KeywordItem::GetName() const { return fNode ? fNode->name : CString(); }

// Collects names from this row up to the root, then joins them in reverse with a bar. For Paris
// under France under Places the names are gathered as Paris, France, Places and the result is
// Places|France|Paris. Under the Other Keywords set the same Paris gives just Paris, while the
// set's own row still returns its own name.
CString KeywordItem::GetPath() const {
  std::vector<std::string> names;
  for (const Tarvo::CListSheetSlot* slot = this; slot != nullptr && slot->AsRoot() == nullptr;
       slot = slot->GetParent())
    if (const auto* item = dynamic_cast<const KeywordItem*>(slot)) {
      // The Other Keywords set only gathers the keywords the tree lacks
      // for showing them: it is no part of the keyword a file carries.
      const Tarvo::CListSheetNode* parent = item->GetParent();
      if (item != this && (parent == nullptr || parent->AsRoot() != nullptr) &&
          IsOtherKeywordsName(item->GetName()))
        continue;
      names.push_back(item->GetName().UTF8String());
    }
  std::string path;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (it != names.rbegin())
      path += '|';
    path += *it;
  }
  return CString::FromUTF8(path);
}

// Steps through the tree with parents before their children. With both flags set, a tree of A
// holding A1 and A2, followed by B, is visited as A, A1, A2, B, then null. Closed sets are walked
// too, so loops over rows reach hidden ones. Without climb the search ends at the last sibling.
KeywordItem* KeywordItem::NextItem(bool descend, bool climb) {
  if (descend)
    if (KeywordItem* child = FirstChild(this))
      return child;
  Tarvo::CListSheetSlot* slot = this;
  while (slot != nullptr) {
    Tarvo::CListSheetNode* parent = slot->GetParent();
    if (parent == nullptr)
      return nullptr;
    const unsigned long index = parent->GetIndexOfChild(slot);
    if (index + 1 < parent->GetChildCount())
      return AsItem(parent->GetChildByIndex(index + 1));
    // The root is where climbing ends: its last child has no successor, and null tells the
    // caller's loop to finish.
    if (!climb || parent->AsRoot() != nullptr)
      return nullptr;
    slot = parent;
  }
  return nullptr;
}

// Mirror of NextItem. With both flags set it goes from B to A2, A1, A and null: a previous sibling
// is entered at its last descendant, and the first child leads to the parent itself, since a
// parent comes before its children.
KeywordItem* KeywordItem::PreviousItem(bool descend, bool climb) {
  Tarvo::CListSheetNode* parent = GetParent();
  if (parent == nullptr)
    return nullptr;
  const unsigned long index = parent->GetIndexOfChild(this);
  if (index > 0) {
    KeywordItem* previous = AsItem(parent->GetChildByIndex(index - 1));
    return descend ? LastDescendant(previous) : previous;
  }
  if (climb && parent->AsRoot() == nullptr)
    return AsItem(parent);
  return nullptr;
}

// The 81 is the space around the name: DrawSlot starts the label 41 past the indent and ends it 40
// before the right edge. A name 60 wide gives 141 beyond the indent, which leaves the label
// exactly 60. Change these numbers together. Without a port the text cannot be measured and is
// left out.
Tarvo::CPointL KeywordItem::CalculateSlotSize() {
  PKeywordsList* list = GetKeywordsList();
  long width = 81 + kKeywordIndent * GetDepth();
  if (list != nullptr && list->GetPort() != nullptr) {
    Draw2DContext context(*list->GetPort());
    width += context.GetStyledTextWidth(GetName(), GetPanelItemTextStyle(false));
  }
  return CPointL(static_cast<int32_t>(width), static_cast<int32_t>(kKeywordRowHeight));
}

bool KeywordItem::RolloverTest(long, long, long& part) {
  part = 0;
  return false;
}

void KeywordItem::DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion&, const CRectL& rect,
                           long depth) {
  auto* list = dynamic_cast<PKeywordsList*>(&sheet);
  Tarvo::CSystemPort* port = sheet.GetPort();
  if (list == nullptr || port == nullptr || SheetShownPart(sheet, rect).IsEmpty())
    return;
  // A row can be wider than the list: it paints only what the list shows,
  // and of that only what the port's clip leaves to the list's own
  // content. The name field open over a row is painted first and is out
  // of that clip: a repaint of the whole list keeps the field, its text
  // and its caret on top of the row.
  Tarvo::CRegion saved;
  port->GetClipRegion(saved);
  port->SetClipRegion(
      Tarvo::CRegion(saved, Tarvo::CRegion(SheetShownPart(sheet, rect)), Tarvo::CRegion::IntersectF));
  // The context that paints the row is made while the narrowed clip is in force. The port gets its
  // former clip back straight away, so later drawing on the port is not confined to this row.
  Draw2DContext context(*port);
  port->SetClipRegion(saved);
  const bool hasChildren = fNode && fNode->HasChildren();
  const bool editing = fNode && fNode->editing;
  const bool inactive = IsSheetInactive(&sheet);
  if (hasChildren)
    context.DrawBox(rect, GetPanelHeaderFill());
  else
    context.DrawBox(rect, (siblingIndex % 2) != 0 ? GetPanelAlternateFill()
                                                  : GetPanelBackgroundFill());
  // The highlight reaches 5 beyond the row on both sides. The branches below rank the states: a
  // drop target wins over a selected row, and that wins over a find match.
  const CRectL wide(rect.left - 5, rect.top, rect.right + 5, rect.bottom);
  if (dropTarget) {
    context.DrawBox(wide, GetRoundedHiliteFill(inactive));
  } else if (IsSelected()) {
    if (list->IsFindHighlight()) {
      FillStyle flat;
      flat.topColor = flat.bottomColor = kFindSelectionColor;
      context.DrawBox(wide, flat);
    } else {
      // The active selection colour is used just when the row is not being renamed and the sheet
      // is not inactive, so an open name field stands out from its row.
      context.DrawBox(wide, GetPanelSelectionFill(!editing && !inactive));
    }
  } else if (findMatch) {
    FillStyle flat;
    flat.topColor = flat.bottomColor = kFindMatchColor;
    context.DrawBox(wide, flat);
  }
  const long x0 = rect.left + kKeywordIndent * depth;
  const long cy = (rect.top + rect.bottom) / 2;
  const bool dark = IsUIDark();
  if (hasChildren) {
    const bool bright = dark || dropTarget;
    const char* plain = IsOpen() ? "DiscloseDownX.png" : "DiscloseRightX.png";
    const char* name = IsOpen() ? (bright ? "DiscloseDownXMacBright.png" : plain)
                                : (bright ? "DiscloseRightXMacBright.png" : plain);
    // If the bright variant is empty, the plain triangle is tried before giving up. An exception
    // skips the triangle but leaves the rest of the row to be drawn.
    try {
      Tarvo::CIcon triangle(Tarvo::kIconSetNormalType, name);
      if (triangle.IsEmpty())
        triangle = Tarvo::CIcon(Tarvo::kIconSetNormalType, plain);
      if (!triangle.IsEmpty())
        context.DrawIcon(triangle,
                         CRectL(static_cast<int32_t>(x0 + 5), static_cast<int32_t>(cy - 7),
                                static_cast<int32_t>(x0 + 18), static_cast<int32_t>(cy + 6)),
                         1.0f);
    } catch (...) {
      // A missing triangle image leaves the row without it.
    }
  }
  // The box covers x0+23 to x0+36, and ClickSlot tests x0+23 to x0+35. The triangle above covers
  // x0+5 to x0+18 and is tested from x0+5 to x0+17. Moving either drawing means moving its hit
  // range as well.
  const CRectL box(static_cast<int32_t>(x0 + 23), rect.top + 2, static_cast<int32_t>(x0 + 36),
                   rect.bottom - 2);
  context.SetStrokeGray(dark ? 0.8f : 0.2f, 1.0f);
  context.StrokeRect(box);
  DrawMark(context, checkState, dark, box.left + 6, cy);

  TextStyle style = GetPanelItemTextStyle((IsSelected() || dropTarget) && !editing);
  // Keywords that are not persistent, such as those ApplyKeywordValues adds because the files
  // carry them and the tree does not, are set in italics.
  if (fNode && !fNode->persistent)
    style.font.SetStyle(Tarvo::CFlags<unsigned long>(Tarvo::kStyle_Italic));
  // The find colours are fixed and ignore the light or dark theme, so the text over them is fixed
  // too: black on an unselected match, white on the selected result.
  if (findMatch && !IsSelected())
    style.color = 0xff000000;
  else if (list->IsFindHighlight() && IsSelected())
    style.color = 0xffffffff;
  if (!fNode)
    return;
  // The brackets exist in the drawing alone. GetName and GetPath return the bare name, so they
  // never reach a file or a comparison.
  const CString label = fNode->excluded ? CString::FromUTF8("[" + fNode->name.UTF8String() + "]")
                                        : fNode->name;
  // Taking the larger of the two right edges keeps the label's rectangle from turning inside out
  // when the row is narrower than the margins.
  context.DrawStyledText(label,
                         CRectL(static_cast<int32_t>(x0 + 41), rect.top + 1,
                                std::max<int32_t>(static_cast<int32_t>(x0 + 41), rect.right - 40),
                                rect.bottom - 1),
                         style);
  if (hasChildren) {
    TextStyle count = style;
    count.hAlign = 3;
    // Counts the direct children, not the keywords further down.
    context.DrawStyledText(CString::FromUTF8(std::to_string(fNode->Children().size())),
                           CRectL(rect.right - 35, rect.top + 1, rect.right - 5, rect.bottom - 1),
                           count);
  }
}

// x and y are measured from the row's own corner, which is why the indent is added here without
// the row's left edge. Clicks are ignored while values are being calculated, because the check
// states are not yet known.
void KeywordItem::ClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick& click, long x,
                            long y) {
  auto* list = dynamic_cast<PKeywordsList*>(&sheet);
  if (list == nullptr || list->IsCalculating())
    return;
  list->SetFindHighlight(false);
  // A click during a rename just closes the name field. It neither selects nor toggles the row
  // under the mouse; that takes a second click.
  if (list->IsEditing()) {
    list->EndEditing(list->fRenaming, false);
    return;
  }
  const long x0 = kKeywordIndent * GetDepth();
  const long height = GetSlotSize().y;
  const bool inHeight = y >= 0 && y <= height - 1;
  if (inHeight && fNode && fNode->HasChildren() && x >= x0 + 5 && x <= x0 + 17) {
    // Only the node's flag is changed here. The note makes the list run ApplyDisclosure, which
    // brings the rows into line with the nodes.
    fNode->disclosed = !IsOpen();
    MarkKeywordsChanged();
    BroadcastNote(KeywordNotes::UpdateDisclosure());
    LogUsageEvent("DisclosureRect", "KeywordItem::ClickSlot");
  } else if (inHeight && x >= x0 + 23 && x <= x0 + 35) {
    ToggleKeyword(click.Modifiers());
    LogUsageEvent("ModifyKeyword", "KeywordItem::ClickSlot");
  } else {
    list->SetFindHighlight(false);
    // The row has to be selected before StartDrag, which takes the current item as the thing being
    // dragged.
    list->SetSelectedSlot(this, true);
    list->StartDrag(click);
  }
  BroadcastNote(KeywordNotes::ListRedraw());
}

// A double click anywhere the framework reports it flips the disclosure through the same flag and
// note as the triangle. Returning false leaves single clicks, and rows without a node, to the
// caller.
bool KeywordItem::MultiClickSlot(Tarvo::CListSheet&, const Tarvo::CMouseClick&,
                                 unsigned long clicks, long, long) {
  if (clicks < 2 || !fNode)
    return false;
  fNode->disclosed = !IsOpen();
  MarkKeywordsChanged();
  BroadcastNote(KeywordNotes::UpdateDisclosure());
  return true;
}

// The check box -------------------------------------------------------------------------------------

void KeywordItem::ToggleKeyword() {
  Tarvo::CKeyboardMod modifiers;
  Tarvo::CKeyboard::Modifiers(modifiers, false);
  ToggleKeyword(modifiers);
}

// A fully checked row, or any row with Option held, loses the keyword; unchecked and partly
// checked rows gain it. On removal Shift takes the ancestors along. On adding, Shift reverses the
// KeywordAutoParent preference: with the preference on and Shift held, true differs from true is
// false, so the ancestors are left alone.
void KeywordItem::ToggleKeyword(const Tarvo::CKeyboardMod& modifiers) {
  BrowserWindow* window = GetBrowserWindow();
  // Any answer other than 1 ends the toggle before a file or check state has been touched.
  if (CheckMetadataWriteAbility(window) != 1)
    return;
  const bool autoParent = GetBoolPreference("KeywordAutoParent", false);
  const bool writeHierarchical = GetBoolPreference("KeywordWriteHierarchical", false);
  Tarvo::WaitCursor().Set();
  if (checkState == kCheckAll || modifiers.Option()) {
    if (modifiers.Shift())
      RemoveFromAncestors(true);
    RemoveFromSelection();
  } else {
    // When hierarchical writing is on, the ancestors are not applied one by one: AddKeyword
    // receives the full path along with that flag.
    if (!writeHierarchical && (autoParent != modifiers.Shift()))
      ApplyToAncestors(true, KeywordNodeVector());
    ApplyToSelection(KeywordNodeVector());
  }
  KeywordEdits(GetBrowserWindow()).ScheduleCommit(window);
}

// An empty vector means the files the list currently holds, not no files. A caller that works out
// its own set of files must make sure it is not empty, or the keyword goes to the whole selection.
void KeywordItem::ApplyToSelection(const KeywordNodeVector& nodes) {
  PKeywordsList* list = GetKeywordsList();
  BrowserWindow* window = GetBrowserWindow();
  if (list == nullptr || window == nullptr || window->GetNodeAdapter() == nullptr || !fNode)
    return;
  const KeywordNodeVector& targets = nodes.empty() ? list->GetNodes() : nodes;
  const int32_t total = static_cast<int32_t>(targets.size());
  const CString path = GetPath();
  const bool writeHierarchical = GetBoolPreference("KeywordWriteHierarchical", false);
  const bool readHierarchical = GetBoolPreference("KeywordReadHierarchical", true);
  const CString delimiter = GetStringPreference("KeywordOutputDelimiter");
  int32_t count = 0;
  for (const auto& node : targets) {
    if (!CanTakeKeywords(node))
      continue;
    KeywordEdits(GetBrowserWindow())
        .AddKeyword(node, fNode->name, path, writeHierarchical, delimiter, readHierarchical);
    ++count;
  }
  fileCount = count;
  // The state follows from the files that accepted the keyword against those aimed at. With 5
  // targets of which 1 is locked, count is 4 and the row shows a dash; with 5 accepted it shows a
  // check mark. Zero is tested first, so an empty selection is shown as unchecked.
  checkState = count == 0 ? kCheckNone : count < total ? kCheckSome : kCheckAll;
  list->RedrawSlot(*this, false);
}

// Works on the files the list holds, and returns early when the row counts no files. fileCount
// must therefore be right before the call; CommitRename sets it for this reason. The name and path
// are read from the node, so a rename has to come after the removal.
void KeywordItem::RemoveFromSelection() {
  PKeywordsList* list = GetKeywordsList();
  BrowserWindow* window = GetBrowserWindow();
  if (fileCount == 0 || list == nullptr || window == nullptr || !fNode)
    return;
  if (window->GetNodeAdapter() != nullptr) {
    const CString path = GetPath();
    const bool writeHierarchical = GetBoolPreference("KeywordWriteHierarchical", false);
    const bool readHierarchical = GetBoolPreference("KeywordReadHierarchical", true);
    const std::vector<CString> delimiters = GetStringArrayPreference("KeywordInputDelimiters");
    for (const auto& node : list->GetNodes())
      if (CanTakeKeywords(node))
        KeywordEdits(GetBrowserWindow())
            .RemoveKeyword(node, fNode->name, path, writeHierarchical, delimiters,
                           readHierarchical);
  }
  fileCount = 0;
  checkState = kCheckNone;
  list->RedrawSlot(*this, false);
}

// With all set, each ancestor that is not excluded gets the keyword. Without it, just the nearest
// ancestor that is not fully checked does, and the climb stops there. Excluded sets are passed
// over but do not end the climb.
void KeywordItem::ApplyToAncestors(bool all, const KeywordNodeVector& nodes) {
  for (Tarvo::CListSheetNode* parent = GetParent(); parent != nullptr && parent->AsRoot() == nullptr;
       parent = parent->GetParent()) {
    KeywordItem* item = AsItem(parent);
    if (item == nullptr || !item->fNode || item->fNode->excluded)
      continue;
    if (all) {
      item->ApplyToSelection(nodes);
    } else if (item->checkState != kCheckAll) {
      item->ApplyToSelection(nodes);
      return;
    }
  }
}

// Counterpart of ApplyToAncestors: with all unset it stops after the nearest ancestor that is
// checked or partly checked. Excluded sets are not passed over here; their zero fileCount, if they
// have one, makes the removal do nothing.
void KeywordItem::RemoveFromAncestors(bool all) {
  for (Tarvo::CListSheetNode* parent = GetParent(); parent != nullptr && parent->AsRoot() == nullptr;
       parent = parent->GetParent()) {
    KeywordItem* item = AsItem(parent);
    if (item == nullptr)
      continue;
    if (all) {
      item->RemoveFromSelection();
    } else if (item->checkState != kCheckNone) {
      item->RemoveFromSelection();
      return;
    }
  }
}

// The list -----------------------------------------------------------------------------------------

PKeywordsList::PKeywordsList(Tarvo::CView& parent, Tarvo::CExpressView& view)
    : Tarvo::CListSheet(parent, view), fLink(this) {}

// The thread was given a pointer to this list, so it is cancelled and waited for before anything
// it could report to goes away. The timers hold the same pointer and are reset here too. The node
// callbacks come off last, while fNodes still names the nodes they were put on.
PKeywordsList::~PKeywordsList() {
  PPreferences::RemoveListener(this);
  StopThread();
  fThread.reset();
  if (fListening)
    RemoveKeywordListener(this);
  fContextMenu.reset();
  fRecalcTimer.reset();
  fScrollTimer.reset();
  RemoveCallbacks();
}

Tarvo::CViewBuilderBase* PKeywordsList::GetPaneBuilder() {
  static KeywordsListBuilder builder;
  return &builder;
}

Tarvo::CListSheetRoot* PKeywordsList::MakeRoot() { return new PKeywordRoot(*this); }

// The base class has to set up the sheet before its root is used. fListening records that the
// keyword listener was added, so the destructor does not remove one for a list that was never
// initialized. The disclosure is applied last, over rows that all start open.
void PKeywordsList::InitializeView() {
  Tarvo::CListSheet::InitializeView();
  SetChildrenOpen(*GetRoot(), true, false);
  AddKeywordListener(this);
  fListening = true;
  PPreferences::AddListener(this);
  ApplyDisclosure();
}

BrowserWindow* PKeywordsList::GetBrowserWindow() const {
  return dynamic_cast<BrowserWindow*>(GetWindow());
}

// Climbs the parent views until one is the keywords pane. It gives null when the list sits in no
// such pane, and the callers test for that.
PKeywordsPane* PKeywordsList::GetKeywordsPane() const {
  for (Tarvo::CView* view = GetParent(); view != nullptr; view = view->GetParent())
    if (auto* pane = dynamic_cast<PKeywordsPane*>(view))
      return pane;
  return nullptr;
}

PKeywordsList* FindKeywordsList(const BrowserWindow& window) {
  return dynamic_cast<PKeywordsList*>(
      window.FindChildPane(Tarvo::CObjID("Kelvra/KeywordsPane/KeywordsList"), true));
}

bool PKeywordsList::PaneShowsValues() const {
  PKeywordsPane* pane = GetKeywordsPane();
  return pane != nullptr && pane->IsVisible();
}

// Start of the row's indent in the list's coordinates. ClickSlot needs no such offset because its
// x already starts at the row.
long PKeywordsList::RowX0(const Tarvo::CListSheetSlot& row, const CRectL& rect) const {
  return rect.left + kKeywordIndent * row.GetDepth();
}

// The list keeps plain pointers to rows that it does not own. When a row goes away they are
// cleared here, before the base class handles it, so a rebuild during a rename or drag leaves null
// pointers instead of dangling ones. A new row pointer member needs the same treatment.
void PKeywordsList::VoidSlot(Tarvo::CListSheetSlot* slot) {
  if (slot == fRenaming)
    fRenaming = nullptr;
  if (slot == fDragged)
    fDragged = nullptr;
  if (slot == fDropHighlight)
    fDropHighlight = nullptr;
  Tarvo::CListSheet::VoidSlot(slot);
}

void PKeywordsList::DrawSheetBackground(const Tarvo::CRegion& region) {
  Draw2DContext context(*this);
  CRectL bounds;
  region.GetBounds(bounds);
  context.DrawBox(bounds, GetPanelBackgroundFill());
}

void PKeywordsList::SelectionChanged(bool) {
  if (PKeywordsPane* pane = GetKeywordsPane())
    pane->UpdateButtons();
}

// Values -------------------------------------------------------------------------------------------

void PKeywordsList::StopThread() {
  if (fThread)
    fThread->CancelAndWait();
}

// Has to run before fNodes is cleared or refilled, since the vector is the one record of which
// nodes carry this list's callback.
void PKeywordsList::RemoveCallbacks() {
  for (const auto& node : fNodes)
    if (node)
      node->RemoveInfosetCallback(fLink.Handle());
}

// Each call starts the quarter second again, so a burst of changes leads to one calculation. Calls
// at 0, 0.1 and 0.2 seconds give a first tick at about 0.45.
void PKeywordsList::ScheduleRecalculation() {
  if (!fRecalcTimer)
    fRecalcTimer = std::make_unique<Tarvo::CTimer>(Tarvo::CSystemTime(0.25),
                                                   &RecalculationTimerProc, this, GetWindow());
  fRecalcTimer->ResetTime();
  if (!fRecalcTimer->IsTicking())
    fRecalcTimer->StartTicking();
}

// Puts the calculation off while jobs or keyword edits are pending, since the files' keywords may
// still be changing. The timer is left ticking in that case and asks again after another period.
// With no controller the kind is 8, which is not 1, so the kind test does not hold anything back.
void PKeywordsList::RecalculationTick() {
  KelvraCore::KelvraController* controller = KelvraCore::GetKelvraController();
  const int32_t kind = controller != nullptr ? controller->GetCurrentJobKind() : 8;
  if (KelvraCore::GetPendingJobCount(0) > 0 || kind == 1 ||
      KeywordEdits(GetBrowserWindow()).HasPendingEdits()) {
    fRecalcTimer->ResetTime();
    return;
  }
  // Stopping first makes the timer fire once per request. Without it the calculation would start
  // over on each period.
  fRecalcTimer->StopTicking();
  Recalculate();
}

// Rebuilds the set of watched files from the browser's selection and starts a thread to count
// their keywords. The results come back as a ListRetrievedMetadata message handled in
// HandleKeywordMessage. Nothing happens while a name field is open, since applying values could
// rebuild the rows under it.
void PKeywordsList::Recalculate() {
  PKeywordsPane* pane = GetKeywordsPane();
  if (fEditOpen || pane == nullptr || !pane->IsEnabled())
    return;
  StopThread();
  fThread.reset();
  // The new run number makes results of an earlier thread that are still on their way fail the
  // comparison in HandleKeywordMessage. The old callbacks must come off before the vector is
  // cleared.
  ++fRun;
  RemoveCallbacks();
  fNodes.clear();
  BrowserWindow* window = GetBrowserWindow();
  BrowserNodeAdapter* adapter = window != nullptr ? window->GetNodeAdapter() : nullptr;
  if (adapter != nullptr && adapter->GetSelectionCount() > 0)
    for (const auto& node : adapter->GetSelection(false)) {
      if (!node || NodeCanGetXmp(node, CoreArgHandle()) == 0)
        continue;
      // The callback brings metadata changes of this file to NodeNotice, which schedules another
      // calculation. Files that cannot supply XMP are neither watched nor counted.
      node->AddInfosetCallback(fLink.Handle());
      fNodes.push_back(node);
    }
  if (!fNodes.empty() && pane->IsVisible()) {
    pane->StartBusy();
    fThread = std::make_unique<CalculateKeywordValuesThread>(fNodes, this, fRun);
    fThread->Start(kKeywordThreadStack);
    return;
  }
  // Reached when nothing usable is selected or the pane is hidden. Applying empty values clears
  // the counts and check marks instead of leaving those of the previous selection.
  KeywordValues none;
  none.nodeCount = 0;
  ApplyKeywordValues(none);
}

void PKeywordsList::ApplyKeywordValues(const KeywordValues& given) {
  // A copy is needed because the used flags are set below while the caller's values are const.
  KeywordValues values = given;
  if (!HasRoot())
    return;
  for (KeywordItem* row = FirstItem(); row != nullptr; row = row->NextItem(true, true)) {
    if (row->HasChildren() && row->GetNode())
      SetNodeOpen(*row, row->GetNode()->disclosed, false);
    if (values.counts.empty()) {
      row->fileCount = 0;
      row->checkState = KeywordItem::kCheckNone;
      continue;
    }
    // Counts may be keyed by a full path with bars at both ends or by a bare name. For Paris under
    // Places the key |Places|Paris| is tried first, and Paris only if that is not found.
    const CString path = CString::FromUTF8("|" + row->GetPath().UTF8String() + "|");
    long at = FindKeywordCount(values.counts, path);
    const bool byPath = at >= 0;
    if (!byPath)
      at = FindKeywordCount(values.counts, row->GetName());
    if (at < 0) {
      row->checkState = KeywordItem::kCheckNone;
      continue;
    }
    KeywordCount& entry = values.counts[static_cast<size_t>(at)];
    entry.used = 1;
    row->fileCount = entry.count;
    // With 5 files counted, a keyword found in 3 gives a dash and one found in 5 a check mark.
    row->checkState =
        entry.count < values.nodeCount ? KeywordItem::kCheckSome : KeywordItem::kCheckAll;
    // A keyword matched by its path may also be present under its bare name. Marking that entry as
    // used keeps the loop below from adding it a second time under Other Keywords.
    if (byPath) {
      const long bare = FindKeywordCount(values.counts, row->GetName());
      if (bare >= 0)
        values.counts[static_cast<size_t>(bare)].used = 1;
    }
  }
  // Entries that no row claimed are keywords the files carry and the tree lacks. They are added as
  // not persistent, with a null parent, which AddKeyword reads as the Other Keywords set.
  bool added = false;
  for (const KeywordCount& entry : values.counts)
    if (!entry.used) {
      AddKeyword(entry.key, KeywordNodeRef(), false, false, false, entry.count);
      added = true;
    }
  if (added) {
    if (KeywordItem* other = FindItem(OtherKeywordsName(), CString()))
      if (other->GetNode())
        other->GetNode()->SortChildren();
    // The rebuild leads to another calculation, and in that pass the rows just added claim their
    // entries, so nothing is left to add. This pass returns without setting the assigned keywords;
    // the later one does that.
    BroadcastNote(KeywordNotes::ListRebuild());
    return;
  }
  if (PKeywordsPane* pane = GetKeywordsPane())
    pane->SetAssignedKeywords(values.summary);
  RedrawView(false);
}

// Returns the new row for a persistent keyword alone; null therefore does not mean failure. A name
// that starts with a bar is first offered to AddKeywordPath as a whole path. With no parent given,
// the keyword goes under Other Keywords.
KeywordItem* PKeywordsList::AddKeyword(const CString& name, const KeywordNodeRef& parentNode,
                                       bool persistent, bool disclosed, bool excluded,
                                       int32_t count) {
  const std::string text = name.UTF8String();
  if (!text.empty() && text.front() == '|' &&
      AddKeywordPath(this, name, persistent, true, excluded))
    return nullptr;
  KeywordNodeRef root = GetKeywordRoot();
  Tarvo::CListSheetNode* parentRow = nullptr;
  if (parentNode && parentNode == root)
    parentRow = GetRoot();
  else if (parentNode)
    parentRow = FindItemForNode(parentNode);
  else {
    parentRow = FindItem(OtherKeywordsName(), CString());
    if (parentRow == nullptr) {
      // Creates the set on first need. The root is passed as parent, so this nested call takes the
      // first branch and cannot come back here.
      AddKeyword(OtherKeywordsName(), root, true, true, true, 0);
      parentRow = FindItem(OtherKeywordsName(), CString());
    }
  }
  if (parentRow == nullptr)
    return nullptr;
  KeywordNodeRef parent = parentNode;
  if (!parent) {
    auto* item = AsItem(parentRow);
    parent = item != nullptr ? item->GetNode() : root;
  }
  if (!parent)
    return nullptr;
  // The parent is opened so the new keyword can be seen, and made persistent, so a set found only
  // in files becomes a lasting part of the tree once something is added to it.
  parent->disclosed = true;
  parent->persistent = true;
  KeywordNodeRef node = CreateKeywordNode(name, persistent, parent, disclosed, excluded);
  parent->AddChild(node);
  parentRow->UpdateChildren();
  auto* row = new KeywordItem(parentRow, node, 0);
  row->SetOpen(true);
  // A keyword to be kept goes to the top of its set and is revealed. NewKeyword depends on this:
  // right afterwards it takes the current item to be the new row and opens the name field on it.
  // Other keywords are appended quietly.
  if (persistent) {
    parentRow->InsertChild(row, 0, true, false);
    RevealSlot(*row, true, true, true, true);
    return row;
  }
  row->fileCount = count;
  parentRow->AppendChild(row, true, false);
  return nullptr;
}

// A hidden pane ignores these messages. A rebuild acts at once, whereas a refresh goes through the
// timer so that several can merge into one.
void PKeywordsList::HandleKeywordMessage(const KeywordMessage& message) {
  if (!PaneShowsValues())
    return;
  const Tarvo::CObjID id = message.ID();
  if (id == KeywordNotes::ListRebuild()) {
    Rebuild();
  } else if (id == KeywordNotes::ListRefresh()) {
    ScheduleRecalculation();
  } else if (id == KeywordNotes::UpdateDisclosure()) {
    ApplyDisclosure();
  } else if (id == KeywordNotes::ListRedraw()) {
    RedrawView(false);
  } else if (id == KeywordNotes::ListRetrievedMetadata() && !fEditOpen &&
             message.Run() == fRun && fThread) {
    // Values get here only with no name field open, a thread present and a matching run number, so
    // a result for an earlier selection can neither overwrite the rows nor end the busy state of
    // the current run.
    ApplyKeywordValues(message.Values());
    if (PKeywordsPane* pane = GetKeywordsPane())
      pane->StopBusy();
    RedrawView(false);
  }
}

// Filters the notices of the watched files down to the two metadata kinds. An update schedules a
// recalculation; an infoset that became bad is requested again at low priority.
void PKeywordsList::NodeNotice(const Tarvo::CMessage& message) {
  const auto* notice = dynamic_cast<const KelvraNodeMessage*>(&message);
  if (notice == nullptr || notice->Kind() != 1)
    return;
  auto data = boost::dynamic_pointer_cast<KelvraCore::CacheMessageData>(notice->Notice());
  if (!data)
    return;
  const int32_t kind = data->GetInfosetKind();
  if (kind != KelvraCore::kMetadataInfoset && kind != KelvraCore::kQuickMetadataInfoset)
    return;
  if (data->GetChangeKind() == KelvraCore::kChangeUpdated)
    ScheduleRecalculation();
  else if (data->GetChangeKind() == KelvraCore::kChangeBecameBad && data->GetSourceNode())
    data->GetSourceNode()->RequestInfoset(static_cast<KelvraCore::InfosetKind>(kind), KelvraCore::kPriorityLow, KelvraCore::kLevelUnlimited);
}

// True means the message was dealt with here. A preference message other than the background
// colour change is reported as not handled.
bool PKeywordsList::HandleOther(const Tarvo::CMessage& message) {
  if (dynamic_cast<const PrefMessage*>(&message) != nullptr) {
    if (message.ID() == PrefIDs::BackColorChanged()) {
      if (PKeywordsPane* pane = GetKeywordsPane())
        pane->UpdateLabelColor();
      return true;
    }
    return false;
  }
  if (const auto* keyword = dynamic_cast<const KeywordMessage*>(&message)) {
    HandleKeywordMessage(*keyword);
    return true;
  }
  if (dynamic_cast<const KelvraNodeMessage*>(&message) != nullptr) {
    NodeNotice(message);
    return true;
  }
  return false;
}

// Rows ---------------------------------------------------------------------------------------------

KeywordItem* PKeywordsList::FirstItem() {
  return HasRoot() || GetRoot() != nullptr ? FirstChild(GetRoot()) : nullptr;
}

KeywordItem* PKeywordsList::LastItem() {
  Tarvo::CListSheetRoot* root = GetRoot();
  root->UpdateChildren();
  if (root->GetChildCount() == 0)
    return nullptr;
  return LastDescendant(AsItem(root->GetChildByIndex(root->GetChildCount() - 1)));
}

// Throws away the rows and makes them again from the nodes. It is refused while a name field is
// open, since the row being edited would vanish; EndEditing clears fEditOpen before it asks for a
// rebuild.
void PKeywordsList::Rebuild() {
  PKeywordsPane* pane = GetKeywordsPane();
  if (fEditOpen || pane == nullptr || !pane->IsEnabled())
    return;
  // The node is remembered, not the row, because refreshing the children may replace the row
  // objects. Afterwards SelectNode looks up whichever row now shows that node.
  const KeywordNodeRef current = GetCurrentKeywordNode();
  ClearCounts();
  RefreshNodeChildren(*GetRoot(), false);
  SetChildrenOpen(*GetRoot(), true, false);
  ApplyDisclosure();
  if (current)
    SelectNode(current);
  if (pane->IsVisible()) {
    pane->RestartFindTimer();
    pane->SetAssignedKeywords(CString());
  }
  // Fresh rows have no counts or check marks, so they are calculated again if files are being
  // watched.
  if (!fNodes.empty())
    Recalculate();
}

// The nodes' disclosed flags are the master and the rows follow. Code that opens or closes a set
// changes the flag and then has this run, directly or through the UpdateDisclosure note.
void PKeywordsList::ApplyDisclosure() {
  if (!HasRoot() && GetRoot() == nullptr)
    return;
  for (KeywordItem* row = FirstItem(); row != nullptr; row = row->NextItem(true, true)) {
    if (!row->GetNode() || !row->GetNode()->HasChildren())
      continue;
    if (row->IsOpen() != row->GetNode()->disclosed)
      SetNodeOpen(*row, row->GetNode()->disclosed, false);
    MarkKeywordsChanged();
  }
  UpdateSheet(false);
  RedrawView(false);
}

// Resets the counts and leaves the check states. Until new values arrive, RemoveFromSelection does
// nothing for these rows, because it returns on a zero count.
void PKeywordsList::ClearCounts() {
  for (KeywordItem* row = FirstItem(); row != nullptr; row = row->NextItem(true, true))
    row->fileCount = 0;
}

KeywordItem* PKeywordsList::GetCurrentItem() const { return AsItem(SelectedSlot()); }

KeywordNodeRef PKeywordsList::GetCurrentKeywordNode() const {
  KeywordItem* item = GetCurrentItem();
  return item != nullptr ? item->GetNode() : KeywordNodeRef();
}

// An empty parentName asks for a top-level row; it does not mean any parent. When several rows
// qualify, the first in tree order is returned.
KeywordItem* PKeywordsList::FindItem(const CString& name, const CString& parentName) {
  for (KeywordItem* row = FirstItem(); row != nullptr; row = row->NextItem(true, true)) {
    if (CollateCompare(row->GetName(), name, true) != 0)
      continue;
    KeywordItem* parent = AsItem(row->GetParent());
    if (parentName.IsEmpty() ? parent == nullptr
                             : parent != nullptr &&
                                   CollateCompare(parent->GetName(), parentName, true) == 0)
      return row;
  }
  return nullptr;
}

// Compares node identity instead of names, so it finds the right row after a rename and when the
// same name occurs in several sets.
KeywordItem* PKeywordsList::FindItemForNode(const KeywordNodeRef& node) {
  if (!node)
    return nullptr;
  for (KeywordItem* row = FirstItem(); row != nullptr; row = row->NextItem(true, true))
    if (row->GetNode() == node)
      return row;
  return nullptr;
}

// Leaves the selection as it is when no row shows the node. The find highlight goes off even then.
void PKeywordsList::SelectNode(const KeywordNodeRef& node) {
  SetFindHighlight(false);
  if (KeywordItem* row = FindItemForNode(node))
    SetSelectedSlot(row, false);
}

// One menu object is kept and filled anew for each request, and it stays the property of the list.
// A null node stands for a click where there is no keyword.
Tarvo::CMenu* PKeywordsList::GetContextMenu(const KeywordNodeRef& node) {
  if (!fContextMenu)
    fContextMenu = std::make_unique<PKeywordContextMenu>();
  fContextMenu->Populate(node);
  return fContextMenu.get();
}

Tarvo::CMenu* PKeywordsList::GetNothingContextMenu() { return GetContextMenu(KeywordNodeRef()); }

Tarvo::CMenu* PKeywordsList::GetSheetSlotContextMenu(Tarvo::CListSheetSlot& slot,
                                                     bool* selectFirst) {
  if (selectFirst != nullptr)
    *selectFirst = true;
  KeywordItem* item = AsItem(&slot);
  return GetContextMenu(item != nullptr ? item->GetNode() : KeywordNodeRef());
}

// Keyboard -----------------------------------------------------------------------------------------

bool PKeywordsList::HandleKeyboard(const Tarvo::CKeyboardMessage& message) {
  if (IsVisible() && IsActive() && IsEnabled()) {
    if (message.MatchesKey(kKeyForwardDelete)) {
      SetFindHighlight(false);
      DeleteCurrentKeyword(true);
      return true;
    }
    // While a name field is open, Space and Return are passed on so they can be typed or end the
    // edit. Otherwise they are consumed even when no row is selected.
    if (!fEditOpen && (message.MatchesKey(kKeySpace) || message.MatchesKey(kKeyReturn))) {
      if (KeywordItem* row = GetCurrentItem())
        row->ToggleKeyword(message.Modifiers());
      return true;
    }
    // The name field is told to ignore Escape, so cancelling a rename is done here.
    if (message.IsCancel() && fEditOpen) {
      CancelRename();
      return true;
    }
  }
  return Tarvo::CListSheet::HandleKeyboard(message);
}

bool PKeywordsList::HandleKeyNavigation(const Tarvo::CKeyboardMessage& message) {
  const bool down = message.MatchesKey(kKeyDown), up = message.MatchesKey(kKeyUp);
  const bool right = message.MatchesKey(kKeyRight), left = message.MatchesKey(kKeyLeft);
  if (!down && !up && !right && !left)
    return false;
  SetFindHighlight(false);
  if (down)
    NavigateDown();
  else if (up)
    NavigateUp();
  else if (KeywordItem* row = GetCurrentItem()) {
    const KeywordNodeRef& node = row->GetNode();
    // right is true for the right arrow and false for the left, so it doubles as the wanted state.
    // Left on an open set compares true with false and closes it; left on a closed one changes
    // nothing. The key is consumed in both cases.
    if (node && node->HasChildren() && node->disclosed != right) {
      node->disclosed = right;
      MarkKeywordsChanged();
      BroadcastNote(KeywordNotes::UpdateDisclosure());
    }
  }
  return true;
}

// Editing ------------------------------------------------------------------------------------------

void PKeywordsList::NewKeyword(const KeywordNodeRef& parent, const CString& name, bool newKeyword,
                               bool openEditor) {
  if (fEditOpen)
    EndEditing(fRenaming, false);
  AddKeyword(name, parent ? parent : GetKeywordRoot(), true, false, false, 0);
  if (!openEditor)
    return;
  // Counts the stages of one edit: 0 while typing, 1 once ValidateRename has accepted the name and
  // closed the field, 2 once HandleValue has committed it. Starting at 0 is what allows the new
  // edit to be committed.
  fEditValueCount = 0;
  fCancelled = false;
  fNewKeyword = newKeyword;
  BeginRename(GetCurrentItem());
}

void PKeywordsList::StartRenameCommand() {
  fEditValueCount = 0;
  fCancelled = false;
  fNewKeyword = false;
  BeginRename(GetCurrentItem());
}

// Marks the node as being edited, scrolls the name into view and opens the field over it. If the
// row has no rectangle in the list, it returns before a field is opened.
void PKeywordsList::BeginRename(KeywordItem* row) {
  if (row == nullptr)
    return;
  fRenaming = row;
  if (row->GetNode()) {
    row->GetNode()->editing = true;
    RedrawSlot(*row, false);
  }
  CRectL rect;
  if (!row->GetSlotRect(*this, rect))
    return;
  const long x0 = RowX0(*row, rect);
  // As little as needed: while the name's start shows, only up or down.
  // A row wider than the list would otherwise have its name's start put
  // at the left edge, and every row's box out of sight beyond it.
  CRectL expose(static_cast<int32_t>(x0 + 39), rect.top, rect.right - 3, rect.bottom);
  const CRectL shown = View();
  // If the list shows 0 to 200 and the name starts at 120, the rectangle is set to 0 to 200
  // across. It is then already exposed sideways, and scrolling can only be vertical.
  if (expose.left >= shown.left && expose.left < shown.right) {
    expose.left = shown.left;
    expose.right = shown.right;
  }
  ScrollMinToExpose(expose, true, true, false);
  row->GetSlotRect(*this, rect);
  const CRectL edit(static_cast<int32_t>(x0 + 41), rect.top + 2, rect.right - 5, rect.bottom - 2);
  // From here on Rebuild, Recalculate and incoming values are held off, so the row under the field
  // stays put.
  fEditOpen = true;
  OpenEditField(edit, GetPanelSmallTextStyle().font, row->GetName(), Tarvo::ETextAlign(0), true);
}

Tarvo::CEditString* PKeywordsList::MakeEditField(const CRectL& rect, const Tarvo::CFont& font,
                                                 Tarvo::ETextAlign align) {
  Tarvo::CEditString* field = Tarvo::CListSheet::MakeEditField(rect, font, align);
  if (field != nullptr) {
    // The list is passed as the callback's data, which ValidateRename casts back, being static.
    field->SetValidateCallback(&PKeywordsList::ValidateRename, this);
    field->SetIgnoreEscape(true);
  }
  return field;
}

// The flag is cleared before the note goes out, as Rebuild refuses to work while it is set.
// fRenaming is kept on purpose: HandleValue and CommitRename still need it after the field has
// closed.
void PKeywordsList::EndEditing(KeywordItem*, bool cancelled) {
  fEditOpen = false;
  CloseEditField();
  BroadcastNote(cancelled ? KeywordNotes::ListRebuild() : KeywordNotes::ListRedraw());
}

void PKeywordsList::CancelRename() {
  // Set before the field is closed, so a validation triggered by closing returns false and no
  // typed name is committed.
  fCancelled = true;
  fNewKeyword = false;
  // The node is held by reference because the rebuild requested by EndEditing may destroy the row
  // and clear fRenaming.
  KeywordNodeRef node = fRenaming != nullptr ? fRenaming->GetNode() : KeywordNodeRef();
  if (node)
    node->editing = false;
  EndEditing(fRenaming, true);
  if (!node)
    return;
  SelectNode(node);
  // An empty name belongs to a keyword that was just created and never named. It is removed again
  // without a question.
  if (node->name.IsEmpty())
    DeleteCurrentKeyword(false);
}

// Returns 0 when no child of parentRow has the name, 2 when the one found is the row being renamed
// and keeps its name, and 1 for a real clash. For a move, a match is always 1. A null parent gives
// 0.
int PKeywordsList::CheckNameConflict(const CString& name, Tarvo::CListSheetNode* parentRow,
                                     bool moving) {
  if (parentRow == nullptr)
    return 0;
  parentRow->UpdateChildren();
  for (unsigned long i = 0; i < parentRow->GetChildCount(); ++i) {
    KeywordItem* child = AsItem(parentRow->GetChildByIndex(i));
    if (child == nullptr || CollateCompare(child->GetName(), name, true) != 0)
      continue;
    KeywordItem* current = fRenaming != nullptr ? fRenaming : GetCurrentItem();
    if (current == nullptr)
      return 1;
    return !moving && CollateCompare(current->GetName(), name, true) == 0 && current == child
               ? 2
               : 1;
  }
  return 0;
}

// Decides what becomes of the typed name. A name taken by a sibling brings an alert, and a blank
// one deletes the keyword without asking; both return false. A cancelled edit is also refused. A
// good name closes the field and leaves the renaming itself to HandleValue.
bool PKeywordsList::ValidateRename(Tarvo::CEditString& field, void* data, bool) {
  auto* list = static_cast<PKeywordsList*>(data);
  if (list == nullptr || list->fRenaming == nullptr || list->fCancelled)
    return !list || !list->fCancelled;
  KeywordItem* row = list->fRenaming;
  const CString typed = field.GetString();
  const int conflict = list->CheckNameConflict(typed, row->GetParent(), false);
  const bool valid = !IsBlankKeyword(typed);
  if (conflict == 1 && valid) {
    ShowAlert(list->GetBrowserWindow(),
              ListText("$$$/Kelvra/Keywords/InvalidName=There is already an item with that name."),
              CString());
    KeywordNodeRef node = row->GetNode();
    // A node with an empty name is a new keyword without an earlier name to fall back on, so its
    // row is deleted. An existing keyword keeps the name it had.
    if (node && node->name.IsEmpty()) {
      list->fEditOpen = false;
      list->CloseEditField();
      list->SelectNode(node);
      list->DeleteCurrentKeyword(false);
    } else if (node) {
      node->editing = false;
      list->RedrawSlot(*row, false);
    }
    return false;
  }
  if (!valid) {
    KeywordNodeRef node = row->GetNode();
    list->fEditOpen = false;
    list->CloseEditField();
    if (node) {
      node->editing = false;
      list->SelectNode(node);
    }
    list->DeleteCurrentKeyword(false);
    return false;
  }
  // Closing the field can lead to a further validation. The counter makes sure EndEditing runs
  // once, and the value 1 is what HandleValue waits for.
  if (list->fEditValueCount == 0) {
    list->fEditValueCount = 1;
    list->EndEditing(row, false);
  }
  return true;
}

bool PKeywordsList::HandleValue(const Tarvo::CValueMessage& message) {
  if (message.ID() == Tarvo::kID_SheetEditField.ID()) {
    // Commits exactly once per edit: the stage moves to 2 below, and later Entered messages are
    // merely counted.
    if (message.Kind() == Tarvo::kValue_Entered && fEditValueCount == 1 && !fCancelled) {
      Tarvo::CEditString* field = EditFieldObject();
      const CString typed = field != nullptr ? field->GetString() : CString();
      // Taken before CommitRename, which clears fRenaming. With the node in hand the keyword can
      // be selected again in whatever row shows it after the rebuild.
      KeywordNodeRef node = fRenaming != nullptr ? fRenaming->GetNode() : KeywordNodeRef();
      if (fRenaming != nullptr)
        SetSelectedSlot(fRenaming, false);
      CommitRename(typed);
      fNewKeyword = false;
      fEditValueCount = 2;
      SelectNode(node);
      return true;
    }
    if (message.Kind() == Tarvo::kValue_Entered) {
      ++fEditValueCount;
      return true;
    }
  }
  return Tarvo::CListSheet::HandleValue(message);
}

// Renames the keyword in the tree and in the selected files that carry it. The order matters: find
// the carriers under the old name, take the old name out of the files, rename the node, then write
// the new name to those carriers. Files without the old name do not get the new one.
void PKeywordsList::CommitRename(const CString& typed) {
  KeywordItem* row = fRenaming != nullptr ? fRenaming : GetCurrentItem();
  if (row == nullptr || !row->GetNode() || typed.IsEmpty())
    return;
  KeywordNodeRef node = row->GetNode();
  node->editing = false;
  const CString oldName = node->name;
  KeywordNodeVector carriers;
  for (const auto& file : fNodes) {
    if (!file)
      continue;
    boost::shared_ptr<KelvraCore::Metadata> metadata;
    if (!file->GetMetadata(&metadata, true, KelvraCore::CallbackRef(), KelvraCore::kPriorityNormal,
                           KelvraCore::kLevelUnlimited) ||
        !metadata)
      continue;
    try {
      for (const CString& keyword : metadata->GetSortedKeywords())
        if (keyword.CompareASCII(oldName, false) == 0) {
          carriers.push_back(file);
          break;
        }
    } catch (...) {
      // Keywords that cannot be read are not renamed in that file.
    }
  }
  // A keyword just created has no old name in any file. The test for carriers is also needed by
  // ApplyToSelection below, which would read an empty vector as the whole selection.
  const bool touchFiles = !carriers.empty() && !fNewKeyword;
  if (touchFiles) {
    // RemoveFromSelection acts only on a row that counts files.
    if (row->fileCount == 0)
      row->fileCount = static_cast<int32_t>(carriers.size());
    // Must precede RenameKeywordNode, since the removal takes the name and path from the node as
    // it is now.
    row->RemoveFromSelection();
  }
  RenameKeywordNode(this, node, typed);
  fRenaming = nullptr;
  if (!touchFiles) {
    BroadcastNote(KeywordNotes::ListRebuild());
    return;
  }
  // The row still shows the node, now under its new name.
  if (KeywordItem* renamed = FindItemForNode(node))
    renamed->ApplyToSelection(carriers);
  KeywordEdits(GetBrowserWindow()).ScheduleCommit(GetBrowserWindow());
  BroadcastNote(KeywordNotes::ListRefresh());
}

// Takes the keyword out of the tree; no file is edited. The confirm flag is off when an unnamed or
// blank keyword is cleaned up after an edit.
void PKeywordsList::DeleteCurrentKeyword(bool confirm) {
  KeywordItem* row = GetCurrentItem();
  if (row == nullptr)
    return;
  if (fEditOpen)
    EndEditing(fRenaming, false);
  // Ending the edit sends a note that may change the rows, so the current row is fetched again.
  row = GetCurrentItem();
  if (row == nullptr || !row->GetNode())
    return;
  KeywordNodeRef node = row->GetNode();
  if (confirm) {
    AlertRequest request;
    request.owner = GetBrowserWindow();
    request.message = WithName(
        node->HasChildren()
            ? "$$$/Kelvra/Keywords/KeywordList/DeleteKeywordSetSlot=Are you sure you want to "
              "remove the keyword set ^U^0^U from the Kelvra Keywords list?"
            : "$$$/Kelvra/Keywords/KeywordList/DeleteKeywordSlot=Are you sure you want to remove "
              "the keyword ^U^0^U from the Kelvra Keywords list?",
        node->name);
    request.style = 2;
    request.key = "DNSAKeywordDeleteSlot";
    if (!ShowDontShowAgainAlert(request))
      return;
    // Rows may have been rebuilt while the alert was open. The node is still held, so its row is
    // looked up afresh.
    row = FindItemForNode(node);
    if (row == nullptr)
      return;
  }
  // Picks the row to select afterwards while the deleted one is still in place: first the
  // neighbour above, then the one below, and last a wider search upward with both flags on. Its
  // node is kept, since the rebuild may replace the rows.
  KeywordItem* next = AsItem(row->GetNeighborAbove(false, false));
  if (next == nullptr)
    next = AsItem(row->GetNeighborBelow(false, false));
  if (next == nullptr)
    next = AsItem(row->GetNeighborAbove(true, true));
  KeywordNodeRef select = next != nullptr ? next->GetNode() : KeywordNodeRef();
  SetFindHighlight(false);
  SelectNone(false);
  if (node->parent)
    node->parent->RemoveChild(node);
  MarkKeywordsChanged();
  BroadcastNote(KeywordNotes::ListRebuild());
  if (select)
    SelectNode(select);
}

// Dragging -----------------------------------------------------------------------------------------

KeywordItem* PKeywordsList::ItemAt(const CPointL& point) {
  return AsItem(GetSlotByLocation(point, nullptr));
}

bool PKeywordsList::StartDrag(const Tarvo::CMouseClick& click) {
  KeywordItem* row = GetCurrentItem();
  if (row == nullptr)
    return false;
  // Until the mouse has moved 5 in either direction this is a plain click and no drag starts.
  if (!WaitMinDrag(click, CPointL(5, 5)))
    return false;
  fDragged = row;
  Tarvo::PKeywordsDrag drag(this);
  CRectL rect;
  row->GetSlotRect(*this, rect);
  CRectL outer(rect.left - 2, rect.top - 2, rect.right + 2, rect.bottom + 2), inner(rect);
  LocalToGlobal(outer);
  LocalToGlobal(inner);
  // Subtracting the row's rectangle from one grown by 2 on each side leaves a thin frame as the
  // drag outline. Region and click position are both converted to global coordinates so that they
  // agree.
  Tarvo::CRegion ring(outer);
  Tarvo::RgnDiff(ring, Tarvo::CRegion(inner));
  drag.SetDragRegion(ring);
  drag.SetAutoScroll(false, true);
  Tarvo::CMouseClick global(click);
  CPointL where = click.Where();
  LocalToGlobal(where);
  global.SetWhere(where);
  return drag.Drag(global, CPointL(0, 0));
}

Tarvo::CView* PKeywordsList::DragTarget(const Tarvo::CDrop* drop) {
  if (drop != nullptr &&
      dynamic_cast<Tarvo::PKeywordsDrag*>(drop->GetDrag()) != nullptr)
    return this;
  return Tarvo::CListSheet::DragTarget(drop);
}

// DragLeave clears fDragged, so a drag that leaves the list and returns needs it set again. The
// dragged row is still the selected one.
void PKeywordsList::DragEnter(const Tarvo::CDrop*) {
  fZone = kZoneNone;
  if (KeywordItem* row = GetCurrentItem())
    fDragged = row;
}

// The old highlight is removed before a new one is set, so at most one row is marked. The dragged
// row itself is not marked. AutoScrollTick also calls this, because scrolling moves other rows
// under the mouse.
void PKeywordsList::UpdateDropHighlight(const Tarvo::CDrop& drop) {
  if (fDropHighlight != nullptr) {
    fDropHighlight->dropTarget = false;
    RedrawSlot(*fDropHighlight, false);
    fDropHighlight = nullptr;
  }
  CPointL where = drop.MouseState().Where();
  GlobalToLocal(where);
  KeywordItem* row = ItemAt(where);
  if (row != nullptr && row != fDragged) {
    row->dropTarget = true;
    RedrawSlot(*row, false);
    fDropHighlight = row;
  }
}

void PKeywordsList::DragMove(const Tarvo::CDrop* d) {
  const Tarvo::CDrop& drop = *d;
  UpdateDropHighlight(drop);
  CPointL where = drop.MouseState().Where();
  GlobalToLocal(where);
  const long zone = GetAutoScrollZone(where);
  // Acts on the change of zone, not on each move. Going from no zone into one stores a copy of the
  // drop for the timer, whose ticks have none of their own, and starts scrolling; leaving stops
  // it. A change between two zones is just recorded.
  if (zone == kZoneNone && fZone != kZoneNone) {
    StopAutoScroll();
    fSavedDrop.reset();
  } else if (zone != kZoneNone && fZone == kZoneNone) {
    fSavedDrop = std::make_unique<Tarvo::CDrop>(drop);
    StartAutoScroll();
  }
  fZone = zone;
}

// Doubles as the cleanup at the end of DragDrop, so all drag state is cleared in this one place.
void PKeywordsList::DragLeave(const Tarvo::CDrop*) {
  if (fDropHighlight != nullptr) {
    fDropHighlight->dropTarget = false;
    RedrawSlot(*fDropHighlight, false);
  }
  fDropHighlight = nullptr;
  fDragged = nullptr;
  StopAutoScroll();
  fSavedDrop.reset();
}

void PKeywordsList::DragDrop(const Tarvo::CDrop* d) {
  const Tarvo::CDrop& drop = *d;
  CPointL where = drop.MouseState().Where();
  GlobalToLocal(where);
  KeywordItem* targetRow = ItemAt(where);
  if (targetRow != nullptr) {
    targetRow->dropTarget = false;
    RedrawSlot(*targetRow, false);
  }
  // A drop on empty space below the rows moves the keyword to the top level.
  Tarvo::CListSheetNode* target = targetRow;
  if (target == nullptr)
    target = GetRoot();
  KeywordItem* dragged = fDragged;
  // Refused without a message: no dragged row, a drop on itself, on the set it is already in, or
  // on one of its own descendants. The last would make a keyword its own ancestor.
  bool refused = dragged == nullptr || target == dragged || dragged->GetParent() == target ||
                 (targetRow != nullptr && targetRow->PathContains(dragged));
  // A keyword that is not persistent cannot become a set by receiving a drop.
  if (!refused && targetRow != nullptr &&
      (!targetRow->GetNode() || !targetRow->GetNode()->persistent))
    refused = true;
  if (!refused) {
    const CString name = dragged->GetName();
    if (CheckNameConflict(name, target, true) != 0) {
      ShowAlert(GetBrowserWindow(),
                WithName("$$$/Kelvra/Keywords/DuplicateName=The keyword ^U^0^U is already in the "
                         "destination set.",
                         name),
                CString());
    } else {
      KeywordNodeRef node = dragged->GetNode();
      KeywordNodeRef parent = targetRow != nullptr ? targetRow->GetNode() : GetKeywordRoot();
      MoveKeywordNode(this, node, parent);
    }
  }
  LogUsageEvent("KeywordsListDrop", "PKeywordsList::DragDrop");
  DragLeave(d);
}

// The bands at the top and bottom are 25 high, and the outer 5 scroll fast. With the view's top at
// 100, y 103 gives up, 115 gives up and slow, and 130 gives none. In a view under 50 high the
// bands overlap and the top one wins. Outside the view there is no scrolling.
long PKeywordsList::GetAutoScrollZone(const CPointL& p) const {
  const CRectL v = View();
  if (p.x < v.left || p.x > v.right)
    return kZoneNone;
  if (p.y >= v.top && p.y <= v.top + 25)
    return p.y <= v.top + 5 ? kZoneUp : (kZoneUp | kZoneSlow);
  if (p.y <= v.bottom && p.y >= v.bottom - 25)
    return p.y >= v.bottom - 5 ? kZoneDown : (kZoneDown | kZoneSlow);
  return kZoneNone;
}

// Grows with the fourth power of a quarter of the time: 5 at the start, 6 after 2 seconds, 35
// after 4 and 485 after 8. Scrolling starts gently and covers long lists when the mouse is held
// there.
int32_t PKeywordsList::AutoScrollStep(double seconds) {
  const float x = static_cast<float>(seconds) * 0.25f;
  return static_cast<int32_t>(x * x * x * x * 30.0f + 5.0f);
}

void PKeywordsList::StartAutoScroll() {
  // A timer already running is left alone, which also keeps its start time and thus the speed
  // reached so far.
  if (fScrollTimer && fScrollTimer->IsTicking())
    return;
  if (!fScrollTimer)
    fScrollTimer = std::make_unique<Tarvo::CTimer>(Tarvo::CSystemTime(0.1), &AutoScrollTimerProc,
                                                   this, GetWindow());
  fScrollTimer->SetPeriod(Tarvo::CSystemTime(0.1));
  fScrollTimer->StartTicking();
  fScrollStart = Tarvo::CSystemTime::Now().Seconds();
}

// Destroys the timer, so it must not be called from within a tick; AutoScrollTick just stops the
// timer for that reason.
void PKeywordsList::StopAutoScroll() {
  if (fScrollTimer)
    fScrollTimer->StopTicking();
  fScrollTimer.reset();
}

void PKeywordsList::AutoScrollTick() {
  const plat::Point mouse = plat::GetGlobalMouse();
  CPointL where(mouse.h, mouse.v);
  GlobalToLocal(where);
  const int32_t step = AutoScrollStep(Tarvo::CSystemTime::Now().Seconds() - fScrollStart);
  const long zone = GetAutoScrollZone(where);
  const CPointL current = GetScrollPosition();
  CPointL next = current;
  if (zone & kZoneUp)
    next.y -= step;
  else if (zone & kZoneDown)
    next.y += step;
  next = PinScrollPosition(next);
  // The position stays the same at either end of the list, and also when the mouse is in no zone,
  // since nothing was added to it.
  if (next == current) {
    // Only stopped: the timer is still calling this.
    if (fScrollTimer)
      fScrollTimer->StopTicking();
    return;
  }
  ScrollTo(next, true, false);
  if (fSavedDrop)
    UpdateDropHighlight(*fSavedDrop);
  // The slow band ticks every 0.1 seconds and the outer edge every 0.025, so the edge scrolls four
  // times as often with the same step.
  if (fScrollTimer)
    fScrollTimer->SetPeriod(Tarvo::CSystemTime((zone & kZoneSlow) ? 0.1 : 0.025));
}

// Finding ------------------------------------------------------------------------------------------

bool PKeywordsList::MarkFindMatches(const CString& find, int32_t type) {
  bool any = false;
  for (KeywordItem* row = FirstItem(); row != nullptr; row = row->NextItem(true, true)) {
    if (!row->GetNode())
      continue;
    row->findMatch = KeywordNameMatches(find, row->GetName(), type);
    any = any || row->findMatch;
  }
  if (!any)
    SetFindHighlight(false);
  return any;
}

namespace {

/// Opens the row's ancestors and selects it as a find result.
void RevealMatch(PKeywordsList& list, KeywordItem& row) {
  for (Tarvo::CListSheetNode* parent = row.GetParent();
       parent != nullptr && parent->AsRoot() == nullptr; parent = parent->GetParent())
    if (auto* item = dynamic_cast<KeywordItem*>(parent))
      if (item->GetNode())
        item->GetNode()->disclosed = true;
  list.ApplyDisclosure();
  list.ScrollSlotIntoView(row, true);
  list.SetSelectedSlot(&row, false);
  list.SetFindHighlight(true);
}

} // namespace

bool PKeywordsList::FindNext(const CString& find, bool fromFirst, int32_t type) {
  KeywordItem* current = GetCurrentItem();
  // The search starts after the current row, so repeated calls move from match to match. It does
  // not wrap: at the end it returns false, and the caller may try again with fromFirst.
  KeywordItem* row = fromFirst || current == nullptr ? FirstItem() : current->NextItem(true, true);
  for (; row != nullptr; row = row->NextItem(true, true))
    if (row->GetNode() && KeywordNameMatches(find, row->GetName(), type)) {
      RevealMatch(*this, *row);
      return true;
    }
  return false;
}

// Works backward like FindNext: with no current row or with fromLast it begins at the last
// descendant in the tree, otherwise just before the current row.
bool PKeywordsList::FindPrevious(const CString& find, bool fromLast, int32_t type) {
  KeywordItem* current = GetCurrentItem();
  KeywordItem* row =
      fromLast || current == nullptr ? LastItem() : current->PreviousItem(true, true);
  for (; row != nullptr; row = row->PreviousItem(true, true))
    if (row->GetNode() && KeywordNameMatches(find, row->GetName(), type)) {
      RevealMatch(*this, *row);
      return true;
    }
  return false;
}

// Called from many places that simply want the highlight off, so an unchanged value returns before
// the repaint of the list.
void PKeywordsList::SetFindHighlight(bool on) {
  if (fFindHighlight == on)
    return;
  fFindHighlight = on;
  RedrawView(false);
}

} // namespace KelvraUI

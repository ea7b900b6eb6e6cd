//===- application/metadatapanel/MetadataRows.cpp - Rows of the field list ===//
#include <algorithm>
#include <cstring>

#include "application/content/Draw2DContext.h"
#include "core/metadata/DateFormatting.h"
#include "application/metadatapanel/CalculateMetadataValuesThread.h"
#include "application/metadatapanel/MetadataSpecialRows.h"
#include "application/metadatapanel/PMetadataList.h"
#include "application/shell/InterfaceTheme.h"
#include "application/shell/ShellAlerts.h"
#include "application/shell/UILanguage.h"
#include "application/browser/BrowserWindow.h"
#include "application/content/BrowserNodeAdapter.h"
#include "framework/controls/CEditString.h"
#include "framework/drawing/CIcon.h"
#include "framework/runtime/CProcessEvent.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/text/DisplayText.h"
#include "framework/views/CTracker.h"
#include "platform/xmp/XMPTypes.h"

namespace KelvraUI {
namespace {

using Tarvo::CPointL;
using Tarvo::CRectL;
using Tarvo::CString;

// The key is copied first, so the group or field that owns it keeps its unconverted form.
// PMetadataRoot::BuildChildren relies on that when it compares a group's label with the raw key.
CString LocalizedLabel(const CString& key) {
  CString text = key;
  return text.ConvertZString();
}

// Returns a changed copy, so the theme's style is untouched. An inflation of zero or less gives
// the style back as it was.
TextStyle Inflated(const TextStyle& style, int32_t inflation) {
  TextStyle copy = style;
  if (inflation > 0)
    AdjustThemeFontSize(copy.font, inflation);
  return copy;
}

/// The label column of a row: labelWidth, or the label's width + 1 in the
/// label style when that is wider, as far as the list's width lets it.
long LabelColumn(Draw2DContext& context, const PMetadataList& list, const CString& label,
                 const TextStyle& labelStyle) {
  // PMetadataItem draws with this column and also measures with it. Both calls must pass the same
  // label and the same inflated label style, or the measured text width no longer fits the drawn
  // one.
  return list.LabelColumnFor(context.GetStyledTextWidth(label, labelStyle) + 1);
}

} // namespace

uint32_t MetadataValueColor(uint32_t styleColor, bool multipleValues, bool editableInEditMode) {
  // Edit mode puts a white box behind editable values, so the theme's text colour is replaced with
  // black there, even for multiple values.
  if (editableInEditMode)
    return 0xFF000000;
  // Only the top byte is replaced. A style colour of 0xFF202020 becomes 0xCC202020 when the
  // selection holds multiple values and stays 0xFF202020 otherwise.
  return (styleColor & 0x00FFFFFF) | (multipleValues ? 0xCC000000u : 0xFF000000u);
}

// Root --------------------------------------------------------------------------------------------

void PMetadataRoot::BuildChildren() {
  auto* list = dynamic_cast<PMetadataList*>(GetSheet());
  if (list == nullptr || list->Groups().empty())
    return;
  const MetadataGroupList& groups = list->Groups();
  for (size_t i = 0; i < groups.size(); ++i) {
    const MetadataGroup& group = groups[i];
    // The label is compared in its raw key form, before the heading converts it. A skipped group
    // does not shift the others: the index passed on is the position in the group list, so if
    // group 1 is skipped, the heading for group 2 still carries 2.
    if (group.shownState == 0 || group.label == CString("$$$/Kelvra/Metadata/Head/IPTCExt=IPTC Extension"))
      continue;
    auto* head = new PMetadataHead(this, group.label, static_cast<long>(i));
    AppendChild(head, false, false);
    // Restores the disclosure state that PMetadataHead::Toggle recorded in the group, so
    // rebuilding the tree does not close the user's headings.
    head->SetOpen(group.expanded);
  }
  if (!IsOpen())
    SetOpen(true);
}

// Heading -------------------------------------------------------------------------------------------

PMetadataHead::PMetadataHead(Tarvo::CListSheetNode* parent, const CString& title, long groupPosition)
    : Tarvo::CListSheetNode(parent), fTitle(LocalizedLabel(title)), fGroupPosition(groupPosition) {}

void PMetadataHead::BuildChildren() {
  auto* list = dynamic_cast<PMetadataList*>(GetSheet());
  // The position was fixed when the heading was made, so it is checked against the list's present
  // length before it is used as an index.
  if (list == nullptr || list->Groups().empty() ||
      fGroupPosition >= static_cast<long>(list->Groups().size()))
    return;
  MetadataGroup& group = list->Groups()[fGroupPosition];
  for (size_t j = 0; j < group.fields.size(); ++j) {
    MetadataField& field = group.fields[j];
    if (!field.hasRow)
      continue;
    // Counts all fields, including those without a row, because PMetadataItem::GetField uses this
    // number to index the group's whole field list.
    const long position = static_cast<long>(j);
    Tarvo::CListSheetSlot* row = nullptr;
    // Fields of this namespace hold lists and need their own row classes. A property other than
    // these three gets no row, even when hasRow is set.
    if (field.IsNamespace(kXMP_NS_XMP_TPg)) {
      if (std::strcmp(field.property, "Fonts") == 0)
        row = new MetadataFontsItem(this, field.fonts, position, field.row);
      else if (std::strcmp(field.property, "Colorants") == 0)
        row = new MetadataSwatchesItem(this, field.colorants, position, field.row);
      else if (std::strcmp(field.property, "PlateNames") == 0)
        row = new MetadataPlatesItem(this, field.plateNames, field.colorants, position, field.row);
      else
        continue;
    } else if (field.IsProperty(kXMP_NS_XMP_MM, "Ingredients")) {
      // Sorts the list's own field in place before the row copies it, so the copy has the sorted
      // order from the start. Names that collate as equal keep their relative order.
      std::stable_sort(field.ingredients.begin(), field.ingredients.end(),
                       [](const CString& a, const CString& b) {
                         return CollateCompareUTF16(a, b, true) < 0;
                       });
      row = new MetadataLinkedFileItem(this, field.ingredients, position, field.row);
    } else if (field.label.IsEmpty()) {
      // An empty label marks text that is drawn across the full row instead of in two columns. The
      // test comes after the list-valued cases, so those get their own rows whether or not they
      // have a label.
      row = new MetadataHistoryItem(this, field.value, position, field.row);
    } else {
      row = new PMetadataItem(this, field.label, field.value, position, field.row,
                              field.editableNow, field.multiLine, field.choice);
    }
    AppendChild(row, false, false);
  }
}

// Records the new state in the global groups and in the list's own groups, then changes the node.
// If only one were written, the two would disagree about this heading. Each list has its own
// bounds check because their lengths are not assumed to be equal.
void PMetadataHead::Toggle(PMetadataList& list) {
  const bool open = !IsOpen();
  MetadataGroupList& global = GetMetadataGroups(false);
  if (fGroupPosition < static_cast<long>(global.size()))
    global[fGroupPosition].expanded = open;
  if (fGroupPosition < static_cast<long>(list.Groups().size()))
    list.Groups()[fGroupPosition].expanded = open;
  // The edit field is closed while its row is still in place, since toggling the node changes
  // which rows are shown.
  list.CloseEditField();
  list.ToggleNode(*this, false);
}

void PMetadataHead::ClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick& click, long,
                              long) {
  auto* list = dynamic_cast<PMetadataList*>(&sheet);
  if (list == nullptr)
    return;
  // Children may not have been built yet, so they are brought up to date before HasChildren is
  // asked. A heading without rows ignores the click.
  UpdateChildren();
  if (!HasChildren())
    return;
  // fPressed is true only while the tracker runs, and DrawSlot picks the triangle image from it.
  // The toggle follows whatever way the tracking ended, as its outcome is not looked at.
  fPressed = true;
  Redraw(true);
  Tarvo::CTracker tracker(&sheet, 8);
  tracker.Track(click);
  fPressed = false;
  Toggle(*list);
}

// Further clicks of a multiple click act like single ones, so clicking quickly opens and closes
// the heading in turn.
bool PMetadataHead::MultiClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick& click,
                                   unsigned long, long x, long y) {
  ClickSlot(sheet, click, x, y);
  return true;
}

void PMetadataHead::DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion&, const CRectL& rect,
                             long) {
  Draw2DContext context(sheet);
  context.DrawBox(rect, GetPanelHeaderFill());
  context.DrawStyledText(fTitle, CRectL(rect.left + 23, rect.top, rect.right, rect.bottom),
                         GetPanelHeaderTextStyle());
  // The triangle is left out only when the children are built and there are none. A heading whose
  // children are not built yet still shows it, and ClickSlot finds out whether it has rows.
  if (!HasChildren() && ChildrenAreValid())
    return;
  // Pressing inverts the choice: a dark interface shows the bright image until pressed, a light
  // one only while pressed.
  const bool bright = IsUIDark() != fPressed;
  const char* plain = IsOpen() ? "DiscloseDownX.png" : "DiscloseRightX.png";
  const char* name = IsOpen() ? (bright ? "DiscloseDownXMacBright.png" : plain)
                              : (bright ? "DiscloseRightXMacBright.png" : plain);
  const long middle = rect.top + (rect.bottom - rect.top) / 2;
  try {
    Tarvo::CIcon icon(Tarvo::kIconSetNormalType, name);
    // Falls back to the plain image of the same direction when the bright one is empty.
    if (icon.IsEmpty())
      icon = Tarvo::CIcon(Tarvo::kIconSetNormalType, plain);
    if (icon.IsEmpty())
      return;
    Draw2DImage image(icon);
    // The image fills a 13 by 13 pixel square around the middle. In a row from 0 to 20 the middle
    // is 10, so it spans 3 to 16, and it ends 6 pixels before the title.
    context.DrawImage(image, CRectL(rect.left + 4, middle - 7, rect.left + 17, middle + 6), 1);
  } catch (...) {
    // A missing triangle image leaves the heading without it.
  }
}

// Field row ------------------------------------------------------------------------------------------

PMetadataItem::PMetadataItem(Tarvo::CListSheetNode* parent, const CString& label,
                             const CString& value, long fieldPosition, uint32_t row,
                             bool editableNow, bool multiLine, bool choice)
    : Tarvo::CListSheetSlot(parent), fLabel(LocalizedLabel(label)), fValue(value),
      fFieldPosition(fieldPosition), fRow(row), fEditableNow(editableNow), fMultiLine(multiLine),
      fChoice(choice) {}

PMetadataList* PMetadataItem::GetList() const { return dynamic_cast<PMetadataList*>(GetSheet()); }

PMetadataHead* PMetadataItem::GetHead() const { return dynamic_cast<PMetadataHead*>(GetParent()); }

// Looks the field up again on each call and returns a reference into the list's groups, so callers
// see and change the live field. Don't keep the reference across a change to the group list. When
// the list, heading or position no longer fits, the result is one static field shared by all rows
// and reset each time, so anything written to it is lost.
MetadataField& PMetadataItem::GetField() const {
  static MetadataField empty;
  PMetadataList* list = GetList();
  PMetadataHead* head = GetHead();
  if (list == nullptr || head == nullptr)
    return empty = MetadataField();
  MetadataGroupList& groups = list->Groups();
  if (head->GroupPosition() >= static_cast<long>(groups.size()))
    return empty = MetadataField();
  auto& fields = groups[head->GroupPosition()].fields;
  if (fFieldPosition >= static_cast<long>(fields.size()))
    return empty = MetadataField();
  return fields[fFieldPosition];
}

CString PMetadataItem::GetValueText() const { return GetField().value; }

void PMetadataItem::CommitValue(const CString& text, const CString& raw) {
  // Compares with the row's own copy, so committing unchanged text does not mark the field as
  // edited.
  if (text == fValue)
    return;
  MetadataField& field = GetField();
  // A choice keeps two forms: the text shown and the raw value that belongs to it.
  if (field.choice)
    field.rawValue = raw;
  field.value = text;
  field.edited = true;
  // The date's raw form is derived from the text just entered, and it replaces a raw value set
  // above.
  if (field.IsProperty(kXMP_NS_Tessaline, "DateCreated"))
    field.rawValue = KelvraCore::DisplayDateToXMP(text);
  // Keeps the row's copy in step, so a second commit of the same text does nothing.
  fValue = text;
}

void PMetadataItem::DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion&, const CRectL& rect,
                             long) {
  auto* list = dynamic_cast<PMetadataList*>(&sheet);
  if (list == nullptr)
    return;
  Draw2DContext context(sheet);
  const MetadataField& field = GetField();
  const TextStyle labelStyle = Inflated(GetPanelBoldTextStyle(), list->GetFontInflation());
  CRectL bounds;
  sheet.GetBounds(bounds);
  const long column = LabelColumn(context, *list, fLabel, labelStyle);
  context.DrawBox(rect, (fRow % 2) ? GetPanelAlternateFill() : GetPanelBackgroundFill());
  // Columns are measured from the sheet's left edge, not the row's, so they line up whatever the
  // row's indent. With a column of 100 the label runs from 6 to 106, the edit box starts at 113
  // and the value at 116.
  context.DrawStyledText(fLabel, CRectL(bounds.left + 6, rect.top + 2, bounds.left + column + 6,
                                        rect.bottom),
                         labelStyle);
  const bool editable = field.editableNow;
  long valueRight = rect.right;
  if (editable) {
    try {
      Draw2DImage icon(fChoice ? "Pref_Openers_Down_Arrow" : "PMetadataEdit.png");
      const long w = icon.GetWidth(), h = icon.GetHeight();
      // Centres the icon 10 pixels from the right edge and 8 below the top. A 16 by 16 icon spans
      // from 18 to 2 pixels before the edge.
      context.DrawImage(icon, CRectL(rect.right - 10 - w / 2, rect.top + 8 - h / 2,
                                     rect.right - 10 - w / 2 + w, rect.top + 8 - h / 2 + h),
                        1);
    } catch (...) {
    }
    // The 20 pixels stay reserved even if the icon could not be loaded, which keeps the value's
    // width equal to the one CalculateSlotSize assumes.
    valueRight = rect.right - 20;
    if (list->IsEditMode() && sheet.SelectedSlot() != this) {
      const CRectL box(bounds.left + column + 13, rect.top + 1, rect.right - 18, rect.bottom - 1);
      if (box.right > box.left) {
        context.SetFillGray(1, 1);
        context.FillRect(box);
        context.SetStrokeGray(0.62f, 1);
        context.SetLineWidth(1);
        context.StrokeRect(box);
      }
    }
  }
  const CRectL area(bounds.left + column + 16, fMultiLine ? rect.top + 3 : rect.top, valueRight,
                    rect.bottom);
  const bool selected = sheet.SelectedSlot() == this;
  // The open edit field shows the text of this row, so the value is not drawn underneath it.
  if (selected && editable && sheet.IsEditFieldOpen())
    return;
  // A value cannot reorder itself to read as another.
  const CString shown = Tarvo::VisibleBidiControls(field.value);
  // A selected value that can't be edited gets a highlight only as wide as its text plus 1 pixel,
  // cut off at the end of the value area.
  if (selected && !editable) {
    const TextStyle& style = GetPanelItemTextStyle(true);
    const long width = context.GetStyledTextWidth(shown, style) + 1;
    context.DrawBox(CRectL(area.left, area.top, std::min<long>(area.right, area.left + width), area.bottom),
                    GetPanelSelectionFill(true));
    context.DrawStyledText(shown, area, style);
    return;
  }
  TextStyle style = Inflated(GetPanelSmallTextStyle(), list->GetFontInflation());
  style.color = MetadataValueColor(style.color, field.multipleValues, editable && list->IsEditMode());
  // Multi-line rows are measured tall enough to wrap their text, so only single-line rows ask for
  // truncation.
  if (!fMultiLine)
    style.truncation = 2;
  context.DrawStyledText(shown, area, style);
}

CPointL PMetadataItem::CalculateSlotSize() {
  PMetadataList* list = GetList();
  if (list == nullptr)
    return CPointL(256, 17);
  Draw2DContext context(*list);
  const TextStyle style = Inflated(GetPanelSmallTextStyle(), list->GetFontInflation());
  const CString value = Tarvo::VisibleBidiControls(GetField().value);
  // The height of a single-line row depends on the font alone, whatever the value holds.
  if (!fMultiLine) {
    (void)value;
    return CPointL(256, context.GetTextHeight(style.font) + 3);
  }
  CRectL bounds;
  list->GetBounds(bounds);
  const TextStyle labelStyle = Inflated(GetPanelBoldTextStyle(), list->GetFontInflation());
  const long column = LabelColumn(context, *list, fLabel, labelStyle);
  // Mirrors the value area in DrawSlot: 16 pixels before the text and 20 for the icon. With bounds
  // 300 wide and a column of 100, an editable value gets 164 pixels and any other 184. Change both
  // places together.
  long width = (bounds.right - bounds.left) - column - 36 + (GetField().editableNow ? 0 : 20);
  if (width <= 0)
    width = 1;
  CPointL size;
  // An empty value is measured as "Jj" so that the row keeps the height of a line of text.
  context.MeasureText(value.IsEmpty() ? CString("Jj") : value, static_cast<int32_t>(width), 32000,
                      style.font, size, false);
  // The 3 pixels match the top offset that DrawSlot gives multi-line values.
  return CPointL(256, std::min<long>(size.y, 32000) + 3);
}

void PMetadataItem::ClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick& click, long,
                              long) {
  auto* list = dynamic_cast<PMetadataList*>(&sheet);
  if (list == nullptr || list->Groups().empty())
    return;
  PMetadataHead* head = GetHead();
  if (GetField().editable && head != nullptr) {
    // Editing is not started here. A message with the group and field positions is posted to the
    // list, and the empty group list only fills the parameter. Context clicks on an editable field
    // also take this path, so they don't reach the copy menu below.
    Tarvo::CMessageEvent::Post(
        MetadataMessage(MetadataStartEditingID(), MetadataGroupList(), head->GroupPosition(),
                        fFieldPosition),
        list, Tarvo::CMessageEvent::kRouteTarget, kMetadataMessagePriority);
    return;
  }
  bool menuShown = false;
  // The copy menu opens only on a row that is already selected; a context click on another row
  // just selects it.
  if (IsMetadataContextClick(click) && sheet.SelectedSlot() == this) {
    list->OpenCopyMenu(click, this);
    menuShown = true;
  }
  sheet.SetSelectedSlot(this, !menuShown);
}

bool PMetadataItem::MultiClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick&,
                                   unsigned long clicks, long, long) {
  if (clicks < 2)
    return false;
  auto* list = dynamic_cast<PMetadataList*>(&sheet);
  BrowserWindow* window = list != nullptr ? list->GetBrowserWindow() : nullptr;
  // The alert needs a window, at least one selected item and a field that is not editable. The
  // click counts as handled either way.
  if (window != nullptr && window->GetNodeAdapter()->GetSelectionCount() > 0 &&
      !GetField().editable)
    ShowAlert(window,
              CString("$$$/Kelvra/Metadata/Alert/NotModifiable=This property cannot be modified.")
                  .ConvertZString(),
              CString());
  return true;
}

} // namespace KelvraUI

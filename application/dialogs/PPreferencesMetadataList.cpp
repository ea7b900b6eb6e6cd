//===- application/dialogs/PPreferencesMetadataList.cpp -------------------===//
#include "application/dialogs/PPreferencesMetadataList.h"

#include <algorithm>

#include "application/content/Draw2DContext.h"
#include "application/dialogs/PPreferencesDialog.h"
#include "application/shell/PPreferences.h"
#include "framework/drawing/CIcon.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/layout/CExpressView.h"
#include "framework/runtime/CMouseState.h"
#include "framework/views/CBuilders.h"

namespace KelvraUI {

using Tarvo::CPointL;
using Tarvo::CRectL;
using Tarvo::CString;

namespace {

// Shows groups of fields as rows and writes clicks straight into the group list the sheet points
// to. The root makes a head for each group and a head makes an item for each labelled field; both
// hold an index and look their record up again whenever they draw or take a click. A group's state
// is a stored summary of its fields' visible flags, and the heads draw from it, so code that
// changes a flag must also renew the state and invalidate the sheet. Disclosure takes a separate
// path: PostOpen and PostClose report to NoteDisclosure, which writes the preference and leaves
// the groups alone.
constexpr char kDisclosedKey[] = "disclosedMetaPrefCategories";
constexpr long kCheckAreaStart = 17;

// Works on a copy because ConvertZString changes its object in place; the key in the caller's
// record stays as it was.
CString LocalisedKey(const CString& key) {
  CString text = key;
  text.ConvertZString();
  return text;
}

// The colour is 0xRRGGBB, split into channels of 0 to 1: 0xC1C1C1 gives 193 / 255, about 0.76, for
// each.
void Fill(Draw2DContext& context, const CRectL& rect, uint32_t rgb) {
  context.SetFillColor(((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, 1.0f);
  context.FillRect(rect);
}

/// The check box frame of a row, left + 18 .. left + 32.
void DrawBox(Draw2DContext& context, const CRectL& rect) {
  context.SetStrokeGray(0.45f, 1.0f);
  // In a row 16 high, the height CalculateSlotSize gives, this is a square of 14 by 14.
  context.StrokeRect(CRectL(rect.left + 18, rect.top + 1, rect.left + 32, rect.bottom - 1));
}

void PlotMark(Draw2DContext& context, const char* name, const CRectL& rect) {
  // Both icons are made on the first call and kept for later rows. An icon that is empty is
  // skipped, so the row then shows a bare box.
  static const Tarvo::CIcon check(Tarvo::kIconSetNormalType, "PSlotCheckmark.png");
  static const Tarvo::CIcon dash(Tarvo::kIconSetNormalType, "PSlotDashMark.png");
  const Tarvo::CIcon& icon = std::string(name) == "PSlotCheckmark.png" ? check : dash;
  if (!icon.IsEmpty())
    context.DrawIconCentered(icon, rect.left + 24, (rect.top + rect.bottom) / 2, 1.0f);
}

// The text starts at left + 34, two past the strip of 32 that holds triangle and box. It turns
// from black to mid grey when the sheet is disabled or inactive.
void DrawLabel(Tarvo::CListSheet& sheet, Draw2DContext& context, const CString& text, const CRectL& rect,
               const Tarvo::CFont& font) {
  const bool live = sheet.IsEnabled() && sheet.IsActive();
  const float grey = live ? 0.0f : 0.5f;
  context.DrawText(text, CRectL(rect.left + 34, rect.top, rect.right, rect.bottom), font, 1, 2, grey, grey, grey,
                   1.0f, false, 3);
}

// Null when the slot has no sheet or sits in a sheet of another class; callers test for it.
PPreferencesMetadataList* SheetOf(const Tarvo::CListSheetSlot& slot) {
  return dynamic_cast<PPreferencesMetadataList*>(slot.GetSheet());
}

class PPreferencesMetadataRoot final : public Tarvo::CListSheetRoot {
public:
  using Tarvo::CListSheetRoot::CListSheetRoot;
  ~PPreferencesMetadataRoot() override { DisposeChildren(); }
  void BuildChildren() override {
    auto* sheet = dynamic_cast<PPreferencesMetadataList*>(GetSheet());
    if (sheet == nullptr || sheet->Groups() == nullptr)
      return;
    const PreferenceFieldGroupList& groups = *sheet->Groups();
    for (size_t i = 0; i < groups.size(); ++i) {
      // The head gets the group's index, not its address, so it does not hang on where the vector
      // keeps its elements.
      auto* head = new PPreferencesMetadataHead(this, static_cast<int32_t>(i));
      AppendChild(head, false, false);
      const std::vector<CString>& open = sheet->Disclosed();
      // Groups are matched by category, the same string NoteDisclosure stores, and not by the
      // displayed name, which is localised.
      if (std::find(open.begin(), open.end(), groups[i].category) != open.end())
        head->SetOpen(true);
    }
  }
};

class MetadataListBuilder : public Tarvo::CPaneBuilder<Tarvo::CPane> {
public:
  MetadataListBuilder() : Tarvo::CPaneBuilder<Tarvo::CPane>("PPreferencesMetadataList") {}
  void SetGlobals(Tarvo::CExpressView&) override {}
  Tarvo::CPane* Build(Tarvo::CView& parent, Tarvo::CExpressView& view) override {
    return new PPreferencesMetadataList(parent, view);
  }
};

} // namespace

// The list -------------------------------------------------------------------------------------

PPreferencesMetadataList::PPreferencesMetadataList(Tarvo::CView& parent, Tarvo::CExpressView& view)
    : Tarvo::CListSheet(parent, view) {
  // Points at the dialog's own working groups, so clicks edit them without copying back. In a
  // window of another class fGroups stays null and the root makes no rows.
  if (auto* dialog = dynamic_cast<PPreferencesDialog*>(parent.GetWindow()))
    fGroups = &dialog->MetadataGroups();
  ReadDisclosed();
}

PPreferencesMetadataList::PPreferencesMetadataList(Tarvo::CView& parent, const CRectL& frame,
                                                   PreferenceFieldGroupList* groups)
    : Tarvo::CListSheet(parent, frame, 0, 0, Tarvo::CObjID("Kelvra/PreferencesDialog/Openers/MetadataList")),
      fGroups(groups) {
  ReadDisclosed();
}

void PPreferencesMetadataList::ReadDisclosed() {
  if (PPreferences* prefs = GetPreferences())
    prefs->GetStringArray(CString(kDisclosedKey), fDisclosed);
  // The fallback needs fGroups, so both constructors set it before they call here. The categories
  // filled in are held in memory and not written until a group is opened or closed.
  if (fDisclosed.empty() && fGroups != nullptr)
    for (const PreferenceFieldGroup& group : *fGroups)
      fDisclosed.push_back(group.category);
}

Tarvo::CViewBuilderBase* PPreferencesMetadataList::GetPaneBuilder() {
  // One builder serves the whole process and lives until exit; the caller must not delete it.
  static MetadataListBuilder builder;
  return &builder;
}

void PPreferencesMetadataList::InitializeView() {
  Tarvo::CListSheet::InitializeView();
  if (Tarvo::CListSheetRoot* root = GetRoot())
    OpenNode(*root, false);
}

void PPreferencesMetadataList::DrawSheetBackground(const Tarvo::CRegion& region) {
  if (Tarvo::CSystemPort* port = GetPort()) {
    Draw2DContext context(*port);
    Fill(context, region.GetBounds(), 0xEEEEEE);
  }
}

Tarvo::CListSheetRoot* PPreferencesMetadataList::MakeRoot() { return new PPreferencesMetadataRoot(*this); }

void PPreferencesMetadataList::NoteDisclosure(const CString& category, bool open) {
  auto found = std::find(fDisclosed.begin(), fDisclosed.end(), category);
  // Nothing to do when the category is already in the wanted state, which also keeps a repeated
  // report from adding a duplicate or writing the preference again.
  if (open == (found != fDisclosed.end()))
    return;
  if (open) {
    fDisclosed.push_back(category);
  } else {
    fDisclosed.erase(found);
    // An empty array would read back as all open, so a marker takes its place. It stays when a
    // group opens later: closing A, the last one, leaves "~", opening B gives "~", "B", and
    // closing B leaves "~" again without a second marker.
    if (fDisclosed.empty())
      fDisclosed.push_back(CString("~"));
  }
  if (PPreferences* prefs = GetPreferences())
    prefs->SetStringArray(CString(kDisclosedKey), fDisclosed);
}

// Group rows -----------------------------------------------------------------------------------

PPreferencesMetadataHead::PPreferencesMetadataHead(Tarvo::CListSheetNode* parent, int32_t group)
    : Tarvo::CListSheetNode(parent), fGroup(group), fFieldCount(0) {
  if (PreferenceFieldGroup* record = GroupRecord()) {
    fTitle = LocalisedKey(record->name);
    fFieldCount = static_cast<int32_t>(record->fields.size());
  }
}

// The children go while this is still a PPreferencesMetadataHead; once the base destructor runs, a
// dynamic_cast of their parent to that class fails.
PPreferencesMetadataHead::~PPreferencesMetadataHead() { DisposeChildren(); }

// Looks the record up afresh and gives null for a missing sheet, missing groups or an index out of
// range. The pointer is into a vector, so don't keep it across a change of the list's size.
PreferenceFieldGroup* PPreferencesMetadataHead::GroupRecord() const {
  PPreferencesMetadataList* sheet = SheetOf(*this);
  if (sheet == nullptr || sheet->Groups() == nullptr || fGroup < 0 ||
      static_cast<size_t>(fGroup) >= sheet->Groups()->size())
    return nullptr;
  return &(*sheet->Groups())[static_cast<size_t>(fGroup)];
}

void PPreferencesMetadataHead::BuildChildren() {
  PreferenceFieldGroup* group = GroupRecord();
  if (group == nullptr)
    return;
  for (size_t i = 0; i < group->fields.size(); ++i) {
    const PreferenceField& field = group->fields[i];
    // A field without a label gets no row, but the index passed on still counts it: labels "A",
    // "", "C" give rows for fields 0 and 2.
    if (!field.label.IsEmpty())
      AppendChild(new PPreferencesMetadataItem(this, LocalisedKey(field.label), static_cast<int32_t>(i), field.row,
                                               field.visible),
                  false, false);
  }
  // Renews the summary from the flags when the rows are built, since DrawSlot picks the mark from
  // state and does not look at the fields.
  group->state = FieldGroupState(*group);
}

bool PPreferencesMetadataHead::RolloverTest(long, long, long& part) {
  part = 0;
  return false;
}

bool PPreferencesMetadataHead::MultiClickSlot(Tarvo::CListSheet&, const Tarvo::CMouseClick&, unsigned long, long,
                                              long) {
  return false;
}

void PPreferencesMetadataHead::ClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick&, long x, long) {
  PreferenceFieldGroup* group = GroupRecord();
  if (group == nullptr)
    return;
  if (x > kCheckAreaStart) {
    // A partly shown group is completed first: state 1 goes to 2 with every field visible, and the
    // next click goes to 0 with every field hidden. Fields without a row of their own are switched
    // too.
    const bool show = group->state != 2;
    for (PreferenceField& field : group->fields)
      field.visible = show;
    group->state = show ? 2 : 0;
    // The whole sheet is redrawn because the item rows beneath take their marks from the flags
    // just changed.
    sheet.InvalidateView();
    return;
  }
  sheet.SetNodeOpen(*this, !IsOpen(), true);
}

void PPreferencesMetadataHead::PostOpen() {
  if (PPreferencesMetadataList* sheet = SheetOf(*this); sheet != nullptr && GroupRecord() != nullptr)
    sheet->NoteDisclosure(GroupRecord()->category, true);
}

void PPreferencesMetadataHead::PostClose() {
  if (PPreferencesMetadataList* sheet = SheetOf(*this); sheet != nullptr && GroupRecord() != nullptr)
    sheet->NoteDisclosure(GroupRecord()->category, false);
}

void PPreferencesMetadataHead::DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion&, const CRectL& rect, long) {
  Tarvo::CSystemPort* port = sheet.GetPort();
  PreferenceFieldGroup* group = GroupRecord();
  if (port == nullptr || group == nullptr)
    return;
  Draw2DContext context(*port, rect);
  // The strip is filled before the box is stroked, as the fill would otherwise cover the frame
  // lying in it.
  Fill(context, CRectL(rect.left, rect.top, rect.left + 32, rect.bottom), 0xEEEEEE);
  DrawBox(context, rect);
  Fill(context, CRectL(rect.left + 32, rect.top, rect.right, rect.bottom), 0xC1C1C1);
  // A group whose one field has no label has no rows to disclose, so it gets no triangle.
  const bool lone = group->fields.size() == 1 && group->fields.front().label.IsEmpty();
  if (!lone) {
    const Tarvo::CIcon triangle(Tarvo::kIconSetNormalType, IsOpen() ? "DiscloseDownX.png" : "DiscloseRightX.png");
    if (!triangle.IsEmpty())
      context.DrawIconCentered(triangle, rect.left + 9, (rect.top + rect.bottom) / 2, 1.0f);
  }
  if (group->state == 2)
    PlotMark(context, "PSlotCheckmark.png", rect);
  else if (group->state == 1)
    PlotMark(context, "PSlotDashMark.png", rect);
  DrawLabel(sheet, context, fTitle, rect, sheet.BoldLabelFont());
}

// Field rows -----------------------------------------------------------------------------------

PPreferencesMetadataItem::PPreferencesMetadataItem(Tarvo::CListSheetNode* parent, const CString& label, int32_t field,
                                                   int32_t row, bool visible)
    : Tarvo::CListSheetSlot(parent), fLabel(label), fField(field), fRow(row), fVisible(visible) {}

bool PPreferencesMetadataItem::RolloverTest(long, long, long& part) {
  part = 0;
  return false;
}

bool PPreferencesMetadataItem::MultiClickSlot(Tarvo::CListSheet&, const Tarvo::CMouseClick&, unsigned long, long,
                                              long) {
  return false;
}

// The position is ignored: a click anywhere in the row toggles the field, unlike on a head.
void PPreferencesMetadataItem::ClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick&, long, long) {
  auto* head = dynamic_cast<PPreferencesMetadataHead*>(GetParent());
  PreferenceFieldGroup* group = head != nullptr ? head->GroupRecord() : nullptr;
  if (group == nullptr || fField < 0 || static_cast<size_t>(fField) >= group->fields.size())
    return;
  PreferenceField& field = group->fields[static_cast<size_t>(fField)];
  field.visible = !field.visible;
  // One field can move the group between none, some and all, so the head's mark has to be worked
  // out again before the redraw.
  group->state = FieldGroupState(*group);
  sheet.InvalidateView();
}

void PPreferencesMetadataItem::DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion&, const CRectL& rect, long) {
  Tarvo::CSystemPort* port = sheet.GetPort();
  auto* head = dynamic_cast<PPreferencesMetadataHead*>(GetParent());
  PreferenceFieldGroup* group = head != nullptr ? head->GroupRecord() : nullptr;
  // A negative fField becomes a huge size_t here, so the one comparison rejects it as well.
  if (port == nullptr || group == nullptr || static_cast<size_t>(fField) >= group->fields.size())
    return;
  Draw2DContext context(*port, rect);
  Fill(context, CRectL(rect.left, rect.top, rect.left + 32, rect.bottom), 0xEEEEEE);
  DrawBox(context, rect);
  Fill(context, CRectL(rect.left + 32, rect.top, rect.right, rect.bottom), fRow % 2 != 0 ? 0xEEEEEE : 0xFFFFFF);
  // Read from the record and not from the row's own copy, so a click on the head shows here
  // without touching the items.
  if (group->fields[static_cast<size_t>(fField)].visible)
    PlotMark(context, "PSlotCheckmark.png", rect);
  DrawLabel(sheet, context, fLabel, rect, sheet.LabelFont());
}

} // namespace KelvraUI

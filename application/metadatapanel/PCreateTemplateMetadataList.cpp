//===- application/metadatapanel/PCreateTemplateMetadataList.cpp ----------===//
#include "application/metadatapanel/PCreateTemplateMetadataList.h"

#include <algorithm>

#include <boost/make_shared.hpp>
#include <cctype>
#include <functional>
#include <cstring>
#include <string>

#include "application/browser/BrowserWindow.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/content/Draw2DContext.h"
#include "application/metadatapanel/MetadataChoices.h"
#include "application/metadatapanel/MetadataTemplates.h"
#include "application/metadatapanel/TemplateStateFile.h"
#include "application/shell/InterfaceTheme.h"
#include "application/shell/PPreferences.h"
#include "application/shell/ShellAlerts.h"
#include "core/metadata/DateFormatting.h"
#include "core/metadata/DocumentStructures.h"
#include "core/metadata/MetadataDisplayStrings.h"
#include "core/metadata/MutableMetadata.h"
#include "core/metadata/StructArrays.h"
#include "core/cache/KelvraNode.h"
#include "framework/controls/CEditString.h"
#include "framework/drawing/CIcon.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/views/CBuilders.h"
#include "framework/views/CCursor.h"
#include "framework/windows/CWindow.h"
#include "platform/xmp/XMPClient.h"
#include "platform/xmp/XMPTypes.h"

namespace KelvraUI {
namespace {

using Tarvo::CPointL;
using Tarvo::CRectL;
using Tarvo::CString;

// The largest uint32_t. MaximumEntries returns it for structures without a cap, so the size
// comparisons in BuildChildren and CanAdd need no special case for them.
constexpr uint32_t kNoEntryLimit = 0xFFFFFFFFu;
// Both key constants are compared with KeyCode(), which names a key and not a character.
// HandleKeyboard tests the character 3 separately.
constexpr int32_t kTemplateTabKey = 0x30;
constexpr int32_t kTemplateReturnKey = 0x24;

class TemplateListBuilder : public Tarvo::CPaneBuilder<Tarvo::CPane> {
public:
  TemplateListBuilder() : Tarvo::CPaneBuilder<Tarvo::CPane>("PCreateTemplateMetadataList") {}
  void SetGlobals(Tarvo::CExpressView&) override {}
  Tarvo::CPane* Build(Tarvo::CView& parent, Tarvo::CExpressView& view) override {
    return new PCreateTemplateMetadataList(parent, view);
  }
};

// Converts a copy, so the caller's "$$$/..." key keeps its form. GroupHasRow compares group labels
// with such keys, and it could no longer match them if drawing a heading had changed the label.
CString TemplateText(const CString& key) {
  CString text = key;
  return text.ConvertZString();
}

// Two null pointers are equal, and a null differs from any string, the empty one included. The
// casts are needed because tolower is undefined for negative char values, which bytes above 127
// can be.
bool SameIgnoringCase(const char* a, const char* b) {
  if (a == nullptr || b == nullptr)
    return a == b;
  for (; *a != '\0' && *b != '\0'; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
      return false;
  // The loop stops at the end of the shorter string, so the strings match only if both ended
  // there. "Ab" and "abc" pass two rounds and then compare the terminator with 'c', which gives
  // false.
  return *a == *b;
}

bool IsExtensionProperty(const MetadataField& field, const char* name) {
  return SameIgnoringCase(field.namespaceURI, kXMP_NS_IPTCExt) &&
         SameIgnoringCase(field.property, name);
}

// Works on UTF-8 bytes. The four characters cut off are ASCII and never occur inside a multi-byte
// sequence, so no character is split. For "  12 " first is 2 and last is 3, and substr(2, 2) gives
// "12". Text of blanks alone becomes the empty string.
CString TemplateTrimmed(const CString& text) {
  std::string s = text.UTF8String();
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos)
    return CString();
  const auto last = s.find_last_not_of(" \t\r\n");
  return CString::FromUTF8(s.substr(first, last - first + 1));
}

void TemplateAlert(PCreateTemplateMetadataList& list, const CString& message) {
  ShowAlert(list.GetWindow(), message, CString());
}

/// Reads the structures of the field's property from the metadata.
void ReadStructures(const KelvraCore::Metadata& metadata, MetadataField& field) {
  // Cleared before the reading, because a field is filled again whenever a template is loaded or
  // merged. Entries of the earlier metadata could otherwise remain in the list.
  field.details.clear();
  if (SameIgnoringCase(field.property, "ArtworkOrObject"))
    KelvraCore::ReadArtworkOrObjectDetails(metadata, field.namespaceURI, field.property,
                                           field.details);
  else if (SameIgnoringCase(field.property, "Licensor"))
    KelvraCore::ReadLicensorDetails(metadata, field.namespaceURI, field.property, field.details);
  else
    KelvraCore::ReadStructArray(metadata, field.namespaceURI, field.property, field.details);
}

// A group listed here gets no heading. GroupHasRow compares these keys with the group's label, and
// since SetFieldChecked asks GroupHasRow too, such a group is also left out of the check states
// and the count.
const CString kHiddenGroups[] = {
    CString("$$$/Kelvra/Metadata/Head/File=File Properties"),
    CString("$$$/Kelvra/Metadata/Head/Colorants=Swatches"),
    CString("$$$/Kelvra/Metadata/Head/History=Edit History"),
    CString("$$$/Kelvra/Metadata/Head/Fonts=Fonts"),
    CString("$$$/Kelvra/Metadata/Head/Plimsy=Plimsy"),
};

} // namespace

// The list --------------------------------------------------------------------------------------

PCreateTemplateMetadataList::PCreateTemplateMetadataList(Tarvo::CView& parent,
                                                         Tarvo::CExpressView& view)
    : Tarvo::CListSheet(parent, view), fGroups(GetMetadataGroups(true)),
      fWorking(new KelvraCore::MutableMetadata()) {
  // fGroups holds the fields with their values and check marks, and fWorking holds the same values
  // as metadata. fWorking is already an empty object at this point, so the first fill can
  // dereference it even when nothing is selected. Without a stored preference fLabelWidth keeps
  // its initial value.
  int32_t width = 0;
  if (PPreferences* preferences = GetPreferences())
    if (preferences->GetLong(CString("CreateTemplateLabelWidth"), width))
      fLabelWidth = width;
  InitializeFromSelection();
}

// The editor is closed in this body because its validator casts the row's sheet to
// PCreateTemplateMetadataList. Once the base class destructor runs, that cast yields null. The two
// editing pointers do not own their rows and are only reset.
PCreateTemplateMetadataList::~PCreateTemplateMetadataList() {
  WriteStateFile();
  CloseEditField();
  fEditing = nullptr;
  fEditingMember = nullptr;
}

Tarvo::CViewBuilderBase* PCreateTemplateMetadataList::GetPaneBuilder() {
  // One builder lives until the program ends, so the returned pointer stays valid and the caller
  // must not delete it.
  static TemplateListBuilder builder;
  return &builder;
}

// Takes the metadata of the focused node in the browser window that owns the dialog. If there is
// no such window, no focused node, a container or no readable metadata, fWorking stays empty.
void PCreateTemplateMetadataList::InitializeFromSelection() {
  Tarvo::CWindow* dialog = GetWindow();
  auto* owner = dialog != nullptr ? dynamic_cast<BrowserWindow*>(dialog->Owner()) : nullptr;
  BrowserNodeAdapter* adapter = owner != nullptr ? owner->GetNodeAdapter() : nullptr;
  if (adapter != nullptr) {
    const boost::shared_ptr<KelvraCore::KelvraNode> node = adapter->GetFocusNode();
    boost::shared_ptr<KelvraCore::Metadata> metadata;
    if (node && !node->IsContainer() &&
        node->GetMetadata(&metadata, false, KelvraCore::CallbackRef(), 2, 4) && metadata)
      fWorking.reset(new KelvraCore::MutableMetadata(metadata));
  }
  // With false the fill sets values but leaves the check marks alone, so a value found in the
  // selected file does not by itself put its field into the template. The state file is read
  // afterwards and thus works on groups that are already filled.
  FillValuesFromMetadata(false);
  ReadStateFile();
}

CString PCreateTemplateMetadataList::StateFileText() const { return TemplateStateFileText(fGroups); }

bool PCreateTemplateMetadataList::WriteStateFile() const { return WriteTemplateStateFile(fGroups); }

void PCreateTemplateMetadataList::ReadStateFile() { ReadTemplateStateFile(fGroups); }

// Decides which groups take part at all. PCTMetadataRoot::BuildChildren and SetFieldChecked both
// ask here, so the headings on screen and the groups whose check states are kept up stay the same
// set. One editable field or one structure known to StructureKind is enough.
bool PCreateTemplateMetadataList::GroupHasRow(const MetadataGroup& group) const {
  if (group.shownState == 0)
    return false;
  for (const CString& hidden : kHiddenGroups)
    if (group.label == hidden)
      return false;
  for (const MetadataField& field : group.fields)
    if (field.editable || PCTMetadataSubHead::StructureKind(field) >= 0)
      return true;
  return false;
}

// The message goes directly to the window's HandleValue. Code that changes many fields calls
// SetFieldChecked with notify off and then calls this once, so the window is told one time and not
// once per field.
void PCreateTemplateMetadataList::Notify() {
  Tarvo::CValueMessage message(this, ID(), Tarvo::kValue_Changed);
  if (Tarvo::CWindow* window = GetWindow())
    window->HandleValue(message);
}

void PCreateTemplateMetadataList::RebuildRows() {
  // The editor, the two editing pointers and the selection refer to existing rows, so they are let
  // go before the children are rebuilt. The rebuild is needed after a change of values because an
  // item row copies its text from the field in its constructor. The sheet size comes last, since
  // it depends on the new rows.
  CloseEditField();
  fEditing = nullptr;
  fEditingMember = nullptr;
  SetSelectedSlot(nullptr, false);
  InvalidateSheetSize();
  GetRoot()->InvalidateChildren();
  GetRoot()->UpdateChildren();
  UpdateSheetSize(false);
  RedrawView(false);
}

void PCreateTemplateMetadataList::SetFieldChecked(bool checked, MetadataField& field,
                                                  bool notify) {
  // A repeated call with the same state must end here, because the code below shifts fCheckedCount
  // by one and would count the change twice.
  if (field.checked == checked)
    return;
  const char* ns = field.namespaceURI;
  const char* property = field.property;
  for (MetadataGroup& group : fGroups) {
    if (!GroupHasRow(group))
      continue;
    // Set when this group holds the field. The loop still runs to its end, because the group's
    // state needs the totals of its editable fields after the change.
    bool held = false;
    int32_t editable = 0, marked = 0;
    for (MetadataField& other : group.fields) {
      if (!other.editable)
        continue;
      ++editable;
      if (!held && other.namespaceURI == ns && other.property == property) {
        other.checked = checked;
        held = true;
      }
      if (other.checked)
        ++marked;
    }
    if (held) {
      // The heading shows 0 for none, 1 for some and 2 for all editable fields checked. With three
      // editable fields, no mark gives 0, one or two give 1, and three give 2. The division into
      // cases cannot meet an empty group, since held implies at least one editable field.
      group.checkState = marked == 0 ? 0 : marked == editable ? 2 : 1;
      fCheckedCount += checked ? 1 : -1;
    }
  }
  // The loop passes over fields that are not editable and groups without a row, so the field given
  // by the caller is set here in any case.
  field.checked = checked;
  if (notify)
    Notify();
}

// Brings the fields in line with fWorking. With checks on, an editable field is checked exactly
// when the metadata has a value for it, which is how a loaded or merged template decides the check
// marks. With checks off only the values change.
void PCreateTemplateMetadataList::FillValuesFromMetadata(bool checks) {
  for (MetadataGroup& group : fGroups)
    for (MetadataField& field : group.fields) {
      bool hasValue = false;
      if (field.structured && field.property != nullptr) {
        ReadStructures(*fWorking, field);
        hasValue = !field.details.empty();
      } else {
        // Makes the keywords field editable here, before the test of field.editable below, so it
        // can be checked and gets a row like other simple fields.
        if (field.IsProperty(kXMP_NS_Tessaline, "Keywords"))
          field.editable = true;
        if (field.namespaceURI != nullptr && *field.namespaceURI != '\0' &&
            field.property != nullptr) {
          CString text = KelvraCore::GetMetadataDisplayString(
              boost::shared_ptr<KelvraCore::KelvraNode>(), fWorking, field.namespaceURI,
              field.property, KelvraCore::kDisplayXMPDates);
          if (field.multiLine)
            text = KelvraCore::MutableMetadata::ToDisplayLineBreaks(text);
          field.value = text;
          // A date is kept twice: rawValue holds the text as read from the metadata, and value
          // holds the form shown to the user. ValidateItemValue later goes back to rawValue when
          // the user leaves the shown text as it was.
          if (IsDateProperty(field.property, field.namespaceURI)) {
            field.rawValue = text;
            field.value = KelvraCore::FormatDateString(text);
          }
          // For a choice, value is the text shown and rawValue is the stored value behind it. The
          // stored one preselects the menu entry and is what counts as having a value, so an entry
          // whose text cannot be found still keeps its field checked.
          if (field.choice)
            field.rawValue = fWorking->GetProperty(field.namespaceURI, field.property);
        }
        hasValue = field.choice ? !field.rawValue.IsEmpty() : !field.value.IsEmpty();
        field.multipleValues = false;
      }
      // Notification is off inside the loop, and one message follows after the last field.
      if (checks && field.editable)
        SetFieldChecked(hasValue, field, false);
    }
  if (checks)
    Notify();
}

// Replaces the whole working metadata, where MergeTemplate adds to it. Editable fields that the
// packet does not mention therefore lose their check marks. The name is put into the dialog's name
// field last, and is skipped quietly if that field is not found.
void PCreateTemplateMetadataList::LoadTemplate(const CString& name, const CString& packet) {
  const std::string text = packet.UTF8String();
  fWorking.reset(new KelvraCore::MutableMetadata(
      boost::make_shared<KelvraCore::Metadata>(text.data(), text.size())));
  FillValuesFromMetadata(true);
  RebuildRows();
  if (Tarvo::CWindow* window = GetWindow())
    if (auto* name_field = dynamic_cast<Tarvo::CEditString*>(window->FindChildPane(
            Tarvo::CObjID("Kelvra/CreateTemplateDialog/TemplateNameEdit"), true)))
      name_field->SetString(name, true, false);
}

// With replace the template's values win over the present ones. Without it a simple property that
// already has a value keeps it, and only missing ones are added. The merge is done on a clone, and
// fWorking takes the result only when AppendProperties has returned, so an exception from the
// toolkit leaves the working metadata as it was.
void PCreateTemplateMetadataList::MergeTemplate(const CString& packet, bool replace) {
  const std::string text = packet.UTF8String();
  SXMPMeta source(text.data(), static_cast<unsigned>(text.size()));
  SXMPMeta merged = fWorking->GetXMP().Clone();
  SXMPUtils::AppendProperties(source, &merged, replace ? kXMPUtil_ReplaceOldValues : 0);
  fWorking->AssignPacket(merged);
  // Values and check marks are read back from the merged packet, so a field that was checked but
  // has no value in it ends up unchecked.
  FillValuesFromMetadata(true);
  RebuildRows();
}

// The single way in which a simple value enters the list, from the editor as well as from a choice
// menu. It updates the row, the field, equal fields in other groups, the working metadata and the
// check mark, in that order. choiceValue matters only for choice fields.
void PCreateTemplateMetadataList::SetItemValue(PCTMetadataItem& row, const CString& display,
                                               const CString& choiceValue) {
  // Unchanged text ends here. A user who unchecked a field and then opens and leaves its editor
  // does not get the field checked again.
  if (display == row.Display())
    return;
  row.SetDisplay(display);
  MetadataField& field = row.Field(*this);
  // What goes into the metadata can differ from what is shown: a choice stores the value behind
  // its text, a date is converted to its XMP form, and other fields store the text itself.
  CString stored = field.choice ? choiceValue : display;
  if (field.choice)
    field.rawValue = choiceValue;
  field.value = display;
  field.edited = true;
  if (IsDateProperty(field.property, field.namespaceURI)) {
    stored = display.IsEmpty() ? CString() : KelvraCore::DisplayDateToXMP(display);
    field.rawValue = stored;
  }
  // The same property may be listed in several groups. Copying both forms keeps the equal fields
  // from holding an old value.
  for (MetadataGroup& group : fGroups)
    for (MetadataField& other : group.fields)
      if (&other != &field && other.editable &&
          SameIgnoringCase(other.property, field.property) &&
          SameIgnoringCase(other.namespaceURI, field.namespaceURI)) {
        other.value = field.value;
        other.rawValue = field.rawValue;
      }
  fWorking->SetProperty(field.namespaceURI, field.property, stored, false);
  // A value that is not empty checks the field and an emptied one unchecks it. The test uses the
  // stored form, so a choice counts by its stored value and not by its text.
  SetFieldChecked(!stored.IsEmpty(), field, true);
}

void PCreateTemplateMetadataList::ClearAllValues() {
  // Closed before the values are cleared. RebuildRows closes the editor too, but only after the
  // loop, and an editor that validates as it closes could then write its text back into an emptied
  // field.
  CloseEditField();
  for (MetadataGroup& group : fGroups) {
    group.checkState = 0;
    for (MetadataField& field : group.fields) {
      if (field.structured)
        field.details.clear();
      else
        field.value = field.rawValue = CString();
      field.checked = false;
    }
  }
  fWorking.reset(new KelvraCore::MutableMetadata());
  // The marks are reset directly and not through SetFieldChecked, so the group states and the
  // count have to be set to zero here as well. The window hears of it through the one Notify at
  // the end.
  fCheckedCount = 0;
  RebuildRows();
  Notify();
}

// Widths of 36 or less are ignored, not raised to a minimum. An accepted width is written to the
// preferences at once, so a drag stores each step and the next dialog opens with the last one.
void PCreateTemplateMetadataList::SetLabelWidth(long width) {
  if (width == fLabelWidth || width <= 36)
    return;
  fLabelWidth = width;
  if (PPreferences* preferences = GetPreferences())
    preferences->SetLong(CString("CreateTemplateLabelWidth"), static_cast<int32_t>(width));
  RedrawView(false);
}

// Editing ---------------------------------------------------------------------------------------

Tarvo::CListSheetSlot* PCreateTemplateMetadataList::CurrentRow() const {
  // The row with an open editor goes before the selection. For a choice row both pointers are
  // null, because its menu opens no editor, and the selection is then what tells the row.
  if (fEditing != nullptr)
    return fEditing;
  if (fEditingMember != nullptr)
    return fEditingMember;
  return SelectedSlot();
}

bool PCreateTemplateMetadataList::CurrentRowRejected() const {
  Tarvo::CListSheetSlot* row = CurrentRow();
  if (auto* item = dynamic_cast<PCTMetadataItem*>(row))
    return item->rejected;
  if (auto* member = dynamic_cast<PCTMetadataSubItem*>(row))
    return member->rejected;
  return false;
}

// Validates and then closes the editor, whether or not the value was accepted. fEditing and
// fEditingMember are left as they are, so CurrentRow still names the row afterwards. EditNextValue
// relies on this, and the two functions that open a row reset the pointers themselves.
bool PCreateTemplateMetadataList::CommitOpenEditor() {
  Tarvo::CEditString* editor = GetEditField();
  bool accepted = true;
  if (editor != nullptr && IsEditFieldOpen()) {
    // A refused value put back into its editor stays refused until the
    // user types another.
    if (fEditing != nullptr)
      accepted = fEditing->rejected && editor->GetString() == fEditing->Display()
                     ? false
                     : ValidateItemValue(*editor, fEditing, true);
    else if (fEditingMember != nullptr)
      accepted = ValidateSubItemValue(*editor, fEditingMember, true);
  }
  CloseEditField();
  return accepted;
}

void PCreateTemplateMetadataList::OpenItemEditor(PCTMetadataItem& row) {
  // The previous editor is committed first, because the lines below move the selection and clear
  // the pointers that tell which row its text belongs to.
  CommitOpenEditor();
  SetSelectedSlot(&row, false);
  fEditing = nullptr;
  fEditingMember = nullptr;
  CRectL rect;
  row.GetSlotRect(*this, rect);
  const MetadataField& field = row.Field(*this);
  Draw2DContext context(*this);
  const long labelText =
      context.GetStyledTextWidth(CString::FromUTF8(TemplateText(field.label).UTF8String() + ":"),
                                 GetPanelSmallTextStyle());
  // The value column starts behind the wider of the chosen label width and this label. With a row
  // from 0 to 300 and l = 100, the box runs from 141 to 274 and the editor, two points inside it,
  // from 143 to 272.
  const long l = std::max(fLabelWidth, labelText);
  const CRectL box(rect.left + l + 41, rect.top + 1, rect.right - 26, rect.bottom);
  ScrollToRect(box, true, false);
  // From now on HandleKeyboard takes Tab and Return for moving and committing. Before the first
  // row is opened it passes them to the base class.
  fBeforeFirstEdit = false;
  RedrawView(false);
  // A choice field shows a menu in place of an editor. The click is made up here only to place the
  // menu at the lower left of the value column. The pick arrives in HandleValue, which finds the
  // row through the selection set above.
  if (field.choice) {
    PComboboxContextMenu* menu =
        GetChoicePopupMenu(CString(field.namespaceURI), CString(field.property), field.rawValue);
    Tarvo::CMouseClick click(CPointL(rect.left + l + 41, rect.bottom), Tarvo::CKeyboardMod(),
                             Tarvo::CSystemTime::Now(), Tarvo::CObjID(),
                             Tarvo::kID_PrimaryButton.ID());
    ClickContextMenu(click, *menu, &row);
    return;
  }
  // Has to be set before the editor is opened, since MakeEditField reads it to choose the field
  // class, the multi-line flag and the validator.
  fEditing = &row;
  OpenEditField(CRectL(rect.left + l + 43, rect.top + 3, rect.right - 28, rect.bottom - 2),
                GetPanelSmallTextStyle().font, row.Display(), Tarvo::ETextAlign(0), true);
}

// The counterpart of OpenItemEditor for a member of a structure entry, with the same order of
// steps: commit, clear, select, then menu or editor. The value column uses at least 60 as label
// width, so with a width of 40 the editor starts 103 points from the row's left edge.
void PCreateTemplateMetadataList::OpenSubItemEditor(PCTMetadataSubItem& row) {
  CommitOpenEditor();
  fEditing = nullptr;
  fEditingMember = nullptr;
  SetSelectedSlot(&row, false);
  CRectL rect;
  row.GetSlotRect(*this, rect);
  ScrollToRect(rect, true, false);
  fBeforeFirstEdit = false;
  const long left = rect.left + std::max<long>(fLabelWidth, 60) + 43;
  if (row.HasChoices()) {
    PComboboxContextMenu* menu =
        GetChoicePopupMenu(row.Entry()->GetFieldNamespace(), row.Member(), row.MemberValue());
    Tarvo::CMouseClick click(CPointL(left, rect.bottom), Tarvo::CKeyboardMod(),
                             Tarvo::CSystemTime::Now(), Tarvo::CObjID(),
                             Tarvo::kID_PrimaryButton.ID());
    ClickContextMenu(click, *menu, &row);
    return;
  }
  // Set before OpenEditField for the same reason as fEditing: MakeEditField attaches the member
  // validator only if it finds this pointer.
  fEditingMember = &row;
  OpenEditField(CRectL(left, rect.top + 1, rect.right - 7, rect.bottom - 1),
                GetPanelSmallTextStyle().font, row.MemberValue(), Tarvo::ETextAlign(0), true);
}

Tarvo::CEditString* PCreateTemplateMetadataList::MakeEditField(const CRectL& rect,
                                                               const Tarvo::CFont& font,
                                                               Tarvo::ETextAlign align) {
  // Only simple fields can be multi-line. They get a PCTEditString, which moves the check mark
  // while the user types, whereas a member row has no check mark of its own and uses the plain
  // class. The validator receives the row itself as data, so the row must outlive the editor.
  const bool multiLine = fEditing != nullptr && fEditing->Field(*this).multiLine;
  Tarvo::CEditString* field = nullptr;
  if (fEditing != nullptr)
    field = new PCTEditString(*this, *fEditing, rect, font, align, multiLine);
  else
    field = new Tarvo::CEditString(*this, rect, CRectL(), Tarvo::CFlags<unsigned long>(0x10003),
                                   Tarvo::CFlags<unsigned long>(0x30), Tarvo::kID_SheetEditField,
                                   Tarvo::CFlags<unsigned long>(4), font, align, 0);
  if (fEditing != nullptr)
    field->SetValidateCallback(&PCreateTemplateMetadataList::ValidateItemValue, fEditing);
  else if (fEditingMember != nullptr)
    field->SetValidateCallback(&PCreateTemplateMetadataList::ValidateSubItemValue, fEditingMember);
  // The field leaves these keys alone. The list's HandleKeyboard uses Tab to go to the next value
  // and Return or Enter to commit and move to the name field.
  field->SetIgnoreTab(true);
  field->SetIgnoreEscape(true);
  field->SetIgnoreEnter(true);
  return field;
}

// Callback of the item editor, with the row from MakeEditField in data. It checks the text by the
// kind of field, brings it into its normal form and hands it to SetItemValue. A false result means
// that nothing was stored. While the sheet is cancelling it returns false before any check, so a
// cancelled dialog shows no alert.
bool PCreateTemplateMetadataList::ValidateItemValue(Tarvo::CEditString& editor, void* data,
                                                    bool showMessages) {
  auto* row = static_cast<PCTMetadataItem*>(data);
  auto* list = row != nullptr ? dynamic_cast<PCreateTemplateMetadataList*>(row->GetSheet()) : nullptr;
  if (list == nullptr || list->IsCancelling())
    return false;
  // A refused value put back into its editor stays refused until the user
  // types another, also when the editor checks it again as it closes.
  if (row->rejected && editor.GetString() == row->Display())
    return false;
  MetadataField& field = row->Field(*list);
  CString text = editor.GetString();
  bool accepted = true;
  if (IsExtensionProperty(field, "MaxAvailHeight") || IsExtensionProperty(field, "MaxAvailWidth")) {
    if (!KelvraCore::NormalizeNonNegativeInteger(text)) {
      TemplateAlert(*list, TemplateText(CString("$$$/Kelvra/Metadata/IntegerError=Please provide a "
                                        "nonnegative integer.")));
      accepted = false;
    }
  } else if (IsExtensionProperty(field, "ModelAge")) {
    // Accepts several ages separated by commas, blanks or semicolons and joins them with
    // semicolons. "25, 30" becomes "25;;30", the empty part in the middle is skipped, and the
    // result is "25;30". Blank input stays empty and passes.
    text = TemplateTrimmed(text);
    if (!text.IsEmpty()) {
      std::string parts = text.UTF8String();
      std::replace(parts.begin(), parts.end(), ',', ';');
      std::replace(parts.begin(), parts.end(), ' ', ';');
      std::string joined;
      size_t at = 0;
      while (accepted && at <= parts.size()) {
        // Without a further separator find gives npos, and min turns that into the length. at then
        // becomes the length plus one, which ends the loop after the last part.
        const size_t end = std::min(parts.find(';', at), parts.size());
        CString part = CString::FromUTF8(parts.substr(at, end - at));
        at = end + 1;
        if (part.IsEmpty())
          continue;
        if (!KelvraCore::NormalizeNonNegativeInteger(part)) {
          TemplateAlert(*list, TemplateText(CString("$$$/Kelvra/Metadata/IntegerArrayError=Your input "
                                            "contains illegal character.")));
          accepted = false;
          break;
        }
        joined += (joined.empty() ? "" : ";") + part.UTF8String();
      }
      text = CString::FromUTF8(joined);
    }
  } else if (IsDateProperty(field.property, field.namespaceURI)) {
    // The shown form of a date is not sent through the parser when the user left it alone. It is
    // formed anew from rawValue, so a stored date that ParseUserDate would not accept can be
    // opened and left without an alert.
    if (text == row->Display() && !text.IsEmpty()) {
      if (!field.rawValue.IsEmpty())
        text = KelvraCore::FormatDateString(field.rawValue);
    } else if (!text.IsEmpty()) {
      int status = KelvraCore::ParseUserDate(text, nullptr);
      CString shortText;
      // Second try for a long date that the parser refused. If it can be turned into a short one,
      // the editor shows the short form and the input counts as valid without being parsed again.
      if (status != KelvraCore::DateOK && KelvraCore::LongDateToShortDate(text, &shortText)) {
        text = shortText;
        editor.SetString(text, false, false);
        status = KelvraCore::DateOK;
      }
      if (status == KelvraCore::DateFormatError) {
        if (showMessages) {
          std::string message =
              TemplateText(CString("$$$/Kelvra/Metadata/FormatError=Please provide a date in the "
                                   "form of  ^0."))
                  .UTF8String();
          const auto p = message.find("^0");
          if (p != std::string::npos)
            message.replace(p, 2, KelvraCore::GetLocalizedDatePattern().UTF8String());
          TemplateAlert(*list, CString::FromUTF8(message));
        }
        accepted = false;
      } else if (status == KelvraCore::DateTooOld) {
        if (showMessages)
          TemplateAlert(*list, TemplateText(CString("$$$/Kelvra/Metadata/DateTooOld=Dates prior to "
                                            "January 1, 1601 cannot be used.")));
        accepted = false;
      }
    }
  }
  if (!accepted) {
    // The flag and the restored text belong together. The test at the top refuses again as long as
    // the editor still shows row->Display(), and a different text typed by the user gets a fresh
    // check.
    row->rejected = true;
    editor.SetString(row->Display(), false, false);
    return false;
  }
  // The empty choice value is never used on this path, because OpenItemEditor opens a menu and not
  // an editor for choice fields.
  list->SetItemValue(*row, text, CString());
  row->rejected = false;
  list->RedrawView(false);
  return true;
}

// Callback of the member editor. The entry itself judges the value, after blanks around it are cut
// off. An accepted value goes into the entry, which the field's details also hold, so the field
// sees it without a copy. fWorking is not touched here.
bool PCreateTemplateMetadataList::ValidateSubItemValue(Tarvo::CEditString& editor, void* data,
                                                       bool showMessages) {
  auto* row = static_cast<PCTMetadataSubItem*>(data);
  auto* list = row != nullptr ? dynamic_cast<PCreateTemplateMetadataList*>(row->GetSheet()) : nullptr;
  if (list == nullptr || list->IsCancelling() || !row->Entry())
    return false;
  CString text = TemplateTrimmed(editor.GetString());
  if (!row->Entry()->ValidateFieldValue(row->Member(), text, showMessages)) {
    row->rejected = true;
    return false;
  }
  row->Entry()->SetFieldValue(row->Member(), text);
  row->Field(*list).edited = true;
  row->rejected = false;
  return true;
}

// Choice menu entries arrive as "value:" followed by the stored value, so a stored "x" comes as
// "value:x". rfind with position 0 tests just the start of the name. Other messages go to the base
// class, as does a choice that is not in the row's list.
bool PCreateTemplateMetadataList::HandleValue(const Tarvo::CValueMessage& message) {
  const std::string name = message.ID().GetNameString().UTF8String();
  if (name.rfind("value:", 0) != 0)
    return Tarvo::CListSheet::HandleValue(message);
  // The menu message does not say which row it belongs to. Both functions that open a row select
  // it before showing the menu, so the selection identifies it here.
  Tarvo::CListSheetSlot* current = SelectedSlot();
  if (auto* item = dynamic_cast<PCTMetadataItem*>(current)) {
    const MetadataField& field = item->Field(*this);
    if (!field.choice)
      return true;
    for (const MetadataChoice& entry :
         GetChoiceList(CString(field.namespaceURI), CString(field.property)))
      if ("value:" + entry.second.UTF8String() == name) {
        SetItemValue(*item, TemplateText(entry.first), entry.second);
        item->Redraw(false);
        return true;
      }
  } else if (auto* member = dynamic_cast<PCTMetadataSubItem*>(current)) {
    if (!member->HasChoices())
      return true;
    for (const MetadataChoice& entry :
         GetChoiceList(member->Entry()->GetFieldNamespace(), member->Member()))
      if ("value:" + entry.second.UTF8String() == name) {
        member->Entry()->SetFieldValue(member->Member(), entry.second);
        member->Field(*this).edited = true;
        member->Redraw(false);
        return true;
      }
  } else {
    return true;
  }
  return Tarvo::CListSheet::HandleValue(message);
}

// Lists the rows that Tab can reach, in the order on screen. Children are built before they are
// counted, and closed groups and closed structures are not entered, so Tab passes over their rows.
// The pointers hold only until the rows are rebuilt.
std::vector<Tarvo::CListSheetSlot*> PCreateTemplateMetadataList::ValueRows() {
  std::vector<Tarvo::CListSheetSlot*> rows;
  if (!HasRoot())
    return rows;
  std::function<void(Tarvo::CListSheetNode&)> walk = [&](Tarvo::CListSheetNode& node) {
    node.UpdateChildren();
    for (unsigned long i = 0; i < node.GetChildCount(); ++i) {
      Tarvo::CListSheetSlot* child = node.GetChildByIndex(i);
      if (dynamic_cast<PCTMetadataItem*>(child) != nullptr ||
          dynamic_cast<PCTMetadataSubItem*>(child) != nullptr)
        rows.push_back(child);
      else if (Tarvo::CListSheetNode* inner = child->AsNode(); inner != nullptr && inner->IsOpen())
        walk(*inner);
    }
  };
  walk(*GetRoot());
  return rows;
}

// The field argument is an index into the group's fields, not a position among the rows. The two
// differ because fields without a row are skipped and structures have rows of another type. A
// closed group is searched too, since UpdateChildren builds its rows first.
PCTMetadataItem* PCreateTemplateMetadataList::FindItem(size_t group, size_t field) {
  if (!HasRoot())
    return nullptr;
  Tarvo::CListSheetRoot* root = GetRoot();
  root->UpdateChildren();
  for (unsigned long i = 0; i < root->GetChildCount(); ++i) {
    auto* head = dynamic_cast<PCTMetadataHead*>(root->GetChildByIndex(i));
    if (head == nullptr || head->Group() != group)
      continue;
    head->UpdateChildren();
    for (unsigned long j = 0; j < head->GetChildCount(); ++j)
      if (auto* item = dynamic_cast<PCTMetadataItem*>(head->GetChildByIndex(j)))
        if (item->FieldIndex() == field)
          return item;
  }
  return nullptr;
}

// Moves the editor to the next or previous value row. The current row is taken before the commit
// and used afterwards to find the neighbour.
void PCreateTemplateMetadataList::EditNextValue(bool forward) {
  Tarvo::CListSheetSlot* current = CurrentRow();
  if (current == nullptr)
    return;
  if (IsEditFieldOpen())
    CommitOpenEditor();
  // A row whose value was refused is opened again, so the user cannot tab away from it until the
  // value is accepted.
  if (CurrentRowRejected() || (dynamic_cast<PCTMetadataItem*>(current) != nullptr &&
                               static_cast<PCTMetadataItem*>(current)->rejected)) {
    if (auto* item = dynamic_cast<PCTMetadataItem*>(current))
      OpenItemEditor(*item);
    else if (auto* member = dynamic_cast<PCTMetadataSubItem*>(current))
      OpenSubItemEditor(*member);
    return;
  }
  const std::vector<Tarvo::CListSheetSlot*> rows = ValueRows();
  if (rows.empty())
    return;
  const auto at = std::find(rows.begin(), rows.end(), current);
  Tarvo::CListSheetSlot* next = nullptr;
  // The walk wraps around. With rows A, B and C, Tab on C goes to A and Shift-Tab on A goes to C.
  // If the current row is not in the list, for example a heading, forward starts at the first row
  // and backward at the last.
  if (forward)
    next = at == rows.end() || at + 1 == rows.end() ? rows.front() : *(at + 1);
  else
    next = at == rows.end() || at == rows.begin() ? rows.back() : *(at - 1);
  if (auto* item = dynamic_cast<PCTMetadataItem*>(next))
    OpenItemEditor(*item);
  else if (auto* member = dynamic_cast<PCTMetadataSubItem*>(next))
    OpenSubItemEditor(*member);
}

// Tab and Shift-Tab step through the values. Return and the character 3 commit the open editor and
// move the focus to the name field with its text selected. Until a row has been opened for
// editing, keys go to the base class.
bool PCreateTemplateMetadataList::HandleKeyboard(const Tarvo::CKeyboardMessage& message) {
  if (!IsVisible() || !IsActive() || !IsEnabled() || fBeforeFirstEdit)
    return Tarvo::CListSheet::HandleKeyboard(message);
  if (message.Key().KeyCode() == kTemplateTabKey) {
    EditNextValue(!message.Modifiers().Shift());
    return true;
  }
  if (message.Key().KeyCode() == kTemplateReturnKey || message.MatchesChar(3)) {
    CommitOpenEditor();
    if (Tarvo::CWindow* window = GetWindow())
        if (auto* name = dynamic_cast<Tarvo::CEditString*>(window->FindChildPane(
              Tarvo::CObjID("Kelvra/CreateTemplateDialog/TemplateNameEdit"), true))) {
        name->BecomeBullseye(false);
        name->SelectAll();
      }
    return true;
  }
  return Tarvo::CListSheet::HandleKeyboard(message);
}

// Returns the label column width at the row under the pointer if the pointer is on the column's
// edge, and 0 otherwise, so 0 can serve as "no". With w = 100 the edge covers 133 to 142 points
// from the row's left. A label wider than fLabelWidth moves the edge for its own row.
long PCreateTemplateMetadataList::ColumnBoundaryAt(const CPointL& where) {
  if (!IsEnabled() || !IsActive())
    return 0;
  long y = 0;
  Tarvo::CListSheetSlot* slot = HasRoot() ? GetRoot()->FindLocation(where, y) : nullptr;
  Draw2DContext context(*this);
  long w = 0;
  if (auto* item = dynamic_cast<PCTMetadataItem*>(slot))
    w = std::max<long>(fLabelWidth, context.GetStyledTextWidth(TemplateText(item->Field(*this).label),
                                                              GetPanelSmallTextStyle()) + 1);
  else if (auto* member = dynamic_cast<PCTMetadataSubItem*>(slot))
    w = std::max<long>(fLabelWidth, context.GetStyledTextWidth(member->DisplayText(),
                                                              GetPanelSmallTextStyle()) + 30);
  else
    return 0;
  CRectL rect;
  slot->GetSlotRect(*this, rect);
  const long x = where.x - rect.left;
  return x >= std::max<long>(w + 33, 36) && x <= w + 42 ? w : 0;
}

void PCreateTemplateMetadataList::SetCursor(const Tarvo::CMouseState& state) {
  if (ColumnBoundaryAt(state.Where()) > 0)
    Tarvo::BarLtoRCursor().Set();
  else
    Tarvo::CListSheet::SetCursor(state);
}

void PCreateTemplateMetadataList::Click(const Tarvo::CMouseClick& click) {
  const long w = ColumnBoundaryAt(click.Where());
  if (w == 0) {
    Tarvo::CListSheet::Click(click);
    return;
  }
  PCTMetaColumnTracker tracker(*this, w);
  tracker.Track(click);
}

// Live check mark and column drag ----------------------------------------------------------------

PCTEditString::PCTEditString(PCreateTemplateMetadataList& list, PCTMetadataItem& row,
                             const CRectL& rect, const Tarvo::CFont& font, Tarvo::ETextAlign align,
                             bool multiLine)
    : Tarvo::CEditString(list, rect, CRectL(), Tarvo::CFlags<unsigned long>(0x10003),
                         Tarvo::CFlags<unsigned long>(0x30), Tarvo::kID_SheetEditField,
                         Tarvo::CFlags<unsigned long>(multiLine ? 5 : 4), font, align, 0),
      fList(list), fRow(row) {}

// Keeps the check mark in step with the typed text: the first character checks the field and
// deleting the last one unchecks it. The value itself is stored only when the editor validates.
// While changes are muted the mark is left alone.
void PCTEditString::Changed() {
  if ((EditFlags() & kChangesMuted) == 0) {
    MetadataField& field = fRow.Field(fList);
    const bool filled = !GetString().IsEmpty();
    if (filled != field.checked) {
      fList.SetFieldChecked(filled, field, true);
      fList.RedrawView(false);
    }
  }
  Tarvo::CEditString::Changed();
}

PCTMetaColumnTracker::PCTMetaColumnTracker(PCreateTemplateMetadataList& list, long startWidth)
    : Tarvo::CTracker(&list, Tarvo::kTracker_XAutoScroll | Tarvo::kTracker_YAutoScroll),
      fList(list), fStartWidth(startWidth) {}

bool PCTMetaColumnTracker::TrackChange(bool, bool) {
  // The distance is measured from where the drag began and applied to the width at that time.
  // Adding up steps between two calls would let the edge drift away from the pointer.
  DragBy(fCurrent.Where().x - fStart.Where().x);
  return true;
}

void PCTMetaColumnTracker::DragBy(long distance) {
  CRectL bounds;
  fList.GetBounds(bounds);
  long candidate = fStartWidth + distance;
  if (candidate + 20 <= 35)
    candidate = 36 - 20;
  else if (candidate + 20 > bounds.Width() - 24)
    candidate = bounds.Width() - 24 - 20;
  // The editor's rectangle was computed from the old label width and would no longer lie over its
  // box.
  fList.CloseEditField();
  const long width = candidate - 20;
  if (width != fList.GetLabelWidth() && width > 36)
    fList.SetLabelWidth(width);
  // Multi-line rows wrap their text in the space that the label column leaves, so their heights
  // can change with the width and the sheet has to be measured again.
  fList.InvalidateSheetSize();
  fList.UpdateSheetSize(false);
}

void PCreateTemplateMetadataList::DrawSheetBackground(const Tarvo::CRegion& region) {
  Draw2DContext context(*this);
  BoxStyle fill;
  fill.topColor = fill.bottomColor = 0xFFEEEEEE;
  context.DrawBox(region.GetBounds(), fill);
}

Tarvo::CListSheetRoot* PCreateTemplateMetadataList::MakeRoot() { return new PCTMetadataRoot(*this); }

// Rows ------------------------------------------------------------------------------------------

void PCTMetadataRoot::BuildChildren() {
  auto* list = dynamic_cast<PCreateTemplateMetadataList*>(GetSheet());
  if (list == nullptr)
    return;
  MetadataGroupList& groups = list->Groups();
  // Each heading keeps g, its index in the full group list. Groups without a row leave gaps, so a
  // heading's position on screen must not be used as a group index.
  for (size_t g = 0; g < groups.size(); ++g) {
    if (!list->GroupHasRow(groups[g]))
      continue;
    auto* head = new PCTMetadataHead(this, g);
    AppendChild(head, false, false);
    // The open state comes from the group, where PressAt stores it, and so survives a rebuild of
    // the rows.
    head->SetOpen(groups[g].expanded);
  }
  if (!IsOpen())
    SetOpen(true);
}

PCTMetadataHead::PCTMetadataHead(Tarvo::CListSheetNode* parent, size_t group)
    : Tarvo::CListSheetNode(parent), fGroup(group) {}

void PCTMetadataHead::BuildChildren() {
  auto* list = dynamic_cast<PCreateTemplateMetadataList*>(GetSheet());
  if (list == nullptr || fGroup >= list->Groups().size())
    return;
  // Structures get a heading row of their own and other editable fields a simple row. A structured
  // field in the two namespaces tested below that StructureKind does not know gets no row, even if
  // it is editable.
  MetadataGroup& group = list->Groups()[fGroup];
  fTitle = TemplateText(group.label);
  for (size_t f = 0; f < group.fields.size(); ++f) {
    const MetadataField& field = group.fields[f];
    const int32_t kind = PCTMetadataSubHead::StructureKind(field);
    if (kind >= 0) {
      auto* row = new PCTMetadataSubHead(this, fGroup, f, kind, KelvraCore::IptcExtStructPtr());
      AppendChild(row, false, false);
      // The entries must exist before the next line asks HasChildren, since a structure starts
      // open only if it has some.
      row->UpdateChildren();
      row->SetOpen(row->HasChildren());
    } else if (field.editable && !(field.structured &&
                                   (SameIgnoringCase(field.namespaceURI, kXMP_NS_IPTCExt) ||
                                    SameIgnoringCase(field.namespaceURI, kXMP_NS_PLUS)))) {
      AppendChild(new PCTMetadataItem(this, fGroup, f), false, false);
    }
  }
}

void PCTMetadataHead::PressAt(PCreateTemplateMetadataList& list, long x) {
  UpdateChildren();
  // The left 18 points hold the triangle and open or close the group. A press further right
  // switches the check marks of the whole group.
  if (HasChildren() && x <= 18) {
    // Recorded before the toggle, while IsOpen still gives the old state, so the group remembers
    // the state it is about to take.
    list.Groups()[fGroup].expanded = !IsOpen();
    list.CloseEditField();
    list.ToggleNode(*this, false);
    return;
  }
  MetadataGroup& group = list.Groups()[fGroup];
  // Read once before the loop, because SetFieldChecked changes checkState as it goes. A partly
  // checked group is filled first: with one of three fields checked, the first press checks the
  // other two and the next press clears all three.
  const bool uncheck = group.checkState == 2;
  for (MetadataField& field : group.fields)
    if (field.editable && (uncheck || !field.checked))
      list.SetFieldChecked(!uncheck, field, false);
  list.Notify();
  list.RedrawView(false);
}

void PCTMetadataHead::ClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick& click, long x,
                                long) {
  if (auto* list = dynamic_cast<PCreateTemplateMetadataList*>(&sheet)) {
    CRectL rect;
    GetSlotRect(sheet, rect);
    PressAt(*list, click.Where().x - rect.left);
    (void)x;
  }
}

bool PCTMetadataHead::MultiClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick&,
                                     unsigned long, long, long) {
  if (auto* list = dynamic_cast<PCreateTemplateMetadataList*>(&sheet))
    PressAt(*list, 0);
  return true;
}

void PCTMetadataHead::DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion&, const CRectL& rect,
                               long) {
  auto* list = dynamic_cast<PCreateTemplateMetadataList*>(&sheet);
  if (list == nullptr)
    return;
  Draw2DContext context(sheet);
  BoxStyle left, band;
  left.topColor = left.bottomColor = 0xFFEEEEEE;
  band.topColor = band.bottomColor = 0xFFC1C1C1;
  context.DrawBox(CRectL(rect.left, rect.top, rect.left + 33, rect.bottom), left);
  context.DrawBox(CRectL(rect.left + 33, rect.top, rect.right, rect.bottom), band);
  Tarvo::CIcon triangle(Tarvo::kIconSetNormalType, IsOpen() ? "DiscloseDownX.png" : "DiscloseRightX.png");
  if (!triangle.IsEmpty())
    context.DrawIconCentered(triangle, rect.left + 9, rect.top + 8, 1.0f);
  context.SetStrokeGray(0.4f, 1.0f);
  context.StrokeRect(CRectL(rect.left + 18, rect.top + 2, rect.left + 32, rect.top + 16));
  // State 0 leaves the box empty, 2 shows a check mark and 1 a dash. If the icon cannot be loaded,
  // a filled square or a narrow bar is drawn in its place.
  const int32_t state = list->Groups()[fGroup].checkState;
  if (state != 0) {
    Tarvo::CIcon mark(state == 2 ? "PSlotCheckmark.png" : "PSlotDashmark.png");
    if (!mark.IsEmpty())
      context.DrawIcon(mark, CRectL(rect.left + 18, rect.top + 2, rect.left + 32, rect.top + 16), 1);
    else
      context.FillRect(state == 2 ? CRectL(rect.left + 21, rect.top + 5, rect.left + 29, rect.top + 13)
                                  : CRectL(rect.left + 21, rect.top + 8, rect.left + 29, rect.top + 10));
  }
  // The title comes from the group itself: a closed group has built no
  // rows yet, and its heading still names it.
  if (fTitle.IsEmpty())
    fTitle = TemplateText(list->Groups()[fGroup].label);
  TextStyle style = GetPanelHeaderTextStyle();
  context.DrawStyledText(fTitle, CRectL(rect.left + 35, rect.top, rect.right, rect.bottom), style);
}

// Structure rows ---------------------------------------------------------------------------------

int32_t PCTMetadataSubHead::StructureKind(const MetadataField& field) {
  if (!field.structured || field.property == nullptr || field.namespaceURI == nullptr)
    return -1;
  static const std::pair<const char*, const char*> kKinds[] = {
      {kXMP_NS_IPTCExt, "LocationShown"}, {kXMP_NS_IPTCExt, "LocationCreated"},
      {kXMP_NS_IPTCExt, "ArtworkOrObject"}, {kXMP_NS_IPTCExt, "RegistryId"},
      {kXMP_NS_PLUS, "ImageSupplier"},      {kXMP_NS_PLUS, "ImageCreator"},
      {kXMP_NS_PLUS, "CopyrightOwner"},     {kXMP_NS_PLUS, "Licensor"}};
  for (int32_t k = 0; k < 8; ++k)
    if (std::strcmp(field.namespaceURI, kKinds[k].first) == 0 &&
        std::strcmp(field.property, kKinds[k].second) == 0)
      return k;
  return -1;
}

uint32_t PCTMetadataSubHead::MaximumEntries(int32_t kind) {
  static const uint32_t kMaximum[] = {kNoEntryLimit, 1, kNoEntryLimit, kNoEntryLimit, 1, 3, 3, 3};
  return kind >= 0 && kind < 8 ? kMaximum[kind] : kNoEntryLimit;
}

// One class serves two levels. Kinds 0 to 7 are the heading of a structure and carry no entry.
// Adding 8 marks the row of a single entry, so an entry of LocationCreated, kind 1, has kind 9.
// Entry rows are indented further.
PCTMetadataSubHead::PCTMetadataSubHead(Tarvo::CListSheetNode* parent, size_t group, size_t field,
                                       int32_t kind, KelvraCore::IptcExtStructPtr entry)
    : Tarvo::CListSheetNode(parent), fGroup(group), fField(field), fKind(kind),
      fEntry(std::move(entry)), fIndent(kind >= 8 ? 47 : 18) {}

// Looked up by index on each call, since the list owns the fields and the row holds no pointer to
// one.
MetadataField& PCTMetadataSubHead::Field(PCreateTemplateMetadataList& list) const {
  return list.Groups()[fGroup].fields[fField];
}

void PCTMetadataSubHead::BuildChildren() {
  auto* list = dynamic_cast<PCreateTemplateMetadataList*>(GetSheet());
  if (list == nullptr)
    return;
  MetadataField& field = Field(*list);
  if (fKind < 8) {
    fTitle = TemplateText(field.label);
    const uint32_t maximum = MaximumEntries(fKind);
    if (field.details.size() > maximum)
      field.details.resize(maximum);
    for (const KelvraCore::IptcExtStructPtr& entry : field.details) {
      auto* row = new PCTMetadataSubHead(this, fGroup, fField, fKind + 8, entry);
      AppendChild(row, false, false);
      row->SetOpen(true);
    }
    return;
  }
  // An entry row without an entry has nothing to show. Otherwise it gets one member row per field
  // of the entry, and these share the entry with the field's details.
  if (!fEntry)
    return;
  fTitle = TemplateText(fEntry->GetTitleKey());
  for (uint32_t i = 0; i < fEntry->GetFieldCount(); ++i)
    AppendChild(new PCTMetadataSubItem(this, fGroup, fField, fEntry, fEntry->GetFieldName(i)),
                false, false);
}

bool PCTMetadataSubHead::CanAdd(PCreateTemplateMetadataList& list) const {
  return fKind < 8 && Field(list).details.size() < MaximumEntries(fKind);
}

// On a structure heading the icon adds an empty entry, and on an entry row it deletes that entry.
// Both ways close the editor before the rows change.
void PCTMetadataSubHead::DoActionIcon(PCreateTemplateMetadataList& list) {
  MetadataField& field = Field(list);
  if (fKind < 8) {
    if (!CanAdd(list))
      return;
    list.CloseEditField();
    // Created before the list is changed, so a property for which no structure can be made leaves
    // field and rows as they were.
    KelvraCore::IptcExtStructPtr entry = KelvraCore::CreateIptcExtStruct(CString(field.property));
    if (!entry)
      return;
    auto* row = new PCTMetadataSubHead(this, fGroup, fField, fKind + 8, entry);
    // Row and details share the same entry object, which is how text typed in the member rows
    // reaches the field. Adding an entry also checks the field, even though its members are still
    // empty.
    field.details.push_back(entry);
    AppendChild(row, true, false);
    SetOpen(true);
    row->SetOpen(true);
    list.SetFieldChecked(true, field, true);
    Redraw(false);
    return;
  }
  list.CloseEditField();
  auto& details = field.details;
  // Compares pointers, so only this row's entry goes and another entry with the same contents
  // stays.
  details.erase(std::remove(details.begin(), details.end(), fEntry), details.end());
  // Fetched now because the row no longer exists after RemoveChild. For the same reason nothing
  // may use a member of this row after that call.
  Tarvo::CListSheetNode* parent = GetParent();
  // Without entries the structure has nothing to store, so it is closed and its field unchecked.
  if (details.empty()) {
    if (auto* structure = dynamic_cast<PCTMetadataSubHead*>(parent))
      structure->SetOpen(false);
    list.SetFieldChecked(false, field, true);
  }
  if (parent != nullptr)
    parent->RemoveChild(this, true, false); // deletes this row
}

void PCTMetadataSubHead::ClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick& click, long,
                                   long) {
  auto* list = dynamic_cast<PCreateTemplateMetadataList*>(&sheet);
  if (list == nullptr)
    return;
  CRectL rect;
  GetSlotRect(sheet, rect);
  const long x = click.Where().x - rect.left;
  // The icon's range is set by DrawSlot, relative to the row's left edge, because it depends on
  // the width of the title. It stays negative until the row has been drawn, and no click can hit
  // it before that.
  if (fIconLeft >= 0 && x >= fIconLeft && x <= fIconRight) {
    DoActionIcon(*list);
    // Must return directly, since DoActionIcon may have deleted this row.
    return;
  }
  if (fKind < 8) {
    // With an indent of 18 the triangle covers 32 to 49 and the check box 18 to 34. The triangle
    // is tested first, so it wins in the overlap from 32 to 34.
    if (x >= fIndent + 14 && x <= fIndent + 31) {
      list->CloseEditField();
      list->ToggleNode(*this, false);
    } else if (x >= fIndent && x <= fIndent + 16) {
      MetadataField& field = Field(*list);
      list->SetFieldChecked(!field.checked, field, true);
      Redraw(false);
    }
  } else if (x >= fIndent && x <= fIndent + 17) {
    list->CloseEditField();
    list->ToggleNode(*this, false);
  }
}

bool PCTMetadataSubHead::MultiClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick& click,
                                        unsigned long, long, long) {
  CRectL rect;
  GetSlotRect(sheet, rect);
  // A double-click left of the icon toggles the row. On the icon it does nothing further, so two
  // quick clicks there do not also open or close the structure.
  if (fIconLeft < 0 || click.Where().x - rect.left < fIconLeft)
    sheet.ToggleNode(*this, false);
  return true;
}

void PCTMetadataSubHead::DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion&,
                                  const CRectL& rect, long) {
  auto* list = dynamic_cast<PCreateTemplateMetadataList*>(&sheet);
  if (list == nullptr)
    return;
  Draw2DContext context(sheet);
  BoxStyle band;
  band.topColor = band.bottomColor = fKind < 8 ? 0xFFD9D9D9 : 0xFFE6E6E6;
  context.DrawBox(rect, band);
  long x = rect.left + fIndent;
  if (fKind < 8) {
    context.SetStrokeGray(0.4f, 1.0f);
    context.StrokeRect(CRectL(x, rect.top + 2, x + 14, rect.top + 16));
    if (Field(*list).checked)
      context.FillRect(CRectL(x + 3, rect.top + 5, x + 11, rect.top + 13));
    x += 14;
  }
  Tarvo::CIcon triangle(Tarvo::kIconSetNormalType, IsOpen() ? "DiscloseDownX.png" : "DiscloseRightX.png");
  // A heading without entries shows a faint triangle, as there is nothing to open.
  if (!triangle.IsEmpty())
    context.DrawIconCentered(triangle, x + 8, rect.top + 8, HasChildren() || fKind >= 8 ? 1.0f : 0.4f);
  x += 17;
  TextStyle style = GetPanelItemTextStyle(false);
  const long titleWidth = context.GetStyledTextWidth(fTitle, style);
  context.DrawStyledText(fTitle, CRectL(x, rect.top, x + titleWidth + 2, rect.bottom), style);
  // Stored relative to the row, since ClickSlot compares it with a position measured from the
  // row's left edge.
  fIconLeft = x + titleWidth + 6 - rect.left;
  fIconRight = fIconLeft + 16;
  // An entry can be deleted whenever it is shown. The add icon is dimmed when the structure has
  // reached its maximum or the list is not enabled and active.
  const bool enabled = fKind >= 8 || (CanAdd(*list) && list->IsEnabled() && list->IsActive());
  Tarvo::CIcon icon(Tarvo::kIconSetNormalType, fKind < 8 ? "IconNew.png" : "IconTrash.png");
  if (!icon.IsEmpty())
    context.DrawIcon(icon, CRectL(rect.left + fIconLeft, rect.top + 1, rect.left + fIconRight,
                                  rect.bottom - 1),
                     enabled ? 1.0f : 0.35f);
}

// Simple rows ------------------------------------------------------------------------------------

PCTMetadataItem::PCTMetadataItem(Tarvo::CListSheetNode* parent, size_t group, size_t field)
    : Tarvo::CListSheetSlot(parent), fGroup(group), fField(field) {
  // The text is a copy taken now. Later changes reach the row only through SetDisplay or by
  // building the rows again.
  if (auto* list = dynamic_cast<PCreateTemplateMetadataList*>(GetSheet())) {
    const MetadataField& f = Field(*list);
    fLabel = TemplateText(f.label);
    fDisplay = f.value;
  }
}

MetadataField& PCTMetadataItem::Field(PCreateTemplateMetadataList& list) const {
  return list.Groups()[fGroup].fields[fField];
}

CPointL PCTMetadataItem::CalculateSlotSize() {
  auto* list = dynamic_cast<PCreateTemplateMetadataList*>(GetSheet());
  // A single-line or empty value gives the standard height of 21. Multi-line text is measured at
  // the width left beside the label, at least 40: with 400 points and a label width of 100 it
  // wraps at 220. Text 42 high gives a row of 49, and text below 14 again gives 21.
  if (list == nullptr || !Field(*list).multiLine || fDisplay.IsEmpty())
    return CPointL(256, 17 + 4);
  Draw2DContext context(*list);
  CPointL size;
  CRectL bounds;
  list->GetBounds(bounds);
  context.MeasureText(fDisplay, std::max<long>(bounds.Width() - list->GetLabelWidth() - 80, 40),
                      2000, GetPanelSmallTextStyle().font, size, false);
  return CPointL(256, std::max<long>(size.y, 14) + 7);
}

void PCTMetadataItem::ClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick& click, long,
                                long) {
  auto* list = dynamic_cast<PCreateTemplateMetadataList*>(&sheet);
  if (list == nullptr)
    return;
  CRectL rect;
  GetSlotRect(sheet, rect);
  // The left 39 points, which contain the box, toggle the check mark, and anything further right
  // opens the value. The whole view is redrawn because the group's heading may change its mark as
  // well.
  if (click.Where().x - rect.left > 39) {
    list->OpenItemEditor(*this);
    return;
  }
  MetadataField& field = Field(*list);
  list->SetFieldChecked(!field.checked, field, true);
  list->RedrawView(false);
}

void PCTMetadataItem::DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion&, const CRectL& rect,
                               long) {
  auto* list = dynamic_cast<PCreateTemplateMetadataList*>(&sheet);
  if (list == nullptr)
    return;
  const MetadataField& field = Field(*list);
  Draw2DContext context(sheet);
  BoxStyle back;
  back.topColor = back.bottomColor = field.row % 2 == 1 ? 0xFFEEEEEE : 0xFFFFFFFF;
  context.DrawBox(rect, back);
  context.SetStrokeGray(0.4f, 1.0f);
  context.StrokeRect(CRectL(rect.left + 18, rect.top + 2, rect.left + 32, rect.top + 16));
  if (field.checked) {
    Tarvo::CIcon mark("PSlotCheckmark.png");
    if (!mark.IsEmpty())
      context.DrawIcon(mark, CRectL(rect.left + 18, rect.top + 2, rect.left + 32, rect.top + 16), 1);
    else
      context.FillRect(CRectL(rect.left + 21, rect.top + 5, rect.left + 29, rect.top + 13));
  }
  const TextStyle& style = GetPanelSmallTextStyle();
  // A label wider than the column pushes only its own value box to the right. With a label width
  // of 100 and a label 120 wide, column is 121 and the box starts at 162 instead of 141.
  const long column =
      std::max<long>(list->GetLabelWidth(), context.GetStyledTextWidth(fLabel, style) + 1);
  context.DrawStyledText(CString::FromUTF8(fLabel.UTF8String() +
                                             TemplateText(CString("$$$/Kelvra/Metadata/MetadataItem/PrependValue=:")).UTF8String()),
                         CRectL(rect.left + 34, rect.top + 2, rect.left + 34 + column + 6, rect.bottom),
                         style);
  const CRectL box(rect.left + 34 + column + 7, rect.top + 1, rect.right - 5, rect.bottom - 1);
  BoxStyle white;
  white.topColor = white.bottomColor = 0xFFFFFFFF;
  white.borderWidth = 1;
  white.borderColor = 0xFF9E9E9E;
  context.DrawBox(box, white);
  // The row being edited leaves its box blank, so the old text does not show around the editor
  // that lies over it.
  if (list->fEditing != this)
    context.DrawStyledText(fDisplay, CRectL(box.left + 3, box.top + 1, box.right - 18, box.bottom),
                           style);
  if (field.choice) {
    Tarvo::CIcon arrow("Pref_Openers_Down_Arrow");
    if (!arrow.IsEmpty())
      context.DrawIconCentered(arrow, box.right - 8, box.top + (box.bottom - box.top) / 2, 1.0f);
  }
}

// Member rows ---------------------------------------------------------------------------------------

PCTMetadataSubItem::PCTMetadataSubItem(Tarvo::CListSheetNode* parent, size_t group, size_t field,
                                       KelvraCore::IptcExtStructPtr entry, const CString& member)
    : Tarvo::CListSheetSlot(parent), fGroup(group), fField(field), fEntry(std::move(entry)),
      fMember(member), fLabel(TemplateText(fEntry->GetFieldLabelKey(member))),
      fChoice(fEntry->HasValueChoices(member)) {}

MetadataField& PCTMetadataSubItem::Field(PCreateTemplateMetadataList& list) const {
  return list.Groups()[fGroup].fields[fField];
}

// Read from the entry each time, so a member row needs no refresh after a change, unlike an item
// row. The entry must not be null, as the constructor already uses it.
CString PCTMetadataSubItem::MemberValue() const { return fEntry->GetFieldValue(fMember); }

// For a choice the stored value is looked up without regard to ASCII letter case and replaced by
// its text. A stored value missing from the list gives an empty string, so the box looks empty
// although MemberValue still returns the value.
CString PCTMetadataSubItem::DisplayText() const {
  const CString value = MemberValue();
  if (!fChoice)
    return value;
  const std::string lower = [&] {
    std::string s = value.UTF8String();
    for (char& c : s)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }();
  for (const MetadataChoice& entry : GetChoiceList(fEntry->GetFieldNamespace(), fMember)) {
    std::string stored = entry.second.UTF8String();
    for (char& c : stored)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (stored == lower)
      return TemplateText(entry.first);
  }
  return CString();
}

void PCTMetadataSubItem::ClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick&, long, long) {
  if (auto* list = dynamic_cast<PCreateTemplateMetadataList*>(&sheet))
    list->OpenSubItemEditor(*this);
}

void PCTMetadataSubItem::DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion&,
                                  const CRectL& rect, long) {
  auto* list = dynamic_cast<PCreateTemplateMetadataList*>(&sheet);
  if (list == nullptr)
    return;
  Draw2DContext context(sheet);
  BoxStyle back;
  back.topColor = back.bottomColor = 0xFFFFFFFF;
  context.DrawBox(rect, back);
  const TextStyle& style = GetPanelSmallTextStyle();
  const long left = rect.left + 47 + 18;
  // The 29 points taken off make up for the deeper indent. With a label width of 100 the column is
  // 71 and the box starts at 65 + 71 + 7 = 143, which is where OpenSubItemEditor puts its editor.
  // At least 30 points remain for the label.
  const long column = std::max<long>(list->GetLabelWidth() - 29, 30);
  context.DrawStyledText(CString::FromUTF8(fLabel.UTF8String() + ":"), CRectL(left, rect.top + 2, left + column, rect.bottom),
                         style);
  const CRectL box(left + column + 7, rect.top + 1, rect.right - 5, rect.bottom - 1);
  BoxStyle white;
  white.topColor = white.bottomColor = 0xFFFFFFFF;
  white.borderWidth = 1;
  white.borderColor = 0xFF9E9E9E;
  context.DrawBox(box, white);
  if (list->fEditingMember != this)
    context.DrawStyledText(DisplayText(), CRectL(box.left + 3, box.top + 1, box.right - 18, box.bottom),
                           style);
}

} // namespace KelvraUI

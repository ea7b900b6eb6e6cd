//===- application/find/PSearchCriteriaPane.cpp - One criteria row --------===//
#include "application/find/PSearchCriteriaPane.h"

#include <bitset>

#include "application/find/PSearchDialog.h"
#include "framework/controls/CButton.h"
#include "framework/controls/CEditString.h"
#include "framework/controls/CRadioPopup.h"
#include "framework/drawing/CIcon.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CProcessEvent.h"
#include "framework/runtime/CValueMessage.h"

namespace KelvraUI {

using Tarvo::CObjID;
using Tarvo::CRectL;
using Tarvo::CString;

namespace {

constexpr int32_t kRowControlHeight = 20;
constexpr uint32_t kRowBinding = Tarvo::kBind_Left | Tarvo::kBind_Top;
constexpr char kFieldPopupID[] = "Kelvra/SearchCriteriaPane/SearchFieldPopup";
constexpr char kOperatorPopupID[] = "Kelvra/SearchCriteriaPane/OperandPopup";
constexpr char kValuePopupID[] = "Kelvra/SearchCriteriaPane/ValuePopup";
constexpr char kTextParameterID[] = "Kelvra/SearchCriteriaPane/TextParameter";
constexpr char kRemoveButtonID[] = "Kelvra/SearchCriteriaPane/RemoveButton";
constexpr char kAddButtonID[] = "Kelvra/SearchCriteriaPane/AddButton";

// The slots held by live rows. The set is shared by all rows in the program, not kept per dialog,
// and a slot is taken in the constructor and given back in the destructor.
std::bitset<PSearchCriteriaPane::kMaxRows> gRowSlots;

unsigned long TakeRowSlot() {
  // The lowest free slot wins, so slots of deleted rows are used again: with 0, 1 and 3 taken, the
  // next row gets 2.
  for (unsigned long slot = 0; slot < gRowSlots.size(); ++slot)
    if (!gRowSlots[slot]) {
      gRowSlots.set(slot);
      return slot;
    }
  return 0;
}

CRectL RowCentered(int32_t left, int32_t right, int32_t mid, int32_t height) {
  // The bottom is computed from the top, so odd heights stay exact. With mid 15, height 20 gives 5
  // to 25 and height 17 gives 7 to 24.
  return CRectL(left, mid - height / 2, right, mid - height / 2 + height);
}

void ShowRowControl(Tarvo::CView* view, bool shown) {
  if (view == nullptr)
    return;
  // Enabled and visible change together, so a hidden control is not left enabled.
  if (shown) {
    view->Enable();
    view->Show();
  } else {
    view->Disable();
    view->Hide();
  }
}

} // namespace

// The definition is kept by reference and must outlive the row. Construction fills only the field
// pop-up; the operators and values come with the first SetRow().
PSearchCriteriaPane::PSearchCriteriaPane(Tarvo::CView& parent, const CRectL& frame,
                                         PSearchDialog* dialog,
                                         const KelvraCore::SearchDefinition& definition)
    // A target, so that its text field can take the keyboard focus.
    : Tarvo::CPane(parent, frame, Tarvo::kView_Target, kRowBinding, CObjID()), fDialog(dialog),
      fDefinition(definition), fSlot(TakeRowSlot()) {
  ID(CObjID("Kelvra/SearchDialog/SearchCriterion", kMaxRows, fSlot));
  BuildControls();
}

PSearchCriteriaPane::~PSearchCriteriaPane() {
  // From here on HandleValue() passes messages straight to the base class and no longer touches
  // the row's controls.
  fDestroying = true;
  gRowSlots.reset(fSlot);
}

void PSearchCriteriaPane::BuildControls() {
  const Tarvo::CFont& font = ControlFont();
  const int32_t R = View().Width(), mid = kLineHeight / 2;
  const int32_t buttons = 52;
  // The 30 is three gaps of 10, after the field, the operator and the value. Field and operator
  // each take three tenths of the rest, and the value gets what remains. At a width of 582 the
  // field spans 0 to 150, the operator 160 to 310, the value 320 to 520, and the buttons start at
  // 536 and 564.
  const int32_t field = (R - buttons - 30) * 3 / 10;
  const int32_t op = (R - buttons - 30) * 3 / 10;
  int32_t x = 0;
  fFieldPopup = new Tarvo::CRadioPopup(*this, RowCentered(x, x + field, mid, kRowControlHeight), 0,
                                       kRowBinding, CObjID(kFieldPopupID, kMaxRows, fSlot), 0, font,
                                       60);
  x += field + 10;
  fOperatorPopup = new Tarvo::CRadioPopup(*this, RowCentered(x, x + op, mid, kRowControlHeight), 0,
                                          kRowBinding, CObjID(kOperatorPopupID, kMaxRows, fSlot), 0,
                                          font, 12);
  x += op + 10;
  const CRectL value = RowCentered(x, R - buttons - 10, mid, kRowControlHeight);
  // The value pop-up and the text field share one rectangle; FillValueEntry() shows at most one of
  // them.
  fValuePopup = new Tarvo::CRadioPopup(*this, value, 0, kRowBinding,
                                       CObjID(kValuePopupID, kMaxRows, fSlot), 0, font, 40);
  fValueField = new Tarvo::CEditString(
      *this, value, CRectL(), Tarvo::CFlags<unsigned long>(0),
      Tarvo::CFlags<unsigned long>(kRowBinding), CObjID(kTextParameterID, kMaxRows, fSlot),
      Tarvo::CFlags<unsigned long>(0), font, Tarvo::kAlign_Left, 255);
  fRemoveButton = new Tarvo::CIconButton(*this, CRectL(R - 46, mid - 8, R - 28, mid + 9), 0,
                                         kRowBinding, CObjID(kRemoveButtonID, kMaxRows, fSlot),
                                         Tarvo::CIconSet("Minus.png"), Tarvo::CPointL(),
                                         Tarvo::kButtonStyle_Bevel, Tarvo::kPushButton, Tarvo::kOff);
  fAddButton = new Tarvo::CIconButton(*this, CRectL(R - 18, mid - 8, R, mid + 9), 0, kRowBinding,
                                      CObjID(kAddButtonID, kMaxRows, fSlot),
                                      Tarvo::CIconSet("Plus.png"), Tarvo::CPointL(),
                                      Tarvo::kButtonStyle_Bevel, Tarvo::kPushButton, Tarvo::kOff);
  FillFieldPopup();
}

const KelvraCore::SearchCriteria* PSearchCriteriaPane::Criterion() const {
  // The size is cast to a signed type so that a negative index, the mark for no criterion,
  // compares correctly. The pointer returned leads into the definition's own list.
  if (fRow.criterion < 0 || fRow.criterion >= static_cast<int32_t>(fDefinition.criteriaList.size()))
    return nullptr;
  return &fDefinition.criteriaList[fRow.criterion];
}

void PSearchCriteriaPane::FillFieldPopup() {
  fFieldPopup->RemoveAllItems(false, false);
  fFieldIndexes.clear();
  for (size_t i = 0; i < fDefinition.criteriaList.size(); ++i) {
    const KelvraCore::SearchCriteria& criterion = fDefinition.criteriaList[i];
    if (IsCriterionDivider(criterion)) {
      fFieldPopup->AppendDivider(false, false);
      // A divider takes up a pop-up position too, so it gets an entry of -1 to keep the two lists
      // in step. For a field, a divider and a field the indexes are 0, -1, 2, and station 3 leads
      // to criterion 2.
      fFieldIndexes.push_back(-1);
      continue;
    }
    fFieldPopup->AppendNewItem(
        new Tarvo::CRadioPopupItem(fFieldPopup, CriterionMenuText(criterion), 0, 0, nullptr), false,
        false);
    fFieldIndexes.push_back(static_cast<int32_t>(i));
  }
  fFieldPopup->UpdateItems(false);
}

void PSearchCriteriaPane::FillOperatorPopup() {
  fOperatorPopup->RemoveAllItems(false, false);
  const KelvraCore::SearchCriteria* criterion = Criterion();
  fOperatorCodes = criterion != nullptr ? CriterionOperators(*criterion) : std::vector<int32_t>();
  // Stations count from 1, and the first operator is the fallback when the row's own is not
  // offered by this field. With codes 3, 5, 7 a row asking for 5 gets station 2, while one asking
  // for -1 gets station 1.
  unsigned long station = 1;
  for (size_t i = 0; i < fOperatorCodes.size(); ++i) {
    fOperatorPopup->AppendNewItem(
        new Tarvo::CRadioPopupItem(fOperatorPopup, OperatorMenuText(fOperatorCodes[i]), 0, 0,
                                   nullptr),
        false, false);
    if (fOperatorCodes[i] == fRow.operatorType)
      station = static_cast<unsigned long>(i + 1);
  }
  fOperatorPopup->UpdateItems(false);
  if (!fOperatorCodes.empty()) {
    fOperatorPopup->SetStation(station, false);
    // Written back so that the row holds the operator the pop-up shows, also after the fallback.
    fRow.operatorType = fOperatorCodes[station - 1];
  }
}

// Depends on the row's criterion and operator, so both must be settled first. Hiding the entry for
// an operator without a value does not clear a typed text, which is there again when the user
// picks an operator that needs it.
void PSearchCriteriaPane::FillValueEntry() {
  const KelvraCore::SearchCriteria* criterion = Criterion();
  const bool menu = criterion != nullptr && CriterionHasValueMenu(*criterion);
  const bool needed = !OperatorTakesNoValue(fRow.operatorType);
  fValues.clear();
  fValuePopup->RemoveAllItems(false, false);
  if (menu) {
    unsigned long station = 1;
    for (const auto& [value, shown] : CriterionValues(*criterion)) {
      // The menu shows the readable text, or the value itself when there is none. fValues keeps
      // the raw value, which is what the row stores.
      fValuePopup->AppendNewItem(
          new Tarvo::CRadioPopupItem(fValuePopup, shown.IsEmpty() ? value : shown, 0, 0, nullptr),
          false, false);
      fValues.push_back(value);
      if (value == fRow.value)
        station = static_cast<unsigned long>(fValues.size());
    }
    fValuePopup->UpdateItems(false);
    if (!fValues.empty()) {
      fValuePopup->SetStation(station, false);
      // A value not in the menu is replaced by the first one here, so the row agrees with what is
      // shown.
      fRow.value = fValues[station - 1];
    }
  } else {
    fValueField->SetString(fRow.value, false, false);
  }
  ShowRowControl(fValuePopup, menu && needed);
  ShowRowControl(fValueField, !menu && needed);
}

// Works from left to right, because the field decides the operators, and field and operator decide
// the value entry. The stored row may differ from the one given, so callers should read it back
// with GetRow().
void PSearchCriteriaPane::SetRow(const CriteriaRow& row) {
  fRow = row;
  if (Criterion() == nullptr || Criterion()->IsDivider()) {
    // Looks for the first entry that is not a divider. If there is none the criterion stays -1,
    // Criterion() gives null and the operator list is left empty.
    fRow.criterion = -1;
    for (int32_t index : fFieldIndexes)
      if (index >= 0) {
        fRow.criterion = index;
        break;
      }
  }
  for (size_t i = 0; i < fFieldIndexes.size(); ++i)
    if (fFieldIndexes[i] == fRow.criterion)
      fFieldPopup->SetStation(static_cast<unsigned long>(i + 1), false);
  FillOperatorPopup();
  FillValueEntry();
  RedrawView(false);
}

void PSearchCriteriaPane::UpdateAddRemoveButtons(int32_t rows) {
  // With one row only add is enabled, from 2 to 12 both are, and at 13 only remove is.
  rows < kMaxRows ? fAddButton->Enable() : fAddButton->Disable();
  rows > 1 ? fRemoveButton->Enable() : fRemoveButton->Disable();
}

void PSearchCriteriaPane::FocusValue() {
  // The field is hidden when the criterion has a value menu or the operator takes no value.
  if (!fValueField->IsShown())
    return;
  fValueField->BecomeBullseye(true);
  fValueField->SelectAll();
}

bool PSearchCriteriaPane::HandleValue(const Tarvo::CValueMessage& message) {
  if (fDestroying)
    return Tarvo::CPane::HandleValue(message);
  const CObjID id = message.ID();
  if (id == fFieldPopup->ID()) {
    const unsigned long station = fFieldPopup->GetStation();
    // Station 0, a divider and the field already chosen are all ignored, so picking the same field
    // again keeps the operator and value.
    if (station > 0 && station <= fFieldIndexes.size() && fFieldIndexes[station - 1] >= 0 &&
        fFieldIndexes[station - 1] != fRow.criterion) {
      CriteriaRow row;
      row.criterion = fFieldIndexes[station - 1];
      // No operator is carried over from the old field; -1 makes FillOperatorPopup() take the new
      // field's first one.
      row.operatorType = -1;
      SetRow(row);
      FocusValue();
    }
    return true;
  }
  if (id == fOperatorPopup->ID()) {
    const unsigned long station = fOperatorPopup->GetStation();
    if (station > 0 && station <= fOperatorCodes.size()) {
      fRow.operatorType = fOperatorCodes[station - 1];
      // The new operator may need a value where the old one did not, or the reverse, so the entry
      // is set up again.
      FillValueEntry();
      RedrawView(false);
    }
    return true;
  }
  if (id == fValuePopup->ID()) {
    const unsigned long station = fValuePopup->GetStation();
    if (station > 0 && station <= fValues.size())
      fRow.value = fValues[station - 1];
    return true;
  }
  if (id == fValueField->ID()) {
    fRow.value = fValueField->GetString();
    return false; // the dialog sees the change too
  }
  return Tarvo::CPane::HandleValue(message);
}

bool PSearchCriteriaPane::HandleCommand(const Tarvo::CCommandMessage& message) {
  if (message.ID() == fRemoveButton->ID()) {
    // The row is deleted by the dialog, after this handler has returned.
    if (fDialog != nullptr && !message.Posted()) {
      Tarvo::CCommandMessage posted(this, message.ID());
      Tarvo::CMessageEvent::Post(posted, fDialog, Tarvo::CMessageEvent::kRouteTarget, 0);
    }
    return true;
  }
  if (message.ID() == fAddButton->ID()) {
    // The dialog is called directly here, with this row marking where the new one goes.
    if (fDialog != nullptr)
      fDialog->AddRowAfter(this);
    return true;
  }
  return Tarvo::CPane::HandleCommand(message);
}

} // namespace KelvraUI

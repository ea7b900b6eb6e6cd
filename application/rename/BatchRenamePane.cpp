//===- application/rename/BatchRenamePane.cpp - One element row -----------===//

#include "application/rename/BatchRenamePane.h"

#include <bitset>

#include "application/rename/BatchRenameDialog.h"
#include "application/dialogs/ConflictPrompts.h"
#include "application/rename/BatchRenameElements.h"
#include "framework/controls/CButton.h"
#include "framework/controls/CEditNumber.h"
#include "framework/controls/CEditString.h"
#include "framework/controls/CRadioPopup.h"
#include "framework/controls/CStaticText.h"
#include "framework/controls/CSystemButton.h"
#include "framework/drawing/CIcon.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CProcessEvent.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/text/NumberConversion.h"
#include "framework/views/CCursor.h"

namespace KelvraUI {

using Tarvo::CObjID;
using Tarvo::CRectL;
using Tarvo::CString;

namespace {

// Builds and runs one row of the batch rename dialog, which edits a single naming element. All
// controls are created once, and SetElement then fills, shows or hides them to suit the element's
// kind. Changes come back through HandleValue, whose handlers write them into the element, mark
// the preset modified and let the dialog refresh. Each pop-up has a list of codes beside it, and
// the pop-up's station, counted from 1, picks the entry. The add and remove buttons arrive through
// HandleCommand and are passed to the dialog, which owns the set of rows.
constexpr int32_t kControlHeight = 20;
constexpr uint32_t kTopLeft = Tarvo::kBind_Left | Tarvo::kBind_Top;

// The three pop-up ids are combined with the row's slot when the controls are built. The ids of
// the text fields and check boxes below are used as they are, so they are equal in every row.
constexpr char kTypePopupID[] = "Kelvra/BatchRenamePane/TypePopup";
constexpr char kValuePopupID[] = "Kelvra/BatchRenamePane/ValuePopup";
constexpr char kFormatPopupID[] = "Kelvra/BatchRenamePane/FormatPopup";
constexpr char kValueEditStringID[] = "Kelvra/BatchRenamePane/ValueEditString";
constexpr char kValueEditNumberID[] = "Kelvra/BatchRenamePane/ValueEditNumber";
constexpr char kFindEditStringID[] = "Kelvra/BatchRenamePane/FindEditString";
constexpr char kReplaceEditStringID[] = "Kelvra/BatchRenamePane/ReplaceEditString";
constexpr char kIgnoreCaseCheckID[] = "Kelvra/BatchRenamePane/IgnoreCaseCheck";
constexpr char kReplaceAllCheckID[] = "Kelvra/BatchRenamePane/ReplaceAllCheck";
constexpr char kUseRegularExpressionCheckID[] = "Kelvra/BatchRenamePane/UseRegularExpressionCheck";

/// The ten slots of the ids' blocks that live rows hold: every row's pop-ups
/// get ids (and so menus) of their own.
std::bitset<10> gSlots;

// Takes the lowest free slot. If slots 0, 1 and 2 are held and the row with 1 goes away, the next
// row gets 1 again.
unsigned long TakeSlot() {
  for (unsigned long slot = 0; slot < gSlots.size(); ++slot)
    if (!gSlots[slot]) {
      gSlots.set(slot);
      return slot;
    }
  return 0; // more rows than one dialog holds: they share the first menus
}

// The bottom is computed from the top and not from mid, so the height is exact for odd values too:
// mid 20 and height 17 give 12 to 29, whereas mid + height / 2 would end at 28.
CRectL Centered(int32_t left, int32_t right, int32_t mid, int32_t height) {
  return CRectL(left, mid - height / 2, right, mid - height / 2 + height);
}

// The codes 0 to count - 1, in table order; the fill methods filter this list, so their pop-ups
// keep that order.
std::vector<int32_t> Range(int32_t count) {
  std::vector<int32_t> codes;
  for (int32_t code = 0; code < count; ++code)
    codes.push_back(code);
  return codes;
}

// Enabled state and visibility change together, so a hidden control is also a disabled one. A null
// view is skipped.
void SetShown(Tarvo::CView* view, bool shown) {
  if (!view)
    return;
  if (shown) {
    view->Enable();
    view->Show();
  } else {
    view->Disable();
    view->Hide();
  }
}

} // namespace

BatchRenamePane::BatchRenamePane(Tarvo::CView& parent, const CRectL& frame,
                                 BatchRenameDialog* dialog)
    // A target, so that its text fields can take the keyboard focus.
    : Tarvo::CPane(parent, frame, Tarvo::kView_Target, kTopLeft, CObjID()),
      fDialog(dialog), fSlot(TakeSlot()) {
  // The base class is constructed before fSlot has a value, so it gets an empty id first and the
  // real one is set here. BuildControls needs the slot as well and therefore comes after.
  ID(CObjID("BatchRenamePane", 10, fSlot));
  BuildControls();
}

BatchRenamePane::~BatchRenamePane() {
  // From here on HandleValue passes value messages straight to CPane, so none of them reaches the
  // element or the dialog while the row is going away.
  fDestroying = true;
  gSlots.reset(fSlot);
}

void BatchRenamePane::BuildControls() {
  const unsigned long serial = fSlot;
  const Tarvo::CFont& font = ControlFont();
  const int32_t L = 0, R = View().Width(), h = kLineHeight, mid = h / 2;
  // Shares the width among three pop-ups with gaps of 10, leaving the right end to the two
  // buttons. For a width of 704, e is 600 / 3 + 10 = 210: type spans 0 to 210, value 220 to 420,
  // format 430 to 630, and the buttons start at 658.
  const int32_t e = static_cast<int32_t>(static_cast<unsigned>(R - L - 104) / 3) + 10;
  fTypeFrame = Centered(L, L + e, mid, kControlHeight);
  fValueFrame = Centered(L + e + 10, L + 2 * e, mid, kControlHeight);
  fFormatFrame = Centered(L + 2 * e + 10, L + 3 * e, mid, kControlHeight);
  // The place for the format pop-up when the kind has no option pop-up, so that no hole is left in
  // the middle of the row; FillFormatPopup chooses between the two frames.
  fMiddleFormatFrame = fValueFrame;
  fTypePopup = new Tarvo::CRadioPopup(*this, fTypeFrame, 0, kTopLeft,
                                      CObjID(kTypePopupID, 10, serial), 0, font, 13);
  fValuePopup = new Tarvo::CRadioPopup(*this, fValueFrame, 0, kTopLeft,
                                       CObjID(kValuePopupID, 10, serial), 0, font, 33);
  fFormatPopup = new Tarvo::CRadioPopup(*this, fFormatFrame, 0, kTopLeft,
                                        CObjID(kFormatPopupID, 10, serial), 0, font, 23);
  fValueEditString = new Tarvo::CEditString(
      *this, fValueFrame, CRectL(), Tarvo::CFlags<unsigned long>(0), Tarvo::CFlags<unsigned long>(kTopLeft),
      CObjID(kValueEditStringID), Tarvo::CFlags<unsigned long>(0), font, Tarvo::kAlign_Left, 0);
  // Lies on the same frame as the text field above. Its bounds of 0 and 999999 agree with what
  // SequenceNumberElement::SetValue accepts, so the two need to change together.
  fValueEditNumber = new Tarvo::CEditNumber(
      *this, fValueFrame, CRectL(), Tarvo::CFlags<unsigned long>(0), Tarvo::CFlags<unsigned long>(kTopLeft),
      CObjID(kValueEditNumberID), Tarvo::CFlags<unsigned long>(0), font, Tarvo::kAlign_Left, 6,
      Tarvo::CFlags<unsigned long>(0), 0, 1, 0, 999999, 1, 10);
  // The two value fields overlap, so only one may be visible; UpdateTextFields swaps them by kind.
  fValueEditNumber->Hide();
  fRemoveButton = new Tarvo::CIconButton(*this, CRectL(R - 46, mid - 8, R - 28, mid + 9), 0, kTopLeft,
                                         CObjID("Kelvra/BatchRenamePane/RemoveButton"),
                                         Tarvo::CIconSet("Minus.png"), Tarvo::CPointL(),
                                         Tarvo::kButtonStyle_Bevel, Tarvo::kPushButton, Tarvo::kOff);
  fAddButton = new Tarvo::CIconButton(*this, CRectL(R - 18, mid - 8, R, mid + 9), 0, kTopLeft,
                                      CObjID("Kelvra/BatchRenamePane/AddButton"),
                                      Tarvo::CIconSet("Plus.png"), Tarvo::CPointL(),
                                      Tarvo::kButtonStyle_Bevel, Tarvo::kPushButton, Tarvo::kOff);
  fRemoveButton->AddTip(
      Localised("$$$/Kelvra/BatchRenameDialog/RemoveButtonTip=Remove this text from the filenames"), 0);
  fAddButton->AddTip(
      Localised("$$$/Kelvra/BatchRenameDialog/AddButtonTip=Add more text to the filenames"), 0);
  // The String Substitution lines.
  const int32_t y2 = mid + h - 4, y3 = y2 + h - 4;
  const CString findText = Localised("$$$/Kelvra/BatchRenameDialog/FindLabel=Find:");
  const CString replaceText = Localised("$$$/Kelvra/BatchRenameDialog/ReplaceLabel=Replace with:");
  const int32_t findWidth = 40, replaceWidth = 90;
  // The 158 covers the left indent of 50, three gaps of 10 and 78 left free at the right. For a
  // width of 704 each field gets (704 - 40 - 90 - 158) / 2 = 208, and the second one ends at 626.
  const int32_t field =
      static_cast<int32_t>(static_cast<unsigned>(R - L - findWidth - replaceWidth - 158) / 2);
  // x is the left edge of the next control and moves on by each width plus a gap of 10, so the
  // order of these blocks is the order on screen.
  int32_t x = L + 50;
  fFindLabel = new Tarvo::CStaticText(*this, Centered(x, x + findWidth, y2, 16),
                                      Tarvo::CFlags<unsigned long>(0),
                                      Tarvo::CFlags<unsigned long>(kTopLeft), CObjID(), findText,
                                      font, Tarvo::kAlign_Left, Tarvo::kAlign_Center, false, false);
  x += findWidth + 10;
  fFindEditString = new Tarvo::CEditString(
      *this, Centered(x, x + field, y2, kControlHeight), CRectL(), Tarvo::CFlags<unsigned long>(0),
      Tarvo::CFlags<unsigned long>(kTopLeft), CObjID(kFindEditStringID),
      Tarvo::CFlags<unsigned long>(0), font, Tarvo::kAlign_Left, 100);
  x += field + 10;
  fReplaceLabel = new Tarvo::CStaticText(
      *this, Centered(x, x + replaceWidth, y2, 16), Tarvo::CFlags<unsigned long>(0),
      Tarvo::CFlags<unsigned long>(kTopLeft), CObjID(), replaceText, font, Tarvo::kAlign_Left,
      Tarvo::kAlign_Center, false, false);
  x += replaceWidth + 10;
  fReplaceEditString = new Tarvo::CEditString(
      *this, Centered(x, x + field, y2, kControlHeight), CRectL(), Tarvo::CFlags<unsigned long>(0),
      Tarvo::CFlags<unsigned long>(kTopLeft), CObjID(kReplaceEditStringID),
      Tarvo::CFlags<unsigned long>(0), font, Tarvo::kAlign_Left, 100);
  // Back to the indent for the third line.
  x = L + 50;
  // Captures x by reference and advances it, so each call places its box to the right of the one
  // before: 50 to 160, 170 to 280, 290 to 480. Swapping two calls swaps the boxes.
  auto check = [&](const char* id, const char* label, int32_t width, Tarvo::EButtonValue value) {
    auto* made = new Tarvo::CCheckButton(*this, Centered(x, x + width, y3, 18), 0, kTopLeft,
                                         CObjID(id), font, Localised(label), value, false);
    x += width + 10;
    return made;
  };
  fIgnoreCaseCheck =
      check(kIgnoreCaseCheckID, "$$$/Kelvra/BatchRenameDialog/IgnoreCaseLabel=Ignore Case", 110,
            Tarvo::kOff);
  // Starts switched on, in step with the default of replaceAll in StringSubstitutionElement.
  fReplaceAllCheck =
      check(kReplaceAllCheckID, "$$$/Kelvra/BatchRenameDialog/ReplaceAllLabel=Replace All", 110,
            Tarvo::kOn);
  fUseRegularExpressionCheck = check(
      kUseRegularExpressionCheckID,
      "$$$/Kelvra/BatchRenameDialog/UseRegularExpressionLabel=Use Regular Expression", 190,
      Tarvo::kOff);
  // Has to come last, because it touches all seven substitution controls and they must exist by
  // then.
  UpdateSubstitutionControls();
}

int32_t BatchRenamePane::WantedHeight() const {
  // The second and third lines each sit 4 closer than a full line height, the same step
  // BuildControls uses for y2 and y3, hence three lines minus 8. The two places have to agree.
  return fKind == kBatchRenameStringSubstitution ? 3 * kLineHeight - 8 : kLineHeight;
}

// Returns a copy of the list behind one of the row's pop-ups; the entry at index i belongs to
// station i + 1. A pop-up that is not one of this row's three gives an empty list.
std::vector<int32_t> BatchRenamePane::Codes(const Tarvo::CRadioPopup* popup) const {
  if (popup == fTypePopup)
    return fKindCodes;
  if (popup == fValuePopup)
    return fOptionCodes;
  if (popup == fFormatPopup)
    return fFormatCodes;
  return {};
}

// Points the row at another element without deleting the old one. fKind is set first because the
// calls below read it. A null element counts as kind 0 and leaves the option and format pop-ups
// empty, and so hidden.
void BatchRenamePane::SetElement(BatchRenameElement* element) {
  fElement = element;
  fKind = element ? element->GetType() : 0;
  FillKindPopup();
  UpdateTextFields();
  FillOptionPopup();
  FillFormatPopup();
  UpdateSubstitutionControls();
}

// Rebuilds a pop-up and its code list together, so that stations and codes keep matching; changing
// one alone would make a choice select the wrong code.
void BatchRenamePane::Fill(Tarvo::CRadioPopup* popup, std::vector<int32_t>& codes,
                           const std::vector<int32_t>& all, int32_t current,
                           CString (*label)(uint32_t)) {
  popup->RemoveAllItems(false, false);
  codes = all;
  // Stations count from 1, and 0 stands for an empty list. The first entry is the fallback when
  // the current code is not in the list.
  unsigned long station = codes.empty() ? 0 : 1;
  for (size_t i = 0; i < codes.size(); ++i) {
    popup->AppendNewItem(new Tarvo::CRadioPopupItem(
                             popup, Localised(label(static_cast<uint32_t>(codes[i])).UTF8String().c_str()),
                             0, 0, nullptr),
                         false, false);
    // For the codes 27, 28, 29, 30 and a current code of 29, the match is at index 2 and the
    // station becomes 3.
    if (codes[i] == current)
      station = static_cast<unsigned long>(i + 1);
  }
  popup->UpdateItems(false);
  popup->SetStation(station, false);
  // A pop-up with nothing to choose from is hidden, which is how a kind without options or formats
  // loses the control.
  SetShown(popup, !codes.empty());
}

// Three kinds are left out of the menu, so a station is not simply the code plus one. In table
// order FolderName has code 11 but station 9, which is why OnKindChanged looks the kind up in
// fKindCodes.
void BatchRenamePane::FillKindPopup() {
  std::vector<int32_t> kinds;
  for (int32_t code : Range(kBatchRenameTypeCount))
    if (code != kBatchRenameCompatibility && code != kBatchRenamePreserveFilename &&
        code != kBatchRenameAutoExtension)
      kinds.push_back(code);
  Fill(fTypePopup, fKindCodes, kinds, fKind, &GetBatchRenameTypeLabel);
}

// Offers the codes the element's IsValidFormat accepts. That method tests option codes, matching
// SetFormat, which stores into fOption.
void BatchRenamePane::FillOptionPopup() {
  std::vector<int32_t> options;
  if (fElement)
    for (int32_t code : Range(kBatchRenameOptionCount))
      if (fElement->IsValidFormat(code))
        options.push_back(code);
  Fill(fValuePopup, fOptionCodes, options, fElement ? fElement->GetOptionCode() : 0,
       &GetBatchRenameOptionLabel);
}

// Offers the codes IsValidOption accepts, the counterpart of SetOption. The answer can change with
// the element's option: a current filename set to its number suffix accepts none, and the pop-up
// disappears.
void BatchRenamePane::FillFormatPopup() {
  std::vector<int32_t> formats;
  if (fElement)
    for (int32_t code : Range(kBatchRenameFormatCount))
      if (fElement->IsValidOption(code))
        formats.push_back(code);
  const bool middle = fKind == kBatchRenameSequenceLetter || fKind == kBatchRenameFolderName;
  // The frame is set on every fill, so the pop-up also moves back when the row changes from a
  // sequence letter or folder name to another kind.
  fFormatPopup->SetEnclosureView(middle ? fMiddleFormatFrame : fFormatFrame);
  Fill(fFormatPopup, fFormatCodes, formats, fElement ? fElement->GetFormatCode() : 0,
       &GetBatchRenameFormatLabel);
}

// Picks the value field for the kind: the text field for text and extension, the number field for
// a sequence number, neither for the rest. Without an element the fields stay as they are.
void BatchRenamePane::UpdateTextFields() {
  if (!fElement)
    return;
  if (fKind == kBatchRenameText || fKind == kBatchRenameNewExtension) {
    SetShown(fValueEditNumber, false);
    SetShown(fValueEditString, true);
    // Records whether the field shows a real value or only the grey hint; OnTextFieldValue uses it
    // to decide whether the field has to be emptied first.
    fValueShown = fElement->GetValue().NotEmpty();
    fValueEditString->SetString(
        fValueShown ? fElement->GetValue()
                    : CString(fKind == kBatchRenameText
                                  ? "$$$/Kelvra/BatchRename/HintTypeText=Type Text"
                                  : "$$$/Kelvra/BatchRename/HintTypeExtension=Type Extension"),
        !fValueShown, false);
  } else if (fKind == kBatchRenameSequenceNumber) {
    SetShown(fValueEditString, false);
    fValueShown = false;
    SetShown(fValueEditNumber, true);
    const CString value = fElement->GetValue();
    // An empty value shows as 1, the same number a new SequenceNumberElement starts with.
    fValueEditNumber->SetValue(value.IsEmpty() ? 1 : Tarvo::StringToInt32(value));
  } else {
    SetShown(fValueEditString, false);
    SetShown(fValueEditNumber, false);
  }
}

void BatchRenamePane::UpdateSubstitutionControls() {
  // The cast gives null for any other kind and for a missing element, so this one test covers both
  // and the seven controls are hidden.
  auto* substitution = dynamic_cast<StringSubstitutionElement*>(fElement);
  const bool shown = substitution != nullptr;
  for (Tarvo::CView* view :
       std::initializer_list<Tarvo::CView*>{fFindLabel, fFindEditString, fReplaceLabel,
                                            fReplaceEditString, fIgnoreCaseCheck, fReplaceAllCheck,
                                            fUseRegularExpressionCheck})
    SetShown(view, shown);
  // Cleared before the early return, so a row that leaves string substitution does not carry over
  // flags from its former element.
  fFindShown = fReplaceShown = false;
  if (!shown)
    return;
  const CString hint("$$$/Kelvra/BatchRename/HintTypeText=Type Text");
  // An empty string shows the hint in its place, and the flag remembers which of the two is on
  // display, separately for each field.
  fFindShown = substitution->find.NotEmpty();
  fFindEditString->SetString(fFindShown ? substitution->find : hint, !fFindShown, false);
  fReplaceShown = substitution->replaceWith.NotEmpty();
  fReplaceEditString->SetString(fReplaceShown ? substitution->replaceWith : hint, !fReplaceShown,
                                false);
  fIgnoreCaseCheck->SetValue(substitution->ignoreCase ? Tarvo::kOn : Tarvo::kOff);
  fReplaceAllCheck->SetValue(substitution->replaceAll ? Tarvo::kOn : Tarvo::kOff);
  fUseRegularExpressionCheck->SetValue(substitution->useRegularExpression ? Tarvo::kOn
                                                                          : Tarvo::kOff);
}

// Without a dialog both buttons are disabled. Whether a row can be added or removed depends on the
// other rows, so the dialog is asked each time and nothing is stored here.
void BatchRenamePane::UpdateAddRemoveButtons(bool redraw) {
  const bool add = fDialog && fDialog->CanAddRow();
  const bool remove = fDialog && fDialog->CanRemoveRow();
  add ? fAddButton->Enable() : fAddButton->Disable();
  remove ? fRemoveButton->Enable() : fRemoveButton->Disable();
  if (redraw && IsVisible())
    RedrawView(false);
}

// The numbers form a contract with the callers, so existing ones must keep their meaning. Text
// fields also have their content selected, so that typing replaces it. A number not listed does
// nothing.
void BatchRenamePane::FocusControl(int32_t control) {
  switch (control) {
  case 0:
    fTypePopup->BecomeBullseye(true);
    break;
  case 1:
    fValuePopup->BecomeBullseye(true);
    break;
  case 2:
    fValueEditString->BecomeBullseye(true);
    fValueEditString->SelectAll();
    break;
  case 3:
    fFormatPopup->BecomeBullseye(true);
    break;
  case 4:
    fFindEditString->BecomeBullseye(true);
    fFindEditString->SelectAll();
    break;
  case 5:
    fReplaceEditString->BecomeBullseye(true);
    fReplaceEditString->SelectAll();
    break;
  case 6:
    fIgnoreCaseCheck->BecomeBullseye(true);
    break;
  case 7:
    fReplaceAllCheck->BecomeBullseye(true);
    break;
  case 8:
    fUseRegularExpressionCheck->BecomeBullseye(true);
    break;
  default:
    break;
  }
}

void BatchRenamePane::Modified() {
  if (fDialog)
    fDialog->SetPresetModified(true);
}

void BatchRenamePane::OnKindChanged() {
  const unsigned long station = fTypePopup->GetStation();
  // Station 0 means nothing is selected, and the upper bound guards the index on the next line,
  // where station 1 reads entry 0.
  if (!fDialog || station == 0 || station > fKindCodes.size())
    return;
  const int32_t kind = fKindCodes[station - 1];
  // Choosing the kind already shown must not replace the element, or the values entered in it
  // would be lost.
  if (kind == fKind)
    return;
  // The tool swaps the element in its own list and returns the new one. From here on only the
  // replacement is used; a null result leaves the row on its present element.
  BatchRenameElement* replacement = fDialog->GetTool().ReplaceElement(fElement, kind);
  if (!replacement)
    return;
  SetElement(replacement);
  Modified();
  // Comes after SetElement because WantedHeight reads fKind: a change to or from string
  // substitution switches the row between one line and three.
  fDialog->LayOutRows();
}

void BatchRenamePane::OnTextFieldValue(Tarvo::CEditString* field, bool& shown, long code) {
  // The first default message while the hint is on display empties the field and stops there, so
  // the hint text is not written into the element.
  if (code == Tarvo::kValue_Default && !shown && fKind != kBatchRenameSequenceNumber) {
    field->SetString(CString(), false, false);
    shown = true;
    return;
  }
  // Only codes from kValue_Default to kValue_Stepped carry text to store; others are ignored.
  if (code < Tarvo::kValue_Default || code > Tarvo::kValue_Stepped)
    return;
  const CString text = field->GetString();
  bool changed = false;
  if (field == fValueEditString && fElement) {
    // The comparison has to come before SetValue, which overwrites the old value. Equal text does
    // not mark the preset as modified.
    changed = !text.Equals(fElement->GetValue());
    fElement->SetValue(text);
  } else if (auto* substitution = dynamic_cast<StringSubstitutionElement*>(fElement)) {
    // Both substitution fields share this branch, and the sender decides which string is written.
    // The strings are public members, so they are assigned directly and not through SetValue.
    CString& target = field == fFindEditString ? substitution->find : substitution->replaceWith;
    changed = !text.Equals(target);
    target = text;
  }
  if (changed)
    Modified();
}

void BatchRenamePane::OnOptionChanged() {
  const unsigned long station = fValuePopup->GetStation();
  if (fElement && station > 0 && station <= fOptionCodes.size()) {
    // The option goes in before the format list is rebuilt, since the formats on offer may depend
    // on it.
    fElement->SetFormat(fOptionCodes[station - 1]);
    FillFormatPopup();
    Modified();
  }
}

void BatchRenamePane::OnFormatChanged() {
  const unsigned long station = fFormatPopup->GetStation();
  if (fElement && station > 0 && station <= fFormatCodes.size()) {
    // Nothing has to be rebuilt here: a new format does not alter the list of options.
    fElement->SetOption(fFormatCodes[station - 1]);
    Modified();
  }
}

void BatchRenamePane::OnNumberFieldValue(long code) {
  // Accepts a shorter range of codes than the text fields do, ending at kValue_Entered. The text
  // goes to SetValue, which for a sequence number also restarts the count.
  if (fElement && code >= Tarvo::kValue_Default && code <= Tarvo::kValue_Entered) {
    fElement->SetValue(fValueEditNumber->GetString());
    Modified();
  }
}

void BatchRenamePane::OnSubstitutionCheck() {
  if (auto* substitution = dynamic_cast<StringSubstitutionElement*>(fElement)) {
    // All three boxes are read whichever one was clicked, so one handler serves them all and the
    // element always matches the screen.
    substitution->ignoreCase = fIgnoreCaseCheck->IsOn();
    substitution->replaceAll = fReplaceAllCheck->IsOn();
    substitution->useRegularExpression = fUseRegularExpressionCheck->IsOn();
    Modified();
  }
}

// Sends a control's message to its handler by id. Messages from other senders, and those that
// arrive during destruction, go to the base class.
bool BatchRenamePane::HandleValue(const Tarvo::CValueMessage& message) {
  if (fDestroying)
    return Tarvo::CPane::HandleValue(message);
  const CObjID id = message.ID();
  bool handled = true;
  if (id == fTypePopup->ID()) {
    OnKindChanged();
  } else if (id == fValuePopup->ID()) {
    OnOptionChanged();
  } else if (id == fFormatPopup->ID()) {
    OnFormatChanged();
  } else if (id == fValueEditString->ID()) {
    OnTextFieldValue(fValueEditString, fValueShown, message.Kind());
  } else if (id == fFindEditString->ID()) {
    OnTextFieldValue(fFindEditString, fFindShown, message.Kind());
  } else if (id == fReplaceEditString->ID()) {
    OnTextFieldValue(fReplaceEditString, fReplaceShown, message.Kind());
  } else if (id == fValueEditNumber->ID()) {
    OnNumberFieldValue(message.Kind());
  } else if (id == fIgnoreCaseCheck->ID() || id == fReplaceAllCheck->ID() ||
             id == fUseRegularExpressionCheck->ID()) {
    OnSubstitutionCheck();
  } else {
    handled = false;
  }
  if (!handled)
    return Tarvo::CPane::HandleValue(message);
  // After any handled message the dialog refreshes its controls, since a change in one row can
  // affect what it displays elsewhere.
  if (fDialog)
    fDialog->UpdateControls(true);
  return true;
}

// The hand shows that the row itself can be dragged; Click starts that drag.
void BatchRenamePane::SetCursor(const Tarvo::CMouseState&) { Tarvo::HandCursor().Set(); }

void BatchRenamePane::Click(const Tarvo::CMouseClick& click) {
  // The dialog does the tracking because a drag moves this row among the others, which the row
  // does not know.
  if (fDialog)
    fDialog->TrackRowDrag(this, click);
}

// Covers only the row's own two buttons and reports them as handled; every other command goes on
// to CPane.
bool BatchRenamePane::HandleCommand(const Tarvo::CCommandMessage& message) {
  if (message.ID() == fRemoveButton->ID()) {
    OnRemoveButton(message);
    return true;
  }
  if (message.ID() == fAddButton->ID()) {
    OnAddButton();
    return true;
  }
  return Tarvo::CPane::HandleCommand(message);
}

void BatchRenamePane::OnRemoveButton(const Tarvo::CCommandMessage& message) {
  // The row is deleted by the dialog, after this handler has returned.
  if (fDialog && !message.Posted()) {
    // A copy of the command goes through the event queue to the dialog. The Posted test above
    // keeps that copy from being posted again if it passes through here, which would otherwise
    // repeat without end.
    Tarvo::CCommandMessage posted(this, message.ID());
    Tarvo::CMessageEvent::Post(posted, fDialog, Tarvo::CMessageEvent::kRouteTarget, 0);
    Modified();
  }
}

void BatchRenamePane::OnAddButton() {
  if (fDialog) {
    // A new row starts as Text, and its kind can then be changed with the type pop-up. This pane
    // is passed along so that the dialog knows which row asked.
    fDialog->AddRowOfKind(this, kBatchRenameText);
    Modified();
  }
}

} // namespace KelvraUI

//===- framework/controls/CMessageAlert.cpp - The framework's standard alert =//
#include "framework/controls/CMessageAlert.h"

#include <algorithm>

#include "framework/controls/CEditString.h"
#include "framework/controls/CStaticText.h"
#include "framework/controls/CSystemButton.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/windows/CWindowState.h"
#include "platform/win/PlatAlert.h"

namespace Tarvo {

namespace {

// Lays out and runs a modal alert from strings, a style and a few flags. The constructor only
// records what to show: it localises the texts, turns the style into up to four slots of
// identifier and label, and works out the window size that RunAlert later applies. DoBuild makes
// the controls from those fields and DoDispose deletes them, so the fields outlive the controls.
// While the alert runs, HandleCommand records the button that ended it and HandleValue copies the
// prompt text and check state back into the fields, which RunAlert and GetPromptText then answer
// from.
constexpr const char* kOK = "$$$/Tarvo/SystemAlert/OK=OK";
constexpr const char* kCancel = "$$$/Tarvo/SystemAlert/Cancel=Cancel";
constexpr const char* kYes = "$$$/Tarvo/SystemAlert/Yes=Yes";
constexpr const char* kNo = "$$$/Tarvo/SystemAlert/No=No";
constexpr const char* kRetry = "$$$/Tarvo/SystemAlert/Retry=Retry";
constexpr const char* kAbort = "$$$/Tarvo/SystemAlert/Abort=Abort";
constexpr const char* kIgnore = "$$$/Tarvo/SystemAlert/Ignore=Ignore";
constexpr const char* kSave = "$$$/Tarvo/SystemAlert/Save=Save";
constexpr const char* kDontSave = "$$$/Tarvo/SystemAlert/DontSave=Don^}t Save";
constexpr const char* kApply = "$$$/Tarvo/SystemAlert/Apply=Apply";
constexpr const char* kDontApply = "$$$/Tarvo/SystemAlert/DontApply=Don^}t Apply";
constexpr const char* kYesToAll = "$$$/Tarvo/SystemAlert/YesToAll=Yes to All";
constexpr const char* kDontShowAgain = "$$$/Tarvo/Alert/DontShowAgain=Don^}t show again";

// Converts a copy, since ConvertZString changes the string it is called on and the caller's text
// is const.
CString MessageAlertLocalised(const CString& text) {
  CString copy = text;
  copy.ConvertZString();
  return copy;
}

struct ButtonSpec {
  const CNamedID* id;
  const char* label;
};

/// The buttons of a style, button 1 first.
void StyleButtons(EAlertStyle style, ButtonSpec (&out)[4]) {
  // Clears each slot first, as the constructor takes a null id to mean that the style has no such
  // button.
  const ButtonSpec none{nullptr, nullptr};
  for (ButtonSpec& b : out)
    b = none;
  switch (style) {
  case kAlertStyle_OKCancel: out[0] = {&kAlert_OK, kOK}, out[1] = {&kAlert_Cancel, kCancel}; break;
  case kAlertStyle_YesNo: out[0] = {&kAlert_Yes, kYes}, out[1] = {&kAlert_No, kNo}; break;
  case kAlertStyle_YesNoCancel:
    // The slot decides the place, not the reading order: DoBuild puts slot 0 rightmost and slot 1
    // beside it, and may set slot 2 apart at the left. So Cancel goes in slot 1 and No in slot 2.
    out[0] = {&kAlert_Yes, kYes}, out[1] = {&kAlert_Cancel, kCancel}, out[2] = {&kAlert_No, kNo};
    break;
  case kAlertStyle_RetryCancel:
    out[0] = {&kAlert_Retry, kRetry}, out[1] = {&kAlert_Cancel, kCancel};
    break;
  case kAlertStyle_RetryAbortIgnore:
    out[0] = {&kAlert_Retry, kRetry}, out[1] = {&kAlert_Abort, kAbort},
    out[2] = {&kAlert_Ignore, kIgnore};
    break;
  case kAlertStyle_SaveCancelDontSave:
    out[0] = {&kAlert_Save, kSave}, out[1] = {&kAlert_Cancel, kCancel},
    out[2] = {&kAlert_DontSave, kDontSave};
    break;
  case kAlertStyle_ApplyDontApply:
    out[0] = {&kAlert_Apply, kApply}, out[1] = {&kAlert_DontApply, kDontApply};
    break;
  case kAlertStyle_ApplyCancelDontApply:
    out[0] = {&kAlert_Apply, kApply}, out[1] = {&kAlert_Cancel, kCancel},
    out[2] = {&kAlert_DontApply, kDontApply};
    break;
  case kAlertStyle_YesCancelAllNo:
    // The only style that fills slot 3, which makes DoBuild keep all the buttons in one row at the
    // right.
    out[0] = {&kAlert_Yes, kYes}, out[1] = {&kAlert_Cancel, kCancel},
    out[2] = {&kAlert_All, kYesToAll}, out[3] = {&kAlert_No, kNo};
    break;
  default: out[0] = {&kAlert_OK, kOK}; break;
  }
}

CWindowState AlertState(const CPointL& size) {
  return CWindowState(kMonitor_Main, size, CPointL(-50, -33));
}

// kAlertIcon_None would also map to the note icon here, so Draw has to leave before asking.
int16_t PlatIconType(EAlertIcon icon) {
  switch (icon) {
  case kAlertIcon_Caution: return plat::kAlertCautionAlert;
  case kAlertIcon_Stop: return plat::kAlertStopAlert;
  default: return plat::kAlertNoteAlert;
  }
}

} // namespace

// Makes no controls. The size given to CAlert is provisional: RunAlert replaces it with fRunSize,
// computed at the end of the body.
CMessageAlert::CMessageAlert(CExecutable* owner, EAlertStyle style, EAlertIcon icon,
                             const CString& message, const CString& explanation,
                             const CString& title, CObjID defaultButton, bool showDoNotShowAgain,
                             bool doNotShowAgain, bool showPrompt, bool buttonsRight)
    : CAlert(owner,
             CFlags<unsigned long>(kWin_ResolutionIndependent | kWin_CanTarget | kWin_CanMove |
                                   (showPrompt ? 0 : kWin_CanBullseye)),
             AlertState(CPointL(icon != kAlertIcon_None ? 400 : 364, 118)), CObjID()),
      fStyle(style), fIcon(icon), fMessage(MessageAlertLocalised(message)),
      fExplanation(MessageAlertLocalised(explanation)), fTitle(MessageAlertLocalised(title)), fDefaultID(defaultButton),
      fCancelID(kAlert_Cancel), fShowCheck(showDoNotShowAgain), fCheckValue(doNotShowAgain),
      fShowPrompt(showPrompt), fButtonsRight(buttonsRight) {
  ButtonSpec specs[4];
  StyleButtons(style, specs);
  // Slots without an id keep a null identifier and an empty label, which Present takes as no
  // button.
  for (int i = 0; i < 4; ++i)
    if (specs[i].id != nullptr) {
      fButtonID[i] = specs[i].id->ID();
      fLabel[i] = MessageAlertLocalised(CString(specs[i].label));
    }
  if (fShowCheck)
    fCheckLabel = MessageAlertLocalised(CString(kDontShowAgain));

  // Estimates the size from what will be shown; DoBuild corrects it once the fonts can be
  // measured. A Yes/No/Cancel alert with an icon and the check box gets 320 + 75 + 55 + 50 = 500
  // wide and 127 high.
  CPointL size(320, 127);
  if (fShowPrompt)
    size.y += 32;
  // Added once, even when both the icon and the check box are shown.
  if (fIcon != kAlertIcon_None || fShowCheck)
    size.x += 75;
  const bool second = fButtonID[1] != CObjID(), third = fButtonID[2] != CObjID();
  if (third)
    size.x += 55;
  if (fButtonID[3] != CObjID())
    size.x += 45;
  if (fShowCheck)
    size.x += second && third ? 50 : third ? 40 : second ? 30 : 20;
  fRunSize = size;
}

CMessageAlert::~CMessageAlert() {
  // Done in this body because virtual calls still reach this class's overrides here; once the base
  // destructor runs, they no longer would.
  Close();
  DestructWindow();
}

// Changes the stored text only. A field that is already built keeps its content, so call this
// before the alert is built.
void CMessageAlert::SetPromptText(const CString& text) { fPrompt = MessageAlertLocalised(text); }

void CMessageAlert::SetDoNotShowAgainLabel(const CString& label) { fCheckLabel = MessageAlertLocalised(label); }

// Has to come before DoBuild, which reads the labels. An empty label makes Present fail, and the
// button is then left out.
void CMessageAlert::SetButtonLabel(CObjID id, const CString& label) {
  for (int i = 0; i < 4; ++i)
    if (fButtonID[i] == id) {
      fLabel[i] = MessageAlertLocalised(label);
      return;
    }
}

CObjID CMessageAlert::RunAlert(bool* doNotShowAgain) {
  // Forgets the answer of an earlier run, so that an alert closed without a button answers the
  // null identifier.
  fResult = CObjID();
  // The caller's value wins over the one given to the constructor. A check box that already exists
  // is set too, otherwise it would show the old state.
  if (doNotShowAgain != nullptr && *doNotShowAgain != fCheckValue) {
    fCheckValue = *doNotShowAgain;
    if (fCheck != nullptr)
      fCheck->Set(fCheckValue);
  }
  SetWindowState(AlertState(fRunSize));
  // The run closes the alert, and with it its modality, also when an
  // exception passes through.
  Run();
  // Taken from the field that HandleValue keeps current, so it does not matter whether the check
  // box still exists.
  if (doNotShowAgain != nullptr)
    *doNotShowAgain = fCheckValue;
  return fResult;
}

bool CMessageAlert::HandleCommand(const CCommandMessage& msg) {
  const CObjID id = msg.ID();
  // Unused slots hold the null identifier, so a command without an identifier would match one of
  // them and end the alert.
  if (id != CObjID())
    for (const CObjID& button : fButtonID)
      if (button == id) {
        fResult = id;
        SetClosing(true);
        return true;
      }
  return CAlert::HandleCommand(msg);
}

bool CMessageAlert::HandleValue(const CValueMessage& msg) {
  // Keeps fPrompt in step with the field, so that GetPromptText still answers after DoDispose has
  // deleted the field.
  if (msg.ID() == kAlert_PromptEdit.ID()) {
    if (fPromptField != nullptr)
      fPrompt = fPromptField->GetString();
    return true;
  }
  if (msg.ID() == kAlert_DoNotShowAgain.ID()) {
    // A message under this identifier with another kind of value is consumed without effect.
    if (auto* value = dynamic_cast<const CValMsg<EButtonValue>*>(&msg)) {
      const bool on = value->value == kOn;
      if (on != (value->oldValue == kOn))
        fCheckValue = on;
    }
    return true;
  }
  return CMessenger::HandleValue(msg);
}

bool CMessageAlert::HandleMenu(const CMenuMessage& msg) {
  // The Edit menu is enabled only for alerts with a prompt, the one place here where text can be
  // edited.
  if (fShowPrompt && msg.ID() == kMenu_Edit.ID()) {
    msg.SetEnabled(true);
    return true;
  }
  return CMessenger::HandleMenu(msg);
}

// Tries four choices in turn: the base class's button, the one with fCancelID, the second, and a
// sole button. The default button is passed over in the middle two, so if it stands second among
// several and no other button carries fCancelID, the answer is null.
CPushButton* CMessageAlert::GetCancelButton() const {
  if (CPushButton* own = CAlert::GetCancelButton())
    return own;
  // The cancel button wherever it stands; else the second one, as the
  // No of a Yes/No alert.
  for (int i = 0; i < 4; ++i)
    if (fCancelID != CObjID() && fButton[i] != nullptr && fButtonID[i] == fCancelID &&
        fButtonID[i] != fDefaultID)
      return fButton[i];
  if (fCancelID != CObjID() && fButton[1] != nullptr && fButtonID[1] != fDefaultID)
    return fButton[1];
  // An alert with one button only: Escape acknowledges it.
  int present = 0;
  CPushButton* only = nullptr;
  for (int i = 0; i < 4; ++i)
    if (fButton[i] != nullptr) {
      ++present;
      only = fButton[i];
    }
  return present == 1 ? only : nullptr;
}

// Typing starts in the prompt when there is one.
CView* CMessageAlert::InitTabStop() {
  if (fPromptField != nullptr)
    return fPromptField;
  return CAlert::InitTabStop();
}

void CMessageAlert::Draw(const CRegion& region) {
  CAlert::Draw(region);
  if (fIcon == kAlertIcon_None)
    return;
  CSystemPort* port = GetPort();
  if (port == nullptr)
    return;
  const CRectL b = Bounds();
  // A square of 64 by 64. It ends 84 from the left edge, and DoBuild starts the text at 95, which
  // leaves a gap of 11.
  const CRectL box(b.left + 20, b.top + 15, b.left + 84, b.top + 79);
  plat::DrawAlertIcon(port->GetOSPort(), box.ToOS(), PlatIconType(fIcon));
}

// Measures the buttons, widens the window if they do not fit, places the controls, then changes
// the height to suit the texts. The controls are placed from the bounds as they stand before that
// last step, and their bindings carry them along.
void CMessageAlert::DoBuild() {
  CSystemPort* port = GetPort();
  const CFont& labelFont = LabelFont();
  const CFont& pushFont = PushButtonFont();
  const CFont& controlFont = ControlFont();
  CFontMetrics pushMetrics, controlMetrics;
  port->FontMetrics(pushFont, pushMetrics);
  port->FontMetrics(controlFont, controlMetrics);
  const int32_t buttonHeight = CPushButton::DefaultHeight(pushMetrics);

  // The row of buttons and the room for it.
  int32_t width[4] = {};
  int32_t row = 0, count = 0;
  for (int i = 0; i < 4; ++i)
    if (Present(i)) {
      // A button is at least 80 wide, however short its label.
      width[i] = std::max(80, CPushButton::DefaultWidth(fButtonID[i] == fDefaultID) +
                                  port->StringWidth(fLabel[i], pushFont, CTextFlags(0x21)));
      row += width[i];
      ++count;
    }
  // Gaps of 16 stand between buttons only: three of 80 need 240 + 32 = 272.
  if (count > 1)
    row += 16 * (count - 1);
  const bool check = fShowCheck && !fCheckLabel.IsEmpty();
  const int32_t checkWidth = fShowCheck
                                 ? CMarkButton::DefaultWidthFor(kCheckButton) +
                                       port->StringWidth(fCheckLabel, controlFont, CTextFlags(1))
                                 : 0;
  // Leaves a margin of 20 on both sides.
  int32_t room = Bounds().Width() - 40;
  if (fShowCheck)
    room -= checkWidth + 16;
  if (row > room) {
    // Rounds up so that an odd shortage is still covered. A row of 300 in a room of 281 lacks 19,
    // so each side moves out by 10.
    const int32_t half = (row - room + 1) / 2;
    PositionDelta(CRectL(-half, 0, half, 0));
  }

  // Read afresh, since the widening above has changed the bounds.
  const CRectL b = Bounds();
  const int32_t textLeft = b.left + (fIcon != kAlertIcon_None ? 95 : 20);
  const int32_t right = b.right - 20, bottom = b.bottom - 20;
  const int32_t buttonTop = bottom - buttonHeight;
  // The prompt field starts 10 below this line, so the 40 hold that gap, the field and the space
  // above the buttons.
  const int32_t textBottom = buttonTop - (fShowPrompt ? 40 : 8);
  const bool explained = !fExplanation.IsEmpty();

  fMessageText = new CStaticText(
      *this, CRectL(textLeft, b.top + 15, right, explained ? b.top + 47 : textBottom),
      CFlags<unsigned long>(kView_NoOptions), CFlags<unsigned long>(kBind_Sizeable), CObjID(),
      fMessage, labelFont, kAlign_Default, kAlign_Default, true, false);
  if (explained)
    fExplanationText =
        new CStaticText(*this, CRectL(textLeft, b.top + 54, right, textBottom),
                        CFlags<unsigned long>(kView_NoOptions),
                        CFlags<unsigned long>(kBind_XSizeable | kBind_Bottom), CObjID(),
                        fExplanation, *CDrawTools::Get(true)->GetFont(kFont_UISmall),
                        kAlign_Default, kAlign_Default, true, false);
  if (fShowPrompt) {
    const int32_t top = textBottom + 10;
    fPromptField = new CEditString(
        *this,
        CRectL(textLeft, top, right, top + CEditString::DefaultHeight(controlMetrics, 1, true)),
        CRectL(1, 1, 1, 1), CFlags<unsigned long>(kView_TabStop),
        CFlags<unsigned long>(kBind_XSizeable | kBind_Bottom), kAlert_PromptEdit,
        CFlags<unsigned long>(0), controlFont, kAlign_Default, 0);
    fPromptField->SetString(fPrompt, true, false);
  }
  if (check) {
    const int32_t height = CMarkButton::DefaultHeightFor(kCheckButton);
    fCheck = new CCheckButton(
        *this, CRectL(b.left + 20, bottom - height, b.left + 20 + checkWidth, bottom),
        kView_NoOptions, kBind_FixedBottomLeft, kAlert_DoNotShowAgain, controlFont, fCheckLabel,
        fCheckValue ? kOn : kOff, false);
  }

  auto make = [&](int i, int32_t left, uint32_t binding) {
    fButton[i] = new CPushButton(*this, CRectL(left, buttonTop, left + width[i], bottom),
                                 kView_NoOptions, binding, fButtonID[i], pushFont, fLabel[i],
                                 fButtonID[i] == fDefaultID, fButtonID[i] == fCancelID);
  };
  // Right to left from the right margin.
  int32_t edge = right;
  // Places a button against edge and moves edge past it and its gap. With edge at 380 and a width
  // of 80, the button spans 300 to 380 and the next one ends at 284. A missing button takes no
  // room.
  auto next = [&](int i) {
    if (!Present(i))
      return;
    make(i, edge - width[i], kBind_FixedBottomRight);
    edge -= width[i] + 16;
  };
  if (Present(3) || fButtonsRight) {
    // Slot 1 comes last and so stands leftmost in the row.
    for (int i : {0, 2, 3, 1})
      next(i);
  } else {
    next(0);
    next(1);
    if (Present(2)) {
      // The check box already takes the lower left corner, so the third button joins the row;
      // otherwise it stands alone under the text.
      if (fShowCheck)
        next(2);
      else
        make(2, textLeft, kBind_FixedBottomLeft);
    }
  }

  if (!fTitle.IsEmpty())
    SetTitle(fTitle);

  // The texts' height: the window follows the texts' needs.
  int32_t needed = fMessageText->GetDefaultSize().y + 2;
  if (explained)
    needed += fExplanationText->GetDefaultSize().y + 9;
  if (!fShowPrompt)
    needed = std::max(needed, 32);
  if (fIcon != kAlertIcon_None)
    needed = std::max(needed, 64);
  // The change is signed. A message 16 high without icon, prompt or explanation needs 18, is
  // raised to 32, and the window shrinks by 32. With an icon the need is at least 64, so the
  // window never gets lower.
  SizeDelta(0, needed - 64);
  if (explained) {
    CRectL frame = fExplanationText->EnclosureView();
    // Measured up from the bottom edge, and the message then ends 7 above it. This keeps the gap
    // of the first layout and gives the remaining height to the message.
    frame.top = frame.bottom - (fExplanationText->GetDefaultSize().y + 2);
    fExplanationText->SetEnclosureView(frame);
    CRectL message = fMessageText->EnclosureView();
    message.bottom = frame.top - 7;
    fMessageText->SetEnclosureView(message);
  }
}

// Each pointer is nulled because the accessors, GetCancelButton, InitTabStop and HandleValue take
// null to mean not built. Labels, identifiers, prompt text and check value stay for the caller and
// for another build.
void CMessageAlert::DoDispose() {
  delete fCheck;
  fCheck = nullptr;
  for (int i = 3; i >= 0; --i) {
    delete fButton[i];
    fButton[i] = nullptr;
  }
  delete fPromptField;
  fPromptField = nullptr;
  delete fExplanationText;
  fExplanationText = nullptr;
  delete fMessageText;
  fMessageText = nullptr;
}

} // namespace Tarvo

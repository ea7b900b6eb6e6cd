//===- application/dialogs/LinkAndCommandAlerts.cpp -----------------------===//
#include "application/dialogs/LinkAndCommandAlerts.h"

#include <algorithm>

#include "framework/controls/CStaticText.h"
#include "framework/controls/CSystemButton.h"
#include "framework/windows/CWindowState.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "platform/win/PlatAlert.h"

namespace KelvraUI {

using Tarvo::CFlags;
using Tarvo::CObjID;
using Tarvo::CPointL;
using Tarvo::CRectL;
using Tarvo::CString;

namespace {

// Resolution independent, can target, move and take the default button.
constexpr unsigned long kAlertWindowFlags = 16770;
// The link is drawn in this colour through a copy of the label font, so the shared label font
// keeps its own foreground.
constexpr Tarvo::CColor kLinkColour = 0xFF0000FF;

// ConvertZString works in place, so the caller's const string is copied first. A text in the
// "$$$/key=default" form becomes its localised string.
CString AlertText(const CString& text) {
  CString copy = text;
  copy.ConvertZString();
  return copy;
}

// Both alerts use this twice: the constructors with a provisional 400 by 118, and RunAlert with
// fRunSize. Monitor and placement thus stay the same and only the size differs.
Tarvo::CWindowState AlertState(const CPointL& size) {
  return Tarvo::CWindowState(Tarvo::kMonitor_Main, size, CPointL(-50, -33));
}

/// The note icon, 64 pixels square at the top left.
void DrawNoteIcon(Tarvo::CWindow& window) {
  Tarvo::CSystemPort* port = window.GetPort();
  // Without a port there is nothing to draw into, and the icon is skipped.
  if (port == nullptr)
    return;
  const CRectL b = window.Bounds();
  // The box ends 84 pixels from the left edge. The texts start at 95, which leaves 11 pixels
  // between icon and text.
  const CRectL box(b.left + 20, b.top + 15, b.left + 84, b.top + 79);
  plat::DrawAlertIcon(port->GetOSPort(), box.ToOS(), plat::kAlertNoteAlert);
}

// The width is the button's own default width plus the label, but at least 80. With a default
// width of 30, a 40 pixel label gives 70 and is raised to 80, while a 90 pixel label gives 120.
int32_t ButtonWidth(Tarvo::CSystemPort& port, const Tarvo::CFont& font, const CString& label, bool isDefault) {
  return std::max(80, Tarvo::CPushButton::DefaultWidth(isDefault) +
                          port.StringWidth(label, font, Tarvo::CTextFlags(0x21)));
}

} // namespace

// The alert with a link ------------------------------------------------------------------

MessageAlertWithURL::MessageAlertWithURL(Tarvo::CExecutable* owner, const CString& message, const CString& link,
                                         const CString& title, CObjID defaultCommand, bool showCheckBox,
                                         bool checked)
    : Tarvo::CAlert(owner, CFlags<unsigned long>(kAlertWindowFlags), AlertState(CPointL(400, 118)), CObjID()),
      fMessage(AlertText(message)), fLinkText(AlertText(link)), fTitle(AlertText(title)),
      fOKLabel(AlertText(CString("$$$/Tarvo/SystemAlert/OK=OK"))), fDefault(defaultCommand),
      fCancel(Tarvo::kAlert_Cancel.ID()), fShowCheck(showCheckBox), fChecked(checked),
      fRunSize(showCheckBox ? 465 : 445, 127) {
  // The label stays empty when no box was asked for. DoBuild wants both the flag and a label
  // before it makes the box.
  if (fShowCheck)
    fCheckLabel = AlertText(CString("$$$/Tarvo/Alert/DontShowAgain=Don^}t show again"));
}

// The window is taken down here and not left to the base destructor, because by then virtual calls
// would no longer reach this class's DoDispose and its members would be gone.
MessageAlertWithURL::~MessageAlertWithURL() {
  Close();
  DestructWindow();
}

// The result is cleared first, so a run that ends without OK answers null and not the command of
// an earlier run.
CObjID MessageAlertWithURL::RunAlert(bool* checked) {
  fResult = CObjID();
  // The caller's value replaces the one given to the constructor. The control is only touched when
  // it already exists; otherwise DoBuild creates it from fChecked.
  if (checked != nullptr && *checked != fChecked) {
    fChecked = *checked;
    if (fCheck != nullptr)
      fCheck->Set(fChecked);
  }
  SetWindowState(AlertState(fRunSize));
  Run();
  // The state is written back however the alert was closed, not just after OK.
  if (checked != nullptr)
    *checked = fChecked;
  return fResult;
}

// The base class draws first, so that the icon ends up on top of what it paints.
void MessageAlertWithURL::Draw(const Tarvo::CRegion& region) {
  Tarvo::CAlert::Draw(region);
  DrawNoteIcon(*this);
}

// Only OK is recorded in fResult. Other commands go to the base class and leave the result null,
// which is how RunAlert's caller tells them apart.
bool MessageAlertWithURL::HandleCommand(const Tarvo::CCommandMessage& msg) {
  if (msg.ID() == Tarvo::kAlert_OK.ID()) {
    fResult = msg.ID();
    SetClosing(true);
    return true;
  }
  return Tarvo::CAlert::HandleCommand(msg);
}

bool MessageAlertWithURL::HandleValue(const Tarvo::CValueMessage& msg) {
  if (msg.ID() == Tarvo::kAlert_DoNotShowAgain.ID()) {
    // The message arrives as its base type, and the cast finds out whether it carries a button
    // value. One with another payload is still consumed, but leaves fChecked alone.
    if (auto* value = dynamic_cast<const Tarvo::CValMsg<Tarvo::EButtonValue>*>(&msg)) {
      const bool on = value->value == Tarvo::kOn;
      // Only a change into or out of the on state counts: off to on sets fChecked, on to off
      // clears it, and on to on leaves it.
      if (on != (value->oldValue == Tarvo::kOn))
        fChecked = on;
    }
    return true;
  }
  return Tarvo::CMessenger::HandleValue(msg);
}

// The order matters: the window is widened for the button first, then the controls are placed from
// the new bounds, and only then, with the text controls there to be measured, does it grow to fit
// the texts.
void MessageAlertWithURL::DoBuild() {
  Tarvo::CSystemPort* port = GetPort();
  const Tarvo::CFont& labelFont = LabelFont();
  const Tarvo::CFont& controlFont = ControlFont();
  Tarvo::CFontMetrics pushMetrics;
  port->FontMetrics(PushButtonFont(), pushMetrics);
  const int32_t buttonHeight = Tarvo::CPushButton::DefaultHeight(pushMetrics);
  const int32_t okWidth = ButtonWidth(*port, PushButtonFont(), fOKLabel, false);
  const bool check = fShowCheck && !fCheckLabel.IsEmpty();
  const int32_t checkWidth =
      check ? Tarvo::CMarkButton::DefaultWidthFor(Tarvo::kCheckButton) +
                  port->StringWidth(fCheckLabel, controlFont, Tarvo::CTextFlags(1))
            : 0;
  // The 40 are the two side margins of 20. At a width of 465 there are 425 left, and a box 150
  // wide takes 166 with its gap, so OK may use 259.
  int32_t room = Bounds().Width() - 40;
  if (check)
    room -= checkWidth + 16;
  if (okWidth > room) {
    // The missing width is split over both sides and rounded up, so that it is never a pixel
    // short. For 300 wanted and 259 available, half is 21 and the window gains 42.
    const int32_t half = (okWidth - room + 1) / 2;
    PositionDelta(CRectL(-half, 0, half, 0));
  }

  // Read after the widening, since the controls below are placed from these edges.
  const CRectL b = Bounds();
  const int32_t right = b.right - 20, bottom = b.bottom - 20;
  const int32_t buttonTop = bottom - buttonHeight;
  // This frame is provisional; the message gets its final one at the end, when its real height is
  // known.
  fMessageText = new Tarvo::CStaticText(*this, CRectL(b.left + 95, b.top + 15, right, b.top + 47),
                                        CFlags<unsigned long>(Tarvo::kView_NoOptions),
                                        CFlags<unsigned long>(Tarvo::kBind_Sizeable), CObjID(), fMessage,
                                        labelFont, Tarvo::kAlign_Default, Tarvo::kAlign_Default, true, false);
  Tarvo::CFont linkFont = labelFont;
  linkFont.SetForeground(kLinkColour);
  const int32_t linkWidth = port->StringWidth(fLinkText, linkFont, Tarvo::CTextFlags(1)) + 2;
  // An empty link makes no control. fLink then stays null, and the measuring and placing below
  // test for that.
  if (!fLinkText.IsEmpty())
    fLink = new Tarvo::CHyperLinkText(
        *this, CRectL(b.left + 95, b.top + 54, b.left + 95 + linkWidth, buttonTop - 8),
        CFlags<unsigned long>(Tarvo::kView_NoOptions), CFlags<unsigned long>(Tarvo::kBind_Bottom), CObjID(),
        fLinkText, linkFont, Tarvo::kAlign_Default, Tarvo::kAlign_Default, false, false);
  if (check) {
    const int32_t height = Tarvo::CMarkButton::DefaultHeightFor(Tarvo::kCheckButton);
    // The box shares its bottom edge with OK and starts from fChecked, which RunAlert may have
    // changed since construction.
    fCheck = new Tarvo::CCheckButton(*this, CRectL(b.left + 20, bottom - height, b.left + 20 + checkWidth, bottom),
                                     Tarvo::kView_NoOptions, Tarvo::kBind_FixedBottomLeft,
                                     Tarvo::kAlert_DoNotShowAgain, controlFont, fCheckLabel,
                                     fChecked ? Tarvo::kOn : Tarvo::kOff, false);
  }
  const CObjID ok = Tarvo::kAlert_OK.ID();
  fOK = new Tarvo::CPushButton(*this, CRectL(right - okWidth, buttonTop, right, bottom), Tarvo::kView_NoOptions,
                               Tarvo::kBind_FixedBottomRight, ok, PushButtonFont(), fOKLabel,
                               fDefault == ok, fCancel == ok);
  if (!fTitle.IsEmpty())
    SetTitle(fTitle);

  // As high as the texts, and wide enough for the link.
  const int32_t messageHeight = fMessageText->GetDefaultSize().y;
  // Height the texts need: the message plus 2, and for a link its height plus 9. A message of 80
  // and a link of 16 need 82 + 25 = 107.
  int32_t needed = messageHeight + 2;
  if (fLink != nullptr)
    needed += fLink->GetDefaultSize().y + 9;
  // The texts never count for less than 64, the height of the icon beside them.
  needed = std::max(needed, 64);
  const int32_t space = buttonTop - (b.top + 15);
  // The link is a single line and must fit the text column. At a width of 445 the column is 330
  // wide, so a link of 400 widens the window by 70.
  int32_t widen = 0;
  if (fLink != nullptr && linkWidth > right - (b.left + 95))
    widen = linkWidth - (right - (b.left + 95));
  // The window only grows here: spare height is cut to 0 and not taken away. OK and the box are
  // not moved by hand, as their bindings hold them to the bottom edge.
  if (needed > space || widen > 0)
    SizeDelta(widen, std::max(0, needed - space));
  // The bounds are read again, so that the message also uses any width gained.
  const CRectL grown = Bounds();
  fMessageText->SetEnclosureView(
      CRectL(grown.left + 95, grown.top + 15, grown.right - 20, grown.top + 15 + messageHeight + 2));
  if (fLink != nullptr) {
    // The link starts 7 below the message. With the 11 counted above for both texts, 4 pixels
    // remain between the link and the button row when the texts decide the height.
    const int32_t top = b.top + 15 + messageHeight + 7;
    fLink->SetEnclosureView(CRectL(b.left + 95, top, b.left + 95 + linkWidth, top + fLink->GetDefaultSize().y));
  }
}

// Each pointer is cleared after its delete, so the accessors and RunAlert's test of fCheck never
// see a dead control, and a second call does nothing.
void MessageAlertWithURL::DoDispose() {
  delete fCheck;
  fCheck = nullptr;
  delete fOK;
  fOK = nullptr;
  delete fLink;
  fLink = nullptr;
  delete fMessageText;
  fMessageText = nullptr;
}

// The alert with four commands -------------------------------------------------------------

TripleCommandAlert::TripleCommandAlert(Tarvo::CExecutable* owner, const CString& message,
                                       const CString& explanation, const CString& title, CObjID defaultCommand,
                                       bool flag)
    : Tarvo::CAlert(owner, CFlags<unsigned long>(kAlertWindowFlags), AlertState(CPointL(400, 118)), CObjID()),
      fMessage(AlertText(message)), fExplanation(AlertText(explanation)), fTitle(AlertText(title)),
      fDefault(defaultCommand), fCancel(Tarvo::kAlert_Cancel.ID()), fFlag(flag), fRunSize(495, 185) {
  // One index ties label, command, width and button together throughout the class. DoBuild's row
  // order and GetCancelButton rely on these positions, so both arrays must be changed together.
  const char* labels[4] = {"$$$/Tarvo/SystemAlert/Yes=Yes", "$$$/Tarvo/SystemAlert/Cancel=Cancel",
                           "$$$/Tarvo/SystemAlert/YesToAll=Yes to All", "$$$/Tarvo/SystemAlert/No=No"};
  const CObjID commands[4] = {Tarvo::kAlert_Yes.ID(), Tarvo::kAlert_Cancel.ID(), Tarvo::kAlert_All.ID(),
                              Tarvo::kAlert_No.ID()};
  for (int i = 0; i < 4; ++i) {
    fCommand[i] = commands[i];
    fLabel[i] = AlertText(CString(labels[i]));
  }
}

// Taken down here for the same reason as in the link alert: DoDispose must still be reachable.
TripleCommandAlert::~TripleCommandAlert() {
  Close();
  DestructWindow();
}

// Labels are read while building, both to measure and to create the buttons, so a later change
// does not reach a button that exists.
void TripleCommandAlert::SetButtonLabel(CObjID command, const CString& label) {
  for (int i = 0; i < 4; ++i)
    if (fCommand[i] == command)
      fLabel[i] = AlertText(label);
}

CObjID TripleCommandAlert::RunAlert() {
  // Null stands for closed without one of the four commands, so an earlier answer must not survive
  // into this run.
  fResult = CObjID();
  SetWindowState(AlertState(fRunSize));
  Run();
  return fResult;
}

void TripleCommandAlert::Draw(const Tarvo::CRegion& region) {
  Tarvo::CAlert::Draw(region);
  DrawNoteIcon(*this);
}

bool TripleCommandAlert::HandleCommand(const Tarvo::CCommandMessage& msg) {
  const CObjID id = msg.ID();
  // A null ID is never taken as an answer, because null in fResult already means that no command
  // was chosen.
  if (id != CObjID())
    for (const CObjID& command : fCommand)
      if (command == id) {
        fResult = id;
        SetClosing(true);
        return true;
      }
  return Tarvo::CAlert::HandleCommand(msg);
}

// The base class's own cancel button wins. Otherwise the Cancel button is answered, unless Cancel
// is also the default command, which gives null. Before the build and after the disposal
// fButton[1] is null too.
Tarvo::CPushButton* TripleCommandAlert::GetCancelButton() const {
  if (Tarvo::CPushButton* own = Tarvo::CAlert::GetCancelButton())
    return own;
  if (fCancel != CObjID() && fCancel != fDefault)
    return fButton[1];
  return nullptr;
}

void TripleCommandAlert::DoBuild() {
  Tarvo::CSystemPort* port = GetPort();
  Tarvo::CFontMetrics pushMetrics;
  port->FontMetrics(PushButtonFont(), pushMetrics);
  const int32_t buttonHeight = Tarvo::CPushButton::DefaultHeight(pushMetrics);
  int32_t width[4];
  for (int i = 0; i < 4; ++i)
    width[i] = ButtonWidth(*port, PushButtonFont(), fLabel[i], fCommand[i] == fDefault);
  // Cancel has its own place at the bottom and is not counted; the 32 are the two gaps of 16.
  // Three buttons of 80 make a row of 272.
  const int32_t row = width[3] + width[2] + width[0] + 32;
  const int32_t room = Bounds().Width() - 40;
  if (row > room) {
    // Half of the missing width goes to each side, rounded up: a row of 500 in a room of 455 gives
    // 23, so the window gains 46.
    const int32_t half = (row - room + 1) / 2;
    PositionDelta(CRectL(-half, 0, half, 0));
  }
  const CRectL b = Bounds();
  const int32_t right = b.right - 20, bottom = b.bottom - 20;
  fMessageText = new Tarvo::CStaticText(*this, CRectL(b.left + 95, b.top + 15, right, b.top + 47),
                                        CFlags<unsigned long>(Tarvo::kView_NoOptions),
                                        CFlags<unsigned long>(Tarvo::kBind_XSizeable), CObjID(), fMessage,
                                        LabelFont(), Tarvo::kAlign_Default, Tarvo::kAlign_Default, true,
                                        false);
  const int32_t rowTop = b.top + 62;
  // Made even for an empty explanation, so the code that moves it below needs no null test.
  fExplanationText = new Tarvo::CStaticText(
      *this, CRectL(b.left + 95, rowTop + buttonHeight + 30, right, rowTop + buttonHeight + 62),
      CFlags<unsigned long>(Tarvo::kView_NoOptions), CFlags<unsigned long>(Tarvo::kBind_XSizeable), CObjID(),
      fExplanation, *Tarvo::CDrawTools::Get(true)->GetFont(Tarvo::kFont_UISmall), Tarvo::kAlign_Default,
      Tarvo::kAlign_Default, true, false);
  auto make = [&](int i, const CRectL& frame, uint32_t binding) {
    fButton[i] = new Tarvo::CPushButton(*this, frame, Tarvo::kView_NoOptions, binding, fCommand[i],
                                        PushButtonFont(), fLabel[i], fCommand[i] == fDefault,
                                        fCommand[i] == fCancel);
  };
  // Centres the row between the margins: 272 in a window of 495 starts at 20 + (455 - 272) / 2 =
  // 111. The widening above keeps the difference from going negative.
  int32_t left = b.left + 20 + (b.Width() - 40 - row) / 2;
  // These are indices in visual order from left to right: No, Yes to All, Yes.
  for (int i : {3, 2, 0}) {
    make(i, CRectL(left, rowTop, left + width[i], rowTop + buttonHeight), Tarvo::kBind_FixedTopLeft);
    left += width[i] + 16;
  }
  make(1, CRectL(right - width[1], bottom - buttonHeight, right, bottom), Tarvo::kBind_FixedBottomRight);
  if (!fTitle.IsEmpty())
    SetTitle(fTitle);

  // A long message pushes everything below it down.
  int32_t needed = fMessageText->GetDefaultSize().y + 2;
  // An empty explanation adds nothing. A message of 50 and an explanation of 26 need 52 + 37 = 89,
  // which is 25 over the 64 allowed for.
  if (!fExplanation.IsEmpty())
    needed += fExplanationText->GetDefaultSize().y + 11;
  if (needed > 64) {
    const int32_t excess = needed - 64;
    SizeDelta(0, excess);
    // The message keeps its top and only stretches downwards by the excess.
    CRectL message = fMessageText->EnclosureView();
    message.bottom += excess;
    fMessageText->SetEnclosureView(message);
    // These are bound to the top and stay put when the window grows, so they are shifted by hand.
    // Cancel is not in the list, as it is bound to the bottom right corner.
    for (Tarvo::CView* view : {static_cast<Tarvo::CView*>(fExplanationText), static_cast<Tarvo::CView*>(fButton[3]),
                               static_cast<Tarvo::CView*>(fButton[2]), static_cast<Tarvo::CView*>(fButton[0])}) {
      CRectL frame = view->EnclosureView();
      frame.top += excess;
      frame.bottom += excess;
      view->SetEnclosureView(frame);
    }
  }
}

void TripleCommandAlert::DoDispose() {
  for (int i = 3; i >= 0; --i) {
    delete fButton[i];
    fButton[i] = nullptr;
  }
  delete fExplanationText;
  fExplanationText = nullptr;
  delete fMessageText;
  fMessageText = nullptr;
}

} // namespace KelvraUI

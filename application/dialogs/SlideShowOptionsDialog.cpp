//===- application/dialogs/SlideShowOptionsDialog.cpp ---------------------===//
#include "application/dialogs/SlideShowOptionsDialog.h"

#include <cmath>
#include <string>

#include "application/browser/BrowserDocument.h"
#include "application/shell/ApplicationRequests.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "framework/controls/CCustomSlider.h"
#include "framework/controls/CRadioPopup.h"
#include "framework/controls/CSystemButton.h"
#include "framework/layout/CExpressView.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CProcessEvent.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/windows/CWindowBuilder.h"

namespace KelvraUI {

using Tarvo::CObjID;
using Tarvo::CString;

namespace {

// Lets the user edit the slide show options, either before a show starts or while one is running.
// fCurrent holds the values being edited and fOpening the values the dialog began with; both come
// from the preferences until AttachToShow replaces them with those of a running show. HandleValue
// writes each change to fCurrent and, with a show attached, passes nearly all of them straight on
// to it. OK stores the values, then asks for a start or, during a show, switches the backdrop if
// that choice changed. Cancel during a show puts the opening values back.
constexpr char kPrefix[] = "Kelvra/SlideShowOptionsDialog/";
constexpr int32_t kTransitionNone = 0;
// Has to equal the number of entries in kTransitionLabels, because FillPopups indexes that table
// up to this count.
constexpr int32_t kTransitionCount = 14;

std::string Id(const char* name) { return std::string(kPrefix) + name; }
bool Is(const CObjID& id, const char* name) { return id == CObjID(Id(name).c_str()); }

// Takes a key of the form path=text and returns the text to display.
CString Label(const std::string& key) {
  CString text = CString::FromUTF8(key);
  text.ConvertZString();
  return text;
}

// In these tables the position is the option's value, so the order must not change on its own. The
// names go into the preferences and the text keys, while the labels are only the default wording:
// caption mode 1 is stored as "PageNumbers" and its label is "Page Numbers".
const char* const kCaptionNames[] = {"Off", "PageNumbers", "Compact", "Full"};
const char* const kCaptionLabels[] = {"Off", "Page Numbers", "Compact", "Full"};
const char* const kZoomNames[] = {"1x", "2x", "4x", "8x"};
const char* const kZoomLabels[] = {"100%", "200%", "400%", "800%"};
const char* const kBorderNames[] = {"Matted", "Fitted", "Filled"};
const char* const kDurationNames[] = {"Manual", "1sec", "2sec", "5sec", "10sec"};
const char* const kDurationLabels[] = {"Manual", "1 second", "2 seconds", "5 seconds", "10 seconds"};
const char* const kTransitionLabels[] = {"None",     "Move In",       "Push",           "Slide",
                                         "Reveal",   "Scale",         "Dissolve",       "Zoom",
                                         "Flip'n'Fade", "Revolving Door", "Newspaper Spin", "Tumbleweed",
                                         "Crossfade", "Random"};

/// Tenths of a second: rounded toward zero, past the float's own error.
int32_t Tenths(float seconds) { return static_cast<int32_t>(std::floor(seconds * 10.0f + 1e-3f)); }

class SlideShowBuilder : public Tarvo::CWindowBuilder<SlideShowOptionsDialog> {
public:
  SlideShowBuilder() : Tarvo::CWindowBuilder<SlideShowOptionsDialog>("SlideShowOptionsDialog") {}
};

SlideShowOptionsDialog::Values ReadValues() {
  SlideShowOptionsDialog::Values v;
  // Without preferences the default values of Values are returned.
  if (PPreferences* prefs = GetPreferences()) {
    v.show = ReadSlideshowOptions(*prefs);
    v.blankMonitors = prefs->GetSlideShowBlankMonitor();
  }
  return v;
}

void PostToShowApplication(PApplication* app, const Tarvo::CMessage& msg, signed char priority) {
  if (app != nullptr)
    Tarvo::CMessageEvent::Post(msg, app, Tarvo::CMessageEvent::kRouteTarget, priority);
}

} // namespace

SlideShowOptionsDialog::SlideShowOptionsDialog(Tarvo::CExecutable* owner, Tarvo::CExpressView& view)
    : Tarvo::CDialog(owner, view) {}

Tarvo::CViewBuilderBase* SlideShowOptionsDialog::GetBuilder() {
  static SlideShowBuilder builder;
  return &builder;
}

Tarvo::CRadioPopup* SlideShowOptionsDialog::Popup(const char* name) const {
  return dynamic_cast<Tarvo::CRadioPopup*>(FindChildPane(CObjID(Id(name).c_str()), true));
}

Tarvo::CPushButton* SlideShowOptionsDialog::GetOKButton() const {
  return dynamic_cast<Tarvo::CPushButton*>(FindChildPane(CObjID(Id("OKButton").c_str()), true));
}

Tarvo::CPushButton* SlideShowOptionsDialog::GetCancelButton() const {
  return dynamic_cast<Tarvo::CPushButton*>(FindChildPane(CObjID(Id("CancelButton").c_str()), true));
}

void SlideShowOptionsDialog::InitializeView() {
  Tarvo::CDialog::InitializeView();
  // Both copies start out equal; fOpening then stays as it is, so that HandleOK and HandleCancel
  // can tell what was changed.
  fCurrent = fOpening = ReadValues();
  FillPopups();
  UpdateControls(false);
}

void SlideShowOptionsDialog::FillPopups() {
  auto fill = [&](const char* name, size_t count, auto label, int32_t value) {
    Tarvo::CRadioPopup* popup = Popup(name);
    if (popup == nullptr)
      return;
    // AttachToShow fills the popups a second time, so the old items have to go first or each entry
    // would appear twice.
    popup->RemoveAllItems(false, false);
    for (size_t i = 0; i < count; ++i)
      popup->AppendNewItem(new Tarvo::CRadioPopupItem(popup, label(i), 0, 0, nullptr), false, false);
    popup->UpdateItems(false);
    // Stations count from 1 and option values from 0: transition 6, "Dissolve", is station 7.
    // HandleValue takes the 1 off again.
    popup->SetStation(static_cast<unsigned long>(value + 1), false);
  };
  fill("DisplayCaptionPopup", 4,
       [](size_t i) {
         return Label(std::string("$$$/Kelvra/CinemaShow/Caption/") + kCaptionNames[i] + "=" + kCaptionLabels[i]);
       },
       fCurrent.show.captionMode);
  fill("ReviewZoomPopup", 4,
       [](size_t i) {
         return Label(std::string("$$$/Kelvra/CinemaUtilities/Zoom/") + kZoomNames[i] + "=" + kZoomLabels[i]);
       },
       fCurrent.show.reviewZoom);
  fill("TransitionPopup", kTransitionCount,
       [](size_t i) {
         return Label("$$$/Kelvra/CinemaShow/Transition/" + TransitionName(static_cast<int32_t>(i)).UTF8String() +
                      "=" + kTransitionLabels[i]);
       },
       fCurrent.show.transition);
  fill("SlideDurationPopup", 5,
       [](size_t i) {
         return Label(std::string("$$$/Kelvra/CinemaShow/Duration/") + kDurationNames[i] + "=" + kDurationLabels[i]);
       },
       fCurrent.show.slideDuration);
}

void SlideShowOptionsDialog::SelectBorder() {
  const char* radios[] = {"Matted", "Fitted", "Filled"};
  // Each button is set on or off, so the earlier choice is cleared as well. A border outside 0 to
  // 2 leaves all three off.
  for (int i = 0; i < 3; ++i)
    if (auto* radio = dynamic_cast<Tarvo::CRadioButton*>(FindChildPane(CObjID(Id(radios[i]).c_str()), true)))
      radio->Set(i == fCurrent.show.border);
}

void SlideShowOptionsDialog::UpdateControls(bool redraw) {
  if (auto* slider = dynamic_cast<Tarvo::CCustomSlider*>(FindChildPane(CObjID(Id("TransitionSpeedSlider").c_str()), true)))
    slider->SetValue(Tenths(fCurrent.show.transitionSpeed));
  auto check = [&](const char* name, bool on) {
    if (auto* box = dynamic_cast<Tarvo::CCheckButton*>(FindChildPane(CObjID(Id(name).c_str()), true)))
      box->Set(on);
  };
  check("BlankAdditionalMonitorsCheck", fCurrent.blankMonitors);
  check("RepeatSlideShowCheck", fCurrent.show.repeat);
  check("KenBurnsEffectCheck", fCurrent.show.kenBurns);
  SelectBorder();
  // The speed has no meaning without a transition, so its slider and captions are disabled then.
  // The chosen speed itself is kept and applies again once a transition is picked.
  const bool speed = fCurrent.show.transition != kTransitionNone;
  for (const char* name : {"TransitionSpeed", "PointOneSecond", "FiveSeconds", "TransitionSpeedSlider"})
    if (Tarvo::CView* view = FindChildPane(CObjID(Id(name).c_str()), true)) {
      if (speed)
        view->Enable();
      else
        view->Disable();
    }
  if (Tarvo::CView* kenBurns = FindChildPane(CObjID(Id("KenBurnsEffectCheck").c_str()), true)) {
    // The Ken Burns box is open to the user only when slides advance by themselves. Disabling it
    // does not change its stored value.
    if (fCurrent.show.slideDuration != kDurationManual)
      kenBurns->Enable();
    else
      kenBurns->Disable();
  }
  if (redraw && IsVisible())
    InvalidateAll();
}

void SlideShowOptionsDialog::AttachToShow(CinemaShow* show, bool backdrop) {
  // A second call with the same show is ignored; otherwise it would overwrite fOpening with values
  // already edited, and Revert would have nothing to go back to.
  if (show == nullptr || show == fShow)
    return;
  fShow = show;
  if (Tarvo::CPushButton* ok = GetOKButton())
    ok->SetTitle(Label("$$$/Kelvra/SlideShowOptionsDialog/OK=OK"));
  if (Tarvo::CPushButton* cancel = GetCancelButton())
    cancel->SetTitle(Label("$$$/Kelvra/SlideShowOptionsDialog/Revert=Revert"));
  // The running show's options replace those read from the preferences, and fOpening is taken anew
  // from them, so Revert leads back to the state at this moment. The popups and controls are
  // refreshed only after that, since they read fCurrent.
  fCurrent.show = show->GetOptions();
  fCurrent.blankMonitors = backdrop;
  fOpening = fCurrent;
  FillPopups();
  UpdateControls(true);
}

bool SlideShowOptionsDialog::HandleCommand(const Tarvo::CCommandMessage& msg) {
  if (Is(msg.ID(), "OKButton")) {
    HandleOK();
    return true;
  }
  if (Is(msg.ID(), "CancelButton")) {
    HandleCancel();
    return true;
  }
  return Tarvo::CDialog::HandleCommand(msg);
}

bool SlideShowOptionsDialog::HandleValue(const Tarvo::CValueMessage& msg) {
  const CObjID id = msg.ID();
  SlideshowOptions& o = fCurrent.show;
  // The kind of control is told by the value type of the message: check boxes and radio buttons
  // here, then the border group, then the popups. The slider comes last and is known by its ID
  // alone.
  if (const auto* button = dynamic_cast<const Tarvo::CValMsg<Tarvo::EButtonValue>*>(&msg)) {
    const bool on = button->value == Tarvo::kOn;
    if (Is(id, "RepeatSlideShowCheck")) {
      o.repeat = on;
      if (fShow != nullptr)
        fShow->SetRepeat(on);
    } else if (Is(id, "KenBurnsEffectCheck")) {
      o.kenBurns = on;
      if (fShow != nullptr)
        fShow->SetKenBurns(on);
    } else if (Is(id, "BlankAdditionalMonitorsCheck")) {
      fCurrent.blankMonitors = on; // takes effect on OK
    } else {
      const char* radios[] = {"Matted", "Fitted", "Filled"};
      for (int32_t i = 0; i < 3; ++i)
        if (Is(id, radios[i]) && on) {
          o.border = i;
          if (fShow != nullptr)
            fShow->SetBorder(i);
        }
    }
    return true;
  }
  if (const auto* choice = dynamic_cast<const Tarvo::CValMsg<CObjID>*>(&msg)) {
    if (Is(id, "PresentationBorderGroup")) {
      const char* radios[] = {"Matted", "Fitted", "Filled"};
      for (int32_t i = 0; i < 3; ++i)
        if (Is(choice->value, radios[i])) {
          o.border = i;
          if (fShow != nullptr)
            fShow->SetBorder(i);
        }
    }
    return true;
  }
  if (const auto* station = dynamic_cast<const Tarvo::CValMsg<unsigned long>*>(&msg)) {
    // Station 0 gives -1, which is no option value; the message is then taken as handled and
    // nothing changes.
    const int32_t value = static_cast<int32_t>(station->value) - 1;
    if (value < 0)
      return true;
    if (Is(id, "DisplayCaptionPopup")) {
      o.captionMode = value;
      if (fShow != nullptr)
        fShow->SetCaptionMode(value);
    } else if (Is(id, "ReviewZoomPopup")) {
      o.reviewZoom = value;
      if (fShow != nullptr)
        fShow->SetReviewZoom(value);
    } else if (Is(id, "TransitionPopup")) {
      o.transition = value;
      // The choice decides whether the speed controls are enabled, so they are refreshed at once.
      // The slide duration below does the same for the Ken Burns box.
      UpdateControls(true);
      if (fShow != nullptr)
        fShow->SetTransition(value);
    } else if (Is(id, "SlideDurationPopup")) {
      o.slideDuration = value;
      UpdateControls(true);
      if (fShow != nullptr)
        fShow->SetSlideDuration(value);
    }
    return true;
  }
  if (Is(id, "TransitionSpeedSlider")) {
    if (auto* slider = dynamic_cast<Tarvo::CCustomSlider*>(FindChildPane(id, true))) {
      // The value is read from the slider itself, not from the message.
      const int32_t tenths = static_cast<int32_t>(slider->GetValue().Value());
      // Compared in tenths, so a message that brings no new step neither reaches the show nor
      // rounds the stored speed. A speed of 1.05 counts as 10 and stays 1.05 until the slider
      // stands on another tenth.
      if (tenths != Tenths(o.transitionSpeed)) {
        o.transitionSpeed = static_cast<float>(tenths) / 10.0f;
        if (fShow != nullptr)
          fShow->SetTransitionSpeed(o.transitionSpeed);
      }
    }
    return true;
  }
  return Tarvo::CMessenger::HandleValue(msg);
}

void SlideShowOptionsDialog::Store() const {
  PPreferences* prefs = GetPreferences();
  if (prefs == nullptr)
    return;
  const SlideshowOptions& o = fCurrent.show;
  prefs->SetSlideShowDisplayMode(2);
  prefs->SetSlideShowBlankMonitor(fCurrent.blankMonitors);
  prefs->SetSlideShowLoop(o.repeat);
  // The range is checked before the table is read; a value outside it is stored as the first name,
  // so a caption mode of 7 would become "Off".
  auto name = [](const char* const* names, int32_t count, int32_t value) {
    return CString(names[value >= 0 && value < count ? value : 0]);
  };
  prefs->SetString(CString("SlideShowCaptionMode"), name(kCaptionNames, 4, o.captionMode));
  prefs->SetString(CString("SlideShowZoomPercent"), name(kZoomNames, 4, o.reviewZoom));
  prefs->SetString(CString("SlideShowBorder"), name(kBorderNames, 3, o.border));
  prefs->SetString(CString("SlideShowTransition"), TransitionName(o.transition));
  // Stored as a whole number of tenths: 1.5 seconds is written as 15.
  prefs->SetLong(CString("SlideShowTransitionSpeed"), Tenths(o.transitionSpeed));
  prefs->SetString(CString("SlideShowDisplayDuration"), name(kDurationNames, 5, o.slideDuration));
  prefs->SetSlideShowKenBurnsEffect(o.kenBurns);
}

void SlideShowOptionsDialog::HandleOK() {
  Store();
  SetClosing(true);
  PApplication* app = ServicesOfOwner(this).Application();
  if (fShow == nullptr) {
    if (app != nullptr) {
      StartSlideshowMessage start;
      // The flags are copied into the message before the pending request is reset two lines
      // further down; the other way round, the start would carry the reset values.
      start.flags = app->Requests().GetSlideshowOptions();
      PostToShowApplication(app, start, 0);
      app->Requests().SetSlideshowOptions({0, 0, 1, 0});
    }
    return;
  }
  // The other options reached the running show as they were changed, so only the backdrop is left
  // to do, and an unchanged choice posts nothing.
  if (fCurrent.blankMonitors != fOpening.blankMonitors) {
    Tarvo::CCommandMessage command(CObjID(fCurrent.blankMonitors ? "SlideShowShowBackdrop" : "SlideShowHideBackdrop"));
    PostToShowApplication(app, command, 1);
  }
}

void SlideShowOptionsDialog::HandleCancel() {
  // Only options that differ from the opening values are set again, so the show gets no call for
  // the rest. The backdrop choice is not among them, because it was never passed to the show
  // before OK.
  if (fShow != nullptr) {
    const SlideshowOptions& was = fOpening.show;
    const SlideshowOptions& now = fCurrent.show;
    if (now.repeat != was.repeat)
      fShow->SetRepeat(was.repeat);
    if (now.captionMode != was.captionMode)
      fShow->SetCaptionMode(was.captionMode);
    if (now.reviewZoom != was.reviewZoom)
      fShow->SetReviewZoom(was.reviewZoom);
    if (now.border != was.border)
      fShow->SetBorder(was.border);
    if (now.transition != was.transition)
      fShow->SetTransition(was.transition);
    if (now.transitionSpeed != was.transitionSpeed)
      fShow->SetTransitionSpeed(was.transitionSpeed);
    if (now.slideDuration != was.slideDuration)
      fShow->SetSlideDuration(was.slideDuration);
    if (now.kenBurns != was.kenBurns)
      fShow->SetKenBurns(was.kenBurns);
  } else {
    Store();
  }
  SetClosing(true);
  // The start request ends: nothing starts.
  if (PApplication* app = ServicesOfOwner(this).Application()) {
    // Works on a copy that is written back at the end. Flags 0 and 3 are cleared, and a set flag 1
    // moves over to flag 2: {1, 1, 0, 1} becomes {0, 0, 1, 0}, while {1, 0, 0, 0} becomes all
    // zeros.
    ShowOptions flags = app->Requests().GetSlideshowOptions();
    flags[0] = 0;
    flags[3] = 0;
    if (flags[1] != 0) {
      flags[1] = 0;
      flags[2] = 1;
    }
    app->Requests().SetSlideshowOptions(flags);
  }
}

// Called for its side effect: the first call creates the static builder, and later ones change
// nothing.
void InstallSlideShowOptionsDialog() { SlideShowOptionsDialog::GetBuilder(); }

} // namespace KelvraUI

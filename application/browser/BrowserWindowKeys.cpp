//===- application/browser/BrowserWindowKeys.cpp - Keys and values --------===//
//
// The browser window's keys that no menu item carries (view modes, the side
// columns, filters by rating and label, rating and labelling the
// selection, the full-screen preview), its controls' value messages, its
// menu preparation and its first tab stop.
//
// The shortcut texts are localised keys with their default, so a shortcut
// dictionary can change them. Commands are posted to the window (or the
// document) and run after the key.
//
//===----------------------------------------------------------------------===//
#include "application/browser/BrowserWindow.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "application/browser/BrowserDocument.h"
#include "application/browser/CommandIDs.h"
#include "application/browser/FlatView.h"
#include "application/browser/PBrowserMenuBar.h"
#include "application/browser/WindowCommandServices.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/content/BrowserPane.h"
#include "application/filter/FilterSet.h"
#include "application/shell/DocumentHost.h"
#include "application/shell/LabelRatingCommands.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "application/shell/ShellServices.h"
#include "application/shell/UILanguage.h"
#include "application/shell/UsageLogging.h"
#include "core/cache/KelvraNode.h"
#include "framework/controls/CEditString.h"
#include "framework/menus/CMenu.h"
#include "framework/runtime/CKeyboard.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CProcessEvent.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/windows/CDesktop.h"
#include "application/browser/WindowCompactMode.h"
#include "application/browser/WindowQuickSearch.h"
#include "application/browser/WindowSidePanels.h"

namespace KelvraUI {
namespace {

using KelvraCore::KelvraNodeRef;
using Tarvo::CKeyboardMod;
using Tarvo::CKeyCommand;
using Tarvo::CObjID;
using Tarvo::CString;

/// The framework's key number of a keypad digit.
unsigned long PadKey(int digit) {
  // The framework looks keys up by name, so digit 3 becomes "pad3".
  return Tarvo::CKeyboard::StringToKey(CString::FromUTF8("pad" + std::to_string(digit)));
}

/// Whether the message is digit n or keypad digit n with exactly the
/// modifiers.
bool IsDigit(const Tarvo::CKeyboardMessage& msg, int n, uint32_t mods) {
  const CKeyboardMod modifiers(mods);
  // The main row and the keypad have different key numbers, so both are tried. The modifiers must
  // match exactly, which keeps Command+3 (rating) apart from Command+Option+3 (filter).
  return msg.MatchesKeyCommand(Tarvo::CKeyboard::StringToKey(CString::FromUTF8(std::to_string(n))), modifiers,
                               false) ||
         msg.MatchesKeyCommand(PadKey(n), modifiers, false);
}

/// The keyboard target is a text field.
bool TextFieldHasFocus() {
  // With no target, or a target of another class, the cast gives null and the answer is false.
  return dynamic_cast<Tarvo::CEditString*>(Tarvo::CMessenger::Bullseye()) != nullptr;
}

void PostCommand(Tarvo::CMessenger* target, BrowserWindow* from, CObjID command) {
  // Without a target nothing is posted, so callers may pass a document pointer that is null.
  if (target != nullptr)
    Tarvo::CMessageEvent::Post(Tarvo::CCommandMessage(from, command), target,
                               Tarvo::CMessageEvent::kRouteTarget, 0);
}

void PostCommand(Tarvo::CMessenger* target, BrowserWindow* from, const char* command) {
  PostCommand(target, from, CObjID(command));
}

bool FullScreenDocumentOpen(const ApplicationServices& services) {
  return services.Documents().Presentations().SlideshowIsCurrent();
}

template <class T> bool ValueOf(const Tarvo::CValueMessage& msg, T& out) {
  // The message's class tells its value type. If it carries another type, out is left as it was.
  if (const auto* value = dynamic_cast<const Tarvo::CValMsg<T>*>(&msg)) {
    out = value->value;
    return true;
  }
  return false;
}

/// A check's or button's value as on or off.
bool IsOn(const Tarvo::CValueMessage& msg) {
  // The controls send their state in different types, so bool, button value and integer are tried
  // in turn. Any button state but kOn counts as off, as does a value of some other type.
  bool on = false;
  if (ValueOf(msg, on))
    return on;
  Tarvo::EButtonValue button = Tarvo::kOff;
  if (ValueOf(msg, button))
    return button == Tarvo::kOn;
  int32_t number = 0;
  if (ValueOf(msg, number))
    return number != 0;
  return false;
}

} // namespace

// Keys -----------------------------------------------------------------------------------

bool BrowserWindow::HandleKeyboard(const Tarvo::CKeyboardMessage& msg) {
  // A running slideshow takes precedence: the key is declined without even asking the base class.
  if (FullScreenDocumentOpen(GetServices()))
    return false;
  // A window that is hidden, inactive, disabled or behind a modal dialog runs no shortcuts of its
  // own and leaves the key to the base class.
  const bool ready = IsVisible() && IsActive() && IsAble() && !IsInAppModalUI();
  if (!ready)
    return Tarvo::CWindow::HandleKeyboard(msg);

  // The menu bar's key equivalents first. The bar is brought up to date
  // only for a key one of its items has: a held Page Down or arrow key
  // would otherwise prepare every menu again at each repeat. A menu that
  // opens is prepared as it opens.
  if (msg.ID() == Tarvo::kMsg_KeyDown.ID())
    if (PBrowserMenuBar* bar = GetBrowserMenuBar(); bar != nullptr && bar->HasKeyCommand(msg)) {
      // The items must be up to date before the key is tried, as their enabled state may be stale.
      // If the bar still declines the key, the rows below get it.
      bar->Update(true, false);
      if (bar->HandleKeyCommand(msg))
        return true;
    }

  BrowserNodeAdapter* adapter = GetNodeAdapter();
  bool handled = false;
  // Row 1 counts once the rows 2 to 7 were tried.
  static const CKeyCommand newWindow(
      "$$$/Kelvra/Shortcut/BrowserWindow/OpenInNewWindow=cmd+alt+n");
  bool openedWindow = false;
  // Only a container can be opened in a new window. With anything else selected, openedWindow
  // stays false and the key goes on to the later rows.
  if (newWindow.Matches(msg, false)) {
    KelvraNodeRef focus = adapter->GetFirstSelectedNode();
    if (focus && focus->IsContainer()) {
      if (PApplication* app = GetServices().Application())
        app->NewBrowserDocument(focus->GetURI(), true);
      openedWindow = true;
    }
  }
  static const CKeyCommand returnKey(
      "$$$/Kelvra/Shortcut/BrowserWindow/ReturnToApplication=shift+cmd+o");
  static const CKeyCommand returnAndHide(
      "$$$/Kelvra/Shortcut/BrowserWindow/ReturnToApplicationAndHideKelvra=shift+cmd+alt+o");
  static const CKeyCommand viewForward("$$$/Kelvra/Shortcut/SwitchViewForward=cmd+backslash");
  static const CKeyCommand viewBackward(
      "$$$/Kelvra/Shortcut/SwitchViewBackwards=cmd+shift+backslash");
  static const CKeyCommand tabsForcibly(
      "$$$/Kelvra/Shortcut/ToggleTabVisibilityForcibly=shift+tab");
  static const CKeyCommand tabs("$$$/Kelvra/Shortcut/ToggleTabVisibility=tab");
  // The Tab rows, the rating digits and the space bar stand back while a text field has the focus,
  // so that typing and moving between fields keep working.
  const bool editing = TextFieldHasFocus();
  if (returnKey.Matches(msg, false)) {
    ReturnToCallingApplication(true);
    handled = true;
  } else if (returnAndHide.Matches(msg, false)) {
    // Returning comes before hiding; the two shortcuts differ only in this second step.
    ReturnToCallingApplication(true);
    HideApplication();
    handled = true;
  } else if (fDisplayMode == kDisplayFull && viewForward.Matches(msg, false)) {
    // The table is indexed by the present mode: 0 goes to 1, 1 to 2, and 2 wraps to 0. The clamp
    // keeps a mode outside 0 to 2 from reading past the table.
    static const int32_t kNext[] = {1, 2, 0};
    SetViewMode(kNext[std::clamp(GetViewMode(), 0, 2)], false);
    handled = true;
  } else if (fDisplayMode == kDisplayFull && viewBackward.Matches(msg, false)) {
    // The same cycle in reverse: 0 wraps to 2, 2 goes to 1, and 1 to 0.
    static const int32_t kPrevious[] = {2, 0, 1};
    SetViewMode(kPrevious[std::clamp(GetViewMode(), 0, 2)], false);
    handled = true;
  } else if (fContentMode == kContentThumbnails && !editing && tabsForcibly.Matches(msg, false)) {
    // In the compact mode there are no columns to switch, yet the key still counts as handled and
    // does not reach the base class.
    if (fDisplayMode == kDisplayFull) {
      PPreferences* prefs = GetPreferences();
      const bool animated = prefs != nullptr && prefs->GetAnimateWindowUI();
      const bool left = IsLeftSideOpen(), right = IsRightSideOpen();
      // If both columns are in the same state, both are flipped. If just one is open, that one is
      // closed, so the next press opens both. The last argument picks the column, true for the
      // right: with only the right one open, right is true and the right column closes.
      if (left == right) {
        fSidePanels->SetSideColumnOpen(!left, animated, false);
        fSidePanels->SetSideColumnOpen(!right, animated, true);
      } else {
        fSidePanels->SetSideColumnOpen(false, animated, right);
      }
    }
    handled = true;
  } else if (fContentMode == kContentThumbnails && !editing && tabs.Matches(msg, false)) {
    // As with the forced variant, the key is used up in the compact mode without any effect.
    if (fDisplayMode == kDisplayFull)
      fSidePanels->ToggleSidePanels(false);
    handled = true;
  }
  if (handled || openedWindow)
    return true;

  // The rows that need the content.
  if (fContentMode != kContentThumbnails)
    return Tarvo::CWindow::HandleKeyboard(msg);
  static const CKeyCommand toggleRating("$$$/Kelvra/Shortcut/ToggleRating=cmd+apostrophe");
  static const CKeyCommand showAll("$$$/Kelvra/Shortcut/BrowserWindow/ShowAllItems=alt+cmd+a");
  static const CKeyCommand openAndHide(
      "$$$/Kelvra/Shortcut/BrowserWindow/OpenDocumentAndHideKelvr=cmd+alt+o");
  if (toggleRating.Matches(msg, false)) {
    // With nothing selected the shortcut does nothing but still counts as handled.
    if (adapter->GetSelectionCount() > 0)
      adapter->ToggleRating();
    return true;
  }
  const CKeyboardMod command(CKeyboardMod::kCommand);
  // Return and the keypad's Enter are separate keys, so both are compared.
  if (msg.MatchesKeyCommand(Tarvo::CKeyboard::StringToKey(CString("return")), command, false) ||
      msg.MatchesKeyCommand(Tarvo::CKeyboard::StringToKey(CString("padenter")), command, false)) {
    // This command goes to the document, while the other posted commands here go to the window.
    PostCommand(fDocument, this, "ToggleCompactMode");
    return true;
  }
  // HandleFilterKey does its work inside the condition and is skipped if showAll matches. The
  // second test of showAll tells the two cases apart, so the filter is cleared for that shortcut
  // alone.
  if (showAll.Matches(msg, false) || HandleFilterKey(msg)) {
    if (showAll.Matches(msg, false))
      if (FilterSet* filter = adapter->GetFilter()) {
        filter->ClearAll();
        filter->SetState(2);
        // The list gets the changed set before the content is rebuilt, so the panel and the
        // thumbnails show the same filter.
        InstallFilterSetInList(filter);
        adapter->RebuildContent();
      }
    return true;
  }
  if (openAndHide.Matches(msg, false)) {
    // The Option key decides between the two commands. The default shortcut contains it and hides
    // the application; a localised shortcut without Option would just open.
    PostCommand(this, this, msg.Modifiers().Option() ? "OpenAndHide" : "Open");
    return true;
  }
  if (HandleRatingKey(msg, editing))
    return true;
  if (!editing && msg.MatchesKeyCommand(Tarvo::CKeyboard::StringToKey(CString("space")),
                                        CKeyboardMod(), false)) {
    // With no focus node the space bar goes on to the base class.
    if (KelvraNodeRef focus = GetFocusNode()) {
      // Starting at 0 means that a node whose type is not filled in counts as a picture.
      uint32_t media = 0;
      focus->GetDynamicMediaType(&media, KelvraCore::CallbackRef());
      // Pictures go full screen; movies play and pause in the Preview panel.
      if (media < 2)
        PostCommand(this, this, "FullScreenPreview");
      else
        WindowCommands().TogglePreviewPlayer(*this);
      return true;
    }
  }
  return Tarvo::CWindow::HandleKeyboard(msg);
}

bool BrowserWindow::HandleFilterKey(const Tarvo::CKeyboardMessage& msg) {
  // The key is first translated into a row and a number n, and the filter is changed afterwards.
  // With Command+Option, 3 means at least three stars and 7 means label 2 (7 - 5); adding Shift to
  // the 3 toggles rating 3 alone.
  enum Row { kNone, kAtLeast, kToggleRating, kToggleLabel } row = kNone;
  int n = 0;
  // The loop ends at the first match, because row is then no longer kNone.
  for (int digit = 1; digit <= 9 && row == kNone; ++digit) {
    if (digit <= 5 && IsDigit(msg, digit, CKeyboardMod::kCommand | CKeyboardMod::kOption))
      row = kAtLeast, n = digit;
    else if (digit <= 5 && IsDigit(msg, digit,
                                   CKeyboardMod::kCommand | CKeyboardMod::kOption |
                                       CKeyboardMod::kShift))
      row = kToggleRating, n = digit;
    else if (digit >= 6 && IsDigit(msg, digit, CKeyboardMod::kCommand | CKeyboardMod::kOption))
      row = kToggleLabel, n = digit - 5;
  }
  if (row == kNone)
    return false;
  BrowserNodeAdapter* adapter = GetNodeAdapter();
  FilterSet* filter = adapter->GetFilter();
  // The key was one of the filter keys, so it is reported as handled even if there is no filter to
  // change.
  if (filter == nullptr)
    return true;
  bool changed = false;
  if (row == kAtLeast) {
    changed = filter->SetRatingAtLeast(n);
  } else if (row == kToggleRating) {
    changed = filter->ToggleRating(n);
  } else {
    PPreferences* prefs = GetPreferences();
    // The filter knows labels by their names, which the user's preferences hold; without
    // preferences nothing changes.
    changed = prefs != nullptr && filter->ToggleLabel(prefs->GetLabelName(n));
  }
  // Rebuilding the content is left out if the filter reports no change. Otherwise the order is the
  // same as for showing all items: state, list, content.
  if (changed) {
    filter->SetState(2);
    InstallFilterSetInList(filter);
    adapter->RebuildContent();
  }
  return true;
}

bool BrowserWindow::HandleRatingKey(const Tarvo::CKeyboardMessage& msg, bool editing) {
  PPreferences* prefs = GetPreferences();
  // Digits without a modifier work only if the preferences do not demand the Control or Command
  // key for labels. Without preferences the modifier is required.
  const bool plainKeys = prefs != nullptr && !prefs->GetLabelCtrlKey();
  BrowserNodeAdapter* adapter = GetNodeAdapter();
  for (const LabelRatingCommand& command : kLabelRatingCommands) {
    // A negative digit marks a command that has no key.
    if (command.digit < 0)
      continue;
    const bool matches = IsDigit(msg, command.digit, CKeyboardMod::kCommand) ||
                         (plainKeys && !editing && IsDigit(msg, command.digit, 0));
    // An unrated press falls through: if a text field has the focus or the selection cannot be
    // rated, the result is false and the key stays available to the rows after this one.
    if (matches && !editing && adapter->CanRateSelection()) {
      PostCommand(this, this, LabelRatingCommandID(command));
      return true;
    }
  }
  return false;
}

// Values ----------------------------------------------------------------------------------

bool BrowserWindow::HandleValue(const Tarvo::CValueMessage& msg) {
  const CObjID id = msg.ID();
  const std::string name = id.GetNameString().UTF8String();
  BrowserNodeAdapter* adapter = GetNodeAdapter();
  bool log = true;
  if (id == Tarvo::kMsg_WindowMove.ID() && msg.Messenger() == this) {
    // Moves the window makes itself, flagged by fMovingOwnFrame, keep the remembered position. Any
    // other move makes it obsolete.
    if (!fMovingOwnFrame)
      fCompactMode->ForgetPreClamp();
    Tarvo::CDesktop* desktop = Tarvo::CDesktop::Get(false);
    // With several monitors the window may have landed on a different one, so the cell images are
    // dropped. Waiting for the end of the drag avoids doing this at each step of the move.
    if (desktop != nullptr && desktop->MonitorCount() > 1 && msg.Kind() == Tarvo::kValue_TrackEnd)
      adapter->ReleaseAllCellImages();
    return Tarvo::CWindow::HandleValue(msg);
  }
  if (name == "ShowReject") {
    SetShowRejectFiles(IsOn(msg));
  } else if (name == "ShowHidden") {
    SetShowHiddenFiles(IsOn(msg));
  } else if (name == "ShowFolders") {
    SetShowFolders(IsOn(msg));
  } else if (name == "ThumbViewGroup" || name == "Kelvra/BrowserWindow/Slider" ||
             name == "ShowThumbnailOnly" || name == "GridLock" ||
             (fContentMode != kContentWeb &&
              (name == "SortMenuGroup" || name == "Ascending" || name == "SortManually"))) {
    // A copy of the whole message: the adapter reads the value of its kind.
    const std::unique_ptr<Tarvo::CMessage> copy(msg.Clone());
    // The static cast is valid because the clone has the class of msg, which is a value message.
    adapter->HandleValue(static_cast<Tarvo::CValueMessage&>(*copy));
    // A slider sends many values during one drag, so they are kept out of the usage log.
    log = name != "Kelvra/BrowserWindow/Slider";
  } else if (IsCommandID(id, CString("ViewPanel"))) {
    // The panel's name is the second half of the first pair in the command ID. If the ID holds no
    // pair, an empty name is passed on.
    CommandIDPairs pairs;
    ParseCommandID(id, CString("ViewPanel"), pairs);
    fSidePanels->ShowPanel(pairs.empty() ? CString() : pairs.front().second, IsOn(msg));
  } else if (name == "Kelvra/BrowserWindow/FlagPopup") {
  } else if (name == "FlatView") {
    // The present state of the adapter, not the value in the message, decides whether flat view is
    // entered or left. Without a watched node or a document nothing happens.
    if (fWatchedNode && fDocument != nullptr) {
      if (adapter->IsFlatView())
        LeaveFlatView(*this);
      else
        EnterFlatView(*fDocument, fWatchedNode);
    }
  } else if (name == "ToggleCompactFloat") {
    fCompactMode->ToggleCompactFloats();
  } else if (name == "Kelvra/BrowserWindow/QuickSearchEditString") {
    auto* field = dynamic_cast<Tarvo::CEditString*>(
        FindChildPane(CObjID("Kelvra/BrowserWindow/QuickSearchEditString"), true));
    // With no search field in the window there is no text to pass on, and the message is reported
    // as not handled.
    if (field == nullptr)
      return false;
    // The text is read from the field itself, not from the message, so the search sees what the
    // field holds now.
    fQuickSearch->FieldTextChanged(field->GetString());
    log = false;
  } else {
    // Names not known here go to the base class, and its answer is returned without a log entry.
    return Tarvo::CWindow::HandleValue(msg);
  }
  if (log)
    LogUsageEvent(id.GetNameString(), "BrowserWindow::HandleValue");
  return true;
}

// Menus and tab stops ---------------------------------------------------------------------

void BrowserWindow::PrepareMenu(Tarvo::CMenu* menu, bool forKey) {
  (void)menu;
  (void)forKey;
  // An inactive window leaves its menus alone unless fMenuUpdateOverride asks for one update. The
  // flag is cleared at the end, so a request serves a single call.
  if (!IsActive() && !fMenuUpdateOverride)
    return;
  if (PBrowserMenuBar* bar = GetBrowserMenuBar()) {
    // The adapter brings the bar's content up to date first, and the refresh then works on the
    // result.
    GetNodeAdapter()->UpdateMenuBar(bar);
    bar->Refresh(this, false);
  }
  fMenuUpdateOverride = false;
}

Tarvo::CView* BrowserWindow::InitTabStop() {
  // The first tab stop is the content, so keys reach the thumbnails at once; the base class
  // chooses if the adapter has no pane.
  if (BrowserPane* pane = GetNodeAdapter()->GetBrowserPane())
    return pane;
  return Tarvo::CWindow::InitTabStop();
}

} // namespace KelvraUI

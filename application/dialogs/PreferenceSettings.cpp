//===- application/dialogs/PreferenceSettings.cpp - The dialog's settings --===//
//
// The catalogue of the settings the preferences dialog edits: how each is
// read into its working value, shown, changed while the dialog is open,
// written by OK in a fixed order and put back by Cancel; with the rules of
// the thumbnail-line, accent, language, keyboard and frame-rate popups,
// the label names and shortcuts, the keyword options and the cache,
// rendering and hot-plug checks.
//
//===----------------------------------------------------------------------===//
#include <algorithm>
#include <cmath>
#include <string>

#include "application/content/StackFrameRates.h"
#include "application/dialogs/ConflictPrompts.h"
#include "application/dialogs/OpenerAssociations.h"
#include "application/dialogs/PPreferencesDialog.h"
#include "application/dialogs/PPreferencesOpenersList.h"
#include "application/dialogs/PreferenceLanguages.h"
#include "application/preview/CinemaViewEnvelope.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/CompanionLauncher.h"
#include "application/shell/InterfaceTheme.h"
#include "application/shell/PPreferences.h"
#include "application/shell/UILanguage.h"
#include "core/extensions/CorePreferences.h"
#include "core/metadata/FieldDisplayStrings.h"
#include "framework/controls/CEditNumber.h"
#include "framework/controls/CEditString.h"
#include "framework/controls/CRadioPopup.h"
#include "framework/controls/CSliderControl.h"
#include "framework/controls/CStaticText.h"
#include "framework/controls/CSystemButton.h"
#include "framework/runtime/CNumber.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/controls/CGroupPane.h"
#include "platform/win/PlatWin.h"

namespace KelvraUI {

using Tarvo::CObjID;
using Tarvo::CString;

namespace {

// Moves settings between the stored preferences, the working copy fValues and the controls.
// ReadSettings fills fValues and RecordOpening then copies it to fOpening; the other way round,
// Cancel would be left with stale values. SetUpPopups must fill the pop-ups before RefreshControls
// selects their items. From then on HandleSettingValue turns control messages into changes of
// fValues, some of them passed to the preferences at once. WriteSettings stores the working copy,
// while RestoreSettings writes opening values back. The rows in gLanguages are shared by the code
// that fills, selects and reads the two language pop-ups.
constexpr char kSettingPrefix[] = "Kelvra/PreferencesDialog/";
// Names in this code leave out the common prefix: General/AccentColorPopup stands for the pane
// Kelvra/PreferencesDialog/General/AccentColorPopup.
CObjID SettingId(const char* name) { return CObjID((std::string(kSettingPrefix) + name).c_str()); }
bool IsSetting(const CObjID& id, const char* name) { return id == SettingId(name); }

const char* const kLineNames[] = {"Second", "Third", "Fourth", "Fifth"};
// Each default has to be one of LineFieldKeys, since SetUpLinePopups searches for it there.
const char* const kLineDefaults[] = {"date-created", "dimensions", "keywords", "file-size"};
// Runs in step with kPlaybackChecks, playbackDefaults and the working playback array; a new entry
// needs its place in all four, and the loops over them count to 4.
const char* const kPlaybackKeys[] = {"AudioAutoPlay", "AudioAutoLoop", "VideoAutoPlay", "VideoAutoLoop"};
const char* const kPlaybackChecks[] = {"AudioAutoPlayCheck", "AudioAutoLoopCheck", "VideoAutoPlayCheck",
                                       "VideoAutoLoopCheck"};
// The position is the accent's number: Crystal is 2 and shows as station 3. HandleSettingValue
// accepts stations 1 to 9, one for each of these nine names.
const char* const kAccentKeys[] = {
    "$$$/Kelvra/AccentColor/Default=Default",   "$$$/Kelvra/AccentColor/System=System",
    "$$$/Kelvra/AccentColor/Crystal=Crystal",   "$$$/Kelvra/AccentColor/Obsidian=Obsidian",
    "$$$/Kelvra/AccentColor/Sapphire=Sapphire", "$$$/Kelvra/AccentColor/LapisLazuli=Lapis Lazuli",
    "$$$/Kelvra/AccentColor/Amber=Amber",       "$$$/Kelvra/AccentColor/Ruby=Ruby",
    "$$$/Kelvra/AccentColor/Emerald=Emerald"};
/// The output radios and the input checks with their characters.
const char* const kDelimiterNames[] = {"Bar", "Slash", "Backslash", "Colon"};
// Matched by index to kDelimiterNames. The bar must stay first, because the loops over the input
// checks start at 1 to pass it by.
const char* const kDelimiters[] = {"|", "/", "\\", ":"};

std::string LineKey(int line, const char* part) {
  return std::string("General/") + kLineNames[line] + "LineMetadata" + part;
}

// A neutral box counts as off.
bool On(const Tarvo::CValMsg<Tarvo::EButtonValue>& msg) { return msg.value == Tarvo::kOn; }

// Halves round away from zero, so 127.5 gives 128. No range is applied here; that is left to the
// callers.
int32_t Nearest(double value) { return static_cast<int32_t>(std::lround(value)); }

// Null both for a missing pane and for one of another type, so callers test the result.
Tarvo::CRadioPopup* PopupOf(const Tarvo::CView* dialog, const std::string& name) {
  return dynamic_cast<Tarvo::CRadioPopup*>(dialog->FindChildPane(SettingId(name.c_str()), true));
}

// Replaces the whole item list and selects nothing itself; the station has to be set afterwards.
// One UpdateItems at the end serves all the items added.
void FillPopup(Tarvo::CRadioPopup* popup, const std::vector<CString>& labels) {
  if (popup == nullptr)
    return;
  popup->RemoveAllItems(false, false);
  for (const CString& label : labels)
    popup->AppendNewItem(new Tarvo::CRadioPopupItem(popup, label, 0, 0, nullptr), false, false);
  popup->UpdateItems(false);
}

// Outlives a single dialog and stays until ForgetLanguages or a long-form refill. Row i is station
// i + 1 in both pop-ups, so the rows may change only together with a refill of the pop-ups.
std::vector<std::pair<CString, CString>> gLanguages;

} // namespace

// Tables ---------------------------------------------------------------------------------------

const std::vector<const char*>& PPreferencesDialog::LineFieldKeys() {
  // The order fixes the line pop-ups' stations: the labels are built from this list and a chosen
  // station indexes back into it. The keys are also what the preferences store, so renaming one
  // makes a stored value fall back to its line's default.
  static const std::vector<const char*> keys = {
      "date-created", "date-modified", "file-size", "dimensions", "dimensions-in-inches", "dimensions-in-cm",
      "color-profile", "color-mode", "bit-depth", "label", "author", "keywords", "description", "copyright",
      "headline", "document-kind", "creator", "opening-application", "exposure", "focal-length"};
  return keys;
}

const std::vector<std::pair<CString, CString>>& PPreferencesDialog::Languages() { return gLanguages; }
// The next FillLanguagePopups builds the rows anew. Until then SelectLanguage finds no row and a
// choice in either pop-up is ignored.
void PPreferencesDialog::ForgetLanguages() { gLanguages.clear(); }

// Controls -------------------------------------------------------------------------------------

Tarvo::CCheckButton* PPreferencesDialog::Check(const char* name) const {
  // Null when the control is missing or is no check box; SetCheck then does nothing.
  return dynamic_cast<Tarvo::CCheckButton*>(Find(name));
}

void PPreferencesDialog::SetCheck(const char* name, bool on, bool redraw) {
  if (Tarvo::CCheckButton* box = Check(name)) {
    box->Set(on);
    if (redraw && box->IsVisible())
      box->InvalidateView();
  }
}

// Reading --------------------------------------------------------------------------------------

void PPreferencesDialog::ReadSettings() {
  // Without preferences the working copy keeps what it held. Language, keyboard and the playback
  // options have fallbacks here; the other values are taken as the getters return them.
  PPreferences* prefs = GetPreferences();
  if (prefs == nullptr)
    return;
  Values& v = fValues;
  v.fileSize = prefs->GetFileSize();
  // The levels are fractions, while the dialog edits greys of 0 to 255. The cast drops the
  // remainder, so 0.5 becomes 127.
  v.brightness = static_cast<int32_t>(GetUIBrightnessLevel() * 255.0f);
  v.backdrop = static_cast<int32_t>(GetImageBackdropLevel() * 255.0f);
  v.mruCount = prefs->GetMRUCount();
  v.showToolTips = prefs->GetShowToolTips();
  v.showLabels = prefs->GetShowLabels();
  for (int line = 0; line < 4; ++line) {
    v.showLine[line] = prefs->GetShowExtraMetadataLine(line + 1);
    v.lineType[line] = prefs->GetExtraMetadataLineType(line + 1);
  }
  v.hideEmptyFields = prefs->GetHideEmptyFields();
  v.showPlacard = prefs->GetShowPlacard();
  for (int n = 0; n < 5; ++n)
    v.labels[n] = prefs->GetLabelName(n + 1);
  // A missing and an empty entry both fall back to the interface language. This has to come before
  // the keyboard, which falls back to the language just settled.
  if (!prefs->GetString(CString("Language"), v.language) || v.language.IsEmpty())
    v.language = GetUILanguageCode();
  if (!prefs->GetString(CString("Keyboard"), v.keyboard) || v.keyboard.IsEmpty())
    v.keyboard = v.language;
  v.useLocalCaches = prefs->GetUseLocalCaches();
  v.cacheDirectory = prefs->GetCacheDirectory();
  v.cacheSize = prefs->GetCacheSize();
  v.labelCtrlKey = prefs->GetLabelCtrlKey();
  v.showGloamInterface = prefs->GetShowGloamInterface();
  v.useSoftwareRendering = prefs->GetUseSoftwareRendering();
  v.useHighQualityPreviews = prefs->GetUseHighQualityPreviews();
  v.persistFullsize = prefs->GetPersistFullsize();
  // Comes from IsLoginItem and not from the stored preferences, unlike its neighbours.
  v.startAtLogin = IsLoginItem();
  v.autoExportCaches = prefs->GetAutoExportCaches();
  v.stackFrameRate = prefs->GetStackFrameRate();
  v.keywordAutoParent = prefs->GetKeywordAutoParent();
  v.keywordReadHierarchical = prefs->GetKeywordReadHierarchical();
  v.keywordWriteHierarchical = prefs->GetKeywordWriteHierarchical();
  v.keywordOutputDelimiter = prefs->GetKeywordOutputDelimiter();
  v.keywordInputDelimiters = prefs->GetKeywordInputDelimiters();
  v.modClickToLoupe = prefs->GetModClickToLoupe();
  // The value is seeded from here before GetBool, whose result is not checked, so a key without a
  // stored value keeps its default. Only VideoAutoPlay starts as off.
  const bool playbackDefaults[] = {true, true, false, true};
  for (int i = 0; i < 4; ++i) {
    bool value = playbackDefaults[i];
    prefs->GetBool(CString(kPlaybackKeys[i]), value);
    v.playback[i] = value;
  }
  v.accentColor = GetAccentColor();
  v.hotPlug = IsHotPlugApplication();
}

// A full copy, to be taken once the values are read and before the first edit; RestoreSettings
// relies on it.
void PPreferencesDialog::RecordOpening() { fOpening = fValues; }

// Popups ---------------------------------------------------------------------------------------

void PPreferencesDialog::SetUpLinePopups() {
  // Gives all four pop-ups the same labels and also selects each line's field, since
  // RefreshControls sets the lines' check boxes but not their pop-ups.
  PPreferences* prefs = GetPreferences();
  const std::vector<const char*>& keys = LineFieldKeys();
  std::vector<CString> labels;
  for (const char* key : keys)
    labels.push_back(KelvraCore::GetFieldLabel(CString(key)));
  for (int line = 0; line < 4; ++line) {
    Tarvo::CRadioPopup* popup = PopupOf(this, LineKey(line, "Popup"));
    FillPopup(popup, labels);
    // Case is ignored, so a stored Keywords still finds keywords.
    auto found = std::find_if(keys.begin(), keys.end(), [&](const char* key) {
      return fValues.lineType[line].CompareASCII(key, false) == 0;
    });
    if (found == keys.end()) {
      // Not one of the twenty: the line's default, switched off, at once.
      fValues.lineType[line] = CString(kLineDefaults[line]);
      fValues.showLine[line] = false;
      if (prefs != nullptr) {
        prefs->SetShowExtraMetadataLine(false, line + 1, true);
        prefs->SetExtraMetadataLineType(fValues.lineType[line], line + 1, true);
      }
      // The first search ended without a hit, so the position has to be looked up again for the
      // default just set.
      found = std::find_if(keys.begin(), keys.end(),
                           [&](const char* key) { return fValues.lineType[line].CompareASCII(key, false) == 0; });
    }
    // Stations count from one: keywords, at index 11, is station 12.
    if (popup != nullptr && found != keys.end())
      popup->SetStation(static_cast<unsigned long>(found - keys.begin()) + 1, false);
  }
}

void PPreferencesDialog::FillLanguagePopups(bool longForm) {
  // A long list is built afresh, while the short form takes whatever rows are there. Long names
  // made once therefore stay for later short calls until ForgetLanguages empties the list.
  if (longForm)
    gLanguages.clear();
  if (gLanguages.empty())
    gLanguages = MakeLanguageList(longForm);
  // Both pop-ups get the same names in the same order, so one row index serves for either.
  std::vector<CString> names;
  for (const auto& [code, name] : gLanguages)
    names.push_back(name);
  FillPopup(PopupOf(this, "Advanced/LanguagePopup"), names);
  FillPopup(PopupOf(this, "Advanced/KeyboardPopup"), names);
}

void PPreferencesDialog::SelectLanguage(const char* popup, const CString& code) {
  Tarvo::CRadioPopup* control = PopupOf(this, popup);
  // A code without a row leaves the pop-up's selection as it is.
  const long index = FindLanguageRow(gLanguages, code);
  if (control != nullptr && index >= 0)
    control->SetStation(static_cast<unsigned long>(index) + 1, false);
}

// Apart from the line pop-ups, this fills items without selecting any; the accent, frame rate and
// language selections come from RefreshControls, which must run afterwards.
void PPreferencesDialog::SetUpPopups() {
  SetUpLinePopups();
  std::vector<CString> accents;
  for (const char* key : kAccentKeys)
    accents.push_back(Localised(key));
  FillPopup(PopupOf(this, "General/AccentColorPopup"), accents);
  std::vector<CString> rates;
  for (const StackFrameRate& rate : GetStackPlaybackFrameRates())
    rates.push_back(rate.menuLabel);
  FillPopup(PopupOf(this, "Advanced/FrameRatePopup"), rates);
  // Holding Alt while the pop-ups are filled is what brings the long language names.
  FillLanguagePopups(IsAltKeyDown());
}

// Refreshing -----------------------------------------------------------------------------------

void PPreferencesDialog::RefreshKeywordChecks(bool redraw) {
  Values& v = fValues;
  // Auto-parent against writing hierarchies: each one's check excludes
  // the other.
  if (Tarvo::CCheckButton* parent = Check("Meta/ApplyParentKeywordCheck")) {
    // Writing is tested first and so wins when both are set: auto-parent is cleared here, and the
    // block for the write check below then finds it off.
    if (v.keywordWriteHierarchical) {
      parent->Disable();
      if (Tarvo::CView* text = Find("Meta/KeywordClickInstructions"))
        text->Disable();
      v.keywordAutoParent = false;
    }
    // This box and the write check are disabled in this method but not enabled again;
    // HandleSettingValue does that when the opposing box is cleared.
    parent->Set(v.keywordAutoParent);
  } else if (v.keywordWriteHierarchical) {
    // Keeps the two values exclusive even when the box itself is not there.
    v.keywordAutoParent = false;
  }
  if (Tarvo::CCheckButton* write = Check("Meta/WriteHierarchicalKeywordsCheck")) {
    if (v.keywordAutoParent) {
      write->Disable();
      v.keywordWriteHierarchical = false;
    }
    write->Set(v.keywordWriteHierarchical);
  } else if (v.keywordAutoParent) {
    v.keywordWriteHierarchical = false;
  }
  // The output delimiters are open to change only while hierarchies are written; the input group
  // below follows the reading option in the same way.
  if (Tarvo::CView* output = Find("Meta/OutputDelimiterGroup"))
    v.keywordWriteHierarchical ? output->Enable() : output->Disable();
  SetCheck("Meta/ReadHierarchicalKeywordsCheck", v.keywordReadHierarchical, false);
  if (Tarvo::CView* input = Find("Meta/InputDelimiterGroup"))
    v.keywordReadHierarchical ? input->Enable() : input->Disable();
  // The bar shows as accepted and cannot be cleared. ReadInputDelimiters does not put it in the
  // list, so the box is set here and not from keywordInputDelimiters.
  if (Tarvo::CCheckButton* bar = Check("Meta/BarCheck")) {
    bar->Set(true);
    bar->Disable();
  }
  (void)redraw;
}

// Pushes the working copy to the controls and skips those that cannot be found. HandleSettingValue
// calls it when one change affects other controls. It is more than a display step: the keyword
// rules and the hot-plug check can change fValues on the way.
void PPreferencesDialog::RefreshControls(bool redraw) {
  Values& v = fValues;
  SyncPanelList(false);
  auto number = [&](const char* name, double value) {
    if (auto* field = dynamic_cast<Tarvo::CEditNumber*>(Find(name)))
      field->SetValue(value);
  };
  auto slider = [&](const char* name, double value) {
    if (auto* control = dynamic_cast<Tarvo::CSliderControl*>(Find(name)))
      control->SetValue(value);
  };
  // Items below 1 are dropped, so an accentColor of -1 would leave its pop-up alone.
  auto popup = [&](const char* name, long item) {
    if (Tarvo::CRadioPopup* control = PopupOf(this, name); control != nullptr && item >= 1)
      control->SetStation(static_cast<unsigned long>(item), false);
  };
  number("Advanced/FileSize", v.fileSize);
  number("Advanced/MRUCount", v.mruCount);
  slider("General/BackgroundColorSlider", v.backdrop);
  slider("General/UIBrightnessSlider", v.brightness);
  popup("General/AccentColorPopup", v.accentColor + 1);
  SetCheck("General/ShowToolTipsCheck", v.showToolTips, redraw);
  for (int i = 0; i < 4; ++i)
    SetCheck(kPlaybackChecks[i], v.playback[i], redraw);
  for (int line = 0; line < 4; ++line)
    SetCheck(LineKey(line, "Check").c_str(), v.showLine[line], false);
  SetCheck("General/ShowFlagsCheck", v.showLabels, redraw);
  SetCheck("Meta/HideEmptyFieldsCheck", v.hideEmptyFields, redraw);
  SetCheck("Meta/ShowPlacardCheck", v.showPlacard, redraw);
  if (Tarvo::CView* gloam = Find("Advanced/GloamInterfaceCheck"))
    gloam->Show();
  SetCheck("Advanced/GloamInterfaceCheck", v.showGloamInterface, redraw);
  // Asked anew at each refresh, replacing the working value.
  v.hotPlug = IsHotPlugApplication();
  SetCheck("Advanced/LaunchQXFCheck", v.hotPlug, redraw);
  if (Tarvo::CCheckButton* software = Check("Advanced/UseSoftwareRenderingCheck")) {
    // Rendering can be in software without the option being chosen. The box then shows on and
    // locked, but useSoftwareRendering stays false, so OK does not store the forced state as a
    // choice.
    if (!v.useSoftwareRendering && IsSoftwareRendering(fServices.PreviewViews())) {
      software->Set(true);
      software->Disable();
    } else {
      software->Set(v.useSoftwareRendering);
    }
  }
  SetCheck("Advanced/UseHighQualityPreviewsCheck", v.useHighQualityPreviews, redraw);
  SetCheck("Advanced/PersistFullsizeCheck", v.persistFullsize, redraw);
  SetCheck("Advanced/StartAtLoginCheck", v.startAtLogin, redraw);
  SetCheck("Advanced/AutoExportCachesCheck", v.autoExportCaches, redraw);
  SetCheck("Advanced/ModifierRequiredToLoupe", v.modClickToLoupe, redraw);
  // The ids count from 1 and the array from 0: Label/Label1 shows labels[0].
  for (int n = 0; n < 5; ++n)
    if (auto* field = dynamic_cast<Tarvo::CEditString*>(Find(("Label/Label" + std::to_string(n + 1)).c_str())))
      field->SetString(v.labels[n], false, false);
  SelectLanguage("Advanced/LanguagePopup", v.language);
  SelectLanguage("Advanced/KeyboardPopup", v.keyboard);
  SetCheck("Openers/HideUnknownOpenersCheck", v.hideUnknownOpeners, redraw);
  {
    const std::vector<StackFrameRate>& rates = GetStackPlaybackFrameRates();
    // A stored rate that matches no entry shows the first item, while v.stackFrameRate keeps its
    // name.
    long item = 1;
    for (size_t i = 0; i < rates.size(); ++i)
      if (rates[i].name == v.stackFrameRate)
        item = static_cast<long>(i) + 1;
    popup("Advanced/FrameRatePopup", item);
  }
  RefreshKeywordChecks(false);
  // The four characters differ, so at most one radio is set; a delimiter that is none of them
  // clears all four.
  for (int i = 0; i < 4; ++i)
    if (auto* radio = dynamic_cast<Tarvo::CRadioButton*>(Find((std::string("Meta/") + kDelimiterNames[i] + "Radio").c_str())))
      radio->Set(v.keywordOutputDelimiter == CString(kDelimiters[i]));
  // Starts at 1 because RefreshKeywordChecks has already set the bar's box.
  for (int i = 1; i < 4; ++i) {
    const CString character(kDelimiters[i]);
    const bool on = std::find(v.keywordInputDelimiters.begin(), v.keywordInputDelimiters.end(), character) !=
                    v.keywordInputDelimiters.end();
    SetCheck((std::string("Meta/") + kDelimiterNames[i] + "Check").c_str(), on, redraw);
  }
  SetCheck("Label/LabelControlKeyCheck", v.labelCtrlKey, redraw);
  {
    const char* const shortcuts[] = {"$$$/private/Kelvra/PreferencesDialog/label/six=6",
                                     "$$$/private/Kelvra/PreferencesDialog/labe2/seven=7",
                                     "$$$/private/Kelvra/PreferencesDialog/labe3/eight=8",
                                     "$$$/private/Kelvra/PreferencesDialog/labe4/nine=9"};
    std::array<Tarvo::CStaticText*, 4> texts{};
    bool all = true;
    // The lookup stands before && all, so it runs for all four texts even after a miss. If one is
    // missing, none of the four is changed.
    for (int i = 0; i < 4; ++i)
      all = (texts[i] = dynamic_cast<Tarvo::CStaticText*>(Find(("Label/LabelText" + std::to_string(i + 1)).c_str()))) &&
            all;
    if (all)
      for (int i = 0; i < 4; ++i)
        texts[i]->SetText(LabelShortcutText(i, v.labelCtrlKey), redraw);
    (void)shortcuts;
  }
  // The key's word goes in for ^0, which by default gives Ctrl+Click Opens the Loupe When
  // Previewing or Reviewing.
  if (Tarvo::CCheckButton* loupe = Check("Advanced/ModifierRequiredToLoupe")) {
    CString title = Localised("$$$/Kelvra/PreferencesDialog/Advanced/OSSpecificModRequiredToLoupe=^0+Click Opens "
                              "the Loupe When Previewing or Reviewing");
    title.ReplaceHatParam(0, CommandKeyName());
    loupe->SetTitle(title);
  }
  if (auto* location = dynamic_cast<Tarvo::CStaticText*>(Find("Advanced/CacheLocationText")))
    location->SetText(v.cacheDirectory, redraw);
  slider("Advanced/CacheSizeSlider", v.cacheSize);
  // Repaints the dialog as a whole, which also covers the controls set above without a redraw of
  // their own.
  if (redraw && IsVisible())
    InvalidateView();
}

// Changes --------------------------------------------------------------------------------------

void PPreferencesDialog::ReadInputDelimiters() {
  // Rebuilds the list from the boxes and not from a message, so the boxes must already show the
  // new state. A missing box counts as off, and the bar is left out.
  fValues.keywordInputDelimiters.clear();
  for (int i = 1; i < 4; ++i) {
    Tarvo::CCheckButton* box = Check((std::string("Meta/") + kDelimiterNames[i] + "Check").c_str());
    if (box != nullptr && box->GetValue() == Tarvo::kOn)
      fValues.keywordInputDelimiters.emplace_back(kDelimiters[i]);
  }
}

void PPreferencesDialog::ApplyLineType(int line, const CString& key) {
  // Choosing another field also switches the line on, and the refresh at the end ticks its box.
  if (key != fValues.lineType[line]) {
    fValues.lineType[line] = key;
    fValues.showLine[line] = true;
  }
  if (PPreferences* prefs = GetPreferences()) {
    prefs->SetExtraMetadataLineType(fValues.lineType[line], line + 1, false);
    prefs->SetShowExtraMetadataLine(true, line + 1, false);
  }
  RefreshControls(true);
}

// Compares the message's id with one setting after another and returns true once a branch has
// dealt with it; false leaves the message to the caller. consumed is cleared only when a playback
// check or a language pop-up arrives without the type of value it needs.
bool PPreferencesDialog::HandleSettingValue(const Tarvo::CValueMessage& msg, bool& consumed) {
  PPreferences* prefs = GetPreferences();
  Values& v = fValues;
  const CObjID id = msg.ID();
  consumed = true;
  // Each pointer is null unless the message carries that type of value, so the branches below test
  // the one they need before they use it.
  const auto* button = dynamic_cast<const Tarvo::CValMsg<Tarvo::EButtonValue>*>(&msg);
  const auto* station = dynamic_cast<const Tarvo::CValMsg<unsigned long>*>(&msg);
  const auto* number = dynamic_cast<const Tarvo::CValMsg<Tarvo::CNumber>*>(&msg);
  // Takes the number from the message if it has one, else from the slider or number field with the
  // same id. On false, out is untouched.
  auto numberValue = [&](double& out) {
    if (number != nullptr) {
      out = number->value.Value();
      return true;
    }
    if (auto* control = dynamic_cast<Tarvo::CSliderControl*>(FindChildPane(id, true))) {
      out = control->GetValue().Value();
      return true;
    }
    if (auto* field = dynamic_cast<Tarvo::CEditNumber*>(FindChildPane(id, true))) {
      out = field->GetValue().Value();
      return true;
    }
    return false;
  };

  // The four playback checks: written at once.
  for (int i = 0; i < 4; ++i)
    if (IsSetting(id, kPlaybackChecks[i])) {
      if (button == nullptr) {
        consumed = false;
        return true;
      }
      // A message that changes nothing causes no write.
      if (On(*button) != v.playback[i]) {
        v.playback[i] = On(*button);
        if (prefs != nullptr)
          prefs->SetBool(CString(kPlaybackKeys[i]), v.playback[i]);
      }
      return true;
    }
  // Thumbnail lines.
  for (int line = 0; line < 4; ++line) {
    if (IsSetting(id, LineKey(line, "Check").c_str())) {
      if (button != nullptr) {
        v.showLine[line] = On(*button);
        if (prefs != nullptr)
          prefs->SetShowExtraMetadataLine(v.showLine[line], line + 1, false);
      }
      return true;
    }
    if (IsSetting(id, LineKey(line, "Popup").c_str())) {
      const std::vector<const char*>& keys = LineFieldKeys();
      // The station is checked at both ends before it becomes an index; one outside the list is
      // taken without effect.
      if (station != nullptr && station->value >= 1 && station->value <= keys.size())
        ApplyLineType(line, CString(keys[station->value - 1]));
      return true;
    }
  }
  // Label names.
  for (int n = 0; n < 5; ++n)
    if (IsSetting(id, ("Label/Label" + std::to_string(n + 1)).c_str())) {
      if (auto* field = dynamic_cast<Tarvo::CEditString*>(FindChildPane(id, true))) {
        // The text comes from the field, not from the message, and waits in fValues for OK.
        const CString text = field->GetString();
        if (text != v.labels[n])
          v.labels[n] = text;
      }
      return true;
    }
  // Language and keyboard.
  if (IsSetting(id, "Advanced/LanguagePopup") || IsSetting(id, "Advanced/KeyboardPopup")) {
    if (station == nullptr) {
      consumed = false;
      return true;
    }
    if (station->value >= 1 && station->value <= gLanguages.size()) {
      // The code of the row, not the name shown, becomes the setting.
      const CString code = gLanguages[station->value - 1].first;
      if (IsSetting(id, "Advanced/LanguagePopup")) {
        v.language = code;
        // A choice of language also empties the stored FavoritesDisplayNames list, without waiting
        // for OK; a choice of keyboard leaves it alone.
        if (prefs != nullptr)
          prefs->SetStringArray(CString("FavoritesDisplayNames"), {});
      } else {
        v.keyboard = code;
      }
    }
    return true;
  }
  // Sliders and number fields.
  double value = 0;
  if (IsSetting(id, "General/UIBrightnessSlider") || IsSetting(id, "General/BackgroundColorSlider")) {
    if (numberValue(value)) {
      const bool brightness = IsSetting(id, "General/UIBrightnessSlider");
      int32_t& working = brightness ? v.brightness : v.backdrop;
      // A value of 300 is held to 255. A grey equal to the working one is not passed on, so slider
      // moves within one step cause no repeated updates.
      const int32_t grey = std::clamp(Nearest(value), 0, 255);
      if (grey != working) {
        working = grey;
        if (prefs != nullptr)
          brightness ? prefs->SetUIBrightness(grey, false) : prefs->SetImageBackdrop(grey, false);
      }
    }
    return true;
  }
  if (IsSetting(id, "Advanced/CacheSizeSlider")) {
    if (numberValue(value)) {
      // The lower bound has to be applied before the cast: -3 as uint32_t would be 4294967293.
      v.cacheSize = static_cast<uint32_t>(std::max<int32_t>(Nearest(value), 0));
      if (prefs != nullptr)
        prefs->SetCacheSize(v.cacheSize, false);
    }
    return true;
  }
  if (IsSetting(id, "Advanced/FileSize") || IsSetting(id, "Advanced/MRUCount")) {
    // These two numbers stay in the working copy; the preferences get them with OK.
    if (numberValue(value))
      (IsSetting(id, "Advanced/FileSize") ? v.fileSize : v.mruCount) = Nearest(value);
    return true;
  }
  // Popups.
  if (IsSetting(id, "General/AccentColorPopup")) {
    // Acts only on a real change, because SetAccentColor is called at once and not held back for
    // OK.
    if (station != nullptr && station->value >= 1 && station->value <= 9 &&
        static_cast<int32_t>(station->value) != v.accentColor + 1) {
      v.accentColor = static_cast<int32_t>(station->value) - 1;
      SetAccentColor(v.accentColor);
    }
    return true;
  }
  if (IsSetting(id, "Advanced/FrameRatePopup")) {
    if (station != nullptr) {
      const std::vector<StackFrameRate>& rates = GetStackPlaybackFrameRates();
      // With no rates the name becomes empty, and a station outside the list gives 29.97.
      if (rates.empty())
        v.stackFrameRate = CString();
      else if (station->value >= 1 && station->value <= rates.size())
        v.stackFrameRate = rates[station->value - 1].name;
      else
        v.stackFrameRate = CString("29.97");
      RefreshControls(true);
    }
    return true;
  }
  // Output delimiter radios (one message per radio or one for the group).
  {
    // Holds -1 when the message is for no radio, -2 for a radio that was not switched on, and 0 to
    // 3 for the chosen delimiter. The -2 case returns early, so a radio going off does not touch
    // the setting.
    int chosen = -1;
    // The group's message names the chosen radio by its id in value; an id that is none of the
    // four is dropped.
    if (const auto* radio = dynamic_cast<const Tarvo::CValMsg<CObjID>*>(&msg); radio && IsSetting(id, "Meta/OutputDelimiterGroup")) {
      for (int i = 0; i < 4; ++i)
        if (IsSetting(radio->value, (std::string("Meta/") + kDelimiterNames[i] + "Radio").c_str()))
          chosen = i;
      if (chosen < 0)
        return true;
    } else {
      for (int i = 0; i < 4; ++i)
        if (IsSetting(id, (std::string("Meta/") + kDelimiterNames[i] + "Radio").c_str()))
          chosen = button != nullptr && On(*button) ? i : -2;
      if (chosen == -2)
        return true;
    }
    if (chosen >= 0) {
      const CString character(kDelimiters[chosen]);
      if (character != v.keywordOutputDelimiter) {
        v.keywordOutputDelimiter = character;
        // An output character is accepted on input too. Choosing Slash ticks SlashCheck first, and
        // ReadInputDelimiters then finds the box on and adds / to the list; in the other order the
        // list would lack it. The bar needs no tick.
        if (chosen > 0)
          SetCheck((std::string("Meta/") + kDelimiterNames[chosen] + "Check").c_str(), true, true);
        ReadInputDelimiters();
      }
      return true;
    }
  }
  for (int i = 1; i < 4; ++i)
    if (IsSetting(id, (std::string("Meta/") + kDelimiterNames[i] + "Check").c_str())) {
      // The whole list is read again, so its order follows kDelimiters and not the order of the
      // clicks.
      ReadInputDelimiters();
      return true;
    }
  // The branches below need an on or off value. A message without one is not handled, except for
  // the fixed bar box.
  if (button == nullptr)
    return IsSetting(id, "Meta/BarCheck");
  const bool on = On(*button);
  // Checks.
  if (IsSetting(id, "General/ShowToolTipsCheck")) {
    v.showToolTips = on;
    if (prefs != nullptr)
      prefs->SetShowToolTips(on, false);
  } else if (IsSetting(id, "General/ShowFlagsCheck")) {
    v.showLabels = on;
    if (prefs != nullptr)
      prefs->SetShowLabels(on, false);
  } else if (IsSetting(id, "Meta/HideEmptyFieldsCheck")) {
    v.hideEmptyFields = on;
  } else if (IsSetting(id, "Meta/ShowPlacardCheck")) {
    v.showPlacard = on;
  } else if (IsSetting(id, "Openers/HideUnknownOpenersCheck")) {
    // The openers list is rebuilt for a real change only.
    if (on != v.hideUnknownOpeners) {
      v.hideUnknownOpeners = on;
      if (PPreferencesOpenersList* openers = GetOpenersList())
        openers->RebuildItems();
    }
  } else if (IsSetting(id, "Label/LabelControlKeyCheck")) {
    v.labelCtrlKey = on;
    // The refresh rewrites the four shortcut texts, by default from 6 to Ctrl + 6 and back.
    RefreshControls(true);
  } else if (IsSetting(id, "Advanced/GloamInterfaceCheck")) {
    v.showGloamInterface = on;
  } else if (IsSetting(id, "Advanced/UseSoftwareRenderingCheck")) {
    // Both rendering choices reach the preferences at once, while the gloam option above waits in
    // fValues for OK.
    v.useSoftwareRendering = on;
    if (prefs != nullptr)
      prefs->SetUseSoftwareRendering(on, true);
  } else if (IsSetting(id, "Advanced/UseHighQualityPreviewsCheck")) {
    v.useHighQualityPreviews = on;
    if (prefs != nullptr)
      prefs->SetUseHighQualityPreviews(on, true);
  } else if (IsSetting(id, "Advanced/PersistFullsizeCheck")) {
    v.persistFullsize = on;
  } else if (IsSetting(id, "Advanced/StartAtLoginCheck")) {
    v.startAtLogin = on;
    if (prefs != nullptr)
      prefs->SetStartAtLogin(on, true);
  } else if (IsSetting(id, "Advanced/AutoExportCachesCheck")) {
    v.autoExportCaches = on;
  } else if (IsSetting(id, "Advanced/ModifierRequiredToLoupe")) {
    v.modClickToLoupe = on;
  } else if (IsSetting(id, "Advanced/LaunchQXFCheck")) {
    v.hotPlug = on;
  } else if (IsSetting(id, "Meta/ApplyParentKeywordCheck")) {
    v.keywordAutoParent = on;
    // The write check has to be enabled here when auto-parent goes off, because
    // RefreshKeywordChecks only disables it.
    if (Tarvo::CCheckButton* write = Check("Meta/WriteHierarchicalKeywordsCheck"))
      on ? write->Disable() : write->Enable();
    RefreshControls(true);
  } else if (IsSetting(id, "Meta/WriteHierarchicalKeywordsCheck")) {
    v.keywordWriteHierarchical = on;
    // The parent check and its instructions go together: disabled while hierarchies are written,
    // enabled again otherwise.
    for (const char* name : {"Meta/ApplyParentKeywordCheck", "Meta/KeywordClickInstructions"})
      if (Tarvo::CView* view = Find(name))
        on ? view->Disable() : view->Enable();
    // Writing hierarchies switches reading them on as well; clearing it leaves reading as it is.
    if (on)
      v.keywordReadHierarchical = true;
    RefreshControls(true);
  } else if (IsSetting(id, "Meta/ReadHierarchicalKeywordsCheck")) {
    v.keywordReadHierarchical = on;
    // The keyword part of the refresh is enough here, as it opens or closes the input delimiter
    // group.
    RefreshKeywordChecks(true);
  } else {
    return false;
  }
  return true;
}

// OK and Cancel --------------------------------------------------------------------------------

void PPreferencesDialog::WriteSettings() {
  // Stores the values whether or not they changed, including those already passed on while the
  // dialog was open.
  PPreferences* prefs = GetPreferences();
  if (prefs == nullptr)
    return;
  const Values& v = fValues;
  prefs->SetFileSize(v.fileSize, true);
  prefs->SetUIBrightness(v.brightness, true);
  prefs->SetImageBackdrop(v.backdrop, true);
  prefs->SetMRUCount(v.mruCount, true);
  prefs->SetShowToolTips(v.showToolTips, true);
  prefs->SetShowLabels(v.showLabels, true);
  for (int line = 0; line < 4; ++line) {
    prefs->SetShowExtraMetadataLine(v.showLine[line], line + 1, true);
    prefs->SetExtraMetadataLineType(v.lineType[line], line + 1, true);
  }
  prefs->SetHideEmptyFields(v.hideEmptyFields, true);
  prefs->SetShowPlacard(v.showPlacard, true);
  for (int n = 0; n < 5; ++n)
    prefs->SetLabelName(n + 1, v.labels[n], true);
  prefs->SetString(CString("Language"), v.language);
  prefs->SetString(CString("Keyboard"), v.keyboard);
  prefs->SetBool(CString("HideUnknownOpeners"), v.hideUnknownOpeners);
  prefs->SetUseLocalCaches(v.useLocalCaches, true);
  prefs->SetCacheDirectory(v.cacheDirectory, true);
  prefs->SetCacheSize(v.cacheSize, true);
  prefs->SetLabelCtrlKey(v.labelCtrlKey, true);
  prefs->SetShowGloamInterface(v.showGloamInterface, true);
  prefs->SetUseSoftwareRendering(v.useSoftwareRendering, true);
  prefs->SetUseHighQualityPreviews(v.useHighQualityPreviews, true);
  {
    // The preview size is 1024 unless high-quality previews are on; then it grows to the longest
    // side of any monitor. Screens of 1920 x 1080 and 1200 x 1600 give 1920, and a single one of
    // 1024 x 768 leaves it at 1024.
    unsigned long size = 1024;
    if (v.useHighQualityPreviews)
      for (const plat::MonitorInfo& monitor : plat::GetMonitors())
        size = std::max<unsigned long>(
            size, static_cast<unsigned long>(std::max(monitor.bounds.right - monitor.bounds.left,
                                                      monitor.bounds.bottom - monitor.bounds.top)));
    KelvraCore::SetPreviewSize(size);
  }
  prefs->SetPersistFullsize(v.persistFullsize, true);
  prefs->SetStartAtLogin(v.startAtLogin, true);
  prefs->SetAutoExportCaches(v.autoExportCaches, true);
  prefs->SetStackFrameRate(v.stackFrameRate, true);
  prefs->SetKeywordAutoParent(v.keywordAutoParent, true);
  prefs->SetKeywordReadHierarchical(v.keywordReadHierarchical, true);
  prefs->SetKeywordWriteHierarchical(v.keywordWriteHierarchical, true);
  prefs->SetKeywordOutputDelimiter(v.keywordOutputDelimiter, true);
  prefs->SetKeywordInputDelimiters(v.keywordInputDelimiters, true);
  prefs->SetModClickToLoupe(v.modClickToLoupe, true);
  for (int i = 0; i < 4; ++i)
    prefs->SetBool(CString(kPlaybackKeys[i]), v.playback[i]);
  SetAccentColor(v.accentColor);
}

void PPreferencesDialog::RestoreSettings() {
  // Covers settings that can reach the preferences before OK. Label names, language, keyboard and
  // file size are left out, as HandleSettingValue holds those in fValues until WriteSettings.
  PPreferences* prefs = GetPreferences();
  if (prefs == nullptr)
    return;
  // The copy made by RecordOpening is used, because fValues holds the edits by now.
  const Values& o = fOpening;
  prefs->SetUIBrightness(o.brightness, false);
  prefs->SetImageBackdrop(o.backdrop, false);
  prefs->SetShowToolTips(o.showToolTips, false);
  prefs->SetShowLabels(o.showLabels, false);
  for (int line = 0; line < 4; ++line)
    prefs->SetShowExtraMetadataLine(o.showLine[line], line + 1, false);
  for (int line = 0; line < 4; ++line)
    prefs->SetExtraMetadataLineType(o.lineType[line], line + 1, false);
  prefs->SetUseSoftwareRendering(o.useSoftwareRendering, false);
  prefs->SetUseHighQualityPreviews(o.useHighQualityPreviews, false);
  prefs->SetPersistFullsize(o.persistFullsize, false);
  prefs->SetStartAtLogin(o.startAtLogin, false);
  prefs->SetAutoExportCaches(o.autoExportCaches, false);
  prefs->SetCacheSize(o.cacheSize, false);
  for (int i = 0; i < 4; ++i)
    prefs->SetBool(CString(kPlaybackKeys[i]), o.playback[i]);
  // The two script lists are not taken from the opening values; they have opening copies of their
  // own.
  prefs->SetStringArray(CString("DisabledScripts"), fDisabledAtOpening);
  prefs->SetStringArray(CString("PermittedStartupScripts"), fPermittedAtOpening);
  // A click in the accent pop-up called SetAccentColor directly, so the opening colour has to be
  // set the same way.
  SetAccentColor(o.accentColor);
}

} // namespace KelvraUI

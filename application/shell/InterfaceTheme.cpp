//===- application/shell/InterfaceTheme.cpp -------------------------------===//
#include "application/shell/InterfaceTheme.h"

#include <strings.h>

#include <cmath>

#include "application/shell/ApplicationServices.h"
#include "application/shell/BrowserServices.h"
#include "application/shell/PPreferences.h"
#include "application/shell/UILanguage.h"
#include "framework/controls/CSheet.h"
#include "framework/drawing/CRegion.h"
#include "platform/theme/PlatTheme.h"

namespace KelvraUI {

using Tarvo::CString;

namespace {

// A level counts as dark strictly below this. Levels are greys over 255 and 0.47 * 255 is 119.85,
// so grey 119 is dark and grey 120 is light.
constexpr float kDarkBelow = 0.47f;
// Must stay outside the AccentColor range 0 to 8: a scheme with this number would be looked up in
// the preferences again on each call.
constexpr int32_t kNotRead = 9;

// Indexed by AccentColor, like the two colour tables below, so the order must match the enum.
// SetAccentColor stores these strings and GetAccentColor looks them up again, so a renamed string
// makes a saved choice fall back to Default.
const char* const kAccentNames[] = {"Default", "System",       "Crystal", "Obsidian", "Sapphire",
                                    "Lapis Lazuli", "Amber", "Ruby", "Emerald"};
// The readers sort out Default and System before they index this table, as those two colours
// follow the interface brightness and the system.
const uint32_t kAccentB[] = {0xffffffff, 0xffffffff, 0xffffffff, 0xff303030, 0xff3974d8,
                             0xff485588, 0xffffdf3a, 0xffce0918, 0xff0edc70};
const uint32_t kAccentA[] = {0xffc0c0c0, 0xffc0c0c0, 0xffc0c0c0, 0xff000000, 0xff3974d8,
                             0xff0f1736, 0xffe78319, 0xff71030b, 0xff03582c};

struct Level {
  bool loaded = false;
  float value = 0;
};

// The value stays in place when valid goes false, so a reference handed out earlier still points
// at a style, an outdated one until the getter runs again.
template <typename T> struct Slot {
  bool valid = false;
  T value;
};

struct Theme {
  int32_t accent = kNotRead;
  Level backdrop, brightness;
  Slot<TextStyle> content[2], panelItem[2], panelHeader, panelBold, panelSmall, placard;
  Slot<FillStyle> backdropFill, panelBackground, panelAlternate, panelHeaderFill, panelSelection[2],
      hilite, roundedHilite[2], cellSelection[2], uiCellSelection[2], placardFill;

  // Leaves the levels and the accent alone. A new slot has to be added to one of these lists, or
  // it keeps its old colours after a change of theme.
  void Invalidate() {
    for (auto* s : {&content[0], &content[1], &panelItem[0], &panelItem[1], &panelHeader, &panelBold,
                    &panelSmall, &placard})
      s->valid = false;
    for (auto* s : {&backdropFill, &panelBackground, &panelAlternate, &panelHeaderFill,
                    &panelSelection[0], &panelSelection[1], &hilite, &roundedHilite[0],
                    &roundedHilite[1], &cellSelection[0], &cellSelection[1], &uiCellSelection[0],
                    &uiCellSelection[1], &placardFill})
      s->valid = false;
  }
};

Theme& TheTheme() {
  static Theme theme;
  return theme;
}

// Sets loaded even without preferences or without the key, so the fallback then holds until the
// level is set or forgotten. Only the low byte counts: 300 becomes 44, about 0.17, and -1 becomes
// 255, which is 1.0.
float ReadLevel(Level& level, const char* key, int32_t fallback) {
  if (!level.loaded) {
    int32_t value = fallback;
    if (PPreferences* prefs = GetPreferences())
      if (!prefs->GetLong(CString(key), value))
        value = fallback;
    level.value = static_cast<float>(static_cast<uint32_t>(value) & 0xFFu) / 255.0f;
    level.loaded = true;
  }
  return level.value;
}

/// The opaque grey of level x: x * 255, its integer part modulo 256 (a
/// product that is whole but for the float's rounding counts as whole).
uint32_t Grey(float x) {
  // Float arithmetic can land just below a whole grey, say at 78.99999 for 79, and the small
  // addend lifts it before floor. Above 1.0 the grey wraps, 1.1 giving 280 and then 24, so callers
  // that shift a level must keep it within 0 to 1.
  const uint32_t g = static_cast<uint32_t>(static_cast<int64_t>(std::floor(x * 255.0f + 1e-3f))) & 0xFFu;
  return 0xFF000000u | (g << 16) | (g << 8) | g;
}

uint32_t DefaultAccent() { return IsUIDark() ? 0xffcc9600 : 0xff0064a7; }

const ApplicationServices*& ThemeServices() {
  static const ApplicationServices* services = nullptr;
  return services;
}

// Callers change the record and drop stale styles before this, so that a getter called during the
// broadcast or the repaint returns the new look. Without services the broadcast still goes out.
void Repaint() {
  PPreferences::Broadcast(PrefMessage(PrefIDs::BackColorChanged()));
  if (const ApplicationServices* services = ThemeServices())
    services->Browser().RepaintBrowserWindows();
}

/// The style of the slot, made by make when it is not valid.
template <typename T, typename F> const T& Cached(Slot<T>& slot, F make) {
  // make may call the getters of other slots, as GetPanelAlternateFill does, but must not reach
  // its own: valid is set after make returns, so that would recurse without end.
  if (!slot.valid) {
    slot.value = make();
    slot.valid = true;
  }
  return slot.value;
}

TextStyle Text(Tarvo::EFont kind, int32_t h, int32_t v, int32_t truncation, uint32_t color) {
  TextStyle style;
  style.font = Tarvo::GetDrawToolsFont(kind);
  ApplyTextSize(style.font);
  style.hAlign = h;
  style.vAlign = v;
  style.truncation = truncation;
  style.color = color;
  return style;
}

FillStyle Plain(uint32_t color) {
  FillStyle fill;
  fill.topColor = fill.bottomColor = color;
  return fill;
}

/// The cell selection over a background of level b.
FillStyle CellSelection(float b, bool inactive) {
  const int32_t accent = GetAccentColor();
  FillStyle fill;
  fill.radius = fill.extra = 8;
  fill.flags = 0;
  if (accent == kAccentCrystal) {
    fill.topColor = fill.bottomColor = Grey(0.4f * b + 0.5f);
    return fill;
  }
  if (accent == kAccentObsidian) {
    // Alpha 0 leaves the inside undrawn, so the outline alone marks the cell, in a weaker grey
    // when inactive.
    fill.topColor = fill.bottomColor = 0;
    fill.borderWidth = 1;
    if (inactive)
      fill.borderColor = b <= kDarkBelow ? 0xffa0a0a0 : 0xff202020;
    else
      fill.borderColor = b <= kDarkBelow ? 0xffffffff : 0xff000000;
    return fill;
  }
  // The step goes towards the middle of the scale, which keeps the result within 0 to 1: dark
  // levels stay below 0.67 and light ones do not fall under 0.27. The default backdrop 130 becomes
  // 130 - 51 = 79, or 0xff4f4f4f.
  fill.topColor = fill.bottomColor = b < kDarkBelow ? Grey(b + 0.2f) : Grey(b - 0.2f);
  fill.borderWidth = inactive ? 1 : 2;
  fill.borderColor = accent == kAccentDefault  ? DefaultAccent()
                     : accent == kAccentSystem ? GetSystemHighlightColor(false)
                                               : kAccentB[accent];
  return fill;
}

} // namespace

// Levels and accent -----------------------------------------------------------------------------

void SetThemeServices(const ApplicationServices* services) { ThemeServices() = services; }

float GetImageBackdropLevel() { return ReadLevel(TheTheme().backdrop, "ImageBackdrop", 130); }
bool IsImageBackdropDark() { return GetImageBackdropLevel() < kDarkBelow; }
float GetUIBrightnessLevel() { return ReadLevel(TheTheme().brightness, "UIBrightness", 214); }
bool IsUIDark() { return GetUIBrightnessLevel() < kDarkBelow; }

int32_t GetAccentColor() {
  Theme& t = TheTheme();
  if (t.accent == kNotRead) {
    // Set before the lookup, so that missing preferences or an unknown name count as read and are
    // not looked up again.
    t.accent = kAccentDefault;
    CString name;
    if (PPreferences* prefs = GetPreferences(); prefs != nullptr && prefs->GetString(CString("AccentColor"), name))
      for (int32_t i = 0; i <= kAccentEmerald; ++i)
        if (strcasecmp(name.UTF8String().c_str(), kAccentNames[i]) == 0) {
          t.accent = i;
          break;
        }
  }
  return t.accent;
}

uint32_t GetAccentColorValue() {
  const int32_t accent = GetAccentColor();
  switch (accent) {
  case kAccentDefault: return DefaultAccent();
  case kAccentSystem: return GetSystemHighlightColor(false);
  // Alpha 0, so nothing is drawn in this colour.
  case kAccentCrystal: return 0;
  case kAccentObsidian: return GetUIBrightnessLevel() > kDarkBelow ? 0xff000000 : 0xffffffff;
  default: return kAccentB[accent];
  }
}

uint32_t GetSystemHighlightColor(bool secondary) {
  uint32_t argb = 0;
  return plat::GetSystemHighlightColor(secondary, &argb) ? (0xff000000u | (argb & 0xFFFFFFu))
                                                         : 0xff0000ffu;
}

void SetAccentColor(int32_t index) {
  if (index < 0 || index > kAccentEmerald || index == GetAccentColor())
    return;
  Theme& t = TheTheme();
  t.accent = index;
  t.Invalidate();
  if (PPreferences* prefs = GetPreferences())
    prefs->SetString(CString("AccentColor"), CString(kAccentNames[index]));
  Repaint();
}

void ApplyTextSize(Tarvo::CFont& font) {
  const long size = font.GetSize();
  int32_t enlargement = 0;
  const std::string language = GetUILanguage(0).UTF8String();
  // Smaller fonts are raised to the minimum: 11 points become 14 for zh and 13 for ja or ko. The
  // first two letters decide, so a region suffix does not matter.
  if (language.compare(0, 2, "zh") == 0 && size < 14)
    enlargement = static_cast<int32_t>(14 - size);
  else if ((language.compare(0, 2, "ja") == 0 || language.compare(0, 2, "ko") == 0) && size < 13)
    enlargement = static_cast<int32_t>(13 - size);
  if (PPreferences* prefs = GetPreferences()) {
    int32_t stored = 0;
    // A stored TextSize replaces the language's enlargement and is not added to it: 0 turns the
    // enlargement off, and 3 turns 11 points into 14.
    if (prefs->GetLong(CString("TextSize"), stored))
      enlargement = stored;
  }
  if (enlargement != 0)
    font.SetSize(size + enlargement);
}

bool IsSheetInactive(const Tarvo::CSheet* sheet) {
  if (sheet == nullptr)
    return false;
  return !(sheet->IsEnabled() && sheet->IsActive() && sheet->IsBullseyeView());
}

Tarvo::CRectL SheetShownPart(const Tarvo::CSheet& sheet, const Tarvo::CRectL& rect) {
  Tarvo::CRegion visible;
  sheet.GetVisibleView(visible);
  return rect & visible.GetBounds();
}

namespace {

/// Takes a grey level (0-255) for the level whose value is current now: a
/// different grey repaints, and one that changes the value drops the cached styles.
void TakeGreyLevel(Level& level, float current, int32_t grey) {
  if (static_cast<uint8_t>(static_cast<int32_t>(current * 255.0f)) == static_cast<uint8_t>(grey))
    return;
  const float next = static_cast<float>(static_cast<uint32_t>(grey) & 0xFFu) / 255.0f;
  if (next != level.value) {
    level.value = next;
    TheTheme().Invalidate();
  }
  Repaint();
}

} // namespace

void PPreferences::SetImageBackdrop(int32_t grey, bool write) {
  // The second argument also loads the level if it was not read yet. Without that, loaded would
  // stay false and the next getter would replace the new grey with the stored one.
  TakeGreyLevel(TheTheme().backdrop, GetImageBackdropLevel(), grey);
  // Does not depend on whether the level changed, so a grey first tried with write false can be
  // stored by a second call with the same grey.
  if (write)
    SetLong(CString("ImageBackdrop"), grey);
}

void PPreferences::SetUIBrightness(int32_t grey, bool write) {
  TakeGreyLevel(TheTheme().brightness, GetUIBrightnessLevel(), grey);
  if (write)
    SetLong(CString("UIBrightness"), grey);
}

// Text styles -----------------------------------------------------------------------------------

const TextStyle& GetContentTextStyle(bool emphasised) {
  return Cached(TheTheme().content[emphasised ? 1 : 0], [emphasised] {
    const bool dark = IsImageBackdropDark();
    const int32_t accent = GetAccentColor();
    uint32_t color;
    if (accent == kAccentCrystal)
      color = dark ? 0xffffffff : 0xff000000;
    else if (accent == kAccentObsidian)
      color = emphasised ? (dark ? 0xffaaaaaa : 0xff555555) : (dark ? 0xff888888 : 0xff444444);
    else
      color = emphasised ? (dark ? 0xffdddddd : 0xff222222) : (dark ? 0xff999999 : 0xff555555);
    return Text(Tarvo::kFont_UISmall, 2, 1, 1, color);
  });
}

const TextStyle& GetPanelItemTextStyle(bool selected) {
  return Cached(TheTheme().panelItem[selected ? 1 : 0], [selected] {
    const bool dark = IsUIDark();
    const int32_t accent = GetAccentColor();
    uint32_t color;
    // Selected text has to stand out from GetPanelSelectionFill: the Default accent is 0xffcc9600
    // in a dark interface and gets black text, and 0xff0064a7 in a light one and gets white.
    if (!selected)
      color = accent == kAccentCrystal ? (dark ? 0xffffffff : 0xff000000)
                                       : (dark ? 0xffdddddd : 0xff222222);
    else if (accent == kAccentDefault)
      color = dark ? 0xff000000 : 0xffffffff;
    else if (accent == kAccentSystem || accent == kAccentAmber)
      color = 0xff333333;
    else if (accent == kAccentCrystal)
      color = 0xff000000;
    else
      color = 0xffdddddd;
    return Text(Tarvo::kFont_UISmall, 1, 2, 1, color);
  });
}

const TextStyle& GetPanelHeaderTextStyle() {
  return Cached(TheTheme().panelHeader, [] {
    return Text(Tarvo::kFont_UISmallBold, 1, 2, 2, IsUIDark() ? 0xffcfcfcf : 0xff202020);
  });
}

const TextStyle& GetPanelBoldTextStyle() {
  return Cached(TheTheme().panelBold, [] {
    return Text(Tarvo::kFont_UISmallBold, 3, 1, 1, IsUIDark() ? 0xffffffff : 0xff000000);
  });
}

const TextStyle& GetPanelSmallTextStyle() {
  return Cached(TheTheme().panelSmall, [] {
    return Text(Tarvo::kFont_UISmall, 1, 1, 1, IsUIDark() ? 0xffffffff : 0xff000000);
  });
}

const TextStyle& GetPlacardTextStyle() {
  return Cached(TheTheme().placard, [] { return Text(Tarvo::kFont_System, 2, 1, 0, 0xffdddddd); });
}

void GetPanelTextColor(int32_t variant, float& red, float& green, float& blue) {
  const float l = GetUIBrightnessLevel();
  // Starts from white on dark or black on light, and variant 1 goes half-way to the interface
  // grey: the default 214 gives 0.84 / 2, about 0.42, and a dark level of 0.2 gives 1 - 0.4 = 0.6.
  float c = IsUIDark() ? 1.0f : 0.0f;
  if (variant == 1)
    c += (l - c) / 2.0f;
  red = green = blue = c;
}

// Fills -----------------------------------------------------------------------------------------

const FillStyle& GetImageBackdropFill() {
  return Cached(TheTheme().backdropFill, [] { return Plain(Grey(GetImageBackdropLevel())); });
}

const FillStyle& GetPanelBackgroundFill() {
  return Cached(TheTheme().panelBackground, [] {
    FillStyle fill = Plain(Grey(GetUIBrightnessLevel()));
    if (GetAccentColor() == kAccentSapphire) {
      fill.flags = FillStyle::kTopRule;
      fill.borderWidth = 1;
      fill.borderColor = IsUIDark() ? 0x2f303030 : 0x2f808080;
    }
    return fill;
  });
}

const FillStyle& GetPanelAlternateFill() {
  return Cached(TheTheme().panelAlternate, [] {
    // Works on a copy of the background, so Sapphire keeps its rule, and Crystal and Obsidian
    // return the background unchanged. For the others the default 214 becomes 214 - 12.75, cut to
    // 201, or 0xffc9c9c9.
    FillStyle fill = GetPanelBackgroundFill();
    const int32_t accent = GetAccentColor();
    if (accent != kAccentCrystal && accent != kAccentObsidian) {
      const float l = GetUIBrightnessLevel();
      fill.topColor = fill.bottomColor = IsUIDark() ? Grey(l + 0.05f) : Grey(l - 0.05f);
    }
    return fill;
  });
}

const FillStyle& GetPanelHeaderFill() {
  return Cached(TheTheme().panelHeaderFill, [] {
    const float l = GetUIBrightnessLevel();
    FillStyle fill;
    if (IsUIDark()) {
      fill.topColor = Grey(l + 0.2f);
      fill.bottomColor = Grey(l);
    } else {
      fill.topColor = Grey(l);
      fill.bottomColor = Grey(l - 0.2f);
    }
    // A non-zero flags is enough for a gradient when the two colours differ, so kGradient is not
    // needed here. At the default 214 it runs from 214 down to 163.
    fill.flags = FillStyle::kEtchedTop;
    fill.borderWidth = 1;
    fill.borderColor = 0xff000000;
    return fill;
  });
}

const FillStyle& GetPanelSelectionFill(bool accent) {
  return Cached(TheTheme().panelSelection[accent ? 1 : 0], [accent] {
    if (!accent)
      return Plain(Grey(GetUIBrightnessLevel()));
    const int32_t index = GetAccentColor();
    if (index == kAccentDefault)
      return Plain(DefaultAccent());
    if (index == kAccentSystem)
      return Plain(GetSystemHighlightColor(false));
    FillStyle fill;
    if (index == kAccentCrystal || index == kAccentObsidian) {
      fill.topColor = kAccentB[index];
      fill.bottomColor = kAccentA[index];
      fill.flags = FillStyle::kGradient;
    } else {
      fill.topColor = kAccentA[index];
      fill.bottomColor = kAccentB[index];
      fill.flags = FillStyle::kGradient | FillStyle::kGloss;
      fill.borderWidth = 1;
      fill.borderColor = kAccentA[index];
    }
    return fill;
  });
}

const FillStyle& GetHiliteFill() {
  return Cached(TheTheme().hilite, [] {
    const int32_t accent = GetAccentColor();
    return Plain(accent == kAccentDefault  ? DefaultAccent()
                 : accent == kAccentSystem ? GetSystemHighlightColor(false)
                                           : kAccentB[accent]);
  });
}

const FillStyle& GetRoundedHiliteFill(bool inactive) {
  return Cached(TheTheme().roundedHilite[inactive ? 1 : 0], [inactive] {
    const int32_t accent = GetAccentColor();
    FillStyle fill;
    fill.radius = fill.extra = 6;
    fill.borderWidth = 2;
    if (accent == kAccentDefault || accent == kAccentSystem) {
      // Alpha 0, so the box is an outline with nothing inside, and inactive changes the outline's
      // colour.
      fill.topColor = fill.bottomColor = 0;
      if (accent == kAccentSystem)
        fill.borderColor = GetSystemHighlightColor(inactive);
      else if (IsUIDark())
        fill.borderColor = inactive ? 0xff664b00 : 0xffcc9600;
      else
        fill.borderColor = inactive ? 0xff00b1d3 : 0xff0064a7;
    } else {
      // Black at 0xcc of 0xff, which is 80 percent. inactive plays no part in this branch, so both
      // slots hold the same style.
      fill.topColor = fill.bottomColor = 0xcc000000;
      fill.borderColor = kAccentB[accent];
    }
    return fill;
  });
}

const FillStyle& GetCellSelectionFill(int32_t inactive) {
  // The argument is a number and 1 alone means inactive: 0 and 2 both give the active form and
  // share its slot.
  const bool off = inactive == 1;
  return Cached(TheTheme().cellSelection[off ? 1 : 0],
                [off] { return CellSelection(GetImageBackdropLevel(), off); });
}

const FillStyle& GetUICellSelectionFill(int32_t inactive) {
  const bool off = inactive == 1;
  return Cached(TheTheme().uiCellSelection[off ? 1 : 0],
                [off] { return CellSelection(GetUIBrightnessLevel(), off); });
}

const FillStyle& GetPlacardFill() {
  return Cached(TheTheme().placardFill, [] {
    FillStyle fill;
    fill.topColor = 0xa0202020;
    fill.bottomColor = 0xff000000;
    fill.flags = FillStyle::kGradient;
    fill.borderWidth = 1;
    fill.borderColor = 0xcca0a0a0;
    fill.radius = fill.extra = 8;
    return fill;
  });
}

// Repaints nothing; the four fills are made anew from the current accent and levels when next
// asked for.
void ResetCellSelectionFills() {
  Theme& t = TheTheme();
  t.cellSelection[0].valid = t.cellSelection[1].valid = false;
  t.uiCellSelection[0].valid = t.uiCellSelection[1].valid = false;
}

// Assigns into the same static object, so references handed out before still point at a style, a
// default-made one until the getter runs again. The services set by SetThemeServices are kept.
void ForgetInterfaceTheme() { TheTheme() = Theme(); }

} // namespace KelvraUI

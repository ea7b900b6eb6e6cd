//===- application/shell/InterfaceTheme.h - Accent, brightness and styles -===//
//
// The program draws its panels and content pane in colours of its own,
// decided by three settings: the accent colour ("AccentColor", one of nine
// named schemes), the interface brightness ("UIBrightness", the grey of
// panels) and the image backdrop ("ImageBackdrop", the grey behind
// thumbnails); a level is the setting's low byte / 255, and below 0.47 it
// counts as dark. From them come cached fill and text styles that panes
// and renderers hand to the drawing context; each is made on first use
// and again after a change of the theme, which also repaints every browser
// window of the services the application object hands the theme and
// broadcasts "Kelvra/Prefs/BackColorChanged".
//
// Colours are ARGB with alpha in the top byte; alpha 0 is not drawn.
// Main thread only: the records are shared without locks.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_INTERFACETHEME_H
#define APPLICATION_SHELL_INTERFACETHEME_H

#include <cstdint>

#include "framework/drawing/CFont.h"
#include "framework/runtime/CRect.h"

namespace Tarvo {
class CSheet;
} // namespace Tarvo

namespace KelvraUI {

class ApplicationServices;

/// How a box is filled and outlined.
struct FillStyle {
  enum : uint32_t {
    kGradient = 0x01,
    kGloss = 0x10,         ///< translucent white gradient over the top half
    kShadowOutline = 0x20, ///< a one-pixel rim
    kTopRule = 0x40,
    kEtchedTop = 0x80, ///< dark rule with a light one under it
    kBottomRule = 0x100,
  };
  /// The fill: a vertical gradient from the top colour to the bottom one
  /// when they differ and flags is not 0, else plain in the top colour.
  uint32_t topColor = 0;
  uint32_t bottomColor = 0;
  uint32_t flags = 0;
  /// Outline (0: none); its colour also draws the top and bottom rules.
  uint32_t borderWidth = 0;
  uint32_t borderColor = 0;
  /// The corner radii.
  uint32_t radius = 0;
  uint32_t extra = 0;
};

/// How a text is drawn: font, alignment codes (0 or 1 left/top, 2 centre,
/// 3 right/bottom), truncation (0 none, 1 middle, 2 end), ARGB colour and
/// a small drop shadow.
struct TextStyle {
  Tarvo::CFont font;
  int32_t hAlign = 0;
  int32_t vAlign = 0;
  int32_t truncation = 0;
  uint32_t color = 0xFF000000;
  uint8_t shadow = 0;
};

/// The accent schemes.
enum AccentColor : int32_t {
  kAccentDefault,
  kAccentSystem,
  kAccentCrystal,
  kAccentObsidian,
  kAccentSapphire,
  kAccentLapisLazuli,
  kAccentAmber,
  kAccentRuby,
  kAccentEmerald,
};

// Levels and accent
/// The services whose browser windows a change of the theme repaints (not
/// owned; null: none is repainted). The application object hands over its
/// own at its construction and takes them back at its destruction.
void SetThemeServices(const ApplicationServices* services);

float GetImageBackdropLevel();
bool IsImageBackdropDark();
float GetUIBrightnessLevel();
bool IsUIDark();
/// 0..8, read once from "AccentColor" (case ignored; unknown: Default).
int32_t GetAccentColor();
uint32_t GetAccentColorValue();
/// The system's selection colour (its inactive form when secondary);
/// opaque blue when the system has none.
uint32_t GetSystemHighlightColor(bool secondary);
/// 0..8; writes the scheme's name and repaints when it changes.
void SetAccentColor(int32_t index);
/// Enlarges font by "TextSize" (by default only for Chinese, Japanese and
/// Korean interfaces, to 14 or 13 points).
void ApplyTextSize(Tarvo::CFont& font);
/// False without a sheet, and for an enabled, active sheet that has the
/// keyboard in its window.
bool IsSheetInactive(const Tarvo::CSheet* sheet);
/// The part of a rectangle in the sheet's coordinates that the sheet shows
/// on the screen (a row may be wider than its list, and a list may lie
/// partly under its neighbours); empty when none.
Tarvo::CRectL SheetShownPart(const Tarvo::CSheet& sheet, const Tarvo::CRectL& rect);

// Cached text styles
const TextStyle& GetContentTextStyle(bool emphasised);
const TextStyle& GetPanelItemTextStyle(bool selected);
const TextStyle& GetPanelHeaderTextStyle();
const TextStyle& GetPanelBoldTextStyle();
const TextStyle& GetPanelSmallTextStyle();
const TextStyle& GetPlacardTextStyle();
/// Red, green, blue 0..1; variant 1 half-way towards the interface grey.
void GetPanelTextColor(int32_t variant, float& red, float& green, float& blue);

// Cached fills
const FillStyle& GetImageBackdropFill();
const FillStyle& GetPanelBackgroundFill();
const FillStyle& GetPanelAlternateFill();
const FillStyle& GetPanelHeaderFill();
const FillStyle& GetPanelSelectionFill(bool accent);
const FillStyle& GetHiliteFill();
const FillStyle& GetRoundedHiliteFill(bool inactive);
/// inactive is 1 for the inactive form.
const FillStyle& GetCellSelectionFill(int32_t inactive);
const FillStyle& GetUICellSelectionFill(int32_t inactive);
const FillStyle& GetPlacardFill();
void ResetCellSelectionFills();

/// Forgets the levels, the accent and every style, as at start (tests).
void ForgetInterfaceTheme();

} // namespace KelvraUI

#endif

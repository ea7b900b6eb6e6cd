//===- platform/theme/PlatTheme.h - The look of frames, buttons, brushes --===//
//
// Our own drawing of the appearance's frames and buttons and its colours,
// in fixed colours so that every machine paints the same pixels. Frames
// drawn outside their rectangle (focus ring, edit text, well, list box)
// stay within the outset their metric gives.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_THEME_PLATTHEME_H
#define PLATFORM_THEME_PLATTHEME_H

#include <cstdint>
#include <string>

#include "platform/port/PlatPort.h"

namespace plat {

// Theme metric numbers used by frames.
enum : int32_t {
  kThemeMetricEditTextFrameOutset = 5,
  kThemeMetricListBoxFrameOutset = 6,
  kThemeMetricFocusRectOutset = 7,
  kThemeMetricImageWellThickness = 8,
  kThemeMetricPrimaryGroupBoxContentInset = 61,
  kThemeMetricSecondaryGroupBoxContentInset = 62
};

// Theme draw states.
enum : uint32_t {
  kThemeStateInactive = 0,
  kThemeStateActive = 1,
  kThemeStatePressed = 2,
  kThemeStateRollover = 6,
  kThemeStateUnavailable = 7,
  kThemeStateUnavailableInactive = 8
};

// Theme button kinds drawn here.
enum : uint16_t { kThemeBevelButton = 4, kThemePopupButton = 5, kThemeSmallBevelButton = 8 };

/// The metric for the look (aqua or not); false for a metric the look does
/// not know (size then 0).
bool GetThemeMetric(int32_t metric, bool aqua, int32_t* size);

void NormalizeThemeDrawingState(CGrafPtr port);
/// Colour of a theme brush (1 dialog background, 2 alert background, 3
/// modeless dialog background, 4 utility window background, 5 list view
/// background, 6 list view separator, 7 list view sort column, 8 focus
/// highlight, 9 button face, ... ); unknown brushes give white. False for 0.
bool GetThemeBrushAsColor(int16_t brush, RGBColor* color);
/// The desktop's selection colour, 0x00RRGGBB: the active one, or the
/// inactive one when secondary. False when there is no desktop palette.
bool GetSystemHighlightColor(bool secondary, uint32_t* rgb);
/// Colour of a theme text colour; inactive and disabled greys, black else.
bool GetThemeTextColor(int16_t textColor, RGBColor* color);
void SetThemePen(CGrafPtr port, int16_t brush);
void SetThemeBackground(CGrafPtr port, int16_t brush);
void SetThemeTextColor(CGrafPtr port, int16_t textColor);
/// Erases bounds with the background of a background kind and state.
void ApplyThemeBackground(CGrafPtr port, uint32_t kind, const Rect& bounds, uint32_t state);

void DrawThemeFocusRect(CGrafPtr port, const Rect& r, bool focused);
void DrawThemeEditTextFrame(CGrafPtr port, const Rect& r, uint32_t state);
void DrawThemeGenericWell(CGrafPtr port, const Rect& r, uint32_t state, bool fillCenter);
void DrawThemeListBoxFrame(CGrafPtr port, const Rect& r, uint32_t state);
void DrawThemePlacard(CGrafPtr port, const Rect& r, uint32_t state);
void DrawThemePrimaryGroup(CGrafPtr port, const Rect& r, uint32_t state);
void DrawThemeSecondaryGroup(CGrafPtr port, const Rect& r, uint32_t state);
void DrawThemeSeparator(CGrafPtr port, const Rect& r, uint32_t state);
void DrawThemeModelessDialogFrame(CGrafPtr port, const Rect& r, uint32_t state);
/// How far a button of the kind paints beyond its content rectangle
/// (outset) and how far its content lies inside its bounds (inset), as
/// left, top, right, bottom; false for kinds not drawn here.
bool GetThemeButtonMargins(uint16_t kind, uint32_t state, uint16_t value, int16_t outset[4],
                           int16_t inset[4]);
/// Bevel kinds 4 and 8 and the pop-up kind 5; others draw nothing.
void DrawThemeButton(CGrafPtr port, const Rect& r, uint16_t kind, uint32_t state, uint16_t value);

/// Draws the freedesktop theme's icon of that name centred in r, at r's
/// smaller side; nothing when no icon theme has it or there is no GUI.
void PlotIconRef(CGrafPtr port, const Rect& r, const std::string& name);

} // namespace plat

#endif

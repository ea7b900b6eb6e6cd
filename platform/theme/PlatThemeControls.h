//===- platform/theme/PlatThemeControls.h - The look of system controls ---===//
//
// Push buttons, check boxes, radio buttons, scroll bars, progress bars and
// sliders drawn into a port's pixels in fixed colours, with the built-in
// metrics (scroll bar 15 wide, check box and radio button 18 high), so
// that every machine paints the same pixels. Titles go through the port's text font.
//
// Geometry: a push button paints one pixel of ring around its bounds and a
// second pixel of shadow below (outset 1, 1, 1, 2); its title lies 8
// pixels in from either end and 2 from top and bottom. A check box or
// radio button draws its 14-pixel mark at the left, centred vertically,
// and its title 4 pixels after the mark (inset left 18).
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_THEME_PLATTHEMECONTROLS_H
#define PLATFORM_THEME_PLATTHEMECONTROLS_H

#include <cstdint>
#include <string>

#include "platform/port/PlatPort.h"

namespace plat {

// Theme button kinds of the system controls.
enum : uint16_t { kThemePushButton = 0, kThemeCheckBox = 1, kThemeRadioButton = 2 };

// Theme metrics of the system controls.
enum : int32_t {
  kThemeMetricScrollBarWidth = 0,
  kThemeMetricCheckBoxHeight = 2,
  kThemeMetricRadioButtonHeight = 3,
  kThemeMetricScrollBarOverlap = 9,
};

/// What a control's drawing needs of it.
struct ThemeControlLook {
  bool active = true;    ///< else drawn greyed
  bool pressed = false;  ///< hilited (part 10)
  bool isDefault = false;
  int32_t value = 0;     ///< check and radio: 0 off, 1 on, 2 mixed
  int16_t font = 0;      ///< text family, size, face of the title
  int16_t size = 13;
  int16_t face = 0;
};

/// Margins (left, top, right, bottom) of the system buttons; false for
/// other kinds.
bool GetThemeControlMargins(uint16_t kind, int16_t outset[4], int16_t inset[4]);

void DrawThemePushButton(CGrafPtr port, int32_t left, int32_t top, int32_t right, int32_t bottom,
                         const std::string& title, const ThemeControlLook& look);
/// radio: a round mark instead of a box.
void DrawThemeCheckMark(CGrafPtr port, int32_t left, int32_t top, int32_t right, int32_t bottom,
                        bool radio, const std::string& title, const ThemeControlLook& look);

/// A scroll bar's pieces in port coordinates, each (left, top, right,
/// bottom); an empty thumb is not drawn. hilite: the pressed part (20 and
/// 21 arrows, 22 and 23 page areas, 129 thumb).
struct ThemeScrollBarPieces {
  int32_t bounds[4] = {};
  int32_t track[4] = {};
  int32_t thumb[4] = {};
  int32_t up[4] = {};
  int32_t down[4] = {};
  bool vertical = true;
};
void DrawThemeScrollBarPieces(CGrafPtr port, const ThemeScrollBarPieces& pieces, int16_t hilite,
                              bool active);
/// A progress bar filled from the left by fraction (0 to 1); a negative
/// fraction is indeterminate (diagonal stripes over the whole bar).
void DrawThemeProgressBar(CGrafPtr port, int32_t left, int32_t top, int32_t right, int32_t bottom,
                          double fraction, bool active);
/// A slider: its track along the middle of bounds and its thumb (both
/// left, top, right, bottom); pressed while the thumb is dragged.
void DrawThemeSliderPieces(CGrafPtr port, const int32_t bounds[4], const int32_t thumb[4], bool vertical,
                           bool pressed, bool active);

/// A tabs control's pane: the frame under the tab row (left, top, right,
/// bottom of the pane itself).
void DrawThemeTabPane(CGrafPtr port, int32_t left, int32_t top, int32_t right, int32_t bottom, bool active);
/// One tab of a row: raised and joined to the pane when selected, darker
/// while pressed, its title greyed when disabled.
void DrawThemeTab(CGrafPtr port, int32_t left, int32_t top, int32_t right, int32_t bottom, const std::string& title,
                  bool selected, bool pressed, bool enabled, const ThemeControlLook& look);

/// A list view's header button (left, top, right, bottom): a face with a
/// line below and to the right, its title from offset pixels in, shortened
/// at its end.
void DrawThemeListHeaderButton(CGrafPtr port, int32_t left, int32_t top, int32_t right, int32_t bottom,
                               const std::string& title, int32_t offset, bool pressed, const ThemeControlLook& look);
/// A disclosure triangle centred in the box: pointing right when closed,
/// down when open.
void DrawThemeDisclosureTriangle(CGrafPtr port, int32_t left, int32_t top, int32_t right, int32_t bottom, bool open,
                                 bool active);

} // namespace plat

#endif

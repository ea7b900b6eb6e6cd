// The typed view properties of the layout language and a few small
// framework functions.
#include "framework/layout/YvoViewProperties.h"

#include <initializer_list>
#include <string>

#include "framework/controls/CComboBox.h"
#include "framework/controls/CEditString.h"
#include "framework/runtime/CMessenger.h"
#include "framework/views/CPane.h"
#include "framework/views/CView.h"

namespace Tarvo {
namespace {

// Names are listed most general first: each present one overrides what
// the ones before it gave.
int32_t YvoNestedNum(const CExpressView& v, std::initializer_list<const char*> names, int32_t def) {
  // Each result becomes the default of the next lookup, so an absent name leaves the running value
  // alone. With def 0, frame_size 2, frame_size_x 4 and no frame_size_left, the value goes 0, 2, 4
  // and stays 4. Reordering the names of a list changes which one wins.
  for (const char* name : names)
    def = v.Get_num32(name, def);
  return def;
}

double YvoNestedFloat(const CExpressView& v, std::initializer_list<const char*> names, double def) {
  // The same chain in doubles: scale 2.0 with scale_y 1.5 ends as 2.0 for x and 1.5 for y.
  for (const char* name : names)
    def = v.Get_floatT(name, def);
  return def;
}

CNumber YvoNestedNumber(const CExpressView& v, std::initializer_list<const char*> names,
                        CNumber def) {
  // def is a parameter taken by value, so using it as the running value leaves the caller's number
  // untouched.
  for (const char* name : names)
    def = v.Get_CNumber(name, def);
  return def;
}

bool YvoNestedBool(const CExpressView& v, std::initializer_list<const char*> names, bool def) {
  // A later name can also turn a flag back off: true from the first name and false from the second
  // ends as false, because this overrides and does not combine with a logical or.
  for (const char* name : names)
    def = v.Get_bool(name, def);
  return def;
}

// Reads an enumerator as its plain number and casts it back without a range check. The numeric
// values of these enums are therefore part of the layout language: renumbering one changes what
// existing definitions mean.
template <class E> E YvoEnum(const CExpressView& v, const char* name, E def) {
  return static_cast<E>(v.Get_num32(name, static_cast<int32_t>(def)));
}

/// A metric field, or the default when it is not set.
int32_t YvoMetric(int32_t field, int32_t def) { return field == kUndefinedLong ? def : field; }

// Ties a property name to its bit in an option word. With inverted set, the name says the opposite
// of the bit, so true in the definition clears the bit and false sets it.
struct YvoOptionBit {
  const char* name;
  unsigned long bit;
  bool inverted;
};

// Builds an option word in layers: def, then the whole word under the combined name, then the
// single flags, then remove and add from the caller. Take text_options 5 and text_framed true,
// with remove 1 and add 8: the word starts as 5, the inverted flag clears bit 4 and leaves 1,
// remove gives 0 and add gives 8.
YvoOptions YvoOptionSet(const CExpressView& v, const char* combined,
                        std::initializer_list<YvoOptionBit> bits, YvoOptions def, YvoOptions add,
                        YvoOptions remove) {
  uint32_t word = static_cast<uint32_t>(def.Get());
  // The result is ignored on purpose of the layering: word already holds def, and it has to keep
  // that value when the combined name is absent.
  v.Find_unum32(combined, word);
  YvoOptions options(word);
  for (const YvoOptionBit& b : bits) {
    // Has no initial value, so it may be read only after Find_bool has reported success. An absent
    // name skips the Set and leaves the bit as the combined word or def had it.
    bool on;
    if (v.Find_bool(b.name, on))
      options.Set(b.bit, on != b.inverted);
  }
  // These come after the definition's own flags, so the caller has the last word. Clearing before
  // setting means that a bit present in both remove and add ends up set.
  options.Clear(remove.Get());
  options.Set(add.Get());
  return options;
}

/// The interior part the definition names for view, when it names one.
bool YvoInterior(const CExpressView& v, const CView* in, CRectL& out) {
  uint32_t kind;
  // The null test comes first, so without a view the name is not looked up at all. kind is
  // uninitialized until Find_unum32 succeeds, and on false out is left as it was; callers then
  // fall back to the metrics.
  if (in == nullptr || !v.Find_unum32("frame_interior", kind))
    return false;
  out = in->Interior(kind);
  return true;
}

} // namespace

// Identity, bounds and window ----------------------------------------------------------------

CObjID YvoViewID(const CExpressView& v, CObjID def) { return v.Get_TObjID("view_id", def); }
// Width and height have no shared name here, so giving one of them leaves the other at its
// default.
int32_t YvoBoundsWidth(const CExpressView& v, int32_t def) {
  return v.Get_num32("view_bounds_width", def);
}
int32_t YvoBoundsHeight(const CExpressView& v, int32_t def) {
  return v.Get_num32("view_bounds_height", def);
}
int32_t YvoWindowStyle(const CExpressView& v, int32_t def) {
  return v.Get_num32("window_style", def);
}
bool YvoWindowAutoOpen(const CExpressView& v, bool def) {
  return v.Get_bool("window_auto_open", def);
}

// Frames, interiors and pads -----------------------------------------------------------------

EFrameStyle YvoFrameStyle(const CExpressView& v, EFrameStyle def) {
  return YvoEnum(v, "frame_style", def);
}
// The x name covers left and right, the y name covers top and bottom. frame_size 1 with
// frame_size_x 3 gives 3 at the left and right and 1 at the top and bottom.
int32_t YvoFrameSizeLeft(const CExpressView& v, int32_t def) {
  return YvoNestedNum(v, {"frame_size", "frame_size_x", "frame_size_left"}, def);
}
int32_t YvoFrameSizeTop(const CExpressView& v, int32_t def) {
  return YvoNestedNum(v, {"frame_size", "frame_size_y", "frame_size_top"}, def);
}
int32_t YvoFrameSizeRight(const CExpressView& v, int32_t def) {
  return YvoNestedNum(v, {"frame_size", "frame_size_x", "frame_size_right"}, def);
}
int32_t YvoFrameSizeBottom(const CExpressView& v, int32_t def) {
  return YvoNestedNum(v, {"frame_size", "frame_size_y", "frame_size_bottom"}, def);
}
// Each side falls back to the same side of def, so a definition with just frame_size_top changes
// the top and keeps the other three.
CRectL YvoFrameSize(const CExpressView& v, const CRectL& def) {
  return {YvoFrameSizeLeft(v, def.left), YvoFrameSizeTop(v, def.top),
          YvoFrameSizeRight(v, def.right), YvoFrameSizeBottom(v, def.bottom)};
}
int32_t YvoInteriorWidth(const CExpressView& v, int32_t def) {
  return v.Get_num32("interior_width", def);
}
int32_t YvoInteriorHeight(const CExpressView& v, int32_t def) {
  return v.Get_num32("interior_height", def);
}
int32_t YvoPadWidth(const CExpressView& v, int32_t def) { return v.Get_num32("pad_width", def); }
int32_t YvoPadHeight(const CExpressView& v, int32_t def) { return v.Get_num32("pad_height", def); }

// Text --------------------------------------------------------------------------------------

CString YvoText(const CExpressView& v, const CString& def) { return v.Get_CString("text", def); }
CString YvoTitle(const CExpressView& v, const CString& def) { return v.Get_CString("title", def); }
CIconSet YvoIconSet(const CExpressView& v, const CIconSet& def) {
  // A set of its own: the default's data is shared with the caller.
  CIconSet out;
  // out is used only when the lookup succeeds; otherwise the caller gets a copy of def, whatever
  // state out is in by then.
  return v.Find_CIconSet("icon", out) ? out : def;
}
// The general text_align name feeds the horizontal direction alone; YvoTextAlignY looks up
// text_align_y and nothing else. The casts to int32_t and back let the enum pass through the
// number chain.
ETextAlign YvoTextAlignX(const CExpressView& v, ETextAlign def) {
  return static_cast<ETextAlign>(
      YvoNestedNum(v, {"text_align", "text_align_x"}, static_cast<int32_t>(def)));
}
ETextAlign YvoTextAlignY(const CExpressView& v, ETextAlign def) {
  return YvoEnum(v, "text_align_y", def);
}
ETextTrim YvoTextTrim(const CExpressView& v, ETextTrim def) { return YvoEnum(v, "text_trim", def); }
int32_t YvoTextWidth(const CExpressView& v, int32_t def) { return v.Get_num32("text_width", def); }
int32_t YvoTextCharacters(const CExpressView& v, int32_t def) {
  return v.Get_num32("text_characters", def);
}
int32_t YvoTextDigits(const CExpressView& v, int32_t def) {
  return v.Get_num32("text_digits", def);
}
int32_t YvoTextLines(const CExpressView& v, int32_t def) { return v.Get_num32("text_lines", def); }
int32_t YvoMaxCharacters(const CExpressView& v, int32_t def) {
  return v.Get_num32("max_characters", def);
}
int32_t YvoWhiteSpaceLeft(const CExpressView& v, int32_t def) {
  return YvoNestedNum(v, {"white_space", "white_space_x", "white_space_left"}, def);
}
int32_t YvoWhiteSpaceTop(const CExpressView& v, int32_t def) {
  return YvoNestedNum(v, {"white_space", "white_space_y", "white_space_top"}, def);
}
int32_t YvoWhiteSpaceRight(const CExpressView& v, int32_t def) {
  return YvoNestedNum(v, {"white_space", "white_space_x", "white_space_right"}, def);
}
int32_t YvoWhiteSpaceBottom(const CExpressView& v, int32_t def) {
  return YvoNestedNum(v, {"white_space", "white_space_y", "white_space_bottom"}, def);
}
// Nests the way the frame sizes do. white_space 4 with white_space_y 0 gives 4, 0, 4, 0 for left,
// top, right and bottom: an explicit 0 is a value like another and overrides the general one.
CRectL YvoWhiteSpace(const CExpressView& v, const CRectL& def) {
  return {YvoWhiteSpaceLeft(v, def.left), YvoWhiteSpaceTop(v, def.top),
          YvoWhiteSpaceRight(v, def.right), YvoWhiteSpaceBottom(v, def.bottom)};
}
EPos YvoGrowAnchor(const CExpressView& v, EPos def) { return YvoEnum(v, "grow_anchor", def); }
// The minimum and the maximum are looked up separately and not compared with each other, so
// keeping them in order is up to the definition or the caller.
int32_t YvoMinGrowWidth(const CExpressView& v, int32_t def) {
  return v.Get_num32("min_grow_width", def);
}
int32_t YvoMaxGrowWidth(const CExpressView& v, int32_t def) {
  return v.Get_num32("max_grow_width", def);
}
int32_t YvoMinGrowLines(const CExpressView& v, int32_t def) {
  return v.Get_num32("min_grow_lines", def);
}
int32_t YvoMaxGrowLines(const CExpressView& v, int32_t def) {
  return v.Get_num32("max_grow_lines", def);
}

// Fonts -------------------------------------------------------------------------------------

CFont YvoFont(const CExpressView& v, const char* name, const CFont& def) {
  int32_t kind;
  // The order of the tests matters: kind is set only once Find_num32 succeeds. Valid numbers run
  // from kFont_System up to but not including kFontCount, and a number outside that range is
  // treated like an absent name, so it never reaches GetDrawToolsFont.
  if (!v.Find_num32(name, kind) || kind < kFont_System || kind >= kFontCount)
    return def;
  return GetDrawToolsFont(static_cast<EFont>(kind));
}
// Unlike most readers here, the font readers take no default from the caller. This one ends at the
// standard UI font when the definition gives no usable number; YvoBoldLabelFont ends at the bold
// one.
CFont YvoTextFont(const CExpressView& v) {
  return YvoFont(v, "text_font", GetDrawToolsFont(kFont_UI));
}
CFont YvoLabelFont(const CExpressView& v) {
  return YvoFont(v, "label_font", GetDrawToolsFont(kFont_UI));
}
CFont YvoControlFont(const CExpressView& v) {
  return YvoFont(v, "control_font", GetDrawToolsFont(kFont_UI));
}
CFont YvoPushButtonFont(const CExpressView& v) {
  return YvoFont(v, "push_button_font", GetDrawToolsFont(kFont_UI));
}
CFont YvoBoldLabelFont(const CExpressView& v) {
  return YvoFont(v, "bold_label_font", GetDrawToolsFont(kFont_UIBold));
}
// Falls back in two steps: menu_font, then control_font, then the UI font. Setting control_font
// alone therefore changes the menu and menu bar fonts along with the controls, while text_font has
// no effect on them.
CFont YvoMenuFont(const CExpressView& v) { return YvoFont(v, "menu_font", YvoControlFont(v)); }
CFont YvoMenuBarFont(const CExpressView& v) {
  return YvoFont(v, "menu_bar_font", YvoControlFont(v));
}

// Controls ----------------------------------------------------------------------------------

EControlSize YvoControlSize(const CExpressView& v, EControlSize def) {
  return YvoEnum(v, "control_size", def);
}
EControlOrient YvoControlOrient(const CExpressView& v, EControlOrient def) {
  return YvoEnum(v, "control_orient", def);
}
CString YvoButtonLabel(const CExpressView& v, const CString& def) {
  return v.Get_CString("button_label", def);
}
EButtonKind YvoButtonKind(const CExpressView& v, EButtonKind def) {
  return YvoEnum(v, "button_kind", def);
}
EButtonValue YvoButtonValue(const CExpressView& v, EButtonValue def) {
  return YvoEnum(v, "button_value", def);
}
EButtonStyle YvoButtonStyle(const CExpressView& v, EButtonStyle def) {
  return YvoEnum(v, "button_style", def);
}
// Two names lead to the same flag and default_button has the last word: ok_button true with
// default_button false gives false.
bool YvoDefaultButton(const CExpressView& v, bool def) {
  return YvoNestedBool(v, {"ok_button", "default_button"}, def);
}
bool YvoCancelButton(const CExpressView& v, bool def) { return v.Get_bool("cancel_button", def); }
bool YvoTriState(const CExpressView& v, bool def) { return v.Get_bool("tri_state", def); }
// icon_offset sets both directions at once and the axis names override it: icon_offset 2 with
// icon_offset_y -1 gives the point (2, -1).
CPointL YvoIconOffset(const CExpressView& v, const CPointL& def) {
  return {YvoNestedNum(v, {"icon_offset", "icon_offset_x"}, def.x),
          YvoNestedNum(v, {"icon_offset", "icon_offset_y"}, def.y)};
}

// Numbers and sliders -----------------------------------------------------------------------

CNumber YvoNumberValue(const CExpressView& v, CNumber def) {
  return v.Get_CNumber("number_value", def);
}
CNumber YvoNumberMin(const CExpressView& v, CNumber def) {
  return v.Get_CNumber("number_minimum", def);
}
CNumber YvoNumberMax(const CExpressView& v, CNumber def) {
  return v.Get_CNumber("number_maximum", def);
}
// Slider readers accept the plain number names as well, with the slider name winning. Given
// number_value 10 and slider_value 25, this returns 25 while YvoNumberValue returns 10. The
// minimum and maximum work the same way.
CNumber YvoSliderValue(const CExpressView& v, CNumber def) {
  return YvoNestedNumber(v, {"number_value", "slider_value"}, def);
}
CNumber YvoSliderMin(const CExpressView& v, CNumber def) {
  return YvoNestedNumber(v, {"number_minimum", "slider_minimum"}, def);
}
CNumber YvoSliderMax(const CExpressView& v, CNumber def) {
  return YvoNestedNumber(v, {"number_maximum", "slider_maximum"}, def);
}
int32_t YvoDecimalDigits(const CExpressView& v, int32_t def) {
  return v.Get_num32("decimal_digits", def);
}
int32_t YvoMaxItems(const CExpressView& v, int32_t def) { return v.Get_num32("max_items", def); }
// increment is the general name here and minor_increment overrides it; YvoMajorIncrement builds on
// the outcome.
CNumber YvoMinorIncrement(const CExpressView& v, CNumber def) {
  return YvoNestedNumber(v, {"increment", "minor_increment"}, def);
}
CNumber YvoMajorIncrement(const CExpressView& v) {
  return v.Get_CNumber("major_increment", YvoMinorIncrement(v, 1.0) * CNumber(10.0));
}
double YvoPopupPosX(const CExpressView& v, double def) { return v.Get_floatT("popup_pos_x", def); }
double YvoPopupPosY(const CExpressView& v, double def) { return v.Get_floatT("popup_pos_y", def); }
double YvoMenuPosX(const CExpressView& v, double def) { return v.Get_floatT("menu_pos_x", def); }
double YvoMenuPosY(const CExpressView& v, double def) { return v.Get_floatT("menu_pos_y", def); }
int32_t YvoSliderPositions(const CExpressView& v, int32_t def) {
  return v.Get_num32("slider_positions", def);
}
ESliderOrient YvoSliderOrientation(const CExpressView& v, ESliderOrient def) {
  return YvoEnum(v, "slider_orientation", def);
}
ESliderTicks YvoSliderTicks(const CExpressView& v, ESliderTicks def) {
  return YvoEnum(v, "slider_ticks", def);
}
CNumber YvoSliderTickLoc(const CExpressView& v, CNumber def) {
  return v.Get_CNumber("slider_tick_loc", def);
}
double YvoAngleOffset(const CExpressView& v, double def) {
  return v.Get_floatT("angle_offset", def);
}
double YvoAngleRange(const CExpressView& v, double def) { return v.Get_floatT("angle_range", def); }
EScrollbarStyle YvoScrollbarStyle(const CExpressView& v, EScrollbarStyle def) {
  return YvoEnum(v, "scrollbar_style", def);
}
CNumber YvoScrollPage(const CExpressView& v, CNumber def) {
  return v.Get_CNumber("scroll_page", def);
}
CNumber YvoScrollButtonInc(const CExpressView& v, CNumber def) {
  return v.Get_CNumber("scroll_button_increment", def);
}
CNumber YvoScrollPageInc(const CExpressView& v, CNumber def) {
  return v.Get_CNumber("scroll_page_increment", def);
}
// The gaps have no shared or per-axis name, so a uniform gap has to be written out for all four
// sides.
CRectL YvoScrollerGaps(const CExpressView& v, const CRectL& def) {
  return {v.Get_num32("scroller_gap_left", def.left), v.Get_num32("scroller_gap_top", def.top),
          v.Get_num32("scroller_gap_right", def.right),
          v.Get_num32("scroller_gap_bottom", def.bottom)};
}

// Scale, resolution and zoom ----------------------------------------------------------------

double YvoScaleX(const CExpressView& v, double def) {
  return YvoNestedFloat(v, {"scale", "scale_x"}, def);
}
double YvoScaleY(const CExpressView& v, double def) {
  return YvoNestedFloat(v, {"scale", "scale_y"}, def);
}
double YvoResolutionX(const CExpressView& v, double def) {
  return YvoNestedFloat(v, {"resolution", "resolution_x"}, def);
}
double YvoResolutionY(const CExpressView& v, double def) {
  return YvoNestedFloat(v, {"resolution", "resolution_y"}, def);
}
// An absent base resolution follows the plain resolution, and def counts only when neither is
// given. With resolution 72 and base_resolution_x 144 the result is 144 for x and 72 for y.
double YvoBaseResolutionX(const CExpressView& v, double def) {
  return YvoNestedFloat(v, {"base_resolution", "base_resolution_x"}, YvoResolutionX(v, def));
}
double YvoBaseResolutionY(const CExpressView& v, double def) {
  return YvoNestedFloat(v, {"base_resolution", "base_resolution_y"}, YvoResolutionY(v, def));
}
// Falls back to the plain resolution directly. A base_resolution in the definition does not
// influence the local one.
double YvoLocalResolutionX(const CExpressView& v, double def) {
  return YvoNestedFloat(v, {"local_resolution", "local_resolution_x"}, YvoResolutionX(v, def));
}
double YvoLocalResolutionY(const CExpressView& v, double def) {
  return YvoNestedFloat(v, {"local_resolution", "local_resolution_y"}, YvoResolutionY(v, def));
}
bool YvoFitInView(const CExpressView& v, bool def) { return v.Get_bool("fit_in_view", def); }
int32_t YvoFitInViewCushion(const CExpressView& v, int32_t def) {
  return v.Get_num32("fit_in_view_cushion", def);
}
// Returns the zoom as given. The limits are read by YvoZoomMin and YvoZoomMax and are not applied
// to it here.
double YvoZoom(const CExpressView& v, double def) { return v.Get_floatT("zoom", def); }
double YvoZoomMin(const CExpressView& v, double def) { return v.Get_floatT("zoom_min", def); }
double YvoZoomMax(const CExpressView& v, double def) { return v.Get_floatT("zoom_max", def); }

// Cells -------------------------------------------------------------------------------------

int32_t YvoCellCountX(const CExpressView& v, int32_t def) {
  return YvoNestedNum(v, {"cell_count", "cell_count_x"}, def);
}
int32_t YvoCellCountY(const CExpressView& v, int32_t def) {
  return YvoNestedNum(v, {"cell_count", "cell_count_y"}, def);
}
// Overloaded on the type of def: an int32_t default reads the single cell_count, while a CPointL
// default picks the version below, which also honors the x and y names. For cell_count 3 and
// cell_count_y 5 this one returns 3 and the other (3, 5).
int32_t YvoCellCount(const CExpressView& v, int32_t def) { return v.Get_num32("cell_count", def); }
CPointL YvoCellCount(const CExpressView& v, const CPointL& def) {
  return {YvoCellCountX(v, def.x), YvoCellCountY(v, def.y)};
}
int32_t YvoCellSizeX(const CExpressView& v, int32_t def) {
  return YvoNestedNum(v, {"cell_size", "cell_size_x"}, def);
}
int32_t YvoCellSizeY(const CExpressView& v, int32_t def) {
  return YvoNestedNum(v, {"cell_size", "cell_size_y"}, def);
}
// The general size serves both directions until an axis name overrides it: cell_size 20 with
// cell_size_y 16 gives 20 by 16. Cell spacing follows the same pattern.
CPointL YvoCellSize(const CExpressView& v, const CPointL& def) {
  return {YvoCellSizeX(v, def.x), YvoCellSizeY(v, def.y)};
}
int32_t YvoCellSpacingX(const CExpressView& v, int32_t def) {
  return YvoNestedNum(v, {"cell_spacing", "cell_spacing_x"}, def);
}
int32_t YvoCellSpacingY(const CExpressView& v, int32_t def) {
  return YvoNestedNum(v, {"cell_spacing", "cell_spacing_y"}, def);
}
CPointL YvoCellSpacing(const CExpressView& v, const CPointL& def) {
  return {YvoCellSpacingX(v, def.x), YvoCellSpacingY(v, def.y)};
}

// Odds and ends -----------------------------------------------------------------------------

bool YvoProgressAutoHide(const CExpressView& v, bool def) {
  return v.Get_bool("progress_auto_hide", def);
}
bool YvoSizeLive(const CExpressView& v, bool def) { return v.Get_bool("size_live", def); }
bool YvoSizeFiller(const CExpressView& v, bool def) { return v.Get_bool("size_filler", def); }
// The property looked up is tool_set, although the function speaks of an ID.
CObjID YvoToolID(const CExpressView& v, CObjID def) { return v.Get_TObjID("tool_set", def); }
int32_t YvoToolFrame(const CExpressView& v, int32_t def) { return v.Get_num32("tool_frame", def); }
int32_t YvoEnclosureIndex(const CExpressView& v, int32_t def) {
  return v.Get_num32("enclosure_index", def);
}

// Adds up to six texts to target, one for each key that the definition gives. It calls AddTip and
// clears nothing beforehand, so calling it twice on the same view issues the same additions again.
void YvoViewTips(const CExpressView& v, CView& target) {
  // Each key carries the number that AddTip receives: 0 to 2 for the tips and 10 to 12 for the
  // help texts, both in the order general, enabled, disabled.
  static const struct {
    const char* key;
    uint32_t kind;
  } kKeys[] = {{"view_tip", 0},   {"view_tip_enabled", 1},   {"view_tip_disabled", 2},
               {"view_help", 10}, {"view_help_enabled", 11}, {"view_help_disabled", 12}};
  for (const auto& k : kKeys) {
    // Declared inside the loop so that a text found for one key cannot carry over to the next.
    CString text;
    // The name with the _mac suffix is tried first, and the plain key is looked up only if that
    // fails. With both view_tip_mac and view_tip given, a single tip is added, the _mac one. The
    // temporary string lives until the end of the full condition, so its c_str() stays valid
    // during the call.
    if (v.Find_CString((std::string(k.key) + "_mac").c_str(), text) || v.Find_CString(k.key, text))
      target.AddTip(text, k.kind);
  }
}

// Cushions, content size and frame ----------------------------------------------------------

int32_t YvoCushionLeft(const CExpressView& v, int32_t def) {
  const CYvoMetrics& m = v.Metrics();
  // Reads inside out, from general to specific: def, cushion, cushion_x, cushion_left. A field
  // counts as set unless it equals kUndefinedLong, so a cushion_left of 0 beats a cushion of 8.
  return YvoMetric(m.cushion_left, YvoMetric(m.cushion_x, YvoMetric(m.cushion, def)));
}
int32_t YvoCushionRight(const CExpressView& v, int32_t def) {
  const CYvoMetrics& m = v.Metrics();
  // Shares cushion_x with the left side: cushion 8, cushion_x 4 and cushion_right 6 give 6 here
  // and 4 on the left.
  return YvoMetric(m.cushion_right, YvoMetric(m.cushion_x, YvoMetric(m.cushion, def)));
}
int32_t YvoCushionTop(const CExpressView& v, int32_t def) {
  const CYvoMetrics& m = v.Metrics();
  // The vertical sides take cushion_y as their middle step, so cushion_x has no effect on them.
  return YvoMetric(m.cushion_top, YvoMetric(m.cushion_y, YvoMetric(m.cushion, def)));
}
int32_t YvoCushionBottom(const CExpressView& v, int32_t def) {
  const CYvoMetrics& m = v.Metrics();
  return YvoMetric(m.cushion_bottom, YvoMetric(m.cushion_y, YvoMetric(m.cushion, def)));
}

// Gives the width left for the view itself. An interior part named by the definition wins and is
// returned whole, with no cushions taken off; otherwise it is the metric width less both side
// cushions.
int32_t YvoWidth(const CExpressView& v, const CView* in) {
  CRectL interior;
  if (YvoInterior(v, in, interior))
    return interior.Width();
  const int32_t w = v.Metrics().width;
  // Width 100 with a cushion of 8 gives 100 - 8 - 8 = 84. An unset width gives 0 before the
  // cushions are considered, so the marker value never enters the subtraction.
  return w == kUndefinedLong ? 0 : w - YvoCushionLeft(v) - YvoCushionRight(v);
}

int32_t YvoHeight(const CExpressView& v, const CView* in) {
  CRectL interior;
  if (YvoInterior(v, in, interior))
    return interior.Height();
  const int32_t h = v.Metrics().height;
  // The same sum in the vertical direction: height 50 with cushion 8 and cushion_top 2 gives 50 -
  // 2 - 8 = 40.
  return h == kUndefinedLong ? 0 : h - YvoCushionTop(v) - YvoCushionBottom(v);
}

CRectL YvoFrame(const CExpressView& v, const CView* in) {
  // The interior part is already in the view's own coordinates.
  CRectL frame;
  // Returning here skips both the cushions and the shift by the bounds of in further down;
  // shifting this rectangle as well would count the origin twice.
  if (YvoInterior(v, in, frame))
    return frame;
  const CYvoMetrics& m = v.Metrics();
  // The cushion moves the origin inward, and YvoWidth and YvoHeight take both cushions off the
  // size. Left 10, top 20, width 100, height 50 and cushion 5 give left 15, top 25, right 15 + 90
  // = 105 and bottom 25 + 40 = 65.
  frame.left = YvoMetric(m.left, 0) + YvoCushionLeft(v);
  frame.top = YvoMetric(m.top, 0) + YvoCushionTop(v);
  // An unset width makes right equal to left, so the frame has no extent in that direction but
  // still has its position.
  frame.right = frame.left + (m.width == kUndefinedLong ? 0 : YvoWidth(v));
  frame.bottom = frame.top + (m.height == kUndefinedLong ? 0 : YvoHeight(v));
  // Left and top so far count from the corner of in, so the origin of its bounds is added to all
  // four sides and the size stays the same. Bounds starting at (3, 4) turn 15, 25, 105, 65 into
  // 18, 29, 108, 69. Without a view the frame stays relative.
  if (in != nullptr) {
    const CRectL b = in->Bounds();
    frame =
        CRectL(frame.left + b.left, frame.top + b.top, frame.right + b.left, frame.bottom + b.top);
  }
  return frame;
}

// Option sets -------------------------------------------------------------------------------

YvoOptions YvoViewOptions(const CExpressView& v, YvoOptions def, YvoOptions add,
                          YvoOptions remove) {
  // The names are matched as text against the definition, so a key has to keep its exact spelling.
  // A single flag overrides its bit in the combined word: view_options 3 with view_disabled false
  // leaves 1.
  return YvoOptionSet(v, "view_options",
                      {{"view_invisible", 1, false},
                       {"view_disabled", 2, false},
                       {"view_target", 4, false},
                       {"view_bullseye", 8, false},
                       {"view_tabstop", 16, false},
                       {"view_target_ring", 32, false},
                       {"view_context_click", 64, false},
                       {"view_invalid_on_activate", 128, false},
                       {"view_draw_buffer", 256, false},
                       {"view_draw_parts", 512, false},
                       {"view_chunky_scroll", 1024, false},
                       {"view_entire_scroll", 2048, false},
                       {"view_big_coordinates", 0x1000, false},
                       {"view_ignore_mouse_events", 0x2000, false},
                       {"view_multi_on_mouse_up", 0x4000, false},
                       {"view_no_focus_on_click", 0x8000, false},
                       {"view_no_tab_navigate", 0x10000, false},
                       {"view_supress_surrenders", 0x20000, false}},
                      def, add, remove);
}

// The empty list means that there are no single flag names for bindings; the definition can set
// them only as a whole word, after which remove and add apply as usual.
YvoOptions YvoViewBinding(const CExpressView& v, YvoOptions def, YvoOptions add,
                          YvoOptions remove) {
  return YvoOptionSet(v, "view_binding", {}, def, add, remove);
}

// Bits 32 and 64 each have two names. Because the flags are applied in list order, window_can_zoom
// true with window_can_maximize false leaves bit 32 clear.
YvoOptions YvoWindowFeatures(const CExpressView& v, YvoOptions def, YvoOptions add,
                             YvoOptions remove) {
  // The maximize and minimize names come after zoom and collapse and share
  // their bits, so they win when both of a pair are given.
  return YvoOptionSet(v, "window_features",
                      {{"window_can_close", 1, false},
                       {"window_can_move", 2, false},
                       {"window_can_size", 4, false},
                       {"window_has_size_box", 8, false},
                       {"window_live_resize", 16, false},
                       {"window_can_zoom", 32, false},
                       {"window_can_collapse", 64, false},
                       {"window_can_maximize", 32, false},
                       {"window_can_minimize", 64, false},
                       {"window_can_target", 128, false},
                       {"window_can_bullseye", 256, false},
                       {"window_can_tabstop", 512, false},
                       {"window_open_hidden", 1024, false},
                       {"window_auto_delete", 2048, false},
                       {"window_disable_owner", 0x1000, false},
                       {"window_drop_files", 0x2000, false},
                       {"window_resolution_independent", 0x4000, false}},
                      def, add, remove);
}

// text_framed is the one inverted name in this set: true clears bit 4 and false sets it. When the
// name is absent the bit stays as text_options or def gave it, so no frame choice is made here.
YvoOptions YvoTextOptions(const CExpressView& v, YvoOptions def, YvoOptions add,
                          YvoOptions remove) {
  return YvoOptionSet(v, "text_options",
                      {{"text_multi_line", 1, false},
                       {"text_auto_grow", 2, false},
                       {"text_framed", 4, true},
                       {"text_read_only", 8, false},
                       {"text_password", 16, false},
                       {"text_can_scroll", 32, false},
                       {"text_return_is_enter", 64, false},
                       {"text_ignore_fkeys", 128, false}},
                      def, add, remove);
}

YvoOptions YvoStaticOptions(const CExpressView& v, YvoOptions def, YvoOptions add,
                            YvoOptions remove) {
  return YvoOptionSet(v, "static_options",
                      {{"static_wrap", 1, false}, {"static_group_title", 2, false}}, def, add,
                      remove);
}

// The bits are independent of one another, so both bars together are 1 + 2 = 3, and a single name
// can still take one of them out of a combined word.
YvoOptions YvoScrollerAttributes(const CExpressView& v, YvoOptions def, YvoOptions add,
                                 YvoOptions remove) {
  return YvoOptionSet(v, "scroller_attributes",
                      {{"scroller_horizontal_bar", 1, false},
                       {"scroller_vertical_bar", 2, false},
                       {"scroller_size_box", 4, false},
                       {"scroller_well_frame", 8, false},
                       {"scroller_autohide_scrollbars", 16, false}},
                      def, add, remove);
}

// show_plus false removes bit 8 even if def carries it, whereas leaving the name out keeps it. To
// drop a default flag, a definition has to say false.
YvoOptions YvoNumberFormat(const CExpressView& v, YvoOptions def, YvoOptions add,
                           YvoOptions remove) {
  return YvoOptionSet(v, "number_format",
                      {{"decimal_number", 1, false},
                       {"decimal_fixed", 2, false},
                       {"integer_pad", 4, false},
                       {"show_plus", 8, false},
                       {"wrap_around", 16, false}},
                      def, add, remove);
}

YvoOptions YvoRadioOptions(const CExpressView& v, YvoOptions def, YvoOptions add,
                           YvoOptions remove) {
  return YvoOptionSet(v, "radio_options", {{"radio_custom_items", 1, false}}, def, add, remove);
}

YvoOptions YvoComboOptions(const CExpressView& v, YvoOptions def, YvoOptions add,
                           YvoOptions remove) {
  return YvoOptionSet(v, "combo_options",
                      {{"combo_editable", 1, false}, {"combo_custom_items", 2, false}}, def, add,
                      remove);
}

// These bit values belong to lists alone. Cell options use similar names at other positions, for
// example multi select is 1 here and 32 there, so a word from one set must not be passed as the
// other.
YvoOptions YvoListOptions(const CExpressView& v, YvoOptions def, YvoOptions add,
                          YvoOptions remove) {
  return YvoOptionSet(v, "list_options",
                      {{"list_multi_select", 1, false},
                       {"list_contiguous_select", 2, false},
                       {"list_track_select", 4, false},
                       {"list_track_range", 8, false},
                       {"list_deselect_outside", 16, false}},
                      def, add, remove);
}

YvoOptions YvoAngleSliderOptions(const CExpressView& v, YvoOptions def, YvoOptions add,
                                 YvoOptions remove) {
  return YvoOptionSet(v, "angle_slider_options",
                      {{"angle_slider_clockwise", 1, false},
                       {"angle_slider_bidirectional", 2, false},
                       {"angle_slider_pin_value", 4, false}},
                      def, add, remove);
}

// The first five bits describe the cell layout and the selection flags start at 32. Multi select
// with contiguous select is 32 + 64 = 96.
YvoOptions YvoCellOptions(const CExpressView& v, YvoOptions def, YvoOptions add,
                          YvoOptions remove) {
  return YvoOptionSet(v, "cell_options",
                      {{"cell_flow_right", 1, false},
                       {"cell_one_dimension", 2, false},
                       {"cell_size_variable", 4, false},
                       {"cell_variable_resizes", 8, false},
                       {"cell_fill_empty", 16, false},
                       {"cell_multi_select", 32, false},
                       {"cell_contiguous_select", 64, false},
                       {"cell_track_select", 128, false},
                       {"cell_track_range", 256, false},
                       {"cell_deselect_outside", 512, false}},
                      def, add, remove);
}

// Small framework functions -----------------------------------------------------------------

bool TextInputHasFocus() {
  // May be null when no object holds the bullseye, and in that case the answer is false.
  CMessenger* target = CMessenger::Bullseye();
  if (target == nullptr)
    return false;
  // The cast tests the actual type at run time, so classes derived from CEditString count as text
  // input too.
  if (dynamic_cast<CEditString*>(target) != nullptr)
    return true;
  // A combo box takes typed text only while it is editable. For other targets the cast yields
  // null, and the null test has to stand before IsEditable is called.
  const auto* combo = dynamic_cast<CComboBox*>(target);
  return combo != nullptr && combo->IsEditable();
}

// Both rectangles are copied before either pane is changed. Setting a first and then reading it
// for b would give both panes the same place. Passing the same pane twice just sets its own
// rectangle again.
void SwapPaneLocations(CPane& a, CPane& b) {
  const CRectL first = a.EnclosureView();
  const CRectL second = b.EnclosureView();
  a.SetEnclosureView(second);
  b.SetEnclosureView(first);
}

} // namespace Tarvo

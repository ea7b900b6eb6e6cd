//===- framework/layout/YvoViewProperties.h - Typed view properties -------===//
//
// One free function per property of the layout language's vocabulary,
// named Yvo followed by the property. Each takes the request and the
// caller's default and reads the definition's current scope through the
// request's typed accessors, answering the default when the definition
// does not set the property.
//
//   shorthands   a side reads its own name, then its axis's, then the
//                name for all sides ("frame_size_left", "frame_size_x",
//                "frame_size"); an axis reads its own name, then the name
//                for both ("cell_size_x", "cell_size"). The most specific
//                name present wins; absent names leave the default alone.
//   cushions     read the request's layout metrics, not the scope, with
//                the same precedence (side, axis, all sides, default)
//   content      YvoWidth, YvoHeight and YvoFrame: the metrics' size and
//                place less the cushions, or a view's interior part when
//                the definition names one ("frame_interior")
//   option sets  the combined property as an unsigned word (the default
//                when absent), then each boolean property that is present
//                in its listed order sets or clears its bit, then the
//                bits of remove are cleared and last those of add set
//
// The same module holds a few small framework functions: the keyboard
// target test TextInputHasFocus and SwapPaneLocations.
//
// Main thread only, as the request is.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_LAYOUT_YVOVIEWPROPERTIES_H
#define FRAMEWORK_LAYOUT_YVOVIEWPROPERTIES_H

#include <cstdint>

#include "framework/drawing/CFont.h"
#include "framework/drawing/CIcon.h"
#include "framework/layout/CExpressView.h"
#include "framework/runtime/CFlags.h"
#include "framework/runtime/CNumber.h"
#include "framework/runtime/CObjID.h"
#include "framework/runtime/CRect.h"
#include "framework/text/CString.h"

namespace Tarvo {

// The enumerations of the vocabulary; their headers define them.
enum EFrameStyle : int32_t;
enum ETextAlign : int32_t;
enum ETextTrim : int32_t;
enum EPos : int32_t;
enum EControlSize : int32_t;
enum EControlOrient : int32_t;
enum EButtonKind : int32_t;
enum EButtonValue : int32_t;
enum EButtonStyle : int32_t;
enum ESliderOrient : int32_t;
enum ESliderTicks : int32_t;
enum EScrollbarStyle : int32_t;

class CPane;
class CView;

using YvoOptions = CFlags<unsigned long>;

// Identity, bounds and window ----------------------------------------------------------------

/// "view_id": a name string (interned) or a number; the null identifier
/// when it is set to the undefined value.
CObjID YvoViewID(const CExpressView& view, CObjID def = CObjID());
int32_t YvoBoundsWidth(const CExpressView& view, int32_t def = 0);
int32_t YvoBoundsHeight(const CExpressView& view, int32_t def = 0);
int32_t YvoWindowStyle(const CExpressView& view, int32_t def);
bool YvoWindowAutoOpen(const CExpressView& view, bool def);

// Frames, interiors and pads -----------------------------------------------------------------

EFrameStyle YvoFrameStyle(const CExpressView& view, EFrameStyle def);
int32_t YvoFrameSizeLeft(const CExpressView& view, int32_t def);
int32_t YvoFrameSizeTop(const CExpressView& view, int32_t def);
int32_t YvoFrameSizeRight(const CExpressView& view, int32_t def);
int32_t YvoFrameSizeBottom(const CExpressView& view, int32_t def);
/// The four sides above, each with the default's matching side.
CRectL YvoFrameSize(const CExpressView& view, const CRectL& def);
int32_t YvoInteriorWidth(const CExpressView& view, int32_t def);
int32_t YvoInteriorHeight(const CExpressView& view, int32_t def);
int32_t YvoPadWidth(const CExpressView& view, int32_t def);
int32_t YvoPadHeight(const CExpressView& view, int32_t def);

// Text --------------------------------------------------------------------------------------

CString YvoText(const CExpressView& view, const CString& def);
CString YvoTitle(const CExpressView& view, const CString& def);
/// "icon": a set name, or a resource number.
CIconSet YvoIconSet(const CExpressView& view, const CIconSet& def = CIconSet());
/// "text_align_x", then "text_align".
ETextAlign YvoTextAlignX(const CExpressView& view, ETextAlign def);
/// "text_align_y" only: "text_align" does not apply vertically.
ETextAlign YvoTextAlignY(const CExpressView& view, ETextAlign def);
ETextTrim YvoTextTrim(const CExpressView& view, ETextTrim def);
int32_t YvoTextWidth(const CExpressView& view, int32_t def);
int32_t YvoTextCharacters(const CExpressView& view, int32_t def);
int32_t YvoTextDigits(const CExpressView& view, int32_t def);
int32_t YvoTextLines(const CExpressView& view, int32_t def);
int32_t YvoMaxCharacters(const CExpressView& view, int32_t def);
int32_t YvoWhiteSpaceLeft(const CExpressView& view, int32_t def);
int32_t YvoWhiteSpaceTop(const CExpressView& view, int32_t def);
int32_t YvoWhiteSpaceRight(const CExpressView& view, int32_t def);
int32_t YvoWhiteSpaceBottom(const CExpressView& view, int32_t def);
CRectL YvoWhiteSpace(const CExpressView& view, const CRectL& def);
EPos YvoGrowAnchor(const CExpressView& view, EPos def);
int32_t YvoMinGrowWidth(const CExpressView& view, int32_t def);
int32_t YvoMaxGrowWidth(const CExpressView& view, int32_t def);
int32_t YvoMinGrowLines(const CExpressView& view, int32_t def);
int32_t YvoMaxGrowLines(const CExpressView& view, int32_t def);

// Fonts -------------------------------------------------------------------------------------

/// The drawing tools' font of the kind the integer property name holds
/// when it is present and names a kind; otherwise def.
CFont YvoFont(const CExpressView& view, const char* name, const CFont& def);
/// "text_font", "label_font", "control_font", "push_button_font": the UI
/// font by default; "bold_label_font" the UI bold font; "menu_font" and
/// "menu_bar_font" the control font.
CFont YvoTextFont(const CExpressView& view);
CFont YvoLabelFont(const CExpressView& view);
CFont YvoControlFont(const CExpressView& view);
CFont YvoPushButtonFont(const CExpressView& view);
CFont YvoBoldLabelFont(const CExpressView& view);
CFont YvoMenuFont(const CExpressView& view);
CFont YvoMenuBarFont(const CExpressView& view);

// Controls ----------------------------------------------------------------------------------

EControlSize YvoControlSize(const CExpressView& view, EControlSize def);
EControlOrient YvoControlOrient(const CExpressView& view, EControlOrient def);
CString YvoButtonLabel(const CExpressView& view, const CString& def);
EButtonKind YvoButtonKind(const CExpressView& view, EButtonKind def);
EButtonValue YvoButtonValue(const CExpressView& view, EButtonValue def);
EButtonStyle YvoButtonStyle(const CExpressView& view, EButtonStyle def);
/// "default_button", then "ok_button".
bool YvoDefaultButton(const CExpressView& view, bool def);
bool YvoCancelButton(const CExpressView& view, bool def);
bool YvoTriState(const CExpressView& view, bool def);
CPointL YvoIconOffset(const CExpressView& view, const CPointL& def);

// Numbers and sliders -----------------------------------------------------------------------

CNumber YvoNumberValue(const CExpressView& view, CNumber def);
CNumber YvoNumberMin(const CExpressView& view, CNumber def);
CNumber YvoNumberMax(const CExpressView& view, CNumber def);
/// "slider_value", then "number_value"; likewise the minimum and maximum.
CNumber YvoSliderValue(const CExpressView& view, CNumber def);
CNumber YvoSliderMin(const CExpressView& view, CNumber def);
CNumber YvoSliderMax(const CExpressView& view, CNumber def);
int32_t YvoDecimalDigits(const CExpressView& view, int32_t def);
int32_t YvoMaxItems(const CExpressView& view, int32_t def);
/// "minor_increment", then "increment".
CNumber YvoMinorIncrement(const CExpressView& view, CNumber def);
/// "major_increment", by default ten times the minor increment (itself
/// 1.0 by default).
CNumber YvoMajorIncrement(const CExpressView& view);
double YvoPopupPosX(const CExpressView& view, double def);
double YvoPopupPosY(const CExpressView& view, double def);
double YvoMenuPosX(const CExpressView& view, double def);
double YvoMenuPosY(const CExpressView& view, double def);
int32_t YvoSliderPositions(const CExpressView& view, int32_t def);
ESliderOrient YvoSliderOrientation(const CExpressView& view, ESliderOrient def);
ESliderTicks YvoSliderTicks(const CExpressView& view, ESliderTicks def);
CNumber YvoSliderTickLoc(const CExpressView& view, CNumber def);
double YvoAngleOffset(const CExpressView& view, double def);
double YvoAngleRange(const CExpressView& view, double def);
EScrollbarStyle YvoScrollbarStyle(const CExpressView& view, EScrollbarStyle def);
CNumber YvoScrollPage(const CExpressView& view, CNumber def);
CNumber YvoScrollButtonInc(const CExpressView& view, CNumber def);
CNumber YvoScrollPageInc(const CExpressView& view, CNumber def);
/// "scroller_gap_left", "_top", "_right" and "_bottom", each with the
/// default's matching side.
CRectL YvoScrollerGaps(const CExpressView& view, const CRectL& def);

// Scale, resolution and zoom ----------------------------------------------------------------

double YvoScaleX(const CExpressView& view, double def);
double YvoScaleY(const CExpressView& view, double def);
double YvoResolutionX(const CExpressView& view, double def);
double YvoResolutionY(const CExpressView& view, double def);
/// "base_resolution_x", then "base_resolution", then YvoResolutionX with
/// the default.
double YvoBaseResolutionX(const CExpressView& view, double def);
double YvoBaseResolutionY(const CExpressView& view, double def);
/// "local_resolution_x", then "local_resolution", then YvoResolutionX.
double YvoLocalResolutionX(const CExpressView& view, double def);
double YvoLocalResolutionY(const CExpressView& view, double def);
bool YvoFitInView(const CExpressView& view, bool def);
int32_t YvoFitInViewCushion(const CExpressView& view, int32_t def);
double YvoZoom(const CExpressView& view, double def);
double YvoZoomMin(const CExpressView& view, double def);
double YvoZoomMax(const CExpressView& view, double def);

// Cells -------------------------------------------------------------------------------------

int32_t YvoCellCountX(const CExpressView& view, int32_t def);
int32_t YvoCellCountY(const CExpressView& view, int32_t def);
/// "cell_count" alone.
int32_t YvoCellCount(const CExpressView& view, int32_t def);
CPointL YvoCellCount(const CExpressView& view, const CPointL& def);
int32_t YvoCellSizeX(const CExpressView& view, int32_t def);
int32_t YvoCellSizeY(const CExpressView& view, int32_t def);
CPointL YvoCellSize(const CExpressView& view, const CPointL& def);
int32_t YvoCellSpacingX(const CExpressView& view, int32_t def);
int32_t YvoCellSpacingY(const CExpressView& view, int32_t def);
CPointL YvoCellSpacing(const CExpressView& view, const CPointL& def);

// Odds and ends -----------------------------------------------------------------------------

bool YvoProgressAutoHide(const CExpressView& view, bool def);
bool YvoSizeLive(const CExpressView& view, bool def);
bool YvoSizeFiller(const CExpressView& view, bool def);
/// "tool_set".
CObjID YvoToolID(const CExpressView& view, CObjID def);
int32_t YvoToolFrame(const CExpressView& view, int32_t def);
int32_t YvoEnclosureIndex(const CExpressView& view, int32_t def);

/// Adds the description's tips to view: for each kind the "_mac" form of
/// its key wins over the plain one ("view_tip" 0, "view_tip_enabled" 1,
/// "view_tip_disabled" 2, "view_help" 10, "view_help_enabled" 11,
/// "view_help_disabled" 12).
void YvoViewTips(const CExpressView& view, CView& target);

// Cushions, content size and frame (from the metrics) ---------------------------------------

int32_t YvoCushionLeft(const CExpressView& view, int32_t def = 0);
int32_t YvoCushionTop(const CExpressView& view, int32_t def = 0);
int32_t YvoCushionRight(const CExpressView& view, int32_t def = 0);
int32_t YvoCushionBottom(const CExpressView& view, int32_t def = 0);
/// With a view and "frame_interior": the width of that interior part of
/// the view. Otherwise 0 when the width is not set, else the width less
/// the left and right cushions.
int32_t YvoWidth(const CExpressView& view, const CView* in = nullptr);
int32_t YvoHeight(const CExpressView& view, const CView* in = nullptr);
/// With a view and "frame_interior": that interior part of the view.
/// Otherwise the content rectangle of the metrics (left and top 0 when not
/// set, an unset size giving an empty extent), moved by the view's bounds
/// origin when a view is given.
CRectL YvoFrame(const CExpressView& view, const CView* in);

// Option sets -------------------------------------------------------------------------------

YvoOptions YvoViewOptions(const CExpressView& view, YvoOptions def = 0, YvoOptions add = 0,
                          YvoOptions remove = 0);
YvoOptions YvoViewBinding(const CExpressView& view, YvoOptions def = 0, YvoOptions add = 0,
                          YvoOptions remove = 0);
YvoOptions YvoWindowFeatures(const CExpressView& view, YvoOptions def, YvoOptions add = 0,
                             YvoOptions remove = 0);
/// "text_framed" counts inverted: true clears the no-frame bit.
YvoOptions YvoTextOptions(const CExpressView& view, YvoOptions def, YvoOptions add = 0,
                          YvoOptions remove = 0);
YvoOptions YvoStaticOptions(const CExpressView& view, YvoOptions def, YvoOptions add = 0,
                            YvoOptions remove = 0);
YvoOptions YvoScrollerAttributes(const CExpressView& view, YvoOptions def, YvoOptions add = 0,
                                 YvoOptions remove = 0);
YvoOptions YvoNumberFormat(const CExpressView& view, YvoOptions def, YvoOptions add = 0,
                           YvoOptions remove = 0);
YvoOptions YvoRadioOptions(const CExpressView& view, YvoOptions def, YvoOptions add = 0,
                           YvoOptions remove = 0);
YvoOptions YvoComboOptions(const CExpressView& view, YvoOptions def, YvoOptions add = 0,
                           YvoOptions remove = 0);
YvoOptions YvoListOptions(const CExpressView& view, YvoOptions def, YvoOptions add = 0,
                          YvoOptions remove = 0);
YvoOptions YvoAngleSliderOptions(const CExpressView& view, YvoOptions def, YvoOptions add = 0,
                                 YvoOptions remove = 0);
YvoOptions YvoCellOptions(const CExpressView& view, YvoOptions def, YvoOptions add = 0,
                          YvoOptions remove = 0);

// Small framework functions -----------------------------------------------------------------

/// True when the keyboard target is a text field or an editable combo box.
bool TextInputHasFocus();
/// Gives each pane the other's enclosure rectangle, a's first.
void SwapPaneLocations(CPane& a, CPane& b);

} // namespace Tarvo

#endif

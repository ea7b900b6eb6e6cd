//===- framework/layout/YvoSetGlobals.cpp - Named constants of layouts ----===//
#include "framework/layout/YvoSetGlobals.h"

#include <cstddef>
#include <cstdint>

#include "framework/layout/CExpressView.h"

namespace Tarvo {

namespace {

struct Constant {
  const char* name;
  uint32_t value;
  bool bits; ///< a flag set, defined as unsigned; otherwise a signed kind
};

// In order of definition.
constexpr Constant kConstants[] = {
    // view options (bits)
    {"kView_NoOptions", 0, true}, {"kView_Invisible", 1, true}, {"kView_Disabled", 2, true},
    {"kView_Target", 4, true}, {"kView_Bullseye", 8, true}, {"kView_TabStop", 16, true},
    {"kView_TargetRing", 32, true}, {"kView_ContextClick", 64, true},
    {"kView_InvalidOnActivate", 128, true}, {"kView_DrawBuffer", 256, true},
    {"kView_DrawParts", 512, true}, {"kView_ChunkyScroll", 1024, true},
    {"kView_EntireScroll", 2048, true}, {"kView_BigCoordinates", 0x1000, true},
    {"kView_IgnoreMouseEvents", 0x2000, true}, {"kView_MultiOnMouseUp", 0x4000, true},
    {"kView_NoFocusOnClick", 0x8000, true}, {"kView_NoTabNavigate", 0x10000, true},
    {"kView_SupressSurrenders", 0x20000, true},
    // binding (bits)
    {"kBind_XSizeable", 1, true}, {"kBind_YSizeable", 2, true}, {"kBind_XCenter", 4, true},
    {"kBind_YCenter", 8, true}, {"kBind_Left", 16, true}, {"kBind_Top", 32, true},
    {"kBind_Right", 64, true}, {"kBind_Bottom", 128, true}, {"kBind_FixedLeft", 16, true},
    {"kBind_FixedMidX", 4, true}, {"kBind_FixedRight", 64, true}, {"kBind_FixedTop", 32, true},
    {"kBind_FixedMidY", 8, true}, {"kBind_FixedBottom", 128, true},
    {"kBind_FixedCenterLeft", 20, true}, {"kBind_FixedCenterTop", 40, true},
    {"kBind_FixedCenterRight", 68, true}, {"kBind_FixedCenterBottom", 136, true},
    {"kBind_SizeLeft", 17, true}, {"kBind_SizeMidX", 5, true}, {"kBind_SizeRight", 65, true},
    {"kBind_SizeTop", 34, true}, {"kBind_SizeMidY", 10, true}, {"kBind_SizeBottom", 130, true},
    {"kBind_SizeCenterLeft", 21, true}, {"kBind_SizeCenterTop", 42, true},
    {"kBind_SizeCenterRight", 69, true}, {"kBind_SizeCenterBottom", 138, true},
    {"kBind_Fixed", 0, true}, {"kBind_Sizeable", 3, true}, {"kBind_FixedTopLeft", 48, true},
    {"kBind_FixedTopMiddle", 36, true}, {"kBind_FixedTopRight", 96, true},
    {"kBind_FixedMiddleLeft", 24, true}, {"kBind_FixedMiddle", 12, true},
    {"kBind_FixedMiddleRight", 72, true}, {"kBind_FixedBottomLeft", 144, true},
    {"kBind_FixedBottomMiddle", 132, true}, {"kBind_FixedBottomRight", 192, true},
    {"kBind_XScrollable", 256, true}, {"kBind_YScrollable", 512, true},
    {"kBind_PinLeft", 1024, true}, {"kBind_PinTop", 2048, true}, {"kBind_PinRight", 0x1000, true},
    {"kBind_PinBottom", 0x2000, true}, {"kBind_XNoPin", 0x1400, true},
    {"kBind_YNoPin", 0x2800, true}, {"kBind_LimitLeft", 0x4000, true},
    {"kBind_LimitTop", 0x8000, true}, {"kBind_LimitRight", 0x10000, true},
    {"kBind_LimitBottom", 0x20000, true}, {"kBind_PortCoordinates", 0x40000, true},
    {"kBind_Scrollable", 768, true}, {"kBind_PinTopLeft", 3072, true},
    {"kBind_PinTopRight", 0x1800, true}, {"kBind_PinBottomLeft", 0x2400, true},
    {"kBind_PinBottomRight", 0x3000, true}, {"kBind_NoPin", 0x3C00, true},
    {"kBind_LimitTopLeft", 0xC000, true}, {"kBind_LimitTopMiddle", 0x8000, true},
    {"kBind_LimitTopRight", 0x18000, true}, {"kBind_LimitMiddleLeft", 0x4000, true},
    {"kBind_LimitMiddle", 0, true}, {"kBind_LimitMiddleRight", 0x10000, true},
    {"kBind_LimitBottomLeft", 0x24000, true}, {"kBind_LimitBottomMiddle", 0x20000, true},
    {"kBind_LimitBottomRight", 0x30000, true}, {"kBind_ScrollTopLeft", 3840, true},
    {"kBind_ScrollTopRight", 0x1B00, true}, {"kBind_ScrollBottomLeft", 0x2700, true},
    {"kBind_ScrollBottomRight", 0x3300, true},
    // window kinds
    {"kWin_Document", 1, false}, {"kWin_Alert", 2, false}, {"kWin_Dialog", 3, false},
    {"kWin_Palette", 4, false}, {"kWin_Toolbar", 5, false}, {"kWin_Popup", 6, false},
    {"kWin_MDIFrame", 7, false}, {"kWin_MDIDocument", 8, false},
    {"kWin_DocumentSeamless", 12, false},
    // window features (bits)
    {"kWin_CanClose", 1, true}, {"kWin_CanMove", 2, true}, {"kWin_CanSize", 4, true},
    {"kWin_HasSizeBox", 8, true}, {"kWin_LiveResize", 16, true}, {"kWin_CanZoom", 32, true},
    {"kWin_CanCollapse", 64, true}, {"kWin_CanMaximize", 32, true}, {"kWin_CanMinimize", 64, true},
    {"kWin_CanTarget", 128, true}, {"kWin_CanBullseye", 256, true}, {"kWin_CanTabStop", 512, true},
    {"kWin_OpenHidden", 1024, true}, {"kWin_AutoDelete", 2048, true},
    {"kWin_DisableOwner", 0x1000, true}, {"kWin_DropFiles", 0x2000, true},
    {"kWin_ResolutionIndependent", 0x4000, true}, {"kWin_NoFeatures", 0, true},
    {"kWin_AllFeatures", 127, true}, {"kWin_AllTargeting", 896, true},
    // window states
    {"kWinState_Default", 0, false}, {"kWinState_Normal", 1, false},
    {"kWinState_Minimized", 2, false}, {"kWinState_Maximized", 3, false},
    // monitors
    {"kMonitor_Main", 0, false}, {"kMonitor_Big", 1, false}, {"kMonitor_Small", 2, false},
    {"kMonitor_Deep", 3, false}, {"kMonitor_Shallow", 4, false}, {"kMonitor_Tall", 5, false},
    {"kMonitor_Short", 6, false}, {"kMonitor_Wide", 7, false}, {"kMonitor_Thin", 8, false},
    // interior parts (bits)
    {"kInterior_ScrollerPane", 0, true}, {"kInterior_ScrollerGapLeft", 5, true},
    {"kInterior_ScrollerGapTop", 6, true}, {"kInterior_ScrollerGapRight", 7, true},
    {"kInterior_ScrollerGapBottom", 8, true}, {"kInterior_FrameInterior", 0, true},
    {"kInterior_FrameInsertTop", 1, true}, {"kInterior_FrameInsertLeft", 2, true},
    {"kInterior_FrameInsertBottom", 3, true}, {"kInterior_FrameInsertRight", 4, true},
    // frame styles
    {"kFrameEmpty", 0, false}, {"kFramePrimaryGroup", 1, false}, {"kFrameSecondaryGroup", 2, false},
    {"kFrameSolidDark", 3, false}, {"kFrameSolidGray", 4, false}, {"kFrameSolidLight", 5, false},
    {"kFrameActiveBorder", 6, false}, {"kFrameDimBorder", 7, false}, {"kFrameOut3D", 8, false},
    {"kFrameIn3D", 9, false}, {"kFrameScrollerWell", 10, false}, {"kFrameEtched", 11, false},
    {"kFrameTargetRing", 12, false}, {"kFramePlacard", 13, false},
    // dividers
    {"kDividerLeft", 50, false}, {"kDividerTop", 51, false}, {"kDividerRight", 52, false},
    {"kDividerBottom", 53, false}, {"kDividerLeftRight", 54, false},
    {"kDividerTopBottom", 55, false}, {"kDividerLeftUIB", 60, false}, {"kDividerTopUIB", 61, false},
    {"kDividerRightUIB", 62, false}, {"kDividerBottomUIB", 63, false},
    // text alignment
    {"kAlign_Default", 0, false}, {"kAlign_Left", 1, false}, {"kAlign_Top", 1, false},
    {"kAlign_Center", 2, false}, {"kAlign_Right", 3, false}, {"kAlign_Bottom", 3, false},
    {"kAlign_Full", 4, false},
    // text trimming
    {"kTrim_None", 0, false}, {"kTrim_Start", 1, false}, {"kTrim_Middle", 2, false},
    {"kTrim_End", 3, false},
    // fonts
    {"kFont_System", 0, false}, {"kFont_Application", 1, false}, {"kFont_UI", 2, false},
    {"kFont_UIBold", 3, false}, {"kFont_UIItalic", 4, false}, {"kFont_UIBoldItalic", 5, false},
    {"kFont_UILarge", 6, false}, {"kFont_UILargeBold", 7, false}, {"kFont_UILargeItalic", 8, false},
    {"kFont_UILargeBoldItalic", 9, false}, {"kFont_UIMedium", 10, false},
    {"kFont_UIMediumBold", 11, false}, {"kFont_UIMediumItalic", 12, false},
    {"kFont_UIMediumBoldItalic", 13, false}, {"kFont_UISmall", 14, false},
    {"kFont_UISmallBold", 15, false}, {"kFont_UISmallItalic", 16, false},
    {"kFont_UISmallBoldItalic", 17, false}, {"kFont_UIMicro", 18, false},
    {"kFont_UIMicroBold", 19, false}, {"kFont_UIMicroItalic", 20, false},
    {"kFont_UIMicroBoldItalic", 21, false},
    // number format (bits)
    {"kNumber_Default", 0, true}, {"kNumber_Integer", 0, true}, {"kNumber_Decimal", 1, true},
    {"kNumber_FixedDecimal", 2, true}, {"kNumber_PadInteger", 4, true},
    {"kNumber_ShowPlus", 8, true}, {"kNumber_WrapAround", 16, true},
    // scroller attributes (bits)
    {"kScroller_XBar", 1, true}, {"kScroller_YBar", 2, true}, {"kScroller_SizeBox", 4, true},
    {"kScroller_WellFrame", 8, true}, {"kScroller_AutoHideScrollBars", 16, true},
    {"kScroller_NoControls", 0, true}, {"kScroller_AllControls", 7, true},
    // control size
    {"kControlSize_Normal", 0, false}, {"kControlSize_Small", 1, false},
    {"kControlSize_Large", 2, false},
    // control orientation
    {"kControlOrient_Default", 0, false}, {"kControlOrient_Horizontal", 1, false},
    {"kControlOrient_Vertical", 2, false}, {"kControlOrient_Left", 3, false},
    {"kControlOrient_Right", 4, false}, {"kControlOrient_Up", 5, false},
    {"kControlOrient_Down", 6, false},
    // button kinds
    {"kPushButton", 0, false}, {"kCheckButton", 1, false}, {"kRadioButton", 2, false},
    // button values
    {"kOff", 0, false}, {"kOn", 1, false}, {"kNeutral", 2, false},
    // button styles
    {"kButtonStyle_Default", 0, false}, {"kButtonStyle_Bevel", 1, false},
    {"kButtonStyle_Push", 2, false}, {"kButtonStyle_Check", 3, false},
    {"kButtonStyle_Radio", 4, false}, {"kButtonStyle_Round", 5, false},
    {"kButtonStyle_SmallCheck", 6, false}, {"kButtonStyle_SmallRadio", 7, false},
    {"kButtonStyle_SmallRound", 8, false}, {"kButtonStyle_Disclosure", 9, false},
    {"kButtonStyle_Tool", 10, false}, {"kButtonStyle_None", 11, false},
    // edit options (bits)
    {"kEdit_NoOptions", 0, true}, {"kEdit_MultiLine", 1, true}, {"kEdit_AutoGrow", 2, true},
    {"kEdit_NoFrame", 4, true}, {"kEdit_ReadOnly", 8, true}, {"kEdit_Password", 16, true},
    {"kEdit_CanScroll", 32, true}, {"kEdit_ReturnIsEnter", 64, true},
    {"kEdit_IgnoreFKeys", 128, true},
    // static text options (bits)
    {"kStatic_NoOptions", 0, true}, {"kStatic_Wrap", 1, true}, {"kStatic_GroupTitle", 2, true},
    // slider looks
    {"kSlider_Standard", 0, false}, {"kSlider_Block", 1, false}, {"kSlider_Ardova", 2, false},
    // slider orientation
    {"kSlider_AutoOrient", 0, false}, {"kSlider_Horizontal", 1, false},
    {"kSlider_Vertical", 2, false},
    // slider ticks
    {"kTicks_None", 0, false}, {"kTicks_OneLoc", 1, false},
    // slider fills
    {"kSliderFill_None", 0, false}, {"kSliderFill_Custom", 1, false},
    {"kSliderFill_SolidRGB", 2, false}, {"kSliderFill_SolidCMY", 3, false},
    {"kSliderFill_SolidHSV", 4, false}, {"kSliderFill_GradientRGB", 5, false},
    {"kSliderFill_GradientCMY", 6, false}, {"kSliderFill_GradientHSV", 7, false},
    // angle slider options (bits)
    {"kAngleSlider_Default", 0, true}, {"kAngleSlider_CCW", 0, true}, {"kAngleSlider_CW", 1, true},
    {"kAngleSlider_BiDirectional", 2, true}, {"kAngleSlider_PinValue", 4, true},
    // scroll bar styles
    {"kScrollbarStyle_Default", 0, false}, {"kScrollbarStyle_Outline", 1, false},
    {"kScrollbarStyle_Kelvra", 2, false}, {"kScrollbarStyle_KelvraMini", 3, false},
    // tab styles
    {"kTabStyle_Default", 0, false}, {"kTabStyle_IconBar", 1, false},
    // cell sheet options (bits)
    {"kCellSheet_NoOptions", 0, true}, {"kCellSheet_FlowRight", 1, true},
    {"kCellSheet_OneDimension", 2, true}, {"kCellSheet_SizeVariable", 4, true},
    {"kCellSheet_VariableResizes", 8, true}, {"kCellSheet_FillEmpty", 16, true},
    {"kCellSheet_MultiSelect", 32, true}, {"kCellSheet_ContiguousSelect", 64, true},
    {"kCellSheet_TrackSelect", 128, true}, {"kCellSheet_TrackRange", 256, true},
    {"kCellSheet_DeselectOutside", 512, true},
    // radio pop-up options (bits)
    {"kRadio_NoOptions", 0, true}, {"kRadio_CustomItems", 1, true},
    // combo box options (bits)
    {"kCombo_NoOptions", 0, true}, {"kCombo_Editable", 1, true}, {"kCombo_CustomItems", 2, true},
    // list box options (bits)
    {"kListBox_NoOptions", 0, true}, {"kListBox_MultiSelect", 1, true},
    {"kListBox_ContiguousSelect", 2, true}, {"kListBox_TrackSelect", 4, true},
    {"kListBox_TrackRange", 8, true}, {"kListBox_DeselectOutside", 16, true},
    // positions
    {"kPos_TopLeft", 0, false}, {"kPos_TopMiddle", 1, false}, {"kPos_TopRight", 2, false},
    {"kPos_MiddleLeft", 3, false}, {"kPos_Center", 4, false}, {"kPos_MiddleRight", 5, false},
    {"kPos_BottomLeft", 6, false}, {"kPos_BottomMiddle", 7, false}, {"kPos_BottomRight", 8, false},
};

} // namespace

static_assert(sizeof kConstants / sizeof kConstants[0] == kYvoGlobalCount);

void YvoSetGlobals(CExpressView& view) {
  for (const Constant& c : kConstants) {
    if (c.bits)
      view.SetGlobal_unum32(c.name, c.value);
    else
      view.SetGlobal_num32(c.name, static_cast<int32_t>(c.value));
  }
}

} // namespace Tarvo

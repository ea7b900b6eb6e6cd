//===- framework/tests/ViewPropertyTests.cpp - Typed view properties ------===//
#include "framework/tests/WindowTestSupport.h"

#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "framework/controls/CButtonControl.h"
#include "framework/controls/CComboBox.h"
#include "framework/controls/CEditString.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CFrameGraphic.h"
#include "framework/drawing/CImagePort.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/layout/YvoViewProperties.h"
#include "framework/views/CBuilders.h"
#include "framework/views/CFramePane.h"

namespace Tarvo {
namespace {

using testing::WindowTest;
using PropertyValue = std::variant<int32_t, const char*>;
using PropertyList = std::vector<std::pair<const char*, PropertyValue>>;

// Integers are stored with SetLong and text with SetString, which is how the decimal values such
// as "0.25" get in. A name left out of the list stays unset, and the table below relies on that to
// reach the defaults.
void SetProperties(CExpressView& view, const PropertyList& props) {
  for (const auto& [name, value] : props) {
    if (const auto* n = std::get_if<int32_t>(&value))
      view.SetLong(name, *n);
    else
      view.SetString(name, CString(std::get<const char*>(value)));
  }
}

TEST(ViewProperties, ShorthandsPrecedenceAndDefaults) {
  using Reader = std::function<double(const CExpressView&)>;
  // Four different negative numbers, so a side that falls back on its default shows which one it
  // took: top gives -2 and bottom -4.
  const CRectL d(-1, -2, -3, -4);
  const auto left = [d](const CExpressView& v) { return YvoFrameSize(v, d).left; };
  const auto top = [d](const CExpressView& v) { return YvoFrameSize(v, d).top; };
  const auto right = [d](const CExpressView& v) { return YvoFrameSize(v, d).right; };
  const auto bottom = [d](const CExpressView& v) { return YvoFrameSize(v, d).bottom; };
  // 7 is given as the default and set by no case, so reading it back means that no property
  // applied to that axis.
  const auto alignX = [](const CExpressView& v) { return YvoTextAlignX(v, ETextAlign(7)); };
  const auto alignY = [](const CExpressView& v) { return YvoTextAlignY(v, ETextAlign(7)); };
  const auto viewOptions = [](const CExpressView& v) { return YvoViewOptions(v).Get(); };
  // Takes a starting value of 0, flags to add (1) and flags to remove (4). With view_options 6, a
  // false view_disabled clears 2 and leaves 4; removing 4 and adding 1 then gives 1.
  const auto addRemove = [](const CExpressView& v) { return YvoViewOptions(v, 0, 1, 4).Get(); };
  // When both names of a feature are set, window_can_maximize overrides window_can_zoom and
  // window_can_minimize overrides window_can_collapse. The cases give the two names opposite
  // values, so the result tells which one counted.
  const auto features = [](const CExpressView& v) { return YvoWindowFeatures(v, 0).Get(); };
  // The option bit 4 means "no frame", so text_framed works inverted: true clears it, turning 4 |
  // 1 into 1, and false sets it.
  const auto textOptions = [](const CExpressView& v) { return YvoTextOptions(v, 0).Get(); };
  const auto spaceTop = [](const CExpressView& v) { return YvoWhiteSpace(v, {1, 1, 1, 2}).top; };
  const auto spaceBottom = [](const CExpressView& v) {
    return YvoWhiteSpace(v, {1, 1, 1, 2}).bottom;
  };
  const auto cellY = [](const CExpressView& v) { return YvoCellSize(v, {1, 9}).y; };
  const auto isDefault = [](const CExpressView& v) { return YvoDefaultButton(v, false); };
  const auto sliderMax = [](const CExpressView& v) { return YvoSliderMax(v, 100).Value(); };
  // An explicit major_increment is used as it is. Without one the result is ten times
  // minor_increment, or ten times increment if that is missing too: a minor of 3 gives 30 although
  // increment is 2, and "0.5" gives 5. With nothing set it is 10.
  const auto major = [](const CExpressView& v) { return YvoMajorIncrement(v).Value(); };
  // The default is 1.0, so the cases that expect 0 cannot pass by falling back on it. A property
  // set to the undefined value reads as 0, unlike one that was never set.
  const auto popupY = [](const CExpressView& v) { return YvoPopupPosY(v, 1.0); };
  const auto baseX = [](const CExpressView& v) { return YvoBaseResolutionX(v, 72.0); };
  const auto localY = [](const CExpressView& v) { return YvoLocalResolutionY(v, 72.0); };
  const auto iconY = [](const CExpressView& v) { return YvoIconOffset(v, {3, 4}).y; };
  const auto gapRight = [](const CExpressView& v) {
    return YvoScrollerGaps(v, {1, 2, 3, 4}).right;
  };
  const auto frameStyle = [](const CExpressView& v) { return YvoFrameStyle(v, EFrameStyle(3)); };
  // Results are held as double so that integers, enumerators and decimals fit one table. The exact
  // comparison works because the fractions used, 0.25 and 0.5, have exact binary forms.
  const struct {
    const char* what;
    PropertyList props;
    Reader read;
    double want;
  } cases[] = {
      {"frame_size left", {{"frame_size", 2}, {"frame_size_left", 5}}, left, 5},
      {"frame_size top", {{"frame_size", 2}, {"frame_size_left", 5}}, top, 2},
      {"frame_size right", {{"frame_size", 2}, {"frame_size_left", 5}}, right, 2},
      {"frame_size bottom", {{"frame_size", 2}, {"frame_size_left", 5}}, bottom, 2},
      {"frame_size_x beats frame_size", {{"frame_size", 2}, {"frame_size_x", 6}}, right, 6},
      {"frame_size_x leaves y", {{"frame_size_x", 6}}, bottom, -4},
      {"nothing set keeps the default", {}, top, -2},
      {"text_align sets x", {{"text_align", 2}}, alignX, 2},
      {"text_align not y", {{"text_align", 2}}, alignY, 7},
      {"text_align_x wins", {{"text_align", 2}, {"text_align_x", 3}}, alignX, 3},
      {"view_disabled false", {{"view_options", 6}, {"view_disabled", 0}}, viewOptions, 4},
      {"add wins over remove", {{"view_options", 6}, {"view_disabled", 0}}, addRemove, 1},
      {"view_target true", {{"view_target", 1}}, viewOptions, 4},
      {"zoom then maximize", {{"window_can_zoom", 1}, {"window_can_maximize", 0}}, features, 0},
      {"collapse then minimize",
       {{"window_can_collapse", 0}, {"window_can_minimize", 1}},
       features,
       64},
      {"text_framed clears no-frame",
       {{"text_options", 4 | 1}, {"text_framed", 1}},
       textOptions,
       1},
      {"text_framed false sets it", {{"text_framed", 0}}, textOptions, 4},
      {"white_space_y", {{"white_space", 5}, {"white_space_y", 3}}, spaceTop, 3},
      {"white_space alone", {{"white_space", 5}}, spaceBottom, 5},
      {"default white space", {}, spaceBottom, 2},
      {"cell_size both axes", {{"cell_size", 20}}, cellY, 20},
      {"cell_size_y wins", {{"cell_size", 20}, {"cell_size_y", 8}}, cellY, 8},
      {"ok_button", {{"ok_button", 1}}, isDefault, 1},
      {"default_button beats ok_button", {{"ok_button", 1}, {"default_button", 0}}, isDefault, 0},
      {"number_maximum serves sliders", {{"number_maximum", 50}}, sliderMax, 50},
      {"slider_maximum wins", {{"number_maximum", 50}, {"slider_maximum", 60}}, sliderMax, 60},
      {"major increment by default", {}, major, 10.0},
      {"ten increments", {{"increment", "0.5"}}, major, 5.0},
      {"minor_increment beats increment", {{"increment", 2}, {"minor_increment", 3}}, major, 30},
      {"major_increment", {{"increment", 2}, {"major_increment", 7}}, major, 7},
      {"decimal text", {{"popup_pos_y", "0.25"}}, popupY, 0.25},
      {"whole number", {{"popup_pos_y", 0}}, popupY, 0},
      {"undefined is zero", {{"popup_pos_y", kUndefinedLong}}, popupY, 0},
      {"base from resolution", {{"resolution", 144}}, baseX, 144},
      {"base_resolution wins", {{"resolution", 144}, {"base_resolution", 96}}, baseX, 96},
      {"local from resolution_y", {{"resolution_y", 300}}, localY, 300},
      {"local_resolution_y wins",
       {{"resolution_y", 300}, {"local_resolution_y", 150}},
       localY,
       150},
      {"icon_offset", {{"icon_offset", 2}}, iconY, 2},
      {"icon_offset_y", {{"icon_offset", 2}, {"icon_offset_y", -1}}, iconY, -1},
      {"scroller gap", {{"scroller_gap_right", 15}}, gapRight, 15},
      {"frame_style", {{"frame_style", 5}}, frameStyle, 5},
  };
  for (const auto& c : cases) {
    // A new view for each case, since properties left from an earlier one would take part in the
    // precedence.
    CExpressView view;
    SetProperties(view, c.props);
    EXPECT_EQ(c.read(view), c.want) << c.what;
  }
}

TEST(ViewProperties, IdentifiersAndIconSets) {
  CExpressView view;
  EXPECT_EQ(YvoViewID(view, CObjID(9)), CObjID(9));
  view.SetString("view_id", CString("PropertyTestsName"));
  EXPECT_EQ(YvoViewID(view), CObjID("PropertyTestsName"));
  // Set but undefined differs from missing: the result is the empty identifier, not the default 9
  // that the unset property gave above.
  view.SetLong("view_id", kUndefinedLong);
  EXPECT_EQ(YvoViewID(view, CObjID(9)), CObjID());
  view.SetLong("tool_set", 12);
  EXPECT_EQ(YvoToolID(view, CObjID(1)), CObjID(12));
  EXPECT_EQ(YvoIconSet(view).Width(), 0) << "an empty set by default";
}

TEST(ViewProperties, FontsOfTheNamedKindOrTheDefault) {
  const CFont& ui = GetDrawToolsFont(kFont_UI);
  const CFont& bold = GetDrawToolsFont(kFont_UIBold);
  const CFont& small = GetDrawToolsFont(kFont_UISmall);
  CExpressView view;
  // Fonts are compared by the data they share, which holds for a copy as well as for the same
  // object.
  EXPECT_TRUE(YvoTextFont(view).SharesData(ui));
  EXPECT_TRUE(YvoBoldLabelFont(view).SharesData(bold));
  view.SetLong("control_font", kFont_UISmall);
  EXPECT_TRUE(YvoMenuFont(view).SharesData(small)) << "the control font by default";
  // menu_font goes before control_font, which stays set here and had supplied the menu font until
  // now.
  view.SetLong("menu_font", kFont_UIBold);
  EXPECT_TRUE(YvoMenuFont(view).SharesData(bold));
  // Kinds run from 0 to kFontCount - 1, so this is the first value too large; the -1 below tests
  // the other end. Both fall back on the default font.
  view.SetLong("text_font", kFontCount);
  EXPECT_TRUE(YvoTextFont(view).SharesData(ui)) << "a kind out of range";
  view.SetLong("text_font", -1);
  EXPECT_TRUE(YvoTextFont(view).SharesData(ui));
}

TEST(ViewProperties, CushionsContentSizeAndFrameComeFromTheMetrics) {
  CExpressView view;
  CYvoMetrics& m = view.Metrics();
  m.width = 100;
  m.cushion = 4;
  m.cushion_right = 10;
  // The width includes the cushions: 100 less 4 on the left and 10 on the right leaves 86. An
  // unset height gives 0 and not the negative number that subtracting the cushions would.
  EXPECT_EQ(YvoWidth(view), 86);
  EXPECT_EQ(YvoHeight(view), 0) << "height not set";
  EXPECT_EQ(YvoCushionTop(view), 4);
  // The axis value now hides the general cushion of 4 at the top, while the bottom gets a value of
  // its own.
  m.cushion_y = 1;
  m.cushion_bottom = 3;
  EXPECT_EQ(YvoCushionTop(view), 1);
  EXPECT_EQ(YvoCushionBottom(view), 3);
  EXPECT_EQ(YvoFrame(view, nullptr), CRectL(4, 1, 90, 1)) << "left and top unset";
  m.left = 20;
  m.top = 30;
  m.height = 50;
  // The origin moves in by the left and top cushions, to 20 + 4 and 30 + 1. The width of 86 ends
  // at 110, and the height of 50 - 1 - 3 = 46 ends at 77.
  EXPECT_EQ(YvoFrame(view, nullptr), CRectL(24, 31, 110, 77));
  // A scope's cushion is not the metrics'.
  CExpressView scoped;
  // Stored as a property of the view and not in its metrics, so the cushion reader ignores it and
  // returns the default.
  scoped.SetLong("cushion", 7);
  EXPECT_EQ(YvoCushionLeft(scoped, -1), -1);
}

// Measuring adds a pane's cushions to its size; its frame is the content
// inside them, so the next pane starts below the cushioned slot.
TEST(ViewProperties, ABuiltPaneSitsInsideItsCushions) {
  CImage image(kRGBImage, 32, 200, 200);
  CContext context(nullptr, image, CRectL(0, 0, 200, 200), kView_NoOptions, CObjID());
  CExpressView view;
  // The parent view and the context are set before Make, which builds the layout into them.
  view.SetParentView(&context);
  view.SetContext(&context);
  auto* pane = dynamic_cast<CPane*>(view.Make("CPane(spacing: 0) {"
                                              "  CPane(width: 30, height: 20, cushion: 4);"
                                              "  CPane(width: 10, height: 10);"
                                              "}"));
  ASSERT_NE(pane, nullptr);
  ASSERT_EQ(pane->ChildCount(), 2);
  // The first slot is 30 + 8 wide and 20 + 8 high, with the content 4 inside it. With a spacing of
  // 0 the second pane starts at 28, the slot's bottom, and not at 24, where the content ends.
  EXPECT_EQ(pane->GetChild(0)->EnclosureView(), CRectL(4, 4, 34, 24));
  EXPECT_EQ(pane->GetChild(1)->EnclosureView(), CRectL(0, 28, 10, 38));
}

// A layout whose root has no builder builds nothing: its children do not
// land in the view it was built for.
TEST(ViewProperties, ALayoutWhoseRootCannotBeBuiltLeavesNothingBehind) {
  CImage image(kRGBImage, 32, 200, 200);
  CContext context(nullptr, image, CRectL(0, 0, 200, 200), kView_NoOptions, CObjID());
  CExpressView view;
  view.SetParentView(&context);
  view.SetContext(&context);
  // Both children are valid panes that could be built by themselves, so the empty context
  // afterwards shows that they were dropped together with their root.
  EXPECT_EQ(view.Make("NoSuchPaneClass(spacing: 0) {"
                      "  CPane(width: 30, height: 20);"
                      "  CPane(width: 10, height: 10);"
                      "}"),
            nullptr);
  EXPECT_EQ(context.ChildCount(), 0);
}

TEST_F(WindowTest, AViewsBoundsOriginAndInteriorPartPlaceTheFrame) {
  CWindow w(nullptr, kWin_Document, CFlags<unsigned long>(kWin_CanMove),
            CWindowState(kWinState_Normal, CRectL(100, 100, 400, 300)), CObjID(), false);
  w.BuildWindow();
  // Scrollable, so that its bounds keep an origin of their own.
  auto* framed = new CFramePane(w, CRectL(0, 0, 200, 100), CRectL(5, 6, 7, 8), kView_NoOptions,
                                kBind_XScrollable | kBind_YScrollable, CObjID(), kFrameEmpty);
  framed->SetBounds(CRectL(10, 20, 210, 120), false);
  ASSERT_EQ(framed->Bounds(), CRectL(10, 20, 210, 120));
  CExpressView view;
  view.Metrics().left = 3;
  view.Metrics().top = 4;
  view.Metrics().width = 30;
  view.Metrics().height = 40;
  // The position counts from the origin of the bounds: 10 + 3 and 20 + 4 give the corner 13, 24,
  // and the size of 30 by 40 is added to that.
  EXPECT_EQ(YvoFrame(view, framed), CRectL(13, 24, 43, 64));
  // From here the framed pane's interior replaces the metrics for both position and size. The
  // metrics stay set, and the last check gets their width back by passing no view.
  view.SetLong("frame_interior", 0);
  const CRectL interior = framed->Interior(0);
  EXPECT_EQ(YvoFrame(view, framed), interior);
  EXPECT_EQ(YvoWidth(view, framed), interior.Width());
  EXPECT_EQ(YvoHeight(view, framed), interior.Height());
  EXPECT_EQ(YvoWidth(view), 30) << "without a view the metrics count";
}

TEST_F(WindowTest, TextInputHasFocusForTextFieldsAndEditableComboBoxes) {
  CWindow w(nullptr, kWin_Dialog, CFlags<unsigned long>(kWin_CanMove | kWin_CanTarget),
            CWindowState(kWinState_Normal, CRectL(100, 100, 500, 400)), CObjID(), false);
  w.BuildWindow();
  const CFont& font = *CDrawTools::Get(true)->GetFont(kFont_UI);
  auto* field =
      new CEditString(w, CRectL(10, 10, 150, 32), CEditString::DefaultWhiteSpace(), kView_NoOptions,
                      kBind_Fixed, CObjID(1), 0, font, kAlign_Default, 0);
  // Has the focus options but not kCombo_Editable. It can hold the focus without taking text, so
  // the answer must depend on the kind of control and not just on something being focused.
  auto* fixed = new CComboBox(w, CRectL(10, 40, 150, 60), kView_Target | kView_Bullseye,
                              kBind_Fixed, CObjID(2), 0, 32, 0, font);
  auto* editable = new CComboBox(w, CRectL(10, 70, 150, 90), kView_NoOptions, kBind_Fixed,
                                 CObjID(3), kCombo_Editable, 32, 0, font);
  // The window is opened before the focus is moved between its controls.
  w.Open();
  ASSERT_TRUE(field->BecomeBullseye(true));
  EXPECT_TRUE(TextInputHasFocus());
  ASSERT_TRUE(fixed->BecomeBullseye(true));
  EXPECT_FALSE(TextInputHasFocus());
  ASSERT_TRUE(editable->BecomeBullseye(true));
  EXPECT_TRUE(TextInputHasFocus());
  w.Close();
}

TEST_F(WindowTest, SwapPaneLocationsTradesEnclosureRectangles) {
  CWindow w(nullptr, kWin_Document, CFlags<unsigned long>(kWin_CanMove),
            CWindowState(kWinState_Normal, CRectL(100, 100, 400, 300)), CObjID(), false);
  w.BuildWindow();
  auto* a = new CPane(w, CRectL(0, 0, 50, 20), kView_NoOptions, kBind_Fixed, CObjID());
  // Differs from the first pane in size as well as position, so the checks would catch a swap that
  // moved the corners and left the sizes behind.
  auto* b = new CPane(w, CRectL(60, 5, 160, 45), kView_NoOptions, kBind_Fixed, CObjID());
  SwapPaneLocations(*a, *b);
  EXPECT_EQ(a->EnclosureView(), CRectL(60, 5, 160, 45));
  EXPECT_EQ(b->EnclosureView(), CRectL(0, 0, 50, 20));
}

} // namespace
} // namespace Tarvo

// Script-drawn custom views, images and icon buttons on the real widgets,
// offscreen: sizes, values, presses and what their draws chose.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/PlatPreferences.h"
#include "platform/ctl/PlatCtl.h"
#include "platform/win/PlatWin.h"
#include "resources/BuiltinResources.h"
#include "scriptruntime/engine/Engine.h"
#include "wendlin/carbon/MacOSUIImage.h"
#include "wendlin/carbon/OSUIBrush.h"
#include "wendlin/element/FrameworkInfo.h"
#include "wendlin/tests/TestToolkit.h"
#include "wendlin/types/ControlElements.h"
#include "wendlin/types/CustomElement.h"
#include "wendlin/types/WindowElement.h"
#include "wendlin/views/CustomWidgets.h"
#include "wendlin/views/ViewCreators.h"
#include "wendlin/views/WindowWidget.h"
#include "wendlin/views/tests/ViewsTest.h"

using namespace Wendlin;
using NbCore::String;

namespace {

/// The test factory with the platform's brushes, pens and images.
class ImageFactory : public WendlinTest::ViewsFactory {
public:
  using ViewsFactory::ViewsFactory;
  // The widgets' own loading path and PictureSize both come through here, so the sizes the tests
  // expect are measured on the same image class the widgets draw. The caller gets a reference of
  // its own and gives it back with release().
  NbCore::LiveObject* newImage(const NbCore::Array& arguments) override {
    return new MacOS_UIImage(arguments, nullptr);
  }
};

class CustomWidgets : public WendlinTest::ViewsTest {
public:
  // The order matters. StartViews sets up the home folder and the factory that the next lines use,
  // the prototypes are filled in before StartEngine, and the script variable "picture" can be set
  // only once the engine runs.
  void SetUp() override {
    StartViews("custom-widgets", std::make_unique<ImageFactory>(&screen));
    // A picture the images load: the program's own PNG.
    const Tarvo::CBuiltinResource* png = nullptr;
    // The loop does not stop at a match, so the last resource with the wanted id counts. Without a
    // match the pointer stays null and the assertion below ends the set-up before it is read.
    for (unsigned long i = 0; i < Tarvo::BuiltinResourceCount(0x504E4766); ++i) {
      if (Tarvo::BuiltinResourceByIndex(0x504E4766, i)->id == 1021) {
        png = Tarvo::BuiltinResourceByIndex(0x504E4766, i);
      }
    }
    ASSERT_NE(png, nullptr);
    picture = (home / "picture.png").string();
    // The stream is a temporary, gone at the end of this statement, and its destructor flushes and
    // closes the file. The picture is therefore complete on disk before a script loads it.
    std::ofstream(picture, std::ios::binary).write(reinterpret_cast<const char*>(png->bytes), png->size);
    prototypes.push_back(new CustomElement(&makeCustomWidget));
    prototypes.push_back(new ImageElement(&makeImageWidget));
    prototypes.push_back(new IconButtonElement(&makeIconButtonWidget));
    prototypes.push_back(new GroupElement(&makeGroupWidget));
    StartEngine();
    // The path goes into a single-quoted script literal as it is, so it must hold no quote or
    // backslash.
    Run("var picture = '" + picture + "';");
  }
  void TearDown() override { StopViews(); }

  /// A press and release at the middle of the element's view, handed to
  /// the dispatcher.
  void ClickAndDispatch(const std::string& text) {
    ClickOn(text);
    Pump();
  }
  // Draws the window at once. The widgets note what they drew during this pass, so a test paints
  // after each script change and before it reads drewBevel() or lastDrawnState(). A failed
  // assertion here leaves only this helper, not the calling test.
  void Paint(const std::string& window) {
    ElementBase* e = ElementOf(window);
    ASSERT_NE(e, nullptr);
    dynamic_cast<MacOS_WindowWidget*>(e->widget())->paint();
  }
  /// The state-0 size of the picture.
  void PictureSize(double& w, double& h) {
    // Loads the picture anew instead of asking a widget, which keeps the expected size independent
    // of the code under test.
    NbCore::Array arguments;
    arguments[0] = NbCore::Variant(String(picture.c_str()));
    auto* image = static_cast<UIImage*>(factory->newImage(arguments));
    image->getSize(0, w, h);
    image->release();
  }

  std::string picture;
};

} // namespace

TEST_F(CustomWidgets, EachTypeMakesItsViewAndSizesFromItsImageAndText) {
  Run("var w = new Window('window'); var b = w.add('customButton'); var v = w.add('customView');"
      "var n = w.add('customBoundedValue');");
  auto* button = WidgetOf<OS_ScriptImplementedCustomWidget>("b");
  auto* view = WidgetOf<OS_ScriptImplementedCustomWidget>("v");
  auto* bounded = WidgetOf<OS_ScriptImplementedCustomWidget>("n");
  ASSERT_TRUE(button && view && bounded);
  EXPECT_EQ(button->kind(), 0);
  EXPECT_EQ(view->kind(), 1);
  EXPECT_EQ(bounded->kind(), 2);
  EXPECT_EQ(plat::GetControlProcID(button->getContentView()), plat::kControlBevelButtonLargeBevelProc);

  // Without an image: the empty text's size plus 10; a view 10 x 10.
  double tw = 0;
  double th = 0;
  // The empty text is measured with the button's own graphics state and not taken as 0 by 0, since
  // a font can give a height even to no characters.
  button->getGState()->measureText(String(), tw, th, false);
  uint32_t w = 0;
  uint32_t h = 0;
  button->getPreferredSize(w, h);
  // The sum is cut to a whole number after the adding: a text height of 13.6 gives 23.6 and so 23.
  EXPECT_EQ(w, uint32_t(tw + 10));
  EXPECT_EQ(h, uint32_t(th + 10));
  view->getPreferredSize(w, h);
  EXPECT_EQ(w, 10u);
  EXPECT_EQ(h, 10u);

  double iw = 0;
  double ih = 0;
  PictureSize(iw, ih);
  ASSERT_GT(iw, 0);
  Run("b.image = picture; v.image = picture;");
  button->getPreferredSize(w, h);
  // Across, 5 more stand between image and text; downwards there is no such gap. With a 32 by 32
  // image and an empty text of 0 by 13, this gives 32 + 5 + 10 + 0 = 47 wide and 32 + 10 + 13 = 55
  // high.
  EXPECT_EQ(w, uint32_t(iw + 5 + 10 + tw));
  EXPECT_EQ(h, uint32_t(ih + 10 + th));
  view->getPreferredSize(w, h);
  EXPECT_EQ(w, uint32_t(iw + 10));
  EXPECT_EQ(h, uint32_t(ih + 10));

  // A custom view takes no child views.
  uint32_t features = 0;
  ASSERT_EQ(plat::GetControlFeatures(view->getContentView(), &features), 0);
  EXPECT_EQ(features & plat::kControlSupportsEmbedding, 0u);
  // The child belongs to the same window as the view, so the refusal below cannot come from mixing
  // windows. It never gets a widget, which is why the test disposes of it.
  plat::ControlRef child = plat::NewControl(view->getWindowRef(), plat::CtlRect(), std::string(), true, 0, 0, 1,
                                            plat::kControlPushButtonProc, 0);
  EXPECT_NE(plat::EmbedControl(child, view->getContentView()), 0);
  plat::DisposeControl(child);
}

TEST_F(CustomWidgets, ARangeSendsOnChangeOnlyWhenItsValueMoves) {
  Run("var w = new Window('window'); var n = w.add('customBoundedValue'); var changes = 0;"
      "n.onChange = function () { changes++; };");
  auto* bounded = WidgetOf<OS_ScriptImplementedCustomWidget>("n");
  ASSERT_NE(bounded, nullptr);
  // Making the control may already have counted redraws, so the test compares with this number.
  // Two setRange calls follow before the next reading, hence "before + 2", although only the first
  // of them moved the value.
  const int32_t before = bounded->redisplayCount();
  bounded->setRange(5, 0, 10);
  EXPECT_EQ(Run("changes"), "1");
  // The same value with new bounds: drawn again, no "onChange".
  bounded->setRange(5, 1, 20);
  EXPECT_EQ(Run("changes"), "1");
  EXPECT_EQ(bounded->redisplayCount(), before + 2);
  double value = 0;
  double minimum = 0;
  double maximum = 0;
  bounded->getRange(value, minimum, maximum);
  EXPECT_EQ(value, 5);
  EXPECT_EQ(minimum, 1);
  EXPECT_EQ(maximum, 20);
  // Not a number never equals the last value.
  bounded->setRange(std::nan(""), 1, 20);
  // Both calls count as a move, the second although it repeats the first: the count goes from 1 to
  // 3.
  bounded->setRange(std::nan(""), 1, 20);
  EXPECT_EQ(Run("changes"), "3");
}

TEST_F(CustomWidgets, APressOnACustomViewThatNoListenerTakesEndsWithOnClick) {
  Run("var w = new Window('window'); var v = w.add('customView', [10, 10, 60, 60]); var seen = [];"
      "v.onClick = function () { seen.push('onClick'); };"
      "v.addEventListener('mousedown', function (e) { seen.push(e.type); }); w.show();");
  ClickAndDispatch("v");
  EXPECT_EQ(Run("seen.join(' ')"), "mousedown onClick");
  // A listener that takes the press keeps it from being tracked.
  Run("seen = []; v.addEventListener('mousedown', function (e) { e.preventDefault(); });");
  // The listener added first still runs and records the press. What is missing is "onClick", which
  // shows that the press ended with the listeners.
  ClickAndDispatch("v");
  EXPECT_EQ(Run("seen.join(' ')"), "mousedown");
}

TEST_F(CustomWidgets, IconButtonsWithoutImageOrTitleHaveTheirSizes) {
  Run("var w = new Window('window'); var b = w.add('iconbutton');"
      "var t = w.add('iconbutton', undefined, undefined, {style: 'toolbutton'});");
  // The content's size, then the title layout's total: an icon button's
  // layout keeps margins of 6 all round.
  struct Case {
    const char* name;
    double width;
    double height;
  } cases[] = {{"b", 25, 25}, {"t", 24, 20}};
  // For "b" the content of 25 by 25 gives a preferred size of 37 by 37; for "t", 24 by 20 gives 36
  // by 32. The 12 is the margin of 6 counted on both sides.
  for (const Case& c : cases) {
    auto* button = WidgetOf<OS_IconButtonWidget>(c.name);
    ASSERT_NE(button, nullptr) << c.name;
    uint32_t w = 0;
    uint32_t h = 0;
    button->getPreferredSize(w, h);
    const NbCore::Rect content = button->titleLayout().getControlRect();
    EXPECT_EQ(content.right - content.left, c.width) << c.name;
    EXPECT_EQ(content.bottom - content.top, c.height) << c.name;
    EXPECT_EQ(w, uint32_t(c.width + 12)) << c.name;
    EXPECT_EQ(h, uint32_t(c.height + 12)) << c.name;
  }
  EXPECT_TRUE(WidgetOf<OS_IconButtonWidget>("t")->isToolButton());
  // With an image, the image's size; with only a title, the title's.
  double iw = 0;
  double ih = 0;
  PictureSize(iw, ih);
  Run("b.image = picture;");
  uint32_t w = 0;
  uint32_t h = 0;
  WidgetOf<OS_IconButtonWidget>("b")->getPreferredSize(w, h);
  EXPECT_EQ(w, uint32_t(iw + 12));
  EXPECT_EQ(h, uint32_t(ih + 12));
  Run("var s = w.add('iconbutton', undefined, undefined, {style: 'toolbutton'}); s.title = 'Go';");
  WidgetOf<OS_IconButtonWidget>("s")->getPreferredSize(w, h);
  const NbCore::Rect content = WidgetOf<OS_IconButtonWidget>("s")->titleLayout().getControlRect();
  // An empty content rectangle shows that the placeholder size of an untitled tool button, 24 by
  // 20, is not kept once there is a title to show.
  EXPECT_EQ(content.right - content.left, 0);
}

TEST_F(CustomWidgets, AToggleClickedTwiceReturnsToItsValueWithTwoClicks) {
  Run("var w = new Window('window'); var b = w.add('iconbutton', [10, 10, 40, 40], picture, {toggle: true});"
      "var clicks = 0, values = []; b.onClick = function () { clicks++; values.push(b.value); }; w.show();");
  auto* button = WidgetOf<OS_IconButtonWidget>("b");
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->isToggle());
  const std::string first = Run("b.value");
  ClickAndDispatch("b");
  EXPECT_NE(Run("b.value"), first);
  ClickAndDispatch("b");
  EXPECT_EQ(Run("b.value"), first);
  EXPECT_EQ(Run("clicks"), "2");
  // The handler reads the value itself, so this also fixes the order: the toggle flips first and
  // "onClick" hears the new value, true after the first click and false after the second.
  EXPECT_EQ(Run("values.join()"), "true,false");
}

TEST_F(CustomWidgets, AToolButtonDrawsItsBevelOnlyWhenOnAndADisabledImageItsDisabledState) {
  Run("var w = new Window('window');"
      "var t = w.add('iconbutton', [10, 10, 40, 40], picture, {style: 'toolbutton', toggle: true});"
      "var p = w.add('iconbutton', [50, 10, 80, 40], picture);"
      "var i = w.add('image', [90, 10, 150, 70], picture); w.show();");
  auto* tool = WidgetOf<OS_IconButtonWidget>("t");
  auto* push = WidgetOf<OS_IconButtonWidget>("p");
  auto* image = WidgetOf<OS_ImageWidget>("i");
  ASSERT_TRUE(tool && push && image);
  Paint("w");
  EXPECT_FALSE(tool->drewBevel()) << "a tool button at rest is flat";
  EXPECT_TRUE(push->drewBevel());
  EXPECT_EQ(image->lastDrawnState(), 0);
  Run("t.value = true;");
  Paint("w");
  EXPECT_TRUE(tool->drewBevel()) << "toggled on";
  Run("i.enabled = false; p.enabled = false;");
  Paint("w");
  // State 1 is the disabled one and 0 the normal one. The push button shares the rule with the
  // plain image, so both are checked after the same paint.
  EXPECT_EQ(image->lastDrawnState(), 1);
  EXPECT_EQ(push->lastDrawnState(), 1);
}

TEST_F(CustomWidgets, AControlTakesTheClicksOfItsSubviewsAndAContainerLeavesThem) {
  Run("var w = new Window('window', 'x', [100, 100, 400, 400]); var b = w.add('image', [10, 10, 110, 40], picture);"
      "var g = w.add('group', [10, 60, 110, 100]); var seen = [];"
      "b.addEventListener('mousedown', function () { seen.push('b'); });"
      "g.addEventListener('mousedown', function () { seen.push('g'); }); w.show();");
  // A plain view inside each, where the mouse goes down.
  std::vector<plat::ControlRef> panes;
  // Both elements get the same treatment, so the different outcome can only come from their
  // widgets. The pane is 5 smaller on each side and therefore lies wholly within its view.
  for (const char* name : {"b", "g"}) {
    plat::ControlRef view = WidgetOf<MacOS_HIViewWidget>(name)->getContentView();
    const plat::CtlRect r = plat::GetControlBounds(view);
    plat::ControlRef pane = plat::NewControl(WidgetOf<MacOS_HIViewWidget>(name)->getWindowRef(),
                                             plat::CtlRect{r.top + 5, r.left + 5, r.bottom - 5, r.right - 5}, "", true,
                                             0, 0, 0, plat::kControlUserPaneProc, 0);
    ASSERT_EQ(plat::EmbedControl(pane, view), 0);
    panes.push_back(pane);
  }
  plat::WindowRef window = WidgetOf<MacOS_WindowWidget>("w")->getWindowRef();
  plat::Rect content{};
  plat::GetWindowBounds(window, plat::kWindowContentRgn, &content);
  for (plat::ControlRef pane : panes) {
    const plat::CtlRect r = plat::GetControlBounds(pane);
    // Control bounds count from the window's content corner while the simulated mouse takes screen
    // points, so the content's origin is added to the pane's middle.
    const plat::Point at{static_cast<int16_t>(content.top + (r.top + r.bottom) / 2),
                         static_cast<int16_t>(content.left + (r.left + r.right) / 2)};
    plat::SimulateMouse(window, plat::kSimMouseDown, at, 1, 0);
    plat::SimulateMouse(window, plat::kSimMouseUp, at, 1, 0);
    Pump();
  }
  // Both panes were pressed. The image's listener hears the press on its subview, while the
  // group's stays silent because the pane keeps that click.
  EXPECT_EQ(Run("seen.join()"), "b");
  for (plat::ControlRef pane : panes) {
    // The panes are the test's own controls, made without widgets. They go while the window still
    // stands, before TearDown stops the views.
    plat::DisposeControl(pane);
  }
}

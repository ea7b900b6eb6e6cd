// Native mouse events as the element model's mouse states and script
// events: click counts per widget, the click after a release over the
// pressed view, a handled event stopping the rest, synthetic events, and
// the window registry's routing of content clicks to widget views.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ctl/PlatCtl.h"
#include "platform/loop/PlatLoop.h"
#include "platform/win/PlatWin.h"
#include "wendlin/carbon/CarbonMouse.h"
#include "wendlin/carbon/ViewWidgetRegistry.h"
#include "wendlin/carbon/WindowViewRegistry.h"
#include "wendlin/tests/TestElements.h"

using namespace WendlinTest;

namespace {

/// A widget on a made-up native view.
class ViewWidget : public Wendlin::UIWidget {
public:
  // The view is only stored and handed back, so any distinct pointer value will do.
  ViewWidget(Wendlin::ElementBase* e, void* view) : UIWidget(e), fView(view) {}
  void* getNativeView() override { return fView; }

private:
  void* fView;
};

// Two buttons in one window, each with a widget on its own view. The widgets are members, so they
// outlive the body of the destructor, in which the registry that points to them is destroyed.
struct Mice : ::testing::Test {
  Toolkit toolkit;
  TestWindow* window = new TestWindow("w");
  TestElement* a = AddButton(window, "a");
  TestElement* b = AddButton(window, "b");
  // Made-up addresses: they serve as keys in the registry and for comparing views, and no control
  // stands behind them.
  void* viewA = reinterpret_cast<void*>(0xA000);
  void* viewB = reinterpret_cast<void*>(0xB000);
  ViewWidget widgetA{a, viewA};
  ViewWidget widgetB{b, viewB};
  Wendlin::ViewWidgetRegistry* registry = Wendlin::ViewWidgetRegistry::create();
  std::vector<std::string> heard;

  Mice() {
    // Click tracking outlives a single test. It is reset here and again in the destructor, so that
    // no press carries over in either direction.
    Wendlin::resetMouseTracking();
    registry->add(viewA, &widgetA);
    registry->add(viewB, &widgetB);
  }
  ~Mice() override {
    // The registry goes before the window is invalidated and released, so its lists no longer name
    // the widgets when their elements go.
    Wendlin::ViewWidgetRegistry::destroy();
    Wendlin::resetMouseTracking();
    window->invalidate();
    window->release();
  }
  /// States of a mouse event of kind with a click count over widget.
  std::vector<std::pair<int32_t, int32_t>> States(uint32_t kind, uint32_t clicks, Wendlin::UIWidget& widget) {
    // Every event carries button 1, whatever its kind, so that the check below can show that
    // moves, entries and exits drop it. The screen and window points differ, which tells the two
    // pairs of coordinates apart.
    plat::Event e(plat::kEventClassMouse, kind, 0.0);
    e.SetParameter(plat::kEventParamMouseLocation, plat::HIPoint{30, 40});
    e.SetParameter(Wendlin::kEventParamWindowMouseLocation, plat::HIPoint{3, 4});
    e.SetParameter(plat::kEventParamMouseButton, uint32_t(1));
    e.SetParameter(plat::kEventParamClickCount, clicks);
    Wendlin::CarbonUIEvent wrapper(true, nullptr, &e, widget.getNativeView());
    // Room for two, because a release can give both a mouse up and a click.
    Wendlin::MouseState states[2];
    const int32_t count = Wendlin::mouseStatesFromEvent(wrapper, widget, states);
    std::vector<std::pair<int32_t, int32_t>> out;
    for (int32_t i = 0; i < count; ++i) {
      out.emplace_back(states[i].kind, states[i].clickCount);
      EXPECT_EQ(states[i].screenX, 30);
      EXPECT_EQ(states[i].clientY, 4);
      // State kinds up to 3 (down, up, click) report button 0 for the native button 1; the later
      // kinds report -1.
      EXPECT_EQ(states[i].getButton(), states[i].kind <= 3 ? 0 : -1);
    }
    return out;
  }
  // Sends one event through the script listeners and answers whether it was handled. The click
  // count is 1, and the event carries no location.
  bool Dispatch(uint32_t kind, Wendlin::UIWidget& widget) {
    plat::Event e(plat::kEventClassMouse, kind, 0.0);
    e.SetParameter(plat::kEventParamMouseButton, uint32_t(1));
    e.SetParameter(plat::kEventParamClickCount, uint32_t(1));
    Wendlin::CarbonUIEvent wrapper(true, nullptr, &e, widget.getNativeView());
    return Wendlin::dispatchMouseEvent(wrapper, Wendlin::KeyModifierState(0), widget);
  }
  void Listen(Wendlin::ElementBase* on, const char* type, bool prevent) {
    // The name is copied into a string that the listener captures by value, since the listener
    // runs long after this call has returned.
    const std::string name = type;
    Variant f = Function([this, name, prevent](const Variant&, const Array& args) {
      heard.push_back(name);
      // With prevent set, the listener calls preventDefault on the event it was given, which is
      // what makes Dispatch answer true.
      if (prevent) {
        Variant r;
        CallByName(args[0].getLiveObject(), "preventDefault", Array(), r);
      }
      return 0;
    });
    Variant r;
    ASSERT_EQ(CallByName(on, "addEventListener", Args({S(type), f, Variant(false)}), r), 0);
  }
};

using Seen = std::vector<std::pair<int32_t, int32_t>>;

} // namespace

TEST_F(Mice, ASecondPressOnOneWidgetCarriesItsClickCountAndAnotherWidgetOne) {
  EXPECT_EQ(States(1, 1, widgetA), (Seen{{1, 1}}));
  EXPECT_EQ(States(1, 2, widgetA), (Seen{{1, 2}}));
  // The native count is still 2, but the press before it was on widgetA, so widgetB starts at 1.
  EXPECT_EQ(States(1, 2, widgetB), (Seen{{1, 1}})) << "another widget starts again";
  EXPECT_EQ(Wendlin::lastMouseDownView(), viewB);
}

TEST_F(Mice, AReleaseOverThePressedViewAddsAClick) {
  // This press only prepares the tracking: the next one is then the second on the same widget and
  // may carry the count 2.
  States(1, 2, widgetA);
  EXPECT_EQ(States(1, 2, widgetA), (Seen{{1, 2}}));
  // One native release gives two states, kind 2 and then kind 3, both with the count of the press.
  EXPECT_EQ(States(2, 2, widgetA), (Seen{{2, 2}, {3, 2}})) << "the press's detail, then a click";
  States(1, 1, widgetA);
  // The press was over viewA and the release is over viewB, so only the mouse up is reported.
  EXPECT_EQ(States(2, 1, widgetB), (Seen{{2, 1}})) << "over another view: no click";
  // Moves, entries and exits carry no button or detail; an exit forgets.
  EXPECT_EQ(States(5, 1, widgetA), (Seen{{4, 0}}));
  EXPECT_EQ(States(8, 1, widgetA), (Seen{{5, 0}}));
  EXPECT_EQ(States(9, 1, widgetA), (Seen{{6, 0}}));
  // The exit just above has cleared the remembered state, hence kind 0 and not 6.
  EXPECT_EQ(Wendlin::lastMouseState().kind, 0);
  // The native kind 3 is not the state kind 3, which is the click: the two numberings are
  // separate.
  EXPECT_EQ(States(3, 1, widgetA), Seen{}) << "no state for other kinds";
}

TEST_F(Mice, AHandledMouseUpStopsTheClick) {
  Listen(a, "mouseup", false);
  Listen(a, "click", false);
  // Only the listened types are recorded, so this press leaves no trace in heard. Neither listener
  // prevents anything, and the release goes on to its click.
  EXPECT_FALSE(Dispatch(1, widgetA));
  EXPECT_FALSE(Dispatch(2, widgetA));
  EXPECT_EQ(heard, (std::vector<std::string>{"mouseup", "click"}));
  heard.clear();
  Listen(b, "mouseup", true);
  Listen(b, "click", false);
  Dispatch(1, widgetB);
  // The mouse up is handled, so the click listener on b is never called although the release is
  // over the pressed view.
  EXPECT_TRUE(Dispatch(2, widgetB));
  EXPECT_EQ(heard, (std::vector<std::string>{"mouseup"}));
}

TEST(SyntheticMouse, EventsCarryTheWindowPointsAndButtonsOnlyWhenGiven) {
  // Button 0 and click count 0 stand for none given: the move carries no button parameter, as the
  // failing GetParameter below shows. The press further down passes 1 and 2 and carries them.
  const plat::EventPtr move = Wendlin::makeMouseEvent(5, nullptr, {10, 20}, {1, 2}, 0, 0, 0x200);
  uint32_t value = 0;
  plat::HIPoint point;
  EXPECT_EQ(move->Class(), plat::kEventClassMouse);
  EXPECT_EQ(move->Kind(), 5u);
  EXPECT_TRUE(move->GetParameter(plat::kEventParamWindowPartCode, value));
  // Part 3 is the content part that the window handler asks for, so a synthetic event is routed
  // like a native one.
  EXPECT_EQ(value, 3u);
  EXPECT_TRUE(move->GetParameter(Wendlin::kEventParamWindowMouseLocation, point));
  EXPECT_EQ(point.y, 2);
  EXPECT_TRUE(move->GetParameter(plat::kEventParamKeyModifiers, value));
  EXPECT_EQ(value, 0x200u);
  EXPECT_FALSE(move->GetParameter(plat::kEventParamMouseButton, value));
  const plat::EventPtr down = Wendlin::makeMouseEvent(1, nullptr, {10, 20}, {1, 2}, 1, 2, 0);
  EXPECT_TRUE(down->GetParameter(plat::kEventParamClickCount, value));
  EXPECT_EQ(value, 2u);
  // The chord is present even when it is 0.
  EXPECT_TRUE(down->GetParameter(Wendlin::kEventParamMouseChord, value));
  EXPECT_EQ(value, 0u);
}

namespace {

// Counts for both controls together, so a click delivered to the wrong one shows up too. It is
// global because the handler gets no user data.
int gViewEvents = 0;
plat::OSStatus ViewGotIt(plat::EventHandlerCallRef, plat::EventRef, void*) {
  ++gViewEvents;
  return 0;
}

} // namespace

TEST(WindowViews, ContentClicksGoToTheWidgetViewUnderTheMouse) {
  plat::InitEventLoop(0, nullptr, true);
  if (!plat::HaveWindows()) {
    GTEST_SKIP() << "no windows here";
  }
  plat::Rect content;
  content.top = 100, content.left = 100, content.bottom = 300, content.right = 400;
  plat::WindowRef window = nullptr;
  ASSERT_EQ(plat::CreateNewWindow(6, 0, content, &window), 0);
  plat::CtlRect bounds;
  bounds.top = 10, bounds.left = 10, bounds.bottom = 40, bounds.right = 110;
  plat::ControlRef inside = plat::NewControl(window, bounds, "a", true, 0, 0, 1, plat::kControlPushButtonProc, 0);
  bounds.top = 50, bounds.bottom = 80;
  plat::ControlRef other = plat::NewControl(window, bounds, "b", true, 0, 0, 1, plat::kControlPushButtonProc, 0);
  // Both controls listen, but only the first is added to the registry below. A count that stays at
  // 1 thus proves that the second click was not sent on.
  const plat::EventTypeSpec mouse[] = {{plat::kEventClassMouse, 1}};
  plat::InstallEventHandler(plat::GetControlEventTarget(inside), &ViewGotIt, 1, mouse, nullptr, nullptr);
  plat::InstallEventHandler(plat::GetControlEventTarget(other), &ViewGotIt, 1, mouse, nullptr, nullptr);

  Wendlin::WindowViewRegistry::addView(window, inside);
  ASSERT_NE(Wendlin::WindowViewRegistry::get(), nullptr);
  EXPECT_EQ(Wendlin::WindowViewRegistry::get()->viewCount(window), 1u);
  gViewEvents = 0;
  plat::Point origin;
  plat::LocalToGlobal(plat::GetWindowPort(window), &origin);
  // The global point is the window's origin plus the local point, so the handler's subtraction
  // gets back to x and y.
  auto at = [&](float x, float y) {
    return Wendlin::makeMouseEvent(1, window, {origin.h + x, origin.v + y}, {x, y}, 1, 1, 0);
  };
  // (20, 20) lies in the first control, which spans 10 to 110 across and 10 to 40 down. The 0 is
  // the answer of ViewGotIt, passed back through the window handler.
  EXPECT_EQ(plat::SendEventToEventTarget(at(20, 20).get(), plat::GetWindowEventTarget(window)), 0);
  EXPECT_EQ(gViewEvents, 1);
  // (20, 60) lies in the second control, 50 to 80 down, which has no widget: the window handler
  // declines and the count does not move.
  EXPECT_NE(plat::SendEventToEventTarget(at(20, 60).get(), plat::GetWindowEventTarget(window)), 0)
      << "a view without a widget is left alone";
  EXPECT_EQ(gViewEvents, 1);
  // The view is removed while control and window still exist. As it was the only one, the window's
  // record and handler go as well.
  Wendlin::WindowViewRegistry::removeView(window, inside);
  EXPECT_EQ(Wendlin::WindowViewRegistry::get(), nullptr) << "the last view takes the registry with it";
  plat::DisposeControl(inside);
  plat::DisposeControl(other);
  plat::DisposeWindow(window);
}

namespace {

// What one view was asked and given. The test sets take and window; Probe fills in the rest.
struct InterceptProbe {
  bool take = false;
  int intercepts = 0;
  int mice = 0;
  bool sawTheRoutedEvent = false;
  plat::WindowRef window = nullptr;
};

// One handler for both kinds of event: a control event is the question whether to intercept,
// anything else is the mouse event itself.
plat::OSStatus Probe(plat::EventHandlerCallRef, plat::EventRef event, void* data) {
  auto* probe = static_cast<InterceptProbe*>(data);
  if (event->Class() == plat::kEventClassControl) {
    ++probe->intercepts;
    std::shared_ptr<const plat::Event> routed;
    // The same pointer is expected, not an equal event: the question carries the very event being
    // routed, while the view that gets the click receives a copy.
    probe->sawTheRoutedEvent = event->GetParameter(Wendlin::kParamRoutedEvent, routed) && routed &&
                               routed.get() == Wendlin::WindowViewRegistry::currentEvent(probe->window);
    return probe->take ? 0 : plat::eventNotHandledErr;
  }
  ++probe->mice;
  return 0;
}

} // namespace

TEST(WindowViews, AWidgetViewAboveMayTakeItsSubviewsClick) {
  plat::InitEventLoop(0, nullptr, true);
  if (!plat::HaveWindows()) {
    GTEST_SKIP() << "no windows here";
  }
  plat::Rect content;
  content.top = 100, content.left = 100, content.bottom = 300, content.right = 400;
  plat::WindowRef window = nullptr;
  ASSERT_EQ(plat::CreateNewWindow(6, 0, content, &window), 0);
  plat::ControlRef outer =
      plat::NewControl(window, plat::CtlRect{10, 10, 90, 190}, "", true, 0, 0, 0, plat::kControlUserPaneProc, 0);
  plat::ControlRef inner =
      plat::NewControl(window, plat::CtlRect{20, 20, 60, 100}, "", true, 0, 0, 0, plat::kControlUserPaneProc, 0);
  // Embedding makes outer the super control of inner, and that chain is what interceptingView
  // climbs. Without it outer would never be asked.
  ASSERT_EQ(plat::EmbedControl(inner, outer), 0);
  InterceptProbe above;
  InterceptProbe below;
  above.window = below.window = window;
  const plat::EventTypeSpec events[] = {{plat::kEventClassMouse, 1},
                                        {plat::kEventClassControl, Wendlin::kEventControlInterceptSubviewClick}};
  plat::InstallEventHandler(plat::GetControlEventTarget(outer), &Probe, 2, events, &above, nullptr);
  plat::InstallEventHandler(plat::GetControlEventTarget(inner), &Probe, 2, events, &below, nullptr);
  // Both views are registered. A view above that is not in the window's record is passed over
  // without being asked.
  Wendlin::WindowViewRegistry::addView(window, outer);
  Wendlin::WindowViewRegistry::addView(window, inner);
  plat::Point origin;
  plat::LocalToGlobal(plat::GetWindowPort(window), &origin);
  // (30, 30) lies inside both panes, so inner, the deeper one, is the view found under the mouse
  // and outer the one above it.
  const plat::EventPtr press = Wendlin::makeMouseEvent(1, window, {origin.h + 30.0f, origin.v + 30.0f}, {30, 30}, 1, 1, 0);

  // Asked first, the view above declines: the subview gets the press.
  EXPECT_EQ(plat::SendEventToEventTarget(press.get(), plat::GetWindowEventTarget(window)), 0);
  EXPECT_EQ(above.intercepts, 1);
  EXPECT_TRUE(above.sawTheRoutedEvent);
  EXPECT_EQ(below.intercepts, 0) << "only views above the one under the mouse are asked";
  EXPECT_EQ(above.mice, 0);
  EXPECT_EQ(below.mice, 1);
  // It takes it.
  above.take = true;
  // The same press is sent again. Now outer answers 0 to the question and gets the mouse event in
  // place of inner, whose count stays at 1.
  EXPECT_EQ(plat::SendEventToEventTarget(press.get(), plat::GetWindowEventTarget(window)), 0);
  EXPECT_EQ(above.mice, 1);
  EXPECT_EQ(below.mice, 1);
  // The current event is set only while the window handler runs, so it is null again once the send
  // has returned.
  EXPECT_EQ(Wendlin::WindowViewRegistry::currentEvent(window), nullptr) << "nothing is routed now";

  Wendlin::WindowViewRegistry::removeView(window, inner);
  Wendlin::WindowViewRegistry::removeView(window, outer);
  plat::DisposeControl(outer);
  plat::DisposeWindow(window);
}

// Script windows on the real widgets, offscreen: scripts build windows and
// dialogs, input goes through the platform's event queue while a dialog
// runs, and the window's backing image shows what was drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "framework/runtime/CProcess.h"
#include "platform/app/PlatPreferences.h"
#include "platform/ctl/PlatCtl.h"
#include "platform/ctl/PlatCtlTesting.h"
#include "platform/ctl/PlatDataBrowser.h"
#include "platform/menu/PlatMenuTesting.h"
#include "platform/theme/PlatTheme.h"
#include "platform/theme/PlatThemeControls.h"
#include "platform/txn/PlatTxn.h"
#include "platform/win/PlatWin.h"
#include "scriptruntime/engine/Engine.h"
#include "wendlin/carbon/OSUIBrush.h"
#include "wendlin/carbon/ViewWidgetRegistry.h"
#include "wendlin/carbon/WidgetCreators.h"
#include "wendlin/element/FrameworkInfo.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/tests/TestToolkit.h"
#include "wendlin/types/ControlElements.h"
#include "wendlin/types/ListElements.h"
#include "wendlin/types/MenuElement.h"
#include "wendlin/types/PanelElement.h"
#include "wendlin/types/WindowElement.h"
#include "wendlin/views/ButtonWidgets.h"
#include "wendlin/views/EditTextWidget.h"
#include "wendlin/views/ListBoxWidgets.h"
#include "wendlin/views/ListWidgets.h"
#include "wendlin/views/MenuWidgets.h"
#include "wendlin/views/PanelWidgets.h"
#include "wendlin/views/TabWidgets.h"
#include "wendlin/views/ViewCreators.h"
#include "wendlin/views/WindowWidget.h"
#include "wendlin/views/tests/ViewsTest.h"

using namespace Wendlin;
using NbCore::String;

namespace {


/// What the user does while a dialog runs: each step runs as the loop is
/// about to wait, one per wait.
std::deque<std::function<void()>>& Steps() {
  // One queue serves all the tests of the process, so SetUp and TearDown both empty it. A step
  // left over from one test would otherwise run in the next test's dialog.
  static std::deque<std::function<void()>> steps;
  return steps;
}
/// The observer that runs the next step, while one waits.
plat::RunLoopObserverRef& ArmedStep() {
  // Null while nothing is armed, which includes the time a step is running. DisarmSteps relies on
  // this to take back only an observer that has not fired.
  static plat::RunLoopObserverRef armed = nullptr;
  return armed;
}
void RunNextStep(plat::RunLoopObserverRef, void*);
// Arms at most the next step. With an empty queue it adds no observer, which is how the chain of
// steps ends.
void ArmSteps() {
  if (!Steps().empty()) {
    ArmedStep() = plat::AddBeforeWaitingObserver(&RunNextStep, nullptr);
  }
}
/// Takes back a step observer that has not run, as a test that ends its
/// run early leaves one.
void DisarmSteps() {
  plat::RemoveBeforeWaitingObserver(ArmedStep());
  ArmedStep() = nullptr;
}
// The observer has fired, so its handle is dropped first. The step is moved out and popped before
// it runs, because it may itself change the queue. Arming comes last: what the step set going can
// then be handled before the loop waits again and the following step runs. A loop nested inside a
// step finds nothing armed and takes no further steps.
void RunNextStep(plat::RunLoopObserverRef, void*) {
  ArmedStep() = nullptr;
  if (Steps().empty()) {
    return;
  }
  std::function<void()> step = std::move(Steps().front());
  Steps().pop_front();
  step();
  ArmSteps();
}

/// Windows made without the compositing attribute, adopted by their
/// widgets (which leave them to the test).
std::vector<plat::WindowRef>& PlainWindows() {
  // The test owns these windows. TearDown disposes of them after StopViews, when the widgets that
  // adopted them have been stopped.
  static std::vector<plat::WindowRef> windows;
  return windows;
}
// Registered in SetUp as the class default "plain", so a script gets such a window with {theme:
// 'plain'}. The attributes are 0, which leaves compositing out. The handle is recorded before the
// widget is made, so TearDown finds the window whatever becomes of the widget.
UIWidget* MakePlainWindow(ElementBase* element, void*) {
  plat::WindowRef window = nullptr;
  if (plat::CreateNewWindow(plat::kDocumentWindowClass, 0, plat::Rect{100, 100, 300, 400}, &window) != 0) {
    return nullptr;
  }
  PlainWindows().push_back(window);
  return new MacOS_WindowWidget(element, window);
}

class Views : public WendlinTest::ViewsTest {
public:
  // The class default needs the root that StartViews provides, and the prototypes are complete
  // before StartEngine. An element type that is missing here cannot be added by the scripts of
  // this fixture.
  void SetUp() override {
    StartViews("views-prefs");
    root->setClassDefault(String("plain"), &MakePlainWindow);
    prototypes.push_back(new ButtonElement(&makeButtonWidget));
    prototypes.push_back(new CheckboxElement(&makeCheckboxWidget));
    prototypes.push_back(new RadioButtonElement(&makeRadioButtonWidget));
    prototypes.push_back(new ScrollbarElement(&makeScrollbarWidget));
    prototypes.push_back(new StaticTextElement(&makeStaticTextWidget));
    prototypes.push_back(new PanelElement(&makePanelWidget));
    prototypes.push_back(new GroupElement(&makeGroupWidget));
    prototypes.push_back(new EditTextElement(&makeEditTextWidget));
    prototypes.push_back(new ProgressbarElement(&makeProgressbarWidget));
    prototypes.push_back(new SliderElement(&makeSliderWidget));
    prototypes.push_back(new DropDownListElement(&makeDropDownListWidget));
    prototypes.push_back(new ListItemElement(&makeListItemWidget));
    prototypes.push_back(new ListBoxElement(&makeListBoxWidget));
    prototypes.push_back(new TreeViewElement(&makeTreeViewWidget));
    StartEngine();
    Steps().clear();
  }
  // The queue is emptied before the observer is taken back, so nothing can arm it again. The plain
  // windows go last, because their widgets still refer to them until the views have stopped.
  void TearDown() override {
    Steps().clear();
    DisarmSteps();
    StopViews();
    for (plat::WindowRef window : PlainWindows()) {
      plat::DisposeWindow(window);
    }
    PlainWindows().clear();
  }

  // The text is a script expression and is evaluated on each call. A variable name finds an
  // existing widget, while "new Window(...)" or "w.add(...)" makes a new one every time, so a
  // result that is needed twice should be kept.
  MacOS_WindowWidget* WindowWidgetOf(const std::string& text) { return WidgetOf<MacOS_WindowWidget>(text); }
  MacOS_HIViewWidget* ViewOf(const std::string& text) { return WidgetOf<MacOS_HIViewWidget>(text); }
  // Writes 2 for on and 0 for off. Tests that give the focus to a button turn it on first, since a
  // button refuses the focus without it.
  void FullKeyboardAccess(bool on) {
    const plat::app::PrefValue mode = plat::app::PrefValue::Integer(on ? 2 : 0);
    plat::app::SetPreference("com.tovik.Kelvra", "AppleKeyboardUIMode", &mode);
  }

  void Key(const std::string& window, uint32_t code, char16_t c, uint32_t modifiers = 0) {
    plat::WindowRef w = WindowWidgetOf(window)->getWindowRef();
    plat::SimulateKey(w, code, std::u16string(1, c), modifiers, true);
  }
  /// The steps run one per wait of the dialog's loop.
  void WhileShown(std::initializer_list<std::function<void()>> steps) {
    // Has to be called before the show it serves, because show() on a dialog returns only once the
    // run is over. The steps may capture the test's locals by reference, as those outlive the run.
    for (const auto& step : steps) {
      Steps().push_back(step);
    }
    ArmSteps();
  }
};

// The script variables are globals, so running this text again replaces the dialog with a fresh
// one that has no result and no handlers. Tests append further script to it to add what they need.
constexpr const char* kDialog =
    "var d = new Window('dialog', 'Options');"
    "var p = d.add('panel', undefined, 'Choices');"
    "var c = p.add('checkbox', undefined, 'Keep originals');"
    "var t = p.add('statictext', undefined, 'Pick what to keep');"
    "var g = d.add('group');"
    "var ok = g.add('button', undefined, 'OK', {name: 'ok'});"
    "var cancel = g.add('button', undefined, 'Cancel', {name: 'cancel'});";

TEST_F(Views, WindowTypesGiveTheirClassAndBoxes) {
  struct Case {
    const char* script;
    uint32_t windowClass;
    uint32_t boxes;
  } cases[] = {
      {"new Window('dialog', 'x', undefined, {closeButton: true})", plat::kMovableModalWindowClass, 0},
      {"new Window('window', 'x', undefined, {closeButton: false})", plat::kDocumentWindowClass,
       plat::kWindowCollapseBoxAttribute | plat::kWindowFullZoomAttribute},
      {"new Window('window')", plat::kDocumentWindowClass,
       plat::kWindowCloseBoxAttribute | plat::kWindowCollapseBoxAttribute | plat::kWindowFullZoomAttribute},
      {"new Window('palette', 'x', undefined, {closeButton: false})", plat::kFloatingWindowClass, 0},
      {"new Window('palette')", plat::kFloatingWindowClass, plat::kWindowCloseBoxAttribute},
      {"new Window('toolbox')", plat::kDocumentWindowClass, 0},
      {"new Window('dialog', 'x', undefined, {borderless: true})", plat::kSimpleWindowClass, 0},
  };
  // The table holds script text that has not run yet. "toolbox" is therefore registered in time as
  // long as this stands before the loop that evaluates it.
  ASSERT_EQ(root->registerType(String("toolbox"), nullptr), 0);
  const uint32_t boxes =
      plat::kWindowCloseBoxAttribute | plat::kWindowCollapseBoxAttribute | plat::kWindowFullZoomAttribute;
  for (const Case& c : cases) {
    MacOS_WindowWidget* widget = WindowWidgetOf(c.script);
    ASSERT_NE(widget, nullptr) << c.script;
    plat::WindowRef window = widget->getWindowRef();
    EXPECT_EQ(plat::GetWindowClass(window), c.windowClass) << c.script;
    // The mask keeps just the three box attributes, so that others a window class brings along do
    // not disturb the comparison. Compositing is checked on its own below.
    EXPECT_EQ(plat::GetWindowAttributes(window) & boxes, c.boxes) << c.script;
    EXPECT_NE(plat::GetWindowAttributes(window) & plat::kWindowCompositingAttribute, 0u) << c.script;
  }
  EXPECT_EQ(plat::GetWindowModality(WindowWidgetOf("new Window('dialog', 'x', undefined, {borderless: true})")
                                        ->getWindowRef()),
            plat::kWindowModalityAppModal);
}

TEST_F(Views, ADialogAnswersHowItEnded) {
  Run(kDialog);
  WhileShown({[&] { ClickOn("ok"); }});
  EXPECT_EQ(Run("d.show()"), "1");
  // The run's window went, and its views with it.
  ASSERT_NE(ViewOf("ok"), nullptr);
  // The widget stays with its element while its view is gone. Code that runs after a dialog's show
  // has to expect a null content view, and a second show has to make the views again.
  EXPECT_EQ(ViewOf("ok")->getContentView(), nullptr);

  Run(kDialog);
  WhileShown({[&] { ClickOn("cancel"); }});
  EXPECT_EQ(Run("d.show()"), "2");

  // Escape without a cancel button calls close(2).
  Run("var e = new Window('dialog'); e.add('button', undefined, 'Go', {name: 'ok'});");
  WhileShown({[&] { Key("e", 53, u'\x1b'); }});
  EXPECT_EQ(Run("e.show()"), "2");

  // Return clicks the default button.
  Run(kDialog);
  WhileShown({[&] { Key("d", 36, u'\r'); }});
  EXPECT_EQ(Run("d.show()"), "1");

  // A vetoed close leaves the dialog running with the result 0.
  Run(kDialog + std::string("var asked = 0; d.onClose = function () { return ++asked > 1; };"));
  // onClose answers "++asked > 1", so the first request, the OK click, is refused with asked at 1.
  // The second, close(7), makes asked 2 and passes, and its 7 is what show() returns.
  WhileShown({[&] { ClickOn("ok"); }, [&] { EXPECT_EQ(Run("asked"), "1"); Run("d.close(7)"); }});
  EXPECT_EQ(Run("d.show()"), "7");
  // The window manager's close: vetoed once, the result is 0.
  Run("var v = new Window('dialog'); var n = 0; v.onClose = function () { return ++n > 1; };");
  plat::WindowRef native = WindowWidgetOf("v")->getWindowRef();
  // The handle is captured by value because "native" is given another window below. The first
  // request makes n 1 and is vetoed, the second makes it 2 and passes, leaving the result 0. The
  // dialog "u" that never vetoes answers 2 to the same request.
  WhileShown({[=] { plat::SimulateCloseRequest(native); }, [=] { plat::SimulateCloseRequest(native); }});
  EXPECT_EQ(Run("v.show()"), "0");
  Run("var u = new Window('dialog');");
  native = WindowWidgetOf("u")->getWindowRef();
  WhileShown({[=] { plat::SimulateCloseRequest(native); }});
  EXPECT_EQ(Run("u.show()"), "2");
}

TEST_F(Views, ADialogClosedBeforeItRanReturnsAtOnceOnce) {
  Run("var d = new Window('dialog'); d.add('button', undefined, 'OK');");
  Run("d.close(5)");
  // No step is taken: the show returns without running.
  WhileShown({[&] { Run("d.close(4)"); }});
  // The close before the first run is answered with 2 and not with its own 5, and the waiting step
  // stays in the queue. It runs in the second show, whose close(4) gives the 4.
  EXPECT_EQ(Run("d.show()"), "2");
  EXPECT_EQ(Steps().size(), 1u);
  EXPECT_EQ(Run("d.show()"), "4");
  // Both shows, the one that returned at once and the one that ran, must leave the count of modal
  // levels balanced.
  EXPECT_EQ(wendlin->modalDepth(), 0);
}

TEST_F(Views, CloseOnKeyClosesAnyWindow) {
  Run("var w = new Window('palette', 'P', undefined, {closeOnKey: 'Escape'}); w.show();");
  ASSERT_EQ(Run("w.visible"), "true");
  Key("w", 53, u'\x1b');
  // The window's own pump hands the key on and ends its modal level.
  WindowWidgetOf("w")->processEvents();
  EXPECT_EQ(Run("w.visible"), "false");
  // The palette's level lasts only as long as its pump. A level left behind would still count as a
  // modal run for the windows shown afterwards.
  EXPECT_EQ(wendlin->modalDepth(), 0);
}

TEST_F(Views, ButtonsClickAndKeepTheirMarks) {
  Run(kDialog + std::string("var clicks = 0; ok.onClick = function () { clicks++; };"));
  // An onClick that takes the click stops the default button's close.
  WhileShown({[&] { ClickOn("ok"); }, [&] { Key("d", 53, u'\x1b'); }});
  // The 2 comes from Escape pressing "cancel" in the second step. Had the OK click closed the
  // dialog in spite of its handler, the result would be 1 and the second step would not have run.
  EXPECT_EQ(Run("d.show()"), "2");
  EXPECT_EQ(Run("clicks"), "1");

  Run("var b = new Window('dialog'); var s = b.add('button', undefined, 'OK');"
      "var l = b.add('button', undefined, 'A much longer title of a button');");
  uint32_t w = 0, h = 0;
  ViewOf("s")->getPreferredSize(w, h);
  // A short title gets the floor of 80, a longer one the control's own best width. The minimum
  // size is 28 whatever the title.
  EXPECT_EQ(w, 80u);
  plat::CtlRect best;
  ASSERT_EQ(plat::GetBestControlRect(ViewOf("l")->getContentView(), &best, nullptr), 0);
  // Guards the check after it: a title whose best width were 80 or less could not tell the best
  // width from the floor.
  ASSERT_GT(best.right - best.left, 80);
  ViewOf("l")->getPreferredSize(w, h);
  EXPECT_EQ(w, uint32_t(best.right - best.left));
  ViewOf("l")->getMinimumSize(w, h);
  EXPECT_EQ(w, 28u);

  // The script catches the error itself and hands back its number, so Run returns plain text to
  // compare. The style is a list of words separated by commas, and one word that is not known is
  // enough to refuse the button.
  EXPECT_EQ(Run("try { b.add('button', undefined, 'P', {style: 'plain, TovikProfessional'}); 'made' }"
                " catch (e) { e.number }"),
            "-33");
  EXPECT_EQ(Run("b.add('button', undefined, 'P', {style: 'plain, Professional'}).text"), "P");
  // The mnemonic's ampersand belongs to the script's text and must not reach the title that the
  // control draws.
  EXPECT_EQ(plat::CopyControlTitle(ViewOf("b.add('button', undefined, '&Save')")->getContentView()), "Save");
}

TEST_F(Views, ADefaultButtonTakesTheFocusWhenItCan) {
  FullKeyboardAccess(true);
  Run(kDialog);
  // The focus is looked at inside a step, since the dialog hands it to its default button as the
  // run begins and the views are gone after it.
  WhileShown({[&] {
    MacOS_HIViewWidget* ok = ViewOf("ok");
    EXPECT_EQ(plat::GetKeyboardFocus(ok->getWindowRef()), ok->getContentView());
    Run("d.close(1)");
  }});
  EXPECT_EQ(Run("d.show()"), "1");
}

TEST_F(Views, ACheckBoxFlipsBeforeItsHandlersHear) {
  Run(kDialog + std::string("var seen = []; c.onClick = function () { seen.push(c.value); };"));
  // The box starts unchecked. notify('onClick') flips it to true and the handler records that;
  // notify() without a name does the same and records false. The real click below adds the third
  // entry, true.
  EXPECT_EQ(Run("c.notify('onClick'); c.notify(); seen.join()"), "true,false");
  WhileShown({[&] { ClickOn("c"); }, [&] { Run("d.close(1)"); }});
  Run("d.show()");
  EXPECT_EQ(Run("seen.join()"), "true,false,true");
}

TEST_F(Views, TabMovesTheFocusAndOthersGoToTheContainer) {
  FullKeyboardAccess(true);
  Run("var d = new Window('dialog', 'x', undefined, {closeOnKey: 'Ctrl+Tab'});"
      "var a = d.add('button', undefined, 'A'); var b = d.add('button', undefined, 'B');"
      "var t = d.add('statictext', undefined, 'T');");
  // Anything other than the two buttons gives "?", so a focus that got lost shows up in the
  // collected text and does not pass for one of them.
  auto focus = [&] {
    plat::ControlRef f = plat::GetKeyboardFocus(WindowWidgetOf("d")->getWindowRef());
    return f == ViewOf("a")->getContentView() ? "a" : f == ViewOf("b")->getContentView() ? "b" : "?";
  };
  std::string seen;
  WhileShown({[&] { ViewOf("a")->setFocus(true); Key("d", 48, u'\t'); },
              [&] { seen += focus(); Key("d", 48, u'\t', plat::shiftKey); },
              [&] { seen += focus(); ViewOf("t")->setFocus(true); seen += focus(); },
              [&] { Key("d", 48, u'\t', plat::controlKey); },
              [&] { Run("d.close(6)"); }});
  const std::string result = Run("d.show()");
  // Tab moves from a to b, which adds "b". Shift+Tab moves back, which adds "a". The static text
  // then refuses the focus, a keeps it, and a second "a" follows.
  EXPECT_EQ(seen, "baa");
  EXPECT_FALSE(ViewOf("t")->hasFocus());
  // Ctrl+Tab reached the window, whose close key it is: the run ends with
  // the result it had, before the last step.
  EXPECT_EQ(result, "2");
  EXPECT_EQ(Steps().size(), 1u);
}

TEST_F(Views, WithoutFullKeyboardAccessOnlyTextsAndListsTakeTheFocus) {
  Run("var w = new Window('palette'); var b = w.add('button', undefined, 'B'); w.show();");
  EXPECT_FALSE(ViewOf("b")->isKeyboardFocusable());
  FullKeyboardAccess(true);
  // The same view gives another answer as soon as the preference changes. The setting is thus
  // asked for each time and must not be remembered in the widget.
  EXPECT_TRUE(ViewOf("b")->isKeyboardFocusable());
}

TEST_F(Views, NotifyKnowsClickChangeAndDraw) {
  // Has to exist before the script runs, as it collects only what is logged during its lifetime.
  WendlinTest::LogRecorder log;
  Run("var w = new Window('palette'); var g = w.add('group'); var b = w.add('button');");
  // An event name that notify does not know is logged and otherwise ignored: the script gets
  // undefined and no error.
  EXPECT_EQ(Run("b.notify('onFoo')"), "undefined");
  bool found = false;
  for (const std::string& line : log.lines) {
    // Looks for part of a line, so whatever the log puts around the message does not matter.
    found = found || line.find("no notify() event matching onFoo") != std::string::npos;
  }
  EXPECT_TRUE(found);
  // A group's container view has no best size: the framework's default.
  uint32_t w = 0, h = 0;
  ViewOf("g")->getPreferredSize(w, h);
  int32_t dw = 0, dh = 0;
  FrameworkInfo::get().getDefaultSizeFor(*ElementOf("g"), dw, dh);
  // A negative default counts as 0. Cast straight to an unsigned number, -1 would turn into
  // 4294967295.
  EXPECT_EQ(w, uint32_t(std::max(0, dw)));
  EXPECT_EQ(h, uint32_t(std::max(0, dh)));
}

TEST_F(Views, WindowsMoveResizeAndHandBackTheFocus) {
  Run("var a = new Window('window', 'A'); var b = new Window('window', 'B');"
      "var moves = 0; a.onMove = function () { moves++; };");
  Run("a.location = [200, 150];");
  // Moving a window that is not shown sets its location but sends no "onMove". The same assignment
  // after show() is the one that counts.
  EXPECT_EQ(Run("moves"), "0");
  EXPECT_EQ(Run("a.location[0] + ',' + a.location[1]"), "200,150");
  Run("a.show(); b.show();");
  EXPECT_EQ(plat::ActiveWindow(), WindowWidgetOf("b")->getWindowRef());
  Run("a.location = [220, 160];");
  EXPECT_EQ(Run("moves"), "1");
  Run("b.hide()");
  EXPECT_EQ(plat::ActiveWindow(), WindowWidgetOf("a")->getWindowRef());

  MacOS_WindowWidget* a = WindowWidgetOf("a");
  a->setMaximized(true);
  NbCore::Rect zoomed;
  a->getBounds(zoomed);
  // Maximizing a maximized window must change nothing. If the second call acted as a toggle, the
  // window would return to its earlier size and the two rectangles would differ.
  a->setMaximized(true);
  NbCore::Rect again;
  a->getBounds(again);
  EXPECT_TRUE(a->isMaximized());
  EXPECT_EQ(zoomed, again);
  a->setMaximized(false);
  EXPECT_FALSE(a->isMaximized());
  int32_t x = 0, y = 0;
  a->setFrameLocation(300, 200);
  a->getFrameLocation(x, y);
  EXPECT_EQ(x, 300);
  EXPECT_EQ(y, 200);
  NbCore::Rect inside;
  // These bounds count from the window itself, so they start at 0, 0 although its frame was just
  // moved to 300, 200.
  a->getWindowBounds(inside);
  EXPECT_EQ(inside.left, 0);
  EXPECT_EQ(inside.top, 0);
}

TEST_F(Views, SlidingValuesScaleToTheControl) {
  Run("var w = new Window('palette');");
  // A minimal widget around a bare scroll bar, so the scaling of the base class can be tested
  // without the events and steps of the real scroll bar. The control starts with an empty range,
  // and the numbers read from it below come from setRange.
  struct Bar : MacOS_HIViewSlidingValueWidget {
    Bar(ElementBase* e, plat::WindowRef window) : MacOS_HIViewSlidingValueWidget(e, kScrollBar) {
      attachView(plat::NewControl(window, plat::CtlRect{0, 0, 15, 100}, "", true, 0, 0, 0,
                                  plat::kControlScrollBarLiveProc, 0),
                 true);
    }
  };
  Bar bar(ElementOf("w.add('group')"), WindowWidgetOf("w")->getWindowRef());
  plat::ControlRef view = bar.getContentView();
  bar.setRange(0.5, 0, 1);
  EXPECT_EQ(plat::GetControlMinimum(view), 0);
  EXPECT_EQ(plat::GetControlMaximum(view), 100);
  // A control holds whole numbers only. The range 0 to 1 is scaled by 100, so 0.5 becomes 50
  // between 0 and 100.
  EXPECT_EQ(plat::GetControlValue(view), 50);
  double v = 0, lo = 0, hi = 0;
  bar.getRange(v, lo, hi);
  EXPECT_DOUBLE_EQ(v, 0.5);
  EXPECT_DOUBLE_EQ(hi, 1);
  bar.setRange(0.123, 0, 1);
  EXPECT_EQ(plat::GetControlValue(view), 12);
  bar.getRange(v, lo, hi);
  // 0.123 times 100 is 12.3, which the control stores as 12, and reading it back gives 12 / 100.
  // The scale is therefore also the precision of the value.
  EXPECT_DOUBLE_EQ(v, 0.12);
  struct Scale {
    // A range of 0.01 needs the scale 10000 to get 100 steps. A range of 1000 keeps 100, and so
    // does a range whose maximum lies below its minimum: the scale grows for small ranges and does
    // not fall below 100 here.
    double minimum, maximum, scale;
  } scales[] = {{0, 0.01, 10000}, {0, 1000, 100}, {5, 1, 100}};
  for (const Scale& s : scales) {
    bar.setRange(s.minimum, s.minimum, s.maximum);
    EXPECT_DOUBLE_EQ(bar.scale(), s.scale) << s.maximum;
  }
  // Without a beginValueTracking there is nothing to compare with and the answer is false. In the
  // second try the control goes from 0 to 3 between begin and end, which counts as a change.
  EXPECT_FALSE(bar.endValueTracking());
  bar.setRange(0, 0, 10);
  bar.beginValueTracking();
  plat::SetControlValue(view, 3);
  EXPECT_TRUE(bar.endValueTracking());
}

TEST_F(Views, PanelsDrawTheirBordersAndSeparators) {
  Run("var w = new Window('palette'); var p = w.add('panel'); var s = w.add('panel', undefined, '');"
      "var z = w.add('panel', undefined, '&Options'); w.show();");
  auto* line = dynamic_cast<MacOS_PanelWidget*>(ViewOf("s"));
  ASSERT_NE(line, nullptr);
  // The empty title is what makes this panel a separator. "p", added without a title argument, is
  // a box, so the two cases have to be kept apart when panels are created.
  EXPECT_EQ(line->insets().top, 2);
  EXPECT_FALSE(line->titled());
  line->setBounds(NbCore::Rect{10, 40, 110, 42});
  auto* box = dynamic_cast<MacOS_PanelWidget*>(ViewOf("p"));
  box->setBounds(NbCore::Rect{10, 60, 10, 90});
  NbCore::Rect b;
  box->getBounds(b);
  // The rectangle set has no width at all, its left and right both being 10. The panel keeps room
  // for its border and answers a width of 2.
  EXPECT_EQ(b.right - b.left, 2);
  // The script gets back the text as it gave it, ampersand included.
  EXPECT_EQ(Run("z.text"), "&Options");
  struct Style {
    const char* name;
    // "wavy" is no known style and falls back to 1 without an error.
    int32_t style;
  } styles[] = {{"sunken", 4}, {"raised", 5}, {"wavy", 1}};
  for (const Style& st : styles) {
    auto* styled = dynamic_cast<MacOS_PanelWidget*>(
        ViewOf(std::string("w.add('panel', undefined, 'S', {borderStyle: '") + st.name + "'})"));
    ASSERT_NE(styled, nullptr);
    EXPECT_EQ(styled->borderStyle(), st.style) << st.name;
  }
  EXPECT_TRUE(dynamic_cast<MacOS_PanelWidget*>(ViewOf("z"))->titled());

  MacOS_WindowWidget* window = WindowWidgetOf("w");
  window->paint();
  plat::WindowRef native = window->getWindowRef();
  // Etched: a line at half grey, then a white one under it.
  EXPECT_EQ(plat::GetWindowBackingPixel(native, 50, 40) & 0xFFFFFF, 0x808080u);
  EXPECT_EQ(plat::GetWindowBackingPixel(native, 50, 41) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(Views, AGroupWithoutABrushShowsItsParent) {
  Run("var w = new Window('window'); var g = w.add('group'); w.show();");
  MacOS_HIViewWidget* group = ViewOf("g");
  group->setBounds(NbCore::Rect{10, 10, 60, 40});
  MacOS_WindowWidget* window = WindowWidgetOf("w");
  window->paint();
  const uint32_t outside = plat::GetWindowBackingPixel(window->getWindowRef(), 5, 5);
  // The group covers 10 to 60 across and 10 to 40 down, so (30, 20) is in it and (5, 5) is not.
  // The comparison is with a painted pixel of the window, which keeps the theme's background
  // colour out of the test.
  EXPECT_EQ(plat::GetWindowBackingPixel(window->getWindowRef(), 30, 20), outside);
  Run("g.graphics.backgroundColor = g.graphics.newBrush(g.graphics.BrushType.SOLID_COLOR, [1, 0, 0]);");
  window->paint();
  EXPECT_EQ(plat::GetWindowBackingPixel(window->getWindowRef(), 30, 20) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(Views, APanelAroundAHostsViewLeavesTheViewToTheHost) {
  Run("var w = new Window('palette'); w.show();");
  ElementBase* window = ElementOf("w");
  plat::WindowRef native = WindowWidgetOf("w")->getWindowRef();
  plat::ControlRef host = plat::NewControl(native, plat::CtlRect{5, 5, 45, 105}, "Host", true, 0, 0, 1,
                                           plat::kControlUserPaneProc, 0);
  ASSERT_NE(host, nullptr);
  // The call is meant to throw, and then nothing is deleted. The delete is there for a call that
  // returns a widget after all.
  EXPECT_THROW(delete wrapPanelWidget(nullptr, nullptr), RuntimeError);
  EXPECT_THROW(delete makePanelWidget(window, host), RuntimeError) << "a new panel takes no host view";
  // Built by hand because the script's add goes through makePanelWidget, which refuses a host's
  // view. The element is put into the window and then given its widget, as add would do.
  auto* panel = new PanelElement(window, String("panel"), NbCore::Array());
  window->insertChild(panel, -1);
  auto* widget = dynamic_cast<MacOS_PanelWidget*>(wrapPanelWidget(panel, host));
  ASSERT_NE(widget, nullptr);
  panel->setWidget(widget);
  EXPECT_EQ(widget->getContentView(), host);
  EXPECT_EQ(widget->getFrameView(), host) << "no inner view of its own";
  EXPECT_FALSE(widget->ownsNativeControl());
  widget->setTitle(String("&Shown"));
  EXPECT_EQ(plat::CopyControlTitle(host), "Shown");
  // The title goes to the host's control, which draws it, so the panel does not count itself as
  // titled.
  EXPECT_FALSE(widget->titled());
  // The panel's widget is not used after this line, as it may go with its element. What must
  // remain is the host's control, which the test then disposes of itself.
  window->removeChild(panel);
  EXPECT_TRUE(plat::IsValidControlHandle(host)) << "the host's view outlives the panel";
  plat::DisposeControl(host);
}

TEST_F(Views, AStaticTextShowsItsFirstLineShortened) {
  Run("var w = new Window('palette');"
      "var t = w.add('statictext', undefined, 'A first line that is long\\nand a second', {truncate: 'end'});"
      "var m = w.add('statictext', undefined, 'one\\ntwo', {multiline: true});"
      "var n = w.add('statictext', undefined, 'ab&c');");
  auto* text = dynamic_cast<MacOS_StaticTextWidget*>(ViewOf("t"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->truncation(), MacOS_StaticTextWidget::kEnd);
  // 70 pixels are too few for the first line, which forces the shortening. With "end" the
  // beginning is kept, so the title still starts with "A f".
  text->setBounds(NbCore::Rect{0, 0, 70, 20});
  const std::string shown = plat::CopyControlTitle(text->getContentView());
  EXPECT_EQ(shown.find("second"), std::string::npos) << shown;
  EXPECT_NE(shown.find("..."), std::string::npos) << shown;
  EXPECT_EQ(shown.substr(0, 3), "A f");
  EXPECT_TRUE(dynamic_cast<MacOS_StaticTextWidget*>(ViewOf("m"))->isMultiline());
  EXPECT_EQ(plat::CopyControlTitle(ViewOf("n")->getContentView()), "abc");
  Run("n.justify = 'right';");
  // The control stores the justification as a number, -1 for right, while the widget answers with
  // the script's word. Both are checked because they are separate conversions.
  EXPECT_EQ(plat::GetControlFontStyle(ViewOf("n")->getContentView()).just, -1);
  EXPECT_EQ(ViewOf("n")->getJustification().encode(), "right");
  EXPECT_FALSE(ViewOf("t")->isKeyboardFocusable());
  ViewOf("t")->setFocus(true);
  EXPECT_FALSE(ViewOf("t")->hasFocus());
}

TEST_F(Views, AScrollingStaticTextIsAReadOnlyTextViewInACompositingWindow) {
  // The doubled backslash leaves "\n" in the script's source, so it is the script that makes the
  // line break. A real line break inside the quoted literal would be a syntax error.
  Run("var w = new Window('palette'); var s = w.add('statictext', undefined, 'one\\ntwo', {scrolling: true});"
      "var m = w.add('statictext', undefined, 'one\\ntwo', {multiline: true});"
      "var p = new Window('palette', 'x', undefined, {theme: 'plain'});"
      "var q = p.add('statictext', undefined, 'one\\ntwo', {scrolling: true});");
  auto* text = dynamic_cast<MacOS_StaticTextWidget*>(ViewOf("s"));
  ASSERT_NE(text, nullptr);
  ASSERT_TRUE(text->isScrolling());
  EXPECT_TRUE(text->isMultiline());
  EXPECT_EQ(plat::GetSuperControl(text->getContentView()), text->scrollView()) << "the text view scrolls";
  std::u16string shown;
  ASSERT_EQ(plat::TXNGetData(text->textObject(), 0, plat::kTXNEndOffset, shown), 0);
  EXPECT_EQ(shown, u"one\ntwo");
  Run("s.text = 'three';");
  ASSERT_EQ(plat::TXNGetData(text->textObject(), 0, plat::kTXNEndOffset, shown), 0);
  EXPECT_EQ(shown, u"three");
  // The user cannot change it.
  plat::TXNSetSelection(text->textObject(), 0, plat::kTXNEndOffset);
  // Acts on the text object directly and so goes round the widget. That the text survives shows
  // the object itself is read-only, while the script's assignment above could still replace it.
  plat::TXNClear(text->textObject());
  ASSERT_EQ(plat::TXNGetData(text->textObject(), 0, plat::kTXNEndOffset, shown), 0);
  EXPECT_EQ(shown, u"three");
  // The scroll view takes the place; the text view leaves room for the bar.
  text->setBounds(NbCore::Rect{10, 20, 110, 80});
  // The two rectangle types order their sides differently: left, top, right, bottom for the
  // widget, and top, left, bottom, right for the view. {10, 20, 110, 80} therefore reads {20, 10,
  // 80, 110} here.
  EXPECT_EQ(plat::HIViewGetFrame(text->scrollView()), (plat::CtlRect{20, 10, 80, 110}));
  int32_t bar = 0;
  plat::GetThemeMetric(plat::kThemeMetricScrollBarWidth, true, &bar);
  ASSERT_GT(bar, 0);
  // The text view's frame counts from the scroll view's corner. It keeps the height of 60 and
  // gives up the bar's width: a bar of 15 leaves 85 of the 100.
  EXPECT_EQ(plat::HIViewGetFrame(text->getContentView()), (plat::CtlRect{0, 0, 60, 100 - bar}));
  NbCore::Rect back;
  text->getBounds(back);
  EXPECT_EQ(back, (NbCore::Rect{10, 20, 110, 80}));
  Run("m.text = s.text;");
  uint32_t scrolling[2] = {0, 0};
  uint32_t plain[2] = {0, 0};
  text->getPreferredSize(scrolling[0], scrolling[1]);
  ViewOf("m")->getPreferredSize(plain[0], plain[1]);
  // "m" was given the same text, so the width of the bar is all that sets the two preferred sizes
  // apart.
  EXPECT_EQ(scrolling[0], plain[0] + uint32_t(bar));
  // Without compositing it is a multi-line static text.
  auto* other = dynamic_cast<MacOS_StaticTextWidget*>(ViewOf("q"));
  ASSERT_NE(other, nullptr);
  EXPECT_FALSE(other->isScrolling());
  EXPECT_TRUE(other->isMultiline());
}

TEST_F(Views, AStaticTextDrawsInTheScriptsTextColour) {
  Run("var w = new Window('window', 'x', [100, 100, 400, 300]);"
      "var t = w.add('statictext', [10, 10, 200, 40], 'WWWWWWWW'); w.show();");
  MacOS_WindowWidget* window = WindowWidgetOf("w");
  plat::WindowRef native = window->getWindowRef();
  // Paints first and then counts over exactly the text's bounds. The limits are loose because the
  // edges of letters are blended with the background; a clearly red pixel is enough.
  auto redPixels = [&] {
    window->paint();
    int red = 0;
    for (int y = 10; y < 40; ++y) {
      for (int x = 10; x < 200; ++x) {
        const uint32_t p = plat::GetWindowBackingPixel(native, x, y);
        red += ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80;
      }
    }
    return red;
  };
  EXPECT_EQ(redPixels(), 0) << "the theme's text colour";
  Run("t.graphics.foregroundColor = t.graphics.newPen(t.graphics.PenType.SOLID_COLOR, [1, 0, 0], 1);");
  EXPECT_GT(redPixels(), 0);
}

TEST_F(Views, ATitleViewShowsTheTitleWithoutItsMnemonic) {
  Run("var w = new Window('palette'); var g = w.add('group');");
  MacOS_HIViewWidget* group = ViewOf("g");
  // Owned by the test and destroyed when its body ends, before TearDown stops the views, so the
  // group it is attached to still exists at that moment.
  auto layout = std::make_unique<OS_TitleLayoutManager>(1);
  layout->attach(group, 0);
  // No view is made for a title that is not there; it comes with the first setTitle.
  EXPECT_EQ(layout->titleView(), nullptr);
  layout->setTitle(String("&Name"));
  ASSERT_NE(layout->titleView(), nullptr);
  EXPECT_EQ(plat::CopyControlTitle(layout->titleView()), "Name");
  // Gone with its window first: never disposed twice.
  plat::DisposeControl(layout->titleView());
  EXPECT_EQ(layout->titleView(), nullptr);
}

TEST_F(Views, FramesCountFromTheParentWithAndWithoutCompositing) {
  for (const char* theme : {"", "plain"}) {
    Run(std::string("var w = new Window('palette', 'x', undefined, {theme: '") + theme + "'});"
        "var p = w.add('panel'); var b = p.add('button', undefined, 'In'); var g = w.add('group');");
    auto* panel = dynamic_cast<MacOS_PanelWidget*>(ViewOf("p"));
    MacOS_HIViewWidget* button = ViewOf("b");
    ASSERT_NE(panel, nullptr) << theme;
    // An empty theme name means the usual window, which composites. "plain" leads to
    // MakePlainWindow, which does not.
    EXPECT_EQ(panel->isCompositing(), *theme == 0) << theme;
    Run("p.bounds = [20, 20, 220, 120]; b.bounds = [10, 10, 90, 30];");
    // The inner view lies 2 in from the untitled panel's edges.
    EXPECT_EQ(plat::GetControlBounds(button->getContentView()), (plat::CtlRect{32, 32, 52, 112})) << theme;
    NbCore::Rect back;
    button->getBounds(back);
    EXPECT_EQ(back, (NbCore::Rect{10, 10, 90, 30})) << theme;
    // Moving the panel takes its children along in a compositing window.
    if (panel->isCompositing()) {
      Run("p.location = [40, 20];");
      // The panel moved right by 20, so the button goes from 32 to 52 without having been placed
      // again itself.
      EXPECT_EQ(plat::GetControlBounds(button->getContentView()).left, 52);
    }
    // A group without a brush of its own: transparent in a compositing
    // window, painted in the other.
    MacOS_HIViewWidget* group = ViewOf("g");
    plat::EventPtr draw;
    plat::CreateEvent(plat::kEventClassControl, plat::kEventControlDraw, 0, draw);
    CarbonUIEvent event(true, nullptr, draw.get(), group->getContentView());
    // The draw event is made by hand to see the handler's answer. eventNotHandledErr leaves the
    // drawing to the platform, so the parent shows through; 0 says that the group painted its own
    // background.
    EXPECT_EQ(group->handleDraw(event), panel->isCompositing() ? plat::eventNotHandledErr : 0) << theme;
  }
}

TEST_F(Views, AModalRunEndsItsModalityWhenAnErrorPasses) {
  plat::WindowRef window = nullptr;
  ASSERT_EQ(plat::CreateNewWindow(plat::kMovableModalWindowClass, 0, plat::Rect{0, 0, 50, 50}, &window), 0);
  auto throwing = [](void*) { throw std::runtime_error("step"); };
  // The step throws from inside the loop, and the exception has to pass through the loop to the
  // caller with the modality taken back on the way.
  EXPECT_THROW(plat::RunAppModalLoopForWindow(window, throwing, nullptr), std::runtime_error);
  EXPECT_EQ(plat::GetWindowModality(window), plat::kWindowModalityNone);
  // With the run over, there is no loop left for this window to quit, and the call says so instead
  // of ending some other run.
  EXPECT_EQ(plat::QuitAppModalLoopForWindow(window), plat::paramErr);
  plat::DisposeWindow(window);
}

TEST_F(Views, AControlRemovedByItsOwnHandlerIsLeftAlone) {
  // The handler removes its own button and drops the script's last reference, so the element may
  // be released while its click is still being handled. The code that sent "onClick" must not
  // touch the element afterwards without holding on to it.
  Run("var w = new Window('window'); var b = w.add('button', undefined, 'Gone');"
      "var clicked = 0; b.onClick = function () { clicked++; w.remove(b); b = null; }; w.show();");
  ClickOn("b");
  Pump();
  // The script's && yields its last operand when the first holds, so "0" says two things at once:
  // b was cleared and the window has no children.
  EXPECT_EQ(Run("b === null && w.children.length"), "0");
}

TEST_F(Views, ButtonsKeepTheDefaultMarkAndTipsAndWindowsTheirOpacity) {
  Run(kDialog);
  WhileShown({[&] {
    MacOS_WindowWidget* window = WindowWidgetOf("d");
    auto* ok = dynamic_cast<MacOS_ButtonWidget*>(ViewOf("ok"));
    ASSERT_NE(ok, nullptr);
    uint8_t flag = 0;
    // Reads the mark from the control itself. The window's getDefaultButton and the button's
    // hasDefaultMark are separate records of it, and the test makes sure that all three change
    // together.
    ASSERT_EQ(plat::GetControlData(ok->getContentView(), 0, plat::kControlPushButtonDefaultTag, 1, &flag), 0);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(window->getDefaultButton(), ok);
    window->setDefaultButton(nullptr);
    plat::GetControlData(ok->getContentView(), 0, plat::kControlPushButtonDefaultTag, 1, &flag);
    EXPECT_EQ(flag, 0);
    EXPECT_FALSE(ok->hasDefaultMark());
    EXPECT_EQ(window->getDefaultButton(), nullptr);
    Run("ok.helpTip = 'Keeps the choices';");
    EXPECT_EQ(Run("ok.helpTip"), "Keeps the choices");
    window->setOpacity(0.5);
    EXPECT_NEAR(window->getOpacity(), 0.5, 1e-6);
    Run("d.close(3)");
  }});
  EXPECT_EQ(Run("d.show()"), "3");
}

// A button marked through its own button interface becomes the window's
// cancel or default button: Escape and Return press it, and giving the mark
// up leaves the window without one.
TEST_F(Views, AButtonsOwnMarksMakeItTheWindowsCancelAndDefaultButton) {
  Run("var m = new Window('dialog'); var a = m.add('button', undefined, 'Stop');"
      "var b = m.add('button', undefined, 'Go'); var pressed = [];"
      "a.onClick = function () { pressed.push('a'); m.close(5); };"
      "b.onClick = function () { pressed.push('b'); m.close(6); };");
  // getInterface answers an untyped pointer to the interface asked for, so the cast is right only
  // for the same kButtonInterface. The buttons have no "ok" or "cancel" name; the marks come from
  // these calls alone.
  auto marks = [&](const char* name) {
    return static_cast<UIWidgetButtonInterface*>(ViewOf(name)->getInterface(kButtonInterface));
  };
  WhileShown({[&] {
    ASSERT_NE(marks("a"), nullptr);
    marks("a")->setCancelMark(true);
    EXPECT_EQ(WindowWidgetOf("m")->getCancelButton(), ViewOf("a"));
    Key("m", 53, u'\x1b');
    Run("if (m.visible) m.close(0);"); // not pressed: end the run all the same
  }});
  // The 5 can come only from a's handler, as the fallback close would have given 0. The same holds
  // for the 6 of the next run.
  EXPECT_EQ(Run("m.show()"), "5");
  WhileShown({[&] {
    marks("b")->setDefaultMark(true);
    EXPECT_EQ(WindowWidgetOf("m")->getDefaultButton(), ViewOf("b"));
    Key("m", 36, u'\r');
    Run("if (m.visible) m.close(0);");
  }});
  EXPECT_EQ(Run("m.show()"), "6");
  // The marks were set during the two earlier runs and are still there in this one, so they
  // outlive the views of a single run. Taking them away empties both of the window's places.
  WhileShown({[&] {
    marks("a")->setCancelMark(false);
    marks("b")->setDefaultMark(false);
    EXPECT_EQ(WindowWidgetOf("m")->getCancelButton(), nullptr);
    EXPECT_EQ(WindowWidgetOf("m")->getDefaultButton(), nullptr);
    Run("m.close(9)");
  }});
  EXPECT_EQ(Run("m.show()"), "9");
  EXPECT_EQ(Run("pressed.join()"), "a,b");
}

TEST_F(Views, KeysAWindowDoesNotTakeGoOn) {
  // Escape in a palette and Return in a dialog without a default button do
  // nothing of their own.
  Run("var w = new Window('palette'); w.add('button', undefined, 'B'); w.show();");
  Key("w", 53, u'\x1b');
  Pump();
  EXPECT_EQ(Run("w.visible"), "true");
  Run("var d = new Window('dialog'); d.add('checkbox', undefined, 'C');");
  // The second step runs at all because Return did not end the dialog, and its 8 becomes the
  // result.
  WhileShown({[&] { Key("d", 36, u'\r'); }, [&] { Run("d.close(8)"); }});
  EXPECT_EQ(Run("d.show()"), "8");
}

TEST_F(Views, ShownWindowsReportMovesResizesAndZooms) {
  Run("var w = new Window('window'); var log = [];"
      "w.onMove = function () { log.push('move'); }; w.onResize = function () { log.push('size'); };");
  Run("w.size = [300, 200];");
  // The size was set on a hidden window, which is not reported. After show() the next size gives
  // "size", and notify sends "move" although nothing moved.
  EXPECT_EQ(Run("log.join()"), "");
  Run("w.show(); w.size = [320, 210]; w.notify('onMove');");
  EXPECT_EQ(Run("log.join()"), "size,move");
  EXPECT_EQ(Run("w.size[0] + 'x' + w.size[1]"), "320x210");
  Run("var q = new Window('palette'); q.show();");
  MacOS_WindowWidget* palette = WindowWidgetOf("q");
  palette->setMinimized(true);
  // A palette has no collapse box, so the request to minimize it changes nothing and is not an
  // error.
  EXPECT_FALSE(palette->isMinimized());
}

TEST_F(Views, PointerMovesTellViewsTheyAreEntered) {
  Run("var w = new Window('window'); var b = w.add('button', undefined, 'Here'); w.show();");
  MacOS_HIViewWidget* button = ViewOf("b");
  button->setBounds(NbCore::Rect{10, 10, 90, 30});
  plat::WindowRef window = button->getWindowRef();
  plat::Rect content{};
  plat::GetWindowBounds(window, plat::kWindowContentRgn, &content);
  // A point is given as vertical, then horizontal. (20, 50) lies inside the button's 10 to 30 by
  // 10 to 90, while (100, 150) below is outside it and has to clear the flag again.
  plat::SimulateMouse(window, plat::kSimMouseMove,
                      plat::Point{static_cast<int16_t>(content.top + 20), static_cast<int16_t>(content.left + 50)}, 0,
                      0);
  Pump();
  EXPECT_TRUE(button->mouseFlags() & MacOS_HIViewWidget::kMouseInside);
  plat::SimulateMouse(window, plat::kSimMouseMove,
                      plat::Point{static_cast<int16_t>(content.top + 100), static_cast<int16_t>(content.left + 150)},
                      0, 0);
  Pump();
  EXPECT_FALSE(button->mouseFlags() & MacOS_HIViewWidget::kMouseInside);
}

TEST_F(Views, FocusChangesActivateAndDeactivateAndTheWheelReachesTheViewUnderThePointer) {
  FullKeyboardAccess(true);
  Run("var w = new Window('window'); var a = w.add('button', undefined, 'A');"
      "var b = w.add('button', undefined, 'B'); var log = [];"
      "a.onActivate = function () { log.push('+a'); }; a.onDeactivate = function () { log.push('-a'); };"
      "b.onActivate = function () { log.push('+b'); };"
      "b.addEventListener('scrollwheel', function (e) { log.push('wheel ' + e.detail); });"
      "w.show();");
  ViewOf("a")->setFocus(true);
  ViewOf("b")->setFocus(true);
  // The view that loses the focus hears of it before the one that gains it does.
  EXPECT_EQ(Run("log.join()"), "+a,-a,+b");
  EXPECT_TRUE(ViewOf("b")->hasFocus());
  EXPECT_EQ(Run("a.active + ',' + b.active"), "false,true");

  MacOS_HIViewWidget* button = ViewOf("b");
  const plat::CtlRect r = plat::GetControlBounds(button->getContentView());
  plat::WindowRef window = button->getWindowRef();
  plat::Rect content{};
  plat::GetWindowBounds(window, plat::kWindowContentRgn, &content);
  plat::SimulateWheel(window,
                      plat::Point{static_cast<int16_t>(content.top + (r.top + r.bottom) / 2),
                                  static_cast<int16_t>(content.left + (r.left + r.right) / 2)},
                      3, 1, 0);
  Pump();
  // The first three entries are those of the focus change, so the wheel's is at index 3. The
  // listener sees the delta of 3 with its sign turned round.
  EXPECT_EQ(Run("log[3]"), "wheel -3");
}

TEST_F(Views, ADialogRunsOnTheFrameworksLoopWhenTheProgramHasOne) {
  // Its existence is what makes the dialog choose the framework's loop. The steps must still run
  // one per wait there, and the empty queue at the end shows that both did.
  Tarvo::CProcess process;
  Run(kDialog);
  WhileShown({[&] { Key("d", 48, u'\t'); }, [&] { ClickOn("cancel"); }});
  EXPECT_EQ(Run("d.show()"), "2");
  EXPECT_TRUE(Steps().empty());
}

TEST_F(Views, ThePlatformObjectFindsTheseWidgetsOnceInstalled) {
  installViewWidgets();
  // Some element types are looked up by their "create" entry and others by "wrap", which adopts a
  // native object of the host. A panel has a function of its own for that, while window and group
  // use the same function that scripts use.
  EXPECT_EQ(widgetKindOf("Button").create, &makeButtonWidget);
  EXPECT_EQ(widgetKindOf("Window").wrap, &makeWindowWidget);
  EXPECT_EQ(widgetKindOf("Group").wrap, &makeGroupWidget);
  EXPECT_EQ(widgetKindOf("Panel").wrap, &wrapPanelWidget);
  // The registry is shared by the whole process. Putting it back keeps the tests that follow from
  // finding these widgets in it.
  installWidgetKinds(nullptr);
  EXPECT_NE(widgetKindOf("Button").create, &makeButtonWidget);
}

} // namespace

TEST_F(Views, ADialogShownAgainShowsItsControlsWithTheirValues) {
  Run(kDialog + std::string("c.value = true;"));
  WhileShown({[&] { ClickOn("ok"); }});
  EXPECT_EQ(Run("d.show()"), "1");
  // At this point the first run is over and the controls have no views. Both values reach only the
  // elements, and the second show has to build its new views from them.
  Run("t.text = 'Changed'; c.value = false;");
  // Expectations inside a step prove nothing if the step never runs, so this flag is checked after
  // the show.
  bool checked = false;
  WhileShown({[&] {
                checked = true;
                for (const char* name : {"ok", "cancel", "c", "t", "p", "g"}) {
                  MacOS_HIViewWidget* view = ViewOf(name);
                  ASSERT_NE(view, nullptr) << name;
                  ASSERT_NE(view->getContentView(), nullptr) << name;
                  // The new views must belong to the window of this run. The containers "p" and
                  // "g" are in the list too, since a control could not be visible in a container
                  // that was not rebuilt.
                  EXPECT_EQ(plat::GetControlOwner(view->getContentView()), WindowWidgetOf("d")->getWindowRef())
                      << name;
                  EXPECT_TRUE(plat::IsControlVisible(view->getContentView())) << name;
                }
                EXPECT_EQ(plat::CopyControlTitle(ViewOf("t")->getContentView()), "Changed");
                EXPECT_FALSE(ViewOf("c")->getValue());
              },
              [&] { ClickOn("cancel"); }});
  EXPECT_EQ(Run("d.show()"), "2");
  EXPECT_TRUE(checked);
  EXPECT_EQ(Run("c.value + ' ' + t.text"), "false Changed");
}

TEST_F(Views, AWindowPumpingItsEventsStaysEnabledWhileTheOthersWait) {
  Run("var w = new Window('palette'); var b = w.add('button', undefined, 'Stop');"
      "var o = new Window('window'); var off = new Window('window'); off.enabled = false;"
      "var seen = ''; b.onClick = function () { seen = w.enabled + ' ' + o.enabled; };"
      "w.show(); o.show(); off.show();");
  ClickOn("b");
  // The click is delivered while the window pumps its own events, so the handler reads the enabled
  // states in the middle of the modal level: its own window works and the other one waits.
  WindowWidgetOf("w")->processEvents();
  EXPECT_EQ(Run("seen"), "true false");
  // Ending the level restores what was there before and does not simply enable everything: "off"
  // was disabled by the script and stays so.
  EXPECT_EQ(Run("w.enabled + ' ' + o.enabled + ' ' + off.enabled"), "true true false");
  EXPECT_EQ(wendlin->modalDepth(), 0);
}

TEST_F(Views, WithoutCompositingAViewDrawsOnlyWithinItsPanel) {
  for (const char* theme : {"plain", ""}) {
    Run(std::string("var w = new Window('window', 'x', [100, 100, 400, 400], {theme: '") + theme + "'});"
        "var p = w.add('panel'); var g = p.add('group');"
        "g.onDraw = function () { var gr = this.graphics;"
        "  gr.rectPath(0, 0, 300, 300); gr.fillPath(gr.newBrush(gr.BrushType.SOLID_COLOR, [1, 0, 0])); };"
        "w.show();");
    MacOS_WindowWidget* window = WindowWidgetOf("w");
    ASSERT_NE(window, nullptr) << theme;
    // The panel covers 10 to 60. The group starts 5 inside the inner view, which is 2 in from the
    // border, at 10 + 2 + 5 = 17, and reaches to 217. Its handler fills 300 by 300, so only
    // clipping can keep the red within the panel.
    Run("p.bounds = [10, 10, 60, 60]; g.bounds = [5, 5, 205, 205];");
    window->paint();
    plat::WindowRef native = window->getWindowRef();
    // Inside both the panel and the group, so red is expected with and without compositing.
    EXPECT_EQ(plat::GetWindowBackingPixel(native, 30, 30) & 0xFFFFFF, 0xFF0000u) << theme;
    if (*theme) {
      // The group reaches far past the panel, but draws only inside it.
      EXPECT_NE(plat::GetWindowBackingPixel(native, 100, 100) & 0xFFFFFF, 0xFF0000u);
      EXPECT_NE(plat::GetWindowBackingPixel(native, 30, 65) & 0xFFFFFF, 0xFF0000u);
    }
    Run("w.close();");
  }
}

TEST_F(Views, AnOnDrawHandlerPaintsTheViewInsteadOfItsLook) {
  // The handler catches its own errors and keeps them in "err", where the test can read them.
  // Without that, a failing draw would only show as missing pixels.
  Run("var w = new Window('window'); var g = w.add('group');"
      "var passes = 0; var err = ''; g.onDraw = function (state) { passes++; try {"
      "  var gr = this.graphics; var red = gr.newBrush(gr.BrushType.SOLID_COLOR, [1, 0, 0]);"
      "  gr.rectPath(0, 0, 10, 10); gr.fillPath(red); } catch (e) { err = e.toString() + e.number; } };"
      "w.show();");
  MacOS_HIViewWidget* group = ViewOf("g");
  group->setBounds(NbCore::Rect{20, 20, 60, 50});
  MacOS_WindowWidget* window = WindowWidgetOf("w");
  // Showing the window may have drawn already. Starting again from 0 makes the single paint below
  // count exactly one pass.
  Run("passes = 0;");
  window->paint();
  plat::WindowRef native = window->getWindowRef();
  EXPECT_EQ(Run("passes"), "1");
  EXPECT_EQ(Run("err"), "");
  // The path counts from the view's corner and stops at its size.
  EXPECT_EQ(plat::GetWindowBackingPixel(native, 25, 25) & 0xFFFFFF, 0xFF0000u);
  EXPECT_NE(plat::GetWindowBackingPixel(native, 35, 35) & 0xFFFFFF, 0xFF0000u);
  EXPECT_NE(plat::GetWindowBackingPixel(native, 15, 15) & 0xFFFFFF, 0xFF0000u);
  // Drawing outside a draw event is refused, and a failing handler leaves
  // the view's own look to draw.
  EXPECT_EQ(Run("g.graphics.fillPath(g.graphics.newBrush(0, [0, 0, 1]))"), "ERROR 32");
  // Painting again replaces what the earlier handler left, so the red must be gone. The error ends
  // with the handler and does not stop the window's paint.
  Run("g.onDraw = function () { throw new Error('broken'); };");
  window->paint();
  EXPECT_NE(plat::GetWindowBackingPixel(native, 25, 25) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(Views, AClickOnAControlReachesTheMouseListenersThenTheHit) {
  Run("var w = new Window('window'); var b = w.add('button', undefined, 'Press'); var seen = [];"
      "function note(e) { seen.push(e.type); }"
      "b.addEventListener('mousedown', note); b.addEventListener('mouseup', note);"
      "b.addEventListener('click', note); b.onClick = function () { seen.push('onClick'); }; w.show();");
  ClickOn("b");
  Pump();
  // The whole order is part of the contract: the listeners hear press and release, then the click
  // made of them, and "onClick" comes last.
  EXPECT_EQ(Run("seen.join(' ')"), "mousedown mouseup click onClick");
  // A listener that takes the release ends the hit: no click, no onClick.
  Run("seen = []; b.addEventListener('mouseup', function (e) { e.preventDefault(); });");
  ClickOn("b");
  Pump();
  // The listener that only records was added first and still notes the "mouseup" before the later
  // one takes it.
  EXPECT_EQ(Run("seen.join(' ')"), "mousedown mouseup");
}

TEST_F(Views, ARadioClickClearsOnlyItsRun) {
  Run("var w = new Window('window'); var a = w.add('radiobutton', undefined, 'A');"
      "var b = w.add('radiobutton', undefined, 'B'); var x = w.add('checkbox', undefined, 'X');"
      "var c = w.add('radiobutton', undefined, 'C'); var clicks = 0; b.onClick = function () { clicks++; };"
      "a.value = true; c.value = true; w.show();");
  ClickOn("b");
  Pump();
  // a and b form one run and the checkbox ends it, so c belongs to another and keeps its value.
  // "clicks" counts b's handler only, which makes it show that clearing a button sends nothing.
  EXPECT_EQ(Run("[a.value, b.value, c.value, clicks].join(' ')"), "false true true 1");
  EXPECT_FALSE(ViewOf("a")->getValue());
  // A script's click selects, clears the run and sends one hit.
  Run("a.notify('onClick');");
  // b was cleared here and its count stays at 1; it goes to 2 when b itself is clicked by the
  // script below.
  EXPECT_EQ(Run("[a.value, b.value, c.value, clicks].join(' ')"), "true false true 1");
  Run("b.notify('onClick');");
  EXPECT_EQ(Run("[a.value, b.value, clicks].join(' ')"), "false true 2");
  NbCore::Rect insets;
  ViewOf("a")->getBorderInsets(insets);
  EXPECT_GE(insets.left, 0);
}

TEST_F(Views, AHeldScrollBarArrowStepsEveryTwoTicksAndTheReleaseChangesOnce) {
  Run("var w = new Window('window', 'S', [100, 100, 400, 200]); var s = w.add('scrollbar', undefined, 0, 0, 100);"
      "var changing = 0, changed = 0; s.onChanging = function () { changing++; };"
      "s.onChange = function () { changed++; }; w.show();");
  MacOS_HIViewWidget* bar = ViewOf("s");
  ASSERT_NE(bar, nullptr);
  bar->setBounds(NbCore::Rect{10, 10, 210, 26});
  plat::ControlRef view = bar->getContentView();
  // A point on each part of the bar (port coordinates).
  // The last such point along the bar.
  auto pointOf = [&](int16_t wanted) {
    // Goes from right to left across the bar's 10 to 210 at 18, half way between its top and
    // bottom. When no point answers with the wanted part, the negative point makes the caller's
    // assertion fail before anything is pressed.
    for (int16_t x = 209; x >= 10; --x) {
      if (plat::TestControl(view, plat::Point{18, x}) == wanted) {
        return plat::Point{18, x};
      }
    }
    return plat::Point{-1, -1};
  };
  const plat::Point down = pointOf(plat::kControlDownButtonPart);
  ASSERT_GE(down.h, 0);
  // The repeat of a held arrow goes by the clock. With the clock moved by hand, the number of
  // steps does not depend on how fast the machine runs the test.
  plat::SetManualClock(1000);
  // The clock and the track step are global to the process. The destructor puts them back even
  // when an assertion returns from the test early.
  struct Reset {
    ~Reset() {
      plat::SetControlTrackStepForTesting(nullptr);
      plat::ClearManualClock();
    }
  } reset;
  // Held for six more ticks: steps at the first, third, fifth and seventh.
  auto hold = [&](plat::Point at, int ticks) {
    // The callback is copied and its captures are constant, so the count lives behind a shared
    // pointer. It answers true as many times as there are ticks and then false, which is the
    // release: 0 ticks release at the first call.
    auto left = std::make_shared<int>(ticks);
    plat::SetControlTrackStepForTesting([=](plat::Point& where) {
      where = at;
      plat::AdvanceManualClock(1.0 / 60.0);
      return (*left)-- > 0;
    });
    plat::WindowRef window = bar->getWindowRef();
    plat::Rect content{};
    plat::GetWindowBounds(window, plat::kWindowContentRgn, &content);
    const plat::Point global{static_cast<int16_t>(content.top + at.v), static_cast<int16_t>(content.left + at.h)};
    // No release is sent as an event, because the track step above already tells the control when
    // the button is let go.
    plat::SimulateMouse(window, plat::kSimMouseDown, global, 1, 0);
    Pump();
  };
  hold(down, 6);
  // Four steps of 1 give the value 4 and one "onChanging" each. "onChange" waits for the release
  // and comes once.
  EXPECT_EQ(Run("[s.value, changing, changed].join(' ')"), "4 4 1");
  // The page area steps by the large step (20).
  Run("changing = 0; changed = 0;");
  const plat::Point page = pointOf(plat::kControlPageDownPart);
  ASSERT_GE(page.h, 0);
  hold(page, 0);
  // The value was 4 and a single page step adds 20. With 0 ticks there is no repeat, so both
  // events come once.
  EXPECT_EQ(Run("[s.value, changing, changed].join(' ')"), "24 1 1");
  // The wheel adds its delta.
  Run("changed = 0;");
  auto* scroll = dynamic_cast<MacOS_ScrollbarWidget*>(bar);
  ASSERT_NE(scroll, nullptr);
  CarbonUIEvent none(false, nullptr, nullptr, view);
  // The event carries no platform event, so the delta comes from the argument alone: 24 + 3 = 27.
  EXPECT_EQ(scroll->handleScrollWheel(none, false, 3), 0);
  EXPECT_EQ(Run("s.value"), "27");
  EXPECT_FALSE(bar->isKeyboardFocusable());
}

TEST_F(Views, ASliderDragSendsOnChangingPerMoveAndOnChangeOnceWhenItMoved) {
  Run("var w = new Window('window', 'S', [100, 100, 400, 200]); var s = w.add('slider', undefined, 0, 0, 100);"
      "var log = []; s.onChanging = function () { log.push('~' + Math.round(s.value)); };"
      "s.onChange = function () { log.push('=' + Math.round(s.value)); }; w.show();");
  MacOS_HIViewWidget* slider = ViewOf("s");
  ASSERT_NE(dynamic_cast<MacOS_SliderWidget*>(slider), nullptr);
  // The slider is 111 wide and its thumb takes 11 of that, which leaves 100 pixels for the range 0
  // to 100. One pixel is thus one unit, and the numbers below can be read as distances.
  slider->setBounds(NbCore::Rect{10, 10, 121, 30}); // a travel of 100 pixels
  plat::ControlRef view = slider->getContentView();
  struct Reset {
    ~Reset() { plat::SetControlTrackStepForTesting(nullptr); }
  } reset;
  plat::WindowRef window = slider->getWindowRef();
  plat::Rect content{};
  plat::GetWindowBounds(window, plat::kWindowContentRgn, &content);
  // A press at h, the mouse then moving through the points, released at
  // the last.
  auto drag = [&](int16_t h, std::vector<int16_t> path) {
    // Each call of the track step uses up one point, and the last point is also the release. The
    // path must not be empty, as front() needs an element.
    auto left = std::make_shared<std::vector<int16_t>>(std::move(path));
    plat::SetControlTrackStepForTesting([=](plat::Point& where) {
      where = plat::Point{20, left->front()};
      left->erase(left->begin());
      return !left->empty();
    });
    plat::SimulateMouse(window, plat::kSimMouseDown,
                        plat::Point{static_cast<int16_t>(content.top + 20), static_cast<int16_t>(content.left + h)}, 1,
                        0);
    Pump();
    std::string out = Run("log.join()");
    Run("log = []");
    return out;
  };
  // The thumb (at 10..21) is dragged by 30, then 50 pixels.
  EXPECT_EQ(drag(15, {45, 65, 65}), "~30,~50,=50");
  // No part of the control may stay highlighted after the release.
  EXPECT_EQ(plat::GetControlHilite(view), 0);
  // A drag that comes back where it started sends no "onChange".
  EXPECT_EQ(drag(65, {85, 65}), "~70,~50");
  // A press on the track moves the thumb under the pointer.
  EXPECT_EQ(drag(106, {106}), "~91,=91");
  // The wheel adds its delta.
  CarbonUIEvent none(false, nullptr, nullptr, view);
  EXPECT_EQ(slider->handleScrollWheel(none, false, -5), 0);
  // The wheel starts from the 91 of the last press, and 91 - 5 = 86.
  EXPECT_EQ(Run("Math.round(s.value)"), "86");
}

TEST_F(Views, AProgressBarWithoutAFiniteMaximumIsIndeterminate) {
  Run("var w = new Window('window'); var a = w.add('progressbar', undefined, 25, 100); w.show();");
  auto* bar = dynamic_cast<MacOS_ProgressbarWidget*>(ViewOf("a"));
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->isIndeterminate());
  // The maximum is not a number, and that alone makes the bar indeterminate. The control's own
  // flag is compared as well, since it is what the drawing goes by.
  auto* other = dynamic_cast<MacOS_ProgressbarWidget*>(ViewOf("w.add('progressbar', undefined, 0, NaN)"));
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(other->isIndeterminate());
  uint8_t flag = 0;
  EXPECT_EQ(plat::GetControlData(other->getContentView(), 0, plat::kControlProgressBarIndeterminateTag, 1, &flag), 0);
  EXPECT_EQ(flag, 1);
  // A quarter of the determinate bar is filled.
  bar->setBounds(NbCore::Rect{10, 10, 112, 24});
  MacOS_WindowWidget* window = WindowWidgetOf("w");
  window->paint();
  plat::WindowRef native = window->getWindowRef();
  EXPECT_NE(plat::GetWindowBackingPixel(native, 20, 17) & 0xFFFFFF, plat::GetWindowBackingPixel(native, 90, 17) & 0xFFFFFF);
  EXPECT_EQ(plat::GetWindowBackingPixel(native, 20, 17) & 0xFFFFFF, plat::GetWindowBackingPixel(native, 30, 17) & 0xFFFFFF);
}

TEST_F(Views, AWindowsOnDrawStandsForItsBackground) {
  Run("var w = new Window('window'); w.graphics.backgroundColor = w.graphics.newBrush(0, [0, 0, 1]);"
      "var passes = 0; w.show();");
  MacOS_WindowWidget* window = WindowWidgetOf("w");
  plat::WindowRef native = window->getWindowRef();
  window->paint();
  EXPECT_EQ(plat::GetWindowBackingPixel(native, 5, 5) & 0xFFFFFF, 0x0000FFu);
  // Painted over, then a handler that takes the pass leaves it as it was.
  Run("w.graphics.backgroundColor = w.graphics.newBrush(0, [0, 1, 0]);"
      "w.onDraw = function () { passes++; return true; };");
  window->paint();
  EXPECT_EQ(Run("passes"), "1");
  // Returning true says that the handler has drawn the background. The new green brush is
  // therefore not used, and as the handler drew nothing, the blue of the earlier paint is still in
  // the backing image.
  EXPECT_EQ(plat::GetWindowBackingPixel(native, 5, 5) & 0xFFFFFF, 0x0000FFu);
  // Taking the handler away gives the background back to the brush, and the next paint shows the
  // green set earlier.
  Run("w.onDraw = undefined;");
  window->paint();
  EXPECT_EQ(plat::GetWindowBackingPixel(native, 5, 5) & 0xFFFFFF, 0x00FF00u);
}

TEST_F(Views, ADialogFromResourceTextHasItsControls) {
  Run("var r = new Window(\"dialog { text: 'Rename', p: Panel { text: 'Name', k: Checkbox { text: 'Keep' } },"
      " ok: Button { text: 'OK' }, cancel: Button { text: 'Cancel' } }\");");
  bool checked = false;
  WhileShown({[&] {
                checked = true;
                // The names given in the resource text become properties of their parents, so
                // "r.p.k" also proves the nesting: the checkbox belongs to the panel and not to
                // the dialog.
                for (const char* name : {"r.p", "r.p.k", "r.ok", "r.cancel"}) {
                  MacOS_HIViewWidget* view = ViewOf(name);
                  ASSERT_NE(view, nullptr) << name;
                  EXPECT_EQ(plat::GetControlOwner(view->getContentView()), WindowWidgetOf("r")->getWindowRef())
                      << name;
                }
                EXPECT_EQ(plat::CopyControlTitle(ViewOf("r.p.k")->getContentView()), "Keep");
              },
              [&] { ClickOn("r.ok"); }});
  // Nothing in the text sets a default button. The element's name "ok" is enough to make its click
  // close the dialog with 1.
  EXPECT_EQ(Run("r.show()"), "1");
  EXPECT_TRUE(checked);
}

// Edit texts ------------------------------------------------------------------------------------------

/// The clipboard through a scratch text object.
void SetClipboard(const std::u16string& units) {
  // Copying from a text object puts the units on the clipboard in the same way as the field's own
  // commands do. The object is needed only for that and is deleted here.
  plat::TXNObject o = nullptr;
  plat::TXNNewObject(nullptr, plat::Rect{0, 0, 20, 100}, plat::kTXNAlwaysWrapAtViewEdgeMask, &o, nullptr);
  plat::TXNSetData(o, units.data(), units.size(), 0, plat::kTXNEndOffset);
  plat::TXNSetSelection(o, 0, plat::kTXNEndOffset);
  plat::TXNCopy(o);
  plat::TXNDeleteObject(o);
}
std::u16string Clipboard() {
  // Reads the clipboard by pasting into an empty object, so the tests see what a paste would give
  // and not how the clipboard stores it.
  plat::TXNObject o = nullptr;
  plat::TXNNewObject(nullptr, plat::Rect{0, 0, 20, 100}, 0, &o, nullptr);
  plat::TXNPaste(o);
  std::u16string units;
  plat::TXNGetData(o, 0, plat::kTXNEndOffset, units);
  plat::TXNDeleteObject(o);
  return units;
}

class EditTexts : public Views {
public:
  /// A shown window with the field e (its creation properties) and a
  /// button b; the field's events go to log.
  void Field(const std::string& properties, const std::string& text = "abc") {
    // "properties" is the source of a script object, such as {readonly: true}, and "text" goes
    // into a quoted literal as it is, without escaping. The handlers are set before the window
    // shows, so nothing the show causes is missed.
    Run("var w = new Window('window'); var e = w.add('edittext', undefined, '" + text + "', " + properties +
        "); var b = w.add('button', undefined, 'B'); var log = [];"
        "e.onChanging = function () { log.push('changing'); };"
        "e.onChange = function () { log.push('change'); };"
        "e.onEnterKey = function () { log.push('enter'); };"
        "w.show();");
    ASSERT_NE(Edit(), nullptr);
  }
  MacOS_EditTextWidget* Edit() {
    // Looked up anew on each call, so it follows the script's variable "e" when a test makes
    // another window. Null if there is no element or its widget is of another class.
    ElementBase* e = ElementOf("e");
    return e ? dynamic_cast<MacOS_EditTextWidget*>(e->widget()) : nullptr;
  }
  /// Types text into the window, one key at a time.
  void Type(const std::u16string& text, uint32_t code = 0, uint32_t modifiers = 0) {
    plat::WindowRef w = WindowWidgetOf("w")->getWindowRef();
    // The same key code goes with every character. It matters for the shortcuts and Return, which
    // are typed as a single character with the code given.
    for (char16_t c : text) {
      plat::SimulateKey(w, code, std::u16string(1, c), modifiers, true);
    }
    Pump();
  }
  std::string Log() {
    // Reading empties the log, so each expectation covers only what happened since the one before.
    std::string out = Run("log.join()");
    Run("log = []");
    return out;
  }
};

TEST_F(EditTexts, AReadOnlyFieldTakesNoTypingAndSendsNothingButSetTextWorks) {
  FullKeyboardAccess(true);
  Field("{readonly: true}");
  // Read-only fields take no focus; the key goes to the window.
  EXPECT_FALSE(Edit()->isKeyboardFocusable());
  // Puts the focus on the control directly, past the widget's refusal. The keys after it are then
  // really aimed at the field, and it is the field that has to turn them down.
  plat::SetKeyboardFocus(Edit()->getWindowRef(), Edit()->getContentView(), plat::kControlEditTextPart);
  Type(u"xy");
  Type(u"v", 9, plat::cmdKey);
  EXPECT_EQ(Run("e.text"), "abc");
  EXPECT_EQ(Log(), "");
  // Read-only concerns the user, not the script. The assignment works and, like any text set by a
  // script, sends no event.
  Run("e.text = 'new'");
  EXPECT_EQ(Run("e.text"), "new");
  EXPECT_EQ(Log(), "");
}

TEST_F(EditTexts, TypingSendsOnChangingAndLeavingTheFieldOnChangeOnce) {
  FullKeyboardAccess(true);
  Field("{}");
  Edit()->setFocus(true);
  Type(u"xy");
  // One event for each key, sent while typing. The edit is remembered as pending and reported once
  // by "onChange" when the field is left.
  EXPECT_EQ(Log(), "changing,changing");
  EXPECT_EQ(Run("e.text"), "xy"); // the focus selected everything, typing replaced it
  Edit()->setFocus(false);
  EXPECT_EQ(Log(), "change");
  // setText, then losing the focus: the change count was reset.
  Edit()->setFocus(true);
  Run("e.text = 'set'");
  Edit()->setFocus(false);
  // Setting the text from the script clears the pending edit, so leaving the field has nothing to
  // report.
  EXPECT_EQ(Log(), "");
  // A click on another control commits a pending edit.
  Edit()->setFocus(true);
  Type(u"q");
  EXPECT_EQ(Log(), "changing");
  ClickOn("b");
  Pump();
  EXPECT_EQ(Log(), "change");
}

TEST_F(EditTexts, ReturnSendsOnEnterKeyAndOnChangeAndTypesNoLineBreak) {
  FullKeyboardAccess(true);
  Field("{multiline: true}");
  Edit()->setFocus(true);
  Type(u"\r", 36);
  // Nothing was typed yet, so Return sends "enter" alone. After the "z" there is a pending edit,
  // and the same key sends "enter,change".
  EXPECT_EQ(Log(), "enter");
  Type(u"z");
  // Discards the "changing" of the "z", so that the next expectation sees only what Return sends.
  Log();
  Type(u"\r", 36);
  EXPECT_EQ(Log(), "enter,change");
  EXPECT_EQ(Run("e.text"), "z");
  // Leaving after Return sends no second "onChange".
  Edit()->setFocus(false);
  EXPECT_EQ(Log(), "");
}

TEST_F(EditTexts, WithEnterKeySignalsChangeOnlyReturnCommits) {
  FullKeyboardAccess(true);
  Field("{enterKeySignalsOnChange: true}");
  Edit()->setFocus(true);
  Type(u"k");
  Edit()->setFocus(false);
  // Leaving the field does not commit in this mode. The edit stays pending through the loss of the
  // focus, and Return reports it after the field is entered again.
  EXPECT_EQ(Log(), "changing");
  Edit()->setFocus(true);
  Type(u"\r", 36);
  EXPECT_EQ(Log(), "enter,change");
}

TEST_F(EditTexts, TabIntoTheFieldSelectsAllAClickDoesNot) {
  FullKeyboardAccess(true);
  Run("var w = new Window('window'); var b = w.add('button', undefined, 'B');"
      "var e = w.add('edittext', undefined, 'hello world'); w.show();");
  // The tab order starts at the button, from where one Tab leads to the field.
  ViewOf("b")->setFocus(true);
  plat::SimulateKey(WindowWidgetOf("w")->getWindowRef(), 48, u"\t", 0, true);
  Pump();
  EXPECT_EQ(plat::GetKeyboardFocus(WindowWidgetOf("w")->getWindowRef()), Edit()->getContentView());
  ASSERT_TRUE(Edit()->hasFocus());
  // Starting at -1 means that a getSelection which sets nothing cannot pass for an answer. The 11
  // expected below is the length of "hello world".
  int32_t start = -1, end = -1;
  Edit()->getSelection(start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 11);
  EXPECT_EQ(Run("e.textselection"), "hello world");

  ViewOf("b")->setFocus(true);
  Edit()->getSelection(start, end);
  EXPECT_EQ(start, end); // losing the focus collapsed it
  ClickOn("e");
  Pump();
  EXPECT_TRUE(Edit()->hasFocus());
  Edit()->getSelection(start, end);
  // The click only places the caret. Selecting everything is the privilege of the Tab key and
  // setFocus, or a click could not choose a position.
  EXPECT_EQ(start, end);
}

TEST_F(EditTexts, CommandKeysPasteCutAndCopy) {
  FullKeyboardAccess(true);
  Field("{}");
  // Taking the focus selects the whole text, which is why the copy below finds "abc" without a
  // selection being made first.
  Edit()->setFocus(true);
  // Copy sends nothing.
  Type(u"c", 8, plat::cmdKey);
  EXPECT_EQ(Clipboard(), u"abc");
  EXPECT_EQ(Log(), "");
  // Paste always counts as a change, even of nothing pasteable.
  SetClipboard(u"");
  Type(u"v", 9, plat::cmdKey);
  EXPECT_EQ(Log(), "changing");
  SetClipboard(u"P");
  // Replaces the selected text with nothing. It is done by the script, so the log holds only the
  // paste that follows.
  Run("e.textselection = ''");
  Type(u"v", 9, plat::cmdKey);
  EXPECT_EQ(Log(), "changing");
  // Asked for again so that everything is selected, which lets the cut empty the field.
  Edit()->setFocus(true);
  Type(u"x", 7, plat::cmdKey);
  EXPECT_EQ(Run("e.text"), "");
  EXPECT_EQ(Log(), "changing");
  // Command-A is not the field's: the text stays as it is.
  Run("e.text = 'keep'");
  Type(u"a", 0, plat::cmdKey);
  EXPECT_EQ(Run("e.text"), "keep");
  EXPECT_EQ(Log(), "");
}

TEST_F(EditTexts, PastedTextOfAnyContentIsTakenAsItStands) {
  FullKeyboardAccess(true);
  Field("{multiline: true}");
  // "field" is what the text has to be after pasting "clip". Only line breaks change, from "\n" to
  // "\r". The NUL case gives its length of 3, since a string built from the bare literal would end
  // at the zero.
  struct Case {
    const char* name;
    std::u16string clip;
    std::u16string field;
  } cases[] = {
      {"line breaks", u"a\nb\n\nc", u"a\rb\r\rc"},
      {"NUL", std::u16string(u"x\0y", 3), std::u16string(u"x\0y", 3)},
      {"lone surrogates", std::u16string{u'\xD800', u'q', u'\xDC00'}, std::u16string{u'\xD800', u'q', u'\xDC00'}},
      {"a megabyte", std::u16string(1 << 20, u'm'), std::u16string(1 << 20, u'm')},
  };
  for (const Case& c : cases) {
    Run("e.text = ''");
    Edit()->setFocus(true);
    SetClipboard(c.clip);
    Type(u"v", 9, plat::cmdKey);
    EXPECT_EQ(Edit()->getText().units().size(), c.field.size()) << c.name;
    // Compared inside EXPECT_TRUE so that a failure does not print a megabyte of text. The check
    // of the sizes before it says enough about what went wrong.
    EXPECT_TRUE(Edit()->getText().units() == c.field) << c.name;
    EXPECT_EQ(Log(), "changing") << c.name;
  }
}

TEST_F(EditTexts, APasswordFieldShowsStarsAndNeverReachesTheClipboard) {
  FullKeyboardAccess(true);
  Field("{noecho: true}", "");
  Edit()->setFocus(true);
  Type(u"s3cr");
  EXPECT_EQ(Run("e.text"), "s3cr");
  SetClipboard(u"before");
  Run("e.textselection");
  // Selects all four characters, so copy and cut have something they could take. The clipboard was
  // given "before" to tell an untouched clipboard from an emptied one.
  Edit()->setSelection(0, 4);
  Type(u"c", 8, plat::cmdKey);
  Type(u"x", 7, plat::cmdKey);
  EXPECT_EQ(Clipboard(), u"before");
  // The cut must not remove the text either, as it could not be pasted back.
  EXPECT_EQ(Run("e.text"), "s3cr");

  // What shows is one star per character.
  Edit()->setSelection(4, 4);
  Run("w.update()");
  WindowWidgetOf("w")->processEvents();
  plat::TXNObject text = Edit()->getTextObject();
  plat::TXNObject plain = nullptr;
  // A second text object with the stars set as plain text serves as the measure. The field's drawn
  // text has the same width only if it shows four stars and not "s3cr".
  plat::TXNNewObject(nullptr, plat::Rect{0, 0, 20, 200}, 0, &plain, nullptr);
  const std::u16string stars = u"****";
  plat::TXNSetData(plain, stars.data(), stars.size(), 0, plat::kTXNEndOffset);
  plat::Rect a{}, b{};
  plat::TXNGetRectBounds(text, nullptr, nullptr, &a);
  plat::TXNGetRectBounds(plain, nullptr, nullptr, &b);
  EXPECT_EQ(a.right - a.left, b.right - b.left);
  plat::TXNDeleteObject(plain);
}

TEST_F(EditTexts, FieldsNestTheirViewsAndSizeThemselves) {
  Run("var w = new Window('window');"
      "var s = w.add('edittext', undefined, 'one');"
      "var m = w.add('edittext', undefined, 'two', {multiline: true});"
      "var n = w.add('edittext', undefined, 'three', {multiline: true, scrolling: false});"
      "var f = w.add('edittext', undefined, 'four', {borderless: true}); w.show();");
  // A scrolling field has one view fewer between the pane and the text than the others. A field
  // can be multi-line without scrolling, so the two flags are checked separately.
  struct Case {
    const char* name;
    bool multiline;
    bool scrolling;
    int depth; // views from the pane down to the text view
  } cases[] = {{"s", false, false, 3}, {"m", true, true, 2}, {"n", true, false, 3}, {"f", false, false, 3}};
  for (const Case& c : cases) {
    auto* edit = dynamic_cast<MacOS_EditTextWidget*>(ElementOf(c.name)->widget());
    ASSERT_NE(edit, nullptr) << c.name;
    EXPECT_EQ(edit->isMultiline(), c.multiline) << c.name;
    EXPECT_EQ(edit->isScrolling(), c.scrolling) << c.name;
    int depth = 0;
    // Climbs from the text view to the pane and counts the text view itself as 1. The null check
    // ends the climb at the top of the window if the pane is not among the parents.
    for (plat::ControlRef v = edit->getContentView(); v && v != edit->containerPane(); v = plat::GetSuperControl(v)) {
      ++depth;
    }
    EXPECT_EQ(depth, c.depth) << c.name;
    // The text view lies inside the pane, inset by the frame's whitespace
    // when bordered.
    const plat::CtlRect pane = plat::GetControlBounds(edit->containerPane());
    const plat::CtlRect text = plat::GetControlBounds(edit->getContentView());
    EXPECT_GE(text.left, pane.left) << c.name;
    EXPECT_LE(text.right, pane.right) << c.name;
    // Checks both directions at once: a bordered field must be inset and one without a border must
    // start at the pane's edge.
    EXPECT_EQ(text.left > pane.left, edit->isBordered()) << c.name;
    uint32_t pw = 0, ph = 0;
    edit->getPreferredSize(pw, ph);
    EXPECT_GE(ph, 13u + 2) << c.name;
  }
  // Hiding the field hides its pane, and clicks pass through it.
  Run("s.visible = false");
  EXPECT_FALSE(ElementOf("s")->widget()->isVisible());
  auto* s = dynamic_cast<MacOS_EditTextWidget*>(ElementOf("s")->widget());
  const plat::CtlRect b = plat::GetControlBounds(s->getContentView());
  EXPECT_NE(plat::FindControlUnderMouse(plat::Point{static_cast<int16_t>(b.top + 2), static_cast<int16_t>(b.left + 2)},
                                        s->getWindowRef(), nullptr),
            s->getContentView());
}

// Drop-down lists --------------------------------------------------------------------------

class DropDowns : public Views {
public:
  /// A shown window with the list d of the rows; its events go to log.
  void List(const std::string& rows) {
    // "rows" is the source of a script array. The log is set up with both handlers before the
    // window shows, and the bounds are fixed so that clicks and pixel samples have known places.
    Run("var w = new Window('window', 'D', [100, 100, 400, 300]); var d = w.add('dropdownlist', undefined, " + rows +
        "); var log = []; d.onChange = function () { log.push('change'); };"
        "d.onClick = function () { log.push('click'); }; w.show();");
    ASSERT_NE(Drop(), nullptr);
    Drop()->setBounds(NbCore::Rect{10, 10, 150, 32});
  }
  MacOS_DropDownListWidget* Drop() {
    ElementBase* e = ElementOf("d");
    return e ? dynamic_cast<MacOS_DropDownListWidget*>(e->widget()) : nullptr;
  }
  /// The menu's item texts, one word each.
  std::string Items() {
    std::string out;
    plat::MenuRef menu = Drop()->menu();
    // Menu items count from 1 and rows from 0, so row i is item i + 1. The control's value uses
    // the menu's count, which leaves 0 for "nothing selected".
    for (uint16_t i = 1; i <= plat::CountMenuItems(menu); ++i) {
      out += (i > 1 ? " " : "") + (plat::IsSeparator(menu, i) ? std::string("-") : plat::GetMenuItemText(menu, i));
    }
    return out;
  }
  int32_t Value() { return plat::GetControlValue(Drop()->getContentView()); }
  std::string Log() {
    std::string out = Run("log.join()");
    Run("log = []");
    return out;
  }
  /// The user opens the menu and chooses item (0: none).
  void Choose(uint16_t item) {
    // Has to be prepared before the click, because the menu is tracked while the click is handled
    // and the choice is taken from here at that moment.
    plat::ChooseInNextMenuForTesting(item);
    ClickOn("d");
    Pump();
  }
};

TEST_F(DropDowns, RowsGoWhereTheyAreAddedAndTheirIndexesFollow) {
  List("['a', 'b', 'c']");
  EXPECT_EQ(Items(), "a b c");
  EXPECT_EQ(plat::GetControlMaximum(Drop()->getContentView()), 3);
  // No index, and the count, append; 0 makes the new row menu item 1.
  Run("d.add('item', 'd'); d.add('item', 'e', 5); d.add('item', 'z', 0);");
  EXPECT_EQ(Items(), "z a b c d e");
  // The row put at index 0 moves the others along: "a" now answers 1 and "e" is last. A row's
  // index is thus its present place and not the one it was added at.
  EXPECT_EQ(Run("[d.items[0].text, d.items[1].index, d.items[5].text].join(' ')"), "z 1 e");
  ElementBase* first = ElementOf("d.items[0]");
  auto* row = dynamic_cast<OS_ListItemWidget*>(first->widget());
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(static_cast<UIWidgetListItemInterface*>(row->getInterface(kListItemInterface))->getIndex(), 0);
  EXPECT_EQ(static_cast<UIWidgetListItemInterface*>(ElementOf("d.items[1]")->widget()->getInterface(kListItemInterface))
                ->getIndex(),
            1);
  // Separators keep their line whatever text or image they are given.
  Run("var s = d.add('separator'); s.text = 'ignored';");
  EXPECT_EQ(Items(), "z a b c d e -");
  // Texts are never menu meta-characters.
  Run("d.items[1].text = '(-a/b;c^1<B!x';");
  EXPECT_EQ(plat::GetMenuItemText(Drop()->menu(), 2), "(-a/b;c^1<B!x");
  EXPECT_FALSE(plat::IsSeparator(Drop()->menu(), 2));
  // The text is full of characters that menus read as commands, such as "(" for disabled or "-"
  // for a separator. This attribute makes the menu take them literally.
  EXPECT_NE(plat::GetMenuItemAttributes(Drop()->menu(), 2) & plat::kMenuItemAttrIgnoreMeta, 0u);
  EXPECT_EQ(Run("d.items[1].text"), "(-a/b;c^1<B!x");
}

TEST_F(DropDowns, RemovingTheSelectedRowClearsItOnceAndOthersKeepTheirSelection) {
  List("['a', 'b', 'c', 'd']");
  Run("d.selection = 2;");
  EXPECT_EQ(Log(), "change");
  // Row 2 is menu item 3.
  EXPECT_EQ(Value(), 3);
  // The row before the selection goes: the same row stays selected.
  Run("d.remove(0);");
  EXPECT_EQ(Log(), "");
  // "c" is now row 1 and item 2. The control's value had to be changed for that, yet no event is
  // sent, because the selected row is still the same one.
  EXPECT_EQ(Value(), 2);
  EXPECT_EQ(Run("d.selection.text"), "c");
  EXPECT_EQ(Drop()->selectedIndex(), 1);
  // A row put before it moves it along too.
  Run("d.add('item', 'n', 0);");
  EXPECT_EQ(Run("d.selection.text"), "c");
  EXPECT_EQ(Value(), 3);
  Run("d.remove(d.selection);");
  EXPECT_EQ(Log(), "change");
  // Removing the selected row leaves value 0 and sends one "change". The selection does not pass
  // to a neighbour.
  EXPECT_EQ(Value(), 0);
  EXPECT_EQ(Run("d.selection"), "null");
  EXPECT_EQ(Items(), "n b d");
}

TEST_F(DropDowns, SelectingTheSelectedRowOrNothingTwiceSendsNothing) {
  List("['a', 'b']");
  NbCore::SimpleArray<ElementBase*> none;
  // The answer says whether the selection changed. Nothing selected on nothing is false, the
  // selected row again is false, and clearing a real selection is true.
  EXPECT_FALSE(Drop()->setSelectedItems(none));
  Run("d.selection = 1;");
  EXPECT_EQ(Log(), "change");
  Run("d.selection = 1; d.selection = d.items[1];");
  EXPECT_EQ(Log(), "");
  NbCore::SimpleArray<ElementBase*> second;
  second.append(ElementOf("d.items[1]"));
  EXPECT_FALSE(Drop()->setSelectedItems(second));
  EXPECT_TRUE(Drop()->setSelectedItems(none));
  EXPECT_EQ(Value(), 0);
}

TEST_F(DropDowns, DisablingTheSelectedRowClearsItAndSendsOnChange) {
  List("['a', 'b', 'c']");
  Run("d.selection = 1; log = [];");
  Run("d.items[0].enabled = false;");
  EXPECT_EQ(Log(), "");
  // Item 1 is row 0. Disabling a row that is not selected changes the menu only and sends nothing.
  EXPECT_FALSE(plat::IsMenuItemEnabled(Drop()->menu(), 1));
  Run("d.items[1].enabled = false;");
  EXPECT_EQ(Log(), "change");
  EXPECT_EQ(Value(), 0);
  EXPECT_EQ(Run("String(d.selection) + ' ' + d.items[1].selected"), "null false");
  Run("d.items[1].enabled = true;");
  EXPECT_TRUE(plat::IsMenuItemEnabled(Drop()->menu(), 2));
  // Enabling the row again does not bring its selection back, so there is nothing to report.
  EXPECT_EQ(Log(), "");
}

TEST_F(DropDowns, AChoiceThatKeepsTheSelectionSendsOnlyOnClick) {
  List("['a', 'b', 'c']");
  Choose(2);
  // "click" comes for every choice and before "change", which follows only when the choice moved
  // the selection.
  EXPECT_EQ(Log(), "click,change");
  EXPECT_EQ(Run("d.selection.text"), "b");
  Choose(2);
  EXPECT_EQ(Log(), "click");
  // Closing the menu without a choice is no hit.
  Choose(0);
  EXPECT_EQ(Log(), "");
  Choose(3);
  EXPECT_EQ(Log(), "click,change");
  EXPECT_EQ(Value(), 3);
}

TEST_F(DropDowns, AListWithoutRowsTakesNoFocusAndRowsAnswerThroughTheirList) {
  List("[]");
  EXPECT_FALSE(Drop()->isKeyboardFocusable());
  Run("d.add('item', 'only');");
  // The qualified name calls the base class's version and so bypasses the list's own rule. Once
  // there is a row, the list must answer just what any view would under the present keyboard
  // setting.
  EXPECT_EQ(Drop()->isKeyboardFocusable(), Drop()->MacOS_HIViewWidget::isKeyboardFocusable());
  Run("d.items[0].checked = true;");
  EXPECT_EQ(plat::GetItemMark(Drop()->menu(), 1), plat::kMenuCheckMark);
  EXPECT_EQ(Run("d.items[0].checked"), "true");
  UIWidget* row = ElementOf("d.items[0]")->widget();
  EXPECT_EQ(row->getText().encode(), "only");
  uint32_t w = 0;
  uint32_t h = 0;
  row->getPreferredSize(w, h);
  EXPECT_GT(w, 2u);
  EXPECT_GT(h, 0u);
  // A row also answers the list interface, as the nodes of a tree need it, but here it has no rows
  // of its own: its count is 0 and expanding something in it is an error.
  auto* rows = static_cast<UIWidgetListInterface*>(row->getInterface(kListInterface));
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->getItemCount(), 0);
  // Stays 0 when nothing is thrown, so a call that silently succeeds fails the comparison below.
  int32_t code = 0;
  try {
    rows->setItemExpanded(ElementOf("d.items[0]"), true);
  } catch (const RuntimeError& e) {
    code = e.getCode();
  }
  EXPECT_EQ(code, kErrNoObject);
}

TEST_F(DropDowns, TheButtonShowsTheSelectedRowsText) {
  List("['first', 'second']");
  Run("d.selection = 1;");
  MacOS_WindowWidget* window = WindowWidgetOf("w");
  window->paint();
  plat::WindowRef native = window->getWindowRef();
  // Some text pixels darker than the face inside the margins.
  int dark = 0;
  // The area lies inside the button's 10 to 150 by 10 to 32 and away from its edges, so frame
  // pixels are not counted. More than 5 dark pixels is a low bar on purpose, to allow for
  // differences in how the font is drawn.
  for (int x = 16; x < 130; ++x) {
    for (int y = 14; y < 28; ++y) {
      const uint32_t p = plat::GetWindowBackingPixel(native, x, y) & 0xFFFFFF;
      dark += ((p >> 16) & 0xFF) < 0x60 ? 1 : 0;
    }
  }
  EXPECT_GT(dark, 5);
}

// Tabbed panels ----------------------------------------------------------------------------

class Tabs : public Views {
public:
  /// A shown window with the panel t of the pages (their names are their
  /// labels); its "onChange" goes to log.
  void Panel(const std::vector<std::string>& pages) {
    std::string text = "var w = new Window('window', 'T', [100, 100, 500, 400]); var t = w.add('tabbedpanel');"
                       "var log = []; t.onChange = function () { log.push('change'); };";
    // A page's name serves as its label and as its script variable, so it must be a valid
    // identifier. The pages are added before the window shows.
    for (const std::string& page : pages) {
      text += "var " + page + " = t.add('tab', undefined, '" + page + "');";
    }
    Run(text + "w.show();");
    ASSERT_NE(Widget(), nullptr);
    Widget()->setBounds(NbCore::Rect{10, 10, 310, 210});
  }
  OS_TabbedPanelWidget* Widget() {
    ElementBase* e = ElementOf("t");
    return e ? dynamic_cast<OS_TabbedPanelWidget*>(e->widget()) : nullptr;
  }
  OS_TabWidget* Page(const std::string& name) {
    ElementBase* e = ElementOf(name);
    return e ? dynamic_cast<OS_TabWidget*>(e->widget()) : nullptr;
  }
  /// The pages shown, by name.
  std::string Shown(const std::vector<std::string>& pages) {
    std::string out;
    for (const std::string& page : pages) {
      // Asks the platform which pages are visible and not the widget which one it selected. The
      // two can differ, and that is what the tests compare.
      if (OS_TabWidget* p = Page(page); p && plat::IsControlVisible(p->getContentView())) {
        out += (out.empty() ? "" : " ") + page;
      }
    }
    return out;
  }
  std::string Log() {
    std::string out = Run("log.join()");
    Run("log = []");
    return out;
  }
};

TEST_F(Tabs, APanelWithoutPagesIsInsetsAndATabWideAndHasNoSelection) {
  Panel({});
  const NbCore::Rect& in = Widget()->insets();
  // The tabs stand above the pages, so the top inset holds their height as well.
  EXPECT_GT(in.top, in.bottom);
  uint32_t w = 0;
  uint32_t h = 0;
  Widget()->getMinimumSize(w, h);
  // Without pages there is no content to measure, and the minimum is the insets plus 20 by 40.
  EXPECT_EQ(w, uint32_t(in.left + in.right + 20));
  EXPECT_EQ(h, uint32_t(in.top + in.bottom + 40));
  EXPECT_EQ(Widget()->getPageCount(), 0);
  EXPECT_EQ(Widget()->getSelectedChild(), nullptr);
  EXPECT_EQ(Run("String(t.selection)"), "null");
}

TEST_F(Tabs, PagesNameTheirTabsAndTheFirstShowsUntilOneIsChosen) {
  Panel({"alpha", "beta", "gamma"});
  plat::ControlRef tabs = Widget()->getContentView();
  EXPECT_EQ(plat::GetControlMaximum(tabs), 3);
  plat::ControlTabInfoRecV1 info;
  // Tabs count from 1, so part 2 is the second page.
  ASSERT_EQ(plat::GetControlData(tabs, 2, plat::kControlTabInfoTag, sizeof(info), &info), 0);
  EXPECT_EQ(info.name, "beta");
  // The label lives on the tab: the page answers no text.
  EXPECT_EQ(Page("beta")->getText().encode(), "");
  EXPECT_EQ(Shown({"alpha", "beta", "gamma"}), "alpha");
  Run("t.selection = beta;");
  EXPECT_EQ(Shown({"alpha", "beta", "gamma"}), "beta");
  EXPECT_EQ(Run("t.selection.text"), "beta");
  // The selected page again: nothing changes, nothing is sent.
  Log();
  // False says that the selection did not change. The script's way to the same page is tried as
  // well, since it takes another path to the widget and also has to stay silent.
  EXPECT_FALSE(Widget()->setSelectedChild(ElementOf("beta")));
  Run("t.selection = beta;");
  EXPECT_EQ(Log(), "");
  // A script's "onChange" that selects nothing new reaches the handler.
  Run("t.notify('onChange');");
  EXPECT_EQ(Log(), "change");
  // Pages sit in the content area, from the control's own corner.
  Page("beta")->setBounds(NbCore::Rect{0, 0, 50, 20});
  // The page was placed at 0, 0, which means the corner of the content area under the tabs and not
  // that of the panel. The last check ties that corner to the insets.
  const plat::CtlRect page = plat::GetControlBounds(Page("beta")->getContentView());
  const plat::CtlRect panel = plat::GetControlBounds(tabs);
  plat::CtlRect content;
  ASSERT_EQ(plat::GetTabContentRect(tabs, &content), 0);
  EXPECT_EQ(page.left, content.left);
  EXPECT_EQ(page.top, content.top);
  EXPECT_EQ(content.left - panel.left, int32_t(Widget()->insets().left));
}

TEST_F(Tabs, AClickOnATabShowsItsPage) {
  Panel({"alpha", "beta"});
  MacOS_WindowWidget* window = WindowWidgetOf("w");
  plat::WindowRef native = window->getWindowRef();
  // Tab bounds count from the window's content corner, so the content's origin is added below
  // before the mouse is simulated.
  const plat::CtlRect tab = plat::GetTabBounds(Widget()->getContentView(), 2);
  ASSERT_LT(tab.left, tab.right);
  plat::Rect content{};
  plat::GetWindowBounds(native, plat::kWindowContentRgn, &content);
  const plat::Point at{static_cast<int16_t>(content.top + (tab.top + tab.bottom) / 2),
                       static_cast<int16_t>(content.left + (tab.left + tab.right) / 2)};
  plat::SimulateMouse(native, plat::kSimMouseDown, at, 1, 0);
  plat::SimulateMouse(native, plat::kSimMouseUp, at, 1, 0);
  Pump();
  EXPECT_EQ(Shown({"alpha", "beta"}), "beta");
  EXPECT_EQ(Run("t.selection.text"), "beta");
  EXPECT_EQ(Log(), "change");
  // Drawn: the chosen tab's face differs from the other's.
  window->paint();
  const plat::CtlRect first = plat::GetTabBounds(Widget()->getContentView(), 1);
  // The same offset is taken in each tab, so the two pixels differ only by the look of a chosen
  // and an unchosen tab.
  EXPECT_NE(plat::GetWindowBackingPixel(native, first.left + 3, first.top + 6) & 0xFFFFFF,
            plat::GetWindowBackingPixel(native, tab.left + 3, tab.top + 6) & 0xFFFFFF);
}

TEST_F(Tabs, RemovingTheSelectedPageSelectsTheFirstAddedThatIsLeft) {
  Panel({"alpha", "beta", "gamma"});
  Run("t.selection = beta; log = [];");
  Run("t.remove(beta);");
  EXPECT_EQ(Run("t.selection.text"), "alpha");
  EXPECT_EQ(Shown({"alpha", "gamma"}), "alpha");
  EXPECT_EQ(Log(), "change");
  EXPECT_EQ(Widget()->getPageCount(), 2);
  // Page indexes close up after a removal: "gamma" goes from 2 to 1, and the second tab of the
  // control now carries its name.
  EXPECT_EQ(Page("gamma")->getPageIndex(), 1);
  plat::ControlTabInfoRecV1 info;
  ASSERT_EQ(plat::GetControlData(Widget()->getContentView(), 2, plat::kControlTabInfoTag, sizeof(info), &info), 0);
  EXPECT_EQ(info.name, "gamma");
  // A page before the selected one goes: the selection stays where it was.
  Run("t.selection = gamma; log = []; t.remove(alpha);");
  EXPECT_EQ(Run("t.selection.text"), "gamma");
  EXPECT_EQ(Log(), "");
  // "gamma" is still selected, but as the only page left it is tab 1. The number changes without
  // an event.
  EXPECT_EQ(plat::GetControlValue(Widget()->getContentView()), 1);
}

TEST_F(Tabs, DisablingTheSelectedPageMovesToTheFirstEnabledOrHidesAll) {
  Panel({"alpha", "beta", "gamma"});
  Run("t.selection = alpha; log = [];");
  Run("alpha.enabled = false;");
  EXPECT_EQ(Run("t.selection.text"), "beta");
  EXPECT_EQ(Shown({"alpha", "beta", "gamma"}), "beta");
  // Only asks that something was sent. The test leaves open how often the handler hears of the
  // move.
  EXPECT_NE(Log(), "");
  // The order matters: "gamma" goes first while "beta" is selected, which changes nothing.
  // Disabling "beta" then leaves no page to move to, so the selection becomes null and no page is
  // shown.
  Run("gamma.enabled = false; beta.enabled = false;");
  EXPECT_EQ(Run("String(t.selection)"), "null");
  EXPECT_EQ(Shown({"alpha", "beta", "gamma"}), "");
  // A disabled tab cannot be chosen.
  EXPECT_EQ(plat::TestControl(Widget()->getContentView(),
                              plat::Point{static_cast<int16_t>(plat::GetTabBounds(Widget()->getContentView(), 1).top + 5),
                                          static_cast<int16_t>(plat::GetTabBounds(Widget()->getContentView(), 1).left + 5)}),
            plat::kControlNoPart);
}

TEST_F(Tabs, TheTabsWidenThePanelUnlessItsSizeIsGiven) {
  Panel({"a_rather_long_first_label", "and_a_second_long_label"});
  uint32_t w = 0;
  uint32_t h = 0;
  // A content of 10 by 10 is far narrower than the tabs, so the width that comes out is decided by
  // the tabs.
  Widget()->getFrameSizeForContent(10, 10, w, h);
  const uint32_t tabs = Widget()->totalTabWidth();
  EXPECT_GT(tabs, 60u);
  EXPECT_GE(w, tabs);
  // A label changed: measured again.
  Run("a_rather_long_first_label.text = 'x';");
  EXPECT_LT(Widget()->totalTabWidth(), tabs);
  // A size given by the script is respected even though the tabs do not fit in it. From then on
  // the frame is the content plus the insets.
  Run("t.size = [40, 200];");
  Widget()->getFrameSizeForContent(10, 10, w, h);
  const NbCore::Rect& in = Widget()->insets();
  EXPECT_EQ(w, uint32_t(10 + in.left + in.right));
  EXPECT_EQ(h, uint32_t(10 + in.top + in.bottom));
}

// A script may hold an element after its window went; the views that went with the
// window's are let go of, so the element can be released later without touching them.
TEST_F(Views, AnElementHeldPastItsWindowLetsGoOfTheViewsThatWentWithIt) {
  struct Case {
    const char* script;
    const char* held;
  };
  const Case cases[] = {
      {"var w = new Window('window'); var g = w.add('group'); var b = g.add('button', undefined, 'In'); w.show();",
       "b"},
      // The selected page is held by its panel's selection, past the panel's view.
      {"var w = new Window('window'); var t = w.add('tabbedpanel'); var a = t.add('tab', undefined, 'a');"
       "var p = t.add('tab', undefined, 'p'); t.selection = p; w.show();",
       "p"},
  };
  for (const Case& c : cases) {
    Run(c.script);
    ElementBase* held = ElementOf(c.held);
    ASSERT_NE(held, nullptr) << c.script;
    // This reference keeps the element and its widget alive past the script's variables and the
    // window, so the widget may still be asked below.
    held->addRef();
    auto* widget = dynamic_cast<MacOS_HIViewWidget*>(held->widget());
    ASSERT_NE(widget, nullptr) << c.script;
    ASSERT_NE(widget->getContentView(), nullptr) << c.script;
    // The script's variables go, then the window.
    engine->release();
    engine = RiReravi::Engine::createEngine(0x10000);
    // Removes the last child each time, so no index shifts. With the windows go the native views,
    // including the one that the held widget had.
    while (root->hasChildren()) {
      root->removeChild(root->getChildren()[root->getChildren().size() - 1]);
    }
    // The widget has to learn that its view was disposed of. With the old handle still in it, the
    // release on the next line would reach a control that no longer exists.
    EXPECT_EQ(widget->getContentView(), nullptr) << c.script;
    held->release();
  }
}

// Menus ------------------------------------------------------------------------------------

constexpr uint32_t kTestCommandLow = 0x4B530000;
// The range spans 65536 ids, well over the least size that setCommandIdRange accepts, so the tests
// here do not come near its wrapping.
constexpr uint32_t kTestCommandHigh = 0x4B540000;

class ScriptMenus : public Views {
public:
  // The id ranges are set before the first menu is made, because menus and commands take their ids
  // from them on creation. The script's own menu comes last, when the menu bar's element and the
  // configuration are in place.
  void SetUp() override {
    Views::SetUp();
    MacOS_MenuWidget::setMenuIdRange(20000, 24000);
    MacOS_MenuWidget::setCommandIdRange(kTestCommandLow, kTestCommandHigh);
    bar = new MenuElement(&makeMenuWidget);
    prototypes.push_back(bar);
    MenuElement::configureMenuIds(String(), String(), String());
    Run("var tools = new MenuElement('menu', 'Script Tools', 'at the end of menubar', 'tools'); var log = [];");
  }
  // The menu is removed by the script while the engine still runs. The menu system shuts down
  // next, and the views and the engine go last.
  void TearDown() override {
    Run("tools.remove();");
    MenuElement::shutdownMenus();
    Views::TearDown();
  }
  MacOS_MenuWidget* Widget(const std::string& id) {
    ElementBase* e = ElementOf(id);
    return e ? dynamic_cast<MacOS_MenuWidget*>(e->widget()) : nullptr;
  }
  // Finds the menu through its id each time, so the tests look at the menu that is really
  // installed and not at a handle kept by the widget.
  plat::MenuRef Tools() { return plat::GetMenuHandle(Widget("tools")->menuId()); }
  /// The menu's items: texts, "-" for separators.
  std::string Items(plat::MenuRef menu) {
    std::string out;
    for (uint16_t i = 1; i <= plat::CountMenuItems(menu); ++i) {
      out += (i > 1 ? " " : "") + (plat::IsSeparator(menu, i) ? std::string("-") : plat::GetMenuItemText(menu, i));
    }
    return out;
  }
  std::string Log() {
    std::string out = Run("log.join()");
    Run("log = []");
    return out;
  }
  MenuElement* bar = nullptr;
};

TEST_F(ScriptMenus, IdsWrapFromTheTopSkipThoseInUseAndNeverGiveLow) {
  MacOS_MenuWidget* menubar = dynamic_cast<MacOS_MenuWidget*>(bar->widget());
  ASSERT_NE(menubar, nullptr);
  MacOS_MenuWidget::setCommandIdRange(5000, 7048);
  plat::InsertMenuItemText(Tools(), "taken", 0, 0, 5002);
  // The low end 5000 is not given out, so the first id is 5001. 5002 is taken by the item inserted
  // above, which makes the next one 5003.
  EXPECT_EQ(menubar->allocateCommandId(), 5001u);
  EXPECT_EQ(menubar->allocateCommandId(), 5003u);
  uint32_t last = 0;
  // After 5003 the ids 5004 to 7048 are left, which are 2045. The last of them is the top of the
  // range, and the allocation after it starts again at 5001, which no item uses.
  for (int i = 0; i < 2045; ++i) {
    last = menubar->allocateCommandId();
  }
  EXPECT_EQ(last, 7048u);
  EXPECT_EQ(menubar->allocateCommandId(), 5001u);
  plat::DeleteMenuItem(Tools(), 1);
  // Ranges of fewer than 2048 ids, or reversed.
  for (auto [low, high] : {std::pair<uint32_t, uint32_t>{10, 2000}, {9000, 100}}) {
    int32_t code = 0;
    try {
      MacOS_MenuWidget::setCommandIdRange(low, high);
    } catch (const RuntimeError& e) {
      code = e.getCode();
    }
    EXPECT_EQ(code, kErrOutOfRange) << high;
  }
  int32_t code = 0;
  try {
    MacOS_MenuWidget::setMenuIdRange(100, 2000);
  } catch (const RuntimeError& e) {
    code = e.getCode();
  }
  EXPECT_EQ(code, kErrOutOfRange);
  // The range is static and shared by all menu widgets, so it goes back to what SetUp chose before
  // the menu is removed.
  MacOS_MenuWidget::setCommandIdRange(kTestCommandLow, kTestCommandHigh);
}

TEST_F(ScriptMenus, CommandsTakeTheirPlacesWithTheirSeparatorsAndLeaveWithThem) {
  ASSERT_NE(Widget("tools"), nullptr);
  EXPECT_GE(Widget("tools")->indexInMenuBar(Widget("tools")->menuId()), 1);
  EXPECT_EQ(plat::GetMenuTitle(Tools()), "Script Tools");
  Run("var a = new MenuElement('command', 'Alpha', 'at the end of tools', 'a');"
      "var b = new MenuElement('command', 'Beta', '-at the end of tools-', 'b');"
      "var c = new MenuElement('command', 'Gamma', 'at the end of tools', 'c');"
      "var z = new MenuElement('command', 'First', 'at the beginning of tools', 'z');");
  // The dashes around Beta's place ask for a separator on each side. Gamma is added at the end
  // afterwards and so comes after the second one.
  EXPECT_EQ(Items(Tools()), "First Alpha - Beta - Gamma");
  // No two items of the bar share a command id, and none is the range's low end.
  for (const char* id : {"a", "b", "c", "z"}) {
    const uint32_t command = Widget(id)->commandId();
    EXPECT_GT(command, kTestCommandLow);
    plat::MenuRef menu = nullptr;
    plat::MenuItemIndex index = 0;
    // The number asks for the first and then for the second item with this command. Finding the
    // first and not the second proves that the id is in use exactly once.
    EXPECT_EQ(plat::GetIndMenuItemWithCommandID(nullptr, command, 1, &menu, &index), 0);
    EXPECT_NE(plat::GetIndMenuItemWithCommandID(nullptr, command, 2, &menu, &index), 0);
  }
  EXPECT_NE(Widget("b")->separatorBeforeId(), 0u);
  EXPECT_NE(Widget("b")->separatorAfterId(), 0u);
  EXPECT_EQ(Run("c.text"), "Gamma");
  Run("b.remove();");
  // Beta's separators were made for it and leave with it. Their ids are how the widget finds them
  // again, whatever has been added around them.
  EXPECT_EQ(Items(Tools()), "First Alpha Gamma");
  Run("a.enabled = false; c.checked = true;");
  // With Beta gone the items are First, Alpha and Gamma, so Alpha is item 2 and Gamma item 3.
  EXPECT_FALSE(plat::IsMenuItemEnabled(Tools(), 2));
  EXPECT_EQ(plat::GetItemMark(Tools(), 3), plat::kMenuCheckMark);
  EXPECT_EQ(Run("[a.enabled, c.checked].join()"), "false,true");
}

TEST_F(ScriptMenus, ChoosingSendsOnSelectOpeningOnDisplayAndASearchNothing) {
  Run("var a = new MenuElement('command', 'Alpha', 'at the end of tools', 'a');"
      "a.onSelect = function () { log.push('select'); }; a.onDisplay = function () { log.push('display'); };");
  const uint32_t command = Widget("a")->commandId();
  // Builds the event that a chosen menu item causes, so that its context can be set freely. The
  // parameters name the command, the menu and the item, as the platform does.
  auto send = [&](uint32_t context) {
    plat::Event e(plat::kEventClassCommand, plat::kEventCommandProcess, 0);
    plat::HICommand chosen;
    chosen.attributes = plat::kHICommandFromMenu;
    chosen.commandID = command;
    chosen.menu = Tools();
    chosen.menuItemIndex = 1;
    e.SetParameter(plat::kEventParamDirectObject, chosen);
    e.SetParameter(plat::FourCharCode("mctx"), context);
    return plat::SendEventToEventTarget(&e, plat::GetApplicationEventTarget());
  };
  EXPECT_EQ(send(0), 0);
  EXPECT_EQ(Log(), "select");
  // With this bit in the context the menu is only being searched, as for a keyboard shortcut. The
  // handler must not run the command then.
  send(1u << 20);
  EXPECT_EQ(Log(), "");
  // Opens the menu and closes it without a choice, so "display" comes alone. The choice of item 1
  // below sends "display" first and "select" after it.
  plat::ChooseInNextMenuForTesting(0);
  plat::PopUpMenuSelect(Tools(), 10, 10, 0);
  EXPECT_EQ(Log(), "display");
  // Chosen through the menu itself.
  plat::ChooseInNextMenuForTesting(1);
  plat::PopUpMenuSelect(Tools(), 10, 10, 0);
  EXPECT_EQ(Log(), "display,select");
}

TEST_F(ScriptMenus, QuitAndPreferencesAnswerTheProgramsItemsAndAboutGoesOnTop) {
  plat::MenuRef holder = nullptr;
  plat::MenuItemIndex at = 0;
  ASSERT_EQ(plat::GetIndMenuItemWithCommandID(nullptr, plat::kHICommandPreferences, 1, &holder, &at), 0);
  const uint16_t before = plat::CountMenuItems(holder);
  Run("var q = new MenuElement('command', 'Quit', 'at the end of tools', 'file/quit');"
      "var p = new MenuElement('command', 'Settings', 'at the end of tools', 'tools/preferences');");
  // These two element ids stand for commands the program already has. They add no item to the
  // tools menu but take over the existing command ids.
  EXPECT_EQ(Items(Tools()), "");
  EXPECT_EQ(Widget("q")->commandId(), plat::kHICommandQuit);
  EXPECT_EQ(Widget("p")->commandId(), plat::kHICommandPreferences);
  Run("var ab = new MenuElement('command', 'About the scripts', 'at the end of tools', 'help/about');");
  EXPECT_EQ(Items(Tools()), "");
  // One for the About item and one for the separator under it, both in the menu that holds the
  // preferences.
  EXPECT_EQ(plat::CountMenuItems(holder), before + 2);
  EXPECT_EQ(plat::GetMenuItemCommandID(holder, 1), plat::FourCharCode("abou"));
  EXPECT_EQ(plat::GetMenuItemText(holder, 1), "About the scripts");
  EXPECT_TRUE(plat::IsSeparator(holder, 2));
  Run("ab.remove(); q.remove(); p.remove();");
  EXPECT_EQ(plat::CountMenuItems(holder), before);
  // Removing the script's element takes away only its link to the command. The program's own Quit
  // item must still be there.
  ASSERT_EQ(plat::GetIndMenuItemWithCommandID(nullptr, plat::kHICommandQuit, 1, &holder, &at), 0);
}

TEST_F(ScriptMenus, AShortcutWithoutCommandSetsTheNoCommandBit) {
  Run("var a = new MenuElement('command', 'Alpha', 'at the end of tools', 'a');"
      "a.shortcutKey = 'Shift+K';");
  // The menu assumes the command key unless told otherwise, so a shortcut without it needs a bit
  // that says so. With "Cmd+Alt+K" that bit is gone and only the one for Alt remains.
  EXPECT_EQ(plat::GetMenuItemModifiers(Tools(), 1), plat::kMenuShiftModifier | plat::kMenuNoCommandModifier);
  EXPECT_EQ(plat::GetMenuItemCommandKey(Tools(), 1, false), uint16_t('K'));
  Run("a.shortcutKey = 'Cmd+Alt+K';");
  EXPECT_EQ(plat::GetMenuItemModifiers(Tools(), 1), plat::kMenuOptionModifier);
  EXPECT_EQ(plat::GetMenuItemShortcutText(Tools(), 1), "Ctrl+Alt+K");
  Run("a.shortcutKey = '';");
  EXPECT_EQ(plat::GetMenuItemModifiers(Tools(), 1), plat::kMenuNoCommandModifier);
}

// List boxes and tree views ------------------------------------------------------------------

class Lists : public Views {
public:
  /// A shown window with the list l (creation properties props); its
  /// events go to log.
  void List(const std::string& type, const std::string& items, const std::string& props = "{}") {
    // "items" and "props" are pieces of script source. A test that makes a second list closes the
    // window first, and the variables w, l and log then stand for the new one.
    Run("var w = new Window('window', 'L', [100, 100, 500, 400]); var l = w.add('" + type + "', undefined, " + items +
        ", " + props + "); var log = []; l.onChange = function () { log.push('change'); };"
        "l.onDoubleClick = function () { log.push('double'); };"
        "l.onExpand = function (n) { log.push('expand ' + n.text); };"
        "l.onCollapse = function (n) { log.push('collapse ' + n.text); }; w.show();");
    ASSERT_NE(Box(), nullptr);
    Box()->setBounds(NbCore::Rect{10, 10, 310, 210});
  }
  OS_ListBoxWidget* Box() {
    ElementBase* e = ElementOf("l");
    return e ? dynamic_cast<OS_ListBoxWidget*>(e->widget()) : nullptr;
  }
  plat::ControlRef View() { return Box()->getContentView(); }
  // The browser knows a row by the address of its widget. An id is therefore valid only as long as
  // the row's widget lives, and it is taken anew for each use.
  plat::DataBrowserItemID Id(const std::string& row) {
    return reinterpret_cast<plat::DataBrowserItemID>(ElementOf(row)->widget());
  }
  std::string Log() {
    std::string out = Run("log.join()");
    Run("log = []");
    return out;
  }
  uint32_t Rows(plat::DataBrowserItemID container = plat::kDataBrowserNoItem) {
    uint32_t n = 0;
    // Counts the direct children only. Without an argument these are the top rows; given a node's
    // id, they are the rows shown under it, which is 0 while it is closed.
    plat::GetDataBrowserItemCount(View(), container, false, plat::kDataBrowserItemAnyState, &n);
    return n;
  }
  uint16_t ColumnWidth(uint32_t column = 0) {
    uint16_t w = 0;
    // The columns are named by four characters that end in a digit, so adding the index gives
    // "Col1" after "Col0". This works for the indexes 0 to 9.
    plat::GetDataBrowserTableViewNamedColumnWidth(View(), plat::FourCharCode("Col0") + column, &w);
    return w;
  }
  /// A press on the row's middle as the user makes it.
  void Click(const std::string& row, uint32_t modifiers = 0) {
    plat::CtlRect r;
    ASSERT_EQ(plat::GetDataBrowserItemPartBounds(View(), Id(row), 0, 0, &r), 0) << row;
    plat::WindowRef window = Box()->getWindowRef();
    plat::Rect content{};
    plat::GetWindowBounds(window, plat::kWindowContentRgn, &content);
    // Aims 20 from the row's left edge and not at its middle, so the press meets the row's text
    // even if the column is wider than the visible part.
    const plat::Point at{static_cast<int16_t>(content.top + (r.top + r.bottom) / 2),
                         static_cast<int16_t>(content.left + r.left + 20)};
    plat::SimulateMouse(window, plat::kSimMouseDown, at, 1, modifiers);
    plat::SimulateMouse(window, plat::kSimMouseUp, at, 1, modifiers);
    Pump();
  }
  /// The control's click event at a point (port coordinates) with a count.
  void Press(plat::Point at, uint32_t clicks) {
    // Goes straight to the control's event handler and so takes the control's own coordinates,
    // without the window's origin. It also lets a test state the click count, which makes a double
    // click independent of timing.
    plat::EventPtr click;
    plat::CreateEvent(plat::kEventClassControl, plat::kEventControlClick, 0, click);
    plat::SetEventControl(*click, View());
    click->SetParameter(plat::kEventParamMouseLocation, plat::HIPoint{float(at.h), float(at.v)});
    click->SetParameter(plat::kEventParamKeyModifiers, uint32_t(0));
    click->SetParameter(plat::kEventParamClickCount, clicks);
    plat::SendEventToEventTarget(click.get(), plat::GetControlEventTarget(View()));
  }
  plat::Point Middle(const std::string& row, int32_t dx = 20) {
    plat::CtlRect r;
    plat::GetDataBrowserItemPartBounds(View(), Id(row), 0, 0, &r);
    return plat::Point{static_cast<int16_t>((r.top + r.bottom) / 2), static_cast<int16_t>(r.left + dx)};
  }
};

TEST_F(Lists, HeadersShowTheColumnTitlesAndWithoutThemTheHeaderHasNoHeight) {
  List("listbox", "['a', 'b']", "{numberOfColumns: 3, showHeaders: true, columnTitles: ['Name', 'Size', 'Date']}");
  uint32_t count = 0;
  plat::GetDataBrowserTableViewColumnCount(View(), &count);
  EXPECT_EQ(count, 3u);
  uint16_t header = 0;
  plat::GetDataBrowserListViewHeaderBtnHeight(View(), &header);
  EXPECT_GT(header, 0);
  const char* titles[] = {"Name", "Size", "Date"};
  int32_t right = 0;
  for (uint32_t i = 0; i < 3; ++i) {
    plat::DataBrowserListViewHeaderDesc desc;
    ASSERT_EQ(plat::GetDataBrowserListViewHeaderDesc(View(), plat::FourCharCode("Col0") + i, &desc), 0);
    EXPECT_EQ(desc.titleString, titles[i]);
    EXPECT_EQ(desc.titleOffset, 4);
    plat::CtlRect button;
    plat::GetDataBrowserHeaderButtonBounds(View(), plat::FourCharCode("Col0") + i, &button);
    EXPECT_EQ(button.bottom - button.top, header);
    EXPECT_GT(button.right, button.left);
    // There is no earlier button for the first column. From the second on, each one must begin
    // where the last one ended.
    if (i > 0) {
      EXPECT_EQ(button.left, right) << "side by side";
    }
    right = button.right;
  }
  // A later title reaches its button.
  static_cast<UIWidgetListInterface*>(Box()->getInterface(kListInterface))->setColumnTitle(1, String("Bytes"));
  plat::DataBrowserListViewHeaderDesc desc;
  plat::GetDataBrowserListViewHeaderDesc(View(), plat::FourCharCode("Col1"), &desc);
  EXPECT_EQ(desc.titleString, "Bytes");
  // The frame counts the header's height.
  uint32_t w = 0, h = 0;
  Box()->getFrameSizeForContent(100, 50, w, h);
  // The scroll bar and the frame on both sides take the same amount across and down. The header
  // adds to the height alone.
  const uint32_t insets = OS_ListBoxWidget::scrollBarWidth() + 2 * OS_ListBoxWidget::frameInset();
  EXPECT_EQ(w, 100 + insets);
  EXPECT_EQ(h, 50 + insets + header);

  Run("w.close();");
  List("listbox", "['a']", "{numberOfColumns: 3}");
  plat::GetDataBrowserListViewHeaderBtnHeight(View(), &header);
  // Titles are left out unless showHeaders asks for them, however many columns there are. The
  // frame then loses exactly the header's height.
  EXPECT_EQ(header, 0);
  Box()->getFrameSizeForContent(100, 50, w, h);
  EXPECT_EQ(h, 50 + insets);
}

TEST_F(Lists, ASingleColumnStretchesToTheWidthAndNeverShrinks) {
  List("listbox", "['a']");
  // 300 is the width set in List, from 10 to 310. The scroll bar and the frame on both sides are
  // taken off, and what remains belongs to the single column.
  const uint32_t available = 300 - (OS_ListBoxWidget::scrollBarWidth() + 2 * OS_ListBoxWidget::frameInset());
  EXPECT_EQ(ColumnWidth(), available);
  Run("l.add('item', '" + std::string(120, 'W') + "');");
  const uint16_t wide = ColumnWidth();
  EXPECT_GT(wide, available);
  Run("l.add('item', 'i');");
  EXPECT_EQ(ColumnWidth(), wide);
  Run("l.remove(2);");
  EXPECT_EQ(ColumnWidth(), wide);
  // A preferred width wins.
  Run("w.close();");
  List("listbox", "['a']", "{columnWidths: [70]}");
  // A given width is taken as it is, even though 70 is far less than the room there is.
  EXPECT_EQ(ColumnWidth(), 70);
}

TEST_F(Lists, ARowsTextGivenAfterItsAddingIsMeasuredAsItsFirstWas) {
  List("listbox", "['a']");
  const uint32_t available = 300 - (OS_ListBoxWidget::scrollBarWidth() + 2 * OS_ListBoxWidget::frameInset());
  const std::string wide(120, 'W');
  // Widened by a text set right after the row was added as by the same
  // text at adding.
  Run("var it = l.add('item', 'i'); it.text = '" + wide + "';");
  const uint16_t widened = ColumnWidth();
  EXPECT_GT(widened, available);
  Run("w.close();");
  List("listbox", "['a']");
  Run("l.add('item', '" + wide + "');");
  EXPECT_EQ(ColumnWidth(), widened);
  // Checked, and then a wider text: each is measured.
  Run("l.items[1].checked = false;");
  // Even an unchecked box needs its column of 8, so the row's width grows with the first
  // assignment to "checked".
  EXPECT_EQ(ColumnWidth(), widened + 8);
  Run("l.items[1].text = '" + wide + "W';");
  EXPECT_GT(ColumnWidth(), widened + 8);
}

TEST_F(Lists, RowsThatFitTheColumnReportTheWidthsTheirTextsMeasure) {
  // The width a row reports is the widest row's measure, its text's and 4,
  // however many rows there are and however they came.
  auto Measured = [this](const std::string& text) {
    double w = 0, h = 0;
    Box()->getGState()->measureText(String(text.c_str()), w, h, false);
    // Adding 0.5 and rounding down gives the nearest whole number: a text 17.6 wide makes 17.6 + 4
    // + 0.5 = 22.1 and so 22. The height gets 2 in place of 4.
    return std::pair<uint32_t, uint32_t>{static_cast<uint32_t>(std::floor(w + 4 + 0.5)),
                                         static_cast<uint32_t>(std::floor(h + 2 + 0.5))};
  };
  struct Case {
    const char* then;
    const char* widest;
  };
  const Case cases[] = {
      {"", "iii"},
      {"l.add('item', 'WWWWW'); l.add('item', 'x');", "WWWWW"},
      // A text set on an added row: both texts were measured.
      {"var it = l.add('item', 'WWWWWW'); it.text = 'x';", "WWWWWW"},
      {"var it = l.add('item', 'x'); it.text = 'WWWWWWW';", "WWWWWWW"},
      // Rows of other characters among them.
      {"l.add('item', '\u00e9t\u00e9 WW'); l.add('item', 'WWW');", "\xc3\xa9t\xc3\xa9 WW"},
      {"l.add('item', 'a\u0026b'); l.add('item', 'i');", "a&b"},
      // The widest removed, the width stays.
      {"l.add('item', 'WWWWWW'); l.remove(l.items.length - 1);", "WWWWWW"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.then);
    List("listbox", "['iii']");
    // The filler rows are narrower than "iii" and never decide the result. Their number makes sure
    // that the widest row is also right in a long list.
    Run("for (var k = 0; k < 200; k++) l.add('item', k % 2 ? 'i' : 'ii');");
    Run(c.then);
    const std::pair<uint32_t, uint32_t> widest = Measured(c.widest);
    uint32_t w = 0, h = 0;
    // The first row is asked, but the answer is the size for the whole list, which is why it is
    // compared with the widest text and not with the row's own.
    Box()->getItemPreferredSize(ElementOf("l.items[0]")->widget(), w, h);
    EXPECT_EQ(w, widest.first);
    EXPECT_EQ(h, widest.second);
    uint16_t row = 0;
    plat::GetDataBrowserTableViewRowHeight(View(), &row);
    EXPECT_EQ(row, widest.second);
    Run("w.close();");
  }
}

TEST_F(Lists, TheRowHeightFitsTheTallestRowAndZeroMeansSixteen) {
  List("listbox", "['a', 'b']");
  uint16_t row = 0;
  plat::GetDataBrowserTableViewRowHeight(View(), &row);
  EXPECT_GE(row, 16);
  Box()->setItemSize(100, 30);
  plat::GetDataBrowserTableViewRowHeight(View(), &row);
  EXPECT_EQ(row, 30);
  Box()->setItemSize(100, 0);
  plat::GetDataBrowserTableViewRowHeight(View(), &row);
  // A height of 0 would make rows that cannot be seen, so it is replaced by 16. getItemSize then
  // answers the 16 in use and not the 0 that was given.
  EXPECT_EQ(row, 16);
  uint32_t w = 0, h = 0;
  Box()->getItemSize(w, h);
  EXPECT_EQ(h, 16u);
}

TEST_F(Lists, SelectingTheSelectedRowFiresNothing) {
  List("listbox", "['a', 'b', 'c']");
  Run("l.selection = 1;");
  EXPECT_EQ(Log(), "change");
  // A selection can be given by index or by element. Both lead to the row that is already selected
  // and must be recognised as no change.
  Run("l.selection = 1; l.selection = l.items[1];");
  EXPECT_EQ(Log(), "");
  Click("l.items[1]");
  EXPECT_EQ(Log(), "");
  Click("l.items[2]");
  EXPECT_EQ(Log(), "change");
  EXPECT_EQ(Run("l.selection.text"), "c");
  EXPECT_TRUE(plat::IsDataBrowserItemSelected(View(), Id("l.items[2]")));
  EXPECT_FALSE(plat::IsDataBrowserItemSelected(View(), Id("l.items[1]")));
  // A second click on the selected row is a double click, and no change.
  Press(Middle("l.items[2]"), 2);
  // The first press of a double click has already selected the row. The second one therefore adds
  // "double" and nothing else.
  EXPECT_EQ(Log(), "double");
}

TEST_F(Lists, CommandClickTogglesInSingleSelection) {
  List("listbox", "['a', 'b', 'c']");
  uint32_t flags = 0;
  plat::GetDataBrowserSelectionFlags(View(), &flags);
  // Single selection has the flag 2 in addition to the 8 that both modes share, which makes 10.
  EXPECT_EQ(flags, 10u);
  Click("l.items[0]");
  EXPECT_EQ(Log(), "change");
  Click("l.items[0]", plat::cmdKey);
  EXPECT_EQ(Log(), "change");
  // Clicking the selected row with Command takes its selection away, which counts as a change of
  // its own.
  EXPECT_EQ(Run("l.selection"), "null");
  Click("l.items[1]", plat::cmdKey);
  Click("l.items[2]", plat::cmdKey);
  // In single selection a Command click on another row replaces the selection, so two clicks send
  // two events and only "c" remains.
  EXPECT_EQ(Log(), "change,change");
  EXPECT_EQ(Run("l.selection.text"), "c");
  // Several rows only with multiple selection.
  Run("w.close();");
  List("listbox", "['a', 'b', 'c']", "{multiselect: true}");
  plat::GetDataBrowserSelectionFlags(View(), &flags);
  EXPECT_EQ(flags, 8u);
  Click("l.items[0]");
  Click("l.items[2]", plat::cmdKey);
  EXPECT_EQ(Run("l.selection.length + ' ' + l.selection[0].text + l.selection[1].text"), "2 ac");
  Click("l.items[1]", plat::shiftKey);
  // "a" and "c" were selected, and the Shift click on "b" between them completes the run.
  EXPECT_EQ(Run("l.selection.length"), "3");
}

TEST_F(Lists, ANodesChildrenBecomeRowsOnlyAfterOnExpand) {
  List("treeview", "[]");
  Run("var n = l.add('node', 'Fruit'); n.add('item', 'apple'); n.add('item', 'pear'); l.add('item', 'Nut');"
      "l.onExpand = function (node) { log.push('expand ' + node.text + ' ' + node.items.length);"
      "  node.add('item', 'late'); };");
  EXPECT_EQ(Rows(), 2u);
  // The node has two children in the script, but the browser is told of none until it is opened.
  EXPECT_EQ(Rows(Id("n")), 0u);
  Run("n.expanded = true;");
  EXPECT_EQ(Log(), "expand Fruit 2");
  // The row added by the handler came before the rows were filled.
  EXPECT_EQ(Rows(Id("n")), 3u);
  EXPECT_EQ(Run("n.expanded"), "true");
  // A press on the triangle closes it again.
  plat::CtlRect cell;
  plat::GetDataBrowserItemPartBounds(View(), Id("n"), plat::FourCharCode("Col0"), 0, &cell);
  // The triangle stands to the left of the cell's text, so the press goes 8 before the cell
  // begins.
  Press(plat::Point{static_cast<int16_t>((cell.top + cell.bottom) / 2), static_cast<int16_t>(cell.left - 8)}, 1);
  EXPECT_EQ(Log(), "collapse Fruit");
  EXPECT_EQ(Rows(Id("n")), 0u);
  EXPECT_EQ(Run("n.expanded"), "false");
  // Selecting a nested row opens its node; the selection reads it.
  Run("l.onExpand = function (node) { log.push('expand ' + node.text); };");
  Run("l.selection = n.items[1];");
  // A row in a closed node is not in the browser and cannot be selected there. The node is opened
  // first, which its handler hears, and the selection changes after that.
  EXPECT_EQ(Log(), "expand Fruit,change");
  EXPECT_EQ(Run("l.selection.text"), "pear");
  // A shown nested row removed takes its row along.
  Run("n.remove(n.items[1]);");
  EXPECT_EQ(Rows(Id("n")), 2u);
  WindowWidgetOf("w")->paint();
}

TEST_F(Lists, TheCheckColumnIsReservedOnceCheckedIsDefined) {
  List("listbox", "['alpha', 'beta']");
  UIWidget* row = ElementOf("l.items[0]")->widget();
  uint32_t w0 = 0, h0 = 0;
  row->getPreferredSize(w0, h0);
  Run("l.items[0].checked = false;");
  uint32_t w1 = 0, h1 = 0;
  row->getPreferredSize(w1, h1);
  // The 8 belong to the check mark's column. They are kept once "checked" has a value, even false,
  // so checking the row later does not move its text.
  EXPECT_EQ(w1, w0 + 8);
  Run("l.items[0].checked = true;");
  uint32_t w2 = 0, h2 = 0;
  row->getPreferredSize(w2, h2);
  EXPECT_EQ(w2, w1);
  EXPECT_EQ(h2, h0);
}

TEST_F(Lists, RemovingTheSelectedRowClearsItOnceAndLeavesNoRowBehind) {
  List("listbox", "['a', 'b', 'c']");
  Run("l.selection = 1; log = [];");
  Run("l.remove(l.items[1]);");
  EXPECT_EQ(Log(), "change");
  EXPECT_EQ(Run("l.selection"), "null");
  EXPECT_EQ(Rows(), 2u);
  Run("l.selection = 0; log = [];");
  Run("l.removeAll();");
  // One event for the whole removal, because there was one selected row to lose.
  EXPECT_EQ(Log(), "change");
  EXPECT_EQ(Rows(), 0u);
  EXPECT_EQ(Run("String(l.selection)"), "null");
  WindowWidgetOf("w")->paint();
  // The browser's routines for a view whose widget let go do nothing.
  plat::ControlRef view = View();
  plat::DataBrowserCallbacks callbacks;
  plat::GetDataBrowserCallbacks(view, &callbacks);
  Box()->detachView(false);
  plat::DataBrowserItemDataRecord record;
  record.boolean = true;
  // The callback finds no widget behind the view. It answers without an error and leaves the
  // record as it was, which the "true" set before the call shows.
  EXPECT_EQ(callbacks.itemDataCallback(view, 0, plat::kDataBrowserItemIsActiveProperty, &record, false), 0);
  EXPECT_TRUE(record.boolean);
  callbacks.itemNotificationCallback(view, 0, plat::kDataBrowserSelectionSetChanged);
  EXPECT_EQ(Log(), "");
}

TEST_F(Lists, RemovingAllRowsEndsAsRemovingThemOneByOne) {
  // removeAll measures the rows left once, at its end; what the list
  // shows then is what removing the rows one at a time leaves.
  std::string items = "[";
  // The rows get from 0 to 6 extra letters in turn, so their widths differ and the column's width
  // is a real result to compare.
  for (int i = 0; i < 300; ++i) {
    items += (i ? ", 'row " : "'row ") + std::to_string(i) + std::string(i % 7, 'W') + "'";
  }
  items += "]";
  struct End {
    uint16_t row = 0;
    uint16_t column = 0;
    uint32_t rows = 0;
    uint32_t top = 0;
    std::string log;
  };
  auto Remove = [&](const std::string& how) {
    List("listbox", items);
    Box()->setItemSize(100, 30); // taller than any row: the last measure shrinks it
    uint16_t row = 0;
    plat::GetDataBrowserTableViewRowHeight(View(), &row);
    // Starts scrolled down by 100 rows, so both ways of removing also have to bring the scroll
    // position back.
    plat::SetDataBrowserScrollPosition(View(), 100u * row, 0);
    Run("l.selection = 150; log = [];");
    Run(how);
    End end;
    plat::GetDataBrowserTableViewRowHeight(View(), &end.row);
    end.column = ColumnWidth();
    end.rows = Rows();
    uint32_t left = 0;
    plat::GetDataBrowserScrollPosition(View(), &end.top, &left);
    end.log = Log() + " " + Run("l.items.length") + " " + Run("String(l.selection)");
    Run("w.close();");
    return end;
  };
  const End all = Remove("l.removeAll();");
  // Goes from the last row to the first, so the indexes still to come are not shifted by the
  // removals. Both ways begin with a new list, set up alike.
  const End each = Remove("for (var i = l.items.length - 1; i >= 0; i--) l.remove(i);");
  EXPECT_EQ(all.row, 16);
  EXPECT_EQ(all.row, each.row);
  EXPECT_EQ(all.column, each.column);
  EXPECT_EQ(all.rows, 0u);
  EXPECT_EQ(all.rows, each.rows);
  EXPECT_EQ(all.top, each.top);
  EXPECT_EQ(all.log, each.log);
  // One "change" from losing the selected row 150, no rows left and no selection. Removing the
  // rows singly must not send more.
  EXPECT_EQ(all.log, "change 0 null");
}

TEST_F(Lists, RowsAddedOneAtATimePastAThousandAreAllShownInOrder) {
  // Past a thousand rows the list makes heap room as it grows.
  List("listbox", "[]");
  Run("for (var i = 0; i < 2400; i++) l.add('item', 'row ' + i);");
  EXPECT_EQ(Rows(), 2400u);
  EXPECT_EQ(Run("l.items.length"), "2400");
  // The rows picked lie past the first thousand, and the last of them ends the list. A row lost or
  // put in the wrong place while the list grew would shift these texts.
  EXPECT_EQ(Run("l.items[1023].text + '|' + l.items[1536].text + '|' + l.items[2399].text"),
            "row 1023|row 1536|row 2399");
  Run("l.removeAll();");
  EXPECT_EQ(Rows(), 0u);
}

TEST_F(Lists, EveryRowHasItsOwnGraphicsStateInTheListsFont) {
  // Rows past the shown ones and the nodes of a tree alike, as many as a
  // list makes heap room for ahead; asked twice, a row answers the same
  // state.
  std::string items = "[";
  for (int i = 0; i < 600; ++i) {
    items += (i ? ", 'r" : "'r") + std::to_string(i) + "'";
  }
  items += "]";
  for (const char* type : {"listbox", "treeview"}) {
    SCOPED_TRACE(type);
    List(type, items);
    ElementBase* list = ElementOf("l");
    ASSERT_NE(list, nullptr);
    const String font = list->widget()->getGState()->getFontName();
    for (const char* row : {"l.items[0]", "l.items[599]"}) {
      Wendlin::UIWidget* widget = ElementOf(row)->widget();
      ASSERT_NE(widget, nullptr) << row;
      Wendlin::UIWidgetGState* state = widget->getGState();
      // The state belongs to the row: it is neither the list's nor the one that the base class
      // would answer, which the qualified call asks for. Changing a row's font must not change the
      // list's.
      EXPECT_NE(state, list->widget()->getGState()) << row;
      EXPECT_NE(state, widget->UIWidget::getGState()) << row;
      // The state is made once and then kept. A new one on each call would lose what was set on
      // the one before.
      EXPECT_EQ(state, widget->getGState()) << row;
      EXPECT_EQ(state->getFontName(), font) << row;
      EXPECT_EQ(state->getFontSize(), list->widget()->getGState()->getFontSize()) << row;
    }
    Run("w.close();");
  }
}

TEST_F(Lists, RemovingTheFirstShownRowKeepsTheNextOneAtTheTop) {
  std::string items = "[";
  for (int i = 0; i < 40; ++i) {
    items += (i ? ", '" : "'") + std::to_string(i) + "'";
  }
  List("listbox", items + "]");
  uint16_t row = 0;
  plat::GetDataBrowserTableViewRowHeight(View(), &row);
  // Scrolls down by ten rows' height, which puts row 10 at the top edge.
  plat::SetDataBrowserScrollPosition(View(), 10u * row, 0);
  Run("l.remove(10);");
  uint32_t top = 0, left = 0;
  plat::GetDataBrowserScrollPosition(View(), &top, &left);
  plat::DataBrowserItemID item = 0;
  const plat::CtlRect area = plat::GetControlBounds(View());
  // The point is 2 below the inside of the frame and so falls on the topmost row that shows.
  ASSERT_TRUE(plat::GetDataBrowserItemAtPoint(
      View(), plat::Point{static_cast<int16_t>(area.top + OS_ListBoxWidget::frameInset() + 2),
                          static_cast<int16_t>(area.left + 20)},
      &item, nullptr));
  EXPECT_EQ(item, Id("l.items[10]"));
  // The row that was 11 has moved up to index 10. The scroll position had to stay for it to appear
  // where the removed one was.
  EXPECT_EQ(Run("l.items[10].text"), "11");
}

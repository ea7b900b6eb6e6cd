// The framework back end of script UI, offscreen: the dispatcher's routing,
// a script group shown in a KelvraWendlinPane over its overlay window,
// script windows bound to framework windows, and the back end's start and
// shut-down.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/controls/CSystemPane.h"
#include "framework/menus/CMenuItem.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/tests/WindowTestSupport.h"
#include "platform/app/PlatPreferences.h"
#include "platform/ctl/PlatCtl.h"
#include "platform/win/PlatWin.h"
#include "scriptbridge/pane/KelvraWendlinPane.h"
#include "scriptbridge/tarvoadapter/TarvoWidgets.h"
#include "scriptbridge/tarvoadapter/TarvoWindowWidget.h"
#include "scriptbridge/tarvoadapter/WendlinForTarvo.h"
#include "scriptruntime/engine/Engine.h"
#include "scriptruntime/nbcore/Error.h"
#include "wendlin/carbon/ViewWidgetRegistry.h"
#include "wendlin/drawing/DrawingValues.h"
#include "wendlin/element/FrameworkInfo.h"
#include "wendlin/tests/TestToolkit.h"
#include "wendlin/types/ControlElements.h"
#include "wendlin/types/MenuElement.h"
#include "wendlin/types/WindowElement.h"
#include "wendlin/views/HIViewWidget.h"
#include "wendlin/views/ViewCreators.h"
#include "wendlin/widgets/UIWidgetGState.h"

namespace Wendlin {
namespace {

using NbCore::String;
using NbCore::Variant;
using Tarvo::CFlags;
using Tarvo::CObjID;
using Tarvo::CRectL;

// Drives the back end against a fake toolkit: the fixture sets up the prototypes, a script engine
// and a started back end for each test and takes them down in turn. Tests hand framework messages
// straight to the dispatcher, or publish an object with Global and work on it through Run, then
// look at windows, widgets and the recorded alerts. Alerts live in one static list that SetUp
// clears, so an empty list means the toolkit reported nothing since. Elements in held carry one
// reference each, which TearDown gives back; a test that releases one itself must take it out of
// the list.
std::vector<std::string>& Alerts() {
  static std::vector<std::string> alerts;
  return alerts;
}
// Installed as the debug alert sink; the message is copied into a string, so the caller's buffer
// need not last.
void RecordAlert(const char* message) { Alerts().push_back(message); }

// Fixed bounds keep the script side's idea of the screen the same on every machine.
class Screen : public FrameworkInfo {
public:
  void getScreenBounds(NbCore::Rect& out) const override { out = NbCore::Rect{0, 0, 1024, 768}; }
};

// A movable, sizable document window that starts hidden. The default bounds give it a width of 400
// (500 - 100) and a height of 300 (400 - 100).
class HostWindow : public Tarvo::CWindow {
public:
  explicit HostWindow(const CRectL& bounds = CRectL(100, 100, 500, 400))
      : Tarvo::CWindow(nullptr, Tarvo::kWin_Document,
                       CFlags<unsigned long>(Tarvo::kWin_CanMove | Tarvo::kWin_CanTarget | Tarvo::kWin_CanSize),
                       Tarvo::CWindowState(Tarvo::kWinState_Normal, bounds), CObjID(), false) {
    BuildWindow();
  }
  /// Tells the script UI it goes, as the program's windows do.
  ~HostWindow() override {
    // TearDown releases the held elements after a test's local windows are gone, and a widget
    // deletes a window still attached to it, so the news must go out here, before DestructWindow.
    // The dispatcher is null where a test has already terminated the back end.
    if (TarvoEventDispatcher* dispatcher = currentTarvoDispatcher())
      dispatcher->HandleCommand(Tarvo::CCommandMessage(this, Tarvo::kMsg_DisposePane));
    DestructWindow();
  }
  /// Throws from the nested loop's start when set.
  bool failRun = false;
  bool RunStart() override {
    // The throw comes before the base's RunStart, so a failing run ends before the framework has
    // begun its loop.
    if (failRun)
      throw Tarvo::CSystemError(-50);
    return Tarvo::CWindow::RunStart();
  }
};

/// A pane whose default size is given.
class SizedPane : public Tarvo::CPane {
public:
  // The frame is 10 by 10 whatever size is given, so a preferred size of 100 by 40 must stem from
  // GetDefaultSize and not from the frame.
  SizedPane(Tarvo::CView& parent, Tarvo::CPointL size)
      : Tarvo::CPane(parent, CRectL(0, 0, 10, 10), Tarvo::kView_NoOptions, Tarvo::kBind_Fixed, CObjID()),
        fSize(size) {}
  Tarvo::CPointL GetDefaultSize() const override { return fSize; }

private:
  Tarvo::CPointL fSize;
};

// A creator that makes nothing, for prototypes such as the root window and the menu that need no
// native side here.
UIWidget* NoWindowWidget(ElementBase*, void*) { return nullptr; }

// Everything the back end leans on is made afresh for each test and destroyed after it, because
// the prototypes, registries and current dispatcher are shared by the whole process.
class TarvoAdapter : public Tarvo::testing::WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    // A skipped base set-up leaves the pointers below null; TearDown makes the same check before
    // it touches them.
    if (IsSkipped())
      return;
    Alerts().clear();
    // The sink is process-wide, so the earlier one is kept and put back at the end of TearDown.
    fPreviousSink = NbCore::SetDebugAlertSink(&RecordAlert);
    FrameworkInfo::install(&screen);
    factory = std::make_unique<WendlinTest::FakeFactory>(&screen);
    wendlin = new WendlinTest::FakeWendlin;
    wendlin->startUp(nullptr, nullptr, nullptr);
    wendlin->setResourceNameService(&factory->names);
    ASSERT_EQ(wendlin->defineApplicationFont(String("dialog"), String("Arial:12"), nullptr), 0);
    ViewWidgetRegistry::create();
    // The first window element becomes the root, whose children are the script windows made later.
    // It also stands in prototypes, which holds the reference that is released.
    root = new WindowElement(&NoWindowWidget);
    prototypes = {root, new GroupElement(&makeGroupWidget), new ButtonElement(&makeButtonWidget)};
    engine = RiReravi::Engine::createEngine(0x10000);
    tarvo = new WendlinForTarvo(nullptr);
    // Without an application the dispatcher stands free, which is why the tests call its Handle
    // methods themselves.
    ASSERT_EQ(tarvo->start(nullptr), 0);
  }
  void TearDown() override {
    if (!IsSkipped()) {
      // Elements go while the dispatcher still exists and before the back end counts leftovers.
      for (ElementBase* e : held)
        e->release();
      held.clear();
      // Some tests terminate the back end themselves; a second call would answer 501.
      if (tarvo->isInitialized())
        tarvo->terminate(nullptr);
      tarvo->release();
      engine->release();
      // Window elements can still sit in the root's list after their held reference is gone.
      // Taking the last child each time empties the list whatever its length.
      while (root->hasChildren())
        root->removeChild(root->getChildren()[root->getChildren().size() - 1]);
      wendlin->shutDown(nullptr);
      wendlin->release();
      // The root is among these, so they go after the loop that empties it and after the toolkit's
      // shut-down.
      for (NbCore::LiveObject* prototype : prototypes)
        prototype->release();
      ContainerControl::destroy();
      ViewWidgetRegistry::destroy();
      factory.reset();
      FrameworkInfo::install(nullptr);
      NbCore::SetDebugAlertSink(fPreviousSink);
    }
    WindowTest::TearDown();
  }

  /// A script window element for window, held by the test.
  ElementBase* WindowFor(Tarvo::CWindow& window, const char* type = "window") {
    ElementBase* element = tarvo->createWindowElement(String(type), window);
    if (element != nullptr)
      held.push_back(element);
    return element;
  }
  /// A script group in pane's overlay, under window's element, bound to the
  /// pane as the wrapper binds it.
  TarvoSystemPaneWidget* GroupInPane(ElementBase* window, KelvraUI::KelvraWendlinPane& pane, ElementBase** out) {
    auto* group = new GroupElement(window, String("group"));
    group->addRef();
    window->insertChild(group, -1);
    // The group first gets an ordinary view widget inside the pane's container view; the pane
    // widget is then attached to it as owner. From there on group->widget() answers the pane
    // widget, which the tests on tab stops and disposal rely on.
    group->setWidget(makeGroupWidget(group, pane.GetContainerView()));
    group->resetPropertyStates();
    TarvoSystemPaneWidget* widget = tarvo->createSystemPaneWidget(group, pane, true, true);
    group->widget()->attachOwner(widget);
    held.push_back(group);
    *out = group;
    return widget;
  }
  // Evaluating "this" yields the engine's global object, and the property put there is what later
  // scripts see under name. A failed ASSERT leaves this helper but not the calling test.
  void Global(const char* name, NbCore::LiveObject* object) {
    Variant value;
    value.setLiveObject(object);
    Variant global;
    ASSERT_TRUE(engine->evaluate(String("this"), &global, 0, 0, 0, nullptr, 0));
    ASSERT_TRUE(engine->putProperty(global, Variant(String(name)), value, 0));
  }
  // Answers the result as text, so a count of one reads "1". A failed script gives "ERROR " and
  // its code instead, and the error is cleared so that the next call starts without it.
  std::string Run(const std::string& text) {
    Variant result;
    if (!engine->evaluate(String(text.c_str()), &result, 0, 0, 0, nullptr, 0)) {
      const std::string out = "ERROR " + std::to_string(engine->getErrorInfo().code);
      engine->clearError();
      return out;
    }
    return result.toString().encode();
  }
  // The window's outer bounds in the order left, top, right, bottom; plat::Rect itself is compared
  // nowhere, so the array gives tests a value they can match at once.
  static std::array<int, 4> Screen(plat::WindowRef w) {
    plat::Rect r{};
    plat::GetWindowBounds(w, plat::kWindowStructureRgn, &r);
    return {r.left, r.top, r.right, r.bottom};
  }

  NbCore::DebugAlertSink fPreviousSink = nullptr;
  // Set by the tab stop test alone, as the directory of its temporary preferences.
  std::filesystem::path home;
  // The word class is needed: the fixture's static function Screen hides the type of that name in
  // this scope.
  class Screen screen;
  std::unique_ptr<WendlinTest::FakeFactory> factory;
  WendlinTest::FakeWendlin* wendlin = nullptr;
  WindowElement* root = nullptr;
  std::vector<NbCore::LiveObject*> prototypes;
  // One reference per entry, owned by the test.
  std::vector<ElementBase*> held;
  RiReravi::Engine* engine = nullptr;
  WendlinForTarvo* tarvo = nullptr;
};

// The dispatcher ------------------------------------------------------------------------------

class CountingHandler : public TarvoEventHandler {
public:
  // The answer true counts as handled, so the dispatcher's own result shows whether a command
  // arrived here.
  bool HandleCommand(const Tarvo::CCommandMessage&) override {
    ++commands;
    return true;
  }
  int commands = 0;
};

TEST_F(TarvoAdapter, MappingASenderTwiceKeepsTheSecondHandlerAndReportsIt) {
  TarvoEventDispatcher* dispatcher = tarvo->getEventDispatcher();
  ASSERT_NE(dispatcher, nullptr);
  HostWindow window;
  // Mappings are keyed by the messenger base, so the window is converted once and the same pointer
  // serves for adding, finding and removing.
  auto* sender = static_cast<Tarvo::CMessenger*>(&window);
  CountingHandler first, second;
  dispatcher->addMapping(sender, &first);
  EXPECT_TRUE(Alerts().empty());
  // The later handler wins, and the clash is reported rather than refused.
  dispatcher->addMapping(sender, &second);
  EXPECT_EQ(Alerts(), std::vector<std::string>{"TarvoEventDispatcher mapping already exists"});
  EXPECT_EQ(dispatcher->findHandler(sender), &second);
  EXPECT_TRUE(dispatcher->HandleCommand(Tarvo::CCommandMessage(sender, CObjID("Anything"))));
  EXPECT_EQ(second.commands, 1);
  EXPECT_EQ(first.commands, 0);

  dispatcher->removeMapping(sender, &first);
  EXPECT_EQ(dispatcher->findHandler(sender), &second) << "only its own handler takes a mapping away";
  // Locals die in reverse order, so both handlers go before the window, whose destructor still
  // sends a command. A mapping left here would lead that command to a dead handler.
  dispatcher->removeMapping(sender, &second);
  EXPECT_EQ(dispatcher->findHandler(sender), nullptr);

  // An unmapped sender's command without a name goes on to the framework.
  EXPECT_FALSE(dispatcher->HandleCommand(Tarvo::CCommandMessage(sender, CObjID(12345u))));
  EXPECT_FALSE(dispatcher->HandleValue(Tarvo::CValueMessage(sender, CObjID("Slider"), 2)));
}

class ThrowingHandler : public TarvoEventHandler {
public:
  bool HandleCommand(const Tarvo::CCommandMessage&) override { throw RuntimeError(kErrNoObject); }
};

// The exception must stop at the dispatcher: HandleCommand returns false, and one alert is all
// that is left of it.
TEST_F(TarvoAdapter, AHandlerThatThrowsIsReportedAndCountsAsNotHandled) {
  TarvoEventDispatcher* dispatcher = tarvo->getEventDispatcher();
  HostWindow window;
  ThrowingHandler handler;
  dispatcher->addMapping(&window, &handler);
  EXPECT_FALSE(dispatcher->HandleCommand(Tarvo::CCommandMessage(&window, CObjID(777u))));
  EXPECT_EQ(Alerts().size(), 1u);
  // The handler dies before the window, and the window's farewell command must find no mapping to
  // it.
  dispatcher->removeMapping(&window, &handler);
}

// Width and height are cut separately: 900 by 40 loses width but keeps its 40, and 30 by 2000
// loses height but keeps its 30. A size below both limits passes unchanged.
TEST_F(TarvoAdapter, APreferredSizeIsCutToHalfTheDesktopAndNotifyOnMoveDoesNothing) {
  HostWindow window;
  CRectL desk;
  desktop->GetDeskBounds(desk);
  struct Case {
    Tarvo::CPointL size;
    uint32_t width, height;
  } const cases[] = {
      {Tarvo::CPointL(100, 40), 100, 40},
      {Tarvo::CPointL(900, 40), static_cast<uint32_t>(desk.Width() / 2), 40},
      {Tarvo::CPointL(30, 2000), 30, static_cast<uint32_t>(desk.Height() / 2)},
  };
  for (const Case& c : cases) {
    auto* pane = new SizedPane(window, c.size);
    TarvoWidget widget(nullptr, "Test/Control");
    widget.attachControl(pane);
    uint32_t w = 0, h = 0;
    widget.getPreferredSize(w, h);
    EXPECT_EQ(w, c.width) << c.size.x;
    EXPECT_EQ(h, c.height) << c.size.y;
    widget.notify(String("onMove"), NbCore::Array());
    widget.detachControl(true);
    EXPECT_EQ(widget.getControl(), nullptr);
  }
  EXPECT_TRUE(Alerts().empty());
}

TEST_F(TarvoAdapter, ScriptMenusTakeTheCommandsAndMenuUpdatesTheirIdsName) {
  // A class prototype must exist before menu elements are made; it joins prototypes so that
  // TearDown releases it.
  auto* prototype = new MenuElement(&NoWindowWidget);
  prototypes.push_back(prototype);
  wendlin->configureMenuIds(String(), String(), String(), nullptr);
  // The name "shotCommand" is the link: the menu item and the command below carry it as their ID,
  // and the dispatcher finds the script menu by it.
  auto* command = new MenuElement(String("shotCommand"), kMenuCommand);
  Global("m", command);
  TarvoEventDispatcher* dispatcher = tarvo->getEventDispatcher();

  // "chkd" never set: the framework's check stays; set: it is the item's.
  Tarvo::CTextItem item(Tarvo::CString("Shot"), Tarvo::CItemID("shotCommand"), Tarvo::CItemFlags());
  // The item starts checked, so an update that leaves it alone can be told from one that clears
  // the check.
  item.SetChecked(true, nullptr, 0);
  const Tarvo::CMenuMessage update(Tarvo::CItemID("shotCommand"), &item, false);
  EXPECT_FALSE(dispatcher->HandleMenu(update)) << "no onDisplay: the framework goes on";
  EXPECT_TRUE(item.IsChecked());
  // Assigning false is not the same as never assigning: the property now counts as set, and the
  // next update carries its false to the item.
  Run("m.checked = false;");
  dispatcher->HandleMenu(update);
  EXPECT_FALSE(item.IsChecked());

  // A command of that name runs its onSelect; one naming no menu does not.
  Run("var ran = 0; m.onSelect = function () { ran++; };");
  EXPECT_TRUE(dispatcher->HandleCommand(Tarvo::CCommandMessage(Tarvo::CItemID("shotCommand"))));
  EXPECT_EQ(Run("ran"), "1");
  // The name is looked up before anything runs, so an ID that no script menu bears is not handled
  // and the counter stays at 1.
  EXPECT_FALSE(dispatcher->HandleCommand(Tarvo::CCommandMessage(Tarvo::CItemID("otherCommand"))));
  EXPECT_EQ(Run("ran"), "1");
  // Gives back the reference from new; this element is not in held.
  command->release();
}

// Script panels in panes ------------------------------------------------------------------------

KelvraUI::KelvraWendlinPane* MakePane(Tarvo::CView& parent, const CRectL& frame) {
  return new KelvraUI::KelvraWendlinPane(parent, frame, Tarvo::kView_NoOptions, Tarvo::kBind_Fixed, CObjID());
}

// Covers both results of setBounds: a rectangle without area sends the overlay far off screen, one
// with area puts it over the pane, offset by the window's content corner.
TEST_F(TarvoAdapter, AnEmptyRectangleParksTheOverlayAndAPlacedOneFollowsThePane) {
  HostWindow window;
  ElementBase* element = WindowFor(window);
  ASSERT_NE(element, nullptr);
  KelvraUI::KelvraWendlinPane* pane = MakePane(window, CRectL(10, 20, 110, 60));
  ElementBase* group = nullptr;
  TarvoSystemPaneWidget* widget = GroupInPane(element, *pane, &group);
  ASSERT_EQ(pane->GetHostedWidget(), widget);
  ASSERT_NE(widget->overlayWindow(), nullptr);
  EXPECT_EQ(widget->getNativeView(), pane->GetContainerView());

  // Left and right are both 30, so the width is 0 although the height is 60. That is enough to
  // park the overlay as a 1 by 1 window at -10000, -10000.
  widget->setBounds(NbCore::Rect{30, 30, 30, 90});
  EXPECT_EQ(Screen(widget->overlayWindow()), (std::array<int, 4>{-10000, -10000, -9999, -9999}));
  plat::Rect content{};
  plat::GetWindowBounds(window.GetOSWindow(), plat::kWindowContentRgn, &content);
  // Coordinates are cut, not rounded: 10.7 becomes 10, so the overlay starts at content.left + 10
  // and is 110 - 10 = 100 wide.
  widget->setBounds(NbCore::Rect{10.7, 20, 110, 60});
  EXPECT_EQ(Screen(widget->overlayWindow()),
            (std::array<int, 4>{content.left + 10, content.top + 20, content.left + 110, content.top + 60}));
  // Control rectangles run top, left, bottom, right, so 40 is the height and 100 the width. The
  // container view starts at 0, 0 because it fills the overlay, not the browser window.
  EXPECT_EQ(plat::HIViewGetFrame(pane->GetContainerView()), (plat::CtlRect{0, 0, 40, 100}));
  NbCore::Rect bounds;
  widget->getBounds(bounds);
  EXPECT_EQ(bounds.right - bounds.left, 100);
  EXPECT_TRUE(Alerts().empty());
}

// Visibility has three conditions, the container's, the pane's and the window's. Each is switched
// off in turn while the others hold, and the overlay must vanish every time.
TEST_F(TarvoAdapter, TheOverlayShowsOnlyWhileThePaneItsWindowAndTheContainerAreVisible) {
  HostWindow window;
  ElementBase* element = WindowFor(window);
  KelvraUI::KelvraWendlinPane* pane = MakePane(window, CRectL(10, 10, 110, 40));
  ElementBase* group = nullptr;
  TarvoSystemPaneWidget* widget = GroupInPane(element, *pane, &group);
  plat::WindowRef overlay = widget->overlayWindow();
  window.Show();
  widget->setVisible(true);
  EXPECT_TRUE(plat::IsWindowVisible(overlay));

  window.Hide();
  EXPECT_FALSE(plat::IsWindowVisible(overlay)) << "hiding the browser window hides the overlay";
  window.Show();
  EXPECT_TRUE(plat::IsWindowVisible(overlay));

  // The container hidden: showing the window leaves the overlay hidden.
  widget->setVisible(false);
  window.Hide();
  window.Show();
  EXPECT_FALSE(plat::IsWindowVisible(overlay));
  widget->setVisible(true);
  EXPECT_TRUE(plat::IsWindowVisible(overlay));
  // So does a hidden pane.
  pane->Hide();
  EXPECT_FALSE(plat::IsWindowVisible(overlay));
  window.Hide();
}

TEST_F(TarvoAdapter, APaneOfContainersWithoutLeavesIsNeverATabStop) {
  HostWindow window;
  ElementBase* element = WindowFor(window);
  KelvraUI::KelvraWendlinPane* pane = MakePane(window, CRectL(10, 10, 110, 40));
  ElementBase* group = nullptr;
  GroupInPane(element, *pane, &group);
  ASSERT_NE(group, nullptr);
  // Nested empty groups.
  auto* inner = new GroupElement(group, String("group"));
  // Two groups, one within the other and neither with a control inside, so a search that stops at
  // the first child would be misled.
  group->insertChild(inner, -1);
  // A view of its own, in the pane's overlay, which goes with its widget.
  inner->setWidget(makeGroupWidget(inner, nullptr));
  auto* paneWidget = static_cast<TarvoSystemPaneWidget*>(group->widget());
  // The inner group keeps its plain view widget, while the outer one answers the pane widget.
  // Although made without a parent view, the inner view lies in the overlay window.
  auto* innerWidget = dynamic_cast<MacOS_HIViewWidget*>(inner->widget());
  ASSERT_NE(innerWidget, nullptr);
  EXPECT_EQ(plat::GetControlOwner(innerWidget->getContentView()), paneWidget->overlayWindow());
  EXPECT_FALSE(pane->IsTabStopView());
  EXPECT_TRUE(Alerts().empty());

  // A button among them makes it one, with full keyboard access.
  home = std::filesystem::temp_directory_path() / ("tarvo-prefs-" + std::to_string(::getpid()));
  std::filesystem::create_directories(home);
  setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  // Cached preferences are dropped after the directory is switched, so that the next read comes
  // from the new place.
  plat::app::ForgetPreferences();
  const plat::app::PrefValue mode = plat::app::PrefValue::Integer(2);
  plat::app::SetPreference("com.tovik.Kelvra", "AppleKeyboardUIMode", &mode);
  Global("g", inner);
  // The script's last expression is the button's text, so "Go" also proves that no statement
  // before it failed; an error would read "ERROR" and a code.
  EXPECT_EQ(Run("var b = g.add('button', undefined, 'Go'); b.visible = true; b.enabled = true; b.text"), "Go");
  EXPECT_TRUE(pane->IsTabStopView());
  // The cached mode is dropped before the directory goes, so that it does not carry over into
  // later tests.
  plat::app::ForgetPreferences();
  std::filesystem::remove_all(home);
}

// The pane goes before the element. The widget must let go of the pane on the disposal message yet
// stay with the element, which can still call it afterwards.
TEST_F(TarvoAdapter, ThePanesDisposalLeavesTheElementWithAWidgetWithoutControl) {
  HostWindow window;
  ElementBase* element = WindowFor(window);
  KelvraUI::KelvraWendlinPane* pane = MakePane(window, CRectL(10, 10, 110, 40));
  ElementBase* group = nullptr;
  TarvoSystemPaneWidget* widget = GroupInPane(element, *pane, &group);
  TarvoEventDispatcher* dispatcher = tarvo->getEventDispatcher();
  EXPECT_EQ(dispatcher->findHandler(pane), widget);
  // The framework announces the pane's disposal (through the application,
  // which hands it to the dispatcher).
  EXPECT_TRUE(dispatcher->HandleCommand(Tarvo::CCommandMessage(pane, Tarvo::kMsg_DisposePane)));
  EXPECT_EQ(widget->getControl(), nullptr);
  EXPECT_EQ(dispatcher->findHandler(pane), nullptr);
  EXPECT_EQ(pane->GetHostedWidget(), nullptr);
  // By now the mapping, the widget's control and the pane's hosted widget are all cleared, so the
  // deletion leaves no pointer to the pane behind in them.
  delete pane;
  EXPECT_EQ(group->widget(), widget) << "the element keeps its widget";
  EXPECT_FALSE(widget->hasNativeControl());
}

// Script windows on framework windows -------------------------------------------------------------

TEST_F(TarvoAdapter, ADialogRunsItsLoopAndIsDetachedAfterItClosesAlsoWhenTheLoopFails) {
  for (bool fail : {false, true}) {
    // Made with new because the widget deletes the window once the modal run ends; a local window
    // would be destroyed a second time.
    auto* window = new HostWindow;
    window->failRun = fail;
    ElementBase* element = WindowFor(*window, "dialog");
    ASSERT_NE(element, nullptr);
    auto* widget = dynamic_cast<TarvoWindowWidget*>(element->widget());
    ASSERT_NE(widget, nullptr);
    // Taken before the run, so the check below compares with the depth the toolkit had and does
    // not assume 0.
    const int32_t depth = wendlin->modalDepth();
    if (fail) {
      // The error passes through showOrHide to the caller, and the modal state must be undone on
      // the way out.
      EXPECT_THROW(widget->showOrHide(true), Tarvo::CSystemError);
      EXPECT_EQ(widget->getWindow(), window) << "a failed run leaves the window attached";
      // The failed run did not delete the window, so it is destroyed here; the successful branch
      // has nothing left to delete.
      widget->detachWindow(true);
    } else {
      widget->showOrHide(true);
      EXPECT_EQ(widget->getWindow(), nullptr) << "detached and gone";
    }
    EXPECT_EQ(wendlin->modalDepth(), depth);
    EXPECT_EQ(TarvoWindowWidget::activeWindowCount(), 0);
    EXPECT_FALSE(desktop->InModalState());
  }
}

// A close box does not end this window: the message runs the element's hide, which takes the
// window off screen and out of the active stack, and the mapping stays so that it can be shown
// again.
TEST_F(TarvoAdapter, ACloseBoxHidesANonDialogThroughItsHideMethodAndKeepsItAttached) {
  HostWindow window;
  ElementBase* element = WindowFor(window);
  auto* widget = dynamic_cast<TarvoWindowWidget*>(element->widget());
  Global("w", element);
  Run("w.show()");
  EXPECT_TRUE(window.IsVisible());
  EXPECT_EQ(TarvoWindowWidget::activeWindowCount(), 1);
  TarvoEventDispatcher* dispatcher = tarvo->getEventDispatcher();
  EXPECT_TRUE(dispatcher->HandleCommand(Tarvo::CCommandMessage(&window, Tarvo::kID_CloseBox)));
  EXPECT_FALSE(window.IsVisible()) << "hidden through the element's hide";
  EXPECT_EQ(TarvoWindowWidget::activeWindowCount(), 0);
  EXPECT_EQ(widget->getWindow(), &window);
  EXPECT_EQ(dispatcher->findHandler(&window), widget) << "still attached";
}

TEST_F(TarvoAdapter, WindowFramesDefaultButtonsAndMoves) {
  HostWindow window(CRectL(100, 100, 400, 300));
  ElementBase* element = WindowFor(window);
  auto* widget = dynamic_cast<TarvoWindowWidget*>(element->widget());
  ASSERT_NE(widget, nullptr);

  NbCore::Rect frame;
  widget->getFrameBounds(frame);
  // The rectangle asks for 200 more in width and 100 more in height along with the corner 50, 60.
  // Only the corner takes effect.
  widget->setFrameBounds(NbCore::Rect{50, 60, 50 + frame.width() + 200, 60 + frame.height() + 100});
  NbCore::Rect moved;
  widget->getFrameBounds(moved);
  EXPECT_EQ(moved.left, 50);
  EXPECT_EQ(moved.top, 60);
  EXPECT_EQ(moved.width(), frame.width()) << "a larger frame moves but keeps the size";
  EXPECT_EQ(moved.height(), frame.height());

  // A default button that is no framework push button changes nothing.
  auto* pane = new SizedPane(window, Tarvo::CPointL(10, 10));
  TarvoWidget notAButton(nullptr, "Test/Pane");
  notAButton.attachControl(pane);
  // Both setters take a widget whose control is a plain pane without complaint and leave the
  // window's default button null.
  widget->setDefaultButton(&notAButton);
  widget->setCancelButton(&notAButton);
  EXPECT_EQ(window.GetDefaultButton(), nullptr);
  notAButton.detachControl(false);
  // The getter is not served at all and throws, even though the setter above accepts its argument
  // quietly.
  EXPECT_THROW(widget->getDefaultButton(), RuntimeError);

  // A live move that changed nothing calls no handler; a finished one does.
  Global("w", element);
  Run("var log = []; w.onMoving = function () { log.push('moving'); }; w.onMove = function () { log.push('move'); };");
  // The frame was moved above, so the element rereads its two locations first. The live move that
  // follows then finds them equal to the window's and has no change to tell the script.
  element->rereadProperty(NbCore::MemberID("locn"));
  element->rereadProperty(NbCore::MemberID("floc"));
  TarvoEventDispatcher* dispatcher = tarvo->getEventDispatcher();
  // Phase 6 is taken but logs nothing, since nothing changed; phase 2 logs "move" without asking
  // for a change; phase 9 is taken and runs no handler.
  EXPECT_TRUE(dispatcher->HandleValue(Tarvo::CValueMessage(&window, Tarvo::kMsg_WindowMove, 6)));
  EXPECT_EQ(Run("log.join(',')"), "");
  EXPECT_TRUE(dispatcher->HandleValue(Tarvo::CValueMessage(&window, Tarvo::kMsg_WindowMove, 2)));
  EXPECT_EQ(Run("log.join(',')"), "move");
  EXPECT_TRUE(dispatcher->HandleValue(Tarvo::CValueMessage(&window, Tarvo::kMsg_WindowMove, 9)))
      << "other phases are taken without a call";
  EXPECT_EQ(Run("log.join(',')"), "move");
}

TEST_F(TarvoAdapter, ReEnablingAWindowGivesTheFocusBackToItsEarlierHolder) {
  HostWindow window;
  window.Show();
  window.Select();
  auto* holder = new SizedPane(window, Tarvo::CPointL(10, 10));
  // Both permissions are given before the pane asks for the focus, so that BecomeBullseye can
  // succeed.
  holder->SetCanTarget(true);
  holder->SetCanBullseye(true);
  ASSERT_TRUE(holder->BecomeBullseye(true));
  ElementBase* element = WindowFor(window);
  auto* widget = dynamic_cast<TarvoWindowWidget*>(element->widget());
  widget->setEnabled(false);
  EXPECT_FALSE(widget->isEnabled());
  // The focus moves to the window while the element is disabled. Without this step the holder
  // might simply have kept it, and the check below would say nothing about enabling.
  window.BecomeBullseye(true);
  widget->setEnabled(true);
  EXPECT_TRUE(holder->IsBullseye());
  window.Hide();
}

// The window is never shown, so attaching it pushes nothing and the stack is empty. Removing from
// it yields an alert and leaves the count at 0, not below.
TEST_F(TarvoAdapter, RemovingFromAnEmptyActiveStackIsReported) {
  HostWindow window;
  ElementBase* element = WindowFor(window);
  ASSERT_NE(element, nullptr);
  ASSERT_EQ(TarvoWindowWidget::activeWindowCount(), 0);
  TarvoWindowWidget::removeActiveWindow(&window);
  EXPECT_EQ(Alerts(), std::vector<std::string>{"removeActiveTarvoWindow found empty stack"});
  EXPECT_EQ(TarvoWindowWidget::activeWindowCount(), 0);
}

// The back end -----------------------------------------------------------------------------------

TEST_F(TarvoAdapter, TheBackEndStartsOnceAndReportsWhatIsLeftAtShutDown) {
  // Never started, so it makes no element and terminate answers 501. Its release skips terminate,
  // and the dispatcher of the fixture's back end stays current throughout.
  auto* fresh = new WendlinForTarvo(nullptr);
  HostWindow window;
  EXPECT_EQ(fresh->createWindowElement(String("window"), window), nullptr) << "before start";
  NbCore::Error error;
  EXPECT_EQ(fresh->terminate(&error), 501);
  EXPECT_EQ(error.getCode(), 501);
  fresh->release();

  EXPECT_EQ(tarvo->start(nullptr), -33) << "started already";
  HostWindow other;
  ASSERT_NE(WindowFor(window), nullptr);
  ASSERT_NE(WindowFor(other), nullptr);
  NbCore::Error left;
  // The root and the two windows make a count of 3, less the root 2. The report already carries
  // -33, so terminate does not push the status again and the message with the count remains the
  // newest text.
  EXPECT_EQ(tarvo->terminate(&left), -33);
  EXPECT_EQ(left.getCode(), -33);
  EXPECT_EQ(left.getMessage().encode(), "WindowElement shutdown failed: 2 elements remaining");
  EXPECT_EQ(tarvo->getEventDispatcher(), nullptr);
}

// The defaults take their grey from the current back end, which is the one made last, so each case
// makes its own and releases it before the next.
TEST_F(TarvoAdapter, TheDefaultBrushAndPenFollowTheInterfaceLevelOfTheBackEndsHost) {
  struct Case {
    bool withSource;
    float level;
    float grey;
    float text;
  };
  // The grey is the level in 255ths, cut to a whole number: 0.2 gives 51, and 0.47 gives 119.85
  // and so 119. The text is white on the dark level and black on the light ones.
  const Case cases[] = {
      {false, 0.0f, 214.0f / 255.0f, 0.0f}, // no source: the setting's default, light
      {true, 0.2f, 51.0f / 255.0f, 1.0f},   // dark: white text
      {true, 0.47f, 119.0f / 255.0f, 0.0f}, // 0.47 counts as light
  };
  for (const Case& c : cases) {
    // A local copy, because a lambda captures variables and not members of c.
    const float level = c.level;
    auto* backEnd = c.withSource ? new WendlinForTarvo(nullptr, [level] { return level; }) : new WendlinForTarvo(nullptr);
    NbCore::LiveObject* brush = TarvoWidgetGState::newDefaultBackgroundBrush();
    NbCore::LiveObject* pen = TarvoWidgetGState::newDefaultForegroundPen();
    auto* fill = dynamic_cast<Wendlin::UIBrush*>(brush);
    auto* line = dynamic_cast<Wendlin::UIPen*>(pen);
    ASSERT_NE(fill, nullptr);
    ASSERT_NE(line, nullptr);
    for (float channel : {fill->record().red, fill->record().green, fill->record().blue})
      EXPECT_FLOAT_EQ(channel, c.grey) << "level " << c.level;
    for (float channel : {line->record().red, line->record().green, line->record().blue})
      EXPECT_FLOAT_EQ(channel, c.text) << "level " << c.level;
    brush->release();
    pen->release();
    backEnd->release();
  }
}

TEST_F(TarvoAdapter, AHostWindowsElementGivenBackLeavesNothingForTheShutDown) {
  auto* window = new HostWindow;
  // Called directly and not through WindowFor: disposeWindowElement gives the reference back, and
  // an entry in held would be released a second time.
  ElementBase* element = tarvo->createWindowElement(String("window"), *window);
  ASSERT_NE(element, nullptr);
  ASSERT_GE(root->getChildren().indexOf(element), 0) << "listed with the script windows";
  // As the program's windows go: the element is given back after the
  // window told the script UI, or without that, and the window is never
  // deleted by it.
  WendlinForTarvo::disposeWindowElement(element);
  EXPECT_EQ(root->getChildren().indexOf(element), -1);
  // Disposal detached the window without destroying it, so it is still the test's to delete.
  ASSERT_TRUE(Tarvo::CMessenger::IsValid(window));
  delete window;
  NbCore::Error left;
  // Status 0 means that just the root was left: 1 window counted, less the root, gives 0 to
  // report.
  EXPECT_EQ(tarvo->terminate(&left), 0) << left.getMessage().encode();
}

TEST_F(TarvoAdapter, ATypeEndingInDialogMakesADialog) {
  HostWindow window;
  struct Case {
    const char* type;
    bool dialog;
  } const cases[] = {{"xdialog", true}, {"dialog", true}, {"dialogx", false}, {"window", false}};
  // What counts is the end of the type name: "xdialog" ends in "dialog" and makes one, "dialogx"
  // merely contains it and does not.
  for (const Case& c : cases) {
    ElementBase* element = WindowFor(window, c.type);
    ASSERT_NE(element, nullptr);
    auto* base = dynamic_cast<WindowElementBase*>(element);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->isDialog(), c.dialog) << c.type;
    // The element goes within the round, so its entry leaves held as well, or TearDown would
    // release it again.
    element->release();
    held.pop_back();
  }
}

/// A widget with a graphics state of its own, as the edit texts have.
class PenState : public UIWidgetGState {
public:
  using UIWidgetGState::UIWidgetGState;
  // The conversions do nothing, as the test reads the pen itself and no converted colour.
  void convertBackgroundColour(uint32_t, ColorComponents&) override {}
  void convertForegroundColour(uint32_t, ColorComponents&) override {}
};
class PenWidget : public UIWidget {
public:
  // The state is a member, so it lives and dies with the widget and getGState can hand out its
  // address.
  explicit PenWidget(ElementBase* element) : UIWidget(element), state(this) {}
  UIWidgetGState* getGState() override { return &state; }
  PenState state;
};
// Registered as the edit text's own creator; its address is what the test compares to see that the
// hook left that entry alone.
UIWidget* MakePenWidget(ElementBase* element, void*) { return new PenWidget(element); }

TEST_F(TarvoAdapter, EditTextsInHostWindowsDrawTheirTextWithTheBlackPen) {
  // The class has to exist before the first host window, for that is when the hooks look it up. No
  // drop-down list class is set up here, and the hooks pass over it.
  auto* editText = new EditTextElement(&MakePenWidget);
  prototypes.push_back(editText);
  EXPECT_FALSE(WendlinForTarvo::hasTextPenHooks()) << "not before the first host window";
  EXPECT_EQ(editText->getClassDefault(String("KelvraMainWindow")), nullptr);
  HostWindow window;
  ASSERT_NE(WindowFor(window), nullptr);
  ASSERT_TRUE(WendlinForTarvo::hasTextPenHooks());
  // This creator is the hook. It finds the class's own creator by the class name of the element it
  // is given, so passing the prototype is enough.
  WidgetCreator themed = editText->getClassDefault(String("KelvraMainWindow"));
  ASSERT_NE(themed, nullptr) << "the host windows' theme makes edit texts through the hook";
  EXPECT_EQ(editText->getClassDefault(String()), &MakePenWidget) << "the class's own creator stays";

  UIWidget* widget = themed(editText, nullptr);
  ASSERT_NE(widget, nullptr) << "the hook makes the widget with the class's creator";
  auto* pen = dynamic_cast<UIPen*>(widget->getGState()->getForegroundPen(true));
  ASSERT_NE(pen, nullptr);
  EXPECT_EQ(widget->getGState()->getForegroundPen(false), pen) << "one pen for both states";
  EXPECT_TRUE(pen->record().hasColor);
  EXPECT_EQ(pen->record().red, 0.0f);
  EXPECT_EQ(pen->record().alpha, 1.0f);
  // The creator was called directly and nothing attached the widget to an element, so the test
  // deletes it.
  delete widget;

  for (ElementBase* e : held)
    e->release();
  // Emptied by hand because the elements must go before terminate, and TearDown would otherwise
  // release them again.
  held.clear();
  tarvo->terminate(nullptr);
  EXPECT_FALSE(WendlinForTarvo::hasTextPenHooks());
  // The host theme had no creator before the hook, so giving back the replaced one leaves null.
  EXPECT_EQ(editText->getClassDefault(String("KelvraMainWindow")), nullptr) << "the hook is gone";
}

TEST_F(TarvoAdapter, AFrameworkRepaintLeavesTheScriptsControlsDrawn) {
  HostWindow window;
  ElementBase* element = WindowFor(window);
  ASSERT_NE(element, nullptr);
  Global("w", element);
  Run("var b = w.add('button', [10, 10, 110, 40], 'Go'); w.show();");
  plat::WindowRef os = window.GetOSWindow();
  ASSERT_NE(os, nullptr);
  // What the framework's eraser leaves, far from the button.
  auto repaint = [&] {
    // The region covers the window's full 400 by 300 content, so the eraser passes over the button
    // as well.
    window.InvalidateContext(Tarvo::CRegion(0, 0, 400, 300));
    window.UpdateAll();
  };
  repaint();
  // A pixel well away from the button serves as the background value, so no colour needs to be
  // assumed.
  const uint32_t erased = plat::GetWindowBackingPixel(os, 300, 250);
  auto* button = dynamic_cast<MacOS_HIViewWidget*>(element->getChildren()[0]->widget());
  ASSERT_NE(button, nullptr);
  // Where the window's layout placed it.
  const plat::CtlRect at = plat::GetControlBounds(button->getContentView());
  // Counts the pixels that differ from the erased background, 2 in from each edge; a view of 100
  // by 30 would have 96 by 26 looked at.
  auto drawnInButton = [&] {
    int drawn = 0;
    for (int y = at.top + 2; y < at.bottom - 2; ++y)
      for (int x = at.left + 2; x < at.right - 2; ++x)
        drawn += plat::GetWindowBackingPixel(os, x, y) != erased;
    return drawn;
  };
  EXPECT_GT(drawnInButton(), 0) << "the button is drawn over the framework's repaint";
  // Without the hook the same repaint leaves only the eraser there.
  window.SetPostDrawHook(nullptr, nullptr);
  repaint();
  EXPECT_EQ(drawnInButton(), 0);
}

} // namespace
} // namespace Wendlin

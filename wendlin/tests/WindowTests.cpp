// Windows from script text: the modal run of dialogs and its result,
// palettes, the windows disabled while a dialog runs, the first size, the
// style bits, the class "Window" itself and proxy windows.

#include <gtest/gtest.h>

#include "wendlin/tests/ScriptUITest.h"

using namespace WendlinTest;
using NbCore::Variant;

namespace {

using Windows = ScriptUI;

} // namespace

// show() returns only when the dialog's run ends, so each case queues its ending beforehand and
// the queued step acts from inside the run. The value of the script is then what show() answered:
// 1 for the default button, 2 for cancelling or the close control, the number given to close, and
// 0 when none was given or the dialog was hidden.
TEST_F(Windows, ADialogAnswersHowItsRunEnded) {
  struct Case {
    const char* how;
    // Takes the fixture as a parameter, so the table can be built without capturing the running
    // test.
    std::function<void(Windows&)> end;
    const char* result;
  };
  const Case cases[] = {
      {"default button", [](Windows& t) { NativeOf(t.WindowOf("d")).click(true); }, "1"},
      {"cancel button", [](Windows& t) { NativeOf(t.WindowOf("d")).click(false); }, "2"},
      {"close control", [](Windows& t) { NativeOf(t.WindowOf("d")).close(); }, "2"},
      {"close(7)", [](Windows& t) { t.Run("d.close(7)"); }, "7"},
      {"close()", [](Windows& t) { t.Run("d.close()"); }, "0"},
      {"hide()", [](Windows& t) { t.Run("d.hide()"); }, "0"},
  };
  for (const Case& c : cases) {
    ThenDo([this, &c] { c.end(*this); });
    EXPECT_EQ(Run("var d = new Window('dialog', 'T'); d.show()"), c.result) << c.how;
    // A step left over here would act on the dialog of the next case.
    EXPECT_TRUE(UserSteps().empty()) << c.how;
    // The run tore the native window down; the element stays.
    EXPECT_EQ(WindowOf("d")->widget(), nullptr) << c.how;
  }
}

TEST_F(Windows, ADialogCannotShowItselfWhileItRunsButShowsAgainAfterwards) {
  // The script catches the error itself and answers its message, so the run goes on and the second
  // step can still end it.
  Then("try { d.show(); 'shown' } catch (e) { e.message }");
  Then("d.close(3)");
  EXPECT_EQ(Run("var d = new Window('dialog', 'first'); d.show()"), "3");
  // Two steps show that the refused show() did not end the run, and the check guards the index
  // below.
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0], "It is illegal to hide a dialog window then show it again");
  // Changed after the run, shown again: a new native window with the new
  // title.
  std::string seen;
  ThenDo([&] {
    // The title is read inside the run, since the native window is gone once show() returns.
    seen = static_cast<ControlWidget*>(WindowOf("d")->widget())->text.encode();
    Run("d.close(4)");
  });
  EXPECT_EQ(Run("d.text = 'second'; d.show()"), "4");
  EXPECT_EQ(seen, "second");
  // The refused show() leaves no "run" entry of its own. Each "end" carries the number that was
  // passed to close.
  EXPECT_EQ(WindowLog(), (std::vector<std::string>{"run ", "end 3", "run ", "end 4"}));
}

TEST_F(Windows, PalettesShowAtOnceAndHide) {
  // The three values are read in order: invisible after construction, 0 from show() without
  // waiting for an end, then visible.
  EXPECT_EQ(Run("var p = new Window('palette', 'P'); [p.visible, p.show(), p.visible].join()"), "false,0,true");
  EXPECT_EQ(Run("p.hide(); p.visible"), "false");
  // Hiding an invisible window does nothing.
  EXPECT_EQ(Run("p.hide(); p.visible"), "false");
  // Unlike a dialog after its run, a hidden palette keeps its native window.
  EXPECT_NE(WindowOf("p")->widget(), nullptr);
  // The log stays empty because a palette goes through no modal run.
  EXPECT_TRUE(WindowLog().empty());
}

TEST_F(Windows, ADialogsRunDisablesTheOtherWindowsUntilItEnds) {
  // One window is enabled and one was disabled by the script beforehand, which tells restoring the
  // earlier state apart from simply enabling everything.
  Run("var on = new Window('window', 'on'); var off = new Window('window', 'off'); off.enabled = false;"
      "var d = new Window('dialog', 'd');");
  Then("[on.enabled, off.enabled, d.enabled].join()");
  // A window made while the dialog runs starts disabled as well, although it did not exist when
  // the run began.
  Then("var late = new Window('window', 'late'); late.enabled");
  Then("d.close()");
  EXPECT_EQ(Run("d.show()"), "0");
  EXPECT_EQ(steps, (std::vector<std::string>{"false,false,true", "false", "undefined"}));
  // The window the script disabled stays disabled, while the one made during the run is enabled
  // along with the rest.
  EXPECT_EQ(Run("[on.enabled, off.enabled, late.enabled, d.enabled].join()"), "true,false,true,true");
}

// The steps are recorded as they finish, not as they start. The inner show() begins first, but its
// 5 comes third, after "false" from reading outer.enabled and "undefined" from inner.close(5),
// which both happen inside it. Only then does "true,true" show the outer dialog enabled again.
TEST_F(Windows, ADialogRunFromAnotherDialogRestoresItsPredecessor) {
  Run("var outer = new Window('dialog', 'outer'); var inner = new Window('dialog', 'inner');");
  Then("inner.show()"); // runs nested: its own steps follow
  Then("outer.enabled");
  Then("inner.close(5)");
  Then("[outer.enabled, inner.enabled].join()");
  Then("outer.close(6)");
  EXPECT_EQ(Run("outer.show()"), "6");
  EXPECT_EQ(steps, (std::vector<std::string>{"false", "undefined", "5", "true,true", "undefined"}));
  // Once the outermost run has ended no dialog is current any more.
  EXPECT_EQ(Wendlin::WindowElement::getCurrentModalDialog(), nullptr);
}

TEST_F(Windows, AWindowDestroyedWhileDisabledIsNotTouchedWhenTheRunEnds) {
  Run("var gone = new Window('window', 'gone'); var d = new Window('dialog', 'd');");
  // The pointer adds no reference, so the window can still be destroyed by the steps below.
  Wendlin::WindowElement* window = WindowOf("gone");
  ASSERT_NE(window, nullptr);
  const int32_t before = Wendlin::WindowElementBase::windowCount();
  ThenDo([&] {
    // The script variable, the engine's uncollected object and the root's child list are given up
    // in turn. The window is destroyed with the last of them, while the dialog still runs.
    Run("gone = null");
    engine->collectGarbage();
    root->removeChild(window); // the list's reference was the last
    EXPECT_EQ(Wendlin::WindowElementBase::windowCount(), before - 1);
    // The pointer is dangling by now and serves as a mere address. The false answer shows that the
    // window had already left the list of disabled windows, so the end of the run will not reach
    // for it.
    EXPECT_FALSE(Wendlin::WindowElement::forgetDisabledWindow(window));
    Run("d.close(1)");
  });
  EXPECT_EQ(Run("d.show()"), "1");
}

TEST_F(Windows, AWindowPastTheScreenIsCutToItWhenFirstShown) {
  // The screen is 1024 x 768: at most 974 x 718.
  Then("[big.size.width, big.size.height, small.size.width, small.size.height].join()");
  Then("big.close()");
  // Width and height are limited separately: the big window's 2000 becomes 974, while its 100 is
  // below 718 and stays. The small one fits and keeps 300 x 200. Both are read by the queued step,
  // as show() on the dialog does not return before its end.
  EXPECT_EQ(Run("var small = new Window('palette', 's', [0, 0, 300, 200]); small.show();"
                "var big = new Window('dialog', 'b', [0, 0, 2000, 100]); big.show()"),
            "0");
  EXPECT_EQ(steps[0], "974,100,300,200");
}

TEST_F(Windows, CreationPropertiesSetTheStyleBits) {
  // The undefined in third place skips the bounds, so the properties object lands in the fourth.
  Run("var w = new Window('window', 't', undefined,"
      "  {closeButton: false, maximizeButton: false, borderless: false, resizeable: true});"
      "var b = new Window('window', 't', undefined, {borderless: true, independent: false});");
  // The mask keeps bits 4 to 10, so other creation flags cannot disturb the comparison. For the
  // first window 0x520 remains, and 0x10 is clear although borderless was named, since its value
  // was false.
  EXPECT_EQ(WindowOf("w")->getCreationFlags() & 0x7F0, 0x20u | 0x100u | 0x400u);
  EXPECT_EQ(WindowOf("b")->getCreationFlags() & 0x7F0, 0x10u);
}

TEST_F(Windows, ShowAndHideAreForWindowsOnly) {
  Variant result;
  EXPECT_EQ(root->call(NbCore::MemberID("show"), NbCore::Array(), result, nullptr), 0);
  // The display group of windows refuses elements that are no windows.
  auto* group = static_cast<NbCore::LiveComponent*>(root->lookupComponent(NbCore::MemberID("show")));
  ASSERT_NE(group, nullptr);
  // A plain object without any element behind it is passed as the owner, which the group must
  // answer with 24 for both methods.
  auto* other = new NbCore::LiveObject(NbCore::String("Other"), true);
  EXPECT_EQ(group->call(other, NbCore::MemberID("show"), NbCore::Array(), result, nullptr), 24);
  EXPECT_EQ(group->call(other, NbCore::MemberID("hide"), NbCore::Array(), result, nullptr), 24);
  other->release();
}

TEST_F(Windows, TheClassFindsWindowsByNameOrByTypeAndTitle) {
  // Both windows share the title, so a search by title alone depends on which window comes first,
  // and one with a type depends on the type.
  Run("var a = new Window('dialog', 'T', undefined, {name: 'x'}); var b = new Window('palette', 'T');");
  EXPECT_EQ(Run("Window.find('x') == a"), "true");
  EXPECT_EQ(Run("Window.find('X') == a"), "true"); // letter case is not compared
  EXPECT_EQ(Run("Window.find('dialog', 'T') == a"), "true");
  EXPECT_EQ(Run("Window.find('palette', 'T') == b"), "true");
  // An empty type, the text 'null' and a real null all leave the type open, and the window made
  // first is found.
  EXPECT_EQ(Run("Window.find('', 'T') == a"), "true");
  EXPECT_EQ(Run("Window.find('null', 'T') == a"), "true");
  EXPECT_EQ(Run("Window.find(null, 'T') == a"), "true");
  EXPECT_EQ(Run("Window.find('window', 'T')"), "null");
  EXPECT_EQ(Run("Window.find('nobody')"), "null");
  // Only the code is compared, as the message text follows it.
  EXPECT_EQ(Run("Window.find()").substr(0, 8), "ERROR 20");
}

TEST_F(Windows, TheClassShowsTheScriptDialogs) {
  // The factory supplies the answers and records what it was asked, so no real dialog has to
  // appear.
  factory->confirmAnswer = false;
  EXPECT_EQ(Run("[Window.confirm('m', true, 't'), Window.confirm('n')].join()"), "false,false");
  factory->promptText = NbCore::String("typed");
  EXPECT_EQ(Run("Window.prompt('q', 'preset', 'pt')"), "typed");
  factory->promptAnswer = false;
  // A cancelled prompt gives null, which a script can tell from an empty text that was confirmed.
  EXPECT_EQ(Run("Window.prompt('q') === null"), "true");
  EXPECT_EQ(Run("Window.alert('a', 'at', true); Window.alert('b')"), "undefined");
  // The last field of confirm is the reverse of the script's second argument: true is recorded as
  // 0 and a missing one as 1. For alert the third argument is passed as it is, with 0 when
  // missing.
  EXPECT_EQ(factory->asked, (std::vector<std::string>{"confirm m|t|0", "confirm n||1", "prompt q|preset|pt",
                                                      "prompt q||", "alert a|at|1", "alert b||0"}));
  EXPECT_EQ(Run("Window.version"), "5.1.41");
  EXPECT_EQ(Run("Window.coreVersion"), "5.3.13");
  // The answer is the translation found for the key and not the default text after the equals
  // sign.
  EXPECT_EQ(Run("Window.getResourceText('$$$/Test/Hello=Hello')"), "Hallo");
  EXPECT_EQ(Run("try { Window.version = 'x'; 'set' } catch (e) { e.number }"), "2");
}

TEST_F(Windows, EmbeddingInOneHostWindowTwiceGivesOneProxy) {
  // Only the address of this variable matters: it is the handle by which a proxy is found again.
  int native = 0;
  using Wendlin::ProxyWindowElement;
  ProxyWindowElement* proxy = ProxyWindowElement::findOrCreate(nullptr, &native, &MakeWindowWidget, nullptr);
  EXPECT_EQ(ProxyWindowElement::findOrCreate(nullptr, &native, &MakeWindowWidget, nullptr), proxy);
  int other = 0;
  EXPECT_NE(ProxyWindowElement::findOrCreate(nullptr, &other, &MakeWindowWidget, nullptr), proxy);
  EXPECT_EQ(proxy->getClassName().encode(), "Window");
  Variant type;
  proxy->get(NbCore::MemberID("type"), type, nullptr);
  EXPECT_EQ(type.toString().encode(), "application");
  EXPECT_FALSE(proxy->isDialog());
  // The script sees the host's window but cannot change, show or close it.
  NbCore::Error error;
  EXPECT_EQ(proxy->put(NbCore::MemberID("text"), Variant(NbCore::String("t")), &error), 46);
  Variant result;
  EXPECT_EQ(proxy->call(NbCore::MemberID("show"), NbCore::Array(), result, nullptr), 2);
  // The title is set on the widget itself, past the element, so reading it back shows that the
  // proxy asks the native window.
  static_cast<ControlWidget*>(proxy->widget())->text = NbCore::String("host title");
  Variant text;
  proxy->get(NbCore::MemberID("text"), text, nullptr);
  EXPECT_EQ(text.toString().encode(), "host title");
  // Its handlers are never called.
  EXPECT_EQ(proxy->callHandler(NbCore::String("onShow"), NbCore::Array(), result, nullptr), 0);
  EXPECT_TRUE(result.isUndefined());
  // Without a host window there is nothing to stand for, so the call throws instead of answering
  // null.
  EXPECT_THROW(ProxyWindowElement::findOrCreate(nullptr, nullptr, &MakeWindowWidget, nullptr), Wendlin::RuntimeError);
}

TEST_F(Windows, ActivationRunsTheWindowsHandlers) {
  // The handlers write to a script array, which keeps their order for the check after both native
  // calls.
  Run("var w = new Window('palette', 'P'); var log = [];"
      "w.onActivate = function () { log.push('on'); }; w.onDeactivate = function () { log.push('off'); };");
  Wendlin::WindowElement* window = WindowOf("w");
  EXPECT_EQ(window->activateWindow(true), 0);
  EXPECT_EQ(window->activateWindow(false), 0);
  EXPECT_EQ(Run("log.join()"), "on,off");
}

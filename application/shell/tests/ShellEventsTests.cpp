//===- application/shell/tests/ShellEventsTests.cpp -----------------------===//
//
// The application's event handlers: the script event and its arguments,
// a quit during an operation, the in-app-modal scope, and the process's
// own answers (window classes, fonts).
//
//===----------------------------------------------------------------------===//
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "application/shell/BrowserServices.h"
#include "application/shell/InterfaceTheme.h"
#include "application/shell/ScriptServices.h"
#include "application/shell/UILanguage.h"
#include "application/shell/tests/AppFixture.h"
#include "application/shell/tests/ScriptServicesFake.h"
#include "framework/drawing/CFont.h"
#include "framework/menus/CMenuItem.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/runtime/CAppleEvent.h"
#include "framework/runtime/CProcess.h"
#include "framework/windows/CDesktop.h"

namespace KelvraUI::testing {
namespace {

using Tarvo::CString;
namespace ae = plat::appevents;

// Holds the scripts passed to the fake script service, in call order, and the switch that makes
// them fail. The state is static, so it outlives a test: SetUp has to clear it, or texts left by
// an earlier test would break the exact vector comparisons below.
struct Scripts {
  static inline std::vector<std::string> run;
  static inline bool fails = false;
  // The text is logged before the answer is chosen, so a script that fails still appears in run.
  static bool Execute(const CString& script, CString* result) {
    run.push_back(script.UTF8String());
    // The canned result shows up again in the script that puts the arguments back, "arguments =
    // [\"saved\"]", which is how a test can tell that a returned text was reused.
    if (result != nullptr)
      *result = CString("[\"saved\"]");
    // rfind with position 0 is a prefix test. With fails set, "broken(" answers false while a text
    // such as "arguments = new Array();" still succeeds, so a failure comes from the script proper
    // and not from the steps around it.
    return !fails || script.UTF8String().rfind("arguments", 0) == 0;
  }
};

class Events : public AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    Scripts::run.clear();
    Scripts::fails = false;
    // The fake is a member of the fixture, so it outlives a PApplication that is a local of the
    // test body.
    services.SetScripts(&scripts);
  }
  /// Script texts run by the fake above.
  struct Running : FakeScriptServices {
    bool ExecuteScript(const CString& script, CString* result) override { return Scripts::Execute(script, result); }
  } scripts;
  ApplicationServices services;

  // The event carries no parameters yet. A test adds the direct object and, if it wants arguments,
  // a 'jsar' list.
  static ae::AppleEvent ScriptEvent() {
    ae::AppleEvent e;
    ae::AECreateAppleEvent(plat::FourCharCode("Klvr"), plat::FourCharCode("dojs"), nullptr, -1, 0, &e);
    return e;
  }
  // The size excludes the terminating zero. An empty string therefore gives a direct object that
  // is present but has no bytes, the case the empty-script test needs.
  static void PutText(ae::AppleEvent& e, const std::string& text) {
    ae::AEPutParamPtr(&e, ae::keyDirectObject, plat::FourCharCode("TEXT"), text.data(), text.size());
  }
  /// The error the handler put into the reply; 0 for none.
  static int32_t Send(PApplication& app, ae::AppleEvent& event) {
    ae::AppleEvent reply;
    ae::AECreateAppleEvent(ae::kCoreEventClass, ae::kAEAnswer, nullptr, -1, 0, &reply);
    Tarvo::CAppleEvent wrappedEvent(&event), wrappedReply(&reply);
    const Tarvo::CAppleEventMessage msg(plat::FourCharCode("Klvr"), plat::FourCharCode("dojs"),
                                        wrappedEvent, wrappedReply, nullptr);
    // The event must count as handled even when its script fails; the failure travels in the reply
    // instead.
    EXPECT_TRUE(app.HandleApple(msg));
    // The result of the read below is ignored on purpose of this start value: a reply without an
    // error number leaves code at 0.
    int32_t code = 0;
    ae::AEGetParamPtr(&reply, ae::keyErrorNumber, ae::typeSInt32, nullptr, &code, 4, nullptr);
    return code;
  }
};

// Index 0 appends to the list, so the items come out in the order in which they are put in, and
// the whole statement can be compared at once.
TEST(ScriptArguments, TextsAndPathsBecomeStringLiteralsThatCannotEndTheArray) {
  ae::AEDescList list;
  ae::AECreateList(nullptr, 0, false, &list);
  // Without escaping, the first quote would close the literal and the text after it would run as a
  // statement of its own. The expected text has a backslash before both quotes.
  const std::string quote = "a\"); x = (\"";
  ae::AEPutPtr(&list, 0, plat::FourCharCode("TEXT"), quote.data(), quote.size());
  // Both characters need an escape: the backslash is doubled, and the newline becomes backslash
  // and n, because a raw line break may not stand inside a string literal.
  const std::string lines = "one\\two\nthree";
  ae::AEPutPtr(&list, 0, ae::typeUTF8Text, lines.data(), lines.size());
  const int32_t seven = 7;
  ae::AEPutPtr(&list, 0, ae::typeSInt32, &seven, sizeof seven);
  const double half = 0.5;
  ae::AEPutPtr(&list, 0, plat::FourCharCode("doub"), &half, sizeof half);
  const uint8_t yes = 1;
  ae::AEPutPtr(&list, 0, plat::FourCharCode("bool"), &yes, sizeof yes);
  // A type code is written as a quoted string as well, since its four characters can be
  // punctuation, as here.
  ae::AEPutPtr(&list, 0, ae::typeType, "x);y", 4);
  ae::AEPutPtr(&list, 0, plat::FourCharCode("QDpt"), "abcd", 4); // left out
  // The name has both kinds of quote. The literal is delimited by double quotes, so those are
  // escaped and the apostrophe stays as it is.
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "it's \"here\".js";
  std::ofstream(file) << "";
  ae::AEDesc item;
  ASSERT_EQ(ae::AECreateFileItem(file.string(), &item), ae::noErr);
  ae::AEPutDesc(&list, 0, &item);

  // The parent path is pasted in unescaped, so this comparison presumes a temporary directory
  // whose name needs no escapes.
  EXPECT_EQ(MakeScriptArguments(list),
            "arguments = new Array(\"a\\\"); x = (\\\"\",\"one\\\\two\\nthree\",7,0.5,true,"
            "\"x);y\",\"" +
                file.parent_path().string() + "/it's \\\"here\\\".js\");");
  std::filesystem::remove(file);

  // The last three bytes are U+2028 in UTF-8. Older JavaScript treats that character as a line end
  // inside a string literal, so it has to be written as an escape, like the control character
  // before it.
  EXPECT_EQ(ScriptStringLiteral("\x01\xE2\x80\xA8"), "\"\\x01\\u2028\"");
  ae::AEDescList empty;
  ae::AECreateList(nullptr, 0, false, &empty);
  // An empty list still gives a complete assignment, so the script finds an array of length 0.
  EXPECT_EQ(MakeScriptArguments(empty), "arguments = new Array();");
}

TEST_F(Events, AScriptEventRunsWithItsArgumentsAndRestoresThem) {
  PApplication app(kAppDomain, {}, Faked(services));
  ae::AppleEvent event = ScriptEvent();
  PutText(event, "go()");
  ae::AEDescList list;
  ae::AECreateList(nullptr, 0, false, &list);
  ae::AEPutPtr(&list, 0, plat::FourCharCode("TEXT"), "a", 1);
  ae::AEPutParamDesc(&event, plat::FourCharCode("jsar"), &list);
  EXPECT_EQ(Send(app, event), 0);
  // The vectors are compared element by element, so the order counts too: the array is assigned
  // before go() runs, and the value returned by the service is assigned after it.
  EXPECT_EQ(Scripts::run, (std::vector<std::string>{"arguments = new Array(\"a\");", "arguments",
                                                    "go()", "arguments = [\"saved\"]"}));

  // A failing script answers -10000; without arguments only the text runs.
  Scripts::run.clear();
  // Set only now, since the first event above has to succeed. The text "broken(" lacks the
  // "arguments" prefix, so the fake answers false for it.
  Scripts::fails = true;
  ae::AppleEvent plain = ScriptEvent();
  PutText(plain, "broken(");
  EXPECT_EQ(Send(app, plain), -10000);
  EXPECT_EQ(Scripts::run, (std::vector<std::string>{"broken("}));
}

TEST_F(Events, AnEmptyScriptTextFallsBackOnTheFileAndWithNeitherNothingRuns) {
  PApplication app(kAppDomain, {}, Faked(services));
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "kelvra-dojs-test.js";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the event is sent.
  std::ofstream(file) << "fromFile()";
  ae::AppleEvent withFile = ScriptEvent();
  ae::AEDesc item;
  ASSERT_EQ(ae::AECreateFileItem(file.string(), &item), ae::noErr);
  // The direct object is a file item here instead of text; the handler runs what the file
  // contains. The file is removed after Send, when it has been read.
  ae::AEPutParamDesc(&withFile, ae::keyDirectObject, &item);
  EXPECT_EQ(Send(app, withFile), 0);
  EXPECT_EQ(Scripts::run, (std::vector<std::string>{"fromFile()"}));
  std::filesystem::remove(file);

  Scripts::run.clear();
  ae::AppleEvent empty = ScriptEvent();
  PutText(empty, "");
  // Send also returns 0 after a successful script, so the check on run is what proves that nothing
  // was executed.
  EXPECT_EQ(Send(app, empty), 0) << "no error put into the reply";
  EXPECT_TRUE(Scripts::run.empty());
}

TEST_F(Events, AQuitDuringAnOperationIsIgnored) {
  // Answers the same for any document, so one flag decides whether the application takes itself to
  // be busy.
  struct Busy : FakeBrowser {
    bool RunsOperation(ShellDocument*) override { return busy; }
    bool busy = true;
  } browser;
  PApplication app(kAppDomain, {}, Faked(services, &browser));
  app.Open();
  app.NewBrowserWindow();
  EXPECT_FALSE(app.CanQuitNow());
  ae::AppleEvent quit, reply;
  ae::AECreateAppleEvent(ae::kCoreEventClass, ae::kAEQuitApplication, nullptr, -1, 0, &quit);
  Tarvo::CAppleEvent wrappedQuit(&quit), wrappedReply(&reply);
  const Tarvo::CAppleEventMessage msg(ae::kCoreEventClass, ae::kAEQuitApplication, wrappedQuit,
                                      wrappedReply, nullptr);
  // The quit is reported as handled, yet it leaves the application open: IsClosing stays false.
  EXPECT_TRUE(app.HandleApple(msg));
  EXPECT_FALSE(app.IsClosing());
  // The answer follows the browser's current state, so clearing the flag is enough; the test then
  // closes the application itself.
  browser.busy = false;
  EXPECT_TRUE(app.CanQuitNow());
  app.Close();
}

TEST_F(Events, NestedModalScopesRestoreInReverse) {
  Tarvo::CDesktop* desktop = Tarvo::CDesktop::Get(true);
  ASSERT_NE(desktop, nullptr);
  EXPECT_FALSE(IsInAppModalUI());
  {
    // One scope sets two things, the application's own flag and the desktop's modal state, and
    // both are checked.
    AppModalUIScope outer;
    EXPECT_TRUE(IsInAppModalUI());
    EXPECT_TRUE(desktop->InModalState());
    {
      AppModalUIScope inner;
      // The inner scope found true when it was made, so it puts true back here. A scope that
      // simply cleared the flag at its end would leave the outer one without it.
      SetInAppModalUI(false); // something inside changes it
    }
    EXPECT_TRUE(IsInAppModalUI()) << "the inner scope restores what it found";
    EXPECT_TRUE(desktop->InModalState());
  }
  // The outer scope found false, so both states are back where the test began.
  EXPECT_FALSE(IsInAppModalUI());
  EXPECT_FALSE(desktop->InModalState());
}

TEST_F(Events, WindowClassesAndTheAsianInterfaceFonts) {
  PApplication app(kAppDomain, {}, Faked(services));
  EXPECT_STREQ(app.GetWindowClassName(2), "Kelvra_ModalClass");
  EXPECT_STREQ(app.GetWindowClassName(8), "Kelvra_ChildClass");
  EXPECT_STREQ(app.GetWindowClassName(1), "Kelvra_WindowClass");
  CString name;
  app.GetProcessName(name);
  EXPECT_EQ(name, CString("Tovik Kelvra"));

  Tarvo::CFont font;
  Prefs().SetString(CString("Language"), CString("en_US"));
  // Follows each change of the preference, before the next MakeFont, so that the font is chosen
  // for the new language.
  ForgetUILanguage();
  // False means that the process supplies no font of its own for this kind.
  EXPECT_FALSE(app.MakeFont(Tarvo::kFont_UISmall, font));
  Prefs().SetString(CString("Language"), CString("ja_JP"));
  ForgetUILanguage();
  for (int kind = Tarvo::kFont_UISmall; kind <= Tarvo::kFont_UIMicroBoldItalic; ++kind) {
    ASSERT_TRUE(app.MakeFont(static_cast<Tarvo::EFont>(kind), font)) << kind;
    // The kinds come in groups of four, and the remainder keeps the position within a group. A
    // kind 5 past kFont_UISmall gives 5 % 4 = 1 and is compared with kFont_UIMedium + 1. This
    // relies on consecutive enumerators in the same order in each group.
    const Tarvo::CFont& medium = Tarvo::GetDrawToolsFont(
        static_cast<Tarvo::EFont>(Tarvo::kFont_UIMedium + (kind - Tarvo::kFont_UISmall) % 4));
    EXPECT_EQ(font.GetSize(), medium.GetSize()) << kind;
    EXPECT_EQ(font.Family(), medium.Family()) << kind;
  }
  // The medium and the plain interface font are declined even in Japanese; the small kinds borrow
  // from the medium ones.
  EXPECT_FALSE(app.MakeFont(Tarvo::kFont_UIMedium, font));
  EXPECT_FALSE(app.MakeFont(Tarvo::kFont_UI, font));
  // Preference and remembered language outlast the application object, so both are put back for
  // the tests that follow.
  Prefs().RemoveValue(CString("Language"), true);
  ForgetUILanguage();
}

TEST_F(Events, TheProcessBrightnessIsTheInterfaceBrightnessSetting) {
  PApplication app(kAppDomain, {}, Faked(services));
  // Unset, the interface is the light grey 214; a dark setting reaches
  // every control that asks the process.
  Prefs().RemoveValue(CString("UIBrightness"), true);
  ForgetInterfaceTheme();
  EXPECT_FLOAT_EQ(static_cast<float>(app.GetBrightness()), 214.0f / 255.0f);
  // Asked through the framework's process pointer, the answer must be the same, since controls
  // know nothing of PApplication.
  EXPECT_FLOAT_EQ(static_cast<float>(Tarvo::CProcess::Get()->GetBrightness()), 214.0f / 255.0f);
  Prefs().SetLong(CString("UIBrightness"), 40);
  ForgetInterfaceTheme();
  // 40 / 255 is about 0.157, against about 0.839 for the unset value.
  EXPECT_FLOAT_EQ(static_cast<float>(app.GetBrightness()), 40.0f / 255.0f);
  EXPECT_LT(app.GetBrightness(), 0.47);
  Prefs().RemoveValue(CString("UIBrightness"), true);
  ForgetInterfaceTheme();
}

TEST_F(Events, MenusFollowTheFrontProcessTheModalStateAndTheCurrentDocument) {
  // Static because a member function of a local class cannot use an automatic variable of the
  // enclosing function.
  static BrowserMenuState state;
  struct Menus : FakeBrowser {
    BrowserMenuState MenuState() override { return state; }
  } browser;
  PApplication app(kAppDomain, {}, Faked(services, &browser));
  app.MakeFrontProcess(false);
  ASSERT_TRUE(app.IsFrontProcess());

  // Records what the handler asks for. The start value -1 stays if the message is handled without
  // a call to SetEnabled.
  class Item : public Tarvo::CMenuItem {
  public:
    using CMenuItem::CMenuItem;
    int enabled = -1;
    void SetEnabled(bool on, Tarvo::CMenu*, unsigned long) override { enabled = on; }
  };
  // Gives 1 for enabled, 0 for disabled, -1 for handled but left alone and -2 for not handled, so
  // an expected 0 also proves that the command was recognized.
  const auto ask = [&app](Tarvo::CItemID id) {
    Item item(id);
    return app.HandleMenu(Tarvo::CMenuMessage(id, &item, false)) ? item.enabled : -2;
  };
  const BrowserMenuState none;
  BrowserMenuState browsing;
  browsing.browser = browsing.usableWindow = true;
  browsing.shownItems = 3;
  browsing.openRecentItems = 2;
  // Differs from browsing in two counts. With 1 recent item "item/OpenRecent" is disabled, with 2
  // it is enabled, so a single entry is not enough.
  BrowserMenuState empty = browsing;
  empty.shownItems = 0;
  empty.openRecentItems = 1;
  // Rows for the same name differ in one condition where possible, so a wrong answer points at the
  // state or at the modal flag.
  const struct {
    const char* name;
    BrowserMenuState state;
    bool modal;
    int enabled;
  } cases[] = {
      {"Tools", none, false, 1},          {"Tools", none, true, 0},
      {"File", none, true, 1},            {"ApplyGloam", none, false, 0},
      {"ApplyGloam", browsing, false, 1}, {"ApplyGloam", browsing, true, 0},
      {"SlideShow", browsing, false, 1},  {"SlideShow", empty, false, 0},
      {"item/OpenRecent", browsing, false, 1}, {"item/OpenRecent", empty, false, 0},
      {"SlideShowOptions", browsing, true, 1}, {"ManageExtensions", browsing, false, 0},
      {"Open", browsing, false, 0}, // no current document
  };
  for (const auto& c : cases) {
    state = c.state;
    // Made inside the loop so that the modal state ends with its row; a scope that lived longer
    // would disable commands in the rows after it.
    std::optional<AppModalUIScope> modal;
    if (c.modal)
      modal.emplace();
    EXPECT_EQ(ask(Tarvo::CItemID(c.name)), c.enabled) << c.name << (c.modal ? " modal" : "");
  }
  state = browsing;
  EXPECT_EQ(ask(Tarvo::kCmnd_Save.ID()), 0) << "never";
  EXPECT_EQ(ask(Tarvo::kCmnd_Copy.ID()), 0) << "the windows enable it";
  EXPECT_EQ(ask(Tarvo::kCmnd_Preferences.ID()), 1);
  EXPECT_EQ(ask(Tarvo::kCmnd_Close.ID()), 0) << "no current document";
}

} // namespace
} // namespace KelvraUI::testing

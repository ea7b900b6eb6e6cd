//===- scripting/host/tests/WendlinWrapperTests.cpp - The script-UI adapter ===//
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/tests/WindowTestSupport.h"
#include "platform/menu/PlatMenu.h"
#include "scriptbridge/pane/KelvraWendlinPane.h"
#include "scripting/host/OSWendlinScriptUI.h"
#include "scripting/host/ScriptHostServices.h"
#include "scripting/host/WendlinWrapper.h"
#include "scripting/host/tests/FakeScriptUI.h"
#include "scriptruntime/nbcore/Error.h"
#include "scriptruntime/nbcore/LiveObject.h"
#include "wendlin/element/ElementBase.h"

namespace KelvraScripting {
namespace {

using NbCore::String;
using NbCore::Variant;

using testing::FakeLog;

PlatformScriptUI* MakePlatform(const PlatformHostServices& services) {
  EXPECT_EQ(services.callScriptMethod, &CallScriptMethod);
  EXPECT_EQ(services.handleEditKey, &HandlePlayerEditKey);
  return new testing::FakePlatform();
}
FrameworkScriptUI* MakeFramework(const FrameworkHostServices& services) {
  EXPECT_EQ(services.callScriptMethod, &CallScriptMethod);
  EXPECT_EQ(services.spare[0], nullptr);
  return new testing::FakeFramework();
}

class WendlinWrapperTest : public Tarvo::testing::WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    FakeLog() = testing::FakeScriptUILog();
  }
  void TearDown() override {
    StopWendlinWrapper();
    SetScriptUIMakers(nullptr, nullptr);
    WindowTest::TearDown();
  }
};

class HostWindow : public Tarvo::CWindow {
public:
  HostWindow()
      : Tarvo::CWindow(nullptr, Tarvo::kWin_Document, Tarvo::CFlags<unsigned long>(Tarvo::kWin_CanMove),
                       Tarvo::CWindowState(Tarvo::kWinState_Normal, Tarvo::CRectL(100, 100, 400, 300)),
                       Tarvo::CObjID(), false) {
    BuildWindow();
  }
  ~HostWindow() override { DestructWindow(); }
};

TEST_F(WendlinWrapperTest, BeforeInitializeNothingIsMadeAndNoMessageIsTaken) {
  SetScriptUIMakers(&MakePlatform, &MakeFramework);
  WendlinWrapper wrapper;
  HostWindow window;
  auto* pane = new KelvraUI::KelvraWendlinPane(window, Tarvo::CRectL(0, 0, 50, 20), Tarvo::kView_NoOptions,
                                               Tarvo::kBind_Fixed, Tarvo::CObjID());
  Tarvo::CCommandMessage command{Tarvo::CObjID()};
  EXPECT_FALSE(wrapper.HandleCommand(command));
  EXPECT_EQ(wrapper.CreatePaneWindow(nullptr, *pane, String("t"), true, true), nullptr);
  EXPECT_EQ(wrapper.CreateHostWindow(String("window"), window), nullptr);
  EXPECT_TRUE(FakeLog().heard.empty());
}

TEST_F(WendlinWrapperTest, TheWrapperStartsBothObjectsAndPutsGroupsIntoPanes) {
  SetScriptUIMakers(&MakePlatform, &MakeFramework);
  StartWendlinWrapper();
  WendlinWrapper* wrapper = GetWendlinWrapper();
  ASSERT_NE(wrapper, nullptr);
  ASSERT_GE(FakeLog().heard.size(), 3u);
  EXPECT_EQ(FakeLog().heard[0], "platform start");
  EXPECT_EQ(FakeLog().heard[1].rfind("font dialog { family:'", 0), 0u) << FakeLog().heard[1];
  EXPECT_EQ(FakeLog().heard.back(), "framework start");

  // Windows make their element through the wrapper while it runs.
  HostWindow window;
  NbCore::LiveObject* element = KelvraUI::MakeWendlinWindow(window);
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(FakeLog().heard.back(), "host window window");

  auto* pane = new KelvraUI::KelvraWendlinPane(window, Tarvo::CRectL(0, 0, 50, 20), Tarvo::kView_NoOptions,
                                               Tarvo::kBind_Fixed, Tarvo::CObjID());
  NbCore::LiveObject* group = wrapper->CreatePaneWindow(element, *pane, String("Bar"), true, false);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(FakeLog().heard[FakeLog().heard.size() - 2], "container group Bar in window with view");
  EXPECT_EQ(FakeLog().heard.back(), "attach 10");
  group->release();
  KelvraUI::DisposeWendlinWindow(element);
  EXPECT_EQ(FakeLog().heard.back(), "dispose host window");

  Tarvo::CCommandMessage command{Tarvo::CObjID()};
  EXPECT_TRUE(wrapper->HandleCommand(command));

  StopWendlinWrapper();
  EXPECT_EQ(GetWendlinWrapper(), nullptr);
  EXPECT_EQ(FakeLog().heard[FakeLog().heard.size() - 2], "framework stop");
  EXPECT_EQ(FakeLog().heard.back(), "platform stop");
  EXPECT_EQ(KelvraUI::MakeWendlinWindow(window), nullptr);
}

TEST_F(WendlinWrapperTest, ARefusedFontFallsBackAndAFailedStartGivesUpScriptUI) {
  EXPECT_EQ(WendlinWrapper::DefaultFontText(String("Lucida Grande"), 11).encode(),
            "{ family:'Lucida Grande', size:11 }");
  SetScriptUIMakers(&MakePlatform, &MakeFramework);
  FakeLog().refuseFont = true;
  {
    WendlinWrapper wrapper;
    wrapper.Initialize();
    ASSERT_GE(FakeLog().heard.size(), 3u);
    EXPECT_EQ(FakeLog().heard[2], "font dialog Lucida Grande:12");
    wrapper.Shutdown();
  }
  FakeLog().heard.clear();
  FakeLog().platformStart = 5;
  WendlinWrapper failing;
  EXPECT_THROW(failing.Initialize(), int);
  failing.Shutdown();
  EXPECT_EQ(FakeLog().heard.back(), "platform stop") << "what was made stays for Shutdown";

  StartWendlinWrapper();
  EXPECT_EQ(GetWendlinWrapper(), nullptr);
}

TEST_F(WendlinWrapperTest, TheProgramsPlatformObjectStartsWithTheWrappersHostServices) {
  SetScriptUIMakers(&MakeOSWendlinScriptUI, nullptr);
  StartWendlinWrapper();
  WendlinWrapper* wrapper = GetWendlinWrapper();
  ASSERT_NE(wrapper, nullptr) << "the platform object started";
  auto* platform = dynamic_cast<OSWendlinScriptUI*>(wrapper->GetPlatformObject());
  ASSERT_NE(platform, nullptr);
  Wendlin::OSWendlin& wendlin = platform->wendlin();
  EXPECT_TRUE(wendlin.isInitialized());
  EXPECT_NE(wendlin.findApplicationFont(String("dialog")), nullptr) << "the default dialog font";

  // Its host record leads back to the wrapper's services.
  const Wendlin::HostCallbacks& host = *wendlin.getHostCallbacks();
  EXPECT_EQ(host.userData, platform);
  Variant result;
  EXPECT_EQ(host.invokeScriptMethod(host.userData, Variant(1.0), "f", NbCore::Array(), result, nullptr), -34)
      << "no engine";
  EXPECT_EQ(host.createHostObject(Variant(String("Prefs")), Variant(String("dialog")), host.userData), nullptr);
  EXPECT_EQ(host.playerTable(host.userData), const_cast<const void* const*>(wrapper->FillPlayerTable()));
  EXPECT_NE(Wendlin::playerFunctionTable(), nullptr) << "the table was copied at start";
  int32_t status = 7;
  EXPECT_FALSE(host.unhandledEvent(nullptr, nullptr, nullptr, host.userData, status));
  EXPECT_EQ(status, 7) << "an event the edit-key handler leaves keeps its status";

  // A container element is a group or a panel: without a parent it goes
  // under a window element made for its view's window, and wraps the view.
  // Another kind is thrown with the toolkit's number.
  HostWindow window;
  auto* pane = new KelvraUI::KelvraWendlinPane(window, Tarvo::CRectL(0, 0, 50, 20), Tarvo::kView_NoOptions,
                                               Tarvo::kBind_Fixed, Tarvo::CObjID());
  NbCore::LiveObject* group =
      platform->createContainerElement(nullptr, String("group"), pane->GetContainerView(), String("Bar"));
  ASSERT_NE(group, nullptr);
  auto* element = static_cast<Wendlin::ElementBase*>(group->getAs(Wendlin::kElementID));
  ASSERT_NE(element, nullptr);
  EXPECT_NE(element->getWindowElement(false), nullptr);
  ASSERT_NE(element->getLiveWidget(), nullptr);
  EXPECT_EQ(element->getLiveWidget()->getNativeView(), static_cast<void*>(pane->GetContainerView()));
  try {
    platform->createContainerElement(nullptr, String("list"), pane->GetContainerView(), String("Bar"));
    ADD_FAILURE() << "a list is refused";
  } catch (const NbCore::Error& error) {
    EXPECT_EQ(error.getCode(), 19);
  }
  EXPECT_EQ(wrapper->CreatePaneWindow(nullptr, *pane, String("Bar"), true, true), nullptr)
      << "without the framework object";

  // The window element made for the pane's window goes when script UI
  // stops, and lets go of the group under it.
  StopWendlinWrapper();
  EXPECT_EQ(Wendlin::playerFunctionTable(), nullptr);
  EXPECT_FALSE(element->isAlive());
  EXPECT_EQ(element->parentElement(), nullptr);
  group->release();
}

TEST(WendlinHostServices, MethodsNeedAnEngineAndAScriptObject) {
  Variant result;
  ASSERT_EQ(GetScriptEngine(), nullptr);
  EXPECT_EQ(CallScriptMethod(nullptr, Variant(1.0), String("f"), nullptr, result, nullptr), -34);
  EXPECT_EQ(FindHostWindow(String("Prefs"), String("dialog")), nullptr);
  EXPECT_EQ(FindHostWindow(String("x"), String("other")), nullptr);
  EXPECT_EQ(GetPlayerLibrary(), nullptr) << "no wrapper";
}

// The edit keys of embedded players: the character, the modifiers and
// whether the next handler ran.
plat::OSStatus NextHandler(plat::EventHandlerCallRef, plat::EventRef, void*) { return 77; }

TEST(WendlinHostServices, EditKeysGoToPlayersOnlyAndPlainKeysGoOn) {
  struct Case {
    char16_t character;
    uint32_t modifiers;
    plat::OSStatus answer;
    plat::OSStatus status;
  } const cases[] = {
      {u'c', 0, 1, 77},                            // plain C: the next handler's status
      {u'c', plat::cmdKey, 0, -9874},              // no player has the focus
      {u'a', plat::cmdKey, 0, -9874},              // command-A is no edit key
      {u'c', plat::controlKey, 0, -9874},          // control alone is not enough
  };
  plat::EventTargetRef target = plat::NewEventTarget();
  const plat::EventTypeSpec spec{plat::kEventClassTextInput, plat::kEventTextInputUnicodeForKeyEvent};
  plat::InstallEventHandler(target, &NextHandler, 1, &spec, nullptr, nullptr);
  struct Captured {
    const Case* c;
    std::vector<std::pair<plat::OSStatus, plat::OSStatus>> seen;
  } captured{};
  auto probe = [](plat::EventHandlerCallRef call, plat::EventRef event, void* data) -> plat::OSStatus {
    plat::OSStatus status = 0;
    const plat::OSStatus answer = HandlePlayerEditKey(call, event, &status);
    static_cast<Captured*>(data)->seen.emplace_back(answer, status);
    return answer;
  };
  plat::InstallEventHandler(target, probe, 1, &spec, &captured, nullptr);
  for (const Case& c : cases) {
    plat::EventPtr key;
    plat::CreateEvent(plat::kEventClassKeyboard, plat::kEventRawKeyDown, 0, key);
    key->SetParameter(plat::kEventParamKeyModifiers, c.modifiers);
    plat::EventPtr text;
    plat::CreateEvent(plat::kEventClassTextInput, plat::kEventTextInputUnicodeForKeyEvent, 0, text);
    text->SetParameter(plat::kEventParamTextInputSendKeyboardEvent, std::shared_ptr<const plat::Event>(key));
    text->SetParameter(plat::kEventParamTextInputSendText, std::u16string(1, c.character));
    plat::SendEventToEventTarget(text.get(), target);
  }
  ASSERT_EQ(captured.seen.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(captured.seen[i].first, cases[i].answer) << i;
    EXPECT_EQ(captured.seen[i].second, cases[i].status) << i;
  }
  plat::DisposeEventTarget(target);
}

} // namespace
} // namespace KelvraScripting

//===- scripting/host/tests/ScriptUIMessagesTests.cpp - Messages to script UI ===//
//
// What the program hands the controls and menus that scripts made, through
// the hooks the scripting host installs: the commands the application does
// not serve, every value message, and a browser window's dispose-pane
// command when it goes (fake script-UI objects stand in for the toolkit's).
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/tests/BrowserTestSupport.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "scripting/host/ScriptingHost.h"
#include "scripting/host/WendlinWrapper.h"
#include "scripting/host/tests/FakeScriptUI.h"

namespace KelvraScripting {
namespace {

using testing::FakeLog;

class ScriptUIMessages : public KelvraUI::testing::BrowserTest {
protected:
  void SetUp() override {
    BrowserTest::SetUp();
    if (IsSkipped())
      return;
    process->Services().SetScripts(&GetScriptingServices());
    fScriptUI = std::make_unique<testing::FakeScriptUI>();
    FakeLog().heard.clear();
  }
  void TearDown() override {
    fScriptUI.reset();
    BrowserTest::TearDown();
  }
  std::vector<std::string> Heard() {
    std::vector<std::string> heard;
    heard.swap(FakeLog().heard);
    return heard;
  }
  std::unique_ptr<testing::FakeScriptUI> fScriptUI;
};

TEST_F(ScriptUIMessages, TheApplicationOffersWhatItDoesNotServeAndEveryValue) {
  using Log = std::vector<std::string>;
  const Tarvo::CCommandMessage scriptMade{Tarvo::CItemID("MadeByAScript")};
  EXPECT_TRUE(process->HandleCommand(scriptMade));
  EXPECT_EQ(Heard(), Log{"command MadeByAScript"});
  EXPECT_TRUE(process->HandleCommand(Tarvo::CCommandMessage(Tarvo::kCmnd_Save.ID())));
  EXPECT_EQ(Heard(), Log{}) << "a command the application serves stays with it";

  EXPECT_TRUE(process->HandleValue(Tarvo::CValueMessage(nullptr, Tarvo::CObjID("ScriptSlider"), 0)));
  EXPECT_EQ(Heard(), Log{"value ScriptSlider"});

  // What no script control takes goes on to the framework.
  FakeLog().takeMessages = false;
  EXPECT_FALSE(process->HandleCommand(scriptMade));
  EXPECT_FALSE(process->HandleValue(Tarvo::CValueMessage(nullptr, Tarvo::CObjID("ScriptSlider"), 0)));
  EXPECT_EQ(Heard(), (Log{"command MadeByAScript", "value ScriptSlider"}));

  // Without script UI nothing is offered.
  fScriptUI.reset();
  FakeLog().heard.clear();
  EXPECT_FALSE(process->HandleCommand(scriptMade));
  EXPECT_TRUE(FakeLog().heard.empty());
}

TEST_F(ScriptUIMessages, AClosingBrowserWindowSendsItsDisposePaneCommand) {
  KelvraUI::BrowserDocument* document = Open(Folder("shown"));
  ASSERT_NE(document, nullptr);
  const void* window = static_cast<Tarvo::CMessenger*>(document->GetWindow());
  Heard();
  FakeLog().commandSenders.clear();
  documents.erase(std::find(documents.begin(), documents.end(), document));
  delete document;
  const std::string dispose = "command " + Tarvo::kMsg_DisposePane.ID().GetNameString().UTF8String();
  EXPECT_EQ(std::count(FakeLog().commandSenders.begin(), FakeLog().commandSenders.end(), window), 1)
      << "the window's messenger sends it once";
  const std::vector<std::string> heard = Heard();
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.back(), "dispose host window") << "the script peer made at its opening goes last";
  EXPECT_EQ(std::count(heard.begin(), heard.end(), dispose), static_cast<long>(heard.size()) - 1)
      << "its panes send theirs up to the application, which offers them too";
}

} // namespace
} // namespace KelvraScripting

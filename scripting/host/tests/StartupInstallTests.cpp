// Installing a script file as a start-up script, through the program's
// own file-system extension and copy operator.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "application/browser/tests/BrowserTestSupport.h"
#include "application/shell/PPreferences.h"
#include "common/ZFileSpec.h"
#include "core/fileops/FileOperators.h"
#include "scripting/host/StartupScripts.h"
#include "scripting/host/tests/ScriptTestSupport.h"

namespace KelvraScripting {
namespace {

using Tarvo::CString;
using testing::Questions;

class StartupInstall : public KelvraUI::testing::BrowserTest {
protected:
  void SetUp() override {
    BrowserTest::SetUp();
    if (IsSkipped()) {
      return;
    }
    KelvraCore::InstallFileOperators(); // as core start-up does
    fPrevious = KelvraUI::SetMessageAlertRunner(&Questions::Answer);
    Questions::Reset();
    fUser = StartupScriptFolder(2).UTF8String();
    fParent = fUser.substr(0, fUser.rfind('/'));
    std::filesystem::remove_all(fParent);
  }
  void TearDown() override {
    if (!IsSkipped()) {
      KelvraUI::SetMessageAlertRunner(fPrevious);
      std::filesystem::remove_all(fParent);
    }
    BrowserTest::TearDown();
  }
  std::string Script(const std::string& name) {
    const std::string path = Folder("scripts") + "/" + name;
    std::ofstream(path) << "var installed = '" << name << "';\n";
    return path;
  }
  static bool Install(const std::string& path) { return InstallStartupScript(ZFileSpec(CString::FromUTF8(path))); }
  static bool DontAsk() {
    bool value = false;
    KelvraUI::GetPreferences()->GetBool(CString("DNSAScriptInstallation"), value);
    return value;
  }

  KelvraUI::MessageAlertRunner fPrevious = nullptr;
  std::string fUser;
  std::string fParent;
};

TEST_F(StartupInstall, AYesCopiesTheScriptIntoTheUsersFolderMadeInsideItsParent) {
  const std::string script = Script("tagger.jsx");
  // Neither the folder nor its parent: nothing to copy into.
  EXPECT_FALSE(Install(script));
  ASSERT_EQ(Questions::asked.size(), 1u);
  EXPECT_EQ(Questions::asked[0].rfind("Installing the script ", 0), 0u) << Questions::asked[0];
  EXPECT_NE(Questions::asked[0].find("tagger.jsx"), std::string::npos) << Questions::asked[0];

  // The parent exists: "Startup Scripts" is made in it.
  std::filesystem::create_directories(fParent);
  EXPECT_TRUE(Install(script));
  EXPECT_TRUE(std::filesystem::is_regular_file(fUser + "/tagger.jsx"));
  EXPECT_TRUE(std::filesystem::exists(script)); // a copy
  // The folder exists now: a second script goes straight in.
  EXPECT_TRUE(Install(Script("other.jsx")));
  EXPECT_TRUE(std::filesystem::is_regular_file(fUser + "/other.jsx"));
  EXPECT_FALSE(DontAsk());
}

TEST_F(StartupInstall, TheBoxIsKeptWhateverTheAnswerAndThenNoQuestionComes) {
  std::filesystem::create_directories(fUser);
  const std::string script = Script("tagger.jsx");
  Questions::yes = false;
  Questions::tick = true;
  EXPECT_FALSE(Install(script));
  EXPECT_FALSE(std::filesystem::exists(fUser + "/tagger.jsx"));
  EXPECT_TRUE(DontAsk());

  Questions::asked.clear();
  EXPECT_TRUE(Install(script));
  EXPECT_TRUE(Questions::asked.empty());
  EXPECT_TRUE(std::filesystem::is_regular_file(fUser + "/tagger.jsx"));
}

} // namespace
} // namespace KelvraScripting

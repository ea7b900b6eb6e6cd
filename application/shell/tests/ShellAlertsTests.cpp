//===- application/shell/tests/ShellAlertsTests.cpp -----------------------===//
//
// The shell's alerts under the dialog display modes, the do-not-show-again
// answers, and the program's own texts.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "application/shell/ApplicationTexts.h"
#include "application/shell/PPreferences.h"
#include "application/shell/ShellAlerts.h"
#include "application/shell/tests/AlertFakes.h"
#include "application/shell/tests/AppFixture.h"
#include "framework/runtime/CAlertPresenter.h"
#include "framework/runtime/FrameworkIDs.h"
#include "platform/app/PlatPreferences.h"

namespace KelvraUI {
namespace {

using Tarvo::CObjID;
using Tarvo::CString;

/// Message alerts answered from a script of answers, each one recorded.
struct FakeAlerts {
  // Static, because Run is installed as a plain function pointer and has no object to keep state
  // in. The values outlive each test, so the fixture's SetUp clears this list and the answers.
  static inline std::vector<MessageAlertSpec> shown;
  static inline std::deque<MessageAlertAnswer> answers;
  static inline bool modal = false;
  // Records the request, then takes the next scripted answer. With the script empty it presses the
  // default button and leaves the box unticked, so a test that does not care about the answer need
  // not script one.
  static MessageAlertAnswer Run(const MessageAlertSpec& spec) {
    shown.push_back(spec);
    // Read while the alert is up; by the time a test could ask, the alert has returned and the
    // state is gone.
    modal = IsInAppModalUI();
    if (answers.empty())
      return {spec.defaultButton, false};
    // Copied before pop_front, which destroys the element that a reference would point to.
    const MessageAlertAnswer a = answers.front();
    answers.pop_front();
    return a;
  }
};

/// An initialised application whose message alerts answer from the
/// script of answers.
class Alerts : public testing::AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    fApp = std::make_unique<PApplication>(testing::kAppDomain, DocumentHost(), Faked());
    fApp->Initialize();
    fPrefs = GetPreferences();
    FakeAlerts::shown.clear();
    FakeAlerts::answers.clear();
    // Installed last because it needs the services of an application that already exists.
    fAnswered.emplace(fApp->Services(), &FakeAlerts::Run);
  }
  void TearDown() override {
    // Undone in reverse: the answering hook was made from the application's services, so it goes
    // before the application.
    fAnswered.reset();
    fApp.reset();
    AppTest::TearDown();
  }
  static AlertRequest Question(const char* key, bool persistent) {
    AlertRequest r;
    r.message = CString("Delete?");
    r.style = 2;
    r.key = key;
    r.persistent = persistent;
    return r;
  }
  static MessageAlertAnswer Yes(bool box) { return {Tarvo::kAlert_Yes.ID(), box}; }
  // The tests' "no" is the Cancel button, so a dismissed question and a refused one look alike
  // here.
  static MessageAlertAnswer No(bool box) { return {Tarvo::kAlert_Cancel.ID(), box}; }

  std::unique_ptr<PApplication> fApp;
  // Not owned; fetched after Initialize, once the application has set itself up.
  PPreferences* fPrefs = nullptr;
  std::optional<AnsweredAlerts> fAnswered;
};

// Each row checks three kinds of alert. A question that is not asked counts as yes while an
// application exists and as no without one. The row without an application must stay last, as the
// earlier rows still call fApp.
TEST_F(Alerts, TheDisplayModeDecidesWhatShows) {
  const struct {
    int32_t mode;
    bool application;
    bool alertShown, messageShown, questionAsked, questionAnswer;
  } cases[] = {
      {0, true, true, true, true, true},      // "all"
      {1, true, true, false, false, true},    // "error"
      {2, true, false, false, false, true},   // "none"
      {0, false, false, false, false, false}, // no application object: last
  };
  for (const auto& c : cases) {
    if (c.application)
      fApp->SetDisplayDialogs(c.mode);
    else {
      fAnswered.reset();
      fApp.reset();
    }
    fRecorder.Clear();
    FakeAlerts::shown.clear();
    ShowAlert(nullptr, CString("$$$/Kelvra/Test/Broken=It broke"), CString("detail"));
    std::vector<Tarvo::CRecordingPresenter::Entry> alerts;
    // The recorder also logs beeps, so these are filtered out before the alerts are counted.
    for (const auto& e : fRecorder.Entries())
      if (!e.beep)
        alerts.push_back(e);
    ASSERT_EQ(alerts.size(), c.alertShown ? 1u : 0u) << c.mode;
    if (c.alertShown) {
      const auto& e = alerts[0];
      EXPECT_EQ(e.request.style, 0);
      EXPECT_EQ(e.request.icon, 4);
      // Only the text after the equals sign is shown; the part before it is the lookup key.
      EXPECT_EQ(e.message, CString("It broke"));
      EXPECT_EQ(e.title, CString("Tovik Kelvra"));
    }
    // The scripted answers are used up or never reached here, so the box stays unticked and this
    // key does not silence the alert in a later row.
    ShowMessageAlert(nullptr, CString("Careful"), CString(), "DNSATestMessage");
    EXPECT_EQ(FakeAlerts::shown.size(), c.messageShown ? 1u : 0u) << c.mode;
    // Assigned, not appended, so an answer left over from a row that asked nothing is thrown away.
    FakeAlerts::answers = {Yes(false)};
    EXPECT_EQ(ShowDontShowAgainAlert(Question("DNSATestQuestion", true)), c.questionAnswer) << c.mode;
    // One count covers both kinds: mode 0 gives 1 + 1 = 2, the other rows 0.
    EXPECT_EQ(FakeAlerts::shown.size(), (c.messageShown ? 1u : 0u) + (c.questionAsked ? 1u : 0u))
        << c.mode;
  }
}

// The first call is a no with the box ticked and the second a yes without it; neither is kept, so
// the third call still asks. Its ticked yes silences the fourth.
TEST_F(Alerts, ARunOnlyYesSuppressesUntilQuitAndANoIsNeverKept) {
  FakeAlerts::answers = {No(true), Yes(false), Yes(true)};
  EXPECT_FALSE(ShowDontShowAgainAlert(Question("DNSATestRun", false)));
  EXPECT_TRUE(ShowDontShowAgainAlert(Question("DNSATestRun", false)));
  EXPECT_TRUE(ShowDontShowAgainAlert(Question("DNSATestRun", false)));
  ASSERT_EQ(FakeAlerts::shown.size(), 3u);
  const MessageAlertSpec& spec = FakeAlerts::shown[0];
  EXPECT_EQ(spec.icon, 2);
  EXPECT_EQ(spec.style, 2);
  EXPECT_TRUE(spec.showCheckBox);
  EXPECT_EQ(spec.title, CString("Tovik Kelvra"));
  // Suppressed now, without being asked, and nothing written.
  EXPECT_TRUE(ShowDontShowAgainAlert(Question("DNSATestRun", false)));
  // The count is what proves the suppression: with the script empty, a question that was asked
  // after all would be answered by its default button and raise this to 4.
  EXPECT_EQ(FakeAlerts::shown.size(), 3u);
  bool stored = false;
  // The run-only yes never reached the preferences, so there is no value under the key.
  EXPECT_FALSE(fPrefs->GetBool(CString("DNSATestRun"), stored));
  // The next run asks again.
  ForgetRunOnlyAnswers();
  FakeAlerts::answers = {No(false)};
  EXPECT_FALSE(ShowDontShowAgainAlert(Question("DNSATestRun", false)));
  EXPECT_EQ(FakeAlerts::shown.size(), 4u);
}

TEST_F(Alerts, PersistentAnswersAreKeptInThePreferences) {
  FakeAlerts::answers = {No(true), Yes(true)};
  EXPECT_FALSE(ShowDontShowAgainAlert(Question("DNSATestKept", true)));
  bool stored = false;
  EXPECT_FALSE(fPrefs->GetBool(CString("DNSATestKept"), stored)) << "a No records nothing";
  EXPECT_TRUE(ShowDontShowAgainAlert(Question("DNSATestKept", true)));
  EXPECT_TRUE(fPrefs->GetBool(CString("DNSATestKept"), stored));
  EXPECT_TRUE(stored);
  EXPECT_TRUE(ShowDontShowAgainAlert(Question("DNSATestKept", true)));
  // Three calls but two alerts: the ticked yes of the second call was stored and answered the
  // third.
  EXPECT_EQ(FakeAlerts::shown.size(), 2u);

  // Without a key a question is always asked; its box is not shown.
  FakeAlerts::answers = {No(false)};
  EXPECT_FALSE(ShowScriptConfirm(CString("Go on?"), CString()));
  EXPECT_FALSE(FakeAlerts::shown.back().showCheckBox);

  // A message alert whose box was ticked stays away afterwards.
  FakeAlerts::answers = {{Tarvo::kAlert_OK.ID(), true}};
  ShowMessageAlert(nullptr, CString("Heads up"), CString("more"), "DNSATestNote");
  EXPECT_EQ(FakeAlerts::shown.back().icon, 3);
  EXPECT_TRUE(fPrefs->GetBool(CString("DNSATestNote"), stored));
  // The same message is sent again, and an unchanged count shows that it stayed away.
  const std::size_t count = FakeAlerts::shown.size();
  ShowMessageAlert(nullptr, CString("Heads up"), CString("more"), "DNSATestNote");
  EXPECT_EQ(FakeAlerts::shown.size(), count);
}

// The return value carries the button and the last argument the box. The second call turns all
// from true back to false, so the box is reported when unticked too.
TEST_F(Alerts, ApplyToAllReportsTheBox) {
  bool all = false;
  FakeAlerts::answers = {Yes(true)};
  EXPECT_TRUE(AskApplyToAll(nullptr, CString("Replace?"), CString(), all));
  EXPECT_TRUE(all);
  const MessageAlertSpec& spec = FakeAlerts::shown.back();
  EXPECT_TRUE(spec.showCheckBox);
  EXPECT_EQ(spec.checkBoxLabel, CString("$$$/Kelvra/AlertText/ApplyToAll=Apply to all?"));
  EXPECT_EQ(spec.defaultButton, Tarvo::kAlert_Yes.ID());
  FakeAlerts::answers = {No(false)};
  EXPECT_FALSE(AskApplyToAll(nullptr, CString("Replace?"), CString(), all));
  EXPECT_FALSE(all);
}

TEST_F(Alerts, NoWindowOpensWhileAnAlertWaits) {
  ASSERT_FALSE(IsInAppModalUI());
  FakeAlerts::modal = false;
  // A null key cannot be silenced by an earlier answer, so the alert is sure to run and record the
  // modal state.
  ShowDontShowAgainAlert(Question(nullptr, false));
  EXPECT_TRUE(FakeAlerts::modal);
  EXPECT_FALSE(IsInAppModalUI());
}

TEST(ApplicationTexts, VersionsEscapesAndTheOnlineHelpSetting) {
  EXPECT_EQ(GetVersionString(true), CString("4.0.5.11"));
  EXPECT_EQ(GetVersionString(false), CString("4.0.5.11 (260376)"));
  EXPECT_EQ(EscapeXMLEntities(CString("a&b <c> 'd' \"e\"")),
            CString("a&amp;b &lt;c&gt; &apos;d&apos; &quot;e&quot;"));
  // The ampersand of an existing entity is escaped like any other, so text must pass through this
  // only once.
  EXPECT_EQ(EscapeXMLEntities(CString("&amp;")), CString("&amp;amp;")) << "escaped twice";
  EXPECT_EQ(GetLoadingText(), CString("Loading..."));
  EXPECT_TRUE(UseUpperCaseTabAndWorkspaceNames());

  // Written by the help program itself, then read afresh.
  plat::app::ForgetPreferences();
  const plat::app::PrefValue url = plat::app::PrefValue::String("https://help.example/");
  const plat::app::PrefValue number = plat::app::PrefValue::Integer(3);
  plat::app::SetPreference("com.tovik.TovikOnlineHelp", "URL", &url, plat::app::PrefHost::Current);
  // An integer under a key that is read as text: the key exists, but the lookup must still fail.
  plat::app::SetPreference("com.tovik.TovikOnlineHelp", "N", &number, plat::app::PrefHost::Current);
  ASSERT_TRUE(plat::app::SynchronizePreferences("com.tovik.TovikOnlineHelp", plat::app::PrefHost::Current));
  // A marker value: both failed lookups must leave it as it is, and only the successful one
  // replaces it.
  CString value("kept");
  EXPECT_FALSE(GetOnlineHelpPreference(CString("N"), value));
  EXPECT_FALSE(GetOnlineHelpPreference(CString("missing"), value));
  EXPECT_EQ(value, CString("kept"));
  EXPECT_TRUE(GetOnlineHelpPreference(CString("URL"), value));
  EXPECT_EQ(value, CString("https://help.example/"));
}

} // namespace
} // namespace KelvraUI

//===- application/dialogs/tests/BuildCacheDialogTests.cpp ----------------===//
//
// The build-cache status window (its texts, Stop, its close request and
// its place on screen) and the build-cache options dialog (the settings it
// asks the folder's operator for and what it writes).
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include "application/dialogs/BuildCacheOptionsDialog.h"
#include "application/dialogs/PBuildCacheStatusDialog.h"
#include "application/dialogs/tests/DialogTestSupport.h"
#include "application/shell/PPreferences.h"
#include "application/shell/tests/DocumentHostFakes.h"
#include "core/extensions/CorePreferences.h"
#include "core/cache/BuildCacheOperator.h"
#include "framework/controls/CStaticText.h"
#include "framework/controls/CSystemButton.h"
#include "framework/layout/CExpressView.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/runtime/FrameworkIDs.h"

namespace KelvraUI {
namespace {

using namespace testing;

// Tests both dialogs without a modal loop: tests hand them commands, values and operator reports
// directly and then look at the windows that remain. In the first fixture a scripted operator is
// tied to a status window and reports through its callback. Closing is posted rather than
// immediate, so a test pumps messages before it counts the windows. The second fixture opens the
// options dialog over a folder of its own and finds the build that OK started through the newest
// status window.
class BuildCacheStatus : public DialogTest {
protected:
  // The operator's processing status must be set before this call, because the window acts on it
  // during the call: an operator in progress leaves the window open on return, a completed one
  // leaves it unopened with a close posted. The callback is set first, so a report made once the
  // window has its operator finds its way back. Don't use the returned pointer after the Pump that
  // handles the close.
  PBuildCacheStatusDialog* Watch(const ScriptedRef& op) {
    PBuildCacheStatusDialog* dialog = MakeBuildCacheStatusDialog();
    op->SetCallback(dialog->GetCallback());
    dialog->SetOperator(op);
    return dialog;
  }
  /// The operator's own report: no record, the statuses in the operator.
  static void Tell(const ScriptedRef& op) { op->GetCallback()->Invoke(2, 0, KelvraCore::NoticeRef()); }
};

TEST_F(BuildCacheStatus, ShowsCachingThenTheOperatorsTextAndCount) {
  const ScriptedRef op = Scripted(KelvraCore::kOperatorTypeProgress, KelvraCore::kPurposeOther);
  op->SetProcessingStatus(KelvraCore::kProcessingInProgress);
  PBuildCacheStatusDialog* dialog = Watch(op);
  ASSERT_TRUE(dialog->IsOpen()) << "delay 0: open before the first report";
  EXPECT_EQ(S(dialog->FirstLabel()->Text()), "Caching: ");
  EXPECT_EQ(S(dialog->SecondLabel()->Text()), "Processed Files: ");
  op->SetProgressMessage(C("/photos/2024"));
  op->SetProcessedNodeCount(7);
  Tell(op);
  EXPECT_EQ(S(dialog->FirstLabel()->Text()), "/photos/2024");
  EXPECT_EQ(S(dialog->SecondLabel()->Text()), "Processed Files: 7");

  // Stop reaches the operator once but does not close the window. The next report still finds the
  // operation uncancelled, so the window must survive that Pump.
  EXPECT_TRUE(dialog->HandleCommand(Tarvo::CCommandMessage(Tarvo::kID_DefaultCancel.ID())));
  EXPECT_EQ(op->stops, 1);
  Tell(op);
  Pump();
  EXPECT_EQ(CountBuildCacheDialogs(), 1u) << "it waits for the operator to end";
  op->SetOperationStatus(KelvraCore::kOperationCancelled);
  Tell(op);
  // This second report arrives while the close caused by the first is still waiting for Pump, so
  // the window has to cope with being told twice.
  Tell(op);
  Pump();
  EXPECT_EQ(CountBuildCacheDialogs(), 0u);
}

TEST_F(BuildCacheStatus, AnOperatorAlreadyOverClosesItAtOnce) {
  const ScriptedRef op = Scripted(KelvraCore::kOperatorTypeProgress, KelvraCore::kPurposeOther);
  op->SetProcessingStatus(KelvraCore::kProcessingCompleted);
  PBuildCacheStatusDialog* dialog = Watch(op);
  // No report is sent here, so the close can only come from the status the operator already had.
  // It is checked before Pump, after which the window is gone.
  EXPECT_FALSE(dialog->IsOpen());
  EXPECT_TRUE(dialog->ClosePosted());
  Pump();
  EXPECT_EQ(CountBuildCacheDialogs(), 0u);
}

TEST_F(BuildCacheStatus, ReopensWhereItWasLeftWhileThatIsOnAMonitor) {
  // Returns the frame the window opened with, read before any move. A move therefore shows only in
  // the next run: run one moves to (300, 240), run two opens there, run three leaves the window at
  // (5000, 5000), and run four must open within 1280 by 800 again.
  const auto runOnce = [&](const Tarvo::CPointL* moveTo) {
    const ScriptedRef op = Scripted(KelvraCore::kOperatorTypeProgress, KelvraCore::kPurposeOther);
    op->SetProcessingStatus(KelvraCore::kProcessingInProgress);
    PBuildCacheStatusDialog* dialog = Watch(op);
    Tarvo::CRectL frame;
    dialog->GetGlobalFrame(frame);
    if (moveTo != nullptr)
      dialog->MoveFrame(*moveTo);
    Report(op, KelvraCore::kOperationSucceeded, KelvraCore::kProcessingCompleted);
    Pump();
    return frame;
  };
  const Tarvo::CPointL there(300, 240);
  const Tarvo::CRectL first = runOnce(&there);
  const Tarvo::CRectL second = runOnce(nullptr);
  EXPECT_EQ(second.left, 300);
  EXPECT_EQ(second.top, 240);
  const Tarvo::CPointL offScreen(5000, 5000);
  runOnce(&offScreen);
  const Tarvo::CRectL fourth = runOnce(nullptr);
  EXPECT_LT(fourth.left, 1280);
  EXPECT_LT(fourth.top, 800);
  // Without this check, the second run could match (300, 240) merely because windows open there by
  // default.
  EXPECT_NE(first.left, 300) << "the default place is elsewhere";
}

// The options dialog --------------------------------------------------------------------------

class BuildCacheOptions : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    if (IsSkipped())
      return;
    folder = Folder("tree");
    Folder("tree/inner");
    gDocument = Open(folder);
    process->Documents().SetBrowser(&shown);
    // Known starting values for every test: export on, quality "proof" and full-size images kept.
    // Tests that expect something else change it before they call Make.
    GetPreferences()->SetExportCacheToFolder(true, true);
    GetPreferences()->SetThumbnailQuality(C("proof"), true);
    KelvraCore::SetPersistFullsizeFlag(true);
  }
  // The dialog goes first, while the document window it was made for still exists. Builds still
  // followed by a status window are then stopped before the base fixture is torn down. The
  // full-size flag lives outside the fixture, so it is put back for the next test.
  void TearDown() override {
    dialog.reset();
    for (size_t i = 0; i < CountBuildCacheDialogs(); ++i)
      if (auto* status = dynamic_cast<PBuildCacheStatusDialog*>(BuildCacheDialogAt(i)))
        if (status->GetOperator())
          status->GetOperator()->Stop();
    KelvraCore::SetPersistFullsizeFlag(true);
    gDocument = nullptr;
    DialogTest::TearDown();
  }
  /// The current document is the one the test opened.
  struct Shown : FakeBrowserDocumentHost {
    ShellDocument* CurrentDocument() override { return gDocument; }
  } shown;

  BuildCacheOptionsDialog* Make() {
    // Replacing the held window destroys the one from an earlier Make, so a pointer returned
    // before is no longer valid. A window of another class gives a failed expectation and null,
    // hence the callers' own null checks.
    dialog.reset(Tarvo::MakeWindowFromResourceName("BuildCacheOptionsDialog.yvo", gDocument->GetWindow()));
    auto* made = dynamic_cast<BuildCacheOptionsDialog*>(dialog.get());
    EXPECT_NE(made, nullptr);
    if (made != nullptr)
      made->Open(); // shown, not run: the tests drive it
    return made;
  }
  void Press(BuildCacheOptionsDialog* d, const char* id) {
    d->HandleCommand(Tarvo::CCommandMessage(Tarvo::CObjID(id)));
  }
  void Toggle(BuildCacheOptionsDialog* d, const char* id, bool on) {
    // Delivers only the change message; the check box itself is not clicked. The new value comes
    // first and its opposite follows twice: switching on sends kOn, kOff, kOff.
    d->HandleValue(Tarvo::CValMsg<Tarvo::EButtonValue>(nullptr, Tarvo::CObjID(id), Tarvo::kValue_Changed,
                                                         on ? Tarvo::kOn : Tarvo::kOff, on ? Tarvo::kOff : Tarvo::kOn,
                                                         on ? Tarvo::kOff : Tarvo::kOn));
  }
  /// The operator the newest status window follows.
  const KelvraCore::BuildCacheOperator* Started() {
    // Zero windows are handled apart because count - 1 would wrap around in an unsigned type. The
    // result is null too when the operator is of another class. It is a plain pointer that keeps
    // nothing alive.
    const size_t count = CountBuildCacheDialogs();
    auto* status = count == 0 ? nullptr : dynamic_cast<PBuildCacheStatusDialog*>(BuildCacheDialogAt(count - 1));
    return status != nullptr ? dynamic_cast<const KelvraCore::BuildCacheOperator*>(status->GetOperator().get())
                             : nullptr;
  }
  static bool StoredExport() {
    // Starts as true, so a false result can only have been read from the preferences.
    bool value = true;
    GetPreferences()->GetBool(C("ExportCacheToFolder"), value);
    return value;
  }

  // Static because the nested Shown has no access to the members of the fixture object. It
  // outlives each test, so TearDown clears it.
  static inline BrowserDocument* gDocument = nullptr;
  std::string folder;
  std::unique_ptr<Tarvo::CWindow> dialog;
};

TEST_F(BuildCacheOptions, NamesTheFolderAndAsksItsOperatorWithTheSettings) {
  const struct {
    const char* quality;
    int32_t asked;
  } cases[] = {{"draft", 1}, {"proof", 2}, {"", 2}};
  for (const auto& c : cases) {
    GetPreferences()->SetThumbnailQuality(C(c.quality), true);
    BuildCacheOptionsDialog* d = Make();
    ASSERT_NE(d, nullptr);
    auto* title = dynamic_cast<Tarvo::CStaticText*>(
        d->FindChildPane(Tarvo::CObjID("Kelvra/BuildCacheOptionsDialog/TitleText"), true));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(S(title->Text()), "Build Cache For Folder \"tree\" and All Enclosed Folders");
    Toggle(d, "Kelvra/BuildCacheOptionsDialog/BuildFullsizeCheck", true);
    Press(d, "Kelvra/BuildCacheOptionsDialog/OKButton");
    EXPECT_TRUE(d->IsClosing() || d->IsClosed());
    const KelvraCore::BuildCacheOperator* op = Started();
    ASSERT_NE(op, nullptr) << c.quality;
    EXPECT_EQ(op->GetQuality(), c.asked) << c.quality;
    EXPECT_TRUE(op->IsFullsize());
    // Nothing in this test toggles export; the value comes from the preference set in SetUp.
    EXPECT_TRUE(op->IsExport());
    // Started returns a pointer to const, through which Stop can't be called. Stopping and pumping
    // here ends this round's build before the next case starts another.
    const_cast<KelvraCore::BuildCacheOperator*>(op)->Stop();
    dialog.reset();
    Pump();
  }
}

TEST_F(BuildCacheOptions, WithoutKeptFullSizeImagesTheFullSizeBoxStaysOff) {
  // Has to come before Make, since the box is checked as it stands when the dialog has just
  // opened.
  KelvraCore::SetPersistFullsizeFlag(false);
  BuildCacheOptionsDialog* d = Make();
  ASSERT_NE(d, nullptr);
  auto* check = dynamic_cast<Tarvo::CCheckButton*>(
      d->FindChildPane(Tarvo::CObjID("Kelvra/BuildCacheOptionsDialog/BuildFullsizeCheck"), true));
  ASSERT_NE(check, nullptr);
  EXPECT_FALSE(check->IsEnabled());
  EXPECT_FALSE(check->IsOn());
  Press(d, "Kelvra/BuildCacheOptionsDialog/OKButton");
  ASSERT_NE(Started(), nullptr);
  EXPECT_FALSE(Started()->IsFullsize());
}

TEST_F(BuildCacheOptions, OnlyOKWritesTheExportChoice) {
  BuildCacheOptionsDialog* d = Make();
  ASSERT_NE(d, nullptr);
  // The same change is made before Cancel and before OK, so the button alone accounts for the
  // different outcome.
  Toggle(d, "Kelvra/BuildCacheOptionsDialog/ExportCacheCheck", false);
  Press(d, "Kelvra/BuildCacheOptionsDialog/CancelButton");
  EXPECT_TRUE(StoredExport());
  EXPECT_EQ(CountBuildCacheDialogs(), 0u);
  d = Make();
  Toggle(d, "Kelvra/BuildCacheOptionsDialog/ExportCacheCheck", false);
  Press(d, "Kelvra/BuildCacheOptionsDialog/OKButton");
  EXPECT_FALSE(StoredExport());
  ASSERT_NE(Started(), nullptr);
  EXPECT_FALSE(Started()->IsExport());
}

TEST_F(BuildCacheOptions, WithScriptDialogsOffTheBuildRunsWithoutAWindow) {
  process->SetDisplayDialogs(2);
  BuildCacheOptionsDialog* d = Make();
  ASSERT_NE(d, nullptr);
  Press(d, "Kelvra/BuildCacheOptionsDialog/OKButton");
  // Only the absence of a window is checked: Started finds an operator through its status window,
  // so it can't see this build.
  EXPECT_EQ(CountBuildCacheDialogs(), 0u);
}

} // namespace
} // namespace KelvraUI

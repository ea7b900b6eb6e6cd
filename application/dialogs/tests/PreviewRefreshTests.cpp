// The Preview panel of a task's window around its operation: an ended
// operation or metadata write shows the items anew, and an item the
// operator finds busy is shown anew before it goes on.
#include <gtest/gtest.h>

#include <vector>

#include "application/browser/PBrowserTabHub.h"
#include "application/browser/StandardPanelKinds.h"
#include "application/browser/WindowCommandServices.h"
#include "application/dialogs/DeleteItemProgressDialog.h"
#include "application/dialogs/ProgressDialog.h"
#include "application/dialogs/SetXMPTask.h"
#include "application/dialogs/tests/DialogTestSupport.h"
#include "application/preview/CinemaBrowser.h"
#include "application/preview/CinemaPreviewTab.h"

namespace KelvraUI::testing {
namespace {

// Opens a folder with two selected files and brings the Preview panel to the front, so each test
// starts with one cell for each file. The tests then report on scripted operators and tell from
// the cells' addresses which items were shown anew.
class PreviewedTasks : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    if (IsSkipped())
      return;
    InstallPreviewPanels();
    UseWindowCommands(commands); // the Preview panel's, as the program's entry hands them over
    const std::string folder = Folder("shown");
    a = File("shown/a.jpg", 10);
    b = File("shown/b.jpg", 10);
    document = Open(folder);
    // Selected before the tab comes to the front, so the panel has both items to show. Cell 0 is a
    // and cell 1 is b.
    AdapterOf(document).selection = {Node(a), Node(b)};
    BringTabToFront(document, "cinemaPreviewTab");
    auto* panel = dynamic_cast<CinemaPreviewTabPanel*>(
        GetOrCreateTabHub(document)->FindPanel(C("cinemaPreviewTab")));
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->GetPreviewPane(), nullptr);
    panel->GetPreviewPane()->DoShow();
    preview = GetPreviewCinemaBrowser(*document->GetWindow());
    ASSERT_NE(preview, nullptr);
    // A fatal failure in SetUp keeps gtest from running the test body, so the tests can use the
    // preview and both cells unchecked.
    ASSERT_EQ(preview->Cells().size(), 2u);
  }
  void TearDown() override {
    // Undoes the panel installation, which a skipped set-up never reached.
    if (!IsSkipped())
      ForgetStandardPanelMakers();
    DialogTest::TearDown();
  }
  /// The preview's cells as they are now.
  std::vector<const CinemaBrowserCell*> Cells() const {
    // These pointers serve for comparing identity only. One gathered earlier may belong to a cell
    // since replaced and must not be dereferenced.
    std::vector<const CinemaBrowserCell*> cells;
    for (const auto& cell : preview->Cells())
      cells.push_back(cell.get());
    return cells;
  }
  template <class Dialog> static void Watch(Dialog* dialog, const ScriptedRef& op) {
    // The callback is in place before the dialog takes the operator, so no report in between is
    // lost.
    op->SetCallback(dialog->GetCallback());
    dialog->SetOperator(op);
  }

  // Sends the two Preview commands to the real panel functions, so a refresh asked for through the
  // window's commands does reach the cells.
  struct PreviewPanelCommands final : RecordedWindowCommands {
    bool TogglePreviewPlayer(BrowserWindow& window) override {
      return PlayOrPausePreviewPanel(window);
    }
    bool FeedPreviewPanel(BrowserWindow& window, bool, bool force) override {
      return ShowSelectionInPreviewPanel(window, force);
    }
  } commands;
  std::string a, b;
  BrowserDocument* document = nullptr;
  CinemaBrowser* preview = nullptr;
};

TEST_F(PreviewedTasks, AnEndedOperationOrWriteShowsTheWindowsPreviewAnew) {
  const ScriptedRef op = Scripted(KelvraCore::kOperatorTypeProgressBackground);
  Watch(MakeProgressDialog(C("Working"), document, KelvraCore::CallbackRef(), false), op);
  std::vector<const CinemaBrowserCell*> before = Cells();
  // Progress alone must leave the cells as they are, or the preview would be rebuilt at every
  // report.
  ReportProgress(op, 0.5);
  EXPECT_EQ(Cells(), before) << "only the end";
  Report(op, KelvraCore::kOperationSucceeded, KelvraCore::kProcessingCompleted);
  const std::vector<const CinemaBrowserCell*> afterOperation = Cells();
  EXPECT_NE(afterOperation[0], before[0]);
  EXPECT_NE(afterOperation[1], before[1]);
  // Lets the ended operation's posted events run before the second half begins.
  Pump();

  const ScriptedRef write = Scripted(KelvraCore::kOperatorTypeBackground, KelvraCore::kPurposeSetXmp);
  process->GetTaskStack()->Do(new SetXMPTask(document->GetWindow(), write, {}, false));
  // Handing the task over changes nothing; the new cells come with the completion reported next.
  EXPECT_EQ(Cells(), afterOperation);
  Report(write, KelvraCore::kOperationSucceeded, KelvraCore::kProcessingCompleted);
  EXPECT_NE(Cells()[0], afterOperation[0]);
  EXPECT_EQ(preview->Cells().size(), 2u);
  Pump();
}

TEST_F(PreviewedTasks, ABusyItemIsShownAnewBeforeTheOperatorGoesOn) {
  // Deleting: the busy item shown is deleted after all; one not shown is
  // passed over.
  const ScriptedRef deletion = Scripted(KelvraCore::kOperatorTypeProgressBackground, KelvraCore::kPurposeOther);
  Watch(MakeDeleteProgressDialog(C("Deleting"), document), deletion);
  std::vector<const CinemaBrowserCell*> before = Cells();
  ReportConflict(deletion, KelvraCore::kConflictFileIsBusy, a, "", 0, 2);
  // The refresh is for one item: a gets a new cell while b keeps its own.
  EXPECT_NE(Cells()[0], before[0]);
  EXPECT_EQ(Cells()[1], before[1]);
  ReportConflict(deletion, KelvraCore::kConflictFileIsBusy, Folder("elsewhere") + "/c.jpg", "", 1, 2);
  // Each triple is conflict type, answer and scope. Type 18 is the busy file; the shown one is
  // answered with 3, go ahead, the other with 1, skip, and each answer holds for that item alone.
  EXPECT_EQ(deletion->resolutions, (std::vector<std::array<int32_t, 3>>{{18, 3, 1}, {18, 1, 1}}));
  Report(deletion, KelvraCore::kOperationSucceeded, KelvraCore::kProcessingCompleted);
  Pump();

  // Any other operation: the busy item's cell anew, the file taken.
  const ScriptedRef op = Scripted(KelvraCore::kOperatorTypeProgressBackground);
  Watch(MakeProgressDialog(C("Working"), document, KelvraCore::CallbackRef(), false), op);
  // Gathered again, since the deletion above has already replaced cells.
  before = Cells();
  ReportConflict(op, KelvraCore::kConflictFileIsBusy, b, "", 0, 1);
  EXPECT_EQ(Cells()[0], before[0]);
  EXPECT_NE(Cells()[1], before[1]);
  // Outside a deletion the busy item gets the same go-ahead, 3 for this item only.
  EXPECT_EQ(op->resolutions, (std::vector<std::array<int32_t, 3>>{{18, 3, 1}}));
  Report(op, KelvraCore::kOperationSucceeded, KelvraCore::kProcessingCompleted);
  Pump();
}

} // namespace
} // namespace KelvraUI::testing

//===- application/dialogs/tests/ShowDetailsDialogTests.cpp ---------------===//
//
// The show-details dialog from its layout: its rows and column widths, the
// hidden Export button, and Export asking again after a failed write.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "application/dialogs/ShowDetailsDialog.h"
#include "application/dialogs/tests/DialogTestSupport.h"
#include "framework/controls/CStaticText.h"
#include "framework/layout/CExpressView.h"
#include "framework/runtime/CMessage.h"

namespace KelvraUI {
namespace {

using namespace testing;
using Tarvo::CObjID;
using Tarvo::CString;

// Fills the details dialog with tables and checks its list, then exports one to disk. The file
// question is replaced by a function that hands out prepared paths, so Export runs without a user.
// The queue of paths and the count of questions are static, as that function has no fixture to
// reach; SetUp clears them for each test. The previous question is kept and put back once the
// window is gone.
class ShowDetails : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    if (IsSkipped())
      return;
    previous = ShowDetailsDialog::SetSaveQuestion(&Answer);
    answers.clear();
    asked = 0;
  }
  void TearDown() override {
    if (!IsSkipped()) {
      window.reset();
      ShowDetailsDialog::SetSaveQuestion(previous);
    }
    DialogTest::TearDown();
  }
  // The fixture owns the window; the pointer returned is borrowed, and null if the layout gives
  // another class.
  ShowDetailsDialog* Make() {
    InstallShowDetailsDialog();
    window.reset(Tarvo::MakeWindowFromResourceName("ShowDetailsDialog.yvo", nullptr));
    auto* dialog = dynamic_cast<ShowDetailsDialog*>(window.get());
    EXPECT_NE(dialog, nullptr);
    if (dialog != nullptr)
      dialog->Open();
    return dialog;
  }
  // Takes the paths in order, one for each question. With none left it returns false, which the
  // dialog takes as a cancel; the question is counted either way.
  static bool Answer(ShowDetailsDialog&, std::string& path) {
    ++asked;
    if (answers.empty())
      return false;
    path = answers.front();
    answers.erase(answers.begin());
    return true;
  }
  static inline std::vector<std::string> answers;
  static inline int asked = 0;
  ShowDetailsDialog::SaveQuestion previous = nullptr;
  std::unique_ptr<Tarvo::CWindow> window;
};

TEST_F(ShowDetails, RowsColumnsAndTheHiddenExport) {
  ShowDetailsDialog* d = Make();
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d->GetList(), nullptr);
  ASSERT_NE(d->GetScroller(), nullptr);
  // The table is stored by column: two columns of three entries make the three rows counted below.
  const DetailsColumns table{{C("a.jpg"), C("b.jpg"), C("c.jpg")}, {C("1.jpg"), C("2.jpg"), C("3.jpg")}};
  d->SetLines(2, table, {0, 0});
  d->SetStatusText(C("3 files will be renamed"));
  ShowDetailsList* list = d->GetList();
  EXPECT_EQ(list->GetRoot()->GetChildCount(), 3u);
  const int32_t w = list->EnclosureView().Width();
  ASSERT_EQ(list->ColumnWidths().size(), 2u);
  // Each of the two columns gets half of the width less 30, with the fraction cut off: a list 411
  // wide gives 381 * 0.5 = 190.5, so 190.
  EXPECT_EQ(list->ColumnWidths()[0], static_cast<unsigned>(static_cast<float>(w - 40 + 10) * 0.5f));
  EXPECT_EQ(list->ColumnWidths()[0], list->ColumnWidths()[1]) << "all columns equally wide";
  EXPECT_EQ(S(d->GetStatusText()->Text()), "3 files will be renamed");
  Tarvo::CView* exportButton = d->FindChildPane(CObjID("Kelvra/ShowDetailsDialog/ExportButton"), true);
  ASSERT_NE(exportButton, nullptr);
  EXPECT_TRUE(exportButton->IsVisible());
  // A second call replaces the lines and the columns: three rows become one, and two widths become
  // one.
  d->SetLines(1, {{C("/p/missing.jpg")}}, {1});
  EXPECT_EQ(list->GetRoot()->GetChildCount(), 1u);
  EXPECT_EQ(list->ColumnWidths().size(), 1u);
  d->HideExportButton();
  EXPECT_FALSE(exportButton->IsVisible());
  EXPECT_FALSE(exportButton->IsEnabled());
  EXPECT_GE(d->GetMinSize().x, 400);
}

TEST_F(ShowDetails, ExportAsksAgainAfterAFailedWriteUntilOneWorks) {
  ShowDetailsDialog* d = Make();
  ASSERT_NE(d, nullptr);
  // By column again, so the rows to be written are a,b with x"y, and c with z.
  d->SetLines(2, {{C("a,b"), C("c")}, {C("x\"y"), C("z")}}, {0, 0});
  const std::string good = Folder("out") + "/table.csv";
  // The "missing" folder is never created, so the first write fails; the second path can be
  // written.
  answers = {Folder("out") + "/missing/table.csv", good};
  // Alerts are compared with the count from before the command, so earlier ones do not matter.
  const size_t alerts = AlertCount();
  // A single command leads to both questions: the dialog asks again by itself after the failure.
  d->HandleCommand(Tarvo::CCommandMessage(CObjID("Kelvra/ShowDetailsDialog/ExportButton")));
  EXPECT_EQ(asked, 2);
  ASSERT_EQ(AlertCount(), alerts + 1);
  EXPECT_EQ(Alerts().back(), "The file could not be saved.");
  std::ifstream in(good, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // A field with a comma or a quote is put in quotes and its inner quotes are doubled, so x"y
  // becomes "x""y"; c and z stay bare. Every row, the last included, ends in a newline.
  EXPECT_EQ(text.str(), "\"a,b\",\"x\"\"y\"\nc,z\n");
  // Cancelled: nothing more.
  d->HandleCommand(Tarvo::CCommandMessage(CObjID("Kelvra/ShowDetailsDialog/ExportButton")));
  // The prepared paths are used up, so this question is cancelled. It adds one to the count but
  // brings no alert and no further question.
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(AlertCount(), alerts + 1);
}

} // namespace
} // namespace KelvraUI

//===- application/rename/tests/BatchRenameDialogTests.cpp ----------------===//
//
// The batch rename dialog over a browser window's selection: the count of
// files, the operations, the rows and their pop-ups, the option checks,
// the presets and their "(Modified)" entry, the preview and a run that
// renames the files on disk.
//
//===----------------------------------------------------------------------===//

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <optional>

#include "application/dialogs/ShowDetailsDialog.h"
#include "application/dialogs/tests/RunningDialogKeys.h"
#include "application/rename/BatchRenameDialog.h"
#include "application/rename/BatchRenameElements.h"
#include "application/rename/BatchRenamePane.h"
#include "application/rename/tests/RenameTestSupport.h"
#include "application/shell/PPreferences.h"
#include "application/shell/ShellAlerts.h"
#include "application/shell/SynchronizedWindows.h"
#include "application/shell/tests/OperatorRunnersFake.h"
#include "application/shell/tests/AlertFakes.h"
#include "core/fileops/FileOperators.h"
#include "core/services/Operator.h"
#include "framework/controls/CButton.h"
#include "framework/controls/CEditNumber.h"
#include "framework/controls/CEditString.h"
#include "framework/controls/CRadioPopup.h"
#include "framework/controls/CStaticText.h"
#include "framework/controls/CSystemButton.h"
#include "framework/layout/CExpressView.h"
#include "framework/runtime/CMessage.h"
#include "platform/loop/PlatLoop.h"
#include "platform/nav/PlatNav.h"
#include "platform/nav/PlatNavTesting.h"

namespace KelvraUI {
namespace {

using testing::C;
using testing::KelvraNodeRef;
using testing::S;
using Tarvo::CString;

// What the dialog last passed to its preview presenter, and how often it did so. SetUp resets only
// the count, so a test should check gShownCount before it relies on gShown.
BatchRenamePreview gShown;
int gShownCount = 0;
void Capture(Tarvo::CWindow*, const BatchRenamePreview& preview) {
  gShown = preview;
  ++gShownCount;
}

// A single answer for the name prompt, used up by the first question. It goes before anything
// queued in gToType.
CString gTyped;
std::vector<std::string> gToType; // after gTyped, one name per question
std::vector<std::string> gProposed;
// Stands in for the prompt that asks for a preset name. The proposed name is recorded on entry,
// before the same argument is overwritten with the answer. Once both sources are empty it returns
// false, as a cancelled prompt would, which also ends a save that keeps asking.
bool Type(Tarvo::CWindow*, const CString&, CString& name) {
  gProposed.push_back(S(name));
  if (gTyped.NotEmpty()) {
    name = gTyped;
    gTyped = CString();
    return true;
  }
  if (gToType.empty())
    return false;
  name = C(gToType.front());
  gToType.erase(gToType.begin());
  return true;
}

std::vector<std::string> gQuestions;
bool gAnswerYes = true;
// Records the question and answers it by gAnswerYes. That flag outlives a test and SetUp does not
// reset it, so a test that turns it off has to turn it on again.
MessageAlertAnswer Answer(const MessageAlertSpec& spec) {
  gQuestions.push_back(S(spec.message));
  return {gAnswerYes ? Tarvo::kAlert_Yes.ID() : Tarvo::kAlert_No.ID(), false};
}

// Fixture for a dialog over a real folder below root. A test creates its folder and files, calls
// Make, then drives the dialog through its methods or the helpers here. The name prompt and the
// preview are replaced, so neither waits for a user.
class BatchRenameDialogTest : public testing::RenameTest {
protected:
  void SetUp() override {
    RenameTest::SetUp();
    // A skip raised in the base SetUp returns from that method only, so this one has to look for
    // itself before it installs anything. TearDown makes the same check, as previousPrompt would
    // not have been set.
    if (IsSkipped())
      return;
    InstallBatchRenameDialog();
    previousPrompt = SetBatchRenameNamePrompt(&Type);
    gShownCount = 0;
    // These preferences outlive a dialog: a run or a cancel stores its settings as last used.
    // Without the removal a test would start from the rows, destination or operation left by the
    // one before it and not from the Default preset.
    for (const char* key : {"BatchRenameDestination", "BatchRenameOperation",
                            "BatchRenameLastUsedPresetDisplay", "BatchRenameLastUsedPreset",
                            "BatchRenameLastUsedPresetType", "BatchRenamePresetModified"})
      GetPreferences()->RemoveValue(CString(key), true);
  }
  void TearDown() override {
    if (!IsSkipped()) {
      // The dialog goes first, while the document and window it was made over still exist; the
      // base TearDown comes last.
      dialog.reset();
      SetBatchRenameNamePrompt(previousPrompt);
    }
    RenameTest::TearDown();
  }
  /// A document on the folder with the nodes selected, and the dialog over it.
  BatchRenameDialog* Make(const std::string& folder, const std::vector<KelvraNodeRef>& selected) {
    BrowserDocument* document = Open(folder);
    // The selection and the current document are set before the window is made, because the dialog
    // already shows its file count and sample name when Make returns.
    AdapterOf(document).selection.assign(selected.begin(), selected.end());
    Tarvo::CApplication::Get()->SetCurrentDocument(document);
    // The new window is built before reset destroys the old one, so on a second call both exist
    // for a moment. Pointers returned by an earlier Make are dead afterwards.
    dialog.reset(Tarvo::MakeWindowFromResourceName("PBatchRenameDialog.yvo", document->GetWindow()));
    auto* made = dynamic_cast<BatchRenameDialog*>(dialog.get());
    EXPECT_NE(made, nullptr);
    // The expectation above does not stop the test, so a failed cast still returns null here and
    // the callers assert on it. Capture is set on each new dialog, as the presenter belongs to the
    // dialog.
    if (made != nullptr)
      made->SetPreviewPresenter(&Capture);
    return made;
  }
  Tarvo::CView* Find(const char* id) { return dialog->FindChildPane(Tarvo::CObjID(id), true); }
  /// One String Substitution row that turns "x" into "z", in place of the
  /// dialog's rows.
  static StringSubstitutionElement* ReplaceXWithZ(BatchRenameDialog* made) {
    // The elements are changed directly in the tool, which the rows do not notice by themselves;
    // SyncRowsWithTool rebuilds them. The returned element belongs to the tool, and a test may go
    // on editing it.
    BatchRenameTool& tool = made->GetTool();
    tool.DeleteAllElements();
    auto* substitution =
        static_cast<StringSubstitutionElement*>(tool.AddElement(kBatchRenameStringSubstitution));
    substitution->find = C("x");
    substitution->replaceWith = C("z");
    made->SyncRowsWithTool();
    return substitution;
  }
  std::string Text(const char* id) {
    auto* text = dynamic_cast<Tarvo::CStaticText*>(Find(id));
    // A missing or different kind of control gives a text that no test expects, so the comparison
    // fails with a readable message and nothing is called on null.
    return text ? S(text->Text()) : std::string("<none>");
  }
  bool Enabled(const char* id) {
    Tarvo::CView* view = Find(id);
    // A view that cannot be found reads as disabled.
    return view && view->IsEnabled();
  }
  std::vector<std::string> PopupTexts(Tarvo::CRadioPopup* popup) {
    std::vector<std::string> out;
    // Popup items count from 1, and dividers take a number too, shown here as "-". The position in
    // the returned vector is therefore one less than the station. A null popup gives an empty
    // list.
    for (unsigned long i = 1; popup && i <= popup->ItemCount(); ++i)
      out.push_back(popup->IsItemDivider(i) ? "-" : S(popup->GetItemText(i)));
    return out;
  }
  // Hands the command straight to the dialog; no mouse event is involved and the button's own
  // state is not consulted.
  void Press(const char* id) { dialog->HandleCommand(Tarvo::CCommandMessage(Tarvo::CObjID(id))); }
  void Check(const char* id, bool on) {
    auto* check = dynamic_cast<Tarvo::CMarkButton*>(Find(id));
    ASSERT_NE(check, nullptr) << id;
    // Setting the value is only half of a click: the dialog acts on the value message, so that is
    // sent by hand after the control has its new state. The assertion above leaves only this
    // helper when the box is missing, not the calling test.
    check->SetValue(on ? Tarvo::kOn : Tarvo::kOff);
    dialog->HandleValue(Tarvo::CValueMessage(check, Tarvo::CObjID(id), Tarvo::kValue_Changed));
  }

  /// Runs the main thread's events until the window is free again: it
  /// stays busy until the operator's end reaches the main thread.
  void WaitUntilIdle(BrowserWindow* window) {
    // The inner loop empties the event queue, then the short sleep gives the operator time to post
    // more. There is no time limit, so the loop runs for as long as the window stays busy.
    while (window->GetOperationState() != BrowserWindow::kIdle) {
      while (process->NextProcessEvent() != nullptr)
        process->DispatchProcessEvent();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  /// name -> contents of every file in the folder.
  static std::map<std::string, std::string> Contents(const std::string& folder) {
    // Being a map, the result is sorted by name and can be compared whatever order the directory
    // is read in.
    std::map<std::string, std::string> files;
    // The temporary stream lives until the end of the full expression, so it is still open while
    // the string is read from it.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      files[entry.path().filename().string()] = std::string(
          std::istreambuf_iterator<char>(*std::make_unique<std::ifstream>(entry.path())), {});
    return files;
  }

  // Owns the dialog. The raw pointer from Make stays valid until the next Make or TearDown.
  std::unique_ptr<Tarvo::CWindow> dialog;
  BatchRenameNamePrompt previousPrompt = nullptr;
};

TEST_F(BatchRenameDialogTest, FoldersOnlyProcessNoFilesAndLeaveNothingToPress) {
  if (IsSkipped())
    return;
  Folder("top/inner");
  // The selection is not empty: it holds one node, and that node is a folder. The count of no
  // files thus comes from folders being left out.
  const KelvraNodeRef inner = Node(root + "/top/inner");
  BatchRenameDialog* made = Make(root + "/top", {inner});
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(Text("Kelvra/BatchRenameDialog/StatsText"), "No files will be processed");
  for (const char* id : {"Kelvra/BatchRenameDialog/RenameButton", "Kelvra/BatchRenameDialog/MoveButton",
                         "Kelvra/BatchRenameDialog/CopyButton", "Kelvra/BatchRenameDialog/OKButton",
                         "Kelvra/BatchRenameDialog/PreviewButton"})
    EXPECT_FALSE(Enabled(id)) << id;
}

TEST_F(BatchRenameDialogTest, AFirstStartLoadsTheDefaultPresetIntoFourRowsAndCountsTheFiles) {
  if (IsSkipped())
    return;
  Folder("shoot");
  std::vector<KelvraNodeRef> files;
  // f0.jpg is the first of the selection, which makes it the sample in BeforeText. Twelve files
  // also check the plural form of the count.
  for (int i = 0; i < 12; ++i)
    files.push_back(FileNode("shoot/f" + std::to_string(i) + ".jpg"));
  BatchRenameDialog* made = Make(root + "/shoot", files);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(Text("Kelvra/BatchRenameDialog/StatsText"), "12 files will be processed");
  EXPECT_EQ(Text("Kelvra/BatchRenameDialog/BeforeText"), "f0.jpg");
  EXPECT_EQ(S(made->CurrentPreset().fileName), "Default");
  EXPECT_FALSE(made->IsModifiedShown());
  ASSERT_EQ(made->Rows().size(), 4u);
  // The order Text, Date, Text, Sequence Number is relied on by other tests, which address the
  // rows by index: 0 and 2 have a text field and 3 a number field.
  std::vector<int32_t> kinds;
  for (BatchRenamePane* row : made->Rows())
    kinds.push_back(row->GetKind());
  EXPECT_EQ(kinds, (std::vector<int32_t>{kBatchRenameText, kBatchRenameDate, kBatchRenameText,
                                         kBatchRenameSequenceNumber}));
  const std::vector<int32_t> offered = made->Rows()[0]->Codes(made->Rows()[0]->TypePopup());
  EXPECT_EQ(offered, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 11, 12}))
      << "never Compatibility, Preserve Filename or Auto-Extension";
  EXPECT_EQ(made->Rows()[1]->Codes(made->Rows()[1]->ValuePopup()),
            (std::vector<int32_t>{23, 24, 25, 26}));
  auto* mac = dynamic_cast<Tarvo::CMarkButton*>(Find("Kelvra/BatchRenameDialog/MacCheck"));
  ASSERT_NE(mac, nullptr);
  EXPECT_EQ(mac->GetValue(), Tarvo::kOn);
  EXPECT_FALSE(Enabled("Kelvra/BatchRenameDialog/MacCheck")) << "Mac is always on";
  // The names it makes are legal on this system as on a Mac; the box says so.
  EXPECT_EQ(mac->Title().UTF8String(), "Mac and Linux");
  // Auto-Extension is part of the tool but sits in the group that follows the rows' elements,
  // which is why the dialog shows four rows and not five.
  EXPECT_TRUE(made->GetTool().HasElementOfType(kBatchRenameAutoExtension, kBatchRenamePost));
}

TEST_F(BatchRenameDialogTest, EveryRowsTextFieldCanTakeTheKeyboardFocus) {
  if (IsSkipped())
    return;
  Folder("shoot");
  BatchRenameDialog* made = Make(root + "/shoot", {FileNode("shoot/a.jpg")});
  ASSERT_NE(made, nullptr);
  // The fields must be visible for the assertions below, so the dialog is shown first, unlike in
  // most tests here.
  made->Show();
  ASSERT_EQ(made->Rows().size(), 4u);
  // Rows 0 and 2 are the Text rows of the Default preset. Row 1 is the date, which has no text to
  // type, and row 3 is checked through its number field.
  for (size_t i : {size_t(0), size_t(2)}) {
    SCOPED_TRACE(i);
    Tarvo::CEditString* field = made->Rows()[i]->ValueEditString();
    ASSERT_TRUE(field != nullptr && field->IsVisible());
    EXPECT_TRUE(field->BecomeBullseye(false));
    EXPECT_TRUE(field->IsBullseye());
  }
  Tarvo::CEditNumber* number = made->Rows()[3]->ValueEditNumber();
  ASSERT_TRUE(number != nullptr && number->IsVisible());
  EXPECT_TRUE(number->BecomeBullseye(false));
}

TEST_F(BatchRenameDialogTest, APreviewOfFiveFilesTwoUnchangedListsThree) {
  if (IsSkipped())
    return;
  Folder("five");
  std::vector<KelvraNodeRef> files;
  // The names to change alternate with names that have no "x", so the result also shows that
  // leaving out unchanged files keeps the others in selection order.
  for (const char* name : {"x1.jpg", "y1.jpg", "x2.jpg", "y2.jpg", "x3.jpg"})
    files.push_back(FileNode(std::string("five/") + name));
  BatchRenameDialog* made = Make(root + "/five", files);
  ASSERT_NE(made, nullptr);
  StringSubstitutionElement* substitution = ReplaceXWithZ(made);
  ASSERT_EQ(made->Rows().size(), 1u);
  EXPECT_EQ(made->Rows()[0]->WantedHeight(), 3 * BatchRenamePane::kLineHeight - 8);
  made->OnPreview();
  ASSERT_EQ(gShownCount, 1);
  EXPECT_EQ(S(gShown.details), "3 files will be renamed");
  std::vector<std::string> rows;
  for (const auto& row : gShown.rows)
    rows.push_back(S(row.oldName) + ">" + S(row.newName));
  EXPECT_EQ(rows, (std::vector<std::string>{"x1.jpg>z1.jpg", "x2.jpg>z2.jpg", "x3.jpg>z3.jpg"}));
  // The element is edited without syncing the rows. The next preview still sees it, because
  // OnPreview works out the names from the tool's elements each time. No name contains "nothing",
  // so none changes.
  substitution->find = C("nothing");
  made->OnPreview();
  EXPECT_EQ(S(gShown.details), "No files will be renamed");
  EXPECT_TRUE(gShown.rows.empty());
}

/// What the details dialog showed while it ran, read by a timer of its loop
/// that then presses OK; later firings only wait for the loop to end.
struct SeenDetails {
  // Holds copies of what was shown and no pointers to controls, since the dialog has ended by the
  // time the test reads them. The columns are indexed by column first, then by row.
  std::string title, status;
  DetailsColumns columns;
  bool exportShown = false;
  int runs = 0;
};
void ReadAndCloseTheDetails(plat::EventLoopTimerRef, void* data) {
  auto* seen = static_cast<SeenDetails*>(data);
  // The timer can fire before the dialog runs or while something else does. The cast is then null
  // and the next firing tries again.
  auto* dialog = dynamic_cast<ShowDetailsDialog*>(Tarvo::CExecutable::GetRunning());
  if (dialog == nullptr || seen->runs > 0)
    return;
  // Counted before OK is pressed, so that a firing while the dialog is closing returns at the
  // check above and does not press again.
  ++seen->runs;
  CString title;
  dialog->GetTitle(title);
  seen->title = S(title);
  seen->status = S(dialog->GetStatusText()->Text());
  seen->columns = dialog->GetList()->Columns();
  Tarvo::CView* exportButton =
      dialog->FindChildPane(Tarvo::CObjID("Kelvra/ShowDetailsDialog/ExportButton"), true);
  seen->exportShown = exportButton != nullptr && exportButton->IsVisible();
  // Comes last because it ends the dialog; everything the test wants must have been read by now.
  dialog->HandleCommand(Tarvo::CCommandMessage(Tarvo::CObjID("Kelvra/ShowDetailsDialog/OKButton")));
}

TEST_F(BatchRenameDialogTest, ThePreviewRunsTheDetailsDialogWithBothNamesAndExport) {
  if (IsSkipped())
    return;
  Folder("shown");
  BatchRenameDialog* made = Make(root + "/shown", {FileNode("shown/x1.jpg"), FileNode("shown/y1.jpg")});
  ASSERT_NE(made, nullptr);
  ReplaceXWithZ(made);
  // Takes back the Capture that Make installed, so that the preview opens the real details dialog.
  made->SetPreviewPresenter(nullptr);
  SeenDetails seen;
  plat::EventLoopTimerRef timer = nullptr;
  // OnPreview does not return until the details dialog has ended, so whatever closes it must be in
  // place beforehand. The timer gets the address of seen and is removed before that variable goes
  // out of scope.
  ASSERT_EQ(plat::InstallEventLoopTimer(plat::GetMainEventLoop(), 0, 0.01, &ReadAndCloseTheDetails, &seen, &timer),
            0);
  made->OnPreview();
  plat::RemoveEventLoopTimer(timer);
  ASSERT_EQ(seen.runs, 1) << "the dialog ran and OK ended it";
  EXPECT_EQ(seen.title, "Preview");
  EXPECT_EQ(seen.status, "One file will be renamed");
  ASSERT_EQ(seen.columns.size(), 2u);
  // One row for two files: y1.jpg has no "x", keeps its name and is left out of the list.
  ASSERT_EQ(seen.columns[0].size(), 1u);
  EXPECT_EQ(S(seen.columns[0][0]), "x1.jpg");
  EXPECT_EQ(S(seen.columns[1][0]), "z1.jpg");
  EXPECT_TRUE(seen.exportShown);
}

TEST_F(BatchRenameDialogTest, OptionChecksAddAndRemoveTheirElementsAndMarkThePresetModified) {
  if (IsSkipped())
    return;
  Folder("opts");
  BatchRenameDialog* made = Make(root + "/opts", {FileNode("opts/a.jpg")});
  ASSERT_NE(made, nullptr);
  BatchRenameTool& tool = made->GetTool();
  // The preset may bring Compatibility elements of its own, so the test compares with the count at
  // the start and not with zero.
  const int32_t before = tool.CountElementsOfType(kBatchRenameCompatibility, kBatchRenamePost);
  Check("Kelvra/BatchRenameDialog/WindowsCheck", true);
  EXPECT_EQ(tool.CountElementsOfType(kBatchRenameCompatibility, kBatchRenamePost), before + 1);
  EXPECT_TRUE(made->IsModifiedShown());
  EXPECT_EQ(PopupTexts(made->PresetPopup()).front(), "Default (Modified)");
  EXPECT_EQ(PopupTexts(made->PresetPopup())[1], "-");
  Check("Kelvra/BatchRenameDialog/WindowsCheck", false);
  EXPECT_EQ(tool.CountElementsOfType(kBatchRenameCompatibility, kBatchRenamePost), before);
  Check("Kelvra/BatchRenameDialog/PreserveInfoCheck", true);
  EXPECT_TRUE(tool.HasElementOfType(kBatchRenamePreserveFilename, kBatchRenamePost));
  // A Preserved Filename row takes the preserve option away.
  made->Rows()[0]->SetElement(tool.ReplaceElement(made->Rows()[0]->GetElement(),
                                                  kBatchRenamePreservedFilename));
  // The element was exchanged directly in the tool and the row. UpdateControls brings the options
  // into line with it, and afterwards the Preserve Filename element is gone from the tool as well.
  made->UpdateControls(false);
  EXPECT_FALSE(tool.HasElementOfType(kBatchRenamePreserveFilename));
  EXPECT_FALSE(Enabled("Kelvra/BatchRenameDialog/PreserveInfoCheck"));
}

TEST_F(BatchRenameDialogTest, RowsGrowToTenAndShrinkToOneAndANewExtensionAloneKeepsTheName) {
  if (IsSkipped())
    return;
  Folder("rows");
  const KelvraNodeRef file = FileNode("rows/IMG_1.tif");
  LoadMetadata(file); // the Default preset's date waits for it
  BatchRenameDialog* made = Make(root + "/rows", {file});
  ASSERT_NE(made, nullptr);
  // Adds rows until the dialog refuses. Starting from the preset's four, six are added; the
  // eleventh is answered with null, and the add buttons of all ten rows are off.
  while (made->CanAddRow())
    ASSERT_NE(made->AddRowOfKind(made->Rows().front(), kBatchRenameText), nullptr);
  EXPECT_EQ(made->Rows().size(), 10u);
  EXPECT_EQ(made->AddRowOfKind(made->Rows().front(), kBatchRenameText), nullptr);
  for (BatchRenamePane* row : made->Rows())
    EXPECT_FALSE(row->AddButton()->IsEnabled());
  // The opposite limit: one row must stay, so its remove button is off. The tool is checked too,
  // as it has to hold as many normal elements as there are rows.
  while (made->CanRemoveRow())
    made->RemoveRow(made->Rows().back());
  EXPECT_FALSE(made->Rows().front()->RemoveButton()->IsEnabled());
  EXPECT_EQ(made->GetTool().GetElementCount(kBatchRenameNormal), 1);
  BatchRenamePane* row = made->Rows().front();
  BatchRenameElement* extension =
      made->GetTool().ReplaceElement(row->GetElement(), kBatchRenameNewExtension);
  extension->SetValue(C("jpg"));
  row->SetElement(extension);
  made->UpdateControls(false);
  // A New Extension row alone has no part that makes a name, so the dialog puts a Current Filename
  // element in the group before the rows. "IMG_1" and "jpg" then give IMG_1.jpg.
  EXPECT_EQ(made->GetTool().CountElementsOfType(kBatchRenameCurrentFilename, kBatchRenamePre), 1);
  EXPECT_EQ(Text("Kelvra/BatchRenameDialog/AfterText"), "IMG_1.jpg");
}

TEST_F(BatchRenameDialogTest, SavingAPresetChecksItsNameAndListsItAmongTheUserPresets) {
  if (IsSkipped())
    return;
  Folder("save");
  BatchRenameDialog* made = Make(root + "/save", {FileNode("save/a.jpg")});
  ASSERT_NE(made, nullptr);
  // Type clears gTyped once it is used, so each of the two saves needs its own text. This first
  // name is refused with an alert; the second is stored.
  gTyped = C("!!last");
  made->SavePreset();
  EXPECT_EQ(Alerts().back(), "The preset name !!last is reserved.");
  gTyped = C("  Trip.setting  ");
  made->SavePreset();
  CString path;
  ASSERT_TRUE(GetBatchRenamePresetFile(path, C("  Trip"), kPresetUser));
  EXPECT_TRUE(std::filesystem::exists(S(path))) << "leading blanks kept, one ending";
  EXPECT_EQ(S(made->CurrentPreset().fileName), "  Trip");
  const std::vector<std::string> entries = PopupTexts(made->PresetPopup());
  // The new preset is at the end of the popup and the divider directly before it, hence the last
  // entry and the one at size() - 2.
  EXPECT_EQ(entries.back(), "  Trip");
  EXPECT_EQ(entries[entries.size() - 2], "-") << "the first user preset gets a divider";
}

TEST_F(BatchRenameDialogTest, PresetEditingModeHidesTheDestinationAndLeavesOnlyClose) {
  if (IsSkipped())
    return;
  Folder("only");
  BatchRenameDialog* made = Make(root + "/only", {FileNode("only/a.jpg")});
  ASSERT_NE(made, nullptr);
  // Both heights are taken before the mode changes, since the test needs the sizes from before the
  // pane is hidden.
  const int32_t height = made->GetBoundsSize().y;
  const int32_t destination =
      Find("Kelvra/BatchRenameDialog/DestinationPane")->EnclosureView().Height();
  made->SetPresetEditingMode();
  made->UpdateControls(false);
  EXPECT_FALSE(Enabled("Kelvra/BatchRenameDialog/OKButton"));
  EXPECT_FALSE(Enabled("Kelvra/BatchRenameDialog/PreviewButton"));
  EXPECT_FALSE(Find("Kelvra/BatchRenameDialog/DestinationPane")->IsEnabled());
  EXPECT_FALSE(Find("Kelvra/BatchRenameDialog/DestinationPane")->IsVisible());
  EXPECT_EQ(made->GetBoundsSize().y, height - destination - 15);
  auto* close = dynamic_cast<Tarvo::CPushButton*>(Find("Kelvra/BatchRenameDialog/CancelButton"));
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(S(close->Title()), "Close");
  // A second update must not take the height away again. For a dialog of 500 with a pane of 100,
  // the first update gives 385; shrinking twice would give 270.
  made->UpdateControls(false);
  EXPECT_EQ(made->GetBoundsSize().y, height - destination - 15) << "shrinks once";
}

// Keeps a reference to each operator started, so the test can inspect it after OnOK has returned.
// The list is global: a test that starts a run has to clear it, or the next test's counts are
// wrong.
std::vector<OperatorRef> gStarted;
/// The window of the run, and whether it held back its cells' rebuild when
/// the operator started.
BrowserWindow* gRunWindow = nullptr;
bool gRenameHeldAtStart = false;
// Replaces the modal run. The window's state is read before Start, because the renaming begins
// there and the window may be released before the test could look.
bool RunNow(const OperatorRef& op, void*) {
  gStarted.push_back(op);
  gRenameHeldAtStart = gRunWindow != nullptr && gRunWindow->IsRenameInProgress();
  op->Start();
  return true;
}

/// The application's modal runs go to RunNow while it lives.
class ModalRunsNow final : public FakeOperatorRunners {
public:
  // SetOperators returns the runners that were in place, and the destructor puts them back. As a
  // local of the test, the object is gone before the fixture's TearDown runs.
  explicit ModalRunsNow(PApplication& app) : fApp(app), fPrevious(app.Services().SetOperators(this)) {}
  ~ModalRunsNow() override { fApp.Services().SetOperators(fPrevious); }
  bool RunModal(const OperatorRef& op, void* dialog) override { return RunNow(op, dialog); }

private:
  PApplication& fApp;
  OperatorRunners* fPrevious;
};

TEST_F(BatchRenameDialogTest, OKRenamesTheFilesOnDiskFreesTheWindowAndKeepsTheSettingsAsLastUsed) {
  if (IsSkipped())
    return;
  ModalRunsNow runs(*process);
  Folder("run");
  // b.jpg is selected before a.jpg, so selection order and name order differ. The contents "B" and
  // "A" show afterwards which file received which name: b.jpg becomes n1.jpg.
  BatchRenameDialog* made =
      Make(root + "/run", {FileNode("run/b.jpg", "B"), FileNode("run/a.jpg", "A")});
  ASSERT_NE(made, nullptr);
  BrowserWindow* window = Tarvo::CApplication::Get()->GetCurrentDocument()
                              ? static_cast<BrowserDocument*>(
                                    Tarvo::CApplication::Get()->GetCurrentDocument())
                                    ->GetWindow()
                              : nullptr;
  ASSERT_NE(window, nullptr);
  gRunWindow = window;
  BatchRenameTool& tool = made->GetTool();
  tool.DeleteAllElements();
  tool.AddElement(kBatchRenameText)->SetValue(C("n"));
  tool.AddElement(kBatchRenameSequenceNumber)->SetOption(kFormatOneDigit);
  made->SyncRowsWithTool();
  made->OnOK();
  ASSERT_EQ(gStarted.size(), 1u);
  EXPECT_EQ(gStarted.front()->GetType(), KelvraCore::kOperatorTypeProgress);
  // OnOK returns while the window may still be busy, so the folder and the window's state are
  // compared only after the operator's end has been handled.
  WaitUntilIdle(window);
  // The pointer is global and the window does not outlive the test; RunNow must not follow it in a
  // later run.
  gRunWindow = nullptr;
  EXPECT_TRUE(gRenameHeldAtStart) << "the window holds back its rebuild while the files are renamed";
  EXPECT_FALSE(window->IsRenameInProgress()) << "and refreshes once after";
  EXPECT_EQ(Contents(root + "/run"),
            (std::map<std::string, std::string>{{"n1.jpg", "B"}, {"n2.jpg", "A"}}))
      << "named in selection order";
  // Loaded into a fresh tool, so the settings come from what was stored and not from the dialog's
  // memory.
  BatchRenameTool last;
  EXPECT_TRUE(last.LoadLastUsedPreset());
  EXPECT_EQ(last.GetElementCount(kBatchRenameNormal), 2);
  EXPECT_TRUE(made->IsModifiedShown()) << "a built-in preset that counts is marked modified";
  // Taken off the pending list and out of gStarted, so that nothing of this run is left for the
  // next test.
  RemovePendingOperator(gStarted.front());
  gStarted.clear();
}

TEST_F(BatchRenameDialogTest, RowsChangedWhileTheSampleWaitsForItsDateGetTheirOwnSampleAndOK) {
  if (IsSkipped())
    return;
  Folder("late");
  BatchRenameDialog* made = Make(root + "/late", {FileNode("late/a.jpg", "A")});
  ASSERT_NE(made, nullptr);
  // The Default preset's date waits for the file's data.
  ASSERT_TRUE(made->GetTool().IsBusy());
  BatchRenameTool& tool = made->GetTool();
  // The element that waited for a date goes with the others, and the new one needs no file data.
  // No events are processed before the checks, so the sample has to be right as soon as the rows
  // are synced.
  tool.DeleteAllElements();
  tool.AddElement(kBatchRenameText)->SetValue(C("n"));
  made->SyncRowsWithTool();
  EXPECT_EQ(Text("Kelvra/BatchRenameDialog/AfterText"), "n.jpg");
  EXPECT_TRUE(Enabled("Kelvra/BatchRenameDialog/OKButton"));
  EXPECT_TRUE(Enabled("Kelvra/BatchRenameDialog/PreviewButton"));
}

TEST_F(BatchRenameDialogTest, EscapeOnTheRunningDialogIsCancelAndReturnIsRename) {
  if (IsSkipped())
    return;
  ModalRunsNow runs(*process);
  Folder("keys");
  const std::vector<KelvraNodeRef> files = {FileNode("keys/b.jpg", "B"), FileNode("keys/a.jpg", "A")};
  // Used for both dialogs, since each Make starts with rows of its own. The expected names are n1
  // and n2 in both halves, whether or not the files get them.
  auto nameThem = [](BatchRenameDialog* made) {
    BatchRenameTool& tool = made->GetTool();
    tool.DeleteAllElements();
    tool.AddElement(kBatchRenameText)->SetValue(C("n"));
    tool.AddElement(kBatchRenameSequenceNumber)->SetOption(kFormatOneDigit);
    made->SyncRowsWithTool();
  };
  {
    BatchRenameDialog* made = Make(root + "/keys", files);
    ASSERT_NE(made, nullptr);
    nameThem(made);
    // Run returns only when the dialog has ended, so the object that presses the key must exist
    // before the call.
    testing::KeyOnRunningDialog escape(testing::KeyOnRunningDialog::kEscape);
    made->Run();
    EXPECT_EQ(escape.presses, 1);
    EXPECT_FALSE(escape.closedForIt) << "Escape did not reach the dialog";
    EXPECT_TRUE(gStarted.empty());
    // Has to come before the second half, which renames the same two files.
    EXPECT_EQ(Contents(root + "/keys"), (std::map<std::string, std::string>{{"a.jpg", "A"}, {"b.jpg", "B"}}));
    BatchRenameTool last;
    EXPECT_TRUE(last.LoadLastUsedPreset()) << "Cancel keeps the settings as last used";
    EXPECT_EQ(last.GetElementCount(kBatchRenameNormal), 2);
  }
  {
    BatchRenameDialog* made = Make(root + "/keys", files);
    ASSERT_NE(made, nullptr);
    nameThem(made);
    testing::KeyOnRunningDialog enter(testing::KeyOnRunningDialog::kReturn);
    made->Run();
    EXPECT_EQ(enter.presses, 1);
    EXPECT_FALSE(enter.closedForIt) << "Return did not reach the dialog";
    // Exactly one: the half with Escape started none, so this operator belongs to Return.
    ASSERT_EQ(gStarted.size(), 1u);
    WaitUntilIdle(static_cast<BrowserDocument*>(Tarvo::CApplication::Get()->GetCurrentDocument())->GetWindow());
    EXPECT_EQ(Contents(root + "/keys"),
              (std::map<std::string, std::string>{{"n1.jpg", "B"}, {"n2.jpg", "A"}}));
    RemovePendingOperator(gStarted.front());
    gStarted.clear();
  }
}

TEST_F(BatchRenameDialogTest, AStoredDestinationOfTheShownFolderIsDroppedAndAGoneOneStopsThePreview) {
  if (IsSkipped())
    return;
  Folder("shown");
  const std::string elsewhere = Folder("elsewhere");
  const KelvraNodeRef file = FileNode("shown/a.jpg");
  LoadMetadata(file); // the Default preset's date waits for it
  // Whether the destination can be written is known at once.
  const KelvraNodeRef destination = Node(elsewhere);
  for (int32_t kind : {1, 2, 3})
    destination->GetModel()->RefreshInfoset(destination->GetCacheElement(), kind, CString(),
                                            CString(), 2, 4, 0, 0);
  // The folder the window shows cannot be the destination: rename in place.
  GetPreferences()->SetString(CString("BatchRenameDestination"), Node(root + "/shown")->GetFileUrl());
  GetPreferences()->SetLong(CString("BatchRenameOperation"), kBatchRenameCopy);
  BatchRenameDialog* made = Make(root + "/shown", {file});
  ASSERT_NE(made, nullptr);
  // The stored operation was a copy, yet the dialog comes up with rename in place, because the
  // stored destination was the folder it shows.
  EXPECT_EQ(made->GetOperation(), kBatchRenameInPlace);
  EXPECT_FALSE(Enabled("Kelvra/BatchRenameDialog/BrowseButton"));
  // A copy whose destination went away shows the alert and forgets it.
  GetPreferences()->SetString(CString("BatchRenameDestination"), destination->GetFileUrl());
  // Only the destination is stored anew. The operation is still the copy set above, and with a
  // destination that can be used the dialog now takes it over.
  made = Make(root + "/shown", {file});
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetOperation(), kBatchRenameCopy);
  EXPECT_TRUE(Enabled("Kelvra/BatchRenameDialog/PreviewButton"));
  EXPECT_EQ(Text("Kelvra/BatchRenameDialog/DirectoryText"), elsewhere);
  // The folder disappears after the dialog has accepted it, so the failure has to be found by the
  // preview itself and not when the settings are read.
  std::filesystem::remove_all(elsewhere);
  made->OnPreview();
  // The count is still 0 from SetUp: the alert came in place of the preview and not in addition to
  // it.
  EXPECT_EQ(gShownCount, 0) << "no preview";
  ASSERT_FALSE(Alerts().empty());
  EXPECT_EQ(Alerts().back(),
            "The files could not be renamed because the destination folder cannot be used.");
  // The prompt text shows that the destination was dropped and not merely refused, and without one
  // a copy cannot be started.
  EXPECT_EQ(Text("Kelvra/BatchRenameDialog/DirectoryText"), "Please select a destination folder...");
  EXPECT_FALSE(Enabled("Kelvra/BatchRenameDialog/OKButton"));
}

// Browse asks for the destination starting from the shown folder; the
// folder typed there becomes the destination. The shown folder itself is
// none: a copy refuses it and keeps the one it had, a move becomes a
// rename in place.
TEST_F(BatchRenameDialogTest, BrowseTakesTheChosenFolderAndRefusesTheShownOne) {
  if (IsSkipped())
    return;
  const std::string shown = Folder("shown");
  const std::string elsewhere = Folder("elsewhere");
  const KelvraNodeRef file = FileNode("shown/a.jpg");
  LoadMetadata(file);
  BatchRenameDialog* made = Make(shown, {file});
  ASSERT_NE(made, nullptr);
  /// Types the folder into every chooser shown and presses OK or Cancel.
  struct Typing {
    Typing() {
      // The hook is a plain function without captures, so the object travels through the data
      // argument. The folder is typed before the button is clicked, as the click ends the chooser.
      plat::nav::SetShownHookForTesting(
          [](void* chooser, void* data) {
            auto* t = static_cast<Typing*>(data);
            ++t->shown;
            plat::nav::TypeFileNameForTesting(chooser, t->folder);
            plat::nav::ClickButtonForTesting(chooser, t->accept);
          },
          this);
    }
    // The hook holds the address of this local object and has to be removed before the object goes
    // away.
    ~Typing() { plat::nav::SetShownHookForTesting(nullptr, nullptr); }
    std::string folder;
    bool accept = true;
    int shown = 0;
  } typing;
  // The answers are set before the press, since the chooser opens and is answered while Press is
  // still running.
  const auto choose = [&](const std::string& folder, bool accept = true) {
    typing.folder = folder;
    typing.accept = accept;
    Press("Kelvra/BatchRenameDialog/BrowseButton");
  };
  Press("Kelvra/BatchRenameDialog/CopyButton");
  choose(elsewhere);
  EXPECT_EQ(typing.shown, 1);
  EXPECT_EQ(made->GetOperation(), kBatchRenameCopy);
  EXPECT_EQ(Text("Kelvra/BatchRenameDialog/DirectoryText"), elsewhere);
  EXPECT_TRUE(Enabled("Kelvra/BatchRenameDialog/OKButton"));

  // Alerts() keeps growing, so the following checks count from here: one more after the refused
  // copy, and none after the cancelled chooser or the move.
  const size_t alertsBefore = Alerts().size();
  choose(shown);
  ASSERT_EQ(Alerts().size(), alertsBefore + 1);
  EXPECT_EQ(Alerts().back(), "Cannot copy files to the same folder. Please select another one.");
  EXPECT_EQ(Text("Kelvra/BatchRenameDialog/DirectoryText"), elsewhere);
  choose(shown, false); // cancelled: nothing changes
  EXPECT_EQ(Alerts().size(), alertsBefore + 1);
  EXPECT_EQ(Text("Kelvra/BatchRenameDialog/DirectoryText"), elsewhere);

  // The same folder as in the refused copy, with the opposite outcome: the move becomes a rename
  // in place, no alert appears and the earlier destination is forgotten.
  Press("Kelvra/BatchRenameDialog/MoveButton");
  choose(shown);
  EXPECT_EQ(Alerts().size(), alertsBefore + 1);
  EXPECT_EQ(made->GetOperation(), kBatchRenameInPlace);
  EXPECT_EQ(Text("Kelvra/BatchRenameDialog/DirectoryText"), "Please select a destination folder...");
}

TEST_F(BatchRenameDialogTest, ARunWhileTheWindowIsBusyRenamesNothingAndClosesTheDialog) {
  if (IsSkipped())
    return;
  ModalRunsNow runs(*process);
  Folder("busy");
  BatchRenameDialog* made = Make(root + "/busy", {FileNode("busy/a.jpg")});
  ASSERT_NE(made, nullptr);
  BrowserWindow* window =
      static_cast<BrowserDocument*>(Tarvo::CApplication::Get()->GetCurrentDocument())->GetWindow();
  // Takes the window the way a running copy would, so that the dialog's own run finds it occupied.
  ASSERT_TRUE(window->BeginOperation()) << "another copy runs";
  made->GetTool().DeleteAllElements();
  made->GetTool().AddElement(kBatchRenameText)->SetValue(C("n"));
  made->SyncRowsWithTool();
  made->OnOK();
  EXPECT_TRUE(gStarted.empty());
  EXPECT_TRUE(std::filesystem::exists(root + "/busy/a.jpg"));
  // The refused run must not end an operation it did not begin. That is why the state is still
  // kOperation and the test itself calls EndOperation below.
  EXPECT_EQ(window->GetOperationState(), BrowserWindow::kOperation) << "the other copy keeps it";
  window->EndOperation();
}

TEST_F(BatchRenameDialogTest, AModelThatRenamesItsOwnNodesGetsTheNamesAndAMissingOperatorFreesTheWindow) {
  if (IsSkipped())
    return;
  // Static because the local struct below cannot use automatic variables of the function around
  // it. A static keeps its contents when the test is repeated, so it is cleared first.
  static std::vector<std::string> asked;
  asked.clear();
  struct Asked final : ModelRenameServices {
    KelvraCore::OperatorRef MakeModelRename(const KelvraCore::ExtensionModelRef& model,
                                            const KelvraCore::NodeList& files, const CString& title,
                                            const std::vector<CString>& names, bool& served) override {
      // served tells the caller that the model has taken the rename on itself. Together with the
      // empty operator it means that nothing runs, and the dialog must not fall back to renaming
      // on disk.
      served = true;
      asked.push_back(std::to_string(files.size()) + " " + (model ? "model" : "none"));
      for (const CString& name : names)
        asked.push_back(name.UTF8String());
      asked.push_back(title.UTF8String());
      return KelvraCore::OperatorRef();
    }
  } modelRenames;
  process->Services().SetModelRenames(&modelRenames);
  ModalRunsNow runs(*process);
  Folder("scripted");
  BatchRenameDialog* made = Make(root + "/scripted", {FileNode("scripted/a.jpg")});
  ASSERT_NE(made, nullptr);
  BrowserWindow* window =
      static_cast<BrowserDocument*>(Tarvo::CApplication::Get()->GetCurrentDocument())->GetWindow();
  made->GetTool().DeleteAllElements();
  made->GetTool().AddElement(kBatchRenameText)->SetValue(C("n"));
  made->SyncRowsWithTool();
  made->OnOK();
  // The services hold a pointer to a local object, so it is taken out as soon as the run is over.
  process->Services().SetModelRenames(nullptr);
  EXPECT_TRUE(gStarted.empty()) << "the model answered no operator";
  // In the order recorded: the count of files with whether a model came along, then the new names,
  // then the title. The name already has its extension when the model gets it.
  EXPECT_EQ(asked, (std::vector<std::string>{"1 model", "n.jpg", "Renaming files"}));
  EXPECT_TRUE(std::filesystem::exists(root + "/scripted/a.jpg"));
  EXPECT_NE(window->GetOperationState(), BrowserWindow::kOperation) << "the window is free again";
}

TEST_F(BatchRenameDialogTest, ChoosingAPresetWhileModifiedKeepsTheSettingsAsLastUsed) {
  if (IsSkipped())
    return;
  Folder("pick");
  BatchRenameDialog* made = Make(root + "/pick", {FileNode("pick/a.jpg")});
  ASSERT_NE(made, nullptr);
  Tarvo::CRadioPopup* popup = made->PresetPopup();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(PopupTexts(popup), (std::vector<std::string>{"Default", "String Substitution"}));
  made->Rows()[0]->GetElement()->SetValue(C("Trip_"));
  Check("Kelvra/BatchRenameDialog/UnixCheck", true);
  EXPECT_EQ(PopupTexts(popup), (std::vector<std::string>{"Default (Modified)", "-", "Default",
                                                         "String Substitution"}));
  // Stations count from 1 and include the divider: 1 is "Default (Modified)", 2 the divider and 3
  // the plain "Default". SelectPreset then acts on the station that is set.
  popup->SetStation(3, false);
  made->SelectPreset();
  EXPECT_EQ(PopupTexts(popup),
            (std::vector<std::string>{"Last Used", "Default", "String Substitution"}));
  // The modified entry and its divider are gone and "Last Used" is new at the top, so Default has
  // moved from station 3 to 2 and the selection has to move with it.
  EXPECT_EQ(popup->GetStation(), 2u) << "Default stays selected";
  EXPECT_FALSE(made->IsModifiedShown());
  EXPECT_EQ(S(made->Rows()[0]->GetElement()->GetValue()), "Project_") << "Default loaded again";
  BatchRenameTool last;
  ASSERT_TRUE(last.LoadLastUsedPreset());
  ASSERT_FALSE(last.GetElements(kBatchRenameNormal).empty());
  // "Trip_" was typed into the first row just before the other preset was chosen, so the settings
  // were stored before the load replaced them.
  EXPECT_EQ(S(last.GetElements(kBatchRenameNormal).front()->GetValue()), "Trip_");
  EXPECT_TRUE(last.HasElementOfType(kBatchRenameCompatibility, kBatchRenamePost));
  // Loading the kept settings gives them back.
  popup->SetStation(1, false);
  made->SelectPreset();
  EXPECT_EQ(S(made->Rows()[0]->GetElement()->GetValue()), "Trip_");
}

TEST_F(BatchRenameDialogTest, DraggingARowReordersTheElementsAndACancelledDragPutsItBack) {
  if (IsSkipped())
    return;
  Folder("drag");
  BatchRenameDialog* made = Make(root + "/drag", {FileNode("drag/a.jpg")});
  ASSERT_NE(made, nullptr);
  // Reads the tool's elements and not the rows: during a drag the rows already move, and the test
  // wants to know when the elements follow.
  auto kinds = [&] {
    std::vector<int32_t> out;
    for (BatchRenameElement* element : made->GetTool().GetElements(kBatchRenameNormal))
      out.push_back(element->GetType());
    return out;
  };
  // A point on the row's vertical middle line, dy below its top edge; dy decides which line of a
  // tall row is hit.
  auto middle = [](BatchRenamePane* row, int32_t dy) {
    const Tarvo::CRectL frame = row->EnclosureView();
    return Tarvo::CPointL((frame.left + frame.right) / 2, frame.top + dy);
  };
  const std::vector<int32_t> before = kinds(); // Text, Date, Text, Sequence Number
  ASSERT_EQ(before.size(), 4u);
  // A drag that ends outside the rows puts the row back.
  made->BeginRowDrag(made->Rows()[1]);
  EXPECT_TRUE(made->DragRowTo(middle(made->Rows()[0], 4)));
  EXPECT_EQ(made->Rows()[0]->GetKind(), kBatchRenameDate) << "moved while dragged";
  // The point lies outside every row, so no place is found. The drag is still open until
  // EndRowDrag.
  EXPECT_FALSE(made->DragRowTo(Tarvo::CPointL(-50, -50)));
  // False discards the drag: the Date row returns to index 1, the elements keep their order and
  // the preset does not count as modified.
  made->EndRowDrag(false);
  EXPECT_EQ(made->Rows()[1]->GetKind(), kBatchRenameDate);
  EXPECT_EQ(kinds(), before);
  EXPECT_FALSE(made->IsModifiedShown());
  // The second row dropped above the first swaps their elements.
  made->BeginRowDrag(made->Rows()[1]);
  made->DragRowTo(middle(made->Rows()[0], 4));
  made->EndRowDrag(true);
  // Only the first two change places: Date, Text, Text, Sequence Number.
  EXPECT_EQ(kinds(), (std::vector<int32_t>{before[1], before[0], before[2], before[3]}));
  EXPECT_TRUE(made->IsModifiedShown());
  EXPECT_EQ(made->DraggedRow(), nullptr);
  // A String Substitution row takes a dragged row over its first line only.
  BatchRenamePane* substitution = made->Rows()[2];
  substitution->SetElement(
      made->GetTool().ReplaceElement(substitution->GetElement(), kBatchRenameStringSubstitution));
  // The new kind makes the row taller, so the rows are laid out again before points are worked out
  // from their frames.
  made->LayOutRows();
  EXPECT_EQ(made->FindRowAt(middle(substitution, 4)), substitution);
  // This point is 10 below the end of the first line, inside the row but on its second line, and
  // so finds nothing.
  EXPECT_EQ(made->FindRowAt(middle(substitution, BatchRenamePane::kLineHeight + 10)), nullptr);
}

TEST_F(BatchRenameDialogTest, ACopyRunWritesTheNewNamesIntoTheDestinationKeepsTheOriginalsAndTheUserPreset) {
  if (IsSkipped())
    return;
  KelvraCore::InstallFileOperators(); // the core's start-up would
  Folder("src");
  const std::string target = Folder("copies");
  const KelvraNodeRef destination = Node(target);
  // Supplies what the destination needs to count as writable, so the dialog accepts the stored
  // folder straight away and comes up with the copy.
  for (int32_t kind : {1, 2, 3})
    destination->GetModel()->RefreshInfoset(destination->GetCacheElement(), kind, CString(),
                                            CString(), 2, 4, 0, 0);
  GetPreferences()->SetString(CString("BatchRenameDestination"), destination->GetFileUrl());
  GetPreferences()->SetLong(CString("BatchRenameOperation"), kBatchRenameCopy);
  BatchRenameDialog* made =
      Make(root + "/src", {FileNode("src/b.jpg", "B"), FileNode("src/a.jpg", "A")});
  ASSERT_NE(made, nullptr);
  BrowserWindow* window =
      static_cast<BrowserDocument*>(Tarvo::CApplication::Get()->GetCurrentDocument())->GetWindow();
  BatchRenameTool& tool = made->GetTool();
  tool.DeleteAllElements();
  // The preset is saved with "saved" and the element is then set to "c". Finding "c" in the stored
  // file later proves that the run wrote it, not SavePreset.
  tool.AddElement(kBatchRenameText)->SetValue(C("saved"));
  tool.AddElement(kBatchRenameSequenceNumber)->SetOption(kFormatOneDigit);
  made->SyncRowsWithTool();
  gToType = {"Numbered"};
  made->SavePreset();
  ASSERT_EQ(S(made->CurrentPreset().fileName), "Numbered");
  // Changed behind the preset's back: the run writes the preset again.
  tool.GetElements(kBatchRenameNormal).front()->SetValue(C("c"));
  ASSERT_EQ(made->GetOperation(), kBatchRenameCopy);
  made->OnOK();
  WaitUntilIdle(window);
  // The copies carry the new names and the source folder keeps the old ones. As b.jpg was selected
  // first, its content "B" is in c1.jpg.
  EXPECT_EQ(Contents(target), (std::map<std::string, std::string>{{"c1.jpg", "B"}, {"c2.jpg", "A"}}));
  EXPECT_EQ(Contents(root + "/src"),
            (std::map<std::string, std::string>{{"a.jpg", "A"}, {"b.jpg", "B"}}));
  CString path;
  ASSERT_TRUE(GetBatchRenamePresetFile(path, C("Numbered"), kPresetUser));
  BatchRenameTool stored;
  ASSERT_TRUE(stored.LoadPresetFromFile(path));
  EXPECT_EQ(S(stored.GetElements(kBatchRenameNormal).front()->GetValue()), "c");
  RunLeftEvents();
}

TEST_F(BatchRenameDialogTest, UserPresetsAreListedInOrderAndAnExistingOneIsReplacedOnlyWhenAsked) {
  if (IsSkipped())
    return;
  // Sends alert questions to Answer for as long as the object lives; held in an optional so that
  // the reset at the end can stop it at a definite point.
  std::optional<AnsweredAlerts> answered(std::in_place, &Answer);
  gQuestions.clear();
  gProposed.clear();
  Folder("presets");
  BatchRenameDialog* made = Make(root + "/presets", {FileNode("presets/a.jpg")});
  ASSERT_NE(made, nullptr);
  // Saved as A, C, B, so the listing A, B, C shows that the popup sorts the names. B, saved last,
  // is the current preset, which matters for the name proposed next.
  for (const char* name : {"A", "C", "B"}) {
    gToType = {name};
    made->SavePreset();
  }
  EXPECT_EQ(PopupTexts(made->PresetPopup()),
            (std::vector<std::string>{"Default", "String Substitution", "-", "A", "B", "C"}));
  EXPECT_EQ(S(made->PresetPopup()->GetItemText(made->PresetPopup()->GetStation())), "B");
  EXPECT_TRUE(gQuestions.empty());
  // Saving over "A": No asks for a name again (the last input proposed),
  // Yes replaces it.
  CString path;
  ASSERT_TRUE(GetBatchRenamePresetFile(path, C("A"), kPresetUser));
  made->Rows()[0]->GetElement()->SetValue(C("Changed_"));
  gAnswerYes = false;
  gProposed.clear();
  // Only one name is queued. After No the prompt appears again, finds the queue empty and cancels,
  // so the save ends without changing the file.
  gToType = {"A"};
  made->SavePreset();
  EXPECT_EQ(gQuestions, std::vector<std::string>{"A already exists.  Do you want to replace it?"});
  // The first question proposes the current preset, B; the second proposes what was just entered,
  // A.
  EXPECT_EQ(gProposed, (std::vector<std::string>{"B", "A"}));
  BatchRenameTool stored;
  ASSERT_TRUE(stored.LoadPresetFromFile(path));
  // "Project_" is the Default preset's first text, which A was saved with. The row already says
  // "Changed_", so the file was left alone.
  EXPECT_EQ(S(stored.GetElements(kBatchRenameNormal).front()->GetValue()), "Project_");
  gAnswerYes = true;
  gToType = {"A"};
  made->SavePreset();
  ASSERT_TRUE(stored.LoadPresetFromFile(path));
  EXPECT_EQ(S(stored.GetElements(kBatchRenameNormal).front()->GetValue()), "Changed_");
  EXPECT_EQ(PopupTexts(made->PresetPopup()),
            (std::vector<std::string>{"Default", "String Substitution", "-", "A", "B", "C"}));
  // Deleting every user preset takes the divider left at the end away too;
  // loading the next entry keeps the settings as Last Used first.
  for (const char* name : {"C", "B", "A"}) {
    // The station is looked up by name on each pass, because every deletion shifts the entries
    // that follow and can add or remove others.
    Tarvo::CRadioPopup* popup = made->PresetPopup();
    for (unsigned long i = 1; i <= popup->ItemCount(); ++i)
      if (!popup->IsItemDivider(i) && S(popup->GetItemText(i)) == name)
        popup->SetStation(i, false);
    made->DeletePreset();
  }
  EXPECT_EQ(PopupTexts(made->PresetPopup()),
            (std::vector<std::string>{"Last Used", "Default", "String Substitution"}));
  // path still names the file of preset A, the last one deleted, so the deletion reaches the disk
  // and not only the popup.
  EXPECT_FALSE(std::filesystem::exists(S(path)));
  answered.reset();
}

} // namespace
} // namespace KelvraUI

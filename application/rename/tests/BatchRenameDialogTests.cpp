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

#include "application/rename/BatchRenameDialog.h"
#include "application/rename/BatchRenameElements.h"
#include "application/rename/BatchRenamePane.h"
#include "application/rename/tests/RenameTestSupport.h"
#include "application/shell/PPreferences.h"
#include "application/shell/ShellAlerts.h"
#include "application/shell/SynchronizedWindows.h"
#include "core/operators/Operator.h"
#include "framework/controls/CButton.h"
#include "framework/controls/CRadioPopup.h"
#include "framework/controls/CStaticText.h"
#include "framework/controls/CSystemButton.h"
#include "framework/layout/CExpressView.h"

namespace KelvraUI {
namespace {

using testing::C;
using testing::KelvraNodeRef;
using testing::S;
using Tarvo::CString;

BatchRenamePreview gShown;
int gShownCount = 0;
void Capture(Tarvo::CWindow*, const BatchRenamePreview& preview) {
  gShown = preview;
  ++gShownCount;
}

CString gTyped;
bool Type(Tarvo::CWindow*, const CString&, CString& name) {
  if (gTyped.IsEmpty())
    return false;
  name = gTyped;
  gTyped = CString();
  return true;
}

class BatchRenameDialogTest : public testing::RenameTest {
protected:
  void SetUp() override {
    RenameTest::SetUp();
    if (IsSkipped())
      return;
    InstallBatchRenameDialog();
    previousPresenter = SetBatchRenamePreviewPresenter(&Capture);
    previousPrompt = SetBatchRenameNamePrompt(&Type);
    gShownCount = 0;
    for (const char* key : {"BatchRenameDestination", "BatchRenameOperation",
                            "BatchRenameLastUsedPresetDisplay", "BatchRenameLastUsedPreset",
                            "BatchRenameLastUsedPresetType", "BatchRenamePresetModified"})
      GetPreferences()->RemoveValue(CString(key), true);
  }
  void TearDown() override {
    if (!IsSkipped()) {
      dialog.reset();
      SetBatchRenamePreviewPresenter(previousPresenter);
      SetBatchRenameNamePrompt(previousPrompt);
    }
    RenameTest::TearDown();
  }
  /// A document on the folder with the nodes selected, and the dialog over it.
  BatchRenameDialog* Make(const std::string& folder, const std::vector<KelvraNodeRef>& selected) {
    BrowserDocument* document = Open(folder);
    AdapterOf(document).selection.assign(selected.begin(), selected.end());
    Tarvo::CApplication::Get()->SetCurrentDocument(document);
    dialog.reset(Tarvo::MakeWindowFromResourceName("PBatchRenameDialog.yvo", document->GetWindow()));
    auto* made = dynamic_cast<BatchRenameDialog*>(dialog.get());
    EXPECT_NE(made, nullptr);
    return made;
  }
  Tarvo::CView* Find(const char* id) { return dialog->FindChildPane(Tarvo::CObjID(id), true); }
  std::string Text(const char* id) {
    auto* text = dynamic_cast<Tarvo::CStaticText*>(Find(id));
    return text ? S(text->Text()) : std::string("<none>");
  }
  bool Enabled(const char* id) {
    Tarvo::CView* view = Find(id);
    return view && view->IsEnabled();
  }
  std::vector<std::string> PopupTexts(Tarvo::CRadioPopup* popup) {
    std::vector<std::string> out;
    for (unsigned long i = 1; popup && i <= popup->ItemCount(); ++i)
      out.push_back(popup->IsItemDivider(i) ? "-" : S(popup->GetItemText(i)));
    return out;
  }
  void Press(const char* id) { dialog->HandleCommand(Tarvo::CCommandMessage(Tarvo::CObjID(id))); }
  void Check(const char* id, bool on) {
    auto* check = dynamic_cast<Tarvo::CMarkButton*>(Find(id));
    ASSERT_NE(check, nullptr) << id;
    check->SetValue(on ? Tarvo::kOn : Tarvo::kOff);
    dialog->HandleValue(Tarvo::CValueMessage(check, Tarvo::CObjID(id), Tarvo::kValue_Changed));
  }

  std::unique_ptr<Tarvo::CWindow> dialog;
  BatchRenamePreviewPresenter previousPresenter = nullptr;
  BatchRenameNamePrompt previousPrompt = nullptr;
};

TEST_F(BatchRenameDialogTest, FoldersOnlyProcessNoFilesAndLeaveNothingToPress) {
  if (IsSkipped())
    return;
  Folder("top/inner");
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
  for (int i = 0; i < 12; ++i)
    files.push_back(FileNode("shoot/f" + std::to_string(i) + ".jpg"));
  BatchRenameDialog* made = Make(root + "/shoot", files);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(Text("Kelvra/BatchRenameDialog/StatsText"), "12 files will be processed");
  EXPECT_EQ(Text("Kelvra/BatchRenameDialog/BeforeText"), "f0.jpg");
  EXPECT_EQ(S(made->CurrentPreset().fileName), "Default");
  EXPECT_FALSE(made->IsModifiedShown());
  ASSERT_EQ(made->Rows().size(), 4u);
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
  EXPECT_TRUE(made->GetTool().HasElementOfType(kBatchRenameAutoExtension, kBatchRenamePost));
}

TEST_F(BatchRenameDialogTest, APreviewOfFiveFilesTwoUnchangedListsThree) {
  if (IsSkipped())
    return;
  Folder("five");
  std::vector<KelvraNodeRef> files;
  for (const char* name : {"x1.jpg", "y1.jpg", "x2.jpg", "y2.jpg", "x3.jpg"})
    files.push_back(FileNode(std::string("five/") + name));
  BatchRenameDialog* made = Make(root + "/five", files);
  ASSERT_NE(made, nullptr);
  BatchRenameTool& tool = made->GetTool();
  tool.DeleteAllElements();
  auto* substitution =
      static_cast<StringSubstitutionElement*>(tool.AddElement(kBatchRenameStringSubstitution));
  substitution->find = C("x");
  substitution->replaceWith = C("z");
  made->SyncRowsWithTool();
  ASSERT_EQ(made->Rows().size(), 1u);
  EXPECT_EQ(made->Rows()[0]->WantedHeight(), 3 * BatchRenamePane::kLineHeight - 8);
  made->OnPreview();
  ASSERT_EQ(gShownCount, 1);
  EXPECT_EQ(S(gShown.details), "3 files will be renamed");
  std::vector<std::string> rows;
  for (const auto& row : gShown.rows)
    rows.push_back(S(row.oldName) + ">" + S(row.newName));
  EXPECT_EQ(rows, (std::vector<std::string>{"x1.jpg>z1.jpg", "x2.jpg>z2.jpg", "x3.jpg>z3.jpg"}));
  substitution->find = C("nothing");
  made->OnPreview();
  EXPECT_EQ(S(gShown.details), "No files will be renamed");
  EXPECT_TRUE(gShown.rows.empty());
}

TEST_F(BatchRenameDialogTest, OptionChecksAddAndRemoveTheirElementsAndMarkThePresetModified) {
  if (IsSkipped())
    return;
  Folder("opts");
  BatchRenameDialog* made = Make(root + "/opts", {FileNode("opts/a.jpg")});
  ASSERT_NE(made, nullptr);
  BatchRenameTool& tool = made->GetTool();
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
  while (made->CanAddRow())
    ASSERT_NE(made->AddRowOfKind(made->Rows().front(), kBatchRenameText), nullptr);
  EXPECT_EQ(made->Rows().size(), 10u);
  EXPECT_EQ(made->AddRowOfKind(made->Rows().front(), kBatchRenameText), nullptr);
  for (BatchRenamePane* row : made->Rows())
    EXPECT_FALSE(row->AddButton()->IsEnabled());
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
  EXPECT_EQ(made->GetTool().CountElementsOfType(kBatchRenameCurrentFilename, kBatchRenamePre), 1);
  EXPECT_EQ(Text("Kelvra/BatchRenameDialog/AfterText"), "IMG_1.jpg");
}

TEST_F(BatchRenameDialogTest, SavingAPresetChecksItsNameAndListsItAmongTheUserPresets) {
  if (IsSkipped())
    return;
  Folder("save");
  BatchRenameDialog* made = Make(root + "/save", {FileNode("save/a.jpg")});
  ASSERT_NE(made, nullptr);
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
  EXPECT_EQ(entries.back(), "  Trip");
  EXPECT_EQ(entries[entries.size() - 2], "-") << "the first user preset gets a divider";
}

TEST_F(BatchRenameDialogTest, PresetsOnlyModeHidesTheDestinationAndLeavesOnlyClose) {
  if (IsSkipped())
    return;
  Folder("only");
  BatchRenameDialog* made = Make(root + "/only", {FileNode("only/a.jpg")});
  ASSERT_NE(made, nullptr);
  const int32_t height = made->GetBoundsSize().y;
  made->SetPresetsOnlyMode();
  made->UpdateControls(false);
  EXPECT_FALSE(Enabled("Kelvra/BatchRenameDialog/OKButton"));
  EXPECT_FALSE(Enabled("Kelvra/BatchRenameDialog/PreviewButton"));
  EXPECT_FALSE(Find("Kelvra/BatchRenameDialog/DestinationPane")->IsEnabled());
  EXPECT_LT(made->GetBoundsSize().y, height);
}

std::vector<OperatorRef> gStarted;
bool RunNow(const OperatorRef& op, void*) {
  gStarted.push_back(op);
  op->Start();
  return true;
}

TEST_F(BatchRenameDialogTest, OKRenamesTheFilesOnDiskFreesTheWindowAndKeepsTheSettingsAsLastUsed) {
  if (IsSkipped())
    return;
  OperatorStarts starts;
  starts.runModal = &RunNow;
  const OperatorStarts previous = SetOperatorStarts(starts);
  Folder("run");
  BatchRenameDialog* made =
      Make(root + "/run", {FileNode("run/b.jpg", "B"), FileNode("run/a.jpg", "A")});
  ASSERT_NE(made, nullptr);
  BrowserWindow* window = Tarvo::CApplication::Get()->GetCurrentDocument()
                              ? static_cast<BrowserDocument*>(
                                    Tarvo::CApplication::Get()->GetCurrentDocument())
                                    ->GetWindow()
                              : nullptr;
  ASSERT_NE(window, nullptr);
  BatchRenameTool& tool = made->GetTool();
  tool.DeleteAllElements();
  tool.AddElement(kBatchRenameText)->SetValue(C("n"));
  tool.AddElement(kBatchRenameSequenceNumber)->SetOption(kFormatOneDigit);
  made->SyncRowsWithTool();
  made->OnOK();
  ASSERT_EQ(gStarted.size(), 1u);
  EXPECT_EQ(gStarted.front()->GetType(), KelvraCore::kOperatorTypeProgress);
  // The window stays busy until the operator's end reaches the main thread.
  while (window->GetOperationState() != BrowserWindow::kIdle) {
    while (process->NextProcessEvent() != nullptr)
      process->DispatchProcessEvent();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(root + "/run"))
    files[entry.path().filename().string()] =
        std::string(std::istreambuf_iterator<char>(*std::make_unique<std::ifstream>(entry.path())), {});
  EXPECT_EQ(files, (std::map<std::string, std::string>{{"n1.jpg", "B"}, {"n2.jpg", "A"}}))
      << "named in selection order";
  BatchRenameTool last;
  EXPECT_TRUE(last.LoadLastUsedPreset());
  EXPECT_EQ(last.GetElementCount(kBatchRenameNormal), 2);
  RemovePendingOperator(gStarted.front());
  gStarted.clear();
  SetOperatorStarts(previous);
}

} // namespace
} // namespace KelvraUI

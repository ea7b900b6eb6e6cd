//===- application/dialogs/tests/WorkspaceDialogTests.cpp -----------------===//
//
// The workspace save and delete dialogs from their layouts: the proposed
// name, the Save button's rule, the overwrite question and when it is not
// asked, Cancel, and deleting to the Trash.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "application/browser/XmlWorkspace.h"
#include "application/dialogs/WorkspaceDialogs.h"
#include "application/dialogs/tests/DialogTestSupport.h"
#include "application/shell/PPreferences.h"
#include "application/shell/Workspaces.h"
#include "framework/controls/CEditString.h"
#include "framework/controls/CRadioPopup.h"
#include "framework/controls/CSystemButton.h"
#include "framework/layout/CExpressView.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CValueMessage.h"

namespace KelvraUI {
namespace {

using namespace testing;
using Tarvo::CObjID;
using Tarvo::CString;

// Drives the save and delete dialogs through the messages their controls would send, and checks
// the outcome in the preferences, the workspace files and the Trash. The fixture opens a document,
// builds a dialog from its layout resource and owns the window, so a test holds one dialog at a
// time. Alerts are answered from ScriptedAlerts, where answers must be queued before the press
// that raises the question. Workspace files carry over between the dialogs of one test, and
// several steps build on what an earlier one saved.
TEST(WorkspaceNames, TheProposalIsOneMoreThanTheLargestNumberAfterTheBase) {
  const struct {
    std::vector<const char*> names;
    const char* proposed;
  } cases[] = {
      {{"Workspace 2", "Workspace 7"}, "Workspace 8"},
      {{}, "Workspace 1"},
      {{"Workspace abc"}, "Workspace 1"},
      {{"Workspace 3b"}, "Workspace 31"}, // every character counts as a digit
      {{"workspace 9"}, "Workspace 1"},   // the base is compared with its case
      {{"Workspace 5", "Holiday", "Workspace 0"}, "Workspace 6"},
  };
  for (const auto& c : cases) {
    std::vector<CString> names;
    for (const char* name : c.names)
      names.push_back(C(name));
    EXPECT_EQ(S(ProposeWorkspaceName(names)), c.proposed) << (c.names.empty() ? "none" : c.names[0]);
  }
  // Names that are empty or start with "$$$" or "!!" are refused; the next list shows that "$$", a
  // single "!" and a space before "$$$" are accepted.
  for (const char* name : {"", "$$$Essentials", "!!-Mine", "!!"})
    EXPECT_FALSE(IsSavableWorkspaceName(C(name))) << name;
  for (const char* name : {"Mine", "$$", "!x", " $$$"})
    EXPECT_TRUE(IsSavableWorkspaceName(C(name))) << name;
}

class WorkspaceDialogs : public DialogTest {
protected:
  // A skip in the base SetUp does not end this method, so it is tested before the document is
  // opened.
  void SetUp() override {
    DialogTest::SetUp();
    if (IsSkipped())
      return;
    document = Open(Folder("shown"));
    Tarvo::CApplication::Get()->SetCurrentDocument(document);
  }
  void TearDown() override {
    // The dialog goes before the base class takes down what it was built on.
    if (!IsSkipped())
      window.reset();
    DialogTest::TearDown();
  }
  // Builds the dialog from its layout and opens it. The new window replaces the one held in
  // window, which is destroyed then: a pointer from an earlier call must not be used after this.
  template <class Dialog> Dialog* Make(const char* resource) {
    InstallWorkspaceDialogs();
    window.reset(Tarvo::MakeWindowFromResourceName(resource, document->GetWindow()));
    auto* dialog = dynamic_cast<Dialog*>(window.get());
    EXPECT_NE(dialog, nullptr) << resource;
    if (dialog != nullptr)
      dialog->Open();
    return dialog;
  }
  SaveWorkspaceDialog* MakeSave() {
    // Listed before the dialog is made, so that the proposed name counts the workspaces saved
    // earlier in the test.
    process->Workspaces().ListUserWorkspaces(true);
    return Make<SaveWorkspaceDialog>("SaveWorkspaceDialog.yvo");
  }
  static Tarvo::CEditString* Field(Tarvo::CWindow* d) {
    return dynamic_cast<Tarvo::CEditString*>(
        d->FindChildPane(CObjID("Kelvra/SaveWorkspaceDialog/WorkspaceNameEdit"), true));
  }
  // Sets the field's text and hands the dialog the change message directly, which is what lets it
  // apply the rule of the Save button.
  static void Type(SaveWorkspaceDialog* d, const std::string& text) {
    Field(d)->SetString(C(text), false, false);
    d->HandleValue(Tarvo::CValMsg<CString>(Field(d), CObjID("Kelvra/SaveWorkspaceDialog/WorkspaceNameEdit"),
                                            Tarvo::kValue_Changed, C(text)));
  }
  // The result tells whether the dialog handled the command; false means that it was passed over,
  // as for Save with a name that is refused.
  static bool Press(Tarvo::CWindow* d, const char* id) {
    return d->HandleCommand(Tarvo::CCommandMessage(CObjID(id)));
  }
  static std::string Stored(const char* key) {
    CString value;
    return GetPreferences()->GetString(C(key), value) ? S(value) : std::string("<none>");
  }
  static std::string WorkspaceFile(const std::string& name) {
    return GetWorkspaceFolderPath(0) + "/" + name + ".workspace";
  }

  BrowserDocument* document = nullptr;
  std::unique_ptr<Tarvo::CWindow> window;
};

TEST_F(WorkspaceDialogs, SaveProposesANameFollowsTheRuleAndRemembersWhatItSaved) {
  if (IsSkipped())
    return;
  GetPreferences()->SetBool(C("WorkspaceSortOrder"), false);
  SaveWorkspaceDialog* d = MakeSave();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(S(Field(d)->GetString()), "Workspace 1");
  auto* sort = dynamic_cast<Tarvo::CCheckButton*>(
      d->FindChildPane(CObjID("Kelvra/SaveWorkspaceDialog/SaveSortOrderCheckbox"), true));
  auto* bounds = dynamic_cast<Tarvo::CCheckButton*>(
      d->FindChildPane(CObjID("Kelvra/SaveWorkspaceDialog/SaveWindowBoundsCheckbox"), true));
  ASSERT_TRUE(sort && bounds);
  EXPECT_TRUE(bounds->IsOn()) << "a missing preference gives true";
  EXPECT_FALSE(sort->IsOn());
  for (const char* name : {"", "$$$Mine", "!!-Mine"}) {
    Type(d, name);
    EXPECT_FALSE(d->GetSaveButton()->IsEnabled()) << name;
    EXPECT_FALSE(Press(d, "Kelvra/SaveWorkspaceDialog/SaveButton")) << "falls through: " << name;
  }
  // The refused presses must have left the dialog open, so the same one goes on with a good name.
  EXPECT_FALSE(d->IsClosing());
  Type(d, "Workspace 7");
  EXPECT_TRUE(d->GetSaveButton()->IsEnabled());
  EXPECT_TRUE(Press(d, "Kelvra/SaveWorkspaceDialog/SaveButton"));
  EXPECT_TRUE(d->IsClosing());
  EXPECT_TRUE(std::filesystem::exists(WorkspaceFile("Workspace 7")));
  EXPECT_EQ(Stored("LastSavedWorkspace"), "Workspace 7");
  EXPECT_EQ(Stored("WorkspaceLastName"), "Workspace 7");
  bool stored = true;
  EXPECT_TRUE(GetPreferences()->GetBool(C("WorkspaceSaveBounds"), stored) && stored);
  EXPECT_TRUE(ScriptedAlerts::shown.empty()) << "a new name asks nothing";

  // The next dialog counts the saved one; Cancel forgets the last saved.
  d = MakeSave();
  // "Workspace 7" is on disk by now, so the proposal moves on to 8.
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(S(Field(d)->GetString()), "Workspace 8");
  EXPECT_TRUE(Press(d, "Kelvra/SaveWorkspaceDialog/CancelButton"));
  EXPECT_TRUE(d->IsClosing());
  EXPECT_EQ(Stored("LastSavedWorkspace"), "<none>");
}

TEST_F(WorkspaceDialogs, AnExistingNameAsksUnlessToldNotToOrTheDialogLevelIsNotAll) {
  if (IsSkipped())
    return;
  SaveWorkspaceDialog* d = MakeSave();
  ASSERT_NE(d, nullptr);
  Type(d, "Mine");
  ASSERT_TRUE(Press(d, "Kelvra/SaveWorkspaceDialog/SaveButton"));
  // Kept to show later that a declined overwrite did not write the file again.
  const auto written = std::filesystem::last_write_time(WorkspaceFile("Mine"));

  // Declined: nothing saved, the dialog stays.
  d = MakeSave();
  Type(d, "Mine");
  // Cancel, with the box for not asking again left clear.
  ScriptedAlerts::answers.push_back({Tarvo::kAlert_Cancel.ID(), false});
  EXPECT_TRUE(Press(d, "Kelvra/SaveWorkspaceDialog/SaveButton"));
  ASSERT_EQ(ScriptedAlerts::shown.size(), 1u);
  CString question = ScriptedAlerts::shown[0].message;
  EXPECT_EQ(S(question.ConvertZString()), "Are you sure you want to overwrite the workspace 'Mine'?");
  EXPECT_FALSE(d->IsClosing());
  EXPECT_EQ(std::filesystem::last_write_time(WorkspaceFile("Mine")), written);

  // OK with the box ticked: saved, and never asked again.
  ScriptedAlerts::answers.push_back({Tarvo::kAlert_OK.ID(), true});
  EXPECT_TRUE(Press(d, "Kelvra/SaveWorkspaceDialog/SaveButton"));
  EXPECT_TRUE(d->IsClosing());
  d = MakeSave();
  Type(d, "Mine");
  EXPECT_TRUE(Press(d, "Kelvra/SaveWorkspaceDialog/SaveButton"));
  EXPECT_TRUE(d->IsClosing());
  // Two questions in all: the one declined and the one accepted. The save after the ticked box
  // added none.
  EXPECT_EQ(ScriptedAlerts::shown.size(), 2u);

  // Below "all" nothing is asked either.
  GetPreferences()->RemoveValue(C("DNSAOverwriteWorkspace"), true);
  // The preference is removed first, so that it is the display level alone that keeps the question
  // away here.
  process->SetDisplayDialogs(1);
  d = MakeSave();
  Type(d, "Mine");
  EXPECT_TRUE(Press(d, "Kelvra/SaveWorkspaceDialog/SaveButton"));
  EXPECT_TRUE(d->IsClosing());
  EXPECT_EQ(ScriptedAlerts::shown.size(), 2u);
}

TEST_F(WorkspaceDialogs, DeleteListsTheUserWorkspacesAndMovesTheChosenOneToTheTrash) {
  if (IsSkipped())
    return;
  // None: an empty pop-up, and Delete only marks the lists changed.
  process->Workspaces().ListUserWorkspaces(true);
  // Cleared so that the mark found after the press can come from Delete alone.
  process->Workspaces().SetWorkspacesDirty(false);
  auto* d = Make<DeleteWorkspaceDialog>("DeleteWorkspaceDialog.yvo");
  ASSERT_NE(d, nullptr);
  auto* popup = dynamic_cast<Tarvo::CRadioPopup*>(
      d->FindChildPane(CObjID("Kelvra/DeleteWorkspaceDialog/WorkspacesCombo"), true));
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->ItemCount(), 0u);
  EXPECT_TRUE(Press(d, "Kelvra/DeleteWorkspaceDialog/DeleteButton"));
  EXPECT_TRUE(d->IsClosing());
  EXPECT_TRUE(process->Workspaces().AreWorkspacesDirty());

  // Capture writes a workspace file for each name; the list is read again afterwards, before the
  // second dialog fills its pop-up from it.
  for (const char* name : {"Alpha", "Beta"}) {
    XmlWorkspace workspace(C(name));
    ASSERT_TRUE(workspace.Capture(document));
  }
  process->Workspaces().ListUserWorkspaces(true);
  d = Make<DeleteWorkspaceDialog>("DeleteWorkspaceDialog.yvo");
  popup = dynamic_cast<Tarvo::CRadioPopup*>(
      d->FindChildPane(CObjID("Kelvra/DeleteWorkspaceDialog/WorkspacesCombo"), true));
  ASSERT_EQ(popup->ItemCount(), 2u);
  EXPECT_EQ(popup->GetStation(), 1u);
  // Stations count from 1, and the order of the two names is not taken for granted: Beta is looked
  // for at 1 and otherwise expected at 2.
  unsigned long beta = popup->GetItemText(1) == C("Beta") ? 1 : 2;
  ASSERT_EQ(S(popup->GetItemText(beta)), "Beta");
  popup->SetStation(beta, false);
  EXPECT_TRUE(Press(d, "Kelvra/DeleteWorkspaceDialog/DeleteButton"));
  EXPECT_FALSE(std::filesystem::exists(WorkspaceFile("Beta")));
  EXPECT_TRUE(std::filesystem::exists(WorkspaceFile("Alpha")));
  // The Trash lies under XDG_DATA_HOME, with the removed files in Trash/files; the variable has to
  // be set for the path to be built.
  const char* data = std::getenv("XDG_DATA_HOME");
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(std::filesystem::exists(std::string(data) + "/Trash/files/Beta.workspace")) << "in the Trash";
}

} // namespace
} // namespace KelvraUI

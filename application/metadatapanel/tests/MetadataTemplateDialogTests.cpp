// The metadata template dialog driven through its controls: the new
// dialog's name, count and Save button, the checks of fields shown in two
// groups and of group heads, structure entries, the value checks of whole
// numbers and model ages, Tab between values, and Save with its name
// checks and the replace question.
#include "application/browser/tests/BrowserTestSupport.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "application/browser/StandardPanelKinds.h"
#include "application/dialogs/tests/RunningDialogKeys.h"
#include "application/metadatapanel/FileInfoLibrary.h"
#include "application/metadatapanel/MetadataTemplates.h"
#include "application/metadatapanel/PCreateTemplateDialog.h"
#include "application/metadatapanel/PCreateTemplateMetadataList.h"
#include "application/metadatapanel/PMetadataPane.h"
#include "application/metadatapanel/TemplateStateFile.h"
#include "application/panels/SidePanels.h"
#include "application/shell/PPreferences.h"
#include "application/shell/ShellAlerts.h"
#include "application/shell/ShellLibraries.h"
#include "application/shell/tests/AlertFakes.h"
#include "core/metadata/Metadata.h"
#include "core/metadata/MutableMetadata.h"
#include "framework/controls/CEditString.h"
#include "framework/controls/CStaticText.h"
#include "framework/layout/CExpressView.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "platform/menu/PlatMenu.h"
#include "platform/menu/PlatMenuTesting.h"
#include "platform/xmp/XMPTypes.h"

namespace KelvraUI::testing {
namespace {

// Stands in for the user at question alerts. Everything is static because Run is passed as a plain
// function and has no object to keep state in. Scripted answers are used up from the front, and
// each message is recorded in the order it was asked.
struct Answers {
  static inline std::vector<MessageAlertAnswer> answers;
  static inline std::vector<std::string> asked;
  static MessageAlertAnswer Run(const MessageAlertSpec& spec) {
    asked.push_back(S(spec.message));
    // No is the answer once the script has run out, so a question that a test did not expect
    // declines and still shows up in asked.
    MessageAlertAnswer answer{Tarvo::kAlert_No.ID(), false};
    if (!answers.empty()) {
      answer = answers.front();
      answers.erase(answers.begin());
    }
    return answer;
  }
};

// Gives each test an empty templates folder, a freshly built group table and a browser window to
// own the dialog. A test calls Make first and then works on the dialog and its list through the
// helpers, without simulating the mouse.
class TemplateDialog : public BrowserTest {
protected:
  void SetUp() override {
    BrowserTest::SetUp();
    // A skipped base leaves folder empty and the dialog unmade, which is why TearDown asks the
    // same question before it cleans up.
    if (IsSkipped())
      return;
    InstallSidePanels();
    InstallMetadataPanel();
    InitializeZIBLibs();
    ClearMetadataGroups();
    folder = ReadyTemplatesFolder();
    ASSERT_FALSE(folder.empty());
    // Templates are real files that outlast a test. A leftover one would appear in the stored
    // names and in the flyout, and could bring up the replace question.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      std::filesystem::remove_all(entry.path());
    std::filesystem::remove(TemplateStateFilePath());
    // From here on questions go to Answers::Run. This needs the services of the process, so it can
    // only follow the base SetUp.
    answered.emplace(process->Services(), &Answers::Run);
    Answers::answers.clear();
    Answers::asked.clear();
    window = Open(root)->GetWindow();
  }
  void TearDown() override {
    if (!IsSkipped()) {
      // The dialog goes first, while its parent window, the alert replacement and the process are
      // still there. The base TearDown has to come last.
      dialog.reset();
      answered.reset();
      for (const auto& entry : std::filesystem::directory_iterator(folder))
        std::filesystem::remove_all(entry.path());
      ForgetStandardPanelMakers();
      ClearMetadataGroups();
    }
    BrowserTest::TearDown();
  }
  // Builds the dialog from its resource and keeps it in the fixture. Both the result and list can
  // be null after a failure, so the tests check the two together before using either.
  PCreateTemplateDialog* Make() {
    // The new window is made before reset destroys the one held until now. Pointers from an
    // earlier Make, list included, are dead after this line.
    dialog.reset(Tarvo::MakeWindowFromResourceName("PCreateTemplateDialog.yvo", window));
    auto* made = dynamic_cast<PCreateTemplateDialog*>(dialog.get());
    EXPECT_NE(made, nullptr);
    if (made != nullptr) {
      made->Open(); // shown, not run: the tests drive it
      list = made->GetList();
      EXPECT_NE(list, nullptr);
    }
    return made;
  }
  // Looks the group up by id, so the tests do not depend on the order of the groups in the list. A
  // missing id is recorded as a failure and 0 is returned, so the test carries on with the first
  // group.
  size_t GroupOf(const char* id) {
    for (size_t g = 0; g < list->Groups().size(); ++g)
      if (S(list->Groups()[g].id) == id)
        return g;
    ADD_FAILURE() << id;
    return 0;
  }
  // Returns indexes instead of a reference, which lets a test keep them while it edits values and
  // rebuilds rows. A field may have a null property, so that is checked before a string is made
  // from it.
  std::pair<size_t, size_t> Position(const char* id, const char* property) {
    const size_t g = GroupOf(id);
    for (size_t f = 0; f < list->Groups()[g].fields.size(); ++f)
      if (list->Groups()[g].fields[f].property != nullptr &&
          std::string(list->Groups()[g].fields[f].property) == property)
        return {g, f};
    ADD_FAILURE() << property;
    return {g, 0};
  }
  /// Opens the row's editor, types the text and validates it.
  bool Type(const char* id, const char* property, const std::string& text) {
    const auto [g, f] = Position(id, property);
    PCTMetadataItem* row = list->FindItem(g, f);
    if (row == nullptr) {
      ADD_FAILURE() << "no row for " << property;
      return false;
    }
    // The edit field belongs to the list and is fetched after opening, because it is the open row
    // that provides it.
    list->OpenItemEditor(*row);
    Tarvo::CEditString* editor = list->GetEditField();
    if (editor == nullptr) {
      ADD_FAILURE() << "no editor for " << property;
      return false;
    }
    editor->SetString(C(text), false, false);
    // Runs the check that leaving the row would run. The result says whether the value was
    // accepted; a refused one also raises an alert.
    return PCreateTemplateMetadataList::ValidateItemValue(*editor, row, true);
  }
  // Sends the command of a button straight to the dialog, so the button's own enabled state plays
  // no part.
  void Press(const char* id) {
    dialog->HandleCommand(Tarvo::CCommandMessage(Tarvo::CObjID(id)));
  }
  void Name(const std::string& name) {
    auto* made = static_cast<PCreateTemplateDialog*>(dialog.get());
    made->GetNameField()->SetString(C(name), false, false);
    // The change message is delivered by hand, so that the dialog looks at the new name and
    // updates its Save button as it does after typing.
    made->HandleValue(Tarvo::CValueMessage(made->GetNameField(),
                                           Tarvo::CObjID("Kelvra/CreateTemplateDialog/TemplateNameEdit"),
                                           Tarvo::kValue_Changed));
  }
  // Asks the template library itself, so the tests see what was really stored and not what the
  // dialog believes. A result of 0 means success.
  std::vector<std::string> Stored() {
    std::vector<Tarvo::CString> names;
    EXPECT_EQ(FileInfoGetPresetList(names), 0);
    std::vector<std::string> out;
    for (const auto& name : names)
      out.push_back(S(name));
    return out;
  }

  BrowserWindow* window = nullptr;
  std::unique_ptr<Tarvo::CWindow> dialog;
  // Points into the window held by dialog and is set again by each Make.
  PCreateTemplateMetadataList* list = nullptr;
  std::string folder;
  // Optional because it can only be constructed once the base SetUp has provided the process, and
  // must end before the base TearDown.
  std::optional<AnsweredAlerts> answered;
};

constexpr char kSave[] = "Kelvra/CreateTemplateDialog/SaveButton";
constexpr char kReplaceQuestion[] =
    "There is a template of that name already. Do you want to replace it?";
constexpr char kBadName[] =
    "The name specified contains characters reserved by the system. Please choose a different "
    "name.";

TEST_F(TemplateDialog, ANewDialogIsUntitledWithNothingCheckedAndSaveOffUntilAFieldIsChecked) {
  PCreateTemplateDialog* made = Make();
  ASSERT_TRUE(made && list);
  EXPECT_EQ(S(made->GetNameField()->GetString()), "Untitled");
  EXPECT_EQ(S(made->GetCountText()->Text()), "0");
  EXPECT_FALSE(made->IsSaveEnabled());
  const auto [g, f] = Position("iptcCoreRoot", "City");
  list->SetFieldChecked(true, list->Groups()[g].fields[f], true);
  EXPECT_EQ(S(made->GetCountText()->Text()), "1");
  EXPECT_TRUE(made->IsSaveEnabled());
  // One field is still checked here, so the empty name alone turns Save off: it needs both a name
  // and a checked field.
  Name("");
  EXPECT_FALSE(made->IsSaveEnabled());
  Name("   ");
  EXPECT_TRUE(made->IsSaveEnabled()) << "a name of spaces is a name";
}

TEST_F(TemplateDialog, APropertyInTwoGroupsIsCheckedAndEditedInBothAndHeadsCheckTheirGroup) {
  // Switched on before Make, so that the list is built with the legacy group already in it.
  GetMetadataGroups(true)[1].shownState = 2; // IPTC (IIM, legacy) shares Headline with IPTC Core
  ASSERT_TRUE(Make() && list);
  const auto [core, headline] = Position("iptcCoreRoot", "Headline");
  const auto [iim, legacy] = Position("iptcRoot", "Headline");
  ASSERT_TRUE(Type("iptcCoreRoot", "Headline", "Harbour"));
  EXPECT_TRUE(list->Groups()[core].fields[headline].checked);
  EXPECT_TRUE(list->Groups()[iim].fields[legacy].checked);
  EXPECT_EQ(S(list->Groups()[iim].fields[legacy].value), "Harbour");
  // The count is of fields, not of properties: one typed value checks Headline in both groups and
  // counts as 2.
  EXPECT_EQ(list->GetCheckedCount(), 2);
  EXPECT_EQ(list->Groups()[core].checkState, 1) << "partly checked: the dash";

  // A click on the head checks every editable field of the group, a second
  // one unchecks them all; emptying a value unchecks its field.
  list->GetRoot()->UpdateChildren();
  PCTMetadataHead* head = nullptr;
  for (unsigned long i = 0; i < list->GetRoot()->GetChildCount(); ++i)
    if (auto* h = dynamic_cast<PCTMetadataHead*>(list->GetRoot()->GetChildByIndex(i)))
      if (h->Group() == core)
        head = h;
  ASSERT_NE(head, nullptr);
  // A press on a partly checked head completes the group instead of clearing it: the state goes
  // from 1 to 2.
  head->PressAt(*list, 25);
  EXPECT_EQ(list->Groups()[core].checkState, 2);
  // Fields that cannot be edited are left out, since state 2 speaks only for the editable ones.
  for (const MetadataField& field : list->Groups()[core].fields)
    if (field.editable)
      EXPECT_TRUE(field.checked) << S(field.label);
  head->PressAt(*list, 25);
  EXPECT_EQ(list->Groups()[core].checkState, 0);
  // The total falls to 0 as well, so clearing the core group also unchecked the Headline it shares
  // with the legacy group.
  EXPECT_EQ(list->GetCheckedCount(), 0);
  ASSERT_TRUE(Type("iptcCoreRoot", "Headline", "Quay"));
  EXPECT_EQ(list->GetCheckedCount(), 2);
  // An empty value is accepted, and it unchecks both twins: the count goes from 2 straight to 0.
  ASSERT_TRUE(Type("iptcCoreRoot", "Headline", ""));
  EXPECT_EQ(list->GetCheckedCount(), 0);

  // File Properties and the other groups without editable fields get no head.
  for (unsigned long i = 0; i < list->GetRoot()->GetChildCount(); ++i)
    if (auto* h = dynamic_cast<PCTMetadataHead*>(list->GetRoot()->GetChildByIndex(i)))
      EXPECT_NE(S(list->Groups()[h->Group()].id), "fileRoot");
}

TEST_F(TemplateDialog, LicensorTakesThreeEntriesAndDeletingTheLastUnchecksIt) {
  ASSERT_TRUE(Make() && list);
  const auto [g, f] = Position("iptcExtRoot", "Licensor");
  // Setting the flag alone does not create rows. RebuildRows has to follow before the walk below
  // can meet the rows of this group.
  list->Groups()[g].expanded = true;
  list->RebuildRows();
  PCTMetadataSubHead* licensor = nullptr;
  // Walks the rows from top to bottom, nested ones included, and picks the structure head by its
  // kind, as it has no property to search for.
  for (Tarvo::CListSheetSlot* slot = list->GetRoot(); slot != nullptr;
       slot = slot->GetNeighborBelow(true, true))
    if (auto* row = dynamic_cast<PCTMetadataSubHead*>(slot))
      if (row->Kind() == 7)
        licensor = row;
  ASSERT_NE(licensor, nullptr);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(licensor->CanAdd(*list)) << i;
    licensor->DoActionIcon(*list);
  }
  EXPECT_EQ(list->Groups()[g].fields[f].details.size(), 3u);
  EXPECT_FALSE(licensor->CanAdd(*list)) << "the add icon is disabled after three";
  // A press on the disabled icon must change nothing, so there are still three entries.
  licensor->DoActionIcon(*list);
  EXPECT_EQ(list->Groups()[g].fields[f].details.size(), 3u);
  EXPECT_TRUE(list->Groups()[g].fields[f].checked);
  licensor->UpdateChildren();
  // The same action adds on the Licensor row and deletes on an entry row. Each deletion moves the
  // rest up, so the first child is taken until none is left.
  while (licensor->GetChildCount() > 0)
    dynamic_cast<PCTMetadataSubHead*>(licensor->GetChildByIndex(0))->DoActionIcon(*list);
  EXPECT_TRUE(list->Groups()[g].fields[f].details.empty());
  EXPECT_FALSE(list->Groups()[g].fields[f].checked);
}

TEST_F(TemplateDialog, WholeNumbersAndModelAgesAreNormalisedAndARefusedValueHoldsUpSaveAndTab) {
  PCreateTemplateDialog* made = Make();
  ASSERT_TRUE(made && list);
  list->Groups()[GroupOf("iptcExtRoot")].expanded = true;
  list->RebuildRows();
  // Leading zeros are dropped, but a lone zero stays: "007" gives "7" and "0000" gives "0". Ages
  // may be split by commas or spaces and are joined with semicolons, so "5, 7 9" gives "5;7;9" and
  // ",," holds no age and is stored empty. The refused cases stand last because the checks after
  // the loop rely on their two alerts and on the width row being the one still refused. Their
  // stored text is null and is not read.
  struct Case {
    const char* property;
    const char* typed;
    bool accepted;
    const char* stored;
  } cases[] = {
      {"MaxAvailWidth", "007", true, "7"},
      {"MaxAvailWidth", "0000", true, "0"},
      {"ModelAge", "5, 7 9", true, "5;7;9"},
      {"ModelAge", ",,", true, ""},
      {"ModelAge", "5, x", false, nullptr},
      {"MaxAvailWidth", "12px", false, nullptr},
  };
  for (const Case& c : cases) {
    // Counted before each case: an accepted value must raise no alert and a refused one exactly
    // one.
    const size_t before = AlertCount();
    EXPECT_EQ(Type("iptcExtRoot", c.property, c.typed), c.accepted) << c.typed;
    const auto [g, f] = Position("iptcExtRoot", c.property);
    if (c.accepted) {
      EXPECT_EQ(S(list->Groups()[g].fields[f].value), c.stored) << c.typed;
      EXPECT_EQ(AlertCount(), before);
    } else {
      ASSERT_EQ(AlertCount(), before + 1) << c.typed;
    }
  }
  // The last case, "12px", gives the last alert, and "5, x" the one before it.
  EXPECT_EQ(Alerts().back(), "Please provide a nonnegative integer.");
  EXPECT_EQ(Alerts()[Alerts().size() - 2], "Your input contains illegal character.");

  // The refused row holds: Tab reopens it and Save stays open.
  Tarvo::CListSheetSlot* refused = list->CurrentRow();
  ASSERT_TRUE(list->CurrentRowRejected());
  // Moving on is refused, so the current row is still the one noted above.
  list->EditNextValue(true);
  EXPECT_EQ(list->CurrentRow(), refused);
  Name("Studio");
  // The name is a good one, so it is the refused value that stops the save.
  EXPECT_FALSE(made->SaveTemplate());
  EXPECT_TRUE(Stored().empty());

  // Mended, Tab goes on; Shift-Tab on the first value row opens the last.
  ASSERT_TRUE(Type("iptcExtRoot", "MaxAvailWidth", "12"));
  const std::vector<Tarvo::CListSheetSlot*> rows = list->ValueRows();
  // With more than two rows, the first, the last and their neighbours differ, so a step that
  // failed to wrap round would land on another row.
  ASSERT_GT(rows.size(), 2u);
  // (A pick-list row pops its menu up; the tests close it at once.)
  plat::ChooseInNextMenuForTesting(0);
  // The first row can be a plain value or a value inside a structure, and the two are opened by
  // different methods.
  if (auto* first = dynamic_cast<PCTMetadataItem*>(rows.front()))
    list->OpenItemEditor(*first);
  else
    list->OpenSubItemEditor(*dynamic_cast<PCTMetadataSubItem*>(rows.front()));
  // The choice serves only the next menu, so it is set again before each step that may open one.
  plat::ChooseInNextMenuForTesting(0);
  // False goes backwards. From the first row it wraps to the last, and the forward step after it
  // wraps back to the first.
  list->EditNextValue(false);
  EXPECT_EQ(list->CurrentRow(), rows.back());
  plat::ChooseInNextMenuForTesting(0);
  list->EditNextValue(true);
  EXPECT_EQ(list->CurrentRow(), rows.front());
}

TEST_F(TemplateDialog, SaveRefusesReservedNamesAndReplacesAStoredTemplateWholeAfterAsking) {
  PCreateTemplateDialog* made = Make();
  ASSERT_TRUE(made && list);
  for (const char* name : {"a:b", "a/b"}) {
    Name(name);
    // A checked field is needed for saving, so City is filled in and only the reserved character
    // can make the save fail. The value stays in the list and is what the successful save below
    // stores.
    ASSERT_TRUE(Type("iptcCoreRoot", "City", "Hull"));
    EXPECT_FALSE(made->SaveTemplate()) << name;
    EXPECT_EQ(Alerts().back(), kBadName) << name;
  }
  EXPECT_TRUE(Stored().empty());

  // A stored "untitled" with two fields.
  KelvraCore::MutableMetadata old;
  old.SetProperty(kXMP_NS_Tessaline, "City", C("Leeds"), false);
  old.SetProperty(kXMP_NS_Tessaline, "Credit", C("Agency"), false);
  // Stored in lower case on purpose: the dialog's "Untitled" has to clash with it although the two
  // names differ in case.
  ASSERT_EQ(FileInfoAddPreset(C("untitled"), old.SerializeToString()), 0);

  Name("Untitled");
  Answers::answers = {{Tarvo::kAlert_No.ID(), false}};
  EXPECT_FALSE(made->SaveTemplate());
  ASSERT_EQ(Answers::asked.size(), 1u);
  EXPECT_EQ(Answers::asked[0], kReplaceQuestion);
  // After No the old template is still there under its old spelling, and the dialog stays open for
  // the next attempt.
  EXPECT_EQ(Stored(), std::vector<std::string>{"untitled"});

  Answers::answers = {{Tarvo::kAlert_Yes.ID(), false}};
  EXPECT_TRUE(made->SaveTemplate());
  EXPECT_TRUE(made->IsClosing());
  // After Yes there is one template, not two: the lower-case entry has given way to the new
  // spelling.
  EXPECT_EQ(Stored(), std::vector<std::string>{"Untitled"});
  Tarvo::CString packet;
  ASSERT_EQ(FileInfoGetPresetXMP_Internal(C("Untitled"), packet), 0);
  const std::string text = packet.UTF8String();
  KelvraCore::Metadata stored(text.data(), text.size());
  EXPECT_EQ(S(stored.GetProperty(kXMP_NS_Tessaline, "City")), "Hull");
  // Credit was only in the old template. Had the two been merged, "Agency" would still be here.
  EXPECT_EQ(S(stored.GetProperty(kXMP_NS_Tessaline, "Credit")), "") << "replaced as a whole";
}

TEST_F(TemplateDialog, EscapeOnTheRunningDialogIsCancelAndReturnIsSave) {
  {
    PCreateTemplateDialog* made = Make();
    ASSERT_TRUE(made && list);
    Name("Keys");
    ASSERT_TRUE(Type("iptcCoreRoot", "City", "Hull"));
    // Set up before Run, which returns only when the dialog has closed. The enclosing block ends
    // this helper before the second dialog gets its own.
    KeyOnRunningDialog escape(KeyOnRunningDialog::kEscape);
    made->Run();
    EXPECT_EQ(escape.presses, 1);
    // The helper closes the dialog itself if the key has no effect, so this must be false for the
    // key to count as handled.
    EXPECT_FALSE(escape.closedForIt) << "Escape did not reach the dialog";
    EXPECT_TRUE(Stored().empty());
  }
  // A second dialog is needed because the first has closed. It starts out empty, so name and value
  // are entered again.
  PCreateTemplateDialog* made = Make();
  ASSERT_TRUE(made && list);
  Name("Keys");
  ASSERT_TRUE(Type("iptcCoreRoot", "City", "Hull"));
  // Return in a value's editor moves to the name field; Return there saves.
  ASSERT_TRUE(made->GetNameField()->BecomeBullseye(false));
  KeyOnRunningDialog enter(KeyOnRunningDialog::kReturn);
  made->Run();
  EXPECT_FALSE(enter.closedForIt) << "Return did not reach the dialog";
  EXPECT_EQ(Stored(), std::vector<std::string>{"Keys"});
}

TEST_F(TemplateDialog, EditingAStoredTemplateChecksItsFieldsAndAnUnreadableOneStaysUntitled) {
  KelvraCore::MutableMetadata stored;
  stored.SetProperty(kXMP_NS_Tessaline, "City", C("Leeds"), false);
  ASSERT_EQ(FileInfoAddPreset(C("Agency"), stored.SerializeToString()), 0);
  PCreateTemplateDialog* made = Make();
  ASSERT_TRUE(made && list);
  // A name that is not stored changes nothing in the dialog, so the template loaded next starts
  // from a clean "Untitled".
  made->LoadTemplateForEditing(C("Missing"));
  EXPECT_EQ(S(made->GetNameField()->GetString()), "Untitled");
  made->LoadTemplateForEditing(C("Agency"));
  EXPECT_EQ(S(made->GetNameField()->GetString()), "Agency");
  const auto [g, f] = Position("iptcCoreRoot", "City");
  EXPECT_TRUE(list->Groups()[g].fields[f].checked);
  EXPECT_EQ(S(list->Groups()[g].fields[f].value), "Leeds");
  EXPECT_EQ(list->GetCheckedCount(), 1);
  EXPECT_EQ(S(made->GetCountText()->Text()), "1");

  // Clear All keeps the name and empties the rest.
  Press("Kelvra/CreateTemplateDialog/ClearAllValuesButton");
  EXPECT_EQ(list->GetCheckedCount(), 0);
  EXPECT_TRUE(list->Groups()[g].fields[f].value.IsEmpty());
  EXPECT_EQ(S(made->GetNameField()->GetString()), "Agency");
  // The name is still there, so Save is off because no field is checked any more.
  EXPECT_FALSE(made->IsSaveEnabled());
}

TEST_F(TemplateDialog, TypingChecksAFieldLiveAndTheLabelColumnStaysAtLeast37) {
  ASSERT_TRUE(Make() && list);
  const auto [g, f] = Position("iptcCoreRoot", "City");
  PCTMetadataItem* row = list->FindItem(g, f);
  ASSERT_NE(row, nullptr);
  list->OpenItemEditor(*row);
  Tarvo::CEditString* editor = list->GetEditField();
  // Checking while typing depends on this editor class, so the test first makes sure that the row
  // really opened one.
  ASSERT_NE(dynamic_cast<PCTEditString*>(editor), nullptr);
  editor->SetString(C("H"), false, false);
  // Stands for a keystroke. The value is never validated here, so the check mark can only come
  // from the change itself.
  editor->Changed();
  EXPECT_TRUE(list->Groups()[g].fields[f].checked) << "checked while typing";
  EXPECT_EQ(list->GetCheckedCount(), 1);
  editor->SetString(C(""), false, false);
  editor->Changed();
  EXPECT_FALSE(list->Groups()[g].fields[f].checked);

  PCTMetaColumnTracker tracker(*list, list->GetLabelWidth());
  tracker.DragBy(-2000);
  EXPECT_EQ(list->GetLabelWidth(), 130) << "the far left is below 37";
  tracker.DragBy(-73);
  EXPECT_EQ(list->GetLabelWidth(), 37);
  tracker.DragBy(-74);
  EXPECT_EQ(list->GetLabelWidth(), 37);
  // Dragging also saves the width as a preference, which is read back here.
  int32_t stored = 0;
  ASSERT_TRUE(GetPreferences()->GetLong(CString("CreateTemplateLabelWidth"), stored));
  EXPECT_EQ(stored, 37);
  // Taken out again so that the narrow column does not carry over to dialogs opened later.
  GetPreferences()->RemoveValue(CString("CreateTemplateLabelWidth"), true);
}

// A click into the name field or into a row's value makes it the bullseye,
// which typing goes to: every view around them can take the target.
TEST_F(TemplateDialog, TheNameFieldAndARowsEditorCanTakeTheTyping) {
  PCreateTemplateDialog* made = Make();
  ASSERT_TRUE(made && list);
  EXPECT_TRUE(made->GetNameField()->BecomeBullseye(false)) << "the name field";
  EXPECT_TRUE(made->GetNameField()->IsBullseye());
  const auto [g, f] = Position("iptcCoreRoot", "City");
  PCTMetadataItem* row = list->FindItem(g, f);
  ASSERT_NE(row, nullptr);
  // A row has an editor only while it is open, so it is opened before the edit field is asked for.
  list->OpenItemEditor(*row);
  Tarvo::CEditString* editor = list->GetEditField();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->BecomeBullseye(false)) << "the row's editor";
  EXPECT_TRUE(editor->IsBullseye());
}

TEST_F(TemplateDialog, TheFlyoutListsStoredTemplatesAndChosenFilesAppendOrReplaceOrLoad) {
  PCreateTemplateDialog* made = Make();
  ASSERT_TRUE(made && list);
  PCreateTemplateMenu* menu = made->GetFlyoutMenu();
  ASSERT_NE(menu, nullptr);
  // Lists the text and enabled state of each text item and skips other kinds. A submenu that was
  // not found gives an empty list, so the comparison fails instead of the test crashing.
  auto texts = [](Tarvo::CMenu* submenu) {
    std::vector<std::pair<std::string, bool>> out;
    for (unsigned long i = 0; submenu != nullptr && i < submenu->ItemCount(); ++i)
      if (auto* item = dynamic_cast<Tarvo::CTextItem*>(submenu->GetItem(i)))
        out.emplace_back(S(item->GetText()), item->IsEnabled());
    return out;
  };
  menu->RebuildSubmenus();
  using Items = std::vector<std::pair<std::string, bool>>;
  EXPECT_EQ(texts(menu->LocateMenu(Tarvo::CMenuID("Kelvra/Submenu/AppendMetadata"))),
            (Items{{"No Templates", false}, {"Choose...", true}}));

  KelvraCore::MutableMetadata studio;
  studio.SetProperty(kXMP_NS_Tessaline, "City", C("Leeds"), false);
  ASSERT_EQ(FileInfoAddPreset(C("Studio"), studio.SerializeToString()), 0);
  // The submenus show the templates stored at the time of the rebuild, so one added since needs
  // another. Its name then takes the place of the disabled "No Templates" item.
  menu->RebuildSubmenus();
  EXPECT_EQ(texts(menu->LocateMenu(Tarvo::CMenuID("Kelvra/Submenu/ReplaceMetadata"))),
            (Items{{"Studio", true}, {"Choose...", true}}));
  // The command id carries both the action and the template name, as the menu item would send it.
  // Append fills City because it is still empty.
  ASSERT_TRUE(made->ApplyTemplateMenuItem(
      Tarvo::CObjID(TemplateCommandID("JXAppendMetadata", C("Studio")).Value())));
  const auto [g, f] = Position("iptcCoreRoot", "City");
  EXPECT_EQ(S(list->Groups()[g].fields[f].value), "Leeds");
  EXPECT_TRUE(list->Groups()[g].fields[f].checked);

  // A chosen file: nothing changes for one without XMP; replace puts its
  // values in; Load takes the file's base name.
  const std::string junk = root + "/junk.xmp";
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // loaded.
  std::ofstream(junk) << "not a packet";
  // Replace is the stricter choice here: if a file without a packet counted as an empty template,
  // City would lose "Leeds".
  made->LoadTemplateFile(junk, Tarvo::CObjID(Tarvo::CItemID("JXReplaceMetadataChoose").Value()));
  EXPECT_EQ(S(list->Groups()[g].fields[f].value), "Leeds");
  KelvraCore::MutableMetadata other;
  other.SetProperty(kXMP_NS_Tessaline, "City", C("York"), false);
  const std::string good = root + "/Press Kit.xmp";
  std::ofstream(good) << other.SerializeToString().UTF8String();
  made->LoadTemplateFile(good, Tarvo::CObjID(Tarvo::CItemID("JXAppendMetadataChoose").Value()));
  EXPECT_EQ(S(list->Groups()[g].fields[f].value), "Leeds") << "append keeps what is there";
  // The same file that append left without effect now wins, so the two differ only where a value
  // is already present.
  made->LoadTemplateFile(good, Tarvo::CObjID(Tarvo::CItemID("JXReplaceMetadataChoose").Value()));
  EXPECT_EQ(S(list->Groups()[g].fields[f].value), "York");
  made->LoadTemplateFile(good, Tarvo::CObjID(PCreateTemplateMenu::LoadID().Value()));
  EXPECT_EQ(S(made->GetNameField()->GetString()), "Press Kit");

  // Cancel while an editor holds a bad number closes without an alert.
  list->Groups()[GroupOf("iptcExtRoot")].expanded = true;
  list->RebuildRows();
  const auto [eg, ef] = Position("iptcExtRoot", "MaxAvailWidth");
  // The row exists only since the rebuild above, as its group was collapsed before. The open
  // editor then receives text that would normally be refused with an alert, as "12px" is in the
  // test of whole numbers.
  list->OpenItemEditor(*list->FindItem(eg, ef));
  list->GetEditField()->SetString(C("wide"), false, false);
  const size_t before = AlertCount();
  made->CancelDialog();
  // Once the dialog is cancelled, a commit of the open editor is turned down without checking the
  // value aloud, so the alert count stays where it was.
  EXPECT_FALSE(list->CommitOpenEditor());
  EXPECT_EQ(AlertCount(), before);
  EXPECT_TRUE(made->IsClosing());
}

} // namespace
} // namespace KelvraUI::testing

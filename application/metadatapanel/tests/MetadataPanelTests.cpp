// The Metadata panel in a browser window: the list's rows from a real
// calculation over JPEGs exiftool tagged, editing in place with its date
// checks, apply writing through the queued metadata writes, cancel writing
// nothing, the write check's alerts, the busy indicator by the clock seam,
// the font and label-column settings, and the pick lists.
#include "application/browser/tests/BrowserTestSupport.h"

#include <thread>
#include <optional>

#include "application/browser/MenuElements.h"
#include "application/browser/StandardPanelKinds.h"
#include "application/dialogs/PendingMetadataEdits.h"
#include "application/metadatapanel/FileInfoLibrary.h"
#include "application/metadatapanel/MetadataChoices.h"
#include "application/metadatapanel/MetadataCopyMenu.h"
#include "application/metadatapanel/MetadataSpecialRows.h"
#include "application/metadatapanel/MetadataTemplates.h"
#include "application/metadatapanel/PMetaColumnTracker.h"
#include "application/metadatapanel/PMetadataMenu.h"
#include "application/metadatapanel/PMetadataPane.h"
#include "application/metadatapanel/PPlacardFramePane.h"
#include "application/metadatapanel/tests/MetadataTestSupport.h"
#include "application/panels/SidePanels.h"
#include "application/shell/PPreferences.h"
#include "application/shell/ShellAlerts.h"
#include "application/shell/ShellHooks.h"
#include "core/metadata/DateFormatting.h"
#include "core/metadata/MutableMetadata.h"
#include "core/services/JobManagers.h"
#include "framework/controls/CEditString.h"
#include "framework/controls/CScrollBar.h"
#include "framework/docking/CSizeBar.h"
#include "framework/menus/CMenuItem.h"
#include "framework/runtime/CManualClock.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/controls/CScrollPane.h"
#include "platform/menu/PlatMenu.h"
#include "platform/menu/PlatMenuTesting.h"
#include "platform/win/PlatWin.h"
#include "platform/xmp/XMPTypes.h"
#include "application/browser/WindowSelectionRelay.h"
#include "application/shell/tests/AlertFakes.h"

namespace KelvraUI::testing {
namespace {

// Fixture for the tests that need a window. A test calls Show first, since window, pane and list
// are null until then, then opens a field with Type or BeginEditing, ends the edit with
// ApplyOrCancel, and calls RunWrites before it reads tags back from the file. Pending edits, write
// jobs, metadata groups and preferences are shared by the whole process, so SetUp clears them to
// keep one test's leftovers out of the next.
class MetadataPanel : public BrowserTest {
protected:
  void SetUp() override {
    BrowserTest::SetUp();
    // A skip inside the base SetUp returns from that function alone, so it has to be tested here
    // before anything is installed.
    if (IsSkipped())
      return;
    if (!HaveJPEGTools())
      GTEST_SKIP() << "cjpeg and exiftool are needed";
    InstallSidePanels();
    InstallMetadataPanel();
    KelvraCore::InstallNodeGetters(true);
    ClearMetadataGroups();
    PendingMetadataEdits::GetInstance().Clear();
    KelvraCore::MetadataWriteJobManager::GetInstance()->RemoveAllJobs();
    // With these values removed the panel starts from its defaults: inflation 0, a label column of
    // 130 pixels, and the question about mixed selections being asked. Several tests count on
    // exactly these starting numbers.
    GetPreferences()->RemoveValue(CString("FontInflationRate"), true);
    GetPreferences()->RemoveValue(CString("MetadataPaneLabelWidth"), true);
    GetPreferences()->RemoveValue(CString("DNSAMetadataMultipleFileWriteAbilityMixed"), true);
    GetPreferences()->SetShowPlacard(false, false); // the test panel is only 96 pixels high
  }
  void TearDown() override {
    // GoogleTest runs TearDown even after SetUp skipped. The steps inside undo installs that a
    // skipped SetUp did not finish, while the base TearDown below runs in both cases.
    if (!IsSkipped()) {
      SetShellSaver(ShellSave::kMetadataFieldChoices, nullptr);
      ForgetStandardPanelMakers();
      KelvraCore::MetadataWriteJobManager::GetInstance()->RemoveAllJobs();
      PendingMetadataEdits::GetInstance().Clear();
      KelvraCore::InstallNodeGetters(false);
      ClearMetadataGroups();
    }
    BrowserTest::TearDown();
  }
  // Makes a JPEG in the test's root folder and returns its full path. The tags are passed on as
  // exiftool arguments, several of them separated by spaces; an empty string asks for none.
  std::string Jpeg(const std::string& name, const std::string& tags) {
    const std::string path = root + "/" + name;
    MakeTaggedJPEG(path, tags);
    return path;
  }
  /// A window whose selection is the files, its Metadata panel shown and
  /// its first calculation delivered.
  PMetadataList* Show(const std::vector<std::string>& files) {
    // Each call reassigns window, pane and list, so rows and positions looked up before a second
    // Show should not be taken to belong to the new list.
    BrowserDocument* document = Open(root);
    window = document->GetWindow();
    for (const std::string& file : files)
      AdapterOf(document).selection.push_back(LoadedNode(file));
    PBrowserTabHub* hub = GetOrCreateTabHub(document);
    // The hub may hold the pane already; it is inserted just when it is missing, so the panel is
    // not docked twice.
    if (hub->GetMetadataPane() == nullptr)
      hub->InsertPanelIntoDock(hub->GetMetadataPanel(), 0, true, false);
    // The checks in this helper are EXPECT, because ASSERT cannot be used in a function that
    // returns a value. A missing list comes back as null, and the tests stop on it with ASSERT_NE
    // around Show.
    pane = dynamic_cast<PMetadataPane*>(hub->GetMetadataPane());
    EXPECT_NE(pane, nullptr);
    list = FindMetadataList(*window);
    EXPECT_NE(list, nullptr);
    // The window hands the opening selection over first: its one-shot
    // timer runs now rather than inside a test's clock steps.
    window->SelectionRelay().OnWindowTimer();
    if (list != nullptr)
      Recalculate();
    return list;
  }
  // Starts a new calculation for the current selection and waits until its result has reached the
  // rows. Call it after changing the adapter's selection directly, which by itself does not go
  // through the list.
  void Recalculate() {
    list->ResetSelection();
    Deliver();
  }
  // Waits for the calculation thread to end and then runs the messages waiting in the process. The
  // order matters: a result posted by a thread still running could arrive after the loop had found
  // nothing pending. The loop stops after 100 passes, so messages that keep posting others cannot
  // hang the test.
  void Deliver() {
    if (CalculateMetadataValuesThread* thread = list->GetThread())
      while (thread->IsRunning())
        std::this_thread::yield();
    for (int i = 0; i < 100 && process->Pending(); ++i)
      process->Execute(Tarvo::CProcess::kExecuteNoWait | Tarvo::CProcess::kExecuteNoIdlers);
  }
  /// Commits the queued edits at once (rather than 2 s later) and runs
  /// the queued metadata writes as the controller thread would.
  int RunWrites() {
    // Without this the edits would still sit in their delay and the job loop would find nothing.
    // The returned count is of jobs, not of files: one apply over two files gives 1, and 0 means
    // that nothing was queued.
    PendingMetadataEdits::GetInstance().CommitNow(window);
    int runs = 0;
    while (KelvraCore::ManagedJobRef job =
               KelvraCore::MetadataWriteJobManager::GetInstance()->GetNextJob()) {
      job->Run();
      ++runs;
    }
    return runs;
  }
  // Finds a field by its group, namespace and property and returns its group and field index, the
  // pair that BeginEditing and FindItem take. The first match wins. A field that is not there
  // records a failure without stopping the test and gives -1, -1.
  std::pair<long, long> Position(const char* id, const char* ns, const char* property) {
    const MetadataGroupList& groups = list->Groups();
    for (size_t g = 0; g < groups.size(); ++g)
      if (S(groups[g].id) == id)
        for (size_t f = 0; f < groups[g].fields.size(); ++f)
          if (groups[g].fields[f].IsProperty(ns, property))
            return {static_cast<long>(g), static_cast<long>(f)};
    ADD_FAILURE() << property;
    return {-1, -1};
  }
  // Looks the row up afresh on each call. Tests call it again after a recalculation instead of
  // keeping the earlier pointer, since the rows may have been rebuilt.
  PMetadataItem* Row(const char* id, const char* ns, const char* property) {
    const auto [g, f] = Position(id, ns, property);
    return list->FindItem(g, f);
  }
  /// Opens the field's editor and types text into it.
  Tarvo::CEditString* Type(const char* id, const char* ns, const char* property,
                           const std::string& text) {
    const auto [g, f] = Position(id, ns, property);
    // Opening a field that is already being edited is allowed, and one test does so after looking
    // at the editor's first text.
    list->BeginEditing(g, f);
    Tarvo::CEditString* editor = list->GetEditField();
    // No editor means that the edit was refused or the row has no text field. The failure is
    // recorded here, and callers that use the result check it for null.
    if (editor == nullptr) {
      ADD_FAILURE() << "no editor for " << property;
      return nullptr;
    }
    // This replaces the whole text; it does not add to what the editor held.
    editor->SetString(C(text), false, false);
    // The text was set from code, so the changed message is handed to the list directly. It is how
    // the list learns that the row has an edit pending.
    list->HandleValue(Tarvo::CValueMessage(editor, Tarvo::kID_SheetEditField.ID(),
                                           Tarvo::kValue_Changed));
    return editor;
  }

  BrowserWindow* window = nullptr;
  PMetadataPane* pane = nullptr;
  PMetadataList* list = nullptr;
};

TEST_F(MetadataPanel, ThePaneFillsItsDockWithItsButtonsAlongTheBottom) {
  ASSERT_NE(Show({Jpeg("a.jpg", "")}), nullptr);
  PBrowserTabPanel* panel = GetOrCreateTabHub(window->GetDocument())->GetMetadataPanel();
  EXPECT_EQ(panel->MinimumSize(), Tarvo::CPointL(206, 96));
  EXPECT_EQ(panel->MaximumSize(), Tarvo::CPointL(2147483647, 2147483647)) << "no maximum";
  const Tarvo::CRectL frame = pane->EnclosureView();
  // The dock is taller than the panel's minimum of 96, so a pane that stayed at its minimum height
  // would fail here.
  EXPECT_GT(frame.Height(), 96) << "the pane follows its dock";
  Tarvo::CPane* apply = window->FindChildPane(Tarvo::CObjID("Kelvra/MetadataPane/ApplyButton"), true);
  ASSERT_NE(apply, nullptr);
  Tarvo::CView* row = apply->GetParent();
  ASSERT_NE(row, nullptr);
  // The row's enclosure is measured in the pane's coordinates, so a bottom equal to the pane's
  // height means that no gap is left below the buttons.
  EXPECT_EQ(row->EnclosureView().bottom, pane->View().Height()) << "the buttons stay at the bottom";
  EXPECT_EQ(row->EnclosureView().Width(), pane->View().Width());
}

TEST_F(MetadataPanel, TheWheelOverTheListScrollsItAndItsBarFollows) {
  ASSERT_NE(Show({Jpeg("a.jpg", "-XMP-dc:Description=Boats")}), nullptr);
  auto* scroller = dynamic_cast<Tarvo::CScroller*>(
      window->FindChildPane(Tarvo::CObjID("Kelvra/MetadataPane/MetadataScroller"), true));
  ASSERT_NE(scroller, nullptr);
  EXPECT_EQ(scroller->GetScrollPane(), list);
  // Without rows out of sight the wheel would have nothing to move, and the comparison below would
  // hold at 0 for a list that ignores it.
  ASSERT_GT(list->GetScrollMax().y, 0) << "the rows reach past the panel";
  Tarvo::CPointL line, page;
  list->GetScrollIncrements(line, page);
  // A point 10 pixels inside the visible list. It is converted to global coordinates because the
  // simulated mouse works on the screen, not in the pane.
  Tarvo::CPointL at(list->View().left + 10, list->View().top + 10);
  list->LocalToGlobal(at);
  // The vertical coordinate comes first in this point type; swapping the two would send the wheel
  // to another place.
  const plat::Point where{static_cast<int16_t>(at.y), static_cast<int16_t>(at.x)};
  // The pointer is moved over the list and the move delivered before the wheel turns, so the wheel
  // event finds the list beneath it.
  plat::SimulateMouse(window->GetOSWindow(), plat::kSimMouseMove, where, 0, 0);
  Deliver();
  plat::SimulateWheel(window->GetOSWindow(), where, -2, 1, 0);
  Deliver();
  // Turning by -2 scrolls down by two line steps. If the rows reach less than two lines past the
  // panel the position stops at the maximum, hence the smaller of the two.
  EXPECT_EQ(list->GetScrollPosition().y, std::min(2 * line.y, list->GetScrollMax().y))
      << "two notches, two lines";
  ASSERT_NE(scroller->GetScrollBarY(), nullptr);
  EXPECT_EQ(scroller->GetScrollBarY()->GetValue().Value(), list->GetScrollPosition().y);
}

TEST_F(MetadataPanel, DifferingDescriptionsEditFromEmptyAndApplyWritesBothFiles) {
  const std::string a = Jpeg("a.jpg", "-XMP-photoshop:Headline=Harbour -XMP-dc:Description=Boats");
  const std::string b = Jpeg("b.jpg", "-XMP-photoshop:Headline=Harbour -XMP-dc:Description=Gulls");
  ASSERT_NE(Show({a, b}), nullptr);

  PMetadataItem* headline = Row("iptcCoreRoot", kXMP_NS_Tessaline, "Headline");
  // The files are tagged through dc:Description, but the panel knows this field as Caption in its
  // own namespace. The checks at the end show that an edit of Caption lands in dc:Description
  // again.
  PMetadataItem* description = Row("iptcCoreRoot", kXMP_NS_Tessaline, "Caption");
  ASSERT_TRUE(headline && description);
  EXPECT_EQ(S(headline->GetValueText()), "Harbour");
  EXPECT_EQ(S(description->GetValueText()), "(Multiple values)");
  EXPECT_TRUE(description->GetField().multipleValues);
  // The color of a multiple value keeps its red, green and blue and gets four fifths of the
  // opacity: 0xFF is 255, and 255 * 0.8 = 204, which is 0xCC. The headline is equal in both files,
  // so its color stays as it was.
  EXPECT_EQ(MetadataValueColor(0xFF334455, description->GetField().multipleValues, false),
            0xCC334455u);
  EXPECT_EQ(MetadataValueColor(0xFF334455, headline->GetField().multipleValues, false), 0xFF334455u);

  const auto [g, f] = Position("iptcCoreRoot", kXMP_NS_Tessaline, "Caption");
  // The field is opened here, ahead of Type, because Type would overwrite the starting text that
  // is checked next.
  list->BeginEditing(g, f);
  ASSERT_NE(list->GetEditField(), nullptr);
  EXPECT_TRUE(list->IsEditMode());
  EXPECT_TRUE(S(list->GetEditField()->GetString()).empty()) << "(Multiple values) edits from empty";
  Type("iptcCoreRoot", kXMP_NS_Tessaline, "Caption", "Quay at dawn");
  list->ApplyOrCancel(true);
  EXPECT_FALSE(list->IsEditMode());
  // Both files are covered by a single job.
  EXPECT_EQ(RunWrites(), 1);
  EXPECT_EQ(ReadTag(a, "-XMP-dc:Description"), "Quay at dawn");
  EXPECT_EQ(ReadTag(b, "-XMP-dc:Description"), "Quay at dawn");
  EXPECT_EQ(ReadTag(b, "-XMP-photoshop:Headline"), "Harbour") << "untouched fields stay";
}

TEST_F(MetadataPanel, AnOpenedFieldTakesTheKeyboardFocusAndTheKeysTypedOnTheWindow) {
  ASSERT_NE(Show({Jpeg("a.jpg", "")}), nullptr);
  const auto [g, f] = Position("iptcCoreRoot", kXMP_NS_Tessaline, "Caption");
  list->BeginEditing(g, f);
  Tarvo::CEditString* editor = list->GetEditField();
  ASSERT_NE(editor, nullptr);
  // The bullseye is the pane that receives the keyboard. The keys below are sent to the window,
  // not to the editor, so they arrive there just when this holds.
  EXPECT_TRUE(editor->IsBullseye());
  for (char16_t c : std::u16string(u"abc def")) {
    // 49 is the key code of the space bar. The letters all use code 0, since the character typed
    // is taken from the string and not from the code.
    plat::SimulateKey(window->GetOSWindow(), c == u' ' ? 49 : 0, std::u16string(1, c), 0, true);
    Deliver();
  }
  EXPECT_EQ(S(editor->GetString()), "abc def");
  list->ApplyOrCancel(false);
}

// Return and Enter apply what was typed, even in a field of many lines,
// and close the field; Shift+Return breaks the line.
TEST_F(MetadataPanel, ReturnAppliesAManyLineFieldAndShiftReturnBreaksItsLine) {
  const std::string a = Jpeg("a.jpg", "-XMP-dc:Description=Boats");
  ASSERT_NE(Show({a}), nullptr);
  // In a field of one line the test would prove nothing, as Return has no line to break there.
  ASSERT_TRUE(Row("iptcCoreRoot", kXMP_NS_Tessaline, "Caption")->IsMultiLine());
  const auto press = [&](uint32_t code, const std::u16string& text, uint32_t modifiers = 0) {
    plat::SimulateKey(window->GetOSWindow(), code, text, modifiers, true);
    Deliver();
  };
  // Code 36 is Return, which sends a carriage return; 76 is Enter on the keypad, which sends
  // character 3. Each gets its own letters, so the second round cannot pass on text left by the
  // first.
  const struct {
    uint32_t keyCode;
    const char16_t* key;
    const char *first, *second;
  } keys[] = {{36, u"\r", "a", "b"}, {76, u"\x03", "c", "d"}};
  for (const auto& [keyCode, key, first, second] : keys) {
    const auto [g, f] = Position("iptcCoreRoot", kXMP_NS_Tessaline, "Caption");
    list->BeginEditing(g, f);
    Tarvo::CEditString* editor = list->GetEditField();
    ASSERT_NE(editor, nullptr);
    // In the second round the field opens with the text saved by the first. Selecting everything
    // lets the first typed letter replace it, so "a", break, "b" becomes "c", break, "d".
    editor->SelectAll();
    press(0, std::u16string(1, char16_t(*first)));
    press(36, u"\r", plat::shiftKey);
    press(0, std::u16string(1, char16_t(*second)));
    // The editor holds a line break as a carriage return. The file is expected to hold a line feed
    // instead, so the break is converted on its way between the two.
    EXPECT_EQ(S(editor->GetString()), std::string(first) + "\r" + second) << "Shift+Return breaks the line";
    ASSERT_TRUE(list->IsEditMode());
    press(keyCode, key);
    EXPECT_FALSE(list->IsEditMode()) << keyCode << " leaves the field open";
    EXPECT_EQ(list->GetEditField(), nullptr) << keyCode;
    EXPECT_EQ(RunWrites(), 1) << keyCode;
    // Exiftool shows a line break as "." unless asked for the bytes.
    EXPECT_EQ(RunShell("exiftool -b -XMP-dc:Description '" + a + "'"), std::string(first) + "\n" + second)
        << keyCode;
    // Messages left by the write are handled before the next round opens the same field.
    Deliver();
  }
}

TEST_F(MetadataPanel, TabKeepsWhatWasTypedInTheFieldItLeaves) {
  const std::string a = Jpeg("a.jpg", "-XMP-dc:Description=Boats");
  ASSERT_NE(Show({a}), nullptr);
  Type("iptcCoreRoot", kXMP_NS_Tessaline, "Caption", "Quay at dawn");
  list->MoveToEditableField(true);
  Tarvo::CEditString* editor = list->GetEditField();
  ASSERT_NE(editor, nullptr) << "Tab opens the next field";
  // Nothing has been applied or written yet; the row itself must already carry the text, or Tab
  // would lose it.
  EXPECT_EQ(S(Row("iptcCoreRoot", kXMP_NS_Tessaline, "Caption")->GetValueText()), "Quay at dawn")
      << "the field left keeps its text";
  // The field that follows is taken from the selection and not by name, so the test does not
  // depend on which editable field comes after Caption.
  auto* next = dynamic_cast<PMetadataItem*>(list->SelectedSlot());
  ASSERT_NE(next, nullptr);
  // Both positions are noted now, because the second move selects another slot.
  const long group = next->GetHead()->GroupPosition(), field = next->FieldPosition();
  editor->SetString(C("harbour"), false, false);
  list->HandleValue(Tarvo::CValueMessage(editor, Tarvo::kID_SheetEditField.ID(), Tarvo::kValue_Changed));
  list->MoveToEditableField(true);
  // This reads the list's stored fields rather than a row's text, to show that the value reached
  // the data that is applied later.
  EXPECT_EQ(S(list->Groups()[size_t(group)].fields[size_t(field)].value), "harbour")
      << "so does the next one";
  list->ApplyOrCancel(true);
  // The edits of both fields travel in one job.
  EXPECT_EQ(RunWrites(), 1);
  EXPECT_EQ(ReadTag(a, "-XMP-dc:Description"), "Quay at dawn");
}

TEST_F(MetadataPanel, EscapeRestoresTheStoredValuesAndWritesNothing) {
  const std::string a = Jpeg("a.jpg", "-XMP-dc:Description=Boats");
  ASSERT_NE(Show({a}), nullptr);
  Type("iptcCoreRoot", kXMP_NS_Tessaline, "Caption", "Changed");
  // Makes sure there is something to throw away; otherwise a cancel that does nothing could pass.
  EXPECT_TRUE(list->ChangesPending());
  list->ApplyOrCancel(false);
  Deliver();
  EXPECT_FALSE(list->IsEditMode());
  EXPECT_EQ(S(Row("iptcCoreRoot", kXMP_NS_Tessaline, "Caption")->GetValueText()), "Boats");
  EXPECT_EQ(RunWrites(), 0);
  // RunWrites has shown that no job waits; this checks that the queue in front of the jobs is
  // empty too.
  EXPECT_FALSE(PendingMetadataEdits::GetInstance().HasQueuedEdits());
  EXPECT_EQ(ReadTag(a, "-XMP-dc:Description"), "Boats");
}

TEST_F(MetadataPanel, DatesTypedIntoDateCreatedAreCheckedAndALongDateBecomesShort) {
  const std::string a = Jpeg("a.jpg", "-XMP-photoshop:Headline=Harbour");
  ASSERT_NE(Show({a}), nullptr);
  Tarvo::CEditString* editor =
      Type("iptcCoreRoot", kXMP_NS_Tessaline, "DateCreated", "January 5, 2008");
  ASSERT_NE(editor, nullptr);
  PMetadataItem* row = Row("iptcCoreRoot", kXMP_NS_Tessaline, "DateCreated");
  // The check is called directly with the editor and its row. On success it rewrites both: the
  // short form goes into the text and the ISO form into the raw value.
  EXPECT_TRUE(PMetadataList::ValidateEdit(*editor, row, true));
  CString shortStyle;
  // The expected text comes from the converter and not from a literal, so the test holds whichever
  // short form the converter produces. The inequality below makes sure that it changed the text at
  // all.
  ASSERT_TRUE(KelvraCore::LongDateToShortDate(C("January 5, 2008"), &shortStyle));
  const std::string shown = S(shortStyle);
  EXPECT_NE(shown, "January 5, 2008");
  EXPECT_EQ(S(row->GetValueText()), shown);
  EXPECT_EQ(S(editor->GetString()), shown);
  // The first ten characters are the year, month and day; whatever follows them is not compared.
  EXPECT_EQ(S(row->GetField().rawValue).substr(0, 10), "2008-01-05");
  EXPECT_TRUE(row->GetField().edited);

  const size_t before = AlertCount();
  editor->SetString(C("13/45/2008"), false, false);
  // The text is set without a changed message here, so the row is marked by hand as having an edit
  // to check.
  row->editPending = true;
  // Neither month 13 nor day 45 exists. The edit is refused with one alert, and the editor returns
  // to the last accepted date.
  EXPECT_FALSE(PMetadataList::ValidateEdit(*editor, row, true));
  ASSERT_EQ(AlertCount(), before + 1);
  EXPECT_EQ(Alerts().back(), "Please provide a date in the form of  mm/dd/yyyy.");
  EXPECT_EQ(S(editor->GetString()), shown) << "the old value comes back";

  // The form is right this time but the year lies before 1601, so a different alert is expected
  // than for a malformed date.
  editor->SetString(C("3/4/1599"), false, false);
  row->editPending = true;
  EXPECT_FALSE(PMetadataList::ValidateEdit(*editor, row, true));
  EXPECT_EQ(Alerts().back(), "Dates prior to January 1, 1601 cannot be used.");
  list->ApplyOrCancel(false);
}

TEST_F(MetadataPanel, AReadOnlyFileAloneIsRefusedWithItsAlert) {
  const std::string a = Jpeg("a.jpg", "-XMP-photoshop:Headline=Harbour");
  // The permission is taken away before Show, so the panel meets the file as read-only from its
  // first calculation.
  std::filesystem::permissions(a, std::filesystem::perms::owner_read,
                               std::filesystem::perm_options::replace);
  ASSERT_NE(Show({a}), nullptr);
  const auto [g, f] = Position("iptcCoreRoot", kXMP_NS_Tessaline, "Headline");
  list->BeginEditing(g, f);
  EXPECT_FALSE(list->IsEditMode());
  // This has to stop the test when it fails, since back() on an empty vector is undefined.
  ASSERT_FALSE(Alerts().empty());
  EXPECT_EQ(Alerts().back(),
            "The file \"a.jpg\" cannot be modified. Metadata cannot be saved in a read-only file.");
  std::filesystem::permissions(a, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace);
}

/// Answers the message alerts from a list and records their texts.
struct QuestionAnswers {
  static inline std::vector<MessageAlertAnswer> answers;
  static inline std::vector<std::string> asked;
  static MessageAlertAnswer Run(const MessageAlertSpec& spec) {
    asked.push_back(S(spec.message));
    // A question that no answer was prepared for gets No with its box unticked, so an unexpected
    // one refuses the edit and shows up in the count of asked texts.
    if (answers.empty())
      return {Tarvo::kAlert_No.ID(), false};
    const MessageAlertAnswer answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
};

/// A copy of the JPEG under a name whose file cannot store XMP.
std::string CannotStoreXmp(const std::string& jpeg, const std::string& name) {
  const std::string path = std::filesystem::path(jpeg).parent_path().string() + "/" + name;
  // The bytes stay those of the tagged JPEG and just the name changes, so the refusal follows from
  // the name. It also means that exiftool can still read the copy's tags to show that it was not
  // written.
  std::filesystem::copy_file(jpeg, path);
  return path;
}

TEST_F(MetadataPanel, AFileThatCannotStoreXmpAloneIsToldSoAndTheEditOpensButWritesNothing) {
  const std::string jpeg = Jpeg("a.jpg", "-XMP-photoshop:Headline=Harbour");
  const std::string book = CannotStoreXmp(jpeg, "chapter.fm");
  ASSERT_NE(Show({book}), nullptr);
  const auto [g, f] = Position("iptcCoreRoot", kXMP_NS_Tessaline, "Headline");
  const size_t before = AlertCount();
  list->BeginEditing(g, f);
  // Exactly one more alert: the copy is turned away for its type, and no second alert may follow.
  ASSERT_EQ(AlertCount(), before + 1) << "the read-only alert does not follow the XMP one";
  EXPECT_EQ(Alerts().back(),
            "The file \"chapter.fm\" cannot store XMP metadata.  No changes will occur.");
  ASSERT_TRUE(list->IsEditMode());
  Type("iptcCoreRoot", kXMP_NS_Tessaline, "Headline", "Quay");
  list->ApplyOrCancel(true);
  EXPECT_FALSE(PendingMetadataEdits::GetInstance().HasQueuedEdits()) << "the commit skips that file";
  EXPECT_EQ(RunWrites(), 0);

  // Scripts that turned the dialogs off see no alert, and the edit still opens.
  Recalculate();
  process->SetDisplayDialogs(1);
  list->BeginEditing(g, f);
  // The setting belongs to the process, so it goes back before anything else runs. The unchanged
  // alert count shows that the second BeginEditing was silent.
  process->SetDisplayDialogs(0);
  EXPECT_EQ(AlertCount(), before + 1);
  EXPECT_TRUE(list->IsEditMode());
  list->ApplyOrCancel(false);
}

TEST_F(MetadataPanel, AMixedSelectionAsksBeforeTheEditAndWritesOnlyTheFilesThatCanTakeIt) {
  const std::string a = Jpeg("a.jpg", "-XMP-photoshop:Headline=Harbour");
  const std::string book = CannotStoreXmp(a, "chapter.fm");
  // The alerts are answered by Run for as long as this object lives. Holding it in an optional
  // lets the end of the test drop it explicitly.
  std::optional<AnsweredAlerts> answered(std::in_place, &QuestionAnswers::Run);
  QuestionAnswers::asked.clear();
  // The answers are used up in order, one for each question. The second member of an answer tells
  // whether the box "do not ask again" was ticked.
  QuestionAnswers::answers = {{Tarvo::kAlert_No.ID(), false},
                              {Tarvo::kAlert_Yes.ID(), true}};
  ASSERT_NE(Show({a, book}), nullptr);
  const auto [g, f] = Position("iptcCoreRoot", kXMP_NS_Tessaline, "Headline");
  const std::string question =
      "The metadata of some of the selected items cannot be changed. Do you want to continue and "
      "apply the changes to some of the selected items only?";

  list->BeginEditing(g, f); // No
  EXPECT_FALSE(list->IsEditMode());
  list->BeginEditing(g, f); // Yes, and do not ask again
  EXPECT_TRUE(list->IsEditMode());
  // The count is asserted before indexing, as a missing question would leave the vector too short.
  ASSERT_EQ(QuestionAnswers::asked.size(), 2u);
  EXPECT_EQ(QuestionAnswers::asked[0], question);
  Type("iptcCoreRoot", kXMP_NS_Tessaline, "Headline", "Quay");
  list->ApplyOrCancel(true);
  EXPECT_EQ(RunWrites(), 1);
  EXPECT_EQ(ReadTag(a, "-XMP-photoshop:Headline"), "Quay");
  // The copy was made from a.jpg after that file was tagged, so it started with the same headline
  // and must still have it.
  EXPECT_EQ(ReadTag(book, "-XMP-photoshop:Headline"), "Harbour") << "not written";

  // Once its box was ticked the question is no longer asked.
  Recalculate();
  list->BeginEditing(g, f);
  EXPECT_TRUE(list->IsEditMode());
  // Still 2, because the Yes came with its box ticked and that choice was stored.
  EXPECT_EQ(QuestionAnswers::asked.size(), 2u);
  list->ApplyOrCancel(false);

  // Files that can all take XMP are never asked about.
  GetPreferences()->RemoveValue(CString("DNSAMetadataMultipleFileWriteAbilityMixed"), true);
  // The stored choice was removed just above, so a question would be asked again if this selection
  // called for one. The count staying at 2 therefore says something about the files and not about
  // the preference.
  ASSERT_NE(Show({a, Jpeg("b.jpg", "")}), nullptr);
  list->BeginEditing(g, f);
  EXPECT_TRUE(list->IsEditMode());
  EXPECT_EQ(QuestionAnswers::asked.size(), 2u);
  list->ApplyOrCancel(false);
  answered.reset();
}

TEST_F(MetadataPanel, MetadataNoticesRecalculateAfterAQuarterSecondButNotWhileWritesWait) {
  const std::string a = Jpeg("a.jpg", "-XMP-photoshop:Headline=Harbour");
  // The clock is in place before the window opens, so the panel's timers follow it and time moves
  // by Advance alone.
  Tarvo::CManualClock clock;
  ASSERT_NE(Show({a}), nullptr);
  PMetadataItem* headline = Row("iptcCoreRoot", kXMP_NS_Tessaline, "Headline");
  ASSERT_NE(headline, nullptr);
  ASSERT_EQ(S(headline->GetValueText()), "Harbour");

  // The core reports new metadata for the file, twice in a burst.
  ASSERT_EQ(kelvra_testing::System("exiftool -q -overwrite_original -XMP-photoshop:Headline=Quay '" + a + "'"), 0);
  const auto node = list->Selection().front();
  // Plays the core's part: exiftool changed the file from outside, and this puts the file's
  // present XMP packet into the node's cache. The metadata is set before the status, so a listener
  // woken by the status finds the new packet in place.
  auto announce = [&] {
    const std::string packet = RunShell("exiftool -b -xmp '" + a + "'");
    node->GetCacheElement()->SetMetadata(
        boost::make_shared<KelvraCore::Metadata>(packet.data(), packet.size()));
    node->GetCacheElement()->SetMetadataStatus(
        KelvraCore::InfosetStatus(CString("again"), KelvraCore::kStatusGood, 2));
    Deliver();
  };
  announce();
  // The delay is 0.25 s. The second notice comes at 0.2 s, before the timer ran out, and starts it
  // again, so at 0.4 s just 0.2 s have passed and the old headline must still show.
  clock.Advance(Tarvo::CSystemTime(0.2));
  announce(); // restarts the timer
  clock.Advance(Tarvo::CSystemTime(0.2));
  Deliver();
  EXPECT_EQ(S(Row("iptcCoreRoot", kXMP_NS_Tessaline, "Headline")->GetValueText()), "Harbour")
      << "0.4 s after the first notice, 0.2 s after the second";

  // While edits wait to be written the timer only waits.
  PendingMetadataEdits::GetInstance().SetProperty(node, CString(kXMP_NS_Tessaline), CString("City"),
                                                  CString("X"));
  // One second is far beyond the quarter second but short of the 2 s after which queued edits
  // commit, so the queued City is still what holds the recalculation back.
  clock.Advance(Tarvo::CSystemTime(1.0));
  Deliver();
  EXPECT_EQ(S(Row("iptcCoreRoot", kXMP_NS_Tessaline, "Headline")->GetValueText()), "Harbour");
  PendingMetadataEdits::GetInstance().Clear();
  // With the queue empty, 0.3 s is enough for the waiting timer to come round once more and
  // recalculate.
  clock.Advance(Tarvo::CSystemTime(0.3));
  Deliver();
  EXPECT_EQ(S(Row("iptcCoreRoot", kXMP_NS_Tessaline, "Headline")->GetValueText()), "Quay");
}

TEST_F(MetadataPanel, AppendingATemplateQueuesItForTheWritableFileOnlyAndReplacingPutsItsValues) {
  const std::string a = Jpeg("a.jpg", "-XMP-photoshop:Headline=Harbour -XMP-photoshop:City=Hull");
  const std::string b = Jpeg("b.jpg", "-XMP-photoshop:Headline=Harbour");
  std::filesystem::permissions(b, std::filesystem::perms::owner_read,
                               std::filesystem::perm_options::replace);
  // The template holds a City that a.jpg already has and a Credit that it lacks, so appending and
  // replacing give different results. It holds no headline, which must survive both.
  KelvraCore::MutableMetadata studio;
  studio.SetProperty(kXMP_NS_Tessaline, "City", C("Leeds"), false);
  studio.SetProperty(kXMP_NS_Tessaline, "Credit", C("Agency"), false);
  // The space, ampersand and question mark in the name check that a name with special characters
  // can be carried in a command ID and found again. Zero means success.
  ASSERT_EQ(FileInfoAddPreset(C("Studio & Co?"), studio.SerializeToString()), 0);
  ASSERT_NE(Show({a, b}), nullptr);

  const Tarvo::CObjID append(TemplateCommandID("AppendMetadata", C("Studio & Co?")).Value());
  EXPECT_TRUE(pane->HandleCommand(Tarvo::CCommandMessage(append)));
  // One job for two selected files, because b.jpg is read-only and drops out.
  EXPECT_EQ(RunWrites(), 1);
  EXPECT_EQ(ReadTag(a, "-XMP-photoshop:Credit"), "Agency");
  EXPECT_EQ(ReadTag(a, "-XMP-photoshop:City"), "Hull") << "appending keeps what is there";
  // A tag that is absent reads as an empty string.
  EXPECT_EQ(ReadTag(b, "-XMP-photoshop:Credit"), "") << "the read-only file is left alone";

  const Tarvo::CObjID replace(TemplateCommandID("ReplaceMetadata", C("Studio & Co?")).Value());
  // Replacing overwrites the fields that the template has: City goes from Hull to Leeds. Headline
  // is not among them and stays.
  EXPECT_TRUE(pane->HandleCommand(Tarvo::CCommandMessage(replace)));
  EXPECT_EQ(RunWrites(), 1);
  EXPECT_EQ(ReadTag(a, "-XMP-photoshop:City"), "Leeds");
  EXPECT_EQ(ReadTag(a, "-XMP-photoshop:Headline"), "Harbour");

  // An unknown template queues nothing.
  EXPECT_TRUE(pane->HandleCommand(
      Tarvo::CCommandMessage(Tarvo::CObjID(TemplateCommandID("AppendMetadata", C("None")).Value()))));
  EXPECT_EQ(RunWrites(), 0);
  // The fixture does not clear the preset library, so the template is removed here.
  FileInfoDeletePreset(C("Studio & Co?"));
  std::filesystem::permissions(b, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace);
}

TEST_F(MetadataPanel, TheLabelColumnFollowsTheDragButStaysAtLeast37AndEnds44BeforeTheRightEdge) {
  ASSERT_NE(Show({Jpeg("a.jpg", "")}), nullptr);
  // The panel is as wide as its column: the column is widened to room for
  // the drags below.
  Tarvo::CVerticalSizeBar* sizer = window->GetRightSizer();
  ASSERT_NE(sizer, nullptr);
  // Moving the bar 100 pixels to the left makes the column to its right 100 pixels wider.
  sizer->SetLocation(sizer->GetLocation() - 100);
  Tarvo::CRectL bounds;
  list->GetBounds(bounds);
  ASSERT_GT(bounds.Width(), 140);
  PMetaColumnTracker tracker(*list);
  ASSERT_TRUE(tracker.TrackBegin());
  // Each distance counts from where the drag began, at 130, not from the last position: 130 - 50 =
  // 80, and then 130 - 93 = 37.
  tracker.DragBy(-50);
  EXPECT_EQ(list->GetLabelWidth(), 80);
  tracker.DragBy(-93);
  EXPECT_EQ(list->GetLabelWidth(), 37);
  // 130 - 94 = 36 is below the minimum of 37, and such a width is ignored.
  tracker.DragBy(-94);
  EXPECT_EQ(list->GetLabelWidth(), 37) << "36 leaves it as it was";
  tracker.DragBy(5000);
  // A drag too far to the right is cut back to the limit instead of being ignored, so 44 pixels
  // remain for the values.
  EXPECT_EQ(list->GetLabelWidth(), bounds.Width() - 44);
  int32_t stored = 0;
  ASSERT_TRUE(GetPreferences()->GetLong(CString("MetadataPaneLabelWidth"), stored));
  EXPECT_EQ(stored, bounds.Width() - 44);
  // The area for grabbing the divider reaches 10 pixels past the label width; at 11 it has ended.
  EXPECT_TRUE(list->IsOnLabelColumn(Tarvo::CPointL(list->GetLabelWidth() + 10, bounds.top)));
  EXPECT_FALSE(list->IsOnLabelColumn(Tarvo::CPointL(list->GetLabelWidth() + 11, bounds.top)));
}

// The window's first layout gives the right column less than the label
// column and its values need: the labels yield so that values still show.
TEST_F(MetadataPanel, TheLabelColumnYieldsInANarrowListSoThatValuesKeep44Pixels) {
  ASSERT_NE(Show({Jpeg("a.jpg", "")}), nullptr);
  Tarvo::CVerticalSizeBar* sizer = window->GetRightSizer();
  ASSERT_NE(sizer, nullptr);
  sizer->SetLocation(sizer->GetLocation() - 200);
  long shown = list->View().Width();
  // 130 is the default label width and 60 the gap of 16 plus 44 pixels of values. The other 60
  // leave room for the label of 150 tried below, which needs 150 + 60 = 210.
  ASSERT_GT(shown, 130 + 60 + 60);
  // A wide list: labelWidth, or a wider label's own width.
  EXPECT_EQ(list->LabelColumnFor(20), 130);
  EXPECT_EQ(list->LabelColumnFor(150), 150);
  // A label as wide as the list itself is cut so that the 60 pixels beside it remain.
  EXPECT_EQ(list->LabelColumnFor(shown), shown - 60);
  // A list narrower than the column, its 16-pixel gap and 44 pixels of values.
  sizer->SetLocation(sizer->GetLocation() + (shown - 150));
  // Moves the bar right until the list is about 150 pixels wide. The default column would need 130
  // + 60 = 190.
  shown = list->View().Width();
  ASSERT_LT(shown, 130 + 60);
  // Keeps the expected result above the minimum of 37, so that limit plays no part: a width of 150
  // gives 150 - 60 = 90.
  ASSERT_GT(shown, 60 + 37);
  // A short label and a long one get the same width here, since the list's width decides and not
  // the label.
  EXPECT_EQ(list->LabelColumnFor(20), shown - 60);
  EXPECT_EQ(list->LabelColumnFor(150), shown - 60);
}

TEST_F(MetadataPanel, TheFlyoutMenuIsSharedAndItsFontStepsStopAtTheirLimits) {
  ASSERT_NE(Show({Jpeg("a.jpg", "")}), nullptr);
  PBrowserTabPanel* panel = GetOrCreateTabHub(window->GetDocument())->GetMetadataPanel();
  Tarvo::CMenu* menu = panel->GetFlyoutMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu, GetMetadataMenu());
  // Lets the pane update the item through HandleMenu before its state is read; without that call
  // the item would show the state from the last update.
  auto enabled = [&](PMetadataMenu::Command command) {
    Tarvo::CMenuItem* item = menu->LocateItem(PMetadataMenu::CommandID(command));
    EXPECT_NE(item, nullptr);
    pane->HandleMenu(Tarvo::CMenuMessage(PMetadataMenu::CommandID(command), item, false));
    return item != nullptr && item->IsEnabled();
  };
  EXPECT_TRUE(enabled(PMetadataMenu::kIncreaseFont));
  EXPECT_FALSE(enabled(PMetadataMenu::kDecreaseFont)) << "at 0";
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(pane->HandleCommand(
        Tarvo::CCommandMessage(Tarvo::CObjID(PMetadataMenu::CommandID(PMetadataMenu::kIncreaseFont).Value()))));
  // Three steps of 3 each, starting from 0.
  EXPECT_EQ(list->GetFontInflation(), 9);
  EXPECT_FALSE(enabled(PMetadataMenu::kIncreaseFont)) << "at 9";
  EXPECT_TRUE(enabled(PMetadataMenu::kDecreaseFont));
  EXPECT_TRUE(enabled(PMetadataMenu::kCreateTemplate));
}

// These are static functions that turn codes and names into icons and texts, so no window or
// fixture is needed.
TEST(CameraPlacard, MeteringIconsFollowTheModeAndTheMakeAndProfilesShortenTheirNames) {
  // The same mode can give different icons by make: 5 is ESP for Olympus, Evaluate for Canon and
  // MultiSegment for Nikon. The make is matched without regard to case and may be followed by
  // other words, as in "cAnOn eos". A null icon means that none is drawn.
  struct Case {
    const char* mode;
    const char* make;
    const char* icon;
  } cases[] = {
      {"5", "OLYMPUS IMAGING CORP.", "PMetaPlacardESP"},
      {"5", "Canon", "PMetaPlacardEvaluate"},
      {"5", "cAnOn eos", "PMetaPlacardEvaluate"},
      {"5", "NIKON", "PMetaPlacardMultiSegment"},
      {"1", "NIKON CORPORATION", nullptr},
      {"1", "Pentax", "PMetaPlacardAverage"},
      {"2", "Canon", "PMetaPlacardAverage"},
      {"2", "Sony", "PMetaPlacardCenterWeighted"},
      {"3", "Nikon", "PMetaPlacardSpot"},
      {"4", "Olympus", nullptr},
      {"4", "Canon", "PMetaPlacardMultiSpot"},
      {"6", "nikon", nullptr},
      {"6", "Canon", "PMetaPlacardPartial"},
      {"0", "", "PMetaPlacardUnknown"},
      {"255", "", "PMetaPlacardUnknown"},
      {"7", "Canon", nullptr},
  };
  for (const Case& c : cases) {
    const char* icon = PPlacardFramePane::MeteringIconName(C(c.mode), C(c.make));
    // This comparison accepts null on either side, which the rows without an icon need.
    EXPECT_STREQ(icon, c.icon) << c.mode << " " << c.make;
  }
  // With false as the first argument there is no icon, whatever the code.
  EXPECT_EQ(PPlacardFramePane::WhiteBalanceIconName(false, 0), nullptr);
  const std::pair<int32_t, const char*> balances[] = {
      {-1, "PMetaPlacardAsShot"}, {-2, "PMetaPlacardAWB"},  {9, "PMetaPlacardSun"},
      {10, "PMetaPlacardCloud"},  {-5, "PMetaPlacardShade"}, {3, "PMetaPlacardTung"},
      {2, "PMetaPlacardFlor"},    {-8, "PMetaPlacardFlash"}, {17, "PMetaPlacardUser"}};
  for (const auto& [code, icon] : balances)
    EXPECT_STREQ(PPlacardFramePane::WhiteBalanceIconName(true, code), icon) << code;
  // A known profile loses what follows its short name, a known name in capitals gets normal case,
  // and a name that is not known stays whole.
  EXPECT_EQ(S(PPlacardFramePane::ProfileText(C("sRGB IEC61966-2.1"))), "sRGB");
  EXPECT_EQ(S(PPlacardFramePane::ProfileText(C("TOVIK RGB (1998)"))), "Tovik RGB");
  EXPECT_EQ(S(PPlacardFramePane::ProfileText(C("Display P3"))), "Display P3");
}

TEST_F(MetadataPanel, ThePlacardFollowsTheSelectionAndStacksInANarrowPanel) {
  // SetUp turned the placard off, so it has to be on again before the panel is built.
  GetPreferences()->SetShowPlacard(true, false);
  // The # after MeteringMode makes exiftool take 5 as the stored number and not as a printed name.
  // Together with the make OLYMPUS it leads to the ESP icon checked below.
  const std::string a =
      Jpeg("a.jpg", "-XMP-tiff:Make=OLYMPUS -XMP-exif:MeteringMode#=5 -XMP-exif:FNumber=2.8 "
                    "-XMP-exif:ISO=200");
  ASSERT_NE(Show({a}), nullptr);
  ASSERT_TRUE(pane->IsPlacardShown());
  PPlacardFramePane* settings = pane->GetSettingsPlacard();
  ASSERT_NE(settings, nullptr);
  EXPECT_STREQ(settings->MeteringIcon(), "PMetaPlacardESP");
  EXPECT_FALSE(settings->Texts()[0].IsEmpty()) << "the aperture";
  Tarvo::CRectL frame, placard;
  pane->GetListFrame()->GetEnclosureView(frame);
  settings->GetEnclosureView(placard);
  EXPECT_EQ(placard.Width(), 120);
  EXPECT_EQ(placard.Height(), 66);
  EXPECT_TRUE(pane->IsPlacardStacked()) << "the panel starts 206 pixels wide";
  // Stacked, the list starts below two cards of 66 pixels, the 2 between them and 4 more: 66 + 2 +
  // 66 + 4 = 138. Side by side it is one card and the 4, which gives 70.
  EXPECT_EQ(frame.top, 138);

  // The layout is called with a width directly, so the turning point can be tested to the pixel:
  // 229 puts the cards side by side and 228 stacks them.
  pane->LayoutPlacard(229);
  EXPECT_FALSE(pane->IsPlacardStacked());
  pane->GetListFrame()->GetEnclosureView(frame);
  EXPECT_EQ(frame.top, 70);
  Tarvo::CRectL file;
  pane->GetFilePlacard()->GetEnclosureView(file);
  EXPECT_EQ(file.top, placard.top);
  EXPECT_EQ(file.left, placard.right + 3);
  pane->LayoutPlacard(228);
  EXPECT_TRUE(pane->IsPlacardStacked());
  pane->GetListFrame()->GetEnclosureView(frame);
  EXPECT_EQ(frame.top, 138) << "the list moves down 68 more";
  pane->GetFilePlacard()->GetEnclosureView(file);
  EXPECT_EQ(file.top, placard.bottom + 2);
  EXPECT_EQ(file.left, placard.left);

  // Several files: "--" everywhere and no icons; none: hidden.
  AdapterOf(window->GetDocument()).selection.push_back(LoadedNode(Jpeg("b.jpg", "")));
  Recalculate();
  ASSERT_TRUE(pane->IsPlacardShown());
  // Two files have no single set of camera values, so the card stays in view but gives up its
  // texts and its icon.
  EXPECT_TRUE(settings->IsNotSingle());
  for (const CString& text : settings->Texts())
    EXPECT_TRUE(text.IsEmpty());
  EXPECT_EQ(settings->MeteringIcon(), nullptr);
  AdapterOf(window->GetDocument()).selection.clear();
  Recalculate();
  EXPECT_FALSE(pane->IsPlacardShown());
  pane->GetListFrame()->GetEnclosureView(frame);
  // With the placard hidden the list takes back all of its space, up to the top of the pane.
  EXPECT_EQ(frame.top, 0);

  // The preference hides it.
  AdapterOf(window->GetDocument()).selection = {LoadedNode(a)};
  Recalculate();
  ASSERT_TRUE(pane->IsPlacardShown());
  // The command turns the preference over; it was on, so the card disappears and the stored
  // setting is off as well.
  pane->HandleCommand(Tarvo::CCommandMessage(
      Tarvo::CObjID(PMetadataMenu::CommandID(PMetadataMenu::kShowPlacard).Value())));
  EXPECT_FALSE(pane->IsPlacardShown());
  EXPECT_FALSE(GetPreferences()->GetShowPlacard());
}

TEST_F(MetadataPanel, TheBusyImageShowsOnlyForSlowCalculationsAndLingersForEightTicks) {
  const std::string a = Jpeg("a.jpg", "-XMP-photoshop:Headline=Harbour");
  Tarvo::CManualClock clock;
  const Tarvo::CSystemTime tick(0.1);
  ASSERT_NE(Show({a}), nullptr);

  // The first calculation finished before the first tick: never shown.
  for (int i = 0; i < 12; ++i) {
    clock.Advance(tick);
    EXPECT_FALSE(pane->IsBusyImageShown()) << i;
  }
  ASSERT_EQ(pane->GetBusyState(), PMetadataPane::kIdle);
  // Started and stopped with no time between, so the state has to return to idle without the image
  // being seen.
  pane->StartBusy();
  pane->StopBusy();
  for (int i = 0; i < 12; ++i) {
    clock.Advance(tick);
    EXPECT_FALSE(pane->IsBusyImageShown()) << i;
  }

  // A long calculation: shown from the second tick until 0.8 s after it ended.
  clock.Advance(Tarvo::CSystemTime(1.0));
  // Each Advance below is one tick of 0.1 s. Nothing shows at tick one; the image appears at tick
  // two and is still up when the work ends after tick three.
  pane->StartBusy();
  clock.Advance(tick);
  EXPECT_FALSE(pane->IsBusyImageShown()) << "the first tick shows nothing";
  clock.Advance(tick);
  EXPECT_TRUE(pane->IsBusyImageShown());
  clock.Advance(tick);
  pane->StopBusy();
  // The image stays for eight ticks after StopBusy, which is 0.8 s, and the ninth one removes it.
  for (int i = 0; i < 8; ++i) {
    clock.Advance(tick);
    EXPECT_TRUE(pane->IsBusyImageShown()) << i;
  }
  clock.Advance(tick);
  EXPECT_FALSE(pane->IsBusyImageShown());
  EXPECT_EQ(pane->GetBusyState(), PMetadataPane::kIdle);
}

TEST_F(MetadataPanel, ASelectionChangeDuringACalculationShowsOnlyTheNewResult) {
  const std::string a = Jpeg("a.jpg", "-XMP-photoshop:Headline=First");
  const std::string b = Jpeg("b.jpg", "-XMP-photoshop:Headline=Second");
  ASSERT_NE(Show({a}), nullptr);
  FakeAdapter& adapter = AdapterOf(window->GetDocument());
  // Holding the list's mutex makes sure that the first calculation is still under way when the
  // selection changes. Without it the run could finish early and the test would not meet the case
  // it is for.
  list->Mutex().Enter(); // the first run waits at its first file
  list->ResetSelection();
  adapter.selection = {LoadedNode(b)};
  list->Mutex().Leave();
  // The second reset replaces the run that was held up, whose result for a.jpg must not end up in
  // the rows.
  list->ResetSelection();
  Deliver();
  EXPECT_EQ(S(Row("iptcCoreRoot", kXMP_NS_Tessaline, "Headline")->GetValueText()), "Second");
}

// The window hands its selection changes to the panel after its timer.
TEST_F(MetadataPanel, TheWindowsSelectionChangeReachesThePanelInFront) {
  const std::string a = Jpeg("a.jpg", "-XMP-photoshop:Headline=First");
  const std::string b = Jpeg("b.jpg", "-XMP-photoshop:Headline=Second");
  ASSERT_NE(Show({a}), nullptr);
  // The clock comes after Show, which has already run the window's opening timer, so this clock
  // drives just the timer started by the notice below.
  Tarvo::CManualClock clock;
  AdapterOf(window->GetDocument()).selection = {LoadedNode(b)};
  window->SelectionRelay().NotifySelectionChanged(true, false);
  // The relay does not pass the change on at once; its timer has to fire first, and 0.01 s is
  // enough for that.
  clock.Advance(Tarvo::CSystemTime(0.01));
  Deliver();
  EXPECT_EQ(S(Row("iptcCoreRoot", kXMP_NS_Tessaline, "Headline")->GetValueText()), "Second");
}

TEST_F(MetadataPanel, FontStepsAndTheLabelColumnKeepTheirLimits) {
  ASSERT_NE(Show({Jpeg("a.jpg", "")}), nullptr);
  EXPECT_EQ(list->GetFontInflation(), 0);
  for (int expected : {3, 6, 9}) {
    EXPECT_TRUE(list->IncreaseFontSize());
    EXPECT_EQ(list->GetFontInflation(), expected);
  }
  // At the limit the call returns false and leaves the size alone.
  EXPECT_FALSE(list->IncreaseFontSize());
  EXPECT_EQ(list->GetFontInflation(), 9);
  int32_t stored = 0;
  ASSERT_TRUE(GetPreferences()->GetLong(CString("FontInflationRate"), stored));
  EXPECT_EQ(stored, 9);
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(list->DecreaseFontSize());
  EXPECT_FALSE(list->DecreaseFontSize());

  GetPreferences()->SetLong(CString("FontInflationRate"), 10);
  // Reads the preferences again. A stored value out of range falls back to 0 and is not cut to the
  // highest step of 9.
  list->InitializeView();
  EXPECT_EQ(list->GetFontInflation(), 0) << "10 is out of range";

  EXPECT_EQ(list->GetLabelWidth(), 130);
  // One pixel below the minimum is refused and the width stays at 130; it is not raised to 37.
  list->SetLabelWidth(36);
  EXPECT_EQ(list->GetLabelWidth(), 130);
  list->SetLabelWidth(37);
  EXPECT_EQ(list->GetLabelWidth(), 37);
  ASSERT_TRUE(GetPreferences()->GetLong(CString("MetadataPaneLabelWidth"), stored));
  EXPECT_EQ(stored, 37);
}

TEST_F(MetadataPanel, PickListsOfferTheirVocabulariesAndStoreTheChosenCode) {
  const std::string a = Jpeg("a.jpg", "-XMP-photoshop:Headline=Harbour");
  ASSERT_NE(Show({a}), nullptr);
  const CString marked = C(kXMP_NS_XMP_Rights), plus = C(kXMP_NS_PLUS);

  // The empty string stands for a file without this property.
  Tarvo::CMenu* menu = GetChoicePopupMenu(marked, C("Marked"), CString());
  ASSERT_EQ(menu->ItemCount(), 3u);
  const char* labels[] = {"Copyrighted", "Public Domain", "Unknown"};
  for (unsigned long i = 0; i < 3; ++i) {
    auto* item = dynamic_cast<Tarvo::CTextItem*>(menu->GetItem(i));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(S(item->GetText()), labels[i]);
    EXPECT_EQ(item->IsChecked(), i == 2) << "an absent value checks Unknown";
  }
  menu = GetChoicePopupMenu(plus, C("MinorModelAgeDisclosure"),
                            C("http://ns.useplus.org/ldf/vocab/AG-A18"));
  bool found = false;
  for (unsigned long i = 0; i < menu->ItemCount(); ++i) {
    auto* item = dynamic_cast<Tarvo::CTextItem*>(menu->GetItem(i));
    // An entry that is not a text item gives null from the cast and is passed over.
    if (item != nullptr && item->IsChecked()) {
      EXPECT_EQ(S(item->GetText()), "Age 18");
      found = true;
    }
  }
  EXPECT_TRUE(found);
  // The addresses are compared: both telephone types use one and the same list, not two equal
  // copies.
  EXPECT_EQ(&GetChoiceList(plus, C("LicensorTelephoneType2")),
            &GetChoiceList(plus, C("LicensorTelephoneType1")));
  EXPECT_EQ(GetChoiceList(plus, C("LicensorTelephoneType1")).size(), 6u);
  // A property without a vocabulary gets an empty list and no error.
  EXPECT_TRUE(GetChoiceList(plus, C("Licensor")).empty());

  // Choosing Public Domain in the copyright status row stores "False".
  const auto [g, f] = Position("iptcCoreRoot", kXMP_NS_XMP_Rights, "Marked");
  // The choice must be set before BeginEditing, which opens the menu for this row. Items count
  // from 1, so 2 is Public Domain, the second label above.
  plat::ChooseInNextMenuForTesting(2);
  list->BeginEditing(g, f);
  EXPECT_TRUE(list->IsEditMode());
  const MetadataField& field = list->FindItem(g, f)->GetField();
  // The field keeps two forms: the raw value is the code that goes into the file, and the value is
  // the label shown in the row.
  EXPECT_EQ(S(field.rawValue), "False");
  EXPECT_EQ(S(field.value), "Public Domain");
  list->ApplyOrCancel(true);
  EXPECT_EQ(RunWrites(), 1);
  EXPECT_EQ(ReadTag(a, "-XMP-xmpRights:Marked"), "False");
}

TEST_F(MetadataPanel, SpecialRowsDrawTheirLinesAndLinkedFilesCopyTheSelectedOne) {
  std::vector<KelvraCore::SwatchEntry> swatches(5);
  const char* groups[] = {"Brand", "Brand", "Web", "", ""};
  for (int i = 0; i < 5; ++i)
    swatches[i].groupName = C(groups[i]);
  // Brand counts once although two swatches have it, Web is the second group, and swatches with an
  // empty group name make none.
  EXPECT_EQ(CountSwatchGroups(swatches), 2u);
  MetadataSwatchesItem swatchRow(nullptr, swatches, 0, 0);
  // Each line is 17 pixels high: five swatches and two group headings make 7 lines, which is 119
  // pixels.
  EXPECT_EQ(swatchRow.CalculateSlotSize(), Tarvo::CPointL(256, 17 * 7));
  EXPECT_STREQ(ColorModeIconName(C("gray"), false), "");
  EXPECT_STREQ(ColorModeIconName(C("gray"), true), "ColorGray");
  EXPECT_STREQ(SwatchTypeIconName(C("spot")), "SwatchTypeSpot");

  MetadataLinkedFileItem files(nullptr, {C("/a/one.tif"), C("/a/two.tif"), C("/a/three.tif")}, 0, 0);
  // Three files at 17 pixels a line make 51.
  EXPECT_EQ(files.CalculateSlotSize(), Tarvo::CPointL(256, 51));
  EXPECT_TRUE(S(files.GetSelectedText()).empty());
  // 2 * 17 + 5 = 39 lies in the third line, which covers 34 to 50, so the third path is the one to
  // copy.
  files.SelectLineAt(2 * 17 + 5);
  EXPECT_EQ(S(files.GetSelectedText()), "/a/three.tif");
  MetadataFontsItem fonts(nullptr, {}, 0, 0);
  // With no fonts the row takes no height at all.
  EXPECT_EQ(fonts.CalculateSlotSize().y, 0);
}

TEST(MetadataCopyMenuTest, OneCopyItemUnlessScriptsAddElements) {
  {
    // The menu reads the registered elements when it is built, so a new one is made below after
    // the script element has been added.
    MetadataCopyMenu menu;
    EXPECT_EQ(menu.MenuID(), Tarvo::CMenuID("Kelvra/Menu/MetadataCopy"));
    ASSERT_EQ(menu.ItemCount(), 1u);
    EXPECT_EQ(S(menu.GetItem(0)->GetText()), "Copy");
    EXPECT_EQ(menu.GetItem(0)->ID(), Tarvo::CItemID("Copy"));
  }
  // The element lives on this function's stack and is registered by address, so it has to be
  // unregistered before the function ends.
  ScriptMenuElement element(C("command"), C("Copy As Text"), C(""), C("test/copyAsText"));
  ASSERT_TRUE(RegisterMenuElement(kElementAtEnd, C("Kelvra/Menu/MetadataCopy"), &element));
  {
    MetadataCopyMenu menu;
    std::vector<std::string> texts;
    for (unsigned long i = 0; i < menu.ItemCount(); ++i)
      texts.push_back(S(menu.GetItem(i)->GetText()));
    // The separator shows up as an item with an empty text.
    EXPECT_EQ(texts, (std::vector<std::string>{"Copy", "", "Copy As Text"})) << "after a separator";
  }
  UnregisterMenuElement(&element);
}

} // namespace
} // namespace KelvraUI::testing

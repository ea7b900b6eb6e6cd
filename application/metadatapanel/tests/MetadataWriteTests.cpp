//===- application/dialogs/tests/MetadataWriteTests.cpp -------------------===//
//
// The pending metadata edits over real JPEGs (cjpeg, read back with
// exiftool): the commit's timing, the keyword merge, templates, one write
// and one undo step per commit, files whose metadata cannot be had; and
// the metadata write dialog over scripted operators: when it opens, its
// conflict alerts and the display modes.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "application/content/FileTasks.h"
#include "application/content/KelvraTaskStack.h"
#include "application/dialogs/PendingMetadataEdits.h"
#include "application/dialogs/SetXMPTask.h"
#include "application/dialogs/tests/DialogTestSupport.h"
#include "application/metadatapanel/tests/MetadataTestSupport.h"
#include "application/shell/BrowserServices.h"
#include "application/shell/ShellHooks.h"
#include "application/shell/SystemServices.h"
#include "application/shell/tests/BrowserServicesFake.h"
#include "core/fs/FileSystemExtension.h"
#include "core/metadata/MetadataNamespaces.h"
#include "core/services/JobManagers.h"
#include "framework/runtime/CManualClock.h"
#include "framework/runtime/FrameworkIDs.h"
#include "platform/xmp/XMPTypes.h"

namespace KelvraUI {
namespace {

using namespace testing;
using Tarvo::CString;

// Follows metadata edits from the queue into real files, then checks the dialog that accompanies a
// write. In the first half, edits are queued per node, a commit that changes something puts one
// task on the undo stack and one job in the write queue, and the files change only when the test
// runs that job; exiftool then reads them back. The queue of edits and the job manager are
// singletons, so the fixture clears both around each test. The second half puts a scripted
// operator in place of real writing and reports progress, conflicts and completion to it by hand.
const CString kKeywordsNS(kXMP_NS_Tessaline);
const CString kKeywords("Keywords");

class PendingEdits : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    // A skip raised in the base SetUp returns only from that function, so it has to be asked for
    // here before going on.
    if (IsSkipped())
      return;
    if (!HaveJPEGTools())
      GTEST_SKIP() << "cjpeg and exiftool are needed";
    edits().Clear();
    KelvraCore::MetadataWriteJobManager::GetInstance()->RemoveAllJobs();
    document = Open(Folder("photos"));
  }
  void TearDown() override {
    if (!IsSkipped()) {
      edits().Clear();
      KelvraCore::MetadataWriteJobManager::GetInstance()->RemoveAllJobs();
    }
    DialogTest::TearDown();
  }
  static PendingMetadataEdits& edits() { return PendingMetadataEdits::GetInstance(); }
  // With empty tags the exiftool step is left out, and the file is just what cjpeg wrote.
  std::string Jpeg(const std::string& name, const std::string& tags) {
    const std::string path = Folder("photos") + "/" + name;
    MakeTaggedJPEG(path, tags);
    return path;
  }
  /// Runs the queued writes as the controller thread would, then the
  /// dialogs' deletions.
  int RunWrites() {
    // Takes jobs until the manager hands out an empty reference. The count is what lets a test
    // state that a commit made one write, however many files it covered.
    int runs = 0;
    while (KelvraCore::ManagedJobRef job = KelvraCore::MetadataWriteJobManager::GetInstance()->GetNextJob()) {
      job->Run();
      ++runs;
    }
    Pump();
    return runs;
  }
  // The result is empty when the queued edits change nothing, which the tests use to tell a real
  // commit from an idle one.
  KelvraCore::OperatorRef Commit() { return edits().CommitNow(document->GetWindow()); }
  /// The file's keywords as exiftool lists them.
  static std::string Keywords(const std::string& path) { return ReadTag(path, "-XMP-dc:Subject"); }
  BrowserDocument* document = nullptr;
};

// The first schedule carries no window, and a schedule made while a countdown runs keeps the
// window of the earlier call. If CommitNow left that countdown running with nothing queued, the
// task below would end up without the document's window.
TEST_F(PendingEdits, ACommitNowEndsTheCountdownSoTheNextScheduleTakesItsWindow) {
  const std::string a = Jpeg("a.jpg", "");
  Tarvo::CManualClock clock;
  edits().ScheduleCommit(nullptr);
  edits().CommitNow(nullptr);
  EXPECT_FALSE(edits().IsCommitPending());
  const unsigned long undos = UndoCount();
  edits().AddKeyword(LoadedNode(a), C("Boat"), C("Boat"), false, CString(), false);
  edits().ScheduleCommit(document->GetWindow());
  // Two seconds is the whole countdown, so the commit falls due exactly here.
  clock.Advance(Tarvo::CSystemTime(2.0));
  EXPECT_FALSE(edits().HasQueuedEdits());
  ASSERT_EQ(UndoCount(), undos + 1);
  auto* task = dynamic_cast<SetXMPTask*>(process->GetTaskStack()->LastUndo());
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->GetWindow(), document->GetWindow());
  EXPECT_EQ(RunWrites(), 1);
}

TEST_F(PendingEdits, TwoSchedulesOneAndAHalfSecondsApartCommitOnceTwoSecondsAfterTheSecond) {
  const std::string a = Jpeg("a.jpg", "");
  Tarvo::CManualClock clock;
  const unsigned long undos = UndoCount();
  edits().AddKeyword(LoadedNode(a), C("Boat"), C("Boat"), false, CString(), false);
  edits().ScheduleCommit(document->GetWindow());
  clock.Advance(Tarvo::CSystemTime(1.5));
  edits().AddKeyword(LoadedNode(a), C("Quay"), C("Quay"), false, CString(), false);
  edits().ScheduleCommit(nullptr);
  EXPECT_TRUE(edits().IsCommitPending());
  clock.Advance(Tarvo::CSystemTime(1.9));
  EXPECT_TRUE(edits().HasQueuedEdits()) << "3.4 s after the first, 1.9 s after the second";
  // Reaches 1.5 + 1.9 + 0.1 = 3.5 s, the moment the restarted countdown ends.
  clock.Advance(Tarvo::CSystemTime(0.1));
  EXPECT_FALSE(edits().HasQueuedEdits());
  EXPECT_FALSE(edits().IsCommitPending());
  ASSERT_EQ(UndoCount(), undos + 1);
  auto* task = dynamic_cast<SetXMPTask*>(process->GetTaskStack()->LastUndo());
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->GetWindow(), document->GetWindow()) << "the window of the first call";
  // Both keywords were queued by separate calls for the same file, yet they go out in a single
  // job.
  EXPECT_EQ(RunWrites(), 1);
  EXPECT_EQ(Keywords(a), "Boat, Quay");
}

// Every case starts from a file whose only keyword is Boat. Adding boat or removing the absent
// Gull changes nothing, so no operator is made. Adding Quay and then removing it does produce a
// write, although the list ends as it began. In the comma case the new keyword is listed before
// Boat, so the merged list does not follow the order of adding.
TEST_F(PendingEdits, KeywordsMergeWithLettersFoldedAndOldestEditFirst) {
  const struct {
    const char* name;
    std::vector<std::pair<bool, std::string>> edits; // true: add
    const char* after;                                // "-": nothing written
  } cases[] = {
      {"twice", {{true, "Harbour"}, {true, "Harbour"}}, "Boat, Harbour"},
      {"other case", {{true, "boat"}}, "-"},
      {"add then remove", {{true, "Quay"}, {false, "Quay"}}, "Boat"},
      {"remove in other case", {{false, "BOAT"}}, ""},
      {"remove absent", {{false, "Gull"}}, "-"},
      {"comma", {{true, "a,b"}}, "a,b, Boat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A file of its own for each case, so that no case starts with keywords another one wrote.
    const std::string a = Jpeg(std::string(c.name) + ".jpg", "-XMP-dc:Subject=Boat");
    ASSERT_EQ(Keywords(a), "Boat");
    const KelvraCore::KelvraNodeRef node = LoadedNode(a);
    for (const auto& [add, keyword] : c.edits) {
      if (add)
        edits().AddKeyword(node, C(keyword), C(keyword), false, CString(), false);
      else
        edits().RemoveKeyword(node, C(keyword), C(keyword), false, {}, false);
    }
    // Counted after the edits are queued, so that only the commit can account for a difference.
    const unsigned long undos = UndoCount();
    const KelvraCore::OperatorRef op = Commit();
    EXPECT_FALSE(edits().HasQueuedEdits());
    // Compared as a std::string, since comparing the two character pointers would compare
    // addresses and not text.
    if (std::string(c.after) == "-") {
      EXPECT_FALSE(op) << "nothing changed: no operator";
      EXPECT_EQ(UndoCount(), undos) << "and no undo step";
      continue;
    }
    ASSERT_TRUE(op);
    EXPECT_EQ(RunWrites(), 1);
    EXPECT_EQ(Keywords(a), c.after);
  }
}

TEST_F(PendingEdits, AKeywordWithACommaIsOneItemWrittenInQuotes) {
  const std::string a = Jpeg("a.jpg", "");
  const KelvraCore::KelvraNodeRef node = LoadedNode(a);
  edits().AddKeyword(node, C("a,b"), C("a,b"), false, CString(), false);
  edits().AddKeyword(node, C("c"), C("c"), false, CString(), false);
  ASSERT_TRUE(Commit());
  RunWrites();
  // The separator given to exiftool shows where one item ends. With its usual comma and space, a
  // keyword that holds a comma is hard to tell from two keywords. RunShell does not strip the
  // output as ReadTag does, hence the line break in the expected text.
  EXPECT_EQ(RunShell("exiftool -s3 -sep '|' -XMP-dc:Subject '" + a + "'"), "a,b|c\n");
}

// The path always arrives with a bar between its levels. The chosen delimiter affects only the
// flat keyword, an empty one falls back to the bar, and the hierarchical property keeps the bar in
// all three cases.
TEST_F(PendingEdits, APathIsWrittenWithTheOutputDelimiter) {
  const struct {
    const char* separator;
    const char* written;
  } cases[] = {{">", "Places>Harbour"}, {"|", "Places|Harbour"}, {"", "Places|Harbour"}};
  for (const auto& c : cases) {
    // Builds a distinct file name per case from the character after Places and the code of the
    // separator. For the three cases this gives d>62.jpg, d|124.jpg and d|0.jpg; without the
    // number the last two would share a file.
    const std::string a = Jpeg(std::string("d") + c.written[6] + std::to_string(c.separator[0]) + ".jpg", "");
    edits().AddKeyword(LoadedNode(a), C("Harbour"), C("Places|Harbour"), true, C(c.separator), true);
    ASSERT_TRUE(Commit());
    RunWrites();
    EXPECT_EQ(Keywords(a), c.written) << c.separator;
    EXPECT_EQ(ReadTag(a, "-XMP-lr:HierarchicalSubject"), "Places|Harbour");
  }
}

// The packet sets five properties, of which only City may reach the file. The rating stays at the
// file's own 2 instead of 5, and the properties the file lacks stay absent. Append leaves a City
// that is already there, so Bergen remains, while Replace puts Oslo in its place.
TEST_F(PendingEdits, TemplatesNeverTouchRatingLabelOrientationOrConverterSettings) {
  const std::string packet =
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
      "<rdf:Description rdf:about='' xmlns:xmp='http://ns.adobe.com/xap/1.0/' "
      "xmlns:tiff='http://ns.adobe.com/tiff/1.0/' xmlns:crs='http://ns.adobe.com/camera-raw-settings/1.0/' "
      "xmlns:photoshop='http://ns.adobe.com/photoshop/1.0/' xmp:Rating='5' xmp:Label='Red' "
      "tiff:Orientation='6' crs:Exposure='+1.00' photoshop:City='Oslo'/></rdf:RDF></x:xmpmeta>";
  for (const int32_t kind : {PendingMetadataEdits::kAppendTemplate, PendingMetadataEdits::kReplaceTemplate}) {
    const std::string a =
        Jpeg("t" + std::to_string(kind) + ".jpg", "-XMP-xmp:Rating=2 -XMP-photoshop:City=Bergen");
    // For the two template kinds the namespace and property are left empty and the whole packet
    // travels as the value.
    edits().AddEdit(LoadedNode(a), CString(), CString(), C(packet), kind);
    ASSERT_TRUE(Commit());
    RunWrites();
    EXPECT_EQ(ReadTag(a, "-XMP-xmp:Rating"), "2") << kind;
    EXPECT_EQ(ReadTag(a, "-XMP-xmp:Label"), "");
    EXPECT_EQ(ReadTag(a, "-XMP-tiff:Orientation"), "");
    EXPECT_EQ(ReadTag(a, "-XMP-crs:Exposure2012"), "");
    EXPECT_EQ(ReadTag(a, "-XMP-crs:Exposure"), "");
    EXPECT_EQ(ReadTag(a, "-XMP-photoshop:City"), kind == PendingMetadataEdits::kAppendTemplate ? "Bergen" : "Oslo");
  }
}

TEST_F(PendingEdits, OneCommitIsOneWriteExiftoolReadsAndOneUndoRestores) {
  const std::string a = Jpeg("a.jpg", "-XMP-xmp:Rating=1 -XMP-dc:Subject=Boat");
  const std::string b = Jpeg("b.jpg", "");
  const KelvraCore::KelvraNodeRef na = LoadedNode(a), nb = LoadedNode(b);
  edits().SetProperty(na, CString(kXMP_NS_XMP), C("Rating"), C("4"));
  edits().AddKeyword(na, C("Quay"), C("Quay"), false, CString(), false);
  edits().AddKeyword(nb, C("Gull"), C("Gull"), false, CString(), false);
  const unsigned long undos = UndoCount();
  ASSERT_TRUE(Commit());
  EXPECT_EQ(UndoCount(), undos + 1) << "one undo step";
  EXPECT_EQ(RunWrites(), 1) << "one write for both files";
  EXPECT_EQ(ReadTag(a, "-XMP-xmp:Rating"), "4");
  EXPECT_EQ(Keywords(a), "Boat, Quay");
  EXPECT_EQ(Keywords(b), "Gull");
  // Undo only queues another write; the files keep the new values until RunWrites runs it. The
  // same holds for the redo below.
  process->GetTaskStack()->Undo();
  EXPECT_EQ(RunWrites(), 1);
  EXPECT_EQ(ReadTag(a, "-XMP-xmp:Rating"), "1");
  EXPECT_EQ(Keywords(a), "Boat");
  // This file had no keywords before the commit, so undoing has to remove the property's content
  // and not just swap one keyword for another.
  EXPECT_EQ(Keywords(b), "");
  process->GetTaskStack()->Redo();
  EXPECT_EQ(RunWrites(), 1);
  EXPECT_EQ(ReadTag(a, "-XMP-xmp:Rating"), "4");
}

TEST_F(PendingEdits, AFileWhoseMetadataCannotBeHadKeepsItsEditsAndSaysSo) {
  const std::string a = Jpeg("a.jpg", "");
  const std::string b = Jpeg("b.jpg", "");
  // Fetched directly and not through LoadedNode, which would fill in the metadata this test needs
  // to be missing.
  const KelvraCore::KelvraNodeRef na = KelvraCore::KelvraNode::GetNode(
      KelvraCore::MakeFileSystemUri(CString::FromUTF8(a)));
  ASSERT_TRUE(na);
  ASSERT_TRUE(na->GetCacheElement());
  ASSERT_NE(na->GetInfosetStatus(KelvraCore::kMetadataInfoset), 4);
  // While the element is suspended its metadata can't be obtained, so the commit has to leave this
  // file's edit in the queue and still write the other file.
  na->GetCacheElement()->SetSuspended(true);
  edits().AddKeyword(na, C("Boat"), C("Boat"), false, CString(), false);
  edits().AddKeyword(LoadedNode(b), C("Gull"), C("Gull"), false, CString(), false);
  const size_t alerts = AlertCount();
  ASSERT_TRUE(Commit()) << "the other file is written";
  EXPECT_EQ(edits().Count(), 1u) << "the suspended file's edit stays queued";
  ASSERT_EQ(AlertCount(), alerts + 1);
  EXPECT_NE(Alerts().back().find("\"a.jpg\""), std::string::npos) << Alerts().back();
  RunWrites();
  EXPECT_EQ(Keywords(b), "Gull");
  na->GetCacheElement()->SetSuspended(false);
  // Called for its effect on the cache element, which now receives the file's metadata; the
  // returned node is not needed. The edit queued earlier can then be committed without being
  // entered again.
  LoadedNode(a);
  ASSERT_TRUE(Commit());
  EXPECT_FALSE(edits().HasQueuedEdits());
  RunWrites();
  EXPECT_EQ(Keywords(a), "Boat");
}

TEST_F(PendingEdits, TheExitWritesWhatIsQueued) {
  const std::string a = Jpeg("a.jpg", "");
  edits().AddKeyword(LoadedNode(a), C("Boat"), C("Boat"), false, CString(), false);
  edits().ScheduleCommit(document->GetWindow());
  // Started before the saver, which commits on this thread while the job is run on the other. The
  // loop polls about once a millisecond and gives up after 20000 rounds, roughly 20 seconds, so a
  // job that never comes fails the test instead of hanging the join.
  std::thread controller([] {
    // The controller thread that the core runs while the program quits.
    for (int i = 0; i < 20000; ++i) {
      if (KelvraCore::ManagedJobRef job = KelvraCore::MetadataWriteJobManager::GetInstance()->GetNextJob()) {
        job->Run();
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  GetShellSaver(ShellSave::kPendingEdits)();
  // The job may still be writing when the saver returns, so the file is read only after the thread
  // has ended.
  controller.join();
  EXPECT_FALSE(edits().HasQueuedEdits());
  EXPECT_EQ(Keywords(a), "Boat");
}

// The write dialog over scripted operators ------------------------------------------------

class WriteDialog : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    if (IsSkipped())
      return;
    document = Open(Folder("shown"));
  }
  /// A task over a scripted operator, done on the undo stack.
  ScriptedRef Run() {
    // The operator is handed back so that the test can play its part: nothing completes or
    // conflicts until Report or ReportConflict is called on it.
    const ScriptedRef op = Scripted(KelvraCore::kOperatorTypeBackground, KelvraCore::kPurposeSetXmp);
    process->GetTaskStack()->Do(new SetXMPTask(document->GetWindow(), op, {}, false));
    return op;
  }
  BrowserDocument* document = nullptr;
};

TEST_F(WriteDialog, AWriteUnderFiveSecondsShowsNoWindowAndTheDialogGoesOnce) {
  Tarvo::CManualClock clock;
  const ScriptedRef op = Run();
  EXPECT_EQ(op->starts, 1);
  EXPECT_EQ(S(op->GetProgressMessage()), "$$$/Kelvra/SetXMPProgressDialog/SetXMPText=Writing metadata to files...");
  EXPECT_TRUE(op->IsUISuppressed());
  // The dialog object exists as soon as the task is done, even though it has no window to show
  // yet. Counting dialogs therefore says nothing about what is visible.
  ASSERT_EQ(CountOperationDialogs(), 1u);
  clock.Advance(Tarvo::CSystemTime(4.9));
  ReportProgress(op, 0.9);
  Report(op, KelvraCore::kOperationSucceeded, KelvraCore::kProcessingCompleted);
  Report(op, KelvraCore::kOperationSucceeded, KelvraCore::kProcessingCompleted);
  Pump(); // one delete request for both completions, or the dialog would go twice
  EXPECT_EQ(CountOperationDialogs(), 0u);

  const ScriptedRef slow = Run();
  // At the full five seconds the operator is still unfinished, so its dialog must still be counted
  // after the progress report.
  clock.Advance(Tarvo::CSystemTime(5.0));
  ReportProgress(slow, 0.5);
  EXPECT_EQ(CountOperationDialogs(), 1u);
  Report(slow, KelvraCore::kOperationSucceeded, KelvraCore::kProcessingCompleted);
  Pump();
}

TEST_F(WriteDialog, LockedFilesAskOnceWithTheBoxWhileMoreFollow) {
  const ScriptedRef op = Run();
  // One scripted answer: OK with the box ticked, which applies the choice to the locked files that
  // follow.
  ScriptedAlerts::answers = {{Tarvo::kAlert_OK.ID(), true}};
  ReportConflict(op, KelvraCore::kConflictReadOnlyFileExists, "/p/a.jpg", "", 0, 3);
  ReportConflict(op, KelvraCore::kConflictReadOnlyFileExists, "/p/b.jpg", "", 1, 3);
  ASSERT_EQ(ScriptedAlerts::shown.size(), 1u) << "the second is skipped silently";
  EXPECT_EQ(S(ScriptedAlerts::shown[0].message), "The file \"a.jpg\" is locked.");
  EXPECT_TRUE(ScriptedAlerts::shown[0].showCheckBox);
  // Both conflicts are resolved alike although just one was shown, so the remembered answer also
  // reaches the operator and does not merely hide the alert.
  EXPECT_EQ(op->resolutions, (std::vector<std::array<int32_t, 3>>{{4, 1, 2}, {4, 1, 2}}));

  // The last file locked: no box.
  const ScriptedRef last = Run();
  // The list of shown alerts is shared between runs, so it is emptied before the next count.
  ScriptedAlerts::shown.clear();
  ReportConflict(last, KelvraCore::kConflictReadOnlyFileExists, "/p/c.jpg", "", 2, 3);
  ASSERT_EQ(ScriptedAlerts::shown.size(), 1u);
  EXPECT_FALSE(ScriptedAlerts::shown[0].showCheckBox);
  // Index 2 of 3 is the last file, with nothing left for a box to cover. The final number is 1
  // here and not 2, so the answer holds for this file alone.
  EXPECT_EQ(last->resolutions, (std::vector<std::array<int32_t, 3>>{{4, 1, 1}}));
}

// Five conflicts of three kinds give three alerts but five resolutions: the second and third
// unsupported files are answered from the first, and each other kind is asked about once.
TEST_F(WriteDialog, ErrorsOfOneKindAreReportedOnceAndTheOthersSkipped) {
  const ScriptedRef op = Run();
  for (const char* path : {"/p/a.fm", "/p/b.fm", "/p/c.fm"})
    ReportConflict(op, KelvraCore::kConflictNoXMPSupport, path, "", 0, 3);
  ReportConflict(op, KelvraCore::kConflictFatalErrorSourceFileNotAvailable, "/p/gone.jpg", "", 0, 3);
  ReportConflict(op, KelvraCore::kConflictFatalErrorUnknown, "/p/bad.jpg", "", 0, 3);
  ASSERT_EQ(ScriptedAlerts::shown.size(), 3u);
  EXPECT_EQ(S(ScriptedAlerts::shown[0].message), "The file \"a.fm\" does not support XMP.");
  EXPECT_EQ(S(ScriptedAlerts::shown[1].message), "The file \"gone.jpg\" could not be found.");
  // The comparison is exact, including the space at the end of the message.
  EXPECT_EQ(S(ScriptedAlerts::shown[2].message), "There was an error writing metadata to \"bad.jpg\" ");
  // Errors offer no box even when more files follow, as they do here with index 0 of 3.
  EXPECT_FALSE(ScriptedAlerts::shown[0].showCheckBox);
  ASSERT_EQ(op->resolutions.size(), 5u);
  for (const auto& r : op->resolutions)
    EXPECT_EQ((std::array<int32_t, 2>{r[1], r[2]}), (std::array<int32_t, 2>{1, 2})) << "skipped for all";
}

TEST_F(WriteDialog, OutsideModeAllNothingIsAskedAndABusyFileIsWrittenAfterAll) {
  process->SetDisplayDialogs(2);
  const ScriptedRef op = Run();
  ReportConflict(op, KelvraCore::kConflictReadOnlyFileExists, "/p/a.jpg", "", 0, 3);
  ReportConflict(op, KelvraCore::kConflictFileIsBusy, "/p/b.mov", "", 1, 3);
  EXPECT_TRUE(ScriptedAlerts::shown.empty());
  // The locked file is skipped for the whole run, while the busy one gets a different resolution
  // that counts for that file only. Neither waits for an answer.
  EXPECT_EQ(op->resolutions, (std::vector<std::array<int32_t, 3>>{{4, 1, 2}, {18, 3, 1}}));
}

TEST_F(WriteDialog, AWriteHasTheShownFolderExportedTwoSecondsLaterAndItsUndoDoesNot) {
  // Static because the member functions of a local class can't use the automatic variables of the
  // function around it. They outlive the test, which is why the list is cleared at the start and
  // the node released at the end.
  static KelvraNodeRef shown;
  static std::vector<KelvraNodeRef> exported;
  shown = Node(root + "/shown");
  exported.clear();
  struct Shown : FakeBrowserServices {
    ShellDocument* CurrentBrowserDocument(const DocumentHost&) override { return current; }
    KelvraNodeRef FolderNodeOf(ShellDocument*) override { return shown; }
    ShellDocument* current = nullptr;
  } browser;
  browser.current = document;
  struct Exporting : StartedCore {
    void ExportFolderCache(const KelvraNodeRef& folder) override { exported.push_back(folder); }
  } exporting;
  // Both replacements are local objects, so the former services are kept and set back before the
  // test ends; otherwise the process would hold pointers to objects that are gone.
  BrowserServices* const previousBrowser = process->Services().SetBrowser(&browser);
  SystemServices* const previousSystem = process->Services().SetSystem(&exporting);
  GetPreferences()->SetAutoExportCaches(true, false);

  Tarvo::CManualClock clock;
  const ScriptedRef op = Run();
  Report(op, KelvraCore::kOperationSucceeded, KelvraCore::kProcessingCompleted);
  Pump();
  // Stops just short of the two-second delay; the next 0.1 s completes it and the export happens
  // exactly then.
  clock.Advance(Tarvo::CSystemTime(1.9));
  EXPECT_TRUE(exported.empty());
  clock.Advance(Tarvo::CSystemTime(0.1));
  EXPECT_EQ(exported, std::vector<KelvraNodeRef>{shown});

  // The undo completes through the same operator with the same success report, so the export has
  // to be held back because this is an undo and not because of the result.
  process->GetTaskStack()->Undo();
  Report(op, KelvraCore::kOperationSucceeded, KelvraCore::kProcessingCompleted);
  Pump();
  clock.Advance(Tarvo::CSystemTime(2.0));
  EXPECT_EQ(exported.size(), 1u) << "an undo schedules no export";

  GetPreferences()->SetAutoExportCaches(false, false);
  process->Services().SetBrowser(previousBrowser);
  process->Services().SetSystem(previousSystem);
  shown.reset();
}

TEST_F(WriteDialog, ATaskWithoutOperatorDoesNothing) {
  // The pointer is kept to ask for the name at the end, which relies on the stack still holding
  // the task after the undo and redo.
  auto* task = new SetXMPTask(document->GetWindow(), KelvraCore::OperatorRef(), {}, false);
  process->GetTaskStack()->Do(task);
  process->GetTaskStack()->Undo();
  process->GetTaskStack()->Redo();
  EXPECT_EQ(CountOperationDialogs(), 0u);
  CString name;
  EXPECT_TRUE(task->TaskString(name));
  EXPECT_EQ(S(name), "Set Metadata");
}

// A metadata write is kept as the newest task, but the Edit menu never
// offers to undo it; the next task takes its place and is undoable.
TEST_F(WriteDialog, TheMenuNeverUndoesAMetadataWrite) {
  // A stack of its own, so that the newest task is known exactly and nothing from the process's
  // stack plays in.
  KelvraTaskStack stack;
  stack.Do(new SetXMPTask(document->GetWindow(), KelvraCore::OperatorRef(), {}, false));
  CString text;
  // The text is filled in even though the answer is false, so the menu can still name the task it
  // does not offer to undo.
  EXPECT_FALSE(stack.CanMenuUndo(text));
  EXPECT_EQ(S(text), "Undo Set Metadata");
  EXPECT_TRUE(stack.CanUndo()) << "the write is still the newest task";
  stack.Do(new RenameTask(nullptr, KelvraCore::KelvraNodeRef(), CString("x")));
  EXPECT_TRUE(stack.CanMenuUndo(text));
  EXPECT_EQ(S(text), "Undo Rename");
}

} // namespace
} // namespace KelvraUI
